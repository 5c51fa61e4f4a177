// The recapitulations: the lines of a book year and a range of periods per ledger account, of
// one journal, or per cost centre (optionally only its totals), and their options windows.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovledger/ledger/ledger_reports.h"
#include "ovledger/ledger/reports_common.h"
#include "ovledger/ovledger.h"
#include "ovlogic/checks.h"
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
#include "runtime/ui/window.h"

namespace ovledger::reports {

namespace recap_detail {

namespace ui = rt::ui;
using rt::Decimal;
using Op = rt::data::Condition::Op;

// Turns a choice of account, journal or cost centre into a printed or exported list of ledger
// lines. An options window gathers year, periods and output, and its report callback calls the
// matching Report procedure, which fills a RecapRun and hands it to run_recap. That opens the
// joined tables and runs the table report described by recap_report. The report's callbacks share
// the one RecapRun: recap_lines turns it into joins, order and filters, and take_line updates its
// sums for each row. Columns, sheet cells and footers then read those sums or the global record
// buffers, so row order and group breaks must agree.
enum class Recap : std::uint8_t { Account, Journal, CostCentre };

// The state of one run, held by shared_ptr in the report's lambdas. Columns and footers are bound
// to its amount fields, so the same object has to live until the report is done. kind, totals_only
// and account_picture must be set before the report is built from them.
struct RecapRun {
  Recap kind = Recap::Account;
  std::uint8_t journal = 0;
  std::string journal_name;
  std::int16_t year = 0;
  // Both ends count: 1 and 3 take the periods 1, 2 and 3. The default starts at period 0, not 1.
  std::uint8_t first = 0, last = 12;
  bool totals_only = false;
  // Filled by run_recap, not by the Report procedures.
  std::string account_picture;
  // The line's sides, and the sums of the group so far (the account's, the cost centre's).
  Decimal debit, credit, balance;
  // The account or cost centre number that the group sums belong to. With -1 at the start, a first
  // line on 4000 is seen as a new group.
  std::int64_t group = -1;
  // The group sums restart at each new group. The two totals run on over the whole report and are
  // printed at the end of the journal recapitulation.
  Decimal group_debit, group_credit, group_balance, debit_total, credit_total;
};

// Runs once for each row, while GBJ holds that line. It sets the line's own amounts and then adds
// them to the sums. Lines of 100 and -30 on the same account leave group_balance at 70, while
// their debit and credit sides are summed apart.
void take_line(RecapRun& r) {
  const Sides s = sides_of(GBJ.BEDRAG.value());
  r.debit = s.debit;
  r.credit = s.credit;
  r.balance = GBJ.BEDRAG.value();
  // This must be the same field that the printed group breaks on in recap_report, or a footer
  // would show sums of another set of lines. The journal recapitulation falls under the account
  // here too, but it prints the totals instead of these sums.
  const std::int64_t group = r.kind == Recap::CostCentre ? GBJ.KOSTENPLAATS.value() : GBJ.REKENING.value();
  // A change of number is the sole sign of a new group, so the lines of a group must arrive
  // together. In the order 4000, 8000, 4000 the second run of 4000 would start from zero again.
  // The reset comes before the additions, so that the line opening a group is counted in it.
  if (group != r.group) {
    r.group = group;
    r.group_debit = r.group_credit = r.group_balance = Decimal(0);
  }
  r.group_debit += s.debit;
  r.group_credit += s.credit;
  r.group_balance += r.balance;
  r.debit_total += s.debit;
  r.credit_total += s.credit;
}

// What the pages, the sheet and the groups print of a line, its entry, journal, account and
// cost centre: a line of wide records reads no more than that (View::fields).
void recap_fields(rt::View& view, bool centre) {
  // When a column, heading or sheet cell starts to use another field of these tables, that field
  // has to be added here as well.
  std::vector<const rt::FieldBase*> wanted = {
      &GBJ.PERIODE, &GBJ.DATUM,     &GBJ.OMSCHRIJVING, &GBJ.BEDRAG,     &GBJ.REKENING, &GBJ.KOSTENPLAATS,
      &GBJ.BTWCODE, &GBJ.BTWBEDRAG, &DBJ.DAGBOEK,      &DBJ.STUKNUMMER, &DBJ.VALUTA,   &DBJ.KOERS,
      &DGB.NAAM,    &SCH.NAAM};
  // The cost centre table is joined in the cost centre recapitulation alone, so its fields can be
  // asked for only there.
  if (centre) wanted.insert(wanted.end(), {&KST.NUMMER, &KST.NAAM});
  view.fields(wanted);
}

// Shapes the view over the ledger lines: joins first, then fields, order and filters. The number
// that join returns names the joined table in the later calls, while 0 stands for the ledger line
// itself. The order chosen for each kind also has to suit the group sums in take_line.
void recap_lines(rt::View& view, const RecapRun& r) {
  if (r.kind == Recap::Journal) {
    // The entry's period decides.
    const int entry = view.join(*Access::DAGBOEKJOURNAAL, DBJ.IDkey, {"ID"}, true);
    view.join(*Access::SCHEMA, SCH.NummerKey, {"REKENING"});
    // The journal number is taken from the entry, not from the ledger line, hence the entry's
    // index as the last argument.
    view.join(*Access::DAGBOEK, DGB.NummerKey, {"DAGBOEK"}, false, entry);
    recap_fields(view, false);
    // Reads the entries by their book year key and, under each entry, its lines by ID, so that the
    // lines of one entry stay together.
    view.order_through(entry, *Access::DAGBOEKJOURNAAL->def().find_key("BoekjaarKey"),
                       *Access::GROOTBOEKJOURNAAL->def().find_key("IDkey"), 0);
    view.filter(entry, "BOEKJAAR", Op::Eq, std::int64_t{r.year});
    view.filter(entry, "DAGBOEK", Op::Eq, std::int64_t{r.journal});
    // Filters on the entry's header, with both ends included. When first is higher than last, no
    // period meets both conditions and the list is empty.
    view.filter(entry, "PERIODE", Op::Ge, std::int64_t{r.first});
    view.filter(entry, "PERIODE", Op::Le, std::int64_t{r.last});
    return;
  }
  // The line's period decides.
  const int entry = view.join(*Access::DAGBOEKJOURNAAL, DBJ.IDkey, {"ID"});
  view.join(*Access::DAGBOEK, DGB.NummerKey, {"DAGBOEK"}, false, entry);
  view.join(*Access::SCHEMA, SCH.NummerKey, {"REKENING"});
  if (r.kind == Recap::CostCentre) {
    // Only lines whose cost centre exists, in the order of the cost centres.
    const int centre = view.join(*Access::KOSTENPLAATS, KST.NummerKey, {"KOSTENPLAATS"}, true);
    recap_fields(view, true);
    // Brings the lines in cost centre by cost centre, which the group sums and the printed group
    // need. An order by account would split a cost centre into many small groups.
    view.order_through(centre, *Access::KOSTENPLAATS->def().find_key("NummerKey"),
                       *Access::GROOTBOEKJOURNAAL->def().find_key("KostenplaatsKey"), 0);
    // Year and period are tested on the ledger line here, unlike in the journal recapitulation,
    // which tests them on the entry.
    view.filter(0, "BOEKJAAR", Op::Eq, std::int64_t{r.year});
    view.filter(0, "PERIODE", Op::Ge, std::int64_t{r.first});
    view.filter(0, "PERIODE", Op::Le, std::int64_t{r.last});
  } else {
    recap_fields(view, false);
    // With the year fixed by the filter below, this key brings the lines of one account together,
    // as the group sums need.
    view.order(&GBJ.BoekjaarRekeningKey);
    view.filter(0, "BOEKJAAR", Op::Eq, std::int64_t{r.year});
    line_periods(view, r.first, r.last);
  }
}

std::string number_text(std::int64_t n) { return std::to_string(n); }

// Describes the report without reading a line. The title, columns and sheet are settled now from
// kind and totals_only, so changing those in the run afterwards would not alter them. The lambdas
// read the rest from the run and the record buffers when the report calls them.
ovlogic::TableReport recap_report(std::shared_ptr<RecapRun> r) {
  using rt::report::mm;
  using ui::bind;
  ovlogic::TableReport t;
  t.access = Access::GROOTBOEKJOURNAAL;
  t.relate = Relate::GROOTBOEKJOURNAAL;
  t.plural = "recapitulatie";
  switch (r->kind) {
    case Recap::Account:
      t.procedure = "ReportRecapitulatieGrootboek";
      t.title = "Recapitulatie grootboek";
      break;
    case Recap::Journal:
      t.procedure = "ReportRecapitulatieDagboek";
      t.title = "Recapitulatie dagboek";
      break;
    case Recap::CostCentre:
      t.procedure = "ReportRecapitulatieGrootboekKostenplaats";
      t.title = "Recapitulatie kostenplaatsen";
      break;
  }
  t.arrange = [r](rt::View& view) { recap_lines(view, *r); };
  // The progress follows the key the lines are read by (the journal's by the entries, whose
  // lines' IDs rise with them), so that they are not counted first.
  t.order = r->kind == Recap::Account ? &GBJ.BoekjaarRekeningKey
            : r->kind == Recap::CostCentre ? &GBJ.KostenplaatsKey
                                           : &GBJ.IDkey;
  // The debit, credit and balance columns show fields of the run, not of the record, so they are
  // right for a row only after take_line has handled it.
  t.on_row = [r] { take_line(*r); };
  t.book_year = [r] { return r->year; };
  // std::to_string promotes the one-byte periods to int, so 0 and 12 give "Periode: 0 t/m 12" and
  // not two characters.
  t.header_lines = {[r] { return "Boekjaar: " + std::to_string(r->year); },
                    [r] { return "Periode: " + std::to_string(r->first) + " t/m " + std::to_string(r->last); }};
  // Number and name come from the run, not from the row buffers. Journal 6 named Memoriaal gives
  // "Dagboek: 6 Memoriaal".
  if (r->kind == Recap::Journal)
    t.header_lines.push_back([r] { return "Dagboek: " + std::to_string(r->journal) + " " + r->journal_name; });
  const ui::Align right = ui::Align::Right;
  // A journal number of 0 gives an empty cell, not a "0" with a stray name. It matters for a line
  // whose entry is not found, since the account and cost centre views do not demand one.
  const auto journal_name = [] {
    return DBJ.DAGBOEK.value() != 0 ? std::to_string(DBJ.DAGBOEK.value()) + " " + rt::rtrimmed(DGB.NAAM.str())
                                    : std::string();
  };
  // Column widths in millimetres, used for the columns and again for the positions of headings and
  // sums. Both layouts add up to 190, and both have description, debit and credit at indexes 4, 5
  // and 6, which the shape code below relies on.
  std::vector<int> widths;
  if (r->kind == Recap::Journal) {
    widths = {18, 18, 10, 58, 42, 22, 22};
    t.columns = {
        {.title = "Stuknummer", .value = bind(DBJ.STUKNUMMER), .picture = "@n_8b", .width = mm(widths[0]), .align = right},
        {.title = "Datum", .value = bind(GBJ.DATUM), .picture = "@d17b", .width = mm(widths[1])},
        {.title = "Per.", .value = bind(GBJ.PERIODE), .picture = "@n2", .width = mm(widths[2]), .align = right},
        {.title = "Rekening",
         .value = bind([r] { return shown(Decimal(GBJ.REKENING.value()), r->account_picture) + "  " +
                                    rt::rtrimmed(SCH.NAAM.str()); },
                       nullptr),
         .width = mm(widths[3])},
        {.title = "Omschrijving", .value = bind(GBJ.OMSCHRIJVING), .width = mm(widths[4])},
        {.title = "Debet", .value = bind(r->debit), .picture = amount_blank, .width = mm(widths[5]), .align = right},
        {.title = "Credit", .value = bind(r->credit), .picture = amount_blank, .width = mm(widths[6]), .align = right},
    };
  } else {
    widths = {15, 20, 32, 20, 37, 22, 22, 22};
    // In the totals-only mode the group footer is the printed row: number in the first column,
    // name from the second on. The first two titles change to suit that, and the next three are
    // blanked because nothing of a single line is shown.
    const bool only = r->totals_only;
    t.columns = {
        {.title = only ? "Nummer" : "Periode", .value = bind(GBJ.PERIODE), .picture = "@n2", .width = mm(widths[0]),
         .align = right},
        {.title = only ? "Kostenplaats" : "Datum", .value = bind(GBJ.DATUM), .picture = "@d17b", .width = mm(widths[1])},
        {.title = only ? "" : "Dagboek", .value = bind(journal_name, nullptr), .width = mm(widths[2])},
        {.title = only ? "" : "Stuknummer", .value = bind(DBJ.STUKNUMMER), .picture = "@n_8b", .width = mm(widths[3]),
         .align = right},
        {.title = only ? "" : "Omschrijving", .value = bind(GBJ.OMSCHRIJVING), .width = mm(widths[4])},
        {.title = "Debet", .value = bind(r->debit), .picture = amount_blank, .width = mm(widths[5]), .align = right},
        {.title = "Credit", .value = bind(r->credit), .picture = amount_blank, .width = mm(widths[6]), .align = right},
        {.title = "Saldo", .value = bind(r->balance), .picture = "@n-13`2b", .width = mm(widths[7]), .align = right},
    };
  }
  // The sheet: the identifying columns, then the amounts as numbers.
  const auto amounts = [r](std::vector<ovlogic::SheetColumn>& sheet) {
    // The sign of the amount decides which cell is filled. A line of 100 fills Debet, a line of
    // -100 fills Credit, and a line of 0 also falls to Credit, so one of the two is always empty.
    sheet.push_back({.title = "Debet", .width = 11, .format = "#.##0,00",
                     .value = [r] { return GBJ.BEDRAG.value() > Decimal(0) ? r->debit.to_string() : std::string(); },
                     .cell_format = "D2"});
    sheet.push_back({.title = "Credit", .width = 11, .format = "#.##0,00",
                     .value = [r] { return GBJ.BEDRAG.value() > Decimal(0) ? std::string() : r->credit.to_string(); },
                     .cell_format = "D2"});
    // Keeps the sign and comes straight from the record, so a credit line shows here as a negative
    // amount.
    sheet.push_back({.title = "Saldo", .width = 11, .format = "#.##0,00",
                     .value = [] { return GBJ.BEDRAG.value().to_string(); }, .cell_format = "D2"});
  };
  const ovlogic::SheetColumn period{.title = "Periode", .width = 8,
                                    .value = [] { return number_text(GBJ.PERIODE.value()); }};
  // The date goes out as its day number, and the cell format "D" marks it as a date.
  const ovlogic::SheetColumn date{.title = "Datum", .width = 10,
                                  .value = [] { return number_text(static_cast<rt::DateNum>(GBJ.DATUM)); },
                                  .cell_format = "D"};
  const ovlogic::SheetColumn description{.title = "Omschrijving", .width = 30, .format = "@",
                                         .value = [] { return rt::rtrimmed(GBJ.OMSCHRIJVING.str()); }};
  const ovlogic::SheetColumn document{.title = "Stuknummer", .width = 12,
                                      .value = [] { return number_text(DBJ.STUKNUMMER.value()); }};
  // The sheet has no group headings, so each row repeats the account, journal or cost centre it
  // belongs to. The amounts are added after the identifying columns, and the order of the pushes
  // is the order of the columns.
  switch (r->kind) {
    case Recap::Account:
      t.sheet = {{.title = "Rekening", .width = 10, .value = [] { return number_text(GBJ.REKENING.value()); }},
                 {.title = "Naam", .width = 30, .format = "@", .value = [] { return rt::rtrimmed(SCH.NAAM.str()); }},
                 period, date,
                 {.title = "Dagboek", .width = 15, .format = "@", .value = [] { return rt::rtrimmed(DGB.NAAM.str()); }},
                 document, description};
      amounts(t.sheet);
      // Code 0 means the line has no VAT code: both VAT cells then stay empty, and the amount is
      // not worked out at all.
      t.sheet.push_back({.title = "BTW-code", .width = 9, .value = [] {
                           return GBJ.BTWCODE.value() != 0 ? number_text(GBJ.BTWCODE.value()) : std::string();
                         }});
      t.sheet.push_back({.title = "BTW-bedrag", .width = 11, .format = "#.##0,00", .value = [] {
                           return GBJ.BTWCODE.value() != 0 ? line_vat_in_base().to_string() : std::string();
                         },
                         .cell_format = "D2"});
      break;
    case Recap::Journal:
      t.sheet = {{.title = "Dagboek", .width = 20, .format = "@", .value = [] { return rt::rtrimmed(DGB.NAAM.str()); }},
                 {.title = "Stuknummer", .width = 12, .value = [] { return number_text(DBJ.STUKNUMMER.value()); }},
                 period, date,
                 {.title = "Rekening", .width = 10, .value = [] { return number_text(GBJ.REKENING.value()); }},
                 {.title = "Naam", .width = 30, .format = "@", .value = [] { return rt::rtrimmed(SCH.NAAM.str()); }},
                 description};
      amounts(t.sheet);
      break;
    case Recap::CostCentre:
      t.sheet = {{.title = "Kostenplaats", .width = 12, .value = [] { return number_text(GBJ.KOSTENPLAATS.value()); }},
                 {.title = "Naam", .width = 30, .format = "@", .value = [] { return rt::rtrimmed(KST.NAAM.str()); }},
                 period, date,
                 {.title = "Dagboek", .width = 15, .format = "@", .value = [] { return rt::rtrimmed(DGB.NAAM.str()); }},
                 document, description};
      amounts(t.sheet);
      break;
  }
  // Left edges of the columns, with the right edge of the last one at the end, so n widths give n
  // + 1 values. The account layout gives, in millimetres, 0, 15, 35, 67, 87, 124, 146, 168 and
  // 190. Each width is converted by itself, just as the columns do it.
  std::vector<int> x = {0};
  for (int w : widths) x.push_back(x.back() + mm(w));
  // Adds the groups and their sums to the page. The edges are captured by value because the lambda
  // outlives this function's locals.
  t.shape = [r, x](rt::report::Report& page) {
    using namespace rt::report;
    // Puts a bold sum under its column, with a rule above it if asked. The inner lambda captures
    // by reference, so it may be used only within this call.
    const auto sum_with_rule = [&](std::size_t column, std::shared_ptr<ui::Binding> v, std::vector<Control>& out,
                                   bool rules) {
      const Rect c = cell(x, column);
      if (rules) out.push_back(line(c.x, 20, c.x + c.width, 20));
      out.push_back(value(std::move(v), amount_total, at(c, 50)).right().bold());
    };
    // The journal recapitulation has one group over a constant value that never changes, so its
    // footer comes once, after the last line, with the running totals. The early return keeps the
    // account groups below out of it.
    if (r->kind == Recap::Journal) {
      std::vector<Control> end = {text("Totaal", at(cell(x, 4), 60)).bold()};
      sum_with_rule(5, bind(r->debit_total), end, true);
      sum_with_rule(6, bind(r->credit_total), end, true);
      page.groups.push_back(group("ALLES", bind([] { return std::string("1"); }, nullptr), band("", 0, {}),
                                  band("TOTALEN", 300, std::move(end))));
      return;
    }
    const bool centre = r->kind == Recap::CostCentre;
    const bool only = r->totals_only;
    std::vector<Control> head;
    if (centre) {
      head = {value(bind(KST.NUMMER), "@n04b", at(cell(x, 0), 40)).bold(),
              value(bind(KST.NAAM), "@s30", at(cell(x, 1, 2), 40)).bold()};
    } else {
      head = {value(bind(GBJ.REKENING), r->account_picture, at(cell(x, 0), 40)).bold(),
              value(bind(SCH.NAAM), "@s30", at(cell(x, 1, 2), 40)).bold()};
    }
    std::vector<Control> foot;
    // Without detail lines the footer must name the cost centre itself. Otherwise the heading has
    // done so, and the footer needs just the word "Totaal".
    if (only) {
      foot = {value(bind(KST.NUMMER), "@n04b", at(cell(x, 0), 20)), value(bind(KST.NAAM), "@s30", at(cell(x, 1, 3), 20))};
    } else {
      foot = {text("Totaal", at(cell(x, 4), 50)).bold()};
    }
    sum_with_rule(5, bind(r->group_debit), foot, !only);
    sum_with_rule(6, bind(r->group_credit), foot, !only);
    sum_with_rule(7, bind(r->group_balance), foot, !only);
    if (!only) foot.push_back(line(0, 280, x.back(), 280));
    // The totals-only mode gets an empty heading of height 0, so that each cost centre takes up a
    // single row.
    Band header = band("KOP", only ? 0 : 260, only ? std::vector<Control>{} : std::move(head));
    header.keep_with_next();
    // Breaks on the same field that take_line compares. Change one and the other has to follow, or
    // sums and footers drift apart.
    page.groups.push_back(group(centre ? "KOSTENPLAATS" : "REKENING",
                                centre ? bind(GBJ.KOSTENPLAATS) : bind(GBJ.REKENING), std::move(header),
                                band("TOTAAL", only ? 220 : 340, std::move(foot))));
    // Hides the printing of the lines, not their reading: the footers still need take_line to have
    // seen every one.
    if (only) page.band("DETAIL").hidden = true;
  };
  return t;
}

// Completes the run, then builds and runs the report. The order counts, because recap_report reads
// the totals-only flag while it sets up the columns.
void run_recap(std::shared_ptr<RecapRun> r, std::string_view output) {
  r->account_picture = Ovlogic::SETSCHEMANUMMERSTRING();
  // Falls back to a six-digit picture when the settings give none, so the account numbers have a
  // format in any case.
  if (r->account_picture.empty()) r->account_picture = "@n06b";
  // The sheet ignores the totals-only mode.
  if (output == ui::output_sheet) r->totals_only = false;
  // Holds the tables that recap_lines joins until run_report returns. The cost centres are opened
  // for all three kinds, though one kind joins them. A new join needs its table added here.
  const rt::OpenGuard tables({*Access::DAGBOEK, *Access::DAGBOEKJOURNAAL, *Access::SCHEMA, *Access::KOSTENPLAATS},
                             {.report = false});
  ovlogic::run_report(recap_report(std::move(r)), output, Ovledger::settings());
}

// The window's values.
struct RecapChoice {
  std::int16_t year = 0;
  std::uint8_t first = 0, last = 12;
  // The number of the chosen journal; 0 means that none is chosen yet, and before_report refuses
  // that.
  std::int32_t journal = 0;
  std::uint8_t totals_only = 0;
};

// The journals as drop-list choices, in the table's order.
std::string journal_choices() {
  // Builds pairs of a name and its number, parted by bars: journals 2 Bank and 6 Memoriaal give
  // "Bank|#2|Memoriaal|#6". The number is what the report needs, the name is what the user sees.
  std::string out;
  rt::FileManager& file = *Access::DAGBOEK;
  const rt::OpenGuard use(file, {.report = false, .keep_position = true});
  // If the table cannot be opened the list is simply empty, without a message from here.
  if (!use) return out;
  file.buffer().clear();
  file.set(&DGB.NummerKey);
  // Any status other than Ok ends the loop, so a read error cuts the list short in the same way as
  // the end of the table.
  while (file.try_next() == rt::data::Status::Ok) {
    if (!out.empty()) out += "|";
    out += rt::rtrimmed(DGB.NAAM.str()) + "|#" + std::to_string(DGB.NUMMER.value());
  }
  return out;
}

// Declares the options window for one kind. The controls and callbacks share one RecapChoice, so a
// callback sees what the user has entered so far. The journal list is read while the declaration
// is built and does not follow later changes.
ui::PrintOptionsDecl recap_window(Recap kind) {
  using ui::bind;
  auto c = std::make_shared<RecapChoice>();
  c->year = GLO::BOEKJAAR.load();
  ui::PrintOptionsDecl d;
  // The name under which the last chosen output is kept. Each kind has its own, so the three
  // windows remember their outputs apart.
  const char* key = "RecapGrootboek";
  switch (kind) {
    case Recap::Account:
      d.procedure = "PresetRecapitulatieGrootboek";
      d.caption = "Recapitulatie grootboek";
      break;
    case Recap::Journal:
      d.procedure = "PresetRecapitulatieDagboek";
      d.caption = "Recapitulatie dagboek";
      key = "RecapDagboek";
      break;
    case Recap::CostCentre:
      d.procedure = "PresetRecapitulatieGrootboekKostenplaats";
      d.caption = "Recapitulatie kostenplaatsen";
      key = "RecapKostenplaats";
      break;
  }
  d.keep_position = true;
  d.output_prompt = "&Uitvoer naar:";
  if (kind == Recap::Journal)
    d.options_before.push_back(ui::row({ui::prompt("&Dagboek:"),
                                        ui::drop_list("?LOC:Dagboek", bind(c->journal), journal_choices())
                                            .width(120)
                                            .striped()
                                            .tip("Geef hier de naam van het dagboek op")}));
  d.options_before.push_back(
      ui::row({ui::prompt("&Boekjaar:"), spin_of("?LOC:Boekjaar", bind(c->year), "@n04", 1900, 2999)}));
  d.options_before.push_back(ui::row({ui::prompt("&Periode:"), spin_of("?LOC:PeriodeVan", bind(c->first), "@n2", 0, 255),
                                      ui::prompt("t/m:"), spin_of("?LOC:PeriodeTot", bind(c->last), "@n2", 0, 255)}));
  if (kind == Recap::CostCentre)
    d.options_before.push_back(ui::check("?LOC:Verdicht", "Alleen totalen tonen", bind(c->totals_only)));
  const std::string kept_key = key;
  d.first_output = [kept_key] { return kept_output(kept_key); };
  d.before_show = [](ui::Window& w) { limit_year(w); };
  // Choosing the sheet clears the tick and greys the box, as the sheet has no totals-only form.
  // Going back to another output enables the box again but does not bring the tick back.
  if (kind == Recap::CostCentre)
    d.on_output = [c](ui::Window& w, std::string_view output) {
      if (output == ui::output_sheet) c->totals_only = 0;
      w.enable(w.id_of("?LOC:Verdicht"), output != ui::output_sheet);
    };
  // Returning false stops the report, and the cursor goes back to the journal list, so that no
  // report runs for journal 0.
  if (kind == Recap::Journal)
    d.before_report = [c](ui::Window& w, std::string_view) {
      if (c->journal != 0) return true;
      Ovlogic::FOUTIEVEINVOER("U bent verplicht een (geldig) dagboek op te geven.");
      w.select(w.id_of("?LOC:Dagboek"));
      return false;
    };
  d.report = [c, kind, kept_key](std::string_view output) {
    // The choice is kept before the report starts, so it is remembered whatever becomes of the
    // report.
    keep_output(kept_key, output);
    switch (kind) {
      case Recap::Account: ReportRecapitulatieGrootboek(c->year, c->first, c->last, output); break;
      case Recap::Journal:
        ReportRecapitulatieDagboek(static_cast<std::uint8_t>(c->journal), c->year, c->first, c->last, output);
        break;
      case Recap::CostCentre:
        ReportRecapitulatieGrootboekKostenplaats(c->year, c->first, c->last, c->totals_only != 0 ? 1 : 0, output);
        break;
    }
  };
  return d;
}

}  // namespace recap_detail

// These three functions hand out a window's declaration without running it; the Preset procedures
// below do the running.
rt::ui::PrintOptionsDecl recap_account_options() { return recap_detail::recap_window(recap_detail::Recap::Account); }
rt::ui::PrintOptionsDecl recap_journal_options() { return recap_detail::recap_window(recap_detail::Recap::Journal); }
rt::ui::PrintOptionsDecl recap_cost_centre_options() {
  return recap_detail::recap_window(recap_detail::Recap::CostCentre);
}

}  // namespace ovledger::reports

