// The headings: the links window with its balances and totals, its read-error mend, and the
// form's way to it.
#include <gtest/gtest.h>

#include <atomic>

#include "ovcodes/finance/rubriek.h"
#include "ovcodes/tests/ledger_codes_fixture.h"
#include "ovlogic/settings.h"

namespace ovcodes::testing {
namespace {

using rt::ui::testing::Screen;
using Rows = std::vector<std::vector<std::string>>;

// Checks the window that lists a heading's accounts with their balances and two totals, and the
// heading form that opens it. seed_heading fills the small ledger on which the expected amounts
// rest. links opens the window directly and lets the caller replace the function that reads a
// balance, which is how one test makes a read fail. The book year and the right are globals, so
// TearDown sets them back to 0.
class RubriekTest : public LedgerCodesTest {
protected:
  void SetUp() override {
    LedgerCodesTest::SetUp();
    GLO::BOEKJAAR = 2026;
    Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "PositiesSchema", "4");
  }
  void TearDown() override {
    GLO::USERBEVOEGDHEID[108] = 0;
    GLO::BOEKJAAR = 0;
    LedgerCodesTest::TearDown();
  }

  // Heading 10 with a profit, a loss, a balance and an expired account; heading 20 empty.
  void seed_heading() {
    heading(10, "Resultaat");
    heading(20, "Leeg");
    // The fourth value is the heading and a fifth of 1 marks the account as expired. Account 8100
    // belongs to heading 30, so its -99.00 must turn up in no total of heading 10.
    accounts({{8000, "Omzet", "W", 10}, {4000, "Kosten", "V", 10}, {1000, "Kas", "B", 10},
              {1100, "Oude kas", "B", 10, 1}, {8100, "Elders", "W", 30}});
    // Account 8000 comes to -1000.00 - 500.00 = -1500.00, because the -700.00 of period 13 stays
    // out.
    line(8000, "-1000.00");
    line(8000, "-500.00", 2);
    line(8000, "-700.00", 13);  // beyond period 12
    line(4000, "250.25");
    line(1000, "1000.00", 0);   // the opening balance
    line(1100, "10.00");
    line(8100, "-99.00");
  }

