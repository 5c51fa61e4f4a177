// The revaluation of a foreign currency: its refusals, what it books on a small ledger (each
// document balances, the open items still match their control accounts), all or nothing when
// a part fails or the process dies half-way, and its window.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <map>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovcodes/finance/herwaardering.h"
#include "ovcodes/ovcodes.h"
#include "ovcodes/tests/ledger_world.h"
#include "ovcodes/tests/ovcodes_fixture.h"
#include "ovlogic/ledger.h"
#include "ovlogic/open_items.h"
#include "ovlogic/periods.h"
#include "runtime/core/date.h"
#include "runtime/core/thread.h"
#include "runtime/data/file_manager.h"

namespace ovcodes::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::testing::Screen;

// The text must be a valid decimal, as the parse result is used without a check. Writing rates as
// text keeps 0.9 exact, which a double would not.
rt::Decimal dec(const char* text) { return *rt::Decimal::parse(text); }

// A request that passes the checks on the test ledger; the tests change a copy of it. Which parts
// are booked is left at the defaults, and the six lines booked below show that these take in the
// ledger, the debtors and the creditors.
Revaluation dollars() {
  Revaluation r;
  r.date = rt::make_date(2026, 6, 15);
  r.account = 8900;
  r.journal = 90;
  r.currency = "USD";
  r.old_rate = dec("0.9");
  r.new_rate = dec("1.0");
  return r;
}

// The open items' balances per relation and invoice, and their sum.
std::map<std::pair<int, int>, std::string> open_items(char kind, rt::DateNum date, rt::Decimal& total) {
  ovlogic::OpenItemsFile file("\\001\\TEST" + std::string(1, kind));
  EXPECT_TRUE(ovlogic::collect_open_items(kind, date, file));
  std::map<std::pair<int, int>, std::string> out;
  // The sum starts from zero here, whatever the caller passed. It adds every record, while the map
  // would keep only the last one of a repeated relation and invoice.
  total = rt::Decimal(0);
  file.each([&](const OPENPOSTEN& o) {
    out[{static_cast<int>(o.RELATIE.value()), static_cast<int>(o.FACTUUR.value())}] =
        o.VALUTA.str() + " " + o.SALDO.value().to_string();
    total += o.SALDO.value();
  });
  file.remove();
  return out;
}

// The parameter chooses the store: false for the default one, true for the data server. The ledger
// is built after the switch, so that it lands in the chosen store; without a server nothing is
// built, which is why the tests look at IsSkipped() first.
class RevaluationTest : public CodeTableTest, public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    CodeTableTest::SetUp();
    if (GetParam() && !use_data_server()) return;
    build_ledger_world();
  }
};

