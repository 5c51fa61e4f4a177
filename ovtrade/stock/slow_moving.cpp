/*
 * Works out which articles have stock but no recent movement, and offers this as a print or a
 * sheet. One pass over the REGEL lines fills a map in SlowState with each article's last delivery,
 * last receipt and stock. The report's filter tests each ART record against that map and hands the
 * stock of an accepted article to the row step. The row step fills the fields that the columns,
 * the total and the sheet read. The options window starts the run through ReportVoorraadIncourant,
 * which holds the line and stock tables open meanwhile.
 */
#include "ovtrade/stock/slow_moving.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovlogic/checks.h"
#include "ovlogic/documents.h"
#include "ovlogic/money.h"
#include "ovlogic/settings.h"
#include "ovlogic/spreadsheet.h"
#include "ovlogic/stock.h"
#include "ovlogic/stock_reports.h"
#include "ovlogic/table_report.h"
#include "ovlogic/windows.h"
#include "ovtrade/ovtrade.h"
#include "ovtrade/stock/line_pages.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/report/page.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/arguments.h"
#include "runtime/ui/kit/calendar.h"
#include "runtime/ui/kit/print_options.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"

namespace ovtrade::stock {

namespace {

namespace ui = rt::ui;
using rt::Decimal;
using Op = rt::data::Condition::Op;

constexpr std::int16_t slow_moving_right = 404;
constexpr const char* slow_moving_key = "VoorraadIncourant";

// A non-zero answer means refused. Both the window and the report ask this, so a direct call of
// the report with values on is held to the right as well.
bool slow_values_refused() { return Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), slow_moving_right) != 0; }

// A date of 0 means no such move was found; it lies before every real date, so std::max replaces
// it at the first move.
struct LastMoves {
  rt::DateNum delivered = 0, received = 0;
  Decimal stock{0};  // technical, every warehouse, now
};

// One instance is shared by the report's closures. The columns bind to its fields before any row
// is read, so the row step must refill these same fields and not replace the object.
struct SlowState {
  SlowMovingChoice choice;
  bool read = false;
  std::map<std::string, LastMoves> moves;  // by the code's nocase sort form
  // Carries the stock from the filter to the row step, so that an accepted article is not looked
  // up twice.
  ovlogic::ArticleFigures<Decimal> waiting;
  rt::DateNum delivered = 0;
  Decimal stock{0}, price{0}, unit{1}, total{0};
  std::string quantity;
  bool multiply = false;
};

// The last delivery and receipt of every article and its stock now, in one read of the lines,
// each counted by the stock rule (ovlogic::moved_quantity).
void read_slow_moves(SlowState& s) {
  // Set before the table is opened, so a failed open is not tried again for each article. The map
  // then stays empty, every article has stock 0 and the filter drops them all.
  s.read = true;
  const rt::OpenGuard use(*Access::REGEL, {.report = false, .keep_position = true});
  if (!use) return;
  auto& reg = static_cast<REGEL&>(Access::REGEL->buffer());
  rt::View view(*Access::REGEL);
  // MAGAZIJN, GELEVERD, VERKOOPORDER and REPARATIE are not read in this loop itself; they go with
  // the line to moved_quantity.
  view.fields({&reg.ARTIKEL, &reg.VERKOOPPAKBON, &reg.INKOOPID, &reg.MAGAZIJNDATUM, &reg.MAGAZIJN, &reg.GELEVERD,
               &reg.VERKOOPORDER, &reg.REPARATIE});
  // A line without a warehouse date counts for neither the last moves nor the stock.
  view.filter(0, "MAGAZIJNDATUM", Op::Ne, std::int64_t{0});
  (void)each_view_row(view, [&](int i) {
    const auto& line = static_cast<const REGEL&>(view.row(i));
    const rt::DateNum moved = line.MAGAZIJNDATUM;
    // Trimmed and without regard to case, so "ab1 " and "AB1" add up in one entry. slow_moves_of
    // must build its key in the same way or it finds nothing.
    LastMoves& m = s.moves[rt::nocase_sort_key(rt::rtrimmed(line.ARTIKEL))];
    // A line with both a packing slip and a purchase counts as a delivery. A line with neither
    // leaves both dates alone but still counts in the stock below. The view sets no order, hence
    // the maximum and not the last line read.
    if (line.VERKOOPPAKBON.value() != 0) m.delivered = std::max(m.delivered, moved);
    else if (line.INKOOPID.value() != 0) m.received = std::max(m.received, moved);
    m.stock += ovlogic::moved_quantity(line);
  });
}

// Looks up the article now in the ART buffer; one without any dated line gets zero dates and zero
// stock.
LastMoves slow_moves_of(const SlowState& s) {
  const auto at = s.moves.find(rt::nocase_sort_key(rt::rtrimmed(ART.CODE)));
  return at != s.moves.end() ? at->second : LastMoves{};
}

// Today's technical stock over all warehouses, as the read of the lines summed it.
Decimal slow_stock_of(SlowState& s) {
  if (!s.read) read_slow_moves(s);
  return slow_moves_of(s).stock;
}

