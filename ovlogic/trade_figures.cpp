/*
 * Works out turnover, cost, margin, stock advice and declaration figures for the sales screens and
 * reports. The small functions are plain arithmetic on Decimal. The larger ones open their tables
 * under guards, set up a view with its key, joins and filters, let rt::grouped_figures sum it, and
 * gather the groups in maps that give sorted answers. Sums come back as whole hundredths and
 * become Decimals again here. The optional `sift` is handed to the view as an extra filter, and
 * the turnover queue is the one result kept between calls, separately for each thread.
 */
#include "ovlogic/trade_figures.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <map>
#include <set>
#include <span>
#include <utility>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovlogic/money.h"
#include "ovlogic/table_access.h"
#include "runtime/core/text.h"
#include "runtime/data/grouped_figures.h"
#include "runtime/data/view.h"

namespace ovlogic {

// ---- Sales views: an invoice's turnover, ledger amounts by account kind, the periods of a
// ---- date or a ledger period by kind, and the turnover graph's grouped question.

rt::Decimal invoice_turnover(const InvoiceTurnoverRow& invoice) {
  // Shipping comes off before the conversion, so there is a single rounding: (110.00 - 10.00) *
  // 1.2345 gives 123.45. invoice_turnover_converted_apart rounds twice and can differ by a cent.
  return ROUND((invoice.total_excluding - invoice.shipping) * invoice.rate, rt::Decimal::from_scaled(1, 2));
}

// Accounts of kind 'W' have their sign turned, so an amount of -250 counts as 250; other kinds
// keep theirs.
rt::Decimal ledger_amount(const LedgerAmountRow& line) {
  return line.account_kind == 'W' ? -line.amount : line.amount;
}

// Any other letter, lower case included, gives no value, which the caller has to handle.
std::optional<PeriodKind> period_kind(char code) {
  switch (code) {
    case 'V': return PeriodKind::Month;
    case 'K': return PeriodKind::Quarter;
    case 'J': return PeriodKind::Year;
    default: return std::nullopt;
  }
}

// A missing date gives 0, which is no month, quarter or year. The quarter is (month + 2) / 3 in
// whole numbers: May gives 7 / 3 = 2. For years the result is the year itself.
int period_of_date(rt::DateNum date, PeriodKind kind) {
  if (date <= 0) return 0;
  switch (kind) {
    case PeriodKind::Month: return rt::month_of(date);
    case PeriodKind::Quarter: return (rt::month_of(date) + 2) / 3;
    case PeriodKind::Year: return rt::year_of(date);
  }
  return 0;
}

int period_of_ledger(const LedgerPeriodRow& line, PeriodKind kind) {
  switch (kind) {
    case PeriodKind::Month: return line.period;
    // Period 0 belongs to the first quarter; the division alone would put it in quarter 0. Period
    // 4 gives 6 / 3 = 2.
    case PeriodKind::Quarter: return line.period == 0 ? 1 : (line.period + 2) / 3;
    case PeriodKind::Year: return line.fiscal_year;
  }
  return 0;
}

// Gives the first and last period to show beforehand. Balance sheet accounts also get month 0,
// while for years the last lies before the first, so none are filled in.
PeriodEntries pre_filled_periods(PeriodKind kind, bool balance_sheet_account) {
  switch (kind) {
    case PeriodKind::Month: return {balance_sheet_account ? 0 : 1, 12};
    case PeriodKind::Quarter: return {1, 4};
    case PeriodKind::Year: return {1, 0};
  }
  return {1, 0};
}

namespace {

using Op = rt::data::Condition::Op;
using Part = rt::data::GroupBy::Part;
using Status = rt::data::Status;

// The first of each quarter from the second of `from`'s year to the last of `to`'s: the bounds
// of a run's slices over those years.
std::vector<std::int64_t> quarter_bounds(int from, int to) {
  // The start of the first quarter is left out because a bound divides two slices. For 2023 to
  // 2024 there are seven bounds, 1 April 2023 up to 1 October 2024, and so eight slices.
  std::vector<std::int64_t> bounds;
  for (int y = from; y <= to; ++y)
    for (int m = 1; m <= 10; m += 3)
      if (y != from || m != 1) bounds.push_back(rt::make_date(y, m, 1));
  return bounds;
}

Status invoice_turnover_per_period(const TurnoverGraphQuestion& q, std::map<std::pair<int, int>, rt::Decimal>& sums,
                                   rt::GroupedRun& run, const std::function<bool()>& sift) {
  rt::FileManager& invoices = manager_of(Access::VERKOOPFACTUUR, VKF);
  rt::FileManager& relations = manager_of(Access::RELATIE, REL);
  const rt::OpenGuard use(invoices, use_silent);
  if (!use) return Status::NotOpen;
  const rt::OpenGuard use_relations(relations, use_silent);
  // The customers are needed only for the question by country, so the other kinds go on when that
  // table does not open.
  if (q.kind == 'L' && !use_relations) return Status::NotOpen;
  rt::View view(invoices);
  VKF.clear();
  if (q.kind == 'K') {
    view.order(&VKF.RelatieKey);
    // range(1) holds the view to the first field of the key, here the customer, whose number is
    // therefore put in the cleared buffer beforehand.
    VKF.RELATIE = q.relation;
    view.range(1);
  } else {
    // The numbered invoices are those of the number key.
    view.order(&VKF.NummerKey);
  }
  view.filter(0, VKF.NUMMER.name(), Op::Ne, std::int64_t{0});
  if (q.kind == 'L') {
    view.join(relations, REL.NummerKey, {"RELATIE"});
    view.filter(1, REL.LAND.name(), Op::Eq, q.country);
  }
  std::vector<rt::View::GroupField> by = {{&VKF.DATUM, Part::Year}};
  // Months and quarters are limited to the asked year and perhaps the one before. By year there is
  // no limit on the date and the run has no bounds.
  if (q.periods != PeriodKind::Year) {
    const int from = q.previous_year ? q.year - 1 : q.year;
    view.filter(0, VKF.DATUM.name(), Op::Ge, std::int64_t{rt::make_date(from, 1, 1)});
    // Below 1 January of the next year, so that the whole of 31 December is included.
    view.filter(0, VKF.DATUM.name(), Op::Lt, std::int64_t{rt::make_date(q.year + 1, 1, 1)});
    by.push_back({&VKF.DATUM, q.periods == PeriodKind::Month ? Part::Month : Part::Quarter});
    run.bounds = quarter_bounds(from, q.year);
  }
  if (sift) view.filter(sift);
  // Field positions count from 0 here while number() counts from 1, hence the - 1 in each of the
  // sums in this file.
  const rt::data::SumFigure turnover[] = {
      {.first = {VKF.TOTAALEXCLUSIEF.number() - 1, VKF.VERZENDKOSTEN.number() - 1},
       .rate = {.field = VKF.KOERS.number() - 1}}};
  std::vector<rt::data::FigureGroup> groups;
  const Status st = rt::grouped_figures(view, by, turnover, groups, run);
  if (st != Status::Ok) return st;
  for (const rt::data::FigureGroup& g : groups) {
    const int year = static_cast<int>(g.values[0]);
    // A question by year has a single group value, and the year then serves as its own period, as
    // in period_of_date.
    const int period = g.values.size() > 1 ? static_cast<int>(g.values[1]) : year;
    // The totals are hundredths: 12345 becomes 123.45.
    sums[{year, period}] += rt::Decimal::from_scaled(g.totals[0], 2);
  }
  return Status::Ok;
}

// Goes by the fiscal year and period of the ledger lines, not by a date. Quarters are made
// afterwards from the periods, since the store groups by the period as it was booked.
Status ledger_turnover_per_period(const TurnoverGraphQuestion& q, std::map<std::pair<int, int>, rt::Decimal>& sums,
                                  rt::GroupedRun& run, const std::function<bool()>& sift) {
  rt::FileManager& lines = manager_of(Access::GROOTBOEKJOURNAAL, GBJ);
  const rt::OpenGuard use(lines, use_silent);
  if (!use) return Status::NotOpen;
  rt::View view(lines);
  view.order(&GBJ.RekeningKey);
  GBJ.clear();
  GBJ.REKENING = q.account;
  view.range(1);
  std::vector<rt::View::GroupField> by = {{&GBJ.BOEKJAAR}};
  if (q.periods != PeriodKind::Year) {
    const int from = q.previous_year ? q.year - 1 : q.year;
    view.filter(0, GBJ.BOEKJAAR.name(), Op::Ge, std::int64_t{from});
    view.filter(0, GBJ.BOEKJAAR.name(), Op::Le, std::int64_t{q.year});
    by.push_back({&GBJ.PERIODE});
    // Two years make two slices, divided at the start of the asked year; one year needs no bound.
    if (q.previous_year) run.bounds = {q.year};
  }
  if (sift) view.filter(sift);
  const rt::data::SumFigure amount[] = {{.first = {GBJ.BEDRAG.number() - 1}}};
  std::vector<rt::data::FigureGroup> groups;
  const Status st = rt::grouped_figures(view, by, amount, groups, run);
  if (st != Status::Ok) return st;
  for (const rt::data::FigureGroup& g : groups) {
    // Without a period in the grouping 0 is filled in, which does no harm as period_of_ledger then
    // returns the fiscal year.
    const LedgerPeriodRow line{static_cast<int>(g.values[0]), g.values.size() > 1 ? static_cast<int>(g.values[1]) : 0};
    const int year = line.fiscal_year;
    // Has to add up, because periods 0 to 3 all land in quarter 1. Turning the sign of the sum
    // gives the same result as turning it for each line.
    sums[{year, period_of_ledger(line, q.periods)}] +=
        ledger_amount({rt::Decimal::from_scaled(g.totals[0], 2), q.account_kind});
  }
  return Status::Ok;
}

}  // namespace

// Picks the invoices (T, K, L) or the ledger (G) by the question's kind and gives the periods in
// order of year and period. Another kind is answered with StoreError.
Status turnover_per_period(const TurnoverGraphQuestion& question, TurnoverGraphAnswer& answer,
                           const std::function<bool(int done, int of)>& progress, const std::function<bool()>& sift) {
  answer = {};
  rt::GroupedRun run;
  run.progress = progress;
  std::map<std::pair<int, int>, rt::Decimal> sums;
  Status st = Status::StoreError;
  switch (question.kind) {
    case 'T':
    case 'K':
    case 'L': st = invoice_turnover_per_period(question, sums, run, sift); break;
    case 'G': st = ledger_turnover_per_period(question, sums, run, sift); break;
    default: return Status::StoreError;
  }
  // Set before the status is looked at, so the caller also learns of a cancelled or failed run.
  // Such an answer holds no periods.
  answer.walked = run.walked;
  answer.cancelled = run.cancelled;
  // A cancelled run can still carry status Ok, so the caller has to look at `cancelled` too.
  if (st != Status::Ok || run.cancelled) return st;
  for (const auto& [at, amount] : sums) answer.periods.push_back({at.first, at.second, amount});
  return Status::Ok;
}

// Each thread has its own queue, made at its first call. The reference must not be handed to
// another thread or kept beyond the life of this one.
TurnoverQueue& turnover_queue() {
  thread_local TurnoverQueue queue;
  return queue;
}

// Empties the queue of the calling thread; those of other threads stay as they are.
void free_turnover_queue() { turnover_queue() = {}; }

namespace {

// The key's invoices as one of the queue's questions reads them: on the invoices themselves
// (`invoice` 0) or joined to lines (`invoice` 1), numbered, dated within the years.
void queue_invoices(rt::View& view, int invoice, std::string_view kind, std::string_view value, std::int32_t relation,
                    int from_year, int to_year, rt::FileManager& relations) {
  const auto field = [&](const rt::FieldBase& f) { return f.name(); };
  view.filter(invoice, field(VKF.NUMMER), Op::Ne, std::int64_t{0});
  // The first day counts and the first day of the year after `to_year` does not, so whole years
  // are taken.
  view.filter(invoice, field(VKF.DATUM), Op::Ge, std::int64_t{rt::make_date(from_year, 1, 1)});
  view.filter(invoice, field(VKF.DATUM), Op::Lt, std::int64_t{rt::make_date(to_year + 1, 1, 1)});
  if (kind == "REL") view.filter(invoice, field(VKF.RELATIE), Op::Eq, std::int64_t{relation});
  if (kind == "RAY") view.filter(invoice, field(VKF.RAYON), Op::Eq, std::string(value));
  if (kind == "LND") {
    // The country is on the customer, so that table is joined to the invoices, wherever those
    // stand in the view; join gives the number the filter needs.
    const int customer = view.join(relations, REL.NummerKey, {"RELATIE"}, false, invoice);
    view.filter(customer, field(REL.LAND), Op::Eq, std::string(value));
  }
}

}  // namespace

// Puts turnover and cost per month, for up to three years, in the thread's queue under the trimmed
// value. An unknown kind or an unusable customer number gives an entry of zeros and still Ok. If a
// table does not open or a sum fails, the queue keeps what it had.
rt::data::Status fill_turnover_queue(std::string_view kind, std::string_view value_text, int from_year, int to_year,
                                     const std::function<bool()>& sift) {
  TurnoverQueue& queue = turnover_queue();
  const std::string value = rt::rtrimmed(value_text);
  TurnoverQueueEntry entry;
  entry.key = value;
  // Removes an entry with the same key before adding the new one, so a key occurs once, and copies
  // it to `buffer`. The kind is no part of the key: the same text asked for another kind replaces
  // the earlier entry.
  const auto keep = [&] {
    std::erase_if(queue.entries, [&](const TurnoverQueueEntry& e) { return e.key == entry.key; });
    queue.entries.push_back(entry);
    queue.buffer = entry;
  };
  std::int32_t relation = 0;
  if (kind == "REL") {
    const std::string digits = rt::stripped(value);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), relation);
    // The whole text must be a positive number that fits: "12a", "0", an empty text and a number
    // too large are all refused.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || relation <= 0) {
      keep();
      return Status::Ok;
    }
  } else if (kind != "RAY" && kind != "LND") {
    keep();
    return Status::Ok;
  }
  // An entry has room for three years: from 2021 a wish for 2030 is cut to 2023.
  to_year = std::min(to_year, from_year + 2);
  rt::FileManager& invoices = manager_of(Access::VERKOOPFACTUUR, VKF);
  rt::FileManager& relations = manager_of(Access::RELATIE, REL);
  rt::FileManager& lines = manager_of(Access::REGEL, REG);
  const rt::OpenGuard use_invoices(invoices, use_silent);
  const rt::OpenGuard use_lines(lines, use_silent);
  const rt::OpenGuard use_relations(relations, use_silent);
  if (!use_invoices || !use_lines || (kind == "LND" && !use_relations)) return Status::NotOpen;
  // Shared by turnover and cost, which have the same shape of years by months.
  const auto add = [&](const std::vector<rt::data::FigureGroup>& groups, auto& into) {
    for (const rt::data::FigureGroup& g : groups) {
      // With 2021 as first year, March 2022 goes to year 1 and month slot 2. Groups outside the
      // three years or twelve months are passed over, so the indexes stay within the arrays.
      const std::int64_t index = g.values[0] - from_year, month = g.values[1];
      if (index < 0 || index > 2 || month < 1 || month > 12) continue;
      into[static_cast<std::size_t>(index)][static_cast<std::size_t>(month - 1)] +=
          rt::Decimal::from_scaled(g.totals[0], 2);
    }
  };
  std::vector<rt::data::FigureGroup> groups;
  {
    rt::View view(invoices);
    // For a customer the walk can follow the customer's key; the other kinds go over the numbered
    // invoices.
    view.order(kind == "REL" ? &VKF.RelatieKey : &VKF.NummerKey);
    queue_invoices(view, 0, kind, value, relation, from_year, to_year, relations);
    if (sift) view.filter(sift);
    const rt::View::GroupField by[] = {{&VKF.DATUM, Part::Year}, {&VKF.DATUM, Part::Month}};
    const rt::data::SumFigure turnover[] = {
        {.first = {VKF.TOTAALEXCLUSIEF.number() - 1, VKF.VERZENDKOSTEN.number() - 1},
         .rate = {.field = VKF.KOERS.number() - 1}}};
    if (const Status st = rt::grouped_figures(view, by, turnover, groups); st != Status::Ok) return st;
    add(groups, entry.turnover);
  }
  {
    // The cost is on the lines, so this view starts there and joins the invoices as table 1, the
    // number passed to queue_invoices. The same filters then apply to both sums.
    rt::View view(lines);
    view.order(&REG.FactuurKey);
    view.filter(0, REG.VERKOOPFACTUUR.name(), Op::Gt, std::int64_t{0});
    view.join(invoices, VKF.IDkey, {"VERKOOPFACTUUR"}, true);
    queue_invoices(view, 1, kind, value, relation, from_year, to_year, relations);
    if (sift) view.filter(sift);
    const rt::View::GroupField by[] = {{&VKF.DATUM, Part::Year}, {&VKF.DATUM, Part::Month}};
    // MAGAZIJNPRIJS is summed as it is, with no rate, unlike the turnover.
    const rt::data::SumFigure cost[] = {{.first = {REG.MAGAZIJNPRIJS.number() - 1}}};
    if (const Status st = rt::grouped_figures(view, by, cost, groups); st != Status::Ok) return st;
    add(groups, entry.cost);
  }
  // Kept only after both sums succeeded, so the queue never gets an entry with turnover but no
  // cost.
  keep();
  return Status::Ok;
}

