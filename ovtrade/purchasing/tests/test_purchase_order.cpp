// The purchase document's rules on both stores: numbering a new document and its lines, the line
// amount and the received value with the totals under the lines, the price-difference mark, the
// supplier's packing and the line made from an article; and the writes over several lines
// (making room for a line, receiving the whole order, giving up a new document), each all or
// nothing when the store refuses a write, with the stock index still the sum of the lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovlogic/settings.h"
#include "ovtrade/orders/tests/processing_world.h"
#include "ovtrade/purchasing/purchase_copy.h"
#include "ovtrade/purchasing/purchase_line.h"
#include "ovtrade/purchasing/purchase_order.h"

namespace ovtrade::purchasing::testing {
namespace {

using orders::testing::bolts;
using orders::testing::service;
using ovlogic::testing::dec;
using ovlogic::testing::supplier;
using rt::data::Status;

// These texts are worked out without a store, hence a plain TEST beside the fixture. The sequence
// is padded to two digits in shown_number ("1234-02") but to three in the caption ("12-000").
TEST(PurchaseTexts, StatusNumberAndCaption) {
  EXPECT_EQ(status_name(0), "Aanvraag");
  EXPECT_EQ(status_name(2), "Te plaatsen");
  EXPECT_EQ(status_name(4), "Te ontvangen");
  // Status 9 is what a booked receipt leaves on the document; it has no phrase of its own here and
  // reads simply as "Order".
  EXPECT_EQ(status_name(9), "Order");
  EXPECT_EQ(shown_number(1234, 2), "1234-02");
  EXPECT_EQ(purchase_caption(rt::ui::Request::Change, 2, 12, 0), "Wijzigen inkooporder 12-000");
  EXPECT_EQ(purchase_caption(rt::ui::Request::Insert, 0, 7, 1), "Aanmaken nieuwe aanvraag 7-001");
  // What is open is never negative: 10 ordered against 12 gives 0 rather than -2, while 10 against
  // 4 leaves 6.
  EXPECT_EQ(back_order_of(dec("10"), dec("0"), dec("12")), dec("0"));
  EXPECT_EQ(back_order_of(dec("10"), dec("0"), dec("4")), dec("6"));
}

// One line as a test describes it; a test names just the fields it cares about and the rest keep
// their defaults. The amount is not derived: the default 100 fits 10 pieces at 10, so a test that
// changes quantity or price and looks at totals must give the amount too.
struct PLine {
  const char* number = "1";
  std::string article = bolts;
  const char* ordered = "10";
  const char* received = "0";
  const char* earlier = "0";
  const char* price = "10";
  const char* discount = "0";
  const char* amount = "100";
  // Zero means no warehouse date, which is how a line not yet booked is recognised; a real date
  // makes the line a booked one.
  rt::DateNum booked = 0;
  std::uint8_t warehouse = 1;
};

class PurchaseOrder : public orders::testing::Processing {
protected:
  void SetUp() override {
    Processing::SetUp();
    // A skip in the base SetUp only ends that function, so without this check the tables below
    // would be opened on a store that isn't there.
    if (IsSkipped()) return;
    for (rt::FileManager* file : {Access::RELATIE, Access::ARTIKEL, Access::PRIJSINKOOP, Access::VALUTA})
      ASSERT_EQ(file->open(), rt::Severity::Benign) << file->label();
    // These globals feed the expectations: new documents take the booking date, prices compare in
    // the base currency, and a line filled from an article takes warehouse 1.
    GLO::ADMINVALUTA = "EUR";
    GLO::BOEKINGSDATUM = rt::make_date(2026, 3, 10);
    GLO::MAGAZIJN = 1;
  }

