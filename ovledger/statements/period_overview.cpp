/*
 * Builds an overview of ledger amounts with a row for an account and a column for a month, quarter
 * or year, and sends it to a print preview or a spreadsheet. The options window gathers the
 * choices in a shared OverviewChoice and passes them to ReportPeriodeoverzicht. That function
 * fixes the columns and titles in an OverviewRun, lets overview_accounts sum the ledger lines, and
 * hands both to print_overview or write_sheet. The small overview_ functions hold the column
 * arithmetic that window, query and output share. The span and its totals column must stay within
 * overview_columns, so it is limited in the window and again before the query.
 */
#include "ovledger/statements/period_overview.h"

#include <algorithm>
#include <functional>
#include <cstdlib>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovledger/ledger/reports_common.h"
#include "ovledger/ovledger.h"
#include "ovlogic/lookups.h"
#include "ovlogic/report_texts.h"
#include "ovlogic/settings.h"
#include "ovlogic/spreadsheet.h"
#include "ovlogic/windows.h"
#include "runtime/core/date.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/report/print_job.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/print_options.h"
#include "runtime/ui/process_manager.h"
#include "runtime/ui/window.h"

namespace ovledger::statements {

namespace {

namespace ui = rt::ui;
using rt::Decimal;
using rt::data::Status;
using Op = rt::data::Condition::Op;

constexpr const char* overview_key = "Periodeoverzicht";
// The trailing b leaves a zero amount blank; signed_zero prints it as a figure. print_overview
// chooses between them per cell.
constexpr const char* signed_blank = "@n-14`2b";
constexpr const char* signed_zero = "@n-14`2";

// Any text but "K" or "J" counts as months, the empty one included.
char layout_of(std::string_view text) { return text == "K" ? 'K' : text == "J" ? 'J' : 'M'; }

void tell_failure() {
  ovlogic::tell({.title = "Periodeoverzicht",
                 .text = "Het grootboek kon niet worden gelezen; er is geen periodeoverzicht gemaakt.",
                 .icon = rt::MessageIcon::Stop});
}

// The last value a span from `from` may reach within the room for columns.
int last_in_room(int from, bool totals) { return from + overview_columns - 1 - (totals ? 1 : 0); }

}  // namespace

// Gives the limits, the picture and the first proposal for the from and to values of a layout:
// quarters 1 to 4, months 0 to 12, or the years given. The layouts K and M propose a totals
// column, J does not.
OverviewLayout overview_layout(char layout, int lowest_year, int highest_year) {
  switch (layout) {
    case 'K': return {.low = 1, .high = 4, .picture = "@n1", .from = 1, .to = 4, .totals = true};
    case 'J': {
      // A highest year below the lowest, as when no years are known, gives a span of the one
      // lowest year instead of a reversed one.
      const int high = std::max(lowest_year, highest_year);
      return {.low = lowest_year, .high = high, .picture = "@n04", .from = lowest_year,
              .to = std::min(high, last_in_room(lowest_year, false)), .totals = false};
    }
    default: return {.low = 0, .high = 12, .picture = "@n02", .from = 0, .to = 12, .totals = true};
  }
}

// Turns the chosen columns into the ledger periods they cover. Quarters 2 to 3 give 3 * 2 - 2 = 4
// up to 3 * 3 = 9. A span from quarter 1 starts at period 0 and not 1, so that period 0 is counted
// with the first quarter.
PeriodSpan overview_periods(char layout, int from, int to) {
  switch (layout) {
    case 'K': return {.first = from <= 1 ? 0 : 3 * from - 2, .last = 3 * to};
    case 'J': return {.first = 0, .last = 255};
    default: return {.first = from, .last = to};
  }
}

// The zero-based column of a period or year; it may fall outside the span, which the caller must
// test.
int overview_column(char layout, int from, int value) {
  // Periods 1 to 3 give quarter 1 and 4 gives (4 + 2) / 3 = 2; period 0 is lifted to 1 first and
  // joins quarter 1. With `from` at 2, period 4 lands in column 0.
  if (layout == 'K') return (std::max(value, 1) + 2) / 3 - from;
  return value - from;
}

int overview_width(int from, int to, bool totals) { return to - from + 1 + (totals ? 1 : 0); }

// Upright paper holds 8 amounts on a line, so landscape starts at the ninth. Quarters 1 to 4 with
// totals make 5 columns and stay upright; months 0 to 12 with totals make 14.
bool overview_landscape(int from, int to, bool totals) { return overview_width(from, to, totals) >= 9; }

int overview_columns_a_line(bool landscape) { return landscape ? overview_columns : 8; }

// Returns the accounts that have lines in the span, in account order, with their sums per column.
// An empty list means there was nothing to show; nullopt means the ledger could not be read, and
// the user has then been told.
std::optional<std::vector<OverviewAccount>> overview_accounts(char layout, std::int16_t year, int from, int to,
                                                              bool totals) {
  std::vector<OverviewAccount> accounts;
  // Limited here as well, whatever the caller asks, because the cells are indexed by column and
  // the totals go one place past the last period.
  to = std::min(to, last_in_room(from, totals));
  const int periods = to - from + 1;
  if (periods <= 0) return accounts;
  {
    const rt::OpenGuard lines(*Access::GROOTBOEKJOURNAAL, {.report = false, .keep_position = true});
    if (!lines) {
      tell_failure();
      return std::nullopt;
    }
    rt::View view(*Access::GROOTBOEKJOURNAAL);
    std::vector<const rt::FieldBase*> by;
    if (layout == 'J') {
      // Every year's lines in account order; only those of the years chosen count.
      view.order(&GBJ.RekeningKey);
      view.filter(0, "BOEKJAAR", Op::Ge, std::int64_t{from});
      view.filter(0, "BOEKJAAR", Op::Le, std::int64_t{to});
      by = {&GBJ.REKENING, &GBJ.BOEKJAAR};
    } else {
      const PeriodSpan span = overview_periods(layout, from, to);
      view.order(&GBJ.BoekjaarRekeningKey);
      GBJ.clear();
      // The year must be in the buffer before range(1), which holds the view to the first field of
      // the key.
      GBJ.BOEKJAAR = year;
      view.range(1);
      view.filter(0, "PERIODE", Op::Ge, std::int64_t{span.first});
      view.filter(0, "PERIODE", Op::Le, std::int64_t{span.last});
      by = {&GBJ.REKENING, &GBJ.PERIODE};
    }
    // Field numbers count from 1 and the figure wants an index from 0; the lookup of the decimals
    // below subtracts 1 for the same reason.
    const rt::data::SumFigure amount{.first = {.plus = GBJ.BEDRAG.number() - 1}};
    std::vector<rt::data::FigureGroup> groups;
    if (view.sum_grouped(by, std::span(&amount, 1), groups) != Status::Ok) {
      tell_failure();
      return std::nullopt;
    }
    // The sums come back as scaled whole numbers, so the field's decimals are needed to place the
    // point: 12345 with 2 decimals is 123.45.
    const int places = Access::GROOTBOEKJOURNAAL->table_store()
                           ->def()
                           .fields[static_cast<std::size_t>(GBJ.BEDRAG.number() - 1)]
                           .decimals;
    // The groups come in account order, then by period or year.
    for (const rt::data::FigureGroup& g : groups) {
      const auto account = static_cast<std::int32_t>(g.values.at(0));
      const int column = overview_column(layout, from, static_cast<int>(g.values.at(1)));
      // A group outside the span is passed over before its account is added, so it cannot leave an
      // empty account behind.
      if (column < 0 || column >= periods) continue;
      if (accounts.empty() || accounts.back().account != account) accounts.push_back({.account = account});
      // Added and not assigned, since in the quarter layout up to four periods, 0 to 3, share a
      // column.
      accounts.back().cells[static_cast<std::size_t>(column)] += Decimal::from_scaled(g.totals.at(0), places);
    }
  }
  if (totals)
    for (OverviewAccount& a : accounts)
      for (int c = 0; c < periods; ++c) a.cells[static_cast<std::size_t>(periods)] += a.cells[static_cast<std::size_t>(c)];
  // The number and name the chart has for each account.
  const rt::OpenGuard chart(*Access::SCHEMA, {.report = false, .keep_position = true});
  for (OverviewAccount& a : accounts) {
    SCH.clear();
    SCH.NUMMER = a.account;
    if (chart && Access::SCHEMA->try_fetch(SCH.NummerKey) == Status::Ok) {
      a.shown = a.account;
      a.name = rt::rtrimmed(SCH.NAAM.str());
    }
  }
  return accounts;
}

namespace {

// One run's settings and the texts of the line being printed. The report's controls are bound to
// these strings, so a band prints what they hold at that moment and they must be filled before it
// is asked for. `periods` counts the month, quarter or year columns and `columns` adds the totals
// column; `titles` has the same order.
struct OverviewRun {
  char layout = 'M';
  std::int16_t year = 0;
  int from = 0, to = 12;
  bool landscape = false, totals = true;
  int level = 0;
  int periods = 0, columns = 0;
  std::string picture;
  std::vector<std::string> titles;  // a column's title, the totals column's "Totaal"