TEST_P(RevaluationTest, RefusesWhatCannotBeBookedInOrder) {
  if (IsSkipped()) return;
  struct Case {
    const char* what;
    // Makes the valid request wrong; the other fields stay good, so the refusal can only come from
    // what is changed here.
    std::function<void(Revaluation&)> change;
    const char* field;
    std::string message;
  };
  const Case cases[] = {
      {"another year", [](Revaluation& r) { r.date = rt::make_date(2025, 12, 31); }, "?LOC:DATUM",
       "U kunt niet in een ander boekjaar boeken."},
      {"a closed period", [](Revaluation& r) { r.date = rt::make_date(2026, 2, 10); }, "?LOC:DATUM",
       "De opgegeven datum valt binnen een afgesloten periode."},
      {"no account", [](Revaluation& r) { r.account = 0; }, "?LOC:REKENING", "Geef een geldige rekening koersverschillen op."},
      {"an unknown account", [](Revaluation& r) { r.account = 4711; }, "?LOC:REKENING",
       "Geef een geldige rekening koersverschillen op."},
      {"an expired account", [](Revaluation& r) { r.account = 8901; }, "?LOC:REKENING",
       "U kunt niet boeken op een vervallen rekening."},
      {"a balance account", [](Revaluation& r) { r.account = 1100; }, "?LOC:REKENING",
       "U kunt niet boeken op een balansrekening."},
      {"a bank journal", [](Revaluation& r) { r.journal = 20; }, "?LOC:DAGBOEK",
       "U bent verplicht een memoriaal dagboek op te geven."},
      {"no journal", [](Revaluation& r) { r.journal = 0; }, "?LOC:DAGBOEK",
       "U bent verplicht een memoriaal dagboek op te geven."},
      {"an old rate of 0", [](Revaluation& r) { r.old_rate = rt::Decimal(0); }, "?LOC:DATUM",
       "Een koers van 0 kan niet worden herwaardeerd."},
      // The date is checked first: a wrong year hides a wrong account.
      {"year before account", [](Revaluation& r) { r.date = rt::make_date(2025, 1, 2); r.account = 1100; }, "?LOC:DATUM",
       "U kunt niet in een ander boekjaar boeken."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Revaluation r = dollars();
    c.change(r);
    const auto refusal = check_revaluation(r);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->field, c.field);
    EXPECT_EQ(refusal->message, c.message);
  }
  // Unchanged, the request passes, so the refusals above come from the changes and not from the
  // ledger.
  EXPECT_FALSE(check_revaluation(dollars()).has_value());

  // A booking year the administration does not have.
  GLO::BOEKINGSDATUM = rt::make_date(2027, 1, 5);
  Revaluation r = dollars();
  // The date has to lie in the year of the booking date, or the refusal would be the one about
  // another year and the missing year would not be reached.
  r.date = rt::make_date(2027, 1, 5);
  const auto refusal = check_revaluation(r);
  ASSERT_TRUE(refusal.has_value());
  EXPECT_EQ(refusal->message, "Het boekjaar 2027 bestaat niet in deze administratie.");
}

TEST_P(RevaluationTest, BooksBalancedDocumentsAndKeepsOpenItemsOnTheirControlAccounts) {
  if (IsSkipped()) return;
  const RevaluationResult result = book_revaluation(dollars());
  EXPECT_EQ(result.error, "");
  EXPECT_EQ(result.journal, 90);
  // The number of the last document written: there is one each for the ledger accounts, the
  // debtors and the creditors.
  EXPECT_EQ(result.document, 3);

  // 990 dollars at 0.9 are worth 1100.00 at 1.0; the debtor's 360 become 400, the
  // creditor's -180 become -200; the euro invoice and the empty cash account stay as they are.
  const std::vector<BookedLine> lines = memorial_lines();
  ASSERT_EQ(lines.size(), 6u);
  const auto shown = [](const BookedLine& l) {
    return std::to_string(l.number) + "|" + std::to_string(l.line) + "|" + std::to_string(l.account) + "|" +
           std::to_string(l.relation) + "|" + std::to_string(l.invoice) + "|" + l.amount;
  };
  std::vector<std::string> got;
  for (const BookedLine& l : lines) got.push_back(shown(l));
  // A new value is the old one times the new rate over the old: 990 times 1.0 / 0.9 is 1100, so
  // 110 is booked. Likewise 360 gives 40 and -180 gives -20. Account 8900 takes the opposite of
  // each difference, -110 - 40 + 20 = -130 in all.
  EXPECT_EQ(got, (std::vector<std::string>{
                     "1|1|8900|0|0|-110.00", "1|2|1100|0|0|110.00",      // the dollar bank account
                     "2|1|1400|1001|501|40.00", "2|2|8900|0|0|-40.00",   // debtors
                     "3|1|1600|2001|601|-20.00", "3|2|8900|0|0|20.00",   // creditors
                 }));
  std::map<std::int32_t, rt::Decimal> per_document;
  for (const BookedLine& l : lines) per_document[l.document] += dec(l.amount.c_str());
  for (const auto& [document, total] : per_document) EXPECT_EQ(total, rt::Decimal(0)) << "document " << document;

  const rt::DateNum date = rt::make_date(2026, 6, 15);
  rt::Decimal debtors, creditors;
  EXPECT_EQ(open_items('D', date, debtors),
            (std::map<std::pair<int, int>, std::string>{{{1001, 501}, "USD 400.00"}, {{1002, 502}, "EUR 100.00"}}));
  EXPECT_EQ(open_items('C', date, creditors),
            (std::map<std::pair<int, int>, std::string>{{{2001, 601}, "USD -200.00"}}));
  // The open items and the control accounts are read by two separate calls that must agree: 400 +
  // 100 = 500 on 1400 for the debtors and -200 on 1600 for the creditors. The last argument is 6
  // because the booking is in June.
  EXPECT_EQ(debtors, *ovlogic::ledger_balance(2026, 1400, 0, 6));
  EXPECT_EQ(creditors, *ovlogic::ledger_balance(2026, 1600, 0, 6));
  EXPECT_EQ(*ovlogic::ledger_balance(2026, 1100, 0, 6), dec("1100.00"));

  // Booked again at the same rate: nothing changes value, so no document is written.
  Revaluation again = dollars();
  again.old_rate = again.new_rate;
  // Document 0 means that nothing was written; the count below stays at the three from the first
  // run.
  EXPECT_EQ(book_revaluation(again).document, 0);
  EXPECT_EQ(documents_in_journal(90), 3);
}

