// The supplier price list's picking and the document it writes, and the purchase placement
// sheet, on both stores: picking by the supplier's packing above his order quantity; a new
// order or request numbered from "EersteInkooporder" with the supplier's terms, or lines after
// the last of an existing document with the stock claims following them, header and lines one
// write whatever fails; the placement's selection, periods and conversion, read back from the
// sheet cell by cell with its merges and colours.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovlogic/spreadsheet.h"
#include "ovlogic/settings.h"
#include "ovtrade/orders/tests/processing_world.h"
#include "ovtrade/purchasing/placement.h"
#include "ovtrade/purchasing/purchase_order.h"
#include "ovtrade/purchasing/supplier_price_list.h"
#include "ovtrade/purchasing/supplier_price_order.h"
#include "runtime/office/desktop_open.h"
#include "tests/recording_opener.h"
#include "tests/xlsx_reader.h"

namespace ovtrade::purchasing::testing {
namespace {

using orders::testing::bolts;
using orders::testing::drill;
using orders::testing::service;
using ovlogic::testing::dec;
using ovlogic::testing::supplier;
using rt::data::Status;

// Picking as the plus, minus and quantity columns add: a supplier packing per 12 with an order
// quantity of 30.
TEST(SupplierPicking, StepsByThePackingAndNeverBelowTheOrderQuantity) {
  std::vector<prices::Pick> picks;
  const rt::Decimal least = dec("30");
  const auto add = [&](const char* d) {
    prices::add_step(picks, "A", dec(d), least);
    return picks.empty() ? std::string("-") : picks.front().quantity.normalized().to_string();
  };
  const struct {
    const char* step;
    const char* after;
  } steps[] = {{"12", "30"}, {"12", "42"}, {"-12", "30"}, {"-12", "-"},  // removed below 30
               {"-12", "-"},                                             // nothing picked: nothing
               {"12", "30"}, {"70", "100"},                              // 100 typed over 30
               {"-80", "-"}};                                            // 20 typed: below 30, removed
  for (const auto& s : steps) EXPECT_EQ(add(s.step), s.after) << s.step;
  // Without an order quantity a pick steps freely and goes at 0.
  std::vector<prices::Pick> plain;
  prices::add_step(plain, "B", dec("1"));
  prices::add_step(plain, "B", dec("-1"));
  EXPECT_TRUE(plain.empty());
}

TEST(SupplierPicking, TheDocumentCodeGivesTheKindAndTheDocument) {
  const prices::PriceListOpening a = read_supplier_opening("", "500", "A");
  EXPECT_EQ(a.relation, 500);
  EXPECT_EQ(a.kind, 'A');
  EXPECT_EQ(a.existing, 0);
  EXPECT_FALSE(a.currency_given);
  const prices::PriceListOpening i = read_supplier_opening("USD", "500", "I12345");
  EXPECT_EQ(i.kind, 'I');
  EXPECT_EQ(i.existing, 12345);
  EXPECT_TRUE(i.currency_given);
  EXPECT_EQ(read_supplier_opening("", "500", "").kind, ' ');
  EXPECT_EQ(pick_question('A'), "Weet u zeker dat u deze selectie aan de aanvraag wilt toevoegen?");
  EXPECT_EQ(pick_question('I'), "Weet u zeker dat u deze selectie aan de inkooporder wilt toevoegen?");
}

class SupplierPrices : public orders::testing::Processing {
protected:
  void SetUp() override {
    Processing::SetUp();
    if (IsSkipped()) return;
    for (rt::FileManager* file : {Access::RELATIE, Access::ARTIKEL, Access::PRIJSINKOOP, Access::VALUTA})
      ASSERT_EQ(file->open(), rt::Severity::Benign) << file->label();
    GLO::ADMINVALUTA = "EUR";
    GLO::MAGAZIJN = 1;
  }

  static void supplier_row(const char* article, const char* price, std::int64_t from2 = 0, const char* price2 = "0",
                           const char* description = "") {
    PRI.clear();
    PRI.RELATIE = supplier;
    PRI.VALUTA = "EUR";
    PRI.ARTIKEL = article;
    PRI.PRIJS = dec(price);
    PRI.STAFFELS = from2 != 0 ? "P" : "G";
    PRI.STAFFEL2 = from2;
    PRI.PRIJS2 = dec(price2);
    PRI.BESTELOMSCHRIJVING = description;
    seed(*Access::PRIJSINKOOP);
  }

