/*
 * Lists the lines of running quotes, orders or backorders, on paper or as a spreadsheet, after an
 * options window has set the selection. PresetLopendeOrders runs that window; its choices go to
 * ReportLopendeOrders, which packs them into a RunningSelection for to_sheet or printed. Both read
 * through running_orders_view and pass each row to take_line, which keeps the order's sums and the
 * grand total in a Running. A new order is recognised by a changed number, so the rows of one
 * order must follow each other.
 */
#include "ovtrade/orders/running_orders.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/documents.h"
#include "ovlogic/money.h"
#include "ovlogic/settings.h"
#include "ovlogic/spreadsheet.h"
#include "ovlogic/table_report.h"
#include "ovlogic/windows.h"
#include "ovtrade/orders/order_status.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/process_manager.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"

namespace ovtrade::orders {

namespace {

namespace ui = rt::ui;
using rt::Decimal;
using Op = rt::data::Condition::Op;

// Orders and backorders together, the options window's "Beide".
constexpr std::uint8_t status_both = 6;

// ---- The options window ------------------------------------------------------------------

struct Options {
  // A customer, delivery date or period start of 0 and a blank region each leave their condition
  // out in running_orders_view. The status here stands only until set_mode chooses one for the
  // caller.
  std::uint8_t status = status_order;
  std::uint8_t upper = 0;
  std::int32_t customer = 0;
  std::string region;
  std::uint8_t short_list = 0;
  rt::DateNum delivery = 0;
  std::uint8_t earlier = 0;
  std::uint8_t period = 0;
  rt::DateNum from = 0, to = 0;
};

// The prompts are in the list too, so that a period switched off disables its words together with
// its entries.
const std::vector<std::string_view> period_controls = {"?Van:Prompt", "?LOC:DATUMVAN", "?Tot:Prompt", "?LOC:DATUMTOT"};

void enable_period(ui::Window& w, bool on) {
  for (std::string_view name : period_controls) w.enable(w.id_of(name), on);
}

// Only unhides. The declaration creates these controls hidden and set_mode runs once, before the
// window shows, so nothing has to be hidden again.
void show(ui::Window& w, std::initializer_list<std::string_view> names) {
  for (std::string_view name : names) w.unhide(w.id_of(name));
}

// The mode follows the caller: one customer's or region's orders offer every status, the
// delivery-date tab its date, else the list's one status.
void set_mode(ui::Window& w, Options& o, std::uint8_t status) {
  // The first match wins: a customer or region goes before upper, and before_show follows the same
  // rule when it takes over the delivery date. Customer 12 with upper 1 therefore gets the status
  // list with status_order chosen, and no delivery date controls.
  std::string words;
  if (o.customer != 0 || !rt::rtrim(o.region).empty()) {
    words = " offertes, orders en backorders";
    show(w, {"?Status:Prompt", "?LOC:STATUS"});
    o.status = status_order;
  } else if (o.upper != 0) {
    words = " orders en backorders";
    show(w, {"?Leverdatum:Prompt", "?LOC:DATUM", "?LOC:DATUMVORIGE"});
    o.status = status_both;
  } else {
    // The status list stays hidden in this mode, so the caller's value is what the report gets. A
    // value other than the three below leaves the words empty, and the caption reads "Lopende
    // afdrukken".
    o.status = status;
    if (status == status_quote) words = " offertes";
    else if (status == status_order) words = " orders";
    else if (status == status_backorder) words = " backorders";
  }
  w.set_caption("Lopende" + words + " afdrukken");
  // Unless this setting is 1 the period box stays hidden, so the period remains off and no
  // condition on the order's own date is made.
  if (rt::rtrimmed(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "TijdvakSelectieLopendeOrders")) == "1")
    show(w, {"?LOC:TIJDVAK", "?Van:Prompt", "?LOC:DATUMVAN", "?Tot:Prompt", "?LOC:DATUMTOT"});
}

// Ticking the box fills only empty dates: with both empty, each becomes today. Unticking clears
// both, and it is the start date of 0 that switches the condition off, since the box itself is not
// passed to the report. Ticking again then starts from today, not from the dates entered before.
void period_changed(ui::Window& w, Options& o) {
  if (o.period != 0) {
    if (o.from == 0) o.from = rt::today();
    if (o.to == 0) o.to = o.from;
  } else {
    o.from = o.to = 0;
  }
  enable_period(w, o.period != 0);
}

// ---- The report --------------------------------------------------------------------------

// The view's tables after the lines (0).
constexpr int table_order = 1;

}  // namespace

