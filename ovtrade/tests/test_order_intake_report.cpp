// The order intake report: the orders of a period from status 4 on, highest number first, their
// lines summed into one line with the delivery text; a foreign order's turnover at its
// currency's rate; the cost at warehouse price by the line's state, the margin and any
// percentage; one territory and one customer; printed and as a sheet with value totals; the
// options window's margin right.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/tests/raw_rows.h"
#include "ovcodes/tests/report_support.h"
#include "ovtrade/slips/order_intake_report.h"
#include "ovtrade/tests/ovtrade_fixture.h"
#include "runtime/core/date.h"
#include "runtime/office/desktop_open.h"
#include "runtime/report/devices.h"
#include "runtime/report/preview.h"
#include "tests/report_fixture.h"
#include "tests/xlsx_reader.h"

namespace ovtrade::testing {
namespace order_intake_tests {

using ovcodes::testing::KeptDevices;
using ovcodes::testing::KeptFiles;
using ovcodes::testing::raw_insert;
using rt::office::testing::XlsxSheet;
using rt::ui::testing::Screen;
using Texts = std::vector<std::string>;

// The period asked for runs from march1 to march31; the listed orders are dated march5, inside it,
// and march1 - 3 gives 26 February for the order that must fall outside.
const rt::DateNum march1 = rt::make_date(2026, 3, 1), march5 = rt::make_date(2026, 3, 5),
                  march31 = rt::make_date(2026, 3, 31);

// Runs the report against a small stored world and reads back what it printed or wrote as a sheet.
// SetUp swaps in a document opener and print devices that keep their output, world() stores the
// rows, and sheet() and printed() then start the report through the driver. The session globals,
// opener and devices are shared beyond one test, so TearDown has to put them back.
class OrderIntake : public TradeTest {
protected:
  void SetUp() override {
    TradeTest::SetUp();
    GLO::USERMAP = (folder_ / "jan").string();
    GLO::ADMINVALUTA = "EUR";
    GLO::ADMINMUNT = "E";
    // Both setters return what they replace, and those values are held for TearDown. The opener
    // installed here is the same object that sheet() later reads, so a sheet the report opens ends
    // up in documents_.
    previous_opener_ = rt::office::set_document_opener(documents_);
    previous_devices_ = rt::report::set_devices(std::make_shared<KeptDevices>());
  }
  void TearDown() override {
    TradeTest::TearDown();
    rt::report::set_devices(previous_devices_);
    rt::office::set_document_opener(previous_opener_);
    GLO::USERMAP = "";
    GLO::ADMINMUNT = "";
    GLO::ADMINVALUTA = "";
  }

  // Quantities and prices are texts that dec() turns into decimals, so 12.34 never passes through
  // a binary float. Rows that leave out the last two fields have no packing slip and a warehouse
  // price of 0.
  struct Line {
    std::int32_t order;
    const char *article, *amount, *ordered, *delivered_before, *delivered_now;
    std::int32_t slip = 0;
    const char* warehouse_price = "0";
  };

