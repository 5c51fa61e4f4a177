/*
 * Finds the warehouse price of an article on a date by passing its price changes, in date and time
 * order, to a PriceOn until one is dated later. warehouse_price_on does this for one article
 * through a ranged view of its own. warehouse_price_walk returns a function that keeps one view
 * open and moves forward through it, and turns to warehouse_price_on when a code does not come
 * after the last one or the shared read fails. Without a history both give the present price
 * rounded to cents.
 */
#include "ovtrade/stock/price_history.h"

#include <memory>
#include <optional>
#include <string>

#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovlogic/code_walk.h"
#include "ovlogic/money.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"

namespace ovtrade::stock {

namespace {

constexpr int page_rows = 256;

// The price on `date` as an article's changes in date and time order give it: the old price
// of the first change after the date ends it, else each change's new price replaces it.
struct PriceOn {
  rt::DateNum date;
  rt::Decimal price;
  bool decided = false;
  // False once the price is decided: the rows after it say nothing more.
  bool take(const ARTIKELMUTATIEMAGAZIJNPRIJS& row) {
    if (decided) return false;
    // With changes 10 to 12 on day 5 and 12 to 15 on day 9: day 4 meets day 5 first and gives its
    // old price 10; day 7 takes 12 and day 9 confirms it; day 9 itself is not later and gives 15.
    if (static_cast<rt::DateNum>(row.DATUM.get_int()) > date) {
      price = row.MAGAZIJNPRIJSOUD.value();
      decided = true;
      return false;
    }
    price = row.MAGAZIJNPRIJSNIEUW.value();
    return true;
  }
};

bool blank_code(std::string_view code) { return code.find_first_not_of(' ') == std::string_view::npos; }

}  // namespace

rt::Decimal warehouse_price_on(std::string_view article_text, const rt::Decimal& current, rt::DateNum date) {
  PriceOn on{.date = date, .price = ovlogic::ROUND(current, ovlogic::cent())};
  const std::string article(article_text);
  if (blank_code(article) || Access::ARTIKELMUTATIEMAGAZIJNPRIJS == nullptr) return on.price;
  rt::FileManager& file = *Access::ARTIKELMUTATIEMAGAZIJNPRIJS;
  const rt::OpenGuard use(file, {.report = false, .keep_position = true});
  if (!use) return on.price;
  auto& amm = static_cast<ARTIKELMUTATIEMAGAZIJNPRIJS&>(file.buffer());
  rt::View view(file);
  view.order(&amm.ArtikelKey);
  amm.clear();
  amm.ARTIKEL = article;
  // The whole code as the key's first part: a longer code that begins with it is another range.
  view.range(1);
  rt::data::Status st = view.first(page_rows);
  while (st == rt::data::Status::Ok) {
    for (int i = 0; i < view.size(); ++i)
      if (!on.take(static_cast<const ARTIKELMUTATIEMAGAZIJNPRIJS&>(view.row(i)))) return on.price;
    // A page that is not full was the last of the range, so no further read is needed.
    if (view.size() < page_rows) break;
    st = view.after(view.position(view.size() - 1), page_rows);
  }
  return on.price;
}

WarehousePriceWalk warehouse_price_walk(rt::DateNum date) {
  struct Walk {
    std::optional<rt::OpenGuard> use;
    std::optional<rt::View> view;
    std::optional<ovlogic::CodeWalk> rows;
    bool failed = false;
    std::string last;  // the article asked last
  };
  // Shared, so that copies of the returned function move one and the same walk.
  auto w = std::make_shared<Walk>();
  return [w, date](std::string_view article_text, const rt::Decimal& current) {
    const std::string article(rt::rtrim(article_text));
    // The shared read only goes forward: a code equal to the last one has had its rows passed
    // already, so it too is read on its own.
    if (blank_code(article) || Access::ARTIKELMUTATIEMAGAZIJNPRIJS == nullptr || w->failed ||
        (!w->last.empty() && rt::collate_nocase(article, w->last) <= 0))
      return warehouse_price_on(article, current, date);
    rt::FileManager& file = *Access::ARTIKELMUTATIEMAGAZIJNPRIJS;
    if (!w->rows) {
      w->use.emplace(file, rt::OpenGuard::Options{.report = false, .keep_position = true});
      if (!*w->use) {
        w->failed = true;
        return warehouse_price_on(article, current, date);
      }
      auto& amm = static_cast<ARTIKELMUTATIEMAGAZIJNPRIJS&>(file.buffer());
      w->view.emplace(file);
      w->view->order(&amm.ArtikelKey);
      w->view->fields({&amm.ARTIKEL, &amm.DATUM, &amm.MAGAZIJNPRIJSOUD, &amm.MAGAZIJNPRIJSNIEUW});
      w->rows.emplace(*w->view, file.buffer(), "ARTIKEL");
    }
    w->last = article;
    PriceOn on{.date = date, .price = ovlogic::ROUND(current, ovlogic::cent())};
    // The result of take is ignored because a decided PriceOn leaves its price alone when the
    // article's remaining rows pass.
    if (!w->rows->to(article, [&](int i) { (void)on.take(static_cast<const ARTIKELMUTATIEMAGAZIJNPRIJS&>(w->view->row(i))); })) {
      w->failed = true;
      return warehouse_price_on(article, current, date);
    }
    return on.price;
  };
}

}  // namespace ovtrade::stock

rt::Decimal GETMAGAZIJNPRIJS(std::string_view article, const rt::Decimal& current, rt::DateNum date) {
  return ovtrade::stock::warehouse_price_on(article, current, date);
}
