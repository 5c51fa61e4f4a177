// The journal import on both stores: every refusal of a bad file naming its line and storing
// nothing, a good file checked, stored and replaced, the other package's amounts, each failing
// write of an import leaving the journal as it was, and a random year carried whole from one
// administration's store to another's.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ovbase/dictionary/managers.h"
#include "ovledger/statements/tests/journal_import_world.h"
#include "ovlogic/ledger.h"
#include "runtime/data/sqlite_driver.h"
#include "runtime/data/tests/failing_store.h"
#include "runtime/data/transaction.h"
#include "tests/pg_test_server.h"
#include "tests/program.h"

namespace ovledger::testing {
namespace import_test {

using rt::Decimal;
using rt::MessageAnswer;

// Runs each test below once per store name given at the end of the file. When the world does not
// start, the skip in SetUp keeps the test body from running, so a machine without a data server
// reports a skip and not a failure.
class JournalImport : public ImportWorld, public ::testing::WithParamInterface<const char*> {
protected:
  void SetUp() override {
    if (!start_world(on_server())) GTEST_SKIP() << "no data server";
  }
  bool on_server() const { return std::string(GetParam()) == "postgres"; }

  ovtest::TempFolder other_folder_{"import-other"};
  // Holds the second store for as long as the fixture lives, beyond the test body that made it.
  // Members are destroyed in reverse order, so this reference goes before other_folder_, where the
  // SQLite store has its files.
  std::shared_ptr<rt::data::Store> keep_other_;
};

// One entry of two lines, as every bad file below starts from: H on line 1, D on 2, G on 3
// and 4, S on 5.
ExchangeFile good_file(const std::function<void(ex::Entry&, ex::Line&, ex::Line&)>& change = {}) {
  // The change works on the values before they are spelt out, so the resulting lines still follow
  // the layout. Damage to the text itself is done afterwards, with with_line and patched.
  ex::Entry e = memo_entry(501);
  ex::Line a = memo_line(1, 1000, "100.00"), b = memo_line(2, 4000, "-100.00");
  if (change) change(e, a, b);
  ExchangeFile f;
  f.header().entry(e).line(a).line(b).closing();
  return f;
}

// The same file with line `n` (from 1) replaced.
ExchangeFile with_line(ExchangeFile f, std::size_t n, std::string text) {
  // The file came in by value, so the caller's good file stays as it was for the next case. at()
  // throws when there is no line n, which shows a wrong number in a case at once.
  f.lines.at(n - 1) = std::move(text);
  return f;
}

// `text` with the characters from `position` (from 1) replaced by `by`.
std::string patched(std::string text, std::size_t position, const std::string& by) {
  // Replaces exactly as many characters as it puts in, so all later fields keep their positions
  // and only the chosen one is wrong. With position 62, for example, the twelve characters of the
  // amount in a G line change and nothing else does.
  return text.replace(position - 1, by.size(), by);
}

TEST_P(JournalImport, ABadFileIsRefusedNamingItsLineAndNothingIsStored) {
  struct Case {
    const char* why;
    ExchangeFile file;
    std::string message;
  };
  // The text cases are derived from this one file. Its five lines give the numbers that the
  // messages name.
  const ExchangeFile good = good_file();
  const std::string s_line = good.lines[4];
  ExchangeFile unbalanced_then_more;
  {
    ex::Entry second = memo_entry(502);
    unbalanced_then_more.header()
        .entry(memo_entry(501))
        .line(memo_line(1, 1000, "100.00"))
        .line(memo_line(2, 4000, "-90.00"))
        .entry(second)
        .line(memo_line(1, 1000, "-10.00"))
        .closing();
  }
  ExchangeFile twice = good_file();
  twice.lines.pop_back();
  twice.entry(memo_entry(501)).line(memo_line(1, 1000, "5.00")).line(memo_line(2, 4000, "-5.00")).closing();
  ExchangeFile line_first;
  // An amount of zero keeps the balance out of play: the G line's place before any D line is what
  // gets refused.
  line_first.header().line(memo_line(1, 1000, "0")).closing();
  ExchangeFile only_lines = good_file();
  only_lines.lines.erase(only_lines.lines.begin());

  const std::vector<Case> cases = {
      {"no header", only_lines, "Geen koprecord gevonden."},
      {"another year", with_line(good, 1, ex::header_line(1, 2025)),
       "Journaalposten hebben betrekking op ander boekjaar (2025)."},
      {"another administration", with_line(good, 1, ex::header_line(2, 2026)),
       "Journaalposten zijn afkomstig uit andere administratie."},
      {"no closing line", [&] {
         ExchangeFile f = good;
         f.lines.pop_back();
         return f;
       }(),
       "Geen sluit record gevonden."},
      {"an entry that does not balance before the next", unbalanced_then_more,
       "Journaalpost niet in evenwicht. op regel: 4"},
      {"the last entry does not balance", good_file([](ex::Entry&, ex::Line&, ex::Line& b) {
         b.amount = Decimal(-90);
       }),
       "Geïmporteerd bestand niet in evenwicht."},
      {"unknown journal", good_file([](ex::Entry& e, ex::Line&, ex::Line&) { e.journal = 9; }),
       "Ongeldig dagboek op regel: 2"},
      {"another kind of journal", good_file([](ex::Entry& e, ex::Line&, ex::Line&) { e.journal_kind = "V"; }),
       "Dagboektype komt niet overeen op regel: 2"},
      {"the entry's account unknown", good_file([](ex::Entry& e, ex::Line&, ex::Line&) { e.account = 9999; }),
       "Ongeldige grootboekrekening opgegeven op regel: 2"},
      {"period 0 outside the balance journal", good_file([](ex::Entry& e, ex::Line&, ex::Line&) { e.period = 0; }),
       "Ongeldige boekingsperiode op regel: 2"},
      {"period 13", good_file([](ex::Entry& e, ex::Line&, ex::Line&) { e.period = 13; }),
       "Ongeldige boekingsperiode op regel: 2"},
      {"a closed period", good_file([](ex::Entry& e, ex::Line&, ex::Line&) { e.period = 2; }),
       "Boekingsperiode gesloten op regel: 2"},
      {"the entry's relation unknown", good_file([](ex::Entry& e, ex::Line&, ex::Line&) { e.relation = 5555; }),
       "Ongeldig debiteuren- of crediteurennummer op regel: 2"},
      {"the entry's relation without its group",
       good_file([](ex::Entry& e, ex::Line&, ex::Line&) { e.relation = ImportWorld::orphan; }),
       "Relatie 3001 heeft geen geldige relatiegroep op regel: 2"},
      {"unknown currency", good_file([](ex::Entry& e, ex::Line&, ex::Line&) { e.currency = "XXX"; }),
       "Ongeldige valutasoort op regel: 2"},
      {"a line before any entry", line_first, "G-record zonder D-record op regel: 2"},
      {"the line's period", good_file([](ex::Entry&, ex::Line& a, ex::Line&) { a.period = 13; }),
       "Ongeldige boekingsperiode op regel: 3"},
      {"the line's period closed", good_file([](ex::Entry&, ex::Line& a, ex::Line&) { a.period = 2; }),
       "Boekingsperiode gesloten op regel: 3"},
      {"the line's relation unknown", good_file([](ex::Entry&, ex::Line& a, ex::Line&) { a.relation = 5555; }),
       "Ongeldig debiteuren- of crediteurennummer op regel: 3"},
      {"the line's relation without its group",
       good_file([](ex::Entry&, ex::Line& a, ex::Line&) { a.relation = ImportWorld::orphan; }),
       "Relatie 3001 heeft geen geldige relatiegroep op regel: 3"},
      {"unknown VAT code", good_file([](ex::Entry&, ex::Line& a, ex::Line&) { a.vat_code = 77; }),
       "Ongeldige BTW-code op regel: 3"},
      {"unknown cost centre", good_file([](ex::Entry&, ex::Line& a, ex::Line&) { a.cost_centre = 99; }),
       "Ongeldige kostenplaats op regel: 3"},
      {"a relation's line on an unknown account", good_file([](ex::Entry&, ex::Line& a, ex::Line&) {
         // With a relation on the line, its account is still checked: 9999 is refused even though
         // the debtor is known.
         a.relation = ImportWorld::debtor;
         a.account = 9999;
       }),
       "Ongeldige grootboekrekening op regel: 3"},
      {"the account's refusal wins over the line's others", good_file([](ex::Entry&, ex::Line& a, ex::Line&) {
         // Both values are wrong on the same line, and the expected message settles which of the
         // two is reported.
         a.vat_code = 77;
         a.account = 9999;
       }),
       "Ongeldige grootboekrekening op regel: 3"},
      {"a malformed amount", with_line(good, 3, patched(good.lines[2], 62, "00000010x.00")),
       "Ongeldig getal \"00000010x.00\" in veld Bedrag van het G-record op regel: 3"},
      {"an impossible date", with_line(good, 2, patched(good.lines[1], 15, "31022026")),
       "Ongeldige datum \"31022026\" in veld Datum van het D-record op regel: 2"},
      {"a document twice in the file", twice, "Er is een dubbel boekstuk 501 in dagboek 4 op regel: 5"},
      {"the debit control total", with_line(good, 5, patched(s_line, 14, "00000000100.01")),
       "Totaal debet komt niet overeen met controlegetal."},
      {"the credit control total", with_line(good, 5, patched(s_line, 28, "00000000099.00")),
       "Totaal credit komt niet overeen met controlegetal."},
      {"the count of entries", with_line(good, 5, patched(s_line, 2, "000002")),
       "Aantal journaalposten komt niet overeen met controlegetal."},
      {"the count of lines", with_line(good, 5, patched(s_line, 8, "000003")),
       "Aantal journaalregels komt niet overeen met controlegetal."},
  };
  // Taken once for all cases. Anything a refused import leaves behind would also show in the cases
  // after it, so the first failure is the one to look at.
  const std::string before = journal_state();
  for (const Case& c : cases)
    for (const char* mode : {"T", "P"}) {
      // Mode T only checks and P stores; both have to refuse with the same words. The last
      // argument allows overwriting, so the case of the repeated document also shows that this
      // permission covers entries already in the journal and not two in one file.
      SCOPED_TRACE(std::string(c.why) + ", mode " + mode);
      const Told told = import_file(c.file, mode, 1);
      // import_file gives 0 for a run that went through, 1 for a check that met existing numbers
      // and 2 for a refusal.
      EXPECT_EQ(told.result, 2);
      EXPECT_EQ(told.caption, "Fout");
      EXPECT_EQ(told.text, c.message);
      EXPECT_EQ(journal_state(), before);
    }
}

// A good file: checked (nothing written), stored, then met again: the check finds its number,
// an import without overwrite refuses it, one with overwrite replaces the entry with all its
// lines, and the file goes when the user says so.
TEST_P(JournalImport, AGoodFileIsCheckedStoredAndReplaced) {
  const std::string empty = journal_state();
  ExchangeFile file;
  ex::Entry sale = memo_entry(7001, 3, "V");
  sale.relation = debtor;
  sale.invoice = 7001;
  sale.due_date = rt::make_date(2026, 4, 4);
  // The lines balance on their amounts alone: 121.00 - 100.00 - 21.00 = 0. The VAT amount of -21
  // on the turnover line is information beside its amount and does not count towards the sum.
  ex::Line to_debtor = memo_line(1, 1300, "121.00");
  to_debtor.relation = debtor;
  to_debtor.invoice = 7001;
  to_debtor.original_invoice = 6999;
  ex::Line turnover = memo_line(2, revenue, "-100.00");
  turnover.vat_code = 2;
  turnover.vat_amount = Decimal(-21);
  turnover.cost_centre = 10;
  ex::Line vat = memo_line(3, creditors, "-21.00");
  // A line may fall in a later period than its entry: the sale is in period 3 and this line in 4.
  vat.period = 4;
  file.header().entry(sale).line(to_debtor).line(turnover).line(vat).entry(memo_entry(502));
  // A single line of zero balances by itself. In this format it is counted and kept, which makes 3
  // + 1 = 4 lines in the totals below.
  file.line(memo_line(1, bank, "0")).closing();

  Told check = import_file(file, "T");
  EXPECT_EQ(check.result, 0);
  EXPECT_EQ(check.caption, "Resultaat export");
  EXPECT_EQ(check.text, "Totaal aantal journaalposten: 2|Totaal aantal journaalregels: 4");
  // The check went through the whole file and found it good, yet nothing may have been written.
  EXPECT_EQ(journal_state(), empty);

  Told stored = import_file(file, "P", 0, "P", MessageAnswer::No);
  EXPECT_EQ(stored.result, 0);
  EXPECT_EQ(stored.caption, "Importeren voltooid");
  EXPECT_EQ(stored.text,
            "Resultaat import|Totaal aantal journaalposten: 2|Totaal aantal journaalregels: 4||Wilt u het "
            "importbestand verwijderen?");
  const std::vector<std::string> entries = entries_without_ids();
  ASSERT_EQ(entries.size(), 2u);
  // The sale: its fields from the file, the line's relation on its group's account.
  for (const char* part : {"DAGBOEK=3|", "STUKNUMMER=7001|", "RELATIE=1001|", "FACTUUR=7001|", "VALUTA=EUR|"})
    EXPECT_NE(entries[0].find(part), std::string::npos) << part << "\n" << entries[0];
  // The account and relation are searched as one piece of text because they stand next to each
  // other in a record. Found apart, they could come from two different lines.
  for (const char* part : {"REKENING=1300|RELATIE=1001|", "ORGFACTUUR=6999|", "KOSTENPLAATS=10|", "PERIODE=4|"})
    EXPECT_NE(entries[0].find(part), std::string::npos) << part << "\n" << entries[0];
  const std::string after = journal_state();

  // Met again.
  Told again = import_file(file, "T");
  // A check that meets existing numbers is no refusal: it returns 1 with no message text, which
  // leaves the question about overwriting to the caller.
  EXPECT_EQ(again.result, 1);
  EXPECT_EQ(again.text, "");
  Told refused = import_file(file, "P", 0);
  // Without permission to overwrite, the first D line with a known number stops the import. The
  // state compared next shows that entry 502, further on in the file, was not touched either.
  EXPECT_EQ(refused.result, 2);
  EXPECT_EQ(refused.text, "Er is een dubbel boekstuk 7001 in dagboek 3 op regel: 2");
  EXPECT_EQ(journal_state(), after);

  // Replaced: the same entries under new ids, the old lines gone with them.
  ExchangeFile changed;
  ex::Entry memo = memo_entry(502);
  memo.description = "Vervangen";
  // The new file holds only entry 502, so it also shows that replacing one entry leaves the sale
  // alone. The old 502 had one line and the new one has two.
  changed.header().entry(memo).line(memo_line(1, bank, "3.00")).line(memo_line(2, costs, "-3.00")).closing();
  const std::string path = (folder_.path() / "import.txt").string();
  Told replaced = import_file(changed, "P", 1, "P", MessageAnswer::Yes);
  EXPECT_EQ(replaced.result, 0);
  EXPECT_FALSE(std::filesystem::exists(path));
  const std::vector<std::string> now = entries_without_ids();
  ASSERT_EQ(now.size(), 2u);
  // The texts carry no ids, so an entry that was not in the file has to compare equal in full.
  EXPECT_EQ(now[0], entries[0]);
  EXPECT_NE(now[1].find("OMSCHRIJVING=Vervangen|"), std::string::npos) << now[1];
  EXPECT_NE(now[1].find("BEDRAG=3.00|"), std::string::npos) << now[1];
  std::size_t lines = 0;
  // Each line of an entry starts with a line break and two spaces in this text. Counting them
  // gives 2; had the old zero line stayed behind, it would be 3.
  for (std::size_t at = now[1].find("\n  "); at != std::string::npos; at = now[1].find("\n  ", at + 1)) ++lines;
  EXPECT_EQ(lines, 2u) << now[1];
}

// The other package's layout: amounts of a foreign entry are in its currency, at the rate the
// currency has here; a line of nothing is counted but not kept; the rounding of each line goes
// on the last, so the entry balances.
TEST_P(JournalImport, TheOtherPackagesAmountsAreInTheEntrysCurrency) {
  ExchangeFile file;
  ex::Entry dollars = memo_entry(801);
  dollars.currency = "USD";
  // The two rates give different amounts, so it shows which was used: 10.01 at 2 would be 20.02,
  // at 1.5 it is 15.02 after rounding.
  dollars.rate = Decimal(2);  // what the file says; the currency's own 1.5 counts
  file.header()
      .entry(dollars)
      .line(memo_line(1, bank, "10.01"))
      .line(memo_line(2, bank, "10.01"))
      .line(memo_line(3, costs, "0"))
      .line(memo_line(4, costs, "-20.02"))
      .closing();
  Told stored = import_file(file, "P", 0, "I");
  // The checks below read the stored entry, so a refused import ends the test here with its
  // message.
  ASSERT_EQ(stored.result, 0) << stored.text;
  EXPECT_EQ(stored.text,
            "Resultaat import|Totaal aantal journaalposten: 1|Totaal aantal journaalregels: 4||Wilt u het "
            "importbestand verwijderen?");
  const std::vector<std::string> entries = entries_without_ids();
  ASSERT_EQ(entries.size(), 1u);
  const std::string& e = entries[0];
  EXPECT_NE(e.find("KOERS=1.500000|"), std::string::npos) << e;
  // 10.01 × 1.5 = 15.015 → 15.02 twice; -20.02 × 1.5 = -30.03, less the 0.01 left over.
  for (const char* part : {"REGEL=1.0|", "BEDRAG=15.02|BEDRAGVV=10.01|", "REGEL=4.0|", "BEDRAG=-30.04|BEDRAGVV=-20.02|"})
    EXPECT_NE(e.find(part), std::string::npos) << part << "\n" << e;
  // The line of zero still counts in the 4 reported above. The lines after it keep their numbers
  // from the file, so REGEL goes from 2 to 4.
  EXPECT_EQ(e.find("REGEL=3.0|"), std::string::npos) << e;
}

// Each write of an import that replaces an entry fails in turn, up to and with the commit: the
// journal stays as it was, and past the last the import goes through.
TEST_P(JournalImport, EachFailingWriteOfAnImportLeavesTheJournalAsItWas) {
  ExchangeFile first;
  first.header().entry(memo_entry(601)).line(memo_line(1, bank, "7.00")).line(memo_line(2, costs, "-7.00"));
  first.closing();
  // Stored before the failing store is put in between, so that the imports below have an entry to
  // replace.
  ASSERT_EQ(import_file(first, "P").result, 0);
  ExchangeFile second;
  ex::Entry replacing = memo_entry(601);
  replacing.description = "Nieuw";
  second.header()
      .entry(replacing)
      .line(memo_line(1, bank, "8.00"))
      .line(memo_line(2, costs, "-8.00"))
      .entry(memo_entry(602))
      .line(memo_line(1, bank, "1.00"))
      .line(memo_line(2, revenue, "-1.00"))
      .closing();

  auto failing = std::make_shared<rt::data::testing::FailingStore>(store_);
  // Both storages get the same wrapper, so the writes are counted whichever store the parameter
  // chose.
  rt::data::set_store(rt::Storage::Local, failing);
  rt::data::set_store(rt::Storage::Server, failing);
  // The managers are ended and set up again after the swap, so the ones used from here on are made
  // with the wrapper in place.
  ovbase::kill_thread_managers();
  ovbase::init_thread_managers(ovcodes::testing::program_errors());
  const std::string before = journal_state();
  // The loop finds the number of writes by itself: n rises by one until a run ends without
  // reaching its failing write. An import that makes more writes later is then covered without a
  // change here.
  int n = 1;
  for (;; ++n) {
    SCOPED_TRACE(n);
    ASSERT_LT(n, 500) << "the import does not come to an end";
    failing->fail_at(n);
    const Told told = import_file(second, "P", 1);
    // Asked before the store is disarmed below, while the answer still belongs to this run.
    const bool failed = failing->failed();
    // Writes are counted from 1, so 0 lets them all pass, and reading the state below runs
    // undisturbed.
    failing->fail_at(0);
    if (!failed) {  // fewer writes than n: the whole run went through
      EXPECT_EQ(told.result, 0) << told.text;
      break;
    }
    EXPECT_EQ(told.result, 2);
    EXPECT_EQ(told.caption, "Fout");
    // Stops the test at the first difference, because the next round has to start from the same
    // journal for its n to mean the same write.
    ASSERT_EQ(journal_state(), before);
  }
  // The old entry's header and lines out, two entries with two lines each in, and the commit.
  EXPECT_GT(n, 8);
  // Entry 601 was replaced and not added a second time, so with 602 there are two.
  const std::vector<std::string> now = entries_without_ids();
  ASSERT_EQ(now.size(), 2u);
  EXPECT_NE(now[0].find("OMSCHRIJVING=Nieuw|"), std::string::npos) << now[0];
}

// A random year of sales, memorial and foreign entries, booked here, exported journal by
// journal and imported into another administration's store: the same entries, field for field,
// under the ids that store gives.
TEST_P(JournalImport, ARandomYearExportedAndImportedElsewhereGivesTheSameEntries) {
  // The seed is new on each run and goes into the output and the trace. Putting a reported number
  // here makes the same year again.
  const unsigned seed = std::random_device{}();
  std::cout << "seed " << seed << "\n";
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  // Both bounds are included, so pick(0, 2) == 0 holds one time in three.
  const auto pick = [&rng](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
  // Whole cents from -50000.00 to 50000.00. A last line that makes up for five of these reaches at
  // most 250000.00, well inside the twelve positions of an amount.
  const auto cents = [&pick] { return Decimal::from_scaled(pick(-5000000, 5000000), 2); };
  for (rt::FileManager* f : {Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL}) ASSERT_EQ(f->open(), rt::Severity::Benign);
  {
    // One transaction spans both tables, so the entries and their lines are committed together at
    // the end of the block.
    rt::Transaction tx({Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL});
    ASSERT_EQ(tx.status(), rt::data::Status::Ok);
    const std::int32_t accounts[] = {bank, costs, revenue, creditors};
    for (int n = 0, entries = pick(5, 25); n < entries; ++n) {
      // Only memorial entries can be foreign; sales are always in EUR.
      const bool sale = pick(0, 2) == 0, foreign = !sale && pick(0, 2) == 0;
      // Starts at 3 because the import refuses period 2 as closed. Days stop at 28 below, so each
      // date exists in every month.
      const int period = pick(3, 12);
      // The record buffer is shared by all rounds. Without clearing, the relation, account and
      // invoice of a sale would stay in the memorial entry after it.
      DBJ.clear();
      DBJ.BOEKJAAR = 2026;
      DBJ.DAGBOEK = sale ? 3 : 4;
      DBJ.PERIODE = period;
      DBJ.DATUM = rt::make_date(2026, period, pick(1, 28));
      DBJ.VERVALDATUM = sale ? rt::make_date(2026, period, 28) : 0;
      DBJ.VALUTA = foreign ? "USD" : "EUR";
      DBJ.KOERS = foreign ? *Decimal::parse("1.5") : Decimal(1);
      DBJ.OMSCHRIJVING = (foreign ? "Dollars " : "Boeking ") + std::to_string(n);
      DBJ.STATUS = pick(0, 1);
      if (sale) {
        DBJ.RELATIE = debtor;
        DBJ.REKENING = debtors;
        DBJ.FACTUUR = 9000 + n;
      }
      std::vector<ovlogic::LedgerLine> lines;
      // Running sums of the amounts and the foreign amounts, which the last line of the entry
      // brings back to zero.
      Decimal base(0), other(0);
      for (int i = 1, count = pick(2, 6); i <= count; ++i) {
        ovlogic::LedgerLine l;
        l.number = Decimal(i);
        // From the entry's own period onwards, so lines of later periods occur here too.
        l.period = static_cast<std::uint8_t>(pick(period, 12));
        l.date = rt::make_date(2026, *l.period, pick(1, 28));
        l.description = "Regel " + std::to_string(n) + "." + std::to_string(i);
        const bool on_debtor = sale && i == 1;
        l.account = on_debtor ? debtors : accounts[pick(0, 3)];
        if (on_debtor) {
          l.relation = debtor;
          l.invoice = 9000 + n;
        }
        // Either no cost centre or 10, one that the import accepts.
        l.cost_centre = static_cast<std::int16_t>(pick(0, 1) * 10);
        if (pick(0, 3) == 0) {
          l.vat_code = 2;
          l.vat_amount = cents();
          l.vat_inclusive = pick(0, 1) == 1;
        }
        // The upper bound is the largest number that fits the eight positions of an invoice in the
        // file.
        l.original_invoice = pick(0, 4) == 0 ? pick(1, 99999999) : 0;
        if (i < count) {
          l.amount = cents();
          // Drawn apart from the amount, not derived from it by the rate. The entries can only
          // come back equal if the file carries both and this format's import does not work one
          // out from the other.
          if (foreign) l.foreign = cents();
        } else {
          // After 12.34 and -2.00, for example, the last amount is -10.34. The foreign amounts are
          // closed the same way.
          l.amount = -base;
          l.foreign = -other;
        }
        base += l.amount;
        other += l.foreign;
        lines.push_back(std::move(l));
      }
      // Only the lines are passed; the entry's own fields stand ready in DBJ.
      const ovlogic::Outcome<std::int32_t> id = ovlogic::post_journal_entry(lines);
      ASSERT_TRUE(id) << id.message;
    }
    ASSERT_EQ(tx.commit(), rt::data::Status::Ok);
  }
  for (rt::FileManager* f : {Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL}) f->close();
  const std::vector<std::string> here = entries_without_ids();
  // At least five entries were booked, so the comparison at the end cannot pass on two empty
  // lists.
  ASSERT_GE(here.size(), 5u);

  std::vector<std::string> files;
  // The export takes one journal at a time, so sales and memorial each get a file of their own.
  for (const int journal : {3, 4}) {
    const std::string path = (folder_.path() / ("dagboek" + std::to_string(journal) + ".txt")).string();
    auto run = driver_->start("ProcessExporterenJournaalposten", [=] {
      BST::EXPORT = path;
      ProcessExporterenJournaalposten(2026, static_cast<std::uint8_t>(journal), 1, 12, "P");
      return 0;
    });
    rt::ui::testing::Screen told = run.screen();
    EXPECT_EQ(told.caption(), "Resultaat export") << told.message().text;
    told.answer(MessageAnswer::Ok);
    run.result();
    files.push_back(path);
  }

  // The other administration: a store of its own with the same chart, journals and relations.
  std::shared_ptr<rt::data::Store> other;
  if (on_server()) {
    other = rt::data::pg_test::make_store();
    ASSERT_NE(other, nullptr);
  } else {
    other = std::make_shared<rt::data::SqliteStore>(other_folder_.path());
  }
  // The expected entries and both files are ready by now; from here on everything is read from and
  // written to the other store.
  rt::data::set_store(rt::Storage::Local, other);
  rt::data::set_store(rt::Storage::Server, other);
  keep_other_ = other;
  ovbase::kill_thread_managers();
  ovbase::init_thread_managers(ovcodes::testing::program_errors());
  seed_master_data();
  // The master data is seeded anew, but the journal starts empty, so whatever the last comparison
  // finds came in through the files.
  ASSERT_EQ(entries_without_ids(), std::vector<std::string>{});
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    // A result of 0 and not 1 also tells that none of the document numbers is in this store yet.
    EXPECT_EQ(import_path(path, "T").result, 0);
    const Told stored = import_path(path, "P");
    EXPECT_EQ(stored.result, 0) << stored.text;
  }
  // Compares the order of the entries as well as their fields.
  EXPECT_EQ(entries_without_ids(), here);
}

INSTANTIATE_TEST_SUITE_P(Stores, JournalImport, ::testing::Values("sqlite", "postgres"));

}  // namespace import_test
}  // namespace ovledger::testing