// ---- end of the sales views' figures.

// ---- Article total overview ---------------------------------------------------------------

using rt::Decimal;

// The running periods all end on the reference day itself, not at the end of the week, month,
// quarter or year; only the previous year is complete. Without a reference day the ranges stay as
// they are by default.
OverviewRanges overview_ranges(rt::DateNum reference) {
  OverviewRanges r;
  if (reference <= 0) return r;
  const int year = rt::year_of(reference);
  const int month = rt::month_of(reference);
  r.week = {reference - rt::weekday_of(reference), reference};
  r.month = {rt::make_date(year, month, 1), reference};
  // The first month of the quarter by whole division: August gives 7 / 3 * 3 + 1 = 7, so July.
  r.quarter = {rt::make_date(year, (month - 1) / 3 * 3 + 1, 1), reference};
  r.year = {rt::make_date(year, 1, 1), reference};
  r.previous = {rt::make_date(year - 1, 1, 1), rt::make_date(year - 1, 12, 31)};
  return r;
}

// Returns a set of bits, as the ranges overlap: the reference day itself is in week, month,
// quarter and year at once. The week can reach back into the previous month or year.
unsigned ranges_holding(const OverviewRanges& ranges, rt::DateNum day) {
  return (ranges.week.holds(day) ? in_week : 0u) | (ranges.month.holds(day) ? in_month : 0u) |
         (ranges.quarter.holds(day) ? in_quarter : 0u) | (ranges.year.holds(day) ? in_year : 0u) |
         (ranges.previous.holds(day) ? in_previous : 0u);
}

