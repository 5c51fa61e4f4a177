// Turnover per article on both stores: the rules of a line's turnover, price and share; the
// grouped question against the rows walked and against the seeded lines added up here; which
// lines count (the period by the invoice, a group, a brand, a customer, lines of amount 0 and
// of no invoice); the sheet cell by cell; the printed forms (by group, by brand with its
// brandless articles, by turnover, totals per group or brand, one customer); the work table gone
// after the run, a cancel and a failure. The options window's boxes follow each other and the
// output; its screenshot and the preview's.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovcodes/tests/raw_rows.h"
#include "ovcodes/tests/report_support.h"
#include "ovcodes/tests/screens_support.h"
#include "ovlogic/trade_figures.h"
#include "ovtrade/statistics/turnover_articles.h"
#include "ovtrade/tests/ovtrade_fixture.h"
#include "runtime/core/date.h"
#include "runtime/data/driver.h"
#include "runtime/data/stores.h"
#include "runtime/office/desktop_open.h"
#include "runtime/report/devices.h"
#include "runtime/ui/process_manager.h"
#include "tests/xlsx_reader.h"

namespace ovtrade::testing {
namespace turnover_articles_tests {

namespace fs = std::filesystem;
using ovcodes::testing::KeptDevices;
using ovcodes::testing::KeptFiles;
using ovcodes::testing::raw_insert;
using rt::office::testing::XlsxSheet;
using rt::ui::testing::Screen;
using Texts = std::vector<std::string>;

// Relation numbers of the seeded rows. codes() makes the first two kind D and supplier kind C, and
// the options window test relies on that difference when it types them as a customer.
constexpr std::int32_t north = 600, south = 601, supplier = 500;
// The period of the seeded world, both ends included. It spans three months, and the cancel test
// below counts on exactly three progress steps.
const rt::DateNum from = rt::make_date(2026, 1, 1), to = rt::make_date(2026, 3, 31);

TEST(TurnoverPerArticleFigures, LineTurnoverAveragePriceAndShare) {
  const struct {
    const char *amount, *rate, *turnover;
  } lines[] = {{"10.00", "1.5", "15.00"}, {"10.00", "1", "10.00"}, {"3.33", "1.1", "3.66"},
               {"-3.33", "1.1", "-3.66"}, {"0.05", "0.1", "0.01"}, {"-0.05", "0.1", "-0.01"}};
  for (const auto& c : lines)
    EXPECT_EQ(ovlogic::line_turnover(dec(c.amount), dec(c.rate)), dec(c.turnover)) << c.amount << " x " << c.rate;
  // A quantity of 0 gives price 0 instead of a division. Otherwise the signs carry through, so
  // 10.00 over -4 is -2.50, and 20.00 over 3 rounds up to 6.67.
  const struct {
    const char *turnover, *quantity, *price;
  } prices[] = {{"10.00", "3", "3.33"}, {"20.00", "3", "6.67"}, {"5.00", "0", "0"}, {"-10.00", "3", "-3.33"},
                {"10.00", "-4", "-2.50"}};
  for (const auto& c : prices)
    EXPECT_EQ(ovlogic::average_sales_price(dec(c.turnover), dec(c.quantity)), dec(c.price)) << c.turnover;
  // The share is a percentage of the total at two decimals: 50 / 265 = 0.18868 gives 18.87. A
  // total of 0 gives share 0, and a negative turnover keeps a negative share.
  const struct {
    const char *turnover, *total, *share;
  } shares[] = {{"50.00", "265.00", "18.87"}, {"150.00", "265.00", "56.60"}, {"1.00", "0", "0"},
                {"-5.00", "100.00", "-5.00"}};
  for (const auto& c : shares)
    EXPECT_EQ(ovlogic::turnover_share(dec(c.turnover), dec(c.total)), dec(c.share)) << c.turnover;
}

// Runs its tests once per store through the bool parameter. SetUp puts in the test's own document
// opener and print devices, and TearDown puts the former ones back for the tests that follow. The
// row builders are static and public because the screenshot fixture at the end is no subclass and
// calls world() by its full name.
class TurnoverArticles : public OnEitherStore {
protected:
  void SetUp() override {
    OnEitherStore::SetUp();
    // A skip raised in the base SetUp ends just that function, so this one has to return by itself
    // before it sets up the rest.
    if (IsSkipped()) return;
    GLO::USERMAP = (folder_ / "jan").string();
    GLO::ADMINVALUTA = "EUR";
    GLO::ADMINMUNT = "E";
    // The setters hand back what was installed before; it is kept for TearDown to restore.
    previous_opener_ = rt::office::set_document_opener(documents_);
    previous_devices_ = rt::report::set_devices(std::make_shared<KeptDevices>());
  }
  void TearDown() override {
    // The probe and the step watch hold lambdas that refer to locals of a test body, which are
    // gone by now, so they are taken out first. This also covers a test that left early on a
    // failed ASSERT.
    statistics::set_turnover_articles_probe({});
    rt::ui::WorkProgress::set_step_watch({});
    OnEitherStore::TearDown();
    rt::report::set_devices(previous_devices_);
    rt::office::set_document_opener(previous_opener_);
    GLO::USERMAP = "";
    GLO::ADMINMUNT = "";
    GLO::ADMINVALUTA = "";
  }

public:
  // Adds an invoice header with what the question goes by: the date decides whether its lines fall
  // in the period, the customer serves the filter, and the rate multiplies the amounts of its
  // lines.
  static void invoice(std::int32_t id, std::int32_t number, rt::DateNum date, std::int32_t customer, const char* rate) {
    raw_insert(Access::VERKOOPFACTUUR, [&] {
      VKF.ID = id;
      VKF.NUMMER = number;
      VKF.DATUM = date;
      VKF.RELATIE = customer;
      VKF.KOERS = dec(rate);
    });
  }
  // Adds a line; invoice 0 makes it a line of no invoice. The static counter runs on over the
  // calls, so lines that share VERKOOPPAKBON 1 still differ in their line number.
  static void line(std::int32_t invoice, const std::string& article, const char* delivered, const char* amount) {
    static int n = 0;
    raw_insert(Access::REGEL, [&] {
      REG.VERKOOPFACTUUR = invoice;
      REG.VERKOOPPAKBON = 1;
      REG.VERKOOPPAKBONREGEL = rt::Decimal(++n);
      REG.ARTIKEL = article;
      REG.GELEVERD = dec(delivered);
      REG.BEDRAG = dec(amount);
    });
  }

