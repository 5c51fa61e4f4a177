/*
 * Prints or exports a stock overview of articles, with prices, quantities sold per period, stock
 * levels and an order advice. ReportArtikelTotaalOverzicht opens the tables, settles the choices
 * and has overview_sales gather the sales history of all articles at once, before any row is made.
 * article_overview_report then describes the report, and its closures share one OverviewState. For
 * each article the run calls take(), which combines the ART buffer with prices, supplier, history
 * and stock into a single OverviewRow. The printed columns and the sheet cells read that row, and
 * partly ART itself, so both must belong to the same article when a line is drawn.
 */
#include "ovtrade/analysis/article_overview.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/documents.h"
#include "ovlogic/ledger.h"
#include "ovlogic/lookups.h"
#include "ovlogic/prices.h"
#include "ovlogic/purchase_prices.h"
#include "ovlogic/settings.h"
#include "ovlogic/spreadsheet.h"
#include "ovlogic/stock.h"
#include "ovlogic/stock_reports.h"
#include "ovlogic/table_report.h"
#include "ovlogic/trade_figures.h"
#include "ovlogic/windows.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/grouped_figures.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/report/page.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"

namespace ovtrade::analysis {

namespace ui = rt::ui;
using rt::Decimal;
using rt::data::Status;
using Op = rt::data::Condition::Op;

// Returns the history keyed by normalized article code. An empty map means that nothing was sold,
// nullopt that the tables could not be opened or read; the caller stops the report on the second.
std::optional<SalesByArticle> overview_sales(rt::DateNum reference, bool margin) {
  const rt::OpenGuard use({Access::REGEL, Access::VERKOOPFACTUUR}, {.report = false, .keep_position = true});
  if (!use) return std::nullopt;
  const ovlogic::OverviewRanges ranges = ovlogic::overview_ranges(reference);
  auto& reg = static_cast<REGEL&>(Access::REGEL->buffer());
  auto& vkf = static_cast<VERKOOPFACTUUR&>(Access::VERKOOPFACTUUR->buffer());
  rt::View view(*Access::REGEL);
  const int invoice = view.join(*Access::VERKOOPFACTUUR, vkf.IDkey, {"VERKOOPFACTUUR"}, true);
  // A line with invoice number 0 is on no invoice and has no invoice date to place it in a period.
  view.filter(0, reg.VERKOOPFACTUUR.name(), Op::Ne, std::int64_t{0});
  // The reference day itself still counts. With margin this is the only date limit, so the
  // averages cover the whole history up to that day and not just the periods shown.
  view.filter(invoice, vkf.DATUM.name(), Op::Le, std::int64_t{reference});
  // Without the averages only the ranges count, none of which reaches before the year before.
  if (!margin) view.filter(invoice, vkf.DATUM.name(), Op::Ge, std::int64_t{ranges.previous.from});
  // One grouped question per article: the delivered quantity in each range of the invoice's
  // date, and with the averages the quantity, the cost value and the amount at the invoice's
  // rate, rounded per line.
  const int delivered = reg.GELEVERD.number() - 1;
  // Figures name a field by a position that is one less than its number(), here and in the sums
  // below.
  const int date = vkf.DATUM.number() - 1;
  // Both ends of a range are inclusive. Each sum carries its own conditions, so one line can count
  // in the week, the month, the quarter and the year at once.
  const auto in = [&](const ovlogic::DayRange& d) {
    return rt::data::SumFigure{
        .first = {.plus = delivered},
        .when = {{.table = invoice, .field = date, .op = Op::Ge, .value = std::int64_t{d.from}},
                 {.table = invoice, .field = date, .op = Op::Le, .value = std::int64_t{d.to}}}};
  };
  // The order here is a contract with the loop below, which reads the totals back by position: 0
  // to 4 are the periods, and 5 to 7, present with margin only, are quantity, cost value and
  // amount. A figure inserted in between shifts every later index.
  std::vector<rt::data::SumFigure> figures = {in(ranges.week), in(ranges.month), in(ranges.quarter), in(ranges.year),
                                              in(ranges.previous)};
  if (margin) {
    figures.push_back({.first = {.plus = delivered}});
    figures.push_back({.first = {.plus = reg.MAGAZIJNPRIJS.number() - 1}});
    figures.push_back(
        {.first = {.plus = reg.BEDRAG.number() - 1}, .rate = {.table = invoice, .field = vkf.KOERS.number() - 1}});
  }
  // A text field is grouped by its text.
  const rt::View::GroupField by[] = {{&reg.ARTIKEL}};
  std::vector<rt::data::FigureGroup> groups;
  if (rt::grouped_figures(view, by, figures, groups) != Status::Ok) return std::nullopt;
  // Codes that differ only in case or in trailing blanks are one article.
  SalesByArticle out;
  // Totals arrive as whole hundredths: 1250 becomes 12.50.
  const auto of = [](std::int64_t cents) { return Decimal::from_scaled(cents, 2); };
  for (const rt::data::FigureGroup& g : groups) {
    // Guards the fixed indexes below: a group without its code or with fewer totals than were
    // asked is passed over.
    if (g.texts.empty() || g.totals.size() < figures.size()) continue;
    // Adds instead of assigning, because several groups can end on one key. If "ab1" sold 3 and
    // "AB1" sold 2, the article gets 5. take() builds its lookup key in the same way, and a change
    // to one needs the same change in the other.
    ArticleSales& a = out[rt::nocase_sort_key(rt::rtrim(g.texts[0]))];
    a.sold.week += of(g.totals[0]);
    a.sold.month += of(g.totals[1]);
    a.sold.quarter += of(g.totals[2]);
    a.sold.year += of(g.totals[3]);
    a.sold.previous += of(g.totals[4]);
    if (!margin) continue;
    a.quantity += of(g.totals[5]);
    a.warehouse_value += of(g.totals[6]);
    a.turnover += of(g.totals[7]);
  }
  return out;
}

// Makes the column titles for the five periods of the reference date. The printed columns and the
// sheet use the same set. The quarter is (month + 2) / 3 in whole numbers: month 3 gives 1, month
// 4 gives 2 and month 12 gives 4.
PeriodTitles period_titles(rt::DateNum reference) {
  const int month = rt::month_of(reference);
  const int year = rt::year_of(reference);
  // The ISO week can belong to another year than the date: for 1 January 2021 the title is "Week
  // 53" while the year's title is "2021".
  return {.week = "Week " + std::to_string(rt::iso_week(reference)),
          .month = Ovlogic::GETPERIODENAAM(static_cast<std::int16_t>(month), "M"),
          .quarter = Ovlogic::GETPERIODENAAM(static_cast<std::int16_t>((month + 2) / 3), "K"),
          .year = std::to_string(year),
          .previous = std::to_string(year - 1)};
}

namespace {

constexpr std::int16_t overview_report_right = 255;

// Any answer other than 0 refuses the user the margins; the overview then still runs, but without
// sales prices, margins and averages.
bool overview_margins_refused() { return Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), overview_report_right) != 0; }

