// The booking proposal's form: its options open and clear the fields they govern, an IBAN is
// kept in the form the import looks it up by, OK refuses a proposal that names no input or no
// output, and a relation that does not exist opens the list of all relations.
#include <gtest/gtest.h>

#include <string>

#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovledger/ledger/tests/journal_world.h"
#include "ovledger/receivables/booking_proposal.h"
#include "runtime/data/open_guard.h"
#include "tests/wait.h"

namespace ovledger::receivables {
namespace booking_proposal_test {

using rt::MessageAnswer;
using rt::ui::testing::Screen;

class BookingProposalForm : public ovledger::testing::JournalWorld {
protected:
  void SetUp() override {
    start_ledger(false);
    accounts({{4000, "Kosten"}});
    put(Access::RELATIE, [] {
      REL.NUMMER = 1001;
      REL.SOORT = "D";
      REL.NAAM = "Boerderij De Hoeve";
    });
  }

  rt::ui::testing::Run<int> form(int request) {
    return run("UpdateBoekingsvoorstel", [] { UpdateBoekingsvoorstel(); }, request, [] {
      Relate::BOEKINGSVOORSTEL->open();
      BKV.clear();
      Access::BOEKINGSVOORSTEL->set();
      (void)Access::BOEKINGSVOORSTEL->try_next();
    });
  }
  // The message shown now, answered with OK; empty when none.
  static std::string told(const rt::ui::testing::Run<int>& run) {
    if (!ovtest::eventually([&] { return run.ended() || run.screen().kind() == rt::ui::WindowKind::Message; }))
      return {};
    if (run.ended()) return {};
    Screen box = run.screen();
    const std::string text = box.message().title + ": " + box.message().text;
    box.answer(MessageAnswer::Ok);
    return text;
  }
  static std::string stored() {
    const rt::OpenGuard open(*Access::BOEKINGSVOORSTEL);
    std::string out;
    Access::BOEKINGSVOORSTEL->set();
    while (Access::BOEKINGSVOORSTEL->try_next() == rt::data::Status::Ok)
      out += rt::stripped(BKV.IBAN.str()) + "|" + rt::stripped(BKV.KENMERK.str()) + "|" +
             std::to_string(BKV.RELATIE.value()) + "|" + std::to_string(BKV.REKENING.value()) + "|" +
             std::to_string(BKV.BTWCODE.value()) + "\n";
    return out;
  }
};

TEST_F(BookingProposalForm, TheOptionsGovernTheFieldsAndOkNeedsBoth) {
  auto run = form(1);
  Screen f = run.screen();
  EXPECT_EQ(f.caption(), "Toevoegen nieuwe boekingsvoorstelregel");
  for (const char* control : {"?BKV:IBAN", "?Check", "?BKV:KENMERK", "?BKV:RELATIE", "?SelecteerDebiteur",
                              "?SelecteerCrediteur", "?BKV:REKENING", "?BKV:BTWCODE"})
    EXPECT_FALSE(f.enabled(control)) << control;

  // Nothing chosen: the input is asked first, then the output.
  f.press("?OK");
  EXPECT_EQ(told(run), "Ongeldige invoer: U bent verplicht een IBAN of kenmerk op te geven.");
  f.choose("?LOC:INPUT", "IBAN:");
  EXPECT_TRUE(f.enabled("?BKV:IBAN"));
  EXPECT_TRUE(f.enabled("?Check"));
  EXPECT_FALSE(f.enabled("?BKV:KENMERK"));
  f.type("?BKV:IBAN", "nl91 abna 0417 1643 00");
  EXPECT_EQ(rt::stripped(f.value("?BKV:IBAN")), "NL91ABNA0417164300");
  f.press("?OK");
  EXPECT_EQ(told(run), "Ongeldige invoer: U bent verplicht een debiteur, crediteur of grootboekrekening op te geven.");

  // An account with its VAT code, then the relation instead: both are emptied.
  f.choose("?LOC:OUTPUT", "Rekening:");
  EXPECT_TRUE(f.enabled("?BKV:REKENING"));
  EXPECT_FALSE(f.enabled("?BKV:RELATIE"));
  f.type("?BKV:REKENING", "4000");
  f.choose("?LOC:OUTPUT", "Debiteur/crediteur:");
  EXPECT_EQ(rt::stripped(f.value("?BKV:REKENING")), "");
  EXPECT_FALSE(f.enabled("?BKV:REKENING"));
  EXPECT_TRUE(f.enabled("?SelecteerDebiteur"));

  // Switching to the reference empties the IBAN.
  f.choose("?LOC:INPUT", "Kenmerk:");
  EXPECT_EQ(rt::stripped(f.value("?BKV:IBAN")), "");
  f.choose("?LOC:INPUT", "IBAN:");
  f.type("?BKV:IBAN", "NL91 ABNA 0417 1643 00");
  f.type("?BKV:RELATIE", "1001");
  f.press("?OK");
  EXPECT_EQ(run.result(), 1);
  EXPECT_EQ(stored(), "NL91ABNA0417164300||1001|0|0\n");
}

TEST_F(BookingProposalForm, AnUnknownRelationOpensTheListOfAllRelations) {
  auto run = form(1);
  Screen f = run.screen();
  f.choose("?LOC:OUTPUT", "Debiteur/crediteur:");
  f.type("?BKV:RELATIE", "4242");
  ASSERT_TRUE(ovtest::eventually([&] { return run.screen().procedure() == "SelectRelatie"; }));
  run.screen().close();
  ASSERT_TRUE(ovtest::eventually([&] { return run.screen().procedure() == "UpdateBoekingsvoorstel"; }));
  EXPECT_EQ(run.screen().focus(), "?BKV:RELATIE");
  run.screen().press("?Annuleren");
  if (ovtest::eventually([&] { return run.ended() || run.screen().kind() == rt::ui::WindowKind::Message; }) && !run.ended())
    run.screen().answer(MessageAnswer::Yes);
  EXPECT_EQ(run.result(), 2);
  EXPECT_EQ(stored(), "");
}

}  // namespace booking_proposal_test
}  // namespace ovledger::receivables