TEST_P(RevaluationTest, OpenItemsAtADateLeaveOutLaterLinesAndKeepTheCurrencyOfTheirFirstDocument) {
  if (IsSkipped()) return;
  struct Case {
    char kind;
    rt::DateNum date;
    std::map<std::pair<int, int>, std::string> items;
  };
  // The dates stand on both sides of a booking, to show that the date itself is included. Invoice
  // 601 is absent on 6 March and there on the 7th; between 1 and 2 April a payment of 90 brings
  // 450 down to 360.
  const Case cases[] = {
      {'D', rt::make_date(2026, 3, 5), {{{1001, 501}, "USD 450.00"}}},
      {'D', rt::make_date(2026, 4, 1), {{{1001, 501}, "USD 450.00"}, {{1002, 502}, "EUR 100.00"}}},
      // The payment is booked in a dollar bank document; the item keeps its invoice's currency.
      {'D', rt::make_date(2026, 4, 2), {{{1001, 501}, "USD 360.00"}, {{1002, 502}, "EUR 100.00"}}},
      {'C', rt::make_date(2026, 3, 6), {}},
      {'C', rt::make_date(2026, 3, 7), {{{2001, 601}, "USD -180.00"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.kind) + " " + std::to_string(c.date));
    rt::Decimal total;
    EXPECT_EQ(open_items(c.kind, c.date, total), c.items);
  }
}

TEST_P(RevaluationTest, AMissingGroupStopsTheRunNamingTheRelationAndBooksNothing) {
  if (IsSkipped()) return;
  add_debtor_without_group();
  const RevaluationResult result = book_revaluation(dollars());
  EXPECT_EQ(result.error, "De groep van relatie 1003 bestaat niet; de herwaardering is niet geboekt.");
  EXPECT_EQ(result.document, 0);
  // The ledger part, booked before the debtors, is rolled back with them.
  EXPECT_EQ(memorial_lines(), std::vector<BookedLine>{});
}

TEST_P(RevaluationTest, OnlyTheTickedPartsAreBooked) {
  if (IsSkipped()) return;
  Revaluation r = dollars();
  r.ledger = false;
  r.creditors = false;
  // Numbers go only to documents that are written, so the debtors get 1 here and not 2 as in a
  // full run.
  EXPECT_EQ(book_revaluation(r).document, 1);
  const std::vector<BookedLine> lines = memorial_lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].account, 1400);
  EXPECT_EQ(lines[0].amount, "40.00");
}

class RevaluationWindowTest : public CodeTableTest {
protected:
  void SetUp() override {
    CodeTableTest::SetUp();
    build_ledger_world();
  }
  // GLOBALREQUEST is set to 0 before the call so that no earlier request is carried in, and
  // GLOBALRESPONSE is read inside the run, straight after the window has closed.
  rt::ui::testing::Run<int> window() {
    return driver_->start("ProcessValutaHerwaardering", [] {
      GLOBALREQUEST = 0;
      ProcessValutaHerwaardering("USD", *rt::Decimal::parse("0.9"), rt::Decimal(1));
      return int{GLOBALRESPONSE};
    });
  }
};