// A supplier as the run takes it: read once, whichever article names it.
struct OverviewSupplier {
  // Stays false for number 0 and for a number that could not be fetched. The currency, rate and
  // sign are filled in all the same, so a price can still be worked out.
  bool found = false;
  std::string name, currency, sign;
  // Remains 1 when the currency is not found or has a rate of 0.
  Decimal rate{1};
  std::int64_t lead_days = 0;
  Decimal order_costs{0}, order_lapse{0}, shipping_costs{0}, shipping_lapse{0};
};

// Overwrites the REL and VAL buffers, so a caller must not count on what they held before. The
// result is complete even without a supplier: the name is then empty, the costs and lead time are
// 0, and the currency is the administration's.
OverviewSupplier read_overview_supplier(std::int32_t number) {
  OverviewSupplier s;
  REL.clear();
  REL.NUMMER = number;
  if (number != 0 && Access::RELATIE->try_fetch(REL.NummerKey) == Status::Ok) {
    s.found = true;
    s.name = rt::rtrimmed(REL.NAAM.str());
    s.currency = rt::rtrimmed(REL.VALUTA.str());
    s.lead_days = REL.LEVERTIJD.value();
    s.order_costs = REL.ORDERKOSTEN.value();
    s.order_lapse = REL.ORDERKOSTENVERVALLEN.value();
    s.shipping_costs = REL.VERZENDKOSTEN.value();
    s.shipping_lapse = REL.VERZENDKOSTENVERVALLEN.value();
  }
  // Has to come before the currency is looked up, since the rate and the sign are read for the
  // code settled here. It serves both a missing supplier and one whose currency is blank.
  if (s.currency.empty()) s.currency = rt::rtrimmed(GLO::ADMINVALUTA.get());
  VAL.clear();
  VAL.CODE = s.currency;
  if (Access::VALUTA->try_fetch(VAL.CodeKey) == Status::Ok) {
    if (!VAL.KOERS.value().is_zero()) s.rate = VAL.KOERS.value();
    s.sign = rt::rtrimmed(VAL.MUNT.str());
  }
  return s;
}

