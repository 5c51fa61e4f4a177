/*
 * Turns invoice lines into workbook rows in three steps: MultiTotals::add sums them per distinct
 * key, sort_multi_rows orders the sums on a grouping's levels, and multi_break_rows walks them
 * once, emitting headers, article rows and closing rows. The sort and the walk need the same
 * grouping, because the walk compares a row only with the group now open and unsorted rows would
 * open a group twice. Lines must be added in reading order, as a composite is remembered from one
 * add to the next. Apart from this, the filter is written to text and parsed back through shared
 * prefixes.
 */
#include "ovtrade/analysis/turnover_multi_figures.h"

#include <algorithm>
#include <charconv>
#include <tuple>
#include <utility>

#include "runtime/core/text.h"

namespace ovtrade::analysis {

namespace {

// Writer and reader share these prefixes, so a renamed field changes in both at once. The "=" is
// part of the prefix, which is why a condition such as "ART:Merk>3" matches none of them.
constexpr std::string_view article_form = "REG:Artikel=", article_group_form = "ART:Groep=", brand_form = "ART:Merk=",
                           customer_form = "VKF:Relatie=", customer_group_form = "REL:Groep=",
                           country_form = "REL:Land=", territory_form = "VKF:Rayon=";

template <class N>
bool read_number(std::string_view digits, N& into) {
  // The whole text must be consumed and fit N: "12x" stops early, "40000" overflows a 16-bit field
  // and "-3" parses but is negative, so all three are refused.
  if (digits.empty()) return false;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), into);
  return error == std::errc() && end == digits.data() + digits.size() && into >= 0;
}

bool read_code(std::string_view quoted, std::string& into) {
  if (quoted.size() < 2 || quoted.front() != '\'' || quoted.back() != '\'') return false;
  const std::string_view inner = quoted.substr(1, quoted.size() - 2);
  // There is no escape for a quote inside a code, so a text with an inner quote is refused instead
  // of being cut short.
  if (inner.find('\'') != std::string_view::npos) return false;
  into = std::string(inner);
  return true;
}

}  // namespace

std::string multi_filter_text(const MultiFilter& f) {
  std::string text;
  const auto append = [&text](std::string condition) {
    // The first condition stands alone; later ones are joined with the same " AND " that
    // read_multi_filter splits on.
    text = text.empty() ? std::move(condition) : rt::rtrimmed(text) + " AND " + condition;
  };
  if (!rt::rtrimmed(f.article).empty()) append(std::string(article_form) + "'" + rt::rtrimmed(f.article) + "'");
  if (f.article_group != 0) append(std::string(article_group_form) + std::to_string(f.article_group));
  if (f.brand != 0) append(std::string(brand_form) + std::to_string(f.brand));
  if (f.customer != 0) append(std::string(customer_form) + std::to_string(f.customer));
  if (f.customer_group != 0) append(std::string(customer_group_form) + std::to_string(f.customer_group));
  if (!rt::rtrimmed(f.country).empty()) append(std::string(country_form) + "'" + rt::rtrimmed(f.country) + "'");
  if (!rt::rtrimmed(f.territory).empty())
    append(std::string(territory_form) + "'" + rt::rtrimmed(f.territory) + "'");
  return text;
}

