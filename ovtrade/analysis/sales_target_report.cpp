/*
 * Reports each customer's turnover and margin against the targets for one book year, from January
 * up to a chosen month. The print window supplies year and month, the report walks the target rows
 * of that year, and for each row the actual figures are fetched, summed and compared. The result
 * sits in one shared TargetRun that is overwritten for every row, so the cells are right only
 * after the row hook has run. The actual figures come through a shared turnover queue, which is
 * emptied before and after each customer.
 */
#include "ovtrade/analysis/sales_target_report.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/lookups.h"
#include "ovlogic/table_report.h"
#include "ovlogic/trade_figures.h"
#include "ovlogic/windows.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/date.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/view.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/window.h"

namespace ovtrade::analysis {

namespace {

// (value - target) in percent of the target, to 0.1; 0 against a target of 0.
rt::Decimal deviation_of(const rt::Decimal& value, const rt::Decimal& target) {
  // Avoids a division by zero. Otherwise 1200 against a target of 1000 gives 200 * 100 / 1000 =
  // 20.0, and 900 gives -10.0.
  if (target.sign() == 0) return rt::Decimal(0).round(1);
  return ((value - target) * rt::Decimal(100) / target).round(1);
}

}  // namespace

// Adds up the months from January to `month` and compares the sums, not the single months. With a
// turnover of 1200, a cost of 900 and a margin target of 250, the margin is 300.00 and its
// deviation 20.0.
CustomerTargetFigures target_figures(const TargetMonths& months, int month) {
  CustomerTargetFigures f;
  rt::Decimal cost;
  // Keeps the index within the twelve months: 0 adds nothing, and 13 counts as 12.
  const int last = std::clamp(month, 0, 12);
  for (int m = 0; m < last; ++m) {
    const auto i = static_cast<std::size_t>(m);
    f.turnover_target += months.turnover_target[i];
    f.turnover += months.turnover[i];
    f.margin_target += months.margin_target[i];
    cost += months.cost[i];
  }
  f.turnover_deviation = deviation_of(f.turnover, f.turnover_target);
  // Without a margin target both margin values stay unset, which is how the report knows to leave
  // those cells empty.
  if (f.margin_target.sign() != 0) {
    f.margin = (f.turnover - cost).round(2);
    f.margin_deviation = deviation_of(*f.margin, f.margin_target);
  }
  return f;
}

namespace {

namespace ui = rt::ui;
using Op = rt::data::Condition::Op;

// The run's choices and the row being output.
struct TargetRun {
  // Year and month are set once for the run; the other two members change with every row.
  std::int16_t year = 0;
  std::uint8_t month = 0;
  CustomerTargetFigures figures;
  bool has_turnover = false;
};

// The customer's target row in the buffer against the queue's first year row.
void take_target_row(TargetRun& run) {
  // Starts without any turnover or cost, which is what remains when the queue brings no entry for
  // the customer.
  TargetMonths months;
  for (std::size_t m = 0; m < 12; ++m) {
    // The table's month fields count from 1 and the arrays from 0, so January is OMZET[1] and goes
    // to index 0.
    months.turnover_target[m] = rt::Decimal(VKD.OMZET[static_cast<int>(m) + 1]);
    months.margin_target[m] = rt::Decimal(VKD.MARGE[static_cast<int>(m) + 1]);
  }
  // Emptied first, because front() below must be this customer's entry and not one left by an
  // earlier use.
  ovlogic::free_turnover_queue();
  Ovlogic::PROCESSOMZETQUEUE("REL", std::to_string(VKD.RELATIE.value()), run.year, run.year);
  const ovlogic::TurnoverQueue& queue = ovlogic::turnover_queue();
  run.has_turnover = false;
  if (!queue.entries.empty()) {
    // Copied out here, since `queue` refers to the shared queue that is freed further down.
    months.turnover = queue.entries.front().turnover[0];
    months.cost = queue.entries.front().cost[0];
    // Looks at all twelve months, not only those up to the chosen one. A customer whose only
    // turnover was in October still counts as having turnover in a report up to March, and shows a
    // deviation of -100.0 against his target.
    run.has_turnover = std::any_of(months.turnover.begin(), months.turnover.end(),
                                   [](const rt::Decimal& d) { return d.sign() != 0; });
  }
  ovlogic::free_turnover_queue();
  run.figures = target_figures(months, run.month);
}

// The trailing b in a picture leaves a zero blank; without it the zero is printed.
std::string amount_text(const rt::Decimal& d, bool blank_zero) {
  return rt::format(blank_zero ? "@n-13.2b" : "@n-13.2", d);
}
std::string percent_text(const rt::Decimal& d, bool blank_zero) {
  return rt::format(blank_zero ? "@n-7.1~%~b" : "@n-7.1~%~", d);
}

// Every hook and cell captures the same run, so the year in the filter, the period in the heading
// and the figures in the rows belong together.
ovlogic::TableReport target_report(std::shared_ptr<TargetRun> r) {
  using rt::report::mm;
  using ui::bind;
  ovlogic::TableReport t;
  t.procedure = "ReportVerkoopDoelKlant";
  t.access = Access::VERKOOPDOEL;
  t.relate = Relate::VERKOOPDOEL;
  t.plural = "verkoopdoelen";
  t.title = "Verkoopdoelen";
  t.order = &VKD.BOEKJAARKEY;
  t.joins = {{.table = Access::RELATIE, .key = &REL.NummerKey, .fields = {"RELATIE"}}};
  t.header_lines = {[r] { return "Tijdvak: " + rt::format("@n04", rt::Decimal(r->year)) + " t/m: " +
                                 std::to_string(r->month); }};
  t.arrange = [r](rt::View& view) {
    view.order(&VKD.BOEKJAARKEY);
    view.filter(0, "BOEKJAAR", Op::Eq, std::int64_t{r->year});
    // Target rows without a customer number are left out.
    view.filter(0, "RELATIE", Op::Ne, std::int64_t{0});
  };
  t.on_row = [r] { take_target_row(*r); };

  const ui::Align right = ui::Align::Right;
  const auto text = [](auto f) { return bind(std::move(f), nullptr); };
  t.columns = {
      {.title = "Klant", .value = text([] { return std::to_string(VKD.RELATIE.value()); }), .width = mm(14),
       .align = right},
      {.title = "Naam", .value = text([] { return rt::rtrimmed(REL.NAAM.str()); }), .width = mm(46)},
      {.title = "Omzet doel", .value = text([r] { return amount_text(r->figures.turnover_target, false); }),
       .width = mm(22), .align = right},
      {.title = "Omzet", .value = text([r] { return amount_text(r->figures.turnover, true); }), .width = mm(22),
       .align = right},
      {.title = "Afwijking", .value = text([r] {
         // Without turnover the cell is left empty instead of showing a full shortfall.
         return r->has_turnover ? percent_text(r->figures.turnover_deviation, false) : std::string();
       }), .width = mm(20), .align = right},
      {.title = "Marge doel", .value = text([r] {
         // The target appears only together with a margin, so the three margin cells are empty for
         // a customer whose margin target adds up to zero.
         return r->figures.margin ? amount_text(r->figures.margin_target, false) : std::string();
       }), .width = mm(22), .align = right},
      {.title = "Marge", .value = text([r] {
         return r->figures.margin ? amount_text(*r->figures.margin, true) : std::string();
       }), .width = mm(22), .align = right},
      {.title = "Afwijk.", .value = text([r] {
         return r->figures.margin_deviation ? percent_text(*r->figures.margin_deviation, true) : std::string();
       }), .width = mm(20), .align = right},
  };

  // The sheet's numbers as plain decimals; the margin cells stay empty without a margin target.
  const auto plain = [](const rt::Decimal& d) { return d.to_string(); };
  // Unlike on paper, turnover and its deviation are written even without any turnover: against a
  // target of 1000 the sheet gets 0 and -100, where the printed cells are blank.
  t.sheet = {
      {.title = "Klant", .width = 9, .value = [] { return std::to_string(VKD.RELATIE.value()); }},
      {.title = "Klant", .width = 30, .format = "@", .value = [] { return rt::rtrimmed(REL.NAAM.str()); }},
      {.title = "Omzet doel", .width = 11, .format = "#.##0,00",
       .value = [r, plain] { return plain(r->figures.turnover_target); }, .cell_format = "D2"},
      {.title = "Omzet", .width = 11, .format = "#.##0,00", .value = [r, plain] { return plain(r->figures.turnover); },
       .cell_format = "D2"},
      {.title = "Afwijking", .width = 8, .format = "#.##0,00",
       .value = [r, plain] { return plain(r->figures.turnover_deviation); }, .cell_format = "D1"},
      {.title = "Marge doel", .width = 11, .format = "#.##0,00",
       .value = [r, plain] { return r->figures.margin ? plain(r->figures.margin_target) : std::string(); },
       .cell_format = "D2"},
      {.title = "Marge", .width = 11, .format = "#.##0,00",
       .value = [r, plain] { return r->figures.margin ? plain(*r->figures.margin) : std::string(); },
       .cell_format = "D2"},
      {.title = "Afwijking", .width = 8, .format = "#.##0,00",
       .value = [r, plain] { return r->figures.margin_deviation ? plain(*r->figures.margin_deviation) : std::string(); },
       .cell_format = "D1"},
  };
  t.when_empty = ovlogic::WhenEmpty::Preview;
  return t;
}

// The window's choices.
struct TargetChoice {
  std::int16_t year = 0;
  std::uint8_t month = 1;
};

ui::ControlSpec spin_for(std::string name, std::shared_ptr<ui::Binding> value, std::string picture, int low, int high) {
  ui::ControlSpec s(ui::ControlKind::Spin, std::move(name));
  s.picture(std::move(picture)).range(low, high).bind(std::move(value));
  return s;
}

}  // namespace

// Proposes today's year and month. The choices are shared with the hooks, which outlive this call.
rt::ui::PrintOptionsDecl sales_target_options() {
  auto c = std::make_shared<TargetChoice>();
  const rt::DateNum today = rt::today();
  c->year = static_cast<std::int16_t>(rt::year_of(today));
  c->month = static_cast<std::uint8_t>(rt::month_of(today));
  ui::PrintOptionsDecl d;
  d.procedure = "PresetVerkoopDoelKlant";
  d.caption = "Verkoopdoelen klanten";
  d.keep_position = true;
  d.output_prompt = "&Uitvoer naar:";
  // The window remains after a report, so another month or year can be run from it.
  d.stays_open = [] { return true; };
  d.options_before = {
      ui::row({ui::prompt("&Boekjaar:"), spin_for("?LOC:Boekjaar", ui::bind(c->year), "@n04", 1900, 2999),
               ui::prompt("t/m:"), spin_for("?LOC:PeriodeTot", ui::bind(c->month), "@n02", 1, 12)}),
  };
  d.before_show = [](ui::Window& w) {
    // The range of 1900 to 2999 given above is replaced by the book years in use just before the
    // window shows. The max keeps the range valid when the highest year is below the lowest: 2020
    // and 0 become 2020 to 2020.
    ui::Control& year = w.change(w.id_of("?LOC:Boekjaar"));
    year.low = Ovlogic::GETBOEKJAARLAAG();
    year.high = std::max<int>(year.low, Ovlogic::GETBOEKJAARHOOG());
  };
  // Reads the choices at each output, so a later report from the same window uses the values then
  // entered.
  d.report = [c](std::string_view output) { ReportVerkoopDoelKlant(c->year, c->month, output); };
  return d;
}

}  // namespace ovtrade::analysis

void PresetVerkoopDoelKlant() {
  ovlogic::run_print_options(ovtrade::analysis::sales_target_options(), Ovtrade::settings());
}

// Makes a new TargetRun for each report, so no figures carry over. The month is not checked here;
// target_figures limits it when adding up.
void ReportVerkoopDoelKlant(std::int16_t year, std::uint8_t month, std::string_view output) {
  auto r = std::make_shared<ovtrade::analysis::TargetRun>();
  r->year = year;
  r->month = month;
  (void)ovlogic::run_report(ovtrade::analysis::target_report(r), output, Ovtrade::settings());
}