// The supplier's costs, each a line where the supplier has them.
std::vector<std::string> overview_cost_texts(const OverviewSupplier& s) {
  // Gives no, one or two texts, the order costs first. The printed header and the foot of the
  // sheet both take their lines from here, so they agree.
  std::vector<std::string> out;
  if (!s.order_costs.is_zero())
    out.push_back(Ovlogic::GETVERZENDORDERKOSTENTEKST("O", s.order_costs, s.order_lapse, s.sign));
  if (!s.shipping_costs.is_zero())
    out.push_back(Ovlogic::GETVERZENDORDERKOSTENTEKST("V", s.shipping_costs, s.shipping_lapse, s.sign));
  return out;
}

// The figures of the article in the buffer, as its line and its sheet row show them.
struct OverviewRow {
  // The purchase price is per stock unit and the margin a percentage. Sales and margin stay 0 when
  // the margins are not shown.
  Decimal purchase{0}, sales{0}, margin{0};
  ovlogic::SalesAverages averages;
  ovlogic::SoldQuantities sold;
  ovlogic::StockFigures stock;
  // A 0 in these is shown as an empty cell. The smallest order and the packing come from the
  // supplier's price row for the article and stay 0 without one.
  std::int64_t advice = 0, least = 0, packing = 0, lead_days = 0;
  std::string supplier_name;
};

// Everything that must outlive the building of the report: the choice, the history, the suppliers
// read so far and the current row. The report's closures hold it through a shared pointer.
struct OverviewState {
  OverviewChoice choice;
  SalesByArticle sales;
  PeriodTitles titles;
  // Suppliers by number, including those not found, so a missing one is looked up once as well. A
  // map keeps its elements in place when others are added, which keeps the references given out by
  // supplier() valid.
  std::map<std::int32_t, OverviewSupplier> suppliers;
  // The articles come in code order unless another sort was asked: their stock is read along
  // with them, and their suppliers' rows too.
  ovlogic::StockWalk stock = ovlogic::stock_walk();
  // The four fields named are the ones take() reads from the PRI buffer after a successful load.
  ovlogic::SupplierRows price_rows{{&PRI.BESTELAANTAL, &PRI.BESTELVERPAKKING, &PRI.BESTELVERHOUDING, &PRI.LEVERTIJD}};
  // Replaced as a whole by take(), so nothing of the previous article lingers in it.
  OverviewRow row;

  // Reads a supplier at its first use and answers from the map afterwards. The first call for a
  // number changes the REL and VAL buffers; later ones leave them alone.
  const OverviewSupplier& supplier(std::int32_t number) {
    auto at = suppliers.find(number);
    if (at == suppliers.end()) at = suppliers.emplace(number, read_overview_supplier(number)).first;
    return at->second;
  }

