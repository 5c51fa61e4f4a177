// The rules behind the sales order form's commands, on both stores: the checks of "Pakbon &&
// Factuur" in their order, the pick list's, the weight handed over, and a portal order's new
// delivery address stored with its acknowledgement or not at all.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ovtrade/orders/order_commands.h"
#include "ovtrade/orders/tests/processing_world.h"
#include "runtime/data/open_guard.h"

namespace ovtrade::orders::testing {
namespace {

TEST(OrderCommandRules, TheWeightIsHandedOverInWholeKilograms) {
  const struct {
    const char* weight;
    const char* handed;
  } cases[] = {{"12.6", "13"}, {"12.5", "13"}, {"12.49", "12"}, {"0.4", "0"}, {"0", "0"}};
  for (const auto& c : cases) EXPECT_EQ(whole_kilograms(dec(c.weight)).normalized().to_string(), c.handed) << c.weight;
}

TEST(OrderCommandRules, ADutchPostcodeIsFourDigitsABlankAndTwoLetters) {
  const struct {
    const char* country;
    const char* postcode;
    const char* kept;
  } cases[] = {{"NL", "1234ab", "1234 ab"}, {"NL", " 1234  AB ", "1234 AB"}, {"NL", "1234 AB", "1234 AB"},
               {"BE", "B-1000 Brussel", "B-1000 "}, {"DE", "12345", "12345"}};
  for (const auto& c : cases) EXPECT_EQ(delivery_postcode(c.country, c.postcode), c.kept) << c.postcode;
}

class OrderCommands : public Processing {
protected:
  void SetUp() override {
    Processing::SetUp();
    if (IsSkipped() || copied()) return;
    for (const auto& [code, percentage] : {std::pair{0, "0"}, std::pair{2, "21"}}) {
      BTW.clear();
      BTW.CODE = code;
      BTW.PERCENTAGE = dec(percentage);
      seed(*Access::BTWCODE);
    }
  }
  void TearDown() override {
    GLO::VOORRAADCONTROLENEGATIEF = "";
    Processing::TearDown();
  }

  static void stock_row(const char* article, const char* quantity) {
    VRD.clear();
    VRD.ARTIKEL = article;
    VRD.MAGAZIJN = 1;
    VRD.AANTAL = dec(quantity);
    ASSERT_EQ(Access::VOORRAAD->try_insert(), Status::Ok);
  }

  static void customer_flags(int delivery_stop, int no_partial) {
    const rt::OpenGuard open(*Access::RELATIE);
    REL.clear();
    REL.NUMMER = customer;
    ASSERT_EQ(Access::RELATIE->try_fetch(REL.NummerKey), Status::Ok);
    const std::unique_ptr<rt::Record> before = REL.clone();
    REL.LEVERINGSSTOP = delivery_stop;
    REL.GEENDEELLEVERING = no_partial;
    // Past the table's rules, which ask for more than these checks read.
    ASSERT_EQ(Access::RELATIE->table_store()->update(Access::RELATIE->position().row, REL, before.get()), Status::Ok);
  }

  // The checks on order 1 as read: what was told or asked (titles), and "credit" when the credit
  // room was asked; the answers are given in turn.
  std::vector<std::string> checks(bool& allowed, std::vector<bool> answers = {}, std::uint8_t credit_answer = 0) {
    std::vector<std::string> seen;
    VKO.clear();
    VKO.NUMMER = 1;
    EXPECT_EQ(Access::VERKOOPORDER->try_fetch(VKO.NummerKey), Status::Ok);
    const rt::OpenGuard open({Access::RELATIE, Access::ARTIKEL});
    allowed = may_process(
        delivery_figures(),
        [&seen, &answers](const rt::Message& m) {
          seen.push_back(m.title);
          if (m.buttons != rt::MessageButtons::YesNo || answers.empty()) return false;
          const bool a = answers.front();
          answers.erase(answers.begin());
          return a;
        },
        [this, &seen, credit_answer](std::int32_t, const rt::Decimal& amount) {
          credit_amount_ = amount.normalized().to_string();
          seen.push_back("credit");
          return credit_answer;
        });
    return seen;
  }