std::optional<MultiFilter> read_multi_filter(std::string_view text) {
  MultiFilter f;
  std::string rest = rt::rtrimmed(text);
  while (!rest.empty()) {
    const std::size_t cut = rest.find(" AND ");
    const std::string part = cut == std::string::npos ? rest : rest.substr(0, cut);
    // 5 is the length of " AND ". From "REG:Artikel='A1' AND ART:Groep=3" the first pass takes the
    // article condition and leaves "ART:Groep=3", the second finds no separator and empties rest,
    // which ends the loop. A field named twice keeps its last value.
    rest = cut == std::string::npos ? std::string() : rest.substr(cut + 5);
    const std::string_view p = part;
    const auto after = [&p](std::string_view form) -> std::optional<std::string_view> {
      if (p.substr(0, form.size()) != form) return std::nullopt;
      return p.substr(form.size());
    };
    bool read = false;
    if (auto v = after(article_form)) read = read_code(*v, f.article);
    else if (auto v = after(article_group_form)) read = read_number(*v, f.article_group);
    else if (auto v = after(brand_form)) read = read_number(*v, f.brand);
    else if (auto v = after(customer_form)) read = read_number(*v, f.customer);
    else if (auto v = after(customer_group_form)) read = read_number(*v, f.customer_group);
    else if (auto v = after(country_form)) read = read_code(*v, f.country);
    else if (auto v = after(territory_form)) read = read_code(*v, f.territory);
    // One unreadable condition rejects the whole text. Skipping it would widen the selection
    // unnoticed, and the half-filled f is dropped with it.
    if (!read) return std::nullopt;
  }
  return f;
}

rt::Decimal base_amount(const rt::Decimal& amount, const rt::Decimal& rate) {
  // A rate of 1 returns the amount as it is, without rounding; otherwise 33.33 at 1.1 gives 36.663
  // and so 36.66.
  if (rate == rt::Decimal(1)) return amount;
  return (amount * rate).round(2);
}

void MultiTotals::add(const MultiLine& line) {
  // A line with neither amount nor cost makes no row, and because it returns here it neither sets
  // nor clears the remembered composite.
  if (line.amount.sign() == 0 && line.cost.sign() == 0) return;
  const rt::Decimal amount = base_amount(line.amount, line.rate);
  // Components share the whole part of their composite's line number: 3.01 and 3.02 both truncate
  // to 3.
  const rt::Decimal whole = line.slip_line.truncate(0);
  std::string article = line.article;
  if (remembered_ && line.invoice == composite_invoice_) {
    if (whole == composite_line_) article = composite_;
    else remembered_ = false;
  }
  // Only the article is replaced. Article group and brand stay those of the component, so one
  // composite can have several keys.
  MultiKey key{.article = article, .article_group = line.article_group, .brand = line.brand,
               .customer = line.customer, .customer_group = line.customer_group, .country = line.country,
               .territory = line.territory};
  Sums& s = rows_[key];
  s.turnover += amount;
  // The cost is added as read; only the amount has been converted with the rate.
  s.cost += line.cost;
  turnover_ += amount;
  cost_ += line.cost;
  if (line.composite) {
    composite_ = line.article;
    composite_invoice_ = line.invoice;
    composite_line_ = whole;
    remembered_ = true;
  }
}

std::vector<MultiRow> MultiTotals::rows() const {
  std::vector<MultiRow> out;
  out.reserve(rows_.size());
  // The map yields the rows in key order, article first, which gives the later stable sort a fixed
  // starting order.
  for (const auto& [key, sums] : rows_) out.push_back({key, sums.turnover, sums.cost});
  return out;
}

std::optional<MultiGrouping> multi_grouping(std::string_view code) {
  using L = MultiLevel;
  static const std::vector<MultiGrouping> all = {
      {"A", {}, "artikel"},
      {"AG", {L::ArticleGroup}, "artikelgroep"},
      {"M", {L::Brand}, "merk"},
      {"K", {L::Customer}, "klant"},
      {"KG", {L::CustomerGroup, L::Customer}, "klantgroep"},
      {"L", {L::Country}, "land"},
      {"LK", {L::Country, L::Customer}, "land / klant"},
      {"LM", {L::Country, L::Brand}, "land / merk"},
      {"LR", {L::Country, L::Territory}, "land / rayon"},
      {"R", {L::Territory}, "rayon"},
      {"RK", {L::Territory, L::Customer}, "rayon / klant"},
      {"RM", {L::Territory, L::Brand}, "rayon / merk"},
      {"RL", {L::Territory, L::Country}, "rayon / land"},
  };
  const std::string wanted = rt::rtrimmed(code);
  // The match is exact and case-sensitive after trailing blanks are cut. No entry has more than
  // two levels, which multi_break_rows relies on.
  for (const MultiGrouping& g : all)
    if (g.code == wanted) return g;
  return std::nullopt;
}