  // Orders 10 (Jansen, AB, status 4), 11 (Jansen, AB, 5, two lines), 12 (Smith, CD, dollars,
  // 9), 13 (Jansen, status 3: not listed), 14 (Jansen, February: not listed).
  static void world() {
    raw_insert(Access::VALUTA, [] {
      VAL.CODE = "USD";
      VAL.MUNT = "$";
      VAL.KOERS = dec("0.9");
    });
    raw_insert(Access::RAYON, [] {
      RAY.CODE = "AB";
      RAY.NAAM = "Noord";
    });
    for (auto [number, name] : {std::pair{1001, "Jansen"}, std::pair{1002, "Smith"}})
      raw_insert(Access::RELATIE, [&] {
        REL.NUMMER = number;
        REL.SOORT = "D";
        REL.NAAM = name;
      });
    // ZAAD has price 0, so its line on order 11 adds turnover but no cost.
    for (auto [code, unit, price] : {std::tuple{"HAVER", "1", "4"}, std::tuple{"ZAAD", "1", "0"}})
      raw_insert(Access::ARTIKEL, [&] {
        ART.CODE = code;
        ART.EENHEIDPRIJS = dec(unit);
        ART.MAGAZIJNPRIJS = dec(price);
      });
    struct Order {
      std::int32_t number, customer;
      const char *region, *currency;
      std::uint8_t status;
      rt::DateNum date;
    };
    // Orders 13 and 14 each fail on one condition alone: 13 has a date inside the period but
    // status 3, 14 has status 9 but a February date. Order 11 leaves its currency empty, and its
    // amounts count unconverted.
    for (const Order& o : {Order{10, 1001, "AB", "EUR", 4, march5}, Order{11, 1001, "AB", "", 5, march5},
                           Order{12, 1002, "CD", "USD", 9, march5}, Order{13, 1001, "AB", "EUR", 3, march5},
                           Order{14, 1001, "AB", "EUR", 9, march1 - 3}})
      raw_insert(Access::VERKOOPORDER, [&] {
        VKO.NUMMER = o.number;
        VKO.RELATIE = o.customer;
        VKO.RAYON = o.region;
        VKO.VALUTA = o.currency;
        VKO.STATUS = o.status;
        VKO.DATUM = o.date;
        VKO.REFERENTIE = "Ref " + std::to_string(o.number);
        if (o.number == 12) VKO.OPMERKING = "Per luchtvracht";
      });
    int n = 0;
    // The 999 amounts belong to the two orders that must stay out; if either slipped in, the 360
    // total would become 1359.
    for (const Line& l : {Line{10, "HAVER", "100", "10", "3", "0"}, Line{11, "HAVER", "50", "10", "3", "9"},
                          Line{11, "ZAAD", "30", "2", "0", "2"}, Line{12, "HAVER", "200", "5", "0", "0", 7, "12.34"},
                          Line{13, "HAVER", "999", "1", "0", "0"}, Line{14, "HAVER", "999", "1", "0", "0"}})
      raw_insert(Access::REGEL, [&] {
        REG.VERKOOPORDER = l.order;
        REG.VERKOOPORDERREGEL = ++n;
        REG.ARTIKEL = l.article;
        REG.BEDRAG = dec(l.amount);
        REG.BESTELD = dec(l.ordered);
        REG.REEDSGELEVERD = dec(l.delivered_before);
        REG.GELEVERD = dec(l.delivered_now);
        // Only order 12's line has a slip. Its cost is then its own 12.34, where the open quantity
        // at the article's price would have given 5 x 4 = 20.
        REG.VERKOOPPAKBON = l.slip;
        REG.MAGAZIJNPRIJS = dec(l.warehouse_price);
      });
  }

  template <class F>
  Texts printed(F report) {
    return ovcodes::testing::preview_texts(*driver_, "Afdrukvoorbeeld Intake verkooporders", report);
  }

  // Empty when the report opened no sheet, so callers assert has_value() before they read cells.
  template <class F>
  std::optional<XlsxSheet> sheet(F report) {
    return ovcodes::testing::opened_sheet(*driver_, *documents_, report);
  }

  // Shared by the local and the data server test, so both ways of reading the rows must give the
  // same figures.
  void with_margin_printed_and_sheet() {
    world();
    // 10: 7 open x 4 = 28 cost; 11: 9 now x 4 = 36, ZAAD no price; 12: delivered at 12.34,
    // turnover 200 $ x 0.9 = 180.
    const auto s = sheet([] { ReportVerkooporderIntake(march1, march31, "", 0, "E", 1); });
    ASSERT_TRUE(s.has_value());
    // Five rows: the header, three orders and the totals.
    const auto rows = ovcodes::testing::sheet_cells(*s, 5, 11);
    EXPECT_EQ(rows[0], (Texts{"Order", "Datum", "Klant", "Naam", "Referentie", "Opmerking", "Uitgeleverd", "Omzet",
                              "Kostprijs", "Marge", "in %"}));
    // Each field of the order and its customer that the sheet writes.
    EXPECT_EQ(rows[1], (Texts{"12", "05-03-2026", "1002", "Smith", "Ref 12", "Per luchtvracht", "Ja", "180", "12.34",
                              "167.66", "93.1"}));
    // Two lines become one row: 50 + 30 = 80 turnover, less 36 cost leaves 44, which is 55% of 80.
    EXPECT_EQ(rows[2], (Texts{"11", "05-03-2026", "1001", "Jansen", "Ref 11", "-", "Deels", "80", "36", "44", "55"}));
    EXPECT_EQ(rows[3], (Texts{"10", "05-03-2026", "1001", "Jansen", "Ref 10", "-", "Nee", "100", "28", "72", "72"}));
    // The percentage is taken from the totals, 283.66 / 360 = 78.8; averaging the three orders'
    // percentages would give 73.4.
    EXPECT_EQ(rows[4], (Texts{"-", "-", "-", "-", "-", "-", "Totaal in E", "360", "76.34", "283.66", "78.8"}));
    // H5 is the turnover in the totals row. It must hold a plain value and no formula; the null
    // check comes first because the next line dereferences the cell.
    ASSERT_NE(s->cell("H5"), nullptr);
    EXPECT_TRUE(s->cell("H5")->formula.empty());

    // The print has its own notation, with decimal commas and no leading zero in the day. Each
    // text must match a whole printed text, not a part of one.
    const Texts page = printed([] { ReportVerkooporderIntake(march1, march31, "", 0, "P", 1); });
    for (const char* t : {"Intake verkooporders", "Kostprijs", "Smith", "5-03-2026", "Deels", "167,66", "93,1%", "Totaal in E",
                          "360,00", "78,8%"})
      EXPECT_NE(std::find(page.begin(), page.end(), t), page.end()) << t;
  }

