#pragma once
// The lookup of relations of one kind, for the windows that take a customer or a supplier.
// Called with GLOBALREQUEST 4: on GLOBALRESPONSE 1 the calling thread's RELATIE buffer holds
// the chosen relation; on 2 nothing was chosen.

#include <string_view>

namespace rt::ui {
struct ListDecl;
}

namespace ovpick {

// The relation kind (REL:SOORT) a lookup kind offers: "K" customers are debtors ("D").
std::string_view relation_kind(std::string_view kind);

// The declaration of the lookup of `kind`, on the calling thread's buffer and managers.
rt::ui::ListDecl relatie_select(std::string_view kind);

}  // namespace ovpick

void SelectRelatie(std::string_view kind);