// The order's conditions go with the reading of the orders, so that only selected orders have
// their lines read.
void running_orders_view(rt::View& view, const RunningSelection& s) {
  // The lines are the view's table 0 and the orders table 1; relation, currency and region hang on
  // the order through table_order. The filters below name a table by that position, so a join put
  // ahead of the order would make table_order point at the wrong one.
  view.join(*Access::VERKOOPORDER, VKO.NummerKey, {"VERKOOPORDER"}, true);
  view.join(*Access::RELATIE, REL.NummerKey, {"RELATIE"}, false, table_order);
  view.join(*Access::VALUTA, VAL.CodeKey, {"VALUTA"}, false, table_order);
  view.join(*Access::RAYON, RAY.CodeKey, {"RAYON"}, false, table_order);
  // Reads by the order's StatusKey and, within it, by the line's OrderKey, which keeps the lines
  // of one order together. take_line and the printed list's ORDER group both depend on that: an
  // order whose lines were split up would get its total in pieces.
  view.order_through(table_order, *Access::VERKOOPORDER->def().find_key("StatusKey"),
                     *Access::REGEL->def().find_key("OrderKey"), 0);
  // Lines that already carry a packing slip number are left out, and below so are orders whose
  // SLUITEN is not 0.
  view.filter(0, "VERKOOPPAKBON", Op::Eq, std::int64_t{0});
  // A range instead of one value, so that orders and backorders can be read in one pass. A single
  // status arrives with first and last equal.
  view.filter(table_order, "STATUS", Op::Ge, std::int64_t{s.first});
  view.filter(table_order, "STATUS", Op::Le, std::int64_t{s.last});
  view.filter(table_order, "SLUITEN", Op::Eq, std::int64_t{0});
  if (s.customer != 0) view.filter(table_order, "RELATIE", Op::Eq, std::int64_t{s.customer});
  if (const std::string_view region = rt::rtrim(s.region); !region.empty())
    view.filter(table_order, "RAYON", Op::Eq, std::string(region), true);
  if (s.delivery != 0) {
    // An order without a delivery date never passes.
    view.filter(table_order, "LEVERDATUM", Op::Gt, std::int64_t{0});
    // Dates compare as whole numbers. For a delivery date of 500, earlier lets 1 up to and
    // including 500 through, and without it only 500 passes. An empty date (0) would also satisfy
    // the Le, which is why the Gt stands before it.
    view.filter(table_order, "LEVERDATUM", s.earlier ? Op::Le : Op::Eq, std::int64_t{s.delivery});
  }
  if (s.from != 0) {
    // The order's own date; a period whose end was emptied selects nothing.
    view.filter(table_order, "DATUM", Op::Ge, std::int64_t{s.from});
    view.filter(table_order, "DATUM", Op::Le, std::int64_t{s.to});
  }
}

