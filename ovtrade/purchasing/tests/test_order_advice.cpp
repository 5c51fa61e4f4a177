// The order advice: the rule of one article (economic stock, minimum and maximum, the supplier's
// minimum order quantity, packing and ratio, the mark in stock units), the sheet with its cost
// rows and the printed report over a small assortment on both stores, the purchase order it
// makes (header and lines in one transaction, nothing when a line is refused), and the options
// window through the headless driver, with its screenshot.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/tests/raw_rows.h"
#include "ovcodes/tests/report_support.h"
#include "ovcodes/tests/screens_support.h"
#include "ovlogic/settings.h"
#include "ovlogic/tests/trade_world.h"
#include "ovtrade/purchasing/order_advice.h"
#include "ovtrade/purchasing/tests/purchase_report_test.h"
#include "ovtrade/tests/ovtrade_fixture.h"
#include "runtime/office/desktop_open.h"
#include "runtime/report/devices.h"
#include "runtime/report/preview.h"
#include "tests/report_fixture.h"
#include "tests/xlsx_reader.h"

namespace ovtrade::purchasing::testing {
namespace {

using ovcodes::testing::raw_insert;
using ovlogic::testing::dec;
using ovtrade::testing::strip;
using rt::office::testing::XlsxSheet;
using rt::ui::testing::Screen;
using Texts = std::vector<std::string>;

TEST(OrderAdviceRule, TheTermsTurnTheAdviceIntoWhatIsOrdered) {
  // The advice is counted in stock units and the quantity in order units. With a ratio of 12 an
  // advice of 24 is a quantity of 2.
  const struct {
    const char* what;
    AdviceTerms terms;
    const char *advice, *quantity;
    bool exceeds;
  } cases[] = {
      {"raised to the minimum order, then up to the packing", {.economic = dec("3"), .minimum = 10, .least = 12, .packing = 5},
       "7", "15", false},
      {"down to the packing with a maximum: nothing", {.economic = dec("42"), .minimum = 45, .maximum = 50, .packing = 12},
       "8", "0", false},
      {"a whole multiple stays", {.economic = dec("0"), .minimum = 10, .packing = 5}, "10", "10", false},
      {"ratio without maximum: 24 is 2", {.economic = dec("0"), .minimum = 24, .ratio = 12}, "24", "2", false},
      {"ratio without maximum: 25 is 3", {.economic = dec("0"), .minimum = 25, .ratio = 12}, "25", "3", false},
      {"ratio with a maximum: 25 is 2", {.economic = dec("0"), .minimum = 25, .maximum = 25, .ratio = 12}, "25", "2",
       false},
      {"the minimum order passes the maximum", {.economic = dec("90"), .minimum = 95, .maximum = 100, .least = 20},
       "10", "20", true},
      // 3 order units of 12 are 36 stock units: past the maximum, though 3 + 10 is not.
      {"the mark counts stock units", {.economic = dec("10"), .minimum = 20, .maximum = 30, .least = 36, .ratio = 12},
       "20", "3", true},
      {"at the minimum: none", {.economic = dec("10"), .minimum = 10, .maximum = 20}, "0", "0", false},
      {"one below: up to the maximum", {.economic = dec("9"), .minimum = 10, .maximum = 20}, "11", "11", false},
      {"no minimum, negative stock: never", {.economic = dec("-5"), .minimum = 0, .maximum = 20}, "0", "0", false},
      {"a broken stock rounds up to the packing", {.economic = dec("2.5"), .minimum = 10, .packing = 4}, "7.5", "8",
       false},
  };
  // The steps the cases pin down: below the minimum, the advice fills up to the maximum, or to the
  // minimum when there is no maximum. It is raised to the minimum order, then divided by the ratio
  // or fitted to the packing, up without a maximum and down with one. So 10 - 3 = 7 becomes 12 and
  // then 15, while 50 - 42 = 8 in packs of 12 becomes 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Advice a = advise(c.terms);
    EXPECT_EQ(a.advice, dec(c.advice));
    EXPECT_EQ(a.quantity, dec(c.quantity));
    // The mark compares the stock after delivery with the maximum: 90 + 20 = 110 passes 100, and
    // 10 + 3 × 12 = 46 passes 30.
    EXPECT_EQ(a.exceeds, c.exceeds);
  }
  // An article not kept in stock counts what is on order less what is sold only.
  EXPECT_EQ(economic_stock(dec("10"), dec("3"), dec("4"), true), dec("11"));
  // The arguments are stock 10, sold 3 and on order 4: 10 - 3 + 4 = 11 when the article is kept in
  // stock, and 4 - 3 = 1 when it is not.
  EXPECT_EQ(economic_stock(dec("10"), dec("3"), dec("4"), false), dec("1"));
}

// The relation numbers of the two suppliers. Westland's also appears as the text "500" where a
// test types it or reads it in print.
constexpr std::int32_t westland = 500, noord = 600;

// Builds one assortment in world() and runs the advice over it as a sheet, in print, as a purchase
// order and from its options window. The expected values of the tests all depend on the tables
// there, so a change to an article or its terms touches several tests at once.
class OrderAdviceTest : public PurchaseReportTest {
protected:
  void SetUp() override {
    PurchaseReportTest::SetUp();
    GLO::BOEKINGSDATUM = rt::make_date(2026, 3, 10);
  }