  rt::ui::testing::Run<int> links(std::int16_t number, AccountBalance balance_of = ledger_balances()) {
    return driver_->start("BrowseRubriekSchema", [number, balance_of] {
      // The window shows number and name from the RUB record, so both are filled before it opens.
      // The name is the same for whatever number is asked.
      RUB.NUMMER = number;
      RUB.NAAM = "Resultaat";
      run_heading_links(number, balance_of);
      return int{GLOBALRESPONSE};
    });
  }
};

TEST_F(RubriekTest, TheLinksListTheHeadingsAccountsWithBalancesAndTotalsProfitReversedForExport) {
  seed_heading();
  auto run = links(10);
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Koppelingen grootboekrubriek");
  EXPECT_EQ(s.text("?RUB:NUMMER") + " " + s.text("?RUB:NAAM"), "0010 Resultaat");
  // Strips the blanks that align the amounts. In a cell of blanks only, find_first_not_of gives
  // npos and erase empties the cell.
  auto shown = [&s] {
    Rows rows = s.rows("?Browse");
    for (auto& r : rows)
      for (auto& cell : r) cell.erase(0, cell.find_first_not_of(' '));
    return rows;
  };
  // In the order of the heading key: as the accounts came.
  EXPECT_EQ(shown(), (Rows{{"", "8000", "Omzet", "Winst", "-1.500,00", "1.500,00"},
                           {"", "4000", "Kosten", "Verlies", "250,25", "250,25"},
                           {"", "1000", "Kas", "Balans", "1.000,00", "1.000,00"}}));
  auto totals = [&s] {
    std::string a = s.value("?Saldo"), b = s.value("?Export");
    a.erase(0, a.find_first_not_of(' '));
    b.erase(0, b.find_first_not_of(' '));
    return a + " / " + b;
  };
  // Balance: -1500.00 + 250.25 + 1000.00 = -249.75. Export turns the sign of the profit account
  // only: 1500.00 + 250.25 + 1000.00 = 2750.25.
  EXPECT_EQ(totals(), "-249,75 / 2.750,25");
  EXPECT_TRUE(s.read_only("?Saldo"));
  // The first column holds the cross of an expired account; at width 0 it is out of sight until
  // those accounts are asked for.
  EXPECT_EQ(s.list("?Browse").columns.front().width, 0);
  for (const char* button : {"?Toevoegen", "?Wijzigen", "?Verwijderen", "?Selecteren", "?Afdrukken"})
    EXPECT_EQ(s.snapshot()->find(button), nullptr) << button;

  s.check("?ToonVervallen", true);
  EXPECT_EQ(s.list("?Browse").columns.front().width, 14);
  EXPECT_EQ(s.rows("?Browse").size(), 4u);
  EXPECT_EQ(s.list("?Browse").rows[3].cells[0].icon, 1);
  // The expired account adds its 10.00 to both totals, and unticking the box takes it off again.
  EXPECT_EQ(totals(), "-239,75 / 2.760,25");
  s.check("?ToonVervallen", false);
  EXPECT_EQ(totals(), "-249,75 / 2.750,25");
  s.close();
  run.result();

  // A heading without accounts: nothing, and totals of 0,00.
  auto empty = links(20);
  Screen e = empty.screen();
  EXPECT_TRUE(e.rows("?Browse").empty());
  std::string zero = e.value("?Saldo");
  EXPECT_EQ(zero.substr(zero.find_first_not_of(' ')), "0,00");
  e.close();
  empty.result();
}

TEST_F(RubriekTest, OnTheDataServerTheLinksSumTheSameBalances) {
  // The switch comes before the seeding, so that the rows are written where the window will read
  // them.
  if (!use_data_server()) return;
  seed_heading();
  auto run = links(10);
  Screen s = run.screen();
  std::string saldo = s.value("?Saldo"), export_total = s.value("?Export");
  EXPECT_EQ(saldo.substr(saldo.find_first_not_of(' ')) + " / " + export_total.substr(export_total.find_first_not_of(' ')),
            "-249,75 / 2.750,25");
  EXPECT_EQ(s.rows("?Browse").size(), 3u);
  s.close();
  run.result();
}

TEST_F(RubriekTest, ABalanceThatCannotBeReadSaysSoAndBlanksTheTotalsUntilItCanAgain) {
  seed_heading();
  // Shared between the test and the copied balance function, and atomic because the test flips it
  // while the window's procedure is running.
  auto failing = std::make_shared<std::atomic<bool>>(true);
  const AccountBalance ledger = ledger_balances();
  auto run = links(10, [failing, ledger](std::int16_t year, std::int32_t account) -> std::optional<rt::Decimal> {
    // Only account 4000 fails; one missing balance is enough to blank both totals, since a sum
    // without it would look complete.
    if (*failing && account == 4000) return std::nullopt;
    return ledger(year, account);
  });
  Screen s = run.screen();
  EXPECT_EQ(s.value("?Saldo"), "");
  EXPECT_EQ(s.value("?Export"), "");
  EXPECT_EQ(s.text("?Melding"), "De saldi konden niet worden gelezen; de totalen zijn leeg.");
  EXPECT_EQ(s.rows("?Browse").size(), 3u) << "the accounts are listed all the same";
  *failing = false;
  // Ticking the box makes the window read the balances again, now with an answer for 4000, so the
  // totals return and the message goes.
  s.check("?ToonVervallen", true);
  EXPECT_NE(s.value("?Saldo"), "");
  EXPECT_EQ(s.text("?Melding"), "");
  s.close();
  run.result();
}

TEST_F(RubriekTest, TheFormOpensTheLinksOfTheTypedNumberWithRight108AndNeverInView) {
  seed_heading();
  struct Case {
    int request;
    int right;  // what GETBEVOEGDHEID answers for 108
    // Hidden and disabled are told apart: without the right the button is visible but dead, in a
    // view (request 6) it is not there.
    bool shown, enabled;
  } cases[] = {{1, 0, true, true}, {1, 1, true, false}, {6, 0, false, false}};
  for (const Case& c : cases) {
    // Request and right in one number: the cases trace as 10, 11 and 60.
    SCOPED_TRACE(c.request * 10 + c.right);
    GLO::USERBEVOEGDHEID[108] = static_cast<std::uint8_t>(c.right);
    auto run = driver_->start("UpdateRubriek", [request = c.request] {
      GLOBALREQUEST = static_cast<std::uint8_t>(request);
      UpdateRubriek();
      return int{GLOBALRESPONSE};
    });
    Screen f = run.screen();
    EXPECT_EQ(!f.hidden("?Koppelingen"), c.shown);
    EXPECT_EQ(f.enabled("?Koppelingen"), c.enabled);
    if (c.enabled) {
      // A heading not stored yet lists the accounts that already name its number.
      f.type("?RUB:NUMMER", "10");
      f.press("?Koppelingen");
      Screen l = run.screen();
      EXPECT_EQ(l.caption(), "Koppelingen grootboekrubriek");
      EXPECT_EQ(l.rows("?Browse").size(), 3u);
      l.close();
    }
    f.press("?Annuleren");
    if (c.enabled) run.screen().answer(rt::MessageAnswer::Yes);  // the typed number goes
    run.result();
  }
}

}  // namespace
}  // namespace ovcodes::testing