namespace {

// What the report keeps while it reads: the line's figures, its order's and the grand total.
struct Running {
  // Differs from every order number of 0 or more, so that the first row read opens a new order.
  std::int32_t last_order = -1;
  bool first_line = false;
  bool foreign = false;
  std::string quantity;  // LOC:AANTAL
  Decimal line_base;     // the line's amount in the administration's currency
  // order_total is in the order's own currency, order_base and grand_total in the
  // administration's. Orders in different currencies can only be added after conversion, so the
  // grand total is built from line_base.
  Decimal order_total, order_base, grand_total;
  // The order columns, shown on the order's first line only.
  std::string number, customer;
  rt::DateNum date = 0, delivery = 0;
};

// A blank currency is the administration's own, as ovlogic's rates take it.
bool foreign_order() {
  // Trimmed and compared without regard to case: with EUR as the administration's currency, an
  // order in "eur" or with a blank code is not foreign, one in USD is.
  const std::string_view code = rt::rtrim(VKO.VALUTA.str());
  return !code.empty() && rt::collate_nocase(code, rt::rtrimmed(GLO::ADMINVALUTA.get())) != 0;
}

// Brings the Running up to date with the row in the table buffers. Call it once per row, as a
// second call would add the line's amount again. On an order's first row the order sums restart at
// 0, so whatever needs the previous order's totals must take them before this call.
void take_line(Running& r) {
  const std::int32_t number = VKO.NUMMER.value();
  r.first_line = number != r.last_order;
  if (r.first_line) {
    r.last_order = number;
    r.order_total = r.order_base = Decimal(0);
  }
  // The larger of what is left to deliver and GELEVERD. BESTELD 10 with REEDSGELEVERD 4 leaves 6,
  // but a GELEVERD of 8 makes it 8. With BESTELD 10, REEDSGELEVERD 12 and GELEVERD 0 the result is
  // 0, not -2.
  r.quantity = rt::fit_string(
      Ovlogic::DECIMAALNAARSTRING(std::max(REG.BESTELD.value() - REG.REEDSGELEVERD.value(), REG.GELEVERD.value())), 11);
  r.foreign = foreign_order();
  const ovlogic::CurrencyRate rate{.code = rt::rtrimmed(VKO.VALUTA), .rate = VAL.KOERS.value(), .rounding = Decimal(0),
                                   .base = !r.foreign};
  r.line_base = ovlogic::to_base(REG.BEDRAG.value(), rate);
  r.order_total += REG.BEDRAG.value();
  r.order_base += r.line_base;
  r.grand_total += r.line_base;
  r.number = r.first_line ? std::to_string(number) : std::string();
  r.customer = r.first_line ? rt::rtrimmed(REL.NAAM) : std::string();
  r.date = r.first_line ? VKO.DATUM : 0;
  r.delivery = r.first_line ? VKO.LEVERDATUM : 0;
}

std::string date_text(rt::DateNum d) {
  static const rt::Picture picture = *rt::Picture::parse("@d06-");
  // An empty date gives an empty text, and so an empty cell, instead of going through the picture.
  return d == 0 ? std::string() : picture.format_date(d);
}

// A decimal as a number cell reads it (with "D2b" a 0 leaves the cell empty).
std::string figure(const Decimal& d) { return d.to_string(); }

// The sheet: one row per line (full list) or per order (short list), then the sum of the
// amounts in the administration's currency under their column.
class RunningSheet final : public ui::ProcessManager {
public:
  // Only a reference to the selection is kept, so the caller's RunningSelection has to outlive the
  // sheet, as it does in to_sheet.
  RunningSheet(ui::Window& w, rt::View& view, const RunningSelection& s, bool short_list, std::int32_t ole)
      : ProcessManager(w, "ReportLopendeOrders", view, *Access::REGEL), s_(s), short_(short_list), ole_(ole) {}

  std::string caption_prefix() override { return "Exporteren "; }

  ui::Next take_record() override {
    // The order read so far is complete once another begins.
    if (short_ && VKO.NUMMER.value() != r_.last_order) flush_order();
    // Has to follow the flush: on a new order take_line resets order_base, which the previous
    // order's row still needs.
    take_line(r_);
    if (short_) {
      // The order's columns are copied on its first line, because by the time flush_order writes
      // them the buffers may hold the next order. pending_ marks that a row is still owed.
      if (r_.first_line) {
        pending_ = true;
        order_row_ = OrderRow{r_.number,     date_text(VKO.DATUM), date_text(VKO.LEVERDATUM),
                              rt::rtrimmed(REL.NAAM), rt::rtrimmed(REL.PLAATS),        rt::rtrimmed(VKO.REFERENTIE),
                              rt::rtrimmed(VKO.OPMERKING), rt::rtrimmed(RAY.NAAM)};
      }
    } else {
      line_row();
    }
    // A sheet past its last row is told once and not saved: reading on would be for nothing.
    if (ovlogic::sheet_too_long(ole_)) return ui::Next::Close;
    return ui::Next::Default;
  }

