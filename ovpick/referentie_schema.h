#pragma once
// The lookup of the reference chart of accounts (REFERENTIEGROOTBOEKSCHEMA): a list that only
// selects, in code order. Called with GLOBALREQUEST 4; on GLOBALRESPONSE 1 the chosen code is
// in the table's record buffer, on 2 the buffer is as it was.

#include <string_view>

namespace rt::ui {
struct ListDecl;
}

namespace ovpick {
// The declaration, on the calling thread's buffer and managers.
rt::ui::ListDecl referentie_schema_select(std::string_view argument = {});
}  // namespace ovpick

void SelectReferentieGrootboekschema();
void UpdateReferentieGrootboekschema();
