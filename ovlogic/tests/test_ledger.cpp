/*
 * Checks how the ledger sums an account's balance and how it accepts or refuses a journal entry,
 * with tables the tests fill themselves. Each test names its tables' files in BST, creates the
 * thread's managers, opens the files and stores a small chart of accounts before it calls the
 * ledger. Data passes through the shared record buffers SCH, DBJ and GBJ: a test fills a buffer
 * and the manager inserts it, or the manager reads a record and the test takes it from the buffer.
 * What a test leaves in a buffer is therefore part of its input. Files are closed before the
 * managers are ended.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovlogic/ledger.h"
#include "ovlogic/tests/ovlogic_fixture.h"
#include "runtime/core/date.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/transaction.h"

namespace ovlogic::testing {
namespace {

using namespace Ovlogic;

using Ledger = OvlogicTest;

TEST_F(Ledger, TheBalanceSumsTheAccountsLinesOfThePeriodsExactlyAndLeavesTheBufferAlone) {
  // An administration's chart of accounts and journal, through the thread's managers.
  BST::SCHEMA = std::string("SCH001");
  BST::GROOTBOEKJOURNAAL = std::string("GBJ001");
  ovbase::init_thread_managers(program_errors());
  rt::FileManager& accounts = *Access::SCHEMA;
  ASSERT_EQ(accounts.open(), rt::Severity::Benign);
  for (std::int32_t number : {1000, 1100}) {
    SCH.clear();
    SCH.NUMMER = number;
    SCH.NAAM = "Rekening " + std::to_string(number);
    SCH.SOORT = "B";
    ASSERT_EQ(accounts.insert(), rt::Severity::Benign);
  }
  rt::FileManager& journal = *Access::GROOTBOEKJOURNAAL;
  ASSERT_EQ(journal.open(), rt::Severity::Benign);
  struct Line {
    std::int32_t id;
    std::int16_t year;
    std::int32_t account;
    std::uint8_t period;
    long long cents, foreign_cents;
  };
  // Only the first three lines belong to account 1000 in 2026. The fourth is on another account
  // and the fifth in another year; a sum that missed either filter would be off by 5.00 or 7.00.
  for (const Line& l : {Line{1, 2026, 1000, 0, 10, 20}, Line{2, 2026, 1000, 3, -3, -6}, Line{3, 2026, 1000, 12, 1, 2},
                        Line{4, 2026, 1100, 3, 500, 0}, Line{5, 2025, 1000, 3, 700, 0}}) {
    GBJ.clear();
    GBJ.ID = l.id;
    GBJ.REGEL = 1;
    GBJ.BOEKJAAR = l.year;
    GBJ.REKENING = l.account;
    GBJ.PERIODE = l.period;
    // set_int takes the amount in cents: 10, -3 and 1 add up to the 0.08 expected below.
    GBJ.BEDRAG.set_int(l.cents);
    GBJ.BEDRAGVV.set_int(l.foreign_cents);
    ASSERT_EQ(journal.insert(), rt::Severity::Benign);
  }
  journal.close();
  // An unsaved text stands in the journal's buffer while the balances are computed; the check
  // after them shows that the look-ups put the buffer back.
  GBJ.clear();
  GBJ.OMSCHRIJVING = "in bewerking";

  EXPECT_EQ(ledger_balance(2026, 1000, 0, 12)->to_string(), "0.08");
  struct Case {
    std::uint8_t from, to, currency;
    const char* expected;
  };
  // Both period bounds count: 0 to 12 takes 0.10 - 0.03 + 0.01, while 1 to 11 keeps only the -0.03
  // of period 3. Currency 0 and 1 give the base amount, 2 the foreign one: 0.20 - 0.06 + 0.02 =
  // 0.16.
  for (const Case& c : {Case{0, 12, 0, "0.08"}, Case{0, 12, 1, "0.08"}, Case{1, 11, 0, "-0.03"}, Case{0, 12, 2, "0.16"},
                        Case{4, 11, 0, "0.00"}})
    EXPECT_EQ(GETGROOTBOEKSALDO(2026, 1000, c.from, c.to, c.currency).to_string(), c.expected)
        << int(c.from) << "-" << int(c.to) << " " << int(c.currency);
  // An account that is not in the chart has a balance of zero.
  EXPECT_TRUE(GETGROOTBOEKSALDO(2026, 4711, 0, 12).is_zero());
  EXPECT_EQ(GBJ.OMSCHRIJVING.str(), "in bewerking");
  accounts.close();
  ovbase::kill_thread_managers();
}

// The journal's documents and lines as "year/journal/number:account=amount/foreign ...", one a line.
std::string journal_text() {
  // Needs both journals open and overwrites the DBJ and GBJ buffers.
  std::string out;
  rt::FileManager& documents = *Access::DAGBOEKJOURNAAL;
  rt::FileManager& lines = *Access::GROOTBOEKJOURNAAL;
  documents.set(&DBJ.IDkey);
  while (documents.try_next() == rt::data::Status::Ok) {
    const std::int32_t id = DBJ.ID.value();
    out += std::to_string(DBJ.BOEKJAAR.value()) + "/" + std::to_string(DBJ.DAGBOEK.value()) + "/" +
           std::to_string(DBJ.STUKNUMMER.value()) + ":";
    // With the rest of the key cleared, reading starts at the document's first line. The files
    // hold every document's lines together, so the loop has to stop at the first line with another
    // ID.
    GBJ.clear();
    GBJ.ID = id;
    lines.set_from(GBJ.IDkey);
    while (lines.try_next() == rt::data::Status::Ok && GBJ.ID.value() == id)
      out += " " + std::to_string(GBJ.REKENING.value()) + "=" + GBJ.BEDRAG.value().to_string() + "/" +
             GBJ.BEDRAGVV.value().to_string();
    out += "\n";
  }
  return out;
}

TEST_F(Ledger, AnEntryIsStoredOnlyWhenItBalancesInBothAmountsOnOpenAccountsAndKeepsItsNumber) {
  BST::SCHEMA = std::string("SCH001");
  BST::DAGBOEKJOURNAAL = std::string("DBJ001");
  BST::GROOTBOEKJOURNAAL = std::string("GBJ001");
  ovbase::init_thread_managers(program_errors());
  for (rt::FileManager* f : {Access::SCHEMA, Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL})
    ASSERT_EQ(f->open(), rt::Severity::Benign) << f->label();
  for (const std::int32_t number : {1300, 8000, 8999}) {
    SCH.clear();
    SCH.NUMMER = number;
    SCH.NAAM = "Rekening";
    SCH.SOORT = "B";
    SCH.VERVALLEN = number == 8999 ? 1 : 0;
    ASSERT_EQ(Access::SCHEMA->insert(), rt::Severity::Benign);
  }
  const auto dec = [](const char* t) { return *rt::Decimal::parse(t); };
  const auto post = [&](std::int32_t number, std::vector<LedgerLine> lines, const char* currency) {
    // Each entry gets its own transaction over both journals, so a refused one leaves neither a
    // document nor loose lines behind.
    rt::Transaction tx({Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL});
    EXPECT_EQ(tx.status(), rt::data::Status::Ok);
    // The document's head reaches post_journal_entry through the DBJ buffer; only the lines are
    // passed as an argument.
    DBJ.clear();
    DBJ.BOEKJAAR = 2026;
    DBJ.DAGBOEK = 70;
    DBJ.STUKNUMMER = number;
    DBJ.DATUM = rt::make_date(2026, 3, 10);
    DBJ.PERIODE = 3;
    DBJ.VALUTA = currency;
    const Outcome<std::int32_t> posted = post_journal_entry(lines);
    if (posted)
      EXPECT_EQ(tx.commit(), rt::data::Status::Ok);
    else
      tx.rollback();
    return posted ? std::string("ok") : posted.message;
  };
  const auto two = [&](const char* debit, const char* credit, const char* foreign_debit, const char* foreign_credit,
                       std::int32_t account = 8000) {
    return std::vector<LedgerLine>{{.number = dec("0"), .account = 1300, .amount = dec(debit), .foreign = dec(foreign_debit)},
                                   {.number = dec("1"), .account = account, .amount = dec(credit), .foreign = dec(foreign_credit)}};
  };
  // Lines 1 to `last` of a cent each, line 0 against them.
  const auto numbered_up_to = [&](int last) {
    // from_scaled(10000, 2) is 100.00, against 10000 lines of -0.01: the entry balances, so only
    // the number of lines can refuse it.
    std::vector<LedgerLine> lines{{.number = dec("0"), .account = 1300, .amount = rt::Decimal::from_scaled(last, 2)}};
    for (int n = 1; n <= last; ++n) lines.push_back({.number = rt::Decimal(n), .account = 8000, .amount = dec("-0.01")});
    return lines;
  };
  struct Case {
    const char* name;
    std::int32_t number;
    std::vector<LedgerLine> lines;
    const char* answer;
    const char* currency = "";  // the entry's; blank: the administration's
  };
  // The order matters, as the cases share one journal. The first stores 2026001, from which the
  // next free number follows and which a later case tries to use again. Refused entries use up no
  // number: 2026003 and 2026004 follow each other although four refusals lie between them.
  const Case cases[] = {
      {"a given number is kept", 2026001, two("121.00", "-121.00", "0", "0"), "ok"},
      {"no number: the next of the year and journal", 0, two("10.00", "-10.00", "8.10", "-8.10"), "ok"},
      {"off by a cent", 0, two("10.00", "-9.99", "0", "0"), "Het boekstuk is niet in evenwicht (verschil 0.01 / 0.00)."},
      {"in the administration's currency: the base amounts balance it", 0, two("10.00", "-10.00", "8.10", "-8.11"),
       "ok"},
      {"in another currency: both amounts must balance", 0, two("10.00", "-10.00", "8.10", "-8.11"),
       "Het boekstuk is niet in evenwicht (verschil 0.00 / -0.01).", "USD"},
      {"an account not in the chart", 0, two("1.00", "-1.00", "0", "0", 4711),
       "U heeft een ongeldige rekening opgegeven."},
      {"an expired account", 0, two("1.00", "-1.00", "0", "0", 8999),
       "Er kan niet worden geboekt op de vervallen grootboekrekening 8999"},
      {"a number another document has", 2026001, two("1.00", "-1.00", "0", "0"), "Het boekstuknummer komt al voor."},
      {"the highest line numbers the journal takes", 0,
       {{.number = dec("0"), .account = 1300, .amount = dec("3.00")},
        {.number = dec("9998.9"), .account = 8000, .amount = dec("-2.00")},
        {.number = dec("9999"), .account = 8000, .amount = dec("-1.00")}},
       "ok"},
      {"more lines than the line number takes", 0, numbered_up_to(10000), "Een boeking kan ten hoogste 9999 regels hebben."},
      {"a sub-line of the last line", 0,
       {{.number = dec("0"), .account = 1300, .amount = dec("1.00")},
        {.number = dec("9999.1"), .account = 8000, .amount = dec("-1.00")}},
       "Een boeking kan ten hoogste 9999 regels hebben."},
  };
  for (const Case& c : cases) EXPECT_EQ(post(c.number, c.lines, c.currency), c.answer) << c.name;
  // Just the four accepted entries are there. The third keeps its foreign amounts of 8.10 and
  // -8.11 as given, although they differ by a cent.
  EXPECT_EQ(journal_text(),
            "2026/70/2026001: 1300=121.00/0.00 8000=-121.00/0.00\n"
            "2026/70/2026002: 1300=10.00/8.10 8000=-10.00/-8.10\n"
            "2026/70/2026003: 1300=10.00/8.10 8000=-10.00/-8.11\n"
            "2026/70/2026004: 1300=3.00/0.00 8000=-2.00/0.00 8000=-1.00/0.00\n");
  for (rt::FileManager* f : {Access::SCHEMA, Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL})
    f->close();
  ovbase::kill_thread_managers();
}

}  // namespace
}  // namespace ovlogic::testing
