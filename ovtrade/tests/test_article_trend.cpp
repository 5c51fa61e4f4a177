// The twelve-month article trend's figures on both stores: the period and the month column of
// a date, and the grouped question against the rows walked and against seeded lines added up
// here: the months counted, credit lines, hidden lines, lines without article left out, one
// customer, one article group, and the last price of an article's last line.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovcodes/tests/raw_rows.h"
#include "ovcodes/tests/report_support.h"
#include "ovcodes/tests/screens_support.h"
#include "ovtrade/statistics/article_trend.h"
#include "runtime/office/desktop_open.h"
#include "runtime/report/devices.h"
#include "runtime/report/page.h"
#include "runtime/report/preview.h"
#include "tests/xlsx_reader.h"
#include "ovlogic/trade_figures.h"
#include "ovtrade/tests/ovtrade_fixture.h"
#include "runtime/core/date.h"

namespace ovtrade::testing {
namespace article_trend_tests {

using ovcodes::testing::KeptDevices;
using ovcodes::testing::KeptFiles;
using ovcodes::testing::raw_insert;
using rt::make_date;
using rt::ui::testing::Screen;
using Texts = std::vector<std::string>;

// The trend's window is the twelve whole months that end with the given month. Column 1 is its
// first month and column 12 the given one; column 0 means the date lies outside.
TEST(ArticleTrendFigures, ThePeriodAndTheColumnOfADate) {
  // Only a window ending in December stays within one calendar year: 2024-12 starts on 1 January
  // 2024, while 2024-3 starts on 1 April 2023. The February case ends on the 29th, so the end must
  // come from the calendar.
  const struct {
    int year, month;
    rt::DateNum from, to;
  } periods[] = {{2024, 3, make_date(2023, 4, 1), make_date(2024, 3, 31)},
                 {2024, 12, make_date(2024, 1, 1), make_date(2024, 12, 31)},
                 {2024, 2, make_date(2023, 3, 1), make_date(2024, 2, 29)},
                 {2025, 1, make_date(2024, 2, 1), make_date(2025, 1, 31)}};
  for (const auto& c : periods) {
    const auto p = ovlogic::trend_period(c.year, c.month);
    EXPECT_EQ(p.from, c.from) << c.year << "-" << c.month;
    EXPECT_EQ(p.to, c.to) << c.year << "-" << c.month;
  }
  // For March 2024 the window opens in April 2023, so 15 May 2023 is column 2. The days just
  // outside, 31 March 2023 and 1 April 2024, give 0. 1 June 2022 would be column 3 if only its
  // month were looked at, so it proves that the year counts too. An empty date (0) also gives 0.
  const struct {
    rt::DateNum date;
    int year, month, column;
  } columns[] = {{make_date(2023, 5, 15), 2024, 3, 2},  {make_date(2024, 3, 10), 2024, 3, 12},
                 {make_date(2023, 3, 31), 2024, 3, 0},  {make_date(2023, 4, 1), 2024, 3, 1},
                 {make_date(2024, 4, 1), 2024, 3, 0},   {make_date(2024, 1, 1), 2024, 12, 1},
                 {make_date(2023, 12, 31), 2024, 12, 0}, {make_date(2022, 6, 1), 2024, 3, 0}, {0, 2024, 3, 0}};
  for (const auto& c : columns)
    EXPECT_EQ(ovlogic::trend_column(c.date, c.year, c.month), c.column) << rt::format_date("@d6-", c.date);
}

// The world for the figures and the reports, run once per store. It swaps the document opener and
// the report devices for ones the tests can read back. The row helpers are public and static
// because report_world, a free function, calls them, also for the screenshot suite that does not
// derive from this class.
class ArticleTrend : public OnEitherStore {
protected:
  void SetUp() override {
    OnEitherStore::SetUp();
    // A skip in the base ends only the base's own SetUp, so this one has to look for itself before
    // going on.
    if (IsSkipped()) return;
    GLO::USERMAP = (folder_ / "jan").string();
    GLO::ADMINVALUTA = "EUR";
    GLO::ADMINMUNT = "E";
    // Both setters hand back what was installed before; TearDown needs those to restore the
    // process-wide state for the next test.
    previous_opener_ = rt::office::set_document_opener(documents_);
    previous_devices_ = rt::report::set_devices(devices_);
  }
  void TearDown() override {
    // The base goes first: it resets the driver, which closes open windows and waits for the
    // procedures' threads. Only then can the devices, the opener and the globals change without a
    // running report noticing.
    OnEitherStore::TearDown();
    rt::report::set_devices(previous_devices_);
    rt::office::set_document_opener(previous_opener_);
    GLO::USERMAP = "";
    GLO::ADMINMUNT = "";
    GLO::ADMINVALUTA = "";
  }
  // Shared with the runtime, which writes to them while a report runs; the tests keep their own
  // pointer to read what arrived.
  std::shared_ptr<KeptFiles> documents_ = std::make_shared<KeptFiles>();
  std::shared_ptr<KeptDevices> devices_ = std::make_shared<KeptDevices>();
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
  std::shared_ptr<rt::report::Devices> previous_devices_;

public:
  static void invoice(std::int32_t id, rt::DateNum date, std::int32_t customer) {
    raw_insert(Access::VERKOOPFACTUUR, [&] {
      VKF.ID = id;
      VKF.NUMMER = 3000 + id;
      VKF.DATUM = date;
      VKF.RELATIE = customer;
      VKF.KOERS = dec("1");
    });
  }
  static void line(std::int32_t invoice, const std::string& article, const char* delivered, const char* price = "0",
                   const char* discount = "0", std::uint8_t hidden = 0) {
    // Every line has packing slip 1, so the number alone keeps lines of one invoice apart. The
    // counter is never reset between tests. A line stored later gets the higher number, which is
    // what makes it the later of two lines on the same invoice.
    static int n = 0;
    raw_insert(Access::REGEL, [&] {
      REG.VERKOOPFACTUUR = invoice;
      REG.VERKOOPPAKBON = 1;
      REG.VERKOOPPAKBONREGEL = rt::Decimal(++n);
      REG.ARTIKEL = article;
      REG.GELEVERD = dec(delivered);
      REG.PRIJS = dec(price);
      REG.KORTING = dec(discount);
      REG.VERBERGEN = hidden;
    });
  }
  // Neither article gets a description, and group 10 against 20 is what the group filter tells
  // apart.
  static void articles() {
    for (auto [code, group] : {std::pair{"A1", 10}, std::pair{"B1", 20}})
      raw_insert(Access::ARTIKEL, [&] {
        ART.CODE = code;
        ART.GROEP = static_cast<std::int16_t>(group);
      });
  }

protected:
  // Puts the question inside a procedure of the driver, either as the grouped question or, with
  // `walk`, by walking the rows. `answer` is filled on the procedure's side through a reference,
  // so it may be read only after result() has returned.
  ovlogic::ArticleTrendAnswer asked(const ovlogic::ArticleTrendQuestion& q, bool walk) {
    ovlogic::ArticleTrendAnswer answer;
    auto run = driver_->start("Figures", [&] {
      // A function that always answers true forces the walk; an empty one leaves the grouped
      // question. Both arms name std::function because two different types would not fit one
      // conditional expression.
      const auto st = ovlogic::article_trend(q, answer, {}, walk ? std::function<bool()>([] { return true; })
                                                                 : std::function<bool()>());
      return st == rt::data::Status::Ok ? 0 : 1;
    });
    EXPECT_EQ(run.result(), 0);
    // Guards the comparison itself: had the grouped question quietly fallen back to walking, both
    // runs would agree without testing anything.
    EXPECT_EQ(answer.walked, walk);
    return answer;
  }
};

// Builds an expected row. `months` is keyed by column 1 to 12 and stored from index 0, so {2, "3"}
// lands in months[1]. The total is given by hand and not added up here, and the last date, price
// and discount stay zero for questions that do not ask for them.
ovlogic::ArticleTrend trend(const std::string& article, std::map<int, const char*> months, const char* total,
                            rt::DateNum last = 0, const char* price = "0", const char* discount = "0") {
  ovlogic::ArticleTrend t;
  t.article = article;
  for (const auto& [column, quantity] : months) t.months[static_cast<std::size_t>(column - 1)] = dec(quantity);
  t.total = dec(total);
  t.last_date = last;
  t.last_price = dec(price);
  t.last_discount = dec(discount);
  return t;
}

// Up to March 2024: May 2023 in column 2, March 2024 in 12, March 2023 before the twelve; a
// credit of 2 in June; two lines of 5 June, the second at 9,50 the last price; a hidden line;
// a line without article, read before the first article; the other customer's line of B1.
TEST_P(ArticleTrend, TheQuestionCountsTheMonthsOfTheLinesByItsFilters) {
  articles();
  invoice(1, make_date(2023, 5, 15), 600);
  invoice(2, make_date(2024, 3, 10), 600);
  invoice(3, make_date(2023, 3, 31), 600);
  invoice(4, make_date(2023, 6, 5), 600);
  invoice(5, make_date(2023, 6, 5), 601);
  // Were the empty article counted, this line would show as a row of its own with 7 in May.
  line(1, "", "7", "1.00");
  line(1, "A1", "3", "8.00");
  line(2, "A1", "4", "9.00", "5");
  // The quantity of 100 stands out on purpose: it falls one day before the window and may appear
  // only when the window ends a year earlier, then in column 12.
  line(3, "A1", "100", "1.00");
  line(4, "B1", "5", "9.00");
  line(4, "B1", "-2", "9.50", "2");
  line(4, "B1", "1", "3.00", "0", 1);
  line(5, "B1", "6", "7.00");
  const rt::DateNum march = make_date(2024, 3, 10), june = make_date(2023, 6, 5);
  // B1 in June shows each filter: 5 - 2 + 6 = 9 for everybody, 10 with the hidden line, and 3 for
  // customer 600 alone, whose last price is that of the credit line, not of the hidden line after
  // it.
  const struct {
    const char* what;
    ovlogic::ArticleTrendQuestion q;
    std::vector<ovlogic::ArticleTrend> rows;
  } cases[] = {
      {"all", {.year = 2024, .month = 3}, {trend("A1", {{2, "3"}, {12, "4"}}, "7"), trend("B1", {{3, "9"}}, "9")}},
      {"hidden lines too", {.year = 2024, .month = 3, .hidden = true},
       {trend("A1", {{2, "3"}, {12, "4"}}, "7"), trend("B1", {{3, "10"}}, "10")}},
      {"one customer with last prices", {.year = 2024, .month = 3, .customer = 600, .last_price = true},
       {trend("A1", {{2, "3"}, {12, "4"}}, "7", march, "9.00", "5"), trend("B1", {{3, "3"}}, "3", june, "9.50", "2")}},
      {"one group", {.year = 2024, .month = 3, .group = 20}, {trend("B1", {{3, "9"}}, "9")}},
      {"a year earlier", {.year = 2023, .month = 3}, {trend("A1", {{12, "100"}}, "100")}},
      {"nothing", {.year = 2022, .month = 3}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Rows are compared as a whole and in order, so an article too many or out of code order fails
    // as well.
    for (const bool walk : {false, true}) EXPECT_EQ(asked(c.q, walk).articles, c.rows) << (walk ? "walked" : "asked");
  }
}

TEST_P(ArticleTrend, AskedAndWalkedAgreeWithTheSeededLines) {
  articles();
  // The seed is new on each run; it is printed and added to failures so that a failing run can be
  // repeated by putting that number here.
  const unsigned seed = std::random_device{}();
  std::cout << "seed " << seed << "\n";
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  // "ZZ" has no article row, yet its lines are expected in the answer; the empty code is expected
  // to be left out.
  const std::string codes[] = {"", "A1", "B1", "ZZ"};
  std::map<int, rt::DateNum> dates;
  for (int id = 1; id <= 50; ++id) {
    // Days stop at 28 so that every month drawn has the day. The dates span 2023 to 2025 around a
    // window ending in 2024, so lines fall before, in and after it.
    dates[id] = make_date(2023 + pick(3), 1 + pick(12), 1 + pick(28));
    invoice(id, dates[id], 600 + pick(2));
  }
  const int year = 2024, month = 1 + pick(12);
  std::map<std::string, ovlogic::ArticleTrend> expected;
  for (int n = 0; n < 250; ++n) {
    const int id = pick(50) + 1;
    const std::string& code = codes[pick(4)];
    // Quantities run from -5.90 to 24.90 in steps of a tenth, so credits are mixed in.
    const std::string delivered = std::to_string(pick(30) - 5) + "." + std::to_string(pick(10)) + "0";
    const std::uint8_t hidden = pick(5) == 0 ? 1 : 0;
    line(id, code, delivered.c_str(), "1.00", "0", hidden);
    // The expectation leans on trend_column, whose own results are pinned by the first test with
    // fixed dates.
    const int column = ovlogic::trend_column(dates[id], year, month);
    // The line is already stored at this point; only the expectation passes it over. An article
    // with nothing but such lines gets no row, while one whose quantities cancel out to zero keeps
    // its row.
    if (code.empty() || hidden != 0 || column == 0) continue;
    auto& row = expected[code];
    row.article = code;
    row.months[static_cast<std::size_t>(column - 1)] += dec(delivered.c_str());
    row.total += dec(delivered.c_str());
  }
  std::vector<ovlogic::ArticleTrend> rows;
  // The map runs in code order, the order the answer must have.
  for (const auto& [code, row] : expected) rows.push_back(row);
  for (const bool walk : {false, true})
    EXPECT_EQ(asked({.year = year, .month = month}, walk).articles, rows) << (walk ? "walked" : "asked") << " month " << month;
}

// Three customers of group 90 with lines up to March 2024, a supplier with its terms for A1.
void report_world() {
  ArticleTrend::articles();
  // Only C1 carries a description, a supplier, a flag and a minimum stock, so the sheet test can
  // read filled cells against the bare A1 and B1.
  raw_insert(Access::ARTIKEL, [] {
    ART.CODE = "C1";
    ART.GROEP = 10;
    ART.OMSCHRIJVING = "Graszaad";
    ART.LEVERANCIER = 500;
    ART.VLAG = 2;
    ART.MINIMUMVOORRAAD = 3;
  });
  // Relation 500 is the supplier: another kind, and outside group 90, so it gets no printout when
  // the group is printed. The delivery time is stored on all four but read back for 500 alone.
  for (auto [number, kind, group, name] : {std::tuple{600, "D", 90, "Klant Noord"}, std::tuple{601, "D", 90, "Klant Zuid"},
                                           std::tuple{602, "D", 90, "Klant West"}, std::tuple{500, "C", 0, "Zaadhandel"}})
    raw_insert(Access::RELATIE, [&] {
      REL.NUMMER = number;
      REL.SOORT = kind;
      REL.GROEP = static_cast<std::int16_t>(group);
      REL.NAAM = name;
      REL.LEVERTIJD = 7;
    });
  raw_insert(Access::GROEP, [] {
    GRP.NUMMER = 90;
    GRP.SOORT = "D";
    GRP.NAAM = "Akkerbouwers";
  });
  // The purchase terms belong to C1 and its supplier 500; the order quantity of 25 comes back in
  // the sheet.
  raw_insert(Access::PRIJSINKOOP, [] {
    PRI.RELATIE = 500;
    PRI.ARTIKEL = "C1";
    PRI.VALUTA = "EUR";
    PRI.BESTELAANTAL = 25;
  });
  ArticleTrend::invoice(1, make_date(2023, 5, 15), 600);
  ArticleTrend::invoice(2, make_date(2024, 3, 10), 600);
  ArticleTrend::invoice(3, make_date(2023, 6, 5), 601);
  ArticleTrend::invoice(4, make_date(2024, 1, 5), 602);
  ArticleTrend::line(1, "A1", "3", "8.00");
  ArticleTrend::line(2, "A1", "4", "9.00", "5");
  ArticleTrend::line(2, "C1", "2", "4.00");
  ArticleTrend::line(3, "B1", "6", "7.00");
  ArticleTrend::line(4, "B1", "1", "7.00");
}

// Counts whole texts only, so "7" does not match inside a longer figure.
std::ptrdiff_t count(const Texts& texts, const std::string& t) { return std::count(texts.begin(), texts.end(), t); }

TEST_P(ArticleTrend, TheReportPerCustomerWithTheLastPrice) {
  report_world();
  const Texts page = ovcodes::testing::preview_texts(*driver_, "Afdrukvoorbeeld Omzetverloop artikel per klant",
                                                     [] { ReportOmzetDebiteurVerloop(600, 2024, 3, 1, "P"); });
  // Each of these must stand on the page exactly once. The 7 is A1's total of 3 and 4; C1's 2 is
  // not in the list because it would appear twice, as its month and as its total.
  for (const char* t : {"Omzetverloop artikel per klant", "Tijdvak: 01-04-2023 t/m 31-03-2024", "Klant: 600 Klant Noord",
                        "apr", "maa", "Totaal", "Laatste prijs", "7", "9,00", "5,00%", "Graszaad", "4,00"})
    EXPECT_EQ(count(page, t), 1) << t;
  // May and March of A1 (which has no description), their total, the last price and discount.
  const auto a1 = std::find(page.begin(), page.end(), "A1");
  ASSERT_LT(std::distance(a1, page.end()), static_cast<std::ptrdiff_t>(page.size()) + 1);
  // Stops the test before the slice below could run past the end, also when A1 was not found at
  // all.
  ASSERT_GE(std::distance(a1, page.end()), 6);
  // Months without sales leave no text on the page, so March's 4 follows directly on May's 3.
  EXPECT_EQ(Texts(a1, a1 + 6), (Texts{"A1", "3", "4", "7", "9,00", "5,00%"}));
  EXPECT_EQ(count(page, "B1"), 0);  // the south's article
}

// A column per month does not fit upright: the page lies on its side, the last column on it.
TEST_P(ArticleTrend, ThePrintedTrendLiesOnItsSide) {
  report_world();
  auto run = driver_->start("ReportOmzetDebiteurVerloop", [] {
    ReportOmzetDebiteurVerloop(600, 2024, 3, 1, "P");
    return 0;
  });
  Screen preview = driver_->wait_for("Afdrukvoorbeeld Omzetverloop artikel per klant");
  // The pages are looked up by the preview window's id, so this has to happen while that window is
  // still open.
  const auto pages = rt::report::preview_pages(preview.ref().id());
  ASSERT_TRUE(pages && pages->count() > 0);
  const rt::report::Page& page = *pages->page(0);
  EXPECT_GT(page.width, page.height);
  preview.press("?Sluiten");
  run.result();
}

TEST_P(ArticleTrend, TheSheetWithStockAndPurchaseColumns) {
  report_world();
  // Customer 0 takes the lines of all customers, and "E" makes a sheet instead of a print.
  const auto s = ovcodes::testing::opened_sheet(*driver_, *documents_,
                                                [] { ReportOmzetDebiteurVerloop(0, 2024, 3, 0, "E", 0, 1, 0, 0); });
  ASSERT_TRUE(s.has_value());
  // Indexes count from 0 and the sheet from 1: rows[0][3] is D1, the first month, rows[0][14] is
  // O1, the last, and rows[1] is sheet row 2.
  const auto rows = ovcodes::testing::sheet_cells(*s, 6, 26);
  EXPECT_EQ(rows[0][1], "Artikel");
  EXPECT_EQ(rows[0][3], "apr");
  EXPECT_EQ(rows[0][14], "maa");
  EXPECT_EQ(rows[0][15], "Totaal");
  EXPECT_EQ(Texts(rows[0].begin() + 16, rows[0].end()),
            (Texts{"Technisch", "Verkopen", "Beschikbaar", "Inkopen", "Economisch", "Minimum", "Maximum", "Bestelaantal",
                   "Levertijd (dgn)", "Leverancier"}));
  // A1, B1, C1 in code order; C1 flagged 2 (colour 33), its supplier's terms and name.
  EXPECT_EQ(rows[1][1], "A1");
  EXPECT_EQ(rows[1][4], "3");
  EXPECT_EQ(rows[1][14], "4");
  // The total is a live formula over the twelve month columns, not a stored figure.
  EXPECT_EQ(s->cell("P2")->formula, "SUM(D2:O2)");
  EXPECT_EQ(rows[2][1], "B1");
  // June is month column 3, index 5; January is month column 10, index 12. The two sales of B1
  // come from different customers and share one row.
  EXPECT_EQ(rows[2][5], "6");
  EXPECT_EQ(rows[2][12], "1");
  EXPECT_EQ(rows[3][0], "2");
  EXPECT_FALSE(s->cell("A4")->fill.empty());
  // An article without a flag gets no cell in column A, not an empty one.
  EXPECT_EQ(s->cell("A2"), nullptr);
  // Minimum, maximum, order quantity, delivery time and supplier; the dash stands for the maximum,
  // which the world leaves unset.
  EXPECT_EQ(Texts(rows[3].begin() + 21, rows[3].end()), (Texts{"3", "-", "25", "7", "Zaadhandel"}));
  // With three articles in rows 2 to 4, the period comes below them in C6.
  EXPECT_EQ(rows[5][2], "Tijdvak: 01-04-2023 t/m 31-03-2024");
}

TEST_P(ArticleTrend, TheGroupsCustomersArePrintedWithoutPreviewAndACreditorIsRefused) {
  report_world();
  auto run = driver_->start("PresetOmzetArtikelDebiteurVerloop", [] {
    PresetOmzetArtikelDebiteurVerloop();
    return 0;
  });
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Omzetverloop artikelen per klant");
  EXPECT_FALSE(s.enabled("?LOC:Relatie"));
  // One customer and a whole group exclude each other: ticking either disables the other, so the
  // first has to be unticked before the group can be chosen.
  s.check("?LOC:Filterelatie", true);
  EXPECT_FALSE(s.enabled("?LOC:FilterGroep"));
  // 500 exists but is a supplier. OK must then keep the window open and put the focus back on the
  // field.
  s.type("?LOC:Relatie", "500");
  s.press("?OK");
  s = run.screen();
  EXPECT_EQ(s.focus(), "?LOC:Relatie");
  s.check("?LOC:Filterelatie", false);
  s.check("?LOC:FilterGroep", true);
  EXPECT_FALSE(s.enabled("?LOC:Filterelatie"));
  // A group leaves no choice of output, since its reports go straight to the printer.
  EXPECT_FALSE(s.enabled("?Uitvoer"));
  s.choose("?LOC:Maand", "Maart");
  s.type("?LOC:Jaar", "2024");
  s.type("?LOC:Groep", "90");
  EXPECT_EQ(s.text("?GRP:Naam"), "Akkerbouwers");
  s.press("?OK");
  run.result();
  // The printouts are added from the procedure's side, so the list is read under its lock.
  std::lock_guard lock(devices_->mutex);
  // One printout for each customer of group 90: 600, 601 and 602.
  ASSERT_EQ(devices_->printed.size(), 3u);
  for (const auto& p : devices_->printed) EXPECT_EQ(p.title, "Omzetverloop artikel per klant");
}

// Stock columns exist only in the sheet. Choosing Excel opens the stock option, and ticking that
// in turn opens the options below it and shows the index button.
TEST_P(ArticleTrend, TheTrendWindowsChoicesFollowTheOutput) {
  report_world();
  auto run = driver_->start("PresetOmzetArtikelVerloop", [] {
    PresetOmzetArtikelVerloop();
    return 0;
  });
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Omzetverloop artikelen");
  EXPECT_FALSE(s.enabled("?LOC:Voorraad"));
  EXPECT_TRUE(s.hidden("?Button:Index"));
  EXPECT_TRUE(s.hidden("?Noot:Verborgen"));
  s.check("?LOC:Verborgen", true);
  EXPECT_FALSE(s.hidden("?Noot:Verborgen"));
  s.choose("?Uitvoer", "Excel");
  EXPECT_TRUE(s.enabled("?LOC:Voorraad"));
  EXPECT_FALSE(s.enabled("?LOC:Regulier"));
  s.check("?LOC:Voorraad", true);
  EXPECT_TRUE(s.enabled("?LOC:Regulier"));
  EXPECT_FALSE(s.hidden("?Button:Index"));
  s.choose("?Uitvoer", "Printer");
  // Going back to the printer must also clear the tick, or stock columns would stay chosen behind
  // a disabled option.
  EXPECT_EQ(s.value("?LOC:Voorraad"), "0");
  EXPECT_TRUE(s.hidden("?Button:Index"));
  s.close();
  run.result();
}

// False is the embedded store and true the data server; the names end up in the test names, so a
// failure tells which store it was.
INSTANTIATE_TEST_SUITE_P(Stores, ArticleTrend, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "postgres" : "sqlite"; });

}  // namespace article_trend_tests
}  // namespace ovtrade::testing

