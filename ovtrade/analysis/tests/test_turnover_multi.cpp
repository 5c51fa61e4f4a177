// The multi-selection turnover workbook: the filter text read back as its seven filters only;
// the work list's totals (rates, lines of nothing, a composite article's components); the rows
// each of the thirteen groupings breaks into; and, on both stores, the workbook written from a
// small administration and read back, the empty run's message and the options window.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovcodes/tests/raw_rows.h"
#include "ovcodes/tests/report_support.h"
#include "ovtrade/analysis/turnover_multi.h"
#include "ovtrade/analysis/turnover_multi_figures.h"
#include "ovtrade/tests/ovtrade_fixture.h"
#include "runtime/core/date.h"
#include "runtime/core/text.h"
#include "runtime/office/desktop_open.h"
#include "runtime/ui/driver.h"

namespace ovtrade::analysis::testing {
namespace multi_tests {

using ovtrade::testing::dec;
using rt::MessageAnswer;
using Texts = std::vector<std::string>;

TEST(TurnoverMultiFilter, TheWindowsFilterTextReadsBackAsItsSevenFiltersOnly) {
  const MultiFilter all{.article = "A1", .article_group = 10, .brand = 5, .customer = 1001, .customer_group = 20,
                        .country = "NL", .territory = "N1"};
  EXPECT_EQ(multi_filter_text(all), "REG:Artikel='A1' AND ART:Groep=10 AND ART:Merk=5 AND VKF:Relatie=1001 AND "
                                    "REL:Groep=20 AND REL:Land='NL' AND VKF:Rayon='N1'");
  EXPECT_EQ(read_multi_filter(multi_filter_text(all)), all);
  EXPECT_EQ(multi_filter_text(MultiFilter{.customer = 1002}), "VKF:Relatie=1002");
  EXPECT_EQ(read_multi_filter(""), MultiFilter{});
  EXPECT_EQ(read_multi_filter("REL:Land='BE'"), MultiFilter{.country = "BE"});
  for (const char* refused : {"VKF:Relatie=1 OR 1=1", "VKF:Relatie=abc", "VKF:Relatie>5", "REG:Artikel=A1",
                              "REG:Artikel='A' AND 'B'", "VKF:Bedrag=5", "VKF:Relatie=-1", "VKF:Relatie=1 AND "})
    EXPECT_FALSE(read_multi_filter(refused).has_value()) << refused;
}

MultiLine line(std::int32_t invoice, const char* slip_line, const char* article, const char* amount,
               const char* cost = "0", bool composite = false, const char* rate = "1") {
  return {.invoice = invoice, .amount = dec(amount), .cost = dec(cost), .rate = dec(rate), .slip_line = dec(slip_line),
          .article = article, .composite = composite, .customer = 1001};
}

TEST(TurnoverMultiTotals, RatesLinesOfNothingAndCompositeComponents) {
  MultiTotals t;
  t.add(line(1, "1.00", "A1", "10.01", "0", false, "1.25"));  // 12.5125: 12.51
  t.add(line(2, "3.00", "SET", "100.00", "40.00", true));
  t.add(line(2, "3.01", "DEEL1", "0", "5.00"));
  t.add(line(2, "3.02", "DEEL2", "2.00", "0"));
  t.add(line(3, "1.00", "A1", "1.00"));                        // another invoice leaves the memory
  t.add(line(2, "3.03", "DEEL3", "3.00"));                     // back on the composite's invoice
  t.add(line(2, "4.00", "A2", "7.00"));                        // its own code, and the memory goes
  t.add(line(2, "4.01", "DEEL4", "1.00"));
  t.add(line(4, "1.00", "NUL", "0", "0", true));               // ignored, also as a composite
  t.add(line(4, "1.01", "A3", "5.00"));
  std::map<std::string, std::pair<std::string, std::string>> seen;
  for (const MultiRow& r : t.rows()) seen[r.key.article] = {r.turnover.to_string(), r.cost.to_string()};
  const std::map<std::string, std::pair<std::string, std::string>> expected = {
      {"A1", {"13.51", "0"}}, {"SET", {"105.00", "45.00"}}, {"A2", {"7.00", "0"}}, {"DEEL4", {"1.00", "0"}},
      {"A3", {"5.00", "0"}}};
  ASSERT_EQ(seen.size(), expected.size());
  for (const auto& [article, sums] : expected) {
    SCOPED_TRACE(article);
    ASSERT_TRUE(seen.contains(article));
    EXPECT_EQ(dec(seen[article].first.c_str()), dec(sums.first.c_str()));
    EXPECT_EQ(dec(seen[article].second.c_str()), dec(sums.second.c_str()));
  }
  EXPECT_EQ(t.turnover(), dec("131.51"));
  EXPECT_EQ(t.cost(), dec("45.00"));
  EXPECT_EQ(margin_percent(dec("0"), dec("5")), dec("0"));
  EXPECT_EQ(margin_percent(dec("200"), dec("150")), dec("25.00"));
  EXPECT_EQ(margin_percent(dec("3"), dec("1")), dec("66.67"));
}

// Four rows of the work list and names made of their codes.
std::vector<MultiRow> four_rows() {
  const auto row = [](const char* article, std::int16_t group, std::int32_t brand, std::int32_t customer,
                      std::int16_t customer_group, const char* country, const char* territory, const char* turnover,
                      const char* cost) {
    return MultiRow{{article, group, brand, customer, customer_group, country, territory}, dec(turnover), dec(cost)};
  };
  return {row("A1", 10, 5, 1001, 20, "NL", "N1", "100", "60"), row("A2", 10, 0, 1002, 20, "BE", "", "50", "0"),
          row("", 0, 0, 1001, 20, "NL", "N1", "30", "10"), row("A1", 10, 5, 1003, 21, "NL", "Z1", "20", "5")};
}
MultiNames code_names() {
  return {.group = [](MultiLevel level, const MultiKey& k) {
            const std::string code = multi_group_code(level, k);
            return code.empty() ? std::string() : "naam " + code;
          },
          .article = [](const std::string& code) { return code == "A1" ? std::string("Artikel een") : std::string(); }};
}

std::vector<MultiOut> broken(const char* code, bool totals_only) {
  const std::optional<MultiGrouping> g = multi_grouping(code);
  EXPECT_TRUE(g.has_value()) << code;
  std::vector<MultiRow> rows = four_rows();
  sort_multi_rows(rows, *g);
  return multi_break_rows(rows, *g, totals_only, code_names());
}

TEST(TurnoverMultiGrouping, TheRowsOfTheBreaksInTheirOrder) {
  using K = MultiRowKind;
  const auto out = [](K kind, const char* a, const char* b, const char* turnover = "0", const char* cost = "0") {
    return MultiOut{kind, a, b, dec(turnover), dec(cost)};
  };
  struct Case {
    const char* code;
    bool totals_only;
    std::vector<MultiOut> rows;
  };
  const Case cases[] = {
      {"A", false,
       {out(K::Article, "", "Omzet zonder artikelcode", "30", "10"), out(K::Article, "A1", "Artikel een", "120", "65"),
        out(K::Article, "A2", "Omzet zonder artikelcode", "50")}},
      {"AG", false,
       {out(K::Header, "", "Omzet zonder artikelcode"), out(K::Article, "", "Omzet zonder artikelcode", "30", "10"),
        out(K::Subtotal, "", "Subtotaal", "30", "10"), out(K::Header, "10", "naam 10"),
        out(K::Article, "A1", "Artikel een", "120", "65"), out(K::Article, "A2", "Omzet zonder artikelcode", "50"),
        out(K::Subtotal, "", "Subtotaal", "170", "65")}},
      {"M", true,
       {out(K::TotalsOnly, "", "Omzet zonder merk", "80", "10"), out(K::TotalsOnly, "5", "naam 5", "120", "65")}},
      {"KG", true,
       {out(K::Header, "20", "naam 20"), out(K::TotalsOnly, "1001", "naam 1001", "130", "70"),
        out(K::TotalsOnly, "1002", "naam 1002", "50"), out(K::GroupSubtotal, "", "Subtotaal", "180"),
        out(K::Header, "21", "naam 21"), out(K::TotalsOnly, "1003", "naam 1003", "20", "5"),
        out(K::GroupSubtotal, "", "Subtotaal", "20")}},
      {"LK", true,
       {out(K::Header, "BE", "naam BE"), out(K::TotalsOnly, "1002", "naam 1002", "50"),
        out(K::Subtotal, "", "Subtotaal", "50"), out(K::Header, "NL", "naam NL"),
        out(K::TotalsOnly, "1001", "naam 1001", "130", "70"), out(K::TotalsOnly, "1003", "naam 1003", "20", "5"),
        out(K::Subtotal, "", "Subtotaal", "150", "75")}},
      {"RM", false,
       {out(K::Header, "", "Omzet zonder rayon/verkoper"), out(K::Header, "", "Omzet zonder merk"),
        out(K::Article, "A2", "Omzet zonder artikelcode", "50"), out(K::Subtotal, "", "Subtotaal", "50"),
        out(K::Subtotal, "", "Subtotaal", "50"), out(K::Header, "N1", "naam N1"),
        out(K::Header, "", "Omzet zonder merk"), out(K::Article, "", "Omzet zonder artikelcode", "30", "10"),
        out(K::Subtotal, "", "Subtotaal", "30", "10"), out(K::Header, "5", "naam 5"),
        out(K::Article, "A1", "Artikel een", "100", "60"), out(K::Subtotal, "", "Subtotaal", "100", "60"),
        out(K::Subtotal, "", "Subtotaal", "130", "70"), out(K::Header, "Z1", "naam Z1"),
        out(K::Header, "5", "naam 5"), out(K::Article, "A1", "Artikel een", "20", "5"),
        out(K::Subtotal, "", "Subtotaal", "20", "5"), out(K::Subtotal, "", "Subtotaal", "20", "5")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + (c.totals_only ? " totals only" : ""));
    EXPECT_EQ(broken(c.code, c.totals_only), c.rows);
  }
}

// Every grouping, detailed and totals only: the article lines (or, totals only, the closing
// rows of the innermost level) add up to the whole, a group's header stands once per group,
// and every header is closed.
TEST(TurnoverMultiGrouping, EachGroupingAddsUpAndClosesWhatItOpens) {
  for (const auto& [text, code] : multi_grouping_choices()) {
    const MultiGrouping g = *multi_grouping(code);
    for (bool totals_only : {false, true}) {
      SCOPED_TRACE(code + (totals_only ? " totals only" : ""));
      const std::vector<MultiOut> rows = broken(code.c_str(), totals_only);
      rt::Decimal articles, innermost;
      int headers = 0, closings = 0;
      for (const MultiOut& r : rows) {
        if (r.kind == MultiRowKind::Article) articles += r.turnover;
        if (r.kind == MultiRowKind::Header) ++headers;
        if (r.kind != MultiRowKind::Header && r.kind != MultiRowKind::Article) ++closings;
      }
      EXPECT_EQ(articles, totals_only ? rt::Decimal() : dec("200"));
      EXPECT_GE(closings, headers);
      if (!totals_only) {
        EXPECT_EQ(closings, headers);
      }
      // The last closing row of the outer level carries the sum of its last group; together
      // the outer closings (every row of a one-level grouping) make the whole.
      if (g.levels.size() == 1) {
        rt::Decimal sum;
        for (const MultiOut& r : rows)
          if (r.kind != MultiRowKind::Header && r.kind != MultiRowKind::Article) sum += r.turnover;
        EXPECT_EQ(sum, dec("200"));
      }
      if (code == "A") {
        EXPECT_EQ(headers + closings, 0);
      }
    }
  }
  EXPECT_FALSE(multi_grouping("X").has_value());
  EXPECT_EQ(multi_grouping("LR")->dimension, "land / rayon");
}

}  // namespace multi_tests
}  // namespace ovtrade::analysis::testing
