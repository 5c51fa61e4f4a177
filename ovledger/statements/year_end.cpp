/*
 * Closes a bookkeeping year: it books the result in period 12 and carries the balance-sheet
 * accounts into an opening entry in period 0 of the next year. run_year_transition drives this in
 * one transaction, removing the earlier entries its caller names, posting the result, then
 * streaming the year's lines through an OpeningPlanner and posting the plan that comes out. The
 * planner works on values in memory, while the io functions share global record buffers such as
 * DBJ and GBJ, which must be cleared and filled right before a range, fetch or posting uses them.
 * year_result, earlier_run and invalid_booking_rules only read.
 */
#include "ovledger/statements/year_end.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/reservations.h"
#include "ovlogic/settings.h"
#include "runtime/core/date.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"

namespace ovledger::statements {

namespace year_end_io {

using rt::Decimal;
using rt::data::Status;
using Op = rt::data::Condition::Op;

// The guard itself stays silent on a failed open; the functions here pass the failure on in their
// return value, so that the caller words the message.
constexpr rt::OpenGuard::Options quiet{.report = false, .keep_position = true};
constexpr int page = 2048;
constexpr const char* read_failed = "Het grootboek kon niet worden gelezen; de jaarovergang is niet uitgevoerd.";

// Both statuses are the normal end of a read. Any other status but Ok is a failure, which walk
// must not mistake for a complete result.
bool end_of_view(Status st) { return st == Status::NoRecord || st == Status::RecordNotAvailable; }

// Every row of `view` in turn to `each`; false when the view could not be read to its end.
template <class Each>
bool walk(rt::View& view, Each each) {
  Status st = view.first(page);
  while (st == Status::Ok) {
    for (int i = 0; i < view.size(); ++i) each(i);
    // A page that is not full is the last one. With exactly 2048 rows the first page is full, so a
    // second read is made, and that one meets the end.
    if (view.size() < page) return true;
    // Continues from the position of the last row handled, so this must come after the loop over
    // the page: the read replaces the rows that view.row gives.
    st = view.after(view.position(view.size() - 1), page);
  }
  return end_of_view(st);
}

// The chart's accounts of kind 'B'.
std::optional<std::set<std::int32_t>> balance_accounts() {
  const rt::OpenGuard use(*Access::SCHEMA, quiet);
  if (!use) return std::nullopt;
  std::set<std::int32_t> out;
  rt::View view(*Access::SCHEMA);
  view.order(&SCH.NummerKey);
  view.filter(0, "SOORT", Op::Eq, std::string("B"));
  // An empty set means a chart without such accounts; nullopt means the chart could not be read to
  // its end. Callers depend on the difference, as a partial set would make balance accounts look
  // like result accounts.
  if (!walk(view, [&](int i) { out.insert(static_cast<const SCHEMA&>(view.row(i)).NUMMER.value()); }))
    return std::nullopt;
  return out;
}

// Maps the account a balance leaves (REKENINGVAN) to the account it is carried to (REKENINGNAAR).
// The targets are taken as they stand; OpeningPlanner::add and valid_rule test them against the
// balance accounts.
std::optional<std::map<std::int32_t, std::int32_t>> booking_rules() {
  const rt::OpenGuard use(*Access::BOEKINGSREGEL, quiet);
  if (!use) return std::nullopt;
  std::map<std::int32_t, std::int32_t> out;
  rt::View view(*Access::BOEKINGSREGEL);
  view.order(&BKR.RekeningKey);
  if (!walk(view, [&](int i) {
        const auto& r = static_cast<const BOEKINGSREGEL&>(view.row(i));
        // One target per account: a later row for the same REKENINGVAN replaces the earlier one.
        out[r.REKENINGVAN.value()] = r.REKENINGNAAR.value();
      }))
    return std::nullopt;
  return out;
}

// What the planner needs beside the lines.
std::optional<OpeningRules> opening_rules() {
  OpeningRules rules;
  std::optional<std::set<std::int32_t>> balance = balance_accounts();
  std::optional<std::map<std::int32_t, std::int32_t>> booking = booking_rules();
  // One unreadable table gives up the whole set of rules, since planning with half of them would
  // put balances on the wrong accounts without any sign of it.
  if (!balance || !booking) return std::nullopt;
  rules.balance_accounts = std::move(*balance);
  rules.booking_rules = std::move(*booking);
  // Group number to ledger account, needed only to resolve each relation's group to an account
  // further down.
  std::map<std::int16_t, std::int32_t> group_account;
  {
    const rt::OpenGuard use(*Access::GROEP, quiet);
    if (!use) return std::nullopt;
    rt::View view(*Access::GROEP);
    view.order(&GRP.NummerKey);
    if (!walk(view, [&](int i) {
          const auto& g = static_cast<const GROEP&>(view.row(i));
          const std::string kind = rt::stripped(g.SOORT.str());
          // Leaves this row only; the walk goes on with the next group.
          if (kind != "D" && kind != "C") return;
          // An account of 0 is stored too. OpeningPlanner::finish reads it as no account known and
          // leaves the line where it was, while the 0 is kept out of the collective accounts
          // below.
          group_account[g.NUMMER.value()] = g.REKENING.value();
          if (g.REKENING.value() != 0) rules.collective_accounts.insert(g.REKENING.value());
        }))
      return std::nullopt;
  }
  const rt::OpenGuard use(*Access::RELATIE, quiet);
  if (!use) return std::nullopt;
  rt::View view(*Access::RELATIE);
  view.order(&REL.NummerKey);
  // The view is limited to these two fields, so a callback that needs another field of RELATIE
  // must add it here first.
  view.fields({&REL.NUMMER, &REL.GROEP});
  if (!walk(view, [&](int i) {
        const auto& r = static_cast<const RELATIE&>(view.row(i));
        const auto g = group_account.find(r.GROEP.value());
        // A relation whose group is missing or of another kind gets no entry, and its items stay
        // on the account they were booked on.
        if (g != group_account.end()) rules.relation_accounts[r.NUMMER.value()] = g->second;
      }))
    return std::nullopt;
  return rules;
}

// The year's lines on balance-sheet accounts, in account and period order, each to `each`.
template <class Each>
bool read_balance_lines(std::int16_t year, Each each) {
  const rt::OpenGuard lines(*Access::GROOTBOEKJOURNAAL, quiet), chart(*Access::SCHEMA, quiet);
  if (!lines || !chart) return false;
  rt::View view(*Access::GROOTBOEKJOURNAAL);
  view.order(&GBJ.BoekjaarRekeningKey);
  GBJ.clear();
  // The range takes its value from the buffer: with one key field it spans all accounts of this
  // year. Clearing first keeps values of an earlier use out of it.
  GBJ.BOEKJAAR = year;
  view.range(1);
  const int schema = view.join(*Access::SCHEMA, SCH.NummerKey, std::vector<std::string_view>{"REKENING"}, true);
  // The filter is on the joined chart row, so lines on result accounts are left out by the view
  // and never reach the callback.
  view.filter(schema, "SOORT", Op::Eq, std::string("B"));
  view.fields({&GBJ.ID, &GBJ.REKENING, &GBJ.RELATIE, &GBJ.FACTUUR, &GBJ.PERIODE, &GBJ.DATUM, &GBJ.ORGID,
               &GBJ.OMSCHRIJVING, &GBJ.BEDRAG, &GBJ.BEDRAGVV, &SCH.SOORT});
  // One object is reused for all rows, with each field used here set anew per row. A callback must
  // copy what it wants to keep, as the next row overwrites it.
  BalanceLine line;
  return walk(view, [&](int i) {
    const auto& r = static_cast<const GROOTBOEKJOURNAAL&>(view.row(i));
    line.entry = r.ID.value();
    line.account = r.REKENING.value();
    line.relation = r.RELATIE.value();
    line.invoice = r.FACTUUR.value();
    line.period = static_cast<std::uint8_t>(r.PERIODE.value());
    line.date = static_cast<std::int32_t>(r.DATUM);
    line.origin = r.ORGID.value();
    line.description = rt::rtrimmed(r.OMSCHRIJVING.str());
    line.amount = r.BEDRAG.value();
    line.foreign = r.BEDRAGVV.value();
    each(line);
  });
}

// The entry `id` when it is of `year` and has `status`.
bool entry_is(std::int32_t id, std::int16_t year, std::uint8_t status) {
  // 0 is what marker gives for a missing marker, so it is answered without a read.
  if (id == 0) return false;
  const rt::OpenGuard use(*Access::DAGBOEKJOURNAAL, quiet);
  if (!use) return false;
  DBJ.clear();
  DBJ.ID = id;
  // The id alone is not enough: a marker may name an entry of another year or kind, so year and
  // status are checked on the fetched row.
  return Access::DAGBOEKJOURNAAL->try_fetch(DBJ.IDkey) == Status::Ok && DBJ.BOEKJAAR.value() == year &&
         DBJ.STATUS.value() == status;
}

// The first entry of `year` with `status`, 0 when none.
std::int32_t entry_by_status(std::int16_t year, std::uint8_t status) {
  const rt::OpenGuard use(*Access::DAGBOEKJOURNAAL, quiet);
  if (!use) return 0;
  rt::View view(*Access::DAGBOEKJOURNAAL);
  view.order(&DBJ.BoekjaarKey);
  DBJ.clear();
  DBJ.BOEKJAAR = year;
  view.range(1);
  view.filter(0, "STATUS", Op::Eq, std::int64_t{status});
  if (view.first(1) != Status::Ok || view.size() == 0) return 0;
  return static_cast<const DAGBOEKJOURNAAL&>(view.row(0)).ID.value();
}

// Reads an entry id stored as text under the key and year joined, such as "BalanspostID2024".
// Missing or non-numeric text comes out as 0, which entry_is rejects.
std::int32_t marker(std::string_view key, std::int16_t year) {
  const std::string text = rt::stripped(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), std::string(key) + std::to_string(year)));
  return static_cast<std::int32_t>(std::atol(text.c_str()));
}