namespace ovtrade::testing {
namespace article_trend_tests {

using ArticleTrendShots = ovcodes::testing::ScreensOn<TradeTest>;

// Runs on TradeTest with the screen front end, so on the embedded store only. The options windows
// are drawn before any rows are stored; only the preview needs the report's world.
TEST_F(ArticleTrendShots, TheOptionsWindowsAndThePreviewAsDrawn) {
  for (auto [name, procedure] : {std::pair{"ovtrade_omzetverloop_artikelen.png", &PresetOmzetArtikelVerloop},
                                 std::pair{"ovtrade_omzetverloop_artikelen_per_klant.png", &PresetOmzetArtikelDebiteurVerloop}}) {
    auto run = driver_->start("Preset", [procedure] {
      procedure();
      return 0;
    });
    Screen s = run.screen();
    settle();
    EXPECT_TRUE(app_->save_screenshot(s.ref().id(), name)) << name;
    // The window is closed first, because result() waits for the procedure to return.
    s.close();
    run.result();
  }
  report_world();
  auto run = driver_->start("ReportOmzetDebiteurVerloop", [] {
    ReportOmzetDebiteurVerloop(600, 2024, 3, 1, "P");
    return 0;
  });
  Screen preview = driver_->wait_for("Afdrukvoorbeeld Omzetverloop artikel per klant");
  settle();
  EXPECT_TRUE(app_->save_screenshot(preview.ref().id(), "ovtrade_omzetverloop_voorbeeld.png"));
  preview.press("?Sluiten");
  run.result();
}

}  // namespace article_trend_tests
}  // namespace ovtrade::testing