  static void header(std::int32_t id, std::uint8_t status) {
    IKO.clear();
    IKO.ID = id;
    IKO.NUMMER = id;
    IKO.RELATIE = supplier;
    IKO.VALUTA = "EUR";
    IKO.STATUS = status;
    ASSERT_EQ(Access::INKOOPORDER->try_insert(), Status::Ok);
  }
  static void line(std::int32_t id, const char* number, const char* article, const char* ordered) {
    REG.clear();
    REG.INKOOPID = id;
    REG.INKOOPREGEL = dec(number);
    REG.ARTIKEL = article;
    REG.MAGAZIJN = 1;
    REG.BESTELD = dec(ordered);
    REG.EENHEIDPRIJS = dec("1");
    ASSERT_EQ(Access::REGEL->try_insert(), Status::Ok);
  }

  // Each line of `id` as "number:article ordered price amount break".
  static std::vector<std::string> lines_of(std::int32_t id) {
    std::vector<std::string> out;
    const auto n = [](const rt::Decimal& d) { return d.normalized().to_string(); };
    REG.clear();
    REG.INKOOPID = id;
    Access::REGEL->set_from(REG.InkoopKey);
    while (Access::REGEL->try_next() == Status::Ok && REG.INKOOPID.value() == id)
      out.push_back(n(REG.INKOOPREGEL.value()) + ":" + std::string(rt::rtrim(REG.ARTIKEL.get_text())) + " " +
                    n(REG.BESTELD.value()) + " " + n(REG.PRIJS.value()) + " " + n(REG.BEDRAG.value()) + " s" +
                    std::to_string(REG.STAFFEL.value()) + " " + std::string(rt::rtrim(REG.OMSCHRIJVING.get_text())));
    return out;
  }
  static bool index_sound() { return ovlogic::testing::index_rows() == ovlogic::testing::sums_over_lines(); }

  prices::DocumentOutcome pick(PurchasePickRequest r, rt::MessageAnswer answer = rt::MessageAnswer::Yes) {
    if (r.supplier == 0) r.supplier = supplier;
    if (r.currency.empty()) r.currency = "EUR";
    messages_->script(answer);
    return make_purchase_document(r);
  }
};

// A new order for the supplier: numbered from the setting, dated today, the supplier's contact
// and the administration's terms where he has none; each line at the break of its quantity in
// the supplier's own words.
TEST_P(SupplierPrices, ANewOrderOrRequestTakesTheSuppliersTermsAndPricesEachLineAtItsBreak) {
  if (IsSkipped()) return;
  Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "EersteInkooporder", "7000");
  Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "Betalingsconditie", "3");
  supplier_row(bolts, "1.50", 100, "1.20", "Bout M8 per doos");
  supplier_row(drill, "80");
  const prices::DocumentOutcome made =
      pick({.kind = 'I', .picks = {{bolts, dec("120")}, {"GEEN", dec("1")}, {drill, dec("2")}}});
  ASSERT_TRUE(made.written);
  ASSERT_NE(made.number, 0);
  IKO.clear();
  IKO.ID = made.number;
  ASSERT_EQ(Access::INKOOPORDER->try_fetch(IKO.IDkey), Status::Ok);
  EXPECT_EQ(IKO.NUMMER.value(), 7000);
  EXPECT_EQ(IKO.STATUS.value(), status_to_place);
  EXPECT_EQ(IKO.DATUM.get_int(), rt::today());
  EXPECT_EQ(IKO.BETALINGSCONDITIE.value(), 3);
  EXPECT_EQ(std::string(rt::rtrim(IKO.VALUTA.get_text())), "EUR");
  // The article that cannot be read leaves its number out.
  EXPECT_EQ(lines_of(made.number),
            (std::vector<std::string>{"1:BOUT 120 1.2 144 s2 Bout M8 per doos", "3:BOOR 2 80 160 s0 BOOR"}));
  EXPECT_EQ(messages_->shown().back().text, "Weet u zeker dat u deze selectie aan de inkooporder wilt toevoegen?");

