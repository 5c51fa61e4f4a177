#pragma once
// The year transition: the result of a fiscal year, its booking as a result entry (status 8 in
// the year) and the opening balance of the next year (status 9, period 0), which carries the
// balance-sheet accounts' balances per account, relation and invoice.
//
// The opening balance is worked out by a planner that reads no table: the run hands it the
// year's balance-sheet lines in key order and what it needs of the chart, the booking rules and
// the relation groups, and writes what it gives. A run (the result entry, the opening balance
// and the undo of the entries of an earlier run) is one transaction: it is kept whole or not at
// all. The markers of the last run live in the administration settings, another store; they are
// written after the commit, and a run that finds one missing or stale finds the earlier entries
// by their status, so that no year gets a second opening balance.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "ovlogic/ledger.h"
#include "ovlogic/money.h"
#include "runtime/core/decimal.h"

namespace ovledger::statements {

// DBJ:STATUS of the two entries a run writes.
inline constexpr std::uint8_t result_status = 8, opening_status = 9;

// The result of `year`: the sum of GBJ:BEDRAG over the year's lines on every account that is not
// a balance-sheet account (a line on an account missing from the chart counts), the year's own
// result entry left out; debit positive, so a profit is negative. nullopt when the journal could
// not be read.
std::optional<rt::Decimal> year_result(std::int16_t year);

// A balance-sheet line of the year, as the planner takes it.
struct BalanceLine {
  std::int32_t entry = 0;  // GBJ:ID
  std::int32_t account = 0;
  std::int32_t relation = 0;
  std::int32_t invoice = 0;
  std::uint8_t period = 0;
  std::int32_t date = 0;
  std::int32_t origin = 0;  // GBJ:ORGID
  std::string description;
  rt::Decimal amount, foreign;
};

// What the planner knows of the administration.
struct OpeningRules {
  std::map<std::int32_t, std::int32_t> booking_rules;  // from-account -> to-account
  std::set<std::int32_t> balance_accounts;             // the chart's accounts of kind 'B'
  std::set<std::int32_t> collective_accounts;          // accounts of debtor and creditor groups
  // A relation whose group exists -> that group's account (0: the group has none).
  std::map<std::int32_t, std::int32_t> relation_accounts;
};

// Whether a booking rule from `from` may be followed: its to-account is a balance-sheet account.
bool valid_rule(const OpeningRules& rules, std::int32_t from);

struct OpeningPlan {
  // The opening lines in (account, relation, invoice) order, numbered from 1; line 0 is not
  // among them.
  std::vector<ovlogic::LedgerLine> lines;
  // Line 0: minus what the lines sum to (both amounts); none when both are 0.
  std::optional<ovlogic::LedgerLine> counter;
  // The from-accounts of booking rules that could not be followed, once each, in account order.
  std::vector<std::int32_t> invalid_rules;
  rt::Decimal run_total;  // every line read
  bool any_line = false;  // a year without balance-sheet lines writes nothing
};

// Gathers the year's balance-sheet lines into groups as they come (memory grows with the groups,
// not with the lines) and gives the opening balance.
class OpeningPlanner {
public:
  explicit OpeningPlanner(const OpeningRules& rules) : rules_(rules) {}
  void add(const BalanceLine& line);
  // `description`: the entry's, which the lines without a relation take.
  OpeningPlan finish(std::string_view description) const;

private:
  struct Group {
    std::string description;
    rt::Decimal amount, foreign;
    std::int32_t origin = 0, origin_date = 0;
  };
  using GroupKey = std::tuple<std::int32_t, std::int32_t, std::int32_t>;  // account, relation, invoice
  const OpeningRules& rules_;
  std::map<GroupKey, Group> groups_;
  std::set<std::int32_t> invalid_;
  rt::Decimal total_;
  bool any_ = false;
};

// The whole planner at once, for lines in hand.
OpeningPlan plan_opening(const std::vector<BalanceLine>& lines, const OpeningRules& rules,
                         std::string_view description);

// The entries of an earlier run: the result entry of `year` and the opening balance of year + 1,
// by the markers where they name an entry of the right status, else by status; 0 where none.
struct EarlierRun {
  std::int32_t result = 0, opening = 0;
  bool opening_final = false;  // the marker says the opening balance was written as final
};
EarlierRun earlier_run(std::int16_t year);

// What OK of the year transition window asks of a run.
struct YearTransition {
  std::int16_t year = 0;
  std::uint8_t journal = 0;  // the balance journal ('O')
  bool is_concept = true;
  // The result entry, when booked: `result` (debit positive) on `result_account`'s side as its
  // opposite, on `capital_account` as it is, in memorial journal `result_journal`.
  bool book_result = false;
  rt::Decimal result;
  std::int32_t result_account = 0, capital_account = 0;
  std::uint8_t result_journal = 0;
  // Entries of an earlier run removed first (0: none).
  std::int32_t undo_result = 0, undo_opening = 0;
  // Asked between the run's steps (the progress window's "Annuleren"): true stops the run,
  // which then writes nothing. Empty: never.
  std::function<bool()> stopped;
};
struct Transitioned {
  std::int32_t result = 0, opening = 0;  // the new entries (0: none written)
};

// The from-accounts of the booking rules that a run of `year` cannot follow (the rule's account
// has balance-sheet lines in the year and its to-account is missing or no balance-sheet
// account), for the caller to tell once each before the run.
std::optional<std::vector<std::int32_t>> invalid_booking_rules(std::int16_t year);

// The run, in one transaction over the journal (joining the caller's): the undo of the earlier
// entries, the result entry and the opening balance. Reserved as "JOV" and the year for its
// duration, so that runs never overlap. The settings are marked after the commit. A refusal
// (another run, a missing "RekeningSluit" while the opening balance has a difference, a write
// that failed) leaves everything as it was and says why; so does a run stopped by the user
// (`stopped_message`).
ovlogic::Outcome<Transitioned> run_year_transition(const YearTransition& run);
inline constexpr const char* stopped_message = "De jaarovergang is afgebroken; er is niets gewijzigd.";

// Removes entry `id` and its lines, in the caller's transaction when there is one.
ovlogic::Outcome<bool> delete_year_entry(std::int32_t id);

}  // namespace ovledger::statements
