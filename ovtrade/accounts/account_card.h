#pragma once
// The sub-ledger card of a debtor or creditor for one fiscal year: its ledger lines with debit
// and credit, the year's totals and, with a credit limit, the room left; from it the relation's
// open items, the manual matching of a line and the prints of cards.

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/ui/kit/list.h"

namespace ovtrade::accounts {

// Why relation `relation` may not show on a card of `kind` ("D" or "C"): the message, or empty.
// A user who sees only his own relations sees only those of his own territory.
std::string card_relation_refusal(std::int32_t relation, std::string_view kind);

// The card of `relation` (0: none shown yet) on a card of `kind`.
rt::ui::ListDecl account_card(std::int32_t relation, std::string_view kind);

// The kind of a relation's card: its REL:SOORT ("D" unless "C").
std::string relation_kind(std::int32_t relation);

}  // namespace ovtrade::accounts

void BrowseSubgrootboekkaart(std::string_view who);
