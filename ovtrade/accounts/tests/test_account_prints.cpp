// The print windows of the open items and the cards, on both stores, their reports recorded:
// called from the browse the date stays and the browse's table is printed, the sort and the
// output kept for next time; another date prints a table filled for it; the cards of one
// relation or all, "Excel" unticking "all", the kind checked, the question before all cards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovlogic/open_items.h"
#include "ovtrade/accounts/account_prints.h"
#include "ovtrade/accounts/tests/accounts_world.h"
#include "runtime/core/default_ini.h"
#include "runtime/ui/driver.h"

namespace ovtrade::testing {
namespace {

using rt::ui::testing::Screen;

class AccountPrints : public AccountsWorld {
protected:
  void SetUp() override {
    AccountsWorld::SetUp();
    if (IsSkipped()) return;
    (void)rt::default_ini().put("Sortering", "Openposten", "U");
    (void)rt::default_ini().put("Uitvoer", "Openstaandeposten", "P");
    // Each report call as its arguments, with the work table it reads and that table's rows.
    for (const char* report : {"ReportOpenposten", "ReportSubGrootboekkaart"})
      stand_ins_[report] = [this, report](const std::vector<std::string>& a) {
        std::string call = std::string(report) + "(";
        for (const std::string& x : a) call += (call.back() == '(' ? "" : ",") + x;
        call += ")";
        if (std::string(report) == "ReportOpenposten") {
          int rows = 0;
          ovlogic::OpenItemsFile file(BST::OPENPOSTEN);
          file.each([&rows](const OPENPOSTEN&) { ++rows; });
          call += " " + std::string(BST::OPENPOSTEN == "WERK-BROWSE" ? "browse" : "eigen") + " " + std::to_string(rows);
        }
        calls_.push_back(call);
        return rt::ui::Result();
      };
  }
  std::vector<std::string> calls_;
};

TEST_P(AccountPrints, FromTheBrowseTheDateStaysItsTableIsPrintedAndTheChoicesAreKept) {
  if (IsSkipped()) return;
  const rt::DateNum date = day(3, 10);
  const auto print = [&](rt::DateNum passed) {
    return driver_->start("PresetOpenposten", [passed] {
      BST::OPENPOSTEN = "WERK-BROWSE";
      PresetOpenposten("D", passed, "WERK-BROWSE");
      ovlogic::OpenItemsFile("WERK-BROWSE").remove();
    });
  };
  auto run = print(date);
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Afdrukken openstaande posten debiteuren");
  EXPECT_FALSE(s.enabled("?LOC:DATUM"));
  s.choose("?LOC:SORTEER", "Naam");
  s.choose("?Uitvoer", "Excel");
  s.press("?OK");
  run.result();
  // Opened again: what was chosen; a date of its own prints a table filled for it.
  auto again = print(0);
  Screen t = again.screen();
  EXPECT_TRUE(t.enabled("?LOC:DATUM"));
  EXPECT_EQ(t.value("?LOC:SORTEER"), "N");
  EXPECT_EQ(t.value("?Uitvoer"), "E");
  t.type("?LOC:DATUM", "10-03-2026");
  t.choose("?LOC:SORTEER", "Zoeknaam");
  t.check("?LOC:VERVALLEN", true);
  t.press("?OK");
  again.result();
  EXPECT_EQ(calls_, (std::vector<std::string>{"ReportOpenposten(D," + std::to_string(date) + ",N,E,0) browse 0",
                                              "ReportOpenposten(D," + std::to_string(date) + ",Z,E,1) eigen 4"}));
  EXPECT_EQ(rt::default_ini().get("Sortering", "Openposten", ""), "Z");
  EXPECT_EQ(rt::default_ini().get("Uitvoer", "Openstaandeposten", ""), "E");
}

TEST_P(AccountPrints, TheCardsOfOneOrAllExcelForOneAndTheKindChecked) {
  if (IsSkipped()) return;
  auto run = driver_->start("PresetSubGrootboekkaart", [] { PresetSubGrootboekkaart("D", ""); });
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Afdrukken debiteurenkaart(en)");
  EXPECT_EQ(s.value("?LOC:ALLEREKENINGEN"), "1");
  EXPECT_FALSE(s.enabled("?LOC:RELATIE"));
  // A sheet is of one relation.
  s.choose("?Uitvoer", "Excel");
  EXPECT_EQ(s.value("?LOC:ALLEREKENINGEN"), "0");
  EXPECT_TRUE(s.enabled("?LOC:RELATIE"));
  s.type("?LOC:RELATIE", "2001");
  s.press("?OK");
  Screen m = run.screen();
  EXPECT_EQ(m.message().text, "U heeft een ongeldige debiteur opgegeven.");
  m.answer(rt::MessageAnswer::Ok);
  s = run.screen();
  s.type("?LOC:RELATIE", "1001");
  s.press("?OK");
  run.result();
  // All of them: asked first; "Nee" keeps the window, "Ja" prints each debtor's card.
  auto all = driver_->start("PresetSubGrootboekkaart", [] { PresetSubGrootboekkaart("D", ""); });
  Screen a = all.screen();
  a.press("?OK");
  Screen q = all.screen();
  EXPECT_EQ(q.message().text, "U staat op het punt om alle kaarten af te drukken, weet u zeker dat u wilt doorgaan?");
  q.answer(rt::MessageAnswer::No);
  a = all.screen();
  EXPECT_EQ(a.caption(), "Afdrukken debiteurenkaart(en)");
  a.press("?OK");
  all.screen().answer(rt::MessageAnswer::Yes);
  all.result();
  EXPECT_EQ(calls_, (std::vector<std::string>{"ReportSubGrootboekkaart(1001,2026,1,E)", "ReportSubGrootboekkaart(1001,2026,0,P)",
                                              "ReportSubGrootboekkaart(1002,2026,0,P)"}));
  // From a card: its relation fixed, no "all", the year its own.
  calls_.clear();
  auto fixed = driver_->start("PresetSubGrootboekkaart", [] { PresetSubGrootboekkaart("2001", "2025"); });
  Screen f = fixed.screen();
  EXPECT_EQ(f.caption(), "Afdrukken crediteurenkaart(en)");
  EXPECT_FALSE(f.enabled("?LOC:RELATIE"));
  EXPECT_TRUE(f.hidden("?Button:Relatie"));
  f.press("?OK");
  fixed.result();
  EXPECT_EQ(calls_, (std::vector<std::string>{"ReportSubGrootboekkaart(2001,2025,1,P)"}));
}

INSTANTIATE_TEST_SUITE_P(Stores, AccountPrints, ::testing::Values("sqlite", "postgres"));

}  // namespace
}  // namespace ovtrade::testing
