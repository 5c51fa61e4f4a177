// The sub-ledger card and its manual matching, on both stores: the relation check (kind, own
// territory); a debtor's lines with debit and credit, totals and credit room, another year; a
// line matched to another invoice and back, its star and the number it was booked with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovtrade/accounts/account_card.h"
#include "ovtrade/accounts/matching_form.h"
#include "ovtrade/accounts/tests/accounts_world.h"
#include "runtime/ui/driver.h"
#include "tests/wait.h"

namespace ovtrade::testing {
namespace {

namespace acc = ovtrade::accounts;
using rt::ui::testing::Screen;

class AccountCard : public AccountsWorld {
protected:
  void SetUp() override {
    AccountsWorld::SetUp();
    if (IsSkipped()) return;
    // A payment of the first invoice, and a line of last year that the card of 2026 leaves out.
    invoice(6, day(3, 8), 1001, 2026001, "-60.00", "-60.00");
    GBJ.clear();
    GBJ.ID = 7;
    GBJ.REGEL = 1;
    GBJ.BOEKJAAR = 2025;
    GBJ.PERIODE = 12;
    GBJ.DATUM = rt::make_date(2025, 12, 1);
    GBJ.REKENING = 1300;
    GBJ.RELATIE = 1001;
    GBJ.FACTUUR = 2025009;
    GBJ.BEDRAG = dec("12.00");
    seed(*Access::GROOTBOEKJOURNAAL);
  }
  void TearDown() override {
    GLO::ALLEENEIGENORDERSFACTUREN = 0;
    AccountsWorld::TearDown();
  }
};

TEST_P(AccountCard, TheRelationCheckRefusesAnotherKindAndAnotherTerritory) {
  if (IsSkipped()) return;
  GLO::USER = "PV";
  struct Case {
    int relation;
    const char* kind;
    bool own_only;
    const char* refusal;
  };
  for (const Case& c : {Case{1001, "D", false, ""}, Case{2001, "C", false, ""},
                        Case{2001, "D", false, "U heeft een ongeldig debiteurennummer opgegeven."},
                        Case{1001, "C", false, "U heeft een ongeldig crediteurennummer opgegeven."},
                        Case{4711, "D", false, "U heeft een ongeldig debiteurennummer opgegeven."},
                        Case{1001, "D", true, ""},
                        Case{1002, "D", true, "U heeft een ongeldig debiteurennummer opgegeven."}}) {
    GLO::ALLEENEIGENORDERSFACTUREN = c.own_only ? 1 : 0;
    EXPECT_EQ(acc::card_relation_refusal(c.relation, c.kind), c.refusal) << c.relation << c.kind << c.own_only;
  }
}

// What the card shows of debtor 1001: its lines of 2026 by invoice, debit and credit apart,
// the totals and the room under its limit; the year before has its own line.
TEST_P(AccountCard, TheCardShowsTheYearsLinesTotalsAndCreditRoom) {
  if (IsSkipped()) return;
  auto run = driver_->start("BrowseSubgrootboekkaart", [] { BrowseSubgrootboekkaart("1001"); });
  Screen s = run.screen();
  ASSERT_TRUE(ovtest::eventually([&] { return s.rows("?Browse").size() == 4; }));
  EXPECT_EQ(s.caption(), "Debiteurenkaart");
  std::vector<std::string> shown;
  for (const auto& row : s.rows("?Browse"))
    shown.push_back(strip(row.at(2)) + "|" + strip(row.at(5)) + "|" + strip(row.at(7)) + "|" + strip(row.at(8)));
  EXPECT_EQ(shown, (std::vector<std::string>{"2026001|Memoriaal|100,00|", "2026001|Memoriaal||60,00",
                                             "2026002|Memoriaal|50,00|", "2026003|Memoriaal|90,00|"}));
  EXPECT_EQ(strip(s.text("?LOC:DEBETTOTAAL")), "240,00");
  EXPECT_EQ(strip(s.text("?LOC:CREDITTOTAAL")), "60,00");
  EXPECT_EQ(strip(s.text("?LOC:SALDO")), "180,00");
  EXPECT_EQ(strip(s.text("?LOC:KREDIETRUIMTE")), "Ruimte: 820,00");
  EXPECT_FALSE(s.hidden("?LOC:KREDIETRUIMTE"));
  s.type("?LOC:BOEKJAAR", "2025");
  ASSERT_TRUE(ovtest::eventually([&] { return s.rows("?Browse").size() == 1; }));
  EXPECT_EQ(strip(s.text("?LOC:SALDO")), "12,00");
  s.close();
  run.result();
}

// A line of invoice 2026001 matched to 2026002 keeps 2026001; matched again it still keeps the
// first; matched back, the mark goes.
TEST_P(AccountCard, AMatchedLineKeepsTheInvoiceItWasBookedWithUntilMatchedBack) {
  if (IsSkipped()) return;
  EXPECT_EQ(acc::kept_original(2026002, 2026001, 0), 2026001);
  EXPECT_EQ(acc::kept_original(2026003, 2026002, 2026001), 2026001);
  EXPECT_EQ(acc::kept_original(2026001, 2026003, 2026001), 0);
  EXPECT_EQ(acc::kept_original(2026001, 2026001, 0), 0);
  auto run = driver_->start("BrowseSubgrootboekkaart", [] { BrowseSubgrootboekkaart("1001"); });
  Screen s = run.screen();
  ASSERT_TRUE(ovtest::eventually([&] { return s.rows("?Browse").size() == 4; }));
  const auto match = [&](int row, const char* invoice) {
    s.select_row("?Browse", row);
    s.press("?Afletteren");
    Screen f = run.screen();
    EXPECT_EQ(f.caption(), "Openstaandepost handmatig afletteren ");
    EXPECT_FALSE(f.enabled(rt::ui::control_of(GBJ.ORGFACTUUR)));
    f.type(rt::ui::control_of(GBJ.FACTUUR), invoice);
    f.press("?OK");
    s = run.screen();
  };
  match(1, "2026002");  // the payment
  const auto row_of = [&](const std::string& invoice, const std::string& credit) {
    for (const auto& row : s.rows("?Browse"))
      if (strip(row.at(2)) == invoice && strip(row.at(8)) == credit) return row;
    return std::vector<std::string>{};
  };
  ASSERT_TRUE(ovtest::eventually([&] { return !row_of("2026002", "60,00").empty(); }));
  const rt::ui::ListData list = s.list("?Browse");
  bool starred = false;
  for (const rt::ui::ListRow& r : list.rows)
    if (!r.cells.empty() && strip(r.cells.at(2).text) == "2026002" && strip(r.cells.at(8).text) == "60,00")
      starred = r.cells.at(0).icon != 0;
  EXPECT_TRUE(starred);
  s.close();
  run.result();
  const auto stored = [] {
    rt::FileManager& f = *Access::GROOTBOEKJOURNAAL;
    f.open();
    GBJ.clear();
    GBJ.ID = 6;
    GBJ.REGEL = 1;
    f.fetch(GBJ.IDkey);
    const std::string out = std::to_string(GBJ.FACTUUR.value()) + "|" + std::to_string(GBJ.ORGFACTUUR.value());
    f.close();
    return out;
  };
  EXPECT_EQ(stored(), "2026002|2026001");
}

INSTANTIATE_TEST_SUITE_P(Stores, AccountCard, ::testing::Values("sqlite", "postgres"));

}  // namespace
}  // namespace ovtrade::testing