  // A document `id` (number the same) of `status` with its lines, written as the forms write them.
  static void document(std::int32_t id, std::uint8_t status, const std::vector<PLine>& lines,
                       const char* currency = "EUR") {
    // The record is written straight through the table, not through the functions under test, so a
    // test can set up states such as a received or booked line at will. Afterwards IKO still holds
    // this document.
    IKO.clear();
    IKO.ID = id;
    IKO.NUMMER = id;
    IKO.RELATIE = supplier;
    IKO.VALUTA = currency;
    IKO.STATUS = status;
    ASSERT_EQ(Access::INKOOPORDER->try_insert(), Status::Ok);
    for (const PLine& l : lines) {
      REG.clear();
      REG.INKOOPID = id;
      REG.INKOOPREGEL = dec(l.number);
      REG.ARTIKEL = l.article;
      REG.MAGAZIJN = l.warehouse;
      REG.BESTELD = dec(l.ordered);
      REG.GELEVERD = dec(l.received);
      REG.REEDSGELEVERD = dec(l.earlier);
      REG.PRIJS = dec(l.price);
      REG.KORTING = dec(l.discount);
      REG.BEDRAG = dec(l.amount);
      REG.EENHEIDPRIJS = dec("1");
      REG.MAGAZIJNDATUM = l.booked;
      ASSERT_EQ(Access::REGEL->try_insert(), Status::Ok);
    }
    // The index rows are refreshed last, once all lines are in, for each article and warehouse the
    // document touches; index_sound() would otherwise compare the lines with an index that had not
    // seen them.
    for (const auto& [article, warehouse] : stock_pairs(id)) ASSERT_TRUE(ovlogic::refresh_stock_row(article, warehouse));
  }

  // Each line of `id` as "number:ordered/received/backorder w<warehouse>".
  static std::vector<std::string> lines_of(std::int32_t id) {
    std::vector<std::string> out;
    // Normalizing drops trailing zeros, so a quantity stored with decimals still reads "10" and a
    // follow-up line still reads "3.01".
    const auto n = [](const rt::Decimal& d) { return d.normalized().to_string(); };
    REG.clear();
    REG.INKOOPID = id;
    Access::REGEL->set_from(REG.InkoopKey);
    while (Access::REGEL->try_next() == Status::Ok && REG.INKOOPID.value() == id)
      out.push_back(n(REG.INKOOPREGEL.value()) + ":" + n(REG.BESTELD.value()) + "/" + n(REG.GELEVERD.value()) + "/" +
                    n(REG.BACKORDER.value()) + " w" + std::to_string(REG.MAGAZIJN.value()));
    return out;
  }

  // The supplier's price row for an article: pieces per packing, usual order quantity, stock units
  // per ordered unit, and price. A 0 leaves that term unset, as the tests on one term only do.
  static void supplier_row(const char* article, std::int64_t packing, std::int64_t quantity, std::int64_t ratio,
                           const char* price) {
    PRI.clear();
    PRI.RELATIE = supplier;
    PRI.VALUTA = "EUR";
    PRI.ARTIKEL = article;
    PRI.PRIJS = dec(price);
    PRI.STAFFELS = "G";
    PRI.BESTELVERPAKKING = packing;
    PRI.BESTELAANTAL = quantity;
    PRI.BESTELVERHOUDING = ratio;
    seed(*Access::PRIJSINKOOP);
  }

  // Compares the stored index with sums taken afresh from the lines, so it catches a write that
  // changed one and not the other.
  static bool index_sound() { return ovlogic::testing::index_rows() == ovlogic::testing::sums_over_lines(); }
};

TEST_P(PurchaseOrder, ANewDocumentIsNumberedFromTheSettingAndItsLinesAfterTheHighest) {
  if (IsSkipped()) return;
  // The setting is a floor for the numbers. The stored document has 4711, below it, so the first
  // new one gets 5000; the second then has to follow 5000 and gets 5001.
  Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "EersteInkooporder", "5000");
  document(1, status_to_place, {});
  // IKO still holds the document just inserted, so the update changes only its number.
  IKO.NUMMER = 4711;
  ASSERT_EQ(Access::INKOOPORDER->try_update(), Status::Ok);
  for (const std::int64_t expected : {5000, 5001}) {
    IKO.clear();
    IKO.RELATIE = supplier;
    IKO.STATUS = 4;  // a status above 2 is lowered to an order to place
    const ovlogic::Outcome<std::int64_t> id = insert_new_purchase_order();
    ASSERT_TRUE(id) << id.message;
    EXPECT_EQ(IKO.NUMMER.value(), expected);
    EXPECT_EQ(IKO.STATUS.value(), status_to_place);
    EXPECT_EQ(IKO.DATUM.get_int(), rt::make_date(2026, 3, 10));
  }
  // A request without supplier stays one.
  IKO.clear();
  // With neither supplier nor status filled in, the insert must not promote the document to an
  // order to place.
  ASSERT_TRUE(insert_new_purchase_order());
  EXPECT_EQ(IKO.STATUS.value(), status_request);

