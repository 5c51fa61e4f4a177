/*
 * Reads invoices, orders, order lines, packing slips, journals and ledger balances and turns them
 * into dashboard numbers. A figure function opens its tables under a guard, picks rows through
 * filtered views and lets the store add them up where it can, with a walk over the pages as the
 * way out. Amounts in another currency pass through a Rates object that lives for one figure and
 * writes the currencies it cannot convert into that figure's missing list. Helpers report failure
 * by returning false; the figure function then tells the user and returns nullopt, so partly added
 * totals are dropped.
 */
#include "ovledger/receivables/dashboard_figures.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovlogic/ledger.h"
#include "ovlogic/lookups.h"
#include "ovlogic/money.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"

namespace ovledger::receivables {

namespace {

using rt::Decimal;
using rt::data::Condition;
using rt::data::Status;
using Op = Condition::Op;

// Also the end test of each_row: a page with fewer rows than this is taken as the last one.
constexpr int page_rows = 2048;
constexpr const char* read_failed = "De gegevens voor het dashboard konden niet worden gelezen.";

void tell_failure() { ovlogic::tell({.title = "Dashboard", .text = read_failed, .icon = rt::MessageIcon::Stop}); }

// Running out of rows is a normal end, so a view without any row counts as read and gives a figure
// of 0, not a failure.
bool read_to_end(Status st) { return st == Status::Ok || st == Status::NoRecord || st == Status::RecordNotAvailable; }

// Every row of the view, a page at a time; false when the store failed.
template <class Row, class Each>
bool each_row(rt::View& view, Each&& each) {
  Status st = view.first(page_rows);
  while (st == Status::Ok) {
    for (int i = 0; i < view.size(); ++i) each(static_cast<const Row&>(view.row(i)));
    // Must come before the next call: an Ok page without rows would otherwise ask for the position
    // of row -1. A page of exactly 2048 rows costs one more request, which then finds the end.
    if (view.size() < page_rows) break;
    st = view.after(view.position(view.size() - 1), page_rows);
  }
  return read_to_end(st);
}

std::string admin_currency() { return rt::stripped(GLO::ADMINVALUTA.get()); }

// A blank currency counts as the administration's own. Both sides are stripped, so padding in the
// stored code makes no difference.
bool base_currency(std::string_view code) {
  const std::string c = rt::stripped(code);
  return c.empty() || c == admin_currency();
}

// The rows of a date key in a period: the view reads through the key, from the last day down.
void in_period(rt::View& view, const rt::Key& key, const rt::FieldBase& date, const Period& p) {
  view.order(&key);
  // A period whose first and last day are equal selects that one day, which is how day_figures
  // uses it.
  view.filter(0, date.name(), Op::Ge, std::int64_t{p.first});
  view.filter(0, date.name(), Op::Le, std::int64_t{p.last});
}

// The rate of each currency met, asked once; nullopt (and the currency named once in
// `missing`) for one without a rate.
class Rates {
public:
  // Keeps a reference, so the list must outlive this object; the figure functions pass the missing
  // list of the result they are building.
  explicit Rates(std::vector<std::string>& missing) : missing_(missing) {}
  // A frozen rate other than 0 is tried first, then the currency's rate without one. An order
  // passes no frozen rate, an invoice passes the one stored with it.
  std::optional<Decimal> of(std::string_view currency, const Decimal& frozen = Decimal(0)) {
    const std::string code = rt::stripped(currency);
    // Asked once per currency and frozen rate: a period's invoices share a few of them.
    if (!frozen.is_zero()) {
      // The rate is part of the key as text, so two invoices in one currency with different frozen
      // rates get their own entries.
      auto it = frozen_.find({code, frozen.to_string()});
      if (it == frozen_.end()) {
        const auto r = ovlogic::currency_rate(code, frozen);
        // A failed lookup is stored as nullopt too, so it is not asked again.
        it = frozen_.emplace(std::pair{code, frozen.to_string()}, r ? std::optional<Decimal>(r->rate) : std::nullopt).first;
      }
      // An empty entry falls through to the plain rate below; the currency is not yet reported as
      // missing at this point.
      if (it->second) return it->second;
    }
    auto it = rates_.find(code);
    if (it == rates_.end()) {
      const auto r = ovlogic::currency_rate(code);
      it = rates_.emplace(code, r ? std::optional<Decimal>(r->rate) : std::nullopt).first;
      // Reached on the first plain lookup of a code. Later calls return the stored nullopt, and
      // the search keeps out a name already in the list.
      if (!r && std::find(missing_.begin(), missing_.end(), code) == missing_.end()) missing_.push_back(code);
    }
    return it->second;
  }

private:
  std::vector<std::string>& missing_;
  std::map<std::string, std::optional<Decimal>> rates_;
  std::map<std::pair<std::string, std::string>, std::optional<Decimal>> frozen_;
};

// The sums of the lines of each order from `low` to `high`, in one question, of the lines
// `slip_free` keeps to those not on a packing slip.
bool line_sums(std::int32_t low, std::int32_t high, bool slip_free, std::map<std::int32_t, Decimal>& sums) {
  rt::View view(*Access::REGEL);
  view.order(&REG.OrderKey);
  view.filter(0, REG.VERKOOPORDER.name(), Op::Ge, std::int64_t{low});
  view.filter(0, REG.VERKOOPORDER.name(), Op::Le, std::int64_t{high});
  // Slip number 0 marks a line that is on no packing slip.
  if (slip_free) view.filter(0, REG.VERKOOPPAKBON.name(), Op::Eq, std::int64_t{0});
  const rt::FieldBase* by[] = {&REG.VERKOOPORDER};
  const rt::data::SumFigure figures[] = {{.first = {REG.BEDRAG.number() - 1}}};
  std::vector<rt::data::FigureGroup> groups;
  const Status st = view.sum_grouped(by, figures, groups);
  if (st == Status::Ok) {
    // The totals arrive as whole cents: 12345 becomes 123.45. An order without lines gets no entry
    // in the map.
    for (const rt::data::FigureGroup& g : groups)
      sums[static_cast<std::int32_t>(g.values[0])] = Decimal::from_scaled(g.totals[0], 2);
    return true;
  }
  // StoreError alone leads to the slower walk; another status ends the figure.
  if (st != Status::StoreError) return false;
  // A store that cannot group: the lines read and added here.
  return each_row<REGEL>(view, [&](const REGEL& r) { sums[static_cast<std::int32_t>(r.VERKOOPORDER.value())] += r.BEDRAG.value(); });
}

// The lines of one order in another currency, each at the rate and rounded to cents.
bool foreign_lines(std::int32_t order, bool slip_free, const Decimal& rate, Decimal& total) {
  rt::View view(*Access::REGEL);
  view.order(&REG.OrderKey);
  view.filter(0, REG.VERKOOPORDER.name(), Op::Eq, std::int64_t{order});
  if (slip_free) view.filter(0, REG.VERKOOPPAKBON.name(), Op::Eq, std::int64_t{0});
  return each_row<REGEL>(view, [&](const REGEL& r) {
    // Rounding per line can differ from rounding the sum: two lines of 0.33 at a rate of 1.10 give
    // 0.36 + 0.36 = 0.72, where 0.66 at once would give 0.73.
    if (!r.BEDRAG.value().is_zero()) total += ovlogic::ROUND(r.BEDRAG.value() * rate, Decimal::from_scaled(1, 2));
  });
}

// What valuing an order needs; the currency is stripped when the row is filled.
struct OrderRow {
  std::int32_t number = 0;
  std::string currency;
};

// The sums of the lines of the orders, one question over the range of their numbers.
bool sums_of(const std::vector<OrderRow>& orders, bool slip_free, std::map<std::int32_t, Decimal>& sums) {
  // No orders means no question to the store, and front() below needs at least one element.
  if (orders.empty()) return true;
  // Orders 120, 118 and 131 ask for 118 to 131. Lines of an order 125 in between are summed as
  // well, but value_of looks up its own order numbers and passes over them.
  std::int32_t low = orders.front().number, high = low;
  for (const OrderRow& o : orders) {
    low = std::min(low, o.number);
    high = std::max(high, o.number);
  }
  return line_sums(low, high, slip_free, sums);
}

// The value of the orders' lines, in the base currency: base-currency orders from the sums per
// order, the others line by line at their currency's rate. `valued` counts the orders taken:
// those of a currency without a rate are left out.
bool value_of(const std::vector<OrderRow>& orders, const std::map<std::int32_t, Decimal>& sums, bool slip_free, Rates& rates,
              Decimal& value, std::int32_t& valued) {
  for (const OrderRow& o : orders) {
    if (base_currency(o.currency)) {
      // An order without lines has no sum; it adds nothing but is still counted below.
      if (const auto it = sums.find(o.number); it != sums.end()) value += it->second;
      ++valued;
      continue;
    }
    const std::optional<Decimal> rate = rates.of(o.currency);
    // A missing rate is not a failure: the order is left out of value and count alike, and Rates
    // has noted the currency.
    if (!rate) continue;
    // Adds straight into value, so after a false return value may hold part of an order and must
    // not be used.
    if (!foreign_lines(o.number, slip_free, *rate, value)) return false;
    ++valued;
  }
  return true;
}

// slip_free goes to both steps and has to be the same in them; otherwise base-currency and foreign
// orders would be valued over different lines.
bool orders_value(const std::vector<OrderRow>& orders, bool slip_free, Rates& rates, Decimal& value, std::int32_t& valued) {
  std::map<std::int32_t, Decimal> sums;
  return sums_of(orders, slip_free, sums) && value_of(orders, sums, slip_free, rates, value, valued);
}

// The average is taken from the total already rounded: 1000.60 over 3 becomes 1001, then 333.67,
// shown as 334. A count of 0 gives 0 instead of a division by zero.
void round_figure(SalesFigure& f) {
  f.total = ovlogic::ROUND(f.total, Decimal(1));
  f.average = f.count == 0 ? Decimal(0) : ovlogic::ROUND(f.total / Decimal(f.count), Decimal(1));
}


// The invoices of a period by `amount`: those in the base currency summed and counted by the
// store (blank and the administration's code, a question each), the others read through the
// date key and taken each at its own rate, rounded to cents.
using InvoiceAmount = Decimal (*)(const VERKOOPFACTUUR&);
// These getters read from a row the same column that the amount field names for the store.
// invoice_sum needs both to match, or its summed part and its row-by-row part would add different
// amounts.
Decimal subtotal_of(const VERKOOPFACTUUR& r) { return r.SUBTOTAAL.value(); }
Decimal excluding_vat_of(const VERKOOPFACTUUR& r) { return r.TOTAALEXCLUSIEF.value(); }

bool invoice_sum(const Period& period, const rt::FieldBase& amount, InvoiceAmount value_of, Rates& rates, Decimal& total,
                 std::int32_t& count) {
  std::vector<std::string> codes = {""};
  // Without this test an empty administration currency would put the blank code in the list twice
  // and count those invoices double.
  if (const std::string base = admin_currency(); !base.empty()) codes.push_back(base);
  for (const std::string& code : codes) {
    rt::View view(*Access::VERKOOPFACTUUR);
    in_period(view, VKF.DatumKey, VKF.DATUM, period);
    view.filter(0, VKF.VALUTA.name(), Op::Eq, code, true);
    // The order here fixes the order of the results: sums[0] is the amount in cents, sums[1] the
    // number of rows.
    const rt::data::SumFigure figures[] = {{.first = {amount.number() - 1}}, rt::data::row_count()};
    std::vector<std::int64_t> sums;
    const Status st = view.sum_figures(figures, sums);
    if (st == Status::Ok) {
      total += Decimal::from_scaled(sums[0], 2);
      count += static_cast<std::int32_t>(sums[1]);
      continue;
    }
    if (st != Status::StoreError) return false;
    // Totals are touched after an Ok sum or in this walk, not in both, so falling back adds no
    // invoice twice. No rate is needed for these codes.
    const bool read = each_row<VERKOOPFACTUUR>(view, [&](const VERKOOPFACTUUR& r) {
      total += value_of(r);
      ++count;
    });
    if (!read) return false;
  }
  rt::View view(*Access::VERKOOPFACTUUR);
  in_period(view, VKF.DatumKey, VKF.DATUM, period);
  // Excludes exactly the codes summed above, so the invoices already counted do not come back
  // here.
  for (const std::string& code : codes) view.filter(0, VKF.VALUTA.name(), Op::Ne, code, true);
  return each_row<VERKOOPFACTUUR>(view, [&](const VERKOOPFACTUUR& r) {
    // KOERS is the invoice's frozen rate; at 0 the currency's own rate is used. Without a rate
    // neither total nor count moves, which keeps the average over the invoices really taken.
    if (const std::optional<Decimal> rate = rates.of(r.VALUTA.str(), r.KOERS.value())) {
      total += ovlogic::ROUND(value_of(r) * *rate, Decimal::from_scaled(1, 2));
      ++count;
    }
  });
}

}  // namespace

// The user is read when the check is called, not when it is made, so a stored check follows a
// change of GLO::USER. An answer of 0 means the right is granted.
RightCheck user_rights() {
  return [](std::int16_t right) { return Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), right) == 0; };
}

