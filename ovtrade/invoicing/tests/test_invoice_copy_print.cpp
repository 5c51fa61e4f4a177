// The copy and proforma print as a person meets it: the EDI customer's output preselected, a
// mail without address refused, the payment link of the invoice's requests (an open one reused,
// none once a maximum is reached, else a new one), a proforma without a link, and the period's
// copies in number order on the printer; the invoice document and the payment service are
// recording stand-ins.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/settings.h"
#include "runtime/data/relation_manager.h"
#include "ovtrade/invoicing/invoice_copy_print.h"
#include "ovtrade/orders/tests/list_test_support.h"
#include "ovtrade/tests/ovtrade_fixture.h"
#include "runtime/core/date.h"

namespace ovtrade::invoicing::testing {
// Named, not anonymous: a batch of the unity build holds several test files.
namespace copy_print_tests {

using ovtrade::orders::testing::put;
using ovtrade::testing::dec;
using rt::MessageAnswer;
using rt::ui::testing::Screen;

constexpr std::int32_t printed_customer = 1001, mailed_customer = 1002, edi_customer = 1003;

TEST(PaymentRequestChoice, AnOpenRequestIsReusedAMaximumEndsTheSearchOtherwiseANewOne) {
  struct Case {
    std::vector<PaymentRequestRow> rows;
    std::string token;
    bool make_new;
  };
  for (const Case& c : {Case{{}, "", true}, Case{{{3, "OLD"}, {1, "OPEN"}, {1, "LATER"}}, "OPEN", false},
                        Case{{{4, "FULL"}, {1, "OPEN"}}, "", false}, Case{{{5, "PAID"}}, "", false},
                        Case{{{2, "CLOSED"}, {3, "EXPIRED"}}, "", true}}) {
    const PaymentLinkChoice choice = choose_payment_request(c.rows);
    EXPECT_EQ(choice.token, c.token);
    EXPECT_EQ(choice.make_new, c.make_new);
  }
}

class CopyPrintTest : public ovtrade::testing::TradeTest {
protected:
  void SetUp() override {
    TradeTest::SetUp();
    ovbase::set_procedure_finder([this](std::string_view name) -> ovbase::NamedProcedure {
      const std::string n(name);
      if (n != "REPORTVERKOOPFACTUUR" && n != "TIKKIEBETAALVERZOEK") return {};
      return [this, n](const std::vector<std::string>& a) {
        std::string line = n == "TIKKIEBETAALVERZOEK" ? "new request" : "#" + std::to_string(VKF.NUMMER.value());
        if (n == "REPORTVERKOOPFACTUUR")
          for (const std::string& s : a) line += " " + s;
        const std::scoped_lock lock(mutex_);
        calls_.push_back(line);
        return n == "TIKKIEBETAALVERZOEK" ? rt::ui::Result::of_text("NEW") : rt::ui::Result();
      };
    });
    put(Access::VALUTA, [] { VAL.CODE = "EUR"; });
    for (auto [number, id, mail, layout] : {std::tuple{printed_customer, "JANSEN", 0, 7}, std::tuple{mailed_customer, "HOOP", 1, 0},
                                            std::tuple{edi_customer, "edi-4711", 0, 0}})
      put(Access::RELATIE, [&] {
        REL.NUMMER = number;
        REL.SOORT = "D";
        REL.ID = id;
        REL.NAAM = id;
        REL.EMAILFACTUUR = mail;
        REL.BETAALVERZOEKFACTUUR = 1;
        REL.LAYOUTFACTUUR = layout;
      });
    Ovlogic::PUTBASISVAR(1, "LayoutFactuur", "3");
    // Invoices 1 to 3 numbered in March (3 of April), 4 open.
    struct Invoice {
      std::int32_t id, number, customer;
      rt::DateNum date;
    };
    for (const Invoice& i : {Invoice{1, 52, printed_customer, rt::make_date(2026, 3, 20)},
                             Invoice{2, 51, mailed_customer, rt::make_date(2026, 3, 2)},
                             Invoice{3, 53, edi_customer, rt::make_date(2026, 4, 1)},
                             Invoice{4, 0, mailed_customer, rt::make_date(2026, 3, 3)}})
      put(Access::VERKOOPFACTUUR, [&] {
        VKF.ID = i.id;
        VKF.NUMMER = i.number;
        VKF.STATUS = i.number != 0 ? 9 : 0;
        VKF.RELATIE = i.customer;
        VKF.DATUM = i.date;
        VKF.VALUTA = "EUR";
        VKF.TOTAALINCLUSIEF = dec("121.00");
      });
    // A request that the service makes anew; another customer's open request for invoice 0.
    for (auto [invoice, token, status] : {std::tuple{0, "NEW", 1}, std::tuple{0, "STRANGER", 1}})
      put(Access::TIKKIE, [&] {
        TIK.FACTUUR = invoice;
        TIK.PAYMENTREQUESTTOKEN = token;
        TIK.URL = std::string("https://betaal/") + token;
        TIK.STATUS = static_cast<std::uint8_t>(status);
      });
  }
  void TearDown() override {
    ovbase::set_procedure_finder(nullptr);
    GLO::TIKKIEACTIEF = 0;
    GLO::BOEKINGSDATUM = 0;
    TradeTest::TearDown();
  }

  static void request(std::int32_t invoice, const char* token, std::uint8_t status) {
    put(Access::TIKKIE, [&] {
      TIK.FACTUUR = invoice;
      TIK.PAYMENTREQUESTTOKEN = token;
      TIK.URL = std::string("https://betaal/") + token;
      TIK.STATUS = status;
    });
  }

