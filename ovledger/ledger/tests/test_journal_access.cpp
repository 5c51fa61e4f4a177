// The library's frame and the journal checks: who may use a journal, and the warning of an
// invoice number booked twice for one relation.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovcodes/tests/finance_fixture.h"
#include "ovledger/ledger/journal_access.h"
#include "ovledger/ovledger.h"
#include "ovlogic/ledger.h"

namespace ovledger::testing {
namespace journal_access_test {

using ovcodes::testing::FinanceTest;
using rt::MessageAnswer;

// Loads the ledger library for each test and unloads it afterwards. The user's rights live in a
// global array that outlasts a test, so they are put back on the way out.
class JournalAccessTest : public FinanceTest {
protected:
  // The base fixture comes first, and TearDown goes the other way round: KILL, unload, then the
  // base.
  void SetUp() override {
    FinanceTest::SetUp();
    Ovledger::load();
    Ovledger::INIT(&ovcodes::testing::program_errors(), &ovcodes::testing::program_settings());
  }
  void TearDown() override {
    // Sets rights 150 to 156 back to 0, the level that grants, so a test that refused them does
    // not shut out the next one.
    for (int right = 150; right <= 156; ++right) GLO::USERBEVOEGDHEID[right] = 0;
    Ovledger::KILL();
    Ovledger::unload();
    FinanceTest::TearDown();
  }
  // VALIDATEDAGBOEK on a procedure's thread: its answer, and the message it showed where one
  // is `expected` (read and closed).
  std::pair<int, std::string> validate(std::uint8_t journal, std::uint8_t quiet, bool expected) {
    // The check runs on a thread of its own because its message waits for an answer. The box must
    // be answered before result() is asked for, so the caller says beforehand whether one will
    // come.
    auto run = driver_->start("VALIDATEDAGBOEK", [journal, quiet] { return int(VALIDATEDAGBOEK(journal, quiet)); });
    std::string shown;
    if (expected) {
      auto box = run.screen();
      shown = box.caption() + ": " + box.message().text;
      box.answer(MessageAnswer::Ok);
    }
    return {run.result(), shown};
  }
};

TEST_F(JournalAccessTest, TheLibraryExportsItsChecksAndHandsItsNinetyTwoTablesTheErrorObject) {
  // Besides the count, the first and last names pin down the order of the list.
  EXPECT_EQ(Ovledger::tables().size(), 92u);
  EXPECT_EQ(Ovledger::tables().front(), "BASIS");
  EXPECT_EQ(Ovledger::tables().back(), "SUBCATEGORIE3");
  for (const char* name : {"VALIDATEDAGBOEK", "CONTROLEDUBBELEBOEKING"})
    EXPECT_NE(Ovledger::find_export(name), nullptr) << name;
  // A second INIT with other objects changes nothing.
  rt::ErrorObject other;
  Ovledger::INIT(&other, nullptr);
  EXPECT_EQ(Ovledger::errors(), &ovcodes::testing::program_errors());
}

TEST_F(JournalAccessTest, AJournalIsOpenToTheRightOfItsKindOnly) {
  journals({{1, "Kas", "K"}, {2, "Bank", "B"}, {3, "Inkoop", "I"}, {6, "Memoriaal", "M"}});
  const std::string no_access = "U heeft geen toegang tot het geselecteerde dagboek.";
  // Rights are refused unless granted: level 0 grants.
  for (int right = 150; right <= 156; ++right) GLO::USERBEVOEGDHEID[right] = 1;
  // One right is left granted, so journal 3 is the one that may be used.
  GLO::USERBEVOEGDHEID[153] = 0;  // purchase
  struct Case {
    std::uint8_t journal, quiet;
    int answer;
    std::string shown;
  };
  // Journal 3 passes. Journal 1 is refused with a message, and journal 2 is refused just the same
  // but silently, as its quiet flag is 1. Journal 9 does not exist and has its own text.
  for (const Case& c : {Case{3, 0, 0, ""}, Case{1, 0, 1, no_access}, Case{2, 1, 1, ""},
                        Case{9, 0, 1, "U heeft een ongeldig dagboek geselecteerd."}}) {
    // The caption is put in front of an expected message, to match what validate() returns; an
    // empty text stays empty and means that no box is awaited.
    const std::string shown = c.shown.empty() ? "" : "Geen toegang: " + c.shown;
    EXPECT_EQ(validate(c.journal, c.quiet, !c.shown.empty()), std::make_pair(c.answer, shown)) << int(c.journal);
  }
  // A journal that does not exist is refused also with every right.
  for (int right = 150; right <= 156; ++right) GLO::USERBEVOEGDHEID[right] = 0;
  EXPECT_EQ(validate(9, 0, true).second, "Geen toegang: U heeft een ongeldig dagboek geselecteerd.");
  // The memorial journal had no right above; with its right granted it now passes without a
  // message.
  EXPECT_EQ(validate(6, 0, false), std::make_pair(0, std::string()));
}

TEST_F(JournalAccessTest, AnInvoiceNumberBookedTwiceForARelationIsWarnedAboutOverYearsAndJournals) {
  journals({{3, "Inkoop", "I"}, {6, "Memoriaal", "M"}});
  // Books a header without lines from what is in DBJ. On failure it records the core's message and
  // returns 0, so the test can go on.
  const auto entry = [](std::int16_t year, std::uint8_t journal, std::int32_t relation, std::int32_t invoice) {
    Access::DAGBOEKJOURNAAL->open();
    DBJ.clear();
    DBJ.BOEKJAAR = year;
    DBJ.DAGBOEK = journal;
    DBJ.RELATIE = relation;
    DBJ.FACTUUR = invoice;
    const ovlogic::Outcome<std::int32_t> id = ovlogic::create_entry();
    EXPECT_TRUE(id) << id.message;
    Access::DAGBOEKJOURNAAL->close();
    return id ? *id : 0;
  };
  // Runs the check on one stored entry and returns the warning, or an empty text where none is
  // expected.
  const auto warned = [&](std::int32_t id, bool expected) {
    auto run = driver_->start("CONTROLEDUBBELEBOEKING", [id] {
      Access::DAGBOEKJOURNAAL->open();
      DBJ.clear();
      DBJ.ID = id;
      // The check takes no arguments: it works on the entry in DBJ, which therefore has to be
      // fetched first.
      Access::DAGBOEKJOURNAAL->fetch(DBJ.IDkey);
      CONTROLEDUBBELEBOEKING();
      // Compared after the check, since looking for a second booking must not leave another entry
      // in the buffer the caller is working with.
      const bool kept = DBJ.ID.value() == id;
      Access::DAGBOEKJOURNAAL->close();
      return kept;
    });
    std::string shown;
    if (expected) {
      auto box = run.screen();
      shown = box.caption() + ": " + box.message().text;
      box.answer(MessageAnswer::Ok);
    }
    EXPECT_TRUE(run.result()) << "the buffer holds the entry again";
    return shown;
  };
  const std::int32_t first = entry(2025, 3, 2001, 555);
  EXPECT_EQ(warned(first, false), "") << "a single entry";
  // Same relation and invoice number as the first, but another year and another journal, so
  // neither of these may narrow the search.
  const std::int32_t second = entry(2026, 6, 2001, 555);
  EXPECT_EQ(warned(second, true), "Dubbele boeking: Dit factuurnummer bestaat al.|Mogelijk boekt u het stuk twee keer.");
  EXPECT_EQ(warned(entry(2026, 3, 2002, 555), false), "") << "another relation";
  // Two entries with invoice 0 for the same relation: if 0 counted as a number, the second would
  // be warned about.
  entry(2026, 3, 2001, 0);
  EXPECT_EQ(warned(entry(2026, 3, 2001, 0), false), "") << "no invoice number";
}

}  // namespace journal_access_test
}  // namespace ovledger::testing
