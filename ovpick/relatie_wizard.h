#pragma once
// The relation entry wizard: a new relation of one kind with its first contact person, in one
// pass. Called with GLOBALREQUEST 1; on GLOBALRESPONSE 1 the RELATIE buffer holds the relation
// as stored.

#include <string_view>

void UpdateRelatieWizard(std::string_view kind);