  // The window on invoice `id` with its customer in the buffers, or (0) in period mode.
  rt::ui::testing::Run<int> window(std::int32_t id) {
    return driver_->start("PresetKopieFactuur", [id] {
      Relate::VERKOOPFACTUUR->open();
      Relate::RELATIE->open();
      if (id != 0) {
        VKF.clear();
        VKF.ID = id;
        Access::VERKOOPFACTUUR->fetch(VKF.IDkey);
        REL.clear();
        REL.NUMMER = VKF.RELATIE.value();
        Access::RELATIE->fetch(REL.NummerKey);
      }
      PresetKopieFactuur(id);
      Relate::RELATIE->close();
      Relate::VERKOOPFACTUUR->close();
      return 0;
    });
  }

  std::vector<std::string> calls() {
    const std::scoped_lock lock(mutex_);
    return std::exchange(calls_, {});
  }

  std::mutex mutex_;
  std::vector<std::string> calls_;
};

TEST_F(CopyPrintTest, AnEdiCustomerGetsItsOutputAndAMailWithoutAddressIsRefused) {
  auto run = window(3);
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Afdrukken kopie factuur");
  EXPECT_EQ(s.value("?Uitvoer"), "I");
  EXPECT_EQ(s.value("?LAY:Omschrijving"), "3") << "the administration's layout where the customer names none";
  s.press("?OK");
  run.result();
  EXPECT_EQ(calls(), std::vector<std::string>{"#53 3 1 0 I "});

  // The mail customer has no address: told, and the window keeps what was chosen.
  run = window(2);
  s = run.screen();
  EXPECT_EQ(s.value("?Uitvoer"), "M");
  EXPECT_EQ(s.value("?LOC:EMAIL"), "");
  s.check("?GLO:SENDBYOUTLOOK", true);
  s.press("?OK");
  Screen told = driver_->wait_for("Fout");
  EXPECT_EQ(told.message().text, "U bent verplicht een e-mailadres op te geven");
  told.answer(MessageAnswer::Ok);
  EXPECT_TRUE(s.open());
  EXPECT_EQ(s.value("?Uitvoer"), "M");
  s.close();
  run.result();
  EXPECT_TRUE(calls().empty());
}

TEST_F(CopyPrintTest, ThePaymentLinkReusesAnOpenRequestMakesNoneAfterAMaximumAndANewOneOtherwise) {
  GLO::TIKKIEACTIEF = 1;
  struct Case {
    std::vector<std::pair<const char*, std::uint8_t>> requests;  // of invoice 51
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {{{"OLD", 3}, {"OPEN", 1}}, {"#51 3 1 1 jan@hoop.nl https://betaal/OPEN"}},
      {{{"FULL", 4}, {"OPEN", 1}}, {"#51 3 1 1 jan@hoop.nl "}},
      {{{"CLOSED", 2}}, {"new request", "#51 3 1 1 jan@hoop.nl https://betaal/NEW"}},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(round);
    // Each round's requests on an invoice number of their own.
    for (const auto& [token, status] : c.requests) request(51, (std::string(token) + std::to_string(round)).c_str(), status);
    auto run = window(2);
    Screen s = run.screen();
    EXPECT_FALSE(s.hidden("?LOC:BETAALVERZOEK"));
    EXPECT_EQ(s.value("?LOC:BETAALVERZOEK"), "1");
    s.check("?GLO:SENDBYOUTLOOK", true);
    s.type("?LOC:EMAIL", "jan@hoop.nl");
    s.press("?OK");
    run.result();
    std::vector<std::string> expected = c.calls;
    for (std::string& e : expected)
      if (const auto at = e.find("https://betaal/"); at != std::string::npos && e.substr(at) != "https://betaal/NEW")
        e += std::to_string(round);
    EXPECT_EQ(calls(), expected);
    // The requests of this round go.
    ++round;
    Access::TIKKIE->open();
    for (;;) {
      TIK.clear();
      TIK.FACTUUR = 51;
      Access::TIKKIE->set_from(TIK.FactuurKey);
      if (Access::TIKKIE->try_next() != rt::data::Status::Ok || TIK.FACTUUR.value() != 51) break;
      ASSERT_EQ(Access::TIKKIE->try_delete_record(), rt::data::Status::Ok);
    }
    Access::TIKKIE->close();
  }

  // Printing clears the request; a proforma offers none, even by mail.
  auto run = window(2);
  Screen s = run.screen();
  s.choose("?Uitvoer", "Printer");
  EXPECT_TRUE(s.hidden("?LOC:BETAALVERZOEK"));
  EXPECT_EQ(s.value("?LOC:BETAALVERZOEK"), "0");
  s.close();
  run.result();
  run = window(4);
  s = run.screen();
  EXPECT_EQ(s.caption(), "Proforma factuur afdrukken");
  EXPECT_EQ(s.value("?Uitvoer"), "M");
  EXPECT_TRUE(s.hidden("?LOC:BETAALVERZOEK"));
  EXPECT_TRUE(s.hidden("?LOC:KopieFactuur"));
  s.close();
  run.result();
}

TEST_F(CopyPrintTest, ThePeriodsCopiesGoToThePrinterInNumberOrder) {
  GLO::BOEKINGSDATUM = rt::make_date(2026, 3, 15);
  auto run = window(0);
  Screen s = run.screen();
  EXPECT_EQ(s.value("?LOC:DatumVan"), "01-03-2026");
  EXPECT_EQ(s.value("?LOC:DatumTot"), "31-03-2026");
  s.press("?OK");
  run.result();
  // Invoice 51 of 2 March before 52 of 20 March; April's and the open one left out.
  EXPECT_EQ(calls(), (std::vector<std::string>{"#51 3 1 1 ", "#52 3 1 1 "}));
}

}  // namespace copy_print_tests
}  // namespace ovtrade::invoicing::testing