  // Works out the row for the article now in the ART buffer. It builds a fresh row and puts it in
  // place at the end, so figures that are not found keep their defaults. Purchase price, sales
  // price, history and stock are all looked up by the trimmed code.
  void take() {
    OverviewRow r;
    const std::string code = rt::rtrimmed(ART.CODE.str());
    // The price run is told which article and group are at hand before either price is asked.
    ovlogic::PriceRun::article_at_hand(code, static_cast<std::int16_t>(ART.GROEP.value()));
    // With a supplier chosen the view holds only articles of that supplier, so both sides then
    // name the same one. Without a choice each article brings its own.
    const std::int32_t number = choice.supplier != 0 ? choice.supplier : ART.LEVERANCIER.value();
    const OverviewSupplier& s = supplier(number);
    // A number without a supplier behind it is asked as 0, and the price rows below are then
    // skipped.
    const std::int32_t asked = s.found ? number : 0;
    r.supplier_name = s.name;
    r.lead_days = s.lead_days;
    const ovlogic::PurchasePrice price =
        ovlogic::unpack_purchase_price(Ovlogic::GETINKOOPPRIJS(asked, code, s.currency, 0));
    std::int64_t ratio = 0;
    if (asked != 0 && price_rows.load(asked, code, s.currency)) {
      // The lead time on the price row goes before the supplier's general one, but 0 counts as not
      // filled in. With 14 days at the supplier, a row with 5 gives 5 and a row with 0 leaves 14.
      if (PRI.LEVERTIJD.value() != 0) r.lead_days = PRI.LEVERTIJD.value();
      ratio = PRI.BESTELVERHOUDING.value();
      r.least = PRI.BESTELAANTAL.value();
      r.packing = PRI.BESTELVERPAKKING.value();
    }
    // The ratio is still 0 here when there was no price row, or when the row has none.
    r.purchase = ovlogic::purchase_price_per_stock_unit(price.price, price.discount, s.rate, ratio);
    // Skipped without margins, which also spares a price question per article. The margin is
    // measured against the article's warehouse price MAGAZIJNPRIJS, not against the purchase price
    // worked out above.
    if (choice.margin) {
      const ovlogic::SalesPrice list = ovlogic::unpack_sales_price(
          Ovlogic::GETVERKOOPPRIJS(code, rt::rtrimmed(GLO::ADMINVALUTA.get()), 0));
      r.sales = ovlogic::net_price(list.price, list.discount);
      r.margin = ovlogic::margin_percent(r.sales, ART.MAGAZIJNPRIJS.value());
    }
    // An article that was never invoiced up to the reference date has no entry and keeps the
    // default quantities and averages.
    if (const auto at = sales.find(rt::nocase_sort_key(code)); at != sales.end()) {
      r.sold = at->second.sold;
      if (choice.margin)
        r.averages = ovlogic::sales_averages(at->second.turnover, at->second.quantity, at->second.warehouse_value);
    }
    // An article without stock figures is still listed, with default figures, and its advice is
    // worked out from those.
    r.stock = stock(code).value_or(ovlogic::StockFigures{});
    // The advice starts from the economic stock, not from what lies in the warehouse, and weighs
    // it against the article's minimum and maximum.
    r.advice = ovlogic::overview_advice(r.stock.economic(), ART.MINIMUMVOORRAAD.value(), ART.MAXIMUMVOORRAAD.value());
    row = std::move(r);
  }
};

// Picks the key for both the report's order and the view's, which must agree. 'C' and any letter
// not listed sort by code. Only capitals match; the entry function has already raised the letter.
const rt::Key* overview_sort_key(char sort) {
  switch (sort) {
    case 'Z': return &ART.ZoekKey;
    case 'O': return &ART.OmschrijvingKey;
    case 'G': return &ART.GroepKey;
    default: return &ART.CodeKey;
  }
}

std::string overview_quantity_text(const Decimal& d) { return Ovlogic::DECIMAALNAARSTRING(d); }
// A margin with one decimal and its sign, empty when 0.
std::string overview_percent_text(const Decimal& d) { return d.is_zero() ? std::string() : rt::format("@n-7.1", d) + "%"; }
// For whole figures where 0 means that there is nothing to show, such as an advice of 0 or a
// minimum that was not set.
std::string overview_whole(std::int64_t n) { return n == 0 ? std::string() : std::to_string(n); }
// A quantity as a number cell, empty when 0.
std::string overview_quantity_cell(const Decimal& d) { return d.is_zero() ? std::string() : d.normalized().to_string(); }

