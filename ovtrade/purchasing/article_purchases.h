#pragma once
// The purchase history of one supplier ("Inkoophistorie"): the receipts of one article from him,
// or every received line of his processed orders with a search in their descriptions; the
// details of a line; and its print window with the report, printed or as a sheet. Started on a
// thread of its own by the purchase order form, its line form, the relation form and the CRM
// window with the supplier's number and an article (blank: all articles).

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/core/date.h"
#include "runtime/ui/kit/print_options.h"

namespace rt::ui {
struct ListDecl;
}

namespace ovtrade::purchasing {

// The history list of `supplier` (a relation number as text) for `article`, on the calling
// thread's buffers.
rt::ui::ListDecl article_purchases(std::string_view supplier, std::string_view article);

// The print window of the history of `supplier`, limited to `article` when it is not blank.
rt::ui::PrintOptionsDecl article_purchases_options(std::int32_t supplier, std::string_view article);

}  // namespace ovtrade::purchasing

void BrowseArtikelInkopen(std::string_view supplier, std::string_view article);
void InfoArtikelInkopen();
void PresetArtikelInkopen(std::int32_t supplier, std::string_view article);
// Lines received from `supplier` from `from` to `to` (of `article` when not blank), with their
// extended descriptions where `extended`; output "E" a sheet, else printed.
void ReportArtikelInkopen(rt::DateNum from, rt::DateNum to, std::int32_t supplier, std::string_view article,
                          std::uint8_t extended, std::string_view output);