  // One article and its stock. `kept` tells whether it is kept in stock, `technical` is the
  // quantity received for it, and `price_unit` is the number of units its price is for.
  struct Article {
    const char *code, *description;
    std::int32_t supplier;
    std::uint8_t kept;
    std::int32_t minimum, maximum, packing;
    const char* technical;
    const char* price_unit = "1";
  };
  // The supplier's terms for one article. A lead time of 0 leaves the supplier's own in force, so
  // A1 shows 3 days and A3 its own 5.
  struct Terms {
    const char* article;
    std::int32_t least, packing, ratio;
    std::int16_t lead;
    const char *code, *price, *discount;
  };

  // Supplier 500 (lead time 3 days, order and shipping costs) with five articles to advise and
  // two not, one article of supplier 600; 9001 an order to receive of 2 bolts.
  static void world() {
    raw_insert(Access::VALUTA, [] {
      VAL.CODE = "EUR";
      VAL.MUNT = "E";
      VAL.KOERS = dec("1");
      VAL.AFRONDING = dec("0.01");
    });
    // Both suppliers deliver in 3 days, but only Westland has order and shipping costs, which
    // appear under its advice.
    for (auto [number, name] : {std::pair{westland, "Zaadhandel Westland"}, std::pair{noord, "Agrarisch Noord"}})
      raw_insert(Access::RELATIE, [&] {
        REL.NUMMER = number;
        REL.SOORT = "C";
        REL.NAAM = name;
        REL.LEVERTIJD = 3;
        if (number == westland) {
          REL.ORDERKOSTEN = dec("12.50");
          REL.ORDERKOSTENVERVALLEN = dec("250");
          REL.VERZENDKOSTEN = dec("7.50");
        }
      });
    // A2 and A6 are the two that must not appear. A2 needs 50 - 42 = 8, less than one pack of 12,
    // and with a maximum that rounds down to nothing. A6 has a negative stock but no minimum. A2
    // has no terms below, so the packing used is the article's own.
    const Article articles[] = {
        {"A1", "Bouten", westland, 1, 10, 0, 0, "1"},   {"A2", "Moeren", westland, 1, 45, 50, 12, "42"},
        {"A3", "Ringen", westland, 1, 95, 100, 0, "90"}, {"A4", "Pluggen", westland, 1, 24, 0, 0, "0"},
        {"A5", "Schroeven", westland, 1, 25, 0, 0, "0"}, {"A6", "Zonder minimum", westland, 1, 0, 20, 0, "-5"},
        {"A7", "Zaaizaad", westland, 0, 250, 0, 0, "100", "100"}, {"B1", "Hooi", noord, 1, 10, 0, 0, "0"},
    };
    for (const Article& a : articles) {
      raw_insert(Access::ARTIKEL, [&] {
        ART.CODE = a.code;
        ART.OMSCHRIJVING = a.description;
        ART.LEVERANCIER = a.supplier;
        ART.VOORRAAD = a.kept;
        ART.MINIMUMVOORRAAD = a.minimum;
        ART.MAXIMUMVOORRAAD = a.maximum;
        ART.EENHEIDVERPAKKING = a.packing;
        ART.EENHEID = "st";
        ART.EENHEIDPRIJS = dec(a.price_unit);
      });
      // The technical stock: a received line.
      raw_insert(Access::REGEL, [&] {
        REG.INKOOPID = 8000;
        // The article's place in the array gives the line number, 1 to 8. This needs the loop to
        // run by reference, as the address of a copy would not lie within the array.
        REG.INKOOPREGEL = dec(std::to_string(&a - articles + 1).c_str());
        REG.ARTIKEL = a.code;
        REG.MAGAZIJN = 1;
        REG.MAGAZIJNDATUM = rt::make_date(2026, 1, 5);
        // Received and ordered are equal, so these lines add to the stock and leave nothing on
        // order.
        REG.GELEVERD = dec(a.technical);
        REG.BESTELD = dec(a.technical);
      });
    }
    // On order: 2 bolts.
    raw_insert(Access::INKOOPORDER, [] {
      // The highest document ID in this world, so a purchase order made by the advice gets 9002;
      // the test with the refused line relies on that.
      IKO.ID = 9001;
      IKO.NUMMER = 4711;
      IKO.RELATIE = westland;
      IKO.STATUS = 4;
    });
    // Nothing is received on this line, so its 2 pieces count as on order and bring the economic
    // stock of A1 to 1 + 2 = 3.
    raw_insert(Access::REGEL, [] {
      REG.INKOOPID = 9001;
      REG.INKOOPREGEL = dec("1");
      REG.ARTIKEL = "A1";
      REG.MAGAZIJN = 1;
      REG.BESTELD = dec("2");
    });
    // A2, A6 and B1 have no terms with their supplier. The others each bring one rule to bear: a
    // minimum order with packs for A1, a minimum order past the maximum for A3, a ratio for A4 and
    // A5, and a discount for A7.
    const Terms terms[] = {
        {"A1", 12, 5, 0, 0, "B-01", "2.00", "0"},  {"A3", 20, 0, 0, 5, "R-03", "1.00", "0"},
        {"A4", 0, 0, 12, 0, "P-04", "6.00", "0"},  {"A5", 0, 0, 12, 0, "S-05", "6.00", "0"},
        {"A7", 0, 0, 0, 0, "Z-07", "12.00", "10"},
    };
    for (const Terms& t : terms)
      raw_insert(Access::PRIJSINKOOP, [&] {
        PRI.RELATIE = westland;
        PRI.VALUTA = "EUR";
        PRI.ARTIKEL = t.article;
        PRI.STAFFELS = "G";
        PRI.PRIJS = dec(t.price);
        PRI.KORTING = dec(t.discount);
        PRI.BESTELAANTAL = t.least;
        PRI.BESTELVERPAKKING = t.packing;
        PRI.BESTELVERHOUDING = t.ratio;
        PRI.LEVERTIJD = t.lead;
        PRI.BESTELCODE = t.code;
        // Only A3 has a description of the supplier's. The purchase order line uses it, while the
        // advice keeps the article's own "Ringen".
        if (std::string(t.article) == "A3") PRI.BESTELOMSCHRIJVING = "Sluitringen M8";
      });
    // The settings a new purchase order takes over: its number 5000, payment condition 3, shipping
    // method 2 and warehouse 1. They come back as "5000 s2 500 b3 v2" and "w1" in made_orders().
    Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "EersteInkooporder", "5000");
    Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "Betalingsconditie", "3");
    Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "Verzendwijze", "2");
    Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "StandaardMagazijn", "1");
  }

  // Runs the advice; the messages it shows are answered and kept.
  std::optional<XlsxSheet> advice_sheet(std::int32_t supplier, std::int16_t group, std::uint8_t make_order,
                                        Texts* told = nullptr) {
    // The output "E" asks for the sheet; told may be null when a test does not care about the
    // messages.
    return sheet_of([=] { ReportBesteladvies(supplier, group, make_order, "E"); }, told);
  }

  // The purchase documents other than 9001, each "number status supplier payment shipping",
  // and their lines "line article ordered unit description amount warehouse".
  static Texts made_orders() {
    // Reads the headers first and the lines per header after that, so the result lists all the
    // headers before the first line. Lines without a header, such as those of document 8000, are
    // not found this way.
    Texts out;
    EXPECT_EQ(Access::INKOOPORDER->open(), rt::Severity::Benign);
    EXPECT_EQ(Access::REGEL->open(), rt::Severity::Benign);
    // A cleared key puts the scan before the first document, so every header in the file is
    // visited.
    IKO.clear();
    Access::INKOOPORDER->set_from(IKO.IDkey);
    std::vector<std::int64_t> ids;
    while (Access::INKOOPORDER->try_next() == rt::data::Status::Ok)
      if (IKO.ID.value() != 9001) {
        ids.push_back(IKO.ID.value());
        out.push_back(std::to_string(IKO.NUMMER.value()) + " s" + std::to_string(IKO.STATUS.value()) + " " +
                      std::to_string(IKO.RELATIE.value()) + " b" + std::to_string(IKO.BETALINGSCONDITIE.value()) + " v" +
                      std::to_string(IKO.VERZENDWIJZE.value()) + " " + strip(IKO.VALUTA.str()));
      }
    for (const std::int64_t id : ids) {
      REG.clear();
      REG.INKOOPID = id;
      // Starts at the first line of this document and stops as soon as a line of another one, or
      // the end of the file, is reached.
      Access::REGEL->set_from(REG.InkoopKey);
      while (Access::REGEL->try_next() == rt::data::Status::Ok && REG.INKOOPID.value() == id)
        out.push_back(REG.INKOOPREGEL.value().normalized().to_string() + " " + strip(REG.ARTIKEL.str()) + " " +
                      REG.BESTELD.value().normalized().to_string() + " " + strip(REG.EENHEID.str()) + " " +
                      strip(REG.OMSCHRIJVING.str()) + " " + REG.BEDRAG.value().to_string() + " w" +
                      std::to_string(REG.MAGAZIJN.value()));
    }
    Access::REGEL->close();
    Access::INKOOPORDER->close();
    return out;
  }

  // Shared by the tests on the two stores, which must give the same sheet.
  void sheet_with_costs();
};

