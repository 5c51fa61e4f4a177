/*
 * Builds the order intake report and the window that asks for its options. The window's choices
 * become arguments to the report procedure, which gathers them in one shared IntakeRun. A table
 * report is built around that run: its view selects the orders, its row callback sums an order's
 * lines into the run, and the column, sheet and total callbacks read the run back. The dictionary
 * buffers (VKO, REG, ART, REL) carry the current records between these steps, so the row callback
 * must have run before an order's figures are read.
 */
#include "ovtrade/slips/order_intake_report.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/money.h"
#include "ovlogic/report_customer.h"
#include "ovlogic/settings.h"
#include "ovlogic/table_report.h"
#include "ovlogic/windows.h"
#include "ovtrade/invoicing/to_invoice_report.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/date.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/report/print_job.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/calendar.h"
#include "runtime/ui/kit/print_options.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"

namespace ovtrade::slips {

namespace order_intake_detail {

namespace ui = rt::ui;
using rt::Decimal;
using Op = rt::data::Condition::Op;
using rt::data::Status;

// The number of the right handed to GETBEVOEGDHEID; an answer of 0 means the user may see cost and
// margin.
constexpr std::int16_t right_margin = 255;

// A zero date gives empty text. The picture may leave a blank before a one-digit day, which is
// turned into a 0 so the texts keep equal length.
std::string intake_day(rt::DateNum d) {
  if (d == 0) return {};
  std::string t = rt::format_date("@d6-", d);
  if (!t.empty() && t[0] == ' ') t[0] = '0';
  return t;
}

// State of one report run, held by shared_ptr because the report's callbacks outlive the function
// that makes them. The order's figures are overwritten for the next order, while the totals and
// both caches last for the whole run.
struct IntakeRun {
  rt::DateNum from = 0, to = 0;
  std::string territory, territory_name, customer_name;
  std::int32_t customer = 0;
  bool margin = false;
  // The order on the line.
  Decimal turnover, cost, order_margin, percentage;
  std::string delivered;
  // The run's totals.
  Decimal total_turnover, total_cost;
  // The currencies met, each read once; the articles met, their unit and warehouse price
  // read once (bounded by the articles, not the lines).
  std::map<std::string, ovlogic::CurrencyRate> rates;
  // By article code: first the unit (EENHEIDPRIJS), second the warehouse price (MAGAZIJNPRIJS). An
  // article that was not found is kept as a pair of zeros, so it isn't looked up again.
  std::map<std::string, std::pair<Decimal, Decimal>> articles;