  const prices::DocumentOutcome request = pick({.kind = 'A', .picks = {{drill, dec("1")}}});
  ASSERT_TRUE(request.written);
  IKO.clear();
  IKO.ID = request.number;
  ASSERT_EQ(Access::INKOOPORDER->try_fetch(IKO.IDkey), Status::Ok);
  EXPECT_EQ(IKO.STATUS.value(), status_request);
  EXPECT_EQ(IKO.NUMMER.value(), 7001);
}

TEST_P(SupplierPrices, NoKeepsThePicksAndWritesNothing) {
  if (IsSkipped()) return;
  const prices::DocumentOutcome made = pick({.kind = 'I', .picks = {{bolts, dec("1")}}}, rt::MessageAnswer::No);
  EXPECT_TRUE(made.refused);
  EXPECT_FALSE(made.written);
  EXPECT_EQ(count(*Access::INKOOPORDER), 0);
}

// Lines added to a placed document follow its last line, and its articles' claims follow them;
// the answer is 0, the document being the caller's.
TEST_P(SupplierPrices, LinesGoAfterTheLastOfAnExistingDocumentAndClaimTheStock) {
  if (IsSkipped()) return;
  const auto world = [] {
    supplier_row(bolts, "2");
    header(1, status_to_receive);
    line(1, "7", drill, "1");
    ASSERT_TRUE(ovlogic::refresh_stock_row(drill, 1));
  };
  each_failed_write(world, [this] {
    IKO.clear();
    IKO.ID = 1;
    (void)Access::INKOOPORDER->try_fetch(IKO.IDkey);
    return pick({.kind = 'I', .existing = 1, .picks = {{bolts, dec("5")}, {service, dec("2")}}}).written;
  }, [] {
    EXPECT_EQ(lines_of(1).size(), 1u);
    EXPECT_TRUE(index_sound());
  });
  IKO.clear();
  IKO.ID = 1;
  ASSERT_EQ(Access::INKOOPORDER->try_fetch(IKO.IDkey), Status::Ok);
  const prices::DocumentOutcome added =
      pick({.kind = 'I', .existing = 1, .picks = {{bolts, dec("5")}, {service, dec("2")}}});
  EXPECT_TRUE(added.written);
  EXPECT_EQ(added.number, 0);
  EXPECT_EQ(lines_of(1), (std::vector<std::string>{"7:BOOR 1 0 0 s0 ", "8:BOUT 5 2 10 s0 BOUT", "9:UREN 2 0 0 s0 UREN"}));
  EXPECT_TRUE(index_sound());
}

// A new document and its lines are one write: whichever write fails, nothing is left.
TEST_P(SupplierPrices, ANewDocumentIsWrittenWholeOrNotAtAll) {
  if (IsSkipped()) return;
  each_failed_write([] { supplier_row(bolts, "2"); }, [this] { return pick({.kind = 'I', .picks = {{bolts, dec("5")}, {drill, dec("1")}}}).written; },
                    [this] {
                      EXPECT_EQ(count(*Access::INKOOPORDER), 0);
                      EXPECT_EQ(count(*Access::REGEL), 0);
                      EXPECT_EQ(messages_->shown().back().title, "Fout");
                    });
}