// A journal entry with `lines` from the header `fill` puts in the cleared buffer. The header
// names the counter account as the entry form keeps it ("RekeningSluit" for a memorial and an
// opening balance, where it is set), so that the form finds nothing to fill in.
template <class Fill>
ovlogic::Outcome<std::int32_t> post(Fill fill, const std::vector<ovlogic::LedgerLine>& lines,
                                    const ovlogic::PostingTexts& texts) {
  // Order matters: the clear wipes the previous header, fill must then set DAGBOEK, and the
  // journal read from it below decides the counter account.
  DBJ.clear();
  fill();
  DBJ.VALUTA = GLO::ADMINVALUTA.get();
  DBJ.KOERS = Decimal(1);
  const auto journal = static_cast<std::uint8_t>(DBJ.DAGBOEK.value());
  if (const ovlogic::Outcome<std::int32_t> closing = ovlogic::counter_account(ovlogic::journal_kind(journal), journal, 0))
    DBJ.REKENING = *closing;
  // The header is not an argument; the posting takes it from DBJ, so nothing may touch that buffer
  // between fill and this call.
  return ovlogic::post_journal_entry(lines, texts);
}

}  // namespace year_end_io

using rt::Decimal;
using rt::data::Status;
namespace io = year_end_io;

// Sums the year's lines on accounts that are not of kind 'B', with the sign the ledger gives them:
// lines of -1000 and 600 give -400. Nullopt when the chart or the journal could not be read.
std::optional<Decimal> year_result(std::int16_t year) {
  std::optional<std::set<std::int32_t>> balance = io::balance_accounts();
  if (!balance) return std::nullopt;
  // A result entry booked earlier brings the result accounts back towards zero. Counting it would
  // hide the result that a new run has to book.
  const std::int32_t own = earlier_run(year).result;
  const rt::OpenGuard lines(*Access::GROOTBOEKJOURNAAL, io::quiet);
  if (!lines) return std::nullopt;
  // One question to the store: the year's lines summed per account, the result entry's left out.
  rt::View view(*Access::GROOTBOEKJOURNAAL);
  view.order(&GBJ.BoekjaarRekeningKey);
  GBJ.clear();
  GBJ.BOEKJAAR = year;
  view.range(1);
  const rt::FieldBase* by[] = {&GBJ.REKENING};
  // The store counts fields from 0 and the dictionary from 1, hence the minus 1 here, in the
  // condition and in the lookup of the decimals.
  rt::data::SumFigure amount{.first = {.plus = GBJ.BEDRAG.number() - 1}};
  if (own != 0) {
    rt::data::Condition not_own{.field = GBJ.ID.number() - 1, .op = io::Op::Ne};
    not_own.value = std::int64_t{own};
    amount.when.push_back(std::move(not_own));
  }
  std::vector<rt::data::FigureGroup> groups;
  if (view.sum_grouped(by, std::span(&amount, 1), groups) != Status::Ok) return std::nullopt;
  // Group totals come back as whole numbers in the field's smallest unit: with two decimals,
  // -40000 stands for -400.00.
  const int places =
      Access::GROOTBOEKJOURNAAL->table_store()->def().fields[static_cast<std::size_t>(GBJ.BEDRAG.number() - 1)].decimals;
  Decimal total(0);
  // Tested against the balance accounts rather than for a result kind, so an account that is
  // absent from the chart counts towards the result.
  for (const rt::data::FigureGroup& g : groups)
    if (!balance->contains(static_cast<std::int32_t>(g.values.at(0)))) total += Decimal::from_scaled(g.totals.at(0), places);
  return total;
}

