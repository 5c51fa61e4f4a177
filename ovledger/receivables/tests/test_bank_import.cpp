// The bank statement's proposals and its booking: a table of entries against open items with
// the proposal each gets, the booking as one balanced document (its VAT as a sub-line, line 0
// on the journal's account), the refusals that come before anything is written, a statement
// booked once however often it is read, every failed write leaving nothing, and random
// statements against random open items keeping the books whole.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/session_tables.h"
#include <tuple>
#include "ovledger/ledger/tests/journal_world.h"
#include "ovledger/receivables/bank_import.h"
#include "ovlogic/open_items.h"
#include "ovlogic/work_files.h"
#include "runtime/core/date.h"
#include "runtime/data/stores.h"
#include "runtime/data/tests/failing_store.h"
#include "runtime/data/transaction.h"
#include "tests/seed.h"

namespace ovledger::receivables {
namespace bank_import_test {

using rt::Decimal;
using rt::data::Status;

// The parse result is dereferenced without a check, so the text must be a valid decimal.
Decimal dec(const char* text) { return *Decimal::parse(text); }

// One entry of a test statement, amount signed. The members are bare pointers, so strings made at
// run time must outlive the call to statement() that reads them.
struct EntrySpec {
  const char* amount;
  const char* debtor_iban = "";
  const char* creditor_iban = "";
  const char* reference = "";
  const char* currency = "EUR";
};

// Builds a statement as if it had been read from a file. Entries are numbered from 1 in order,
// which is the number a proposal's `entry` refers to, and `date` serves both the entries and the
// two balances. With no closing given it is opening plus net: 1000.00 with entries of 100, -121
// and -30 closes at 949.00.
camt::LoadedStatement statement(const std::vector<EntrySpec>& entries, const char* id = "AFS-2026-031",
                                const char* opening = "1000.00", const char* closing = "",
                                rt::DateNum date = rt::make_date(2026, 3, 31)) {
  camt::LoadedStatement s;
  s.head.id = id;
  s.head.iban = "NL91ABNA0417164300";
  Decimal net(0);
  std::int32_t id_of = 0;
  for (const EntrySpec& e : entries) {
    camt::Entry entry;
    entry.id = ++id_of;
    entry.amount = dec(e.amount);
    entry.currency = e.currency;
    entry.booking_date = date;
    entry.debtor_iban = e.debtor_iban;
    entry.creditor_iban = e.creditor_iban;
    entry.remittance = e.reference;
    net += entry.amount;
    s.entries.push_back(entry);
  }
  s.head.balances = {{.code = "OPBD", .amount = dec(opening), .currency = "EUR", .date = date},
                     {.code = "CLBD", .amount = *closing ? dec(closing) : dec(opening) + net, .currency = "EUR", .date = date}};
  return s;
}

// A proposal as "status: relation/invoice/account/vat amount; ...".
std::string render(const EntryProposal& p) {
  // The status is printed as its enumerator's number, so renumbering EntryStatus changes the
  // expected texts. An entry without rows gives just "0:", and amounts are normalized so that
  // 100.00 and 100 compare equal.
  std::string out = std::to_string(static_cast<int>(p.status)) + ":";
  for (const ProposalRow& r : p.rows)
    out += " " + std::to_string(r.relation) + "/" + std::to_string(r.invoice) + "/" + std::to_string(r.account) + "/" +
           std::to_string(r.vat_code) + " " + r.amount.normalized().to_string() + ";";
  return out;
}

// Account for what no proposal explains; the booking tests create it as "Vraagposten".
constexpr std::int32_t suspense = 1900;

// Relations by the IBAN of their account (IBAN_<number>), with the open items named per case.
MatchBasis basis() {
  // Each relation carries one situation: 1002 has two items of the same amount, 1004 two that
  // together exceed the receipt, 1005 one smaller than it, and 1007 and 2001 have negative
  // balances. Changing an amount here can turn a case below into a different one.
  MatchBasis b;
  b.suspense = suspense;
  b.proposals = {{.reference = "CONTRACT 77", .relation = 1008},
                 {.iban = "NL02ABNA0123456789", .account = 4000, .vat_code = 1}};
  for (const std::int32_t r : {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 2001})
    b.relation_by_iban["IBAN" + std::to_string(r)] = r;
  b.relation_by_iban["NL02ABNA0123456789"] = 1002;  // the proposal of this IBAN wins
  b.open_items = {{1001, 1234, dec("100")}, {1002, 500, dec("100")}, {1002, 501, dec("100")},
                  {1003, 600, dec("100")},  {1004, 701, dec("60")},  {1004, 702, dec("60")},
                  {1005, 801, dec("30")},   {1006, 123, dec("100")}, {1007, 900, dec("-100")},
                  {1008, 990, dec("45")},   {2001, 950, dec("-250")}};
  return b;
}

// Each case is proposed as a statement of its own with a single entry, so no earlier entry can
// have used up an open item and the cases don't depend on their order.
TEST(BankProposals, EachEntryGetsTheProposalOfItsCase) {
  struct Case {
    const char* what;
    EntrySpec entry;
    const char* expected;
  };
  // Two cases divide an amount. For 701 and 702, 100 fills the first item with 60 and leaves 40
  // for the second, which keeps 20 open. For 801, 30 clears the invoice and the other 70 becomes a
  // row on 1900. Relation 1006 shows the two routes apart: its item of 100 is found by amount
  // although the text names 1234, and with 90 neither route finds it.
  const Case cases[] = {
      {"the reference names the invoice of the same amount", {"100.00", "IBAN1001", "", "Factuur 1234"}, "1: 1001/1234/0/0 100;"},
      {"two items of the amount, neither named: no guess", {"100.00", "IBAN1002", "", "Betaling"}, "0:"},
      {"one item of the amount, not named: that one", {"100.00", "IBAN1003", "", ""}, "1: 1003/600/0/0 100;"},
      {"two named invoices of 60 against 100", {"100.00", "IBAN1004", "", "701 en 702"}, "3: 1004/701/0/0 60; 1004/702/0/0 40;"},
      {"one named invoice of 30: the rest on suspense", {"100.00", "IBAN1005", "", "fact 801"}, "1: 1005/801/0/0 30; 0/0/1900/0 70;"},
      {"invoice 123 is not named by 1234", {"100.00", "IBAN1006", "", "factuur 1234"}, "1: 1006/123/0/0 100;"},
      {"invoice 123 is not named by 1234 of another amount", {"90.00", "IBAN1006", "", "factuur 1234"}, "0:"},
      {"money in does not clear a credit note of the amount", {"100.00", "IBAN1007", "", ""}, "0:"},
      {"money out clears the creditor's item, by the creditor's IBAN", {"-250.00", "NL00OWN", "IBAN2001", ""}, "1: 2001/950/0/0 -250;"},
      {"money in takes the debtor's IBAN over the creditor's", {"100.00", "IBAN1003", "IBAN1002", ""}, "1: 1003/600/0/0 100;"},
      {"the proposal of an IBAN wins over the relation's", {"121.00", "NL02 abna 0123 4567 89", "", ""}, "1: 0/0/4000/1 121;"},
      {"a proposal by reference, in any case", {"45.00", "", "", "Termijn contract 77 maart"}, "1: 1008/990/0/0 45;"},
      {"the own account is never the counterparty", {"45.00", "", "NL91ABNA0417164300", "contract 77"}, "1: 1008/990/0/0 45;"},
      {"unknown counterparty, unknown text", {"12.50", "IBAN9999", "", "iets"}, "0:"},
  };
  const MatchBasis b = basis();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The third argument is the statement's own IBAN; the case with that IBAN as creditor relies
    // on it being passed over, so that the reference decides.
    const std::vector<EntryProposal> got = propose(statement({c.entry}), b, "NL91ABNA0417164300");
    ASSERT_EQ(got.size(), 1U);
    EXPECT_EQ(render(got[0]), c.expected);
  }
}

// The number must stand as a complete run of digits. Letters and punctuation end a run, so X123Y
// names 123, while a space splits 12 3 into two numbers. A leading zero is part of the run, so
// 01234 does not name 1234. Invoice 0 is not named even by "0".
TEST(BankProposals, AnInvoiceIsNamedOnlyByItsWholeNumber) {
  struct Case {
    const char* reference;
    std::int32_t invoice;
    bool named;
  };
  for (const Case& c : std::initializer_list<Case>{{"123", 123, true},
                                                    {"fact. 123, 124", 124, true},
                                                    {"1234", 123, false},
                                                    {"01234", 1234, false},
                                                    {"X123Y", 123, true},
                                                    {"12 3", 123, false},
                                                    {"", 1, false},
                                                    {"0", 0, false}})
    EXPECT_EQ(names_invoice(c.reference, c.invoice), c.named) << c.reference << " / " << c.invoice;
}

// ---- Booking, in the ledger world -----------------------------------------------------------

constexpr std::uint8_t bank = 2, memorial = 6;
// The last one is a debtor in group 0, which leaves it without a control account for the refusal
// test.
constexpr std::int32_t debtor = 1001, creditor = 2001, no_group = 1009;

// A bank journal on account 1100 with the statements' IBAN, debtors and creditors in groups on
// their control accounts, purchase VAT of 21 %, the fiscal year 2026; open items are booked in
// the memorial journal against revenue.
class BankBooking : public ovledger::testing::JournalWorld, public ::testing::WithParamInterface<const char*> {
protected:
  // Runs once per test and store. If the ledger does not start, nothing below is set up; the tests
  // look at started_ and return early.
  void SetUp() override {
    if (!start_ledger(std::string(GetParam()) == "postgres")) return;
    GLO::ADMINVALUTA = "EUR";
    GLO::BOEKJAAR = 2026;
    // Both 4000 and 4100 are cost accounts: the stored proposal books on 4000, and the refusal
    // cases for VAT use 4100.
    accounts({{1100, "Bank"}, {1300, "Debiteuren"}, {1500, "BTW"}, {1600, "Crediteuren"}, {suspense, "Vraagposten"},
              {4000, "Kosten"}, {4100, "Kosten zonder BTW-rekening"}, {8000, "Omzet"}});
    journals({{bank, "Bank", "B", 1100, "", "NL91ABNA0417164300"}, {memorial, "Memoriaal", "M", 0}});
    // Code 3 has no account on purpose: a row with it must be refused. Code 7 is not created at
    // all, for the case of an unknown code.
    vat_codes({{.code = 1, .omschrijving = "Hoog inkoop", .soort = "I", .percentage = "21", .rekening = 1500},
               {.code = 3, .omschrijving = "Zonder rekening", .soort = "I", .percentage = "9", .rekening = 0}});
    // Group 1 leads creditors to 1600 and group 2 debtors to 1300. The relations below have no
    // account of their own set here, so their control account has to come from the group.
    put(Access::GROEP, [] {
      GRP.NUMMER = 1;
      GRP.SOORT = "C";
      GRP.REKENING = 1600;
    });
    put(Access::GROEP, [] {
      GRP.NUMMER = 2;
      GRP.SOORT = "D";
      GRP.REKENING = 1300;
    });
    // The IBAN is derived from the number, so a test entry with IBAN1001 finds relation 1001.
    for (const auto& [number, kind, group] : {std::tuple{debtor, "D", 2}, std::tuple{1002, "D", 2}, std::tuple{1003, "D", 2},
                                              std::tuple{creditor, "C", 1}, std::tuple{no_group, "D", 0}})
      put(Access::RELATIE, [number, kind, group] {
        REL.NUMMER = number;
        REL.SOORT = kind;
        REL.GROEP = group;
        REL.NAAM = "Relatie " + std::to_string(number);
        REL.IBAN = "IBAN" + std::to_string(number);
      });
    // Booking proposal for one IBAN: costs on 4000 with VAT code 1. No relation here has this
    // IBAN, so only the proposal can match it.
    put(Access::BOEKINGSVOORSTEL, [] {
      BKV.IBAN = "NL02ABNA0123456789";
      BKV.REKENING = 4000;
      BKV.BTWCODE = 1;
    });
    put(Access::BASISJAAR, [] {
      BAJ.NUMMER = 1;
      BAJ.JAAR = 2026;
    });
  }
  void TearDown() override {
    // The currency is a global and would otherwise carry over into the next test.
    GLO::ADMINVALUTA = "";
    JournalWorld::TearDown();
  }

