/*
 * Reports the cost of stock lines booked on sales delivery slips in a period, on paper or as a
 * sheet, with the journal that moves those costs from stock to cost accounts. The options window
 * hands its choices to ReportMateriaalverbruik, which opens the tables and builds the report.
 * Building it first reads all lines into one shared state: subtotals, parts per account pair, and
 * the journal. The report then walks the same lines again in the same order, and its callbacks
 * look their figures up in that state. Both passes must therefore keep the same filter and key.
 */
#include "ovtrade/stock/material_use.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovlogic/lookups.h"
#include "ovlogic/spreadsheet.h"
#include "ovlogic/stock_reports.h"
#include "ovlogic/windows.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/default_ini.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/report/page.h"
#include "runtime/report/print_job.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/print_options.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"

namespace ovtrade::stock {

// The whole month before the booking date. Day 0 of a month stands for the last day of the month
// before it, so 15 March 2024 gives 29 February as the end and 1 February as the start. The start
// takes year and month from that end date, not from the booking date, so that January yields
// December of the previous year.
std::pair<rt::DateNum, rt::DateNum> material_use_period(rt::DateNum booking_date) {
  const rt::Ymd d = rt::to_ymd(booking_date);
  const rt::DateNum to = rt::make_date(d.year, d.month, 0);
  const rt::Ymd t = rt::to_ymd(to);
  return {rt::make_date(t.year, t.month, 1), to};
}

namespace {

namespace ui = rt::ui;
using Op = rt::data::Condition::Op;
using rt::Decimal;

// The amount of one article group on a slip, with the group's accounts.
struct GroupPart {
  // The two accounts together are the key of a part: article groups that share both are added into
  // one amount.
  std::int32_t stock_account = 0, cost_account = 0;
  Decimal amount{0};
};

// One delivery slip, gathered from its consecutive lines. The position in line_accounts is the
// line's place within the slip, which the full list counts along with while printing.
struct Slip {
  std::int32_t number = 0;
  rt::DateNum date = 0;
  std::string customer;
  Decimal subtotal{0};
  std::vector<GroupPart> groups;  // in the order their first line comes
  // Each line's stock and cost account, in the order the lines are read.
  std::vector<std::pair<std::int32_t, std::int32_t>> line_accounts;
};

// The net of everything booked on one account over the period. Each line adds the same amount to
// one account as it takes from another, so the balances of the whole journal add up to zero.
struct JournalLine {
  std::int32_t account = 0;
  std::string name;
  Decimal balance{0};  // positive debit, negative credit
};

// Shared by all callbacks of one report. The period, lists and total are settled before the run;
// the remaining fields move along with the row being handled.
struct UseState {
  rt::DateNum from = 0, to = 0;
  bool short_list = true;
  std::vector<Slip> slips;  // by number
  std::vector<JournalLine> journal;  // by account, descending
  Decimal total{0};
  // The run: the slip of the row read, the group part the sheet writes.
  std::size_t slip = 0;
  std::size_t part = 0;
  // The sheet uses it too, to recognise a slip's first line. Zero can mean "none yet" because
  // select_lines leaves out lines with slip number 0.
  std::int32_t saved = 0;  // the slip being printed, 0 before the first
  std::size_t line = 0;    // its line being printed
  // What the printed line shows, column by column.
  std::string c[6];
};

// A binary search, so the slips must stand in ascending number, which reading by PakbonKey
// provides. Gives null for a number that was not read, and so also for the 0 before the first
// slip.
const Slip* slip_of(const UseState& s, std::int32_t number) {
  const auto it = std::lower_bound(s.slips.begin(), s.slips.end(), number,
                                   [](const Slip& a, std::int32_t n) { return a.number < n; });
  return it != s.slips.end() && it->number == number ? &*it : nullptr;
}

// Used for both passes, so that they pick the same lines. The slip must already be joined as file
// 1, since the date tested is the slip's and not the line's; both ends of the period are included.
void select_lines(rt::View& view, rt::DateNum from, rt::DateNum to) {
  view.filter(0, "VERKOOPPAKBON", Op::Ne, std::int64_t{0});
  view.filter(0, "MAGAZIJN", Op::Ne, std::int64_t{0});
  view.filter(1, "DATUM", Op::Ge, std::int64_t{from});
  view.filter(1, "DATUM", Op::Le, std::int64_t{to});
}

// The lines of the period with their slips, customers and groups, read once before the run:
// the subtotals, the sheet's rows per group and the journal are known before anything prints.
void read_lines(UseState& s) {
  // Stock and cost account by article group number, loaded once so that the lines need no lookup
  // in the table. If the groups cannot be opened it stays empty and every line falls to account 0.
  std::map<std::int16_t, std::pair<std::int32_t, std::int32_t>> accounts;
  {
    rt::View groups(*Access::GROEP);
    groups.order(&GRP.NummerKey);
    if (groups.open() == rt::data::Status::Ok) {
      rt::ViewWalk walk(groups);
      for (auto st = walk.first(); st == rt::data::Status::Ok && groups.size() > 0; st = walk.next()) {
        for (int i = 0; i < groups.size(); ++i) {
          const auto& g = static_cast<const GROEP&>(groups.row(i));
          accounts[static_cast<std::int16_t>(g.NUMMER.value())] = {g.REKENING.value(), g.REKENINGKOSTEN.value()};
        }
        if (walk.at_end()) break;
      }
      groups.close();
    }
  }
  std::map<std::int32_t, Decimal> journal;
  rt::View view(*Access::REGEL);
  view.join(*Access::VERKOOPPAKBON, VKP.NummerKey, std::vector<std::string_view>{"VERKOOPPAKBON"}, true);
  // The order of the joins fixes the numbers used below: 1 the slip, 2 the customer, 3 the
  // article.
  view.join(*Access::RELATIE, REL.NummerKey, std::vector<std::string_view>{"RELATIE"}, false, 1);
  view.join(*Access::ARTIKEL, ART.CodeKey, std::vector<std::string_view>{"ARTIKEL"});
  // Keeps the lines of a slip together and the slips ascending. The grouping below, the search in
  // slip_of and the line count while printing all depend on it.
  view.order(&REG.PakbonKey);
  select_lines(view, s.from, s.to);
  // Leaves the lists empty and the total at zero.
  if (view.open() != rt::data::Status::Ok) return;
  rt::ViewWalk walk(view);
  for (auto st = walk.first(); st == rt::data::Status::Ok && view.size() > 0; st = walk.next()) {
    for (int i = 0; i < view.size(); ++i) {
      const auto& line = static_cast<const REGEL&>(view.row(i));
      const auto& slip = static_cast<const VERKOOPPAKBON&>(view.joined(1, i));
      const auto& customer = static_cast<const RELATIE&>(view.joined(2, i));
      const auto& article = static_cast<const ARTIKEL&>(view.joined(3, i));
      // Compares with the last slip alone, which is enough because a slip's lines follow one
      // another.
      if (s.slips.empty() || s.slips.back().number != line.VERKOOPPAKBON.value())
        s.slips.push_back({.number = static_cast<std::int32_t>(line.VERKOOPPAKBON.value()), .date = static_cast<rt::DateNum>(slip.DATUM),
                           .customer = rt::rtrimmed(customer.NAAM), .subtotal = Decimal(0), .groups = {}});
      Slip& current = s.slips.back();
      const Decimal amount = line.MAGAZIJNPRIJS.value();
      // An article whose group is unknown is still counted, with 0 for both accounts, so the
      // totals stay complete.
      const auto found = accounts.find(static_cast<std::int16_t>(article.GROEP.value()));
      const auto [stock_account, cost_account] = found == accounts.end() ? std::pair<std::int32_t, std::int32_t>{0, 0}
                                                                         : found->second;
      current.subtotal += amount;
      current.line_accounts.emplace_back(stock_account, cost_account);
      s.total += amount;
      // A linear search that keeps the parts in order of first appearance; the sheet writes its
      // rows in that order.
      auto part = std::find_if(current.groups.begin(), current.groups.end(), [&](const GroupPart& g) {
        return g.stock_account == stock_account && g.cost_account == cost_account;
      });
      if (part == current.groups.end())
        part = current.groups.insert(current.groups.end(), {stock_account, cost_account, Decimal(0)});
      part->amount += amount;
      // Credit stock, debit cost. A line of 25.00 with stock account 3000 and cost account 7000
      // leaves -25.00 on 3000 and +25.00 on 7000. If both are the same account the two cancel, and
      // it stays in the journal with balance zero.
      journal[stock_account] -= amount;
      journal[cost_account] += amount;
    }
    if (walk.at_end()) break;
  }
  view.close();
  // The map is sorted ascending, so walking it backwards gives the descending order. An account
  // without a name is kept with an empty one.
  for (auto it = journal.rbegin(); it != journal.rend(); ++it)
    s.journal.push_back({it->first, ovlogic::account_name(it->first).value_or(""), it->second});
}

std::string amount_text(const Decimal& d) { return rt::stripped(rt::format("@n-15`2b", d)); }
std::string date_text(rt::DateNum d) { return rt::format("@d6-", Decimal(d)); }

// Without a picture for account numbers the bare digits are shown.
std::string account_text(const std::string& picture, std::int32_t account) {
  return picture.empty() ? std::to_string(account) : rt::stripped(rt::format(picture, Decimal(account)));
}

// Fills the cells the columns are bound to; call it before job.row(). Cells not given are blanked,
// so nothing of the previous line remains, and an empty list makes a blank line.
void show(UseState& s, std::vector<std::string> cells) {
  for (std::size_t i = 0; i < 6; ++i) s.c[i] = i < cells.size() ? cells[i] : std::string();
}

}  // namespace

ovlogic::TableReport material_use_report(rt::DateNum from, rt::DateNum to, std::uint8_t short_list) {
  using rt::report::mm;
  using ui::bind;
  // The callbacks each hold a share of the state, which keeps it and the bound cells alive after
  // this function returns.
  auto s = std::make_shared<UseState>();
  s->from = from;
  s->to = to;
  s->short_list = short_list != 0;
  read_lines(*s);
  const std::string picture = Ovlogic::SETSCHEMANUMMERSTRING();

  ovlogic::TableReport t;
  t.procedure = "ReportMateriaalverbruik";
  t.access = Access::REGEL;
  t.relate = Relate::REGEL;
  t.plural = "materiaalverbruik";
  t.title = "Materiaalverbruik";
  t.order = &REG.PakbonKey;
  // Customer and article need no join here, as their data comes from the state. Filter and order
  // must stay equal to those in read_lines, or the line count would point at another line's
  // accounts.
  t.arrange = [s](rt::View& view) {
    view.join(*Access::VERKOOPPAKBON, VKP.NummerKey, std::vector<std::string_view>{"VERKOOPPAKBON"}, true);
    view.order(&REG.PakbonKey);
    select_lines(view, s->from, s->to);
  };
  ovlogic::stock_report(t);
  t.header_lines = {[s] { return "Tijdvak: " + date_text(s->from) + " t/m " + date_text(s->to); }};

  const ui::Align right = ui::Align::Right;
  const std::string currency = "Magazijnprijs in " + rt::rtrimmed(GLO::ADMINMUNT.get());
  // The short list blanks the two account titles but keeps their widths, so the amounts stay above
  // the totals drawn in the closing band.
  t.columns = {
      {.title = "Pakbon", .value = bind(s->c[0]), .width = mm(28)},
      {.title = "Datum", .value = bind(s->c[1]), .width = mm(22)},
      {.title = "Klant", .value = bind(s->c[2]), .width = mm(62)},
      {.title = s->short_list ? "" : "Voorraad", .value = bind(s->c[3]), .width = mm(20), .align = right},
      {.title = s->short_list ? "" : "Kosten", .value = bind(s->c[4]), .width = mm(20), .align = right},
      {.title = currency, .value = bind(s->c[5]), .width = mm(30), .align = right},
  };
  // Ends the slip in saved: its single line in the short list, or a subtotal and a blank line in
  // the full one. Before the first slip nothing is found and nothing is printed.
  const auto close_slip = [s](rt::report::PrintJob& job) {
    const Slip* slip = slip_of(*s, s->saved);
    if (slip == nullptr) return;
    if (s->short_list)
      show(*s, {std::to_string(slip->number), date_text(slip->date), slip->customer, "", "", amount_text(slip->subtotal)});
    else
      show(*s, {"", "", "Subtotaal", "", "", amount_text(slip->subtotal)});
    job.row();
    if (!s->short_list) {
      show(*s, {});
      job.row();
    }
  };
  // Works by change of slip number. For slip 12 with two lines followed by slip 13, the full list
  // prints the heading of 12, its two lines, the subtotal, a blank line and then the heading of
  // 13. The short list prints 12 when 13 arrives.
  t.print_row = [s, close_slip, picture](rt::report::Report&, rt::report::PrintJob& job) {
    const std::int32_t number = REG.VERKOOPPAKBON.value();
    if (number != s->saved) {
      // Must come before saved is changed, as it looks up the slip to end by that number.
      close_slip(job);
      s->saved = number;
      s->line = 0;
      if (const Slip* slip = slip_of(*s, number); slip != nullptr && !s->short_list) {
        show(*s, {std::to_string(slip->number), date_text(slip->date), slip->customer});
        job.row();
      }
    }
    if (s->short_list) return;
    std::pair<std::int32_t, std::int32_t> accounts{0, 0};
    // A line beyond those read beforehand shows 0 for both accounts.
    if (const Slip* slip = slip_of(*s, number); slip != nullptr && s->line < slip->line_accounts.size())
      accounts = slip->line_accounts[s->line];
    ++s->line;
    show(*s, {rt::rtrimmed(REG.ARTIKEL), "", rt::rtrimmed(REG.OMSCHRIJVING), account_text(picture, accounts.first),
              account_text(picture, accounts.second), amount_text(REG.MAGAZIJNPRIJS.value())});
    job.row();
  };
  // No further number follows the last slip, so it is ended here.
  t.closing = [s, close_slip](rt::report::Report&, rt::report::PrintJob& job) { close_slip(job); };
  t.shape = [s, picture](rt::report::Report& page) {
    using namespace rt::report;
    // The edges are the running sums of the column widths: 28, 28 + 22 = 50, 50 + 62 = 112, then
    // 132, 152 and 182. Change them together with the columns.
    const int x[] = {0, mm(28), mm(50), mm(112), mm(132), mm(152), mm(182)};
    const auto at = [&](int from, int to, int y) { return Rect{x[from] + inset, y, x[to] - x[from] - 2 * inset, 0}; };
    std::vector<Control> controls = {
        line(x[5], 30, x[6], 30),
        text("Totaal", at(2, 5, 70)).right().bold(),
        text(rt::stripped(rt::format("@n-15`2", s->total)), at(5, 6, 70)).right().bold(),
        line(x[5], 270, x[6], 270),
        text("Grootboekrekening", at(0, 3, 400)).bold(),
        text("Debet", at(4, 5, 400)).right().bold(),
        text("Credit", at(5, 6, 400)).right().bold(),
        line(0, 600, x[6], 600),
    };
    // Each account takes 200 in height, and the band is made to fit: with four accounts y ends at
    // 640 + 800 = 1440 and the band is 1560 high.
    int y = 640;
    for (const JournalLine& l : s->journal) {
      controls.push_back(text(account_text(picture, l.account), at(0, 1, y)));
      controls.push_back(text(l.name, at(1, 4, y)));
      // A zero balance is printed under debit here, whereas the sheet leaves both columns empty.
      if (l.balance >= Decimal(0))
        controls.push_back(text(rt::stripped(rt::format("@n-15`2", l.balance)), at(4, 5, y)).right());
      else
        controls.push_back(text(rt::stripped(rt::format("@n-15`2", -l.balance)), at(5, 6, y)).right());
      y += 200;
    }
    // The group's value is constant, so it does not break between slips, and it goes in front of
    // any groups already on the page.
    page.groups.insert(page.groups.begin(), group("ALLES", ui::bind([] { return std::string("1"); }, nullptr),
                                                  band("", 0, {}), band("JOURNAAL", y + 120, std::move(controls))));
  };

  // The sheet: always the short list, a row per slip and article group with that group's
  // accounts, written at the slip's first line.
  const auto current = [s]() -> const Slip* { return slip_of(*s, REG.VERKOOPPAKBON.value()); };
  // The cell functions below use the result without testing for null. They count on
  // sheet_row_times giving 0 for an unknown slip and on sheet_row_part setting a valid index
  // first.
  const auto part = [s, current]() -> const GroupPart* {
    const Slip* slip = current();
    return slip != nullptr && s->part < slip->groups.size() ? &slip->groups[s->part] : nullptr;
  };
  // Answers true on a slip's first line and remembers the number, so asking twice for the same row
  // gives false the second time.
  t.sheet_takes_row = [s] {
    const std::int32_t number = REG.VERKOOPPAKBON.value();
    const bool first = number != s->saved;
    s->saved = number;
    return first;
  };
  // A slip with three lines, two on accounts 3000/7000 and one on 3010/7010, becomes two rows.
  t.sheet_row_times = [current] {
    const Slip* slip = current();
    return slip == nullptr ? std::size_t{0} : slip->groups.size();
  };
  t.sheet_row_part = [s](std::size_t p) { s->part = p; };
  t.sheet_titles = [](std::int32_t ole) { Ovlogic::EXCELRIJVET(ole, 1); };
  t.sheet = {
      {.title = "Pakbon", .width = 12, .value = [current] { return std::to_string(current()->number); }},
      {.title = "Datum", .width = 12, .value = [current] { return rt::stripped(rt::format("@d06-", Decimal(current()->date))); },
       .cell_format = "A"},
      {.title = "Klant", .width = 40, .value = [current] { return current()->customer; }, .cell_format = "A"},
      {.title = "Voorraad", .width = 12, .value = [part] { return std::to_string(part()->stock_account); }},
      {.title = "Kosten", .width = 12, .value = [part] { return std::to_string(part()->cost_account); }},
      {.title = "Kostprijs v.v.p.", .width = 14, .format = "#.##0,00", .value = [part] { return part()->amount.to_string(); },
       .cell_format = "D2b"},
  };
  // Column 6 is F, the amounts, and row 1 holds the titles: with the total on row 12 the formula
  // adds F2 to F11. SOM is the Dutch name of SUM.
  t.sheet_totals = {{.column = 5, .text = [] { return std::string("Totaal"); }},
                    {.column = 6, .formula = [](std::int32_t row) { return "=SOM(F2:F" + std::to_string(row - 1) + ")"; }}};
  t.sheet_totals_bold = true;
  // Writes the journal below the totals, its titles one row past the row given: for row 13 the
  // titles are on 14 and the first account on 15.
  t.sheet_closing = [s](std::int32_t ole, std::int32_t row) {
    const std::int32_t titles = row + 1;
    Ovlogic::EXCELRIJVET(ole, titles);
    Ovlogic::EXCELCEL(ole, titles, 2, "Rekening", "A");
    Ovlogic::EXCELCEL(ole, titles, 3, "Naam", "A");
    Ovlogic::EXCELCEL(ole, titles, 4, "Debet", "A");
    Ovlogic::EXCELCEL(ole, titles, 5, "Credit", "A");
    std::int32_t r = titles;
    for (const JournalLine& l : s->journal) {
      ++r;
      Ovlogic::EXCELCEL(ole, r, 2, std::to_string(l.account));
      Ovlogic::EXCELCEL(ole, r, 3, l.name, "A");
      // The sign picks the column, debit for positive and credit for negative, and the amount is
      // written without it.
      if (!l.balance.is_zero()) Ovlogic::EXCELCEL(ole, r, l.balance > Decimal(0) ? 4 : 5, l.balance.abs().to_string(), "D2");
    }
  };
  t.when_empty = ovlogic::WhenEmpty::Notice;
  return t;
}

ui::PrintOptionsDecl material_use_options() {
  using ui::bind;
  // Held by shared pointer because the controls and callbacks still use these values after this
  // function has returned.
  struct Options {
    rt::DateNum from = 0, to = 0;
    std::uint8_t short_list = 1;
  };
  auto o = std::make_shared<Options>();
  std::tie(o->from, o->to) = material_use_period(GLO::BOEKINGSDATUM.load());
  ui::PrintOptionsDecl d;
  d.procedure = "PresetMateriaalVerbruik";
  d.caption = "Materiaalverbruik";
  d.keep_position = true;
  d.output_prompt = "&Uitvoer naar:";
  d.options_before = {
      ui::row({ui::prompt("&Tijdvak:", "?LOC:Van:Prompt"), ui::entry("?LOC:Van", bind(o->from), "@d6-").width(60),
               ui::prompt("t/m:", "?LOC:Tot:Prompt"), ui::entry("?LOC:Tot", bind(o->to), "@d6-").width(60)}),
      ui::check("?LOC:Verkort", "&Verkorte lijst afdrukken", bind(o->short_list)).tip("Alleen de totalen per pakbon tonen"),
  };
  d.kept_output = std::string(material_use_key);
  // A new start date moves the end to the last day of its month: 10 April gives 30 April, and
  // December asks for day 0 of month 13, which is 31 December. An empty start date leaves the end
  // alone, and an end typed afterwards stands until the start is accepted again.
  d.on_accepted = [o](ui::Window&, std::string_view control, std::string_view) {
    if (control != "?LOC:Van" || o->from <= 0) return;
    const rt::Ymd v = rt::to_ymd(o->from);
    o->to = rt::make_date(v.year, v.month + 1, 0);
  };
  // Choosing the sheet ticks the short list and locks the box. Going back to another output
  // unlocks it, but the tick stays.
  d.on_output = [o](ui::Window& w, std::string_view output) {
    // The sheet is always the short list.
    if (output == ui::output_sheet) o->short_list = 1;
    w.enable(w.id_of("?LOC:Verkort"), output != ui::output_sheet);
  };
  d.report = [o](std::string_view output) { ReportMateriaalverbruik(o->from, o->to, o->short_list, output); };
  return d;
}

}  // namespace ovtrade::stock

void PresetMateriaalVerbruik() { ovlogic::run_print_options(ovtrade::stock::material_use_options(), Ovtrade::settings()); }

void ReportMateriaalverbruik(rt::DateNum from, rt::DateNum to, std::uint8_t short_list, std::string_view output) {
  // The tables must be open before the report is built, since building it already reads the lines,
  // and must stay open through the run. If they cannot be opened there is no report.
  const rt::OpenGuard tables({Access::REGEL, Access::VERKOOPPAKBON, Access::RELATIE, Access::ARTIKEL, Access::GROEP,
                              Access::SCHEMA});
  if (!tables) return;
  // Repeats the window's rule for callers that come here directly.
  const std::uint8_t short_one = output == rt::ui::output_sheet ? std::uint8_t{1} : short_list;
  ovlogic::run_report(ovtrade::stock::material_use_report(from, to, short_one), output, Ovtrade::settings());
}