  // Document 99 has no lines, so numbering begins at 1.
  EXPECT_EQ(*new_purchase_line_number(99), dec("1"));
  document(20, status_to_place, {{.number = "1"}, {.number = "2"}, {.number = "5"}});
  // The highest number counts, not the first gap: with 1, 2 and 5 present the new line is 6, and 3
  // stays free.
  EXPECT_EQ(*new_purchase_line_number(20), dec("6"));
  document(30, status_to_place, {{.number = "999"}});
  EXPECT_FALSE(new_purchase_line_number(30));
}

// Only the buffers are filled, nothing is stored. The quantity is the larger of what is open and
// what came in: with 10 ordered and 4 earlier, 6 is open, so 8 received gives 8 x 10 = 80 and 3
// received gives 6 x 10 = 60. A price unit of 5 divides 100 to 20, or with the multiply flag
// raises it to 500.
TEST_P(PurchaseOrder, TheLineAmountTakesTheOpenOrTheReceivedQuantityAndThePriceUnit) {
  if (IsSkipped()) return;
  IKO.clear();
  IKO.VALUTA = "EUR";
  const struct {
    const char *ordered, *earlier, *received, *unit;
    bool multiply;
    const char *amount, *stored_unit;
  } cases[] = {
      {"10", "4", "8", "1", false, "80.00", "1"},   // more came in than was open: on what came
      {"10", "4", "3", "1", false, "60.00", "1"},   // on what is open
      {"10", "0", "0", "0", false, "100.00", "1"},  // a price unit of 0 counts and is stored as 1
      {"10", "0", "0", "5", false, "20.00", "5"},
      {"10", "0", "0", "5", true, "500.00", "5"},
  };
  for (const auto& c : cases) {
    REG.clear();
    REG.BESTELD = dec(c.ordered);
    REG.REEDSGELEVERD = dec(c.earlier);
    REG.GELEVERD = dec(c.received);
    REG.EENHEIDPRIJS = dec(c.unit);
    REG.EENHEIDPRIJSVERMENIGVULDIGING = c.multiply ? 1 : 0;
    REG.PRIJS = dec("10");
    EXPECT_EQ(purchase_line_amount(), dec(c.amount)) << c.ordered << "/" << c.earlier << "/" << c.received;
    // The call also writes to the line: a price unit of 0 comes back as 1, so the caller's record
    // is changed by asking for the amount.
    EXPECT_EQ(REG.EENHEIDPRIJS.value(), dec(c.stored_unit));
  }
}

TEST_P(PurchaseOrder, TotalsSumTheAmountsAndTheReceivedValuesOfTheLinesNotBooked) {
  if (IsSkipped()) return;
  document(1, status_to_receive, {{.number = "1", .ordered = "10", .received = "4", .amount = "100"}});
  // The received value is the amount in proportion to the quantity: 4 of 10 pieces of 100 is 40,
  // which leaves 60 to receive.
  PurchaseTotals t = purchase_totals(1, false);
  EXPECT_EQ(t.total, dec("100"));
  EXPECT_EQ(t.received, dec("40"));
  EXPECT_EQ(t.to_receive, dec("60"));
  // Over-received: the whole amount; a booked line counts only for a processed document.
  document(2, status_to_receive,
           {{.number = "1", .ordered = "10", .received = "12", .amount = "100"},
            {.number = "2", .ordered = "5", .received = "5", .amount = "50", .booked = rt::make_date(2026, 3, 1)}});
  t = purchase_totals(2, false);
  EXPECT_EQ(t.total, dec("100"));
  EXPECT_EQ(t.received, dec("100"));
  // For a processed document the booked line joins in: 100 + 50 = 150.
  EXPECT_EQ(purchase_totals(2, true).total, dec("150"));
}

TEST_P(PurchaseOrder, APriceDifferenceComparesTheNetPricePerStockUnitWithTheWarehousePrice) {
  if (IsSkipped()) return;
  // Ratio 12 means one ordered unit holds 12 stock units. A price of 10 less 10 percent is 9, and
  // 9 / 12 = 0.75 per stock unit, the figure the warehouse price is held against.
  supplier_row(bolts, 0, 0, 12, "10");
  const struct {
    std::uint8_t status;
    const char* warehouse_price;
    bool differs;
  } cases[] = {{status_to_place, "0.75", false}, {status_to_receive, "0.80", true}, {status_request, "0.80", false},
               {status_processed, "0.80", false}};
  // The article is fetched before its price is changed because the update writes the whole record;
  // a bare buffer would wipe its other fields. At 0.80 the order to receive is marked, while the
  // request and the processed document are not.
  for (const auto& c : cases) {
    ART.clear();
    ART.CODE = bolts;
    ASSERT_EQ(Access::ARTIKEL->try_fetch(ART.CodeKey), Status::Ok);
    ART.MAGAZIJNPRIJS = dec(c.warehouse_price);
    ASSERT_EQ(Access::ARTIKEL->try_update(), Status::Ok);
    IKO.clear();
    IKO.RELATIE = supplier;
    IKO.VALUTA = "EUR";
    IKO.STATUS = c.status;
    REG.clear();
    REG.ARTIKEL = bolts;
    REG.MAGAZIJN = 1;
    REG.PRIJS = dec("10");
    REG.KORTING = dec("10");
    EXPECT_EQ(price_check().differs, c.differs) << int(c.status) << " " << c.warehouse_price;
  }
  // "Muteren magazijnprijs": the same net price per stock unit, in the base currency.
  EXPECT_EQ(new_warehouse_price(), dec("0.75"));
}

TEST_P(PurchaseOrder, AForeignDocumentShowsTheWarehousePriceInItsCurrency) {
  if (IsSkipped()) return;
  VAL.clear();
  VAL.CODE = "USD";
  // The rate is base currency per unit of foreign money, so the warehouse price 2.50 is divided by
  // it: 2.50 / 2 = 1.25. That equals the line's price, hence no difference.
  VAL.KOERS = dec("2");
  seed(*Access::VALUTA);
  IKO.clear();
  IKO.RELATIE = supplier;
  IKO.VALUTA = "USD";
  IKO.STATUS = status_to_receive;
  REG.clear();
  REG.ARTIKEL = bolts;  // warehouse price 2.50
  REG.MAGAZIJN = 1;
  REG.PRIJS = dec("1.25");
  const PriceCheck c = price_check();
  EXPECT_EQ(c.warehouse_price, dec("1.25"));
  EXPECT_FALSE(c.differs);
}

TEST_P(PurchaseOrder, TheSuppliersPackingCorrectsAQuantityAndAnArticleFillsTheLine) {
  if (IsSkipped()) return;
  supplier_row(bolts, 5, 10, 0, "3");
  IKO.clear();
  IKO.RELATIE = supplier;
  IKO.VALUTA = "EUR";
  IKO.STATUS = status_to_place;
  REG.clear();
  REG.ARTIKEL = bolts;
  REG.BESTELD = dec("7");
  // The refusal does two things at once: it returns the message and raises the quantity in REG to
  // the next full packing, 7 to 10 with packings of 5. The message alone therefore does not tell
  // that the line has changed.
  const std::optional<std::string> refusal = packing_refusal(supplier_terms());
  ASSERT_TRUE(refusal);
  EXPECT_EQ(*refusal, "Dit artikel wordt ingekocht per 5");
  EXPECT_EQ(REG.BESTELD.value(), dec("10"));
  // With this setting on, the same 7 passes, and the quantity must also stay untouched.
  Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "GeenControleVerpakkingseenheid", "1");
  REG.BESTELD = dec("7");
  EXPECT_FALSE(packing_refusal(supplier_terms()));
  EXPECT_EQ(REG.BESTELD.value(), dec("7"));