// The filter: a move on the reference date itself already excludes the article. With date 1000, a
// last delivery on 999 keeps it and one on 1000 drops it. An article that never moved has 0 for
// both dates and passes any later date.
bool slow_taken(SlowState& s) {
  if (!s.read) read_slow_moves(s);
  const LastMoves m = slow_moves_of(s);
  if (m.received >= s.choice.date || m.delivered >= s.choice.date) return false;
  const Decimal stock = slow_stock_of(s);
  // Negative stock drops out here too.
  if (stock <= Decimal(0)) return false;
  s.waiting.keep(rt::rtrimmed(ART.CODE), stock);
  return true;
}

// Runs on an article that slow_taken accepted and takes the stock kept there; the lambda supplies
// it from the map if none was kept.
void slow_take(SlowState& s) {
  s.stock = s.waiting.take(rt::rtrimmed(ART.CODE), [&s] { return slow_stock_of(s); });
  s.delivered = slow_moves_of(s).delivered;
  s.quantity = Ovlogic::DECIMAALNAARSTRING(s.stock);
  // Price, unit and total keep their starting values then; their columns are not declared either.
  if (!s.choice.value) return;
  s.price = ART.MAGAZIJNPRIJS.value();
  // A unit of 0 on the article counts as 1, so the value is never worked out with a zero unit.
  s.unit = ART.EENHEIDPRIJS.value() == Decimal(0) ? Decimal(1) : ART.EENHEIDPRIJS.value();
  s.multiply = ART.EENHEIDPRIJSVERMENIGVULDIGING.value() != 0;
  s.total = ovlogic::warehouse_value(s.price, s.stock, s.unit, s.multiply);
}

}  // namespace

ovlogic::TableReport slow_moving_report(const SlowMovingChoice& choice) {
  using rt::report::mm;
  using ui::bind;
  auto s = std::make_shared<SlowState>();
  s->choice = choice;
  // The values only for a user who may see them.
  s->choice.value = choice.value && !slow_values_refused();
  // Use this below and not choice.value, which can still be true for a user without the right.
  const bool value = s->choice.value;
  const auto location = static_cast<std::uint8_t>(
      ui::number_argument(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "Standaardmagazijn"), 0, 255));

  ovlogic::TableReport t;
  t.procedure = "ReportVoorraadIncourant";
  t.access = Access::ARTIKEL;
  t.relate = Relate::ARTIKEL;
  t.plural = "incourante voorraad";
  t.title = "Incourante voorraad";
  t.order = &ART.CodeKey;
  ovlogic::stock_report(t);
  // Captures the choice by value, because the caller's object may be gone when the report runs.
  // Group 0 sets no condition.
  t.arrange = [choice](rt::View& view) {
    view.order(&ART.CodeKey);
    view.filter(0, "VOORRAAD", Op::Ne, std::int64_t{0});
    if (choice.group != 0) view.filter(0, "GROEP", Op::Eq, std::int64_t{choice.group});
  };
  t.filter = [s] { return slow_taken(*s); };
  t.on_row = [s] { slow_take(*s); };
  // The location in the default warehouse; without one, none.
  t.joins = {{.table = Access::VOORRAAD, .key = &VRD.ArtikelKey, .fields = {"CODE"},
              .after = {std::int64_t{location}}}};

  t.header_lines = {[date = choice.date] { return "Peildatum: " + rt::format_date("@d6-", date); }};
  if (choice.group != 0) t.header_lines.push_back([group = choice.group] { return ovlogic::group_heading(group); });

  const ui::Align right = ui::Align::Right;
  // Without values the description gets 74 mm and the columns take 185 mm together. With values it
  // shrinks to 44 mm to make room for 22 and 25 mm more, 202 mm in all.
  t.columns = {
      {.title = "Artikel", .value = bind(ART.CODE), .width = mm(30)},
      {.title = "Omschrijving", .value = bind(ART.OMSCHRIJVING), .width = mm(value ? 44 : 74)},
      {.title = "Datum laatste levering", .value = bind(s->delivered), .picture = "@d6-b", .width = mm(36)},
      {.title = "Aantal", .value = bind(s->quantity), .width = mm(20), .align = right},
      {.title = "Locatie", .value = bind(VRD.LOCATIE), .width = mm(25)},
  };
  if (value) {
    t.columns.push_back({.title = "Magazijnprijs", .value = bind(s->price), .picture = "@n10.2b", .width = mm(22),
                         .align = right});
    t.columns.push_back({.title = "Totaal", .value = bind(s->total), .picture = "@n-13.2b", .width = mm(25),
                         .align = right});
    // Columns count from 0 here: Artikel is 0, Magazijnprijs 5 and Totaal 6. A column put in
    // before these shifts both numbers.
    t.total = ovlogic::ReportTotal{.label = [] { return std::string("Totaal:"); },
                                   .label_column = 5,
                                   .sums = {{.column = 6, .of = bind(s->total), .picture = "@n-14.2b"}}};
  }

  t.sheet_heading = [date = choice.date] {
    return std::vector<std::string>{"Incourante voorraad, peildatum: " + rt::format_date("@d06-", date)};
  };
  t.sheet_heading_gap = 1;  // the titles in row 3
  // The row numbers follow from the heading: one line in row 1, one empty row, the titles in row
  // 3. Another heading line would move the titles.
  t.sheet_titles = [](std::int32_t ole) {
    Ovlogic::EXCELRIJVET(ole, 1);
    Ovlogic::EXCELRIJVET(ole, 3);
  };
  // The format "@" makes a cell text, so a code such as 00123 keeps its zeros. Voorraad goes
  // without it and stays a number to calculate with.
  t.sheet = {
      {.title = "Artikel", .width = 14, .format = "@", .value = [] { return rt::rtrimmed(ART.CODE); }, .cell_format = "A"},
      {.title = "Omschrijving", .width = 40, .format = "@", .value = [] { return rt::rtrimmed(ART.OMSCHRIJVING); },
       .cell_format = "A"},
      {.title = "Laatste levering", .width = 15, .format = "@",
       .value = [s] { return s->delivered == 0 ? std::string() : rt::format_date("@d06-", s->delivered); },
       .cell_format = "A"},
      {.title = "Voorraad", .width = 10, .value = [s] { return s->stock.to_string(); }},
      {.title = "Locatie", .width = 14, .format = "@", .value = [] { return rt::rtrimmed(VRD.LOCATIE); }, .cell_format = "A"},
  };
  // The quantity column counts from 1 here, unlike the printed total's columns: Artikel is 1 and
  // Voorraad 4.
  if (value)
    ovlogic::add_stock_value_columns(t, {.quantity_column = 4,
                                         .price = [s] { return s->price.to_string(); },
                                         .unit = [s] { return s->unit.to_string(); },
                                         .multiply = [s] { return s->multiply; },
                                         .unit_width = 12});
  return t;
}