void PresetRecapitulatieGrootboek() {
  ovlogic::run_print_options(ovledger::reports::recap_account_options(), Ovledger::settings());
}

void PresetRecapitulatieDagboek() {
  // Keeps the journals open for as long as the window is up, around the shorter use in
  // journal_choices.
  const rt::OpenGuard journals(*Access::DAGBOEK, {.report = false});
  ovlogic::run_print_options(ovledger::reports::recap_journal_options(), Ovledger::settings());
}

void PresetRecapitulatieGrootboekKostenplaats() {
  ovlogic::run_print_options(ovledger::reports::recap_cost_centre_options(), Ovledger::settings());
}

namespace {

// Fills what the three kinds have in common. The journal, its name and the totals-only flag are
// left to the caller, and the account picture to run_recap.
std::shared_ptr<ovledger::reports::recap_detail::RecapRun> recap_run(ovledger::reports::recap_detail::Recap kind,
                                                                     std::int16_t year, std::uint8_t first,
                                                                     std::uint8_t last) {
  auto r = std::make_shared<ovledger::reports::recap_detail::RecapRun>();
  r->kind = kind;
  r->year = year;
  r->first = first;
  r->last = last;
  return r;
}

}  // namespace

void ReportRecapitulatieGrootboek(std::int16_t year, std::uint8_t first, std::uint8_t last, std::string_view output) {
  using namespace ovledger::reports::recap_detail;
  run_recap(recap_run(Recap::Account, year, first, last), output);
}

