// The open items on a small ledger: per kind and per relation, matching the control accounts'
// balance; a part-paid invoice with its reminders and payment discount, a foreign one in its own
// currency; runs on threads of their own with files of their own and the done flag; the
// relation's account; the credit check; the reference date asked.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/ledger.h"
#include "ovlogic/open_items.h"
#include "ovlogic/tests/trade_world.h"
#include "runtime/core/date.h"
#include "runtime/core/thread.h"
#include "runtime/ui/driver.h"

namespace ovlogic::testing {
namespace {

using namespace Ovlogic;

// Seeds a small 2026 ledger and checks what is still open on it at 15 June. SetUp writes groups,
// relations, bookings and reminders through the shared record buffers; the tests then have
// collect_open_items or PROCESSOPENPOSTEN fill a named OpenItemsFile and compare its rows. run()
// copies those rows into a map and balances() turns the map into one string, so a whole run can be
// compared at once. The relation's account and the credit check are tested on the same bookings,
// the date dialog on the booking date alone. Expected figures derive from the bookings in SetUp,
// so changing an amount or date there shifts several tests.
rt::DateNum day(int month, int d) { return rt::make_date(2026, month, d); }
// Invoice 504 and the third reminder are dated 1 July, so at this date neither may show up in the
// collected items. Day counts such as the 37 days overdue are measured from here too.
const rt::DateNum reference = day(6, 15);

class OpenItems : public TradeTest {
protected:
  // The base class may skip the test in its own SetUp, which does not end this one; the
  // IsSkipped() check keeps the seeding from running then.
  void SetUp() override {
    TradeTest::SetUp();
    if (IsSkipped()) return;
    // A relation without an account of its own takes its group's: 1001 ends up on 1300 and 2001 on
    // 1600. No relation seeded below belongs to group 30.
    for (const auto& [number, kind, account] :
         std::vector<std::tuple<int, const char*, int>>{{10, "D", 1300}, {20, "C", 1600}, {30, "A", 3000}}) {
      GRP.clear();
      GRP.NUMMER = number;
      GRP.SOORT = kind;
      GRP.REKENING = account;
      seed(*Access::GROEP);
    }
    // 1002 keeps its own receivable account; 1003 has a credit limit and nothing open.
    for (const auto& [number, group, account, limit] : std::vector<std::tuple<int, int, int, const char*>>{
             {1001, 10, 0, "500"}, {1002, 10, 1310, "0"}, {2001, 20, 0, "0"}, {1003, 10, 0, "100"}}) {
      // The buffer is shared by every seeded row, so it is cleared first; otherwise a field not
      // set here would carry over from the row before.
      REL.clear();
      REL.NUMMER = number;
      REL.NAAM = "Relatie " + std::to_string(number);
      REL.ZOEKNAAM = "R" + std::to_string(number);
      REL.GROEP = group;
      REL.REKENING = account;
      REL.KREDIETLIMIET = dec(limit);
      seed(*Access::RELATIE);
    }
    // Gives the foreign invoice 502 its currency row, from which the "$" expected in MUNT comes.
    VAL.clear();
    VAL.CODE = "USD";
    VAL.MUNT = "$";
    seed(*Access::VALUTA);
    // Two percent discount when paid within 8 days. Only invoice 501 is booked with this
    // condition.
    BTC.clear();
    BTC.CODE = 3;
    BTC.KORTING = dec("2");
    BTC.KORTINGTERMIJN = 8;
    seed(*Access::BETALINGSCONDITIE);

    // A due date or condition of 0 means the booking has none, so payments can leave out the last
    // fields. The amount is in the ledger's own currency, foreign in the document's.
    struct Booking {
      int document;
      rt::DateNum date;
      int account, relation, invoice;
      const char* amount;
      const char* foreign;
      const char* currency = "EUR";
      rt::DateNum due = 0;
      int condition = 0;
    };
    // Each document balances against revenue or the bank (no relation there).
    const Booking bookings[] = {
        {1, day(3, 1), 1300, 1001, 501, "121.00", "121.00", "EUR", day(3, 31), 3},  // invoice
        {2, day(4, 2), 1300, 1001, 501, "-100.00", "-100.00"},                     // part paid
        {3, day(3, 10), 1300, 1001, 502, "90.00", "100.00", "USD", day(4, 10)},    // foreign invoice
        {4, day(3, 12), 1300, 1001, 503, "50.00", "50.00"},                        // paid in full
        {5, day(3, 20), 1300, 1001, 503, "-50.00", "-50.00"},
        {6, day(5, 1), 1310, 1002, 601, "200.00", "200.00", "EUR", day(5, 31)},    // own account
        {7, day(5, 2), 1600, 2001, 701, "-300.00", "-300.00", "EUR", day(6, 1)},   // purchase invoice
        {8, day(7, 1), 1300, 1001, 504, "40.00", "40.00", "EUR", day(7, 31)},      // after the reference date
    };
    // One journal header and two ledger lines per booking, tied together by the same ID. The
    // document number is 100 plus that ID, which is why invoice 501, booked as document 1, is
    // later expected with STUKNUMMER 101.
    for (const Booking& b : bookings) {
      DBJ.clear();
      DBJ.ID = b.document;
      DBJ.BOEKJAAR = 2026;
      DBJ.DAGBOEK = 1;
      DBJ.STUKNUMMER = 100 + b.document;
      DBJ.VALUTA = b.currency;
      DBJ.DATUM = b.date;
      DBJ.PERIODE = static_cast<std::uint8_t>(rt::month_of(b.date));
      DBJ.VERVALDATUM = b.due;
      DBJ.RELATIE = b.relation;
      DBJ.BETALINGSCONDITIE = b.condition;
      seed(*Access::DAGBOEKJOURNAAL);
      for (int line = 1; line <= 2; ++line) {
        GBJ.clear();
        GBJ.ID = b.document;
        GBJ.REGEL = line;
        GBJ.BOEKJAAR = 2026;
        GBJ.DATUM = b.date;
        GBJ.PERIODE = static_cast<std::uint8_t>(rt::month_of(b.date));
        GBJ.REKENING = line == 1 ? b.account : 8000;
        GBJ.RELATIE = line == 1 ? b.relation : 0;
        GBJ.FACTUUR = line == 1 ? b.invoice : 0;
        GBJ.BEDRAG = line == 1 ? dec(b.amount) : -dec(b.amount);
        GBJ.BEDRAGVV = line == 1 ? dec(b.foreign) : -dec(b.foreign);
        seed(*Access::GROOTBOEKJOURNAAL);
      }
    }
    // Two reminders for 501; the first for 502 goes out after the reference date.
    for (const auto& [id, level, sent, due, invoice] : std::vector<std::tuple<int, int, rt::DateNum, rt::DateNum, int>>{
             {1, 1, day(4, 5), day(4, 19), 501}, {2, 2, day(4, 25), day(5, 9), 501}, {3, 1, day(7, 1), day(7, 15), 502}}) {
      // A reminder is stored in two tables: the header holds relation, level and dates, and the
      // row seeded after it names the invoice. They belong together through the shared ID.
      AAN.clear();
      AAN.ID = id;
      AAN.RELATIE = 1001;
      AAN.NUMMER = level;
      AAN.DATUM = sent;
      AAN.VERVALDATUM = due;
      seed(*Access::AANMANING);
      AAF.clear();
      AAF.ID = id;
      AAF.FACTUUR = invoice;
      seed(*Access::AANMANINGFACTUUR);
    }
  }