std::optional<FinancialFigures> financial_figures(std::int16_t year, const RightCheck& allowed) {
  FinancialFigures f;
  f.liquid_shown = allowed(right_liquid);
  f.debtors_shown = allowed(right_debtors);
  f.creditors_shown = allowed(right_creditors);
  // Sets, so an account shared by two journals or groups has its balance added once.
  std::set<std::int32_t> liquid, debtors, creditors;
  {
    // The guard lasts for this block only and is gone before the balances are asked below.
    const rt::OpenGuard use({Access::DAGBOEK, Access::GROEP}, {.report = false, .keep_position = true});
    if (!use) {
      tell_failure();
      return std::nullopt;
    }
    rt::View journals(*Access::DAGBOEK);
    journals.order(&DGB.NummerKey);
    const bool journals_read = each_row<DAGBOEK>(journals, [&](const DAGBOEK& d) {
      const std::string kind = rt::stripped(d.SOORT.str());
      if (kind == "K" || kind == "B" || kind == "T") liquid.insert(static_cast<std::int32_t>(d.REKENING.value()));
    });
    rt::View groups(*Access::GROEP);
    const bool groups_read = each_row<GROEP>(groups, [&](const GROEP& g) {
      const std::string kind = rt::stripped(g.SOORT.str());
      if (kind == "D") debtors.insert(static_cast<std::int32_t>(g.REKENING.value()));
      if (kind == "C") creditors.insert(static_cast<std::int32_t>(g.REKENING.value()));
    });
    if (!journals_read || !groups_read) {
      tell_failure();
      return std::nullopt;
    }
  }
  // A figure whose right is refused stays 0 without a question to the ledger. Account 0 stands for
  // no account and is skipped; one unreadable balance fails the whole set.
  const auto balance = [&](const std::set<std::int32_t>& accounts, bool shown, Decimal& into) {
    if (!shown) return true;
    for (const std::int32_t account : accounts) {
      if (account == 0) continue;
      const std::optional<Decimal> b = ovlogic::ledger_balance(year, account, 0, 255);
      if (!b) return false;
      into += *b;
    }
    return true;
  };
  // Stops at the first balance that fails, so the user gets one message.
  if (!balance(liquid, f.liquid_shown, f.liquid) || !balance(debtors, f.debtors_shown, f.debtors) ||
      !balance(creditors, f.creditors_shown, f.creditors)) {
    tell_failure();
    return std::nullopt;
  }
  return f;
}

