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
#include <tuple>
#include <utility>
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

// Checks the turnover workbook from its smallest parts up to the finished sheet. The filter text,
// the adding up of lines in MultiTotals and the breaking of sorted rows into groups are tested as
// plain functions on values made here, without a store. The TurnoverMultiRun tests then fill a
// small administration, run the process or its options window on either store, and read back the
// workbook that a substitute document opener caught. They share the dictionary's global records
// and the process-wide opener, so the fixture sets these up before a run and puts the opener back
// afterwards.
TEST(TurnoverMultiFilter, TheWindowsFilterTextReadsBackAsItsSevenFiltersOnly) {
  // All seven are set at once to pin the order of the text and its quoting: codes such as 'NL'
  // stand in quotes, numbers such as 10 stand bare.
  const MultiFilter all{.article = "A1", .article_group = 10, .brand = 5, .customer = 1001, .customer_group = 20,
                        .country = "NL", .territory = "N1"};
  EXPECT_EQ(multi_filter_text(all), "REG:Artikel='A1' AND ART:Groep=10 AND ART:Merk=5 AND VKF:Relatie=1001 AND "
                                    "REL:Groep=20 AND REL:Land='NL' AND VKF:Rayon='N1'");
  EXPECT_EQ(read_multi_filter(multi_filter_text(all)), all);
  EXPECT_EQ(multi_filter_text(MultiFilter{.customer = 1002}), "VKF:Relatie=1002");
  // An empty text is a valid filter that narrows nothing; it must not be confused with the refused
  // texts below, which give no filter at all.
  EXPECT_EQ(read_multi_filter(""), MultiFilter{});
  EXPECT_EQ(read_multi_filter("REL:Land='BE'"), MultiFilter{.country = "BE"});
  // One refusal for each way to stray: a further condition, letters for a number, another
  // operator, a code without quotes, a loose second value, an unknown field, a negative number and
  // a dangling AND. A text is taken whole or not at all: "VKF:Relatie=1 AND " does not pass as
  // customer 1.
  for (const char* refused : {"VKF:Relatie=1 OR 1=1", "VKF:Relatie=abc", "VKF:Relatie>5", "REG:Artikel=A1",
                              "REG:Artikel='A' AND 'B'", "VKF:Bedrag=5", "VKF:Relatie=-1", "VKF:Relatie=1 AND "})
    EXPECT_FALSE(read_multi_filter(refused).has_value()) << refused;
}

// Customer 1001 is the same on every line, and group, brand, country and territory keep their
// defaults, so in the totals test the lines fall into separate rows by article alone.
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
  // Keyed by article, so the order in which rows() returns its rows plays no part in the
  // comparison.
  std::map<std::string, std::pair<std::string, std::string>> seen;
  for (const MultiRow& r : t.rows()) seen[r.key.article] = {r.turnover.to_string(), r.cost.to_string()};
  const std::map<std::string, std::pair<std::string, std::string>> expected = {
      {"A1", {"13.51", "0"}}, {"SET", {"105.00", "45.00"}}, {"A2", {"7.00", "0"}}, {"DEEL4", {"1.00", "0"}},
      {"A3", {"5.00", "0"}}};
  // The equal count is what catches a row too many, such as one for DEEL1 or NUL; the loop below
  // looks only for the expected articles.
  ASSERT_EQ(seen.size(), expected.size());
  for (const auto& [article, sums] : expected) {
    SCOPED_TRACE(article);
    ASSERT_TRUE(seen.contains(article));
    // Both sides go back through dec(), so 105 and 105.00 compare by value and not by how they are
    // written.
    EXPECT_EQ(dec(seen[article].first.c_str()), dec(sums.first.c_str()));
    EXPECT_EQ(dec(seen[article].second.c_str()), dec(sums.second.c_str()));
  }
  // The grand total matches the rows: 13.51 + 105 + 7 + 1 + 5 = 131.51. A1's share is 12.51 after
  // the rate, plus 1.00 from invoice 3.
  EXPECT_EQ(t.turnover(), dec("131.51"));
  EXPECT_EQ(t.cost(), dec("45.00"));
  // No turnover gives 0 percent instead of a division by zero. Otherwise the margin is taken over
  // the turnover: (200 - 150) / 200 is 25, and (3 - 1) / 3 is rounded to 66.67.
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
  // Together 200 in turnover and 75 in cost, the sums the grouping tests count on. A1 is sold to
  // two customers, so it must merge to 120 and 65 when grouped by article; the empty article,
  // brand 0 and the empty territory bring out the "Omzet zonder ..." texts.
  return {row("A1", 10, 5, 1001, 20, "NL", "N1", "100", "60"), row("A2", 10, 0, 1002, 20, "BE", "", "50", "0"),
          row("", 0, 0, 1001, 20, "NL", "N1", "30", "10"), row("A1", 10, 5, 1003, 21, "NL", "Z1", "20", "5")};
}
// An empty code gets an empty name, which leaves the choice of text to the break itself. Among
// articles just A1 has a name, so A2 appears with its code beside "Omzet zonder artikelcode".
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
  // Sorted by the same grouping that breaks them, so that the rows of one group stand together; in
  // four_rows() the NL rows, for one, have a BE row between them.
  sort_multi_rows(rows, *g);
  return multi_break_rows(rows, *g, totals_only, code_names());
}

