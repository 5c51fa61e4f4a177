// The rules of invoice entry on a small administration, on both stores: the form's totals are
// the calculator's and, once posted, what the invoice stores; Shift+Ins, the delete rule for
// packing-slip lines and a new invoice given up; the copy with its renumbering, reversal and
// customer's codes, whole or not at all; the nutrient messages a corrected line queues.
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/price_tables.h"
#include "ovlogic/money.h"
#include "ovtrade/invoicing/invoice_copy.h"
#include "ovtrade/invoicing/invoice_form.h"
#include "ovtrade/invoicing/invoice_line_form.h"
#include "ovtrade/invoicing/invoice_nutrients.h"
#include "ovtrade/invoicing/tests/posting_world.h"
#include "runtime/core/text.h"

namespace ovtrade::invoicing::testing {
namespace {

// Runs each test on a posting administration whose further tables this fixture opens itself. The
// tests and the code under test work on the same shared record buffers, such as VKF for the header
// and REG for a line, so a fetch, a walk or a copy replaces what an earlier step left there. A
// test therefore fills or fetches the right record just before each call that takes its input from
// a buffer.
class InvoiceEntry : public PostingTest {
protected:
  // The base SetUp comes first, because it decides whether the test is skipped and the tables here
  // are opened after it.
  void SetUp() override {
    PostingTest::SetUp();
    // A skip in the base only returns from the base function, so this check is needed to stop here
    // as well; the test bodies repeat it.
    if (IsSkipped()) return;
    // The first table that does not open ends SetUp, and the failure carries that table's label.
    for (rt::FileManager* f : extra()) ASSERT_EQ(f->open(), rt::Severity::Benign) << f->label();
  }
  // Undoes SetUp in reverse: the tables of this fixture are closed before the base takes down what
  // lies under them. It also runs after a SetUp that stopped halfway, so each table is asked
  // whether it is open.
  void TearDown() override {
    if (!IsSkipped())
      for (rt::FileManager* f : extra())
        if (f->opened()) f->close();
    PostingTest::TearDown();
  }
  // SetUp, TearDown and the failing-store test walk this one list. A table added here is opened,
  // closed and, after a change of store there, reopened along with the rest.
  static std::vector<rt::FileManager*> extra() {
    return {Access::REGEL,  Access::ARTIKEL,      Access::VALUTA,        Access::RELATIE, Access::BTWCODE,
            Access::SCHEMA, Access::PRIJSVERKOOP, Access::PRIJSAFSPRAAK, Access::GROEP,   Access::VERZENDWIJZE,
            Access::BETALINGSCONDITIE};
  }

  // Loads the header into VKF, where invoice_totals() and the line rules find it. An ASSERT in a
  // helper returns from the helper alone: when the fetch fails the test is marked failed but its
  // body runs on.
  static void read_invoice(std::int32_t id) {
    VKF.clear();
    VKF.ID = id;
    ASSERT_EQ(Access::VERKOOPFACTUUR->try_fetch(VKF.IDkey), Status::Ok);
  }