// Adds the quantity to every range that holds the day, so the totals overlap and must not be added
// together.
void count_sold(SoldQuantities& sold, const OverviewRanges& ranges, rt::DateNum day, const Decimal& quantity) {
  const unsigned in = ranges_holding(ranges, day);
  if ((in & in_week) != 0) sold.week += quantity;
  if ((in & in_month) != 0) sold.month += quantity;
  if ((in & in_quarter) != 0) sold.quarter += quantity;
  if ((in & in_year) != 0) sold.year += quantity;
  if ((in & in_previous) != 0) sold.previous += quantity;
}

// Rounds once, after the discount: 80.00 less 25 percent is 60.00.
Decimal net_price(const Decimal& price, const Decimal& discount) {
  return (price * (Decimal(100) - discount) / Decimal(100)).round(2);
}

// Price less discount, converted, then divided over the stock units in one order unit, with a
// rounding at both steps. 100.00 less 10 percent at rate 1.5 is 135.00, and at ratio 12 that is
// 11.25 each. A ratio of 0 means no division.
Decimal purchase_price_per_stock_unit(const Decimal& price, const Decimal& discount, const Decimal& rate,
                                      std::int64_t ratio) {
  const Decimal net = (price * (Decimal(100) - discount) * rate / Decimal(100)).round(2);
  return ratio == 0 ? net : (net / Decimal(static_cast<long long>(ratio))).round(2);
}

