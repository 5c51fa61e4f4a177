#pragma once
// The stock of one stock article now, in every regular warehouse ("Actuele voorraad
// informatie"): on hand, sold and not yet delivered, available, on open purchase orders,
// economic, and its location there; with what is left of the article's call-off contracts, and
// the way to its stock card and to its open sales and purchase lines. Started on a thread of its
// own beside the order, price-list, purchase, call-off, repair windows and the article form.

#include <string_view>

namespace rt::ui {
struct ListDecl;
}

namespace ovtrade::analysis {

rt::ui::ListDecl stock_info(std::string_view article);

}  // namespace ovtrade::analysis

void BrowseVoorraadInfo(std::string_view article);
