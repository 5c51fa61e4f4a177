// The shipping methods: the form's cost modes, the kinds of VAT code and account it takes, the
// delete check along the documents that use a method, and the list of carrier methods.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/tests/ovcodes_fixture.h"
#include "ovcodes/tests/trade_stock_fixture.h"
#include "ovcodes/trade/verzendwijze.h"
#include "runtime/core/text.h"
#include "runtime/data/relation_manager.h"

namespace ovcodes::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::testing::Screen;

class VerzendwijzeTest : public CodeTableTest {
protected:
  // A method with its cost fields as stored.
  static void store(int number, int manual, int costs, int threshold, int vat = 0, int account = 0) {
    insert(Access::VERZENDWIJZE, [&] {
      VZW.NUMMER = number;
      VZW.OMSCHRIJVING = "Post";
      VZW.VERZENDKOSTENHANDMATIG = manual;
      VZW.VERZENDKOSTEN = costs;
      VZW.VERZENDKOSTENVERVALLEN = threshold;
      VZW.BTWCODE = vat;
      VZW.REKENING = account;
    });
  }
  // "manual|costs|threshold|vat|account|carrier" of the stored method.
  static std::string stored_method(int number) {
    rt::FileManager& m = *Access::VERZENDWIJZE;
    if (m.open() != rt::Severity::Benign) return "?";
    VZW.NUMMER = number;
    std::string out = "-";
    if (m.try_fetch(VZW.NummerKey) == rt::data::Status::Ok)
      out = std::to_string(VZW.VERZENDKOSTENHANDMATIG.value()) + "|" + VZW.VERZENDKOSTEN.value().to_string() + "|" +
            VZW.VERZENDKOSTENVERVALLEN.value().to_string() + "|" + std::to_string(VZW.BTWCODE.value()) + "|" +
            std::to_string(VZW.REKENING.value()) + "|" + std::to_string(VZW.VERVOERDER.value());
    m.close();
    return out;
  }

  // The form with a request on method `number` (0: a new one); its response and the saved key
  // after it closed.
  struct Result {
    int response = 0;
    int saved_after = 0;
  };
  rt::ui::testing::Run<Result> form(int request, int number = 0) {
    return driver_->start("UpdateVerzendwijze", [request, number] {
      Relate::VERZENDWIJZE->open();
      if (number != 0) {
        VZW.NUMMER = number;
        Access::VERZENDWIJZE->fetch(VZW.NummerKey);
      }
      GLOBALREQUEST = static_cast<std::uint8_t>(request);
      UpdateVerzendwijze();
      Result r{GLOBALRESPONSE, B2B::SAVEVERZENDWIJZE};
      Relate::VERZENDWIJZE->close();
      return r;
    });
  }
};