Decimal in_admin_currency(const Decimal& amount, const Decimal& rate) { return (amount * rate).round(2); }

// The margin as a percentage of sales, not of cost: 80 against 60 gives 25.0. Without sales it is
// 0.0, which also avoids the division by zero.
Decimal margin_percent(const Decimal& sales, const Decimal& cost) {
  if (sales.is_zero()) return Decimal(0).round(1);
  return ((sales - cost) * Decimal(100) / sales).round(1);
}

// The margin is taken from the two rounded averages, so it agrees with the prices shown beside it.
// Turnover 100 and value 50 over 3 pieces give 33.33, 16.67 and 50.0. With no quantity all three
// stay zero.
SalesAverages sales_averages(const Decimal& turnover, const Decimal& quantity, const Decimal& warehouse_value) {
  SalesAverages a{.sales = Decimal(0).round(2), .warehouse = Decimal(0).round(2), .margin = Decimal(0).round(1)};
  if (quantity.is_zero()) return a;
  a.sales = (turnover / quantity).round(2);
  a.warehouse = (warehouse_value / quantity).round(2);
  a.margin = margin_percent(a.sales, a.warehouse);
  return a;
}

// Nothing is advised while the economic stock is at or above the minimum. Below it the advice
// fills up to the maximum, or to the minimum if there is no maximum, without the fraction: stock
// 3.5, minimum 5 and maximum 20 give 16.5, so 16.
std::int64_t overview_advice(const Decimal& economic, std::int64_t minimum, std::int64_t maximum) {
  if (economic >= Decimal(static_cast<long long>(minimum))) return 0;
  const Decimal level(static_cast<long long>(maximum != 0 ? maximum : minimum));
  return (level - economic).truncate(0).to_int();
}

// ---- end of the article total overview.
// ---- Sales statistics: the EU supplies listing and the Intrastat declaration -------------

