// The journal of one journal over a book year and a range of periods, printed and as a sheet,
// and its options window.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovledger/ledger/ledger_reports.h"
#include "ovledger/ledger/reports_common.h"
#include "ovledger/ovledger.h"
#include "ovlogic/table_report.h"
#include "ovlogic/windows.h"
#include "runtime/core/date.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/print_options.h"
#include "runtime/ui/window.h"

namespace ovledger::reports {

namespace journal_detail {

namespace ui = rt::ui;
using rt::Decimal;
using Op = rt::data::Condition::Op;

// The journal and the range the report runs over, and what it keeps while it reads.
struct JournalRun {
  std::uint8_t journal = 0;
  std::string journal_name;
  std::int16_t year = 0;
  std::uint8_t first = 0, last = 0;
  // The document number of the row before, against which take_line compares; 0 before the first
  // row.
  std::int32_t last_document = 0;
  bool first_of_document = false;
  rt::DateNum date = 0;
  // Together with date these are 0 on every row but a document's first, and the columns' pictures
  // leave a 0 blank.
  std::int32_t document = 0, invoice = 0;
  std::string number, name;
  Decimal debit, credit, debit_total, credit_total;
};

// The lines of the entries of the journal, year and periods, entry by entry in document
// order and within each by line number; the entry's period decides, line 0 included.
void journal_lines(rt::View& view, const JournalRun& r) {
  // The index of the joined entry, needed below to order and filter by the entry's fields while
  // the view itself runs over the lines.
  const int entry = view.join(*Access::DAGBOEKJOURNAAL, DBJ.IDkey, {"ID"}, true);
  // Account, relation and cost centre are joined on the line's own numbers, so one entry can show
  // a different name on each line.
  view.join(*Access::SCHEMA, SCH.NummerKey, {"REKENING"});
  view.join(*Access::RELATIE, REL.NummerKey, {"RELATIE"});
  view.join(*Access::KOSTENPLAATS, KST.NummerKey, {"KOSTENPLAATS"});
  // What the page and the sheet print, and the lines' key that the progress follows: a line
  // reads no more, the relation's wide record least of all, whether it names one or not.
  view.fields({&GBJ.ID, &GBJ.REGEL, &GBJ.PERIODE, &GBJ.DATUM, &GBJ.REKENING, &GBJ.RELATIE, &GBJ.BEDRAG,
               &GBJ.FACTUUR, &DBJ.STUKNUMMER, &DBJ.DATUM, &DBJ.FACTUUR, &SCH.NAAM, &REL.NAAM, &KST.NAAM});
  // The entry's key comes first and the line's key second, which keeps the lines of one entry
  // together. take_line depends on that to recognise a document's first line.
  view.order_through(entry, *Access::DAGBOEKJOURNAAL->def().find_key("BoekjaarKey"),
                     *Access::GROOTBOEKJOURNAAL->def().find_key("IDkey"), 0);
  view.filter(entry, "BOEKJAAR", Op::Eq, std::int64_t{r.year});
  view.filter(entry, "DAGBOEK", Op::Eq, std::int64_t{r.journal});
  // Both bounds are included, so equal values select a single period, and 0 to 0 selects the
  // opening balance alone.
  view.filter(entry, "PERIODE", Op::Ge, std::int64_t{r.first});
  view.filter(entry, "PERIODE", Op::Le, std::int64_t{r.last});
}

// Runs as on_row, once per line, since it adds to the totals. It may read only fields listed in
// journal_lines: one that is used here or in a sheet cell but missing there is not read with the
// line.
void take_line(JournalRun& r) {
  const Sides s = sides_of(GBJ.BEDRAG.value());
  r.debit = s.debit;
  r.credit = s.credit;
  r.debit_total += s.debit;
  r.credit_total += s.credit;
  // For relation 1200 on account 1300 the number is 1200 and the name gets " (1300)" after it, so
  // the ledger account stays visible. Without a relation, account number and name print as they
  // are.
  if (GBJ.RELATIE.value() != 0) {
    r.number = std::to_string(GBJ.RELATIE.value());
    r.name = rt::rtrimmed(REL.NAAM.str()) + " (" + std::to_string(GBJ.REKENING.value()) + ")";
  } else {
    r.number = std::to_string(GBJ.REKENING.value());
    r.name = rt::rtrimmed(SCH.NAAM.str());
  }
  // Document number, date and invoice print on a document's first line only.
  r.first_of_document = DBJ.STUKNUMMER.value() != r.last_document;
  // Only the previous number is remembered, so a document's lines must be adjacent. Documents 101,
  // 101 and 102 give true, false and true.
  if (r.first_of_document) r.last_document = DBJ.STUKNUMMER.value();
  r.date = r.first_of_document ? static_cast<rt::DateNum>(DBJ.DATUM) : 0;
  r.document = r.first_of_document ? DBJ.STUKNUMMER.value() : 0;
  r.invoice = r.first_of_document ? DBJ.FACTUUR.value() : 0;
}

// The sheet uses this for one side of a line: Debet when BEDRAG is above zero, Credit otherwise,
// so a zero amount lands under Credit.
std::string amount_cell(const Decimal& d) { return d.to_string(); }

ovlogic::TableReport journal_report(std::shared_ptr<JournalRun> r) {
  using rt::report::mm;
  using ui::bind;
  ovlogic::TableReport t;
  t.procedure = "ReportDagboekJournaal";
  t.access = Access::GROOTBOEKJOURNAAL;
  t.relate = Relate::GROOTBOEKJOURNAAL;
  t.plural = "dagboekjournaal";
  t.title = "Dagboekjournaal";
  t.name = "Journaal";
  // The view is arranged when the report calls this, from the journal, year and periods held in r.
  t.arrange = [r](rt::View& view) { journal_lines(view, *r); };
  // The entries come in document order, whose lines' IDs rise with them: the progress follows
  // the lines' ID rather than counting every line first.
  t.order = &GBJ.IDkey;
  // The printed columns below are bound to the fields of r, so they show whatever take_line left
  // there for the current row.
  t.on_row = [r] { take_line(*r); };
  t.book_year = [r] { return r->year; };
  t.header_lines = {
      [r] { return "Dagboek: " + std::to_string(r->journal) + " " + r->journal_name; },
      [r] { return "Periode: " + std::to_string(r->first) + " t/m " + std::to_string(r->last); },
  };
  const ui::Align right = ui::Align::Right;
  // Widths in millimetres, 186 in all, in the order of t.columns; the totals take their positions
  // from the same list.
  const std::vector<int> widths = {9, 20, 16, 18, 18, 57, 24, 24};
  t.columns = {
      {.title = "Per", .value = bind(GBJ.PERIODE), .picture = "@n2", .width = mm(widths[0]), .align = right},
      {.title = "Datum", .value = bind(r->date), .picture = "@d6-b", .width = mm(widths[1])},
      {.title = "Stuknr.", .value = bind(r->document), .picture = "@n_8b", .width = mm(widths[2]), .align = right},
      {.title = "Factuur", .value = bind(r->invoice), .picture = "@n_10b", .width = mm(widths[3]), .align = right},
      {.title = "Rekening", .value = bind(r->number), .width = mm(widths[4])},
      {.title = "Naam", .value = bind(r->name), .width = mm(widths[5])},
      {.title = "Debet", .value = bind(r->debit), .picture = amount_blank, .width = mm(widths[6]), .align = right},
      {.title = "Credit", .value = bind(r->credit), .picture = amount_blank, .width = mm(widths[7]), .align = right},
  };
  // The sheet takes the line's own date and invoice, the relation's name alone and the
  // document number on every row; its amounts are numbers, so that its sums add up.
  t.sheet = {
      {.title = "Periode", .width = 9, .value = [] { return std::to_string(GBJ.PERIODE.value()); }},
      {.title = "Datum", .width = 10, .value = [] { return std::to_string(static_cast<rt::DateNum>(GBJ.DATUM)); },
       .cell_format = "D"},
      {.title = "Stuknummer", .width = 9, .value = [] { return std::to_string(DBJ.STUKNUMMER.value()); }},
      {.title = "Factuur", .width = 9,
       .value = [] { return GBJ.FACTUUR.value() != 0 ? std::to_string(GBJ.FACTUUR.value()) : std::string(); }},
      {.title = "Rekening", .width = 9,
       .value = [] {
         // Chooses by the same test as take_line, so the number and the name beside it belong
         // together.
         return std::to_string(GBJ.RELATIE.value() != 0 ? GBJ.RELATIE.value() : GBJ.REKENING.value());
       }},
      {.title = "Naam", .width = 28, .format = "@",
       .value = [] { return rt::rtrimmed(GBJ.RELATIE.value() != 0 ? REL.NAAM.str() : SCH.NAAM.str()); }},
      {.title = "Debet", .width = 11, .format = "#.##0,00",
       .value = [r] { return GBJ.BEDRAG.value() > Decimal(0) ? amount_cell(r->debit) : std::string(); },
       .cell_format = "D2"},
      {.title = "Credit", .width = 11, .format = "#.##0,00",
       .value = [r] { return GBJ.BEDRAG.value() > Decimal(0) ? std::string() : amount_cell(r->credit); },
       .cell_format = "D2"},
      {.title = "Kostenplaats", .width = 28, .format = "@", .value = [] { return rt::rtrimmed(KST.NAAM.str()); }},
  };
  t.sheet_totals_gap = 1;
  // Columns count from 1: 6 is Naam, where the word goes, 7 is Debet and 8 is Credit. They shift
  // when a sheet column is added before them.
  t.sheet_totals = {{.column = 6, .text = [] { return std::string("Totaal"); }},
                    {.column = 7, .sum = true},
                    {.column = 8, .sum = true}};
  std::vector<int> x = {0};
  // Running left edges: 0, 9, 29, 45, 63, 81, 138, 162 and 186 mm, so Debet starts at x[6] and
  // Credit at x[7].
  for (int w : widths) x.push_back(x.back() + mm(w));
  t.shape = [r, x](rt::report::Report& page) {
    using namespace rt::report;
    // The 24 repeats the width of the last two columns and has to follow them when they change.
    const int debit_x = x[6] + inset, credit_x = x[7] + inset, w = mm(24) - 2 * inset;
    // Each total has a rule above it at 20 and a double rule below it at 280 and 310, within the
    // band's height of 360.
    Band end = band("TOTALEN", 360, {
        line(debit_x, 20, debit_x + w, 20),
        line(credit_x, 20, credit_x + w, 20),
        value(bind(r->debit_total), amount_total, {debit_x, 60, w, 0}).right().bold(),
        value(bind(r->credit_total), amount_total, {credit_x, 60, w, 0}).right().bold(),
        line(debit_x, 280, debit_x + w, 280),
        line(debit_x, 310, debit_x + w, 310),
        line(credit_x, 280, credit_x + w, 280),
        line(credit_x, 310, credit_x + w, 310),
    });
    // A constant group value does not change between rows, so the totals band comes once, after
    // the last line.
    page.groups.push_back(group("ALLES", bind([] { return std::string("1"); }, nullptr), band("", 0, {}), std::move(end)));
  };
  return t;
}

// Takes the journal from the DGB buffer, so that must hold the wanted journal when a report
// starts. A new object per run also means totals that start at zero.
std::shared_ptr<JournalRun> journal_run(std::int16_t year, std::uint8_t first, std::uint8_t last) {
  auto r = std::make_shared<JournalRun>();
  r->journal = static_cast<std::uint8_t>(DGB.NUMMER.value());
  r->journal_name = rt::rtrimmed(DGB.NAAM.str());
  r->year = year;
  r->first = first;
  r->last = last;
  return r;
}

// Shared by print and sheet, which differ only in the output passed on. The guard keeps the tables
// open until run_report returns.
void run_journal(std::int16_t year, std::uint8_t first, std::uint8_t last, std::string_view output) {
  const rt::OpenGuard tables({*Access::DAGBOEK, *Access::SCHEMA, *Access::RELATIE, *Access::KOSTENPLAATS},
                             {.report = false});
  ovlogic::run_report(journal_report(journal_run(year, first, last)), output, Ovledger::settings());
}

// A number of the text the options window passes; 0 for none.
int number_of(std::string_view text) {
  text = rt::rtrim(text);
  // For a text without any other character find_first_not_of gives npos; the min limits that to
  // the length, so the text becomes empty instead of being cut past its end. "  12 " ends up as
  // "12".
  text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
  const std::optional<Decimal> n = Decimal::parse(text);
  // A text that does not parse gives 0, the same as an empty one, so callers cannot tell the two
  // apart.
  return n ? static_cast<int>(n->to_int()) : 0;
}

// The window's values.
struct JournalChoice {
  std::int16_t year = 0;
  // The whole year, unless journal_options narrows it to a single period.
  std::uint8_t first = 1, last = 12;
  std::uint8_t invoice_book = 0;
  bool opening = false;
};

}  // namespace journal_detail

// Builds the window's declaration for the journal in the DGB buffer. The controls and the lambdas
// share one JournalChoice, so what the user enters is what the report lambda reads.
rt::ui::PrintOptionsDecl journal_options(std::int16_t year, std::uint8_t period) {
  namespace ui = rt::ui;
  using namespace journal_detail;
  using ui::bind;
  auto c = std::make_shared<JournalChoice>();
  c->year = year;
  // A given period fills both ends: 4 gives 4 to 4, while 0 leaves 1 to 12.
  if (period != 0) c->first = c->last = period;
  // An opening-balance journal only ever has period 0.
  c->opening = rt::rtrimmed(DGB.SOORT.str()) == "O";
  // Comes after the line that takes the given period, because it must override it: for an
  // opening-balance journal the range is 0 to 0 whatever was passed.
  if (c->opening) c->first = c->last = 0;
  const bool purchase = rt::rtrimmed(DGB.SOORT.str()) == "I";
  ui::PrintOptionsDecl d;
  d.procedure = "PresetDagboekJournaal";
  d.caption = "Afdrukken dagboekjournaal";
  d.keep_position = true;
  d.output_prompt = "&Uitvoer naar:";
  ui::ControlSpec book = ui::check("?LOC:Facturenboek", "Afdrukken als facturenboek", bind(c->invoice_book))
                             .tip("Overzicht afdrukken als facturenboek (BTW-specificatie)");
  // For other journals the check box is hidden and invoice_book stays 0, so the report lambda
  // cannot take the invoice book's branch.
  if (!purchase) book.hidden();
  // The period fields run from 1 to 12, or from 0 to 0 for an opening-balance journal, which
  // matches the range set above.
  d.options_before = {
      ui::row({ui::prompt("&Dagboek:"), ui::string("?DGB:Nummer", bind(DGB.NUMMER), "@n2"),
               ui::string("?DGB:Naam", bind(DGB.NAAM), "@s30")}),
      ui::row({ui::prompt("&Boekjaar:"), spin_of("?LOC:Boekjaar", bind(c->year), "@n04", 1900, 2999)}),
      book,
      ui::row({ui::prompt("Periode:", "?PeriodeVan:Prompt"),
               spin_of("?LOC:PeriodeVan", bind(c->first), "@n2", c->opening ? 0 : 1, c->opening ? 0 : 12),
               ui::prompt("t/m:", "?PeriodeTot:Prompt"),
               spin_of("?LOC:PeriodeTot", bind(c->last), "@n2", c->opening ? 0 : 1, c->opening ? 0 : 12)}),
  };
  d.first_output = [] { return kept_output("Dagboekjournaal"); };
  d.before_show = [c](ui::Window& w) {
    limit_year(w);
    // With only period 0 possible there is nothing to choose, so both period fields and their
    // prompts are disabled.
    if (c->opening)
      for (const char* control : {"?PeriodeVan:Prompt", "?LOC:PeriodeVan", "?PeriodeTot:Prompt", "?LOC:PeriodeTot"})
        w.disable(w.id_of(control));
    // Called once before the window shows and again from on_accepted, so the two periods are dealt
    // with both for the initial range and after a change.
    order_periods(w, c->first, c->last);
  };
  d.on_accepted = [c](ui::Window& w, std::string_view control, std::string_view) {
    // Only the start period leads to this; accepting the end period does not.
    if (control == "?LOC:PeriodeVan") order_periods(w, c->first, c->last);
  };
  d.report = [c](std::string_view output) {
    // The invoice book is tested first and receives the output as chosen, since it handles print
    // and sheet itself. The plain journal has a function for each, and the sheet's takes its
    // arguments as text.
    if (c->invoice_book != 0) ReportDagboekJournaalInkoop(c->year, c->first, c->last, output);
    else if (output != ui::output_sheet) ReportDagboekJournaal(c->year, c->first, c->last);
    else ExcelDagboekJournaal(std::to_string(c->year), std::to_string(c->first), std::to_string(c->last));
    // Stored after the run, also when the run was cancelled.
    keep_output("Dagboekjournaal", output);
  };
  return d;
}

}  // namespace ovledger::reports

void PresetDagboekJournaal(std::int16_t year, std::uint8_t period) {
  // Stays in force while the window is open, and so also during a report started from it.
  const rt::OpenGuard journals(*Access::DAGBOEK, {.report = false});
  ovlogic::run_print_options(ovledger::reports::journal_options(year, period), Ovledger::settings());
}

// Prints the journal now in the DGB buffer; only the year and the periods are passed.
void ReportDagboekJournaal(std::int16_t year, std::uint8_t first, std::uint8_t last) {
  ovledger::reports::journal_detail::run_journal(year, first, last, "P");
}

// The arguments come as text and go through number_of, so an empty or unreadable one counts as 0.
// "2024", "1" and "3" select the same lines as the printed report for 2024, periods 1 to 3.
void ExcelDagboekJournaal(std::string_view year, std::string_view first, std::string_view last) {
  using ovledger::reports::journal_detail::number_of;
  ovledger::reports::journal_detail::run_journal(static_cast<std::int16_t>(number_of(year)),
                                                 static_cast<std::uint8_t>(number_of(first)),
                                                 static_cast<std::uint8_t>(number_of(last)), "E");
}
