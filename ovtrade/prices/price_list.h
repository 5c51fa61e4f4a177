#pragma once
// The sales price list (BrowsePrijslijst): the articles with their sales price in one currency
// and, opened for a customer, the customer's agreements, favourites and dislikes; beside the
// list a panel about the selected article (prices, the customer's terms, images, data sheet,
// stock per warehouse). One window for four uses: the plain list, a customer's conditional
// list, the article lookup of the line forms (select request) and a picking list that turns
// the picks into a sales order or quote (a document code).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ovtrade/prices/price_list_order.h"
#include "runtime/data/filter.h"
#include "runtime/ui/kit/list.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window_manager.h"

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

// A price list of another side than the sales prices (the supplier's purchase prices): the
// same articles, search, filters, picking, images and stock, with the side's own prices in the
// panel, its own price form, picking rule and document. Without a side the list is the sales
// price list.
struct PriceListSide {
  std::string procedure;  // the window's name
  std::string caption;
  std::string change_tip, view_tip;
  std::int16_t change_right = 0;
  std::string order_tip;
  std::string economic_header = "Econ.vrd";  // the stock list's last figure
  // The panel's price groups above the data sheet and images, and their values for the article
  // in the buffers (none: blank) in the list's currency; `note` is the text box under the images.
  std::function<std::vector<rt::ui::ControlSpec>()> price_rows;
  std::function<void(bool has_row, const std::string& currency)> price_row;
  std::function<std::string()> note;
  std::function<rt::ui::Response(rt::ui::Request, const std::string& currency)> price_form;
  // Picking of the article in the buffers: the step of plus and minus and the least quantity
  // (0: none).
  std::function<rt::Decimal(const std::string& currency)> step;
  std::function<rt::Decimal(const std::string& currency)> least;
  std::function<DocumentOutcome(const std::vector<Pick>&, const std::string& currency)> order;
  // Further controls under the list's own, and a further condition on its rows.
  std::vector<rt::ui::ListControl> controls;
  rt::Filter condition;
};

struct PriceListState;
// The declaration for one opening, on the calling thread; the state it keeps answers the
// window's result (the new document's number).
rt::ui::ListDecl price_list(const std::shared_ptr<PriceListState>& state);
std::shared_ptr<PriceListState> price_list_state(const PriceListOpening& opening,
                                                 std::shared_ptr<const PriceListSide> side = nullptr);
std::int32_t price_list_result(const PriceListState& state);
// Runs the list of `opening` (its relation asked already) on this thread with the caller's
// request and answers its result.
std::int32_t run_price_list(PriceListOpening opening, std::shared_ptr<const PriceListSide> side,
                            rt::ui::Request request);

// The panel's agreement summary of the customer for the article in the currency: at most four
// lines, the first with the agreement's date in brackets.
std::vector<std::string> agreement_lines(std::int32_t relation, std::string_view article, std::string_view currency);

// A search text that is an EAN code: 13 digits, nothing else.
bool is_ean_search(std::string_view text);

}  // namespace ovtrade::prices

std::int32_t BrowsePrijslijst(std::string_view currency, std::string_view relation, std::string_view document);