TEST(TurnoverMultiGrouping, TheRowsOfTheBreaksInTheirOrder) {
  using K = MultiRowKind;
  // Amounts default to zero, which is what a header row is expected to carry.
  const auto out = [](K kind, const char* a, const char* b, const char* turnover = "0", const char* cost = "0") {
    return MultiOut{kind, a, b, dec(turnover), dec(cost)};
  };
  struct Case {
    const char* code;
    bool totals_only;
    std::vector<MultiOut> rows;
  };
  // Groups without a code come first. In "AG" the group 10 subtotal is 120 + 50 = 170. Under "KG"
  // the customers 130 and 50 close with a GroupSubtotal of 180 that carries no cost, although 70
  // stands above it, while the Subtotal of "LK" carries both, 150 and 75. In "RM" each group has
  // two headers and two subtotals, the brand's closed before the territory's, hence 50 twice in
  // the first one.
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
  // Goes through the choices the program itself offers, so a grouping added there is tested here
  // without a change.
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
        // Whatever is neither a header nor an article line closes something: a subtotal, a group
        // subtotal or a totals-only row.
        if (r.kind != MultiRowKind::Header && r.kind != MultiRowKind::Article) ++closings;
      }
      // Totals only must not leave a single article line, so the sum there is zero instead of 200.
      EXPECT_EQ(articles, totals_only ? rt::Decimal() : dec("200"));
      // Totals only yields rows of the innermost level without a header of their own, so there may
      // be more closings than headers. In "KG" these are five against two. With details each
      // header has exactly one closing row.
      EXPECT_GE(closings, headers);
      if (!totals_only) {
        EXPECT_EQ(closings, headers);
      }
      // The last closing row of the outer level carries the sum of its last group; together
      // the outer closings (every row of a one-level grouping) make the whole.
      if (g.levels.size() == 1) {
        // One level means that the closings do not overlap, so they can simply be added. With two
        // levels the inner and outer subtotals would count the same turnover twice.
        rt::Decimal sum;
        for (const MultiOut& r : rows)
          if (r.kind != MultiRowKind::Header && r.kind != MultiRowKind::Article) sum += r.turnover;
        EXPECT_EQ(sum, dec("200"));
      }
      // Grouping by article alone opens nothing and closes nothing; its article lines are the
      // whole result.
      if (code == "A") {
        EXPECT_EQ(headers + closings, 0);
      }
    }
  }
  EXPECT_FALSE(multi_grouping("X").has_value());
  EXPECT_EQ(multi_grouping("LR")->dimension, "land / rayon");
}

