// The correction of a booked line's account: what it refuses, what it keeps, and how it looks.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovcodes/tests/finance_fixture.h"
#include "ovcodes/tests/screens_support.h"
#include "ovledger/ledger/correction.h"
#include "ovledger/ovledger.h"
#include "ovlogic/ledger.h"
#include "runtime/core/date.h"

namespace ovledger::testing {
namespace correction_test {

using ovcodes::testing::FinanceTest;
using rt::MessageAnswer;
using rt::ui::testing::Screen;

// A memorial entry of two lines on 4000 and 8000, the second of relation 2001, beside the
// accounts a correction meets: a creditor group's, an article group's, a bank journal's and
// one kept in dollars.
class CorrectionTest : public FinanceTest {
protected:
  // Builds the whole world afresh for each test, so a correction stored by one test does not reach
  // the next. The ledger library is loaded and initialised before the rows go in, because the
  // entry is booked through the ledger core.
  void SetUp() override {
    FinanceTest::SetUp();
    Ovledger::load();
    Ovledger::INIT(&ovcodes::testing::program_errors(), &ovcodes::testing::program_settings());
    accounts({{1100, "Bank"}, {1600, "Crediteuren"}, {1900, "Vraagposten"}, {4000, "Kantoorkosten"},
              {4100, "Huisvesting"}, {7000, "Inkoopwaarde"}, {8000, "Omzet"}});
    // Stored apart from the accounts above because it also needs a kind and a currency. The dollar
    // currency is what makes a correction to 1150 fail.
    insert(Access::SCHEMA, [] {
      SCH.NUMMER = 1150;
      SCH.NAAM = "Bank USD";
      SCH.SOORT = "B";
      SCH.VALUTA = "USD";
    });
    // Journal 2 books on account 1100, which is why that account is refused in a correction. The
    // memorial journal has no account of its own.
    journals({{2, "Bank", "B", 1100}, {6, "Memoriaal", "M"}});
    // Group 1 ties creditors to 1600 and group 2 ties articles to 7000. The first test expects
    // 1600 to be refused and 7000 to be accepted, so the kind of the group matters and not just
    // its having an account.
    for (const auto& [number, kind, account] : {std::tuple{1, "C", 1600}, std::tuple{2, "A", 7000}}) {
      rt::FileManager& groups = *Access::GROEP;
      ASSERT_EQ(groups.open(), rt::Severity::Benign);
      GRP.clear();
      GRP.NUMMER = static_cast<std::int16_t>(number);
      GRP.SOORT = kind;
      GRP.REKENING = account;
      ASSERT_EQ(groups.try_insert_unchecked(), rt::data::Status::Ok);
      groups.close();
    }
    Ovlogic::PUTBASISVAR(1, "RekeningSluit", "1900");
    for (rt::FileManager* f : {Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL}) ASSERT_EQ(f->open(), rt::Severity::Benign);
    DBJ.clear();
    DBJ.BOEKJAAR = 2026;
    DBJ.DAGBOEK = 6;
    DBJ.DATUM = rt::make_date(2026, 3, 10);
    DBJ.PERIODE = 3;
    DBJ.OMSCHRIJVING = "Memoriaal";
    // The core takes the header from the DBJ buffer filled above, so the fields must be set before
    // this call.
    const ovlogic::Outcome<std::int32_t> id = ovlogic::create_entry();
    ASSERT_TRUE(id) << id.message;
    id_ = *id;
    // The two amounts, 100 and -100, balance the entry. The tests address these lines as 1 and 2,
    // so the order of the calls matters.
    ASSERT_TRUE(ovlogic::save_entry_line(id_, {.account = 4000, .amount = rt::Decimal(100)}, {}));
    ASSERT_TRUE(ovlogic::save_entry_line(id_, {.account = 8000, .amount = rt::Decimal(-100), .relation = 2001}, {}));
    // Closes what was opened for booking; the helpers below open the tables again for themselves.
    for (rt::FileManager* f : {Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL}) f->close();
  }
  // Takes things down in reverse: the library is ended and unloaded before the fixture under it
  // goes.
  void TearDown() override {
    Ovledger::KILL();
    Ovledger::unload();
    FinanceTest::TearDown();
  }

  // Opens the correction form on one line of the entry. The tests pass 1 to add, 2 to change and 3
  // to delete. The last lambda puts the line in the GBJ buffer, where the form finds its record,
  // and captures copies of the id and line number.
  rt::ui::testing::Run<int> correct(int line, int request) {
    const std::int32_t id = id_;
    return run("UpdateGrootboekJournaalCorrectie", UpdateGrootboekJournaalCorrectie, request, [id, line] {
      Relate::GROOTBOEKJOURNAAL->open();
      GBJ.clear();
      GBJ.ID = id;
      GBJ.REGEL = rt::Decimal(line);
      Access::GROOTBOEKJOURNAAL->fetch(GBJ.IDkey);
    });
  }
  // The account of line `line` as stored.
  std::int32_t stored_account(int line) {
    // Reads the line again from the table, so the answer does not depend on what the form left in
    // the buffer. It does overwrite GBJ, and it gives -1 when the line is not found.
    rt::FileManager& f = *Access::GROOTBOEKJOURNAAL;
    EXPECT_EQ(f.open(), rt::Severity::Benign);
    GBJ.clear();
    GBJ.ID = id_;
    GBJ.REGEL = rt::Decimal(line);
    const std::int32_t account = f.try_fetch(GBJ.IDkey) == rt::data::Status::Ok ? static_cast<std::int32_t>(GBJ.REKENING.value()) : -1;
    f.close();
    return account;
  }