// The flag's fill in the sheet: flags 1 to 5 each their colour, higher flags red.
int overview_flag_colour(std::int64_t flag) {
  // Indexed by flag - 1: flag 1 gives 39 and flag 5 gives 46. Flag 9 falls past the table and
  // gives 3, while 0 or less gives 0 before the table is touched.
  constexpr int colours[] = {39, 33, 43, 6, 46};
  if (flag <= 0) return 0;
  return flag <= 5 ? colours[flag - 1] : 3;
}

}  // namespace

// Describes the report without running it: apart from the chosen supplier, which is read here for
// the header, the rows are read when the caller hands the result to run_report. The history is
// taken by value so that it can be moved into the shared state instead of copied.
ovlogic::TableReport article_overview_report(const OverviewChoice& choice, SalesByArticle sales) {
  using rt::report::mm;
  using ui::bind;
  // Shared because the closures below are still called after this function has returned, when a
  // local state would be gone.
  auto s = std::make_shared<OverviewState>();
  s->choice = choice;
  s->sales = std::move(sales);
  s->titles = period_titles(choice.date);
  const bool margin = choice.margin;

  ovlogic::TableReport t;
  t.procedure = "ReportArtikelTotaalOverzicht";
  t.access = Access::ARTIKEL;
  t.relate = Relate::ARTIKEL;
  t.plural = "artikeltotaaloverzicht";
  t.title = "Artikeltotaaloverzicht";
  t.order = overview_sort_key(choice.sort);
  ovlogic::stock_report(t);
  // The twenty columns together take 275 mm, more than an upright A4 page has. Widening one means
  // taking the room from another.
  t.landscape = true;
  // A cancelled overview outputs nothing: a sheet of some articles would read as all of them.
  t.cancel_keeps_sheet = false;
  // Takes its own copy of the choice, since it runs after this function's reference may have
  // ended.
  t.arrange = [choice](rt::View& view) {
    view.order(overview_sort_key(choice.sort));
    // Keeps to articles with VOORRAAD set and VERVALLEN not set. Group and supplier narrow
    // further, and 0 in either means no restriction.
    view.filter(0, "VOORRAAD", Op::Ne, std::int64_t{0});
    view.filter(0, "VERVALLEN", Op::Eq, std::int64_t{0});
    if (choice.group != 0) view.filter(0, "GROEP", Op::Eq, std::int64_t{choice.group});
    if (choice.supplier != 0) view.filter(0, "LEVERANCIER", Op::Eq, std::int64_t{choice.supplier});
  };
  // Has to run before the cells of the line are drawn, because they read the row that take()
  // leaves behind.
  t.on_row = [s] { s->take(); };

  // The header: the group and the supplier where one was given, the supplier's costs under it
  // (the shipping costs in the order costs' place where there are none).
  if (choice.group != 0) t.header_lines.push_back([g = choice.group] { return ovlogic::group_heading(g); });
  // Always printed, since the periods and the averages are all counted back from this date.
  t.header_lines.push_back([d = choice.date] { return "Peildatum: " + rt::format_date("@d6-", d); });
  if (choice.supplier != 0) {
    // Puts the supplier in the state's map before the first row, so take() and the sheet's closing
    // lines find it there.
    const OverviewSupplier& supplier = s->supplier(choice.supplier);
    t.header_lines.push_back([n = choice.supplier, name = supplier.name] {
      return "Leverancier: " + std::to_string(n) + " " + name;
    });
    for (const std::string& text : overview_cost_texts(supplier)) t.header_lines.push_back([text] { return text; });
  }

  // The helper wraps a function of the row in a binding that looks at the shared row when the cell
  // is drawn. Reading the row here would fix the empty one that exists before the run.
  const auto text_of = [s](auto get) { return bind([s, get] { return get(s->row); }, nullptr); };
  const auto amount_of = [s](auto get) {
    return bind([s, get] { return rt::format("@n-11.2b", get(s->row)); }, nullptr);
  };
  const ui::Align right = ui::Align::Right;
  // The lines under a row refer to these columns by position, counted from 0: 1 is the
  // description, 2 the warehouse price, 4 the sales price and 5 the margin. Moving a column means
  // changing those numbers too. Without margins columns 4 and 5 stay in place, with an empty title
  // and nothing worth showing, so the layout is the same either way.
  t.columns = {
      {.title = "Artikel", .value = bind(ART.CODE), .width = mm(22)},
      {.title = "Omschrijving", .value = bind(ART.OMSCHRIJVING), .width = mm(30)},
      {.title = "V.v.p.", .value = bind(ART.MAGAZIJNPRIJS), .picture = "@n-11.2b", .width = mm(13), .align = right},
      {.title = "Inkoop", .value = amount_of([](const OverviewRow& r) { return r.purchase; }), .width = mm(13),
       .align = right},
      {.title = margin ? "Verkoop" : "",
       .value = amount_of([margin](const OverviewRow& r) { return margin ? r.sales : Decimal(0); }), .width = mm(13),
       .align = right},
      {.title = margin ? "Marge" : "",
       .value = text_of([margin](const OverviewRow& r) {
         return margin ? overview_percent_text(r.margin) : std::string();
       }),
       .width = mm(10), .align = right},
      {.title = s->titles.week, .value = text_of([](const OverviewRow& r) { return overview_quantity_text(r.sold.week); }),
       .width = mm(11), .align = right},
      {.title = s->titles.month, .value = text_of([](const OverviewRow& r) { return overview_quantity_text(r.sold.month); }),
       .width = mm(14), .align = right},
      {.title = s->titles.quarter, .value = text_of([](const OverviewRow& r) { return overview_quantity_text(r.sold.quarter); }),
       .width = mm(15), .align = right},
      {.title = s->titles.year, .value = text_of([](const OverviewRow& r) { return overview_quantity_text(r.sold.year); }),
       .width = mm(10), .align = right},
      {.title = s->titles.previous,
       .value = text_of([](const OverviewRow& r) { return overview_quantity_text(r.sold.previous); }), .width = mm(10),
       .align = right},
      {.title = "Technisch", .value = text_of([](const OverviewRow& r) { return overview_quantity_text(r.stock.technical); }),
       .width = mm(13), .align = right},
      {.title = "Verkopen", .value = text_of([](const OverviewRow& r) { return overview_quantity_text(r.stock.sold); }),
       .width = mm(13), .align = right},
      {.title = "Beschikbaar",
       .value = text_of([](const OverviewRow& r) { return overview_quantity_text(r.stock.available()); }), .width = mm(15),
       .align = right},
      {.title = "Inkopen", .value = text_of([](const OverviewRow& r) { return overview_quantity_text(r.stock.on_order); }),
       .width = mm(12), .align = right},
      {.title = "Economisch",
       .value = text_of([](const OverviewRow& r) { return overview_quantity_text(r.stock.economic()); }), .width = mm(15),
       .align = right},
      {.title = "Minimum", .value = text_of([](const OverviewRow&) { return overview_whole(ART.MINIMUMVOORRAAD.value()); }),
       .width = mm(12), .align = right},
      {.title = "Maximum", .value = text_of([](const OverviewRow&) { return overview_whole(ART.MAXIMUMVOORRAAD.value()); }),
       .width = mm(12), .align = right},
      {.title = "Advies", .value = text_of([](const OverviewRow& r) { return overview_whole(r.advice); }), .width = mm(10),
       .align = right},
      {.title = "Levertijd",
       .value = text_of([](const OverviewRow& r) {
         // The unit is part of the printed text, as in "14 dgn"; the sheet gets the bare 14, which
         // leaves it a number there.
         return r.lead_days == 0 ? std::string() : std::to_string(r.lead_days) + " dgn";
       }),
       .width = mm(12), .align = right},
  };
  // The history's averages under the prices, with the margin shown only.
  if (margin)
    t.after_row = {{.lines = {{
                        {.value = bind([] { return std::string("Gemiddeld:"); }, nullptr), .column = 1, .align = right},
                        {.value = amount_of([](const OverviewRow& r) { return r.averages.warehouse; }), .column = 2,
                         .align = right},
                        {.value = amount_of([](const OverviewRow& r) { return r.averages.sales; }), .column = 4,
                         .align = right},
                        {.value = text_of([](const OverviewRow& r) { return overview_percent_text(r.averages.margin); }),
                         .column = 5, .align = right},
                    }},
                    .when = [] { return true; }}};
  t.shape = [](rt::report::Report& page) { page.font.size = 7; };

  // The sheet: 27 columns, three of them narrow gaps between the kinds of figures.
  const auto cell_of = [s](auto get) { return [s, get] { return get(s->row); }; };
  const auto gap = ovlogic::SheetColumn{.width = 1};
  // Differs from the printed columns on purpose of content, not just of format: it adds the flag,
  // the smallest order, the packing and the supplier's name, and puts the purchase price before
  // the warehouse price. Amounts are passed as plain decimals and get their look from the cell
  // format. Without margins the sales and margin cells are empty, but their columns and titles
  // remain.
  t.sheet = {
      {.width = 1, .value = [] { return overview_whole(ART.VLAG.value()); }, .cell_format = "D0b",
       .fill = [] { return overview_flag_colour(ART.VLAG.value()); }},
      {.title = "Artikel", .width = 14, .format = "@", .value = [] { return rt::rtrimmed(ART.CODE.str()); },
       .cell_format = "A"},
      {.title = "Omschrijving", .width = 40, .format = "@", .value = [] { return rt::rtrimmed(ART.OMSCHRIJVING.str()); }},
      {.title = "Inkoop", .width = 10, .format = "#.##0,00",
       .value = cell_of([](const OverviewRow& r) { return r.purchase.to_string(); }), .cell_format = "D2b"},
      {.title = "V.V.P.", .width = 10, .format = "#.##0,00", .value = [] { return ART.MAGAZIJNPRIJS.value().to_string(); },
       .cell_format = "D2b"},
      {.title = "Verkoop", .width = 10, .format = "#.##0,00",
       .value = cell_of([margin](const OverviewRow& r) { return margin ? r.sales.to_string() : std::string(); }),
       .cell_format = "D2b"},
      {.title = "Marge in %", .width = 10, .format = "#.##0,0",
       .value = cell_of([margin](const OverviewRow& r) { return margin ? r.margin.to_string() : std::string(); }),
       .cell_format = "D1b"},
      gap,
      {.title = s->titles.week, .width = 10, .value = cell_of([](const OverviewRow& r) { return overview_quantity_cell(r.sold.week); })},
      {.title = s->titles.month, .width = 10,
       .value = cell_of([](const OverviewRow& r) { return overview_quantity_cell(r.sold.month); })},
      {.title = s->titles.quarter, .width = 10,
       .value = cell_of([](const OverviewRow& r) { return overview_quantity_cell(r.sold.quarter); })},
      {.title = s->titles.year, .width = 10, .value = cell_of([](const OverviewRow& r) { return overview_quantity_cell(r.sold.year); })},
      {.title = s->titles.previous, .width = 10,
       .value = cell_of([](const OverviewRow& r) { return overview_quantity_cell(r.sold.previous); })},
      gap,
      {.title = "Technisch", .width = 11,
       .value = cell_of([](const OverviewRow& r) { return overview_quantity_cell(r.stock.technical); })},
      {.title = "Verkopen", .width = 11, .value = cell_of([](const OverviewRow& r) { return overview_quantity_cell(r.stock.sold); })},
      {.title = "Beschikbaar", .width = 11,
       .value = cell_of([](const OverviewRow& r) { return overview_quantity_cell(r.stock.available()); })},
      {.title = "Inkopen", .width = 11,
       .value = cell_of([](const OverviewRow& r) { return overview_quantity_cell(r.stock.on_order); })},
      {.title = "Economisch", .width = 11,
       .value = cell_of([](const OverviewRow& r) { return overview_quantity_cell(r.stock.economic()); })},
      gap,
      {.title = "Minimum", .width = 10, .value = [] { return overview_whole(ART.MINIMUMVOORRAAD.value()); },
       .cell_format = "D0b"},
      {.title = "Maximum", .width = 10, .value = [] { return overview_whole(ART.MAXIMUMVOORRAAD.value()); },
       .cell_format = "D0b"},
      {.title = "Advies", .width = 10, .value = cell_of([](const OverviewRow& r) { return overview_whole(r.advice); }),
       .cell_format = "D0b"},
      {.title = "Min.afn.", .width = 10, .value = cell_of([](const OverviewRow& r) { return overview_whole(r.least); }),
       .cell_format = "D0b"},
      {.title = "Afn.per", .width = 10, .value = cell_of([](const OverviewRow& r) { return overview_whole(r.packing); }),
       .cell_format = "D0b"},
      {.title = "Levertijd", .width = 9, .value = cell_of([](const OverviewRow& r) { return overview_whole(r.lead_days); }),
       .cell_format = "D0b"},
      {.title = "Leverancier", .width = 40, .format = "@",
       .value = cell_of([](const OverviewRow& r) { return r.supplier_name; })},
  };
  // Under the rows, two rows apart, the supplier's costs.
  if (choice.supplier != 0) {
    // The texts are made now and kept by the closure. With two of them and a first row of 100,
    // they land in rows 100 and 102; a supplier without costs writes nothing.
    t.sheet_closing = [texts = overview_cost_texts(s->supplier(choice.supplier))](std::int32_t ole, std::int32_t row) {
      for (const std::string& text : texts) {
        Ovlogic::EXCELCEL(ole, row, 2, text);
        row += 2;
      }
    };
  }
  return t;
}

}  // namespace ovtrade::analysis