// Articles A1 (group 10, brand 5), the composite SET (group 10) with its component DEEL, A2 of
// no group; customers 1001 (NL, group 20) and 1002 (BE, group 21); invoices of 2026: one in
// another currency at 1,25, one with a composite line 3.00 and its components, a line of
// nothing and a line without article; one of 2025 outside the period.
// A sheet's rows as the tests compare them: a cell left empty (a zero amount) and one the sheet
// does not hold read alike.
std::vector<Texts> cells(const rt::office::testing::XlsxSheet& sheet, int rows, int columns) {
  return ovcodes::testing::sheet_cells(sheet, rows, columns, "");
}

// Holds what a workbook run needs around it: the session's currency and booking date, the rows of
// world(), and an opener that keeps the finished files for the test instead of showing them.
class TurnoverMultiRun : public ovtrade::testing::OnEitherStore {
protected:
  void SetUp() override {
    OnEitherStore::SetUp();
    // A test the base class skips gets no opener and no rows, so nothing here may be touched after
    // that.
    if (IsSkipped()) return;
    GLO::ADMINMUNT = "E";
    GLO::BOEKINGSDATUM = rt::make_date(2026, 6, 30);
    // Replaced before any run starts, so the workbook ends up in documents_. The old opener is
    // kept for TearDown, since the setting outlives the test.
    previous_opener_ = rt::office::set_document_opener(documents_);
    world();
  }
  void TearDown() override {
    // Empty when SetUp stopped early, and then there is nothing to put back.
    if (previous_opener_) rt::office::set_document_opener(previous_opener_);
    GLO::ADMINMUNT = "";
    OnEitherStore::TearDown();
  }
  void world() {
    // Kind "A" marks a group of articles and "D" one of customers. The options window test depends
    // on this: it enters article group 10 as a customer group and sees it cleared.
    for (auto [number, kind, name] : {std::tuple{10, "A", "Voer"}, std::tuple{20, "D", "Boeren"},
                                      std::tuple{21, "D", "Handel"}})
      ovcodes::testing::raw_insert(Access::GROEP, [&] {
        GRP.NUMMER = static_cast<std::int16_t>(number);
        GRP.SOORT = kind;
        GRP.NAAM = name;
      });
    ovcodes::testing::raw_insert(Access::MERK, [] {
      MRK.NUMMER = 5;
      MRK.NAAM = "Merk vijf";
    });
    for (auto [code, name] : {std::pair{"NL", "Nederland"}, std::pair{"BE", "België"}})
      ovcodes::testing::raw_insert(Access::LAND, [&] {
        LND.CODE = code;
        LND.NAAM = name;
      });
    struct Article {
      const char* code;
      const char* name;
      std::int16_t group;
      std::int32_t brand;
      bool composite;
    };
    // SET is the only composite; DEEL is an ordinary article that is sold as a part of it in
    // invoice 1. A2 has neither group nor brand.
    for (const Article& a : {Article{"A1", "Korrel", 10, 5, false}, Article{"SET", "Pakket", 10, 0, true},
                             Article{"DEEL", "Onderdeel", 10, 0, false}, Article{"A2", "Brok", 0, 0, false}})
      ovcodes::testing::raw_insert(Access::ARTIKEL, [&] {
        ART.CODE = a.code;
        ART.OMSCHRIJVING = a.name;
        ART.GROEP = a.group;
        ART.MERK = a.brand;
        ART.SAMENGESTELDPRODUCT = a.composite ? 1 : 0;
      });
    for (auto [number, country, group] : {std::tuple{1001, "NL", 20}, std::tuple{1002, "BE", 21}})
      ovcodes::testing::raw_insert(Access::RELATIE, [&] {
        REL.NUMMER = number;
        REL.SOORT = "D";
        REL.NAAM = "Klant " + std::to_string(number);
        REL.LAND = country;
        REL.GROEP = static_cast<std::int16_t>(group);
      });
    invoice(1, 1001, rt::make_date(2026, 2, 1), "1");
    line(1, "1.00", "A1", "100.00", "60.00");
    // SET and its component on 3.01 have to come out as one row: turnover 200 + 0 and cost 80 + 10
    // = 90.
    line(1, "3.00", "SET", "200.00", "80.00");
    line(1, "3.01", "DEEL", "0", "10.00");
    line(1, "4.00", "A2", "40.00", "0");
    line(1, "5.00", "A1", "0", "0");
    line(1, "6.00", "", "5.00", "0");
    invoice(2, 1002, rt::make_date(2026, 3, 1), "1.25");
    // At rate 1.25 the 10.01 becomes 12.51 in the sheet, while the cost of 4.00 is expected there
    // as it stands, without the rate.
    line(2, "1.00", "A1", "10.01", "4.00");
    // Dated one day before the period starts. Its 999.00 would show at once in any total that let
    // it through.
    invoice(3, 1001, rt::make_date(2025, 12, 31), "1");
    line(3, "1.00", "A1", "999.00", "0");
  }
  void invoice(std::int32_t id, std::int32_t customer, rt::DateNum day, const char* rate) {
    ovcodes::testing::raw_insert(Access::VERKOOPFACTUUR, [&] {
      VKF.ID = id;
      // Differs from the ID on purpose of the check: the lines refer to the invoice by ID, so 701
      // and 1 cannot be mixed up unnoticed.
      VKF.NUMMER = 700 + id;
      VKF.RELATIE = customer;
      VKF.DATUM = day;
      VKF.KOERS = dec(rate);
    });
  }
  void line(std::int32_t invoice, const char* number, const char* article, const char* amount, const char* cost) {
    ovcodes::testing::raw_insert(Access::REGEL, [&] {
      // Order and invoice get the same number, and so do the order line and the packing slip line,
      // so each line here belongs to one delivery that is invoiced in full.
      REG.VERKOOPORDER = invoice;
      REG.VERKOOPORDERREGEL = dec(number);
      REG.VERKOOPFACTUUR = invoice;
      REG.VERKOOPPAKBONREGEL = dec(number);
      REG.ARTIKEL = article;
      REG.BEDRAG = dec(amount);
      REG.MAGAZIJNPRIJS = dec(cost);
    });
  }

