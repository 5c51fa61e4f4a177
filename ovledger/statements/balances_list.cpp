/*
 * Lists debit, credit and balance per relation for a year's journal lines over a range of periods,
 * on paper or in a sheet. PresetSaldilijst opens an options window whose report step calls
 * ReportSaldilijst or ExcelSaldilijst, and both end in run_list. That first has the journal summed
 * in full and then runs a table report over the relations that have sums. One ListRun, shared by
 * the report's closures, carries the sums and the row being output, so on_row has to fill it
 * before the columns are read. A failed journal read ends the run before the report starts.
 */
#include "ovledger/statements/balances_list.h"

#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovledger/ledger/reports_common.h"
#include "ovledger/ovledger.h"
#include "ovlogic/lookups.h"
#include "ovlogic/spreadsheet.h"
#include "ovlogic/table_report.h"
#include "ovlogic/windows.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/report/print_job.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/print_options.h"
#include "runtime/ui/window.h"

namespace ovledger::statements {

namespace {

namespace ui = rt::ui;
using rt::Decimal;
using rt::data::Status;
using Op = rt::data::Condition::Op;

// Both the reading and the keeping of the last chosen output go by this key, so the window opens
// with the choice made before.
constexpr const char* output_key = "Saldilijst";

bool debtors(std::string_view kind) { return kind == "D"; }

// Pads below ten only: 3 gives "03" and 12 gives "12".
std::string two_digits(std::uint8_t n) { return (n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace

std::optional<std::map<std::int32_t, RelationSums>> relation_sums(std::int16_t year, std::uint8_t from,
                                                                  std::uint8_t to) {
  std::map<std::int32_t, RelationSums> sums;
  // The journal is open only while it is summed; the guard goes when the function returns, before
  // any row is output.
  const rt::OpenGuard lines(*Access::GROOTBOEKJOURNAAL, {.report = false, .keep_position = true});
  // Both failure paths go through here, so a nullopt comes with its message and callers can stop
  // without telling the user again.
  const auto failed = [] {
    ovlogic::tell({.title = "Saldilijst", .text = "Het grootboek kon niet worden gelezen; er is geen saldilijst gemaakt.",
                   .icon = rt::MessageIcon::Stop});
    return std::nullopt;
  };
  if (!lines) return failed();
  rt::View view(*Access::GROOTBOEKJOURNAAL);
  view.order(&GBJ.BoekjaarRelatieKey);
  GBJ.clear();
  // The year has to be in the buffer before range(1), which bounds the view on the first field of
  // the key.
  GBJ.BOEKJAAR = year;
  view.range(1);
  // Both ends are included. A `from` after `to` matches no line and so gives empty sums, not an
  // error.
  view.filter(0, "PERIODE", Op::Ge, std::int64_t{from});
  view.filter(0, "PERIODE", Op::Le, std::int64_t{to});
  const rt::FieldBase* by[] = {&GBJ.RELATIE};
  // Field numbers count from one, while the figures and the field definitions below count from
  // zero.
  const int amount = GBJ.BEDRAG.number() - 1;
  const rt::data::SumFigure figures[] = {rt::data::positive_part(amount), rt::data::negative_part(amount),
                                         {.first = {.plus = amount}}};
  std::vector<rt::data::FigureGroup> groups;
  if (view.sum_grouped(by, figures, groups) != Status::Ok) return failed();
  // The totals come back as whole scaled numbers, so the field's own decimals are needed to place
  // the point.
  const int places = Access::GROOTBOEKJOURNAAL->table_store()->def().fields[static_cast<std::size_t>(amount)].decimals;
  for (const rt::data::FigureGroup& g : groups) {
    const auto relation = static_cast<std::int32_t>(g.values.at(0));
    if (relation == 0) continue;
    // With two decimals, lines of 100,00 and -30,00 give totals 10000, -3000 and 7000: debit
    // 100,00, credit 30,00 after the sign is turned, balance 70,00.
    sums[relation] = {.debit = Decimal::from_scaled(g.totals.at(0), places),
                      .credit = -Decimal::from_scaled(g.totals.at(1), places),
                      .balance = Decimal::from_scaled(g.totals.at(2), places)};
  }
  return sums;
}

namespace {

// State of one run, held through a shared pointer by the report's lambdas. The columns bind to the
// fields debit, credit and balance themselves, so it is those lambdas that keep the struct alive
// as long as the report.
struct ListRun {
  std::string kind;
  std::int16_t year = 0;
  std::uint8_t from = 0, to = 12;
  std::map<std::int32_t, RelationSums> sums;
  // The relation's sums of the row being output.
  Decimal debit, credit, balance;
  // Set by the first row and read at the closing, where it tells an empty list from one that had
  // rows.
  bool listed = false;
};

ovlogic::TableReport list_report(std::shared_ptr<ListRun> r, bool to_sheet) {
  using rt::report::mm;
  using ui::bind;
  const bool d = debtors(r->kind);
  ovlogic::TableReport t;
  t.procedure = to_sheet ? "ExcelSaldilijst" : "ReportSaldilijst";
  t.access = Access::RELATIE;
  t.relate = Relate::RELATIE;
  t.plural = "saldilijst";
  t.title = r->kind == "C" ? "Saldilijst crediteuren" : "Saldilijst debiteuren";
  t.order = &REL.NummerKey;
  // The relations of the kind in number order; the kind as it stands now decides, so a
  // relation that changed kind is listed with all its lines under its new one.
  t.arrange = [r](rt::View& view) {
    view.order(&REL.NummerKey);
    view.filter(0, "SOORT", Op::Eq, r->kind);
    // Tested per relation against the sums in memory. Relations without lines in the periods drop
    // out here, which is also what lets on_row use at() without it throwing; a relation whose
    // lines add up to zero has an entry and stays.
    view.filter([r] { return r->sums.contains(static_cast<std::int32_t>(REL.NUMMER.value())); });
  };
  t.on_row = [r] {
    const RelationSums& s = r->sums.at(static_cast<std::int32_t>(REL.NUMMER.value()));
    r->debit = s.debit;
    r->credit = s.credit;
    r->balance = s.balance;
    r->listed = true;
  };
  t.book_year = [r] { return r->year; };
  t.header_lines = {[r] { return "Periode: " + two_digits(r->from) + " t/m " + two_digits(r->to); }};
  const ui::Align right = ui::Align::Right;
  // The total below points at these columns by position counted from zero: 2 is Debet, 3 Credit, 4
  // Saldo. Moving a column means changing those numbers too.
  t.columns = {
      {.title = d ? "Debiteur" : "Crediteur",
       .value = bind([] { return std::to_string(REL.NUMMER.value()); }, nullptr),
       .picture = "@s8",
       .width = mm(19)},
      {.title = "Naam", .value = bind(REL.NAAM), .picture = "@s40", .width = mm(79)},
      {.title = "Debet", .value = bind(r->debit), .picture = "@n13`2b", .width = mm(24), .align = right},
      {.title = "Credit", .value = bind(r->credit), .picture = "@n13`2b", .width = mm(24), .align = right},
      {.title = "Saldo", .value = bind(r->balance), .picture = "@n-13`2b", .width = mm(24), .align = right},
  };
  // The debit total shows 0,00, the credit total stays blank at zero.
  t.total = ovlogic::ReportTotal{.label = {},
                                 .label_column = 1,
                                 .sums = {{.column = 2, .of = bind(r->debit), .picture = "@n13`2"},
                                          {.column = 3, .of = bind(r->credit), .picture = "@n13`2b"},
                                          {.column = 4, .of = bind(r->balance), .picture = "@n-13`2"}}};
  // The sheet: a heading, the titles in row 3, a row per relation from row 4; the amounts as
  // numbers, empty at zero, the balance a formula of the two.
  t.sheet_heading = [r, d] {
    return std::vector<std::string>{std::string(d ? "Saldilijst debiteuren " : "Saldilijst crediteuren ") +
                                     std::to_string(r->year) + " (periode: " + std::to_string(r->from) + " t/m " +
                                     std::to_string(r->to) + ")"};
  };
  // One heading row and one empty row put the titles in row 3. The row numbers 1 and 3 in
  // sheet_titles depend on this and on the heading staying a single line.
  t.sheet_heading_gap = 1;
  // Sheet columns count from one, so these are A to E. Saldo gives an empty value because
  // sheet_row writes its formula.
  t.sheet = {
      {.title = d ? "Debiteur" : "Crediteur", .width = 10, .value = [] { return std::to_string(REL.NUMMER.value()); }},
      {.title = "Naam", .width = 24, .format = "@", .value = [] { return rt::rtrimmed(REL.NAAM.str()); }},
      {.title = "Debet", .width = 11, .format = "#.##0,00", .value = [r] { return r->debit.to_string(); },
       .cell_format = "D2b"},
      {.title = "Credit", .width = 11, .format = "#.##0,00", .value = [r] { return r->credit.to_string(); },
       .cell_format = "D2b"},
      {.title = "Saldo", .width = 11, .format = "#.##0,00", .value = [] { return std::string(); }},
  };
  t.sheet_titles = [](std::int32_t ole) {
    Ovlogic::EXCELRIJVET(ole, 1);
    Ovlogic::EXCELRIJVET(ole, 3);
  };
  t.sheet_row = [](std::int32_t ole, std::int32_t row) {
    const std::string n = std::to_string(row);
    // Row 4 gets "=SOM(C4-D4)"; SOM is the Dutch name of the sheet's SUM function. Column 5 and
    // the letters C and D follow the order of the sheet's columns.
    Ovlogic::EXCELCEL(ole, row, 5, Ovlogic::Formula("=SOM(C" + n + "-D" + n + ")"));
  };
  // Debet and Credit are summed down the sheet; the balance on the total row is the difference of
  // those two totals, by the same formula as in the rows.
  t.sheet_totals = {{.column = 3, .sum = true},
                    {.column = 4, .sum = true},
                    {.column = 5, .formula = [](std::int32_t row) {
                       const std::string n = std::to_string(row);
                       return "=SOM(C" + n + "-D" + n + ")";
                     }}};
  t.sheet_totals_bold = true;
  t.cancelled_sheet = "Het exporteren is afgebroken; de saldilijst in het werkblad is niet volledig.";
  // An empty selection prints its header and the totals at zero; it makes no sheet.
  t.closing = [r](rt::report::Report&, rt::report::PrintJob& job) {
    if (!r->listed) job.print("TOTAAL");
  };
  t.when_empty = to_sheet ? ovlogic::WhenEmpty::Notice : ovlogic::WhenEmpty::Preview;
  return t;
}

// The sums are complete before the relations are opened, and the relations stay open until
// run_report returns. Any output other than the sheet gets the printed layout.
void run_list(std::string_view kind, std::int16_t year, std::uint8_t from, std::uint8_t to, std::string_view output) {
  GLOBALREQUEST = 0;
  GLOBALRESPONSE = 0;
  const bool to_sheet = output == ui::output_sheet;
  const std::optional<ovlogic::TableReport> report = balances_list_report(kind, year, from, to, to_sheet);
  if (!report) return;
  const rt::OpenGuard relations(*Access::RELATIE, {.report = false});
  ovlogic::run_report(*report, output, Ovledger::settings());
}

// The window's values.
struct ListChoice {
  std::int16_t year = 0;
  std::uint8_t from = 0, to = 12;
};

}  // namespace

// The sums are read here, when the report is built, and not when it runs. Lines posted afterwards
// show only in a newly built report.
std::optional<ovlogic::TableReport> balances_list_report(std::string_view kind, std::int16_t year, std::uint8_t from,
                                                         std::uint8_t to, bool to_sheet) {
  auto r = std::make_shared<ListRun>();
  r->kind = std::string(kind);
  r->year = year;
  r->from = from;
  r->to = to;
  std::optional<std::map<std::int32_t, RelationSums>> sums = relation_sums(year, from, to);
  if (!sums) return std::nullopt;
  r->sums = std::move(*sums);
  return list_report(std::move(r), to_sheet);
}

ui::PrintOptionsDecl balances_list_options(std::string_view kind_text) {
  using ui::bind;
  // A copy, because the report closure runs later, when the text behind the view may be gone.
  const std::string kind(kind_text);
  // Shared by the spin boxes, which write into it, and the report closure, which reads it at the
  // moment the output is made. The periods start at 0 to 12, the full range the boxes allow.
  auto c = std::make_shared<ListChoice>();
  c->year = GLO::BOEKJAAR.load();
  ui::PrintOptionsDecl d;
  d.procedure = "PresetSaldilijst";
  d.caption = std::string("Afdrukken saldilijst") + (debtors(kind) ? " debiteuren" : " crediteuren");
  d.keep_position = true;
  d.output_prompt = "&Uitvoer naar:";
  d.options_before = {
      ui::row({ui::prompt("&Boekjaar:"), reports::spin_of("?LOC:Boekjaar", bind(c->year), "@n04", 1900, 2999)
                                             .tip("Geef hier het boekjaar op")}),
      ui::row({ui::prompt("&Periode:"),
               reports::spin_of("?LOC:PeriodeVan", bind(c->from), "@n02", 0, 12).tip("Geef hier de start periode op"),
               ui::prompt("t/m:"),
               reports::spin_of("?LOC:PeriodeTot", bind(c->to), "@n02", 0, 12).tip("Geef hier de eind periode op ")}),
  };
  d.first_output = [] { return reports::kept_output(output_key); };
  d.before_show = [](ui::Window& w) {
    reports::limit_year(w);
    w.set_tooltip(w.id_of("?Uitvoer"), "Geef hier aan in welke vorm de uitvoer moet worden gepresenteerd");
    w.set_tooltip(w.id_of("?OK"), "Begin met genereren van overzicht");
    w.set_tooltip(w.id_of("?Annuleren"), "Annuleer deze actie");
  };
  d.report = [c, kind](std::string_view output) {
    // Kept before the list runs, so the choice is remembered even when the journal cannot be read.
    reports::keep_output(output_key, output);
    if (output == ui::output_sheet) ExcelSaldilijst(kind, c->year, c->from, c->to);
    else ReportSaldilijst(kind, c->year, c->from, c->to);
  };
  return d;
}

}  // namespace ovledger::statements

void PresetSaldilijst(std::string_view kind) {
  ovlogic::run_print_options(ovledger::statements::balances_list_options(kind), Ovledger::settings());
}

void ReportSaldilijst(std::string_view kind, std::int16_t year, std::uint8_t from, std::uint8_t to) {
  ovledger::statements::run_list(kind, year, from, to, rt::ui::output_printer);
}

void ExcelSaldilijst(std::string_view kind, std::int16_t year, std::uint8_t from, std::uint8_t to) {
  ovledger::statements::run_list(kind, year, from, to, rt::ui::output_sheet);
}