  // The booking date is a global that outlives the fixture, and some tests set it; without the
  // reset it would leak into the next test.
  void TearDown() override {
    GLO::BOEKINGSDATUM = 0;
    TradeTest::TearDown();
  }

  // The rows of a run, by (relation, invoice).
  std::map<std::pair<int, int>, std::unique_ptr<rt::Record>> run(std::string_view kind, const std::string& name) {
    // Each row is cloned because the callback only gets a reference to it, while the map must
    // still hold the rows after the file is removed. A second row for the same relation and
    // invoice would replace the first in the map.
    std::map<std::pair<int, int>, std::unique_ptr<rt::Record>> out;
    OpenItemsFile file(name);
    EXPECT_TRUE(collect_open_items(kind, reference, file)) << kind;
    file.each([&](const OPENPOSTEN& o) {
      out[{static_cast<int>(o.RELATIE.value()), static_cast<int>(o.FACTUUR.value())}] = o.clone();
    });
    file.remove();
    return out;
  }
};

// The map orders by relation and then invoice, so the text does not depend on the order of rows in
// the file. The cast relies on the map holding nothing but OPENPOSTEN records, as run() fills it.
std::string balances(const std::map<std::pair<int, int>, std::unique_ptr<rt::Record>>& items) {
  std::string out;
  for (const auto& [key, record] : items) {
    const auto& o = static_cast<const OPENPOSTEN&>(*record);
    out += (out.empty() ? "" : " ") + std::to_string(key.first) + "/" + std::to_string(key.second) + " " +
           o.VALUTA.str() + " " + o.SALDO.value().to_string() + " (" + o.SALDOVV.value().to_string() + ")";
  }
  return out;
}

// Invoice 501 leaves 121.00 - 100.00 = 21.00, while 503 nets to zero and so gives no row. "D"
// takes debtors, "C" creditors, "B" both, and a number that one relation. "A" equals "D" here
// because no seeded debtor refuses reminders.
TEST_P(OpenItems, EachKindGathersItsItemsAndTheyMakeUpTheControlAccountsBalance) {
  if (IsSkipped()) return;
  const std::string debtors = "1001/501 EUR 21.00 (21.00) 1001/502 USD 90.00 (100.00) 1002/601 EUR 200.00 (200.00)";
  struct Case {
    const char* kind;
    std::string items;
  };
  const Case cases[] = {
      {"D", debtors},
      {"A", debtors},
      {"C", "2001/701 EUR -300.00 (-300.00)"},
      {"B", "1001/501 EUR 21.00 (21.00) 1001/502 USD 90.00 (100.00) 1002/601 EUR 200.00 (200.00) "
            "2001/701 EUR -300.00 (-300.00)"},
      {"1001", "1001/501 EUR 21.00 (21.00) 1001/502 USD 90.00 (100.00)"},
      {"1002", "1002/601 EUR 200.00 (200.00)"},
      {"1003", ""},
  };
  // Each kind gets its own file name, so a row left by one run cannot turn up in the next.
  for (const Case& c : cases) EXPECT_EQ(balances(run(c.kind, "\\001\\OPP" + std::string(c.kind))), c.items) << c.kind;
  OpenItemsFile unknown("\\001\\OPPX");
  // A kind that is neither a known letter nor a relation number is refused through the return
  // value.
  EXPECT_FALSE(collect_open_items("X", reference, unknown));
  unknown.remove();

  // Debtors and creditors together match their control accounts to the end of June.
  rt::Decimal items(0);
  // The items give 21.00 + 90.00 + 200.00 - 300.00 = 11.00. The accounts give 111.00 on 1300,
  // 200.00 on 1310 and -300.00 on 1600, also 11.00. Invoice 504 falls in period 7 and stays out of
  // both sums.
  for (const auto& [key, record] : run("B", "\\001\\OPPSUM")) items += static_cast<const OPENPOSTEN&>(*record).SALDO.value();
  rt::Decimal accounts(0);
  for (const int account : {1300, 1310, 1600}) accounts += *ledger_balance(2026, account, 0, 6);
  EXPECT_EQ(items.to_string(), accounts.to_string());
}

// A worker told to stop leaves off: nothing written, and it says it did not finish.
TEST_P(OpenItems, AStoppedRunWritesNothingAndSaysSo) {
  if (IsSkipped()) return;
  for (const char* kind : {"A", "D", "1001"}) {
    std::stop_source stop;
    // The stop is requested before the run begins, so the outcome does not depend on timing.
    stop.request_stop();
    OpenItemsFile file("\\001\\OPPSTOP");
    EXPECT_FALSE(collect_open_items(kind, reference, file, stop.get_token())) << kind;
    int rows = 0;
    // Reading must still succeed after a stopped run: the file is there and readable, just without
    // rows.
    EXPECT_TRUE(file.each([&rows](const OPENPOSTEN&) { ++rows; }));
    EXPECT_EQ(rows, 0) << kind;
    file.remove();
  }
  // A token nobody stops changes nothing.
  std::stop_source running;
  OpenItemsFile file("\\001\\OPPRUN");
  EXPECT_TRUE(collect_open_items("D", reference, file, running.get_token()));
  int rows = 0;
  file.each([&rows](const OPENPOSTEN&) { ++rows; });
  EXPECT_EQ(rows, 3);
  file.remove();
}

// A debtor that takes no reminders is left out of the reminder run's items only.
TEST_P(OpenItems, TheReminderRunLeavesOutADebtorThatTakesNoReminders) {
  if (IsSkipped()) return;
  rt::FileManager& relations = *Access::RELATIE;
  ASSERT_EQ(relations.open(), rt::Severity::Benign);
  // The row is fetched, deleted and seeded again from the same REL buffer with only the reminder
  // flag changed. Clearing the buffer in between would lose the relation's other fields.
  REL.clear();
  REL.NUMMER = 1002;
  ASSERT_EQ(relations.try_fetch(REL.NummerKey), rt::data::Status::Ok);
  ASSERT_EQ(relations.try_delete_record(), rt::data::Status::Ok);
  relations.close();
  REL.GEENAANMANING = 1;
  seed(relations);
  EXPECT_EQ(balances(run("A", "\\001\\OPPNA")), "1001/501 EUR 21.00 (21.00) 1001/502 USD 90.00 (100.00)");
  EXPECT_EQ(balances(run("D", "\\001\\OPPND")),
            "1001/501 EUR 21.00 (21.00) 1001/502 USD 90.00 (100.00) 1002/601 EUR 200.00 (200.00)");
}

TEST_P(OpenItems, APartPaidInvoiceCarriesItsRemindersAndDiscountAForeignOneItsCurrency) {
  if (IsSkipped()) return;
  const auto reminders = run("A", "\\001\\OPPA");
  // The reference points into the map returned by run(), so that map has to stay alive as long as
  // the row is used. If the item is missing, at() throws and the test fails there.
  const auto& paid = static_cast<const OPENPOSTEN&>(*reminders.at({1001, 501}));
  EXPECT_EQ(paid.NAAM.str(), "Relatie 1001");
  EXPECT_EQ(paid.ZOEKNAAM.str(), "R1001");
  EXPECT_EQ(paid.STUKNUMMER.value(), 101);
  EXPECT_EQ(paid.DATUM.value(), day(3, 1));
  EXPECT_EQ(paid.DEBET.value().to_string(), "121.00");
  // Credit keeps its negative sign, so the balance is the plain sum of debit and credit: 121.00 +
  // -100.00 = 21.00.
  EXPECT_EQ(paid.CREDIT.value().to_string(), "-100.00");
  EXPECT_EQ(paid.SALDO.value().to_string(), "21.00");
  // The reminder dates are indexed from 1, by reminder level, and a level not yet sent reads as 0.
  const std::vector<std::int64_t> sent = {paid.DATUMAANMANING[1], paid.DATUMAANMANING[2], paid.DATUMAANMANING[3],
                                          paid.DATUMAANMANING[4]};
  EXPECT_EQ(sent, (std::vector<std::int64_t>{day(4, 5), day(4, 25), 0, 0}));
  EXPECT_EQ(paid.VERVALDATUM.value(), day(5, 9));  // the last reminder's
  // From 9 May to 15 June is 22 + 15 = 37 days, counted from the last reminder's due date instead
  // of the invoice's 31 March.
  EXPECT_EQ(paid.DAGENVERVALLEN.value(), 37);
  EXPECT_EQ(paid.DAGENOUD.value(), reference - day(3, 1));
  EXPECT_EQ(paid.BETALINGSCONDITIE.value(), 3);
  EXPECT_EQ(paid.BETALINGSKORTINGPERCENTAGE.value().to_string(), "2.00");
  // The invoice date of 1 March plus the condition's 8 days.
  EXPECT_EQ(static_cast<std::int32_t>(paid.BETALINGSKORTINGVERVALDATUM), day(3, 9));
  // The discount is taken over what is still open: 2% of 21.00 is 0.42, where the full invoice of
  // 121.00 would give 2.42.
  EXPECT_EQ(paid.BETALINGSKORTINGSALDO.value().to_string(), "0.42");

  const auto& foreign = static_cast<const OPENPOSTEN&>(*reminders.at({1001, 502}));
  EXPECT_EQ(foreign.VALUTA.str(), "USD");
  EXPECT_EQ(foreign.MUNT.str(), "$");
  EXPECT_EQ(foreign.DEBETVV.value().to_string(), "100.00");
  EXPECT_EQ(foreign.SALDOVV.value().to_string(), "100.00");
  EXPECT_EQ(foreign.SALDO.value().to_string(), "90.00");
  EXPECT_EQ(foreign.DATUMAANMANING[1], 0);  // its reminder went out after the reference date
  EXPECT_EQ(foreign.VERVALDATUM.value(), day(4, 10));
  EXPECT_EQ(foreign.BETALINGSKORTINGPERCENTAGE.value().to_string(), "0.00");

  // Outside the reminder run the invoice keeps its own due date and no reminder dates.
  const auto plain = run("D", "\\001\\OPPD");
  const auto& own = static_cast<const OPENPOSTEN&>(*plain.at({1001, 501}));
  EXPECT_EQ(own.VERVALDATUM.value(), day(3, 31));
  EXPECT_EQ(own.DATUMAANMANING[2], 0);
}

TEST_P(OpenItems, RunsOnThreadsOfTheirOwnIntoFilesOfTheirOwnAndSaysWhenDone) {
  if (IsSkipped()) return;
  // On the caller's thread the flag is set as well.
  const int own = rt::thread_number();
  ASSERT_GE(own, 1);
  // Cleared beforehand, so that the 1 found afterwards can only come from this call.
  GLO::WACHTTHREAD[own] = 0;
  // The reference date travels as the text of its day number, since the procedure takes its
  // arguments as strings.
  PROCESSOPENPOSTEN("C", std::to_string(reference), "\\001\\OPPSYNC");
  EXPECT_EQ(GLO::WACHTTHREAD[own], 1);
  {
    OpenItemsFile file("\\001\\OPPSYNC");
    int rows = 0;
    file.each([&](const OPENPOSTEN&) { ++rows; });
    EXPECT_EQ(rows, 1);
    file.remove();
  }

  // Two runs at once, each named by its own argument.
  const std::vector<std::pair<std::string, std::string>> runs = {{"D", "\\001\\OPPT1"}, {"1002", "\\001\\OPPT2"}};
  std::vector<int> threads;
  // The number returned by rt::start is the index of that thread's done flag. The numbers are kept
  // in the order of runs.
  for (const auto& [kind, name] : runs)
    threads.push_back(rt::start("OpenPosten", [](std::string& k, std::string& d, std::string& f) { PROCESSOPENPOSTEN(k, d, f); },
                                kind, std::to_string(reference), name));
  // One deadline covers all threads together, so a flag that is never set fails the check below
  // instead of keeping this loop waiting forever.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (const int thread : threads)
    while (GLO::WACHTTHREAD[thread] == 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  // Joined before the files are read, so no worker is still running when its rows are checked.
  rt::join_all();
  for (const int thread : threads) EXPECT_EQ(GLO::WACHTTHREAD[thread], 1);
  std::vector<std::string> got;
  for (const auto& [kind, name] : runs) {
    OpenItemsFile file(name);
    std::string items;
    file.each([&](const OPENPOSTEN& o) { items += std::to_string(o.RELATIE.value()) + "/" + std::to_string(o.FACTUUR.value()) + " "; });
    got.push_back(items);
    file.remove();
  }
  // The results are read in the order of runs, whichever thread finished first. Rows of one run in
  // the other's file would show up here.
  EXPECT_EQ(got, (std::vector<std::string>{"1001/501 1001/502 1002/601 ", "1002/601 "}));
  // The flags are global and thread numbers may come round again, so they are put back to 0.
  for (const int thread : threads) GLO::WACHTTHREAD[thread] = 0;
  GLO::WACHTTHREAD[own] = 0;
}

TEST_P(OpenItems, FindsTheRelationsAccountAndWarnsAboveTheCreditLimit) {
  if (IsSkipped()) return;
  // 1002 has its own account 1310, which goes before its group's 1300; an unknown relation gives
  // 0.
  for (const auto& [relation, account] : std::vector<std::pair<int, int>>{{1001, 1300}, {1002, 1310}, {2001, 1600}, {4711, 0}})
    EXPECT_EQ(GETRELATIEREKENING(relation), account) << relation;

  // 1001 owes 21.00 + 90.00 and, from July, 40.00 more: 151.00 against a limit of 500.00.
  GLO::BOEKINGSDATUM = day(7, 10);
  struct Case {
    int relation;
    const char* amount;
    std::uint8_t exceeded;
  };
  // Only going above the limit counts: 151.00 + 349.00 is exactly 500.00 and passes, one cent more
  // does not. A limit of 0, as for 1002, means no limit, and an unknown relation is not held back
  // either.
  for (const Case& c : {Case{1001, "300", 0}, Case{1001, "349", 0}, Case{1001, "349.01", 1}, Case{1002, "1000000", 0},
                        Case{1003, "100", 0}, Case{1003, "100.01", 1}, Case{4711, "1000000", 0}})
    EXPECT_EQ(CHECKKREDIETRUIMTE(c.relation, *rt::Decimal::parse(c.amount)), c.exceeded) << c.relation << " " << c.amount;
  // This is the complete list of messages, so it also shows that the calls that passed displayed
  // nothing. Amounts appear here with a decimal comma.
  EXPECT_EQ(shown(), (std::vector<std::string>{
                         "Kredietlimiet: De kredietlimiet van deze relatie wordt overschreden.|Kredietlimiet: "
                         "500,00|Openstaand met dit bedrag: 500,01",
                         "Kredietlimiet: De kredietlimiet van deze relatie wordt overschreden.|Kredietlimiet: "
                         "100,00|Openstaand met dit bedrag: 100,01"}));
  // Before July the later invoice is not yet owed.
  const std::optional<CreditExcess> over = credit_excess(1001, dec("390"), reference);
  ASSERT_TRUE(over.has_value());
  EXPECT_EQ(over->exposure.to_string(), "501.00");
  EXPECT_FALSE(credit_excess(1001, dec("389"), reference).has_value());
}

TEST_P(OpenItems, AsksTheReferenceDateProposingTheBookingDate) {
  if (IsSkipped() || GetParam()) return;  // a window: the store does not matter
  GLO::BOEKINGSDATUM = day(6, 30);
  rt::ui::testing::Driver driver;
  {
    auto run = driver.start("GETPEILDATUM", [] { return GETPEILDATUM(); });
    rt::ui::testing::Screen w = run.screen();
    EXPECT_EQ(w.caption(), "Peildatum");
    EXPECT_EQ(w.value("?LOC:PEILDATUM"), "30-06-2026");
    w.type("?LOC:PEILDATUM", "15-06-2026");
    w.press("?OK");
    EXPECT_EQ(run.result(), reference);
  }
  {
    auto run = driver.start("GETPEILDATUM", [] { return GETPEILDATUM(); });
    // Cancelling returns 0 and not the proposed booking date, so a caller can tell it from a
    // chosen date.
    run.screen().press("?Annuleren");
    EXPECT_EQ(run.result(), 0);
  }
}

// The parameter selects the store: false runs on sqlite, true on postgres, and the lambda puts
// that name in the test's name.
INSTANTIATE_TEST_SUITE_P(Drivers, OpenItems, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovlogic::testing