  // The tables that lines and invoices point to. Rogge has brand 0 and must turn up as brandless.
  // Group 90 is of kind D beside article groups of kind A, for the options window test to type as
  // a wrong group.
  static void codes() {
    for (auto [number, kind, name] : {std::tuple{north, "D", "Klant Noord"}, std::tuple{south, "D", "Klant Zuid"},
                                      std::tuple{supplier, "C", "Leverancier"}})
      raw_insert(Access::RELATIE, [&] {
        REL.NUMMER = number;
        REL.SOORT = kind;
        REL.NAAM = name;
      });
    for (auto [number, kind, name] : {std::tuple{10, "A", "Granen"}, std::tuple{20, "A", "Meststoffen"},
                                      std::tuple{90, "D", "Afnemers"}})
      raw_insert(Access::GROEP, [&] {
        GRP.NUMMER = static_cast<std::int16_t>(number);
        GRP.SOORT = kind;
        GRP.NAAM = name;
      });
    for (auto [number, name] : {std::pair{1, "Akkerland"}, std::pair{2, "Boerenkracht"}})
      raw_insert(Access::MERK, [&] {
        MRK.NUMMER = number;
        MRK.NAAM = name;
      });
    for (auto [code, group, brand, name] : {std::tuple{"A1", 10, 1, "Haver"}, std::tuple{"A2", 10, 0, "Rogge"},
                                            std::tuple{"B1", 20, 2, "Kalkammonsalpeter"}})
      raw_insert(Access::ARTIKEL, [&] {
        ART.CODE = code;
        ART.GROEP = static_cast<std::int16_t>(group);
        ART.MERK = brand;
        ART.OMSCHRIJVING = name;
        ART.EENHEID = "kg";
      });
  }

  // In the period: invoice 1 to the north in euros, invoice 2 to the south at rate 1.5. Haver
  // 3 for 30 and 1 for 10 (15), Rogge 2 for 20, a line without article 50, Kalk 4 for 100
  // (150) and 5 for nothing: 45 + 20 + 50 + 150 = 265. An invoice dated before the period and a
  // line of no invoice count for nothing.
  static void world() {
    codes();
    invoice(1, 1001, rt::make_date(2026, 2, 10), north, "1");
    invoice(2, 1002, rt::make_date(2026, 3, 5), south, "1.5");
    invoice(3, 1003, rt::make_date(2025, 12, 31), north, "1");
    line(1, "A1", "3", "30.00");
    line(1, "A2", "2", "20.00");
    line(1, "", "1", "50.00");
    // Five delivered at amount 0. If this line counted, B1 would show 9 instead of 4 and its
    // average price would drop from 37.50 to 16.67.
    line(1, "B1", "5", "0.00");
    line(2, "A1", "1", "10.00");
    line(2, "B1", "4", "100.00");
    // Its invoice is dated one day before the period; the one-day case below asks for exactly that
    // date and gets these 9 for 90.00.
    line(3, "A1", "9", "90.00");
    line(0, "A1", "1", "5.00");
  }

protected:
  // Puts one question in either of two ways: a function that returns true makes the answer come
  // from walking the rows, an empty one leaves it to the store's grouped query. answer.walked is
  // checked too, so a test that compares both ways can't end up comparing one way with itself.
  ovlogic::ArticleTurnoverAnswer asked(const ovlogic::ArticleTurnoverQuestion& q, bool walk) {
    ovlogic::ArticleTurnoverAnswer answer;
    auto run = driver_->start("Figures", [&] {
      const auto st = ovlogic::turnover_per_article(q, answer, {}, walk ? std::function<bool()>([] { return true; })
                                                                        : std::function<bool()>());
      return st == rt::data::Status::Ok ? 0 : 1;
    });
    // result() comes before answer is read, because the started body fills answer by reference.
    EXPECT_EQ(run.result(), 0);
    EXPECT_EQ(answer.walked, walk);
    return answer;
  }

