// The purchase document's print windows as a person meets them: the purchase order to a printer,
// a sheet, a mail or an EDI message (the supplier's layout and address, the warning for an order
// sent before, the XML choice kept for the user) and the price request. The reports are
// stand-ins called by name.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/app_settings.h"
#include "ovtrade/purchasing/purchase_prints.h"
#include "ovtrade/tests/order_form_world.h"
#include "runtime/core/ini.h"
#include "runtime/report/print_job.h"

namespace ovtrade::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::testing::Screen;

constexpr std::int32_t supplier = 610;     // takes his orders by mail, has an EDI identifier
constexpr std::int32_t plain_supplier = 611;  // no layouts, no mail

class PurchasePrints : public OrderWorld<TradeTest> {
protected:
  void SetUp() override {
    OrderWorld::SetUp();
    settings_file_ = CON::VOORKEUREN.get();
    CON::VOORKEUREN = (folder_ / "appset.ini").string();
    printer_ = GLO::PRINTER.get();
    GLO::PRINTER = "Standaard";
    GLO::USER = "JAN";
    ovbase::set_procedure_finder([this](std::string_view name) -> ovbase::NamedProcedure {
      const std::string n(name);
      if (n != "ReportInkooporder" && n != "ReportAanvraag") return {};
      return [this, n](const std::vector<std::string>& a) {
        std::string line = n;
        for (const std::string& s : a) line += " " + s;
        line += " @" + rt::report::current_printer();
        const std::scoped_lock lock(mutex_);
        calls_.push_back(line);
        return rt::ui::Result::of_byte(printed_);
      };
    });
    insert(Access::RELATIE, [] {
      REL.NUMMER = supplier;
      REL.SOORT = "C";
      REL.NAAM = "Kunstmesthandel Noord";
      REL.VALUTA = "EUR";
      REL.EMAIL = "order@kmnoord.nl";
      REL.EMAILBEVESTIGING = 1;
      REL.ID = "8712345000004";
      REL.LAYOUTINKOOP = 21;
      REL.LAYOUTAANVRAAG = 31;
    });
    insert(Access::RELATIE, [] {
      REL.NUMMER = plain_supplier;
      REL.SOORT = "C";
      REL.NAAM = "Zaadhuis Oost";
      REL.VALUTA = "EUR";
      REL.EMAIL = "info@zaadhuis.nl";
    });
    for (const auto& [number, kind, admin, text] :
         {std::tuple{20, "I", 0, "Inkooporder"}, std::tuple{21, "I", 1, "Inkooporder met logo"},
          std::tuple{22, "I", 2, "Inkooporder andere administratie"}, std::tuple{30, "A", 0, "Aanvraag"},
          std::tuple{31, "A", 0, "Aanvraag kort"}})
      insert(Access::LAYOUT, [&] {
        LAY.NUMMER = number;
        LAY.SOORT = kind;
        LAY.ADMINISTRATIE = static_cast<std::int16_t>(admin);
        LAY.OMSCHRIJVING = text;
      });
    Ovlogic::PUTBASISVAR(1, "LayoutInkooporder", "20");
    Ovlogic::PUTBASISVAR(1, "LayoutAanvraag", "30");
    SMTP::SERVER = "127.0.0.1";
    SMTP::PORT = 2525;
    SMTP::SENDERADDRESS = "inkoop@bedrijf.nl";
  }
  void TearDown() override {
    ovbase::set_procedure_finder(nullptr);
    CON::VOORKEUREN = settings_file_;
    GLO::PRINTER = printer_;
    GLO::AANGEVERGLN = "";
    GLO::SENDBYOUTLOOK = 0;
    SMTP::SERVER = "";
    SMTP::PORT = 0;
    SMTP::SENDERADDRESS = "";
    OrderWorld::TearDown();
  }

  // The window of `procedure` on a document of `relation` in `status`, as the order form
  // leaves the buffers: its answer.
  template <class Body>
  rt::ui::testing::Run<int> on_document(const char* procedure, std::int32_t relation, std::uint8_t status, Body body) {
    return driver_->start(procedure, [relation, status, body] {
      Relate::RELATIE->open();
      IKO.clear();
      IKO.ID = 1;
      IKO.NUMMER = 77;
      IKO.RELATIE = relation;
      IKO.STATUS = status;
      REL.clear();
      REL.NUMMER = relation;
      Access::RELATIE->fetch(REL.NummerKey);
      const int answer = body();
      Relate::RELATIE->close();
      return answer;
    });
  }
  rt::ui::testing::Run<int> order(std::int32_t relation, std::uint8_t status = 2) {
    return on_document("PresetInkooporder", relation, status, [] { return static_cast<int>(PresetInkooporder()); });
  }
  rt::ui::testing::Run<int> request(std::int32_t relation) {
    return on_document("PresetAanvraag", relation, 0, [] { return static_cast<int>(PresetAanvraag()); });
  }

