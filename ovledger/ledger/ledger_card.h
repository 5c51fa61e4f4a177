#pragma once
// The ledger cards: the lines of one account in a book year per period, with the balance
// brought forward and the totals; the accounts window with each account's figures beside it;
// the lines of one cost centre in a book year.

#include <cstdint>
#include <string_view>

#include "runtime/core/decimal.h"

namespace rt::ui {
struct ListDecl;
}

namespace ovledger {

// The periods a tab of a card shows: "Jaar" (tab 0) 0 to 12, a month tab that month alone.
struct PeriodRange {
  std::uint8_t first = 0, last = 12;
};
PeriodRange card_periods(std::size_t tab);

// A line's amount on the card: the side follows GBJ:BEDRAG (above 0 debit, else credit, as a
// positive amount), the amount shown is the foreign one when asked.
struct CardAmounts {
  rt::Decimal debit, credit;
};
CardAmounts card_amounts(const rt::Decimal& amount, const rt::Decimal& foreign, bool show_foreign);

// The figures under a card: the balance of the periods before a month tab's (0 on "Jaar", in
// the lines' currency when `foreign`), the debit and credit totals of the shown lines and the
// balance that follows.
struct CardFigures {
  rt::Decimal brought_forward, debit, credit, balance;
};
CardFigures account_card_figures(std::int16_t year, std::int32_t account, PeriodRange periods, bool foreign);

// The declarations the windows run, over the thread's buffers.
rt::ui::ListDecl ledger_card_list(std::int32_t account);
rt::ui::ListDecl ledger_accounts_list();
rt::ui::ListDecl cost_centre_card_list(std::int16_t centre);

}  // namespace ovledger

// The card of account `account` (its number as text; empty: the account is chosen first).
void BrowseGrootboekkaart(std::string_view account);
// The frame's "Kaart op scherm": the chart of accounts with each account's figures.
void BrowseGrootboekkaartMulti();
// The frame's "Kostenplaatsen op scherm": a cost centre chosen first, then its card.
void BrowseGrootboekKostenplaats(std::string_view unused);