void OrderAdviceTest::sheet_with_costs() {
  world();
  // Group 0 means no choice of group, and the last 0 asks for the advice without a purchase order.
  const auto s = advice_sheet(westland, 0, 0);
  ASSERT_TRUE(s.has_value());
  const auto rows = ovcodes::testing::sheet_cells(*s, 10, 10);
  EXPECT_EQ(rows[0], (Texts{"Artikel", "Omschrijving", "Econ.voorraad", "Min.voorraad", "Max.voorraad", "Advies",
                            "Te bestellen", "Leverancier", "Bestelcode", "Levertijd"}));
  // Bolts: 1 in stock and 2 on order; the minimum order of 12 rounded up to packs of 5.
  EXPECT_EQ(rows[1], (Texts{"A1", "Bouten", "3", "10", "-", "7", "15", "Zaadhandel Westland", "B-01", "3"}));
  // A2 is missing between A1 and A3, as its quantity came to 0. For A3 the advice is 100 - 90 = 10
  // and the supplier's minimum order makes it 20.
  EXPECT_EQ(rows[2], (Texts{"A3", "Ringen", "90", "95", "100", "10", "20", "Zaadhandel Westland", "R-03", "5"}));
  // A zero is left out of the sheet, hence "-" for the stock and the maximum. 24 pieces in units
  // of 12 make 2; the 25 of A5 make 3, because without a maximum a broken unit goes up.
  EXPECT_EQ(rows[3], (Texts{"A4", "Pluggen", "-", "24", "-", "24", "2", "Zaadhandel Westland", "P-04", "3"}));
  EXPECT_EQ(rows[4], (Texts{"A5", "Schroeven", "-", "25", "-", "25", "3", "Zaadhandel Westland", "S-05", "3"}));
  // Not kept in stock: its 100 received do not count.
  EXPECT_EQ(rows[5], (Texts{"A7", "Zaaizaad", "-", "250", "-", "250", "250", "Zaadhandel Westland", "Z-07", "3"}));
  // The costs two rows apart under the articles.
  EXPECT_EQ(rows[6], Texts(10, "-"));
  // The amounts are Westland's order costs, the value from which they lapse, and its shipping
  // costs.
  EXPECT_EQ(rows[7][1], "Orderkosten E 12,50 (vervalt vanaf E 250,00)");
  EXPECT_EQ(rows[9][1], "Verzendkosten E 7,50");
  for (const char* ref : {"C2", "D2", "F2", "G2", "J2"}) {
    SCOPED_TRACE(ref);
    EXPECT_EQ(s->cell(ref)->type, "n");
  }
  // Text format for the article code and the order code, so that a sheet program does not turn a
  // code of digits into a number and lose its leading zeros.
  EXPECT_EQ(s->columns.at(1).number_format, "@");
  EXPECT_EQ(s->columns.at(9).number_format, "@");
  EXPECT_NEAR(s->columns.at(2).width, 40, 1);
  EXPECT_NEAR(s->columns.at(8).width, 30, 1);
  EXPECT_NEAR(s->columns.at(10).width, 8, 1);
}