  // The lines of invoice `id` in key order as "slip/number amount".
  static std::vector<std::string> lines_of(std::int32_t id) {
    std::vector<std::string> out;
    // Clearing first leaves the line number at zero, so the walk starts before the lowest line of
    // the highest slip.
    REG.clear();
    REG.VERKOOPFACTUUR = id;
    // Slips descend in the key: the first line is the one of the highest slip.
    REG.VERKOOPPAKBON = std::numeric_limits<std::int32_t>::max();
    Access::REGEL->set_from(REG.FactuurKey);
    // The walk stops at the first line of another invoice or at the end of the table. REG then no
    // longer holds a line of this invoice, so a caller must fetch again before it uses REG.
    while (Access::REGEL->try_next() == Status::Ok && REG.VERKOOPFACTUUR.value() == id)
      out.push_back(std::to_string(REG.VERKOOPPAKBON.value()) + "/" + REG.VERKOOPPAKBONREGEL.value().normalized().to_string() +
                    " " + REG.BEDRAG.value().to_string());
    return out;
  }
};

// Joins the six totals into one string, so that a single comparison covers them and a failure
// shows the whole set. The order must match that of Case::shown.
std::string figures(const InvoiceTotals& t) {
  return t.subtotal.to_string() + "|" + t.discount.to_string() + "|" + t.shipping.to_string() + "|" +
         t.total_excl.to_string() + "|" + t.vat.to_string() + "|" + t.total_incl.to_string();
}

// Each case is checked twice against the same string: on the open invoice, where the totals are
// calculated, and again once it has been posted. A difference of a cent between form and posting
// shows up here.
TEST_P(InvoiceEntry, TheTotalsShownAreTheCalculatorsAndAfterPostingTheStoredOnes) {
  if (IsSkipped()) return;
  struct Case {
    const char* name;
    OpenInvoice invoice;
    const char* shown;  // subtotal|discount|shipping|excl|vat|incl
  };
  // The surcharge: 5 % of 100.00 is a discount of -5.00, so the total is 105.00, and 21 % of that
  // is 22.05. One code: 33.33 + 33.33 + 10.00 = 76.66, of which 21 % is 16.0986, rounded to 16.10,
  // which makes 92.76 including VAT.
  const Case cases[] = {
      // Two codes: each code's VAT on its own base less its discount, plus the shipping's.
      {"two codes", worked_example(), "150.00|15.00|5.00|140.00|24.00|164.00"},
      // A surcharge of 5 % raises the base and its VAT.
      {"surcharge", {.discount = -5, .lines = {{.amount = "100.00", .code = 2}}}, "100.00|-5.00|0.00|105.00|22.05|127.05"},
      // One code throughout, lines and shipping: the VAT once over the total.
      {"one code",
       {.shipping = "10.00", .lines = {{.amount = "33.33", .code = 2, .number = "1"}, {.amount = "33.33", .code = 2, .number = "2"}}},
       "66.66|0.00|10.00|76.66|16.10|92.76"},
  };
  // The cases share one administration, so each takes its own invoice id: 1, 2 and 3, posted with
  // 101, 102 and 103.
  std::int32_t id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenInvoice i = c.invoice;
    i.id = id;
    open_invoice(i);
    // invoice_totals() takes no argument and works from the header in VKF, so the invoice has to
    // be read just before it.
    read_invoice(id);
    const InvoiceTotals open = invoice_totals();
    EXPECT_EQ(open.refused, "");
    EXPECT_EQ(figures(open), c.shown);
    ASSERT_EQ(post(id, 100 + id).error, "");
    // Read again after posting, so that the totals come from the stored header and not from what
    // the buffer still held.
    read_invoice(id);
    EXPECT_EQ(figures(invoice_totals()), c.shown);
    ++id;
  }
}

TEST_P(InvoiceEntry, ShiftInsMovesTheOwnLinesAfterTheSelectedOneAndNothingPastLine999) {
  if (IsSkipped()) return;
  OpenInvoice i{.id = 1, .lines = {{.number = "1", .slip = 70}, {.number = "1"}, {.number = "2"}, {.number = "3"},
                                   {.number = "3.01"}, {.number = "4"}, {.number = "5"}}};
  open_invoice(i);
  ASSERT_TRUE(ovlogic::make_room_in_invoice(1, dec("3")));
  EXPECT_EQ(lines_of(1), (std::vector<std::string>{"70/1 100.00", "0/1 100.00", "0/2 100.00", "0/3 100.00",
                                                   "0/3.01 100.00", "0/5 100.00", "0/6 100.00"}));
  OpenInvoice full{.id = 2, .lines = {{.number = "1"}, {.number = "998"}, {.number = "999"}}};
  open_invoice(full);
  ASSERT_TRUE(ovlogic::make_room_in_invoice(2, dec("1")));
  EXPECT_EQ(lines_of(2), (std::vector<std::string>{"0/1 100.00", "0/998 100.00", "0/999 100.00"}));
}

// First the rule alone, on a line built in REG, then the detaching itself on stored lines.
// Detaching takes the line off the invoice but keeps it under its packing slip.
TEST_P(InvoiceEntry, APackingSlipLineIsRefusedOrDetachedByRightAndSettingAndStaysInTheLines) {
  if (IsSkipped()) return;
  struct Case {
    bool slip, repair, right_refused, allowed;
    LineDelete rule;
  };
  // The fields are slip, repair, right_refused and allowed. A line without slip or repair is left
  // to the form, even with the right refused. A line with one of them is detached only when the
  // right is not refused and the setting allows it; either one missing gives Refused.
  for (const Case& c : {Case{false, false, true, false, LineDelete::Form}, Case{true, false, true, true, LineDelete::Refused},
                        Case{true, false, false, false, LineDelete::Refused}, Case{true, false, false, true, LineDelete::Detach},
                        Case{false, true, false, true, LineDelete::Detach}}) {
    REG.clear();
    // The rule takes the line from REG and only the right and the setting as arguments. What
    // counts for 70 and 9 is that they are not zero.
    REG.VERKOOPPAKBON = c.slip ? 70 : 0;
    REG.REPARATIE = c.repair ? 9 : 0;
    EXPECT_EQ(ovlogic::invoice_line_delete(c.right_refused, c.allowed), c.rule);
  }
  open_invoice({.id = 1, .lines = {{.number = "1", .slip = 70}, {.number = "1"}}});
  REG.clear();
  REG.VERKOOPFACTUUR = 1;
  REG.VERKOOPPAKBON = 70;
  REG.VERKOOPPAKBONREGEL = dec("1");
  // detach_invoice_line() has no argument: it works on the line that this fetch puts in REG.
  ASSERT_EQ(Access::REGEL->try_fetch(REG.FactuurKey), Status::Ok);
  ASSERT_TRUE(ovlogic::detach_invoice_line());
  EXPECT_EQ(lines_of(1), std::vector<std::string>{"0/1 100.00"});
  // The line is now looked up by its slip, since the invoice no longer leads to it. It must still
  // exist there, with invoice 0.
  REG.clear();
  REG.VERKOOPPAKBON = 70;
  REG.VERKOOPPAKBONREGEL = dec("1");
  ASSERT_EQ(Access::REGEL->try_fetch(REG.PakbonKey), Status::Ok);
  EXPECT_EQ(REG.VERKOOPFACTUUR.value(), 0);
}

// A new invoice is stored at once, before the form is completed, so giving it up has to remove
// both the header and the lines entered so far.
TEST_P(InvoiceEntry, ANewInvoiceGivenUpLeavesNeitherHeaderNorLines) {
  if (IsSkipped()) return;
  // An invoice that is already there makes the new id 2, and shows at the end that discarding
  // leaves other invoices alone.
  open_invoice({.id = 1});
  VKF.clear();
  // The customer is set in VKF before the insert, which takes only the status as its argument.
  VKF.RELATIE = debtor;
  const ovlogic::Outcome<std::int32_t> id = insert_new_invoice(5);
  ASSERT_TRUE(id) << id.message;
  EXPECT_EQ(*id, 2);
  EXPECT_EQ(VKF.STATUS.value(), 5);
  REG.clear();
  REG.VERKOOPFACTUUR = *id;
  // The first line of an empty invoice gets number 1; once that line is stored, the next number is
  // 2.
  REG.VERKOOPPAKBONREGEL = new_invoice_line_number(*id);
  EXPECT_EQ(REG.VERKOOPPAKBONREGEL.value(), dec("1"));
  seed(*Access::REGEL);
  ASSERT_TRUE(Access::REGEL->open() == rt::Severity::Benign);
  EXPECT_EQ(new_invoice_line_number(*id), dec("2"));
  EXPECT_EQ(invoice_line_count(*id), 1);
  ASSERT_TRUE(discard_invoice(*id));
  EXPECT_EQ(invoice_line_count(*id), 0);
  VKF.clear();
  VKF.ID = *id;
  // Anything but Ok will do: the test asks only that the header cannot be fetched any more.
  EXPECT_NE(Access::VERKOOPFACTUUR->try_fetch(VKF.IDkey), Status::Ok);
  read_invoice(1);
  EXPECT_EQ(lines_of(1).size(), 1u);
}

// One source invoice is copied twice: reversed for the same customer, and as it is for a customer
// with other codes. Its lines come from two slips and from the invoice itself, so that their
// numbers overlap and the copy has to give new ones.
TEST_P(InvoiceEntry, TheCopyRenumbersReversesAndTakesTheNewCustomersCodes) {
  if (IsSkipped()) return;
  REL.clear();
  REL.NUMMER = 300;
  REL.NAAM = "Andere afnemer";
  REL.SOORT = "D";
  // Customer 300 gets no VAT code here, only group 30. The code 1 expected on the copied line
  // below is the one this group carries.
  REL.GROEP = 30;
  seed(*Access::RELATIE);
  GRP.clear();
  GRP.NUMMER = 30;
  GRP.SOORT = "D";
  GRP.BTWCODE = 1;
  GRP.REKENINGOPBRENGST = 8010;
  seed(*Access::GROEP);
  OpenInvoice i{.id = 1, .status = 6,
                .lines = {{.number = "1", .slip = 200}, {.number = "2", .slip = 200}, {.number = "1", .slip = 100},
                          {.number = "1"}, {.amount = "0.00", .number = "1.01"}}};
  open_invoice(i);
  // Line 1 of the invoice itself: quantity 3 at 10.00 less 10 %.
  REG.clear();
  REG.VERKOOPFACTUUR = 1;
  REG.VERKOOPPAKBONREGEL = dec("1");
  ASSERT_EQ(Access::REGEL->try_fetch(REG.FactuurKey), Status::Ok);
  REG.GELEVERD = dec("3");
  REG.PRIJS = dec("10");
  REG.KORTING = dec("10");
  // 3 x 10.00 is 30.00, less 10 % is 27.00; the reversed copy must show -27.00 for this line.
  REG.BEDRAG = dec("27");
  ASSERT_EQ(Access::REGEL->try_update(), Status::Ok);

  const InvoiceCopyOutcome same = copy_sales_invoice(1, {.relation = debtor, .reverse = true});
  ASSERT_EQ(same.error, "");
  EXPECT_EQ(VKF.STATUS.value(), 6);
  EXPECT_EQ(lines_of(same.id), (std::vector<std::string>{"0/1 -100.00", "0/2 -100.00", "0/3 -100.00", "0/4 -27.00",
                                                         "0/4.01 0.00"}));
  EXPECT_EQ(invoice_copy_message(same).text, "De factuur is gekopieerd.");

  // Another customer without its preferences: the source's terms, the customer's codes.
  const InvoiceCopyOutcome other = copy_sales_invoice(1, {.relation = 300});
  ASSERT_EQ(other.error, "");
  EXPECT_EQ(VKF.BETALINGSCONDITIE.value(), 2);
  REG.clear();
  REG.VERKOOPFACTUUR = other.id;
  // Slips descend in the key: the first line is the one of the highest slip.
  REG.VERKOOPPAKBON = std::numeric_limits<std::int32_t>::max();
  Access::REGEL->set_from(REG.FactuurKey);
  ASSERT_EQ(Access::REGEL->try_next(), Status::Ok);
  // The first line of the copy carries the code of the new customer, and slip 0 shows that the
  // copy does not claim the source's packing slip.
  EXPECT_EQ(REG.BTWCODE.value(), 1);
  EXPECT_EQ(REG.VERKOOPPAKBON.value(), 0);

  // Status 8 does not pass to a copy, which starts at 0 instead; a weekly template, status 4,
  // stays one.
  EXPECT_EQ(copied_invoice_status(8), 0);
  EXPECT_EQ(copied_invoice_status(4), 4);
  // There is no invoice 4711 in this test, so a reason to refuse the copy must come back.
  EXPECT_NE(invoice_copy_refusal(4711), "");
}

// First counts the writes of a copy that succeeds, then repeats the copy once for each of them
// with that write failing. Each time the tables must read exactly as they did before the copy.
TEST_P(InvoiceEntry, ACopyThatFailsAtAnyWriteLeavesNoCopy) {
  if (IsSkipped()) return;
  open_invoice({.id = 1, .lines = {{.number = "1"}, {.number = "2"}, {.number = "3"}}});
  // Taken before the first copy. Each round sets up the same invoice again, so this one text
  // serves for all of them.
  const std::string before = tables_text();
  auto failing = std::make_shared<rt::data::testing::FailingStore>(store_);
  use_store(failing);
  // The tables of this fixture are closed and opened again after the change of store, so that they
  // work through the failing one.
  for (rt::FileManager* f : extra()) f->close(), f->open();
  // A million is far beyond the writes of one copy, so nothing fails in this run and it serves
  // only to count them.
  failing->fail_at(1 << 20);
  const InvoiceCopyOutcome whole = copy_sales_invoice(1, {.relation = debtor});
  ASSERT_EQ(whole.error, "");
  const int writes = failing->writes();
  // The header and three lines make at least four writes. A lower count would mean that the loop
  // below tests less than a whole copy.
  ASSERT_GE(writes, 4);
  // The plain store comes back before the loop, because start_again() and open_invoice() write too
  // and must not be counted or made to fail.
  use_store(store_);
  for (int at = 1; at <= writes; ++at) {
    SCOPED_TRACE(at);
    start_again();
    open_invoice({.id = 1, .lines = {{.number = "1"}, {.number = "2"}, {.number = "3"}}});
    // A new wrapper for each round starts with its own count, so that fail_at(at) means write
    // number `at` of this copy.
    failing = std::make_shared<rt::data::testing::FailingStore>(store_);
    use_store(failing);
    for (rt::FileManager* f : extra()) f->close(), f->open();
    failing->fail_at(at);
    const InvoiceCopyOutcome out = copy_sales_invoice(1, {.relation = debtor});
    // Back to the plain store before the tables are read, so that the comparison sees what was
    // really stored.
    use_store(store_);
    for (rt::FileManager* f : extra()) f->close(), f->open();
    // If the copy never reached write number `at`, nothing failed and there is nothing to compare
    // in this round.
    if (!failing->failed()) continue;
    EXPECT_NE(out.error, "");
    EXPECT_EQ(tables_text(), before);
  }
}

TEST_P(InvoiceEntry, ACorrectedLineQueuesOneWaitingMessageUntilItIsSent) {
  if (IsSkipped()) return;
  open_invoice({.id = 1, .number = 500});
  REG.clear();
  REG.VERKOOPFACTUUR = 1;
  REG.VERKOOPPAKBONREGEL = dec("1");
  ASSERT_EQ(Access::REGEL->try_fetch(REG.FactuurKey), Status::Ok);
  // REG is the one line buffer and is about to be changed, so the line as it was opened is kept as
  // a separate record to compare with.
  const std::unique_ptr<rt::Record> opened = REG.clone();
  EXPECT_FALSE(nutrients_changed(*opened));
  // The kilograms alone are changed, which is enough for the line to count as changed.
  REG.AANTALKG = dec("25");
  EXPECT_TRUE(nutrients_changed(*opened));

  // Returns the statuses of the messages for invoice 500 in key order. Like lines_of() it reads on
  // past the last match, so KLB must be filled again before it is used.
  const auto messages = [] {
    std::vector<int> out;
    KLB.clear();
    KLB.FACTUUR = 500;
    Access::KRINGLOOPWIJZERLEVERINGSBERICHT->set_from(KLB.FactuurKey);
    while (Access::KRINGLOOPWIJZERLEVERINGSBERICHT->try_next() == Status::Ok && KLB.FACTUUR.value() == 500)
      out.push_back(static_cast<int>(KLB.STATUS.value()));
    return out;
  };
  // Queuing twice leaves a single message with status 0, because one that is still waiting is not
  // queued again.
  ASSERT_TRUE(queue_delivery_message(500));
  ASSERT_TRUE(queue_delivery_message(500));
  EXPECT_EQ(messages(), std::vector<int>{0});
  // Sent: the next correction queues a new one.
  KLB.clear();
  KLB.FACTUUR = 500;
  Access::KRINGLOOPWIJZERLEVERINGSBERICHT->set_from(KLB.FactuurKey);
  ASSERT_EQ(Access::KRINGLOOPWIJZERLEVERINGSBERICHT->try_next(), Status::Ok);
  // Status 1 stands for sent here. Such a message no longer counts as waiting, so the next call
  // adds a new one and leaves this one as it is, which gives 1 and 0.
  KLB.STATUS = 1;
  ASSERT_EQ(Access::KRINGLOOPWIJZERLEVERINGSBERICHT->try_update(), Status::Ok);
  ASSERT_TRUE(queue_delivery_message(500));
  EXPECT_EQ(messages(), (std::vector<int>{1, 0}));
}

// The base is 3 x 12.50 = 37.50, less 10 % is 33.75. A unit of 100 divides it to 0.3375, rounded
// to 0.34, and a unit of 2 that multiplies gives 67.50. A unit of 0 counts as 1, so there is no
// division by zero.
TEST_P(InvoiceEntry, TheLineAmountFollowsPriceUnitAndTheCurrencysStep) {
  if (IsSkipped()) return;
  struct Case {
    const char* unit;
    std::uint8_t multiply;
    const char* amount;
  };
  open_invoice({.id = 1});
  read_invoice(1);
  // The rules put their questions through this function; here each one is answered with yes.
  InvoiceLineRules rules([](const rt::Message&) { return true; });
  for (const Case& c : {Case{"1", 0, "33.75"}, Case{"100", 0, "0.34"}, Case{"2", 1, "67.50"}, Case{"0", 0, "33.75"}}) {
    SCOPED_TRACE(c.unit);
    REG.clear();
    REG.VERKOOPFACTUUR = 1;
    REG.PRIJS = dec("12.50");
    REG.KORTING = dec("10");
    REG.EENHEIDPRIJS = dec(c.unit);
    REG.EENHEIDPRIJSVERMENIGVULDIGING = c.multiply;
    // accept_line() comes before the quantity is set, so that the 3 counts as a change made after
    // the line was opened.
    rules.accept_line();
    REG.GELEVERD = dec("3");
    (void)rules.quantity_changed();
    EXPECT_EQ(REG.BEDRAG.value(), dec(c.amount));
    // A free line with an amount needs a VAT code and an account, and gets them.
    EXPECT_TRUE(rules.vat_and_account_required());
  }
}

// Hiding a line clears its price, amount, VAT code and account together. An unknown code or
// account is answered with one message and set back to zero, so it does not stay in the line.
TEST_P(InvoiceEntry, AHiddenLineIsZeroedAndAnUnknownVatCodeOrAccountRefused) {
  if (IsSkipped()) return;
  open_invoice({.id = 1});
  read_invoice(1);
  InvoiceLineRules rules([](const rt::Message&) { return true; });
  REG.clear();
  REG.VERKOOPFACTUUR = 1;
  REG.GELEVERD = dec("2");
  REG.PRIJS = dec("5");
  REG.BEDRAG = dec("10");
  REG.BTWCODE = 2;
  REG.REKENING = 8000;
  rules.accept_line();
  // The flag is set in REG first and the rule called afterwards, as with the other change rules:
  // they judge the value that the buffer already holds.
  REG.VERBERGEN = 1;
  (void)rules.hidden_changed();
  EXPECT_EQ(REG.PRIJS.value(), dec("0"));
  EXPECT_EQ(REG.BEDRAG.value(), dec("0"));
  EXPECT_EQ(REG.BTWCODE.value(), 0);
  EXPECT_EQ(REG.REKENING.value(), 0);
  // No VAT code 77 and, below, no account 1234 is set up here, so the two lookups must fail.
  REG.BTWCODE = 77;
  const LineRuleResult vat = rules.vat_code_changed();
  EXPECT_EQ(vat.errors, std::vector<std::string>{"U heeft een ongeldige BTW-code opgegeven"});
  EXPECT_EQ(REG.BTWCODE.value(), 0);
  REG.REKENING = 1234;
  const LineRuleResult account = rules.account_changed();
  EXPECT_EQ(account.errors, std::vector<std::string>{"U heeft een ongeldige grootboekrekening opgegeven"});
  EXPECT_EQ(REG.REKENING.value(), 0);
}

// Articles of group 30 (VAT code 2, revenue 8010) by packing unit and expiry, the one of a
// price priced at 4.00 a piece.
class InvoiceLineArticles : public InvoiceEntry {
protected:
  // Seeds only where copied() is false, but reads invoice 1 on both paths, because the line rules
  // need its header in VKF.
  void SetUp() override {
    InvoiceEntry::SetUp();
    if (IsSkipped()) return;
    if (!copied()) seed_articles();
    read_invoice(1);
  }
  // Only LOS gets a sales price, so the other articles come out at 0.00. ZES and VIJF have packing
  // units 6 and 5; LOS and OUD have none, and OUD is the expired one.
  static void seed_articles() {
    GRP.clear();
    GRP.NUMMER = 30;
    GRP.SOORT = "A";
    GRP.BTWCODE = 2;
    GRP.REKENINGOPBRENGST = 8010;
    seed(*Access::GROEP);
    const struct {
      const char* code;
      std::int32_t unit;
      std::uint8_t expired;
    } articles[] = {{"ZES", 6, 0}, {"VIJF", 5, 0}, {"LOS", 0, 0}, {"OUD", 0, 1}};
    for (const auto& a : articles) {
      ART.clear();
      ART.CODE = a.code;
      ART.OMSCHRIJVING = a.code;
      ART.GROEP = 30;
      ART.EENHEIDPRIJS = dec("1");
      ART.EENHEIDVERPAKKING = a.unit;
      ART.VERVALLEN = a.expired;
      seed(*Access::ARTIKEL);
    }
    PRV.clear();
    PRV.ARTIKEL = "LOS";
    PRV.VALUTA = "EUR";
    PRV.STAFFELS = "G";
    PRV.PRIJS = dec("4.00");
    seed(*Access::PRIJSVERKOOP);
    open_invoice({.id = 1});
  }