const std::vector<std::pair<std::string, std::string>>& multi_grouping_choices() {
  static const std::vector<std::pair<std::string, std::string>> choices = {
      {"Artikel", "A"},       {"Artikelgroep", "AG"},  {"Merk", "M"},           {"Klant", "K"},
      {"Klantgroep", "KG"},   {"Land", "L"},           {"Land / Klant", "LK"},  {"Land / Merk", "LM"},
      {"Land / Rayon", "LR"}, {"Rayon", "R"},          {"Rayon / Klant", "RK"}, {"Rayon / Merk", "RM"},
      {"Rayon / Land", "RL"}};
  return choices;
}

namespace {

// A level's value of a row, comparable.
using LevelValue = std::tuple<std::int64_t, std::string>;
// Numeric levels fill the first part and text levels the second, so one comparison serves both
// kinds. Customer 9 thus sorts before customer 10. Values are comparable only within the same
// level.
LevelValue level_value(MultiLevel level, const MultiKey& k) {
  switch (level) {
    case MultiLevel::ArticleGroup: return {k.article_group, {}};
    case MultiLevel::Brand: return {k.brand, {}};
    case MultiLevel::Customer: return {k.customer, {}};
    case MultiLevel::CustomerGroup: return {k.customer_group, {}};
    case MultiLevel::Country: return {0, k.country};
    case MultiLevel::Territory: return {0, k.territory};
  }
  return {};
}

}  // namespace

void sort_multi_rows(std::vector<MultiRow>& rows, const MultiGrouping& grouping) {
  std::stable_sort(rows.begin(), rows.end(), [&grouping](const MultiRow& x, const MultiRow& y) {
    // The first level that differs decides, outer before inner. Rows equal on the levels and the
    // article stay in their incoming order and end up adjacent, so the break walk can merge them.
    for (MultiLevel level : grouping.levels) {
      const LevelValue a = level_value(level, x.key), b = level_value(level, y.key);
      if (a != b) return a < b;
    }
    return x.key.article < y.key.article;
  });
}

std::string multi_group_code(MultiLevel level, const MultiKey& k) {
  switch (level) {
    case MultiLevel::ArticleGroup: return k.article_group == 0 ? std::string() : std::to_string(k.article_group);
    case MultiLevel::Brand: return k.brand == 0 ? std::string() : std::to_string(k.brand);
    case MultiLevel::Customer: return std::to_string(k.customer);
    case MultiLevel::CustomerGroup: return std::to_string(k.customer_group);
    case MultiLevel::Country: return k.country;
    case MultiLevel::Territory: return k.territory;
  }
  return {};
}

std::string multi_group_fallback(MultiLevel level) {
  switch (level) {
    case MultiLevel::ArticleGroup: return "Omzet zonder artikelcode";
    case MultiLevel::Brand: return "Omzet zonder merk";
    case MultiLevel::Territory: return "Omzet zonder rayon/verkoper";
    default: return {};
  }
}

