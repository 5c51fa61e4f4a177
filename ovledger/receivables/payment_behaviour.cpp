// How debtors or creditors pay: per invoice the days from its document's date to its payment
// (a payment in parts moving the end halfway to each later part), per relation the average of
// those terms, and over all relations the average of theirs; for one or two book years, read
// from the relations' ledger lines in the order of relation, invoice and date, so that an
// invoice of one year meets its payment in the next.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/procedures.h"
#include "ovledger/ledger/reports_common.h"
#include "ovledger/ovledger.h"
#include "ovledger/receivables/receivable_reports.h"
#include "ovlogic/discounts.h"
#include "ovlogic/procedure_names.h"
#include "ovlogic/spreadsheet.h"
#include "ovlogic/table_report.h"
#include "ovlogic/windows.h"
#include "runtime/core/date.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/report/print_job.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/print_options.h"
#include "runtime/ui/window.h"

namespace ovledger::receivables {

// Collects payment terms from ledger lines and offers them as a printed report or a spreadsheet.
// The options window gathers a choice and hands it to ReportBetalingsgedrag, which fills one
// Behaviour that the report's closures share. take_line keeps the current invoice and relation
// open in it and, when either number changes, closes them and leaves the finished line in pending;
// the print and sheet callbacks copy that line to out, from which the columns read. The groups are
// found by change of number alone, so the lines must arrive in the order the view sets, and finish
// must run after the last one to close what is still open.
std::int64_t average_days(std::int64_t sum, std::int64_t count) {
  // An empty group averages 0, so callers need no check before dividing; an overall average over
  // no counted relation ends here.
  if (count <= 0) return 0;
  // Rounds to the nearest whole day with halves away from zero, done on the magnitude so that both
  // signs round alike: 75 over 2 gives (150 + 2) / 4 = 38, and -75 over 2 gives -38.
  const std::int64_t magnitude = ((sum < 0 ? -sum : sum) * 2 + count) / (2 * count);
  return sum < 0 ? -magnitude : magnitude;
}

// The first payment sets the end, since 0 stands for none yet; a later one moves it half the
// distance. Parts paid on days 100, 110 and 125 give 100, then 105, then 115. The result depends
// on the order of the calls: the same parts taken backwards end on 108.
rt::DateNum payment_end(rt::DateNum end, rt::DateNum paid) {
  if (end == 0) return paid;
  return static_cast<rt::DateNum>(end + average_days(static_cast<std::int64_t>(paid) - end, 2));
}

namespace behaviour_detail {

namespace ui = rt::ui;
using ui::bind;
using ui::Window;
using Op = rt::data::Condition::Op;

// A line the run writes: an invoice's (full list) or a relation's (short list).
struct Written {
  // The relation and name are filled even when show_relation is false, because the sheet writes
  // them on every row while paper leaves them blank after the relation's first line.
  std::int32_t relation = 0;
  std::string name;
  bool show_relation = true;
  std::int32_t invoice = 0;
  rt::DateNum start = 0, end = 0;
  // In the full list the average is the relation's running one up to and including this invoice;
  // in the short list it is the relation's final one and term stays 0.
  std::int64_t term = 0, average = 0;
};

// The state of one run, carried from row to row. The fields up to short_list are set before
// reading starts; the rest belongs to take_line, finish and the output callbacks.
struct Behaviour {
  bool creditors = false;
  std::int16_t year = 0;
  bool previous_year = false;
  std::int32_t relation_filter = 0;
  bool short_list = false;
  // The groups being collected.
  bool started = false, finished = false;
  // The group still open, not the row just read: at a change these keep the old numbers until the
  // closing functions have written them out.
  std::int32_t relation = 0, invoice = 0;
  std::string name;
  bool relation_shown = false;  // the relation's number and name printed on a line already
  // Both are 0 while unknown; an invoice counts only once both are filled.
  rt::DateNum start = 0, end = 0;
  std::int64_t relation_sum = 0, relation_count = 0, relation_average = 0;
  // The sum is of the relations' rounded averages, so a relation with one paid invoice weighs as
  // much as one with a hundred.
  std::int64_t overall_sum = 0, relations_counted = 0, overall_average = 0;
  // What the row read made to write, in order; the line being printed or written.
  std::vector<Written> pending;
  bool separator_pending = false;
  Written out;
};

// The date of the journal document `id`; 0 when it is not there.
rt::DateNum document_date(std::int32_t id) {
  // This runs in the middle of reading the ledger lines, hence the request to keep the table's
  // position; a table that cannot be opened is not reported but gives 0, as a missing document
  // does.
  const rt::OpenGuard use(*Access::DAGBOEKJOURNAAL, {.report = false, .keep_position = true});
  DBJ.clear();
  DBJ.ID = id;
  if (!use || Access::DAGBOEKJOURNAAL->try_fetch(DBJ.IDkey) != rt::data::Status::Ok) return 0;
  return static_cast<rt::DateNum>(DBJ.DATUM);
}

// Ends the open invoice and starts the next. An invoice without a payment, or a payment without an
// invoice line, leaves no term and no output. Terms of 30 and 45 days make the running average 30
// and then 38. A payment dated before the invoice gives a negative term, which counts as such.
void close_invoice(Behaviour& b, std::int32_t next_invoice) {
  if (b.start != 0 && b.end != 0) {
    const std::int64_t term = static_cast<std::int64_t>(b.end) - b.start;
    b.relation_sum += term;
    ++b.relation_count;
    b.relation_average = average_days(b.relation_sum, b.relation_count);
    if (!b.short_list) {
      // Must come after the average is updated, as the line shows the average with this invoice in
      // it, and before relation_shown is set, so that the relation's first line still carries
      // number and name.
      b.pending.push_back({.relation = b.relation, .name = b.name, .show_relation = !b.relation_shown,
                           .invoice = b.invoice, .start = b.start, .end = b.end, .term = term,
                           .average = b.relation_average});
      b.relation_shown = true;
    }
  }
  // Cleared whether or not the invoice counted; otherwise a start or end left over would be paired
  // with the next invoice's dates.
  b.start = b.end = 0;
  b.invoice = next_invoice;
}

// Ends the open relation and starts the next; close_invoice has to run first, or the relation's
// last invoice would miss its average. Relations without a paid invoice are left out of the
// overall average: averages of 38 and 10 with a third relation unpaid give 24, not 16.
void close_relation(Behaviour& b, std::int32_t next_relation, std::string next_name) {
  if (b.relation_count > 0) {
    b.overall_sum += b.relation_average;
    ++b.relations_counted;
    if (b.short_list) b.pending.push_back({.relation = b.relation, .name = b.name, .average = b.relation_average});
    else b.separator_pending = true;
  }
  b.relation_sum = b.relation_count = b.relation_average = 0;
  b.relation = next_relation;
  b.name = std::move(next_name);
  b.relation_shown = false;
}

// Takes the row now in the GBJ and REL buffers. Closing comes before the row's own amount and date
// are used, since those belong to the new group. At most one line becomes pending per row:
// close_invoice adds one only in the full list, close_relation only in the short one.
void take_line(Behaviour& b) {
  b.pending.clear();
  b.separator_pending = false;
  const std::int32_t relation = GBJ.RELATIE.value();
  const std::int32_t invoice = GBJ.FACTUUR.value();
  std::string name = rt::rtrimmed(REL.NAAM.str());
  // The first row only opens the groups; without this the initial zeros would be closed as if they
  // were a relation.
  if (!b.started) {
    b.started = true;
    b.relation = relation;
    b.invoice = invoice;
    b.name = name;
  } else if (relation != b.relation) {
    // A new relation closes the invoice too, even when the invoice number happens to be the same
    // in both.
    close_invoice(b, invoice);
    close_relation(b, relation, std::move(name));
  } else if (invoice != b.invoice) {
    close_invoice(b, invoice);
  }
  // A creditor's invoice is a credit: turned, so that for both kinds a payment is negative.
  rt::Decimal amount = GBJ.BEDRAG.value();
  if (b.creditors) amount = -amount;
  const auto date = static_cast<rt::DateNum>(GBJ.DATUM);
  if (amount.sign() < 0) {
    b.end = payment_end(b.end, date);
  } else {
    // A line with an originating document takes that document's date instead of its own. If the
    // document is not found the start becomes 0, and the invoice does not count unless a later
    // line supplies a start. A zero amount also comes here, and a later line of this kind replaces
    // the start.
    b.start = GBJ.ORGID.value() != 0 ? document_date(GBJ.ORGID.value()) : date;
  }
}

// After the last line: the last invoice and relation closed, the overall average taken.
void finish(Behaviour& b) {
  b.pending.clear();
  b.separator_pending = false;
  // The pending line is already cleared at this point, so a second call yields nothing instead of
  // the last line again.
  if (b.finished || !b.started) return;
  b.finished = true;
  // The order matters: the invoice feeds the relation's average, and that feeds the overall one.
  close_invoice(b, 0);
  close_relation(b, 0, {});
  b.overall_average = average_days(b.overall_sum, b.relations_counted);
}

std::string days(std::int64_t n) { return std::to_string(n) + " dgn"; }
std::string date_text(rt::DateNum d) { return day_text(d); }

// Describes the report for paper and sheet alike. The closures hold the shared state because they
// run after this function has returned; the choice of list is read here, while the columns are
// built.
ovlogic::TableReport report(std::shared_ptr<Behaviour> b, bool sheet) {
  using rt::report::mm;
  ovlogic::TableReport t;
  // Paper says that no line was found; a sheet is simply not made.
  t.when_empty = sheet ? ovlogic::WhenEmpty::Silent : ovlogic::WhenEmpty::Notice;
  t.procedure = "ReportBetalingsgedrag";
  t.access = Access::GROOTBOEKJOURNAAL;
  t.relate = Relate::GROOTBOEKJOURNAAL;
  t.plural = "betalingsgedrag";
  t.title = std::string("Betalingsgedrag") + (b->creditors ? " crediteuren" : " debiteuren");
  t.name = "Saldilijst";
  t.book_year = [b] { return b->year; };
  t.header_lines = {[b] {
    return "Periode: " + std::to_string(b->year) +
           (b->previous_year ? " + " + std::to_string(b->year - 1) : std::string());
  }};
  t.arrange = [b](rt::View& view) {
    const int relation = view.join(*Access::RELATIE, REL.NummerKey, {"RELATIE"}, true);
    const auto field = [](rt::FieldBase& f) { return f.number() - 1; };
    // Grouping needs relation and then invoice, and payment_end needs the dates ascending. The
    // document and line number settle the order of lines on the same day.
    view.order({{.field = field(GBJ.RELATIE)}, {.field = field(GBJ.FACTUUR)}, {.field = field(GBJ.DATUM)},
                {.field = field(GBJ.ID)}, {.field = field(GBJ.REGEL)}});
    // Both bounds are inclusive: 2024 with the previous year reads 2023 and 2024, without it both
    // bounds are 2024.
    view.filter(0, "BOEKJAAR", Op::Ge, std::int64_t{b->previous_year ? b->year - 1 : b->year});
    view.filter(0, "BOEKJAAR", Op::Le, std::int64_t{b->year});
    // One relation, of whatever kind, in place of the window's kind.
    if (b->relation_filter != 0) view.filter(0, "RELATIE", Op::Eq, std::int64_t{b->relation_filter});
    else view.filter(relation, "SOORT", Op::Eq, std::string(b->creditors ? "C" : "D"));
  };
  t.on_row = [b] { take_line(*b); };

  const ui::Align right = ui::Align::Right;
  const std::string first = b->creditors ? "Crediteur" : "Debiteur";
  const auto relation_number = [b] { return b->out.show_relation ? std::to_string(b->out.relation) : std::string(); };
  const auto relation_name = [b] { return b->out.show_relation ? b->out.name : std::string(); };
  if (b->short_list) {
    t.columns = {{.title = first, .value = bind(relation_number, nullptr), .width = mm(20)},
                 {.title = "Naam", .value = bind(relation_name, nullptr), .width = mm(70)},
                 {.title = "Termijn", .value = bind([b] { return days(b->out.average); }, nullptr), .width = mm(25),
                  .align = right}};
  } else {
    t.columns = {
        {.title = first, .value = bind(relation_number, nullptr), .width = mm(20)},
        {.title = "Naam", .value = bind(relation_name, nullptr), .width = mm(55)},
        {.title = "Factuur", .value = bind([b] { return std::to_string(b->out.invoice); }, nullptr), .width = mm(20),
         .align = right},
        {.title = "Startdatum", .value = bind([b] { return date_text(b->out.start); }, nullptr), .width = mm(22),
         .align = right},
        {.title = "Einddatum", .value = bind([b] { return date_text(b->out.end); }, nullptr), .width = mm(22),
         .align = right},
        {.title = "Termijn", .value = bind([b] { return days(b->out.term); }, nullptr), .width = mm(20), .align = right},
        {.title = "Gemiddeld", .value = bind([b] { return days(b->out.average); }, nullptr), .width = mm(22),
         .align = right},
    };
  }
  int width = 0;
  for (const ovlogic::ReportColumn& c : t.columns) width += c.width;
  // The label of the overall average stands left of the column that holds it.
  const int average_column = b->short_list ? 2 : 6;
  // Adds up the widths left of the average column: 90 mm in the short list (20 + 70), 159 mm in
  // the full one.
  int average_x = 0;
  for (int c = 0; c < average_column; ++c) average_x += t.columns[static_cast<std::size_t>(c)].width;
  const int average_width = t.columns[static_cast<std::size_t>(average_column)].width;
  t.shape = [b, width, average_x, average_width](rt::report::Report& page) {
    using namespace rt::report;
    // Printed only when asked for, because most rows read close nothing: a detail line per ledger
    // line would repeat the last invoice.
    page.band("DETAIL").on_request();
    page.bands.push_back(band("SCHEIDING", 80, {line(0, 40, width, 40)}).on_request());
    page.bands.push_back(band("GEMIDDELD", 320, {
        line(average_x, 30, average_x + average_width, 30),
        text("Gemiddeld:", {average_x - 1400, 80, 1300, 0}).right().bold(),
        value(bind([b] { return days(b->overall_average); }, nullptr), "", {average_x + 40, 80, average_width - 80, 0})
            .right()
            .bold(),
    }).on_request());
  };
  // What the row read made, printed in order: invoice lines or relation lines, and a rule
  // after a relation's invoices.
  const auto print_pending = [b](rt::report::PrintJob& job) {
    for (std::size_t i = 0; i < b->pending.size(); ++i) {
      // The rule closes the relation before: it comes before the next relation's first line.
      if (b->separator_pending && b->pending[i].show_relation) {
        job.print("SCHEIDING");
        b->separator_pending = false;
      }
      // The columns are bound to out, so it has to be filled before the band is printed.
      b->out = b->pending[i];
      job.print("DETAIL");
    }
    if (b->separator_pending) job.print("SCHEIDING");
  };
  t.print_row = [print_pending](rt::report::Report&, rt::report::PrintJob& job) { print_pending(job); };
  // The last invoice and relation are closed by no row, so they are finished and printed here,
  // ahead of the overall average, which is not known until then. With no row read there is no
  // average line.
  t.closing = [b, print_pending](rt::report::Report&, rt::report::PrintJob& job) {
    finish(*b);
    print_pending(job);
    if (b->started) job.print("GEMIDDELD");
  };

  // The sheet: a row per line the report prints, the averages as numbers.
  const auto number = [](std::int64_t n) { return std::to_string(n); };
  // Answers whether the row just read gave a sheet row, and loads it for the column values.
  // Looking at the front alone is enough, as no more than one line is pending at a time.
  const auto take_pending = [b] {
    if (b->pending.empty()) return false;
    b->out = b->pending.front();
    return true;
  };
  t.sheet_takes_row = take_pending;
  t.sheet_last_row = [b, take_pending] {
    finish(*b);
    return take_pending();
  };
  if (b->short_list) {
    t.sheet = {{.title = first, .width = 9, .value = [b, number] { return number(b->out.relation); }},
               {.title = "Naam", .width = 30, .format = "@", .value = [b] { return b->out.name; }},
               {.title = "Termijn", .width = 9, .value = [b, number] { return number(b->out.average); }}};
  } else {
    t.sheet = {{.title = first, .width = 9, .value = [b, number] { return number(b->out.relation); }},
               {.title = "Naam", .width = 30, .format = "@", .value = [b] { return b->out.name; }},
               {.title = "Factuur", .width = 9, .value = [b, number] { return number(b->out.invoice); }},
               {.title = "Startdatum", .width = 10, .value = [b, number] { return number(b->out.start); },
                .cell_format = "D"},
               {.title = "Einddatum", .width = 10, .value = [b, number] { return number(b->out.end); }, .cell_format = "D"},
               {.title = "Termijn", .width = 10, .value = [b, number] { return number(b->out.term); }},
               {.title = "gemiddeld", .width = 9, .value = [b, number] { return number(b->out.average); }}};
  }
  // Columns count from one here, unlike average_column above: the total stands in column 3 of
  // three or 7 of seven, with its label one to the left.
  t.sheet_totals = {{.column = b->short_list ? 2 : 6, .text = [] { return std::string("Gemiddeld"); }},
                    {.column = b->short_list ? 3 : 7, .text = [b] { return std::to_string(b->overall_average); }}};
  t.sheet_totals_bold = true;
  return t;
}

// The window's values.
struct BehaviourChoice {
  std::string kind;
  std::int16_t year = 0;
  std::uint8_t previous_year = 0, one_relation = 0, short_list = 0;
  std::int32_t relation = 0;
  std::string relation_name;
};

constexpr std::string_view one_box = "?LOC:RelatieFilter", previous_box = "?LOC:BoekjaarVorig",
                           relation_prompt = "?LOC:Relatie:Prompt", relation_entry = "?LOC:Relatie",
                           relation_button = "?Button:Relatie";

// The name of relation `number` of any kind; nullopt when there is none.
std::optional<std::string> relation_name(std::int32_t number) {
  // Number 0 is an empty entry and is answered without reading the table.
  if (number == 0) return std::nullopt;
  const rt::OpenGuard open(*Access::RELATIE, rt::OpenGuard::Options{.report = false, .keep_position = true});
  REL.clear();
  REL.NUMMER = number;
  if (!open || Access::RELATIE->try_fetch(REL.NummerKey) != rt::data::Status::Ok) return std::nullopt;
  return rt::rtrimmed(REL.NAAM.str());
}

// The year of the past and the relation only for one relation: unticked clears them.
void follow_one(Window& w, BehaviourChoice& c) {
  const bool on = c.one_relation != 0;
  if (!on) {
    c.relation = 0;
    c.previous_year = 0;
  }
  for (std::string_view name : {previous_box, relation_prompt, relation_entry, relation_button})
    w.enable(w.id_of(name), on);
  // Looked up after the clearing above, so that unticking the box blanks the name as well.
  c.relation_name = relation_name(c.relation).value_or(std::string());
  w.display();
}

// Lets the user pick a relation of the chosen kind; the picked number comes back in the REL
// buffer. When the window is not completed the choice keeps its old number and the answer is
// false. The name is left for follow_one to refresh.
bool look_up(BehaviourChoice& c) {
  REL.clear();
  REL.NUMMER = c.relation;
  const std::string kind = c.kind;
  if (ovlogic::call_window([kind] { (void)ovbase::call_procedure(ovlogic::procedures::SelectRelatie, {kind}); },
                           ui::Request::Select) != ui::Response::Completed)
    return false;
  c.relation = static_cast<std::int32_t>(REL.NUMMER.value());
  return true;
}

}  // namespace behaviour_detail

rt::ui::PrintOptionsDecl payment_behaviour_options(std::string_view kind) {
  using namespace behaviour_detail;
  // Shared by the callbacks below, which run after this function has returned and must see the
  // values the controls are bound to.
  auto c = std::make_shared<BehaviourChoice>();
  // Anything other than "C" is taken as debtors, as the report itself does.
  c->kind = kind == "C" ? "C" : "D";
  const bool debtors = c->kind == "D";
  c->year = GLO::BOEKJAAR.load();
  ui::PrintOptionsDecl d;
  d.procedure = "PresetBetalingsgedrag";
  d.caption = std::string("Betalingsgedrag") + (debtors ? " debiteuren" : " crediteuren");
  d.keep_position = true;
  d.kept_output = "Betalingsgedrag";
  d.options_before = {
      ui::row({ui::prompt("&Boekjaar:"), reports::spin_of("?LOC:Boekjaar", bind(c->year), "@n04", 1900, 2999)}),
      ui::check(std::string(one_box), debtors ? "Slechts één debiteur afdrukken" : "Slechts één crediteur afdrukken",
                bind(c->one_relation)),
      ui::row({ui::prompt(debtors ? "Debiteur:" : "Crediteur:", std::string(relation_prompt)),
               ui::entry(std::string(relation_entry), bind(c->relation), "@n_8b").width(40),
               ui::button(std::string(relation_button), "")
                   .icon("Icons\\magnifier.ico")
                   .tip(debtors ? "Selecteer een debiteur" : "Selecteer een crediteur"),
               ui::string("?REL:Naam", bind(c->relation_name), "@s40")}),
      ui::check(std::string(previous_box), "Inclusief vorig boekjaar", bind(c->previous_year)),
      ui::check("?LOC:Verkort", "Verkorte lijst afdrukken", bind(c->short_list)).tip("Alleen totalen tonen"),
  };
  d.before_show = [c](Window& w) {
    reports::limit_year(w);
    w.set_picture(w.id_of(relation_entry), Ovlogic::SETRELATIENUMMERSTRING());
    follow_one(w, *c);
  };
  d.on_accepted = [c](Window& w, std::string_view control, std::string_view) {
    // An unknown number typed in opens the selection window. If that is left without a choice, the
    // name is blanked, the cursor returns to the entry and follow_one is skipped; an entry of 0
    // passes and simply shows no name.
    if (control == relation_entry && c->relation != 0 && !relation_name(c->relation) && !look_up(*c)) {
      c->relation_name.clear();
      w.select(w.id_of(relation_entry));
      w.display();
      return;
    }
    if (control == relation_button) (void)look_up(*c);
    follow_one(w, *c);
  };
  d.report = [c](std::string_view output) {
    // Relation 0 means no filter on one relation, so the report then selects by kind; the number
    // is passed on only while its box is ticked.
    ReportBetalingsgedrag(c->kind, c->year, c->previous_year, c->one_relation != 0 ? c->relation : 0, c->short_list,
                          output);
  };
  return d;
}

}  // namespace ovledger::receivables

void PresetBetalingsgedrag(std::string_view kind) {
  ovlogic::run_print_options(ovledger::receivables::payment_behaviour_options(kind), Ovledger::settings());
}

void ReportBetalingsgedrag(std::string_view kind, std::int16_t year, std::uint8_t previous_year, std::int32_t relation,
                           std::uint8_t short_list, std::string_view output) {
  using namespace ovledger::receivables::behaviour_detail;
  auto b = std::make_shared<Behaviour>();
  b->creditors = kind == "C";
  b->year = year;
  b->previous_year = previous_year != 0;
  b->relation_filter = relation;
  b->short_list = short_list != 0;
  // Held open for the whole run: the view joins the relations, and take_line may look up a journal
  // document for any line.
  const rt::OpenGuard tables({*Access::RELATIE, *Access::DAGBOEKJOURNAAL}, {.report = false});
  ovlogic::run_report(report(std::move(b), output == rt::ui::output_sheet), output, Ovledger::settings());
}
