/*
 * Builds two browse lists over one article's lines, sales and received purchases, and a printed or
 * sheet report of the sales. A Browse function opens the tables, lets a side function describe
 * what differs, and passes the declaration article_history makes of it to the list runner. From
 * the sales list, the print action leads to the options window, which calls the report with the
 * chosen period and the article. Row callbacks read the global record buffers (REG, VKF, IKO) and
 * leave text in a shared state object that columns are bound to, so the callbacks' shared pointers
 * must keep that object alive after the builder returns.
 */
#include "ovtrade/analysis/history_article.h"

#include <memory>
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
#include "ovlogic/documents.h"
#include "ovlogic/table_report.h"
#include "ovlogic/windows.h"
#include "ovtrade/analysis/history_sales.h"
#include "ovtrade/ovtrade.h"
#include "ovtrade/purchasing/purchase_order.h"
#include "runtime/core/date.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/table.h"
#include "runtime/data/view.h"
#include "runtime/report/page.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/window.h"

namespace ovtrade::analysis {

namespace {

namespace ui = rt::ui;
using rt::Filter;
using FOp = rt::Filter::Op;
using Op = rt::data::Condition::Op;

std::string trimmed_article(std::string_view text) { return rt::rtrimmed(text); }

// Strips both ends, for numbers that a picture pads on the left: "   5" becomes "5". Text of
// blanks alone has no first character to start from and gives an empty string.
std::string bare_article(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : trimmed_article(text.substr(first));
}

// The picture is parsed at the first call and kept for later ones. Date 0 counts as no date and
// gives empty text.
std::string article_date_text(rt::DateNum d) {
  static const rt::Picture picture = *rt::Picture::parse("@d06-");
  return d == 0 ? std::string() : picture.format_date(d);
}

// ---- The report ---------------------------------------------------------------------------

struct ArticleReading {
  std::string quantity, discount, sign;
  rt::Decimal total_quantity;
  rt::Decimal total_value;  // in the administration currency
};

// A line's amount in the administration currency, a rate of 0 taken as 1.
rt::Decimal in_base(const rt::Decimal& amount, const rt::Decimal& rate) {
  if (rate.is_zero()) return amount;
  // Rounding happens per line, so the report's total is a sum of rounded amounts: two lines of
  // 0.33 at a rate of 1.05 count as 0.35 + 0.35 = 0.70, where rounding the sum would give 0.69.
  return (amount * rate).round(2);
}

// Runs once per report row and reads the row from the record buffers. The three texts are
// overwritten, while the totals accumulate, so a second call for the same row would count it
// twice. The quantity is added as delivered; the amount is converted first, because rows can be in
// different currencies.
void take_article_line(ArticleReading& r) {
  r.quantity = Ovlogic::DECIMAALNAARSTRING(REG.GELEVERD.value());
  // The discount is shown as a whole percentage, and a zero one as an empty cell.
  r.discount = REG.KORTING.value().is_zero() ? std::string() : bare_article(rt::format("@n2", REG.KORTING.value().round(0)));
  r.sign = trimmed_article(VAL.MUNT.str());
  r.total_quantity += REG.GELEVERD.value();
  r.total_value += in_base(REG.BEDRAG.value(), VKF.KOERS.value());
}

// Position of the invoice in the report's view: the lines themselves are 0 and the invoice is the
// first join. The later joins, the sort and the date filters refer to it by this number, so the
// invoice join has to stay first.
constexpr int article_invoice_table = 1;

// The sort is declared on the first call and its name kept in the static; later calls just look
// the name up. The minus sign makes it descending.
const rt::KeyDef& invoice_number_order() {
  static const std::string name = rt::declared_sort<VERKOOPFACTUUR>({"-NUMMER"});
  return *Access::VERKOOPFACTUUR->def().find_key(name);
}

// Starts with VERKOOPFACTUUR, the field that ties a line to its invoice, so the lines of one
// invoice stay together. Within an invoice the packing slips run downwards and the lines of a slip
// upwards.
const rt::KeyDef& invoice_lines_order() {
  static const std::string name = rt::declared_sort<REGEL>({"VERKOOPFACTUUR", "-VERKOOPPAKBON", "VERKOOPPAKBONREGEL"});
  return *Access::REGEL->def().find_key(name);
}

ovlogic::TableReport article_sales_report(rt::DateNum from, rt::DateNum to, const std::string& article) {
  using rt::report::mm;
  using ui::bind;
  // Made fresh for this report, so the totals start at zero. It is shared because the columns, the
  // total band and the sheet read it long after this function has returned.
  auto r = std::make_shared<ArticleReading>();
  std::string description;
  {
    // The description merely dresses the header. If the table does not open or the code is not
    // found, it stays empty and the report still runs; the guard's scope ends before the report
    // itself is set up.
    const rt::OpenGuard open(*Access::ARTIKEL, rt::OpenGuard::Options{.report = false, .keep_position = true});
    ART.clear();
    ART.CODE = article;
    if (open && Access::ARTIKEL->try_fetch(ART.CodeKey) == rt::data::Status::Ok)
      description = trimmed_article(ART.OMSCHRIJVING.str());
  }
  ovlogic::TableReport t;
  t.procedure = "ReportArtikelHistorieVerkopen";
  t.access = Access::REGEL;
  t.relate = Relate::REGEL;
  t.plural = "historie";
  t.title = "Verkoophistorie";
  t.when_empty = ovlogic::WhenEmpty::Notice;
  t.order = &REG.ArtikelKey;
  // The article's lines, highest invoice number first.
  t.arrange = [from, to, article](rt::View& view) {
    view.join(*Access::VERKOOPFACTUUR, VKF.IDkey, {"VERKOOPFACTUUR"}, true);
    // Customer, area and currency are found through fields of the invoice, not of the line, hence
    // the invoice's position as last argument.
    view.join(*Access::RELATIE, REL.NummerKey, {"RELATIE"}, false, article_invoice_table);
    view.join(*Access::RAYON, RAY.CodeKey, {"RAYON"}, false, article_invoice_table);
    view.join(*Access::VALUTA, VAL.CodeKey, {"VALUTA"}, false, article_invoice_table);
    view.order_through(article_invoice_table, invoice_number_order(), invoice_lines_order(), 0);
    view.filter(0, "ARTIKEL", Op::Eq, article, true);
    // Both bounds are inclusive and test the invoice's date, so an invoice dated on the first or
    // last day of the period counts.
    view.filter(article_invoice_table, "DATUM", Op::Ge, std::int64_t{from});
    view.filter(article_invoice_table, "DATUM", Op::Le, std::int64_t{to});
  };
  // The row output reads all four buffers. Two are easy to overlook: VAL gives the currency sign
  // through take_article_line, and RAY is used by the sheet alone.
  t.kept = {Access::VERKOOPFACTUUR, Access::RELATIE, Access::RAYON, Access::VALUTA};
  t.on_row = [r] { take_article_line(*r); };
  const std::string period = "Tijdvak: " + article_date_text(from) + " t/m " + article_date_text(to);
  const std::string which = "Artikel: " + article + "  " + description;
  t.header_lines = {[period] { return period; }, [which] { return which; }};
  const ui::Align right = ui::Align::Right;
  // The widths add up to 171 mm. The total band below repeats them as plain numbers, so a changed
  // width has to be changed there too.
  t.columns = {
      {.title = "Klant", .value = bind(VKF.RELATIE), .picture = "@n_8b", .width = mm(15), .align = right},
      {.title = "", .value = bind(REL.NAAM), .width = mm(50)},
      {.title = "Factuur", .value = bind(VKF.NUMMER), .picture = "@n_10b", .width = mm(17), .align = right},
      {.title = "Datum", .value = bind(VKF.DATUM), .picture = "@d06-b", .width = mm(19)},
      {.title = "Aantal", .value = bind(r->quantity), .width = mm(16), .align = right},
      {.title = "Prijs", .value = bind(REG.PRIJS), .picture = "@n10`2b", .width = mm(17), .align = right},
      {.title = "%", .value = bind(REG.KORTING), .picture = "@n3b", .width = mm(9), .align = right},
      {.title = "Bedrag", .value = bind(REG.BEDRAG), .picture = "@n-13`2b", .width = mm(21), .align = right},
      {.title = "", .value = bind(r->sign), .width = mm(7)},
  };
  t.shape = [r](rt::report::Report& page) {
    using namespace rt::report;
    // Left edges derived from the column widths: 15 + 50 + 17 + 19 puts Aantal at 101 mm, and 16 +
    // 17 + 9 more puts Bedrag at 143 mm. The inset is taken off both sides of a cell, hence the 2
    // * inset in the widths.
    const int quantity_x = mm(15 + 50 + 17 + 19), value_x = mm(15 + 50 + 17 + 19 + 16 + 17 + 9), inset = 50;
    const int width = mm(15 + 50 + 17 + 19 + 16 + 17 + 9 + 21 + 7);
    // The totals are bound as functions, so they are read when the band is printed, after the rows
    // have been added up; a value copied here would still be zero. The amount starts 4 mm left of
    // its column to give a long total 25 mm instead of 21.
    Band end = band("TOTAAL", 300, {
        line(0, 20, width, 20),
        value(bind([] { return std::string("Totaal:"); }, nullptr), "", {quantity_x - mm(26) + inset, 80, mm(26) - 2 * inset, 0})
            .right().bold(),
        value(bind([r] { return Ovlogic::DECIMAALNAARSTRING(r->total_quantity); }, nullptr), "",
              {quantity_x + inset, 80, mm(16) - 2 * inset, 0}).right().bold(),
        value(bind([r] { return bare_article(rt::format("@n-15`2", r->total_value)); }, nullptr), "",
              {value_x - mm(4) + inset, 80, mm(25) - 2 * inset, 0}).right().bold(),
        value(bind([] { return trimmed_article(GLO::ADMINMUNT.get()); }, nullptr), "",
              {value_x + mm(21) + inset, 80, mm(7) - 2 * inset, 0}).bold(),
        line(0, 290, width, 290),
    });
    // The group's key is the constant "1", so it does not change between rows: the whole report is
    // one group and its closing band comes once, as the grand total.
    page.groups.push_back(group("ALLES", bind([] { return std::string("1"); }, nullptr), band("", 0, {}), std::move(end)));
  };
  // The sheet gets plain values instead of the print pictures: numbers as unformatted text and the
  // date as its day number, with the cell format left to present them. The order of these entries
  // fixes the column numbers used in the totals.
  t.sheet = {
      {.title = "Klant", .width = 10, .value = [] { return std::to_string(VKF.RELATIE.value()); }},
      {.title = "Naam", .width = 28, .value = [] { return trimmed_article(REL.NAAM.str()); }, .cell_format = "A"},
      {.title = "Factuur", .width = 10, .value = [] { return std::to_string(VKF.NUMMER.value()); }},
      {.title = "Datum", .width = 10, .value = [] { return std::to_string(static_cast<rt::DateNum>(VKF.DATUM)); },
       .cell_format = "D"},
      {.title = "Rayon/verkoper", .width = 20, .format = "@", .value = [] { return trimmed_article(RAY.NAAM.str()); }},
      {.title = "Aantal", .width = 10, .value = [] { return REG.GELEVERD.value().to_string(); }},
      {.title = "Prijs", .width = 10, .format = "#.##0,00", .value = [] { return REG.PRIJS.value().to_string(); },
       .cell_format = "D2b"},
      {.title = "%", .width = 6, .value = [r] { return r->discount; }, .cell_format = "A"},
      {.title = "Bedrag", .width = 10, .format = "#.##0,00", .value = [] { return REG.BEDRAG.value().to_string(); },
       .cell_format = "D2b"},
      {.title = " ", .width = 10, .value = [r] { return r->sign; }, .cell_format = "A"},
  };
  // Columns count from 1: 5 is Rayon/verkoper, which carries the label, 6 is Aantal, 9 is Bedrag
  // and 10 the currency sign. The total is in the administration currency, so column 10 shows that
  // sign and not a row's.
  t.sheet_totals = {
      {.column = 5, .text = [] { return std::string("Totaal"); }},
      {.column = 6, .text = [r] { return r->total_quantity.to_string(); }},
      {.column = 9, .text = [r] { return r->total_value.to_string(); }, .format = "D2b"},
      {.column = 10, .text = [] { return trimmed_article(GLO::ADMINMUNT.get()); }, .format = "A"},
  };
  return t;
}

// The period as entered. The window's fields write into it and the report callback reads it, so
// both hold the same shared object.
struct ArticlePrintChoices {
  rt::DateNum from = 0, to = 0;
};

}  // namespace

// Turns a side into a complete list declaration. What the callbacks need from `side` is copied
// into them, because it is a reference that need not outlive this call.
rt::ui::ListDecl article_history(const ArticleHistorySide& side, std::string_view article) {
  auto state = std::make_shared<ArticleHistoryState>();
  state->article = trimmed_article(article);
  ArticleHistoryState& s = *state;
  ui::ListDecl b = article_lines_list(state, {.procedure = side.procedure, .caption = side.caption, .lookup_on_f9 = true});
  b.rows_shown = 14;
  const ui::Align right = ui::Align::Right;
  b.columns = {
      {.header = side.relation_header, .field = side.relation_field, .width = 40, .picture = "@n_8b", .align = right,
       .header_align = right, .sortable = true},
      {.header = "Naam", .field = &REL.NAAM, .width = 150, .picture = "@s40", .sortable = true},
      {.header = "Aantal", .value = ui::bind(s.quantity), .width = 44, .picture = "@s11", .align = right,
       .header_align = right, .sort_by = {&REG.GELEVERD}},
      {.header = "", .field = &REG.EENHEID, .width = 18, .picture = "@s3"},
      {.header = "Prijs", .field = &REG.PRIJS, .width = 44, .picture = "@n10`2b", .align = right, .header_align = right,
       .sortable = true},
      {.header = "Korting", .value = ui::bind(s.discount), .width = 36, .picture = "@s11", .align = right,
       .header_align = right},
      {.header = "Totaal", .field = &REG.BEDRAG, .width = 54, .picture = "@n-13`2b", .align = right,
       .header_align = right, .sortable = true},
  };
  // The side binds its computed cells to this same state object, the one on_row fills. The vector
  // is a temporary of the loop, so its columns can be moved out.
  for (ui::ColumnDecl& c : side.document_columns(s)) b.columns.push_back(std::move(c));
  b.joins = {side.document, side.relation};
  // The lines that carry exactly the code shown, also where it is blank or no article's.
  b.conditions = Filter::all(
      {Filter::where(REG.ARTIKEL, FOp::Eq, [state] { return Filter::Value(state->article); }, true), side.selection});
  // The common cells are filled first, then the side's own; a side without on_row leaves the
  // function empty, which has to be tested before the call.
  b.on_row = [state, row = side.on_row] {
    state->quantity = Ovlogic::DECIMAALNAARSTRING(REG.GELEVERD.value());
    state->discount = Ovlogic::DECIMAALNAARSTRING(REG.KORTING.value(), "%");
    if (row) row(*state);
  };
  b.close_text = "Sluiten";
  b.tips = {.view = "Toon de gegevens van de regel"};
  if (side.info) {
    // The request is ignored: whatever was asked for the line, its details are shown and the call
    // counts as completed.
    b.form_call = [info = side.info](ui::Request, ui::ListHandle&) {
      info();
      return ui::Response::Completed;
    };
  } else {
    // Nothing to open on a line: no button, and a double click does nothing.
    b.view_button = false;
    b.form_call = [](ui::Request, ui::ListHandle&) { return ui::Response::Cancelled; };
  }
  // The lines are only shown: nothing to change.
  b.before_show = [](ui::Window& w) { w.hide(w.id_of("?Wijzigen")); };
  // The article is read from the state at the click, not when the list is built.
  if (side.print)
    b.actions = {
        {.name = "?Button:Afdrukken", .text = "Afdrukken", .icon = "Icons\\print.ico",
         .tooltip = "Verkoophistorie afdrukken of exporteren",
         .action = [state, print = side.print] { print(state->article); }, .menu_text = "Afdrukken"},
    };
  return b;
}

// Has no on_row, since its document columns are plain invoice fields. Setting info and print is
// what gives this list its view button and print action.
ArticleHistorySide article_sales_side() {
  ArticleHistorySide h;
  h.procedure = "BrowseArtikelHistorieVerkopen";
  h.caption = "Verkoophistorie";
  h.document = {.table = Access::VERKOOPFACTUUR, .key = &VKF.IDkey, .fields = {"VERKOOPFACTUUR"}};
  h.relation = {.table = Access::RELATIE, .key = &REL.NummerKey, .fields = {"RELATIE"}, .left = 1};
  h.relation_header = "Klant";
  h.relation_field = &VKF.RELATIE;
  // Lines of a provisional invoice, or of none, have no number.
  h.selection = Filter::where(VKF.NUMMER, FOp::Ne, std::int64_t{0});
  h.document_columns = [](ArticleHistoryState&) {
    return std::vector<ui::ColumnDecl>{
        {.header = "", .field = &VKF.MUNT, .width = 10, .picture = "@s1", .align = ui::Align::Center},
        {.header = "Datum", .field = &VKF.DATUM, .width = 46, .picture = "@d6-b", .align = ui::Align::Right,
         .sortable = true},
        {.header = "Factuur", .field = &VKF.NUMMER, .width = 40, .picture = "@n_8b", .sortable = true},
    };
  };
  h.info = [] { InfoArtikelVerkopen(); };
  h.print = [](const std::string& article) { PresetArtikelHistorieVerkopen(article); };
  return h;
}

// Leaves info and print unset, so article_history drops the view button and adds no print action.
ArticleHistorySide article_purchases_side() {
  ArticleHistorySide h;
  h.procedure = "BrowseArtikelHistorieInkopen";
  h.caption = "Inkoophistorie";
  h.document = {.table = Access::INKOOPORDER, .key = &IKO.IDkey, .fields = {"INKOOPID"}};
  h.relation = {.table = Access::RELATIE, .key = &REL.NummerKey, .fields = {"RELATIE"}, .left = 1};
  h.relation_header = "Leverancier";
  h.relation_field = &IKO.RELATIE;
  // Purchase lines that were received into stock.
  h.selection = Filter::all({Filter::where(REG.INKOOPID, FOp::Ne, std::int64_t{0}),
                             Filter::where(REG.MAGAZIJNDATUM, FOp::Ne, std::int64_t{0})});
  h.document_columns = [](ArticleHistoryState& s) {
    const ui::Align right = ui::Align::Right;
    // The order number shown is composed text that exists in the state alone, so sorting on that
    // column goes by the stored IKO.NUMMER.
    return std::vector<ui::ColumnDecl>{
        {.header = "Datum", .field = &REG.MAGAZIJNDATUM, .width = 46, .picture = "@d6-b", .align = right,
         .sortable = true},
        {.header = "Inkooporder", .value = ui::bind(s.document), .width = 50, .picture = "@s12", .align = right,
         .header_align = right, .sort_by = {&IKO.NUMMER}},
    };
  };
  h.on_row = [](ArticleHistoryState& s) {
    // Without an order there is nothing to number, and the cell stays empty instead of keeping the
    // previous row's text.
    s.document = IKO.ID.value() == 0 ? std::string() : purchasing::shown_number(IKO.NUMMER.value(), IKO.VOLGNUMMER.value());
  };
  return h;
}

rt::ui::PrintOptionsDecl article_sales_options(std::string_view article) {
  auto o = std::make_shared<ArticlePrintChoices>();
  // The period proposed runs from 1 January of the booking year up to the booking date: with a
  // booking date of 17 May, 1 January to 17 May of that year.
  const rt::DateNum booking = GLO::BOEKINGSDATUM.load();
  o->from = rt::make_date(rt::year_of(booking), 1, 1);
  o->to = booking;
  // The article the calling window shows stands in the buffer.
  std::string shown = trimmed_article(ART.CODE.str());
  if (shown.empty()) shown = trimmed_article(article);
  ui::PrintOptionsDecl d;
  d.procedure = "PresetArtikelHistorieVerkopen";
  d.caption = "Verkoophistorie | " + shown;
  d.keep_position = true;
  d.options_before = {
      ui::row({ui::prompt("Tijdvak:"), ui::entry("?LOC:van", ui::bind(o->from), "@d6-").width(13), ui::prompt("t/m:"),
               ui::entry("?LOC:tot", ui::bind(o->to), "@d6-").width(13)}),
  };
  // Reads the dates when the report is started, so it gets them as the user left them. The article
  // is the one passed in; `shown` serves the caption.
  d.report = [o, code = trimmed_article(article)](std::string_view output) {
    ReportArtikelHistorieVerkopen(o->from, o->to, code, output);
  };
  return d;
}

}  // namespace ovtrade::analysis