// An account without a rule is valid, as its balance simply stays where it is. A rule is valid
// only when its target is a balance-sheet account.
bool valid_rule(const OpeningRules& rules, std::int32_t from) {
  const auto rule = rules.booking_rules.find(from);
  return rule == rules.booking_rules.end() || rules.balance_accounts.contains(rule->second);
}

// Adds one line to the group of its target account, relation and invoice. The first line of a
// group supplies its description and origin, so the order in which lines arrive matters for those,
// though not for the amounts.
void OpeningPlanner::add(const BalanceLine& line) {
  any_ = true;
  std::int32_t target = line.account;
  if (const auto rule = rules_.booking_rules.find(line.account); rule != rules_.booking_rules.end()) {
    // An invalid rule does not lose the balance: the line stays on its own account, which is noted
    // for the plan's invalid_rules.
    if (rules_.balance_accounts.contains(rule->second)) target = rule->second;
    else invalid_.insert(line.account);
  }
  // Grouping is on the target, so two accounts with a rule to the same account merge into one
  // balance.
  const auto [at, fresh] = groups_.try_emplace(GroupKey{target, line.relation, line.invoice});
  Group& g = at->second;
  if (fresh) {
    g.description = line.description;
    // An origin already on the line is kept, so an item carried over several years still points to
    // its first entry. Without one, a line of entry 512 in period 3 gets origin 512. An invoice
    // line in period 0 has no such entry to name, so its date is kept instead.
    if (line.origin != 0) g.origin = line.origin;
    else if (line.period != 0 || line.invoice == 0) g.origin = line.entry;
    else g.origin_date = line.date;
  }
  g.amount += line.amount;
  g.foreign += line.foreign;
  total_ += line.amount;
}