Period sales_period(char kind, int year, int month, int week, rt::DateNum date) {
  switch (kind) {
    case 'J': return {rt::make_date(year, 1, 1), rt::make_date(year, 12, 31)};
    case 'M': {
      // Month 0 gives January and month 13 gives December, so make_date gets a month that exists.
      const int m = std::clamp(month, 1, 12);
      const rt::DateNum first = rt::make_date(year, m, 1);
      return {first, rt::last_day_of_month(first)};
    }
    case 'W': {
      // The Monday that starts week 1: that of the week of 4 January.
      const rt::DateNum fourth = rt::make_date(year, 1, 4);
      // The sum turns Monday into 0 and Sunday into 6 days back. 4 January 2024 is a Thursday, so
      // 3 days back gives Monday 1 January; 4 January 2025 is a Saturday, so 5 days back gives 30
      // December 2024.
      const rt::DateNum monday = fourth - (rt::weekday_of(fourth) + 6) % 7;
      // Week 3 of 2024 starts 14 days after 1 January and runs from the 15th to the 21st. A week
      // below 1 is taken as week 1.
      const rt::DateNum first = monday + (std::max(week, 1) - 1) * 7;
      return {first, first + 6};
    }
    // Any other kind, 'D' among them, gives the single day passed in; year, month and week are
    // then ignored.
    default: return {date, date};
  }
}