  // Also after a cancel: the last order's row, the sum, and the sheet opens.
  void finish() {
    // The last order has no next one to trigger its row in take_record, so it is written here. The
    // full list never sets pending_, and for it the call does nothing.
    flush_order();
    // Without a single row start never ran, so there are no titles and nothing to sum.
    if (row_ == 0) return;
    const char column = short_ ? 'I' : 'N';
    Ovlogic::EXCELCEL(ole_, row_ + 1, short_ ? 9 : 14,
                      Ovlogic::Formula(std::string("=SOM(") + column + "2:" + column + std::to_string(row_) + ")"));
    Ovlogic::EXCELWERKBLAD(ole_, 255, row_);
  }

private:
  struct OrderRow {
    std::string number, date, delivery, customer, place, reference, remark, region;
  };

  // Runs when the first row is due, so an empty selection writes no titles. The column numbers
  // must agree with those in order_columns, line_row and flush_order, and with the summed column
  // in finish.
  void start() {
    using namespace Ovlogic;
    EXCELWERKBLAD(ole_, 1, 1);
    EXCELKOLOM(ole_, 1, s_.first == status_quote ? "Offerte" : "Order", 11);
    EXCELKOLOM(ole_, 2, "Datum", 11);
    EXCELKOLOM(ole_, 3, "Leverdatum", 11);
    EXCELKOLOM(ole_, 4, "Klant", 30, "@");
    EXCELKOLOM(ole_, 5, "Plaats", 30, "@");
    EXCELKOLOM(ole_, 6, "Referentie", 30, "@");
    EXCELKOLOM(ole_, 7, "Opmerking", 30, "@");
    EXCELKOLOM(ole_, 8, "Rayon/verkoper", 30, "@");
    // Columns 1 to 8 are the same in both lists, which lets order_columns serve both. From column
    // 9 on they differ: the total in the short list, the article in the full one.
    if (short_) {
      EXCELKOLOM(ole_, 9, "Totaal", 11, "#.##0,00");
    } else {
      const std::string base = rt::rtrimmed(GLO::ADMINMUNT.get());
      EXCELKOLOM(ole_, 9, "Artikel", 14, "@");
      EXCELKOLOM(ole_, 10, "Omschrijving", 30, "@");
      EXCELKOLOM(ole_, 11, "Aantal", 8);
      EXCELKOLOM(ole_, 12, "Prijs in " + base, 11, "#.##0,00");
      EXCELKOLOM(ole_, 13, "Korting in %", 11);
      EXCELKOLOM(ole_, 14, "Totaal in " + base, 11, "#.##0,00");
      EXCELKOLOM(ole_, 15, "", 2);
      EXCELKOLOM(ole_, 16, "Totaal in v.v.", 11, "#.##0,00");
      EXCELKOLOM(ole_, 17, "", 2, "@");
      EXCELKOLOM(ole_, 18, "Koers", 11, "##0,000000");
    }
    // The titles take row 1. Whoever writes a row raises row_ first, so the first data row is 2.
    row_ = 1;
  }

  void order_columns(const OrderRow& o) {
    using Ovlogic::EXCELCEL;
    EXCELCEL(ole_, row_, 1, o.number);
    EXCELCEL(ole_, row_, 2, o.date, "A");
    EXCELCEL(ole_, row_, 3, o.delivery, "A");
    EXCELCEL(ole_, row_, 4, o.customer);
    EXCELCEL(ole_, row_, 5, o.place);
    EXCELCEL(ole_, row_, 6, o.reference);
    EXCELCEL(ole_, row_, 7, o.remark);
    EXCELCEL(ole_, row_, 8, o.region);
  }