std::vector<MultiOut> multi_break_rows(const std::vector<MultiRow>& sorted, const MultiGrouping& grouping,
                                       bool totals_only, const MultiNames& names) {
  std::vector<MultiOut> out;
  if (sorted.empty()) return out;
  const std::size_t n = grouping.levels.size();
  struct Level {
    MultiLevel level;
    bool totals_only = false;
    LevelValue value;
    std::string code, name;
    rt::Decimal turnover, cost;
  };
  std::vector<Level> levels;
  for (std::size_t i = 0; i < n; ++i) {
    // Of two levels the outer one is always detailed.
    const bool outer_of_two = n == 2 && i == 0;
    // With totals_only, "LK" still gives a header and subtotal per country around one totals row
    // per customer, whereas "M" gives only the totals rows.
    levels.push_back({.level = grouping.levels[i], .totals_only = !outer_of_two && totals_only});
  }
  std::string article;
  rt::Decimal article_turnover, article_cost;
  const auto restart_article = [&](const MultiRow& r) {
    article = r.key.article;
    article_turnover = article_cost = rt::Decimal();
  };
  const auto flush_article = [&] {
    if (totals_only) return;
    std::string description = names.article ? names.article(article) : std::string();
    if (description.empty()) description = "Omzet zonder artikelcode";
    out.push_back({MultiRowKind::Article, article, description, article_turnover, article_cost});
  };
  // Opening a group also zeroes its sums. A totals-only level emits nothing here but keeps its
  // code and name for the row that close writes.
  const auto header = [&](Level& l, const MultiRow& r) {
    l.value = level_value(l.level, r.key);
    l.code = multi_group_code(l.level, r.key);
    l.name = names.group ? names.group(l.level, r.key) : std::string();
    if (l.name.empty()) l.name = multi_group_fallback(l.level);
    l.turnover = l.cost = rt::Decimal();
    if (!l.totals_only) out.push_back({MultiRowKind::Header, l.code, l.name, {}, {}});
  };
  const auto close = [&](const Level& l) {
    if (l.totals_only) out.push_back({MultiRowKind::TotalsOnly, l.code, l.name, l.turnover, l.cost});
    else if (l.level == MultiLevel::CustomerGroup)
      out.push_back({MultiRowKind::GroupSubtotal, {}, "Subtotaal", l.turnover, {}});
    else out.push_back({MultiRowKind::Subtotal, {}, "Subtotaal", l.turnover, l.cost});
  };

  restart_article(sorted.front());
  // The first row opens the groups before the loop, so the loop's first pass finds no break and
  // emits nothing.
  for (Level& l : levels) header(l, sorted.front());
  for (const MultiRow& r : sorted) {
    // The outer level is tested first because a new outer group ends the inner one even if its
    // value is unchanged: customer 5 in BE followed by customer 5 in NL are two groups. Closing
    // runs from article to outer level, opening from outer to inner.
    if (n >= 1 && level_value(levels[0].level, r.key) != levels[0].value) {
      flush_article();
      if (n == 2) close(levels[1]);
      close(levels[0]);
      header(levels[0], r);
      if (n == 2) header(levels[1], r);
      restart_article(r);
    } else if (n == 2 && level_value(levels[1].level, r.key) != levels[1].value) {
      flush_article();
      close(levels[1]);
      header(levels[1], r);
      restart_article(r);
    } else if (r.key.article != article) {
      // Rows that differ only in a dimension outside the grouping do not come here: under "A",
      // article X sold to customers 5 and 9 makes one article row.
      flush_article();
      restart_article(r);
    }
    // Added after the break handling, so the row counts towards the groups just opened. Both
    // levels take it directly; the outer sum does not depend on the inner one.
    article_turnover += r.turnover;
    article_cost += r.cost;
    for (Level& l : levels) {
      l.turnover += r.turnover;
      l.cost += r.cost;
    }
  }
  // No later row triggers the last break, so what is still open is closed here, innermost first.
  flush_article();
  if (n == 2) close(levels[1]);
  if (n >= 1) close(levels[0]);
  return out;
}

rt::Decimal margin_percent(const rt::Decimal& turnover, const rt::Decimal& cost) {
  // Guards the division. Otherwise turnover 200 with cost 150 gives 25.00.
  if (turnover.sign() == 0) return rt::Decimal(0).round(2);
  return ((turnover - cost) / turnover * rt::Decimal(100)).round(2);
}

}  // namespace ovtrade::analysis
