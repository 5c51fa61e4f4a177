/*
 * Finds the articles whose stock breaks a minimum or maximum and lays them out for print and
 * spreadsheet, together with the options window for such a run. PresetMinMax shows the window,
 * whose report callback calls ReportMinMax; that packs the choices into a MinMaxRun and has
 * minmax_report build the table. While the table is built, read_stock fills a map of stock by
 * article code, which the filter and the row callbacks then consult. Those callbacks share one
 * MinMaxState and judge the article that stands in the global ART buffer, so that buffer must hold
 * the row in question when they run.
 */
#include "ovtrade/stock/minmax.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovlogic/documents.h"
#include "ovlogic/spreadsheet.h"
#include "ovlogic/stock.h"
#include "ovlogic/stock_reports.h"
#include "ovlogic/windows.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/report/page.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/print_options.h"
#include "runtime/ui/spec.h"

namespace ovtrade::stock {

// With technical 10, sold 4 and on order 5, "T" gives 10, "B" gives 6 and "E" gives 11. An unknown
// letter falls through to the technical stock.
rt::Decimal minmax_stock(std::string_view basis, const rt::Decimal& technical, const rt::Decimal& sold,
                         const rt::Decimal& on_order) {
  if (basis == "B") return technical - sold;
  if (basis == "E") return technical - sold + on_order;
  return technical;
}

// The minimum is tested first, so the maximum only counts when the minimum is not broken or not
// asked for. With limits 5 and 20, a stock of 3 yields the text of -2, a stock of 23 the text of 3
// with a plus, and a stock of 5 or 20 yields nullopt.
std::optional<std::string> minmax_exceedance(std::string_view exceedance, std::int32_t minimum, std::int32_t maximum,
                                             const rt::Decimal& stock) {
  // Each test is switched off only by the other limit's letter, so "B" and any unknown letter ask
  // for both.
  const bool low = exceedance != "X";
  const bool high = exceedance != "M";
  if (low && minimum != 0 && rt::Decimal(minimum) > stock) return Ovlogic::DECIMAALNAARSTRING(stock - rt::Decimal(minimum));
  if (high && maximum != 0 && stock > rt::Decimal(maximum)) {
    const std::string difference = Ovlogic::DECIMAALNAARSTRING(stock - rt::Decimal(maximum));
    // Leading blanks go first so that the plus stands directly before the figure; the padding is
    // then put back in front. A text of 5 characters gets 6 blanks, one of 11 or more is kept
    // whole. The plus also tells the sheet's difference column which limit was broken.
    const std::string over = "+" + std::string(rt::ltrim(difference));
    return over.size() >= 11 ? over : std::string(11 - over.size(), ' ') + over;
  }
  return std::nullopt;
}

namespace {

namespace ui = rt::ui;
using Op = rt::data::Condition::Op;

// Held by shared_ptr in the table's callbacks, so it outlives minmax_report. The printed stock and
// exceedance columns are bound to its two strings, which on_row refreshes for each row.
struct MinMaxState {
  MinMaxRun run;
  // The figures over all warehouses of the articles with a limit the run asks for, by code,
  // read once in code order before the run.
  std::unordered_map<std::string, rt::Decimal> stock;
  rt::Decimal row_stock{0};
  std::string stock_text;
  std::string exceedance_text;
};

// Judges the article in the ART buffer by the same test that read_stock applies to its own rows.
// The two must change together: an article accepted here but skipped there has no entry in the
// map, counts as stock 0 and, with a minimum of 5, would be listed as 5 short.
bool asks_limit(const MinMaxRun& run) {
  return (run.exceedance != "X" && ART.MINIMUMVOORRAAD.value() != 0) ||
         (run.exceedance != "M" && ART.MAXIMUMVOORRAAD.value() != 0);
}

// Shared by read_stock and the table's arrange, so the map covers the same group as the rows that
// are printed.
void select_articles(rt::View& view, const MinMaxRun& run) {
  if (run.group != 0) view.filter(0, "GROEP", Op::Eq, std::int64_t{run.group});
}

// One walk over the lines in code order beside one read of the articles: a run over the whole
// assortment asks no question per article, whichever order it prints in.
void read_stock(MinMaxState& s) {
  rt::View view(*Access::ARTIKEL);
  // Only these three fields are asked for; a test below that needs another field has to add it
  // here.
  view.fields({&ART.CODE, &ART.MINIMUMVOORRAAD, &ART.MAXIMUMVOORRAAD});
  view.order(&ART.CodeKey);
  select_articles(view, s.run);
  if (view.open() != rt::data::Status::Ok) return;
  const ovlogic::StockWalk walk = ovlogic::stock_walk(0);
  // A page shorter than 2048 rows is the last one. When the articles fill their pages exactly, one
  // further read comes back without rows and ends the loop.
  constexpr int page = 2048;
  rt::data::Status st = view.first(page);
  while (st == rt::data::Status::Ok && view.size() > 0) {
    for (int i = 0; i < view.size(); ++i) {
      const auto& a = static_cast<const ARTIKEL&>(view.row(i));
      const bool wanted = (s.run.exceedance != "X" && a.MINIMUMVOORRAAD.value() != 0) ||
                          (s.run.exceedance != "M" && a.MAXIMUMVOORRAAD.value() != 0);
      if (!wanted) continue;
      const std::string code = rt::rtrimmed(a.CODE);
      const std::optional<ovlogic::StockFigures> walked = walk(code);
      // Where the walk has no answer for an article, its figures are asked for singly.
      const ovlogic::StockFigures f = walked ? *walked : Ovlogic::GETVOORRAADNEW(0, code, 0, 0);
      // The key is the code without trailing blanks, so every lookup has to trim the code in the
      // same way.
      s.stock.emplace(code, minmax_stock(s.run.basis, f.technical, f.sold, f.on_order));
    }
    if (view.size() < page) break;
    st = view.after(view.position(view.size() - 1), page);
  }
  view.close();
}

rt::Decimal stock_of(const MinMaxState& s, const std::string& code) {
  const auto it = s.stock.find(code);
  return it == s.stock.end() ? rt::Decimal(0) : it->second;
}

// Blank on paper, so that an absent limit does not read as a limit of zero; the sheet writes the 0
// as a number.
std::string limit_text(std::int32_t limit) { return limit == 0 ? std::string() : std::to_string(limit); }

}  // namespace

ovlogic::TableReport minmax_report(const MinMaxRun& run) {
  using rt::report::mm;
  using ui::bind;
  auto s = std::make_shared<MinMaxState>();
  s->run = run;
  // Must run before the filter is first used. The figures are those of this moment; stock booked
  // later in the run does not show.
  read_stock(*s);

  ovlogic::TableReport t;
  t.procedure = "ReportMinMax";
  t.access = Access::ARTIKEL;
  t.relate = Relate::ARTIKEL;
  t.plural = "overschrijdingen";
  t.title = "Overschrijding voorraad";
  const rt::Key* key = run.order == "O" ? &ART.OmschrijvingKey : &ART.CodeKey;
  t.order = key;
  t.arrange = [s, key](rt::View& view) {
    view.order(key);
    select_articles(view, s->run);
  };
  // The filter may run ahead of the row written: the row's figures are taken again for it.
  const auto exceedance_of = [s] {
    return minmax_exceedance(s->run.exceedance, ART.MINIMUMVOORRAAD.value(), ART.MAXIMUMVOORRAAD.value(),
                             stock_of(*s, rt::rtrimmed(ART.CODE)));
  };
  // asks_limit goes first because it keeps out the articles that have no entry in the map, which
  // stock_of would report as 0.
  t.filter = [s, exceedance_of] { return asks_limit(s->run) && exceedance_of().has_value(); };
  t.on_row = [s, exceedance_of] {
    s->row_stock = stock_of(*s, rt::rtrimmed(ART.CODE));
    s->exceedance_text = exceedance_of().value_or("");
    s->stock_text = Ovlogic::DECIMAALNAARSTRING(s->row_stock);
  };
  ovlogic::stock_report(t);

  t.header_lines = {[s] {
    const auto box = [](bool on) { return std::string(on ? "\u2611" : "\u2610"); };
    return box(s->run.exceedance != "X") + " Toon overschrijding minimumvoorraad   " + box(s->run.exceedance != "M") +
           " Toon overschrijding maximumvoorraad";
  }};
  // The group number is captured by value, since the heading is made after this function has
  // returned and `run` may be gone.
  if (run.group != 0) t.header_lines.push_back([group = run.group] { return ovlogic::group_heading(group); });

  const ui::Align right = ui::Align::Right;
  t.columns = {
      {.title = "Artikel", .value = bind(ART.CODE), .width = mm(32)},
      {.title = "Omschrijving", .value = bind(ART.OMSCHRIJVING), .width = mm(70)},
      {.title = "Minimum", .value = bind([] { return limit_text(ART.MINIMUMVOORRAAD.value()); }, nullptr),
       .width = mm(20), .align = right},
      {.title = "Maximum", .value = bind([] { return limit_text(ART.MAXIMUMVOORRAAD.value()); }, nullptr),
       .width = mm(20), .align = right},
      {.title = "Voorraad", .value = bind(s->stock_text), .width = mm(22), .align = right},
      {.title = "Overschrijding", .value = bind(s->exceedance_text), .width = mm(26), .align = right},
  };

  t.sheet_heading = [] { return std::vector<std::string>{"Overschrijding minimum-/maximumvoorraad"}; };
  t.sheet_heading_gap = 1;  // the titles in row 3
  t.sheet_titles = [](std::int32_t ole) {
    Ovlogic::EXCELRIJVET(ole, 1);
    Ovlogic::EXCELRIJVET(ole, 3);
  };
  t.sheet = {
      {.title = "Artikel", .width = 14, .format = "@", .value = [] { return rt::rtrimmed(ART.CODE); }, .cell_format = "A"},
      {.title = "Omschrijving", .width = 40, .format = "@", .value = [] { return rt::rtrimmed(ART.OMSCHRIJVING); },
       .cell_format = "A"},
      {.title = "Minimum", .width = 14, .value = [] { return std::to_string(ART.MINIMUMVOORRAAD.value()); }},
      {.title = "Maximum", .width = 14, .value = [] { return std::to_string(ART.MAXIMUMVOORRAAD.value()); }},
      {.title = "Voorraad", .width = 14, .value = [s] { return s->row_stock.to_string(); }},
      {.title = "Overschrijding", .width = 14,
       .value = [s] {
         // A plus in the printed text means the maximum was broken, otherwise the minimum was.
         // Stock 23 against a maximum of 20 gives 3, stock 3 against a minimum of 5 gives -2, both
         // as bare numbers without padding or plus.
         return (s->row_stock - (s->exceedance_text.find('+') != std::string::npos
                                     ? rt::Decimal(ART.MAXIMUMVOORRAAD.value())
                                     : rt::Decimal(ART.MINIMUMVOORRAAD.value())))
             .to_string();
       }},
  };
  return t;
}

ui::PrintOptionsDecl minmax_options() {
  using ui::bind;
  // The window's controls are bound to these members, and the report callback holds the
  // shared_ptr, so they stay alive after minmax_options returns.
  struct Options {
    MinMaxRun run;
    std::uint8_t one_group = 0;
  };
  auto o = std::make_shared<Options>();
  ui::PrintOptionsDecl d;
  d.procedure = "PresetMinMax";
  d.caption = "Afdrukken voorraad overschrijding";
  d.plural = "voorraad overschrijding";
  d.keep_position = true;
  d.output_prompt = "&Uitvoer naar:";
  d.options_before = {
      ui::row({ui::image("?Info", "Icons\\information.ico"),
               ui::group("", {ui::string("?Uitleg1", "Met dit overzicht krijgt u inzage in de overschrijding van de"),
                              ui::string("?Uitleg2", "door u gedefinieerde minimum- of maximumvoorraad.")})}),
      ui::row({ui::prompt("&Toon overschrijding:", "?Overschrijding:Prompt"),
               ui::drop_list("?LOC:Overschrijding", bind(o->run.exceedance), "Minimum|#M|Maximum|#X|Beide|#B").width(80)}),
      ui::row({ui::prompt("&Gebaseerd op:", "?Basis:Prompt"),
               ui::drop_list("?LOC:Basis", bind(o->run.basis), "Technisch|#T|Beschikbaar|#B|Economisch|#E").width(80)}),
      ui::row({ui::prompt("&Sorteren op:", "?Sorteren:Prompt"),
               ui::drop_list("?LOC:Sortering", bind(o->run.order), "Artikelcode|#C|Omschrijving|#O").width(80)}),
  };
  d.group = ovlogic::article_group_choice(o->one_group, o->run.group);
  d.kept_output = std::string(minmax_key);
  // The choices are read when the callback runs, not when the window is built, so the report gets
  // what was chosen last.
  d.report = [o, group = d.group](std::string_view output) {
    ReportMinMax(ui::chosen_group(group), o->run.exceedance, o->run.basis, o->run.order, output);
  };
  return d;
}

}  // namespace ovtrade::stock

void PresetMinMax() {
  // The window itself needs only the groups; ReportMinMax opens the tables for its own reading.
  const rt::OpenGuard tables({Access::GROEP});
  if (!tables) return;
  ovlogic::run_print_options(ovtrade::stock::minmax_options(), Ovtrade::settings());
}

void ReportMinMax(std::int16_t group, std::string_view exceedance, std::string_view basis, std::string_view order,
                  std::string_view output) {
  // These must be open before minmax_report is called, because building the table already reads
  // the stock, and must stay open until run_report is done.
  const rt::OpenGuard tables({Access::ARTIKEL, Access::REGEL, Access::GROEP});
  if (!tables) return;
  const ovtrade::stock::MinMaxRun run{.group = group,
                                      .exceedance = std::string(exceedance),
                                      .basis = std::string(basis),
                                      .order = std::string(order)};
  ovlogic::run_report(ovtrade::stock::minmax_report(run), output, Ovtrade::settings());
}