  // The run's workbook, the "Klaar" message answered; none where the run made none.
  std::optional<rt::office::testing::XlsxSheet> run(const char* told, const std::string& filter, const char* grouping,
                                                    int totals, int margin, rt::DateNum from = rt::make_date(2026, 1, 1),
                                                    rt::DateNum to = rt::make_date(2026, 12, 31)) {
    // The run goes on beside the test and halts at its message, so the arguments are captured by
    // value and not by reference.
    auto r = driver_->start("ProcessOmzetMulti", [=] {
      ProcessOmzetMulti(from, to, filter, grouping, static_cast<std::uint8_t>(totals), static_cast<std::uint8_t>(margin));
      return 0;
    });
    // The message comes once the progress window has done.
    rt::ui::testing::Screen box = driver_->wait_for(told);
    message = box.message().title + ": " + box.message().text;
    // The process waits for this answer; result() called earlier would wait for a run that cannot
    // end.
    box.answer(MessageAnswer::Ok);
    r.result();
    const auto opened = documents_->opened();
    // Emptied after each run, so a test that runs several times never takes the workbook of an
    // earlier run for that of an empty one.
    documents_->clear();
    if (opened.empty()) return std::nullopt;
    return rt::office::testing::read_xlsx(opened.back()).at(0);
  }

  // Title and text of the last run's message, kept here because run() returns the sheet.
  std::string message;
  std::shared_ptr<ovcodes::testing::KeptFiles> documents_ = std::make_shared<ovcodes::testing::KeptFiles>();
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
};

