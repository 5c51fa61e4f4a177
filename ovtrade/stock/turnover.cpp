/*
 * Compares what was sold of an article in a period with its average stock, as a print or a sheet,
 * and offers the window that asks for the period, order and group. Window and direct call meet in
 * ReportOmzetsnelheid, which hands the report description to run_report. The callbacks of one
 * report share a TurnoverState: the first filter call reads the stock lines once into a map by
 * article code, and on_row then puts the figures of the current article into the fields that the
 * columns show. Both look the article up by ART, so its row must be in that buffer.
 */
#include "ovtrade/stock/turnover.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovlogic/documents.h"
#include "ovlogic/lookups.h"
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
#include "runtime/ui/kit/print_options.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"

namespace ovtrade::stock {

namespace {

namespace ui = rt::ui;
using rt::Decimal;
using Op = rt::data::Condition::Op;

// The name under which the window keeps the last chosen output; another name would lose the users'
// stored choice.
constexpr const char* turnover_key = "Omzetsnelheid";
constexpr const char* turnover_title = "Omzetsnelheid voorraad per artikel";

// Totals of one article over the warehouses. Begin and end are stock levels at the two dates;
// sales is the quantity delivered between them.
struct TurnoverFigures {
  std::string code;  // as the lines hold it
  Decimal begin{0}, end{0}, sales{0};
};

// Lives as long as the report's callbacks. The print columns are bound to the fields themselves,
// so turnover_take must overwrite them in place.
struct TurnoverState {
  TurnoverChoice choice;
  bool read = false, failed = false;
  std::map<std::string, TurnoverFigures> articles;  // by the code's nocase sort form
  TurnoverFigures at;                               // the article at hand
  Decimal average{0}, ratio{0};
  std::string begin, end, mean, sales;
};

// The articles with a stock line up to the end of the period, their sales and their begin and
// end stock over every warehouse, in one read of the lines, each line counted by the stock
// rule (ovlogic::moved_quantity) at the dates it moved by.
void read_turnover_period(TurnoverState& s) {
  // Set before the read, so a failed read is not tried again for each following article; the
  // report then goes on with what the map holds.
  s.read = true;
  const TurnoverChoice& c = s.choice;
  // A period that ends before it starts still needs the lines up to its start for the begin stock.
  // From 31 January back to 1 January, lines up to 31 January are read.
  const rt::DateNum last = std::max(c.start, c.end);
  {
    const rt::OpenGuard use(*Access::REGEL, {.report = false, .keep_position = true});
    auto& reg = static_cast<REGEL&>(Access::REGEL->buffer());
    rt::View view(*Access::REGEL);
    // VERKOOPORDER and REPARATIE are not used below, but the whole row goes to moved_quantity, so
    // the fields that rule depends on must be in this list.
    view.fields({&reg.ARTIKEL, &reg.VERKOOPPAKBON, &reg.GELEVERD, &reg.MAGAZIJN, &reg.MAGAZIJNDATUM, &reg.VERKOOPORDER,
                 &reg.REPARATIE});
    view.filter(0, "MAGAZIJN", Op::Ne, std::int64_t{0});
    // A line without a date would otherwise pass as older than the start and count in the begin
    // stock.
    view.filter(0, "MAGAZIJNDATUM", Op::Ne, std::int64_t{0});
    view.filter(0, "MAGAZIJNDATUM", Op::Le, std::int64_t{last});
    s.failed = !use || !each_view_row(view, [&](int i) {
      const auto& line = static_cast<const REGEL&>(view.row(i));
      const std::string code = rt::rtrimmed(line.ARTIKEL);
      // The lookup creates the entry, so an article whose lines add up to 0 is still reported.
      // Codes that differ only in case share one entry, which keeps the first spelling.
      TurnoverFigures& f = s.articles[rt::nocase_sort_key(code)];
      if (f.code.empty()) f.code = code;
      const rt::DateNum moved = line.MAGAZIJNDATUM;
      // Sales take the delivered quantity as it stands on lines with a packing slip, both end
      // dates included. The stock below takes the signed quantity instead.
      if (line.VERKOOPPAKBON.value() != 0 && moved >= c.start && moved <= c.end) f.sales += line.GELEVERD.value();
      const Decimal q = ovlogic::moved_quantity(line);
      // The start date belongs to the begin stock: with 10 received earlier and 7 delivered on the
      // start date, begin is 3 and sales are 7.
      if (moved <= c.start) f.begin += q;
      if (moved <= c.end) f.end += q;
    });
  }
  // A period that ends before it starts ends at its begin stock.
  if (!s.failed && c.end < c.start)
    for (auto& [key, f] : s.articles) f.end = f.begin;
}

// Reads the lines on the first article asked for, then keeps an article if it has an entry. The
// code must be trimmed and folded exactly as when the map was filled, or padding and case would
// hide it.
bool turnover_taken(TurnoverState& s) {
  if (!s.read) read_turnover_period(s);
  return s.articles.contains(rt::nocase_sort_key(rt::rtrimmed(ART.CODE)));
}

void turnover_take(TurnoverState& s) {
  const auto at = s.articles.find(rt::nocase_sort_key(rt::rtrimmed(ART.CODE)));
  // Zeros for an unknown code, so the figures of the previous row cannot remain.
  s.at = at != s.articles.end() ? at->second : TurnoverFigures{};
  // Rounded before it is used, so the ratio agrees with the average that is shown. Begin 10 and
  // end 30 give 20, and sales of 40 then give 2.0.
  s.average = ((s.at.begin + s.at.end) / Decimal(2)).round(2);
  // With an average of 0 there is no ratio; 0 stands for that and is left blank in the sheet.
  s.ratio = s.average == Decimal(0) ? Decimal(0) : (s.at.sales / s.average).round(1);
  s.begin = Ovlogic::DECIMAALNAARSTRING(s.at.begin);
  s.end = Ovlogic::DECIMAALNAARSTRING(s.at.end);
  s.mean = Ovlogic::DECIMAALNAARSTRING(s.average);
  s.sales = Ovlogic::DECIMAALNAARSTRING(s.at.sales);
}

// The difference between the dates, so 1 to 31 January is 30 days; it is negative when the end
// lies before the start.
std::string turnover_days(const TurnoverChoice& c) { return std::to_string(c.end - c.start); }

}  // namespace

// Proposes the year up to the booking date, cut off where the fiscal years begin.
Period default_turnover_period(rt::DateNum booked, std::int16_t lowest_year) {
  Period p{.end = booked};
  // 29 February has no counterpart a year earlier; make_date rolls it over, so 29-02-2024 gives
  // 01-03-2023.
  p.start = rt::make_date(rt::year_of(booked) - 1, rt::month_of(booked), rt::day_of(booked));
  if (rt::year_of(p.start) < lowest_year) p.start = rt::make_date(rt::year_of(booked), 1, 1);
  return p;
}

ovlogic::TableReport turnover_report(const TurnoverChoice& choice) {
  using rt::report::mm;
  using ui::bind;
  // Shared because the report is returned before it runs; the filter and row callbacks keep the
  // state alive for the columns bound to it.
  auto s = std::make_shared<TurnoverState>();
  s->choice = choice;

  ovlogic::TableReport t;
  t.procedure = "ReportOmzetsnelheid";
  t.access = Access::ARTIKEL;
  t.relate = Relate::ARTIKEL;
  t.plural = "omzetsnelheid";
  t.title = turnover_title;
  // Called before the order is set, so that a chosen order has the last word.
  ovlogic::stock_report(t);
  // Another letter than C or O leaves the order as it was, here and in the view below.
  if (choice.sort == 'C') t.order = &ART.CodeKey;
  if (choice.sort == 'O') t.order = &ART.OmschrijvingKey;
  t.arrange = [choice](rt::View& view) {
    if (choice.sort == 'C') view.order(&ART.CodeKey);
    if (choice.sort == 'O') view.order(&ART.OmschrijvingKey);
    view.filter(0, "VOORRAAD", Op::Ne, std::int64_t{0});
    // Group 0 means no restriction, here and for the heading line further down.
    if (choice.group != 0) view.filter(0, "GROEP", Op::Eq, std::int64_t{choice.group});
  };
  t.filter = [s] { return turnover_taken(*s); };
  // The column texts are made here, so they belong to the article that the filter has just let
  // through.
  t.on_row = [s] { turnover_take(*s); };

  t.header_lines = {
      [choice] {
        return "Tijdvak: " + rt::format_date("@d6", choice.start) + " t/m " + rt::format_date("@d6", choice.end);
      },
      [choice] { return "De ratio is berekend over: " + turnover_days(choice) + " dagen"; },
  };
  if (choice.group != 0) t.header_lines.push_back([group = choice.group] { return ovlogic::group_heading(group); });

  const ui::Align right = ui::Align::Right;
  t.columns = {
      {.title = "Artikel", .value = bind(ART.CODE), .width = mm(30)},
      {.title = "Omschrijving", .value = bind(ART.OMSCHRIJVING), .width = mm(70)},
      {.title = "Beginvoorr.", .value = bind(s->begin), .width = mm(20), .align = right},
      {.title = "Eindvoorr.", .value = bind(s->end), .width = mm(20), .align = right},
      {.title = "Gem.voorr.", .value = bind(s->mean), .width = mm(20), .align = right},
      {.title = "Verkopen", .value = bind(s->sales), .width = mm(20), .align = right},
      {.title = "Ratio", .value = bind(s->ratio), .picture = "@n6.1b", .width = mm(14), .align = right},
  };

  // The four empty texts push the number of days to the sixth cell, F1.
  t.sheet_heading = [choice] {
    return std::vector<std::string>{"Omzetsnelheid voorraad per artikel (tijdvak: " +
                                        rt::format_date("@d06-", choice.start) + "  t/m  " +
                                        rt::format_date("@d06-", choice.end) + ")",
                                    "", "", "", "", "Ratio is berekend over " + turnover_days(choice) + " dagen"};
  };
  t.sheet_heading_gap = 1;  // the titles in row 3
  t.sheet_titles = [](std::int32_t ole) {
    Ovlogic::EXCELRIJVET(ole, 1);
    Ovlogic::EXCELRIJVET(ole, 3);
  };
  // Gives an empty cell for 0. Only the ratio uses it, since a stock or sales figure of 0 is a
  // real result.
  const auto number = [](const Decimal& d) { return d == Decimal(0) ? std::string() : d.to_string(); };
  // The "@" format makes codes and descriptions text, so a code of digits keeps its leading zeros.
  // The figures come from the decimals, not from the texts made for the print.
  t.sheet = {
      {.title = "Artikel", .width = 14, .format = "@", .value = [] { return rt::rtrimmed(ART.CODE); }, .cell_format = "A"},
      {.title = "Omschrijving", .width = 40, .format = "@", .value = [] { return rt::rtrimmed(ART.OMSCHRIJVING); },
       .cell_format = "A"},
      {.title = "Beginvoorraad", .width = 13, .value = [s] { return s->at.begin.to_string(); }},
      {.title = "Eindvoorraad", .width = 13, .value = [s] { return s->at.end.to_string(); }},
      {.title = "Gem.voorraad", .width = 13, .value = [s] { return s->average.to_string(); }},
      {.title = "Verkopen", .width = 14, .value = [s] { return s->at.sales.to_string(); }},
      {.title = "Ratio", .width = 6, .value = [s, number] { return number(s->ratio); }},
  };
  return t;
}

namespace {

// The values behind the window's controls, shared with its callbacks so that they outlive
// turnover_options.
struct TurnoverOptions {
  rt::DateNum start = 0, end = 0;
  std::uint8_t one_group = 0;
  std::int16_t group = 0;
  std::string sort = "C";
};

}  // namespace

ui::PrintOptionsDecl turnover_options() {
  using ui::bind;
  auto o = std::make_shared<TurnoverOptions>();
  const Period p = default_turnover_period(GLO::BOEKINGSDATUM.load(), Ovlogic::GETBOEKJAARLAAG());
  o->start = p.start;
  o->end = p.end;

  ui::PrintOptionsDecl d;
  d.procedure = "PresetOmzetsnelheid";
  d.caption = "Afdrukken omzetsnelheid voorraad per artikel";
  d.plural = "omzetsnelheid";
  d.output_prompt = "&Uitvoer naar:";
  d.options_before = {
      ui::string("?Tekst1", "De omzetsnelheid geeft aan hoeveel keer de voorraad in een bepaalde"),
      ui::string("?Tekst2", "periode (tijdvak) wordt verkocht. Het overzicht is gebaseerd op eenheden."),
      ui::row({ui::prompt("&Tijdvak:", "?LOC:StartDatum:Prompt"),
               ui::entry("?LOC:StartDatum", bind(o->start), "@d6-b").width(50).tip("Geef hier de startdatum op"),
               ui::prompt("t/m:", "?LOC:EindDatum:Prompt"),
               ui::entry("?LOC:EindDatum", bind(o->end), "@d6-b").width(50).tip("Geef hier de einddatum op")}),
      ui::row({ui::prompt("&Sorteren op:", "?LOC:Sortering:Prompt"),
               ui::drop_list("?LOC:Sortering", bind(o->sort), "Artikelcode|#C|Omschrijving|#O").width(80)}),
  };
  d.group = ovlogic::article_group_choice(o->one_group, o->group);
  // Counts the entries of options_before, so a row added or removed above the sort order changes
  // this number too.
  d.group.before = 3;  // above the sort order
  d.kept_output = turnover_key;
  // A start date taken moves the end to the last day of its month.
  d.on_accepted = [o](ui::Window&, std::string_view control, std::string_view) {
    // An emptied start date leaves the end as it is. The end can still be changed afterwards,
    // until a start date is accepted again.
    if (control == "?LOC:StartDatum" && o->start != 0) o->end = rt::last_day_of_month(o->start);
  };
  // The dates and sort order are read when the report starts, so it runs with what the user last
  // entered.
  d.report = [o, group = d.group](std::string_view output) {
    ReportOmzetsnelheid(o->start, o->end, ui::chosen_group(group), o->sort, output);
  };
  return d;
}

}  // namespace ovtrade::stock

// The group choice needs its table open for as long as the window is; if that fails, no window
// appears.
void PresetOmzetsnelheid() {
  const rt::OpenGuard tables({Access::GROEP});
  if (!tables) return;
  ovlogic::run_print_options(ovtrade::stock::turnover_options(), Ovtrade::settings());
}

void ReportOmzetsnelheid(rt::DateNum start, rt::DateNum end, std::int16_t group, std::string_view sort,
                         std::string_view output) {
  // An empty sort becomes a space, which matches neither order.
  const ovtrade::stock::TurnoverChoice choice{
      .start = start, .end = end, .group = group, .sort = sort.empty() ? ' ' : sort.front()};
  // Holds the lines open for the whole run. Whether they can be read is checked where they are
  // read, so the outcome is not tested here.
  const rt::OpenGuard tables({*Access::REGEL}, {.report = false});
  (void)ovlogic::run_report(ovtrade::stock::turnover_report(choice), output, Ovtrade::settings());
}
