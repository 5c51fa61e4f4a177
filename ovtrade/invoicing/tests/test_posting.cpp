// Posting a sales invoice on a small administration, on both stores: the cases a posting tells
// apart as one table, each checking what is stored and the one message; a failed write at any
// point leaves every table as it was; a seeded run of random invoices keeps the ledger's
// invariants; two connections never post one invoice or one number twice.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <map>
#include <random>
#include <thread>

#include "ovbase/procedures.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovlogic/money.h"
#include "ovlogic/open_items.h"
#include "ovlogic/reservations.h"
#include "ovtrade/invoicing/tests/posting_world.h"
#include "tests/seed.h"

namespace ovtrade::invoicing::testing {
namespace {

class Posting : public PostingTest {};

// What a posting of invoice `id` on another workstation comes to while this one runs; its own
// connection and buffers.
PostingOutcome posted_elsewhere(std::int32_t id, std::int32_t number) {
  PostingOutcome out;
  // The managers are set up and taken down inside the thread, since connection and buffers belong
  // to it; the caller's VKF is left as it is. The join makes this an ordinary call: the outcome is
  // complete on return, and the captured references outlive the thread.
  std::thread([&] {
    ovbase::init_thread_managers(ovtest::program_errors());
    VKF.clear();
    VKF.ID = id;
    out = post_sales_invoice(number, day(2026, 3, 10));
    ovbase::kill_thread_managers();
  }).join();
  return out;
}

// Whether another workstation can reserve invoice `id` now (and gives it back at once).
bool free_elsewhere(std::int32_t id) {
  bool reserved = false;
  std::thread([&] {
    ovbase::init_thread_managers(ovtest::program_errors());
    // The try has to come from another thread, because the question is whether a different
    // connection gets the reservation. A success is released again, so asking leaves the register
    // without a row of its own.
    reserved = ovlogic::reserve_quietly("VKF", id);
    if (reserved) Ovlogic::UPDATEIPHOLD("VKF", id, 3);
    ovbase::kill_thread_managers();
  }).join();
  return reserved;
}

// The ledger of the worked example, as line, account and base/foreign amount. Goods of 100.00 and
// 50.00 less 10 % give 90.00 and 45.00; 5.00 shipping joins the first. VAT is 19.95 over 95.00 and
// 4.05 over 45.00, so the debtor owes 140.00 + 24.00 = 164.00. The discounts stand on their own
// accounts, 10.00 and 5.00, and the base column adds up to zero. The foreign column stays 0.00 for
// an invoice in euros.
constexpr const char* example_ledger =
    "GBJ 0 1300 164.00/0.00\n"
    "GBJ 1 1500 -19.95/0.00\n"
    "GBJ 2 1510 -4.05/0.00\n"
    "GBJ 3 8000 -100.00/0.00\n"
    "GBJ 4 8010 -50.00/0.00\n"
    "GBJ 5 8050 -5.00/0.00\n"
    "GBJ 6 8091 5.00/0.00\n"
    "GBJ 7 8092 10.00/0.00\n";

// What a refused posting has to leave: no number, status 0, totals untouched, and no VAT, journal
// or ledger rows after the invoice's own.
const std::string unposted = "VKF 0 s0 0.00/0.00/0.00 bk0 koers0\n";

// One row of the table. An empty error means the posting must succeed, so a case states its
// outcome by error and stored together.
struct Case {
  const char* name;
  OpenInvoice invoice;
  // Runs after the invoice is stored and before it is posted; left empty when the case needs
  // nothing more.
  std::function<void()> before = {};  // what the administration holds besides
  rt::DateNum date = day(2026, 3, 10);
  const char* error = "";
  std::string stored;  // invoice_text after the posting
};

// The cases share one procedure and differ only in data. Refusals are compared on the full stored
// text too, so a posting that gives the right message but leaves a row behind still fails.
TEST_P(Posting, EachCaseStoresWhatThePostingPromisesAndSaysOneThing) {
  if (IsSkipped()) return;
  const Case cases[] = {
      {.name = "the worked example",
       .invoice = worked_example(),
       .stored = std::string("VKF 500 s9 150.00/140.00/164.00 bk2 koers1\n"
                             "VKB 1:45.00/4.05 @1510 g0\n"
                             "VKB 2:95.00/19.95 @1500 g0\n"
                             "DBJ 2026/60/500 p3 EUR\n") +
                 example_ledger},
      {.name = "a foreign currency: each line rounded, the debtor balancing both columns",
       .invoice = [] {
         // At 1.234567 each amount is rounded by itself: 19.95 becomes 24.63, 4.05 becomes 5.00,
         // 100.00 becomes 123.46. The debtor line takes what balances the others: 24.63 + 5.00 +
         // 123.46 + 61.73 + 6.17 - 6.17 - 12.35 = 202.47. The second column keeps the dollars and
         // balances at 164.00.
         OpenInvoice i = worked_example();
         i.currency = "USD";
         return i;
       }(),
       .stored = "VKF 500 s9 150.00/140.00/164.00 bk2 koers1.234567\n"
                 "VKB 1:45.00/4.05 @1510 g0\n"
                 "VKB 2:95.00/19.95 @1500 g0\n"
                 "DBJ 2026/60/500 p3 USD\n"
                 "GBJ 0 1300 202.47/164.00\n"
                 "GBJ 1 1500 -24.63/-19.95\n"
                 "GBJ 2 1510 -5.00/-4.05\n"
                 "GBJ 3 8000 -123.46/-100.00\n"
                 "GBJ 4 8010 -61.73/-50.00\n"
                 "GBJ 5 8050 -6.17/-5.00\n"
                 "GBJ 6 8091 6.17/5.00\n"
                 "GBJ 7 8092 12.35/10.00\n"},
      {.name = "a credit without right 219",
       .invoice = {.lines = {{.amount = "-100.00"}}},
       .before = [] { GLO::USERBEVOEGDHEID[219] = 1; },
       .error = "U bent niet bevoegd om te crediteren.",
       .stored = unposted},
      {.name = "a credit with right 219: signs reversed, no payment discount",
       .invoice = {.lines = {{.amount = "-100.00"}}},
       .stored = "VKF 500 s9 -100.00/-100.00/-121.00 bk0 koers1\n"
                 "VKB 2:-100.00/-21.00 @1500 g0\n"
                 "DBJ 2026/60/500 p3 EUR\n"
                 "GBJ 0 1300 -121.00/0.00\n"
                 "GBJ 1 1500 21.00/0.00\n"
                 "GBJ 2 8000 100.00/0.00\n"},
      {.name = "a currency that is not in the table",
       .invoice = {.currency = "XYZ"},
       .error = "U heeft een ongeldige valutasoort opgegeven.",
       .stored = unposted},
      {.name = "a payment condition that is not in the table",
       .invoice = {.condition = 9},
       .error = "U heeft een ongeldige betalingsconditie opgegeven.",
       .stored = unposted},
      {.name = "no lines",
       .invoice = {.lines = {}},
       .error = "Er bevinden zich geen regels op de factuur.",
       .stored = unposted},
      {.name = "all lines zero: a debtor line of 0.00 alone",
       .invoice = {.lines = {{.amount = "0.00", .number = "1"}, {.amount = "0.00", .code = 9, .number = "2"}}},
       .stored = "VKF 500 s9 0.00/0.00/0.00 bk0 koers1\n"
                 "DBJ 2026/60/500 p3 EUR\n"
                 "GBJ 0 1300 0.00/0.00\n"},
      {.name = "a hidden line counts nowhere",
       .invoice = {.lines = {{.amount = "100.00"}, {.amount = "50.00", .code = 1, .number = "2", .hidden = true}}},
       .stored = "VKF 500 s9 100.00/100.00/121.00 bk2 koers1\n"
                 "VKB 2:100.00/21.00 @1500 g0\n"
                 "DBJ 2026/60/500 p3 EUR\n"
                 "GBJ 0 1300 121.00/0.00\n"
                 "GBJ 1 1500 -21.00/0.00\n"
                 "GBJ 2 8000 -100.00/0.00\n"},
      {.name = "a G-account share is kept on the VAT line",
       .invoice = {.lines = {{.amount = "33.33", .code = 3}}},
       .stored = "VKF 500 s9 33.33/33.33/40.33 bk2 koers1\n"
                 "VKB 3:33.33/7.00 @1500 g30\n"
                 "DBJ 2026/60/500 p3 EUR\n"
                 "GBJ 0 1300 40.33/0.00\n"
                 "GBJ 1 1500 -7.00/0.00\n"
                 "GBJ 2 8000 -33.33/0.00\n"},
      {.name = "material of a closed slip on its whole account",
       .invoice = {.lines = {{.amount = "100.00", .slip = 40, .article = "VOER", .warehouse_price = "12.50"}}},
       .before =
           [] {
             // The slip carries its closing account as text in PAKKETNUMMER. The warehouse price
             // of 12.50 is booked to 7000 and taken off 3100001; the pair cancels out, so the
             // debtor still owes 100.00 plus 21.00 VAT.
             VKP.clear();
             VKP.NUMMER = 40;
             VKP.PAKKETNUMMER = "SluitRek." + std::to_string(closing_account);
             ovlogic::testing::TradeTest::seed(*Access::VERKOOPPAKBON);
           },
       .stored = "VKF 500 s9 100.00/100.00/121.00 bk2 koers1\n"
                 "VKB 2:100.00/21.00 @1500 g0\n"
                 "DBJ 2026/60/500 p3 EUR\n"
                 "GBJ 0 1300 121.00/0.00\n"
                 "GBJ 1 1500 -21.00/0.00\n"
                 "GBJ 2 7000 12.50/0.00\n"
                 "GBJ 3 8000 -100.00/0.00\n"
                 "GBJ 4 3100001 -12.50/0.00\n"},
      {.name = "a number another invoice has",
       .invoice = worked_example(),
       .before = [] { open_invoice({.id = 2, .status = 9, .number = 500, .lines = {}}); },
       .error = "Het factuurnummer 500 is al gebruikt.",
       .stored = unposted},
      {.name = "an expired account fails at the ledger step",
       .invoice = {.lines = {{.amount = "10.00", .account = expired_account}}},
       .error = "Er kan niet worden geboekt op de vervallen grootboekrekening 8999",
       .stored = unposted},
      {.name = "an unknown account on a line",
       .invoice = {.lines = {{.amount = "10.00", .account = 4711, .number = "2.5"}}},
       .error = "U heeft een ongeldige grootboekrekening opgegeven op regel 2.5.",
       .stored = unposted},
      {.name = "an empty journal setting names journal 0",
       .invoice = worked_example(),
       .before = [] { Ovlogic::PUTBASISVAR(1, "DagboekVerkopen", "(0)"); },
       .error = "U heeft een ongeldig dagboek (0) opgegeven.",
       .stored = unposted},
      {.name = "shipping costs without their method",
       .invoice = {.shipping = "5.00", .method = 7},
       .error = "U heeft een ongeldige verzendwijze (7) opgegeven.",
       .stored = unposted},
      {.name = "a journal document that has the number already",
       .invoice = worked_example(),
       .before =
           [] {
             // The same year, journal and number as the posting would use, under another ID. The
             // row is part of the expected text, which shows it is neither changed nor joined by a
             // second one.
             DBJ.clear();
             DBJ.ID = 90;
             DBJ.BOEKJAAR = 2026;
             DBJ.DAGBOEK = sales_journal;
             DBJ.STUKNUMMER = 500;
             ovlogic::testing::TradeTest::seed(*Access::DAGBOEKJOURNAAL);
           },
       .error = "Het boekstuknummer komt al voor.",
       .stored = unposted + "DBJ 2026/60/500 p0 \n"},
      {.name = "a closed period",
       .invoice = worked_example(),
       .before =
           [] {
             // The year's row exists already, so it is fetched, deleted and stored again with the
             // period closed. The guard keeps the table open for the steps between.
             const rt::OpenGuard use(*Access::BASISJAAR);
             BAJ.clear();
             BAJ.NUMMER = 1;
             BAJ.JAAR = 2026;
             ASSERT_EQ(Access::BASISJAAR->try_fetch(BAJ.BoekjaarKey), Status::Ok);
             ASSERT_EQ(Access::BASISJAAR->try_delete_record(), Status::Ok);
             // March is period 3 in the journal text but has index 4 here. The default date of a
             // case, 10 March 2026, falls in it.
             BAJ.PERIODEGESLOTEN[4] = 1;  // March
             ovlogic::testing::TradeTest::seed(*Access::BASISJAAR);
           },
       .error = "De opgegeven datum valt binnen een afgesloten periode.",
       .stored = unposted},
      {.name = "a year the administration does not keep",
       .invoice = worked_example(),
       .date = day(2027, 1, 5),
       .error = "Het boekjaar 2027 bestaat niet in deze administratie.",
       .stored = unposted},
      {.name = "a final invoice",
       .invoice = {.status = 9, .number = 77},
       .error = "Deze factuur is al verwerkt (factuurnummer 77).",
       .stored = "VKF 77 s9 0.00/0.00/0.00 bk0 koers0\n"},
      {.name = "a periodic template",
       .invoice = {.status = 5},
       .error = "Een periodieke factuur wordt niet zelf verwerkt.",
       .stored = "VKF 0 s5 0.00/0.00/0.00 bk0 koers0\n"},
  };
  // The steps keep one order for every case: a clean administration, the invoice, the extra data,
  // the posting, then the checks.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The reset covers more than the tables: the case after the refused credit relies on having
    // right 219 again.
    start_again();
    open_invoice(c.invoice);
    if (c.before) c.before();
    const PostingOutcome out = post(c.invoice.id, 500, c.date);
    EXPECT_EQ(out.error, c.error);
    // Ties the two fields of the outcome together: posted without an error, or not posted with
    // one.
    EXPECT_EQ(out.posted, std::string(c.error).empty());
    EXPECT_TRUE(out.notices.empty());
    EXPECT_EQ(invoice_text(c.invoice.id), c.stored);
    // Holds for refused and for successful postings alike: both end without a row in the register.
    EXPECT_EQ(count(*Access::IPHOLD), 0) << "no reservation is left";
  }
}

// The total is worked out before the posting, by the same functions a form can call, and compared
// afterwards. The hidden line would have added 45.00 and 4.05 VAT, giving 164.00 instead of
// 114.95.
TEST_P(Posting, AHiddenLineIsZeroedOnDiskAndTheFormsFiguresAreWhatIsPosted) {
  if (IsSkipped()) return;
  open_invoice({.discount = 10,
                .shipping = "5.00",
                .lines = {{.amount = "100.00"}, {.amount = "50.00", .code = 1, .number = "2", .hidden = true}}});
  VKF.clear();
  VKF.ID = 1;
  // invoice_vat_document takes no argument, so the invoice has to be in the VKF buffer before it
  // is called.
  ASSERT_EQ(Access::VERKOOPFACTUUR->try_fetch(VKF.IDkey), Status::Ok);
  const auto document = ovlogic::invoice_vat_document();
  ASSERT_TRUE(document) << document.message;
  const auto before = ovlogic::document_vat(*document);
  ASSERT_TRUE(before) << before.message;
  ASSERT_EQ(post(1, 500).error, "");
  EXPECT_EQ(VKF.TOTAALINCLUSIEF.value(), before->total_incl);
  EXPECT_EQ(VKF.TOTAALINCLUSIEF.value().to_string(), "114.95");  // 90.00 + 5.00, 21 %
  REG.clear();
  REG.VERKOOPFACTUUR = 1;
  REG.VERKOOPPAKBON = 0;
  REG.VERKOOPPAKBONREGEL = dec("2");
  ASSERT_EQ(Access::REGEL->try_fetch(REG.FactuurKey), Status::Ok);
  EXPECT_TRUE(REG.BEDRAG.value().is_zero());
  EXPECT_TRUE(REG.PRIJS.value().is_zero());
  EXPECT_EQ(REG.BTWCODE.value(), 0);
  EXPECT_EQ(REG.REKENING.value(), 0);
}

// The setting "F" makes the warranty count from the invoice date. The end date is looked up in the
// serial number's stored row after the posting.
TEST_P(Posting, WarrantiesRunFromTheInvoiceDateWithTheMonthCarried) {
  if (IsSkipped()) return;
  Ovlogic::PUTBASISVAR(1, "Garantiedatum", "F");
  struct Warranty {
    rt::DateNum date;
    int months;
    rt::DateNum ends;
  };
  // Month 11 plus 3 is 14, carried to February 2027. 31 January plus one month would be 31
  // February; with 28 days in that month of 2026 the three days over run on to 3 March.
  const Warranty cases[] = {{day(2026, 11, 15), 3, day(2027, 2, 15)}, {day(2026, 1, 31), 1, day(2026, 3, 3)}};
  std::int32_t id = 0;
  for (const Warranty& w : cases) {
    ++id;
    // Line and serial number meet by order number and order line: order 31 for the first case, 32
    // for the second. The loop does not start again between them, so invoice, order and posting
    // numbers all differ.
    open_invoice({.id = id, .lines = {{.amount = "10.00", .order = 30 + id, .order_line = "1"}}});
    SER.clear();
    SER.NUMMER = "SN-" + std::to_string(id);
    SER.VERKOOPORDER = 30 + id;
    SER.VERKOOPREGEL = dec("1");
    SER.VERKOOPGARANTIE = static_cast<std::uint8_t>(w.months);
    seed(*Access::SERIENUMMER);
    ASSERT_EQ(post(id, 600 + id, w.date).error, "");
    SER.clear();
    SER.VERKOOPORDER = 30 + id;
    SER.VERKOOPREGEL = dec("1");
    // Finds the serial number by the order and line alone, the way they tie it to the invoice
    // line; its NUMMER is left blank for the scan.
    Access::SERIENUMMER->set_from(SER.VerkoopKey);
    ASSERT_EQ(Access::SERIENUMMER->try_next(), Status::Ok);
    EXPECT_EQ(static_cast<rt::DateNum>(SER.VERKOOPGARANTIEDATUM), w.ends) << w.date;
  }
}

// PROCESSVERKOOPFACTUUR works on the invoice in the VKF buffer, so each call is preceded by a
// fetch. It returns 1 for a refusal, after showing the message itself, and 0 for a posted invoice.
TEST_P(Posting, TheExportedEntryShowsTheFailureInOneBoxAndAFavouriteItCouldNotStore) {
  if (IsSkipped()) return;
  open_invoice({.lines = {}});
  VKF.clear();
  VKF.ID = 1;
  ASSERT_EQ(Access::VERKOOPFACTUUR->try_fetch(VKF.IDkey), Status::Ok);
  EXPECT_EQ(Ovtrade::PROCESSVERKOOPFACTUUR(500, day(2026, 3, 10)), 1);
  EXPECT_EQ(shown(), std::vector<std::string>{"Fout tijdens verwerking: Er bevinden zich geen regels op de factuur."});
  EXPECT_EQ(VKF.NUMMER.value(), 500) << "the buffer keeps the number it was given";

  // A favourite is kept as the posting goes; the posting itself stands.
  GLO::AUTOFAVORIET = 1;
  // The line now has an article, which gives the posting something to keep as a favourite of this
  // debtor.
  open_invoice({.id = 2, .lines = {{.article = "VOER"}}});
  VKF.clear();
  VKF.ID = 2;
  ASSERT_EQ(Access::VERKOOPFACTUUR->try_fetch(VKF.IDkey), Status::Ok);
  EXPECT_EQ(Ovtrade::PROCESSVERKOOPFACTUUR(501, day(2026, 3, 10)), 0);
  FAV.clear();
  FAV.RELATIE = debtor;
  FAV.ARTIKEL = "VOER";
  // The favourite is looked up by debtor and article together, the pair the posting had on the
  // invoice and its line.
  ASSERT_EQ(Access::FAVORIET->try_fetch(FAV.RelatieKey), Status::Ok);
  EXPECT_EQ(FAV.STATUS.value(), 1);
}

// ---- all or nothing -----------------------------------------------------------------------

TEST_P(Posting, AFailedWriteAnywhereLeavesEveryTableAsItWasAndTheInvoiceOpen) {
  // One posting is run without a failure to count its writes and keep the result. Then the same
  // posting is repeated once per write, with that write refused, and each refusal must leave the
  // starting state and allow a second attempt.
  if (IsSkipped()) return;
  // An invoice that writes every table a posting writes: a hidden line, a favourite, a warranty,
  // the invoice, two VAT lines, the journal document and its lines, a nutrient message (the
  // customer takes part in the nutrient registration).
  const auto world = [this] {
    // Settings are made inside the lambda as well, since it runs again after each start_again and
    // has to rebuild the same state from nothing.
    Ovlogic::PUTBASISVAR(1, "Garantiedatum", "F");
    GLO::AUTOFAVORIET = 1;
    OpenInvoice i = worked_example();
    i.lines[0].article = "VOER";
    i.lines[0].order = 31;
    i.lines[0].order_line = "1";
    i.lines.push_back({.amount = "7.00", .number = "3", .hidden = true});
    open_invoice(i);
    REG.clear();
    REG.VERKOOPFACTUUR = 1;
    REG.VERKOOPPAKBON = 0;
    REG.VERKOOPPAKBONREGEL = dec("2");
    ASSERT_EQ(Access::REGEL->try_fetch(REG.FactuurKey), Status::Ok);
    REG.AANTALKG = dec("25");
    ASSERT_EQ(Access::REGEL->try_update(), Status::Ok);
    SER.clear();
    SER.NUMMER = "SN-1";
    SER.VERKOOPORDER = 31;
    SER.VERKOOPREGEL = dec("1");
    SER.VERKOOPGARANTIE = 12;
    seed(*Access::SERIENUMMER);
  };
  world();
  // Taken once and used for every round; it holds all tables and not just those of the invoice.
  const std::string before = tables_text();

  auto failing = std::make_shared<rt::data::testing::FailingStore>(store_);
  use_store(failing);
  // No posting comes near 1048576 writes, so nothing fails here and the store only counts.
  failing->fail_at(1 << 20);
  ASSERT_EQ(post(1, 500).error, "");
  const int writes = failing->writes();
  // Fewer writes would mean the invoice no longer reaches all the tables it was made up to reach.
  ASSERT_GT(writes, 8);
  const std::string after = tables_text();
  use_store(store_);
  // The text must show number 500, otherwise the later comparison with it would not prove that
  // anything was posted.
  EXPECT_NE(after.find("|500|"), std::string::npos);

  // Counts the rounds that refused the invoice and those that posted it despite the failed write;
  // their limits are checked after the loop.
  int refused = 0, kept_anyway = 0;
  for (int at = 1; at <= writes; ++at) {
    SCOPED_TRACE(at);
    start_again();
    world();
    // The comparisons below mean something only if the rebuilt state gives the same text to the
    // letter, so nothing in it may depend on the round or the clock.
    ASSERT_EQ(tables_text(), before);
    failing = std::make_shared<rt::data::testing::FailingStore>(store_);
    use_store(failing);
    failing->fail_at(at);
    const PostingOutcome out = post(1, 500);
    // The checks and the second posting go through the plain store, so the failure set for this
    // round cannot touch them.
    use_store(store_);
    if (!failing->failed()) continue;
    if (out.posted) {
      // These writes may fail without failing the invoice: the favourite (told under
      // "Melding"), the nutrient message (told to nobody), and the release's in the transaction,
      // which is then made on its own after the commit.
      ++kept_anyway;
      EXPECT_EQ(out.error, "");
      continue;
    }
    ++refused;
    EXPECT_NE(out.error, "");
    EXPECT_EQ(tables_text(), before);
    // Asked from another connection, because an empty register alone does not show that the hold
    // behind the row has gone as well.
    EXPECT_TRUE(free_elsewhere(1)) << "the reservation was given up, its hold too";
    // Nothing was used up: the same posting now goes through and stores the same.
    ASSERT_EQ(post(1, 500).error, "");
    // Equal to the undisturbed result, so the failed attempt used no number or ID that would show
    // up in a table.
    EXPECT_EQ(tables_text(), after);
  }
  EXPECT_LE(kept_anyway, 4);
  // A round in which no write failed counts as neither, so this limit also catches a loop that
  // stops producing failures: with 20 writes, at least 16 must end in a refusal.
  EXPECT_GE(refused, writes - 4);
}

// ---- the ledger invariant -----------------------------------------------------------------

TEST_P(Posting, RandomInvoicesBalanceInBothColumnsBookWhatTheCalculatorGaveAndAreTheOpenItems) {
  // Four things are checked for each random invoice: its totals against the calculator, the VAT
  // bases against the total, the balance of both ledger columns, and the debtor line. After the
  // loop the debtor lines together are compared with the open items.
  if (IsSkipped()) return;
  // The trace shows the seed with each failure, which is what is needed to get the same series of
  // invoices again.
  const unsigned seed_value = ovtest::test_seed(20261225);
  std::mt19937 random(seed_value);
  SCOPED_TRACE("seed " + std::to_string(seed_value));
  // Amounts run from -50.00 to 2000.00 and an invoice has 0 to 8 lines, so ordinary invoices can
  // hold negative lines and some invoices have none. pick gives chances in tenths.
  std::uniform_int_distribution<int> cents(-5000, 200000), lines_of(0, 8), codes(1, 3), discount(-10, 25),
      pick(0, 9);
  const std::int32_t accounts[] = {8000, 8010};
  std::map<std::int32_t, std::string> items;  // invoice number -> open balance
  const int invoices = 25;
  for (int id = 1; id <= invoices; ++id) {
    OpenInvoice i{.id = id};
    // Half of the invoices have no discount. The others range from -10 to 25, so a surcharge is
    // covered too.
    i.discount = static_cast<std::int16_t>(pick(random) < 5 ? 0 : discount(random));
    i.currency = pick(random) < 3 ? "USD" : "EUR";
    i.condition = static_cast<std::uint8_t>(pick(random) < 5 ? 1 : 2);
    i.shipping = pick(random) < 4 ? "7.45" : "0";
    const bool credit = pick(random) < 2;
    i.lines.clear();
    const int n = lines_of(random);
    // Sized before it is filled: the lines keep pointers into these strings, and a vector that
    // grew would move them. The strings have to live until open_invoice has stored the lines.
    std::vector<std::string> amounts(static_cast<std::size_t>(n));
    for (int l = 0; l < n; ++l) {
      // One line in ten is zero. A credit turns each amount negative, so 1234 cents becomes -12.34
      // whatever sign was drawn.
      int c = pick(random) == 0 ? 0 : cents(random);
      if (credit) c = -std::abs(c);
      amounts[static_cast<std::size_t>(l)] = rt::Decimal::from_scaled(c, 2).to_string();
    }
    for (int l = 0; l < n; ++l)
      i.lines.push_back({.amount = amounts[static_cast<std::size_t>(l)].c_str(),
                         .code = static_cast<std::int16_t>(codes(random)),
                         .account = accounts[pick(random) % 2],
                         .number = nullptr,
                         .hidden = pick(random) == 0});
    // The list is completed before any pointer into it is taken. Doing both in one loop would let
    // a later push_back move the strings and leave earlier lines with dangling numbers.
    std::vector<std::string> numbers;
    for (int l = 0; l < n; ++l) numbers.push_back(std::to_string(l + 1));
    for (int l = 0; l < n; ++l) i.lines[static_cast<std::size_t>(l)].number = numbers[static_cast<std::size_t>(l)].c_str();
    open_invoice(i);

    VKF.clear();
    VKF.ID = id;
    ASSERT_EQ(Access::VERKOOPFACTUUR->try_fetch(VKF.IDkey), Status::Ok);
    const auto document = ovlogic::invoice_vat_document();
    ASSERT_TRUE(document) << document.message;
    // Worked out before the posting, while the invoice is still as it was entered.
    const auto expected = ovlogic::document_vat(*document);
    ASSERT_TRUE(expected) << expected.message;
    const PostingOutcome out = post(id, 1000 + id);
    // An invoice without lines is refused even when it has shipping costs, and its number stays
    // out of the expected open items.
    if (n == 0) {
      EXPECT_EQ(out.error, "Er bevinden zich geen regels op de factuur.");
      continue;
    }
    ASSERT_EQ(out.error, "") << "invoice " << id;
    EXPECT_EQ(VKF.TOTAALEXCLUSIEF.value(), expected->total_excl) << id;
    EXPECT_EQ(VKF.TOTAALINCLUSIEF.value(), expected->total_incl) << id;

    rt::Decimal bases(0);
    VKB.clear();
    // Starts at the invoice's first VAT row and stops at the next invoice. The bases add up to the
    // total without VAT, as 45.00 and 95.00 make 140.00 in the worked example.
    VKB.FACTUUR = id;
    Access::VERKOOPFACTUURBTW->set_from(VKB.FactuurKey);
    while (Access::VERKOOPFACTUURBTW->try_next() == Status::Ok && VKB.FACTUUR.value() == id) bases += VKB.BEDRAG.value();
    EXPECT_EQ(bases, expected->total_excl) << id;

    // The journal document is found by year, journal and number. Its ID is what the ledger lines
    // are stored under, so it is taken out of the buffer before the scan.
    DBJ.clear();
    DBJ.BOEKJAAR = 2026;
    DBJ.DAGBOEK = sales_journal;
    DBJ.STUKNUMMER = 1000 + id;
    ASSERT_EQ(Access::DAGBOEKJOURNAAL->try_fetch(DBJ.BoekjaarKey), Status::Ok);
    const std::int32_t document_id = static_cast<std::int32_t>(DBJ.ID.value());
    rt::Decimal base(0), foreign(0), debtor_foreign(0), debtor_base(0);
    GBJ.clear();
    GBJ.ID = document_id;
    Access::GROOTBOEKJOURNAAL->set_from(GBJ.IDkey);
    // Adds up both columns over the document's lines and sets the debtor's amounts aside; the loop
    // ends where the next document begins.
    while (Access::GROOTBOEKJOURNAAL->try_next() == Status::Ok && GBJ.ID.value() == document_id) {
      base += GBJ.BEDRAG.value();
      foreign += GBJ.BEDRAGVV.value();
      if (GBJ.REKENING.value() == debtors_account) {
        EXPECT_TRUE(GBJ.REGEL.value().is_zero()) << "the debtor line is the counter-booking, line 0";
        debtor_base = GBJ.BEDRAG.value();
        debtor_foreign = GBJ.BEDRAGVV.value();
        EXPECT_EQ(GBJ.FACTUUR.value(), 1000 + id);
        EXPECT_EQ(GBJ.RELATIE.value(), debtor);
      }
    }
    // Rounding each line by itself could leave a cent over in the base column; the debtor line
    // must have taken it up, so both sums are exactly zero.
    EXPECT_TRUE(base.is_zero()) << id << " base " << base.to_string();
    EXPECT_TRUE(foreign.is_zero()) << id << " foreign " << foreign.to_string();
    // The invoice total is in the currency of the invoice: the base column for euros, the foreign
    // one for dollars, such as 164.00 beside 202.47.
    EXPECT_EQ(i.currency == "EUR" ? debtor_base : debtor_foreign, expected->total_incl) << id;
    // An invoice that comes to zero leaves nothing to collect and is not expected among the open
    // items.
    if (!debtor_base.is_zero()) items[1000 + id] = debtor_base.to_string();
  }
  // The debtor lines are the open items: one per invoice, its total in the base currency.
  ovlogic::OpenItemsFile file("\\001\\OPPPOST");
  // The date lies after the postings of the loop, so each of them is within the range collected.
  ASSERT_TRUE(ovlogic::collect_open_items("D", day(2026, 12, 31), file));
  std::map<std::int32_t, std::string> open;
  ASSERT_TRUE(file.each([&](const OPENPOSTEN& row) {
    open[static_cast<std::int32_t>(row.FACTUUR.value())] = row.SALDO.value().to_string();
  }));
  file.remove();
  // Without this, two empty lists would pass as equal.
  EXPECT_FALSE(items.empty());
  EXPECT_EQ(open, items);
}

// ---- two connections ----------------------------------------------------------------------

TEST_P(Posting, AReservedInvoiceIsRefusedAndItsReservationLeftAlone) {
  if (IsSkipped()) return;
  open_invoice(worked_example());
  // Two signals fix the order of the threads: reserved says the other workstation has the invoice,
  // done lets it release. No timing is involved.
  std::promise<void> reserved, done;
  std::thread other([&] {
    ovbase::init_thread_managers(ovtest::program_errors());
    EXPECT_TRUE(ovlogic::reserve_quietly("VKF", 1));
    reserved.set_value();
    // The thread stays alive here with its connection, so the invoice is held by a living holder
    // for as long as this side tries to post.
    done.get_future().wait();
    Ovlogic::UPDATEIPHOLD("VKF", 1, 3);
    ovbase::kill_thread_managers();
  });
  reserved.get_future().wait();
  const PostingOutcome out = post(1, 500);
  // Counted before done is given, since the other thread then removes its row.
  const int held = count(*Access::IPHOLD);
  done.set_value();
  other.join();
  EXPECT_EQ(out.error, "Factuur is in gebruik door andere gebruiker of proces.");
  EXPECT_EQ(held, 1) << "the other's reservation stays";
  EXPECT_EQ(invoice_text(1), unposted);
}

TEST_P(Posting, TheReservationEndsInThePostingsCommitAndNoOneElseTakesTheInvoiceBefore) {
  if (IsSkipped()) return;
  open_invoice(worked_example());
  // At the commit, inside the posting's transaction: the register's row has gone in it, and yet
  // another workstation still cannot post the invoice.
  std::int64_t rows_at_commit = -1;
  PostingOutcome other;
  // The hook runs inside the posting and waits for the other workstation's attempt to finish, so
  // the posting cannot commit before that attempt has had its answer.
  const int hook = rt::add_change_hooks("VERKOOPFACTUUR", {.after = [&](rt::Change, const rt::Record&) {
                                          // Read on the posting's own connection, which sees the
                                          // row it has removed although that is not committed yet.
                                          rows_at_commit = count(*Access::IPHOLD);
                                          other = posted_elsewhere(1, 501);
                                        }});
  const PostingOutcome out = post(1, 500);
  // Taken off before the first ASSERT, which may leave the test: the hook refers to locals that
  // would be gone.
  rt::remove_change_hooks(hook);
  ASSERT_EQ(out.error, "");
  // It began at -1, so 0 also shows that the hook was called.
  EXPECT_EQ(rows_at_commit, 0);
  EXPECT_FALSE(other.posted);
  EXPECT_EQ(other.error, "Factuur is in gebruik door andere gebruiker of proces.");
  EXPECT_EQ(count(*Access::IPHOLD), 0);
  EXPECT_TRUE(free_elsewhere(1));
  EXPECT_EQ(invoice_text(1).substr(0, 8), "VKF 500 ");
}

TEST_P(Posting, ARunReservesTheNextInvoiceInTheCommitOfTheLastAndGivesUpWhatItDoesNotPost) {
  if (IsSkipped()) return;
  // Four equal invoices, so that the steps below differ only in which one is posted and which is
  // reserved ahead.
  for (const std::int32_t id : {1, 2, 3, 4}) {
    OpenInvoice invoice = worked_example();
    invoice.id = id;
    open_invoice(invoice);
  }
  // Invoice 4's row was left by a workstation that went without releasing it.
  std::thread([] {
    // The thread ends its managers without UPDATEIPHOLD, so the row stays in the register while
    // the connection that held it has gone.
    ovbase::init_thread_managers(ovtest::program_errors());
    EXPECT_TRUE(ovlogic::reserve_quietly("VKF", 4));
    ovbase::kill_thread_managers();
  }).join();
  {
    PostingTables run;
    // Names the invoice to reserve ahead; the reservation itself is made when the next posting
    // commits, so a run has no gap between two invoices.
    run.post_next(2);
    ASSERT_EQ(post(1, 500).error, "");
    EXPECT_EQ(count(*Access::IPHOLD), 2);  // 2's, and the row of 4 nobody holds
    EXPECT_EQ(posted_elsewhere(2, 600).error, "Factuur is in gebruik door andere gebruiker of proces.");
    EXPECT_TRUE(free_elsewhere(3));
    // The run passes over 2 and posts 3: 2 is given up; 4, whose holder went, is taken over.
    run.post_next(4);
    // This commit does two things with what is ahead: 2, which was reserved but not posted, is
    // released, and 4 is reserved although its old row is still there.
    ASSERT_EQ(post(3, 501).error, "");
    EXPECT_TRUE(free_elsewhere(2));
    EXPECT_FALSE(free_elsewhere(4));
    // A posting that fails takes nothing ahead, and gives up its own.
    run.post_next(2);
    // Number 0 is refused. The register is then empty: 4 is given up because its posting failed,
    // and 2 was never taken.
    EXPECT_NE(post(4, 0).error, "");
    EXPECT_EQ(count(*Access::IPHOLD), 0);
    EXPECT_TRUE(free_elsewhere(2));
    // Named again, because the failed posting did not carry the request through; this time the
    // commit reserves 2.
    run.post_next(2);
    ASSERT_EQ(post(4, 502).error, "");
    EXPECT_FALSE(free_elsewhere(2));
  }
  // The run's end gives up what it reserved ahead.
  EXPECT_EQ(count(*Access::IPHOLD), 0);
  EXPECT_TRUE(free_elsewhere(2));
}

// Each race has two threads with their own connection post at the same time. Which of them wins is
// left open; the test asks only that one does and that the other leaves nothing.
TEST_P(Posting, TwoConnectionsPostingAtOnceNeverPostOneInvoiceOrOneNumberTwice) {
  if (IsSkipped()) return;
  struct Race {
    const char* name;
    std::int32_t ids[2];
    std::int32_t numbers[2];
  };
  // The first race has both post invoice 1, under 500 and 501, so the invoice itself must stop
  // one. The second has invoices 1 and 2 both ask for 500, so the number must.
  for (const Race& race : {Race{"one invoice twice", {1, 1}, {500, 501}}, Race{"two under one number", {1, 2}, {500, 500}}}) {
    SCOPED_TRACE(race.name);
    start_again();
    open_invoice(worked_example());
    OpenInvoice second = worked_example();
    second.id = 2;
    open_invoice(second);
    // Each thread writes only its own element, and they are read after the joins, so no lock is
    // needed.
    PostingOutcome outcomes[2];
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
      threads.emplace_back([&, t] {
        ovbase::init_thread_managers(ovtest::program_errors());
        VKF.clear();
        VKF.ID = race.ids[t];
        outcomes[t] = post_sales_invoice(race.numbers[t], day(2026, 3, 10));
        ovbase::kill_thread_managers();
      });
    for (std::thread& t : threads) t.join();
    // Unequal means exactly one was posted; both succeeding and both failing are equally wrong.
    EXPECT_NE(outcomes[0].posted, outcomes[1].posted)
        << outcomes[0].error << " | " << outcomes[1].error;
    int documents = 0;
    // Goes through the whole journal without a starting value. A second document would show here
    // even if the losing side had reported an error.
    Access::DAGBOEKJOURNAAL->set(&DBJ.IDkey);
    while (Access::DAGBOEKJOURNAAL->try_next() == Status::Ok) ++documents;
    EXPECT_EQ(documents, 1);
    // The loser must have cleared its reservation as well as the winner.
    EXPECT_EQ(count(*Access::IPHOLD), 0);
  }
}

// Runs the whole suite on both stores, so the reservations and races are tried on each one's own
// locking.
INSTANTIATE_TEST_SUITE_P(Drivers, Posting, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovtrade::invoicing::testing
