/*
 * Turns a year's ledger lines into the printed lines, subtotals and result of a statement.
 * `statement_accounts` does the reading: it joins the sums per account with the chart and leaves
 * out accounts the statement does not show. `account_run` then passes those figures one by one to
 * a `Run`, which holds the open group, the totals and the lines so far, and closes a group when
 * the key changes. The accounts must therefore arrive with those of one group next to each other,
 * as number order gives them.
 */
#include "ovledger/statements/account_run.h"

#include <algorithm>
#include <map>
#include <utility>

#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovledger/ledger/reports_common.h"
#include "ovledger/statements/year_lines.h"
#include "ovlogic/windows.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"

namespace ovledger::statements {

using rt::Decimal;
using rt::data::Status;

std::string group_key(std::int32_t account, std::string_view picture, int level) {
  // The level is brought within 0 to 5 first. If the picture shows account 1300 as "1300", level 2
  // gives "13"; a number shown in fewer characters than the level is kept whole.
  const int n = std::clamp(level, 0, 5);
  if (n == 0) return {};
  std::string shown = rt::format(picture, Decimal(static_cast<long long>(account)));
  if (shown.size() > static_cast<std::size_t>(n)) shown.resize(static_cast<std::size_t>(n));
  return shown;
}

namespace account_run_detail {

// Gathers one statement: `take` per account, then `finish` once, which moves the result out and
// leaves the object spent.
class Run {
public:
  Run(Statement s, int level, std::string_view picture) : s_(s), level_(level), picture_(picture) {}

  void take(const AccountFigures& a) {
    const std::string key = group_key(a.account, picture_, level_);
    // The old group's subtotal has to be written before `group_` is replaced. With keys 13, 13, 19
    // the third account first ends group 13 and then opens 19. `started_` keeps the first account
    // from ending a group that was never opened, and makes it open one even when its key is empty,
    // as at level 0.
    if (started_ && key != group_.group) end_group();
    if (!started_ || key != group_.group) {
      group_ = StatementLine{.subtotal = true, .group = key};
      printed_in_group_ = false;
    }
    started_ = true;
    close(a);
  }

  StatementResult finish() {
    // The last group has no following account to end it, so that happens here. Without accounts
    // there are no lines, the totals stay zero and the label is empty.
    if (started_) end_group();
    StatementResult& r = result_;
    if (s_ == Statement::Columns) {
      // With costs of 900 in debit and revenue of 1210 in credit the difference is -310, which is
      // labelled as a profit.
      r.difference = r.totals.pl_debit - r.totals.pl_credit;
      r.balance_difference = r.totals.bs_debit - r.totals.bs_credit;
      r.label = r.difference < Decimal(0) ? "Saldo winst:" : r.difference > Decimal(0) ? "Saldo verlies:" : "";
    } else {
      r.difference = r.totals.debit - r.totals.credit;
      const bool debit_over = r.difference > Decimal(0), credit_over = r.difference < Decimal(0);
      // The balance sheet's surplus of assets is the year's profit; the profit and loss's
      // surplus of costs its loss.
      if (s_ == Statement::Balance)
        r.label = debit_over ? "Saldo winst:" : credit_over ? "Saldo verlies:" : "";
      else
        r.label = debit_over ? "Saldo verlies:" : credit_over ? "Saldo winst:" : "";
    }
    // `r` is a reference to a member, so a plain return would copy the lines; the move hands them
    // over.
    return std::move(r);
  }

private:
  void close(const AccountFigures& a) {
    StatementLine line{.number = a.number, .name = a.name};
    StatementLine& t = result_.totals;
    // The profit and loss leaves the openings at zero, so an opening cannot cause a line to be
    // printed there.
    const bool with_opening = s_ != Statement::ProfitLoss;
    if (with_opening) {
      line.opening = a.opening;
      group_.opening += a.opening;
      t.opening += a.opening;
      // The flag is set on the running sum and not taken back. Openings of 100 and -100 make it
      // true at the first account, and it stays true when the sum returns to zero.
      if (!group_.opening.is_zero()) group_.opening_shown = t.opening_shown = true;
    }
    const reports::Sides sides = reports::sides_of(a.balance);
    bool printed = !line.opening.is_zero();
    if (s_ == Statement::Columns) {
      line.balance = a.balance;
      group_.balance += a.balance;
      t.balance += a.balance;
      const bool sheet = a.kind == 'B';
      // The references pick the pair that belongs to the account's kind, so the other pair of the
      // line stays zero. A blank or unknown kind falls in the profit-and-loss pair.
      Decimal& debit = sheet ? line.bs_debit : line.pl_debit;
      Decimal& credit = sheet ? line.bs_credit : line.pl_credit;
      debit = sides.debit;
      credit = sides.credit;
      for (StatementLine* sum : {&group_, &t}) {
        (sheet ? sum->bs_debit : sum->pl_debit) += sides.debit;
        (sheet ? sum->bs_credit : sum->pl_credit) += sides.credit;
      }
      printed = printed || !a.balance.is_zero();
    } else {
      line.debit = sides.debit;
      line.credit = sides.credit;
      for (StatementLine* sum : {&group_, &t}) {
        sum->debit += sides.debit;
        sum->credit += sides.credit;
      }
    }
    // An account is printed when its opening, where the statement has one, or its balance is
    // nonzero. An opening of 50 set off by -50 in a later period still gives a line.
    printed = printed || !sides.debit.is_zero() || !sides.credit.is_zero();
    if (!printed) return;
    result_.lines.push_back(std::move(line));
    printed_in_group_ = true;
  }