TEST_F(OrderAdviceTest, TheSheetListsTheAdvisedArticlesOfTheSupplierAndItsCosts) { sheet_with_costs(); }

TEST_F(OrderAdviceTest, TheSheetIsTheSameOnTheDataServer) {
  // Without a data server the test ends here and checks nothing.
  if (!use_data_server()) return;
  sheet_with_costs();
}

TEST_F(OrderAdviceTest, AGroupOrEveryArticleTakesEachArticlesOwnSupplier) {
  world();
  // An article without a supplier whose code falls between A3 and A4. With nothing in stock and a
  // minimum of 1 it is advised, so a row without supplier comes between two rows of Westland.
  raw_insert(Access::ARTIKEL, [] {
    ART.CODE = "A35";
    ART.OMSCHRIJVING = "Los";
    ART.MINIMUMVOORRAAD = 1;
  });
  // Supplier 0 and group 0 together take the whole assortment, so B1 of the other supplier appears
  // as well.
  const auto s = advice_sheet(0, 0, 0);
  ASSERT_TRUE(s.has_value());
  const auto rows = ovcodes::testing::sheet_cells(*s, 9, 10);
  Texts codes, suppliers;
  for (std::size_t r = 1; r < rows.size(); ++r) {
    codes.push_back(rows[r][0]);
    suppliers.push_back(rows[r][7]);
  }
  // After an article without supplier the next one of Westland still names it; no cost rows
  // without one supplier.
  EXPECT_EQ(codes, (Texts{"A1", "A3", "A35", "A4", "A5", "A7", "B1", "-"}));
  EXPECT_EQ(suppliers, (Texts{"Zaadhandel Westland", "Zaadhandel Westland", "-", "Zaadhandel Westland",
                              "Zaadhandel Westland", "Zaadhandel Westland", "Agrarisch Noord", "-"}));
  EXPECT_EQ(rows[3][9], "-");  // no supplier, no lead time
  // Nothing to advise: no sheet.
  EXPECT_FALSE(advice_sheet(noord, 7, 0).has_value());
}