TEST_F(VerzendwijzeTest, EachCostModeEnablesItsFieldsAndTickingOneBoxSettlesTheOther) {
  store_vat(1, "V", "Hoog");
  store_account(8000, "W", "Omzet verzendkosten");
  struct Case {
    const char* what;
    int manual, costs, threshold;  // as stored
    const char* box;               // then ticked or cleared
    bool on;
    // Afterwards: the manual and automatic boxes, the costs and the VAT code usable, the costs
    // and the threshold shown.
    bool manual_box, automatic_box, costs_entry, vat_entry;
    const char* costs_shown;
    const char* threshold_shown;
  } cases[] = {
      {"automatic as stored", 0, 1250, 5000, nullptr, false, false, true, true, true, "12,50", "50,00"},
      {"none, manual ticked", 0, 0, 0, "?VZW:VERZENDKOSTENHANDMATIG", true, true, false, false, true, "", ""},
      {"manual, cleared", 1, 0, 0, "?VZW:VERZENDKOSTENHANDMATIG", false, true, true, false, false, "", ""},
      {"automatic, cleared", 0, 1250, 5000, "?LOC:VERZENDKOSTEN", false, true, true, false, false, "", ""},
      {"none, automatic ticked", 0, 0, 0, "?LOC:VERZENDKOSTEN", true, false, true, true, true, "", ""},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    store(++number, c.manual, 0, 0, 1, 8000);
    // Amounts in hundredths.
    {
      ASSERT_EQ(Access::VERZENDWIJZE->open(), rt::Severity::Benign);
      VZW.NUMMER = number;
      ASSERT_EQ(Access::VERZENDWIJZE->fetch(VZW.NummerKey), rt::Severity::Benign);
      VZW.VERZENDKOSTEN = rt::Decimal::from_scaled(c.costs, 2);
      VZW.VERZENDKOSTENVERVALLEN = rt::Decimal::from_scaled(c.threshold, 2);
      ASSERT_EQ(Access::VERZENDWIJZE->update(), rt::Severity::Benign);
      Access::VERZENDWIJZE->close();
    }
    auto run = form(2, number);
    Screen f = run.screen();
    if (c.box != nullptr) f.check(c.box, c.on);
    EXPECT_EQ(f.enabled("?VZW:VERZENDKOSTENHANDMATIG"), c.manual_box);
    EXPECT_EQ(f.enabled("?LOC:VERZENDKOSTEN"), c.automatic_box);
    EXPECT_EQ(f.enabled("?VZW:VERZENDKOSTEN"), c.costs_entry);
    EXPECT_EQ(f.enabled("?VZW:VERZENDKOSTENVERVALLEN"), c.costs_entry);
    EXPECT_EQ(f.enabled("?VZW:BTWCODE"), c.vat_entry);
    EXPECT_EQ(f.enabled("?VZW:REKENING"), c.vat_entry);
    const std::string costs = f.value("?VZW:VERZENDKOSTEN"), threshold = f.value("?VZW:VERZENDKOSTENVERVALLEN");
    EXPECT_EQ(rt::ltrim(costs), c.costs_shown);
    EXPECT_EQ(rt::ltrim(threshold), c.threshold_shown);
    // The VAT code and the account keep their values in every mode.
    EXPECT_EQ(f.value("?VZW:BTWCODE"), "01");
    f.press("?OK");
    EXPECT_EQ(run.result().response, 1);
  }
  // Ticked automatic without costs is stored as mode none.
  EXPECT_EQ(stored_method(5), "0|0.00|0.00|1|8000|0");
}