rt::Decimal intrastat_mass(const rt::Decimal& quantity, const rt::Decimal& weight, bool text_file) {
  // Whole units of mass; for the text file a result of 0 becomes 1. Two pieces of 0.2 make 0.4,
  // which rounds to 0 and is given as 1 there.
  const rt::Decimal mass = (quantity * weight).round(0);
  if (text_file && mass.sign() == 0) return rt::Decimal(1);
  return mass;
}

// Gives the converted value and next to it the amount in the invoice's own currency. At rate 1
// there is no second amount, so that one is 0.
IntrastatValue intrastat_value(const rt::Decimal& amount, const rt::Decimal& rate) {
  if (rate == rt::Decimal(1)) return {amount.round(0), rt::Decimal(0)};
  return {(amount * rate).round(0), amount.round(0)};
}

// Here the flag decides and not the rate: without foreign currency the amount comes back
// untouched, not even rounded.
rt::Decimal in_admin_currency(const rt::Decimal& amount, const rt::Decimal& rate, bool foreign_currency) {
  if (!foreign_currency) return amount;
  return (amount * rate).round(2);
}

// Rate 1 gives the amount back unrounded; any other rate converts and rounds to cents.
rt::Decimal at_invoice_rate(const rt::Decimal& amount, const rt::Decimal& rate) {
  if (rate == rt::Decimal(1)) return amount;
  return (amount * rate).round(2);
}

rt::Decimal margin_percentage(const rt::Decimal& margin, const rt::Decimal& revenue, int places) {
  // Without revenue the percentage is 0, with the asked number of decimals, instead of a division
  // by zero.
  if (revenue.sign() == 0) return rt::Decimal(0).round(places);
  return (margin * rt::Decimal(100) / revenue).round(places);
}

// ---- end of the sales statistics' figures.

// ---- Turnover per article and per customer.

rt::Decimal line_turnover(const rt::Decimal& amount, const rt::Decimal& rate) { return at_invoice_rate(amount, rate); }

// A quantity of zero, for instance when sales and returns cancel out, gives a price of 0.
rt::Decimal average_sales_price(const rt::Decimal& turnover, const rt::Decimal& quantity) {
  if (quantity.is_zero()) return rt::Decimal(0);
  return ROUND(turnover / quantity, rt::Decimal::from_scaled(1, 2));
}

// Percentage of the total in hundredths: 25 of 200 is 12.50. Separately rounded shares need not
// add up to exactly 100.
rt::Decimal turnover_share(const rt::Decimal& turnover, const rt::Decimal& total) {
  if (total.is_zero()) return rt::Decimal(0);
  return ROUND(turnover * rt::Decimal(100) / total, rt::Decimal::from_scaled(1, 2));
}

namespace {

// The first of each month from the second month of the period to the last: one slice a month.
std::vector<std::int64_t> month_bounds(rt::DateNum from, rt::DateNum to) {
  // From 15 November to 10 February the bounds are the first of December, January and February:
  // three bounds, four slices. A period without a start, or one that ends before it starts, has no
  // bounds and so runs as one slice.
  std::vector<std::int64_t> bounds;
  if (from <= 0 || to < from) return bounds;
  int y = rt::year_of(from), m = rt::month_of(from);
  for (;;) {
    if (++m > 12) {
      m = 1;
      ++y;
    }
    const rt::DateNum first = rt::make_date(y, m, 1);
    if (first > to) break;
    bounds.push_back(first);
  }
  return bounds;
}

}  // namespace

// Sums quantity and converted turnover per article over the invoice lines dated within the period,
// both ends included. The answer is sorted by article code. If the run fails or is cancelled it
// holds no articles and a total of zero.
Status turnover_per_article(const ArticleTurnoverQuestion& q, ArticleTurnoverAnswer& answer,
                            const std::function<bool(int done, int of)>& progress, const std::function<bool()>& sift) {
  answer = {};
  rt::FileManager& lines = manager_of(Access::REGEL, REG);
  rt::FileManager& invoices = manager_of(Access::VERKOOPFACTUUR, VKF);
  rt::FileManager& articles = manager_of(Access::ARTIKEL, ART);
  const rt::OpenGuard use_lines(lines, use_silent);
  const rt::OpenGuard use_invoices(invoices, use_silent);
  const rt::OpenGuard use_articles(articles, use_silent);
  if (!use_lines || !use_invoices || !use_articles) return Status::NotOpen;
  rt::View view(lines);
  view.order(&REG.FactuurKey);
  // A line of no invoice has no date and counts for nothing.
  view.filter(0, REG.VERKOOPFACTUUR.name(), Op::Gt, std::int64_t{0});
  // Lines with an amount of zero are left out entirely, so their delivered quantity is not counted
  // either.
  view.filter(0, REG.BEDRAG.name(), Op::Ne, std::int64_t{0});
  const int invoice = view.join(invoices, VKF.IDkey, {"VERKOOPFACTUUR"}, true);
  const int article = view.join(articles, ART.CodeKey, {"ARTIKEL"}, false);
  view.filter(invoice, VKF.DATUM.name(), Op::Ge, std::int64_t{q.from});
  view.filter(invoice, VKF.DATUM.name(), Op::Le, std::int64_t{q.to});
  // Zero for group, brand or customer means that the question is not limited by it.
  if (q.group != 0) view.filter(article, ART.GROEP.name(), Op::Eq, std::int64_t{q.group});
  if (q.brand != 0) view.filter(article, ART.MERK.name(), Op::Eq, std::int64_t{q.brand});
  if (q.customer != 0) view.filter(invoice, VKF.RELATIE.name(), Op::Eq, std::int64_t{q.customer});
  if (sift) view.filter(sift);
  // By the invoice's year first, so that the run goes in slices of its dates.
  const rt::View::GroupField by[] = {{&VKF.DATUM, Part::Year}, {&REG.ARTIKEL, Part::Value}};
  // The order matters below: totals[0] is the quantity and totals[1] the turnover. The amount is
  // on the line but its rate on the invoice, so the rate names the joined table.
  const rt::data::SumFigure figures[] = {
      {.first = {REG.GELEVERD.number() - 1}},
      {.first = {REG.BEDRAG.number() - 1}, .rate = {.table = invoice, .field = VKF.KOERS.number() - 1}}};
  rt::GroupedRun run;
  run.progress = progress;
  run.bounds = month_bounds(q.from, q.to);
  std::vector<rt::data::FigureGroup> groups;
  const Status st = rt::grouped_figures(view, by, figures, groups, run);
  answer.walked = run.walked;
  answer.cancelled = run.cancelled;
  if (st != Status::Ok || run.cancelled) return st;
  std::map<std::string, ArticleTurnover> per_article;
  for (const rt::data::FigureGroup& g : groups) {
    // The article is the second field of the grouping, hence index 1. Trailing blanks go, so that
    // the groups of one article in different years come together in one row.
    const std::string code = rt::rtrimmed(g.texts.at(1));
    ArticleTurnover& row = per_article[code];
    row.article = code;
    row.quantity += rt::Decimal::from_scaled(g.totals[0], 2);
    const rt::Decimal turnover = rt::Decimal::from_scaled(g.totals[1], 2);
    row.turnover += turnover;
    answer.total += turnover;
  }
  for (auto& [code, row] : per_article) answer.articles.push_back(std::move(row));
  return Status::Ok;
}