  // Prints one run to the preview and returns its texts. The parameters keep the order that
  // ProcessOmzetArtikelen has after its output code "P". A group, customer or brand of 0 sets no
  // filter; a totals flag of 1 asks for one line per group or brand instead of the articles.
  Texts printed(const std::string& sort, std::int16_t group, std::uint8_t group_totals, std::int32_t customer,
                std::int32_t brand, std::uint8_t brand_totals) {
    return ovcodes::testing::preview_texts(*driver_, "Afdrukvoorbeeld Omzet artikelen", [=] {
      ProcessOmzetArtikelen(from, to, "P", sort, group, group_totals, customer, brand, brand_totals);
    });
  }

  // Runs the export, output code "E", over the whole period without filters. Callers assert on the
  // optional before they look at cells, since a run may open no sheet.
  std::optional<XlsxSheet> sheet() {
    return ovcodes::testing::opened_sheet(*driver_, *documents_,
                                          [] { ProcessOmzetArtikelen(from, to, "E", "G", 0, 0, 0, 0, 0); });
  }

  // Shared with the office layer through set_document_opener, so a test can look in opened() after
  // a run and see that no document was made.
  std::shared_ptr<KeptFiles> documents_ = std::make_shared<KeptFiles>();
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
  std::shared_ptr<rt::report::Devices> previous_devices_;
};

using Rows = std::vector<ovlogic::ArticleTurnover>;

// Puts each case both ways and expects the same rows, sorted by article code with the lines
// without article in front under the empty code. The total goes by the filtered rows, not by the
// whole period: group 10 gives 45 + 20 = 65.
TEST_P(TurnoverArticles, TheQuestionCountsTheLinesOfThePeriodByItsFilters) {
  world();
  // The one-day case has the same date at both ends and still finds its invoice, so both ends
  // count. The south's A1 is 10.00 at rate 1.5, so 15.00. A period without lines is no error: it
  // gives no rows and a total of 0.
  const struct {
    const char* what;
    ovlogic::ArticleTurnoverQuestion q;
    Rows rows;
    const char* total;
  } cases[] = {
      {"all",
       {.from = from, .to = to},
       {{"", dec("1"), dec("50.00")}, {"A1", dec("4"), dec("45.00")}, {"A2", dec("2"), dec("20.00")},
        {"B1", dec("4"), dec("150.00")}},
       "265.00"},
      {"group 10", {.from = from, .to = to, .group = 10}, {{"A1", dec("4"), dec("45.00")}, {"A2", dec("2"), dec("20.00")}}, "65.00"},
      {"brand 2", {.from = from, .to = to, .brand = 2}, {{"B1", dec("4"), dec("150.00")}}, "150.00"},
      {"the south", {.from = from, .to = to, .customer = south}, {{"A1", dec("1"), dec("15.00")}, {"B1", dec("4"), dec("150.00")}}, "165.00"},
      {"one day", {.from = rt::make_date(2025, 12, 31), .to = rt::make_date(2025, 12, 31)}, {{"A1", dec("9"), dec("90.00")}}, "90.00"},
      {"nothing", {.from = rt::make_date(2024, 1, 1), .to = rt::make_date(2024, 12, 31)}, {}, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const bool walk : {false, true}) {
      const auto answer = asked(c.q, walk);
      EXPECT_EQ(answer.articles, c.rows) << (walk ? "walked" : "asked");
      EXPECT_EQ(answer.total, dec(c.total));
    }
  }
}

// A seeded world of invoices (some in a currency at an odd rate, some outside the period) and
// lines (some without article, of amount 0, of no invoice, negative): the store's answer, the
// walk's and the sums made here from the seeded rows agree to the cent.
TEST_P(TurnoverArticles, AskedAndWalkedAgreeWithTheSeededLines) {
  codes();
  // A fresh seed for each run. It is printed and put in the trace of a failure, so a failing world
  // can be made again by putting that number here.
  const unsigned seed = std::random_device{}();
  std::cout << "seed " << seed << "\n";
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  // Gives 0 up to n - 1.
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const char* const rates[] = {"1", "1.5", "0.913377", "1.234567"};
  // ZZ has no ARTIKEL row, yet its lines must be counted under their own code. The empty string is
  // a line without article.
  const std::string articles[] = {"", "A1", "A2", "B1", "ZZ"};
  std::map<int, std::pair<rt::DateNum, std::string>> invoices;
  for (int id = 1; id <= 40; ++id) {
    // Days stop at 28 so that the date exists in every month.
    const rt::DateNum date = rt::make_date(2025 + pick(2), 1 + pick(12), 1 + pick(28));
    const char* rate = rates[pick(4)];
    invoice(id, 2000 + id, date, pick(2) == 0 ? north : south, rate);
    invoices[id] = {date, rate};
  }
  std::map<std::string, std::pair<rt::Decimal, rt::Decimal>> expected;
  rt::Decimal total;
  // Both ends fall inside a month, so the first and the last month count in part and can't be
  // taken whole.
  const rt::DateNum q_from = rt::make_date(2025, 4, 15), q_to = rt::make_date(2026, 2, 20);
  for (int n = 0; n < 300; ++n) {
    // pick(45) gives 0 to 44. The ids 41 to 44 are stored as invoice 0 and skipped below; a picked
    // 0 is stored as invoice 0 as well, but goes on to the lookup and the date test.
    const int id = pick(45);  // past 40: a line of no invoice
    const std::string& article = articles[pick(5)];
    // Runs from -3 to 16, so negative quantities are in the sums too.
    const std::string delivered = std::to_string(pick(20) - 3);
    // About one line in six gets amount 0. The others run from -20000 to 179999 with cents from
    // .00 to .09, for instance -512.07.
    const std::string amount = pick(6) == 0 ? "0.00" : std::to_string(pick(200000) - 20000) + ".0" + std::to_string(pick(10));
    line(id > 40 ? 0 : id, article, delivered.c_str(), amount.c_str());
    // A comparison of texts is enough, because an amount of zero is spelled 0.00 by both branches
    // above.
    if (id > 40 || amount == "0.00") continue;
    const auto& [date, rate] = invoices[id];
    if (date < q_from || date > q_to) continue;
    // The entry is made at the first line that counts. An article whose lines are all left out
    // thus gets no row, while one whose sums net to 0 keeps its row.
    auto& [quantity, turnover] = expected[article];
    quantity += dec(delivered.c_str());
    // Each line is rounded to cents before it is added, and the answers must do the same:
    // converting the summed amounts at the end could differ by some cents.
    const rt::Decimal t = ovlogic::line_turnover(dec(amount.c_str()), dec(rate.c_str()));
    turnover += t;
    total += t;
  }
  Rows rows;
  // The map runs in order of article code, empty code first, which is the order expected of the
  // answer.
  for (const auto& [article, sums] : expected) rows.push_back({article, sums.first, sums.second});
  for (const bool walk : {false, true}) {
    const auto answer = asked({.from = q_from, .to = q_to}, walk);
    EXPECT_EQ(answer.articles, rows) << (walk ? "walked" : "asked");
    EXPECT_EQ(answer.total, total);
  }
}

// Reads six rows of ten columns: the heading, four articles in code order and the total. rows
// counts from 0 and the cell names from 1, so rows[2] is sheet row 3, Haver.
TEST_P(TurnoverArticles, TheSheetHoldsARowPerArticleWithGuardedPricesAndTheTotal) {
  world();
  const auto s = sheet();
  ASSERT_TRUE(s.has_value());
  const auto rows = ovcodes::testing::sheet_cells(*s, 6, 10);
  EXPECT_EQ(rows[0], (Texts{"Artikel", "Omschrijving", "Groep", "Naam", "Merk", "Merknaam", "Aantal", "Eenheid",
                            "Gemiddelde prijs", "Omzet ex.BTW in E"}));
  // The price column holds a formula, so rows[1][8] is compared with itself to leave it out here;
  // the formula is checked further down.
  EXPECT_EQ(rows[1], (Texts{"-", "Omzet zonder artikelcode", "-", "-", "-", "-", "1", "-", rows[1][8], "50"}));
  EXPECT_EQ(rows[2], (Texts{"A1", "Haver", "10", "Granen", "1", "Akkerland", "4", "kg", rows[2][8], "45"}));
  EXPECT_EQ(rows[3], (Texts{"A2", "Rogge", "10", "Granen", "-", "-", "2", "kg", rows[3][8], "20"}));
  EXPECT_EQ(rows[4], (Texts{"B1", "Kalkammonsalpeter", "20", "Meststoffen", "2", "Boerenkracht", "4", "kg", rows[4][8], "150"}));
  // For Haver this comes to 45 / 4 = 11.25. The test on G guards a row whose quantities net to 0
  // against a division by zero.
  EXPECT_EQ(s->cell("I3")->formula, "IF(G3=0,0,ROUND(J3/G3,2))");
  EXPECT_EQ(rows[5][8], "Totaal");
  // Spans the four article rows: 50 + 45 + 20 + 150 = 265.
  EXPECT_EQ(s->cell("J6")->formula, "SUM(J2:J5)");
  for (const char* ref : {"G3", "J3", "J5"}) {
    SCOPED_TRACE(ref);
    EXPECT_EQ(s->cell(ref)->type, "n");
    EXPECT_EQ(s->cell(ref)->number_format, "#,##0.00");
  }
  // Article, group and brand are cells of type s, text, even where they are digits such as 10;
  // quantity and turnover above are numbers.
  for (const char* ref : {"A3", "C3", "E3"}) EXPECT_EQ(s->cell(ref)->type, "s") << ref;
  for (const char* ref : {"A1", "J1", "I6", "J6"}) EXPECT_TRUE(s->cell(ref)->bold) << ref;
  EXPECT_FALSE(s->cell("A3")->bold);
  // The array counts from 0 and columns from 1, hence c - 1.
  const double widths[] = {12, 40, 6, 30, 6, 30, 10, 10, 16, 18};
  for (int c = 1; c <= 10; ++c) EXPECT_NEAR(s->columns.at(c).width, widths[c - 1], 1.0) << c;
}

// The texts from `first` on, `n` of them.
Texts after(const Texts& texts, const std::string& first, std::size_t n) {
  // A missing text gives back one made-up line that names it, so the comparison fails with a
  // readable message.
  const auto it = std::find(texts.begin(), texts.end(), first);
  if (it == texts.end()) return {"(" + first + " not printed)"};
  return Texts(it, std::min(texts.end(), it + static_cast<std::ptrdiff_t>(n)));
}
// Compares whole texts: a printed 265,00 does not count as 65,00.
std::ptrdiff_t count(const Texts& texts, const std::string& t) { return std::count(texts.begin(), texts.end(), t); }
// Gives the index of the first match, or the size of the page for a text that is not on it.
std::ptrdiff_t place(const Texts& texts, const std::string& t) {
  return std::find(texts.begin(), texts.end(), t) - texts.begin();
}

// Prints the same 265 in three forms. By group and by brand there are three blocks, for number 0
// and for the two seeded numbers, each with its subtotal; by turnover the blocks go and one list
// is left.
TEST_P(TurnoverArticles, TheReportByGroupOrBrandBreaksWithSubtotalsAndShares) {
  world();
  Texts page = printed("G", 0, 0, 0, 0, 0);
  EXPECT_EQ(count(page, "Omzet artikelen"), 1);
  EXPECT_EQ(count(page, "Tijdvak: 01-01-2026 t/m 31-03-2026"), 1);
  EXPECT_EQ(count(page, "Klant: Klant Noord"), 0);
  // The line without article first, in group 0; Haver 4 for 45 is 16,98 % of 265.
  EXPECT_LT(place(page, "Omzet zonder artikelcode"), place(page, "Granen (10)"));
  EXPECT_EQ(after(page, "A1", 7), (Texts{"A1", "Haver", "4", "kg", "11,25", "45,00", "16,98%"}));
  // 150 / 4 = 37,50 and 150 / 265 = 56,60 %. The 5 delivered at amount 0 stay out of the printed
  // quantity too.
  EXPECT_EQ(after(page, "B1", 7), (Texts{"B1", "Kalkammonsalpeter", "4", "kg", "37,50", "150,00", "56,60%"}));
  EXPECT_EQ(count(page, "Subtotaal:"), 3);
  // The subtotal of Granen, 45 + 20; neither of its article lines shows that amount.
  EXPECT_EQ(count(page, "65,00"), 1);
  EXPECT_EQ(count(page, "265,00"), 1);

  // By brand: Rogge and the line without article are brandless, brand 0 comes first.
  page = printed("M", 0, 0, 0, 0, 0);
  // Brand 0 is headed by the word alone, where the other brands have their number in brackets.
  EXPECT_EQ(count(page, "Merkloos"), 1);
  EXPECT_LT(place(page, "Merkloos"), place(page, "Akkerland (1)"));
  EXPECT_LT(place(page, "Akkerland (1)"), place(page, "Boerenkracht (2)"));
  EXPECT_EQ(count(page, "Subtotaal:"), 3);
  EXPECT_EQ(count(page, "70,00"), 1);  // Rogge and the line without article

  // By turnover: a plain list, the largest first, only the total.
  page = printed("O", 0, 0, 0, 0, 0);
  // Descending: B1 with 150, the line without article with 50, A1 with 45, A2 with 20.
  EXPECT_LT(place(page, "B1"), place(page, "A1"));
  EXPECT_LT(place(page, "Omzet zonder artikelcode"), place(page, "A1"));
  EXPECT_LT(place(page, "A1"), place(page, "A2"));
  EXPECT_EQ(count(page, "Subtotaal:"), 0);
  EXPECT_EQ(count(page, "Granen (10)"), 0);
  EXPECT_EQ(count(page, "265,00"), 1);
}

TEST_P(TurnoverArticles, TotalsFormsOneGroupAndOneCustomerChangeWhatPrints) {
  world();
  // In the totals forms a group is one line: Granen has quantity 4 + 2 = 6,00 and share 65 / 265 =
  // 24,53 %. Shares go by the filtered total, so brand 2 alone is 100,00%. With a single group or
  // brand no subtotal prints, as it would equal the total.
  const struct {
    const char* what;
    const char* sort;
    std::int16_t group;
    std::uint8_t group_totals;
    std::int32_t customer, brand;
    std::uint8_t brand_totals;
    Texts present, absent;
  } cases[] = {
      {"group totals", "G", 0, 1, 0, 0, 0,
       {"Omzet per artikelgroep", "Groep", "Granen (10)", "6,00", "65,00", "24,53%", "Meststoffen (20)", "150,00"},
       {"Haver", "Subtotaal:", "Gemiddelde prijs", "Artikel"}},
      {"brand totals", "M", 0, 0, 0, 0, 1,
       {"Omzet per merk", "Merk", "Merkloos", "70,00", "Akkerland (1)", "45,00", "Boerenkracht (2)"},
       {"Rogge", "Subtotaal:", "Gemiddelde prijs", "Artikel"}},
      {"one group", "G", 10, 0, 0, 0, 0, {"A1", "A2", "65,00"}, {"B1", "Subtotaal:", "Omzet zonder artikelcode"}},
      {"one brand", "M", 0, 0, 0, 2, 0, {"B1", "150,00", "100,00%"}, {"A1", "Subtotaal:"}},
      {"one customer", "G", 0, 0, south, 0, 0, {"Klant: Klant Zuid", "A1", "15,00", "165,00"}, {"A2", "Rogge"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Texts page = printed(c.sort, c.group, c.group_totals, c.customer, c.brand, c.brand_totals);
    // At least once rather than exactly once: with brand 2 alone, 150,00 is both the article's
    // line and the total.
    for (const std::string& t : c.present) EXPECT_GE(count(page, t), 1) << t;
    for (const std::string& t : c.absent) EXPECT_EQ(count(page, t), 0) << t;
  }
}

// Follows the work table through four endings: done, failed, cancelled and nothing found. The
// probe hands over the table's name during the run, which is what makes it possible to ask for the
// table afterwards.
TEST_P(TurnoverArticles, TheWorkTableGoesAfterTheRunACancelAndAFailure) {
  world();
  std::string name;
  std::shared_ptr<rt::data::Store> store = rt::data::store(OPENPOSTEN::definition().info.storage);
  statistics::set_turnover_articles_probe([&](const std::string& work) { name = work; });
  const auto still_there = [&] {
    auto run = driver_->start("Probe", [&] { return store->connection().temporary_exists(name) ? 1 : 0; });
    return run.result() != 0;
  };
  ASSERT_TRUE(sheet().has_value());
  // Without a name, still_there() would have no table to ask for and its answer would prove
  // nothing.
  ASSERT_FALSE(name.empty());
  EXPECT_FALSE(still_there());

  // A run that fails once the table holds its rows.
  statistics::set_turnover_articles_probe([&](const std::string& work) {
    // Noted before the throw, so that still_there() asks for this run's table and not for that of
    // the run above.
    name = work;
    throw std::runtime_error("injected");
  });
  auto failing = driver_->start("ProcessOmzetArtikelen", [] {
    // Starts as true, so a run that ends without the exception returns 1 as well and fails the
    // test.
    bool open_after = true;
    try {
      ProcessOmzetArtikelen(from, to, "E", "G", 0, 0, 0, 0, 0);
    } catch (const std::runtime_error&) {
      // Read where the exception arrives: the table must already be closed when it leaves
      // ProcessOmzetArtikelen.
      open_after = Access::OPENPOSTEN->opened();
    }
    return open_after ? 1 : 0;
  });
  EXPECT_EQ(failing.result(), 0);
  EXPECT_FALSE(still_there());
  EXPECT_TRUE(documents_->opened().empty());

  // Cancelled in its progress window after the first month: nothing is made, and it says so.
  name.clear();
  std::string seen;
  rt::ui::WorkProgress::set_step_watch([&seen](std::int64_t done, std::int64_t of) {
    if (done != 1) return;
    // Looks for the window with a visible cancel button, notes its caption, the button's tooltip
    // and the number of steps, and posts the event that accepts the button.
    for (const rt::ui::WindowRef& w : rt::ui::open_windows()) {
      const auto s = w.snapshot();
      const rt::ui::Control* cancel = s->find(rt::ui::progress_cancel_name);
      if (cancel == nullptr || cancel->hidden) continue;
      seen = s->caption + " | " + cancel->tooltip + " | " + std::to_string(of);
      w.post(rt::ui::Event{.kind = rt::ui::EventKind::Accepted, .control = cancel->id});
    }
  });
  for (const char* output : {"E", "P"}) {
    SCOPED_TRACE(output);
    auto cancelled = driver_->start("ProcessOmzetArtikelen", [output] {
      ProcessOmzetArtikelen(from, to, output, "G", 0, 0, 0, 0, 0);
      // Gives 1 if the table is still open or if its temporary name is still set; a cancel has to
      // undo both.
      return Access::OPENPOSTEN->opened() || !Access::OPENPOSTEN->temporary_name().empty() ? 1 : 0;
    });
    // The run waits on this message, so it must be answered before result() can return.
    Screen told = driver_->wait_for("Omzet artikelen");
    EXPECT_EQ(told.message().text, "De verwerking is afgebroken; er is geen overzicht gemaakt.");
    told.answer(rt::MessageAnswer::Ok);
    EXPECT_EQ(cancelled.result(), 0);
    // The throwing probe of the failure part is still in place and name was cleared, so an empty
    // name shows that the cancelled run did not get as far as the probe.
    EXPECT_TRUE(name.empty());
    EXPECT_EQ(seen, std::string(output[0] == 'E' ? "Exporteren naar Microsoft Excel" : "Voorbereiden overzicht") +
                        " | Annuleer Verwerking | 3");
  }
  // Taken out here, or the next run would be cancelled at its first month instead of reaching its
  // own message.
  rt::ui::WorkProgress::set_step_watch({});
  EXPECT_TRUE(documents_->opened().empty());

  // Nothing in the period: the no-records message, no table, no sheet.
  auto empty = driver_->start("ProcessOmzetArtikelen", [] {
    ProcessOmzetArtikelen(rt::make_date(2024, 1, 1), rt::make_date(2024, 1, 31), "E", "G", 0, 0, 0, 0, 0);
    return 0;
  });
  Screen none = driver_->wait_for("Geen items");
  none.answer(rt::MessageAnswer::Ok);
  empty.result();
  EXPECT_TRUE(name.empty());
  EXPECT_TRUE(documents_->opened().empty());
}

// Drives one window through its rules from top to bottom. The order matters: a totals or filter
// box left ticked disables boxes that a later step needs, so these are unticked before the next
// pair is tried.
TEST_P(TurnoverArticles, TheOptionsWindowsBoxesFollowEachOtherAndTheOutput) {
  world();
  auto run = driver_->start("PresetOmzetArtikelen", [] {
    PresetOmzetArtikelen();
    return 0;
  });
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Omzet artikelen");
  EXPECT_EQ(s.value("?LOC:SORTEER"), "G");
  for (const char* n : {"?LOC:Groep", "?LOC:Merk", "?LOC:Relatie"}) EXPECT_FALSE(s.enabled(n)) << n;

  // Group totals: sort by group, no brand boxes, no group filter.
  s.choose("?LOC:SORTEER", "Omzet");
  // The sort was set to Omzet just before, so the return to G can be seen to come from ticking
  // this box.
  s.check("?LOC:GROEPTOTAAL", true);
  EXPECT_EQ(s.value("?LOC:SORTEER"), "G");
  EXPECT_FALSE(s.enabled("?LOC:SORTEER"));
  for (const char* n : {"?LOC:MERKTOTAAL", "?LOC:MERKFILTER", "?LOC:GROEPFILTER"}) EXPECT_FALSE(s.enabled(n)) << n;
  s.check("?LOC:GROEPTOTAAL", false);
  EXPECT_TRUE(s.enabled("?LOC:SORTEER"));
  EXPECT_TRUE(s.enabled("?LOC:MERKFILTER"));

  // Brand totals likewise, sorting by brand.
  s.check("?LOC:MERKTOTAAL", true);
  EXPECT_EQ(s.value("?LOC:SORTEER"), "M");
  EXPECT_FALSE(s.enabled("?LOC:GROEPTOTAAL"));
  EXPECT_FALSE(s.enabled("?LOC:MERKFILTER"));
  s.check("?LOC:MERKTOTAAL", false);

  // A customer group's number is dropped; an article group's stays with its name.
  s.check("?LOC:GROEPFILTER", true);
  EXPECT_TRUE(s.enabled("?LOC:Groep"));
  EXPECT_FALSE(s.enabled("?LOC:MERKFILTER"));
  // Group 90 exists, but its kind is D: the number is dropped for its kind and not for being
  // unknown.
  s.type("?LOC:Groep", "90");
  EXPECT_EQ(strip(s.value("?LOC:Groep")), "");
  s.type("?LOC:Groep", "10");
  EXPECT_EQ(s.text("?GRP:Naam"), "Granen");
  // Unticking the filter also wipes the number, so no filter is left behind that the window no
  // longer shows as on.
  s.check("?LOC:GROEPFILTER", false);
  EXPECT_EQ(strip(s.value("?LOC:Groep")), "");

  // A supplier is no customer.
  s.check("?LOC:RELATIEFILTER", true);
  s.type("?LOC:Relatie", std::to_string(supplier));
  EXPECT_EQ(strip(s.text("?REL:Naam")), "");
  s.type("?LOC:Relatie", std::to_string(south));
  EXPECT_EQ(s.text("?REL:Naam"), "Klant Zuid");

  // The sheet: no totals, no sort.
  s.check("?LOC:GROEPTOTAAL", true);
  s.choose("?Uitvoer", "Excel");
  // The tick set just before is undone by choosing Excel, and the box stays disabled until the
  // output is Printer again.
  EXPECT_EQ(s.value("?LOC:GROEPTOTAAL"), "0");
  EXPECT_FALSE(s.enabled("?LOC:GROEPTOTAAL"));
  EXPECT_FALSE(s.enabled("?LOC:MERKTOTAAL"));
  EXPECT_TRUE(s.hidden("?LOC:SORTEER"));
  s.choose("?Uitvoer", "Printer");
  EXPECT_FALSE(s.hidden("?LOC:SORTEER"));
  EXPECT_TRUE(s.enabled("?LOC:GROEPTOTAAL"));
  s.close();
  run.result();
}

// The preview saved as PDF reads, through pdftotext, as the page it shows: the header with the
// period and the customer, the group of the south's articles with its subtotal, the total.
TEST_P(TurnoverArticles, ThePreviewSavedAsPdf) {
  world();
  const fs::path pdf = folder_ / "omzet.pdf";
  {
    // Declared before the driver, so it is destroyed after it. The block ends both before the file
    // is read.
    const ovcodes::testing::PdfFrontEnd front_end(pdf);
    rt::ui::testing::Driver driver;
    auto run = driver.start("ProcessOmzetArtikelen", [] {
      ProcessOmzetArtikelen(from, to, "P", "G", 0, 0, south, 0, 0);
      return 0;
    });
    ovcodes::testing::save_preview_as_pdf(driver, "Afdrukvoorbeeld Omzet artikelen");
    run.result();
  }
  ASSERT_TRUE(fs::exists(pdf));
  const std::string text = ovcodes::testing::pdf_text(pdf);
  // With the south alone the total is 165, so A1 is 15 / 165 = 9,09 % and B1 is 150 / 165 = 90,91
  // %, not their shares of 265.
  const Texts in_order = {"Omzet artikelen", "Tijdvak: 01-01-2026 t/m 31-03-2026", "Klant: Klant Zuid", "Artikel",
                          "Omzet in %", "Granen (10)", "A1", "Haver", "15,00", "9,09%", "Subtotaal:", "Meststoffen (20)",
                          "B1", "Kalkammonsalpeter", "37,50", "150,00", "90,91%", "Totaal:", "165,00"};
  // Moves past each text found, so the texts must come in the listed order and not merely be
  // somewhere on the page.
  std::size_t at = 0;
  for (const std::string& t : in_order) {
    const std::size_t found = text.find(t, at);
    ASSERT_NE(found, std::string::npos) << "'" << t << "' after " << at << " in\n" << text;
    at = found + t.size();
  }
  EXPECT_EQ(text.find("Rogge"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Stores, TurnoverArticles, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "postgres" : "sqlite"; });

using TurnoverArticlesShots = ovcodes::testing::ScreensOn<TradeTest>;

// The options window is drawn before world() adds its rows; the preview needs them, so they come
// in between.
TEST_F(TurnoverArticlesShots, TheOptionsWindowAndThePreviewAsDrawn) {
  auto run = driver_->start("PresetOmzetArtikelen", [] {
    PresetOmzetArtikelen();
    return 0;
  });
  Screen s = run.screen();
  settle();
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovtrade_omzet_artikelen.png"));
  s.close();
  run.result();

  TurnoverArticles::world();
  run = driver_->start("ProcessOmzetArtikelen", [] {
    ProcessOmzetArtikelen(from, to, "P", "G", 0, 0, 0, 0, 0);
    return 0;
  });
  Screen preview = driver_->wait_for("Afdrukvoorbeeld Omzet artikelen");
  settle();
  EXPECT_TRUE(app_->save_screenshot(preview.ref().id(), "ovtrade_omzet_artikelen_voorbeeld.png"));
  // Closes the preview that the run is waiting on, so that result() can return.
  preview.press("?Sluiten");
  run.result();
}

}  // namespace turnover_articles_tests
}  // namespace ovtrade::testing
