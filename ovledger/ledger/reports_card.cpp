// The ledger card of an account and the cost-centre card, printed and as sheets, and their
// options windows.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovcodes/finance/kostenplaats.h"
#include "ovcodes/finance/schema.h"
#include "ovledger/ledger/ledger_reports.h"
#include "ovledger/ledger/reports_common.h"
#include "ovledger/ovledger.h"
#include "ovlogic/checks.h"
#include "ovlogic/lookups.h"
#include "ovlogic/settings.h"
#include "ovlogic/table_report.h"
#include "ovlogic/windows.h"
#include "runtime/core/date.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/print_options.h"
#include "runtime/ui/window.h"

namespace ovledger::reports {

namespace card_detail {

namespace ui = rt::ui;
using rt::Decimal;
using Op = rt::data::Condition::Op;

// A number of a text an options window is passed; 0 for none.
int card_number(std::string_view text) {
  // The windows pass their arguments as text that may be padded with spaces on either side. Both
  // ends are trimmed before parsing.
  text = rt::rtrim(text);
  // Blank text has no first non-space, so the search gives npos; capping it at the size leaves an
  // empty view instead of removing more characters than there are.
  text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
  const std::optional<Decimal> n = Decimal::parse(text);
  // Text that does not parse counts as 0, the same as a typed 0. A caller that must tell a missing
  // argument from a zero looks at the text itself, as card_options does with the year.
  return n ? static_cast<int>(n->to_int()) : 0;
}

// ---- The ledger card ----------------------------------------------------------------------

struct CardRun {
  // The state of one card, shared by the hooks of card_report. The first fields are set once
  // before the run; the amounts further down change with each line.
  std::int32_t account = 0;
  std::int16_t year = 0;
  std::uint8_t first = 0, last = 12;
  bool foreign = false;
  bool preview = true;
  bool sheet = false;  // the output is the sheet, whose columns name the relation and cost centre
  bool purchase_orders = false;  // the account of goods received but not yet invoiced
  std::string account_picture, account_name, currency;
  // `debit` and `credit` belong to the current line, the two totals run on over the card.
  // `balance` is kept without its sign, which `side` carries as "D" or "C".
  Decimal debit, credit, debit_total, credit_total, balance;
  std::string side = "D";
};

// Runs once per line, before the line is printed, and leaves the line's amounts and the running
// totals in the run, where the columns, sheet cells and closing band pick them up. Running it
// twice for a line would count that line twice.
void card_line(CardRun& r) {
  // The side is the amount's in the administration's currency, also where the foreign one shows.
  const Decimal shown_amount = r.foreign ? GBJ.BEDRAGVV.value() : GBJ.BEDRAG.value();
  // Both columns print positive amounts. A line of -100.00 with -110.00 in foreign currency
  // becomes a credit of 110.00 when the foreign amount shows, and of 100.00 otherwise.
  const Decimal absolute = shown_amount < Decimal(0) ? -shown_amount : shown_amount;
  // An amount of 0 falls to the credit side. debit_cell and credit_cell make the same test on the
  // same field; if the tests differed, a sheet line could show the zero of the wrong side.
  if (GBJ.BEDRAG.value() > Decimal(0)) {
    r.debit = absolute;
    r.credit = Decimal(0);
  } else {
    r.debit = Decimal(0);
    r.credit = absolute;
  }
  r.debit_total += r.debit;
  r.credit_total += r.credit;
  // Recomputed from the totals each time, since the line before may have dropped the sign. Debit
  // 150.00 and credit 200.00 give -50.00: the side becomes "C" first, then the balance turns into
  // 50.00. Swapping those two steps would make every balance a "D".
  r.balance = r.debit_total - r.credit_total;
  r.side = r.balance < Decimal(0) ? "C" : "D";
  if (r.balance < Decimal(0)) r.balance = -r.balance;
}

// The purchase order a line of the goods-received account names in its description ("... order
// 12345-01"): 13 characters from 6 after "order", where the description's third last is "-".
std::string purchase_order_of(std::string_view description) {
  // For "Inkooporder 12345-01" the third last character is the dash, "order" is found at 6 and the
  // number starts at 12, past the space: "12345-01". Trailing spaces go first, because the dash is
  // looked for from the end.
  description = rt::rtrim(description);
  // The size is checked before the index, which would otherwise wrap around on a text of fewer
  // than three characters. Text without the dash in that place gives an empty cell.
  if (description.size() < 3 || description[description.size() - 3] != '-') return {};
  const std::size_t at = description.find("order");
  // "order" at the very end leaves nothing to take, and a start beyond the end would make substr
  // throw.
  if (at == std::string_view::npos || at + 6 >= description.size()) return {};
  return std::string(rt::rtrim(description.substr(at + 6, 13)));
}

// Sets up what the card reads: the ledger lines of one account in one book year and the chosen
// periods, each with its entry and journal, in the order of the key.
void card_lines(rt::View& view, const CardRun& r) {
  // The index of the joined entry is kept because the journal, and on the sheet the relation, are
  // found through fields of the entry and not of the ledger line.
  const int entry = view.join(*Access::DAGBOEKJOURNAAL, DBJ.IDkey, {"ID"});
  view.join(*Access::DAGBOEK, DGB.NummerKey, {"DAGBOEK"}, false, entry);
  // The printed card shows neither relation nor cost centre, and its one account stands in the
  // header: each join is a read per line.
  if (r.sheet) {
    view.join(*Access::RELATIE, REL.NummerKey, {"RELATIE"}, false, entry);
    view.join(*Access::SCHEMA, SCH.NummerKey, {"REKENING"});
    view.join(*Access::KOSTENPLAATS, KST.NummerKey, {"KOSTENPLAATS"});
  }
  // What the page and the sheet print of a line, its entry and journal (and on the sheet its
  // relation, account and cost centre): a line of wide records reads no more than that.
  std::vector<const rt::FieldBase*> wanted = {
      &GBJ.PERIODE, &GBJ.DATUM,   &GBJ.OMSCHRIJVING, &GBJ.BEDRAG,     &GBJ.BEDRAGVV,  &GBJ.REKENING,
      &GBJ.BTWCODE, &GBJ.BTWBEDRAG, &GBJ.KOSTENPLAATS, &DBJ.STUKNUMMER, &DBJ.RELATIE, &DBJ.VALUTA,
      &DBJ.KOERS,   &DGB.NAAM};
  // These fields are wanted only when their joins were made above. A column that prints another
  // field needs it added to this list as well.
  if (r.sheet) wanted.insert(wanted.end(), {&REL.NAAM, &SCH.NAAM, &KST.NAAM});
  view.fields(wanted);
  // card_report names this same key as the report's order for its progress, so the two change
  // together.
  view.order(&GBJ.BoekjaarRekeningKey);
  view.filter(0, "BOEKJAAR", Op::Eq, std::int64_t{r.year});
  view.filter(0, "REKENING", Op::Eq, std::int64_t{r.account});
  line_periods(view, r.first, r.last);
}

// Sheet cells take text, so whole numbers go through here without a picture. Dates do too, as
// their date number; the column's cell format makes them dates.
std::string whole(std::int64_t n) { return std::to_string(n); }

// The widths (mm) of the printed columns of a card of ledger lines, which its bands line up with.
constexpr int line_widths[] = {8, 20, 22, 32, 50, 22, 22};

// The printed columns of a card of ledger lines: period, date (in `date_picture`), document,
// journal, description and the amount on its side, from the run's `debit` and `credit`.
std::vector<ovlogic::ReportColumn> line_columns(Decimal& debit, Decimal& credit, const char* date_picture) {
  using rt::report::mm;
  using ui::bind;
  // The columns follow the order of line_widths, and the closing bands count on debit and credit
  // being at index 5 and 6. A column put in before them shifts the totals unless those indexes
  // move along. The bindings refer to the run's own amounts, so the run must live as long as the
  // columns.
  const ui::Align right = ui::Align::Right;
  return {
      {.title = "Per.", .value = bind(GBJ.PERIODE), .picture = "@n2", .width = mm(line_widths[0]), .align = right},
      {.title = "Datum", .value = bind(GBJ.DATUM), .picture = date_picture, .width = mm(line_widths[1])},
      {.title = "Stuknummer", .value = bind(DBJ.STUKNUMMER), .picture = "@n_8b", .width = mm(line_widths[2]),
       .align = right},
      {.title = "Dagboek", .value = bind(DGB.NAAM), .width = mm(line_widths[3])},
      {.title = "Omschrijving", .value = bind(GBJ.OMSCHRIJVING), .width = mm(line_widths[4])},
      {.title = "Debet", .value = bind(debit), .picture = amount_blank, .width = mm(line_widths[5]), .align = right},
      {.title = "Credit", .value = bind(credit), .picture = amount_blank, .width = mm(line_widths[6]), .align = right},
  };
}

// A sheet's debit and credit cells of a line: the run's amount on the line's side, empty on the
// other. The cells hold the run as the report's other hooks do.
template <class Run>
ovlogic::SheetColumn debit_cell(std::shared_ptr<Run> r) {
  // The side comes from the amount in the administration's currency, the figure from the run,
  // which may hold the foreign amount. The other side stays an empty text, so that the cell is
  // blank and not 0.
  return {.title = "Debet", .width = 11, .format = "#.##0,00",
          .value = [r] { return GBJ.BEDRAG.value() > Decimal(0) ? r->debit.to_string() : std::string(); },
          .cell_format = "D2"};
}
// The counterpart of debit_cell: each line fills exactly one of the two cells, and a line of 0
// shows its zero here.
template <class Run>
ovlogic::SheetColumn credit_cell(std::shared_ptr<Run> r) {
  return {.title = "Credit", .width = 11, .format = "#.##0,00",
          .value = [r] { return GBJ.BEDRAG.value() > Decimal(0) ? std::string() : r->credit.to_string(); },
          .cell_format = "D2"};
}

// Describes the card for the report runner: `arrange` chooses the lines, `on_row` works out each
// one, the columns or sheet cells show it and `shape` adds the closing totals. Each hook that
// needs the run holds the shared pointer, so the run outlives this function.
ovlogic::TableReport card_report(std::shared_ptr<CardRun> r) {
  using rt::report::mm;
  using ui::bind;
  ovlogic::TableReport t;
  t.procedure = "ReportGrootboekkaart";
  t.access = Access::GROOTBOEKJOURNAAL;
  t.relate = Relate::GROOTBOEKJOURNAAL;
  t.plural = "grootboekkaart";
  t.title = "Grootboekkaart";
  t.preview = r->preview;
  t.arrange = [r](rt::View& view) { card_lines(view, *r); };
  // The progress follows the key the lines are read by, so that they are not counted first.
  t.order = &GBJ.BoekjaarRekeningKey;
  // The amount columns and the totals show what card_line leaves in the run, not the ledger
  // record's own amount.
  t.on_row = [r] { card_line(*r); };
  t.book_year = [r] { return r->year; };
  t.header_lines = {
      [r] { return "Rekening: " + shown(Decimal(r->account), r->account_picture) + " " + r->account_name; },
      [r] { return "Periode: " + std::to_string(r->first) + " t/m " + std::to_string(r->last); }};
  // Added only for a card in foreign currency, since the amounts themselves do not show which
  // currency they are in.
  if (r->foreign) t.header_lines.push_back([r] { return "Valuta: " + r->currency; });
  t.columns = line_columns(r->debit, r->credit, "@d6-b");
  // The order of these columns is fixed by the totals further down, which name them by number and
  // by sheet letter: debit is column 8 or H, credit 9 or I, the VAT amount 11. Codes of 0 are
  // shown as empty cells.
  t.sheet = {
      {.title = "Rekening", .width = 10, .value = [] { return whole(GBJ.REKENING.value()); }},
      {.title = "Naam", .width = 30, .format = "@", .value = [] { return rt::rtrimmed(SCH.NAAM.str()); }},
      {.title = "Periode", .width = 8, .value = [] { return whole(GBJ.PERIODE.value()); }},
      {.title = "Datum", .width = 10, .value = [] { return whole(static_cast<rt::DateNum>(GBJ.DATUM)); },
       .cell_format = "D"},
      {.title = "Stuknummer", .width = 12, .value = [] { return whole(DBJ.STUKNUMMER.value()); }},
      {.title = "Dagboek", .width = 15, .format = "@", .value = [] { return rt::rtrimmed(DGB.NAAM.str()); }},
      {.title = "Omschrijving", .width = 30, .format = "@", .value = [] { return rt::rtrimmed(GBJ.OMSCHRIJVING.str()); }},
      debit_cell(r),
      credit_cell(r),
      {.title = "BTW-code", .width = 9,
       .value = [] { return GBJ.BTWCODE.value() != 0 ? whole(GBJ.BTWCODE.value()) : std::string(); }},
      {.title = "BTW-bedrag", .width = 11, .format = "#.##0,00",
       .value = [] { return GBJ.BTWCODE.value() != 0 ? line_vat_in_base().to_string() : std::string(); },
       .cell_format = "D2"},
      {.title = "Deb/cred", .width = 10,
       .value = [] { return DBJ.RELATIE.value() != 0 ? whole(DBJ.RELATIE.value()) : std::string(); }},
      {.title = "Naam", .width = 30, .format = "@", .value = [] { return rt::rtrimmed(REL.NAAM.str()); }},
      {.title = "Code", .width = 6,
       .value = [] { return GBJ.KOSTENPLAATS.value() != 0 ? whole(GBJ.KOSTENPLAATS.value()) : std::string(); }},
      {.title = "Kostenplaats", .width = 30, .format = "@", .value = [] { return rt::rtrimmed(KST.NAAM.str()); }},
  };
  // The goods-received account's purchase order gets a column of its own, beside the relation.
  if (r->purchase_orders)
    t.sheet.push_back({.title = "Inkooporder", .width = 12, .format = "@",
                       .value = [] { return purchase_order_of(GBJ.OMSCHRIJVING.str()); }});
  // The balance stands in the totals row itself: for row 40 the formula is "=SOM(H40-I40)", the
  // summed debit less the summed credit. Columns count from 1. The purchase order column comes
  // last, so it moves none of these positions.
  t.sheet_totals = {
      {.column = 5, .text = [r] { return r->foreign ? "Saldo " + r->currency : std::string("Saldo "); }},
      {.column = 6, .formula = [](std::int32_t row) {
         return "=SOM(H" + std::to_string(row) + "-I" + std::to_string(row) + ")";
       }},
      {.column = 8, .sum = true},
      {.column = 9, .sum = true},
      {.column = 11, .sum = true}};
  // The left edge of each printed column, from adding up the widths: 0, 8, 28, 50, 82, 132, 154
  // and 176 mm. So x[4] is the description, x[5] the debit and x[6] the credit.
  std::vector<int> x = {0};
  for (int w : line_widths) x.push_back(x.back() + mm(w));
  // The edges are captured by value, because the hook is called after this function has returned.
  t.shape = [r, x](rt::report::Report& page) {
    using namespace rt::report;
    // The 22 mm is the width of both amount columns in line_widths, less the inset on either side.
    // A change of those widths has to be made here too, or the totals no longer stand under their
    // columns.
    const int debit_x = x[5] + inset, credit_x = x[6] + inset, w = mm(22) - 2 * inset;
    // The balance goes under the description, to the left of the totals, with its side as a letter
    // behind it because the figure itself has no sign.
    Band end = band("TOTALEN", 380, {
        line(debit_x, 20, debit_x + w, 20),
        line(credit_x, 20, credit_x + w, 20),
        value(bind(r->debit_total), amount_blank, {debit_x, 60, w, 0}).right().bold(),
        value(bind(r->credit_total), amount_blank, {credit_x, 60, w, 0}).right().bold(),
        text("Saldo:", {x[4] + inset, 60, mm(10), 0}).bold(),
        value(bind(r->balance), "@n13`2", {x[4] + mm(8), 60, mm(20), 0}).right().bold(),
        value(bind(r->side), "", {x[4] + mm(29), 60, mm(5), 0}).bold(),
        line(debit_x, 300, credit_x + w, 300),
        line(debit_x, 330, credit_x + w, 330),
    });
    // The group is bound to a constant, so its value never changes between lines and its foot is
    // printed once, after the last line. Its head is an empty band.
    page.groups.push_back(group("ALLES", bind([] { return std::string("1"); }, nullptr), band("", 0, {}), std::move(end)));
  };
  return t;
}

// ---- The options window of the ledger card --------------------------------------------------

struct CardChoice {
  // What the user has chosen so far, shared by all hooks of the window. The controls are bound to
  // these fields directly, so a hook that changes one changes what the window shows.
  std::uint8_t all = 0;
  std::int32_t account = 0;
  std::int16_t year = 0;
  std::uint8_t foreign = 0;
  // Starts as the widest range the period fields allow, 0 to 12.
  std::uint8_t first = 0, last = 12;
  bool locked = false;  // opened from a card: its account
  bool shown = false;   // the output the window opened with has been applied
  std::string name, currency;
};

// The account's name and currency, read into the SCHEMA buffer; blank for none.
void read_account(CardChoice& c) {
  // The guard keeps the table's position, so that reading a name here does not disturb a list that
  // is standing on another account.
  const rt::OpenGuard use(*Access::SCHEMA, {.report = false, .keep_position = true});
  SCH.clear();
  SCH.NUMMER = c.account;
  // The tests run from left to right, so the fetch is tried only for a number other than 0 and an
  // open table. After a failure the buffer is cleared again; the blank name is how `on_accepted`
  // sees that an account does not exist.
  if (c.account == 0 || !use || Access::SCHEMA->try_fetch(SCH.NummerKey) != rt::data::Status::Ok) SCH.clear();
  c.name = rt::rtrimmed(SCH.NAAM.str());
  c.currency = rt::rtrimmed(SCH.VALUTA.str());
}

// Brings the window in line with the choice, and runs after every change made by a hook. The order
// matters: the account is cleared before it is read, and its currency is known only after the
// reading.
void card_states(ui::Window& w, CardChoice& c) {
  // With all accounts chosen there is no single account, hence no currency either, and the foreign
  // option is switched off below. All cards together are therefore printed in the administration's
  // currency.
  if (c.all != 0) c.account = 0;
  for (const char* control : {"?Rekening:Prompt", "?LOC:Rekening", "?ZoekRekening"})
    w.enable(w.id_of(control), c.all == 0 && !c.locked);
  read_account(c);
  const ui::ControlId foreign = w.id_of("?LOC:VreemdeValuta");
  // The tick is removed as well as hidden. Otherwise one set for an earlier account would still go
  // to the report, with nothing in the window showing it.
  if (c.currency.empty()) {
    c.foreign = 0;
    w.hide(foreign);
  } else {
    w.change(foreign).text = "Tonen in vreemde valuta (" + c.currency + ")";
    w.hide(foreign, false);
  }
}

// The SCHEMA buffer carries the number both ways: the current account goes in before the list
// opens, the chosen one is read from it afterwards. On cancelling, the choice keeps its account
// and the answer is false.
bool look_up_account(CardChoice& c) {
  SCH.clear();
  SCH.NUMMER = c.account;
  if (ovlogic::call_window([] { BrowseSchema(); }, ui::Request::Select) != ui::Response::Completed) return false;
  c.account = SCH.NUMMER.value();
  return true;
}

}  // namespace card_detail

rt::ui::PrintOptionsDecl card_options(std::string_view account, std::string_view year, std::string_view period) {
  namespace ui = rt::ui;
  using namespace card_detail;
  using ui::bind;
  // Shared by the hooks below, which are called long after this function has returned.
  auto c = std::make_shared<CardChoice>();
  // Without a year the window opens for all accounts in the session's book year, and the other two
  // arguments are not looked at.
  if (rt::rtrim(year).empty()) {
    c->year = GLO::BOEKJAAR.load();
    c->all = 1;
  } else {
    c->year = static_cast<std::int16_t>(card_number(year));
    c->account = card_number(account);
    const int p = card_number(period);
    // A period of 5 gives 5 to 5. Blank or 0 keeps the full range of 0 to 12.
    if (p != 0) c->first = c->last = static_cast<std::uint8_t>(p);
  }
  // The account is fixed only when both texts were passed; with a year alone the user still has to
  // choose one.
  c->locked = !rt::rtrim(account).empty() && !rt::rtrim(year).empty();
  const std::string picture = Ovlogic::SETSCHEMANUMMERSTRING();
  ui::PrintOptionsDecl d;
  d.procedure = "PresetGrootboekkaart";
  d.caption = "Afdrukken grootboekkaart(en)";
  d.keep_position = true;
  d.output_prompt = "&Uitvoer naar:";
  ui::ControlSpec all = ui::check("?LOC:AlleRekeningen", "Alle rekeningen afdrukken", bind(c->all))
                            .tip("Selecteer deze optie als u alle grootboekkaarten wilt afdrukken");
  // A window opened for one account offers no way to all accounts until the output changes.
  if (c->locked) all.hidden();
  d.options_before = {
      all,
      ui::row({ui::prompt("&Rekening:", "?Rekening:Prompt"),
               ui::entry("?LOC:Rekening", bind(c->account), picture.empty() ? "@n06b" : picture)
                   .tip("Geef hier een geldige grootboekrekening op")
                   .width(50),
               ui::button("?ZoekRekening", "").icon("Icons\\magnifier.ico").tip("Selecteer een grootboekrekening (F6)")
                   .width(14)
                   .lookup(),
               ui::string("?SCH:Naam", bind(c->name), "@s30")}),
      ui::row({ui::prompt("&Boekjaar:"), spin_of("?LOC:Boekjaar", bind(c->year), "@n04", 1900, 2999)}),
      ui::check("?LOC:VreemdeValuta", "Tonen in vreemde valuta", bind(c->foreign)),
      ui::row({ui::prompt("&Periode:"), spin_of("?LOC:PeriodeVan", bind(c->first), "@n2", 0, 12), ui::prompt("t/m:"),
               spin_of("?LOC:PeriodeTot", bind(c->last), "@n2", 0, 12)}),
  };
  // Every opening starts with the printer: the choice is not kept.
  d.before_show = [c](ui::Window& w) {
    limit_year(w);
    order_periods(w, c->first, c->last);
    // Comes last, since it reads the account passed in and sets the controls, the name and the
    // currency from it.
    card_states(w, *c);
  };
  d.on_output = [c](ui::Window& w, std::string_view output) {
    // A sheet holds one account. Choosing it unticks all accounts and disables that option; as the
    // account was cleared by the tick, the user then has to give one.
    if (output == ui::output_sheet) c->all = 0;
    w.enable(w.id_of("?LOC:AlleRekeningen"), output != ui::output_sheet);
    // Any change of the output frees the account, as unticking all accounts does; not the
    // choice the window opens with.
    if (c->shown) c->locked = false;
    // Set after the test above, so the first call, for the output the window opens with, leaves
    // the account locked and the next one frees it.
    c->shown = true;
    card_states(w, *c);
  };
  d.on_accepted = [c](ui::Window& w, std::string_view control, std::string_view) {
    if (control == "?LOC:PeriodeVan") order_periods(w, c->first, c->last);
    if (control == "?ZoekRekening") {
      // The result needs no look here: after cancelling, the account is still the one from before.
      look_up_account(*c);
    } else if (control == "?LOC:Rekening" && c->account != 0) {
      read_account(*c);
      // A number that is not found opens the list of accounts. Only when that is cancelled too
      // does the cursor go back to the field; an account chosen there is accepted at once.
      if (c->name.empty() && !look_up_account(*c)) w.select(w.id_of("?LOC:Rekening"));
    }
    // Also needed after a lookup, which changes only the number: the name, the currency and the
    // foreign option are refreshed here.
    card_states(w, *c);
  };
  // Lets the run go ahead with true. All accounts ask for a confirmation first, with No as the
  // default, because that can mean a great many print jobs.
  d.before_report = [c](ui::Window& w, std::string_view) {
    if (c->all != 0)
      return ovlogic::ask(rt::Message{
          .title = "Bevestiging",
          .text = "U staat op het punt om alle grootboekkaarten af te drukken, weet u zeker dat u wilt doorgaan?",
          .icon = rt::MessageIcon::Exclamation,
          .buttons = rt::MessageButtons::YesNo,
          .default_answer = rt::MessageAnswer::No});
    // An account of 0 means none was given. The user gets the message and the cursor returns to
    // the field.
    if (c->account != 0) return true;
    Ovlogic::FOUTIEVEINVOER("U moet een grootboekrekening opgeven.");
    w.select(w.id_of("?LOC:Rekening"));
    return false;
  };
  d.report = [c](std::string_view output) {
    // A single card goes to the chosen output with the preview flag on; the cards of all accounts
    // below are run with it off.
    if (c->all == 0) {
      ReportGrootboekkaart(c->account, c->year, c->first, c->last, c->foreign, output, 1);
      return;
    }
    // Every account in number order, each card a print job of its own straight to the printer;
    // an account without lines gives none.
    std::vector<std::int32_t> accounts;
    {
      // The numbers are gathered before the first card is printed. Each ReportGrootboekkaart
      // clears and refills the SCHEMA buffer, which would throw a walk through that same table off
      // its place.
      const rt::OpenGuard use(*Access::SCHEMA, {.report = false, .keep_position = true});
      if (!use) return;
      // The cleared buffer is the starting point of the walk; a number left in it by the window
      // could make it start halfway.
      SCH.clear();
      Access::SCHEMA->set(&SCH.NummerKey);
      while (Access::SCHEMA->try_next() == rt::data::Status::Ok) accounts.push_back(SCH.NUMMER.value());
    }
    for (const std::int32_t account : accounts)
      ReportGrootboekkaart(account, c->year, c->first, c->last, c->foreign, output, 0);
  };
  return d;
}

// ---- The cost-centre card ---------------------------------------------------------------------

namespace card_detail {

// The state of a cost-centre run. A centre of 0 stands for all centres, and the group amounts
// start again with each of them.
struct CentreRun {
  std::int16_t centre = 0;
  std::int16_t year = 0;
  Decimal debit, credit, balance;
  // No line read has this number, since centre_lines starts at 1, so the first line always opens a
  // new group.
  std::int64_t group = -1;
  Decimal group_debit, group_credit, group_balance;
};

// Splits the line's amount into its sides for the columns and adds it to the totals of its cost
// centre. It relies on the lines coming in cost-centre order: a centre that returned later would
// start again from 0.
void centre_line(CentreRun& r) {
  const Sides s = sides_of(GBJ.BEDRAG.value());
  r.debit = s.debit;
  r.credit = s.credit;
  if (GBJ.KOSTENPLAATS.value() != r.group) {
    // The reset comes before the adding, so that the first line of a centre is counted. After
    // 50.00 and -20.00 on one centre the balance is 30.00; a line of 10.00 on the next one makes
    // it 10.00.
    r.group = GBJ.KOSTENPLAATS.value();
    r.group_debit = r.group_credit = r.group_balance = Decimal(0);
  }
  r.group_debit += s.debit;
  r.group_credit += s.credit;
  // The balance keeps its sign here, unlike that of the ledger card, which prints a letter for the
  // side.
  r.group_balance += GBJ.BEDRAG.value();
}

// The lines of one cost centre (or of 1 to 9999) in the book year, through the cost centre's
// key with the year a condition the store applies: the lines of other years are not read.
void centre_lines(rt::View& view, const CentreRun& r) {
  const int entry = view.join(*Access::DAGBOEKJOURNAAL, DBJ.IDkey, {"ID"});
  view.join(*Access::DAGBOEK, DGB.NummerKey, {"DAGBOEK"}, false, entry);
  view.join(*Access::KOSTENPLAATS, KST.NummerKey, {"KOSTENPLAATS"});
  view.join(*Access::SCHEMA, SCH.NummerKey, {"REKENING"});
  // The grouping in centre_line and the printed bands both need the lines of one cost centre
  // together, which this key gives.
  view.order(&GBJ.KostenplaatsKey);
  // Centre 12 gives the range 12 to 12, and 0 gives 1 to 9999. Lines with cost centre 0 stay out
  // in either case.
  view.filter(0, "KOSTENPLAATS", Op::Ge, std::int64_t{r.centre != 0 ? r.centre : 1});
  view.filter(0, "KOSTENPLAATS", Op::Le, std::int64_t{r.centre != 0 ? r.centre : 9999});
  view.filter(0, "BOEKJAAR", Op::Eq, std::int64_t{r.year});
}

// One report covers all the chosen cost centres, a group for each, where the ledger card makes a
// separate report per account. It shares the line columns and the debit and credit cells with that
// card.
ovlogic::TableReport centre_report(std::shared_ptr<CentreRun> r) {
  using rt::report::mm;
  using ui::bind;
  ovlogic::TableReport t;
  t.procedure = "ReportGrootboekKostenplaats";
  t.access = Access::GROOTBOEKJOURNAAL;
  t.relate = Relate::GROOTBOEKJOURNAAL;
  t.plural = "kostenplaatsen";
  t.title = "Kostenplaats";
  t.arrange = [r](rt::View& view) { centre_lines(view, *r); };
  t.order = &GBJ.KostenplaatsKey;
  t.on_row = [r] { centre_line(*r); };
  t.book_year = [r] { return r->year; };
  t.columns = line_columns(r->debit, r->credit, "@d17b");
  // As on the ledger card, the totals below depend on these positions: here debit is column 10 or
  // J and credit 11 or K.
  t.sheet = {
      {.title = "Nummer", .width = 8, .value = [] { return whole(GBJ.KOSTENPLAATS.value()); }},
      {.title = "Kostenplaats", .width = 30, .format = "@", .value = [] { return rt::rtrimmed(KST.NAAM.str()); }},
      {.title = "Periode", .width = 8, .value = [] { return whole(GBJ.PERIODE.value()); }},
      {.title = "Datum", .width = 10, .value = [] { return whole(static_cast<rt::DateNum>(GBJ.DATUM)); },
       .cell_format = "D"},
      {.title = "Stuknummer", .width = 12, .value = [] { return whole(DBJ.STUKNUMMER.value()); }},
      {.title = "Dagboek", .width = 15, .format = "@", .value = [] { return rt::rtrimmed(DGB.NAAM.str()); }},
      {.title = "Rekening", .width = 8, .value = [] { return whole(GBJ.REKENING.value()); }},
      {.title = "Naam", .width = 30, .format = "@", .value = [] { return rt::rtrimmed(SCH.NAAM.str()); }},
      {.title = "Omschrijving", .width = 30, .format = "@", .value = [] { return rt::rtrimmed(GBJ.OMSCHRIJVING.str()); }},
      debit_cell(r),
      credit_cell(r),
  };
  // Totals for one cost centre only.
  if (r->centre != 0)
    t.sheet_totals = {{.column = 1, .text = [] { return std::string("Saldo"); }},
                      {.column = 2, .formula = [](std::int32_t row) {
                         // For row 25 this is "=SOM(J25-K25)", the difference of the two sums in
                         // the same row.
                         return "=SOM(J" + std::to_string(row) + "-K" + std::to_string(row) + ")";
                       }},
                      {.column = 10, .sum = true},
                      {.column = 11, .sum = true}};
  // The same left edges as on the ledger card, because both print the columns of line_columns.
  std::vector<int> x = {0};
  for (int w : line_widths) x.push_back(x.back() + mm(w));
  t.shape = [r, x](rt::report::Report& page) {
    using namespace rt::report;
    const int debit_x = x[5] + inset, credit_x = x[6] + inset, w = mm(22) - 2 * inset;
    // Number and name come straight from the record buffers, as the group's head belongs to the
    // cost centre of its lines.
    Band head = band("KOSTENPLAATS", 260, {
        text("Kostenplaats:", {0, 40, mm(20), 0}).bold(),
        value(bind(GBJ.KOSTENPLAATS), "@n4", {mm(22), 40, mm(10), 0}).bold(),
        value(bind(KST.NAAM), "@s30", {mm(33), 40, mm(70), 0}).bold(),
    });
    // Keeps the heading from being left alone at the bottom of a page, without a line under it.
    head.keep_with_next();
    Band foot = band("SALDO", 380, {
        line(debit_x, 20, debit_x + w, 20),
        line(credit_x, 20, credit_x + w, 20),
        text("Saldo:", {x[4] + inset, 60, mm(10), 0}).bold(),
        value(bind(r->group_balance), "@n-13`2b", {x[4] + mm(9), 60, mm(20), 0}).right().bold(),
        value(bind(r->group_debit), amount_blank, {debit_x, 60, w, 0}).right().bold(),
        value(bind(r->group_credit), amount_blank, {credit_x, 60, w, 0}).right().bold(),
        line(debit_x, 300, credit_x + w, 300),
        line(debit_x, 330, credit_x + w, 330),
    });
    // Each cost centre starts on a page of its own. This and the setting on the head are made
    // before the bands are moved into the group.
    foot.new_page_after();
    page.groups.push_back(group("KOSTENPLAATS", bind(GBJ.KOSTENPLAATS), std::move(head), std::move(foot)));
  };
  return t;
}

// The counterpart of CardChoice for cost centres. Once set at the opening, `locked` stays as it is
// here: no hook of this window changes it.
struct CentreChoice {
  std::uint8_t all = 0;
  std::int16_t centre = 0;
  std::int16_t year = 0;
  bool locked = false;
  std::string name;
};

void read_centre(CentreChoice& c) {
  // Works as read_account does: the position of the table is kept, and a number of 0, a table that
  // does not open or a missing record all give a blank name.
  const rt::OpenGuard use(*Access::KOSTENPLAATS, {.report = false, .keep_position = true});
  KST.clear();
  KST.NUMMER = c.centre;
  if (c.centre == 0 || !use || Access::KOSTENPLAATS->try_fetch(KST.NummerKey) != rt::data::Status::Ok) KST.clear();
  c.name = rt::rtrimmed(KST.NAAM.str());
}

void centre_states(ui::Window& w, CentreChoice& c) {
  // Cleared before the name is read, so that the name disappears together with the number when all
  // cost centres are ticked.
  if (c.all != 0) c.centre = 0;
  for (const char* control : {"?Kostenplaats:Prompt", "?LOC:Kostenplaats", "?ZoekKostenplaats"})
    w.enable(w.id_of(control), c.all == 0 && !c.locked);
  read_centre(c);
}

// The KOSTENPLAATS buffer takes the current number to the list and brings the chosen one back.
// Cancelling leaves the choice unchanged and answers false.
bool look_up_centre(CentreChoice& c) {
  KST.clear();
  KST.NUMMER = c.centre;
  if (ovlogic::call_window([] { BrowseKostenplaats(); }, ui::Request::Select) != ui::Response::Completed) return false;
  c.centre = KST.NUMMER.value();
  return true;
}

}  // namespace card_detail

rt::ui::PrintOptionsDecl cost_centre_card_options(std::string_view cost_centre, std::string_view year) {
  namespace ui = rt::ui;
  using namespace card_detail;
  using ui::bind;
  auto c = std::make_shared<CentreChoice>();
  // As with the ledger card, a missing year means all cost centres in the session's book year,
  // whatever cost centre was passed.
  if (rt::rtrim(year).empty()) {
    c->year = GLO::BOEKJAAR.load();
    c->all = 1;
  } else {
    c->year = static_cast<std::int16_t>(card_number(year));
    c->centre = static_cast<std::int16_t>(card_number(cost_centre));
  }
  c->locked = !rt::rtrim(cost_centre).empty() && !rt::rtrim(year).empty();
  ui::PrintOptionsDecl d;
  d.procedure = "PresetGrootboekKostenplaats";
  d.caption = "Afdrukken kostenplaats(en)";
  d.keep_position = true;
  d.output_prompt = "&Uitvoer naar:";
  ui::ControlSpec lookup = ui::button("?ZoekKostenplaats", "")
                               .icon("Icons\\magnifier.ico")
                               .tip("Selecteer een kostenplaats")
                               .width(14)
                               .lookup();
  // With a fixed cost centre both ways to another choice are hidden, the option for all and the
  // lookup button. The option is still created, so the hooks and the binding stay the same.
  if (c->locked) {
    d.options_before.push_back(ui::check("?LOC:AlleKostenplaatsen", "Alle kostenplaatsen afdrukken", bind(c->all)).hidden());
    lookup.hidden();
  } else {
    d.options_before.push_back(ui::check("?LOC:AlleKostenplaatsen", "Alle kostenplaatsen afdrukken", bind(c->all))
                                   .tip("Selecteer deze optie als u alle kostenplaatsen wilt afdrukken"));
  }
  d.options_before.push_back(ui::row({ui::prompt("&Kostenplaats:", "?Kostenplaats:Prompt"),
                                      ui::entry("?LOC:Kostenplaats", bind(c->centre), "@n4b")
                                          .tip("Geef hier een geldige kostenplaats op")
                                          .width(40),
                                      lookup, ui::string("?KST:Naam", bind(c->name), "@s30")}));
  d.options_before.push_back(
      ui::row({ui::prompt("&Boekjaar:"), spin_of("?LOC:Boekjaar", bind(c->year), "@n04", 1900, 2999)}));
  // This window does remember its output, under the same name that `report` stores it by below.
  // The two names must stay equal, or the stored choice is never found again.
  d.first_output = [] { return kept_output("Kostenplaats"); };
  d.before_show = [c](ui::Window& w) {
    limit_year(w);
    centre_states(w, *c);
  };
  d.on_accepted = [c](ui::Window& w, std::string_view control, std::string_view) {
    if (control == "?ZoekKostenplaats") {
      look_up_centre(*c);
    } else if (control == "?LOC:Kostenplaats" && c->centre != 0) {
      read_centre(*c);
      // An unknown number opens the list of cost centres, and the cursor goes back to the field
      // only when that is cancelled as well.
      if (c->name.empty() && !look_up_centre(*c)) w.select(w.id_of("?LOC:Kostenplaats"));
    }
    // Reads the name again after a lookup, which brings back no more than the number.
    centre_states(w, *c);
  };
  d.before_report = [c](ui::Window& w, std::string_view) {
    // Either choice is enough to go ahead, and no confirmation is asked for all cost centres: they
    // make up a single report.
    if (c->all != 0 || c->centre != 0) return true;
    Ovlogic::FOUTIEVEINVOER("U moet een kostenplaats opgeven.");
    w.select(w.id_of("?LOC:Kostenplaats"));
    return false;
  };
  d.report = [c](std::string_view output) {
    // Stored before the run.
    keep_output("Kostenplaats", output);
    // A centre of 0 tells the report to take all of them, which centre_lines turns into the range
    // 1 to 9999.
    ReportGrootboekKostenplaats(c->all != 0 ? 0 : c->centre, c->year, output);
  };
  return d;
}

}  // namespace ovledger::reports

