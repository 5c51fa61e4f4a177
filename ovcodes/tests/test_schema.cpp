// The chart of accounts: the kind a number makes, the lookup by kind, the heading lookup and
// the currency behind Ctrl+U.
#include <gtest/gtest.h>

#include "ovcodes/finance/kostenplaats.h"
#include "ovcodes/finance/rubriek.h"
#include "ovcodes/finance/schema.h"
#include "ovcodes/tests/ledger_codes_fixture.h"
#include "runtime/core/decimal.h"
#include "ovlogic/settings.h"
#include "runtime/core/picture.h"

namespace ovcodes::testing {
namespace {

using rt::ui::testing::Screen;
using Rows = std::vector<std::vector<std::string>>;

// Checks how an account number makes its kind, and how the account form, its lookups and the
// delete checks behave. The kind rule is tested by itself on formatted numbers; the other tests
// run the real procedures through driver_ on seeded rows. SchemaTest::form loads an account, runs
// UpdateSchema and reads the row back, so a test can compare the answer and the stored account as
// one value. The last test runs three delete forms on records that other rows still refer to.
TEST(AccountKind, TheFirstCharacterOfTheNumberAsThePictureShowsItMakesTheKind) {
  // A leading 8 or 6 gives W, a 4, 5, 7 or 9 gives V, and the rest gives B, including a leading
  // zero, a leading blank and no text. The picture therefore matters as much as the number: 8000
  // in four places starts with 8, while 80000 in six places starts with 0.
  struct Case {
    const char* picture;
    int number;
    const char* kind;
  } cases[] = {
      {"@n04b", 8000, "W"}, {"@n04b", 6100, "W"}, {"@n04b", 4100, "V"}, {"@n04b", 5000, "V"},
      {"@n04b", 7000, "V"}, {"@n04b", 9999, "V"}, {"@n04b", 1200, "B"}, {"@n04b", 3000, "B"},
      {"@n04b", 999, "B"},   // shown as 0999
      {"@n06b", 80000, "B"}, // shown as 080000
      {"@n4b", 999, "B"},    // shown as " 999": a blank first
      {"@n04b", 0, "B"},     // blank
  };
  for (const Case& c : cases) {
    const std::string shown = rt::Picture::parse(c.picture)->format(rt::Decimal(c.number));
    EXPECT_EQ(account_kind_of(shown), c.kind) << c.picture << " " << c.number << " '" << shown << "'";
  }
}

class SchemaTest : public LedgerYearTest {
protected:
  // The account form on a thread of its own, on `number` where given; its answer and the
  // stored account afterwards as "number|name|kind|heading|currency".
  rt::ui::testing::Run<std::pair<int, std::string>> form(int request, std::int32_t number = 0) {
    return driver_->start("UpdateSchema", [request, number] {
      Relate::SCHEMA->open();
      // Number 0 stands for a new account: nothing is fetched and the form starts without a stored
      // record.
      if (number != 0) {
        SCH.NUMMER = number;
        Access::SCHEMA->fetch(SCH.NummerKey);
      }
      GLOBALREQUEST = static_cast<std::uint8_t>(request);
      UpdateSchema();
      // Taken straight after the form, before the read below touches the record again.
      const int response = GLOBALRESPONSE;
      std::string stored;
      // A given number is looked up as it was before the form; for a new account the number the
      // form left in the record is used. After a renumbering the old number is no longer found and
      // the stored text stays empty.
      SCH.NUMMER = number != 0 ? number : SCH.NUMMER.value();
      if (Access::SCHEMA->try_fetch(SCH.NummerKey) == rt::data::Status::Ok)
        stored = std::to_string(SCH.NUMMER.value()) + "|" + SCH.NAAM.str() + "|" + SCH.SOORT.str() + "|" +
                 std::to_string(SCH.RUBRIEK.value()) + "|" + SCH.VALUTA.str();
      Relate::SCHEMA->close();
      return std::pair{response, stored};
    });
  }
};

TEST_F(SchemaTest, ANewNumberMakesTheKindWhichTheUserMayChangeAndANameAloneLeavesIt) {
  {
    auto run = form(1);
    Screen f = run.screen();
    EXPECT_EQ(f.caption(), "Nieuwe grootboekrekening aanmaken");
    // Each number typed makes the kind anew in the same form. 999 gives B because it is shown as
    // 0999. The last number, 1200, is the one that gets saved.
    for (const auto& [number, kind] : {std::pair{"8000", "W"}, {"4100", "V"}, {"999", "B"}, {"1200", "B"}}) {
      f.type("?SCH:NUMMER", number);
      EXPECT_EQ(f.value("?SCH:SOORT"), kind) << number;
    }
    f.choose("?SCH:SOORT", "Winst");  // the user's choice stands
    f.type("?SCH:NAAM", "Rente");
    f.press("?OK");
    EXPECT_EQ(run.result(), (std::pair{1, std::string("1200|Rente|W|0|")}));
  }
  {
    auto run = form(2, 1200);
    Screen f = run.screen();
    // The number 1200 by itself would give B, so a W that is still there shows that changing the
    // name does not work out the kind again.
    f.type("?SCH:NAAM", "Rentebaten");
    EXPECT_EQ(f.value("?SCH:SOORT"), "W");
    f.press("?OK");
    EXPECT_EQ(run.result(), (std::pair{1, std::string("1200|Rentebaten|W|0|")}));
  }
  {
    auto run = form(2, 1200);
    Screen f = run.screen();
    // A changed number does make the kind again, and 9100 replaces the chosen W with V.
    f.type("?SCH:NUMMER", "9100");
    EXPECT_EQ(f.value("?SCH:SOORT"), "V");
    f.press("?OK");
    // Only the answer is compared, because form looks for 1200 and the account now has number
    // 9100.
    EXPECT_EQ(run.result().first, 1);
  }
}

TEST_F(SchemaTest, AnUnknownHeadingOpensTheHeadingLookupWhoseCancelKeepsTheFocusAndStoresNothing) {
  heading(10, "Vaste activa");
  auto run = form(1);
  Screen f = run.screen();
  f.type("?SCH:NUMMER", "100");
  f.type("?SCH:NAAM", "Gebouwen");
  // Heading 25 does not exist, so leaving the field opens the lookup without a button being
  // pressed.
  f.type("?SCH:RUBRIEK", "25");
  Screen lookup = driver_->wait_for("Selecteer een grootboekrubriek");
  EXPECT_EQ(lookup.rows("?Browse"), (Rows{{"0010", "Vaste activa"}}));
  lookup.close();
  EXPECT_EQ(f.focus(), "?SCH:RUBRIEK");
  // The field still holds the unknown 25, so saving runs into the same check and nothing is stored
  // yet.
  f.press("?OK");
  Screen again = run.screen();  // OK looks again
  ASSERT_EQ(again.caption(), "Selecteer een grootboekrubriek");
  again.open_row("?Browse", 0);  // chosen: the save goes on
  // Heading 10 from the chosen row has replaced 25, and no second OK was needed.
  EXPECT_EQ(run.result(), (std::pair{1, std::string("100|Gebouwen|B|10|")}));
}

TEST_F(SchemaTest, TheCurrencyIsSetOrRemovedOnlyAfterCtrlU) {
  currency("EUR");
  currency("USD");
  currency("GBP");
  // The last value is the account's currency: one account has a foreign one and the other has
  // none, so both starting states of the box are covered.
  accounts({{1100, "Bank USD", "B", 0, 0, "USD"}, {1000, "Kas", "B"}});
  const rt::ui::Keystroke ctrl_u = rt::ui::ctrl(rt::ui::letter('U'));
  {
    auto run = form(2, 1100);
    Screen f = run.screen();
    // The box follows from the stored currency, ticked where there is one, and stays locked until
    // Ctrl+U.
    EXPECT_EQ(f.value("?LOC:VreemdeValuta"), "1");
    EXPECT_FALSE(f.enabled("?LOC:VreemdeValuta"));
    EXPECT_FALSE(f.enabled("?SCH:VALUTA"));
    // The administration's own currency is not offered.
    std::vector<std::string> offered;
    for (const auto& c : f.control("?SCH:VALUTA").choices) offered.push_back(c.value);
    // Listed by code and not in the order of insertion, with EUR left out.
    EXPECT_EQ(offered, (std::vector<std::string>{"GBP", "USD"}));
    f.key(ctrl_u);
    EXPECT_TRUE(f.enabled("?LOC:VreemdeValuta"));
    EXPECT_TRUE(f.enabled("?SCH:VALUTA"));
    // Clearing the box also empties the currency and locks the list, so the account is saved
    // without one.
    f.check("?LOC:VreemdeValuta", false);
    EXPECT_EQ(f.value("?SCH:VALUTA"), "");
    EXPECT_FALSE(f.enabled("?SCH:VALUTA"));
    f.press("?OK");
    EXPECT_EQ(run.result(), (std::pair{1, std::string("1100|Bank USD|B|0|")}));
  }
  {
    auto run = form(2, 1000);
    Screen f = run.screen();
    EXPECT_EQ(f.value("?LOC:VreemdeValuta"), "0");
    f.key(ctrl_u);
    EXPECT_TRUE(f.enabled("?LOC:VreemdeValuta"));
    // The list needs two things: the box unlocked and the box ticked. Here it is only unlocked.
    EXPECT_FALSE(f.enabled("?SCH:VALUTA"));
    f.check("?LOC:VreemdeValuta", true);
    EXPECT_TRUE(f.enabled("?SCH:VALUTA"));
    f.choose("?SCH:VALUTA", "GBP");
    // A second Ctrl+U locks the fields but keeps the choice: GBP is still stored.
    f.key(ctrl_u);  // the box disabled again: so is the list
    EXPECT_FALSE(f.enabled("?SCH:VALUTA"));
    f.press("?OK");
    EXPECT_EQ(run.result(), (std::pair{1, std::string("1000|Kas|B|0|GBP")}));
  }
}

TEST_F(SchemaTest, TheLookupByKindListsThatKindAndTheExpiredOnlyWhenAsked) {
  heading(80, "Omzet");
  accounts({{1000, "Kas", "B"}, {4000, "Inkoop", "V"}, {8000, "Omzet hoog", "W", 80}, {8100, "Omzet laag", "W", 80},
            {8200, "Omzet oud", "W", 80, 1}});
  // An empty kind lists accounts of all kinds. The expired 8200 appears only in the case that
  // ticks the box.
  struct Case {
    const char* kind;
    bool expired;
    Rows rows;
  } cases[] = {
      {"W", false, {{"", "8000", "Omzet hoog", "Winst", "", "Omzet"}, {"", "8100", "Omzet laag", "Winst", "", "Omzet"}}},
      {"W", true,
       {{"", "8000", "Omzet hoog", "Winst", "", "Omzet"},
        {"", "8100", "Omzet laag", "Winst", "", "Omzet"},
        {"1", "8200", "Omzet oud", "Winst", "", "Omzet"}}},
      {"", false,
       {{"", "1000", "Kas", "Balans", "", ""},
        {"", "4000", "Inkoop", "Verlies", "", ""},
        {"", "8000", "Omzet hoog", "Winst", "", "Omzet"},
        {"", "8100", "Omzet laag", "Winst", "", "Omzet"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + (c.expired ? " with expired" : ""));
    const std::string kind = c.kind;
    auto run = driver_->start("BrowseSchema", [kind] {
      GLOBALREQUEST = 4;
      BrowseSchema(kind);
      return std::pair{int{GLOBALRESPONSE}, SCH.NUMMER.value()};
    });
    Screen s = run.screen();
    EXPECT_EQ(s.caption(), "Selecteer een grootboekrekening");
    if (c.expired) {
      s.check("?ToonVervallen", true);
      EXPECT_EQ(s.list("?Browse").columns.front().width, 14);
    }
    Rows shown = s.rows("?Browse");
    const rt::ui::ListData data = s.list("?Browse");
    // The cross is an icon and not text, so it is written into the first cell as "1" to let whole
    // rows be compared. The double bound keeps the loop inside both lists if their lengths differ.
    for (std::size_t r = 0; r < shown.size() && r < data.rows.size(); ++r)
      shown[r][0] = data.rows[r].cells[0].icon == 1 ? "1" : "";  // the cross
    EXPECT_EQ(shown, c.rows);
    s.select_row("?Browse", 1);
    s.press("?Selecteren");
    // The second row is selected, so its number must be left in SCH.NUMMER: 8100 for kind W, 4000
    // for the list of all kinds.
    EXPECT_EQ(run.result().second, std::stoi(c.rows[1][1]));
  }
}

}  // namespace
}  // namespace ovcodes::testing

namespace ovcodes::testing {
namespace {

TEST_F(SchemaTest, WhatTheLedgerStillNamesIsNotDeleted) {
  heading(10, "Vaste activa");
  accounts({{1000, "Kas", "B", 10}});
  line(1000, "12.50");
  insert(Access::KOSTENPLAATS, [] {
    KST.NUMMER = 3;
    KST.NAAM = "Werkplaats";
  });
  // One journal row names both account 1000 and cost centre 3, so it holds back two of the three
  // deletes; the account under heading 10 holds back the third.
  insert(Access::GROOTBOEKJOURNAAL, [] {
    GBJ.ID = 900;
    GBJ.REGEL = rt::Decimal(1);
    GBJ.REKENING = 1000;
    GBJ.KOSTENPLAATS = 3;
  });
  struct Case {
    const char* what;
    void (*form)();
    void (*fill)();
    rt::RelationManager* (*relate)();  // the procedure's thread's own
    const char* child;
  } cases[] = {
      {"an account with ledger lines", UpdateSchema, [] { SCH.NUMMER = 1000; Access::SCHEMA->fetch(SCH.NummerKey); },
       [] { return Relate::SCHEMA; }, "GROOTBOEKJOURNAAL"},
      {"a heading with accounts", UpdateRubriek, [] { RUB.NUMMER = 10; Access::RUBRIEK->fetch(RUB.NummerKey); },
       [] { return Relate::RUBRIEK; }, "SCHEMA"},
      {"a cost centre on ledger lines", UpdateKostenplaats,
       [] { KST.NUMMER = 3; Access::KOSTENPLAATS->fetch(KST.NummerKey); }, [] { return Relate::KOSTENPLAATS; }, "GROOTBOEKJOURNAAL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto run = driver_->start("delete", [c] {
      // The table has to be open before fill can fetch the record that the form is to delete.
      c.relate()->open();
      c.fill();
      GLOBALREQUEST = 3;
      c.form();
      c.relate()->close();
      return int{GLOBALRESPONSE};
    });
    Screen ask = run.screen();
    ASSERT_EQ(ask.caption(), "Bevestig verwijderen") << ask.message().text;
    ask.answer(rt::MessageAnswer::Yes);
    Screen box = run.screen();
    EXPECT_EQ(box.caption(), "Referentiële integriteitfout");
    // The message must name the table that holds the referring rows, which shows that the refusal
    // came from the expected relation.
    EXPECT_NE(box.message().text.find(c.child), std::string::npos) << box.message().text;
    box.answer(rt::MessageAnswer::Ok);
    EXPECT_EQ(run.result(), 2);
  }
}

}  // namespace
}  // namespace ovcodes::testing
