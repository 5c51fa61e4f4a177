#pragma once
// The form of one supplier's purchase price of an article in a currency (PRIJSINKOOP), from the
// relation form's list of the supplier's prices and from the supplier's price list, on the
// caller's thread with the request in GLOBALREQUEST and the supplier in RELATIE's buffer.

namespace rt::ui {
struct FormDecl;
}

namespace ovtrade::purchasing {

rt::ui::FormDecl supplier_price_form();

}  // namespace ovtrade::purchasing

void UpdateRelatiePrijsInkoop();