// Turns the groups into numbered lines plus, where they do not add up to zero, a counter line. It
// changes nothing in the planner; run_total covers every line added, including groups that are
// left out below.
OpeningPlan OpeningPlanner::finish(std::string_view description) const {
  OpeningPlan plan;
  plan.any_line = any_;
  plan.run_total = total_;
  plan.invalid_rules.assign(invalid_.begin(), invalid_.end());
  Decimal amount(0);
  int number = 0;
  for (const auto& [key, g] : groups_) {
    const auto& [account, relation, invoice] = key;
    // The base amount alone decides whether a group is carried over. The skips come before the
    // numbering, so the line numbers run on without gaps.
    if (g.amount.is_zero()) continue;
    // A collective account's own balance is the sum of its relations' items, which carry it.
    if (relation == 0 && rules_.collective_accounts.contains(account)) continue;
    ovlogic::LedgerLine l{.number = Decimal(++number), .account = account, .amount = g.amount, .foreign = g.foreign,
                          .relation = relation, .invoice = invoice};
    if (relation != 0) {
      // An item goes to the account of the relation's present group, which can differ from the one
      // it was booked on when the relation changed group during the year.
      if (const auto current = rules_.relation_accounts.find(relation);
          current != rules_.relation_accounts.end() && current->second != 0)
        l.account = current->second;
      l.description = g.description;
      l.origin = g.origin;
    } else {
      l.description = std::string(description);
    }
    l.date = g.origin_date;
    // Sums only the lines that are kept, so the counter line balances the entry as posted: lines
    // of 500 and -300 give a counter of -200. Its account is not known here; the caller sets it.
    amount += l.amount;
    plan.lines.push_back(std::move(l));
  }
  // The entry is in the administration's currency: it balances in the base amounts, and its
  // line 0 carries no foreign amount (the lines' are of several currencies).
  if (!amount.is_zero())
    plan.counter = ovlogic::LedgerLine{.number = Decimal(0), .amount = -amount, .description = std::string(description)};
  return plan;
}