TEST_F(OrderAdviceTest, TheOrderIsOneDocumentToPlaceWithALinePerAdvisedArticle) {
  world();
  Texts told;
  // The third argument asks for the order; the sheet is made along with it, and the message gives
  // the new number.
  ASSERT_TRUE(advice_sheet(westland, 0, 1, &told).has_value());
  EXPECT_EQ(told, Texts{"Inkooporder aangemaakt: U vindt de zojuist aangemaakte inkooporder terug onder nummer 5000-00"});
  // The payment condition and shipping method of the administration; the supplier's own order
  // description; 250 at 12,00 per 100 less 10 %: 27,00; the article not kept in stock has no
  // warehouse.
  EXPECT_EQ(made_orders(), (Texts{"5000 s2 500 b3 v2 EUR", "1 A1 15 st Bouten 30.00 w1", "2 A3 20 st Sluitringen M8 20.00 w1",
                                  "3 A4 2 st Pluggen 12.00 w1", "4 A5 3 st Schroeven 18.00 w1",
                                  "5 A7 250 st Zaaizaad 27.00 w0"}));
}

TEST_F(OrderAdviceTest, ARefusedLineLeavesNoOrderAtAll) {
  world();
  // A stray line where the new document's second line would go.
  raw_insert(Access::REGEL, [] {
    REG.INKOOPID = 9002;
    REG.INKOOPREGEL = dec("2");
    REG.ARTIKEL = "X";
  });
  Texts told;
  // The advice itself is not held up by the refused order: its sheet still opens.
  ASSERT_TRUE(advice_sheet(westland, 0, 1, &told).has_value());
  EXPECT_EQ(told, Texts{"Fout: Orderregel 2 kon niet worden toegevoegd; er is geen inkooporder aangemaakt."});
  // Header and first line are gone again. The stray row itself does not show, since made_orders()
  // finds lines through their header.
  EXPECT_EQ(made_orders(), Texts{});
  // A run without anything to order makes none and says nothing.
  told.clear();
  (void)advice_sheet(noord, 7, 1, &told);
  EXPECT_EQ(told, Texts{});
}