TEST_F(RevaluationWindowTest, StartsFromTheSettingsRefusesWithItsMessageAndBooksAfterTheQuestion) {
  auto run = window();
  Screen w = run.screen();
  EXPECT_EQ(w.caption(), "Herwaarderen vreemde valuta rekening(en)");
  EXPECT_EQ(w.value("?LOC:DATUM"), "15-06-2026");
  EXPECT_EQ(w.value("?LOC:REKENING"), "008900");
  EXPECT_EQ(w.text("?RekeningNaam"), "Koersverschillen");
  EXPECT_EQ(w.value("?LOC:DAGBOEK"), "90");
  EXPECT_EQ(w.text("?DagboekNaam"), "Memoriaal");
  EXPECT_EQ(w.value("?LOC:OMSCHRIJVING"), "Herwaardering valutasoort");
  for (const char* ticked : {"?LOC:GROOTBOEK", "?LOC:DEBITEUREN", "?LOC:CREDITEUREN"}) EXPECT_EQ(w.value(ticked), "1");
  // The currency comes from the caller along with the rates, so it cannot be changed in the
  // window.
  EXPECT_FALSE(w.enabled("?LOC:VALUTA"));

  // A balance account is refused as an input error, with the focus on the account.
  w.type("?LOC:REKENING", "1100");
  w.press("?OK");
  Screen refused = run.screen();
  EXPECT_EQ(refused.caption(), "Foutieve invoer");
  EXPECT_EQ(refused.message().text, "U kunt niet boeken op een balansrekening.");
  refused.answer(MessageAnswer::Ok);
  EXPECT_EQ(w.focus(), "?LOC:REKENING");
  EXPECT_EQ(memorial_lines(), std::vector<BookedLine>{});

  w.type("?LOC:REKENING", "8900");
  // Without the creditors two documents are left, the ledger's and the debtors'. That gives number
  // 2 in the closing message and 2 times 2 = 4 lines.
  w.check("?LOC:CREDITEUREN", false);
  w.press("?OK");
  Screen ask = run.screen();
  EXPECT_EQ(ask.caption(), "Bevestiging");
  EXPECT_EQ(ask.message().text, "Weet u zeker dat u de herwaardering wilt doorvoeren?");
  ask.answer(MessageAnswer::Yes);
  Screen done = run.screen();
  EXPECT_EQ(done.caption(), "Voltooid");
  EXPECT_EQ(done.message().text, "De herwaardering is geboekt in dagboek 90 onder stuknummer 2");
  done.answer(MessageAnswer::Ok);
  run.result();
  EXPECT_EQ(memorial_lines().size(), 4u);
}

TEST_F(RevaluationWindowTest, AFailureIsShownAndTheWindowStaysOpenWithNothingBooked) {
  add_debtor_without_group();
  auto run = window();
  Screen w = run.screen();
  w.press("?OK");
  // The missing group does not stop the request before the question; it comes to light only while
  // booking.
  run.screen().answer(MessageAnswer::Yes);
  Screen failed = run.screen();
  EXPECT_EQ(failed.caption(), "Fout");
  EXPECT_EQ(failed.message().text, "De groep van relatie 1003 bestaat niet; de herwaardering is niet geboekt.");
  failed.answer(MessageAnswer::Ok);
  EXPECT_TRUE(w.open());
  EXPECT_EQ(memorial_lines(), std::vector<BookedLine>{});
  // No closes without booking.
  w.press("?OK");
  run.screen().answer(MessageAnswer::No);
  run.result();
  EXPECT_EQ(memorial_lines(), std::vector<BookedLine>{});
}

