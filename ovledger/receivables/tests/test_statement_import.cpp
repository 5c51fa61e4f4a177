// The import window over a sample statement file: the statement and its entries listed, the
// proposal made against the debtor's open invoice, the counterparty's IBAN copied from the
// entry's menu, the statement booked after the question on the opening balance, and then shown
// booked, with nothing left to propose or book; the settings tab's suspense account typed or
// chosen and its folder typed, both kept when the window closes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovledger/ledger/tests/journal_world.h"
#include "ovledger/receivables/statement_import.h"
#include "ovlogic/ledger.h"
#include "ovlogic/open_items.h"
#include "runtime/data/transaction.h"
#include "runtime/ui/dialog.h"
#include "tests/wait.h"

namespace ovledger::receivables {
namespace statement_import_test {

using rt::Decimal;
using rt::MessageAnswer;
using rt::ui::testing::Screen;

// Both tests start from the small 2026 ledger that SetUp builds, so the numbers they expect
// (accounts 1300 and 1900, relation 1001, invoice 1044, the two IBANs) have to stay equal to the
// ones put there.
class StatementImport : public ovledger::testing::JournalWorld {
protected:
  void SetUp() override {
    start_ledger(false);
    GLO::ADMINVALUTA = "EUR";
    GLO::BOEKJAAR = 2026;
    accounts({{1100, "Bank"}, {1300, "Debiteuren"}, {1900, "Vraagposten"}, {8000, "Omzet"}});
    // Journal 2 is the bank journal that both tests pass to the window, and its IBAN is the one
    // the sample statement is expected to list. Journal 6 takes the invoice entry, which keeps
    // that entry out of the bank journal.
    journals({{2, "Bank", "B", 1100, "", "NL91ABNA0417164300"}, {6, "Memoriaal", "M", 0}});
    // The debtor's group ties relation 1001 to account 1300: the relation names group 2, the group
    // names the account, and the invoice line below is posted on that same account.
    put(Access::GROEP, [] {
      GRP.NUMMER = 2;
      GRP.SOORT = "D";
      GRP.REKENING = 1300;
    });
    put(Access::RELATIE, [] {
      REL.NUMMER = 1001;
      REL.SOORT = "D";
      REL.GROEP = 2;
      REL.NAAM = "Kwekerij De Bloemhof";
      REL.IBAN = "NL02RABO0123456789";
    });
    put(Access::BASISJAAR, [] {
      BAJ.NUMMER = 1;
      BAJ.JAAR = 2026;
    });
    // This kept suspense account is what the settings tab must show when it opens, and the second
    // test reads the same key back after the window has closed.
    Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "RekeningVraagposten", "1900");
    // Invoice 1044 of the debtor, open for 1210.00.
    for (rt::FileManager* f : {Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL}) ASSERT_EQ(f->open(), rt::Severity::Benign);
    {
      // The lines handed to the posting carry no year, journal, date or period. Those are set in
      // DBJ first, after a clear so that no value of an earlier record stays behind. The two
      // amounts, -1210 on 8000 and 1210 on 1300, add up to zero.
      rt::Transaction tx({Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL});
      DBJ.clear();
      DBJ.BOEKJAAR = 2026;
      DBJ.DAGBOEK = 6;
      DBJ.DATUM = rt::make_date(2026, 4, 1);
      DBJ.PERIODE = 4;
      DBJ.REKENING = 8000;
      const ovlogic::Outcome<std::int32_t> id = ovlogic::post_journal_entry(
          {{.number = Decimal(0), .account = 8000, .amount = Decimal(-1210)},
           {.number = Decimal(1), .account = 1300, .amount = Decimal(1210), .relation = 1001, .invoice = 1044}});
      EXPECT_TRUE(id) << id.message;
      EXPECT_EQ(tx.commit(), rt::data::Status::Ok);
    }
    for (rt::FileManager* f : {Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL}) f->close();
  }
  // The currency is a global that outlives the fixture object, so it is emptied here before the
  // base class takes its world down.
  void TearDown() override {
    GLO::ADMINVALUTA = "";
    JournalWorld::TearDown();
  }

