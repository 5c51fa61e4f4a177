/*
 * Gives the line history its customer side and adds a details window, a print window and a report
 * on paper or as a sheet. The list passes the customer, article and group to the print window,
 * which adds a period and hands all of it to the report; the report sets up its own joins and
 * filters instead of using the list's. Cells and windows read the global table buffers, so the
 * right records must be fetched before anything is shown. State that hooks need after a function
 * has returned is held in shared pointers that they capture.
 */
#include "ovtrade/analysis/history_sales.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/documents.h"
#include "ovlogic/lookups.h"
#include "ovlogic/table_report.h"
#include "ovlogic/windows.h"
#include "ovtrade/analysis/history_lines.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/date.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/filter.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/table.h"
#include "runtime/data/view.h"
#include "runtime/report/page.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/list.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"
#include "runtime/ui/window_manager.h"

namespace ovtrade::analysis {

namespace {

namespace ui = rt::ui;
using rt::Filter;
using FOp = rt::Filter::Op;
using Op = rt::data::Condition::Op;

// Takes off trailing blanks only; a text that may also start with blanks goes through bare_sales.
std::string trimmed_sales(std::string_view text) { return rt::rtrimmed(text); }

// What leaves a text's leading blanks off (a picture's right-aligned figure).
std::string bare_sales(const std::string& text) {
  // A text of blanks alone has no first character to start from; it gives an empty text, where
  // substr with npos would throw.
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : trimmed_sales(text.substr(first));
}

// Day 0 stands for no date and gives an empty text. The picture is parsed once, on the first call,
// and reused after that.
std::string sales_date_text(rt::DateNum d) {
  static const rt::Picture picture = *rt::Picture::parse("@d06-");
  return d == 0 ? std::string() : picture.format_date(d);
}

// The invoices of every customer in their number order, newest first; within an invoice its
// lines in their own order.
const rt::KeyDef& customer_invoice_order() {
  // The sort must be declared before the lookup, because find_key searches the table's definition
  // for the name the declaration returns. Being static, it is declared on the first call only.
  static const std::string name = rt::declared_sort<VERKOOPFACTUUR>({"RELATIE", "-NUMMER"});
  return *Access::VERKOOPFACTUUR->def().find_key(name);
}
[[maybe_unused]] const std::string newest_first_sort = rt::declared_sort<VERKOOPFACTUUR>({"-NUMMER"});

// The year filter's first and last day.
rt::DateNum year_start(std::int16_t year) { return rt::make_date(year, 1, 1); }
// Both days belong to the year, as sales_selection compares with Ge and Le: 2024 runs from 1
// January up to and including 31 December 2024.
rt::DateNum year_end(std::int16_t year) { return rt::make_date(year, 12, 31); }

// The controls are bound to the fields of the state that sales_selection reads, and each refills
// the list after a change, so a new group or year shows at once.
std::vector<ui::ListControl> sales_all_controls(const std::shared_ptr<HistoryState>& state) {
  HistoryState& s = *state;
  using After = ui::ListControl::After;
  // The lowest and highest year are read once, when the controls are built. Whether the year can
  // be edited is a function instead, so it can follow the check box while the list is open.
  return {
      {.kind = ui::ListControl::Kind::DropList, .name = "?LOC:Groep", .text = "Groep:", .value = ui::bind(s.group),
       .after = After::Refill, .choice_text = &GRP.NAAM, .choice_value = &GRP.NUMMER,
       .choice_filter = [](rt::View& v) { v.filter(Filter::where(GRP.SOORT, FOp::Eq, "A")); }, .width = 120},
      {.kind = ui::ListControl::Kind::Check, .name = "?LOC:FILTERJAAR", .text = "Jaar:", .value = ui::bind(s.year_filter),
       .tooltip = "Alleen de facturen van het jaar", .same_row = true, .after = After::Refill},
      {.kind = ui::ListControl::Kind::Spin, .name = "?LOC:Jaar", .value = ui::bind(s.year), .picture = "@n4",
       .same_row = true, .after = After::Refill, .enabled = [state] { return state->year_filter != 0; }, .width = 36,
       .low = Ovlogic::GETBOEKJAARLAAG(), .high = Ovlogic::GETBOEKJAARHOOG()},
  };
}

// Values and conditions are functions over the shared state, so they follow the controls without a
// new filter being built. In article mode only the customer, the article and a non-zero invoice
// number count. In all-lines mode with the year filter on 2024 and group 5, the article is ignored
// and the lines are those of group 5 dated in 2024, unnumbered invoices included.
Filter sales_selection(const std::shared_ptr<HistoryState>& s) {
  // The two modes exclude each other. The group and year set on the all-lines tab stay in the
  // state but have no effect in article mode.
  const auto article_mode = [s] { return s->all == 0; };
  const auto all_mode = [s] { return s->all != 0; };
  return Filter::all({
      Filter::where(VKF.RELATIE, FOp::Eq, [s] { return Filter::Value(std::int64_t{s->relation}); }),
      Filter::where(REG.ARTIKEL, FOp::Eq, [s] { return Filter::Value(s->article); }, true).only_if(article_mode),
      // A provisional invoice has no number: out, but where the year filter asks for its date.
      Filter::where(VKF.NUMMER, FOp::Ne, std::int64_t{0}).only_if([s] { return s->all == 0 || s->year_filter == 0; }),
      Filter::where(VKF.DATUM, FOp::Ge, [s] { return Filter::Value(std::int64_t{year_start(s->year)}); })
          .only_if([s] { return s->all != 0 && s->year_filter != 0; }),
      Filter::where(VKF.DATUM, FOp::Le, [s] { return Filter::Value(std::int64_t{year_end(s->year)}); })
          .only_if([s] { return s->all != 0 && s->year_filter != 0; }),
      // A line whose article is gone has no group.
      Filter::where(ART.GROEP, FOp::Eq, [s] { return Filter::Value(std::int64_t{s->group}); })
          .only_if([s, all_mode] { return all_mode() && s->group != 0; }),
  });
}

// ---- The line's details -------------------------------------------------------------------

ui::WindowSpec sales_info_spec() {
  using namespace rt::ui;
  // Turns a function into the value of a window string, for texts computed from the buffers
  // instead of taken from one field.
  const auto shown = [](std::function<std::string()> f) { return rt::ui::bind(std::move(f), nullptr); };
  const auto delivered = shown([] {
    // The unit is added only to a quantity that has text, so it never stands there alone.
    const std::string q = Ovlogic::DECIMAALNAARSTRING(REG.GELEVERD.value());
    return q.empty() ? q : q + " " + trimmed_sales(REG.EENHEID.str());
  });
  const auto price = shown([] {
    // Price and discount are tested apart: a zero price still leaves room for the discount, and
    // with both at zero the field is empty.
    std::string p = REG.PRIJS.value().is_zero() ? std::string() : bare_sales(rt::format("@n12.2", REG.PRIJS.value()));
    if (!REG.KORTING.value().is_zero()) p += "  " + Ovlogic::DECIMAALNAARSTRING(REG.KORTING.value(), "%");
    return p;
  });
  // A document's number as it reads beside its prompt, nothing where there is none.
  const auto number = [shown](const rt::Long& field) {
    // The lambda refers to the field itself and not to a copy, so the argument must outlive the
    // window. The table buffers passed below do; a local variable would not.
    return shown([&field] { return field.value() == 0 ? std::string() : std::to_string(field.value()); });
  };
  WindowSpec spec{.caption = "Informatie verkoophistorie"};
  // Besides the line in REG this reads VKO, VKP and VKF, which InfoArtikelVerkopen fills before it
  // builds the window. A document it could not find is cleared there, so its number reads empty
  // here.
  spec.controls = {
      sheet("?CurrentTab", {tab("Algemeen",
          {
              row({prompt("Artikelcode:"), string("?REG:Artikel", bind(REG.ARTIKEL))}),
              row({prompt("Omschrijving:"), string("?REG:Omschrijving", bind(REG.OMSCHRIJVING))}),
              row({prompt("Uitgebreide omschrijving:"), text_box(REG.OMSCHRIJVINGUITGEBREID, 4)}),
              row({prompt("Aantal geleverd:"), string("?REG:Geleverd", delivered)}),
              row({prompt("Prijs:"), string("?REG:Prijs", price)}),
              row({prompt("Order:"), string("?VKO:Nummer", number(VKO.NUMMER)), prompt("Orderdatum:"),
                   string("?VKO:Datum", bind(VKO.DATUM), "@d6-b")}),
              row({prompt("Referentie:"), string("?VKO:Referentie", bind(VKO.REFERENTIE))}),
              row({prompt("Pakbon:"), string("?VKP:Nummer", number(VKP.NUMMER)), prompt("Datum:"),
                   string("?VKP:Datum", bind(VKP.DATUM), "@d6-b")}),
              row({prompt("Factuur:"), string("?VKF:Nummer", number(VKF.NUMMER)), prompt("Datum:"),
                   string("?VKF:Datum", bind(VKF.DATUM), "@d6-b")}),
              row({prompt("Referentie:"), string("?VKF:Referentie", bind(VKF.REFERENTIE))}),
          })}),
      button("?Sluiten", "Sluiten").tip("Venster sluiten"),
  };
  return spec;
}

// ---- The report ---------------------------------------------------------------------------

struct SalesReading {
  // Texts of the line being output. The columns are bound to these members, so the object has to
  // stay in place for the whole run.
  std::string quantity, discount, sign;
  std::optional<std::string> currency;  // the one currency of every line so far
  // Once set it stays set, since a sum over different currencies means nothing; every total text
  // is then left empty.
  bool mixed = false;
  // Keeps adding up even when currencies are mixed; the tests on `mixed` decide whether it is
  // shown.
  rt::Decimal total;
};

// Runs for each line of the report and reads the joined buffers, so REG, VKF and VAL must all hold
// that line's records. It also carries the running total, so running it twice for a line would
// count the amount twice.
void take_sales_line(SalesReading& r) {
  r.quantity = Ovlogic::DECIMAALNAARSTRING(REG.GELEVERD.value());
  // Zero is tested before rounding: no discount gives an empty text, while 0.4 percent rounds to 0
  // and is shown as "0".
  r.discount = REG.KORTING.value().is_zero() ? std::string() : bare_sales(rt::format("@n3", REG.KORTING.value().round(0)));
  r.sign = trimmed_sales(VAL.MUNT.str());
  const std::string code = trimmed_sales(VKF.VALUTA.str());
  // The first line sets the currency and later ones are compared with it without regard to case:
  // EUR, eur, USD becomes mixed at the third line. The optional tells "no line yet" from a blank
  // code, which counts as a currency of its own.
  if (!r.currency) r.currency = code;
  else if (rt::collate_nocase(*r.currency, code) != 0) r.mixed = true;
  r.total += REG.BEDRAG.value();
}

// Places of the joined tables in the view, in the order in which `arrange` joins them, with REGEL
// itself at 0. Adding or moving a join there means renumbering these, or the filters land on
// another table.
constexpr int invoice_table = 1, currency_table = 2, article_table = 3;

// Describes the report without running it. `arrange` selects and orders the lines, `on_row` turns
// each into texts, and the columns or sheet cells show them, with the totals following from what
// was gathered. `article` must come without trailing blanks, since an empty text is what switches
// its filter off.
ovlogic::TableReport sales_report(rt::DateNum from, rt::DateNum to, std::int32_t relation, const std::string& article,
                                  std::int16_t article_group, bool extended) {
  using rt::report::mm;
  using ui::bind;
  // One reading for each report, because the total and the currency check start from nothing. The
  // captured pointers keep it alive after this function returns.
  auto r = std::make_shared<SalesReading>();
  // The buffer is used as it is when it already holds this customer with a name; otherwise the
  // customer is read again.
  if (REL.NUMMER.value() != relation || trimmed_sales(REL.NAAM.str()).empty()) fetch_relation(relation);
  // Stays empty when the group table cannot be opened or the group is not found; the report goes
  // on and still filters on the number.
  std::string group_name;
  if (article_group != 0) {
    const rt::OpenGuard open(*Access::GROEP, rt::OpenGuard::Options{.report = false});
    GRP.clear();
    GRP.NUMMER = article_group;
    if (open && Access::GROEP->try_fetch(GRP.NummerKey) == rt::data::Status::Ok) group_name = trimmed_sales(GRP.NAAM.str());
  }
  ovlogic::TableReport t;
  t.procedure = "ReportArtikelVerkopen";
  t.access = Access::REGEL;
  t.relate = Relate::REGEL;
  t.plural = "historie";
  t.title = "Verkoophistorie";
  t.when_empty = ovlogic::WhenEmpty::Notice;
  t.order = &REG.FactuurKey;
  // The article wins over the group; provisional invoices count by their date as well.
  t.arrange = [from, to, relation, article, article_group](rt::View& view) {
    // The invoice is an inner join, since customer, period and order all depend on it. Currency
    // and article are not, so a line whose currency or article record is missing is still
    // reported. The currency hangs on the invoice and not on the line.
    view.join(*Access::VERKOOPFACTUUR, VKF.IDkey, {"VERKOOPFACTUUR"}, true);
    view.join(*Access::VALUTA, VAL.CodeKey, {"VALUTA"}, false, invoice_table);
    view.join(*Access::ARTIKEL, ART.CodeKey, {"ARTIKEL"}, false);
    view.order_through(invoice_table, customer_invoice_order(), *Access::REGEL->def().find_key("FactuurKey"), 0);
    view.filter(invoice_table, "RELATIE", Op::Eq, std::int64_t{relation});
    // Both days count: a period of 1 January to 31 March includes the invoices of 31 March.
    view.filter(invoice_table, "DATUM", Op::Ge, std::int64_t{from});
    view.filter(invoice_table, "DATUM", Op::Le, std::int64_t{to});
    if (!article.empty()) view.filter(0, "ARTIKEL", Op::Eq, article, true);
    else if (article_group != 0) view.filter(article_table, "GROEP", Op::Eq, std::int64_t{article_group});
  };
  t.kept = {Access::VERKOOPFACTUUR, Access::VALUTA, Access::ARTIKEL};
  t.on_row = [r] { take_sales_line(*r); };
  // The heading is put together here and captured as text, so it does not depend on what REL holds
  // while the lines are being read.
  const std::string period = "Tijdvak: " + sales_date_text(from) + " t/m " + sales_date_text(to);
  const std::string who = "Klant: " + std::to_string(relation) + "  " + trimmed_sales(REL.NAAM.str());
  t.header_lines = {[period] { return period; }, [who] { return who; }};
  if (article_group != 0) {
    const std::string which = "Groep: " + std::to_string(article_group) + "  " + group_name;
    t.header_lines.push_back([which] { return which; });
  }
  const ui::Align right = ui::Align::Right;
  t.columns = {
      {.title = "Factuur", .value = bind(VKF.NUMMER), .picture = "@n_8b", .width = mm(17), .align = right},
      {.title = "Datum", .value = bind(VKF.DATUM), .picture = "@d06-b", .width = mm(19)},
      {.title = "Artikel", .value = bind(REG.ARTIKEL), .width = mm(24)},
      {.title = "Omschrijving", .value = bind(REG.OMSCHRIJVING), .width = mm(55)},
      {.title = "Aantal", .value = bind(r->quantity), .width = mm(14), .align = right},
      {.title = "Prijs", .value = bind(REG.PRIJS), .picture = "@n12.2b", .width = mm(17), .align = right},
      {.title = "%", .value = bind(r->discount), .width = mm(9), .align = right},
      {.title = "Bedrag", .value = bind(REG.BEDRAG), .picture = "@n-14.2b", .width = mm(20), .align = right},
      {.title = "", .value = bind(r->sign), .width = mm(7)},
  };
  // The band is output only under lines that have an extended description, so the others take no
  // extra space.
  if (extended)
    t.after_row = {ovlogic::RowBand{.lines = {{{.value = bind(REG.OMSCHRIJVINGUITGEBREID), .column = 3, .span = 5}}},
                                    .when = [] { return !trimmed_sales(REG.OMSCHRIJVINGUITGEBREID.str()).empty(); }}};
  // The total only while every line is in one currency.
  const auto one = [r](std::function<std::string()> f) {
    // The test sits inside the returned function because `mixed` is still false while the report
    // is being described; it counts only once the lines have been read.
    return [r, f] { return r->mixed ? std::string() : f(); };
  };
  t.shape = [r, one](rt::report::Report& page) {
    using namespace rt::report;
    // The left edge of the amount column: the seven widths before it add up to 155 mm. The total
    // stands under that column and its label in the 26 mm to the left, so a changed column width
    // must be changed here as well.
    const int x = mm(17 + 19 + 24 + 55 + 14 + 17 + 9), inset = 50;
    Band end = band("TOTAAL", 300, {
        text(" ", {0, 0, 10, 0}),
        value(bind(one([] { return std::string("Totaal:"); }), nullptr), "", {x - mm(26) + inset, 80, mm(26) - 2 * inset, 0})
            .right().bold(),
        value(bind(one([r] { return bare_sales(rt::format("@n-14.2", r->total)); }), nullptr), "",
              {x + inset, 80, mm(20) - 2 * inset, 0}).right().bold(),
        value(bind(one([r] { return r->sign; }), nullptr), "", {x + mm(20) + inset, 80, mm(7) - 2 * inset, 0}).bold(),
    });
    // The group's value is the constant "1", so it never breaks and its closing band comes once,
    // after the last line.
    page.groups.push_back(group("ALLES", bind([] { return std::string("1"); }, nullptr), band("", 0, {}), std::move(end)));
  };
  // The cells hold plain values, a date as its day number and amounts as undecorated decimals,
  // with the formats given apart. Bedrag must stay the eighth column, because the total's formula
  // adds up column H.
  t.sheet = {
      {.title = "Factuur", .width = 10, .value = [] { return std::to_string(VKF.NUMMER.value()); }},
      {.title = "Datum", .width = 10, .value = [] { return std::to_string(static_cast<rt::DateNum>(VKF.DATUM)); },
       .cell_format = "D"},
      {.title = "Artikel", .width = 14, .format = "@", .value = [] { return trimmed_sales(REG.ARTIKEL.str()); }},
      {.title = "Omschrijving", .width = 28, .value = [] { return trimmed_sales(REG.OMSCHRIJVING.str()); },
       .cell_format = "A"},
      {.title = "Aantal", .width = 10, .value = [] { return REG.GELEVERD.value().to_string(); }},
      {.title = "Prijs", .width = 10, .format = "#.##0,00", .value = [] { return REG.PRIJS.value().to_string(); },
       .cell_format = "D2b"},
      {.title = "%", .width = 6,
       .value = [] {
         return REG.KORTING.value().is_zero() ? std::string() : bare_sales(rt::format("@n2", REG.KORTING.value().round(0)));
       },
       .cell_format = "A"},
      {.title = "Bedrag", .width = 10, .format = "#.##0,00", .value = [] { return REG.BEDRAG.value().to_string(); },
       .cell_format = "D2b"},
      {.title = " ", .width = 10, .value = [r] { return r->sign; }, .cell_format = "A"},
  };
  t.sheet_totals = {
      {.column = 6, .text = one([] { return std::string("Totaal"); })},
      {.column = 7, .text = one([r] { return r->sign; }), .format = "A"},
      {.column = 8, .formula = [r](std::int32_t row) {
         // `row` is the row of the total and the lines start at row 2. With ten lines the total is
         // on row 12 and the formula is =SOM(H2:H11), SOM being the Dutch name of Excel's SUM.
         return r->mixed ? std::string() : "=SOM(H2:H" + std::to_string(row - 1) + ")";
       }},
  };
  t.sheet_totals_bold = true;
  return t;
}

// What the print window's fields are bound to; the report hook reads it when output is asked for,
// so it gets the values as last edited.
struct SalesPrintChoices {
  rt::DateNum from = 0, to = 0;
  std::uint8_t extended = 0;
};

}  // namespace

// The hooks here capture nothing: what belongs to one open window reaches them through
// HistoryState, and the rest they take from the buffers.
HistorySide sales_side() {
  HistorySide h;
  h.procedure = "BrowseArtikelVerkopen";
  h.caption = "Verkoophistorie | ";
  // As an inner join this keeps lines without an invoice out of the list.
  h.document = {.table = Access::VERKOOPFACTUUR, .key = &VKF.IDkey, .fields = {"VERKOOPFACTUUR"}, .inner = true};
  // Joined because the group filter of sales_selection tests the article's group.
  h.more_joins = {{.table = Access::ARTIKEL, .key = &ART.CodeKey, .fields = {"ARTIKEL"}}};
  h.all_key = &REG.FactuurKey;
  h.selection = sales_selection;
  // Factuur is the third of these and the tenth of the whole list, so seven columns come before
  // them. Adding or moving a column means adjusting first_header_sort, where the minus sign asks
  // for descending order.
  h.document_columns = [](HistoryState&) {
    const ui::Align right = ui::Align::Right;
    return std::vector<ui::ColumnDecl>{
        {.header = "", .field = &VKF.MUNT, .width = 10, .picture = "@s1", .align = ui::Align::Center},
        {.header = "Datum", .field = &VKF.DATUM, .width = 46, .picture = "@d6-b", .sortable = true},
        {.header = "Factuur", .field = &VKF.NUMMER, .width = 40, .picture = "@n_8b", .align = right,
         .header_align = right, .sortable = true},
    };
  };
  // The newest invoice first, by the tenth column.
  h.first_header_sort = {-10};
  h.all_controls = sales_all_controls;
  h.remembers_article = true;
  h.info = [] { InfoArtikelVerkopen(); };
  h.info_tip = "Toon uitgebreide informatie";
  // Article and group are both passed on; in the report an article that is not blank wins. The
  // customer is taken from REL, which relation_history filled.
  h.print = [](HistoryState& s) { PresetArtikelVerkopen(REL.NUMMER.value(), s.article, s.group); };
  h.print_tip = "Overzicht afdrukken of exporteren naar Microsoft Excel";
  return h;
}

rt::ui::ListDecl customer_history(std::string_view relation, std::string_view article) {
  return relation_history(sales_side(), relation, article);
}

rt::ui::PrintOptionsDecl customer_history_options(std::int32_t relation, std::string_view article, std::int16_t group) {
  auto o = std::make_shared<SalesPrintChoices>();
  // Read once, so both ends of the proposed period rest on the same date: a booking date of 15 May
  // 2024 proposes 1 January up to 15 May 2024.
  const rt::DateNum booking = GLO::BOEKINGSDATUM.load();
  o->from = rt::make_date(rt::year_of(booking), 1, 1);
  o->to = booking;
  if (trimmed_sales(REL.NAAM.str()).empty() || REL.NUMMER.value() != relation) fetch_relation(relation);
  ui::PrintOptionsDecl d;
  d.procedure = "PresetArtikelVerkopen";
  d.caption = "Verkoophistorie | " + trimmed_sales(REL.NAAM.str());
  d.keep_position = true;
  d.options_before = {
      ui::row({ui::prompt("Tijdvak:"), ui::entry("?LOC:Van", ui::bind(o->from), "@d6-").width(13),
               ui::prompt("t/m:"), ui::entry("?LOC:Tot", ui::bind(o->to), "@d6-").width(13)}),
  };
  d.options = {ui::check("?LOC:Uitgebreid", "Uitgebreide omschrijving tonen", ui::bind(o->extended))};
  // A sheet has no room for extended descriptions, so choosing it clears the option and disables
  // the check box. Going back to print enables the box again but does not restore the tick.
  d.on_output = [o](ui::Window& w, std::string_view output) {
    if (output == ui::output_sheet) o->extended = 0;
    w.enable(w.id_of("?LOC:Uitgebreid"), output != ui::output_sheet);
  };
  d.before_show = [](ui::Window& w) {
    w.set_tooltip(w.id_of("?OK"), "Accepteer bewerking");
  };
  // The article is copied into a string, because the view passed in may no longer be valid when
  // the user prints. The period and the option are read through the shared choices at that moment.
  d.report = [o, relation, group, code = trimmed_sales(article)](std::string_view output) {
    ReportArtikelVerkopen(o->from, o->to, relation, code, group, o->extended, output);
  };
  return d;
}

}  // namespace ovtrade::analysis