  void line_row() {
    using Ovlogic::EXCELCEL;
    if (row_ == 0) start();
    ++row_;
    // Every line carries its order's columns: a sheet is sorted and filtered by them.
    order_columns(OrderRow{std::to_string(VKO.NUMMER.value()), date_text(VKO.DATUM), date_text(VKO.LEVERDATUM),
                   rt::rtrimmed(REL.NAAM), rt::rtrimmed(REL.PLAATS), rt::rtrimmed(VKO.REFERENTIE), rt::rtrimmed(VKO.OPMERKING),
                   rt::rtrimmed(RAY.NAAM)});
    EXCELCEL(ole_, row_, 9, rt::rtrimmed(REG.ARTIKEL));
    EXCELCEL(ole_, row_, 10, rt::rtrimmed(REG.OMSCHRIJVING));
    // Drops the blanks in front of the figure. The min covers a text of blanks alone, for which
    // find_first_not_of gives npos and substr would throw.
    EXCELCEL(ole_, row_, 11, r_.quantity.substr(std::min(r_.quantity.find_first_not_of(' '), r_.quantity.size())));
    // Built from the same values as the rate in take_line, so that the price in column 12 and the
    // amount in column 14 are converted alike.
    const ovlogic::CurrencyRate rate{.code = rt::rtrimmed(VKO.VALUTA), .rate = VAL.KOERS.value(), .rounding = Decimal(0),
                                     .base = !r_.foreign};
    EXCELCEL(ole_, row_, 12, figure(ovlogic::to_base(REG.PRIJS.value(), rate)), "D2b");
    EXCELCEL(ole_, row_, 13, figure(REG.KORTING.value()), "D2b");
    EXCELCEL(ole_, row_, 14, figure(r_.line_base), "D2b");
    // Columns 16 to 18 repeat the amount in the order's own currency, with its sign and rate; they
    // stay empty for an order in the administration's currency.
    if (r_.foreign) {
      EXCELCEL(ole_, row_, 16, figure(REG.BEDRAG.value()), "D2b");
      EXCELCEL(ole_, row_, 17, rt::rtrimmed(VAL.MUNT));
      EXCELCEL(ole_, row_, 18, figure(VAL.KOERS.value()), "D6b");
    }
  }

  // The short list's row of the order read last, with its total in the administration's
  // currency, so that the sum under the column is the grand total.
  void flush_order() {
    // Clearing the mark keeps an order from being written twice, and an unset mark makes the call
    // ahead of the very first order do nothing.
    if (!pending_) return;
    pending_ = false;
    if (row_ == 0) start();
    ++row_;
    order_columns(order_row_);
    Ovlogic::EXCELCEL(ole_, row_, 9, figure(r_.order_base), "D2");
  }