  // Derived from the totals when asked for, so it can't drift from the turnover and cost it is
  // made of.
  Decimal total_margin() const { return total_turnover - total_cost; }
};

// An order's amount in the administration's currency at the currency's rate of today.
Decimal in_base(IntakeRun& r, const Decimal& amount) {
  // The currency comes from the order in VKO, not from the line, so VKO must still hold the order
  // whose amount is passed in. An order without a currency, or in the administration's own, keeps
  // its amount unchanged.
  const std::string code = rt::rtrimmed(VKO.VALUTA);
  if (code.empty() || rt::collate_nocase(code, rt::rtrim(std::string_view(GLO::ADMINVALUTA.get()))) == 0) return amount;
  auto at = r.rates.find(code);
  if (at == r.rates.end()) {
    VAL.clear();
    VAL.CODE = code;
    // Starts as a base currency with rate 1, and stays so when the fetch fails: amounts in an
    // unknown currency are then counted unconverted, and the failed read is cached like a good
    // one.
    ovlogic::CurrencyRate rate{.code = code, .rate = Decimal(1), .rounding = Decimal(0), .base = true};
    if (Access::VALUTA->try_fetch(VAL.CodeKey) == Status::Ok)
      rate = {.code = code, .rate = VAL.KOERS.value(), .rounding = Decimal(0), .base = false};
    at = r.rates.emplace(code, rate).first;
  }
  // Rounded per amount, so the turnover is a sum of rounded lines. Two lines of 10.33 at a rate of
  // 0.9 give 9.30 + 9.30 = 18.60, where converting their sum of 20.66 would give 18.59.
  return at->second.base ? amount : (amount * at->second.rate).round(2);
}

// The order's lines summed (the order in VKO's buffer).
void sum_order(IntakeRun& r) {
  // Both start again at zero for this order; the run's totals further down do not.
  r.turnover = r.cost = Decimal(0);
  // Cleared before the order number is set, so that no value left from an earlier line takes part
  // in the starting position.
  REG.clear();
  REG.VERKOOPORDER = VKO.NUMMER.value();
  Access::REGEL->set_from(REG.OrderKey);
  // The key runs on into the next order's lines, so the order number is compared after each read.
  // An order without lines ends here at once with zero turnover and cost.
  while (Access::REGEL->try_next() == Status::Ok && REG.VERKOOPORDER.value() == VKO.NUMMER.value()) {
    r.turnover += in_base(r, REG.BEDRAG.value());
    // Without the margin the article reads are saved. The cost then stays 0, which makes
    // order_margin equal to the turnover; that does no harm, as those figures get no column or
    // total in such a run.
    if (!r.margin) continue;
    const std::string code = rt::rtrimmed(REG.ARTIKEL);
    auto at = r.articles.find(code);
    if (at == r.articles.end()) {
      ART.clear();
      ART.CODE = code;
      // A blank code is not looked up at all. Clearing after a failed fetch makes both prices
      // zero, so the pair cached below holds no remains of another article.
      if (code.empty() || Access::ARTIKEL->try_fetch(ART.CodeKey) != Status::Ok) ART.clear();
      at = r.articles.emplace(code, std::pair{ART.EENHEIDPRIJS.value(), ART.MAGAZIJNPRIJS.value()}).first;
    }
    // intake_line_cost reads the article from ART's buffer, so the buffer is refilled from the
    // cache for each line. Without this a cached article would be costed with the prices of
    // whichever article was fetched last.
    ART.EENHEIDPRIJS = at->second.first;
    ART.MAGAZIJNPRIJS = at->second.second;
    r.cost += intake_line_cost();
  }
  // Added here and nowhere else, so this must run once per order: a second call for the same order
  // would count it twice in the totals.
  r.total_turnover += r.turnover;
  r.total_cost += r.cost;
  r.order_margin = r.turnover - r.cost;
  r.percentage = intake_percentage(r.order_margin, r.turnover);
  r.delivered = intake_delivered(static_cast<std::uint8_t>(VKO.STATUS.value()));
}

// Sets the join, the fields to read, the sequence and the filters. The orders come in number
// order, not by date, and both ends of the period are included.
void intake_arrange(rt::View& view, const IntakeRun& r) {
  view.join(*Access::RELATIE, REL.NummerKey, {"RELATIE"}, false);
  // What the page and the sheet print of an order and its customer, and what its lines' sum
  // takes of it (its currency and status): an order reads no more, the customer's wide record
  // least of all.
  view.fields({&VKO.NUMMER, &VKO.DATUM, &VKO.RELATIE, &VKO.REFERENTIE, &VKO.OPMERKING, &VKO.VALUTA, &VKO.STATUS,
               &REL.NAAM});
  view.order(&VKO.NummerKey);
  view.filter(0, "DATUM", Op::Ge, std::int64_t{r.from});
  view.filter(0, "DATUM", Op::Le, std::int64_t{r.to});
  // Orders with a status below 4 stay out, in line with intake_delivered: 3 is dropped, 4 prints
  // "Nee", 5 "Deels" and 6 "Ja".
  view.filter(0, "STATUS", Op::Ge, std::int64_t{4});
  // An empty territory or customer 0 means no restriction, so neither value can be used to ask for
  // orders that lack one.
  if (!r.territory.empty()) view.filter(0, "RAYON", Op::Eq, r.territory);
  if (r.customer != 0) view.filter(0, "RELATIE", Op::Eq, std::int64_t{r.customer});
}

// The picture pads the figure to a fixed width; the blanks are stripped because the column does
// the aligning. With blank_zero a zero prints as nothing, which the margin columns use.
std::string amount_text(const Decimal& d, bool blank_zero = false) {
  if (blank_zero && d.is_zero()) return {};
  static const rt::Picture picture = *rt::Picture::parse("@n-14`2");
  std::string t = picture.format(d);
  t.erase(0, t.find_first_not_of(' '));
  return std::string(rt::rtrim(t));
}

std::string percentage_text(const Decimal& d) {
  // A zero prints as nothing, without a lone percent sign; this also covers an order without
  // turnover, whose percentage is 0.
  if (d.is_zero()) return {};
  static const rt::Picture picture = *rt::Picture::parse("@n-12`1");
  std::string t = picture.format(d);
  t.erase(0, t.find_first_not_of(' '));
  return std::string(rt::rtrim(t)) + "%";
}

// A figure as the sheet takes it: a plain decimal number.
std::string sheet_number(const Decimal& d) { return d.to_string(); }

// Describes the report for both outputs: columns for the page, sheet for the file. The callbacks
// hold the shared run, which keeps it alive until the report is done with them. Adding a column
// means checking the position numbers used by the totals of both outputs.
ovlogic::TableReport intake_report(const std::shared_ptr<IntakeRun>& r) {
  using rt::report::mm;
  using ui::bind;
  ovlogic::TableReport t;
  t.procedure = "ReportVerkooporderIntake";
  t.access = Access::VERKOOPORDER;
  t.relate = Relate::VERKOOPORDER;
  t.plural = "verkooporders";
  t.title = "Intake verkooporders";
  t.order = &VKO.NummerKey;
  t.arrange = [r](rt::View& view) { intake_arrange(view, *r); };
  // Fills the order's figures in the run; the value callbacks below just read them.
  t.on_row = [r] { sum_order(*r); };
  const ui::Align right = ui::Align::Right;
  const auto text = [](std::function<std::string()> f) { return ui::bind(std::move(f), nullptr); };
  // The customer column makes room for the margin columns: with them the widths add up to 176 mm,
  // without them to 174 mm, so the page stays about equally full.
  t.columns = {
      {.title = "Order", .value = bind(VKO.NUMMER), .picture = "@n_8", .width = mm(16), .align = right},
      {.title = "Datum", .value = bind(VKO.DATUM), .picture = "@d6-b", .width = mm(20), .align = right},
      {.title = "Klant", .value = bind(REL.NAAM), .width = mm(r->margin ? 44 : 96)},
      {.title = "Uitgeleverd", .value = bind(r->delivered), .width = mm(20)},
      {.title = "Omzet", .value = text([r] { return amount_text(r->turnover); }), .width = mm(22), .align = right},
  };
  if (r->margin) {
    t.columns.push_back({.title = "Kostprijs", .value = text([r] { return amount_text(r->cost); }), .width = mm(20), .align = right});
    t.columns.push_back(
        {.title = "Marge", .value = text([r] { return amount_text(r->order_margin, true); }), .width = mm(20), .align = right});
    t.columns.push_back(
        {.title = "in %", .value = text([r] { return percentage_text(r->percentage); }), .width = mm(14), .align = right});
  }
  t.sheet = {
      {.title = "Order", .width = 10, .value = [] { return std::to_string(VKO.NUMMER.value()); }},
      {.title = "Datum", .width = 10, .value = [] { return intake_day(VKO.DATUM); }},
      {.title = "Klant", .width = 10, .value = [] { return std::to_string(VKO.RELATIE.value()); }},
      {.title = "Naam", .width = 30, .format = "@", .value = [] { return rt::rtrimmed(REL.NAAM); }},
      {.title = "Referentie", .width = 30, .format = "@", .value = [] { return rt::rtrimmed(VKO.REFERENTIE); }},
      {.title = "Opmerking", .width = 30, .format = "@", .value = [] { return rt::rtrimmed(VKO.OPMERKING); }},
      {.title = "Uitgeleverd", .width = 11, .format = "@", .value = [r] { return r->delivered; }},
      {.title = "Omzet", .width = 11, .format = "#.##0,00", .value = [r] { return sheet_number(r->turnover); },
       .cell_format = "D2"},
  };
  // Sheet columns count from 1 here: 7 is "Uitgeleverd", which takes the label, and 8 is "Omzet".
  // The page's cells further down count from 0, so the same two are 3 and 4 there.
  t.sheet_totals = {{.column = 7, .text = [] { return "Totaal in " + GLO::ADMINMUNT.get(); }},
                    {.column = 8, .text = [r] { return sheet_number(r->total_turnover); }, .format = "D2"}};
  // These three must be appended in this order, since the totals below address them as columns 9,
  // 10 and 11.
  if (r->margin) {
    t.sheet.push_back({.title = "Kostprijs", .width = 11, .format = "#.##0,00", .value = [r] { return sheet_number(r->cost); },
                       .cell_format = "D2"});
    t.sheet.push_back({.title = "Marge", .width = 11, .format = "#.##0,00",
                       .value = [r] { return sheet_number(r->order_margin); }, .cell_format = "D2"});
    t.sheet.push_back({.title = "in %", .width = 11, .format = "##0,0", .value = [r] { return sheet_number(r->percentage); },
                       .cell_format = "D1"});
    t.sheet_totals.push_back({.column = 9, .text = [r] { return sheet_number(r->total_cost); }, .format = "D2"});
    t.sheet_totals.push_back({.column = 10, .text = [r] { return sheet_number(r->total_margin()); }, .format = "D2"});
    // Worked out from the totals, not averaged over the orders. Orders of 100 with margin 50 and
    // 900 with margin 90 give 140 on 1000, so 14.0, while the mean of their 50% and 10% would be
    // 30.
    t.sheet_totals.push_back({.column = 11,
                              .text = [r] { return sheet_number(intake_percentage(r->total_margin(), r->total_turnover)); },
                              .format = "D1"});
  }
  // The filter lines give empty text when their filter is off. If the name could not be read, the
  // territory line shows the bare label and the customer line still shows the number.
  t.header_lines = {
      [r] { return "Tijdvak: " + intake_day(r->from) + " t/m: " + intake_day(r->to); },
      [r] { return !r->territory.empty() ? "Rayon/verkoper: " + r->territory_name : std::string(); },
      [r] { return r->customer != 0 ? "Klant: " + std::to_string(r->customer) + " " + r->customer_name : std::string(); },
  };
  // The totals under the last order.
  std::vector<int> x{0};
  // Running left edges of the columns, closed by the right edge of the last one. With the margin
  // they lie at 0, 16, 36, 80, 100, 122, 142, 162 and 176 mm, so x[3] is where "Uitgeleverd"
  // starts.
  for (const ovlogic::ReportColumn& c : t.columns) x.push_back(x.back() + c.width);
  // The edges are captured by value because the callback is called after this function has
  // returned.
  t.shape = [r, x](rt::report::Report& page) {
    using namespace rt::report;
    std::vector<Control> items = {
        line(x[3], 40, x.back(), 40),
        rt::report::text("Totaal in " + GLO::ADMINMUNT.get(), at(cell(x, 3), 100)).bold(),
        value(bind([r] { return amount_text(r->total_turnover); }, nullptr), "", at(cell(x, 4), 100)).right().bold(),
    };
    if (r->margin) {
      items.push_back(value(bind([r] { return amount_text(r->total_cost); }, nullptr), "", at(cell(x, 5), 100)).right().bold());
      items.push_back(value(bind([r] { return amount_text(r->total_margin(), true); }, nullptr), "", at(cell(x, 6), 100)).right().bold());
      items.push_back(value(bind([r] { return percentage_text(intake_percentage(r->total_margin(), r->total_turnover)); }, nullptr),
                            "", at(cell(x, 7), 100))
                          .right()
                          .bold());
    }
    // The band waits for a request by name, so the name must stay the same as the one the closing
    // callback prints.
    page.bands.push_back(band("EINDE", 400, std::move(items)).on_request());
  };
  // Printed once the rows are out, also where there were none: the totals then read zero.
  t.closing = [](rt::report::Report&, rt::report::PrintJob& job) { job.print("EINDE"); };
  return t;
}

// Opens the table itself, as it is called before the report opens its own. Empty text stands for
// no code, a table that won't open, or a code that is not found.
std::string territory_name_of(const std::string& code) {
  if (code.empty()) return {};
  const rt::OpenGuard open(*Access::RAYON, rt::OpenGuard::Options{.report = false, .keep_position = true});
  if (!open) return {};
  RAY.clear();
  RAY.CODE = code;
  return Access::RAYON->try_fetch(RAY.CodeKey) == Status::Ok ? rt::rtrimmed(RAY.NAAM) : std::string();
}

// Works like territory_name_of, with 0 for no customer. It overwrites REL's buffer, so it must not
// be called while an order's customer is being printed.
std::string customer_name_of(std::int32_t number) {
  if (number == 0) return {};
  const rt::OpenGuard open(*Access::RELATIE, rt::OpenGuard::Options{.report = false, .keep_position = true});
  if (!open) return {};
  REL.clear();
  REL.NUMMER = number;
  return Access::RELATIE->try_fetch(REL.NummerKey) == Status::Ok ? rt::rtrimmed(REL.NAAM) : std::string();
}

// The territories to choose from: "name|#code|..." in code order.
std::string territory_choices() {
  std::string out;
  const rt::OpenGuard open(*Access::RAYON, rt::OpenGuard::Options{.report = false});
  if (!open) return out;
  RAY.clear();
  Access::RAYON->set(&RAY.CodeKey);
  while (Access::RAYON->try_next() == Status::Ok) {
    const std::string code = rt::rtrimmed(RAY.CODE);
    std::string name = rt::rtrimmed(RAY.NAAM);
    // The list uses | and # as separators, so a name holding one would break it up. A territory N1
    // named "Noord|Oost" becomes "Noord Oost|#N1"; one without a name shows its code.
    for (char& c : name)
      if (c == '|' || c == '#') c = ' ';
    if (!out.empty()) out += '|';
    out += (name.empty() ? code : name) + "|#" + code;
  }
  return out;
}

// What the window edits, shared by its controls and callbacks. The bytes are check boxes, 0 for
// off; may_see_margin has no control and is set once from the user's right.
struct IntakeOptions {
  rt::DateNum from = 0, to = 0;
  std::uint8_t margin = 0;
  std::uint8_t territory_only = 0;
  std::string territory;
  bool may_see_margin = false;
};

// Brings the controls in line with the options; called before the window shows and after an
// accepted control. Unticking the filter also empties the territory, and the closing display puts
// that on the screen.
void show_territory(ui::Window& w, IntakeOptions& o) {
  if (o.territory_only == 0) o.territory.clear();
  for (const char* n : {"?Rayon:Prompt", "?LOC:Rayon"}) w.enable(w.id_of(n), o.territory_only != 0);
  w.enable(w.id_of("?LOC:Marge"), o.may_see_margin);
  w.display();
}

}  // namespace order_intake_detail

std::string intake_delivered(std::uint8_t status) {
  return status == 4 ? "Nee" : status == 5 ? "Deels" : "Ja";
}

// Reads both REG and ART, so the article in ART must belong to the line in REG.
rt::Decimal intake_line_cost() {
  using rt::Decimal;
  // A warehouse date or a slip number marks a line that was delivered. Its own amount is taken as
  // the cost of the whole line and so is not multiplied by a quantity.
  if (static_cast<std::int32_t>(REG.MAGAZIJNDATUM) != 0 || REG.VERKOOPPAKBON.value() != 0) return REG.MAGAZIJNPRIJS.value();
  const Decimal price = ART.MAGAZIJNPRIJS.value();
  if (price.is_zero()) return Decimal(0);
  // The quantity is the larger of what is still open and what is being delivered now. With 10
  // ordered, 4 delivered before and 8 now, 6 are open and 8 count. Sizes are compared without
  // sign, so a line of -5 with nothing delivered counts as -5 and gives a negative cost.
  const Decimal open = REG.BESTELD.value() - REG.REEDSGELEVERD.value();
  const Decimal now = REG.GELEVERD.value();
  const Decimal quantity = now.abs() > open.abs() ? now : open;
  const Decimal unit = ART.EENHEIDPRIJS.value();
  // The article's unit either multiplies or divides. Dividing, 250 at 12.00 with unit 100 costs
  // 250 / 100 * 12 = 30.00; multiplying, 3 at 5.00 with unit 2 costs 30.00. A zero unit gives 0
  // either way, but has to be caught before the division.
  if (REG.EENHEIDPRIJSVERMENIGVULDIGING.value() != 0) return (quantity * unit * price).round(2);
  if (unit.is_zero()) return Decimal(0);
  return (quantity / unit * price).round(2);
}

rt::Decimal intake_percentage(const rt::Decimal& margin, const rt::Decimal& turnover) {
  // Any margin fits: the percentage is not cut to a field's width.
  if (turnover.is_zero()) return rt::Decimal(0);
  // A margin of 30 on 90 gives 33.3; a loss of 10 on 40 gives -25.0.
  return (margin * rt::Decimal(100) / turnover).round(1);
}

// Declares the window and what it does with the answers. The options live in shared objects held
// by the callbacks, because the declaration is returned and used after this function ends.
rt::ui::PrintOptionsDecl order_intake_options() {
  using namespace order_intake_detail;
  using ui::bind;
  auto o = std::make_shared<IntakeOptions>();
  auto c = std::make_shared<ovlogic::ReportCustomer>();
  const rt::DateNum today = rt::today();
  // Proposes the current month up to today, with the margin ticked for a user who may see it.
  o->from = rt::first_day_of_month(today);
  o->to = today;
  o->may_see_margin = Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), right_margin) == 0;
  o->margin = o->may_see_margin ? 1 : 0;

  ui::PrintOptionsDecl d;
  d.procedure = "PresetVerkooporderIntake";
  d.plural = "intake verkooporders";
  d.caption = "Afdrukken intake verkooporders";
  d.keep_position = false;
  d.options_before = {
      ui::string("?Tekst1", "Met dit overzicht krijgt u informatie over uw verkooporders."),
      ui::string("?Tekst2", "Het tijdvak is gebaseerd op de orderdatum."),
      ui::row({ui::prompt("Tijdvak:"), ui::entry("?LOC:Van", bind(o->from), "@d6-b").width(60),
               ui::calendar_button("?LOC:Van", std::string(CON::SELECTDATE)), ui::prompt("t/m:"),
               ui::entry("?LOC:Tot", bind(o->to), "@d6-b").width(60), ui::calendar_button("?LOC:Tot", std::string(CON::SELECTDATE))})};
  d.options = {
      ui::check("?LOC:Marge", "Toon marge (op basis van magazijnprijs)", bind(o->margin)),
      ui::check("?LOC:RayonFilter", "Toon overzicht voor slechts één rayon of verkoper", bind(o->territory_only)),
      ui::row({ui::prompt("Rayon/verkoper:", "?Rayon:Prompt"),
               ui::drop_combo("?LOC:Rayon", bind(o->territory), territory_choices()).tip("Selecteer een rayon of verkoper").width(160)}),
  };
  for (ui::ControlSpec& spec : ovlogic::customer_option(*c, "Toon overzicht voor slechts één klant")) d.options.push_back(std::move(spec));
  d.before_show = [o, c](ui::Window& w) {
    ovlogic::show_customer_option(w, *c);
    show_territory(w, *o);
  };
  // When the customer option has dealt with the control itself, nothing is left to do for the
  // territory.
  d.on_accepted = [o, c](ui::Window& w, std::string_view control, std::string_view) {
    if (ovlogic::customer_option_accepted(w, *c, control, invoicing::look_up_debtor)) return;
    show_territory(w, *o);
  };
  // A filter that is unticked is passed as empty or 0, even if a value is still held. The margin
  // depends on the right as well as on the box.
  d.report = [o, c](std::string_view output) {
    ReportVerkooporderIntake(o->from, o->to, o->territory_only != 0 ? o->territory : std::string(),
                             c->only_one != 0 ? c->number : 0, output, o->may_see_margin ? o->margin : 0);
  };
  return d;
}

}  // namespace ovtrade::slips