  // An open item of `relation` (on its group's account), booked in the memorial journal.
  static void open_item(std::int32_t relation, std::int32_t invoice, const Decimal& amount) {
    for (rt::FileManager* f : {Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL}) ASSERT_EQ(f->open(), rt::Severity::Benign);
    {
      // The block ends the transaction before the files are closed below.
      rt::Transaction tx({Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL});
      // The head of the document is filled in the DBJ buffer; only its lines are passed to
      // post_journal_entry().
      DBJ.clear();
      DBJ.BOEKJAAR = 2026;
      DBJ.DAGBOEK = memorial;
      DBJ.DATUM = rt::make_date(2026, 3, 1);
      DBJ.PERIODE = 3;
      DBJ.REKENING = 8000;
      DBJ.OMSCHRIJVING = "Factuur " + std::to_string(invoice);
      // Found through the relation's group: 1001 gives 1300 and 2001 gives 1600.
      const std::int32_t account = ovlogic::relation_account(relation);
      const ovlogic::Outcome<std::int32_t> id = ovlogic::post_journal_entry(
          {{.number = Decimal(0), .account = 8000, .amount = -amount},
           {.number = Decimal(1), .account = account, .amount = amount, .relation = relation, .invoice = invoice}});
      EXPECT_TRUE(id) << id.message;
      EXPECT_EQ(tx.commit(), Status::Ok);
    }
    for (rt::FileManager* f : {Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL}) f->close();
  }

