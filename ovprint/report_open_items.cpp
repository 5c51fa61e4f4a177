/*
 * Lists the open items in the work table OPENPOSTEN, grouped by relation with subtotals and a
 * grand total, on paper or as a sheet. The entry point has report() fill a TableReport and passes
 * it to ovlogic::run_report. From there arrange() joins and orders the view, on_row sets the
 * dispute mark, and the columns and sheet cells read the buffers of the row at hand. An OpenItems
 * record, shared by the functions that need it, carries the currency and the choices of the run.
 */
#include "ovprint/report_open_items.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/spreadsheet.h"
#include "ovlogic/table_report.h"
#include "ovprint/ovprint.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/view.h"
#include "runtime/report/page.h"
#include "runtime/ui/binding.h"

namespace ovprint {

namespace open_items_detail {

namespace ui = rt::ui;
using rt::report::mm;

std::string text_of(const rt::FieldBase& f) {
  const std::string shown = f.to_display();
  return std::string(rt::rtrim(shown));
}
std::string number_of(std::int64_t n) { return std::to_string(n); }
// A date as its picture shows it, without the blank before a day under 10.
std::string sheet_date(rt::DateNum d) {
  const std::string shown = rt::format_date("@d6-b", d);
  // An empty date that shows as blanks gives npos; the min turns it into the length, for which
  // substr returns an empty text, where npos itself would make it throw.
  return shown.substr(std::min(shown.find_first_not_of(' '), shown.size()));
}


// Most of this is set once while the report is built; `dispute` changes per row, and its column is
// bound to it, so the record must live as long as the report.
struct OpenItems {
  bool overdue_only = false;
  bool debtors = true;  // the heading "Debiteur", else "Crediteur"
  char kind = 'D';
  rt::DateNum date = 0;
  std::string dispute;  // LOC:DISPUUT
  std::string currency;
};

// Rests on the join to MEMOSYSTEEM in arrange(): an item without such a memo leaves the code
// blank. It speaks of the row now in the buffers, so ask it while that row is current.
bool disputed() { return !text_of(MMS.CODE).empty(); }

void arrange(rt::View& view, std::string_view sort, bool overdue_only) {
  view.join(*Access::RELATIE, REL.NummerKey, {"RELATIE"});
  view.join(*Access::BETALINGSCONDITIE, BTC.CodeKey, {"BETALINGSCONDITIE"});
  // The memo's key starts with the fixed code "DVF", followed by the item's own ID.
  view.join(*Access::MEMOSYSTEEM, MMS.CodeKey, {rt::View::Value(std::string("DVF"))}, {"ID"});
  // Field numbers start at 1 while the order parts count from 0.
  const auto field = [](rt::FieldBase& f) { return f.number() - 1; };
  const rt::data::OrderPart relation{.field = field(OPP.RELATIE)}, invoice{.field = field(OPP.FACTUUR)};
  // Name and search name are no relation's own: two relations may share one, and each keeps
  // its items together under its subtotal.
  const char s = sort.empty() ? ' ' : sort.front();
  // Only the first letter of the sort counts, and it must be a capital. With "N", relations 12 and
  // 40 both named Jansen give all items of 12 by invoice and then those of 40. Without a known
  // letter the null key leaves the table's own order; the cast picks the overload that takes a
  // key.
  if (s == 'N') view.order({{.field = field(OPP.NAAM), .nocase = true}, relation, invoice});
  else if (s == 'Z') view.order({{.field = field(OPP.ZOEKNAAM), .nocase = true}, relation, invoice});
  else if (s == 'U') view.order(&OPP.RelatieKey);
  else view.order(static_cast<const rt::Key*>(nullptr));
  // Filters in the view itself, so items with 0 days overdue reach neither the list nor its
  // totals.
  if (overdue_only) view.filter(0, "DAGENVERVALLEN", rt::data::Condition::Op::Ne, std::int64_t{0});
}

ovlogic::TableReport report(std::string_view kind, rt::DateNum date, std::string_view sort, bool overdue_only) {
  auto r = std::make_shared<OpenItems>();
  r->overdue_only = overdue_only;
  r->kind = kind.empty() ? ' ' : kind.front();
  r->date = date;
  const std::string sign = GLO::ADMINMUNT.get();
  r->currency = std::string(rt::rtrim(sign));
  // The caller's relation (one relation's items) decides the kind where the kind is a number.
  const std::string soort = text_of(REL.SOORT);
  // REL.SOORT has been read before this point because the view joins RELATIE, and the run then
  // loads REL with the relations of the items.
  std::string title = overdue_only ? "Vervallen openstaandeposten" : "Openstaandeposten";
  // An explicit kind wins over the relation in REL: "C" gives creditors even when REL holds a
  // debtor, while a number such as "1234" follows REL. When neither tells, the title stays without
  // a suffix and the heading remains "Debiteur".
  if (kind == "D" || (kind != "C" && soort == "D")) {
    title += " debiteuren";
  } else if (kind == "C" || soort == "C") {
    title += " crediteuren";
    r->debtors = false;
  }

  ovlogic::TableReport t;
  t.procedure = "ReportOpenposten";
  t.access = Access::OPENPOSTEN;
  t.relate = Relate::OPENPOSTEN;
  t.plural = "openstaandeposten";
  t.caption = "Openstaandeposten afdrukken";
  t.title = title;
  // The sort is copied into a string, as the view passed in may not outlive the caller's text.
  t.arrange = [sort = std::string(sort), overdue_only](rt::View& view) { arrange(view, sort, overdue_only); };
  // The other sorts are put together from fields in arrange(), so there is no key to name for
  // them.
  if (sort == "U") t.order = &OPP.RelatieKey;
  t.when_empty = ovlogic::WhenEmpty::Notice;
  // Runs for the row at hand, before its Dispuut mark is shown; the empty text clears the "X" of
  // the previous item.
  t.on_row = [r] { r->dispute = disputed() ? "X" : ""; };
  t.header_lines = {[date] { return "Peildatum: " + rt::format_date("@d17", date); }};

  const ui::Align right = ui::Align::Right;
  t.columns = {
      {.title = r->debtors ? "Debiteur" : "Crediteur", .value = ui::bind(OPP.RELATIE), .picture = "@n_8",
       .width = mm(17)},
      {.title = "Naam", .value = ui::bind(REL.NAAM), .width = mm(42)},
      {.title = "Telefoon", .value = ui::bind(REL.TELEFOON), .width = mm(25)},
      {.title = "Factuur", .value = ui::bind(OPP.FACTUUR), .picture = "@n_9b", .width = mm(16), .align = right},
      {.title = "Datum", .value = ui::bind(OPP.DATUM), .picture = "@d6-b", .width = mm(18)},
      {.title = "Oud", .value = ui::bind(OPP.DAGENOUD), .picture = "@n4b", .width = mm(9), .align = right},
      {.title = "Verv.dat.", .value = ui::bind(OPP.VERVALDATUM), .picture = "@d6-b", .width = mm(18)},
      {.title = "Verv.", .value = ui::bind(OPP.DAGENVERVALLEN), .picture = "@n4b", .width = mm(9), .align = right},
      {.title = "Saldo in " + r->currency, .value = ui::bind(OPP.SALDO), .picture = "@n-14`2", .width = mm(22),
       .align = right},
      {.title = "", .value = ui::bind(r->dispute), .width = mm(5)},
  };
  // The returned function shares ownership of the record and keeps the bare pointer `text`, which
  // is fine for the string literals passed below but would dangle for a temporary.
  const auto label = [r](const char* text) {
    return [r, text] { return std::string(text) + " " + r->currency; };
  };
  // A group ends where the relation changes, so the order must keep a relation's items together,
  // or it gets several subtotals. Columns count from 0: number, name and telephone show on the
  // first line of a group, the label stands under Verv. and the sum under Saldo.
  t.group = ovlogic::ReportGroup{.on = ui::bind(OPP.RELATIE),
                                 .first_line_only = {0, 1, 2},
                                 .label = label("Subtotaal:"),
                                 .label_column = 7,
                                 .sums = {{.column = 8, .of = ui::bind(OPP.SALDO), .picture = "@n-14`2"}}};
  t.total = ovlogic::ReportTotal{.label = label("Totaal:"),
                                 .label_column = 7,
                                 .sums = {{.column = 8, .of = ui::bind(OPP.SALDO), .picture = "@n-14`2"}}};

  // Binds to a buffer field, not to its present value, so each call gives the text of the current
  // row.
  const auto text = [](rt::FieldBase& f) { return [&f] { return text_of(f); }; };
  const std::string first_title = r->debtors ? "Debiteur" : "Crediteur";
  t.sheet = {
      {.title = first_title, .width = 9, .value = [] { return number_of(OPP.RELATIE.value()); }},
      {.title = "Naam", .width = 28, .format = "@", .value = text(REL.NAAM)},
      {.title = "Adres", .width = 28, .format = "@", .value = text(REL.ADRES)},
      {.title = "Postcode", .width = 9, .format = "@", .value = text(REL.POSTCODE)},
      {.title = "Plaats", .width = 28, .format = "@", .value = text(REL.PLAATS)},
      {.title = "Telefoon", .width = 28, .format = "@", .value = text(REL.TELEFOON)},
      {.title = "Stuknr.", .width = 9, .value = [] { return number_of(OPP.STUKNUMMER.value()); }},
      {.title = "Factuur", .width = 9, .value = [] { return number_of(OPP.FACTUUR.value()); }},
      {.title = "Datum", .width = 10, .value = [] { return sheet_date(OPP.DATUM.value()); }},
      {.title = "Oud", .width = 6, .value = [] { return number_of(OPP.DAGENOUD.value()); }},
      {.title = "Vervaldatum", .width = 11, .value = [] { return sheet_date(OPP.VERVALDATUM.value()); }},
      {.title = "Vervallen", .width = 10, .value = [] { return number_of(OPP.DAGENVERVALLEN.value()); }},
      {.title = "Saldo", .width = 11, .format = "#.##0,00", .value = [] { return OPP.SALDO.value().to_string(); },
       .cell_format = "D2b"},
      {.title = "Debet", .width = 11, .format = "#.##0,00", .value = [] { return OPP.DEBET.value().to_string(); },
       .cell_format = "D2b"},
      {.title = "Credit", .width = 11, .format = "#.##0,00", .value = [] { return OPP.CREDIT.value().to_string(); },
       .cell_format = "D2b"},
      {.title = "Betalingsconditie", .width = 28, .format = "@", .value = text(BTC.OMSCHRIJVING)},
      {.title = "Dispuut", .width = 28, .format = "@",
       .value = [] { return disputed() ? text_of(MMS.MEMO) : std::string(); }},
  };
  // The title row in dark blue with white letters, the figures' titles centred.
  t.sheet_titles = [](std::int32_t ole) {
    for (std::int32_t c = 1; c <= 16; ++c) {
      Ovlogic::EXCELCELKLEUR(ole, 1, c, 25);
      Ovlogic::EXCELFONTKLEUR(ole, 1, c, 2);
      // Columns count from 1 in the sheet: 7 to 15 run from Stuknr. to Credit.
      if (c >= 7 && c <= 15) Ovlogic::EXCELUITLIJNING(ole, 1, c, "C");
    }
  };
  // A disputed item's row stands higher, for its note.
  t.sheet_row = [](std::int32_t ole, std::int32_t row) {
    if (disputed()) Ovlogic::EXCELRIJHOOGTE(ole, row, 15);
  };
  // Counted from 1 as well: the text stands under Oud, the sums under Saldo, Debet and Credit. The
  // text is empty unless the list is limited to overdue items.
  t.sheet_totals = {
      {.column = 10, .text = [r] { return std::string(r->overdue_only ? "Vervallen openstaandeposten" : ""); }},
      {.column = 13, .sum = true},
      {.column = 14, .sum = true},
      {.column = 15, .sum = true},
  };
  return t;
}

}  // namespace open_items_detail

void ReportOpenposten(std::string_view kind, rt::DateNum reference_date, std::string_view sort,
                      std::string_view output, std::uint8_t overdue_only) {
  // `output` goes on unchanged, and run_report chooses between paper and sheet by it; both layouts
  // are filled in beforehand.
  ovlogic::run_report(open_items_detail::report(kind, reference_date, sort, overdue_only != 0), output,
                      Ovprint::settings());
}

}  // namespace ovprint