// The year comes from the fiscal year and the rest from the booking date, so the two may belong to
// different calendar years.
PeriodFields first_period_defaults(rt::DateNum booking_date, int fiscal_year) {
  return {.year = fiscal_year, .month = rt::month_of(booking_date), .week = Ovlogic::GETWEEK(booking_date), .date = booking_date};
}

PeriodFields comparison_defaults(const PeriodFields& first) {
  // The copy keeps the year unless the week or month drops below 1. Both corrections count from
  // first.year, so week 1 in January goes back one year, not two.
  PeriodFields second = first;
  second.date = first.date - 1;
  second.week = first.week - 1;
  second.month = first.month - 1;
  if (second.week < 1) {
    second.year = first.year - 1;
    // The last week of the year before: the week of its 28 December, 52 or 53.
    second.week = Ovlogic::GETWEEK(rt::make_date(second.year, 12, 28));
  }
  if (second.month < 1) {
    second.year = first.year - 1;
    second.month = 12;
  }
  return second;
}

std::optional<SalesFigure> invoiced_turnover(const Period& period) {
  SalesFigure f;
  const rt::OpenGuard use({Access::VERKOOPFACTUUR, Access::VALUTA}, {.report = false, .keep_position = true});
  if (!use) {
    tell_failure();
    return std::nullopt;
  }
  Rates rates(f.missing);
  if (!invoice_sum(period, VKF.SUBTOTAAL, subtotal_of, rates, f.total, f.count)) {
    tell_failure();
    return std::nullopt;
  }
  // Rounded to whole units once, after the cents of the invoices have been added.
  round_figure(f);
  return f;
}