  // The form's article takes the supplier's order quantity, a scan the packing.
  for (const auto& [source, quantity] : {std::pair{LineSource::Form, "10"}, std::pair{LineSource::Scan, "5"}}) {
    REG.clear();
    REG.ARTIKEL = bolts;
    ASSERT_TRUE(fill_line_from_article(source));
    // Filling sets quantity and warehouse; pricing comes after it because the amount needs that
    // quantity: 10 x 3 = 30 for the form, 5 x 3 = 15 for the scan.
    price_line();
    EXPECT_EQ(REG.BESTELD.value(), dec(quantity));
    EXPECT_EQ(REG.MAGAZIJN.value(), 1);
    EXPECT_EQ(REG.PRIJS.value(), dec("3"));
    EXPECT_EQ(REG.BEDRAG.value(), dec(quantity) * dec("3"));
  }
  // An article without stock keeping takes no warehouse, and without packing one piece.
  REG.clear();
  REG.ARTIKEL = service;
  // The 3 is put there to show that filling from an article replaces a quantity already on the
  // line rather than keeping it.
  REG.BESTELD = dec("3");
  ASSERT_TRUE(fill_line_from_article(LineSource::Form));
  EXPECT_EQ(REG.MAGAZIJN.value(), 0);
  EXPECT_EQ(REG.BESTELD.value(), dec("1"));
}