// The placement sheet over a small world: a processed order in euros, a placed one in dollars
// at the table's rate (its own is 0), one taken at its own rate of 1 with a line without
// article, and an order still to place that no mode counts.
class Placement : public SupplierPrices {
protected:
  void SetUp() override {
    SupplierPrices::SetUp();
    if (IsSkipped()) return;
    GLO::USERMAP = (folder_ / "jan").string();
    GLO::ADMINMUNT = "E";
    opener_ = std::make_shared<ovtest::RecordingOpener>();
    previous_ = rt::office::set_document_opener(opener_);
    if (copied()) return;
    VAL.clear();
    VAL.CODE = "USD";
    VAL.KOERS = dec("0.5");
    seed(*Access::VALUTA);
    document(1, status_processed, "EUR", 0, rt::make_date(2023, 1, 15));
    placed_line(1, "1", bolts, "10", "10", "0", "25", rt::make_date(2023, 2, 10));
    placed_line(1, "2", drill, "1", "0", "0", "80", rt::make_date(2023, 2, 10));
    document(2, status_to_receive, "USD", 0, rt::make_date(2023, 5, 3));
    placed_line(2, "1", bolts, "8", "0", "2", "100", 0);
    document(3, status_processed, "USD", 1, rt::make_date(2023, 11, 20));
    placed_line(3, "1", "", "3", "3", "0", "30", rt::make_date(2023, 12, 1));
    document(4, status_to_place, "EUR", 0, rt::make_date(2023, 5, 4));
    placed_line(4, "1", bolts, "99", "0", "0", "99", 0);
  }
  void TearDown() override {
    if (opener_) rt::office::set_document_opener(previous_);
    SupplierPrices::TearDown();
  }

  static void document(std::int32_t id, std::uint8_t status, const char* currency, int rate, rt::DateNum date) {
    IKO.clear();
    IKO.ID = id;
    IKO.NUMMER = id;
    IKO.RELATIE = supplier;
    IKO.VALUTA = currency;
    IKO.KOERS = rt::Decimal(rate);
    IKO.STATUS = status;
    IKO.DATUM = date;
    ASSERT_EQ(Access::INKOOPORDER->try_insert(), Status::Ok);
  }
  static void placed_line(std::int32_t id, const char* number, const char* article, const char* ordered,
                          const char* received, const char* earlier, const char* amount, rt::DateNum booked) {
    REG.clear();
    REG.INKOOPID = id;
    REG.INKOOPREGEL = dec(number);
    REG.ARTIKEL = article;
    REG.BESTELD = dec(ordered);
    REG.GELEVERD = dec(received);
    REG.REEDSGELEVERD = dec(earlier);
    REG.BEDRAG = dec(amount);
    REG.MAGAZIJNDATUM = booked;
    ASSERT_EQ(Access::REGEL->try_insert(), Status::Ok);
  }

  rt::office::testing::XlsxSheet sheet_of(const PlacementOptions& options) {
    PlacementRun run(options);
    EXPECT_TRUE(run.read_all()) << run.problem();
    write_placement_sheet(1, run, placement_description(options));
    const auto opened = opener_->opened();
    EXPECT_EQ(opened.size(), 1u);
    if (opened.empty()) return {};
    return rt::office::testing::read_xlsx(opened.back()).at(0);
  }

  std::shared_ptr<ovtest::RecordingOpener> opener_;
  std::shared_ptr<rt::office::DocumentOpener> previous_;
};

std::string palette(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "FF%06llX", static_cast<unsigned long long>(Ovlogic::classic_palette_colour(n)));
  return text;
}

