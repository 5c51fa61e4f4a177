#include "ovtrade/stock/price_history.h"

#include <string>

#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovlogic/money.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"

namespace ovtrade::stock {

namespace {

constexpr int page_rows = 256;

}  // namespace

rt::Decimal warehouse_price_on(std::string_view article_text, const rt::Decimal& current, rt::DateNum date) {
  rt::Decimal price = ovlogic::ROUND(current, ovlogic::cent());
  const std::string article(article_text);
  if (article.find_first_not_of(' ') == std::string::npos || Access::ARTIKELMUTATIEMAGAZIJNPRIJS == nullptr)
    return price;
  rt::FileManager& file = *Access::ARTIKELMUTATIEMAGAZIJNPRIJS;
  const rt::OpenGuard use(file, {.report = false, .keep_position = true});
  if (!use) return price;
  auto& amm = static_cast<ARTIKELMUTATIEMAGAZIJNPRIJS&>(file.buffer());
  rt::View view(file);
  view.order(&amm.ArtikelKey);
  amm.clear();
  amm.ARTIKEL = article;
  // The whole code as the key's first part: a longer code that begins with it is another range.
  view.range(1);
  rt::data::Status st = view.first(page_rows);
  while (st == rt::data::Status::Ok) {
    for (int i = 0; i < view.size(); ++i) {
      const auto& row = static_cast<const ARTIKELMUTATIEMAGAZIJNPRIJS&>(view.row(i));
      if (static_cast<rt::DateNum>(row.DATUM.get_int()) > date) return row.MAGAZIJNPRIJSOUD.value();
      price = row.MAGAZIJNPRIJSNIEUW.value();
    }
    if (view.size() < page_rows) break;
    st = view.after(view.position(view.size() - 1), page_rows);
  }
  return price;
}

}  // namespace ovtrade::stock

rt::Decimal GETMAGAZIJNPRIJS(std::string_view article, const rt::Decimal& current, rt::DateNum date) {
  return ovtrade::stock::warehouse_price_on(article, current, date);
}