// The same planning for lines already in memory, without any table access.
OpeningPlan plan_opening(const std::vector<BalanceLine>& lines, const OpeningRules& rules, std::string_view description) {
  OpeningPlanner planner(rules);
  for (const BalanceLine& l : lines) planner.add(l);
  return planner.finish(description);
}

// Finds the result entry of the year and the opening entry of the next. The stored marker is tried
// first and trusted only when entry_is confirms it; otherwise the entry is looked up by status. An
// id of 0 means none was found.
EarlierRun earlier_run(std::int16_t year) {
  EarlierRun out;
  const std::int16_t next = static_cast<std::int16_t>(year + 1);
  out.result = io::marker("ResultaatpostID", year);
  if (!io::entry_is(out.result, year, result_status)) out.result = io::entry_by_status(year, result_status);
  out.opening = io::marker("BalanspostID", next);
  if (!io::entry_is(out.opening, next, opening_status)) out.opening = io::entry_by_status(next, opening_status);
  // Final only when the marker reads exactly "Nee", the text run_year_transition stores for a run
  // that is no concept. A missing marker therefore counts as not final.
  out.opening_final =
      rt::stripped(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "BalanspostConcept" + std::to_string(next))) == "Nee";
  return out;
}

// Lists the accounts whose rule points outside the balance sheet, as far as it matters for this
// year. An empty list means no such rule is in use; nullopt means a table could not be read.
std::optional<std::vector<std::int32_t>> invalid_booking_rules(std::int16_t year) {
  const std::optional<OpeningRules> rules = io::opening_rules();
  if (!rules) return std::nullopt;
  std::vector<std::int32_t> out;
  const rt::OpenGuard lines(*Access::GROOTBOEKJOURNAAL, io::quiet);
  if (!lines) return std::nullopt;
  for (const auto& [from, to] : rules->booking_rules) {
    // Rules on accounts outside the balance sheet are passed over, because read_balance_lines
    // never hands their lines to the planner.
    if (valid_rule(*rules, from) || !rules->balance_accounts.contains(from)) continue;
    rt::View view(*Access::GROOTBOEKJOURNAAL);
    view.order(&GBJ.BoekjaarRekeningKey);
    GBJ.clear();
    GBJ.BOEKJAAR = year;
    GBJ.REKENING = from;
    // Two key fields, year and account. One row is enough to know that the account has lines in
    // the year, so no more is asked for.
    view.range(2);
    const Status st = view.first(1);
    if (st == Status::Ok && view.size() > 0) out.push_back(from);
    else if (!io::end_of_view(st) && st != Status::Ok) return std::nullopt;
  }
  return out;
}

// Reduces the result of delete_entry to done or refused with its message. During a transition it
// runs inside the open transaction, so a later failure brings the entry back.
ovlogic::Outcome<bool> delete_year_entry(std::int32_t id) {
  const ovlogic::Outcome<std::vector<std::int32_t>> done = ovlogic::delete_entry(id);
  if (!done) return ovlogic::Outcome<bool>::refused(done.message);
  return ovlogic::Outcome<bool>::ok(true);
}