namespace {

struct SlowOptions {
  rt::DateNum date = 0;
  std::uint8_t value = 1, one_group = 0;
  std::int16_t group = 0;
};

}  // namespace

ui::PrintOptionsDecl slow_moving_options() {
  using ui::bind;
  auto o = std::make_shared<SlowOptions>();
  const bool refused = slow_values_refused();
  // The box then opens unticked, and before_show disables it so it stays that way.
  if (refused) o->value = 0;

  ui::PrintOptionsDecl d;
  d.procedure = "PresetVoorraadIncourant";
  d.caption = "Afdrukken incourante voorraad";
  d.plural = "incourante voorraad";
  d.output_prompt = "&Uitvoer naar:";
  d.options_before = {
      ui::string("?Tekst1", "Met de functie kunt u voorraden in uw magazijn(en) opsporen waarvan "),
      ui::string("?Tekst2", "na de peildatum geen verkopen meer hebben plaatsgevonden."),
      ui::with_calendar(ui::row({ui::prompt("&Peildatum:", "?LOC:Peildatum:Prompt"),
                                 ui::entry("?LOC:Peildatum", bind(o->date), "@d6-b").width(50).tip(
                                     "Geef hier de peildatum op")}),
                        std::string(CON::SELECTDATE)),
      ui::check("?LOC:Waarde", "Financiële waarde tonen", bind(o->value)),
  };
  // Works on the two fields of `o`; the report closure below holds `o` and a copy of this choice,
  // and reads the chosen group only when the run starts.
  d.group = ovlogic::article_group_choice(o->one_group, o->group);
  d.group.before = 4;
  d.kept_output = slow_moving_key;
  d.before_show = [refused](ui::Window& w) {
    if (refused) w.disable(w.id_of("?LOC:Waarde"));
  };
  // Without a reference date nothing runs: the date is asked for.
  d.before_report = [o](ui::Window& w, std::string_view) {
    // With date 0 the filter would drop every article, as any last move is on or after it.
    if (o->date != 0) return true;
    w.select(w.id_of("?LOC:Peildatum"));
    return false;
  };
  d.report = [o, group = d.group](std::string_view output) {
    ReportVoorraadIncourant(o->date, ui::chosen_group(group), o->value, output);
  };
  return d;
}

}  // namespace ovtrade::stock

void PresetVoorraadIncourant() {
  // GROEP is for the window's choice of group; the window does not open without it.
  const rt::OpenGuard tables({Access::GROEP});
  if (!tables) return;
  ovlogic::run_print_options(ovtrade::stock::slow_moving_options(), Ovtrade::settings());
}

void ReportVoorraadIncourant(rt::DateNum date, std::int16_t group, std::uint8_t value, std::string_view output) {
  const ovtrade::stock::SlowMovingChoice choice{.date = date, .group = group, .value = value != 0};
  // Keeps both tables open for the whole run, for the read of the lines and the join on the
  // location. The outcome is not tested here; read_slow_moves has its own test.
  const rt::OpenGuard tables({*Access::REGEL, *Access::VOORRAAD}, {.report = false});
  (void)ovlogic::run_report(ovtrade::stock::slow_moving_report(choice), output, Ovtrade::settings());
}
