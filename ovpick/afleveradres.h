#pragma once
// The delivery addresses of a relation (AFLEVERADRES): their form and their lookup. Mode 0
// keeps a relation's extra addresses for deliveries; any other mode keeps the customers of the
// one-off debtor relation, each an address with a full name.
//
// UpdateAfleveradres(mode): GLOBALREQUEST 1, 2, 3 or 6 on the AFLEVERADRES buffer (primed by
// the calling list for 1), with the address's relation in the RELATIE buffer; GLOBALRESPONSE 1
// when the address was stored or deleted, 2 otherwise.
//
// SelectAfleveradres(mode): GLOBALREQUEST 4 with the relation in the RELATIE buffer (number 0:
// the end-user addresses of every relation); GLOBALRESPONSE 1 with the chosen address in the
// AFLEVERADRES buffer, 2 when none was chosen, the buffer then as the caller left it.

#include <cstdint>
#include <string>
#include <string_view>

namespace rt::ui {
struct FormDecl;
struct ListDecl;
}  // namespace rt::ui

namespace ovpick {

// The declarations, on the calling thread's buffers and managers; `mode` as text ("0", "1").
rt::ui::FormDecl afleveradres_form(std::string_view mode);
rt::ui::ListDecl afleveradres_select(std::string_view mode);

// The procedures with their mode as text, as the declared windows are called.
void update_afleveradres(std::string_view mode);
void select_afleveradres(std::string_view mode);

}  // namespace ovpick

void UpdateAfleveradres(std::uint8_t mode);
void SelectAfleveradres(std::uint8_t mode);