  std::int32_t id_ = 0;
};

TEST_F(CorrectionTest, AnAccountOfAnotherCurrencyOrOneAGroupOrJournalBooksOnIsRefused) {
  struct Case {
    const char* typed;
    const char* refusal;  // empty: stored
  };
  // The cases share one line and run in this order. The three refusals leave 4000 in place, then
  // 7000 is stored, and 4100 finally replaces 7000.
  for (const Case& c : {Case{"1150", "De door u gekozen grootboekrekening is in een afwijkende valuta."},
                        Case{"1600", "U kunt niet direct boeken op deze grootboekrekening."},
                        Case{"1100", "U kunt niet direct boeken op deze grootboekrekening."},
                        Case{"7000", ""}, Case{"4100", ""}}) {
    SCOPED_TRACE(c.typed);
    // Read anew for each case, since an accepted case changes the account the next one starts
    // from.
    const std::int32_t before = stored_account(1);
    auto form = correct(1, 2);
    Screen f = form.screen();
    EXPECT_EQ(f.caption(), "Correctie journaalregel");
    f.type("?GBJ:REKENING", c.typed);
    f.press("?OK");
    if (*c.refusal != '\0') {
      Screen box = form.screen();
      EXPECT_EQ(box.caption(), "Foutieve invoer");
      EXPECT_EQ(box.message().text, c.refusal);
      box.answer(MessageAnswer::Ok);
      // After the refusal the form is still open with the cursor on the account, so the test has
      // to cancel it. Cancelling gives result 2, whereas a stored change gives 1.
      EXPECT_EQ(f.focus(), "?GBJ:REKENING");
      f.press("?Annuleren");
      form.screen().answer(MessageAnswer::Yes);  // the changed account is thrown away
      EXPECT_EQ(form.result(), 2);
      EXPECT_EQ(stored_account(1), before);
    } else {
      EXPECT_EQ(form.result(), 1);
      EXPECT_EQ(stored_account(1), std::stoi(c.typed));
    }
  }
}

TEST_F(CorrectionTest, ALineOfARelationKeepsItsAccountAndNoLineIsAddedOrRemoved) {
  auto form = correct(2, 2);
  Screen told = form.screen();
  EXPECT_EQ(told.message().text, "U kunt geen aan sub gekoppelde grootboekrekening wijzigen.");
  told.answer(MessageAnswer::Ok);
  Screen f = form.screen();
  EXPECT_FALSE(f.enabled("?GBJ:REKENING"));
  f.press("?OK");
  EXPECT_EQ(form.result(), 1);
  EXPECT_EQ(stored_account(2), 8000);

  for (const auto& [request, text] : {std::pair{1, "Met dit formulier kunt u geen item toevoegen"},
                                      std::pair{3, "Met dit formulier kunt u geen item verwijderen"}}) {
    auto refused = correct(1, request);
    Screen box = refused.screen();
    EXPECT_EQ(box.caption(), "Ongeldige actie");
    EXPECT_EQ(box.message().text, text);
    box.answer(MessageAnswer::Ok);
    EXPECT_EQ(refused.result(), 2);
  }
}

TEST_F(CorrectionTest, ALineOfAClosedPeriodKeepsItsAccount) {
  // The year's row is written straight to the table store, after the entry was booked, so the
  // period was still open when SetUp made its lines.
  rt::FileManager& years = *Access::BASISJAAR;
  ASSERT_EQ(years.open(), rt::Severity::Benign);
  rt::data::RowId row = 0;
  BAJ.clear();
  BAJ.NUMMER = 1;
  BAJ.JAAR = 2026;
  // The entry is in period 3 and its flag is element 4, so the index is one higher than the period
  // number.
  BAJ.PERIODEGESLOTEN[4] = 1;  // March
  ASSERT_EQ(years.table_store()->insert(BAJ, row), rt::data::Status::Ok);
  years.close();
  auto form = correct(1, 2);
  Screen f = form.screen();
  // 4100 is accepted in the first test, so the refusal here can come only from the closed period.
  f.type("?GBJ:REKENING", "4100");
  f.press("?OK");
  Screen box = form.screen();
  EXPECT_EQ(box.caption(), "Boekingsperiode gesloten!");
  EXPECT_EQ(box.message().text, "U kunt niet boeken in de opgegeven periode.");
  box.answer(MessageAnswer::Ok);
  // The typed account was not stored, so cancelling asks for confirmation first; the line must
  // then still have 4000.
  f.press("?Annuleren");
  form.screen().answer(MessageAnswer::Yes);
  EXPECT_EQ(form.result(), 2);
  EXPECT_EQ(stored_account(1), 4000);
}

using CorrectionScreens = ovcodes::testing::ScreensOn<CorrectionTest>;

TEST_F(CorrectionScreens, TheCorrectionForm) {
  auto form = correct(1, 2);
  Screen f = form.screen();
  settle();
  ASSERT_TRUE(app_->settle());
  EXPECT_TRUE(app_->save_screenshot(f.ref().id(), "ovledger_correctie.png"));
  f.press("?Annuleren");
  form.result();
}

}  // namespace correction_test
}  // namespace ovledger::testing
