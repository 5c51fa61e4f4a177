// The journals' and VAT codes' windows as the Qt front end draws them, on Qt's offscreen
// platform. The screenshots are kept beside the test program, for a person to look at.
#include <gtest/gtest.h>

#include <memory>

#include "ovcodes/finance/btw.h"
#include "ovcodes/finance/dagboek.h"
#include "ovcodes/tests/finance_fixture.h"
#include "ovcodes/tests/screens_support.h"

namespace ovcodes::testing {
namespace {

using rt::ui::testing::Screen;

// Seeds the ledger once for both tests. The journals and VAT codes they store refer to these
// account numbers: 1510 and 1520, for instance, are the two accounts of the fictitious VAT code 3.
class FinanceScreens : public ScreensOn<FinanceTest> {
protected:
  void SetUp() override {
    ScreensOn::SetUp();
    accounts({{1000, "Kas"}, {1100, "ABN AMRO zakelijk"}, {1500, "Af te dragen BTW hoog"},
              {1510, "Fictief af te dragen BTW"}, {1520, "Fictief te vorderen BTW"}, {8100, "Kortingen"}});
  }
};

TEST_F(FinanceScreens, TheJournalsListAndABankJournal) {
  journals({{1, "Kasboek", "K", 1000},
            {2, "Bank zakelijk", "B", 1100, "417164300", "NL91ABNA0417164300"},
            {3, "Inkoopboek", "I"},
            {4, "Verkoopboek", "V"},
            {5, "Memoriaal", "M"}});
  auto list = run("BrowseDagboek", BrowseDagboek, 0);
  Screen l = list.screen();
  // Rows count from 0, so this is journal 2, the bank journal.
  l.select_row("?Browse", 1);
  shot(l, "dagboek_browse");
  l.press("?Wijzigen");
  Screen f = list.screen();
  EXPECT_EQ(f.caption(), "Dagboek wijzigen");
  shot(f, "dagboek_form");
  // Switching the kind lets the second picture show the form for a purchase journal. It also
  // changes the record, which is why cancelling asks a question that has to be answered before the
  // list can be closed.
  f.choose("?DGB:SOORT", "Inkoop");
  shot(f, "dagboek_form_inkoop");
  f.press("?Annuleren");
  list.screen().answer(rt::MessageAnswer::Yes);
  l.close();
  list.result();
}

TEST_F(FinanceScreens, TheVatCodeFormInEachOfItsStates) {
  fictitious_vat("G");
  vat_codes({{1, "BTW hoog", "V", "21", 1500},
             {2, "Verlegd", "I", "0", 0, 1, 0, 0, 0, 30, "Wij verzoeken u [G-bedrag] over te maken."},
             {3, "Invoer fictief", "I", "0", 0, 0, 1, 1510, 1520}});
  // Confirms that code 2 was stored as meant before its form is drawn. The string shows just the
  // first 12 characters of the text.
  EXPECT_EQ(stored_vat_code(2), "I|0.00|0|1|30|Wij verzoeke|0|0|0");
  struct Shot {
    int code;
    const char* name;
  };
  // One code for each state of the form: plain, reverse-charged and fictitious. Nothing is changed
  // in it, so cancelling ends the run at once with response 2.
  for (const Shot s : {Shot{1, "btw_form"}, Shot{2, "btw_form_verlegd"}, Shot{3, "btw_form_fictief"}}) {
    auto form = run("UpdateBtw", UpdateBtw, 2, vat_row(s.code));
    Screen f = form.screen();
    shot(f, s.name);
    f.press("?Annuleren");
    EXPECT_EQ(form.result(), 2);
  }
}

}  // namespace
}  // namespace ovcodes::testing