// Total and shipping are each rounded before the subtraction: 10.04 and 5.02 at rate 1.3 become
// 13.05 and 6.53, which leaves 6.52, while invoice_turnover would give 6.53.
rt::Decimal invoice_turnover_converted_apart(const InvoiceTurnoverRow& invoice) {
  return line_turnover(invoice.total_excluding, invoice.rate) - line_turnover(invoice.shipping, invoice.rate);
}

rt::Decimal margin(const rt::Decimal& turnover, const rt::Decimal& cost) { return turnover - cost; }

// Relative to the turnover, in two decimals: 200 with a cost of 150 gives 25.00, and no turnover
// gives 0.
rt::Decimal turnover_margin_percentage(const rt::Decimal& turnover, const rt::Decimal& cost) {
  return margin_percentage(margin(turnover, cost), turnover, 2);
}

namespace {

// The invoices of the question on a view over them (`invoice` its table), their customer
// joined; the table of the customer.
int customer_invoices(rt::View& view, int invoice, const CustomerTurnoverQuestion& q, rt::FileManager& relations) {
  // Works for a view on the invoices and for one on lines with the invoices joined, so that
  // turnover and cost are held to the same conditions. A group of 0 or an empty territory or
  // country sets no limit.
  const int customer = view.join(relations, REL.NummerKey, {"RELATIE"}, false, invoice);
  view.filter(invoice, VKF.DATUM.name(), Op::Ge, std::int64_t{q.from});
  view.filter(invoice, VKF.DATUM.name(), Op::Le, std::int64_t{q.to});
  if (q.group != 0) view.filter(customer, REL.GROEP.name(), Op::Eq, std::int64_t{q.group});
  if (!q.territory.empty()) view.filter(invoice, VKF.RAYON.name(), Op::Eq, q.territory);
  if (!q.country.empty()) view.filter(customer, REL.LAND.name(), Op::Eq, q.country);
  return customer;
}

// The customers linked to a line of business.
Status customers_of_branch(std::int32_t branch, std::set<std::int64_t>& customers) {
  rt::FileManager& links = manager_of(Access::RELATIEBRANCHE, RLB);
  const rt::OpenGuard use(links, use_silent);
  if (!use) return Status::NotOpen;
  rt::View view(links);
  view.order(&RLB.BrancheKey);
  view.filter(0, RLB.BRANCHE.name(), Op::Eq, std::int64_t{branch});
  const rt::View::GroupField by[] = {{&RLB.RELATIE, Part::Value}};
  // The question needs a figure to sum, but the count is not used: the groups themselves give each
  // linked customer once.
  const rt::data::SumFigure rows[] = {rt::data::row_count()};
  std::vector<rt::data::FigureGroup> groups;
  if (const Status st = rt::grouped_figures(view, by, rows, groups); st != Status::Ok) return st;
  for (const rt::data::FigureGroup& g : groups) customers.insert(g.values[0]);
  return Status::Ok;
}

}  // namespace

