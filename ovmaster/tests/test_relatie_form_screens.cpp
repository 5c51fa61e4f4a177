// The relation form as the Qt front end draws it, offscreen: a debtor's and a creditor's
// "Algemeen" tab and a debtor's "&Financieel". The pictures are kept beside the test program.
#include <gtest/gtest.h>

#include <string>

#include "ovcodes/tests/screens_support.h"
#include "ovlogic/settings.h"
#include "ovmaster/tests/relatie_form_fixture.h"

namespace ovmaster::testing {
namespace {

using rt::ui::Request;
using rt::ui::testing::Screen;

class RelatieFormScreens : public ovcodes::testing::ScreensOn<RelatieFormTest> {
protected:
  void shot(const Screen& s, const char* name) {
    ASSERT_TRUE(app_->settle());
    EXPECT_TRUE(app_->save_screenshot(s.ref().id(), std::string("ovmaster_relatie_form_") + name + ".png")) << name;
  }
  static void fill_address() {
    REL.ADRES = "Dorpsstraat";
    REL.HUISNUMMER = 12;
    REL.POSTCODE = "9712 AB";
    REL.PLAATS = "Groningen";
    REL.TELEFOON = "050-1234567";
    REL.EMAIL = "info@jansen.nl";
    REL.WEBSITE = "www.jansen.nl";
    REL.BTWREGNR = "NL001234567B01";
    REL.KVK = 12345678;
  }
};

TEST_F(RelatieFormScreens, TheDebtorAndTheCreditor) {
  seed_codes();
  ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "Selectie_1", "Grootverbruiker"), 0);
  ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "Selectie_2", "Nieuwsbrief"), 0);
  add_relation(1042, "D", "Jansen Groothandel B.V.", [] {
    fill_address();
    REL.ZOEKNAAM = "JANSEN";
    REL.BETALINGSCONDITIE = 2;
    REL.IBAN = "NL91ABNA0417164300";
    REL.BIC = "ABNANL2A";
    REL.KREDIETLIMIET = rt::Decimal(25000);
  });
  add_relation(2007, "C", "Akkerbouw Toeleveringen", [] {
    fill_address();
    REL.ZOEKNAAM = "AKKERBOUW";
    REL.BETALINGSCONDITIE = 1;
  });
  {
    auto run = form(Request::Change, "D", 1042);
    Screen s = run.screen();
    shot(s, "debiteur");
    s.choose_tab("?CurrentTab", "&Financieel");
    shot(s, "debiteur_financieel");
    s.press("?Annuleren");
    run.result();
  }
  auto run = form(Request::Change, "C", 2007);
  Screen s = run.screen();
  shot(s, "crediteur");
  s.press("?Annuleren");
  run.result();
}

}  // namespace
}  // namespace ovmaster::testing