  // What the window reads for "Voorstel": the proposals, the relations and the open items.
  static MatchBasis read_basis(std::int32_t suspense_account = suspense) {
    // The open items pass through a work file, which is removed once they have been read into the
    // basis. Tests call this anew after a booking, because an earlier basis still lists the items
    // that booking cleared.
    ovlogic::OpenItemsFile file(Ovlogic::GETTEMPFILENAME(1));
    MatchBasis b;
    EXPECT_TRUE(ovlogic::collect_open_items('B', rt::make_date(2026, 3, 31), file));
    EXPECT_TRUE(read_match_basis(file, suspense_account, b));
    file.remove();
    return b;
  }
  // Text such as "1002/77 50", in the order the basis gives them. The tests compare whole lists,
  // so that order counts too.
  static std::vector<std::string> open_items() {
    std::vector<std::string> out;
    for (const OpenItem& o : read_basis().open_items)
      out.push_back(std::to_string(o.relation) + "/" + std::to_string(o.invoice) + " " + o.balance.normalized().to_string());
    return out;
  }

  // Every stored row of both journal tables, as text.
  static std::string journal_tables() {
    // Covers every field of every row, so two equal texts mean that nothing was added, removed or
    // altered in between. The tests use it as a snapshot around a booking that must fail.
    std::string out;
    for (rt::FileManager* f : {Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL}) {
      EXPECT_EQ(f->open(), rt::Severity::Benign);
      f->set();
      while (f->try_next() == Status::Ok) {
        for (const rt::FieldBase* field : f->buffer().fields()) out += field->to_display() + "|";
        out += "\n";
      }
      f->close();
    }
    return out;
  }
  // The lines of the document with number `document` of the bank journal: "line:account:amount".
  static std::vector<std::string> document_lines(std::int32_t document) {
    // Document numbers are looked up within the bank journal, since the memorial journal holds
    // documents of its own. The scan turns the number into the row's ID, by which the lines are
    // then fetched; 0 means it was not found.
    std::int32_t id = 0;
    rt::FileManager& f = *Access::DAGBOEKJOURNAAL;
    EXPECT_EQ(f.open(), rt::Severity::Benign);
    f.set();
    while (f.try_next() == Status::Ok)
      if (DBJ.DAGBOEK.value() == bank && DBJ.STUKNUMMER.value() == document) id = static_cast<std::int32_t>(DBJ.ID.value());
    f.close();
    EXPECT_NE(id, 0) << "document " << document;
    // Relation and invoice are added only when set, so a cost line reads "2:4000:100 Abonnement"
    // and a receipt "1:1300:-100 r1001 f1234 ...". The random test parses this text and needs the
    // space after the amount.
    return entry_lines(id, [] {
      return line_account_amount() + (GBJ.RELATIE.value() != 0 ? " r" + std::to_string(GBJ.RELATIE.value()) : "") +
             (GBJ.FACTUUR.value() != 0 ? " f" + std::to_string(GBJ.FACTUUR.value()) : "") + " " +
             rt::stripped(GBJ.OMSCHRIJVING.str());
    });
  }

