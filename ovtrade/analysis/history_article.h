#pragma once
// What one article was sold and bought for, line by line: its lines on numbered sales invoices
// ("Verkoophistorie", with the line's details and the print window of the article's sales) and
// its received purchase lines ("Inkoophistorie"). The two are one list; an ArticleHistorySide
// holds what differs. Started beside the price lists, the order windows and the article form
// with the article in hand.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/date.h"
#include "runtime/data/filter.h"
#include "runtime/ui/kit/list.h"
#include "ovtrade/article_lines.h"
#include "runtime/ui/kit/print_options.h"

namespace ovtrade::analysis {

// The article shown and the row's computed cells.
struct ArticleHistoryState : ArticleLines {
  std::string discount;  // LOC:Korting
  std::string document;  // LOC:Inkooporder: the purchase order's number as shown
};

struct ArticleHistorySide {
  std::string procedure;  // "BrowseArtikelHistorieVerkopen"
  std::string caption;    // "Verkoophistorie"
  // The document the line belongs to, and its relation joined to that.
  rt::ui::JoinDecl document;
  rt::ui::JoinDecl relation;
  std::string relation_header;       // "Klant"
  rt::FieldBase* relation_field = nullptr;
  rt::Filter selection;              // the lines of the history
  // The columns after the line's amount: currency, date, document.
  std::function<std::vector<rt::ui::ColumnDecl>(ArticleHistoryState&)> document_columns;
  std::function<void(ArticleHistoryState&)> on_row;
  // "Raadplegen" and "Afdrukken" (none: the history has neither).
  std::function<void()> info;
  std::function<void(const std::string& article)> print;
};

rt::ui::ListDecl article_history(const ArticleHistorySide& side, std::string_view article);
ArticleHistorySide article_sales_side();
ArticleHistorySide article_purchases_side();

// The print window of the article's sales history.
rt::ui::PrintOptionsDecl article_sales_options(std::string_view article);

}  // namespace ovtrade::analysis

void BrowseArtikelHistorieVerkopen(std::string_view article);
void BrowseArtikelHistorieInkopen(std::string_view article);
void PresetArtikelHistorieVerkopen(std::string_view article);
// The article's invoice lines dated `from` to `to`, with the total quantity and value in the
// administration currency; output "E" a sheet, else printed.
void ReportArtikelHistorieVerkopen(rt::DateNum from, rt::DateNum to, std::string_view article, std::string_view output);