void BrowseArtikelVerkopen(std::string_view relation, std::string_view article) {
  // The guard lives until the list is closed, which keeps the tables open under it. If opening
  // fails, no list appears.
  const rt::OpenGuard tables({Access::VERKOOPFACTUUR, Access::RELATIE, Access::ARTIKEL, Access::GROEP});
  if (!tables) return;
  ovlogic::run_list(ovtrade::analysis::customer_history(relation, article), Ovtrade::settings());
}

// Expects the chosen line in REG and looks up its three documents before the window is built.
void InfoArtikelVerkopen() {
  ovlogic::run_window({Access::VERKOOPFACTUUR, Access::VERKOOPORDER, Access::VERKOOPPAKBON}, Ovtrade::settings(),
                      [](const rt::ui::Call&) {
                        VKF.clear();
                        // The line refers to its invoice by ID, whereas the packing slip and the
                        // order are found by their number.
                        VKF.ID = REG.VERKOOPFACTUUR.value();
                        if (Access::VERKOOPFACTUUR->try_fetch(VKF.IDkey) != rt::data::Status::Ok) VKF.clear();
                        VKP.clear();
                        VKP.NUMMER = REG.VERKOOPPAKBON.value();
                        // After a failed lookup the number searched for would still be in the
                        // buffer, and the window would show it as if the document existed.
                        // Clearing empties its number, date and reference together.
                        if (Access::VERKOOPPAKBON->try_fetch(VKP.NummerKey) != rt::data::Status::Ok) VKP.clear();
                        VKO.clear();
                        VKO.NUMMER = REG.VERKOOPORDER.value();
                        if (Access::VERKOOPORDER->try_fetch(VKO.NummerKey) != rt::data::Status::Ok) VKO.clear();
                        rt::ui::Window w(ovtrade::analysis::sales_info_spec());
                        // The box is bound to the line's own buffer field; read-only keeps the
                        // user from typing into it.
                        w.set_read_only(w.id_of("?REG:OMSCHRIJVINGUITGEBREID"));
                        rt::ui::WindowManager m(w, "InfoArtikelVerkopen");
                        m.set_close_control(w.id_of("?Sluiten"), rt::ui::Response::Completed);
                        return m.run();
                      });
}

void PresetArtikelVerkopen(std::int32_t relation, std::string_view article, std::int16_t group) {
  ovlogic::run_print_options(ovtrade::analysis::customer_history_options(relation, article, group), Ovtrade::settings());
}

void ReportArtikelVerkopen(rt::DateNum from, rt::DateNum to, std::int32_t relation, std::string_view article,
                           std::int16_t group, std::uint8_t extended, std::string_view output) {
  // Only the sheet's code is passed on; any other output becomes "P". The extended descriptions
  // are dropped for a sheet here too, so a direct call follows the same rule as the print window.
  const bool sheet = output == rt::ui::output_sheet;
  ovlogic::run_report(ovtrade::analysis::sales_report(from, to, relation, rt::rtrimmed(article), group,
                                                      extended != 0 && !sheet),
                      sheet ? output : std::string_view("P"), Ovtrade::settings());
}