TEST_P(PurchaseOrder, MakingRoomRaisesTheLinesAfterTheSelectedOneInOneTransaction) {
  if (IsSkipped()) return;
  const auto world = [] {
    // Line 3 has its follow-up line, which stays with it.
    document(1, status_to_place,
             {{.number = "1"}, {.number = "2"}, {.number = "3"}, {.number = "3.01"}, {.number = "4"}, {.number = "5"}});
  };
  const std::vector<std::string> before = {"1:10/0/0 w1", "2:10/0/0 w1", "3:10/0/0 w1", "3.01:10/0/0 w1",
                                           "4:10/0/0 w1", "5:10/0/0 w1"};
  // make_room_after returns an error text, empty on success, so empty() is what tells the helper
  // that the write went through. After a refused write the lines must stand as before, with no
  // number half moved.
  each_failed_write(world, [] { return make_room_after(1, dec("3")).empty(); },
                    [&before] { EXPECT_EQ(lines_of(1), before); });
  ASSERT_EQ(make_room_after(1, dec("3")), "");
  EXPECT_EQ(lines_of(1), (std::vector<std::string>{"1:10/0/0 w1", "2:10/0/0 w1", "3:10/0/0 w1", "3.01:10/0/0 w1",
                                                   "5:10/0/0 w1", "6:10/0/0 w1"}));
}

TEST_P(PurchaseOrder, ReceivingTheWholeOrderChangesOnlyTheOpenLinesInOneTransaction) {
  if (IsSkipped()) return;
  const auto world = [] {
    // Overrides the warehouse 1 from SetUp, so that a line which takes the standard warehouse can
    // be told from one that already had 1.
    GLO::MAGAZIJN = 2;  // "Standaardmagazijn"
    document(1, status_to_receive,
             {{.number = "1", .ordered = "5", .received = "5", .booked = rt::make_date(2026, 3, 1)},
              {.number = "2", .ordered = "10", .earlier = "4"},
              {.number = "3", .ordered = "8", .warehouse = 0}});
  };
  const std::vector<std::string> before = {"1:5/5/0 w1", "2:10/0/0 w1", "3:8/0/0 w0"};
  each_failed_write(world, [] { return receive_whole_order(1).empty(); }, [&before] {
    EXPECT_EQ(lines_of(1), before);
    EXPECT_TRUE(index_sound());
  });
  ASSERT_EQ(receive_whole_order(1), "");
  // The line without warehouse of an article kept in stock takes the standard warehouse.
  EXPECT_EQ(lines_of(1), (std::vector<std::string>{"1:5/5/0 w1", "2:10/6/0 w1", "3:8/8/0 w2"}));
  EXPECT_TRUE(index_sound());
}

TEST_P(PurchaseOrder, GivingUpANewDocumentRemovesItWithItsLinesAndClaims) {
  if (IsSkipped()) return;
  const auto world = [] { document(1, status_to_receive, {{.number = "1"}, {.number = "2", .ordered = "3"}}); };
  // A refused write must leave both lines and the index in place; an order without its lines, or
  // stock still claimed by lines that are gone, would be a half-done removal.
  each_failed_write(world, [] { return discard_purchase_order(1); }, [] {
    EXPECT_EQ(lines_of(1).size(), 2u);
    EXPECT_TRUE(index_sound());
  });
  ASSERT_TRUE(discard_purchase_order(1));
  EXPECT_TRUE(lines_of(1).empty());
  IKO.clear();
  IKO.ID = 1;
  EXPECT_NE(Access::INKOOPORDER->try_fetch(IKO.IDkey), Status::Ok);
  // The index keeps its row, with nothing on order any more.
  for (const auto& [at, figures] : ovlogic::testing::index_rows())
    EXPECT_EQ(ovlogic::testing::figures_text(figures), "0.00/0.00/0.00/0.00") << at.first;
}