  const RunningSelection& s_;
  bool short_;
  std::int32_t ole_;
  std::int32_t row_ = 0;  // the last row written, the titles' row counted
  Running r_;
  bool pending_ = false;
  OrderRow order_row_;
};

void to_sheet(const RunningSelection& s, bool short_list) {
  ovlogic::run_window({Relate::REGEL}, Ovtrade::settings(), [&](const ui::Call&) {
    ui::WindowSpec spec = ui::progress_window_spec("lopende orders", "Afdrukken annuleren");
    // This hidden control is there for its id, which the spreadsheet calls take as their first
    // argument.
    spec.controls.push_back(ui::ControlSpec(ui::ControlKind::Group, "?Werkblad").hidden());
    ui::Window w(std::move(spec));
    const auto ole = static_cast<std::int32_t>(w.id_of("?Werkblad"));
    rt::View view(*Access::REGEL);
    running_orders_view(view, s);
    RunningSheet sheet(w, view, s, short_list, ole);
    sheet.set_progress_key(REG.OrderKey);
    sheet.set_timer(ui::ProcessManager::default_timer);
    sheet.set_status("");
    const ui::Response response = sheet.run();
    // Called whatever the response is, and only after run, when the last row has gone through
    // take_record.
    sheet.finish();
    return ui::completed_or_cancelled(response);
  });
}

// ---- The printed list --------------------------------------------------------------------

struct Column {
  const char* title;
  int width;  // millimetres
};

// Returns a declaration whose callbacks run after this function has ended. They therefore share
// ownership of the Running, and arrange holds its own copy of the selection instead of a reference
// to the caller's.
ovlogic::TableReport printed(const RunningSelection& s, bool short_list) {
  using rt::report::mm;
  using ui::bind;
  auto r = std::make_shared<Running>();
  ovlogic::TableReport t;
  t.procedure = "ReportLopendeOrders";
  t.access = Access::REGEL;
  t.relate = Relate::REGEL;
  t.plural = "lopende orders";
  t.title = running_orders_title(s);
  t.order = &REG.OrderKey;
  t.arrange = [s](rt::View& view) { running_orders_view(view, s); };
  t.on_row = [r] { take_line(*r); };
  const auto rate_label = [r] { return std::string(r->foreign ? "Koers:" : ""); };
  // Blank for an order in the administration's currency, as its label is, so that only foreign
  // orders show a rate.
  const auto rate = [r] {
    static const rt::Picture picture = *rt::Picture::parse("@n12.6");
    return r->foreign ? rt::rtrimmed(picture.format(VAL.KOERS.value())) : std::string();
  };
  const ui::Align right = ui::Align::Right;
  std::vector<int> x;  // each column's left edge, then the right edge of the last
  const auto place = [&x](const std::vector<int>& widths) {
    x = {0};
    for (int w : widths) x.push_back(x.back() + mm(w));
  };

  if (!short_list) {
    // These widths repeat those of the columns below and must change with them, because the
    // footers are placed by the edges in x. The edges run 0, 12, 30, 48 and so on to 190 mm; the
    // short list's widths also add up to 190.
    place({12, 18, 18, 28, 18, 38, 14, 17, 8, 19});
    t.columns = {
        {.title = "Order", .value = bind(r->number), .width = mm(12)},
        {.title = "Datum", .value = bind(r->date), .picture = "@d06-", .width = mm(18)},
        {.title = "Leverdatum", .value = bind(r->delivery), .picture = "@d06-", .width = mm(18)},
        {.title = "Klant", .value = bind(r->customer), .width = mm(28)},
        {.title = "Artikel", .value = bind(REG.ARTIKEL), .width = mm(18)},
        {.title = "Omschrijving", .value = bind(REG.OMSCHRIJVING), .width = mm(38)},
        {.title = "Aantal", .value = bind(r->quantity), .width = mm(14), .align = right},
        {.title = "Prijs", .value = bind(REG.PRIJS), .picture = "@n-12.2b", .width = mm(17), .align = right},
        {.title = "%", .value = bind(REG.KORTING), .picture = "@n-4b", .width = mm(8), .align = right},
        {.title = "Bedrag", .value = bind(REG.BEDRAG), .picture = "@n-14.2b", .width = mm(19), .align = right},
    };
  } else {
    // The order columns bind to the tables' own fields here, not to r->number and its neighbours:
    // take_line blanks those after an order's first line, and this line is printed as the order's
    // footer.
    place({16, 20, 20, 45, 45, 20, 6, 18});
    t.columns = {
        {.title = "Order", .value = bind(VKO.NUMMER), .width = mm(16)},
        {.title = "Datum", .value = bind(VKO.DATUM), .picture = "@d06-", .width = mm(20)},
        {.title = "Leverdatum", .value = bind(VKO.LEVERDATUM), .picture = "@d06-", .width = mm(20)},
        {.title = "Klant", .value = bind(REL.NAAM), .width = mm(45)},
        {.title = "Referentie", .value = bind(VKO.REFERENTIE), .width = mm(45)},
        {.title = "", .value = bind(rate, nullptr), .width = mm(20), .align = right},
        {.title = "", .value = bind(VAL.MUNT), .width = mm(6)},
        {.title = "Bedrag", .value = bind(r->order_total), .picture = "@n-14.2", .width = mm(18), .align = right},
    };
  }

  t.shape = [r, x, short_list, rate_label, rate](rt::report::Report& page) {
    using namespace rt::report;
    std::vector<Control> order_footer;
    if (short_list) {
      // The short list is the orders' footers alone, in the columns of the detail line.
      for (Band& b : page.bands)
        if (b.name == "DETAIL") {
          order_footer = b.controls;
          b.hidden = true;
        }
    } else {
      page.font.size = 8;
      // The cell numbers are column indexes counted from 0: 9 is "Bedrag", which puts the order's
      // total under the amounts of its lines.
      order_footer = {
          value(bind(rate_label, nullptr), "", cell(x, 5)).right(),
          value(bind(rate, nullptr), "", cell(x, 6)).right(),
          text("Totaal", cell(x, 7)).right().bold(),
          value(bind(VAL.MUNT), "", cell(x, 8)).right().bold(),
          value(bind(r->order_total), "@n-14.2", cell(x, 9)).right().bold(),
      };
      for (Control& c : order_footer) c.at.y = 40;
    }
    Band footer = band("ORDERTOTAAL", short_list ? 200 : 300, std::move(order_footer));
    // x holds one edge more than there are columns, so the last column's index is its size less 2:
    // 11 edges give 9 in the full list, 9 edges give 7 in the short one. Counting back from it
    // lets one closing band fit both layouts; its rule starts at column 6 or 4.
    const std::size_t last = x.size() - 2;
    Band end = band("EINDE", 400, {
        line(x[last - 3], 40, x.back(), 40),
        text(short_list ? "Totaal" : "Totaal generaal", {cell(x, last - 3, 2).x, 100, cell(x, last - 3, 2).width, 0}).bold(),
        value(bind([] { return std::string(GLO::ADMINMUNT); }, nullptr), "", {cell(x, last - 1).x, 100, cell(x, last - 1).width, 0}).right().bold(),
        value(bind(r->grand_total), "@n-14.2", {cell(x, last).x, 100, cell(x, last).width, 0}).right().bold(),
    });
    // The whole run is one group, whose footer closes the list.
    page.groups.push_back(group("ALLES", bind([] { return std::string("1"); }, nullptr), band("", 0, {}), std::move(end)));
    page.groups.push_back(group("ORDER", bind(VKO.NUMMER), band("", 0, {}), std::move(footer)));
  };
  return t;
}

}  // namespace