// By name, as another library calls it: the currency and both rates reach the window, the rates
// as decimals.
TEST_F(RevaluationWindowTest, ByNameItTakesTheCurrencyAndBothRates) {
  const Ovcodes::Export* e = Ovcodes::find_export("PROCESSVALUTAHERWAARDERING");
  ASSERT_NE(e, nullptr);
  auto run = driver_->start("ProcessValutaHerwaardering", [e] {
    GLOBALREQUEST = 0;
    (*e)({"USD", "0.9", "1.0825"});
    return int{GLOBALRESPONSE};
  });
  Screen w = run.screen();
  EXPECT_EQ(w.value("?LOC:VALUTA"), "USD");
  // The rates are shown with six decimals and a comma, padded at the front, so 1.0825 is read back
  // as 1,082500.
  EXPECT_EQ(w.value("?LOC:KOERSOUD"), "  0,900000");
  EXPECT_EQ(w.value("?LOC:KOERSNIEUW"), "  1,082500");
  w.close();
  run.result();
}

// Runs `body` on a fresh thread of a child process (its own connections, not the ones this
// process made) and returns how the child ended (waitpid status).
int in_child(const std::function<void()>& body) {
  // Output still in the buffers would be copied into the child and could be printed twice.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    rt::start("Herwaardering", [body] { body(); });
    rt::join_all();
    // _exit leaves out the exit handlers and static objects the child copied from the test
    // program. An expectation that fails in the child is unknown to the parent, so it is passed on
    // as exit code 1.
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

// An ordinary exit or an end by another signal does not count, so a crash is not taken for the
// intended kill.
bool killed(int status) { return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL; }

// The store is used by children only until the last one ended: a connection this process
// made before a fork would be shared with the child.
class RevaluationKillTest : public CodeTableTest, public ::testing::WithParamInterface<bool> {
protected:
  // No ledger is built here, unlike in the tests above: that would open a connection in this
  // process.
  void SetUp() override {
    CodeTableTest::SetUp();
    if (GetParam()) use_data_server();
  }
};

TEST_P(RevaluationKillTest, AProcessKilledHalfWayBooksNothingAndOneKilledAfterwardsKeepsAll) {
  if (IsSkipped()) return;
  // Set in this process because each child starts with a copy of its memory; what
  // build_ledger_world sets in the first child is lost when that child ends.
  GLO::ADMINVALUTA = "EUR";
  GLO::BOEKINGSDATUM = rt::make_date(2026, 6, 15);
  ASSERT_EQ(in_child([] { build_ledger_world(); }), 0);
  // Killed before the third line: the ledger part's document is written, the debtors' begun.
  const int before = in_child([] {
    auto seen = std::make_shared<int>(0);
    // The hook runs before each line is written. Two lines pass, and the count reaches 3 before
    // the debtors' first line, so the process dies with one whole document written and the run
    // unfinished. The counter is shared, so copies of the hook count together.
    rt::add_change_hooks("GROOTBOEKJOURNAAL", {[seen](rt::FileManager&, rt::Change) {
                                                 // SIGKILL cannot be caught, so no rollback of the
                                                 // program's own runs; the store alone must drop the
                                                 // unfinished work.
                                                 if (++*seen > 2) kill(getpid(), SIGKILL);
                                               },
                                               nullptr});
    book_revaluation(dollars());
  });
  ASSERT_TRUE(killed(before)) << before;
  EXPECT_EQ(in_child([] {
              EXPECT_EQ(memorial_lines(), std::vector<BookedLine>{});
              EXPECT_EQ(documents_in_journal(90), 0);
            }),
            0);

  const int after = in_child([] {
    // Dying right after the return shows that the booking is stored for good by the time
    // book_revaluation returns. With any other document number the child ends normally and the
    // check on killed() fails.
    if (book_revaluation(dollars()).document == 3) kill(getpid(), SIGKILL);
  });
  ASSERT_TRUE(killed(after)) << after;
  // The last child has ended, so this process may now read the store itself.
  EXPECT_EQ(memorial_lines().size(), 6u);
  EXPECT_EQ(documents_in_journal(90), 3);
}

// The test names end in the store's name, so a failure shows at once which store it was on.
INSTANTIATE_TEST_SUITE_P(Stores, RevaluationKillTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "PostgreSQL" : "SQLite"; });

INSTANTIATE_TEST_SUITE_P(Stores, RevaluationTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "PostgreSQL" : "SQLite"; });

}  // namespace
}  // namespace ovcodes::testing
