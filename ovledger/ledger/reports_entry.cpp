// The journal entry open in the entry form, printed or as a sheet, and the options window that
// chooses between them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovledger/ledger/ledger_reports.h"
#include "ovledger/ledger/reports_common.h"
#include "ovledger/ovledger.h"
#include "ovlogic/discounts.h"
#include "ovlogic/lookups.h"
#include "ovlogic/table_report.h"
#include "ovlogic/windows.h"
#include "runtime/core/date.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/print_options.h"

namespace ovledger::reports {

namespace entry_detail {

namespace ui = rt::ui;
using rt::Decimal;
using Op = rt::data::Condition::Op;

// State of one run. The lambdas of entry_report share it through a shared_ptr, which keeps it
// alive as long as the report does. The heading texts and pictures are filled once by entry_run,
// number, name, debit and credit are overwritten per row by entry_line, and the two totals only
// grow, so each run needs a new object.
struct EntryRun {
  std::int32_t id = 0;
  std::int16_t year = 0;
  std::string journal, document, description;
  std::string relation_picture, account_picture;
  std::string number, name;
  Decimal debit, credit, debit_total, credit_total;
};

// Runs as the report's on_row. The printed columns and the sheet's amount cells read what it
// leaves in r, so it has to run exactly once per row: a second call for the same row would add its
// amount to the totals again.
void entry_line(EntryRun& r) {
  const Sides s = sides_of(GBJ.BEDRAG.value());
  r.debit = s.debit;
  r.credit = s.credit;
  r.debit_total += s.debit;
  r.credit_total += s.credit;
  // RELATIE 0 means the line names no relation and is shown by its ledger account. With RELATIE
  // 1200 and REKENING 1300 the line prints 1200 and the relation's name; with RELATIE 0 it prints
  // 1300 and the account's name. Each kind of number has its own picture.
  if (GBJ.RELATIE.value() != 0) {
    r.number = shown(Decimal(GBJ.RELATIE.value()), r.relation_picture);
    r.name = rt::rtrimmed(REL.NAAM.str());
  } else {
    r.number = shown(Decimal(GBJ.REKENING.value()), r.account_picture);
    r.name = rt::rtrimmed(SCH.NAAM.str());
  }
}

std::string entry_whole(std::int64_t n) { return std::to_string(n); }

ovlogic::TableReport entry_report(std::shared_ptr<EntryRun> r) {
  using rt::report::mm;
  using ui::bind;
  ovlogic::TableReport t;
  t.procedure = "ReportGrootboekJournaal";
  t.access = Access::GROOTBOEKJOURNAAL;
  t.relate = Relate::GROOTBOEKJOURNAAL;
  t.plural = "journaalpost";
  t.title = "Journaalpost";
  t.order = &GBJ.IDkey;
  // The three joined tables supply the names that entry_line and the sheet cells read from their
  // buffers: cost centre, account and relation, each looked up by the number on the line.
  t.arrange = [r](rt::View& view) {
    view.join(*Access::KOSTENPLAATS, KST.NummerKey, {"KOSTENPLAATS"});
    view.join(*Access::SCHEMA, SCH.NummerKey, {"REKENING"});
    view.join(*Access::RELATIE, REL.NummerKey, {"RELATIE"});
    view.order(&GBJ.IDkey);
    view.filter(0, "ID", Op::Eq, std::int64_t{r->id});
  };
  t.on_row = [r] { entry_line(*r); };
  t.book_year = [r] { return r->year; };
  // The heading texts are composed when the report asks for them, from the copies in r and not
  // from the table buffers, which change as the rows are read.
  t.header_lines = {[r] { return "Dagboek: " + r->journal; }, [r] { return "Stuknummer: " + r->document; },
                    [r] { return "Omschrijving: " + r->description; }};
  const ui::Align right = ui::Align::Right;
  // Widths in millimetres, 186 in all, in the order of t.columns. The shape below derives its
  // positions from the same list, so the totals move along when a width changes.
  const std::vector<int> widths = {6, 18, 18, 16, 46, 38, 22, 22};
  t.columns = {
      {.title = "Per", .value = bind(GBJ.PERIODE), .picture = "@n2", .width = mm(widths[0]), .align = right},
      {.title = "Datum", .value = bind(GBJ.DATUM), .picture = "@d17", .width = mm(widths[1])},
      {.title = "Factuur", .value = bind(GBJ.FACTUUR), .picture = "@n_10b", .width = mm(widths[2]), .align = right},
      {.title = "Rekening", .value = bind(r->number), .width = mm(widths[3])},
      {.title = "Naam", .value = bind(r->name), .width = mm(widths[4])},
      {.title = "Omschrijving", .value = bind(GBJ.OMSCHRIJVING), .width = mm(widths[5])},
      {.title = "Debet", .value = bind(r->debit), .picture = amount_blank, .width = mm(widths[6]), .align = right},
      {.title = "Credit", .value = bind(r->credit), .picture = amount_blank, .width = mm(widths[7]), .align = right},
  };
  // Amounts as numbers in "#.##0,00", so that the totals row adds them up.
  t.sheet = {
      {.title = "Periode", .width = 9, .value = [] { return entry_whole(GBJ.PERIODE.value()); }},
      {.title = "Datum", .width = 10, .value = [] { return entry_whole(static_cast<rt::DateNum>(GBJ.DATUM)); },
       .cell_format = "D"},
      {.title = "Stuknr.", .width = 9, .value = [] { return entry_whole(DBJ.STUKNUMMER.value()); }},
      {.title = "Factuur", .width = 9,
       .value = [] { return GBJ.FACTUUR.value() != 0 ? entry_whole(GBJ.FACTUUR.value()) : std::string(); }},
      {.title = "Rekening", .width = 9,
       .value = [] {
         // The same choice as in entry_line, but as plain digits without a picture.
         return entry_whole(GBJ.RELATIE.value() != 0 ? GBJ.RELATIE.value() : GBJ.REKENING.value());
       }},
      {.title = "Naam", .width = 28, .format = "@",
       .value = [] { return rt::rtrimmed(GBJ.RELATIE.value() != 0 ? REL.NAAM.str() : SCH.NAAM.str()); }},
      {.title = "Omschrijving", .width = 28, .format = "@", .value = [] { return rt::rtrimmed(GBJ.OMSCHRIJVING.str()); }},
      {.title = "Debet", .width = 11, .format = "#.##0,00",
       .value = [r] { return GBJ.BEDRAG.value() > Decimal(0) ? r->debit.to_string() : std::string(); },
       .cell_format = "D2"},
      {.title = "Credit", .width = 11, .format = "#.##0,00",
       .value = [r] { return GBJ.BEDRAG.value() > Decimal(0) ? std::string() : r->credit.to_string(); },
       .cell_format = "D2"},
      {.title = "Kostenplaats", .width = 28, .format = "@", .value = [] { return rt::rtrimmed(KST.NAAM.str()); }},
      {.title = "", .width = 8, .value = [] { return std::string(); }},
      // The ledger account also on a relation's line, and the relation's kind.
      {.title = "", .width = 8, .value = [] { return entry_whole(GBJ.REKENING.value()); }},
      {.title = "", .width = 4, .format = "@",
       .value = [] { return GBJ.RELATIE.value() != 0 ? rt::rtrimmed(REL.SOORT.str()) : std::string(); }},
  };
  t.sheet_totals_gap = 1;
  // Columns count from 1 here: 7 is Omschrijving, 8 Debet and 9 Credit. A sheet column inserted
  // before them means raising these numbers too.
  t.sheet_totals = {{.column = 7, .text = [] { return std::string("Totaal"); }},
                    {.column = 8, .sum = true},
                    {.column = 9, .sum = true}};
  std::vector<int> x = {0};
  // Running left edges, one more than there are columns: 0, 6, 24, 42, 58, 104, 142, 164 and 186
  // mm. So x[6] is where Debet starts and x[8] is the right end of the table.
  for (int w : widths) x.push_back(x.back() + mm(w));
  t.shape = [r, x](rt::report::Report& page) {
    using namespace rt::report;
    // The 22 repeats the width of the last two columns, so it has to change together with them.
    const int w = mm(22) - 2 * inset;
    Band end = band("TOTALEN", 300, {
        line(x[6] + inset, 20, x[8] - inset, 20),
        value(bind(r->debit_total), "@n13`2", {x[6] + inset, 60, w, 0}).right().bold(),
        value(bind(r->credit_total), "@n13`2", {x[7] + inset, 60, w, 0}).right().bold(),
    });
    // The group's value is the constant "1", so it does not change between rows and the totals
    // band closes the report once, after the last line.
    page.groups.push_back(group("ALLES", bind([] { return std::string("1"); }, nullptr), band("", 0, {}), std::move(end)));
  };
  return t;
}

// The entry of the line in the thread's buffers, as the entry form leaves them.
std::shared_ptr<EntryRun> entry_run() {
  // Everything needed from the form is copied here, because reading the report's rows overwrites
  // the same buffers.
  auto r = std::make_shared<EntryRun>();
  r->id = GBJ.ID.value();
  // The entry's own year goes first; the line's year serves when the entry's is 0. With 0 in DBJ
  // and 2024 in GBJ the run gets 2024.
  r->year = DBJ.BOEKJAAR.value() != 0 ? DBJ.BOEKJAAR.value() : GBJ.BOEKJAAR.value();
  r->journal = std::to_string(DBJ.DAGBOEK.value()) + " " + rt::rtrimmed(DGB.NAAM.str());
  r->document = std::to_string(DBJ.STUKNUMMER.value());
  r->description = rt::rtrimmed(DBJ.OMSCHRIJVING.str());
  // Both pictures are fetched once per run, as entry_line needs one of them for every row.
  r->relation_picture = Ovlogic::SETRELATIENUMMERSTRING();
  r->account_picture = Ovlogic::SETSCHEMANUMMERSTRING();
  return r;
}

// The order matters: entry_run takes its copies before the tables are opened and read. The guard
// is a local, so the tables stay open until run_report has returned.
void run_entry(std::string_view output) {
  auto r = entry_run();
  const rt::OpenGuard tables({*Access::SCHEMA, *Access::RELATIE, *Access::KOSTENPLAATS}, {.report = false});
  ovlogic::run_report(entry_report(std::move(r)), output, Ovledger::settings());
}

}  // namespace entry_detail

rt::ui::PrintOptionsDecl entry_print_options() {
  namespace ui = rt::ui;
  ui::PrintOptionsDecl d;
  d.procedure = "PresetGrootboekJournaal";
  d.caption = "Afdrukken journaalpost";
  d.keep_position = true;
  d.output_prompt = "&Uitvoer naar:";
  d.first_output = [] { return kept_output("Grootboekjournaal"); };
  // Only the sheet output is singled out; every other choice takes the printed report, which runs
  // with "P" whatever the output was called.
  d.report = [](std::string_view output) {
    if (output == ui::output_sheet) ExcelGrootboekJournaal();
    else ReportGrootboekJournaal();
    // Stored after the run, also when it was cancelled.
    keep_output("Grootboekjournaal", output);
  };
  return d;
}

}  // namespace ovledger::reports

void PresetGrootboekJournaal() {
  ovlogic::run_print_options(ovledger::reports::entry_print_options(), Ovledger::settings());
}

// Takes no arguments: the entry, its journal and its year come from the GBJ, DBJ and DGB buffers,
// which the caller must have positioned on the entry.
void ReportGrootboekJournaal() { ovledger::reports::entry_detail::run_entry("P"); }

void ExcelGrootboekJournaal() { ovledger::reports::entry_detail::run_entry("E"); }