TEST_P(PurchaseOrder, ACopyStartsAfreshAndIsWrittenWholeOrNotAtAll) {
  if (IsSkipped()) return;
  constexpr std::int32_t other = 501;  // the copy's supplier, a creditor
  // The source carries all that a copy must drop or handle: a received quantity, an earlier
  // delivery, a booking date, and a line without article that has only an amount. The new supplier
  // has a price of his own, 4, against 10 on the line.
  const auto world = [] {
    REL.clear();
    REL.NUMMER = other;
    REL.SOORT = "C";
    REL.NAAM = "Andere leverancier";
    seed(*Access::RELATIE);
    PRI.clear();
    PRI.RELATIE = other;
    PRI.VALUTA = "EUR";
    PRI.ARTIKEL = bolts;
    PRI.PRIJS = dec("4");
    PRI.STAFFELS = "G";
    seed(*Access::PRIJSINKOOP);
    document(1, status_to_receive,
             {{.number = "1", .ordered = "5", .received = "2", .earlier = "1", .amount = "50",
               .booked = rt::make_date(2026, 3, 1)},
              {.number = "3", .article = "", .ordered = "0", .price = "0", .amount = "12", .warehouse = 0}});
  };
  // Lists each document in the store by number, so a header left behind by a failed copy shows up
  // even without lines.
  const auto copies = [] {
    std::vector<std::string> out;
    IKO.clear();
    Access::INKOOPORDER->set_from(IKO.IDkey);
    while (Access::INKOOPORDER->try_next() == Status::Ok) out.push_back(shown_number(IKO.NUMMER.value(), 0));
    return out;
  };
  each_failed_write(world, [] { return copy_purchase_order(1, {.supplier = other}).id != 0; }, [&copies] {
    EXPECT_EQ(copies(), (std::vector<std::string>{"1-00"}));
  });
  const struct {
    PurchaseCopyChoices choices;
    std::uint8_t status;
    std::vector<std::string> lines;
  } cases[] = {
      {{.supplier = other}, status_to_place, {"1:5/0/0 w1", "3:0/0/0 w0"}},
      {{.supplier = other, .reverse = true, .to_request = true}, status_request, {"1:-5/0/0 w1", "3:0/0/0 w0"}},
  };
  // Both copies are taken from the same document 1, so the second also shows that the first left
  // its source alone. Line numbers 1 and 3 are kept with their gap, and nothing counts as
  // received.
  for (const auto& c : cases) {
    const PurchaseCopyOutcome o = copy_purchase_order(1, c.choices);
    ASSERT_NE(o.id, 0) << o.error;
    // The copy leaves the new header in IKO, which is why its status can be read without a fetch.
    EXPECT_EQ(IKO.STATUS.value(), c.status);
    EXPECT_EQ(IKO.VOLGNUMMER.value(), 0);
    EXPECT_EQ(lines_of(static_cast<std::int32_t>(o.id)), c.lines);
  }
  // The prices refreshed for the reversed quantity: 4.00 a piece, -20.00; a line without article keeps its amount.
  const PurchaseCopyOutcome o = copy_purchase_order(1, {.supplier = other, .refresh_prices = true, .reverse = true});
  ASSERT_NE(o.id, 0);
  REG.clear();
  REG.INKOOPID = o.id;
  Access::REGEL->set_from(REG.InkoopKey);
  ASSERT_EQ(Access::REGEL->try_next(), Status::Ok);
  // 5 pieces at the new supplier's 4 make 20, and reversing turns that into -20. The booking date
  // is emptied, so the copied line can be received in its own right.
  EXPECT_EQ(REG.BEDRAG.value(), dec("-20"));
  EXPECT_EQ(REG.MAGAZIJNDATUM.get_int(), 0);
  ASSERT_EQ(Access::REGEL->try_next(), Status::Ok);
  EXPECT_EQ(REG.BEDRAG.value(), dec("-12"));
  EXPECT_EQ(purchase_copy_message(o).text, "De order/aanvraag is gekopieerd naar nummer " + shown_number(o.number, 0));
  // A debtor cannot receive the copy.
  EXPECT_EQ(copy_purchase_order(1, {.supplier = ovlogic::testing::customer}).error, "U heeft een ongeldig nummer opgegeven.");
}

// The parameter chooses the store, false for sqlite and true for postgres; the names take the
// place of the index in the test output.
INSTANTIATE_TEST_SUITE_P(Drivers, PurchaseOrder, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovtrade::purchasing::testing
