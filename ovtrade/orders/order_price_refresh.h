#pragma once
// The price refresh of the order form's lines (`UpdateVerkoopOrderRegelPrijzen`): the lines not
// yet delivered priced again from the current agreements, perhaps for another customer and in
// another currency, which are then left in VERKOOPORDER's buffer for the form to save.
//
// All lines are written in one transaction: a line that cannot be written leaves every line as
// it was. Lines the refresh skips (on a packing slip, without article, drawing on a call-off
// contract) keep their prices, so another currency is refused while such a line carries a price
// or an amount: it would stay in the old currency's figures.

#include <cstdint>
#include <string>

namespace ovtrade::orders {

// Why `relation` cannot take over the order in VKO's buffer ("U heeft ongeldige debiteur (of
// prospect) opgegeven."): not a debtor (a quote may go to a prospect), or not of the own region
// of a user held to his own orders. Empty when it may.
std::string refresh_customer_refusal(std::int32_t relation);

// Why the lines of the order in VKO's buffer cannot be priced in `currency`: a line the refresh
// skips carries a price or an amount. Empty when they can, or the currency is the order's.
std::string refresh_currency_refusal(const std::string& currency);

// How the refresh went.
struct RefreshOutcome {
  bool written = false;  // false: nothing was changed
  bool changed = false;  // priced for another customer or in another currency
  std::string refused;   // why not, when nothing was written
};

// Prices the lines of the order in VKO's buffer for `relation` in `currency`. On success with
// another customer or currency, VKO's buffer takes them (not saved) and RELATIE holds the new
// customer.
RefreshOutcome refresh_line_prices(std::int32_t relation, const std::string& currency);

}  // namespace ovtrade::orders

// The window on the order form's thread, for the order in VKO's buffer; GLOBALRESPONSE 1 after
// "OK", 2 after "Annuleren".
void UpdateVerkoopOrderRegelPrijzen();
