// The count list itself: the articles of the run with their locations in the warehouse, the
// stock read once for all of them before the run, printed or written to a sheet.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovlogic/documents.h"
#include "ovlogic/lookups.h"
#include "ovlogic/spreadsheet.h"
#include "ovlogic/stock.h"
#include "ovlogic/stock_reports.h"
#include "ovtrade/ovtrade.h"
#include "ovtrade/stock/count_list.h"
#include "runtime/core/decimal.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/report/page.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"

namespace ovtrade::stock {

namespace {

using Op = rt::data::Condition::Op;

// The sheet's columns, from 1.
constexpr int column_stock = 4;
constexpr int column_counted = 5;
constexpr int column_mutation = 6;

struct CountState {
  CountListRun run;
  std::string warehouse_name;
  std::string group_name;
  // The technical stock of the run's articles in the warehouse, by code; an article that is
  // not here has none.
  std::unordered_map<std::string, rt::Decimal> stock;
  rt::Decimal row_stock{0};
  std::string stock_text;  // as the line prints it; empty without stock or when it is not shown
};

rt::Decimal stock_of(const CountState& s, const std::string& code) {
  const auto it = s.stock.find(code);
  return it == s.stock.end() ? rt::Decimal(0) : it->second;
}

// The stock articles of the run, as the report selects them.
void select_articles(rt::View& view, const CountListRun& run) {
  view.filter(0, "VOORRAAD", Op::Ne, std::int64_t{0});
  if (run.group != 0) view.filter(0, "GROEP", Op::Eq, std::int64_t{run.group});
}

// The stock of every article of the run, through one walk over the warehouse's lines in code
// order beside one read of the articles: a count list of the whole assortment asks no question
// per article.
void read_stock(CountState& s) {
  rt::View view(*Access::ARTIKEL);
  view.fields({&ART.CODE});
  view.order(&ART.CodeKey);
  select_articles(view, s.run);
  if (view.open() != rt::data::Status::Ok) return;
  const ovlogic::StockWalk walk = ovlogic::stock_walk(s.run.warehouse, 0, true);
  constexpr int page = 2048;
  rt::data::Status st = view.first(page);
  while (st == rt::data::Status::Ok && view.size() > 0) {
    for (int i = 0; i < view.size(); ++i) {
      const std::string code = rt::rtrimmed(static_cast<const ARTIKEL&>(view.row(i)).CODE);
      const std::optional<ovlogic::StockFigures> figures = walk(code);
      const rt::Decimal technical =
          figures ? figures->technical : Ovlogic::GETVOORRAADNEW(s.run.warehouse, code, 0, 1).technical;
      if (!technical.is_zero()) s.stock.emplace(code, technical);
    }
    if (view.size() < page) break;
    st = view.after(view.position(view.size() - 1), page);
  }
  view.close();
}

std::string named(const std::string& name, std::int64_t number) { return name + " (" + std::to_string(number) + ")"; }

// The page's sign-off boxes above its footer line: who counted and who booked, each a box for
// the name and one for the date.
void sign_off(rt::report::Report& page, int counted_from, int counted_width) {
  using namespace rt::report;
  constexpr int boxes = 640;
  for (Control& c : page.footer.controls) c.at.y += boxes;
  page.footer.height += boxes;
  int y = 40;
  for (const char* who : {"Geteld door:", "Gemuteerd door:"}) {
    page.footer.controls.push_back(text(who, {0, y + 60, 1500, 0}).size(9));
    page.footer.controls.push_back(box({1600, y, 3200, 240}));
    page.footer.controls.push_back(box({5000, y, 1600, 240}));
    page.footer.controls.push_back(text("/    /", {5000, y + 60, 1600, 0}).size(9).centered());
    y += 290;
  }
  // The box under "Geteld" on every line, for the counted quantity.
  Band& detail = page.band("DETAIL");
  detail.height = 280;
  detail.controls.push_back(box({counted_from + 20, 20, counted_width - 40, 240}));
}

ovlogic::TableReport report_of(const std::shared_ptr<CountState>& s) {
  using rt::report::mm;
  using rt::ui::bind;
  ovlogic::TableReport t;
  t.procedure = "ReportTellijst";
  t.access = Access::ARTIKEL;
  t.relate = Relate::ARTIKEL;
  t.plural = "tellijst";
  t.title = "Tellijst";
  const rt::Key* key = s->run.sort == "O" ? &ART.OmschrijvingKey : &ART.CodeKey;
  t.order = key;
  t.arrange = [s, key](rt::View& view) {
    // An article without a row in the warehouse is listed with an empty location.
    view.join(*Access::VOORRAAD, VRD.ArtikelKey, {}, {"CODE"}, false, 0, {std::int64_t{s->run.warehouse}});
    view.fields({&ART.CODE, &ART.OMSCHRIJVING, &ART.GROEP, &ART.VOORRAAD, &ART.VERVALLEN, &VRD.LOCATIE});
    view.order(key);
    select_articles(view, s->run);
  };
  // An expired article goes once it has no stock left.
  t.filter = [s] { return ART.VERVALLEN.value() == 0 || !stock_of(*s, rt::rtrimmed(ART.CODE)).is_zero(); };
  t.on_row = [s] {
    s->row_stock = s->run.show_stock != 0 ? stock_of(*s, rt::rtrimmed(ART.CODE)) : rt::Decimal(0);
    s->stock_text = Ovlogic::DECIMAALNAARSTRING(s->row_stock);
  };
  if (s->run.sort == "L") {
    // No key of the articles gives the location's order: the rows are kept and sorted.
    t.sort_key = [] { return rt::rtrimmed(VRD.LOCATIE); };
    t.kept = {Access::VOORRAAD};
  }
  ovlogic::stock_report(t);

  const rt::ui::Align right = rt::ui::Align::Right;
  t.columns = {
      {.title = "Artikel", .value = bind(ART.CODE), .width = mm(32)},
      {.title = "Omschrijving", .value = bind(ART.OMSCHRIJVING), .width = mm(76)},
      {.title = "Locatie", .value = bind(VRD.LOCATIE), .width = mm(26)},
      {.title = "Voorraad", .value = bind(s->stock_text), .width = mm(20), .align = right},
      {.title = "Geteld", .value = bind([] { return std::string(); }, nullptr), .width = mm(26),
       .align = rt::ui::Align::Center},
  };
  t.shape = [](rt::report::Report& page) { sign_off(page, mm(32 + 76 + 26 + 20), mm(26)); };
  t.header_lines = {
      [s] { return "Magazijn: " + std::to_string(s->run.warehouse) + " " + s->warehouse_name; },
      [s] { return ovlogic::group_heading(s->run.group); },
  };

  const int stock_width = s->run.show_stock != 0 ? 12 : 0;
  t.sheet = {
      {.title = "Artikel", .width = 14, .format = "@", .value = [] { return rt::rtrimmed(ART.CODE); }, .cell_format = "A"},
      {.title = "Omschrijving", .width = 40, .format = "@", .value = [] { return rt::rtrimmed(ART.OMSCHRIJVING); },
       .cell_format = "A"},
      {.title = "Locatie", .width = 12, .format = "@", .value = [] { return rt::rtrimmed(VRD.LOCATIE); }, .cell_format = "A"},
      {.title = "Voorraad", .width = stock_width, .value = [s] { return s->row_stock.to_string(); }, .cell_format = "D2b"},
      {.title = "Geteld", .width = 12},
      {.title = "Mutatie", .width = 12},
  };
  t.sheet_heading = [s] {
    return std::vector<std::string>{"Tellijst", named(s->warehouse_name, s->run.warehouse),
                                    s->run.group != 0 ? named(s->group_name, s->run.group) : std::string()};
  };
  t.sheet_titles = [s](std::int32_t ole) {
    for (std::int32_t row = 1; row <= 2; ++row)
      for (std::int32_t column = 1; column <= column_mutation; ++column) {
        Ovlogic::EXCELCELKLEUR(ole, row, column, 23);
        Ovlogic::EXCELFONTKLEUR(ole, row, column, 2);
      }
    Ovlogic::EXCELRIJVET(ole, 1);
    for (std::int32_t column = column_stock; column <= column_mutation; ++column)
      Ovlogic::EXCELUITLIJNING(ole, 2, column, "C");
    if (s->run.show_stock == 0) Ovlogic::EXCELKOLOMVERBORGEN(ole, column_stock);
  };
  if (s->run.show_stock != 0 && s->run.formula != 0)
    t.sheet_row = [](std::int32_t ole, std::int32_t row) {
      // What the count differs from the expected stock, once the count is typed in.
      const std::string r = std::to_string(row);
      Ovlogic::EXCELCEL(ole, row, column_mutation,
                        Ovlogic::Formula("=SOM(" + std::string(1, 'A' + column_counted - 1) + r + "-" +
                                         std::string(1, 'A' + column_stock - 1) + r + ")"));
    };
  return t;
}

}  // namespace

ovlogic::TableReport count_list_report(const CountListRun& run) {
  auto s = std::make_shared<CountState>();
  s->run = run;
  s->warehouse_name = ovlogic::warehouse_name(run.warehouse).value_or("");
  s->group_name = ovlogic::article_group_name(run.group);
  read_stock(*s);
  return report_of(s);
}

}  // namespace ovtrade::stock

void ReportTellijst(std::uint8_t warehouse, std::int16_t group, std::uint8_t show_stock, std::uint8_t formula,
                    std::string_view sort, std::string_view output) {
  const rt::OpenGuard tables({Access::ARTIKEL, Access::VOORRAAD});
  if (!tables) return;
  // Without the stock the sheet has no formula to work with.
  const ovtrade::stock::CountListRun run{.warehouse = warehouse,
                                         .group = group,
                                         .show_stock = show_stock,
                                         .formula = show_stock != 0 ? formula : std::uint8_t{0},
                                         .sort = std::string(sort)};
  ovlogic::run_report(ovtrade::stock::count_list_report(run), output, Ovtrade::settings());
}