  // What the bands print.
  std::string number, name, key, admin, date, time, footer, company;
  std::array<std::string, overview_columns> line, subtotal, total;
};

// The first digits of the account as shown, which decide where a subtotal falls: an account shown
// as 041200 has key 04 at level 2. Accounts arrive sorted by number, so those with the same key
// follow one another.
std::string group_key(const OverviewRun& r, std::int32_t account) {
  if (r.level <= 0) return {};
  const std::string shown = reports::shown(Decimal(account), r.picture);
  return shown.substr(0, static_cast<std::size_t>(std::min(r.level, 5)));
}

// The totals column is left out on purpose: an account with 100 in one period and -100 in another
// totals zero but still has something to show.
bool any_period(const OverviewRun& r, const OverviewAccount& a) {
  for (int c = 0; c < r.periods; ++c)
    if (!a.cells[static_cast<std::size_t>(c)].is_zero()) return true;
  return false;
}

// The group's subtotals and the run's totals per column, and where zero shows as 0,00: a
// nonzero cell makes its column's subtotal do so until the next group, the first column's
// total for the rest of the run; the other columns' totals always do.
struct RunSums {
  std::array<Decimal, overview_columns> subtotal{}, total{};
  std::array<bool, overview_columns> subtotal_zero{};
  bool first_total_zero = false;
};

// Going on is asked before each account (the user may stop the run): false ends it there,
// nothing more printed, and the run answers false.
using GoOn = std::function<bool(std::size_t done)>;

// The account run over the accounts: each account's cells added to its group's subtotals and
// the totals; `account_line` for an account with an amount in a period column, `subtotal_line`
// for a group that had one (none at level 0), `total_line` at the end.

template <class Line, class Sub, class Total>
bool account_run(const OverviewRun& r, const std::vector<OverviewAccount>& accounts, const GoOn& go_on,
                 Line account_line, Sub subtotal_line, Total total_line) {
  // The subtotals start at zero and hold one group at a time; the totals run on to the end.
  RunSums s;
  std::string key;
  bool started = false, printed = false;
  std::size_t done = 0;
  for (const OverviewAccount& a : accounts) {
    // `done` is the number of accounts handled before this one, so the first call passes 0.
    if (!go_on(done++)) return false;
    const std::string k = group_key(r, a.account);
    if (!started) {
      // The first account only sets the key; without this it would look like a change of group.
      key = k;
      started = true;
    } else if (k != key) {
      // The subtotal goes out under the old key and before the reset. A group in which no account
      // was printed gets none; its period cells were all zero, so no amount goes missing.
      if (printed && r.level > 0) subtotal_line(key, s);
      key = k;
      s.subtotal = {};
      s.subtotal_zero = {};
      printed = false;
    }
    // Runs over the totals column as well, whose cells were already filled per account, so it is
    // summed like any other.
    for (int c = 0; c < r.columns; ++c) {
      const auto i = static_cast<std::size_t>(c);
      s.subtotal[i] += a.cells[i];
      s.total[i] += a.cells[i];
      if (!a.cells[i].is_zero()) {
        s.subtotal_zero[i] = true;
        if (c == 0) s.first_total_zero = true;
      }
    }
    if (any_period(r, a)) {
      account_line(a);
      printed = true;
    }
  }
  // The last group has no account after it to trigger its subtotal. total_line follows even when
  // there were no accounts at all.
  if (printed && r.level > 0) subtotal_line(key, s);
  total_line(s);
  return true;
}

// Lays out the report for the number of columns, then lets account_run drive it through callbacks
// that fill the bound texts and print a band. `progress` must hold a value on entry and is emptied
// before the job finishes.
void print_overview(const std::shared_ptr<OverviewRun>& p, const std::vector<OverviewAccount>& accounts,
                    std::optional<rt::ui::WorkProgress>& progress) {
  namespace report = rt::report;
  using report::mm;
  using ui::bind;
  report::Report r;
  r.info = report::DocumentInfo{.title = "Periodeoverzicht",
                                .subject = "Periodeoverzicht",
                                .author = GLO::USERNAME.get(),
                                .keywords = {},
                                .creator = std::string(CON::APPLICATIE),
                                .producer = std::string(CON::APPLICATIE)};
  // Landscape: the page 277 mm wide inside its margins. Upright: 182 mm, the header's texts
  // moved in to fit; its columns at the same places hold 8 amounts a line, so more columns
  // go on a second line under the first, each caption above its amounts.
  r.page.landscape = p->landscape;
  r.page.left = r.page.right = p->landscape ? mm(10) : mm(14);
  r.page.top = r.page.bottom = mm(10);
  const int width = r.page.body_width();
  // Zero on upright paper and 277 - 182 = 95 mm in landscape; it moves the texts at the right
  // along with the wider page.
  const int shift = width - mm(182);
  const int per_line = overview_columns_a_line(p->landscape);
  // Rounded up: 14 columns at 8 a line give (14 + 7) / 8 = 2. At least one line remains when there
  // are no columns, so that the heights below stay sensible.
  const int lines = std::max(1, (p->columns + per_line - 1) / per_line);
  const int caption_rows = mm(4) * (lines - 1);
  // What the extra captions add to the header is taken from the detail area, so its lower edge
  // stays where it was.
  r.detail_top = mm(25) + caption_rows;
  r.detail_height = (p->landscape ? mm(155) : mm(240)) - caption_rows;
  const auto slot = [per_line](int c) { return c % per_line; };
  const auto line_of = [per_line](int c) { return c / per_line; };
  // Slots are 16 mm apart from 52 mm. The eighth starts at 52 + 16 * 7 = 164 mm and ends at 180,
  // just inside the 182 mm of an upright page.
  const auto column_x = [&slot](int c) { return mm(52 + 16 * slot(c)); };
  std::vector<report::Control> head = {
      report::text("Periodeoverzicht", {0, 0, mm(58), 0}).named("?Titel").size(14).bold(),
      report::value(bind(p->admin), "", {mm(61), 60, mm(80), 0}).named("?Administratie").size(9),
      report::value(bind(p->date), "", {mm(144) + shift, 60, mm(16), 0}).named("?Datum").size(8),
      report::value(bind(p->time), "", {mm(160) + shift, 60, mm(8), 0}).named("?Tijd").size(8),
      report::page_number("@n~blad: ~_9", {mm(168) + shift, 60, mm(14), 0}).named("?Blad").size(8).right(),
      report::box({0, mm(15), width, mm(7) + caption_rows}),
      report::text("Rekening", {mm(1), mm(16), mm(11), 0}).size(7),
      report::text("Naam", {mm(12), mm(16), mm(34), 0}).size(7),
  };
  for (int c = 0; c < overview_columns; ++c) {
    // The first caption gets 20 mm instead of 16, starting further left; both it and the amounts
    // below end at 68 mm, so the right edges line up.
    const int x = slot(c) == 0 ? mm(48) : mm(68 + 16 * (slot(c) - 1));
    const int w = slot(c) == 0 ? mm(20) : mm(16);
    // Unused columns still get a hidden control. Limiting their line to the last one keeps them
    // from reaching below the band.
    const int y = mm(16) + mm(4) * std::min(line_of(c), lines - 1);
    const std::string title = c < p->columns ? p->titles[static_cast<std::size_t>(c)] : std::string();
    head.push_back(report::text(title, {x, y, w - mm(1), 0}).size(7).right().hide(c >= p->columns));
  }
  r.header = report::band("HEADER", mm(25) + caption_rows, std::move(head));

  // A line of amounts 170 high; a subtotal and the totals take their first line's room again
  // for each next line.
  constexpr int amount_line = 170, subtotal_band = 300, total_band = 340;
  std::vector<report::Control> line = {
      report::value(bind(p->number), "", {mm(1), 0, mm(11), 0}).size(8),
      report::value(bind(p->name), "@s30", {mm(12), 0, mm(39), 0}).size(8),
  };
  std::vector<report::Control> sub = {
      report::value(bind(p->key), "@s5", {mm(1), 40, mm(10), 0}).size(8).bold(),
      report::text("Subtotaal", {mm(12), 40, mm(39), 0}).size(8).bold(),
  };
  std::vector<report::Control> end;
  for (int c = 0; c < overview_columns; ++c) {
    const auto i = static_cast<std::size_t>(c);
    const bool unused = c >= p->columns;
    const int x = column_x(c), w = mm(16);
    const int down = std::min(line_of(c), lines - 1);
    const int y = amount_line * down, total_y = total_band * down;
    line.push_back(report::value(bind(p->line[i]), "", {x, y, w - mm(1), 0}).size(8).right().hide(unused));
    sub.push_back(
        report::value(bind(p->subtotal[i]), "", {x, 40 + y, w - mm(1), 0}).size(8).bold().right().hide(unused));
    // The totals band has rules around its amounts as well, so for an unused column nothing is
    // added instead of hiding it.
    if (unused) continue;
    end.push_back(report::line(x + mm(1), 30 + total_y, x + w - mm(1), 30 + total_y));
    end.push_back(report::value(bind(p->total[i]), "", {x, 60 + total_y, w - mm(1), 0}).size(8).bold().right());
    end.push_back(report::line(x + mm(1), 260 + total_y, x + w - mm(1), 260 + total_y));
    end.push_back(report::line(x + mm(1), 285 + total_y, x + w - mm(1), 285 + total_y));
  }
  // Two lines an account: a little room between one account and the next.
  r.bands.push_back(report::band("DETAIL", amount_line * lines + (lines > 1 ? 50 : 0), std::move(line)).on_request());
  r.bands.push_back(report::band("SUBTOTAAL", subtotal_band + amount_line * (lines - 1), std::move(sub)).on_request());
  r.bands.push_back(report::band("TOTAAL", total_band * lines, std::move(end)).on_request());
  r.footer = report::band("FOOTER", 320,
                          {
                              report::line(0, 60, width, 60),
                              report::value(bind(p->company), "", {0, 120, mm(80), 0}).size(8),
                              report::value(bind(p->footer), "", {mm(120) + shift, 120, mm(62), 0})
                                  .size(8)
                                  .right(),
                          });

  report::PrintJob job(r, report::Output{.to = report::Destination::Preview, .settings = Ovledger::settings()});
  // When the job does not open, nothing is printed and the function just returns.
  if (!job.open()) return;
  const auto amounts = [&p](std::array<std::string, overview_columns>& out, const auto& value, const auto& zero) {
    for (int c = 0; c < overview_columns; ++c) {
      const auto i = static_cast<std::size_t>(c);
      // Columns not in use are emptied, so no text of an earlier line stays in a bound string.
      out[i] = c < p->columns ? rt::format(zero(c) ? signed_zero : signed_blank, value(i)) : std::string();
    }
  };
  const bool whole = account_run(
      *p, accounts,
      [&](std::size_t done) {
        progress->report(static_cast<std::int64_t>(done), static_cast<std::int64_t>(accounts.size()));
        return !progress->cancelled();
      },
      [&](const OverviewAccount& a) {
        p->number = reports::shown(Decimal(a.shown), p->picture);
        p->name = a.name;
        // On an account's own line a zero is left blank; only subtotals and totals may show it as
        // a figure.
        amounts(p->line, [&a](std::size_t i) { return a.cells[i]; }, [](int) { return false; });
        job.print("DETAIL");
      },
      [&](const std::string& key, const RunSums& s) {
        p->key = key;
        amounts(p->subtotal, [&s](std::size_t i) { return s.subtotal[i]; },
                [&s](int c) { return s.subtotal_zero[static_cast<std::size_t>(c)]; });
        job.print("SUBTOTAAL");
      },
      [&](const RunSums& s) {
        amounts(p->total, [&s](std::size_t i) { return s.total[i]; },
                [&s](int c) { return c != 0 || s.first_total_zero; });
        job.print("TOTAAL");
      });
  // Closes the progress window before the job is finished or cancelled.
  progress.reset();
  // Stopped: nothing is printed.
  if (!whole) {
    job.cancel();
    return;
  }
  job.finish();
}

// The sheet's workbook, one per run on the thread.
constexpr std::int32_t sheet_ole = 17105;

// Spreadsheet columns count without a zero, hence the n - 1: 1 gives A, 26 gives Z, and 28 gives B
// for the remainder and then A in front, so AB. Zero gives an empty text.
std::string column_letter(int column) {
  std::string out;
  for (int n = column; n > 0; n = (n - 1) / 26) out.insert(out.begin(), static_cast<char>('A' + (n - 1) % 26));
  return out;
}

// Writes number, name and amounts per account, with formulas for the sums, so the sheet
// recalculates them when a cell is changed. Subtotals do not appear here; the caller sets the
// level to 0 for a sheet.
void write_sheet(const OverviewRun& p, const std::vector<OverviewAccount>& accounts,
                 std::optional<rt::ui::WorkProgress>& progress) {
  using Ovlogic::EXCELCEL;
  // Row 3 holds the captions, and this value also means that nothing has been written yet. The
  // first account goes to row 4.
  std::int32_t row = 3;
  // Run just before the first account with an amount, so that an overview without amounts creates
  // no workbook.
  const auto start = [&] {
    Ovlogic::EXCELWERKBLAD(sheet_ole, 1, 1);
    Ovlogic::EXCELRIJVET(sheet_ole, 1);
    EXCELCEL(sheet_ole, 1, 1, "Periodeoverzicht", "A");
    const std::string admin = rt::rtrimmed(GLO::ADMINNAME.get());
    EXCELCEL(sheet_ole, 1, 3, p.layout == 'J' ? admin : admin + "(" + std::to_string(p.year) + ")", "A");
    Ovlogic::EXCELKOLOMRIJ(sheet_ole, 3, 1, "Rekening", 12, "@");
    Ovlogic::EXCELKOLOMRIJ(sheet_ole, 3, 2, "Naam", 30);
    for (int c = 0; c < p.columns; ++c)
      Ovlogic::EXCELKOLOMRIJ(sheet_ole, 3, c + 3, p.titles[static_cast<std::size_t>(c)], 12, "#.##0,00");
  };
  // Number and name take columns 1 and 2, so the last period is at periods + 2: 13 periods end in
  // column 15, which is O.
  const std::string last_period = column_letter(p.periods + 2);
  bool whole = true;
  std::size_t done = 0;
  for (const OverviewAccount& a : accounts) {
    progress->report(static_cast<std::int64_t>(done++), static_cast<std::int64_t>(accounts.size()));
    // Stopped: the rows written so far are finished with their totals.
    if (progress->cancelled()) {
      whole = false;
      break;
    }
    // Leaves out the same accounts as the printed overview does.
    if (!any_period(p, a)) continue;
    if (row == 3) start();
    ++row;
    EXCELCEL(sheet_ole, row, 1, std::to_string(a.shown), "A");
    EXCELCEL(sheet_ole, row, 2, a.name, "A");
    for (int c = 0; c < p.periods; ++c)
      EXCELCEL(sheet_ole, row, c + 3, a.cells[static_cast<std::size_t>(c)].to_string(), "D2b");
    if (p.totals) {
      const std::string r = std::to_string(row);
      // For row 4 and 13 periods this is =SOM(C4:O4).
      EXCELCEL(sheet_ole, row, p.periods + 3, Ovlogic::Formula("=SOM(C" + r + ":" + last_period + r + ")"));
    }
  }
  progress.reset();
  if (row == 3) return;  // nothing to show: no workbook
  // The sums come right below the last account. With accounts on rows 4 to 9 they stand on row 10,
  // and column C gets =SOM(C4:C9).
  const std::int32_t sums = row + 1;
  Ovlogic::EXCELRIJVET(sheet_ole, sums);
  for (int c = 0; c < p.columns; ++c) {
    const std::string x = column_letter(c + 3);
    EXCELCEL(sheet_ole, sums, c + 3, Ovlogic::Formula("=SOM(" + x + "4:" + x + std::to_string(row) + ")"));
  }
  if (!whole)
    ovlogic::tell({.title = "Periodeoverzicht",
                   .text = "Het exporteren is afgebroken; het periodeoverzicht in het werkblad is niet volledig.",
                   .icon = rt::MessageIcon::Exclamation});
  Ovlogic::EXCELWERKBLAD(sheet_ole, 255);
}

// The window's values.
struct OverviewChoice {
  std::string layout = "M";
  std::int16_t from = 0, to = 12, year = 0;
  std::uint8_t landscape = 0, totals = 1, level = 0;
  std::string output = "P";
};

// The to-spin starts at the from-value and the from-spin ends at the to-value; the years'
// span stays within the room for columns. Then landscape is proposed for 9 columns or more,
// on paper.
void follow_span(ui::Window& w, OverviewChoice& c) {
  const OverviewLayout l = overview_layout(layout_of(c.layout), Ovlogic::GETBOEKJAARLAAG(), Ovlogic::GETBOEKJAARHOOG());
  const bool totals = c.totals != 0;
  // `from` is settled before `to`, because the limits of `to` start from it.
  c.from = static_cast<std::int16_t>(std::clamp<int>(c.from, l.low, l.high));
  c.to = static_cast<std::int16_t>(std::clamp<int>(c.to, c.from, std::min(l.high, last_in_room(c.from, totals))));
  ui::Control& from = w.change(w.id_of("?LOC:Van"));
  // The lowest start from which the present `to` still fits; the reverse of last_in_room. Turning
  // on totals raises it by one.
  from.low = std::max(l.low, c.to - (overview_columns - 1 - (totals ? 1 : 0)));
  from.high = c.to;
  ui::Control& to = w.change(w.id_of("?LOC:Tot"));
  to.low = c.from;
  to.high = std::min(l.high, last_in_room(c.from, totals));
  if (c.output != ui::output_sheet) c.landscape = overview_landscape(c.from, c.to, totals) ? 1 : 0;
}

void apply_layout(ui::Window& w, OverviewChoice& c) {
  const OverviewLayout l = overview_layout(layout_of(c.layout), Ovlogic::GETBOEKJAARLAAG(), Ovlogic::GETBOEKJAARHOOG());
  for (const char* name : {"?LOC:Van", "?LOC:Tot"}) w.set_picture(w.id_of(name), l.picture);
  // A new layout throws away the span chosen before, because a month number means nothing as a
  // quarter or a year.
  c.from = static_cast<std::int16_t>(l.from);
  c.to = static_cast<std::int16_t>(l.to);
  c.totals = l.totals ? 1 : 0;
  const bool years = layout_of(c.layout) == 'J';
  // With years as columns there is no single bookyear to choose.
  for (const char* name : {"?LOC:Boekjaar:Prompt", "?LOC:Boekjaar"}) w.hide(w.id_of(name), years);
  // Must come last, as it works from the span and totals just set.
  follow_span(w, c);
}

}  // namespace

ui::PrintOptionsDecl period_overview_options() {
  using ui::bind;
  // Shared by the bindings and the callbacks below, which copy the pointer and so keep the values
  // alive after this function returns.
  auto c = std::make_shared<OverviewChoice>();
  c->year = GLO::BOEKJAAR.load();
  ui::PrintOptionsDecl d;
  d.procedure = "PresetPeriodeOverzicht";
  d.caption = "Periodeoverzicht";
  d.keep_position = true;
  d.output_prompt = "&Uitvoer naar:";
  d.options_before = {
      ui::row({ui::prompt("&Indeling:"),
               ui::drop_list("?LOC:Indeling", bind(c->layout), "Maand|#M|Kwartaal|#K|Jaar|#J").width(60)}),
      ui::row({ui::prompt("&Periode:"), reports::spin_of("?LOC:Van", bind(c->from), "@n02", 0, 12), ui::prompt("t/m:"),
               reports::spin_of("?LOC:Tot", bind(c->to), "@n02", 0, 12)}),
      ui::check("?LOC:Liggend", "Liggend afdrukken", bind(c->landscape)),
      ui::check("?LOC:Totalen", "Totalen in laatste kolom plaatsen", bind(c->totals)),
      ui::row({ui::prompt("&Niveau subtotalen:"), reports::spin_of("?LOC:Niveau", bind(c->level), "@n1b", 0, 5)}),
      ui::row({ui::prompt("&Boekjaar:", "?LOC:Boekjaar:Prompt"),
               reports::spin_of("?LOC:Boekjaar", bind(c->year), "@n04", 1900, 2999)}),
  };
  d.first_output = [] { return reports::kept_output(overview_key); };
  d.before_show = [c](ui::Window& w) {
    reports::limit_year(w);
    // A group key of more digits than an account number has would make a group per account.
    const int digits = static_cast<int>(std::strtol(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "PositiesSchema").c_str(),
                                                    nullptr, 10));
    // An account number of 4 digits allows level 3 at most. A setting that is empty or not a
    // number reads as 0 and leaves the limit at the 5 set above.
    if (digits > 0) w.change(w.id_of("?LOC:Niveau")).high = std::clamp(digits - 1, 0, 5);
    apply_layout(w, *c);
  };
  d.on_accepted = [c](ui::Window& w, std::string_view control, std::string_view) {
    if (control == "?LOC:Indeling") apply_layout(w, *c);
    else if (control == "?LOC:Van" || control == "?LOC:Tot" || control == "?LOC:Totalen") follow_span(w, *c);
  };
  d.on_output = [c](ui::Window& w, std::string_view output) {
    c->output = std::string(output);
    const bool paper = output != ui::output_sheet;
    // A sheet has neither orientation nor subtotals, so both are cleared and their controls
    // disabled. Going back to paper proposes the orientation anew, while the level stays at 0
    // until the user sets it.
    if (!paper) {
      c->landscape = 0;
      c->level = 0;
    } else {
      c->landscape = overview_landscape(c->from, c->to, c->totals != 0) ? 1 : 0;
    }
    w.enable(w.id_of("?LOC:Liggend"), paper);
    w.enable(w.id_of("?LOC:Niveau"), paper);
  };
  d.report = [c](std::string_view output) {
    // Kept under the same key that first_output reads, so the next time the window opens with this
    // choice.
    reports::keep_output(overview_key, output);
    ReportPeriodeoverzicht(c->layout, c->year, c->from, c->to, c->landscape, c->level, c->totals, output);
  };
  return d;
}

}  // namespace ovledger::statements

