// The advance invoice of a sales order, on the embedded store and on the PostgreSQL test
// server: the advance at a percentage, the placeholders filled once each, invoice, line and link
// stored together, and a text too long or a write that fails half-way leaving nothing behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovtrade/calloff/advance_invoice.h"
#include "ovtrade/tests/order_form_world.h"
#include "runtime/data/open_guard.h"

namespace ovtrade::testing {
namespace calloff_advance {

class AdvanceStore : public TradeTest, public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    TradeTest::SetUp();
    if (GetParam()) (void)use_data_server();
  }
};

class AdvanceInvoice : public OrderWorld<AdvanceStore> {
protected:
  // Runs `body` on a thread of its own with the order in VKO's buffer and the tables open.
  void SetUp() override {
    OrderWorld<AdvanceStore>::SetUp();
    if (IsSkipped()) return;
    for (const std::int32_t n : {54, 55, 123456789})
      insert(Access::VERKOOPORDER, [n] {
        VKO.NUMMER = n;
        VKO.RELATIE = klant;
        VKO.VALUTA = "EUR";
      });
  }

  // Runs `body` on a thread of its own with order `number` in VKO's buffer and the tables open.
  template <class F>
  auto on_order(F body, std::int32_t number = 55) {
    return driver_
        ->start("Voorschot",
                [body, number] {
                  const rt::OpenGuard tables({Access::VERKOOPFACTUUR, Access::REGEL, Access::VOORSCHOTNOTA,
                                              Access::VALUTA, Access::BETALINGSCONDITIE});
                  VKO.clear();
                  VKO.NUMMER = number;
                  VKO.RELATIE = klant;
                  VKO.VALUTA = "EUR";
                  return body();
                })
        .result();
  }

  // What is stored: "invoices|lines|links", and the line's text and amount.
  static std::string stored() {
    int invoices = 0, lines = 0, links = 0;
    std::string line;
    Access::VERKOOPFACTUUR->set(&VKF.IDkey);
    while (Access::VERKOOPFACTUUR->try_next() == rt::data::Status::Ok) ++invoices;
    Access::REGEL->set(&REG.FactuurKey);
    while (Access::REGEL->try_next() == rt::data::Status::Ok) {
      ++lines;
      line = std::string(rt::rtrim(REG.OMSCHRIJVING.str())) + "|" + std::string(rt::rtrim(REG.OMSCHRIJVINGUITGEBREID.str())) +
             "|" + REG.BEDRAG.value().to_string();
    }
    Access::VOORSCHOTNOTA->set(&VSN.VerkoopOrderKey);
    while (Access::VOORSCHOTNOTA->try_next() == rt::data::Status::Ok) ++links;
    return std::to_string(invoices) + "|" + std::to_string(lines) + "|" + std::to_string(links) + (line.empty() ? "" : "|" + line);
  }

  static calloff::Advance advance(const char* description, const char* extended) {
    calloff::Advance a;
    a.principal = dec("1000.00");
    a.percentage = 15;
    a.amount = calloff::advance_at(a.principal, a.percentage);
    a.payment_condition = 2;
    a.description = description;
    a.extended = extended;
    a.vat_code = 2;
    a.account = 8000;
    return a;
  }
};

TEST(AdvanceAmount, APercentageOfThePrincipalToTheCent) {
  struct Case {
    const char* principal;
    std::uint8_t percentage;
    const char* advance;
  } const cases[] = {{"1000.00", 15, "150.00"}, {"333.33", 33, "110.00"}, {"-200.00", 50, "-100.00"}, {"10.01", 50, "5.01"}};
  for (const Case& c : cases)
    EXPECT_EQ(calloff::advance_at(dec(c.principal), c.percentage), dec(c.advance)) << c.principal;
}

TEST_P(AdvanceInvoice, InvoiceLineAndLinkAreStoredTogether) {
  if (IsSkipped()) return;
  const std::string result = on_order([] {
    const auto made = calloff::store_advance_invoice(
        advance("Voorschot order [order]", "[procent]% van [hoofdsom]: [voorschot], [voorschot]"));
    return (made ? std::string("ok") : made.message) + "|" + stored();
  });
  EXPECT_EQ(result, "ok|1|1|1|Voorschot order 55|15% van 1.000,00: 150,00, [voorschot]|150.00");
}

TEST_P(AdvanceInvoice, ATextTooLongOrAFailedWriteLeavesNothing) {
  if (IsSkipped()) return;
  // Filled with the order number the text passes its 40 characters: refused, never cut.
  EXPECT_EQ(on_order(
                [] {
                  const auto made = calloff::store_advance_invoice(advance("Voorschotnota bij de order nr. [order].", ""));
                  return made.message + "|" + stored();
                },
                123456789),
            "De omschrijving is met het ordernummer langer dan 40 tekens.|0|0|0");
  // A link to the invoice number the advance will take is there already: its write fails
  // after the invoice and the line were written, and neither stays.
  insert(Access::VOORSCHOTNOTA, [] {
    VSN.VERKOOPORDER = 54;
    VSN.VERKOOPFACTUUR = 1;
  });
  const std::string after = on_order([] {
    const auto made = calloff::store_advance_invoice(advance("Voorschot order [order]", ""));
    return std::string(made ? "stored" : "refused") + "|" + stored();
  });
  EXPECT_EQ(after, "refused|0|0|1");
}

INSTANTIATE_TEST_SUITE_P(Stores, AdvanceInvoice, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "postgres" : "sqlite"; });

}  // namespace calloff_advance
}  // namespace ovtrade::testing
