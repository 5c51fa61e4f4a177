#pragma once
// The account run the ledger statements share: the balance sheet, the profit-and-loss account,
// the column balance (printed and as sheets) and the period overview. The store sums a year's
// lines per account in one question (never line by line); the run then closes the accounts in
// number order, groups them by the leading characters of their number as the account picture
// shows it, and keeps the subtotals, the totals and the result. It reads no table itself, so
// that the statements' rules can be checked on figures alone.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/decimal.h"

namespace ovledger::statements {

enum class Statement : std::uint8_t {
  Balance,     // the balance-sheet accounts (kind "B")
  ProfitLoss,  // every other account, and a line whose account the chart lacks
  Columns,     // every account, each in the pair of its kind
};

// One account's figures over the chosen periods.
struct AccountFigures {
  std::int32_t account = 0;  // the lines' account: the order and the group key
  std::int32_t number = 0;   // as printed (0 in the column balance for an account the chart lacks)
  std::string name;
  char kind = ' ';  // 'B' the balance sheet; any other kind profit and loss
  rt::Decimal opening;  // the sum of its period-0 amounts
  rt::Decimal balance;  // the sum of all its amounts of the periods
};

// A printed line: an account's or a group's subtotal (or the totals).
struct StatementLine {
  bool subtotal = false;
  std::int32_t number = 0;
  std::string name;
  std::string group;  // the group key (a subtotal's)
  rt::Decimal opening, balance;
  // The balance on its side (balance sheet and profit and loss).
  rt::Decimal debit, credit;
  // The column balance's two pairs.
  rt::Decimal pl_debit, pl_credit, bs_debit, bs_credit;
  // A subtotal's or the totals' opening shows 0,00 once the group's running opening was
  // nonzero (two openings that cancel out), blank otherwise.
  bool opening_shown = false;
};

struct StatementResult {
  std::vector<StatementLine> lines;  // accounts and subtotals in print order
  StatementLine totals;
  // Debit total − credit total; in the column balance the profit-and-loss pair's, and the
  // balance-sheet pair's beside it.
  rt::Decimal difference, balance_difference;
  std::string label;  // "Saldo winst:", "Saldo verlies:" or empty
};

// The key of the account's group: its number as `picture` shows it, its first `level`
// characters (at most 5; 0 none, and so no subtotals).
std::string group_key(std::int32_t account, std::string_view picture, int level);

// The run over `accounts` in their order, as `statement` prints them.
StatementResult account_run(Statement statement, std::span<const AccountFigures> accounts, int level,
                            std::string_view picture);

// The accounts of `statement` with lines in `year`, periods `from` to `to`, in number order,
// summed by the store, with their names and kinds from the chart of accounts. Nullopt when the
// journal or the chart could not be read (the user has been told, under `title`).
std::optional<std::vector<AccountFigures>> statement_accounts(Statement statement, std::int16_t year, std::uint8_t from,
                                                              std::uint8_t to, std::string_view title);

}  // namespace ovledger::statements