std::string running_orders_title(const RunningSelection& s) {
  std::string title = s.first == status_quote       ? "Lopende offertes"
                      : s.first == status_order     ? "Lopende orders"
                      : s.first == status_backorder ? "Lopende backorders"
                                                    : ".";
  std::string name;
  // A region goes before a customer, and only one name enters the title. When the table does not
  // open or the record is not found the name stays empty, and the title ends in empty brackets.
  if (!rt::rtrim(s.region).empty()) {
    const rt::OpenGuard open(*Access::RAYON, rt::OpenGuard::Options{.report = false, .keep_position = true});
    RAY.CODE = s.region;
    if (open && Access::RAYON->try_fetch(RAY.CodeKey) == rt::data::Status::Ok) name = rt::rtrimmed(RAY.NAAM);
    return title + " (" + name + ")";
  }
  if (s.customer != 0) {
    const rt::OpenGuard open(*Access::RELATIE, rt::OpenGuard::Options{.report = false, .keep_position = true});
    REL.NUMMER = s.customer;
    if (open && Access::RELATIE->try_fetch(REL.NummerKey) == rt::data::Status::Ok) name = rt::rtrimmed(REL.NAAM);
    return title + " (" + name + ")";
  }
  return title;
}

ui::PrintOptionsDecl running_orders_options(std::uint8_t status, std::uint8_t upper, std::int32_t customer,
                                            std::string_view region, rt::DateNum delivery, std::uint8_t earlier) {
  // The controls and the callbacks all work on this one object. The callbacks each hold a share of
  // it, so it lives on with the declaration after this function returns.
  auto o = std::make_shared<Options>();
  o->upper = upper;
  o->customer = customer;
  o->region = std::string(region);
  using ui::bind;
  ui::PrintOptionsDecl d;
  d.procedure = "PresetLopendeOrders";
  d.caption = "Lopende afdrukken";
  d.resizable = true;
  d.options_before = {
      ui::row({ui::prompt("Status:", "?Status:Prompt").hidden(),
               ui::drop_list("?LOC:STATUS", bind(o->status), "Offertes|#0|Orders|#4|Backorders|#5|Beide|#6")
                   .width(80)
                   .hidden()}),
      ui::check("?LOC:VERKORT", "Verkorte lijst afdrukken", bind(o->short_list)).tip("Alleen ordertotalen tonen"),
  };
  d.options = {
      ui::row({ui::prompt("Leverdatum:", "?Leverdatum:Prompt").hidden(),
               ui::entry("?LOC:DATUM", bind(o->delivery), "@d6-").width(60).hidden()}),
      ui::check("?LOC:DATUMVORIGE", "Voorgaande data afdrukken", bind(o->earlier)).hidden(),
      ui::check("?LOC:TIJDVAK", "Toon orders uit bepaald tijdvak", bind(o->period)).hidden(),
      ui::row({ui::prompt("Van:", "?Van:Prompt").hidden(), ui::entry("?LOC:DATUMVAN", bind(o->from), "@d6-").width(60).hidden(),
               ui::prompt("t/m:", "?Tot:Prompt").hidden(), ui::entry("?LOC:DATUMTOT", bind(o->to), "@d6-").width(60).hidden()}),
  };
  // The delivery date and earlier are taken over only in the mode that shows their controls. In
  // the other modes they stay 0, or the list would be cut short by a condition the user cannot
  // see.
  d.before_show = [o, status, delivery, earlier](ui::Window& w) {
    if (o->customer == 0 && rt::rtrim(o->region).empty() && o->upper != 0) {
      o->delivery = delivery;
      o->earlier = earlier;
    }
    // The period box starts unticked, so its entries start disabled, also when set_mode goes on to
    // unhide them.
    enable_period(w, false);
    set_mode(w, *o, status);
  };
  d.on_output = [o](ui::Window& w, std::string_view output) {
    // The short list is only ever printed.
    if (output == ui::output_sheet) o->short_list = 0;
    w.enable(w.id_of("?LOC:VERKORT"), output != ui::output_sheet);
  };
  d.on_accepted = [o](ui::Window& w, std::string_view control, std::string_view) {
    if (control == "?LOC:TIJDVAK") period_changed(w, *o);
  };
  d.report = [o](std::string_view output) {
    // "Beide" is a choice of this window and not a status to filter on, so it becomes the range
    // from status_order to status_backorder. Each other choice gives first and last the same
    // value.
    const std::uint8_t first = o->status == status_both ? status_order : o->status;
    const std::uint8_t last = o->status == status_both ? status_backorder : o->status;
    ReportLopendeOrders(first, last, o->short_list, o->customer, o->region, o->delivery, o->earlier, output, o->from,
                        o->to);
  };
  return d;
}

}  // namespace ovtrade::orders