// The guard lives until the list is closed, keeping the tables open for it. If they cannot be
// opened, no list appears.
void BrowseArtikelHistorieVerkopen(std::string_view article) {
  const rt::OpenGuard tables({Access::VERKOOPFACTUUR, Access::RELATIE, Access::ARTIKEL});
  if (!tables) return;
  ovlogic::run_list(ovtrade::analysis::article_history(ovtrade::analysis::article_sales_side(), article),
                    Ovtrade::settings());
}

void BrowseArtikelHistorieInkopen(std::string_view article) {
  const rt::OpenGuard tables({Access::INKOOPORDER, Access::RELATIE, Access::ARTIKEL});
  if (!tables) return;
  ovlogic::run_list(ovtrade::analysis::article_history(ovtrade::analysis::article_purchases_side(), article),
                    Ovtrade::settings());
}

void PresetArtikelHistorieVerkopen(std::string_view article) {
  ovlogic::run_print_options(ovtrade::analysis::article_sales_options(article), Ovtrade::settings());
}

// Output other than the sheet code is replaced by "P" before the report runs.
void ReportArtikelHistorieVerkopen(rt::DateNum from, rt::DateNum to, std::string_view article, std::string_view output) {
  const bool sheet = output == rt::ui::output_sheet;
  ovlogic::run_report(ovtrade::analysis::article_sales_report(from, to, rt::rtrimmed(article)),
                      sheet ? output : std::string_view("P"), Ovtrade::settings());
}