// The entry point: a group or supplier of 0 stands for all, and any margin other than 0 asks for
// the margins. The work goes in a fixed order, with the history complete before the report is
// described and the price run set up before the rows are read.
void ReportArtikelTotaalOverzicht(rt::DateNum date, std::int16_t group, std::int32_t supplier, std::uint8_t margin,
                                  std::string_view output, std::string_view sort) {
  using namespace ovtrade::analysis;
  // Held until the function returns, so the tables stay open for the whole run. If they do not
  // open, the function ends without a report.
  const rt::OpenGuard tables({Access::ARTIKEL, Access::REGEL, Access::VERKOOPFACTUUR, Access::VERKOOPORDER,
                              Access::INKOOPORDER, Access::PRIJSINKOOP, Access::RELATIE, Access::VALUTA, Access::GROEP},
                             {.report = false});
  if (!tables) return;
  // Margins need both the request and the right, and the right is looked up only when they were
  // requested. Of the sort only the first letter counts, in either case: "omschrijving" becomes
  // 'O', and an empty text becomes 'C'.
  OverviewChoice choice{.date = date,
                        .group = group,
                        .supplier = supplier,
                        .margin = margin != 0 && !overview_margins_refused(),
                        .sort = sort.empty() ? 'C' : rt::upper(sort.substr(0, 1)).front()};
  // Every article's history in one question, also for a run over some articles: narrowed to
  // them through the articles' table the question takes longer than whole.
  std::optional<SalesByArticle> sales = overview_sales(date, choice.margin);
  // Only a failed read stops here; an empty history goes on. Carrying on after a failure would
  // print every article as if it had never been sold.
  if (!sales) {
    ovlogic::tell({.title = "Fout",
                   .text = "De verkoopregels konden niet worden gelezen.",
                   .icon = rt::MessageIcon::Stop});
    return;
  }
  // The articles' prices are asked one after the other, in code order unless another order was
  // chosen.
  const ovlogic::PriceRun prices(choice.sort == 'C' ? ovlogic::PriceRun::Order::ByCode : ovlogic::PriceRun::Order::Any,
                                 group);
  (void)ovlogic::run_report(article_overview_report(choice, std::move(*sales)), output, Ovtrade::settings());
}