void PresetLopendeOrders(std::uint8_t status, std::uint8_t upper, std::int32_t customer, std::string_view region,
                         rt::DateNum delivery, std::uint8_t earlier) {
  ovlogic::run_print_options(
      ovtrade::orders::running_orders_options(status, upper, customer, region, delivery, earlier), Ovtrade::settings());
}

void ReportLopendeOrders(std::uint8_t first, std::uint8_t last, std::uint8_t short_list, std::int32_t customer,
                         std::string_view region, rt::DateNum delivery, std::uint8_t earlier, std::string_view output,
                         rt::DateNum from, rt::DateNum to) {
  // An end date without a start is dropped, in line with running_orders_view, which tests only the
  // start. The selection lives until the run is over, which to_sheet needs because its sheet
  // refers to it.
  const ovtrade::orders::RunningSelection s{.first = first, .last = last, .customer = customer,
                                            .region = std::string(region), .delivery = delivery,
                                            .earlier = earlier != 0, .from = from, .to = from != 0 ? to : 0};
  // The short list is a sheet of its own: one row per order with its total.
  if (output == rt::ui::output_sheet) ovtrade::orders::to_sheet(s, short_list != 0);
  else ovlogic::run_report(ovtrade::orders::printed(s, short_list != 0), "P", Ovtrade::settings());
}