  std::string credit_amount_;
};

// Two lines of bolts, 6 and 5 to deliver against 10 in stock: each fits, together they do not.
TEST_P(OrderCommands, PakbonEnFactuurCheckStockStopPartialAndCreditInTurn) {
  if (IsSkipped()) return;
  const struct {
    const char* name;
    const char* control;
    int stop, no_partial;
    bool production;
    const char* back_order;
    std::vector<bool> answers;
    std::uint8_t credit;
    std::vector<std::string> seen;
    bool allowed;
  } cases[] = {
      {"no check", "", 0, 0, false, "0", {}, 0, {"credit"}, true},
      {"fits under G", "G", 0, 0, false, "0", {}, 0, {"credit"}, true},
      {"Yes goes on", "S", 0, 0, false, "0", {true}, 0, {"Voorraadcontrole", "credit"}, true},
      {"No stops", "S", 0, 0, false, "0", {false}, 0, {"Voorraadcontrole"}, false},
      {"blocked", "B", 0, 0, false, "0", {}, 0, {"Voorraadcontrole"}, false},
      // The stock refusal waits for the delivery stop and partial deliveries to have their say.
      {"blocked, then the stop", "B", 1, 0, false, "0", {}, 0, {"Voorraadcontrole", "Leveringsstop"}, false},
      {"blocked, then partial", "B", 0, 1, false, "1", {}, 0, {"Voorraadcontrole", "Deellevering"}, false},
      {"no partial deliveries", "", 0, 1, false, "1", {}, 0, {"Deellevering"}, false},
      {"partial, none in backorder", "", 0, 1, false, "0", {}, 0, {"credit"}, true},
      {"production order", "", 0, 0, true, "1", {}, 0, {"Deellevering"}, false},
      {"credit room", "", 0, 0, false, "0", {}, 1, {"credit"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start_again();
    stock_row(bolts, "10");
    order({.number = 1, .production = c.production,
           .lines = {{.number = "1", .ordered = "6", .deliver = "6"},
                     {.number = "2", .ordered = "6", .deliver = "5", .back_order = c.back_order}}});
    customer_flags(c.stop, c.no_partial);
    GLO::VOORRAADCONTROLENEGATIEF = c.control;
    bool allowed = false;
    EXPECT_EQ(checks(allowed, c.answers, c.credit), c.seen);
    EXPECT_EQ(allowed, c.allowed);
  }
  // The credit room is asked for the total incl. VAT: 2 × 6 × 4.00 at 21 % and 12.50 shipping
  // at 0 %.
  EXPECT_EQ(credit_amount_, "70.58");
}

// The confirmation is only told of a delivery stop: it prints all the same.
TEST_P(OrderCommands, APickListIsRefusedOnADeliveryStopOrPartialDeliveries) {
  if (IsSkipped()) return;
  const struct {
    int stop, no_partial;
    const char* back_order;
    std::vector<std::string> seen;
    bool allowed;
    std::vector<std::string> confirmation;
  } cases[] = {
      {0, 0, "1", {"credit"}, true, {"credit"}},
      {1, 0, "0", {"Leveringsstop"}, false, {"Leveringsstop"}},
      {0, 1, "1", {"Deellevering"}, false, {"credit"}},
      {0, 1, "0", {"credit"}, true, {"credit"}},
  };
  for (const auto& c : cases) {
    start_again();
    order({.number = 1, .lines = {{.number = "1", .ordered = "6", .deliver = "5", .back_order = c.back_order}}});
    customer_flags(c.stop, c.no_partial);
    VKO.NUMMER = 1;
    ASSERT_EQ(Access::VERKOOPORDER->try_fetch(VKO.NummerKey), Status::Ok);
    const rt::OpenGuard open({Access::RELATIE, Access::ARTIKEL});
    std::vector<std::string> seen;
    const Asker tell = [&seen](const rt::Message& m) { return seen.push_back(m.title), false; };
    const CreditCheck credit = [&seen](std::int32_t, const rt::Decimal&) {
      return seen.push_back("credit"), std::uint8_t{1};
    };
    const bool allowed = may_print_pick_list(delivery_figures(), tell, credit);
    EXPECT_EQ(seen, c.seen);
    EXPECT_EQ(allowed, c.allowed);
    seen.clear();
    before_confirmation(delivery_figures(), tell, credit);
    EXPECT_EQ(seen, c.confirmation);
  }
}

// The new address and the acknowledgement are one write: a store that fails at any step leaves
// both tables as they were, and the order without an address.
TEST_P(OrderCommands, APortalAddressIsStoredWithItsAcknowledgementOrNotAtAll) {
  if (IsSkipped()) return;
  const auto world = [] {
    const rt::OpenGuard open(*Access::VERKOOPORDEREXTENSIE);
    order({.number = 1, .status = 3});
    VKE.clear();
    VKE.VERKOOPORDER = 1;
    VKE.BERICHTINDICATOR[1] = 1;
    ASSERT_EQ(Access::VERKOOPORDEREXTENSIE->try_insert(), Status::Ok);
  };
  const auto text = [] {
    std::string out;
    for (rt::FileManager* file : {Access::AFLEVERADRES, Access::VERKOOPORDEREXTENSIE}) {
      const rt::OpenGuard open(*file);
      file->set();
      while (file->try_next() == Status::Ok) {
        for (const rt::FieldBase* f : file->buffer().fields()) out += f->to_display() + "|";
        out += "\n";
      }
    }
    return out;
  };
  const PortalAddress address{"Boer", "Laan", "3", "", "1234ab", "Ede", "NL"};
  const auto accept = [&address] {
    const rt::OpenGuard open({Access::AFLEVERADRES, Access::VERKOOPORDEREXTENSIE});
    VKO.clear();
    VKO.NUMMER = 1;
    EXPECT_EQ(Access::VERKOOPORDER->try_fetch(VKO.NummerKey), Status::Ok);
    return accept_portal_address(address);
  };
  world();
  const std::string before = text();
  start_again();
  each_failed_write(world, [&accept] { return accept() != 0; }, [&text, &before] {
    EXPECT_EQ(VKO.AFLEVERADRES.value(), 0);
    EXPECT_EQ(text(), before);
  });
  ASSERT_EQ(accept(), 1);
  EXPECT_EQ(VKO.AFLEVERADRES.value(), 1);
  const rt::OpenGuard open({Access::AFLEVERADRES, Access::VERKOOPORDEREXTENSIE});
  AFL.clear();
  AFL.RELATIE = customer;
  AFL.NUMMER = 1;
  ASSERT_EQ(Access::AFLEVERADRES->try_fetch(AFL.RelatieKey), Status::Ok);
  EXPECT_EQ(AFL.POSTCODE.get_text(), "1234 ab");
  VKE.clear();
  VKE.VERKOOPORDER = 1;
  ASSERT_EQ(Access::VERKOOPORDEREXTENSIE->try_fetch(VKE.VerkoopOrderKey), Status::Ok);
  EXPECT_EQ(VKE.BERICHTINDICATOR[2], 1);
}

INSTANTIATE_TEST_SUITE_P(Drivers, OrderCommands, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovtrade::orders::testing