// Deliveries of 2023 per month: processed documents only, by the day booked into stock, the
// delivered quantity; twelve pairs under merged month names, the last in Z and AA.
TEST_P(Placement, DeliveriesPerMonthFillTwelveMergedPairsWithATotalsRow) {
  if (IsSkipped()) return;
  const auto s = sheet_of({.delivery = 1, .layout = 'M', .from_year = 2023, .to_year = 2019});
  const struct {
    const char* ref;
    const char* value;
    const char* type;
  } cells[] = {
      {"A1", "Inkopen 2023", "s"}, {"A2", "Artikel", "s"}, {"B2", "Omschrijving", "s"}, {"C2", "Leverancier", "s"},
      {"D1", "januari", "s"}, {"F1", "februari", "s"}, {"Z1", "december", "s"}, {"D2", "#", "s"},
      {"E2", "E", "s"},
      // Sorted by article: the lines without one first.
      {"A3", "?", "s"}, {"B3", "Inkopen zonder artikelcode", "s"}, {"C3", "Leverancier", "s"},
      {"Z3", "3", "n"}, {"AA3", "30", "n"},  // rate 1: taken as it stands
      {"A4", "BOOR", "s"}, {"A5", "BOUT", "s"}, {"F5", "10", "n"}, {"G5", "25", "n"},
      {"C6", "Totalen", "s"}, {"F6", "10", "n"}, {"G6", "25", "n"}, {"Z6", "3", "n"}, {"AA6", "30", "n"}};
  for (const auto& c : cells) {
    SCOPED_TRACE(c.ref);
    ASSERT_NE(s.cell(c.ref), nullptr);
    EXPECT_EQ(s.cell(c.ref)->value, c.value);
    EXPECT_EQ(s.cell(c.ref)->type, c.type);
  }
  // Nothing delivered of the drill: an entry without figures.
  EXPECT_EQ(s.cell("F4"), nullptr);
  EXPECT_EQ(s.merged.size(), 12u);
  EXPECT_EQ(s.merged.front(), "D1:E1");
  EXPECT_EQ(s.merged.back(), "Z1:AA1");
  // The file's widths carry the program's padding beside the characters.
  EXPECT_NEAR(s.columns.at(1).width, 14, 1);
  EXPECT_NEAR(s.columns.at(2).width, 40, 1);
  EXPECT_NEAR(s.columns.at(27).width, 12, 1);
  EXPECT_EQ(s.columns.at(5).number_format, "#,##0.00");
  EXPECT_EQ(s.columns.at(4).align, "center");
  EXPECT_EQ(s.columns.at(5).align, "right");
  EXPECT_EQ(s.cell("E2")->align, "center");
  EXPECT_EQ(s.cell("C6")->align, "right");
  for (const char* ref : {"A1", "AA1", "A6", "AA6"}) {
    SCOPED_TRACE(ref);
    EXPECT_EQ(s.cell(ref)->fill, palette(25));
    EXPECT_EQ(s.cell(ref)->font_colour, palette(2));
    EXPECT_TRUE(s.cell(ref)->bold);
  }
  EXPECT_EQ(s.cell("B2")->fill, palette(45));
  EXPECT_FALSE(s.cell("A5")->bold);
}

// Orders of a span of dates: placed and processed documents by their own date, an open one
// with what is still open, its dollars at the table's rate.
TEST_P(Placement, OrdersOfASpanCountTheOpenQuantityInTheAdministrationsCurrency) {
  if (IsSkipped()) return;
  const auto s = sheet_of(
      {.delivery = 0, .layout = 'T', .from = rt::make_date(2023, 5, 1), .to = rt::make_date(2023, 5, 31)});
  EXPECT_EQ(s.cell("A1")->value, "Bestellingen van 01-05-2023 t/m 31-05-2023");
  EXPECT_EQ(s.cell("A3")->value, "BOUT");
  EXPECT_EQ(s.cell("D3")->value, "6");
  EXPECT_EQ(s.cell("E3")->value, "50");
  EXPECT_EQ(s.cell("C4")->value, "Totalen");
  EXPECT_EQ(s.merged, (std::vector<std::string>{"D1:E1"}));
}

TEST_P(Placement, YearsAreTwelveAtMostAndACurrencyWithoutRateStopsTheRun) {
  if (IsSkipped()) return;
  const PlacementOptions years{.layout = 'J', .from_year = 2010, .to_year = 2024};
  const PlacementSpan span = placement_span(years);
  EXPECT_EQ(span.columns, 24);
  EXPECT_EQ(span.from, rt::make_date(2010, 1, 1));
  EXPECT_EQ(placement_period(years, span, rt::make_date(2021, 6, 1)), 12);
  EXPECT_EQ(placement_period(years, span, rt::make_date(2022, 6, 1)), 0);
  EXPECT_EQ(placement_span({.layout = 'K', .from_year = 2023}).columns, 8);

  VAL.clear();
  VAL.CODE = "GBP";
  seed(*Access::VALUTA);
  document(5, status_processed, "GBP", 0, rt::make_date(2023, 3, 1));
  placed_line(5, "1", bolts, "1", "1", "0", "10", rt::make_date(2023, 3, 1));
  PlacementRun run({.delivery = 1, .layout = 'M', .from_year = 2023});
  EXPECT_FALSE(run.read_all());
  EXPECT_FALSE(run.problem().empty());
}

INSTANTIATE_TEST_SUITE_P(Drivers, Placement, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

INSTANTIATE_TEST_SUITE_P(Drivers, SupplierPrices, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovtrade::purchasing::testing