  std::vector<std::string> calls() {
    const std::scoped_lock lock(mutex_);
    return std::exchange(calls_, {});
  }
  std::string user_setting(const char* key) {
    return ovlogic::read_user_setting(rt::IniFile(CON::VOORKEUREN.get()), "JAN", key);
  }

  std::uint8_t printed_ = 1;
  std::mutex mutex_;
  std::vector<std::string> calls_;
  std::string settings_file_, printer_;
};

// The output the window opens with: EDI over mail over the printer; the warning only for an
// order sent before; the supplier's layout, else the administration's, among the layouts of this
// administration alone.
TEST_F(PurchasePrints, TheOrderOpensOnEdiOverMailOverPaperWithTheSuppliersLayout) {
  struct Case {
    const char* gln;
    std::int32_t relation;
    std::uint8_t status;
    const char* output;
    bool warned;
    const char* layout;
  };
  for (const Case& c : {Case{"8712345999999", supplier, 2, "I", false, "21"},
                        Case{"8712345999999", supplier, 4, "I", true, "21"},
                        Case{"", supplier, 4, "M", false, "21"},
                        Case{"8712345999999", plain_supplier, 2, "P", false, "20"}}) {
    SCOPED_TRACE(std::string(c.output) + " " + std::to_string(c.status));
    GLO::AANGEVERGLN = c.gln;
    auto run = order(c.relation, c.status);
    Screen s = run.screen();
    EXPECT_EQ(s.caption(), "Inkooporder afdrukken");
    EXPECT_EQ(s.value("?Uitvoer"), c.output);
    EXPECT_EQ(s.hidden("?LOC:REEDSGEPLAATST"), !c.warned);
    EXPECT_EQ(s.value("?LAY:Omschrijving"), c.layout);
    EXPECT_EQ(s.control("?LAY:Omschrijving").choices,
              (std::vector<rt::ui::Choice>{{"Inkooporder", "20"}, {"Inkooporder met logo", "21"}}));
    EXPECT_TRUE(s.control("?LAY:Omschrijving").striped);
    EXPECT_EQ(s.enabled("?LOC:VOORBEELDOPSCHERM"), *c.output == 'P');
    EXPECT_EQ(s.hidden("?LOC:EMAIL"), *c.output != 'M');
    s.press("?Annuleren");
    EXPECT_EQ(run.result(), 0) << "a cancel sends nothing";
    EXPECT_EQ(calls(), std::vector<std::string>{});
  }
  GLO::AANGEVERGLN = "8712345999999";
  auto run = order(supplier, 2);
  Screen s = run.screen();
  s.choose("?Uitvoer", "EDI");
  s.press("?OK");
  EXPECT_EQ(run.result(), 1);
  EXPECT_EQ(calls(), std::vector<std::string>{"ReportInkooporder 21 1 I  0 @Standaard"});
}