TEST_F(OrderAdviceTest, ThePrintedAdviceShowsTheCostsTheMarkAndTheLeadTimes) {
  world();
  auto run = driver_->start("ReportBesteladvies", [] {
    ReportBesteladvies(westland, 0, 0, "P");
    return 0;
  });
  Screen preview = driver_->wait_for("Afdrukvoorbeeld Besteladvies");
  // The texts are taken from the first page while the preview is still open; closing it lets the
  // report end.
  const auto pages = rt::report::preview_pages(preview.ref().id());
  Texts texts;
  ASSERT_TRUE(pages && pages->count() > 0);
  for (const std::string& t : rt::report::fixture::reading_order(*pages->page(0)))
    if (!strip(t).empty()) texts.push_back(strip(t));
  preview.press("?Sluiten");
  run.result();
  // Looks for a whole text, not a part of one, so each expected text must be printed exactly so.
  const auto has = [&texts](const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
  for (const char* t : {"Besteladvies", "Leverancier: 500  Zaadhandel Westland", "Orderkosten E 12,50 (vervalt vanaf E 250,00)",
                        "Verzendkosten E 7,50", "Artikel", "Economische voorraad", "Bestellen", "Levertijd", "Bouten",
                        "Ringen", "3 dgn", "5 dgn"})
    EXPECT_TRUE(has(t)) << t;
  // A3 alone passes its maximum, with 90 + 20 = 110 against 100; A1 also gets more than advised
  // but has no maximum to pass.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "!"), 1);
  // The quantity for Moeren is 0, Zonder minimum has no minimum, and Hooi belongs to the other
  // supplier.
  EXPECT_FALSE(has("Moeren"));
  EXPECT_FALSE(has("Zonder minimum"));
  EXPECT_FALSE(has("Hooi"));
}

TEST_F(OrderAdviceTest, TheOptionsWindowAsksForOneSupplierBeforeItMakesAnOrder) {
  world();
  auto run = driver_->start("PresetBesteladvies", [] {
    PresetBesteladvies();
    return 0;
  });
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Besteladvies");
  // With no filter chosen yet, the supplier, the group and the order are all closed; the supplier
  // and the order open up with the supplier filter.
  EXPECT_FALSE(s.enabled("?LOC:Relatie"));
  EXPECT_FALSE(s.enabled("?LOC:Inkooporder"));
  EXPECT_FALSE(s.enabled("?LOC:Groep"));
  s.check("?LOC:FilterRelatie", true);
  EXPECT_TRUE(s.enabled("?LOC:Relatie"));
  s.check("?LOC:Inkooporder", true);
  // An order needs one supplier to send it to, so OK is refused while the number is still empty.
  s.press("?OK");
  // No supplier yet: the window stays, nothing ran.
  s = run.screen();
  EXPECT_EQ(s.caption(), "Besteladvies");
  s.type("?LOC:Relatie", "500");
  // The name is looked up as soon as the number is typed, before OK is pressed.
  EXPECT_EQ(strip(s.text("?REL:Naam")), "Zaadhandel Westland");
  // Switching the supplier off takes the order along.
  s.check("?LOC:FilterRelatie", false);
  EXPECT_EQ(s.value("?LOC:Inkooporder"), "0");
  EXPECT_EQ(strip(s.value("?LOC:Relatie")), "");
  // Switching the filter off also emptied the number, so supplier and order are both entered
  // again.
  s.check("?LOC:FilterRelatie", true);
  s.type("?LOC:Relatie", "500");
  s.check("?LOC:Inkooporder", true);
  s.choose("?Uitvoer", "Excel");
  s.press("?OK");
  Texts told;
  // Also waits for the run to end, so the opened document can be counted after it.
  answer_messages(run, &told);
  EXPECT_EQ(told, Texts{"Inkooporder aangemaakt: U vindt de zojuist aangemaakte inkooporder terug onder nummer 5000-00"});
  EXPECT_EQ(documents_->opened().size(), 1u);
}

// The options window as the Qt front end draws it, offscreen (ovtrade_besteladvies.png beside
// the test program).
class OrderAdviceShots : public ovcodes::testing::ScreensOn<OrderAdviceTest> {};

TEST_F(OrderAdviceShots, TheOptionsWindow) {
  world();
  auto run = driver_->start("PresetBesteladvies", [] {
    PresetBesteladvies();
    return 0;
  });
  Screen s = run.screen();
  // The filter goes on first, because the supplier's field is disabled without it. The picture
  // then shows the window filled in, with the supplier's name.
  s.check("?LOC:FilterRelatie", true);
  s.type("?LOC:Relatie", "500");
  settle();
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovtrade_besteladvies.png"));
  // Cancelled, so the picture is all this test makes: no advice and no order.
  s.press("?Annuleren");
  run.result();
}

}  // namespace
}  // namespace ovtrade::purchasing::testing