  void end_group() {
    // A group in which no account was printed gets no subtotal, and neither does a run without
    // grouping. The group is copied, not moved, because `take` still compares its key afterwards.
    if (printed_in_group_ && level_ > 0) result_.lines.push_back(group_);
    printed_in_group_ = false;
  }

  Statement s_;
  int level_;
  std::string picture_;
  bool started_ = false;
  bool printed_in_group_ = false;
  StatementLine group_;
  StatementResult result_;
};

}  // namespace account_run_detail

StatementResult account_run(Statement statement, std::span<const AccountFigures> accounts, int level,
                            std::string_view picture) {
  account_run_detail::Run run(statement, level, picture);
  // The order is taken as given: at level 2 the accounts 1300, 8000, 1310 would produce two
  // separate subtotals for 13.
  for (const AccountFigures& a : accounts) run.take(a);
  return run.finish();
}

namespace account_run_detail {

struct ChartRow {
  std::string name;
  char kind = ' ';
};

// The chart of accounts by number: a few hundred rows, read page by page.
std::optional<std::map<std::int32_t, ChartRow>> chart() {
  std::map<std::int32_t, ChartRow> out;
  // The guard does not report a failure itself; the nullopt goes back to `statement_accounts`,
  // which tells the user once.
  const rt::OpenGuard use(*Access::SCHEMA, {.report = false, .keep_position = true});
  if (!use) return std::nullopt;
  rt::View view(*Access::SCHEMA);
  view.order(&SCH.NummerKey);
  view.fields({&SCH.NUMMER, &SCH.NAAM, &SCH.SOORT});
  constexpr int page = 512;
  Status st = view.first(page);
  while (st == Status::Ok) {
    for (int i = 0; i < view.size(); ++i) {
      const auto& row = static_cast<const SCHEMA&>(view.row(i));
      const std::string kind = row.SOORT.str();
      out[static_cast<std::int32_t>(row.NUMMER.value())] =
          ChartRow{.name = rt::rtrimmed(row.NAAM.str()), .kind = kind.empty() ? ' ' : kind[0]};
    }
    // A page with fewer than 512 rows is the last one. With exactly 512 rows one more page is
    // asked for, and the status it ends on is accepted below.
    if (view.size() < page) break;
    st = view.after(view.position(view.size() - 1), page);
  }
  // Running out of rows is a normal end, so an empty chart gives an empty map; any other status
  // makes the whole reading fail, so that no statement is built on half a chart.
  if (st != Status::Ok && st != Status::NoRecord && st != Status::RecordNotAvailable) return std::nullopt;
  return out;
}

}  // namespace account_run_detail

std::optional<std::vector<AccountFigures>> statement_accounts(Statement statement, std::int16_t year, std::uint8_t from,
                                                              std::uint8_t to, std::string_view title) {
  // The read failures below share this message and the nullopt, so the caller need not tell the
  // user again.
  const auto fail = [title] {
    ovlogic::tell({.title = std::string(title),
                   .text = "Het grootboek kon niet worden gelezen; het overzicht is niet gemaakt.",
                   .icon = rt::MessageIcon::Stop});
    return std::nullopt;
  };
  const std::optional<std::map<std::int32_t, account_run_detail::ChartRow>> accounts = account_run_detail::chart();
  if (!accounts) return fail();
  const rt::OpenGuard lines(*Access::GROOTBOEKJOURNAAL, {.report = false, .keep_position = true});
  if (!lines) return fail();
  // One question to the store: the year's lines of the periods per account, all of them and
  // those of period 0 (the opening).
  const int amount = GBJ.BEDRAG.number() - 1;
  // The order of the figures fixes the order of the totals read below: 0 is the sum of the lines,
  // 1 the part of it in period 0.
  const rt::data::SumFigure figures[] = {
      {.first = {.plus = amount}},
      {.first = {.plus = amount},
       .when = {{.field = GBJ.PERIODE.number() - 1, .op = rt::data::Condition::Op::Eq, .value = std::int64_t{0}}}}};
  const rt::FieldBase* by[] = {&GBJ.REKENING};
  std::vector<rt::data::FigureGroup> groups;
  if (!year_line_sums(year, PeriodRange{.from = from, .to = to}, by, figures, groups)) return fail();
  const int places = line_amount_places();
  std::vector<AccountFigures> out;
  out.reserve(groups.size());
  for (const rt::data::FigureGroup& g : groups) {
    AccountFigures a;
    a.account = static_cast<std::int32_t>(g.values.at(0));
    // The sums come back as whole numbers scaled by the amount field's decimals: with two places
    // 121000 becomes 1210.00.
    a.balance = Decimal::from_scaled(g.totals.at(0), places);
    a.opening = Decimal::from_scaled(g.totals.at(1), places);
    const auto row = accounts->find(a.account);
    const bool known = row != accounts->end();
    // An account missing from the chart gets a blank kind, so it counts as profit and loss and
    // drops out of the balance sheet.
    a.kind = known ? row->second.kind : ' ';
    if (known) a.name = row->second.name;
    // The column balance prints an account the chart lacks as number 0; the profit and loss
    // keeps the line's number beside the empty name.
    a.number = known || statement != Statement::Columns ? a.account : 0;
    const bool sheet = a.kind == 'B';
    if (statement == Statement::Balance && !sheet) continue;
    if (statement == Statement::ProfitLoss && sheet) continue;
    if (statement == Statement::ProfitLoss) a.opening = Decimal(0);
    out.push_back(std::move(a));
  }
  return out;
}

}  // namespace ovledger::statements