void PresetPeriodeOverzicht() {
  // Holds the chart open for as long as the options window runs.
  const rt::OpenGuard chart(*Access::SCHEMA, {.report = false});
  ovlogic::run_print_options(ovledger::statements::period_overview_options(), Ovledger::settings());
}

// Carries out the overview for the given choices, from the options window or from another caller,
// and therefore limits the span itself instead of relying on the window.
void ReportPeriodeoverzicht(std::string_view layout_text, std::int16_t year, std::int16_t from, std::int16_t to,
                            std::uint8_t landscape, std::uint8_t level, std::uint8_t totals, std::string_view output) {
  using namespace ovledger::statements;
  ovlogic::run_window({Relate::GROOTBOEKJOURNAAL, Relate::SCHEMA}, Ovledger::settings(), [&](const rt::ui::Call&) {
    GLOBALREQUEST = 0;
    GLOBALRESPONSE = 0;
    auto p = std::make_shared<OverviewRun>();
    p->layout = layout_of(layout_text);
    p->year = year;
    p->from = from;
    p->totals = totals != 0;
    p->to = std::min<int>(to, last_in_room(from, p->totals));
    p->landscape = landscape != 0;
    const bool to_sheet = output == rt::ui::output_sheet;
    p->level = to_sheet ? 0 : level;
    // A `to` before `from` gives no periods instead of a negative count, and then no totals column
    // either.
    p->periods = std::max(0, p->to - p->from + 1);
    p->columns = p->periods + (p->totals && p->periods > 0 ? 1 : 0);
    p->picture = Ovlogic::SETSCHEMANUMMERSTRING();
    if (p->picture.empty()) p->picture = "@n06b";
    // One title per period in column order and "Totaal" after them, so that a column's index is
    // also its title's.
    for (int k = p->from; k <= p->to; ++k)
      p->titles.push_back(Ovlogic::GETPERIODENAAM(static_cast<std::int16_t>(k), std::string(1, p->layout)));
    if (p->totals) p->titles.emplace_back("Totaal");
    std::optional<rt::ui::WorkProgress> progress;
    progress.emplace(std::string(to_sheet ? "Exporteren " : "Afdrukken ") + "periodeoverzicht",
                     rt::ui::WorkProgress::Cancellable{.tip = "Afdrukken annuleren"});
    const std::optional<std::vector<OverviewAccount>> accounts =
        overview_accounts(p->layout, year, p->from, p->to, p->totals);
    // overview_accounts has already shown the message, so the run just ends as cancelled.
    if (!accounts) return rt::ui::Response::Cancelled;
    if (to_sheet) {
      write_sheet(*p, *accounts, progress);
      return rt::ui::Response::Completed;
    }
    // The texts from here on are for paper only, which is why the sheet has returned before them.
    // With years as columns, year 0 is passed because no single bookyear applies.
    p->admin = Ovlogic::GETBASISID(p->layout == 'J' ? std::int16_t{0} : year);
    p->date = rt::format("@d6-", Decimal(static_cast<long long>(rt::today())));
    p->time = rt::format("@t1", Decimal(static_cast<long long>(rt::clock_time())));
    p->footer = Ovlogic::GETPRINTSTRINGREPORTFOOTER();
    p->company = rt::rtrimmed(GLO::AANGEVERNAAM.get());
    print_overview(p, *accounts, progress);
    return rt::ui::Response::Completed;
  });
}
