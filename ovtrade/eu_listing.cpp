/*
 * Builds the worksheet behind an EU listing, with the default period and the weight rounding it
 * shares with its callers. The sheet is written in one pass: each input row is completed with
 * relation and article data, written, and added to the running relation sums. A change of relation
 * or country closes the open group, which moves its sums one level up and advances the shared row
 * counter. The input must therefore arrive grouped by country, then relation.
 */
#include "ovtrade/eu_listing.h"

#include <map>
#include <string>
#include <utility>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/money.h"
#include "ovlogic/spreadsheet.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"

namespace ovtrade {

using rt::Decimal;
using rt::data::Status;

// Steps back one day from the first of the booking month, so month lengths and the turn of the
// year need no special case: 15 March 2026 gives 1 to 28 February 2026.
Period previous_month(rt::DateNum booking_date) {
  const rt::DateNum last = rt::first_day_of_month(booking_date) - 1;
  return {rt::first_day_of_month(last), last};
}

Decimal row_weight(const Decimal& quantity, const Decimal& weight) {
  return ovlogic::ROUND(quantity * weight, Decimal(1));
}

namespace {

struct EuSums {
  Decimal quantity, weight, amount;
  void add(const EuSums& o) {
    quantity += o.quantity;
    weight += o.weight;
    amount += o.amount;
  }
};

}  // namespace

void eu_article_sheet(const std::vector<EuArticle>& rows, const EuArticleColumns& columns) {
  using namespace Ovlogic;
  // The group state below starts from rows.front(), which needs at least one row.
  if (rows.empty()) return;
  constexpr std::int32_t ole = 1;
  const rt::OpenGuard rel(*Access::RELATIE, rt::OpenGuard::Options{.report = false, .keep_position = true});
  const rt::OpenGuard art(*Access::ARTIKEL, rt::OpenGuard::Options{.report = false, .keep_position = true});
  std::map<std::int32_t, std::pair<std::string, std::string>> relations;
  // Reads each relation once. A number that can't be fetched is kept too, as two empty strings.
  // References into the map stay valid when later entries are added.
  const auto relation_of = [&](std::int32_t number) -> const std::pair<std::string, std::string>& {
    auto it = relations.find(number);
    if (it != relations.end()) return it->second;
    REL.clear();
    REL.NUMMER = number;
    std::pair<std::string, std::string> found;
    if (rel && Access::RELATIE->try_fetch(REL.NummerKey) == Status::Ok)
      found = {rt::rtrimmed(REL.NAAM.str()), rt::rtrimmed(REL.BTWREGNR.str())};
    return relations.emplace(number, std::move(found)).first->second;
  };
  EXCELWERKBLAD(ole, 1, 1);
  const struct {
    const char* title;
    int width;
    const char* format;
  } titles[] = {{"Land", columns.country_width, "@"}, {columns.relation_title.c_str(), columns.relation_width, "@"}, {"Naam", 30, "@"},  {"BTW reg.nr.", 20, "@"},
                 {"Artikelcode", 14, "@"}, {"Omschrijving", 30, "@"}, {"Goederencode", 14, ""},
                 {"Aantal", 10, ""},       {"Gewicht", 10, ""},      {"Bedrag", 10, ""}};
  for (int c = 0; c < 10; ++c) EXCELKOLOM(ole, c + 1, titles[c].title, titles[c].width, titles[c].format);
  EXCELRIJVET(ole, 1);
  std::int32_t row = 2;
  EuSums relation_sums{Decimal(0), Decimal(0), Decimal(0)}, country_sums = relation_sums;
  std::string country = rows.front().country;
  std::int32_t relation = rows.front().relation;
  const auto figures = [&](const EuSums& s) {
    EXCELCEL(ole, row, 8, s.quantity.normalized().to_string());
    EXCELCEL(ole, row, 9, s.weight.normalized().to_string());
    EXCELCEL(ole, row, 10, s.amount.normalized().to_string());
  };
  // Passes the subtotal on to the country before resetting it, so this must run before country_row
  // or the country's total misses its last relation.
  const auto relation_row = [&] {
    EXCELRIJVET(ole, row);
    EXCELCEL(ole, row, 7, "Subtotaal", "A");
    figures(relation_sums);
    country_sums.add(relation_sums);
    relation_sums = EuSums{Decimal(0), Decimal(0), Decimal(0)};
    ++row;
  };
  const auto country_row = [&] {
    EXCELRIJVET(ole, row);
    EXCELCEL(ole, row, 7, "Totaal (" + country + ")", "A");
    figures(country_sums);
    country_sums = EuSums{Decimal(0), Decimal(0), Decimal(0)};
    // Leaves a blank row between countries: a total on row 5 puts the next country on row 7.
    row += 2;
  };
  for (const EuArticle& a : rows) {
    // A relation's subtotal also closes before its country's total where both change.
    if (a.relation != relation || a.country != country) {
      relation_row();
      relation = a.relation;
    }
    if (a.country != country) {
      country_row();
      country = a.country;
    }
    ART.clear();
    ART.CODE = a.article;
    // An article that can't be read still gets its row, with quantity and amount, from a cleared
    // record.
    if (!art || Access::ARTIKEL->try_fetch(ART.CodeKey) != Status::Ok) ART.clear();
    const auto& [name, vat] = relation_of(a.relation);
    // Rounds before summing, so subtotals match the figures shown: two rows of 1.4 kg count as 1 +
    // 1 = 2, not 3.
    const EuSums line{a.quantity, row_weight(a.quantity, ART.GEWICHT.value()), ovlogic::ROUND(a.amount, Decimal(1))};
    EXCELCEL(ole, row, 1, a.country);
    EXCELCEL(ole, row, 2, std::to_string(a.relation));
    EXCELCEL(ole, row, 3, name);
    EXCELCEL(ole, row, 4, vat);
    EXCELCEL(ole, row, 5, a.article);
    EXCELCEL(ole, row, 6, rt::rtrimmed(ART.OMSCHRIJVING.str()));
    EXCELCEL(ole, row, 7, Decimal::from_double(ART.STATISTIEKCODE.get_real(), 0).to_string());
    figures(line);
    relation_sums.add(line);
    ++row;
  }
  // The loop closes a group only when the next one begins, so the last relation and country are
  // closed here.
  relation_row();
  country_row();
  EXCELWERKBLAD(ole, 255, row);
}

}  // namespace ovtrade