ovlogic::Outcome<Transitioned> run_year_transition(const YearTransition& run) {
  using Result = ovlogic::Outcome<Transitioned>;
  // For year 2023 the result entry is dated 31 December 2023 in period 12, and the opening entry 1
  // January 2024 in period 0.
  const std::int16_t next = static_cast<std::int16_t>(run.year + 1);
  // Reserved before anything is read, so that two runs of the same year cannot both find no
  // earlier entry and each book their own.
  if (!ovlogic::reserve_quietly("JOV", run.year))
    return Result::refused("De jaarovergang van " + std::to_string(run.year) +
                           " wordt al door een andere gebruiker of proces uitgevoerd.");
  // Frees the reservation on every way out. It is declared before the guards and the transaction,
  // so it is destroyed after them and the year stays reserved until they have ended.
  struct Release {
    std::int16_t year;
    ~Release() { Ovlogic::UPDATEIPHOLD("JOV", year, 3); }
  } release{run.year};

  const std::optional<OpeningRules> rules = io::opening_rules();
  if (!rules) return Result::refused(io::read_failed);
  const std::string description = run.is_concept ? "Concept openingsbalans" : "Openingsbalans";

  const rt::OpenGuard documents(*Access::DAGBOEKJOURNAAL, io::quiet), lines(*Access::GROOTBOEKJOURNAAL, io::quiet);
  if (!documents || !lines) return Result::refused("Het dagboekjournaal kan niet worden geopend.");
  rt::Transaction tx({Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL});
  if (tx.status() != Status::Ok)
    return Result::refused("De gegevens zijn bezet; probeer het zo nog eens. (" + tx.error_text() + ")");
  // Once the transaction is open, a refusal before the commit must go through here, so that
  // entries already deleted or posted in this run are undone.
  const auto fail = [&tx](std::string why) {
    tx.rollback();
    return Result::refused(std::move(why));
  };

  // The user's "Annuleren", seen between the steps: everything of the run rolled back.
  const auto stopped = [&run] { return run.stopped && run.stopped(); };
  if (stopped()) return fail(stopped_message);

  Transitioned done;
  // The old entry goes first, since the check for a second entry would otherwise find it and
  // refuse the run.
  if (run.undo_result != 0)
    if (const ovlogic::Outcome<bool> undone = delete_year_entry(run.undo_result); !undone) return fail(undone.message);
  // An earlier entry the caller did not name stays, and a second beside it is refused: a year
  // has one result entry and one opening balance.
  const auto second = [&](std::int16_t year, std::uint8_t status) {
    const std::int32_t left = io::entry_by_status(year, status);
    return left != 0 ? "Er bestaat al een " + std::string(status == result_status ? "resultaatboeking" : "openingsbalans") +
                           " voor " + std::to_string(year) + " (journaalpost " + std::to_string(left) +
                           "); maak die eerst ongedaan."
                     : std::string();
  };
  if (run.book_result) {
    if (std::string why = second(run.year, result_status); !why.empty()) return fail(why);
    const std::string text = std::string("Resultaat boekjaar ") + (run.is_concept ? "(concept)" : "");
    // The two lines cancel out: a run.result of -400 puts 400 on result_account and -400 on
    // capital_account.
    const ovlogic::Outcome<std::int32_t> id = io::post(
        [&] {
          DBJ.BOEKJAAR = run.year;
          DBJ.DAGBOEK = run.result_journal;
          DBJ.DATUM = rt::make_date(run.year, 12, 31);
          DBJ.PERIODE = 12;
          DBJ.STATUS = result_status;
          DBJ.OMSCHRIJVING = text;
        },
        {{.number = Decimal(1), .account = run.result_account, .amount = -run.result},
         {.number = Decimal(2), .account = run.capital_account, .amount = run.result}},
        {.document = "Resultaat kan niet worden geboekt.", .line = "Resultaat kan niet worden geboekt."});
    if (!id) return fail(id.message);
    done.result = *id;
  }
  if (stopped()) return fail(stopped_message);
  if (run.undo_opening != 0)
    if (const ovlogic::Outcome<bool> undone = delete_year_entry(run.undo_opening); !undone) return fail(undone.message);

  // Checked whether or not a result is booked, and after the undo above, so that only an opening
  // entry the caller did not name can stop the run.
  if (std::string why = second(next, opening_status); !why.empty()) return fail(why);
  // The year's lines as they stand now, in this transaction: with the new result entry and
  // without the old.
  OpeningPlanner planner(*rules);
  // The walk has no way to break off, so once this is set the remaining rows pass by without being
  // added. The plan is then incomplete, which is why the flag is tested before finish is used.
  bool halted = false;
  std::int64_t read = 0;
  if (!io::read_balance_lines(run.year, [&](const BalanceLine& l) {
        // Asked once a page of lines: the callback itself looks at the window once a tick.
        if (halted) return;
        if ((++read % io::page) == 0) halted = stopped();
        planner.add(l);
      }))
    return fail(io::read_failed);
  if (halted || stopped()) return fail(stopped_message);
  OpeningPlan plan = planner.finish(description);
  // A year without balance lines, or with balances that all cancel out, gets no opening entry, and
  // done.opening stays 0.
  if (plan.any_line && !plan.lines.empty()) {
    std::vector<ovlogic::LedgerLine> entry = std::move(plan.lines);
    // The closing account is looked up only when there is a difference to book, so a missing or
    // unusable setting does not stop an opening that balances by itself.
    if (plan.counter) {
      const ovlogic::Outcome<std::int32_t> closing = ovlogic::counter_account('O', run.journal, 0);
      if (!closing) return fail(closing.message);
      if (std::string why = ovlogic::account_refusal(*closing); !why.empty())
        return fail("De rekening " + std::to_string(*closing) + " van de instelling \"RekeningSluit\" kan niet worden gebruikt: " + why);
      plan.counter->account = *closing;
      // The counter line has number 0 and goes in front of the lines numbered from 1.
      entry.insert(entry.begin(), *plan.counter);
    }
    const ovlogic::Outcome<std::int32_t> id = io::post(
        [&] {
          DBJ.BOEKJAAR = next;
          DBJ.DAGBOEK = run.journal;
          DBJ.DATUM = rt::make_date(next, 1, 1);
          // Period 0 keeps the opening apart from the months; OpeningPlanner::add relies on it
          // next year to tell a carried invoice from one booked in the year.
          DBJ.PERIODE = 0;
          DBJ.STATUS = opening_status;
          DBJ.OMSCHRIJVING = description;
        },
        entry, {.line = "De tegenboeking kan niet worden opgeslagen."});
    if (!id) return fail(id.message);
    done.opening = *id;
  }
  // The last moment to stop: after the commit the entries stand, and only a new run that names
  // them in undo_result and undo_opening removes them.
  if (stopped()) return fail(stopped_message);
  if (tx.commit() != Status::Ok)
    return Result::refused("De jaarovergang kan niet worden vastgelegd. (" + tx.error_text() + ")");

  // The markers, another store: a run that finds them missing or stale finds the entries by status.
  const std::int16_t admin = GLO::ADMIN.load();
  // Written after the commit, so that a run rolled back leaves no marker to an entry that does not
  // exist. When the old entry was undone and no new one booked, its marker is removed.
  if (done.result != 0) Ovlogic::PUTBASISVAR(admin, "ResultaatpostID" + std::to_string(run.year), std::to_string(done.result));
  else if (run.undo_result != 0) Ovlogic::DELBASISVAR(admin, "ResultaatpostID" + std::to_string(run.year));
  if (done.opening != 0) {
    Ovlogic::PUTBASISVAR(admin, "BalanspostID" + std::to_string(next), std::to_string(done.opening));
    Ovlogic::PUTBASISVAR(admin, "BalanspostConcept" + std::to_string(next), run.is_concept ? "Ja" : "Nee");
  } else if (run.undo_opening != 0) {
    // Both markers go together; a "Nee" left behind would make earlier_run report a final opening
    // that is no longer there.
    Ovlogic::DELBASISVAR(admin, "BalanspostID" + std::to_string(next));
    Ovlogic::DELBASISVAR(admin, "BalanspostConcept" + std::to_string(next));
  }
  return Result::ok(done);
}

}  // namespace ovledger::statements
