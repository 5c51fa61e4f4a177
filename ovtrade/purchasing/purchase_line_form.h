#pragma once
// The form of one line of a purchase request or order (`UpdateInkoopOrderRegel`), opened by the
// purchase order form's grid on its thread. On entry REG's buffer holds the line (for an insert
// it is cleared but for its document), IKO's the document, and GLOBALREQUEST says insert,
// change, delete or view; the form writes the line itself and answers Completed when it stored
// or deleted it. A save or delete is one transaction with the stock claims of the article and
// warehouse the line left and took, recomputed from the stored lines.

#include <cstdint>
#include <string>

#include "runtime/ui/window_manager.h"

namespace rt::ui {
struct Call;
struct FormDecl;
}  // namespace rt::ui

namespace ovtrade::purchasing {

// "Raadplegen", "Aanmaken nieuwe" or "Wijzigen", then " aanvraagregel" (status 0) or
// " orderregel".
std::string line_caption(rt::ui::Request request, std::uint8_t status);

// The control that gets the focus first: the article of a new line, the received quantity on
// a document above status 3, else the ordered quantity.
std::string first_focus(rt::ui::Request request, std::uint8_t status);

// The declaration on the calling thread's buffers for `call`.
rt::ui::FormDecl purchase_line_form(const rt::ui::Call& call);

}  // namespace ovtrade::purchasing

// The form on the calling thread, from GLOBALREQUEST to GLOBALRESPONSE.
void UpdateInkoopOrderRegel();
