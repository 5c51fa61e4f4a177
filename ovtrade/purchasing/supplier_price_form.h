#pragma once
// The form of one supplier's purchase price of an article in a currency (PRIJSINKOOP), from the
// relation form's list of the supplier's prices and from the supplier's price list, on the
// caller's thread with the request in GLOBALREQUEST and the supplier in RELATIE's buffer.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/core/decimal.h"
#include "runtime/ui/kit/form.h"

namespace rt::ui {
class Window;
}  // namespace rt::ui

namespace ovtrade::purchasing {

rt::ui::FormDecl supplier_price_form();

// The price's order data in a column of its own ("Bestelgegevens"), beside its extended
// description: the fields both purchase price forms (the supplier's and the article's) show.
std::vector<rt::ui::FormField> purchase_order_fields();

// The order unit in capitals, where the administration asks for units in capitals.
void capitalise_order_unit();

// What else both purchase price forms share over PRI's buffer.

// The discount entries as the administration types discounts, and the window's icon.
void show_purchase_price_window(rt::ui::Window& w);
// Breaks 2 to 4, a line each: the quantity it starts at, its price or its discount, and the
// net price it comes to (`net_breaks`, three, as the form works them out).
std::vector<rt::ui::FormField> purchase_break_fields(const rt::Decimal* net_breaks);
// The states of the discount, the breaks and the agreement's discount (`agreement`) as the break
// mode asks; the date is the table's.
std::vector<std::pair<std::string, rt::ui::ControlState>> purchase_price_states(const rt::Decimal& agreement);
// A break in use that starts at no larger quantity than the one before it is never reached:
// the refusal that says so, on its quantity; none when the breaks rise.
std::optional<rt::ui::Refusal> falling_break();
// A figure shown as it holds when the window shows it.
std::shared_ptr<rt::ui::Binding> shown_figure(const rt::Decimal* value);

}  // namespace ovtrade::purchasing

void UpdateRelatiePrijsInkoop();