TEST_P(TurnoverMultiRun, PerCustomerWithMarginTheSheetHoldsHeadingGroupsAndTotal) {
  const auto sheet = run("Klaar", "", "K", 0, 1);
  ASSERT_TRUE(sheet.has_value());
  EXPECT_EQ(message, "Klaar: Uw overzicht staat in Excel");
  // Fourteen rows: two of heading, nine for the two customers, the total and two closing remarks.
  // A zero cost is an empty cell, yet its margin still counts in full, as A2 shows with 40 and 100
  // percent.
  const auto rows = cells(*sheet, 14, 6);
  const std::vector<Texts> expected = {
      {"Tijdvak:", "01/01/2026 t/m 31-12-2026", "E", "", "", ""},
      {"Omzet:", "in E per klant", "", "Kostprijs", "Marge", "in %"},
      {"1001", "Klant 1001", "", "", "", ""},
      {"", "Omzet zonder artikelcode", "5", "", "5", "100"},
      {"A1", "Korrel", "100", "60", "40", "40"},
      {"A2", "Brok", "40", "", "40", "100"},
      {"SET", "Pakket", "200", "90", "110", "55"},
      {"", "Subtotaal", "345", "150", "195", "56.52"},
      {"1002", "Klant 1002", "", "", "", ""},
      {"A1", "Korrel", "12.51", "4", "8.51", "68.03"},
      {"", "Subtotaal", "12.51", "4", "8.51", "68.03"},
      {"", "Totaal", "357.51", "154", "203.51", "56.92"},
      {"Omzet in E exclusief btw, order-/factuurkorting en auto.verzendkosten.", "", "", "", "", ""},
      {"Marge is bruto op basis van v.v.p.", "", "", "", "", ""},
  };
  // Customer 1001 adds up to 5 + 100 + 40 + 200 = 345 with cost 60 + 90 = 150, so the margin is
  // 195, or 56.52 percent. The percentage of the total is worked out anew from 203.51 over 357.51
  // and is not a sum or average of the groups.
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(rows[i], expected[i]) << "row " << i + 1;
  // The amounts are numbers in the thousands format; codes are text; the look of the rows.
  EXPECT_EQ(sheet->cell("C5")->type, "n");
  EXPECT_EQ(sheet->cell("C5")->number_format, "#,##0.00");
  EXPECT_EQ(sheet->cell("A5")->type, "s");
  EXPECT_TRUE(sheet->cell("A3")->bold);
  // The sheet stores colours with the alpha byte in front, hence the leading FF for an opaque
  // colour.
  EXPECT_EQ(sheet->cell("A3")->fill, "FF" + std::string("FF9900"));
  EXPECT_TRUE(sheet->cell("B8")->bold);
  EXPECT_EQ(sheet->cell("B8")->align, "right");
  EXPECT_EQ(sheet->cell("D5")->font_colour, "FF808080");
  EXPECT_EQ(sheet->cell("A1")->fill, "FF000080");
}

TEST_P(TurnoverMultiRun, FiltersNarrowTheLinesAndAnEmptySelectionIsTold) {
  // Customer group 21 and country BE: only 1002's line, totals only per customer.
  auto sheet = run("Klaar", multi_filter_text({.customer_group = 21, .country = "BE"}), "K", 1, 0);
  ASSERT_TRUE(sheet.has_value());
  auto rows = cells(*sheet, 5, 4);
  // Index 2 is the first row below the two heading rows. With totals only, the customer's header,
  // article and subtotal shrink to this one row.
  EXPECT_EQ(rows[2], (Texts{"1002", "Klant 1002", "12.51", ""}));
  EXPECT_EQ(rows[3], (Texts{"", "Totaal", "12.51", ""}));
  // Article group 10 grouped by article group: A2 and the line without article are left out.
  sheet = run("Klaar", multi_filter_text({.article_group = 10}), "AG", 0, 0);
  ASSERT_TRUE(sheet.has_value());
  rows = cells(*sheet, 7, 3);
  EXPECT_EQ(rows[2], (Texts{"10", "Voer", ""}));
  // A1 is summed over both customers, 100 + 12.51, because the grouping does not split by
  // customer. SET stays with its 200, and the total of 312.51 equals the one group's subtotal.
  EXPECT_EQ(rows[3], (Texts{"A1", "Korrel", "112.51"}));
  EXPECT_EQ(rows[4], (Texts{"SET", "Pakket", "200"}));
  EXPECT_EQ(rows[5], (Texts{"", "Subtotaal", "312.51"}));
  EXPECT_EQ(rows[6], (Texts{"", "Totaal", "312.51"}));
  // Two roads to an empty selection: a customer without invoices, and a start in 2027, which lies
  // after the default end of 2026. Both must give the message and no workbook.
  for (const auto& [filter, from] :
       {std::pair{multi_filter_text({.customer = 1009}), rt::make_date(2026, 1, 1)},
        std::pair{std::string(), rt::make_date(2027, 1, 1)}}) {
    EXPECT_FALSE(run("Pas uw selectie aan", filter, "A", 0, 0, from).has_value());
    EXPECT_EQ(message, "Pas uw selectie aan: Er is geen omzet behaald die voldoet aan uw selectie.");
  }
  // A filter text of anything else runs nothing.
  EXPECT_FALSE(run("Fout", "VKF:Relatie=1001 OR 1=1", "A", 0, 0).has_value());
  EXPECT_EQ(message, "Fout: Het filter van het overzicht kan niet worden gelezen.");
}

