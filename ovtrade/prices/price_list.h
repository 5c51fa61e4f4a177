#pragma once
// The sales price list (BrowsePrijslijst): the articles with their sales price in one currency
// and, opened for a customer, the customer's agreements, favourites and dislikes; beside the
// list a panel about the selected article (prices, the customer's terms, images, data sheet,
// stock per warehouse). One window for four uses: the plain list, a customer's conditional
// list, the article lookup of the line forms (select request) and a picking list that turns
// the picks into a sales order or quote (a document code).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ovtrade/prices/price_list_order.h"

namespace rt::ui {
struct ListDecl;
}

namespace ovtrade::prices {

// What the window was opened with, after the customer question.
struct PriceListOpening {
  std::string currency;       // parameter 1 (blank: the customer's, else the administration's)
  std::int32_t relation = 0;  // 0: no customer
  char kind = ' ';            // 'V' order, 'O' quote, ' ' none
  std::int32_t existing = 0;  // an order to add lines to
  bool currency_given = false;
  bool select = false;        // a lookup of the line forms
};

// The parameters as the callers pass them ("D" for the relation is asked before this).
PriceListOpening read_opening(std::string_view currency, std::string_view relation, std::string_view document);

struct PriceListState;
// The declaration for one opening, on the calling thread; the state it keeps answers the
// window's result (the new document's number).
rt::ui::ListDecl price_list(const std::shared_ptr<PriceListState>& state);
std::shared_ptr<PriceListState> price_list_state(const PriceListOpening& opening);
std::int32_t price_list_result(const PriceListState& state);

// The panel's agreement summary of the customer for the article in the currency: at most four
// lines, the first with the agreement's date in brackets.
std::vector<std::string> agreement_lines(std::int32_t relation, std::string_view article, std::string_view currency);

// A search text that is an EAN code: 13 digits, nothing else.
bool is_ean_search(std::string_view text);

}  // namespace ovtrade::prices

std::int32_t BrowsePrijslijst(std::string_view currency, std::string_view relation, std::string_view document);