  // Passing 0 stands for a suspense account that was not filled in.
  static BookingTarget target(std::int32_t suspense_account = suspense) {
    return {.journal = bank, .year = 2026, .period = 3, .suspense = suspense_account};
  }
};

// A receipt matched to its invoice, a payment by proposal with VAT and an unknown payment: one
// document, line 0 on the bank, the VAT as sub-line 2.1; the invoice leaves the open items. Read
// again and booked again, the statement books nothing twice.
TEST_P(BankBooking, AStatementBooksAsOneDocumentAndOnlyOnce) {
  if (!started_) return;
  // Only the first item is paid by the statement. The second, of another relation, must still be
  // open at the end.
  open_item(debtor, 1234, dec("100"));
  open_item(1002, 77, dec("50"));
  const camt::LoadedStatement s = statement({{"100.00", "IBAN1001", "", "Factuur 1234"},
                                             {"-121.00", "", "NL02ABNA0123456789", "Abonnement"},
                                             {"-30.00", "", "NL18RABO0300000001", "Onbekend"}});
  const std::vector<EntryProposal> proposals = propose(s, read_basis(), s.head.iban);
  const ovlogic::Outcome<std::int32_t> booked = book_statement(target(), s, proposals);
  ASSERT_TRUE(booked) << booked.message;
  EXPECT_EQ(document_lines(*booked), (std::vector<std::string>{
                                         "0:1100:-51 AFS-2026-031",
                                         "1:1300:-100 r1001 f1234 Ontvangst factuur 1234",
                                         "2:4000:100 Abonnement",
                                         "2.1:1500:21 BTW Abonnement",
                                         "3:1900:30 Onbekend",
                                     }));
  EXPECT_EQ(open_items(), (std::vector<std::string>{"1002/77 50"}));

  // Taken after the first booking, so the comparison below shows that the refused second one wrote
  // nothing.
  const std::string after = journal_tables();
  // The proposals are made again from the current open items, as a user would get them on a second
  // reading. The refusal must come from the statement itself, and its message gives the document
  // number of the first booking.
  const ovlogic::Outcome<std::int32_t> again = book_statement(target(), s, propose(s, read_basis(), s.head.iban));
  EXPECT_FALSE(again);
  EXPECT_EQ(again.message, "Afschrift \"AFS-2026-031\" is al geboekt in boekstuk " + std::to_string(*booked) + ".");
  EXPECT_EQ(journal_tables(), after);
  // Another statement of the same day with other balances is another statement.
  EXPECT_TRUE(book_statement(target(), statement({{"5.00", "", "", "Rente"}}, "AFS-2026-031", "949.00"), {}));
}

// What would book on a missing account is refused before anything is written, naming the
// statement and its entry.
TEST_P(BankBooking, WhatLacksAnAccountOrFallsOutsideTheYearIsRefusedBeforeBooking) {
  // The proposals are written out by hand instead of coming from propose(), so that a row can hold
  // combinations such as a VAT code that does not exist.
  if (!started_) return;
  struct Case {
    const char* what;
    camt::LoadedStatement statement;
    std::vector<EntryProposal> proposals;
    std::int32_t suspense;
    const char* message;
  };
  // The first two cases reach the suspense account by different ways: an entry without a proposal
  // goes there whole, and a row of 6 with neither relation nor account is the rest of an entry of
  // 10. In the year case the closing balance is dated 31-12-2025, and that date is checked against
  // fiscal year 2026.
  const std::vector<Case> cases = {
      {"no suspense account for an unmatched entry", statement({{"10.00"}}), {}, 0,
       "Afschrift \"AFS-2026-031\", post 1 moet op de rekening vraagposten worden geboekt, maar die is niet opgegeven."},
      {"no suspense account for a rest", statement({{"10.00"}}),
       {{.entry = 1, .status = EntryStatus::Matched, .rows = {{.relation = debtor, .invoice = 1, .amount = dec("4")}, {.amount = dec("6")}}}},
       0, "Afschrift \"AFS-2026-031\", post 1 moet op de rekening vraagposten worden geboekt, maar die is niet opgegeven."},
      {"a relation without a control account", statement({{"10.00"}}),
       {{.entry = 1, .status = EntryStatus::Matched, .rows = {{.relation = no_group, .amount = dec("10")}}}}, suspense,
       "Afschrift \"AFS-2026-031\", post 1: relatie 1009 heeft geen grootboekrekening (ook haar groep niet)."},
      {"a VAT code without its account", statement({{"-10.90"}}),
       {{.entry = 1, .status = EntryStatus::Matched, .rows = {{.account = 4100, .vat_code = 3, .amount = dec("-10.90")}}}},
       suspense, "Afschrift \"AFS-2026-031\", post 1: BTW-code 3 heeft geen grootboekrekening."},
      {"a VAT code that does not exist", statement({{"-10.90"}}),
       {{.entry = 1, .status = EntryStatus::Matched, .rows = {{.account = 4100, .vat_code = 7, .amount = dec("-10.90")}}}},
       suspense, "Afschrift \"AFS-2026-031\", post 1: BTW-code 7 bestaat niet."},
      {"a closing date in another fiscal year", statement({{"10.00"}}, "AFS-2025", "0", "", rt::make_date(2025, 12, 31)), {},
       suspense, "Afschrift \"AFS-2025\" heeft een einddatum (31-12-2025) buiten boekjaar 2026."},
      {"an entry in another currency", statement({{"10.00", "", "", "", "USD"}}), {}, suspense,
       "Afschrift \"AFS-2026-031\", post 1 is in USD; alleen posten in EUR worden geboekt."},
  };
  // One snapshot serves the whole loop: since no case may write, the tables must still equal it
  // after each of them.
  const std::string before = journal_tables();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ovlogic::Outcome<std::int32_t> booked = book_statement(target(c.suspense), c.statement, c.proposals);
    EXPECT_FALSE(booked);
    EXPECT_EQ(booked.message, c.message);
    EXPECT_EQ(journal_tables(), before);
  }
}

