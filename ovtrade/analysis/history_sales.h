#pragma once
// The sales history of one customer ("Verkoophistorie"): the lines of one article on his
// invoices, or every line of his invoices with the group, year and search filters; the details
// of a line (its order, packing slip and invoice); and its print window with the report,
// printed or as a sheet. Opened beside the order, invoice, price-list and repair windows with the
// customer and the line's article, and by the order line form as a lookup of an earlier article.

#include <cstdint>
#include <string_view>

#include "runtime/core/date.h"
#include "runtime/ui/kit/print_options.h"

namespace rt::ui {
struct ListDecl;
}

namespace ovtrade::analysis {

// The history list of `relation` (a number as text) for `article`, on the calling thread's buffers.
rt::ui::ListDecl customer_history(std::string_view relation, std::string_view article);

// The print window of the history of `relation`, limited to `article`, else to `group` when not 0.
rt::ui::PrintOptionsDecl customer_history_options(std::int32_t relation, std::string_view article, std::int16_t group);

}  // namespace ovtrade::analysis

void BrowseArtikelVerkopen(std::string_view relation, std::string_view article);
void InfoArtikelVerkopen();
void PresetArtikelVerkopen(std::int32_t relation, std::string_view article, std::int16_t group);
// The customer's invoice lines dated `from` to `to` (of `article` when not blank, else of the
// article group `group` when not 0), with the extended descriptions where `extended`; output
// "E" a sheet, else printed.
void ReportArtikelVerkopen(rt::DateNum from, rt::DateNum to, std::int32_t relation, std::string_view article,
                           std::int16_t group, std::uint8_t extended, std::string_view output);
