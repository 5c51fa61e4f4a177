#pragma once
// What the EU listings of purchases and of sales share: the period they propose, the weight of
// a row in whole kilograms, and the sheet per country, relation and article with its goods
// codes and weights.

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/core/date.h"
#include "runtime/core/decimal.h"

namespace ovtrade {

// The period's default: the month before the booking date's month.
struct Period {
  rt::DateNum from = 0, to = 0;
};
Period previous_month(rt::DateNum booking_date);

// ROUND(quantity × weight per unit, 1): the whole kilograms of one row.
rt::Decimal row_weight(const rt::Decimal& quantity, const rt::Decimal& weight);

// One row of the export per article: quantities and the amount in the administration's
// currency summed over the period's lines of one relation and article.
struct EuArticle {
  std::string country;
  std::int32_t relation = 0;
  std::string article;
  rt::Decimal quantity, amount;
};

// The sheet's relation column and the widths that differ between the listings.
struct EuArticleColumns {
  std::string relation_title;  // "Leverancier", "Afnemer"
  int country_width = 5, relation_width = 11;
};

// The rows (by country, relation and article) as a sheet: a bold title row, per row the
// relation's name and VAT number and the article's description, goods code and weight,
// subtotals per relation and totals per country in bold. Nothing for no rows.
void eu_article_sheet(const std::vector<EuArticle>& rows, const EuArticleColumns& columns);

}  // namespace ovtrade
