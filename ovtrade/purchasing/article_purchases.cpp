/*
 * Shows, details and prints what was received from one supplier on purchase orders. The list only
 * describes its side of the shared history list; from there the user reaches the details of a line
 * and the print options, which hand a period to the report. The parts meet in global buffers: REG
 * holds the line, IKO its order and REL the supplier, whose name goes into captions and headings
 * and so has to be read first. The report keeps currency and total in a state of its own while the
 * lines go by, since a total makes sense only in one currency.
 */
#include "ovtrade/purchasing/article_purchases.h"

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/documents.h"
#include "ovlogic/settings.h"
#include "ovlogic/table_report.h"
#include "ovlogic/windows.h"
#include "ovtrade/analysis/history_lines.h"
#include "ovtrade/ovtrade.h"
#include "ovtrade/purchasing/purchase_order.h"
#include "runtime/core/date.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/filter.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/report/page.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/list.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"
#include "runtime/ui/window_manager.h"

namespace ovtrade::purchasing {

namespace history {

namespace ui = rt::ui;
using rt::Filter;
using FOp = rt::Filter::Op;
using Op = rt::data::Condition::Op;

// The supplier in REL's buffer, cleared when he is not there.
void fetch_supplier(std::int32_t supplier) { analysis::fetch_relation(supplier); }

std::string caption() { return "Inkoophistorie | " + trimmed(REL.NAAM.str()); }

// What the supplier's history is of the one history list: the received lines of his orders
// (of processed orders in all-lines mode), with the order's currency, the receipt date and the
// order's number.
analysis::HistorySide side() {
  namespace ui = rt::ui;
  analysis::HistorySide h;
  h.procedure = "BrowseArtikelInkopen";
  h.caption = "Inkoophistorie | ";
  // The join is an inner one: the supplier is known from the order, so a line without its order
  // has no place in his history.
  h.document = {.table = Access::INKOOPORDER, .key = &IKO.IDkey, .fields = {"INKOOPID"}, .inner = true};
  h.all_key = &REG.InkoopKey;
  // The conditions read the state through functions, so a change of article or mode counts without
  // a new declaration. With all at 0 the article condition applies; otherwise it drops out and
  // only lines of processed orders remain. The supplier and a receipt date other than 0 are asked
  // in both modes.
  h.selection = [](const std::shared_ptr<analysis::HistoryState>& s) {
    return Filter::all({
        Filter::where(IKO.RELATIE, FOp::Eq, [s] { return Filter::Value(std::int64_t{s->relation}); }),
        Filter::where(REG.MAGAZIJNDATUM, FOp::Ne, std::int64_t{0}),
        Filter::where(REG.ARTIKEL, FOp::Eq, [s] { return Filter::Value(s->article); }, true).only_if([s] {
          return s->all == 0;
        }),
        Filter::where(IKO.STATUS, FOp::Eq, std::int64_t{status_processed}).only_if([s] { return s->all != 0; }),
    });
  };
  h.document_columns = [](analysis::HistoryState& s) {
    const ui::Align right = ui::Align::Right;
    return std::vector<ui::ColumnDecl>{
        {.header = "", .field = &IKO.VALUTA, .width = 18, .picture = "@s3"},
        {.header = "Datum", .field = &REG.MAGAZIJNDATUM, .width = 46, .picture = "@d6-b", .sortable = true},
        {.header = "Inkooporder", .value = ui::bind(s.document), .width = 50, .picture = "@s12", .align = right,
         .header_align = right, .sort_by = {&IKO.NUMMER}},
    };
  };
  h.search_pattern = true;
  // Fills the text the "Inkooporder" column is bound to. That text is made here and stored
  // nowhere, which is why the column sorts on IKO.NUMMER instead.
  h.on_row = [](analysis::HistoryState& s) { s.document = shown_number(IKO.NUMMER.value(), IKO.VOLGNUMMER.value()); };
  h.info = [] { InfoArtikelInkopen(); };
  h.info_tip = "Informatie over de regel";
  h.print = [](analysis::HistoryState& s) { PresetArtikelInkopen(s.relation, s.article); };
  h.print_tip = "Inkoophistorie afdrukken of exporteren";
  return h;
}

// ---- The line's details -------------------------------------------------------------------

ui::WindowSpec info_spec() {
  using namespace rt::ui;
  const auto shown = [](std::function<std::string()> f) { return rt::ui::bind(std::move(f), nullptr); };
  // The picture can pad on the left, so leading blanks are cut; the min keeps substr within bounds
  // when find_first_not_of gives npos. A quantity of 0 is left out and only the unit is shown.
  const auto received = shown([] {
    const std::string q = REG.GELEVERD.value().is_zero() ? std::string() : rt::format("@n-12.2", REG.GELEVERD.value());
    return trimmed(q.substr(std::min(q.find_first_not_of(' '), q.size()))) + " " + trimmed(REG.EENHEID.str());
  });
  // A discount is rounded to a whole number, so 12.4 is shown as "12%" after the price and two
  // blanks; a discount of 0 adds nothing.
  const auto price = shown([] {
    std::string p = REG.PRIJS.value().is_zero() ? std::string() : rt::format("@n12.2", REG.PRIJS.value());
    p = trimmed(p.substr(std::min(p.find_first_not_of(' '), p.size())));
    if (!REG.KORTING.value().is_zero()) p += "  " + rt::format("@n3", REG.KORTING.value().round(0)) + "%";
    return p;
  });
  WindowSpec spec{.caption = "Informatie inkoophistorie"};
  spec.controls = {
      row({prompt("Artikelcode:"), string("?REG:Artikel", bind(REG.ARTIKEL))}),
      row({prompt("Omschrijving:"), string("?REG:Omschrijving", bind(REG.OMSCHRIJVING))}),
      row({prompt("Uitgebreide omschrijving:"), text_box(REG.OMSCHRIJVINGUITGEBREID, 4)}),
      row({prompt("Aantal ontvangen:"), string("?REG:Geleverd", received)}),
      row({prompt("Prijs:"), string("?REG:Prijs", price)}),
      row({prompt("Order:"), string("?IKO:Nummer", bind(IKO.NUMMER), "@n8b")}),
      row({prompt("Orderdatum:"), string("?IKO:Datum", bind(IKO.DATUM), "@d6-b")}),
      row({prompt("Referentie:"), string("?IKO:Referentie", bind(IKO.REFERENTIE))}),
      button("?Sluiten", "Sluiten").tip("Venster sluiten"),
  };
  return spec;
}

// ---- The report ---------------------------------------------------------------------------

constexpr int table_order = 1;

// What one run of the report carries from line to line. The texts are rewritten at each line and
// the columns are bound to them; currency, mixed and total build up over the run.
struct Reading {
  std::string order, quantity, discount, sign;
  std::optional<std::string> currency;  // the one currency of every line so far
  bool mixed = false;
  rt::Decimal total;
};

// Has to run exactly once per line, as it adds to the total, and with REG, IKO and VAL all holding
// that line's data.
void take_line(Reading& r) {
  r.order = shown_number(IKO.NUMMER.value(), IKO.VOLGNUMMER.value());
  r.quantity = Ovlogic::DECIMAALNAARSTRING(REG.GELEVERD.value());
  r.discount = Ovlogic::DECIMAALNAARSTRING(REG.KORTING.value());
  r.sign = trimmed(VAL.MUNT.str());
  const std::string code = trimmed(IKO.VALUTA.str());
  // The first line sets the currency and later ones are compared without regard to case: "EUR"
  // then "eur" is still one currency, "EUR" then "USD" sets mixed, which then stays set.
  if (!r.currency) r.currency = code;
  else if (rt::collate_nocase(*r.currency, code) != 0) r.mixed = true;
  r.total += REG.BEDRAG.value();
}

// Cuts blanks on both sides; a text of blanks alone, for which find_first_not_of gives npos,
// becomes empty.
std::string bare(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : trimmed(text.substr(first));
}

std::string date_text(rt::DateNum d) {
  static const rt::Picture picture = *rt::Picture::parse("@d06-");
  return d == 0 ? std::string() : picture.format_date(d);
}

// Puts the report together without reading a line yet: the hooks set here run later. What they
// need is therefore copied into them or shared through the Reading, and the supplier is read at
// once, because his name goes into a heading text made here.
ovlogic::TableReport report(rt::DateNum from, rt::DateNum to, std::int32_t supplier, const std::string& article,
                            bool extended) {
  using rt::report::mm;
  using ui::bind;
  auto r = std::make_shared<Reading>();
  fetch_supplier(supplier);
  ovlogic::TableReport t;
  t.procedure = "ReportArtikelInkopen";
  t.access = Access::REGEL;
  t.relate = Relate::REGEL;
  t.plural = "historie";
  t.title = "Inkoophistorie";
  t.when_empty = ovlogic::WhenEmpty::Notice;
  t.order = &REG.InkoopKey;
  t.arrange = [from, to, supplier, article](rt::View& view) {
    view.join(*Access::INKOOPORDER, IKO.IDkey, {"INKOOPID"}, true);
    view.join(*Access::VALUTA, VAL.CodeKey, {"VALUTA"}, false, table_order);
    // Reads by supplier through the orders, then by the lines' own key; the order in which lines
    // are printed comes from sort_key below.
    view.order_through(table_order, *Access::INKOOPORDER->def().find_key("RelatieKey"),
                       *Access::REGEL->def().find_key("InkoopKey"), 0);
    view.filter(table_order, "RELATIE", Op::Eq, std::int64_t{supplier});
    // Received lines only, also where the period starts at 0.
    view.filter(0, "MAGAZIJNDATUM", Op::Gt, std::int64_t{0});
    view.filter(0, "MAGAZIJNDATUM", Op::Ge, std::int64_t{from});
    view.filter(0, "MAGAZIJNDATUM", Op::Le, std::int64_t{to});
    // An empty article leaves in all articles of the supplier.
    if (!article.empty()) view.filter(0, "ARTIKEL", Op::Eq, article, true);
  };
  // By the supplier's invoice, then the newest receipt first, across the orders of one invoice
  // (all those not invoiced yet among them): no key holds the order's invoice beside the
  // line's date, so the lines are sorted once read.
  t.sort_key = [] {
    // Moving the invoice up by 2147483648 keeps the number from going negative: invoice 0 becomes
    // 2147483648 and -1 becomes 2147483647, still in front of it. The sum is made in 64 bits,
    // where it cannot overflow.
    const std::int64_t invoice = std::int64_t{IKO.FACTUUR.value()} - std::numeric_limits<std::int32_t>::min();
    // Subtracting turns the order round: date 80001 gives 2147403646 and 80000 gives 2147403647,
    // so the later receipt comes first within its invoice.
    const std::int64_t newest_first = std::numeric_limits<std::int32_t>::max() - REG.MAGAZIJNDATUM.get_int();
    return ovlogic::number_key(invoice) + ovlogic::number_key(newest_first);
  };
  // As the lines are sorted after reading, their order and currency have to stay with them;
  // take_line and the sheet need those of the line at hand, not of the one read last.
  t.kept = {Access::INKOOPORDER, Access::VALUTA};
  t.on_row = [r] { take_line(*r); };
  const std::string period = "Tijdvak: " + date_text(from) + " t/m " + date_text(to);
  const std::string who = "Leverancier: " + std::to_string(supplier) + "  " + trimmed(REL.NAAM.str());
  t.header_lines = {[period] { return period; }, [who] { return who; }};
  const ui::Align right = ui::Align::Right;
  t.columns = {
      {.title = "Inkooporder", .value = bind(r->order), .width = mm(20)},
      {.title = "Leverdatum", .value = bind(REG.MAGAZIJNDATUM), .picture = "@d06-b", .width = mm(19)},
      {.title = "Artikel", .value = bind(REG.ARTIKEL), .width = mm(24)},
      {.title = "Omschrijving", .value = bind(REG.OMSCHRIJVING), .width = mm(52)},
      {.title = "Aantal", .value = bind(r->quantity), .width = mm(14), .align = right},
      {.title = "Prijs", .value = bind(REG.PRIJS), .picture = "@n12.2b", .width = mm(17), .align = right},
      {.title = "", .value = bind(r->discount), .width = mm(9), .align = right},
      {.title = "Bedrag", .value = bind(REG.BEDRAG), .picture = "@n-14.2b", .width = mm(20), .align = right},
      {.title = "", .value = bind(r->sign), .width = mm(7)},
  };
  if (extended)
    t.after_row = {ovlogic::RowBand{.lines = {{{.value = bind(REG.OMSCHRIJVINGUITGEBREID), .column = 3, .span = 5}}},
                                    .when = [] { return !trimmed(REG.OMSCHRIJVINGUITGEBREID.str()).empty(); }}};
  // The total only while every line is in one currency.
  const auto one = [r](std::function<std::string()> f) {
    // The test waits until the text is asked for: mixed is final only once the last line has gone
    // by, long after this declaration.
    return [r, f] { return r->mixed ? std::string() : f(); };
  };
  t.shape = [r, one](rt::report::Report& page) {
    using namespace rt::report;
    // The widths before "Bedrag" add up to 155 mm, the left edge of the amount, and have to follow
    // any change in the columns above. "Totaal:" takes the 26 mm before it (129 to 155), the
    // currency sign the 7 mm from 175. The inset comes off both sides, hence twice off each width.
    const int x = mm(20 + 19 + 24 + 52 + 14 + 17 + 9), inset = 50;
    Band end = band("TOTAAL", 300, {
        text(" ", {0, 0, 10, 0}),
        value(bind(one([] { return std::string("Totaal:"); }), nullptr), "", {x - mm(26) + inset, 80, mm(26) - 2 * inset, 0})
            .right().bold(),
        value(bind(one([r] { return bare(rt::format("@n-14.2", r->total)); }), nullptr), "",
              {x + inset, 80, mm(20) - 2 * inset, 0}).right().bold(),
        value(bind(one([r] { return r->sign; }), nullptr), "", {x + mm(20) + inset, 80, mm(7) - 2 * inset, 0}).bold(),
    });
    // The group's value is the constant "1", so it never changes between lines and the total band
    // comes once, after the last.
    page.groups.push_back(group("ALLES", bind([] { return std::string("1"); }, nullptr), band("", 0, {}), std::move(end)));
  };
  t.sheet = {
      {.title = "Inkooporder", .width = 13, .value = [r] { return r->order; }, .cell_format = "A", .alignment = "L"},
      {.title = "Leverdatum", .width = 12, .value = [] { return std::to_string(static_cast<rt::DateNum>(REG.MAGAZIJNDATUM)); },
       .cell_format = "D", .alignment = "C"},
      {.title = "Artikel", .width = 14, .format = "@", .value = [] { return trimmed(REG.ARTIKEL.str()); },
       .alignment = "L"},
      {.title = "Omschrijving", .width = 35, .value = [] { return trimmed(REG.OMSCHRIJVING.str()); }, .cell_format = "A"},
      {.title = "Aantal", .width = 10, .value = [r] { return bare(r->quantity); }},
      {.title = "Prijs", .width = 10, .format = "#.##0,00", .value = [] { return REG.PRIJS.value().to_string(); },
       .cell_format = "D2b"},
      {.title = "%", .width = 6, .value = [r] { return bare(r->discount); }},
      {.title = "Bedrag", .width = 10, .format = "#.##0,00", .value = [] { return REG.BEDRAG.value().to_string(); },
       .cell_format = "D2b"},
      {.title = " ", .width = 10, .value = [r] { return r->sign; }, .cell_format = "A"},
  };
  t.sheet_totals = {
      {.column = 6, .text = one([] { return std::string("Totaal"); })},
      {.column = 7, .text = one([r] { return r->sign; }), .format = "A"},
      {.column = 8, .formula = [r](std::int32_t row) {
         // The sum runs from H2 to the row above the total: a total in row 12 gives
         // "=SOM(H2:H11)", SOM being the Dutch name of SUM. H is "Bedrag", the eighth column of
         // the sheet, so moving that column means changing the letter. With mixed currencies the
         // cell stays empty.
         return r->mixed ? std::string() : "=SOM(H2:H" + std::to_string(row - 1) + ")";
       }},
  };
  t.sheet_totals_bold = true;
  return t;
}

struct PrintChoices {
  rt::DateNum from = 0, to = 0;
  std::uint8_t extended = 0;
};

}  // namespace history

rt::ui::ListDecl article_purchases(std::string_view supplier, std::string_view article) {
  return analysis::relation_history(history::side(), supplier, article);
}

rt::ui::PrintOptionsDecl article_purchases_options(std::int32_t supplier, std::string_view article) {
  namespace ui = rt::ui;
  auto o = std::make_shared<history::PrintChoices>();
  // The proposed period runs from 1 January of the booking year to the booking date: 15-06-2024
  // gives 01-01-2024 to 15-06-2024.
  const rt::DateNum booking = GLO::BOEKINGSDATUM.load();
  o->from = rt::make_date(rt::year_of(booking), 1, 1);
  o->to = booking;
  // The relation in REL is kept when it is the right one and has a name, which saves a read; this
  // has to come before the caption is made from it.
  if (trimmed(REL.NAAM.str()).empty() || REL.NUMMER.value() != supplier) history::fetch_supplier(supplier);
  ui::PrintOptionsDecl d;
  d.procedure = "PresetArtikelInkopen";
  d.caption = history::caption();
  d.keep_position = true;
  d.options_before = {
      ui::row({ui::prompt("Tijdvak:"), ui::entry("?LOC:Van", ui::bind(o->from), "@d6-").width(13),
               ui::prompt("t/m:"), ui::entry("?LOC:Tot", ui::bind(o->to), "@d6-").width(13)}),
  };
  d.options = {ui::check("?LOC:Uitgebreid", "Uitgebreide omschrijving tonen", ui::bind(o->extended))};
  // The sheet has no column for the extended text, so choosing it clears the tick as well as
  // locking the box; going back to the printer opens the box unticked.
  d.on_output = [o](ui::Window& w, std::string_view output) {
    if (output == ui::output_sheet) o->extended = 0;
    w.enable(w.id_of("?LOC:Uitgebreid"), output != ui::output_sheet);
  };
  d.before_show = [](ui::Window& w) {
    w.set_tooltip(w.id_of("?OK"), "Accepteer bewerking");
  };
  // Runs after this function has returned, so the article, given as a view, is copied; the period
  // and the tick are read from o only then, as the user left them.
  d.report = [o, supplier, code = std::string(trimmed(article))](std::string_view output) {
    ReportArtikelInkopen(o->from, o->to, supplier, code, o->extended, output);
  };
  return d;
}

}  // namespace ovtrade::purchasing