// By mail: the printer takes the address away and the mail gives the supplier's back; no
// address, or mail settings that are not complete, keep the window open; the XML choice goes to
// the report and is kept for the user. On paper a ticked preview is asked for, on the window's
// printer, which is the window's only.
TEST_F(PurchasePrints, TheOrderByMailNeedsAnAddressAndKeepsTheXmlChoice) {
  auto run = order(supplier);
  Screen s = run.screen();
  EXPECT_EQ(s.value("?LOC:EMAIL"), "order@kmnoord.nl");
  EXPECT_FALSE(s.hidden("?LOC:ORDEREXPORTEREN"));
  EXPECT_FALSE(s.enabled("?LOC:PRINTER"));
  s.choose("?Uitvoer", "Printer");
  EXPECT_TRUE(s.hidden("?LOC:EMAIL"));
  EXPECT_TRUE(s.hidden("?LOC:ORDEREXPORTEREN"));
  EXPECT_EQ(s.value("?LOC:EMAIL"), "");
  EXPECT_EQ(s.value("?LOC:VOORBEELDOPSCHERM"), "1") << "the printer leaves the preview as the mail set it";
  s.choose("?Uitvoer", "E-mail");
  EXPECT_EQ(s.value("?LOC:EMAIL"), "order@kmnoord.nl");

  s.type("?LOC:EMAIL", "");
  s.press("?OK");
  Screen told = driver_->wait_for("Fout");
  EXPECT_EQ(told.message().text, "U bent verplicht een e-mailadres op te geven");
  told.answer(MessageAnswer::Ok);
  EXPECT_TRUE(s.open());
  s.type("?LOC:EMAIL", "jan@kmnoord.nl");
  SMTP::SERVER = "";
  s.press("?OK");
  Screen settings = driver_->wait_for("Fout");
  settings.answer(MessageAnswer::Ok);
  EXPECT_TRUE(s.open());
  SMTP::SERVER = "127.0.0.1";
  EXPECT_EQ(calls(), std::vector<std::string>{});

  s.check("?LOC:ORDEREXPORTEREN", true);
  s.press("?OK");
  EXPECT_EQ(run.result(), 1);
  EXPECT_EQ(calls(), std::vector<std::string>{"ReportInkooporder 21 1 M jan@kmnoord.nl 1 @Standaard"});
  EXPECT_EQ(user_setting("PresetExportInkooporder"), "1");
  EXPECT_EQ(rt::report::current_printer(), "") << "the printer was the window's only";

  // The next order starts with the XML ticked; on paper with the preview; a report that did not
  // go out answers 0 through the window.
  printed_ = 0;
  auto paper = order(plain_supplier);
  Screen p = paper.screen();
  EXPECT_EQ(p.value("?LOC:ORDEREXPORTEREN"), "1");
  p.check("?LOC:VOORBEELDOPSCHERM", true);
  p.type("?LOC:PRINTER", "Inkoop");
  p.press("?OK");
  EXPECT_EQ(paper.result(), 0);
  EXPECT_EQ(calls(), std::vector<std::string>{"ReportInkooporder 20 0 P  1 @Inkoop"});
  EXPECT_EQ(user_setting("PresetExportInkooporder"), "1");
}

// The request: its own layouts and the supplier's, no EDI and no XML, the printer button kept in
// sight but disabled for a sheet, a mail without the order's checks, nothing written.
TEST_F(PurchasePrints, TheRequestGoesOutWithItsOwnLayoutsAndWithoutTheOrdersChecks) {
  GLO::AANGEVERGLN = "8712345999999";
  auto run = request(supplier);
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Aanvraag afdrukken");
  EXPECT_EQ(s.value("?Uitvoer"), "M");
  EXPECT_EQ(s.control("?Uitvoer").choices,
            (std::vector<rt::ui::Choice>{{"Printer", "P"}, {"Excel", "E"}, {"Email", "M"}}));
  EXPECT_EQ(s.value("?LAY:Omschrijving"), "31");
  EXPECT_EQ(s.control("?LAY:Omschrijving").choices,
            (std::vector<rt::ui::Choice>{{"Aanvraag", "30"}, {"Aanvraag kort", "31"}}));
  EXPECT_FALSE(s.control("?LAY:Omschrijving").striped) << "the order's list is striped, the request's plain";
  EXPECT_EQ(s.tooltip("?OK"), "Accepteer bewerking");
  EXPECT_FALSE(s.hidden("?BUTTON:PRINTER"));
  EXPECT_FALSE(s.enabled("?BUTTON:PRINTER"));
  EXPECT_FALSE(s.hidden("?GLO:SENDBYOUTLOOK"));
  s.choose("?Uitvoer", "Excel");
  EXPECT_TRUE(s.hidden("?LOC:EMAIL"));
  s.choose("?Uitvoer", "Printer");
  EXPECT_TRUE(s.enabled("?BUTTON:PRINTER"));
  s.press("?OK");
  EXPECT_EQ(run.result(), 1);
  EXPECT_EQ(calls(), std::vector<std::string>{"ReportAanvraag 31 1 P  @Standaard"});
  EXPECT_EQ(user_setting("PresetExportInkooporder"), "0") << "the request writes nothing";

  auto plain = request(plain_supplier);
  Screen p = plain.screen();
  EXPECT_EQ(p.value("?Uitvoer"), "P");
  EXPECT_EQ(p.value("?LAY:Omschrijving"), "30");
  p.press("?Annuleren");
  EXPECT_EQ(plain.result(), 0);
  EXPECT_EQ(calls(), std::vector<std::string>{});
}

}  // namespace
}  // namespace ovtrade::testing