std::optional<SalesFigure> order_intake(const Period& period) {
  SalesFigure f;
  const rt::OpenGuard use({Access::VERKOOPORDER, Access::REGEL, Access::VALUTA}, {.report = false, .keep_position = true});
  if (!use) {
    tell_failure();
    return std::nullopt;
  }
  std::vector<OrderRow> orders;
  rt::View view(*Access::VERKOOPORDER);
  in_period(view, VKO.DatumKey, VKO.DATUM, period);
  view.filter(0, VKO.STATUS.name(), Op::Ge, std::int64_t{4});
  // Names the columns the view has to deliver; a field newly read in the callback below belongs in
  // this list too.
  view.fields({&VKO.NUMMER, &VKO.DATUM, &VKO.STATUS, &VKO.VALUTA});
  if (!each_row<VERKOOPORDER>(view, [&](const VERKOOPORDER& o) {
        orders.push_back({static_cast<std::int32_t>(o.NUMMER.value()), rt::stripped(o.VALUTA.str())});
      })) {
    tell_failure();
    return std::nullopt;
  }
  Rates rates(f.missing);
  // With slip_free false the lines already on a packing slip count as well, unlike in
  // portfolio_figures. The count is of orders valued, which can be lower than the number read.
  if (!orders_value(orders, false, rates, f.total, f.count)) {
    tell_failure();
    return std::nullopt;
  }
  round_figure(f);
  return f;
}

// The text in what is pasted directly behind the number, so it brings its own percent sign. 125
// against 100 gives 25 / (100 / 100) = 25 and so "+25" followed by what; 80 against 100 gives
// "-20".
std::string difference_text(const Decimal& first, const Decimal& second, std::string_view what) {
  if (second.is_zero()) return {};
  const Decimal difference = first - second;
  const Decimal percent = ovlogic::ROUND(difference / (second / Decimal(100)), Decimal(1));
  return (difference >= Decimal(1) ? "+" : "") + percent.round(0).to_string() + std::string(what);
}

// Totals of 300 and 600 give heights 25 and 50. A negative total beside a positive one gives a
// negative height.
std::vector<int> bar_heights(const std::vector<Decimal>& totals) {
  Decimal largest(0);
  for (const Decimal& t : totals) largest = std::max(largest, t);
  std::vector<int> heights;
  for (const Decimal& t : totals)
    heights.push_back(largest.is_zero() ? 0 : static_cast<int>(ovlogic::ROUND(Decimal(50) * t / largest, Decimal(1)).to_int()));
  return heights;
}