void PresetGrootboekkaart(std::string_view account, std::string_view year, std::string_view period) {
  ovlogic::run_print_options(ovledger::reports::card_options(account, year, period), Ovledger::settings());
}

// Runs one card without a window. It fills the run's state, opens the tables, reads the account's
// name and currency for the header lines, and only then hands the run to the report.
void ReportGrootboekkaart(std::int32_t account, std::int16_t year, std::uint8_t first, std::uint8_t last,
                          std::uint8_t foreign, std::string_view output, std::uint8_t preview) {
  using namespace ovledger::reports;
  auto r = std::make_shared<card_detail::CardRun>();
  r->account = account;
  r->year = year;
  r->first = first;
  r->last = last;
  r->foreign = foreign != 0;
  r->preview = preview != 0;
  // Decided before the report is built, since it determines which tables card_lines joins and
  // which fields it reads.
  r->sheet = output == rt::ui::output_sheet;
  r->account_picture = Ovlogic::SETSCHEMANUMMERSTRING();
  if (r->account_picture.empty()) r->account_picture = "@n06b";
  // A setting that is blank or not a number reads as 0, which would equal an account of 0; the
  // second test keeps that from counting as the goods-received account.
  r->purchase_orders =
      card_detail::card_number(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "RekeningTeOntvangenFacturen")) == account &&
      account != 0;
  // Held until the function ends, so the tables stay open for the account lookup here and for the
  // joins during the whole run.
  const rt::OpenGuard tables({*Access::DAGBOEK, *Access::DAGBOEKJOURNAAL, *Access::SCHEMA, *Access::RELATIE,
                              *Access::KOSTENPLAATS},
                             {.report = false});
  {
    SCH.clear();
    SCH.NUMMER = account;
    // An account that is not found leaves the name and currency blank, and the card is still run
    // with its number in the header.
    if (Access::SCHEMA->try_fetch(SCH.NummerKey) == rt::data::Status::Ok) {
      r->account_name = rt::rtrimmed(SCH.NAAM.str());
      r->currency = rt::rtrimmed(SCH.VALUTA.str());
    }
  }
  ovlogic::run_report(card_detail::card_report(std::move(r)), output, Ovledger::settings());
}

void PresetGrootboekKostenplaats(std::string_view cost_centre, std::string_view year) {
  ovlogic::run_print_options(ovledger::reports::cost_centre_card_options(cost_centre, year), Ovledger::settings());
}

// Takes a whole book year, without a choice of periods. A cost centre of 0 reports all of them,
// one group after another.
void ReportGrootboekKostenplaats(std::int16_t cost_centre, std::int16_t year, std::string_view output) {
  using namespace ovledger::reports;
  auto r = std::make_shared<card_detail::CentreRun>();
  r->centre = cost_centre;
  r->year = year;
  // The guard lasts as long as the run, because the view joins these tables for every line it
  // reads.
  const rt::OpenGuard tables({*Access::DAGBOEK, *Access::DAGBOEKJOURNAAL, *Access::SCHEMA, *Access::KOSTENPLAATS},
                             {.report = false});
  ovlogic::run_report(card_detail::centre_report(std::move(r)), output, Ovledger::settings());
}