void BrowseArtikelInkopen(std::string_view supplier, std::string_view article) {
  // Held in a local, so the tables stay open until the list has closed.
  const rt::OpenGuard tables({Access::INKOOPORDER, Access::RELATIE, Access::ARTIKEL, Access::VALUTA});
  if (!tables) return;
  ovlogic::run_list(ovtrade::purchasing::article_purchases(supplier, article), Ovtrade::settings());
}

void InfoArtikelInkopen() {
  ovlogic::run_window({Relate::INKOOPORDER}, Ovtrade::settings(), [](const rt::ui::Call&) {
    // Works on the line REG holds. When its order is not found IKO is cleared, or the window would
    // show the number, date and reference of an order read earlier.
    IKO.ID = REG.INKOOPID.value();
    if (Access::INKOOPORDER->try_fetch(IKO.IDkey) != rt::data::Status::Ok) IKO.clear();
    rt::ui::Window w(ovtrade::purchasing::history::info_spec());
    w.set_read_only(w.id_of("?REG:OMSCHRIJVINGUITGEBREID"));
    rt::ui::WindowManager m(w, "InfoArtikelInkopen");
    m.set_close_control(w.id_of("?Sluiten"), rt::ui::Response::Completed);
    return m.run();
  });
}

void PresetArtikelInkopen(std::int32_t supplier, std::string_view article) {
  ovlogic::run_print_options(ovtrade::purchasing::article_purchases_options(supplier, article), Ovtrade::settings());
}

void ReportArtikelInkopen(rt::DateNum from, rt::DateNum to, std::int32_t supplier, std::string_view article,
                          std::uint8_t extended, std::string_view output) {
  // Applies the rule of the options window to direct callers too: no extended text in a
  // spreadsheet. Any other output is passed on as "P".
  const bool sheet = output == rt::ui::output_sheet;
  ovlogic::run_report(
      ovtrade::purchasing::history::report(from, to, supplier, ovtrade::purchasing::trimmed(article), extended != 0 && !sheet),
      sheet ? output : std::string_view("P"), Ovtrade::settings());
}