// Every write of the booking fails in turn: nothing of the statement is kept, the message names
// it, and once the store works again it books.
TEST_P(BankBooking, EachFailedWriteKeepsNothingOfTheStatement) {
  // Needs a store to wrap, so it also returns when the fixture has none in store_.
  if (!started_ || !store_) return;
  open_item(debtor, 1234, dec("100"));
  const camt::LoadedStatement s =
      statement({{"100.00", "IBAN1001", "", "Factuur 1234"}, {"-121.00", "", "NL02ABNA0123456789", "Abonnement"}});
  // Proposals and snapshot are made while the store still works normally, so the writes counted
  // later are those of the booking.
  const std::vector<EntryProposal> proposals = propose(s, read_basis(), s.head.iban);
  const std::string before = journal_tables();
  // Passes calls on to the real store and fails the one it is told to. Both storage kinds are
  // replaced, and the thread's file managers are dropped and built again so that the booking runs
  // through the wrapper.
  auto failing = std::make_shared<rt::data::testing::FailingStore>(store_);
  rt::data::set_store(rt::Storage::Local, failing);
  rt::data::set_store(rt::Storage::Server, failing);
  ovbase::kill_thread_managers();
  ovbase::init_thread_managers(ovcodes::testing::program_errors());
  // Round n lets write n fail. Once n is greater than the number of writes a booking makes,
  // nothing fails, the booking must succeed and the loop ends; that round is also the proof that
  // the earlier failures left nothing in its way.
  for (int n = 1;; ++n) {
    failing->fail_at(n);
    const ovlogic::Outcome<std::int32_t> booked = book_statement(target(), s, proposals);
    // Read before the failure is switched off; after that the checks below can use the store
    // without being hit themselves.
    const bool hit = failing->failed();
    failing->fail_at(0);
    if (!hit) {
      EXPECT_TRUE(booked) << booked.message;
      break;
    }
    EXPECT_FALSE(booked) << "write " << n;
    EXPECT_TRUE(booked.message.starts_with("Afschrift \"AFS-2026-031\" is niet geboekt.")) << booked.message;
    EXPECT_EQ(journal_tables(), before) << "write " << n;
    // Stops the test if bookings keep failing, where the loop would otherwise have no end.
    ASSERT_LT(n, 60);
  }
  // The one successful booking cleared invoice 1234, the only open item.
  EXPECT_EQ(open_items(), std::vector<std::string>{});
}

