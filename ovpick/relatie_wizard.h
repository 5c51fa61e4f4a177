#pragma once
// The relation entry wizard: a new relation of one kind with its first contact person, in one
// pass. Called with GLOBALREQUEST 1; on GLOBALRESPONSE 1 the RELATIE buffer holds the relation
// as stored.

#include <cstdint>
#include <string>
#include <string_view>

namespace rt::ui {
struct FormDecl;
}

namespace ovpick {

// The search name a relation's name gives: its first word in capitals, at most 20 characters;
// blank when the name starts with a blank or fills all 40 positions without one.
std::string search_name_of(std::string_view name);

// The declaration of the wizard for a new relation of `kind` ("D", "C" or "P"), on the calling
// thread's buffers and managers.
rt::ui::FormDecl relatie_wizard_form(std::string_view kind);

}  // namespace ovpick

void UpdateRelatieWizard(std::string_view kind);
