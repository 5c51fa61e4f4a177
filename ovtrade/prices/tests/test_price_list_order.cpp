// The order or quote the price list makes of its picks, on the trading administration of the
// order tests, on both stores: the header from the customer, lines after an existing order's
// last, free stock by the administration's setting, and nothing stored when any write fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovlogic/settings.h"
#include "ovlogic/stock.h"
#include "ovtrade/orders/tests/processing_world.h"
#include "ovtrade/prices/price_list_order.h"

namespace ovtrade::prices {
namespace {

using orders::testing::bolts;
using orders::testing::drill;
using orders::testing::service;
using ovlogic::testing::customer;
using ovlogic::testing::dec;
using rt::data::Status;

class PriceListOrder : public orders::testing::Processing {
protected:
  void SetUp() override {
    Processing::SetUp();
    if (IsSkipped()) return;
    GLO::MAGAZIJN = 1;
    if (copied()) return;
    for (const auto& [code, amount] : {std::pair{bolts, "4.00"}, std::pair{drill, "120.00"}, std::pair{service, "50.00"}}) {
      PRV.clear();
      PRV.ARTIKEL = code;
      PRV.VALUTA = "EUR";
      PRV.STAFFELS = "G";
      PRV.PRIJS = dec(amount);
      seed(*Access::PRIJSVERKOOP);
    }
  }
  void TearDown() override {
    GLO::MAGAZIJN = 0;
    Processing::TearDown();
  }

  // The lines of an order as "number article ordered/back order/delivered amount".
  static std::vector<std::string> lines_of(std::int32_t order) {
    std::vector<std::string> out;
    REG.clear();
    REG.VERKOOPORDER = order;
    Access::REGEL->set_from(REG.OrderKey);
    while (Access::REGEL->try_next() == Status::Ok && REG.VERKOOPORDER.value() == order)
      out.push_back(REG.VERKOOPORDERREGEL.value().to_string() + " " + std::string(rt::rtrim(REG.ARTIKEL.str())) + " " +
                    REG.BESTELD.value().to_string() + "/" + REG.BACKORDER.value().to_string() + "/" +
                    REG.GELEVERD.value().to_string() + " " + REG.BEDRAG.value().to_string());
    return out;
  }
  static std::int64_t orders_stored() {
    std::int64_t n = 0;
    VKO.clear();
    Access::VERKOOPORDER->set_from(VKO.NummerKey);
    while (Access::VERKOOPORDER->try_next() == Status::Ok) ++n;
    return n;
  }
};

TEST_P(PriceListOrder, ANewOrderTakesItsHeaderFromTheCustomer) {
  if (IsSkipped()) return;
  stock(bolts, "20");
  messages_->script(rt::MessageAnswer::Yes);
  const DocumentOutcome made =
      make_document({.kind = 'V', .customer = customer, .currency = "EUR",
                     .picks = {{service, dec("2")}, {bolts, dec("5")}}});
  ASSERT_TRUE(made.written);
  ASSERT_NE(made.number, 0);
  VKO.clear();
  VKO.NUMMER = made.number;
  ASSERT_EQ(Access::VERKOOPORDER->try_fetch(VKO.NummerKey), Status::Ok);
  EXPECT_EQ(VKO.STATUS.value(), 4);
  EXPECT_EQ(VKO.RELATIE.value(), customer);
  EXPECT_EQ(std::string(rt::rtrim(VKO.VALUTA.str())), "EUR");
  EXPECT_EQ(lines_of(made.number),
            (std::vector<std::string>{"1.00 UREN 2.00/0.00/2.00 100.00", "2.00 BOUT 5.00/0.00/5.00 20.00"}));
  EXPECT_TRUE(ovlogic::testing::index_rows() == ovlogic::testing::sums_over_lines());
}

// Lines added to an order whose last line is 7 are numbered from 8; a quote asks nothing of stock.
TEST_P(PriceListOrder, LinesFollowTheExistingOrdersLastAndAQuoteNeverAsksForStock) {
  if (IsSkipped()) return;
  order({.number = 40, .lines = {{.number = "7", .article = service, .ordered = "1", .deliver = "1"}}});
  messages_->script(rt::MessageAnswer::Yes);
  DocumentOutcome made = make_document(
      {.kind = 'V', .existing = 40, .customer = customer, .currency = "EUR", .picks = {{service, dec("1")}}});
  EXPECT_TRUE(made.written);
  EXPECT_EQ(made.number, 0);
  EXPECT_EQ(lines_of(40).back().substr(0, 4), "8.00");

  messages_->script(rt::MessageAnswer::Yes);
  made = make_document({.kind = 'O', .customer = customer, .currency = "EUR", .picks = {{bolts, dec("500")}}});
  ASSERT_TRUE(made.written);
  EXPECT_EQ(lines_of(made.number), (std::vector<std::string>{"1.00 BOUT 500.00/0.00/500.00 2000.00"}));
  for (const rt::Message& m : messages_->shown()) EXPECT_NE(m.title, "Onvoldoende voorraad");
}

// Lines added to an existing document follow its status: an order takes the customer's
// call-off contract and its price, a quote the customer's own price, with no contract and no
// word of one exceeded.
TEST_P(PriceListOrder, LinesAddedToAQuoteTakeTheCustomersPriceNotTheContracts) {
  if (IsSkipped()) return;
  stock(bolts, "20");
  call_off_contract();
  call_off_line(1, bolts, "3.00", "10");
  const struct {
    std::uint8_t status;
    const char* line;
    std::uint16_t contract;
  } cases[] = {{0, "2.00 BOUT 8.00/0.00/8.00 32.00", 0}, {4, "2.00 BOUT 8.00/0.00/8.00 21.60", 1}};
  std::int32_t number = 40;
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.status));
    order({.number = ++number, .status = c.status,
           .lines = {{.number = "1", .article = service, .ordered = "1", .deliver = "1"}}});
    const std::size_t told_before = messages_->shown().size();
    messages_->script(rt::MessageAnswer::Yes);
    const DocumentOutcome made = make_document(
        {.kind = 'V', .existing = number, .customer = customer, .currency = "EUR", .picks = {{bolts, dec("8")}}});
    ASSERT_TRUE(made.written);
    EXPECT_EQ(lines_of(number).back(), c.line);
    REG.clear();
    REG.VERKOOPORDER = number;
    REG.VERKOOPORDERREGEL = dec("2");
    ASSERT_EQ(Access::REGEL->try_fetch(REG.OrderKey), Status::Ok);
    EXPECT_EQ(REG.AFROEPCONTRACT.value(), c.contract);
    // Eight against the contract's five.
    const std::vector<rt::Message> told = messages_->shown();
    const bool exceeded = std::any_of(told.begin() + static_cast<std::ptrdiff_t>(told_before), told.end(),
                                      [](const rt::Message& m) { return m.title == "Overschrijving afroepcontract"; });
    EXPECT_EQ(exceeded, c.contract != 0);
  }
}