// Random statements against random open items: each booked entry sums to 0, line 0 is the net
// of the entries, every invoice a row cleared in full leaves the open items, and what no row
// took stands on the suspense account.
TEST_P(BankBooking, RandomStatementsKeepTheBooksWhole) {
  if (!started_) return;
  // The draws follow from the seed, so a failing run can be repeated with the same one.
  std::mt19937 random(ovtest::test_seed(20261226));
  const std::int32_t relations[] = {debtor, 1002, 1003, creditor};
  // The test's own record of what is still open, by relation and invoice. It is kept up to date
  // across the rounds and compared with what the ledger reports.
  std::map<std::pair<std::int32_t, std::int32_t>, Decimal> items;
  std::int32_t invoice = 100;
  // Twelve items, numbered 101 to 112, of 0.01 to 200.00, negative for the creditor. The invoice
  // number is raised while the key is built, so open_item() gets the same number.
  for (int i = 0; i < 12; ++i) {
    const std::int32_t relation = relations[random() % 4];
    Decimal amount = Decimal(static_cast<std::int64_t>(random() % 20000 + 1)) / Decimal(100);
    if (relation == creditor) amount = -amount;
    items[{relation, ++invoice}] = amount;
    open_item(relation, invoice, amount);
  }
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::string> references;
    std::vector<EntrySpec> specs;
    std::vector<std::string> amounts, ibans;
    const int count = 1 + static_cast<int>(random() % 6);
    for (int e = 0; e < count; ++e) {
      // An item can be drawn more than once for the same statement, so a later entry may find it
      // already partly or wholly taken.
      auto item = items.begin();
      std::advance(item, static_cast<long>(random() % items.size()));
      // Kinds 0 and 1 pay the full balance, with and without naming the invoice; kind 2 names it
      // but pays half; kind 3 names it with an unrelated amount of 0.01 to 90.00, which is money
      // in even for the creditor.
      const int kind = static_cast<int>(random() % 4);
      Decimal amount = kind == 3 ? Decimal(static_cast<std::int64_t>(random() % 9000 + 1)) / Decimal(100) : item->second;
      if (kind == 2) amount = amount / Decimal(2);
      amounts.push_back(amount.round(2).to_string());
      ibans.push_back("IBAN" + std::to_string(item->first.first));
      references.push_back(kind == 1 ? "Betaling" : "Factuur " + std::to_string(item->first.second));
    }
    // A second loop, because EntrySpec keeps pointers into these strings. Taken while the vectors
    // were still growing, they could be left dangling by a reallocation.
    for (int e = 0; e < count; ++e) {
      // Money out has the counterparty as creditor and money in as debtor, so the IBAN goes on the
      // side where propose() looks for it.
      const bool out = amounts[e].starts_with("-");
      specs.push_back({.amount = amounts[e].c_str(), .debtor_iban = out ? "" : ibans[e].c_str(),
                       .creditor_iban = out ? ibans[e].c_str() : "", .reference = references[e].c_str()});
    }
    // A different id per round keeps the statements from being taken for one that is already
    // booked.
    const camt::LoadedStatement s = statement(specs, ("AFS-" + std::to_string(round)).c_str());
    const std::vector<EntryProposal> proposals = propose(s, read_basis(), s.head.iban);
    const ovlogic::Outcome<std::int32_t> booked = book_statement(target(), s, proposals);
    ASSERT_TRUE(booked) << booked.message;

    Decimal net(0), lines(0), counter(0), on_suspense(0), expected_suspense(0);
    for (const camt::Entry& e : s.entries) net += e.amount;
    for (const EntryProposal& p : proposals) {
      // What rows put on a relation or on an account other than suspense. The remainder of the
      // entry is expected on suspense: an entry of 100 with rows of 30 on an invoice and 70 on
      // 1900 gives 100 - 30 = 70, and one without rows gives its full amount.
      Decimal taken(0);
      for (const ProposalRow& r : p.rows)
        if (r.relation != 0 || r.account != suspense) taken += r.amount;
      expected_suspense += s.entries[static_cast<std::size_t>(p.entry - 1)].amount - taken;
      // A part payment leaves the rest open: 40 against an item of 80 keeps 40 in the record.
      for (const ProposalRow& r : p.rows)
        if (r.relation != 0 && items.contains({r.relation, r.invoice})) items[{r.relation, r.invoice}] -= r.amount;
    }
    // Cleared items go only after all proposals are counted, so that several rows can lower the
    // same item first.
    std::erase_if(items, [](const auto& item) { return item.second.is_zero(); });
    for (const std::string& l : document_lines(*booked)) {
      // Cuts "2.1:1500:21 BTW ..." at its two colons and the first space after them: the account
      // is 1500 and the amount 21.
      const std::size_t a = l.find(':'), b = l.find(':', a + 1), end = l.find(' ', b);
      const Decimal amount = dec(l.substr(b + 1, end - b - 1).c_str());
      lines += amount;
      if (l.starts_with("0:")) counter = amount;
      if (l.substr(a + 1, b - a - 1) == std::to_string(suspense)) on_suspense += amount;
    }
    EXPECT_EQ(lines, Decimal(0));
    EXPECT_EQ(counter, net);
    EXPECT_EQ(on_suspense, -expected_suspense);
    std::vector<std::string> expected;
    // The map runs by relation and then invoice, and the ledger's list is expected in that same
    // order and notation.
    for (const auto& [key, amount] : items)
      expected.push_back(std::to_string(key.first) + "/" + std::to_string(key.second) + " " + amount.normalized().to_string());
    EXPECT_EQ(open_items(), expected);
  }
}

// Runs each booking test once per store; SetUp() compares the name with "postgres" to choose.
INSTANTIATE_TEST_SUITE_P(Stores, BankBooking, ::testing::Values("sqlite", "postgres"));

}  // namespace bank_import_test
}  // namespace ovledger::receivables