void PresetVerkooporderIntake() {
  // Held open while the window runs: the territory list and the customer option work on these
  // tables.
  const rt::OpenGuard tables({Access::RELATIE, Access::RAYON});
  if (!tables) return;
  ovlogic::run_print_options(ovtrade::slips::order_intake_options(), Ovtrade::settings());
}

void ReportVerkooporderIntake(rt::DateNum from, rt::DateNum to, std::string_view territory, std::int32_t customer,
                              std::string_view output, std::uint8_t margin) {
  using namespace ovtrade::slips::order_intake_detail;
  auto r = std::make_shared<IntakeRun>();
  r->from = from;
  r->to = to;
  // Trailing blanks are cut so that a territory of just blanks counts as no filter.
  r->territory = std::string(rt::rtrim(territory));
  r->customer = customer;
  r->margin = margin != 0;
  // Both names are read before the run starts, because the look-ups overwrite the RAY and REL
  // buffers and the run prints its customer names from REL.
  r->territory_name = territory_name_of(r->territory);
  r->customer_name = customer_name_of(customer);
  // Must stay open until run_report returns, as the lines, articles and currencies are read row by
  // row.
  const rt::OpenGuard tables({Access::REGEL, Access::ARTIKEL, Access::VALUTA, Access::RAYON});
  if (!tables) return;
  ovlogic::run_report(intake_report(r), output, Ovtrade::settings());
}
