#pragma once
// The form of one supplier's purchase price of an article in a currency (PRIJSINKOOP), from the
// relation form's list of the supplier's prices and from the supplier's price list, on the
// caller's thread with the request in GLOBALREQUEST and the supplier in RELATIE's buffer.

#include <vector>

namespace rt::ui {
struct FormDecl;
struct FormField;
}  // namespace rt::ui

namespace ovtrade::purchasing {

rt::ui::FormDecl supplier_price_form();

// The price's order data in a column of its own ("Bestelgegevens"), beside its extended
// description: the fields both purchase price forms (the supplier's and the article's) show.
std::vector<rt::ui::FormField> purchase_order_fields();

// The order unit in capitals, where the administration asks for units in capitals.
void capitalise_order_unit();

}  // namespace ovtrade::purchasing

void UpdateRelatiePrijsInkoop();