  // A line of invoice 1 of `article` and `quantity`, taken as the form opens it.
  static void line(InvoiceLineRules& rules, const char* article, const char* quantity) {
    REG.clear();
    REG.VERKOOPFACTUUR = 1;
    REG.ARTIKEL = article;
    REG.GELEVERD = dec(quantity);
    // Called last, when the line is complete, so that these values are the ones a later change is
    // compared with and can fall back to.
    rules.accept_line();
  }
};

// The quantity is not rounded to the nearest multiple: 10 becomes 6 and not 12, and 5 becomes 6 as
// well. 12 and 18 are multiples of 6 and stay.
TEST_P(InvoiceLineArticles, AQuantityTypedThatNoPackingUnitHoldsBecomesTheUnit) {
  if (IsSkipped()) return;
  InvoiceLineRules rules([](const rt::Message&) { return true; });
  const struct {
    const char* typed;
    const char* kept;
  } cases[] = {{"10", "6"}, {"12", "12"}, {"5", "6"}, {"18", "18"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Each case starts from a fresh line of 6, so the outcome of one does not reach the next.
    line(rules, "ZES", "6");
    REG.GELEVERD = dec(c.typed);
    const LineRuleResult r = rules.quantity_changed();
    EXPECT_EQ(REG.GELEVERD.value(), dec(c.kept));
    // A quantity put right keeps the focus for another try.
    EXPECT_EQ(r.focus == &REG.GELEVERD, std::string(c.typed) != c.kept);
  }
}

// A new article keeps the quantity only where its packing unit divides it; one without a unit
// makes it 1. It brings its VAT code and revenue account and its price.
TEST_P(InvoiceLineArticles, AnotherArticleKeepsTheQuantityOnlyWhereItsPackingUnitDividesIt) {
  if (IsSkipped()) return;
  InvoiceLineRules rules([](const rt::Message&) { return true; });
  // 5 and 10 can be divided by 5 and stay, as 12 does for a unit of 6. 5 of ZES becomes one unit,
  // 6. LOS has no unit and gives 1, and a quantity of 0 is filled up to one unit, 5.
  const struct {
    const char* quantity;
    const char* article;
    const char* becomes;
  } cases[] = {{"5", "VIJF", "5"}, {"10", "VIJF", "10"}, {"5", "ZES", "6"}, {"12", "ZES", "12"}, {"5", "LOS", "1"},
               {"0", "VIJF", "5"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.article) + " " + c.quantity);
    // The line starts without an article, so the code and account checked below can only have come
    // with the new one.
    line(rules, "", c.quantity);
    REG.ARTIKEL = c.article;
    const LineRuleResult r = rules.article_changed();
    EXPECT_TRUE(r.errors.empty());
    EXPECT_EQ(std::string(rt::rtrim(REG.ARTIKEL.str())), c.article);
    EXPECT_EQ(REG.GELEVERD.value(), dec(c.becomes));
    EXPECT_EQ(REG.BTWCODE.value(), 2);
    EXPECT_EQ(REG.REKENING.value(), 8010);
    EXPECT_EQ(r.focus, &REG.GELEVERD);
  }
  // The last case left VIJF in the line, which has no sales price.
  EXPECT_EQ(REG.PRIJS.value(), dec("0"));
  // From 6 of ZES to LOS the quantity becomes 1, so the price and the amount are both 4.00.
  line(rules, "ZES", "6");
  REG.ARTIKEL = "LOS";
  (void)rules.article_changed();
  EXPECT_EQ(REG.PRIJS.value(), dec("4.00"));
  EXPECT_EQ(REG.BEDRAG.value(), dec("4.00"));
}

// An expired article is asked about, No first: No keeps the article the line had.
TEST_P(InvoiceLineArticles, AnExpiredArticleIsTakenOnlyAfterYes) {
  if (IsSkipped()) return;
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    std::vector<rt::Message> asked;
    // The question is recorded before it is answered, so the test can check its text and its
    // default button as well as its effect.
    InvoiceLineRules rules([&asked, yes](const rt::Message& m) {
      asked.push_back(m);
      return yes;
    });
    line(rules, "ZES", "6");
    REG.ARTIKEL = "OUD";
    const LineRuleResult r = rules.article_changed();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Vervallen artikel");
    EXPECT_EQ(asked[0].text, "U heeft een vervallen artikel geselecteerd, wilt u doorgaan?");
    EXPECT_EQ(asked[0].buttons, rt::MessageButtons::YesNo);
    EXPECT_EQ(asked[0].default_answer, rt::MessageAnswer::No);
    EXPECT_EQ(std::string(rt::rtrim(REG.ARTIKEL.str())), yes ? "OUD" : "ZES");
    // With yes the quantity becomes 1, since OUD has no packing unit. With no the article and its
    // 6 both stay, and the focus goes back to the article.
    EXPECT_EQ(REG.GELEVERD.value(), dec(yes ? "1" : "6"));
    // The two fields have different types, so one address is cast to the common base to give the
    // conditional a single type.
    EXPECT_EQ(r.focus, yes ? static_cast<const rt::FieldBase*>(&REG.GELEVERD) : &REG.ARTIKEL);
  }
}