// Asks the turnover from the invoices and, if wanted, the cost from their lines in a second run.
// Both are gathered per customer over the years of the period, and the answer is in order of
// customer number. The branch is not part of the views but is sifted out of their groups.
Status turnover_per_customer(const CustomerTurnoverQuestion& q, CustomerTurnoverAnswer& answer,
                             const std::function<bool(int done, int of)>& progress, const std::function<bool()>& sift) {
  answer = {};
  rt::FileManager& invoices = manager_of(Access::VERKOOPFACTUUR, VKF);
  rt::FileManager& relations = manager_of(Access::RELATIE, REL);
  rt::FileManager& lines = manager_of(Access::REGEL, REG);
  const rt::OpenGuard use_invoices(invoices, use_silent);
  const rt::OpenGuard use_relations(relations, use_silent);
  const rt::OpenGuard use_lines(lines, use_silent);
  if (!use_invoices || !use_relations || !use_lines) return Status::NotOpen;
  std::set<std::int64_t> linked;
  if (q.branch != 0)
    if (const Status st = customers_of_branch(q.branch, linked); st != Status::Ok) return st;
  const std::vector<std::int64_t> bounds = month_bounds(q.from, q.to);
  // One more slice than there are bounds. The cost is a second question over the same slices, so
  // it doubles the total that progress is measured against.
  const int slices = static_cast<int>(bounds.size()) + 1, questions = q.cost ? 2 : 1;
  std::map<std::int64_t, CustomerTurnover> per_customer;
  const auto keep = [&](std::int64_t customer) { return q.branch == 0 || linked.count(customer) != 0; };
  // Runs one of the questions with the shared grouping and bounds. `walked` and `cancelled` are
  // gathered over both runs, so the second cannot wipe out what the first reported.
  const auto ask = [&](rt::View& view, std::span<const rt::data::SumFigure> figures, int done_before,
                       std::vector<rt::data::FigureGroup>& groups) {
    if (sift) view.filter(sift);
    const rt::View::GroupField by[] = {{&VKF.DATUM, Part::Year}, {&VKF.RELATIE, Part::Value}};
    rt::GroupedRun run;
    run.bounds = bounds;
    // Makes one count of both runs: with 4 slices and the cost asked, the first slice of the
    // second run is reported as 5 of 8.
    if (progress)
      run.progress = [&, done_before](int done, int) { return progress(done_before + done, slices * questions); };
    const Status st = rt::grouped_figures(view, by, figures, groups, run);
    answer.walked = answer.walked || run.walked;
    answer.cancelled = answer.cancelled || run.cancelled;
    return st;
  };
  {
    rt::View view(invoices);
    view.order(&VKF.RelatieKey);
    customer_invoices(view, 0, q, relations);
    // Two separate sums, so that total and shipping are converted apart, as in
    // invoice_turnover_converted_apart; they are subtracted only afterwards.
    const rt::data::SumFigure figures[] = {
        {.first = {VKF.TOTAALEXCLUSIEF.number() - 1}, .rate = {.field = VKF.KOERS.number() - 1}},
        {.first = {VKF.VERZENDKOSTEN.number() - 1}, .rate = {.field = VKF.KOERS.number() - 1}}};
    std::vector<rt::data::FigureGroup> groups;
    if (const Status st = ask(view, figures, 0, groups); st != Status::Ok || answer.cancelled) return st;
    for (const rt::data::FigureGroup& g : groups) {
      // Skipped before the total is added to, so `total` covers the linked customers alone.
      if (!keep(g.values[1])) continue;
      CustomerTurnover& row = per_customer[g.values[1]];
      row.customer = static_cast<std::int32_t>(g.values[1]);
      const rt::Decimal turnover = rt::Decimal::from_scaled(g.totals[0], 2) - rt::Decimal::from_scaled(g.totals[1], 2);
      row.turnover += turnover;
      answer.total += turnover;
    }
  }
  if (q.cost) {
    rt::View view(lines);
    view.order(&REG.FactuurKey);
    view.filter(0, REG.VERKOOPFACTUUR.name(), Op::Gt, std::int64_t{0});
    const int invoice = view.join(invoices, VKF.IDkey, {"VERKOOPFACTUUR"}, true);
    customer_invoices(view, invoice, q, relations);
    const rt::data::SumFigure figures[] = {{.first = {REG.MAGAZIJNPRIJS.number() - 1}}};
    std::vector<rt::data::FigureGroup> groups;
    if (const Status st = ask(view, figures, slices, groups); st != Status::Ok || answer.cancelled) {
      // The total was already counted by the first run, but no customers have been passed on yet;
      // it is cleared so that a cancelled answer holds no figures.
      if (answer.cancelled) answer.total = {};
      return st;
    }
    for (const rt::data::FigureGroup& g : groups) {
      // Lines of an invoice counted above: its customer has a row.
      auto at = per_customer.find(g.values[1]);
      // A customer left out because of the branch has no row either, so its cost falls away here
      // without a second test.
      if (at != per_customer.end()) at->second.cost += rt::Decimal::from_scaled(g.totals[0], 2);
    }
  }
  for (auto& [number, row] : per_customer) answer.customers.push_back(row);
  return Status::Ok;
}

// ---- The twelve-month article trend.

TrendPeriod trend_period(int year, int month) {
  // Twelve whole months that end with the asked one: March 2024 gives 1 April 2023 to 31 March
  // 2024. December is apart because month + 1 would be 13; its period is simply the calendar year.
  const rt::DateNum to = rt::last_day_of_month(rt::make_date(year, month, 1));
  const rt::DateNum from = month == 12 ? rt::make_date(year, 1, 1) : rt::make_date(year - 1, month + 1, 1);
  return {from, to};
}

int trend_column(rt::DateNum date, int year, int month) {
  if (date <= 0) return 0;
  const int y = rt::year_of(date), m = rt::month_of(date);
  // The asked month is column 12. For March 2024, April 2023 gives 4 - 3 = 1 and March 2024 gives
  // 3 - 3 + 12 = 12. March 2023 comes out at 0 and April 2024 at 13, both outside the trend.
  const int column = y == year ? m - month + 12 : y == year - 1 ? m - month : 0;
  return column >= 1 && column <= 12 ? column : 0;
}

namespace {

// Sets the lines of the trend for both passes of article_trend, so that the last price comes from
// the same lines as the quantities. The invoices must be joined first: article_trend reads them
// back as table 1.
void trend_lines(rt::View& view, const ArticleTrendQuestion& q, const TrendPeriod& period, rt::FileManager& invoices,
                 rt::FileManager& articles) {
  view.filter(0, REG.VERKOOPFACTUUR.name(), Op::Gt, std::int64_t{0});
  view.filter(0, REG.ARTIKEL.name(), Op::Ne, std::string());
  if (!q.hidden) view.filter(0, REG.VERBERGEN.name(), Op::Eq, std::int64_t{0});
  const int invoice = view.join(invoices, VKF.IDkey, {"VERKOOPFACTUUR"}, true);
  const int article = view.join(articles, ART.CodeKey, {"ARTIKEL"}, false);
  view.filter(invoice, VKF.DATUM.name(), Op::Ge, std::int64_t{period.from});
  view.filter(invoice, VKF.DATUM.name(), Op::Le, std::int64_t{period.to});
  if (q.customer != 0) view.filter(invoice, VKF.RELATIE.name(), Op::Eq, std::int64_t{q.customer});
  if (q.group != 0) view.filter(article, ART.GROEP.name(), Op::Eq, std::int64_t{q.group});
}

}  // namespace