std::optional<PortfolioFigures> portfolio_figures(rt::DateNum today) {
  PortfolioFigures p;
  const rt::OpenGuard use({Access::VERKOOPORDER, Access::REGEL, Access::VALUTA}, {.report = false, .keep_position = true});
  if (!use) {
    tell_failure();
    return std::nullopt;
  }
  Rates rates(p.missing);
  // The three kinds' orders first, then the lines of all of them summed in one question.
  std::vector<OrderRow> kinds[3], all;
  std::int32_t late = 0;
  // The position sets the meaning of the arrays below: 0 quotes, 1 orders, 2 backorders. The
  // assignments at the end rely on this order.
  const int statuses[3] = {0, 4, 5};
  for (int k = 0; k < 3; ++k) {
    const int status = statuses[k];
    rt::View view(*Access::VERKOOPORDER);
    view.order(&VKO.StatusKey);
    view.filter(0, VKO.STATUS.name(), Op::Eq, std::int64_t{status});
    // A closed quote is no longer open.
    if (status == 0) view.filter(0, VKO.SLUITEN.name(), Op::Ne, std::int64_t{1});
    view.fields({&VKO.NUMMER, &VKO.STATUS, &VKO.VALUTA, &VKO.LEVERDATUM, &VKO.SLUITEN});
    if (!each_row<VERKOOPORDER>(view, [&](const VERKOOPORDER& o) {
          kinds[k].push_back({static_cast<std::int32_t>(o.NUMMER.value()), rt::stripped(o.VALUTA.str())});
          const rt::DateNum due = o.LEVERDATUM;
          // A delivery date of 0 means none is set, and an order due today is not late. This
          // counts while reading, before valuing, so an order in a currency without a rate is
          // included here.
          if (status == 4 && due > 0 && due < today) ++late;
        })) {
      tell_failure();
      return std::nullopt;
    }
    all.insert(all.end(), kinds[k].begin(), kinds[k].end());
  }
  std::map<std::int32_t, Decimal> sums;
  if (!sums_of(all, true, sums)) {
    tell_failure();
    return std::nullopt;
  }
  Decimal values[3];
  std::int32_t counts[3] = {0, 0, 0};
  for (int k = 0; k < 3; ++k) {
    // The three kinds share one map of sums; each looks up its own order numbers. Rounding to
    // whole units follows after the last order of the kind.
    if (!value_of(kinds[k], sums, true, rates, values[k], counts[k])) {
      tell_failure();
      return std::nullopt;
    }
    values[k] = ovlogic::ROUND(values[k], Decimal(1));
  }
  p.quotes = counts[0];
  p.quotes_value = values[0];
  p.orders = counts[1];
  p.orders_value = values[1];
  p.late = late;
  p.backorders = counts[2];
  p.backorders_value = values[2];
  return p;
}

std::optional<DayFigures> day_figures(rt::DateNum day) {
  DayFigures d;
  const rt::OpenGuard use({Access::VERKOOPFACTUUR, Access::VERKOOPORDER, Access::VERKOOPPAKBON, Access::REGEL, Access::VALUTA},
                          {.report = false, .keep_position = true});
  if (!use) {
    tell_failure();
    return std::nullopt;
  }
  Rates rates(d.missing);
  const Period p{day, day};
  if (!invoice_sum(p, VKF.TOTAALEXCLUSIEF, excluding_vat_of, rates, d.invoiced, d.invoices)) {
    tell_failure();
    return std::nullopt;
  }
  {
    // The day's packing slips counted by their date, in one question (the table has no key
    // of dates; their numbers need not rise with them).
    rt::View view(*Access::VERKOOPPAKBON);
    view.order(&VKP.NummerKey);
    view.filter(0, VKP.DATUM.name(), Op::Eq, std::int64_t{day});
    const rt::data::SumFigure count[] = {rt::data::row_count()};
    std::vector<std::int64_t> counted;
    // Any status other than Ok leads to counting row by row. The counter is still 0 then, since it
    // is set on success only.
    if (view.sum_figures(count, counted) == Status::Ok) {
      d.deliveries = static_cast<std::int32_t>(counted[0]);
    } else if (!each_row<VERKOOPPAKBON>(view, [&](const VERKOOPPAKBON&) { ++d.deliveries; })) {
      tell_failure();
      return std::nullopt;
    }
  }
  std::vector<OrderRow> orders;
  rt::View view(*Access::VERKOOPORDER);
  in_period(view, VKO.DatumKey, VKO.DATUM, p);
  view.filter(0, VKO.STATUS.name(), Op::Ge, std::int64_t{4});
  view.fields({&VKO.NUMMER, &VKO.DATUM, &VKO.STATUS, &VKO.VALUTA});
  // The orders are valued only after the walk has filled the list. The results keep their cents,
  // as round_figure is not applied here.
  if (!each_row<VERKOOPORDER>(view, [&](const VERKOOPORDER& o) {
        orders.push_back({static_cast<std::int32_t>(o.NUMMER.value()), rt::stripped(o.VALUTA.str())});
      }) ||
      !orders_value(orders, false, rates, d.intake, d.orders)) {
    tell_failure();
    return std::nullopt;
  }
  return d;
}

}  // namespace ovledger::receivables