TEST_P(TurnoverMultiRun, TheOptionsWindowBuildsTheFilterAndClosesAfterTheRunWhenAsked) {
  auto r = driver_->start("PresetOmzetMulti", [] {
    PresetOmzetMulti();
    return 0;
  });
  rt::ui::testing::Screen w = r.screen();
  EXPECT_EQ(w.caption(), "Multi selectie omzet informatie");
  // Follows with the booking date set to 30 June 2026 in SetUp: the window proposes the first day
  // of that year.
  EXPECT_EQ(rt::stripped(w.value("?LOC:Van")), "1-01-2026");
  EXPECT_FALSE(w.control("?Uitvoer").enabled);
  EXPECT_FALSE(w.control("?LOC:Totalen").enabled);
  // A customer group of the articles' kind is cleared; one of the customers' shows its name.
  w.type("?LOC:KlantGroep", "10");
  EXPECT_EQ(rt::stripped(w.value("?LOC:KlantGroep")), "");
  EXPECT_EQ(w.focus(), "?LOC:KlantGroep");
  w.type("?LOC:KlantGroep", "21");
  EXPECT_EQ(rt::stripped(w.text("?GRP:NaamKlant")), "Handel");
  w.type("?LOC:Land", "BE");
  EXPECT_EQ(rt::stripped(w.text("?LND:Naam")), "België");
  w.choose("?LOC:Sorteer", "Land / Klant");
  // Disabled when the window opened, and available once a grouping with levels is chosen.
  EXPECT_TRUE(w.control("?LOC:Totalen").enabled);
  w.press("?OK");
  // OK starts the same process as run() does, so its message is awaited in the same way before the
  // answer is given.
  rt::ui::testing::Screen box = driver_->wait_for("Klaar");
  EXPECT_EQ(box.message().text, "Uw overzicht staat in Excel");
  box.answer(MessageAnswer::Ok);
  r.result();  // "Venster sluiten na overzicht" is on
  const auto opened = documents_->opened();
  // Exactly one workbook, and asserted because the next line reads the last one.
  ASSERT_EQ(opened.size(), 1u);
  const auto rows = cells(rt::office::testing::read_xlsx(opened.back()).at(0), 6, 3);
  EXPECT_EQ(rows[1][1], "in E per land / klant");
  // Country BE and customer group 21 both lead to customer 1002, so the sheet opens with the
  // country's header, the customer's header and the single article line of 12.51. That line is
  // there because totals only was left unticked.
  EXPECT_EQ(rows[2], (Texts{"BE", "België", ""}));
  EXPECT_EQ(rows[3], (Texts{"1002", "Klant 1002", ""}));
  EXPECT_EQ(rows[4], (Texts{"A1", "Korrel", "12.51"}));
}

// Runs each test of the fixture on both stores; the lambda names them Sqlite for false and
// Postgres for true.
INSTANTIATE_TEST_SUITE_P(Drivers, TurnoverMultiRun, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Postgres" : "Sqlite"; });

}  // namespace multi_tests
}  // namespace ovtrade::analysis::testing
