/*
 * Walks the stock articles in code order and writes a sheet row for each one whose quantities per
 * warehouse match the signs asked for. The process function reads the warehouse list, sets up the
 * article view and hands both to a process manager, which asks the stock walk for each article's
 * quantities and passes a match on to the writing step. The sheet is begun at the first row
 * written, and the row counter tells the closing step whether there is a sheet at all. That
 * closing step comes after the run, while the window with the sheet's control still exists.
 */
#include "ovtrade/stock/all_warehouses.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovlogic/money.h"
#include "ovlogic/spreadsheet.h"
#include "ovlogic/stock.h"
#include "ovlogic/windows.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/ui/process_manager.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"

namespace ovtrade::stock {

namespace {

namespace ui = rt::ui;
using rt::Decimal;
using Op = rt::data::Condition::Op;

struct Warehouse {
  std::uint8_t number = 0;
  std::string name;
};

// An index that cannot be opened gives an empty list; with no warehouse to test, no article is
// taken and no sheet is made.
std::vector<Warehouse> warehouses() {
  std::vector<Warehouse> out;
  const rt::OpenGuard use(*Access::MAGAZIJN, {.report = false, .keep_position = true});
  if (!use) return out;
  // The key is read from a cleared buffer, so from its start; the order found here becomes the
  // order of the columns.
  MAG.clear();
  Access::MAGAZIJN->set(&MAG.NummerKey);
  while (Access::MAGAZIJN->try_next() == rt::data::Status::Ok)
    out.push_back({static_cast<std::uint8_t>(MAG.NUMMER.value()), rt::rtrimmed(MAG.NAAM)});
  return out;
}

// The spreadsheet's classic palette: the title row's fill and letters.
constexpr int title_fill = 25, title_letters = 2;

// The three signs add up: with `positive` and `negative` set, 4 in one warehouse or -2 in another
// is enough, and with none set nothing is taken. The group is applied by the view's filter, not by
// Matrix.
struct Choice {
  std::int16_t group = 0;
  bool positive = false, zero = false, negative = false, values = false;
};

class Matrix final : public ui::ProcessManager {
public:
  // `list_` is declared before `columns_`, so the list has been moved in by the time its size is
  // counted; the parameter itself is empty by then. Three warehouses give warehouse columns 3 to
  // 5, the total in 6, the price in 7, the unit in 8 and the value in 9.
  Matrix(ui::Window& w, rt::View& view, Choice choice, std::vector<Warehouse> list, std::int32_t ole)
      : ProcessManager(w, "ProcessVoorraadAlleMagazijnen", view, *Access::ARTIKEL),
        choice_(choice),
        list_(std::move(list)),
        columns_{.warehouses = static_cast<int>(list_.size())},
        ole_(ole) {}

  std::string caption_prefix() override { return "Exporteren "; }

  ui::Next take_record() override {
    const std::optional<ovlogic::StockPerWarehouse> stock = walk_(ART.CODE.get_text());
    if (!stock) {
      // No answer is a failed read, unlike an empty answer, which is an article without movements.
      // The flag carries the reason to the caller, as Close does not tell it.
      failed_ = true;
      return ui::Next::Close;
    }
    // An article that never moved stock has no place in the matrix.
    if (!stock->empty() && taken(*stock)) write(*stock);
    // Tested after the row is written, so a sheet that has become too long keeps its rows and
    // finish() still puts the total under them.
    if (ovlogic::sheet_too_long(ole_)) return ui::Next::Close;
    return ui::Next::Default;
  }

  // Also after a cancel: the grand total under the rows, and the sheet opens.
  void finish() {
    // Row 0 means that start() has not run, so there is no sheet to total or show.
    if (row_ == 0) return;
    const std::int32_t after = row_ + 1;
    if (choice_.values) {
      for (const int c : {columns_.unit(), columns_.value()}) title_look(after, c);
      Ovlogic::EXCELCEL(ole_, after, columns_.unit(), "Totaal in " + rt::rtrimmed(GLO::ADMINMUNT.get()), "A");
      Ovlogic::EXCELCEL(ole_, after, columns_.value(), grand_total_.to_string(), "D2b");
    }
    Ovlogic::EXCELWERKBLAD(ole_, 255, after);
  }

  bool failed() const { return failed_; }

private:
  // Whether one of the listed warehouses holds stock of the sign asked for; a warehouse without
  // lines of the article holds 0.
  bool taken(const ovlogic::StockPerWarehouse& stock) const {
    // One match is enough. With stock 5 in warehouse 1 and no entry for warehouse 2, asking for
    // `zero` alone takes the article because of warehouse 2.
    for (const Warehouse& w : list_) {
      const auto at = stock.find(w.number);
      const Decimal q = at == stock.end() ? Decimal(0) : at->second;
      if ((q > Decimal(0) && choice_.positive) || (q == Decimal(0) && choice_.zero) ||
          (q < Decimal(0) && choice_.negative))
        return true;
    }
    return false;
  }