void ReportRecapitulatieDagboek(std::uint8_t journal, std::int16_t year, std::uint8_t first, std::uint8_t last,
                                std::string_view output) {
  using namespace ovledger::reports::recap_detail;
  auto r = recap_run(Recap::Journal, year, first, last);
  r->journal = journal;
  {
    // The inner block releases this guard before the report opens the table for itself. The key
    // field is set after the guard is made, so the position to keep is taken first.
    const rt::OpenGuard journals(*Access::DAGBOEK, {.report = false, .keep_position = true});
    DGB.NUMMER = journal;
    // An unknown journal is no error here: the name stays empty and the report runs with the
    // number alone in its heading.
    if (journals && Access::DAGBOEK->try_fetch(DGB.NummerKey) == rt::data::Status::Ok)
      r->journal_name = rt::rtrimmed(DGB.NAAM.str());
  }
  run_recap(std::move(r), output);
}

void ReportRecapitulatieGrootboekKostenplaats(std::int16_t year, std::uint8_t first, std::uint8_t last,
                                             std::uint8_t totals_only, std::string_view output) {
  using namespace ovledger::reports::recap_detail;
  auto r = recap_run(Recap::CostCentre, year, first, last);
  // Any value but 0 asks for totals only; run_recap drops the wish again when the output is a
  // sheet.
  r->totals_only = totals_only != 0;
  run_recap(std::move(r), output);
}