// "Factuuregel niet afdrukken" cleared again: the line is priced anew from the customer's
// price, with its VAT code and account; a free line stays at nothing.
TEST_P(InvoiceLineArticles, ClearingTheHiddenFlagPricesTheLineAgain) {
  if (IsSkipped()) return;
  InvoiceLineRules rules([](const rt::Message&) { return true; });
  for (const char* article : {"LOS", ""}) {
    SCOPED_TRACE(article);
    line(rules, article, "3");
    REG.VERBERGEN = 1;
    (void)rules.hidden_changed();
    // Checks that hiding did clear the line; otherwise the values below could simply be left over
    // from before.
    ASSERT_EQ(REG.BEDRAG.value(), dec("0"));
    ASSERT_EQ(REG.BTWCODE.value(), 0);
    REG.VERBERGEN = 0;
    (void)rules.hidden_changed();
    const bool priced = *article != '\0';
    // LOS is priced again at 4.00, and 3 pieces make 12.00. A line without an article has no price
    // to look up and stays at zero.
    EXPECT_EQ(REG.PRIJS.value(), dec(priced ? "4.00" : "0"));
    EXPECT_EQ(REG.BEDRAG.value(), dec(priced ? "12.00" : "0"));
    EXPECT_EQ(REG.BTWCODE.value(), priced ? 2 : 0);
    EXPECT_EQ(REG.REKENING.value(), priced ? 8010 : 0);
  }
}

// Each test runs once per store, and this function turns the flag into the last part of the test
// name, false for sqlite and true for postgres.
INSTANTIATE_TEST_SUITE_P(Drivers, InvoiceLineArticles, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

// A derived fixture is a test suite of its own to the framework, so InvoiceEntry and
// InvoiceLineArticles each need their own instantiation.
INSTANTIATE_TEST_SUITE_P(Drivers, InvoiceEntry, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovtrade::invoicing::testing