TEST_F(VerzendwijzeTest, ChargedCostsNeedASalesVatCodeAndAResultAccountWithAMessageAndTheFocus) {
  store_vat(1, "V", "Hoog");
  store_vat(5, "I", "Inkoop");
  store_account(1000, "B", "Kas");
  store_account(8000, "W", "Omzet verzendkosten");
  store(3, 1, 0, 0);
  auto run = form(2, 3);
  Screen f = run.screen();
  EXPECT_EQ(f.caption(), "Verzendwijze wijzigen");
  EXPECT_EQ(f.focus(), "?VZW:OMSCHRIJVING");

  f.press("?OK");  // manual costs with neither
  Screen box = run.screen();
  EXPECT_EQ(box.message().text, "De waarde voor BTW-code moet worden ingevuld.");
  box.answer(MessageAnswer::Ok);
  EXPECT_EQ(f.focus(), "?VZW:BTWCODE");

  struct Case {
    const char* field;
    const char* typed;
    const char* refusal;  // empty: taken
    const char* name;     // shown beside it
  } cases[] = {
      {"?VZW:BTWCODE", "5", "BTW-code 5 is geen verkoopcode; kies een BTW-code voor verkopen.", "Inkoop"},
      {"?VZW:BTWCODE", "1", "", "Hoog"},
      {"?VZW:REKENING", "1000",
       "Rekening 1000 is een balansrekening; kies een rekening van de winst- en verliesrekening.", "Kas"},
      {"?VZW:REKENING", "8000", "", "Omzet verzendkosten"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    f.type(c.field, c.typed);
    EXPECT_EQ(f.text("?Melding"), c.refusal);
    EXPECT_EQ(f.text(std::string(c.field) + "Naam"), c.name);
    if (*c.refusal) {
      EXPECT_EQ(f.focus(), c.field);
    }
  }
  f.choose("?VZW:VERVOERDER", "GLS");
  f.press("?OK");
  const Result r = run.result();
  EXPECT_EQ(r.response, 1);
  EXPECT_EQ(r.saved_after, 0);
  EXPECT_EQ(stored_method(3), "1|0.00|0.00|1|8000|3");
}

class VerzendwijzeDeleteTest : public VerzendwijzeTest, public ::testing::WithParamInterface<bool> {};

TEST_P(VerzendwijzeDeleteTest, ADeleteIsRefusedWhileOpenOrdersProFormasOrFinalisedInvoicesUseTheMethod) {
  if (GetParam() && !use_data_server()) return;
  const char* order = "Op order 11 wordt deze verzendwijze gebruikt, u moet de order eerst verwerken of aanpassen.";
  const char* proforma = "Op proforma PF-7 wordt deze verzendwijze gebruikt, u moet de factuur eerst verwerken.";
  const char* related =
      "Dit item is gerelateerd aan een ander bestand \\001\\VERKOOPFACTUUR en kan niet worden verwijderd zolang "
      "deze relatie bestaat.";
  struct Case {
    const char* what;
    int order_status;    // -1: no order
    int invoice_status;  // -1: no invoice
    const char* refusal;
    bool asked;  // the standard question came first
  } cases[] = {
      {"an order of status 3", 3, -1, order, false},
      {"a pro forma", -1, 0, proforma, false},
      {"a finalised invoice", 9, 9, related, true},
      {"only a processed order", 9, -1, nullptr, true},
  };
  int method = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    store_method(++method, "Koerier");
    if (c.order_status >= 0) store_order(10 + method, c.order_status, method);
    if (c.invoice_status >= 0) store_invoice(method, c.invoice_status, method, "PF-7");
    auto run = form(3, method);
    Screen box = run.screen();
    if (c.asked) {
      EXPECT_EQ(box.caption(), "Bevestig verwijderen");
      box.answer(MessageAnswer::Yes);
      if (c.refusal != nullptr) box = run.screen();
    }
    if (c.refusal != nullptr) {
      EXPECT_EQ(box.caption(), c.asked ? "Referentiële integriteitfout" : "Verwijderen niet mogelijk");
      EXPECT_EQ(box.message().text, c.refusal);
      box.answer(MessageAnswer::Ok);
    }
    EXPECT_EQ(run.result().response, c.refusal != nullptr ? 2 : 1);
    EXPECT_EQ(stored_method(method) != "-", c.refusal != nullptr);
  }
  // The processed order no longer carries the deleted method; the finalised invoice keeps its own.
  ASSERT_EQ(Access::VERKOOPORDER->open(), rt::Severity::Benign);
  VKO.NUMMER = 14;
  ASSERT_EQ(Access::VERKOOPORDER->fetch(VKO.NummerKey), rt::Severity::Benign);
  EXPECT_EQ(VKO.VERZENDWIJZE.value(), 0);
  Access::VERKOOPORDER->close();
}

INSTANTIATE_TEST_SUITE_P(Stores, VerzendwijzeDeleteTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "PostgreSQL" : "SQLite"; });

TEST_F(VerzendwijzeTest, TheListCalledWithACarrierFlagShowsOnlyTheCarrierMethods) {
  store_method(1, "Afhalen");
  store_method(2, "Pakket", 3);
  struct Case {
    std::uint8_t carriers_only;
    std::vector<std::string> codes;
  } cases[] = {{0, {"01", "02"}}, {1, {"02"}}};
  for (const Case& c : cases) {
    auto run = driver_->start("BrowseVerzendwijze", [only = c.carriers_only] {
      BrowseVerzendwijze(only);
      return 0;
    });
    Screen list = run.screen();
    EXPECT_EQ(list.caption(), "Verzendwijzen");
    std::vector<std::string> codes;
    for (const auto& row : list.rows("?Browse")) codes.push_back(row[0]);
    EXPECT_EQ(codes, c.codes);
    list.close();
    run.result();
  }
}

}  // namespace
}  // namespace ovcodes::testing