  std::shared_ptr<KeptFiles> documents_ = std::make_shared<KeptFiles>();
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
  std::shared_ptr<rt::report::Devices> previous_devices_;
};

TEST_F(OrderIntake, OrdersAreSummedWithCostMarginAndTotals) { with_margin_printed_and_sheet(); }
TEST_F(OrderIntake, OrdersAreSummedOnTheDataServer) {
  // Without a data server the test ends here; the switch comes before world(), so the rows are
  // stored after it.
  if (!use_data_server()) return;
  with_margin_printed_and_sheet();
}

TEST_F(OrderIntake, ATerritoryACustomerAndNoMarginNarrowTheReport) {
  world();
  auto s = sheet([] { ReportVerkooporderIntake(march1, march31, "AB", 0, "E", 0); });
  ASSERT_TRUE(s.has_value());
  // Order 12 lies in CD and drops out, leaving 80 + 100 = 180. Nine columns are read although
  // eight are filled: the "-" in the last shows that the cost column is gone.
  EXPECT_EQ(ovcodes::testing::sheet_cells(*s, 4, 9),
            (std::vector<Texts>{{"Order", "Datum", "Klant", "Naam", "Referentie", "Opmerking", "Uitgeleverd", "Omzet", "-"},
                                {"11", "05-03-2026", "1001", "Jansen", "Ref 11", "-", "Deels", "80", "-"},
                                {"10", "05-03-2026", "1001", "Jansen", "Ref 10", "-", "Nee", "100", "-"},
                                {"-", "-", "-", "-", "-", "-", "Totaal in E", "180", "-"}}));
  s = sheet([] { ReportVerkooporderIntake(march1, march31, "", 1002, "E", 0); });
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(ovcodes::testing::sheet_cells(*s, 2, 1), (std::vector<Texts>{{"Order"}, {"12"}}));
  // Nothing in the selection: no sheet.
  EXPECT_FALSE(sheet([] { ReportVerkooporderIntake(march1, march31, "ZZ", 0, "E", 0); }).has_value());
}

// Nothing in the selection prints no order, only the totals, at zero.
TEST_F(OrderIntake, AnEmptySelectionPrintsTheTotalsAlone) {
  world();
  const Texts page = printed([] { ReportVerkooporderIntake(march1, march31, "ZZ", 0, "P", 1); });
  // The label is the anchor for the figures after it, so the test stops if it is not found.
  const auto totals = std::find(page.begin(), page.end(), "Totaal in E");
  ASSERT_NE(totals, page.end());
  // The totals' zeros follow their label; the margin and percentage stay blank at zero.
  EXPECT_EQ(Texts(totals, std::min(totals + 3, page.end())), (Texts{"Totaal in E", "0,00", "0,00"}));
  // The bare "0" catches an empty order row printing a zero number; the totals print as "0,00" and
  // do not match it.
  for (const char* order_text : {"Nee", "Deels", "Ja", "Jansen", "Smith", "0"})
    EXPECT_EQ(std::find(page.begin(), page.end(), order_text), page.end()) << order_text;
}

// intake_line_cost() takes no arguments and works from the global REG and ART buffers, so the
// cases fill those directly and store nothing.
TEST_F(OrderIntake, TheCostFollowsTheLinesStateAndThePercentageHoldsAnyMargin) {
  struct Case {
    const char* name;
    const char *ordered, *before, *now, *unit, *price;
    bool multiply, delivered;
    const char* cost;
  };
  // The quantity is the larger in size of what is open and what is delivered now: 7 against 9
  // gives 9 x 4 = 36, while 7 against -7 keeps the open 7. The unit then divides, 50 / 25 x 10 =
  // 20, or multiplies, 2 x 25 x 10 = 500. A delivered line costs its own 3.5 once, not times the
  // 10 ordered.
  for (const Case& c : {Case{"open: ordered less delivered", "10", "3", "0", "1", "4", false, false, "28"},
                        Case{"delivering more now", "10", "3", "9", "1", "4", false, false, "36"},
                        Case{"a tie takes what is open", "10", "3", "-7", "1", "4", false, false, "28"},
                        Case{"per unit of 25", "50", "0", "0", "25", "10", false, false, "20"},
                        Case{"unit multiplied", "2", "0", "0", "25", "10", true, false, "500"},
                        Case{"no warehouse price", "10", "0", "0", "1", "0", false, false, "0"},
                        Case{"unit 0 divides to 0", "10", "0", "0", "0", "4", false, false, "0"},
                        Case{"delivered: the line's own price", "10", "0", "0", "1", "4", false, true, "3.5"}}) {
    SCOPED_TRACE(c.name);
    // Both buffers are emptied for each case, so a warehouse date or unit from an earlier case
    // cannot decide a later one.
    REG.clear();
    ART.clear();
    REG.BESTELD = dec(c.ordered);
    REG.REEDSGELEVERD = dec(c.before);
    REG.GELEVERD = dec(c.now);
    REG.EENHEIDPRIJSVERMENIGVULDIGING = c.multiply ? 1 : 0;
    // Set in every case, so the undelivered ones also prove that the line's own price is ignored
    // until the warehouse date is filled.
    REG.MAGAZIJNPRIJS = dec("3.5");
    if (c.delivered) REG.MAGAZIJNDATUM = march5;
    ART.EENHEIDPRIJS = dec(c.unit);
    ART.MAGAZIJNPRIJS = dec(c.price);
    EXPECT_EQ(slips::intake_line_cost(), dec(c.cost));
  }
  // Margin first, turnover second: a very large percentage is not capped, turnover 0 gives 0
  // instead of a division, and the result is rounded to one decimal with its sign kept.
  EXPECT_EQ(slips::intake_percentage(dec("250000"), dec("100")), dec("250000"));
  EXPECT_EQ(slips::intake_percentage(dec("5"), dec("0")), dec("0"));
  EXPECT_EQ(slips::intake_percentage(dec("-1"), dec("3")), dec("-33.3"));
  EXPECT_EQ(slips::intake_delivered(4), "Nee");
  EXPECT_EQ(slips::intake_delivered(5), "Deels");
  EXPECT_EQ(slips::intake_delivered(9), "Ja");
}

TEST_F(OrderIntake, TheMarginNeedsItsRight) {
  for (bool allowed : {true, false}) {
    SCOPED_TRACE(allowed);
    // In this table 0 grants the right and 1 refuses it.
    GLO::USERBEVOEGDHEID[255] = allowed ? 0 : 1;
    auto run = driver_->start("PresetVerkooporderIntake", [] {
      PresetVerkooporderIntake();
      return 0;
    });
    Screen s = run.screen();
    EXPECT_EQ(s.caption(), "Afdrukken intake verkooporders");
    EXPECT_EQ(s.enabled("?LOC:Marge"), allowed);
    // Without the right the margin box is not just greyed but also unticked, so the report is not
    // started with a margin the user may not see.
    EXPECT_EQ(s.value("?LOC:Marge"), allowed ? "1" : "0");
    EXPECT_FALSE(s.enabled("?LOC:Rayon"));
    // The territory entry opens only once its filter is ticked, whatever the margin right.
    s.check("?LOC:RayonFilter", true);
    EXPECT_TRUE(s.enabled("?LOC:Rayon"));
    s.close();
    // Waits for the closed window's procedure to end before the next pass changes the right and
    // starts another.
    run.result();
  }
  // The last pass leaves the right refused, and the table is global, so it is granted again here.
  GLO::USERBEVOEGDHEID[255] = 0;
}

}  // namespace order_intake_tests
}  // namespace ovtrade::testing
