#pragma once
// The figures of the multi-selection turnover workbook: the selection filter the options window
// builds and reads back, the invoice lines totalled per distinct combination of article, article
// group, brand, customer, customer group, country and territory (a composite article's
// component lines counted under the composite), the thirteen groupings, and the rows their
// breaks make, in the order the workbook shows them. Pure rules; the reading and the sheet are
// turnover_multi's.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/decimal.h"

namespace ovtrade::analysis {

// The seven filters; empty or 0 leaves a dimension unfiltered.
struct MultiFilter {
  std::string article;
  std::int16_t article_group = 0;
  std::int32_t brand = 0;
  std::int32_t customer = 0;
  std::int16_t customer_group = 0;
  std::string country;
  std::string territory;
  friend bool operator==(const MultiFilter&, const MultiFilter&) = default;
};
// The filter text of the filled filters ("REG:Artikel='A1' AND ART:Groep=3"), in their order.
std::string multi_filter_text(const MultiFilter& filter);
// The filter a text of those conditions names; nullopt for a text with anything else in it
// (another field, another operator, a value that is no number). Empty: no filter.
std::optional<MultiFilter> read_multi_filter(std::string_view text);

// One invoice line as the reading meets it.
struct MultiLine {
  std::int32_t invoice = 0;    // VKF:ID
  rt::Decimal amount;          // REG:Bedrag, invoice currency
  rt::Decimal cost;            // REG:Magazijnprijs
  rt::Decimal rate;            // VKF:Koers
  rt::Decimal slip_line;       // REG:VerkoopPakbonRegel
  std::string article;         // REG:Artikel, trimmed
  bool composite = false;      // ART:SamengesteldProduct of the line's article
  std::int16_t article_group = 0;
  std::int32_t brand = 0;
  std::int32_t customer = 0;
  std::int16_t customer_group = 0;
  std::string country;
  std::string territory;
};

struct MultiKey {
  std::string article;
  std::int16_t article_group = 0;
  std::int32_t brand = 0;
  std::int32_t customer = 0;
  std::int16_t customer_group = 0;
  std::string country;
  std::string territory;
  friend auto operator<=>(const MultiKey&, const MultiKey&) = default;
};
struct MultiRow {
  MultiKey key;
  rt::Decimal turnover, cost;
};

// The work list of a run: lines added in reading order (an invoice's lines in line order).
class MultiTotals {
public:
  void add(const MultiLine& line);
  std::vector<MultiRow> rows() const;
  bool empty() const { return rows_.empty(); }
  const rt::Decimal& turnover() const { return turnover_; }
  const rt::Decimal& cost() const { return cost_; }

private:
  struct Sums {
    rt::Decimal turnover, cost;
  };
  std::map<MultiKey, Sums> rows_;
  rt::Decimal turnover_, cost_;
  // The composite article whose component lines follow: its code, invoice and whole line.
  std::string composite_;
  std::int32_t composite_invoice_ = 0;
  rt::Decimal composite_line_;
  bool remembered_ = false;
};

// A line's amount in the base currency: times a rate other than 1, to cents.
rt::Decimal base_amount(const rt::Decimal& amount, const rt::Decimal& rate);

enum class MultiLevel : std::uint8_t { ArticleGroup, Brand, Customer, CustomerGroup, Country, Territory };
struct MultiGrouping {
  std::string code;                // "A", "AG", ..., "RL"
  std::vector<MultiLevel> levels;  // outer first; none for "A"
  std::string dimension;           // "artikel", "land / klant" ...
};
// The grouping of a code; nullopt for one of none of the thirteen.
std::optional<MultiGrouping> multi_grouping(std::string_view code);
// The thirteen as the drop list shows them: text and code.
const std::vector<std::pair<std::string, std::string>>& multi_grouping_choices();

// The rows sorted on the grouping's levels, then the article code.
void sort_multi_rows(std::vector<MultiRow>& rows, const MultiGrouping& grouping);

enum class MultiRowKind : std::uint8_t {
  Header,         // a group's header: code and name
  Article,        // an article's amounts
  Subtotal,       // a detailed group's closing row
  TotalsOnly,     // a totals-only group's closing row: code, name and amounts
  GroupSubtotal,  // the customer group's closing row: the turnover only
};
struct MultiOut {
  MultiRowKind kind = MultiRowKind::Article;
  std::string a, b;  // column A and B texts
  rt::Decimal turnover, cost;
  friend bool operator==(const MultiOut&, const MultiOut&) = default;
};
// The code and name of a level's group as the rows show them, and an article's description.
struct MultiNames {
  std::function<std::string(MultiLevel level, const MultiKey& key)> group;
  std::function<std::string(const std::string& article)> article;
};
// The code a level's group shows in column A: a number blank for 0 for article group and
// brand, the number for customer and customer group, the code for country and territory.
std::string multi_group_code(MultiLevel level, const MultiKey& key);
// The name fallback of a level where its name is empty.
std::string multi_group_fallback(MultiLevel level);

// The rows of the sorted work list under the grouping's breaks (without the total).
std::vector<MultiOut> multi_break_rows(const std::vector<MultiRow>& sorted, const MultiGrouping& grouping,
                                       bool totals_only, const MultiNames& names);

// The margin percentage: (turnover - cost) / turnover * 100 to 0.01; 0 without turnover.
rt::Decimal margin_percent(const rt::Decimal& turnover, const rt::Decimal& cost);

}  // namespace ovtrade::analysis