  // The message shown now, answered with `answer`.
  template <class R>
  static std::string answer(const rt::ui::testing::Run<R>& run, MessageAnswer a) {
    // When no message turns up in time, the placeholder text is returned, so the caller's
    // comparison fails with a readable difference and the code below does not ask a wrong window
    // for its message.
    if (!ovtest::eventually([&] { return run.screen().kind() == rt::ui::WindowKind::Message; })) return "(geen melding)";
    Screen box = run.screen();
    // Title and text are copied before the answer is given, because answering lets the window move
    // on from this message.
    const std::string text = box.message().title + ": " + box.message().text;
    box.answer(a);
    return text;
  }
};

TEST_F(StatementImport, TheSampleIsProposedAgainstTheOpenInvoiceAndBookedOnce) {
  auto run = this->run("ImporterenDagafschriftCAMT", [] { ImporterenDagafschriftCAMT(2, 2026, 4); }, 0, [] {});
  Screen w = run.screen();
  EXPECT_EQ(w.caption(), "Importeren bankmutaties");
  // The three buttons follow the order of the work: loading a file opens the way to the proposal,
  // and the proposal to the booking. The checks further down follow that chain step by step.
  EXPECT_TRUE(w.enabled("?Bestand"));
  EXPECT_FALSE(w.enabled("?Voorstel"));
  EXPECT_FALSE(w.enabled("?Afschrift"));

  w.press("?Bestand");
  // The file dialog need not be up yet when the press returns, so the kind of the current window
  // is polled before the dialog is answered.
  ASSERT_TRUE(ovtest::eventually([&] { return run.screen().kind() == rt::ui::WindowKind::Dialog; }));
  run.screen().answer(rt::ui::DialogAnswer{.chosen = true, .file = std::string(OVRIM_CAMT_SOURCE_DIR) + "/tests/data/camt/camt053_02.xml"});
  ASSERT_TRUE(ovtest::eventually([&] { return run.screen().kind() == rt::ui::WindowKind::Normal; }));
  // The screen is fetched again after the dialog, so that the lists read below are those of the
  // window with the file loaded.
  w = run.screen();
  const std::vector<std::vector<std::string>> statements = w.rows("?Afschriften");
  ASSERT_EQ(statements.size(), 1U);
  EXPECT_EQ(statements[0].at(1), "NL91ABNA0417164300");
  EXPECT_FALSE(w.rows("?Mutaties").empty());
  EXPECT_FALSE(w.enabled("?Bestand"));
  EXPECT_TRUE(w.enabled("?Voorstel"));

  w.press("?Voorstel");
  const rt::ui::ListData entries = w.list("?Mutaties");
  ASSERT_FALSE(entries.rows.empty());
  EXPECT_EQ(entries.rows[0].cells[0].icon, 1) << "the first entry pays invoice 1044 in full";
  // The proposal has one line, with the relation and invoice number from SetUp and the whole open
  // amount, 1210 shown as 1.210,00.
  EXPECT_EQ(w.rows("?Voorstelregels"), (std::vector<std::vector<std::string>>{{"1001", "Kwekerij De Bloemhof", "1044", "1.210,00"}}));
  EXPECT_TRUE(w.enabled("?Afschrift"));

  w.context_menu("?Mutaties", 0);
  // The opened menu is reached through a fresh `run.screen()`, not through `w`. The IBAN expected
  // on the clipboard is the one stored with relation 1001.
  run.screen().choose_item("Kopieer IBAN");
  EXPECT_EQ(driver_->clipboard(), "NL02RABO0123456789");

  run.screen().press("?Afschrift");
  // SetUp posts nothing on bank account 1100, so the statement's opening balance does not agree
  // with the ledger and the question appears. Yes lets the booking go on to the closing message,
  // which names entry 1 although SetUp has already posted one in journal 6.
  EXPECT_EQ(answer(run, MessageAnswer::Yes),
            "Saldo komt niet overeen: Het beginsaldo komt niet overeen met het saldo op de grootboekrekening, wilt u "
            "doorgaan?");
  EXPECT_EQ(answer(run, MessageAnswer::Ok), "Voltooid: De mutaties zijn geïmporteerd in boekstuk 1");
  ASSERT_TRUE(ovtest::eventually([&] { return run.screen().kind() == rt::ui::WindowKind::Normal; }));
  w = run.screen();
  EXPECT_EQ(w.list("?Afschriften").rows.at(0).cells.at(0).icon, 1);
  EXPECT_FALSE(w.enabled("?Voorstel"));
  EXPECT_FALSE(w.enabled("?Afschrift"));
  // The first window is closed and its run ended before the open items are collected and a second
  // run is started on the same ledger.
  w.close();
  run.result();

  // The invoice is paid; opened again on the same file, the statement shows as booked.
  ovlogic::OpenItemsFile file("\\001\\IMPORTTEST");
  ASSERT_TRUE(ovlogic::collect_open_items('B', rt::make_date(2026, 4, 30), file));
  int open = 0;
  // Rows of invoice 1044 alone are counted, so other open items in the work file would not disturb
  // the check. Zero means that the booking settled the invoice.
  file.each([&open](const OPENPOSTEN& o) { open += o.FACTUUR.value() == 1044 ? 1 : 0; });
  file.remove();
  EXPECT_EQ(open, 0);
  // A second run starts with a new window, so the booked mark it shows must come from what was
  // stored and cannot be left over from the first window's state.
  auto again = this->run("ImporterenDagafschriftCAMT", [] { ImporterenDagafschriftCAMT(2, 2026, 4); }, 0, [] {});
  again.screen().press("?Bestand");
  ASSERT_TRUE(ovtest::eventually([&] { return again.screen().kind() == rt::ui::WindowKind::Dialog; }));
  again.screen().answer(rt::ui::DialogAnswer{.chosen = true, .file = std::string(OVRIM_CAMT_SOURCE_DIR) + "/tests/data/camt/camt053_02.xml"});
  ASSERT_TRUE(ovtest::eventually([&] { return again.screen().kind() == rt::ui::WindowKind::Normal; }));
  EXPECT_EQ(again.screen().list("?Afschriften").rows.at(0).cells.at(0).icon, 1);
  EXPECT_FALSE(again.screen().enabled("?Voorstel"));
  again.screen().close();
  again.result();
}

TEST_F(StatementImport, TheSuspenseAccountIsTypedOrChosenAndTheFolderTypedBothKeptOnClose) {
  auto run = this->run("ImporterenDagafschriftCAMT", [] { ImporterenDagafschriftCAMT(2, 2026, 4); }, 0, [] {});
  Screen w = run.screen();
  EXPECT_EQ(w.tooltip("?OK"), "Venster sluiten");
  w.choose_tab("?CurrentTab", "Instellingen");
  EXPECT_EQ(w.tooltip("?LOC:VRAAGPOST"), "Boek onbekende mutaties op de hier opgegeven grootboekrekening");
  EXPECT_EQ(w.tooltip("?LOC:VRAAGPOSTZoek"), "Selecteer een grootboekrekening (F6)");
  EXPECT_EQ(w.tooltip("?LOC:MAP"), "Geef hier de map op waar de importbestanden staan");
  // The name belongs to account 1900, which SetUp stored as a setting; nothing has been typed yet
  // at this point.
  EXPECT_EQ(rt::stripped(w.text("?LOC:VRAAGPOSTNaam")), "Vraagposten") << "the account kept shows with its name";

  w.type("?LOC:VRAAGPOST", "1300");
  EXPECT_EQ(rt::stripped(run.screen().text("?LOC:VRAAGPOSTNaam")), "Debiteuren");
  // A number that is no account opens the accounts to choose from; closed without a choice,
  // the focus stays in the field.
  run.screen().type("?LOC:VRAAGPOST", "4711");
  // The caption is compared here, not the window kind, because the list of accounts is a normal
  // window too, as the check below shows, and waiting for the kind would not tell the two apart.
  ASSERT_TRUE(ovtest::eventually([&] { return run.screen().caption() != "Importeren bankmutaties"; }));
  Screen accounts = run.screen();
  EXPECT_EQ(accounts.kind(), rt::ui::WindowKind::Normal);
  accounts.close();
  ASSERT_TRUE(ovtest::eventually([&] { return run.screen().caption() == "Importeren bankmutaties"; }));
  EXPECT_EQ(run.screen().focus(), "?LOC:VRAAGPOST");
  // A valid number must be accepted again after the refused 4711. It also sets the value that the
  // last checks expect to find stored.
  run.screen().type("?LOC:VRAAGPOST", "1900");
  EXPECT_EQ(rt::stripped(run.screen().text("?LOC:VRAAGPOSTNaam")), "Vraagposten");
  // The button opens the same list at once.
  run.screen().press("?LOC:VRAAGPOSTZoek");
  ASSERT_TRUE(ovtest::eventually([&] { return run.screen().caption() != "Importeren bankmutaties"; }));
  // The list is closed without a choice, so the 1900 typed before must still stand when the window
  // is closed.
  run.screen().close();
  ASSERT_TRUE(ovtest::eventually([&] { return run.screen().caption() == "Importeren bankmutaties"; }));

  run.screen().type("?LOC:MAP", "/srv/bank/afschriften");
  run.screen().press("?OK");
  // The settings are read back after the run has ended, since it is the closing of the window that
  // keeps them.
  run.result();
  const std::int16_t admin = GLO::ADMIN.load();
  EXPECT_EQ(Ovlogic::GETBASISVAR(admin, "RekeningVraagposten"), "1900");
  EXPECT_EQ(Ovlogic::GETBASISVAR(admin, "SepaFolderImport"), "/srv/bank/afschriften");
}

}  // namespace statement_import_test
}  // namespace ovledger::receivables