// Free stock by "ControleVrijeVoorraad": with 'B' the rest goes in back order after a notice;
// otherwise the question decides.
TEST_P(PriceListOrder, FreeStockSetsTheBackOrder) {
  if (IsSkipped()) return;
  const struct {
    const char* mode;
    rt::MessageAnswer answer;
    const char* line;
  } cases[] = {{"B", rt::MessageAnswer::Ok, "1.00 BOUT 10.00/6.00/4.00 40.00"},
               {"V", rt::MessageAnswer::Yes, "1.00 BOUT 10.00/6.00/4.00 40.00"},
               {"V", rt::MessageAnswer::No, "1.00 BOUT 10.00/0.00/10.00 40.00"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(static_cast<int>(c.answer)));
    // Each case on a fresh administration with 4 in stock and nothing sold.
    start_again();
    stock(bolts, "4");
    ASSERT_EQ(Ovlogic::GETVOORRAADBESCHIKBAAR(1, bolts).to_string(), "4.00");
    Ovlogic::PUTBASISVAR(1, "ControleVrijeVoorraad", c.mode);
    messages_->script(rt::MessageAnswer::Yes);
    // A notice with OK alone takes no scripted answer.
    if (c.answer != rt::MessageAnswer::Ok) messages_->script(c.answer);
    const DocumentOutcome made =
        make_document({.kind = 'V', .customer = customer, .currency = "EUR", .picks = {{bolts, dec("10")}}});
    ASSERT_TRUE(made.written);
    EXPECT_EQ(lines_of(made.number), std::vector<std::string>{c.line});
    EXPECT_EQ(messages_->shown().back().title, "Onvoldoende voorraad");
  }
}

TEST_P(PriceListOrder, NoStoresNothing) {
  if (IsSkipped()) return;
  messages_->script(rt::MessageAnswer::No);
  const std::int64_t before = orders_stored();
  const DocumentOutcome made =
      make_document({.kind = 'V', .customer = customer, .currency = "EUR", .picks = {{bolts, dec("1")}}});
  EXPECT_FALSE(made.written);
  EXPECT_FALSE(made.refused);
  EXPECT_EQ(orders_stored(), before);
}

// Any write of the document failing leaves no header, no line and the stock index as it was.
TEST_P(PriceListOrder, AFailedWriteStoresNothing) {
  if (IsSkipped()) return;
  std::int64_t before = 0;
  const auto world = [this, &before] {
    stock(bolts, "20");
    before = orders_stored();
  };
  const auto write = [this] {
    messages_->script(rt::MessageAnswer::Yes);
    return make_document({.kind = 'V', .customer = customer, .currency = "EUR",
                          .picks = {{bolts, dec("5")}, {drill, dec("1")}, {service, dec("2")}}})
        .written;
  };
  const auto failed = [&before] {
    EXPECT_EQ(orders_stored(), before);
    REG.clear();
    REG.ARTIKEL = drill;
    EXPECT_NE(Access::REGEL->try_fetch(REG.ArtikelKey), Status::Ok);
    EXPECT_TRUE(ovlogic::testing::index_rows() == ovlogic::testing::sums_over_lines());
  };
  each_failed_write(world, write, failed);
}

INSTANTIATE_TEST_SUITE_P(Drivers, PriceListOrder, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovtrade::prices