// Sums the delivered quantity per article and month in one grouped run and then, if asked, looks
// up each article's last price and discount by reading the lines. Progress and cancelling apply to
// the first part. The articles come out sorted by code.
Status article_trend(const ArticleTrendQuestion& q, ArticleTrendAnswer& answer,
                     const std::function<bool(int done, int of)>& progress, const std::function<bool()>& sift) {
  answer = {};
  // Checked before trend_period, which makes dates straight from this month.
  if (q.month < 1 || q.month > 12) return Status::StoreError;
  rt::FileManager& lines = manager_of(Access::REGEL, REG);
  rt::FileManager& invoices = manager_of(Access::VERKOOPFACTUUR, VKF);
  rt::FileManager& articles = manager_of(Access::ARTIKEL, ART);
  const rt::OpenGuard use_lines(lines, use_silent);
  const rt::OpenGuard use_invoices(invoices, use_silent);
  const rt::OpenGuard use_articles(articles, use_silent);
  if (!use_lines || !use_invoices || !use_articles) return Status::NotOpen;
  const TrendPeriod period = trend_period(q.year, q.month);
  std::map<std::string, ArticleTrend> per_article;
  {
    rt::View view(lines);
    view.order(&REG.ArtikelKey);
    trend_lines(view, q, period, invoices, articles);
    if (sift) view.filter(sift);
    const rt::View::GroupField by[] = {{&VKF.DATUM, Part::Year}, {&VKF.DATUM, Part::Month}, {&REG.ARTIKEL, Part::Value}};
    const rt::data::SumFigure figures[] = {{.first = {REG.GELEVERD.number() - 1}}};
    rt::GroupedRun run;
    run.progress = progress;
    run.bounds = month_bounds(period.from, period.to);
    std::vector<rt::data::FigureGroup> groups;
    const Status st = rt::grouped_figures(view, by, figures, groups, run);
    answer.walked = run.walked;
    answer.cancelled = run.cancelled;
    if (st != Status::Ok || run.cancelled) return st;
    for (const rt::data::FigureGroup& g : groups) {
      // The group gives only year and month, so the first of that month stands in for the date;
      // trend_column looks at nothing finer.
      const int column = trend_column(rt::make_date(static_cast<int>(g.values[0]), static_cast<int>(g.values[1]), 1),
                                      q.year, q.month);
      if (column == 0) continue;
      const std::string code = rt::rtrimmed(g.texts.at(2));
      ArticleTrend& row = per_article[code];
      row.article = code;
      const rt::Decimal quantity = rt::Decimal::from_scaled(g.totals[0], 2);
      // Columns run from 1 to 12 and the array from 0 to 11.
      row.months[static_cast<std::size_t>(column - 1)] += quantity;
      row.total += quantity;
    }
  }
  if (q.last_price && !per_article.empty()) {
    // Which line is an article's last is no sum: its lines are read, in article order.
    rt::View view(lines);
    view.order(&REG.ArtikelKey);
    trend_lines(view, q, period, invoices, articles);
    if (sift) view.filter(sift);
    // Lines are read in pages of this size, so a long period is not held in memory all at once.
    constexpr int page = 512;
    Status st = view.open();
    if (st == Status::Ok) st = view.first(page);
    if (st != Status::Ok) return st;
    while (st == Status::Ok && view.size() > 0) {
      for (int i = 0; i < view.size(); ++i) {
        const auto& line = static_cast<const REGEL&>(view.row(i));
        // Table 1 is the invoice, the first join made in trend_lines.
        const auto& invoice = static_cast<const VERKOOPFACTUUR&>(view.joined(1, i));
        auto at = per_article.find(rt::rtrimmed(line.ARTIKEL));
        // Articles without a row in the first pass are not added here.
        if (at == per_article.end()) continue;
        ArticleTrend& row = at->second;
        const rt::DateNum date = invoice.DATUM;
        // With equal dates the line read later wins, so among several lines on the last day it is
        // the last one in key order.
        if (date >= row.last_date) {
          row.last_date = date;
          row.last_price = line.PRIJS.value();
          row.last_discount = line.KORTING.value();
        }
      }
      // A page that is not full was the last one, which saves another read; otherwise the next
      // page starts after the position of its last row.
      if (view.size() < page) break;
      st = view.after(view.position(view.size() - 1), page);
    }
    view.close();
  }
  for (auto& [code, row] : per_article) answer.articles.push_back(std::move(row));
  return Status::Ok;
}

// ---- end of the turnover per article and per customer.

}  // namespace ovlogic

namespace Ovlogic {

// ---- Sales views: the turnover queue's procedure.
void PROCESSOMZETQUEUE(std::string_view kind, std::string_view value, std::int16_t from_year, std::int16_t to_year) {
  // The kind is trimmed here because fill_turnover_queue compares it as a whole, so "REL" with
  // trailing blanks is still recognised; the value is trimmed there. The result is left in the
  // calling thread's turnover_queue().
  ovlogic::fill_turnover_queue(rt::rtrimmed(kind), value, from_year, to_year);
}

}  // namespace Ovlogic