  void write(const ovlogic::StockPerWarehouse& stock) {
    using Ovlogic::EXCELCEL;
    if (row_ == 0) start();
    ++row_;
    EXCELCEL(ole_, row_, 1, rt::rtrimmed(ART.CODE), "A");
    EXCELCEL(ole_, row_, 2, rt::rtrimmed(ART.OMSCHRIJVING), "A");
    Decimal total(0);
    for (std::size_t i = 0; i < list_.size(); ++i) {
      const auto at = stock.find(list_[i].number);
      // A zero stays a blank cell, also for an article that was taken because of that zero.
      if (at == stock.end() || at->second == Decimal(0)) continue;
      EXCELCEL(ole_, row_, columns_.first_warehouse() + static_cast<int>(i), at->second.to_string());
      total += at->second;
    }
    // Quantities that cancel out, such as 5 and -5, leave a row with its warehouse cells but
    // without total, price or value.
    if (total == Decimal(0)) return;
    EXCELCEL(ole_, row_, columns_.total(), total.to_string());
    const Decimal price = ART.MAGAZIJNPRIJS.value();
    if (!choice_.values || price == Decimal(0)) return;
    // A price unit of 0 counts as 1, both in the value and in the unit's cell.
    const Decimal unit = ART.EENHEIDPRIJS.value() == Decimal(0) ? Decimal(1) : ART.EENHEIDPRIJS.value();
    const Decimal value = ovlogic::warehouse_value(price, total, unit, ART.EENHEIDPRIJSVERMENIGVULDIGING.value() != 0);
    EXCELCEL(ole_, row_, columns_.price(), price.to_string(), "D2b");
    EXCELCEL(ole_, row_, columns_.unit(), unit.to_string());
    EXCELCEL(ole_, row_, columns_.value(), value.to_string(), "D2b");
    grand_total_ += value;
  }

  void title_look(std::int32_t row, int column) {
    Ovlogic::EXCELCELKLEUR(ole_, row, column, title_fill);
    Ovlogic::EXCELFONTKLEUR(ole_, row, column, title_letters);
  }

  void start() {
    using Ovlogic::EXCELKOLOM;
    Ovlogic::EXCELWERKBLAD(ole_, 1, 1);
    EXCELKOLOM(ole_, 1, "Artikel", 14, "@", "L");
    EXCELKOLOM(ole_, 2, "Omschrijving", 40, "@", "L");
    for (std::size_t i = 0; i < list_.size(); ++i)
      EXCELKOLOM(ole_, columns_.first_warehouse() + static_cast<int>(i), list_[i].name, 20, {}, "R");
    EXCELKOLOM(ole_, columns_.total(), "Totaal", 12, {}, "R");
    EXCELKOLOM(ole_, columns_.price(), "Magazijnprijs", 14, "#.##0,00", "R");
    EXCELKOLOM(ole_, columns_.unit(), "Prijseenheid", 12, {}, "R");
    EXCELKOLOM(ole_, columns_.value(), "Waarde", 14, "#.##0,00", "R");
    // Cell by cell, so that a title row past column Z is coloured as one before it.
    for (int c = 1; c <= columns_.last(); ++c) {
      title_look(1, c);
      if (c >= columns_.first_warehouse()) Ovlogic::EXCELUITLIJNING(ole_, 1, c, "C");
    }
    // The titles take row 1; write() counts up before it writes, so the first article lands on row
    // 2.
    row_ = 1;
  }

  Choice choice_;
  std::vector<Warehouse> list_;
  MatrixColumns columns_;
  std::int32_t ole_;
  ovlogic::StockPerWarehouseWalk walk_ = ovlogic::stock_walk_per_warehouse();
  std::int32_t row_ = 0;  // the last row written, the titles' row counted
  Decimal grand_total_{0};
  bool failed_ = false;
};

}  // namespace

}  // namespace ovtrade::stock

void ProcessVoorraadAlleMagazijnen(std::int16_t group, std::uint8_t positive, std::uint8_t zero, std::uint8_t negative,
                                   std::uint8_t values) {
  namespace ui = rt::ui;
  using namespace ovtrade::stock;
  const Choice choice{.group = group, .positive = positive != 0, .zero = zero != 0, .negative = negative != 0,
                      .values = values != 0};
  ovlogic::run_window({Relate::ARTIKEL, Access::MAGAZIJN, Access::REGEL}, Ovtrade::settings(), [&](const ui::Call&) {
    ui::WindowSpec spec = ui::progress_window_spec("voorraad alle magazijnen", "Afdrukken annuleren");
    spec.controls.push_back(ui::ControlSpec(ui::ControlKind::Group, "?Werkblad").hidden());
    ui::Window w(std::move(spec));
    // The hidden control's id is the handle that the sheet functions work on.
    const auto ole = static_cast<std::int32_t>(w.id_of("?Werkblad"));
    rt::View view(*Access::ARTIKEL);
    // Code order is needed by the stock walk, which is asked for one article after another.
    view.order(&ART.CodeKey);
    view.filter(0, "VOORRAAD", Op::Ne, std::int64_t{0});
    if (group != 0) view.filter(0, "GROEP", Op::Eq, std::int64_t{group});
    view.fields({&ART.CODE, &ART.OMSCHRIJVING, &ART.GROEP, &ART.VOORRAAD, &ART.MAGAZIJNPRIJS, &ART.EENHEIDPRIJS,
                 &ART.EENHEIDPRIJSVERMENIGVULDIGING});
    Matrix matrix(w, view, choice, warehouses(), ole);
    matrix.set_progress_key(ART.CodeKey);
    matrix.set_timer(ui::ProcessManager::default_timer);
    matrix.set_status("");
    const ui::Response response = matrix.run();
    // After a failed read the user is told first; finish() then shows the rows written before it,
    // as after a cancel.
    if (matrix.failed())
      ovlogic::tell({.title = "Fout", .text = "De voorraad kon niet worden gelezen.", .icon = rt::MessageIcon::Stop});
    matrix.finish();
    return ui::completed_or_cancelled(response);
  });
}
