#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/ledger.h"
#include "ovlogic/settings.h"
#include "ovlogic/table_access.h"
#include "ovlogic/tests/ovlogic_fixture.h"
#include "runtime/core/date.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/stores.h"
#include "runtime/data/tests/failing_store.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "tests/seed.h"

namespace ovlogic::testing {
namespace journal_entries_test {

// The text must be a valid number, since the parse result is used without a check. Amounts start
// from text so that 0.21 is exactly 0.21.
rt::Decimal dec(const char* text) { return *rt::Decimal::parse(text); }

// Journals of every kind, a creditor and a debtor in groups with their collective accounts, and
// the accounts the rules name.
class JournalEntries : public OvlogicTest, public ::testing::WithParamInterface<const char*> {
protected:
  void SetUp() override {
    OvlogicTest::SetUp();
    // Without a data server store_ is emptied, and each test of this fixture returns at once when
    // it finds it so. The "postgres" instances then pass without having tested anything.
    if (std::string(GetParam()) == "postgres" && !use_data_server()) {
      store_.reset();
      return;
    }
    // A table needs its name by the time it is opened; tests that use further tables, such as
    // VAL001, set the name just before their own open. TearDown empties these names again.
    BST::SCHEMA = std::string("SCH001");
    BST::DAGBOEK = std::string("DGB001");
    BST::DAGBOEKJOURNAAL = std::string("DBJ001");
    BST::GROOTBOEKJOURNAAL = std::string("GBJ001");
    BST::RELATIE = std::string("REL001");
    BST::GROEP = std::string("GRP001");
    // The received invoices booked in an entry follow its lines.
    BST::TEONTVANGENFACTUREN = std::string("TOF001");
    ovbase::init_thread_managers(program_errors());
    for (rt::FileManager* f : tables()) ASSERT_EQ(f->open(), rt::Severity::Benign) << f->label();
    // Lines can be booked on these accounts only. 4711 is left out, and a test below counts on its
    // being refused.
    for (const std::int32_t account : {1000, 1100, 1300, 1600, 1900, 1950, 2000, 4000, 8000, 8100})
      add_account(account);
    struct Journal {
      std::uint8_t number;
      const char* kind;
      std::int32_t account;
    };
    // Cash and bank journals carry their own counter account. Purchase (40) and sales (50) have 0,
    // because theirs comes from the relation's group, and 60 and 70 fall back on the setting
    // RekeningSluit. Journal 80 is a bank journal without an account, there to be refused.
    for (const Journal& j : {Journal{10, "K", 1000}, Journal{20, "B", 1100}, Journal{30, "T", 1100},
                             Journal{40, "I", 0}, Journal{50, "V", 0}, Journal{60, "M", 0}, Journal{70, "O", 0},
                             Journal{80, "B", 0}}) {
      DGB.clear();
      DGB.NUMMER = j.number;
      DGB.NAAM = std::string("Dagboek ") + j.kind;
      DGB.SOORT = j.kind;
      DGB.REKENING = j.account;
      ASSERT_EQ(Access::DAGBOEK->insert(), rt::Severity::Benign);
    }
    struct Group {
      std::int16_t number;
      const char* kind;
      std::int32_t account;
    };
    for (const Group& g : {Group{1, "D", 1300}, Group{2, "C", 1600}, Group{3, "C", 0}}) {
      GRP.clear();
      GRP.NUMMER = g.number;
      GRP.SOORT = g.kind;
      GRP.REKENING = g.account;
      ASSERT_EQ(Access::GROEP->insert(), rt::Severity::Benign);
    }
    struct Relation {
      std::int32_t number;
      const char* kind;
      std::int16_t group;
    };
    for (const Relation& r : {Relation{100, "D", 1}, Relation{200, "C", 2}, Relation{300, "C", 3}}) {
      REL.clear();
      REL.NUMMER = r.number;
      REL.SOORT = r.kind;
      REL.GROEP = r.group;
      REL.NAAM = "Relatie " + std::to_string(r.number);
      ASSERT_EQ(Access::RELATIE->try_insert_unchecked(), rt::data::Status::Ok);  // only what the ledger reads
    }
    Ovlogic::PUTBASISVAR(1, "RekeningSluit", "1900");
  }
  void TearDown() override {
    // When SetUp stopped early there are no open tables and no managers to clean up. Otherwise the
    // tables are closed first, while the managers they belong to still exist.
    if (store_) {
      for (rt::FileManager* f : tables()) f->close();
      ovbase::kill_thread_managers();
    }
    for (auto* name : {&BST::SCHEMA, &BST::DAGBOEK, &BST::DAGBOEKJOURNAAL, &BST::GROOTBOEKJOURNAAL, &BST::RELATIE,
                       &BST::GROEP, &BST::TEONTVANGENFACTUREN})
      *name = std::string();
    OvlogicTest::TearDown();
  }

  // The list is built anew on each call, because the test with failing writes ends the thread's
  // managers and makes new ones; pointers kept from before would no longer hold.
  static std::vector<rt::FileManager*> tables() {
    return {Access::SCHEMA, Access::DAGBOEK, Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL, Access::RELATIE,
            Access::GROEP};
  }
  // A failed ASSERT leaves this function only, so SetUp would go on with the next account after
  // reporting it.
  static void add_account(std::int32_t number) {
    SCH.clear();
    SCH.NUMMER = number;
    SCH.NAAM = "Rekening " + std::to_string(number);
    SCH.SOORT = "B";
    ASSERT_EQ(Access::SCHEMA->insert(), rt::Severity::Benign);
  }

  // A new entry in `journal`, period 3 of 2026.
  static std::int32_t entry(std::uint8_t journal, std::int32_t relation = 0, const char* rate = "1") {
    // The buffer still holds the last record used, and any field not cleared would be saved with
    // the new entry. After create_entry it holds the created entry, from which tests read the
    // number it was given.
    DBJ.clear();
    DBJ.BOEKJAAR = 2026;
    DBJ.DAGBOEK = journal;
    DBJ.DATUM = rt::make_date(2026, 3, 10);
    DBJ.PERIODE = 3;
    DBJ.RELATIE = relation;
    // The comparison is on the text: "1" means the own currency, left empty here, and any other
    // text, even "1.0", makes it an entry in USD.
    DBJ.VALUTA = std::string(rate) == "1" ? "" : "USD";
    DBJ.KOERS = dec(rate);
    DBJ.OMSCHRIJVING = "Boekstuk";
    const Outcome<std::int32_t> id = create_entry();
    EXPECT_TRUE(id) << id.message;
    // A refusal is reported and then gives 0, so the test goes on with an ID that belongs to no
    // entry made here.
    return id ? *id : 0;
  }
  // The line gets no number, which leaves the choice to save_entry_line: the first line of an
  // entry becomes 1, the next 2.
  static LedgerLine line(std::int32_t account, const char* amount, const char* foreign = "0") {
    return {.account = account, .amount = dec(amount), .foreign = dec(foreign), .description = "Regel"};
  }

  // The lines of entry `id` as "number:account=amount/foreign" in line order.
  static std::string lines_of(std::int32_t id) {
    std::string out;
    rt::View view(*Access::GROOTBOEKJOURNAAL);
    view.order(&GBJ.IDkey);
    // The view takes its limits from the buffer: range(1) holds the first part of the key to the
    // ID set here. The rest of the key orders the lines, so 1.1 comes between 1 and 2.
    GBJ.clear();
    GBJ.ID = id;
    view.range(1);
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a function
    // that returns a string.
    EXPECT_EQ(view.open(), rt::data::Status::Ok);
    each_row<GROOTBOEKJOURNAAL>(view, [&](const GROOTBOEKJOURNAAL& r) {
      out += (out.empty() ? "" : " ") + r.REGEL.value().to_string() + ":" + std::to_string(r.REKENING.value()) + "=" +
             r.BEDRAG.value().to_string() + "/" + r.BEDRAGVV.value().to_string();
    });
    view.close();
    return out;
  }
  // Every entry's lines sum to 0 in both amounts, line 0 follows its rule and every sub-line has
  // its main line; the first fault found, or empty.
  static std::string invariant_fault() {
    // What is needed of a header to judge its lines, kept apart from the buffer that the reading
    // moves on.
    struct Entry {
      std::int32_t id;
      std::uint8_t journal;
      bool foreign;  // held to 0 in the foreign amounts too
    };
    // All headers are read before any line is, so the view on the headers has gone out of scope
    // when the views on the lines open.
    std::vector<Entry> entries;
    {
      rt::View view(*Access::DAGBOEKJOURNAAL);
      view.order(&DBJ.IDkey);
      if (view.open() != rt::data::Status::Ok) return "no documents";
      each_row<DAGBOEKJOURNAAL>(view, [&](const DAGBOEKJOURNAAL& r) {
        entries.push_back({static_cast<std::int32_t>(r.ID.value()), static_cast<std::uint8_t>(r.DAGBOEK.value()),
                           balances_in_foreign(r.VALUTA.str())});
      });
    }
    for (const auto& [id, journal, in_foreign] : entries) {
      rt::View view(*Access::GROOTBOEKJOURNAAL);
      view.order(&GBJ.IDkey);
      GBJ.clear();
      GBJ.ID = id;
      view.range(1);
      if (view.open() != rt::data::Status::Ok) return "no lines";
      rt::Decimal amount(0), foreign(0), rest(0), rest_foreign(0);
      bool counter = false;
      int others = 0;
      std::set<long long> mains;
      std::vector<rt::Decimal> subs;
      each_row<GROOTBOEKJOURNAAL>(view, [&](const GROOTBOEKJOURNAAL& r) {
        const rt::Decimal n = r.REGEL.value();
        amount += r.BEDRAG.value();
        foreign += r.BEDRAGVV.value();
        if (n.is_zero()) {
          counter = true;
          return;
        }
        ++others;
        rest += r.BEDRAG.value();
        rest_foreign += r.BEDRAGVV.value();
        if (n.truncate(0) == n)
          mains.insert(n.to_int());
        else
          subs.push_back(n);
      });
      const std::string at = "entry " + std::to_string(id) + ": " + lines_of(id);
      // The foreign amounts are held to 0 only where the entry's currency asks for it; an opening
      // balance may mix the amounts of several currencies.
      if (!amount.is_zero() || (in_foreign && !foreign.is_zero())) return at + " does not balance";
      const char kind = journal_kind(journal);
      if (counter != keeps_counter_line(kind, others > 0, -rest, in_foreign ? -rest_foreign : rt::Decimal(0)))
        return at + " line 0 out of rule";
      for (const rt::Decimal& s : subs)
        if (!mains.contains(s.to_int())) return at + " sub-line without its main line";
    }
    return {};
  }
};

TEST_P(JournalEntries, LineZeroBalancesEachKindOnItsOwnAccount) {
  if (!store_) return;
  struct Case {
    const char* name;
    std::uint8_t journal;
    std::int32_t relation;
    std::vector<LedgerLine> lines;
    const char* expected;
  };
  const Case cases[] = {
      {"cash: the journal's account", 10, 0, {line(4000, "25.00")}, "0.0:1000=-25.00/0.00 1.0:4000=25.00/0.00"},
      {"bank", 20, 0, {line(4000, "-10.00"), line(8000, "4.00")}, "0.0:1100=6.00/0.00 1.0:4000=-10.00/0.00 2.0:8000=4.00/0.00"},
      {"purchase: the creditor group's account", 40, 200, {line(4000, "121.00")},
       "0.0:1600=-121.00/0.00 1.0:4000=121.00/0.00"},
      {"purchase at 0 keeps its line 0", 40, 200, {line(4000, "5.00"), line(8000, "-5.00")},
       "0.0:1600=0.00/0.00 1.0:4000=5.00/0.00 2.0:8000=-5.00/0.00"},
      {"sales: the debtor group's account", 50, 100, {line(8000, "-50.00")}, "0.0:1300=50.00/0.00 1.0:8000=-50.00/0.00"},
      {"memorial off balance: RekeningSluit", 60, 0, {line(4000, "3.00")}, "0.0:1900=-3.00/0.00 1.0:4000=3.00/0.00"},
      {"memorial in balance: no line 0", 60, 0, {line(4000, "3.00"), line(8000, "-3.00")},
       "1.0:4000=3.00/0.00 2.0:8000=-3.00/0.00"},
      // The lines keep their open items' foreign amounts, of several currencies; the entry is in
      // the administration's and balances in the base amounts.
      {"opening balance: line 0 without the lines' foreign amounts", 70, 0,
       {line(4000, "15.00", "10.00"), line(8000, "-5.00", "-7.00")}, "0.0:1900=-10.00/0.00 1.0:4000=15.00/10.00 2.0:8000=-5.00/-7.00"},
  };
  for (const Case& c : cases) {
    // Each case has an entry of its own, so its lines start again at 1.
    const std::int32_t id = entry(c.journal, c.relation);
    for (const LedgerLine& l : c.lines) {
      const Outcome<rt::Decimal> saved = save_entry_line(id, l, {});
      EXPECT_TRUE(saved) << c.name << ": " << saved.message;
    }
    EXPECT_EQ(lines_of(id), c.expected) << c.name;
  }
  // Removing the last line of a purchase entry removes its line 0 as well.
  const std::int32_t id = entry(40, 200);
  ASSERT_TRUE(save_entry_line(id, line(4000, "7.00"), {}));
  ASSERT_TRUE(delete_entry_line(id, dec("1")));
  EXPECT_EQ(lines_of(id), "");
  EXPECT_EQ(invariant_fault(), "");
}

TEST_P(JournalEntries, AMissingCounterAccountRefusesTheSaveNamingIt) {
  if (!store_) return;
  struct Case {
    std::uint8_t journal;
    std::int32_t relation;
    const char* message;
  };
  Ovlogic::PUTBASISVAR(1, "RekeningSluit", "");
  // One case for each place a counter account can come from: the journal itself, the group of the
  // relation, and the setting emptied above.
  for (const Case& c : {Case{80, 0, "Dagboek 80 heeft geen grootboekrekening."},
                        Case{40, 300, "De groep 3 van relatie 300 heeft geen grootboekrekening."},
                        Case{60, 0, "U heeft geen rekening opgegeven in de instelling \"RekeningSluit\"."}}) {
    const std::int32_t id = entry(c.journal, c.relation);
    const Outcome<rt::Decimal> saved = save_entry_line(id, line(4000, "1.00"), {});
    EXPECT_FALSE(saved);
    EXPECT_EQ(saved.message, c.message);
    EXPECT_EQ(lines_of(id), "") << "nothing of the refused line is kept";
  }
  // Nor is a line booked on an account the chart does not have.
  Ovlogic::PUTBASISVAR(1, "RekeningSluit", "1900");
  const std::int32_t id = entry(60);
  EXPECT_EQ(save_entry_line(id, line(4711, "1.00"), {}).message, "U heeft een ongeldige rekening opgegeven.");
  // Here the main line is good and only its sub-line, on account 0, is not. The whole save must be
  // refused, or a main line would stay behind without its VAT.
  EXPECT_EQ(save_entry_line(id, line(4000, "1.00"), {line(0, "0.21")}).message,
            "U heeft een ongeldige rekening opgegeven.");
  EXPECT_EQ(lines_of(id), "");
}

TEST_P(JournalEntries, SubLinesFollowTheirMainLineAndShiftInsertFreesTheNextNumber) {
  if (!store_) return;
  const std::int32_t id = entry(60);
  const std::vector<LedgerLine> two_subs = {line(2000, "21.00"), line(1950, "-21.00")};
  // The result is the number given to the main line; the sub-lines get 1.1 and 1.2 from it.
  EXPECT_EQ(save_entry_line(id, line(4000, "100.00"), two_subs)->to_string(), "1.0");
  EXPECT_EQ(save_entry_line(id, line(8000, "-100.00"), {})->to_string(), "2.0");
  EXPECT_EQ(save_entry_line(id, line(8100, "0.00"), {})->to_string(), "3.0");
  EXPECT_EQ(lines_of(id), "1.0:4000=100.00/0.00 1.1:2000=21.00/0.00 1.2:1950=-21.00/0.00 2.0:8000=-100.00/0.00 "
                          "3.0:8100=0.00/0.00");
  // A change rebuilds the sub-lines: one fewer now.
  EXPECT_TRUE(save_entry_line(id, {.number = dec("1"), .account = 4000, .amount = dec("100.00")}, {line(2000, "0.00")},
                              dec("1")));
  EXPECT_EQ(lines_of(id), "1.0:4000=100.00/0.00 1.1:2000=0.00/0.00 2.0:8000=-100.00/0.00 3.0:8100=0.00/0.00");
  // A line number another line has is refused.
  EXPECT_EQ(save_entry_line(id, {.number = dec("2"), .account = 4000, .amount = dec("1.00")}, {}).message,
            "Regel 2 bestaat al.");
  // Lines 1, 1.1, 2 and 3 with line 1 selected: 2 and 3 move up, 1.1 stays.
  EXPECT_EQ(free_line_after(id, dec("1"))->to_string(), "2");
  // Number 2 is now free for a new line, and the amounts have moved along unchanged with their
  // lines.
  EXPECT_EQ(lines_of(id), "1.0:4000=100.00/0.00 1.1:2000=0.00/0.00 3.0:8000=-100.00/0.00 4.0:8100=0.00/0.00");
  // Deleting a main line takes its sub-lines along.
  EXPECT_TRUE(delete_entry_line(id, dec("1")));
  EXPECT_EQ(lines_of(id), "0.0:1900=100.00/0.00 3.0:8000=-100.00/0.00 4.0:8100=0.00/0.00");
  // The last line at the ceiling: nothing moves.
  EXPECT_TRUE(save_entry_line(id, {.number = dec("9999"), .account = 4000, .amount = dec("1.00")}, {}));
  const std::string before = lines_of(id);
  EXPECT_FALSE(free_line_after(id, dec("3")));
  EXPECT_EQ(lines_of(id), before);
  EXPECT_EQ(invariant_fault(), "");
}

TEST_P(JournalEntries, TheHeaderCarriesItsDateToPurchaseLinesAndItsValuesToLineZero) {
  if (!store_) return;
  const std::int32_t id = entry(40, 200);
  ASSERT_TRUE(save_entry_line(id, line(4000, "10.00"), {line(2000, "2.10")}));
  // The stored header is fetched in full before a few fields are changed, because the save works
  // from the whole buffer and would otherwise see empty fields.
  DBJ.clear();
  DBJ.ID = id;
  ASSERT_EQ(Access::DAGBOEKJOURNAAL->try_fetch(DBJ.IDkey), rt::data::Status::Ok);
  DBJ.DATUM = rt::make_date(2026, 3, 20);
  DBJ.FACTUUR = 4711;
  DBJ.OMSCHRIJVING = "Inkoop";
  const Outcome<bool> saved = save_entry_header();
  ASSERT_TRUE(saved) << saved.message;
  // The test did not set this account: relation 200 is in group 2, whose account is 1600.
  EXPECT_EQ(DBJ.REKENING.value(), 1600) << "the group's account filled in";
  rt::View view(*Access::GROOTBOEKJOURNAAL);
  view.order(&GBJ.IDkey);
  GBJ.clear();
  GBJ.ID = id;
  view.range(1);
  ASSERT_EQ(view.open(), rt::data::Status::Ok);
  int lines = 0;
  each_row<GROOTBOEKJOURNAAL>(view, [&](const GROOTBOEKJOURNAAL& r) {
    ++lines;
    EXPECT_EQ(static_cast<std::int32_t>(r.DATUM), rt::make_date(2026, 3, 20)) << r.REGEL.value().to_string();
    if (r.REGEL.value().is_zero()) {
      EXPECT_EQ(r.FACTUUR.value(), 4711);
      EXPECT_EQ(r.OMSCHRIJVING.str(), "Inkoop");
      // The changed header leaves the amount alone: -(10.00 + 2.10) = -12.10.
      EXPECT_EQ(r.BEDRAG.value().to_string(), "-12.10");
    }
  });
  EXPECT_EQ(lines, 3);

  // The own currency books at rate 1; a foreign currency without a rate is refused, and the
  // buffer keeps what the user gave.
  GLO::ADMINVALUTA = "EUR";
  DBJ.VALUTA = "";
  DBJ.KOERS = dec("0");
  // A rate of 0 is accepted here because an empty currency stands for the own one, which is filled
  // in with rate 1.
  ASSERT_TRUE(save_entry_header());
  EXPECT_EQ(DBJ.VALUTA.str(), "EUR");
  EXPECT_EQ(DBJ.KOERS.value(), dec("1"));
  DBJ.VALUTA = "USD";
  DBJ.KOERS = dec("0");
  DBJ.OMSCHRIJVING = "Dollars";
  EXPECT_EQ(save_entry_header().message, "Geef een koers op voor de valuta USD; een koers van 0 kan niet.");
  EXPECT_EQ(DBJ.OMSCHRIJVING.str(), "Dollars");
}

TEST_P(JournalEntries, EntryNumbersCountPerYearAndJournalAndAnIdNeverReturns) {
  if (!store_) return;
  const std::int32_t first = entry(60);
  // The number is read from DBJ, where create_entry leaves it. Journal 60 counts 1, 2, and journal
  // 20 then starts at 1 for itself.
  EXPECT_EQ(DBJ.STUKNUMMER.value(), 1);
  const std::int32_t second = entry(60);
  EXPECT_EQ(DBJ.STUKNUMMER.value(), 2);
  entry(20);
  EXPECT_EQ(DBJ.STUKNUMMER.value(), 1);
  // A sales entry takes its document number as its invoice number.
  entry(50, 100);
  EXPECT_EQ(DBJ.FACTUUR.value(), DBJ.STUKNUMMER.value());
  // A cancelled new entry goes with its lines; its ID is not given again.
  ASSERT_TRUE(save_entry_line(second, line(4000, "1.00"), {}));
  ASSERT_TRUE(delete_entry(second));
  EXPECT_EQ(lines_of(second), "");
  const std::int32_t third = entry(60);
  // If first has ID 1, second has 2, the bank entry 3 and the sales entry 4, so the new ID must be
  // above 4, which is second + 2. Reusing the deleted 2 would fail here.
  EXPECT_GT(third, second + 2);
  EXPECT_GT(second, first);
}

TEST_P(JournalEntries, TheDuplicateScanSpansYearsAndJournalsAndSkipsInvoiceZero) {
  if (!store_) return;
  // Fills the buffer itself, because entry() fixes the year at 2026 and sets no invoice number.
  // The created ID is taken without a check, so a refusal may not occur here.
  const auto with_invoice = [](std::uint8_t journal, std::int16_t year, std::int32_t relation, std::int32_t invoice) {
    DBJ.clear();
    DBJ.BOEKJAAR = year;
    DBJ.DAGBOEK = journal;
    DBJ.RELATIE = relation;
    DBJ.FACTUUR = invoice;
    return *create_entry();
  };
  const std::int32_t a = with_invoice(40, 2025, 200, 77);
  // The entry's own ID goes along as the third argument, so that it is not found as its own
  // duplicate.
  EXPECT_FALSE(duplicate_invoice(200, 77, a)) << "a single entry";
  const std::int32_t b = with_invoice(60, 2026, 200, 77);
  // Seen from b, entry a has the same relation and invoice; that it is in journal 40 of 2025 makes
  // no difference.
  EXPECT_TRUE(duplicate_invoice(200, 77, b)) << "another year and journal";
  EXPECT_FALSE(duplicate_invoice(300, 77, 0)) << "another relation";
  // A second entry with invoice 0 follows for the same relation, so a scan that took 0 as a number
  // would find a pair.
  const std::int32_t c = with_invoice(40, 2026, 200, 0);
  with_invoice(40, 2026, 200, 0);
  EXPECT_FALSE(duplicate_invoice(200, 0, c)) << "invoice 0 is never a duplicate";
}

// Every write of an entry fails in turn: nothing of it stays.
TEST_P(JournalEntries, EachWriteThatFailsLeavesTheEntryAsItWas) {
  if (!store_) return;
  const std::int32_t id = entry(60);
  ASSERT_TRUE(save_entry_line(id, line(4000, "10.00"), {line(2000, "2.10")}));
  ASSERT_TRUE(save_entry_line(id, line(8000, "-3.00"), {}));
  // The tables were opened on the plain store. They are closed, the store is replaced and the
  // managers are made again, so that every write from here on goes through the failing one.
  for (rt::FileManager* f : tables()) f->close();
  // It wraps the same store, so the entry written above is still there.
  auto failing = std::make_shared<rt::data::testing::FailingStore>(store_);
  rt::data::set_store(rt::Storage::Local, failing);
  rt::data::set_store(rt::Storage::Server, failing);
  ovbase::kill_thread_managers();
  ovbase::init_thread_managers(program_errors());
  for (rt::FileManager* f : tables()) ASSERT_EQ(f->open(), rt::Severity::Benign);

  struct Operation {
    const char* name;
    std::function<bool()> run;
  };
  const Operation operations[] = {
      {"a line save", [&] { return static_cast<bool>(save_entry_line(id, line(4000, "1.00"), {line(2000, "0.21")}, dec("1"))); }},
      {"a header save",
       [&] {
         // The header is fetched again at each attempt; after a failed one the buffer still holds
         // the changed values, not the stored ones.
         DBJ.clear();
         DBJ.ID = id;
         Access::DAGBOEKJOURNAAL->try_fetch(DBJ.IDkey);
         DBJ.DATUM = rt::make_date(2026, 3, 30);
         DBJ.OMSCHRIJVING = "Anders";
         return static_cast<bool>(save_entry_header());
       }},
      {"a renumbering", [&] { return static_cast<bool>(free_line_after(id, dec("1"))); }},
      {"a line delete", [&] { return static_cast<bool>(delete_entry_line(id, dec("1"))); }},
      {"an entry delete", [&] { return static_cast<bool>(delete_entry(id)); }},
  };
  for (const Operation& op : operations) {
    const std::string before = lines_of(id);
    // Attempt n makes write n fail. An operation of three writes is refused at n = 1, 2 and 3, and
    // at n = 4 no write is hit and it goes through, which ends the loop.
    for (int n = 1;; ++n) {
      failing->fail_at(n);
      const bool done = op.run();
      // Whether the write was hit is asked before fail_at(0) switches the failing off, and that is
      // done before the lines are read back.
      const bool hit = failing->failed();
      failing->fail_at(0);
      if (!hit) {
        // Past the last write: the operation went through, and the next works on its result.
        EXPECT_TRUE(done) << op.name;
        // Going through at n = 1 would mean that no write passed the failing store, and the test
        // would have proved nothing.
        EXPECT_GT(n, 1) << op.name << " wrote nothing";
        break;
      }
      EXPECT_FALSE(done) << op.name << ", write " << n;
      EXPECT_EQ(lines_of(id), before) << op.name << ", write " << n;
      // Keeps the loop finite when an operation fails on every attempt.
      ASSERT_LT(n, 50) << op.name;
    }
    if (std::string(op.name) == "an entry delete") {
      EXPECT_EQ(lines_of(id), "");
    }
    EXPECT_EQ(invariant_fault(), "") << op.name;
  }
}

// Random entries of every kind and currency with saves, changes, deletes, cancels and
// renumberings; after each step every entry balances and follows the rules of its lines.
TEST_P(JournalEntries, RandomWorkKeepsEveryEntryBalanced) {
  if (!store_) return;
  // The seed is printed with a failure, so that the same run of steps can be repeated.
  const unsigned seed = ovtest::test_seed(20261225);
  std::mt19937 random(seed);
  // Gives 0 to n - 1. The generator and % yield the same values with every standard library, which
  // the standard distributions do not promise.
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const std::uint8_t journals[] = {10, 20, 30, 40, 50, 60, 70};
  const std::int32_t accounts[] = {4000, 8000, 8100, 2000};
  std::vector<std::int32_t> ids;
  const int steps = GetParam() == std::string("postgres") ? 60 : 150;
  for (int step = 0; step < steps; ++step) {
    // The first step has to create an entry, and so does a step after the last one was deleted;
    // otherwise one step in seven does.
    const int what = ids.empty() ? 0 : pick(7);
    if (what == 0) {
      const std::uint8_t journal = journals[pick(7)];
      const bool foreign = pick(2) == 1;
      // Purchase and sales need a relation whose group has an account, or the line saves on them
      // would be refused for want of a counter account.
      ids.push_back(entry(journal, journal == 40 ? 200 : (journal == 50 ? 100 : 0), foreign ? "1.5" : "1"));
      continue;
    }
    const std::int32_t id = ids[static_cast<std::size_t>(pick(static_cast<int>(ids.size())))];
    // From -10000 to 10000 cents, so amounts run from -100.00 to 100.00 with 0 among them. Half of
    // the draws are taken as foreign and converted: 10.00 at 1.5 becomes 15.00. The entry's own
    // currency is not looked at, so foreign amounts also land in entries without one.
    const rt::Decimal cents(pick(20001) - 10000);
    const rt::Decimal foreign = pick(2) == 1 ? cents / rt::Decimal(100) : rt::Decimal(0);
    const rt::Decimal amount = foreign.is_zero() ? cents / rt::Decimal(100) : converted(foreign, dec("1.5"));
    LedgerLine l{.account = accounts[pick(4)], .amount = amount.round(2), .foreign = foreign.round(2), .description = "x"};
    std::vector<LedgerLine> subs;
    for (int s = pick(3); s > 0; --s) subs.push_back({.account = 2000, .amount = dec("0.21"), .description = "btw"});
    switch (what) {
      case 1:
      case 2:
        save_entry_line(id, l, subs);
        break;
      case 3:
        // The number is passed both in the line and as the line to replace, which makes this a
        // change and not a new line.
        l.number = rt::Decimal(1 + pick(4));
        save_entry_line(id, l, subs, l.number);
        break;
      case 4:
        delete_entry_line(id, rt::Decimal(1 + pick(4)));
        break;
      case 5:
        free_line_after(id, rt::Decimal(pick(4)));
        break;
      default:
        // One in three of these draws deletes, so that entries pile up and later steps find some
        // with several lines. The ID goes from the list too, or later steps would work on an entry
        // that is gone.
        if (pick(3) == 0) {
          delete_entry(id);
          std::erase(ids, id);
        }
    }
    // Checks all entries and not just the one touched, so a step that disturbs another entry is
    // caught at once.
    const std::string fault = invariant_fault();
    ASSERT_EQ(fault, "") << "step " << step << ", seed " << seed;
  }
}

// Two connections add 200 entries each: no ID and no document number twice; an ID is not given
// again after a delete.
// Two writers at once need the data server: the embedded store has one writer at a time, so
// this suite is instantiated on the server alone.
class JournalEntriesOnServer : public JournalEntries {};

TEST_P(JournalEntriesOnServer, FourHundredEntriesFromTwoConnectionsNeverShareANumber) {
  if (!store_) return;
  // Each thread writes only in the vectors under its own index, so they need no lock; they are
  // compared after the join.
  std::vector<std::int32_t> ids[2];
  std::vector<std::int32_t> numbers[2];
  std::vector<std::string> refusals[2];
  const auto work = [&](int who) {
    // The second connection is a thread of its own with its own managers.
    if (who == 1) ovbase::init_thread_managers(program_errors());
    GLO::ADMIN = 1;
    for (int i = 0; i < 200; ++i) {
      DBJ.clear();
      DBJ.BOEKJAAR = 2026;
      DBJ.DAGBOEK = 60;
      // Refused when the other kept the store busy past every attempt: the user tries again.
      Outcome<std::int32_t> id = create_entry();
      // Up to ten new attempts. An entry still refused after these is skipped, and then the count
      // of 400 IDs at the end fails.
      for (int again = 0; !id && again < 10; ++again) {
        refusals[who].push_back(id.message);
        id = create_entry();
      }
      if (!id) continue;
      ids[who].push_back(*id);
      // A document number is the highest of its journal + 1, so that of a deleted last entry
      // comes again; an ID never does.
      if (i % 20 == 0)
        delete_entry(*id);
      else
        numbers[who].push_back(static_cast<std::int32_t>(DBJ.STUKNUMMER.value()));
    }
    // The second thread ends the managers it made itself; those of the first belong to the
    // fixture, which ends them in TearDown.
    if (who == 1) ovbase::kill_thread_managers();
  };
  // The test's own thread does the other half of the work, at the same time. The join has to come
  // before the vectors are read.
  std::thread other(work, 1);
  work(0);
  other.join();
  std::set<std::int32_t> all_ids, all_numbers;
  for (int who : {0, 1}) {
    for (std::int32_t id : ids[who]) EXPECT_TRUE(all_ids.insert(id).second) << "ID " << id << " twice";
    for (std::int32_t n : numbers[who]) EXPECT_TRUE(all_numbers.insert(n).second) << "number " << n << " twice";
  }
  EXPECT_EQ(all_ids.size(), 400u);
  for (int who : {0, 1})
    for (const std::string& r : refusals[who]) std::cout << "tried again after: " << r << "\n";
  // Each connection deletes at i = 0, 20, ... 180, which is 10 entries, and does not record their
  // numbers: 400 - 20 = 380.
  EXPECT_EQ(all_numbers.size(), 380u);
}

TEST_P(JournalEntries, OpeningInAClosedPeriodOrAfterARateChangeGivesUpOrOnlyShows) {
  if (!store_) return;
  BST::VALUTA = std::string("VAL001");
  GLO::ADMINVALUTA = "EUR";
  // Sets the month that the case with period 0 falls back on: March, which is open.
  GLO::BOEKINGSDATUM = rt::make_date(2026, 3, 15);
  {
    rt::FileManager& years = *Access::BASISJAAR;
    ASSERT_EQ(years.open(), rt::Severity::Benign);
    rt::data::RowId row = 0;
    BAJ.clear();
    BAJ.NUMMER = 1;
    BAJ.JAAR = 2026;
    // Index 3 belongs to period 2, the one the closed cases below ask for.
    BAJ.PERIODEGESLOTEN[3] = 1;  // February
    // Written straight to the table store, past the insert of the file manager.
    ASSERT_EQ(years.table_store()->insert(BAJ, row), rt::data::Status::Ok);
    years.close();
    rt::FileManager& currencies = *Access::VALUTA;
    ASSERT_EQ(currencies.open(), rt::Severity::Benign);
    VAL.clear();
    VAL.CODE = "USD";
    VAL.KOERS = dec("1.2");
    ASSERT_EQ(currencies.table_store()->insert(VAL, row), rt::data::Status::Ok);
    currencies.close();
    SCH.clear();
    SCH.NUMMER = 1150;
    SCH.NAAM = "Bank USD";
    SCH.SOORT = "B";
    SCH.VALUTA = "USD";
    ASSERT_EQ(Access::SCHEMA->try_insert_unchecked(), rt::data::Status::Ok);
  }
  struct Case {
    const char* name;
    std::uint8_t request, period;
    const char* currency;
    const char* rate;
    EntryOpening how;
    bool still_there;
  };
  // The case names give the requests: 1 insert, 2 change, 3 delete, 6 view. In a closed period
  // only the insert loses its entry, since that one is new; a refused delete leaves it. The
  // currency table has USD at 1.2, so an entry at 1.2 opens for change and one at 1.1 can only be
  // viewed.
  const Case cases[] = {
      {"insert in a closed period: given up", 1, 2, "EUR", "1", EntryOpening::Cancelled, false},
      {"change in a closed period: view", 2, 2, "EUR", "1", EntryOpening::View, true},
      {"delete in a closed period: cancelled", 3, 2, "EUR", "1", EntryOpening::Cancelled, true},
      {"change of the booking date's month", 2, 0, "EUR", "1", EntryOpening::Open, true},
      {"change at the currency's rate", 2, 3, "USD", "1.2", EntryOpening::Open, true},
      {"change after the rate changed: view", 2, 3, "USD", "1.1", EntryOpening::View, true},
      {"view", 6, 2, "EUR", "1", EntryOpening::View, true},
  };
  for (const Case& c : cases) {
    const std::int32_t id = entry(60);
    ASSERT_TRUE(save_entry_line(id, line(4000, "1.00"), {}));
    DBJ.clear();
    DBJ.ID = id;
    ASSERT_EQ(Access::DAGBOEKJOURNAAL->try_fetch(DBJ.IDkey), rt::data::Status::Ok);
    // Currency and rate are put on the header by a plain update, not through save_entry_header,
    // after the line was saved in the own currency.
    DBJ.VALUTA = c.currency;
    DBJ.KOERS = dec(c.rate);
    ASSERT_EQ(Access::DAGBOEKJOURNAAL->try_update(), rt::data::Status::Ok);
    // Messages of earlier cases stay in the list, so the number is noted here and exactly one more
    // is expected when the rate is locked.
    const std::size_t told = shown().size();
    const OpenedEntry opened = open_entry(c.request, c.period);
    EXPECT_EQ(opened.how, c.how) << c.name;
    EXPECT_EQ(lines_of(id).empty(), !c.still_there) << c.name;
    EXPECT_EQ(opened.rate_locked, std::string(c.rate) == "1.1") << c.name;
    if (opened.rate_locked) {
      ASSERT_EQ(shown().size(), told + 1);
      EXPECT_EQ(shown().back(), "Koersverschil: U kunt geen wijzigingen aanbrengen in deze journaalpost.");
    }
    // An entry is reserved only when it opens for change. close_entry gets the result of each
    // opening, whichever way it went.
    EXPECT_EQ(opened.reserved, c.how == EntryOpening::Open) << c.name;
    close_entry(opened, id);
  }
  BST::VALUTA = std::string();
}

TEST_P(JournalEntries, TelebankingOrdersAreCheckedAllBeforeAnyIsExported) {
  if (!store_) return;
  struct Payee {
    std::int32_t number;
    const char *name, *iban, *mandate, *bank, *place;
    bool signed_on;
    const char* bic = "";
  };
  BST::LAND = std::string("LAND");
  ASSERT_EQ(Access::LAND->open(), rt::Severity::Benign);
  LND.clear();
  LND.CODE = "NL";
  LND.NAAM = "Nederland";
  (void)Access::LAND->try_insert_unchecked();  // the world may hold it already
  // Each payee lacks something else: 400 a mandate, 500 a bank account, 600 a valid IBAN and a
  // place, while 800 has a BIC with an unknown country. The BIC of 700 has small letters and
  // blanks and must still pass.
  for (const Payee& p : {Payee{400, "Jansen", "NL91ABNA0417164300", "", "417164300", "Assen", false},
                         Payee{500, "Pietersen", "NL91ABNA0417164300", "M-17", "", "", true},
                         Payee{600, "De Vries", "NL00BANK0000000000", "M-18", "123456", "", true},
                         Payee{700, "Bakker", "NL91ABNA0417164300", "M-19", "", "", true, "abna nl 2a"},
                         Payee{800, "Smit", "NL91ABNA0417164300", "M-20", "", "", true, "ABNAXX2A"}}) {
    REL.clear();
    REL.NUMMER = p.number;
    REL.SOORT = "C";
    REL.GROEP = 2;
    REL.NAAM = p.name;
    REL.IBAN = p.iban;
    REL.INCASSOMANDAAT = p.mandate;
    // Date 0 stands for a mandate that was not signed.
    REL.INCASSOMANDAATDATUM = p.signed_on ? rt::make_date(2025, 1, 1) : 0;
    REL.BANK = p.bank;
    REL.PLAATS = p.place;
    REL.BIC = p.bic;
    ASSERT_EQ(Access::RELATIE->try_insert_unchecked(), rt::data::Status::Ok);
  }
  const auto order = [](const char* number, std::int32_t relation, const char* amount) {
    return LedgerLine{.number = dec(number), .account = 1600, .amount = dec(amount), .relation = relation};
  };
  struct Case {
    char kind, format;
    std::vector<LedgerLine> lines;
    const char* refusal;
  };
  const Case cases[] = {
      {'B', 'S', {order("0", 0, "-30.00"), order("1", 400, "10.00"), order("2", 500, "20.00")}, ""},
      {'B', 'S', {order("1", 400, "10.00"), order("2", 500, "-20.00")},
       "Er vindt een ongeldige betaling plaats op regel 2"},
      {'I', 'S', {order("1", 500, "-5.00"), order("3", 400, "-5.00")},
       "U heeft geen mandaat referentie van machtiging opgegeven voor 400 Jansen op regel 3"},
      {'I', 'S', {order("4", 600, "-5.00")}, "U heeft geen of een ongeldig IBAN opgegeven voor 600 De Vries op regel 4"},
      {'I', 'S', {order("1", 500, "5.00")}, "Er vindt een ongeldige incasso plaats op regel 1"},
      {'B', 'C', {order("1", 500, "5.00")}, "U heeft geen bankrekening opgegeven voor begunstigde 500 Pietersen op regel 1"},
      {'B', 'C', {order("1", 400, "5.00"), order("2", 600, "5.00")},
       "U heeft geen plaatsnaam opgegeven voor begunstigde 600 De Vries op regel 2"},
      // A BIC is checked where the relation has one, in SEPA only.
      {'I', 'S', {order("1", 700, "-5.00")}, ""},
      {'B', 'S', {order("1", 400, "5.00"), order("2", 800, "5.00")},
       "U heeft een ongeldige BIC opgegeven voor 800 Smit (De landcode XX van deze BIC is onbekend.) op regel 2"},
  };
  for (const Case& c : cases) EXPECT_EQ(check_order_lines(c.kind, c.format, c.lines).refusal, c.refusal) << c.refusal;
  const OrderBatch batch = check_order_lines('B', 'S', cases[0].lines);
  EXPECT_EQ(batch.count, 2);
  EXPECT_EQ(batch.total, dec("30.00"));
  Access::LAND->close();
}

TEST_P(JournalEntries, DeletingAPurchaseEntryGivesItsOrdersBackInTheSameTransaction) {
  if (!store_) return;
  BST::INKOOPORDER = std::string("IKO001");
  BST::VALUTA = std::string("VAL001");
  {
    // An order is written through the table's rules: its supplier and currency exist.
    rt::FileManager& currencies = *Access::VALUTA;
    ASSERT_EQ(currencies.open(), rt::Severity::Benign);
    rt::data::RowId row = 0;
    VAL.clear();
    VAL.CODE = "EUR";
    VAL.KOERS = dec("1");
    ASSERT_EQ(currencies.table_store()->insert(VAL, row), rt::data::Status::Ok);
    currencies.close();
  }
  rt::FileManager& orders = *Access::INKOOPORDER;
  ASSERT_EQ(orders.open(), rt::Severity::Benign);
  struct Order {
    std::int32_t id, number, relation, invoice;
  };
  // Orders 1 and 2 match the entry in both supplier and invoice. Order 3 differs in the invoice
  // and order 4 in the supplier, so neither may be touched.
  for (const Order& o : {Order{1, 501, 200, 77}, Order{2, 502, 200, 77}, Order{3, 503, 200, 78}, Order{4, 504, 300, 77}}) {
    IKO.clear();
    IKO.ID = o.id;
    IKO.NUMMER = o.number;
    IKO.RELATIE = o.relation;
    IKO.FACTUUR = o.invoice;
    IKO.VALUTA = "EUR";
    ASSERT_EQ(orders.try_insert_unchecked(), rt::data::Status::Ok);
  }
  // Reads the orders back from the table on each call and gives their invoice numbers in order of
  // ID, with "-" for one that cannot be read.
  const auto invoices = [&] {
    std::string out;
    for (std::int32_t id : {1, 2, 3, 4}) {
      IKO.clear();
      IKO.ID = id;
      out += (orders.try_fetch(IKO.IDkey) == rt::data::Status::Ok ? std::to_string(IKO.FACTUUR.value()) : "-") + " ";
    }
    return out;
  };
  const auto purchase = [](std::int16_t year) {
    DBJ.clear();
    DBJ.BOEKJAAR = year;
    DBJ.DAGBOEK = 40;
    DBJ.RELATIE = 200;
    DBJ.FACTUUR = 77;
    return *create_entry();
  };
  // Booked with the stock ("M") from 2017 on, its orders are linked per line, not by the number.
  Ovlogic::PUTBASISVAR(1, "InkoopVoorraadFinancieel", "M");
  // The entry is of 2026 and the setting is "M", so the delete succeeds with an empty list and the
  // orders keep invoice 77.
  const Outcome<std::vector<std::int32_t>> per_line = delete_entry(purchase(2026));
  ASSERT_TRUE(per_line);
  EXPECT_TRUE(per_line->empty());
  EXPECT_EQ(invoices(), "77 77 78 77 ");
  const Outcome<std::vector<std::int32_t>> restored = delete_entry(purchase(2016));
  ASSERT_TRUE(restored) << restored.message;
  // An entry of 2016 is before the limit, so its orders are found by supplier and invoice number.
  // The result lists their order numbers, not their IDs, and their invoice goes back to 0.
  EXPECT_EQ(*restored, (std::vector<std::int32_t>{501, 502}));
  EXPECT_EQ(invoices(), "0 0 78 77 ");
  orders.close();
  BST::INKOOPORDER = std::string();
  BST::VALUTA = std::string();
}

// SetUp compares these names by text: "postgres" asks for the data server, and the other name
// keeps the store the base fixture made.
INSTANTIATE_TEST_SUITE_P(Stores, JournalEntries, ::testing::Values("sqlite", "postgres"));
INSTANTIATE_TEST_SUITE_P(Stores, JournalEntriesOnServer, ::testing::Values("postgres"));

TEST(LedgerRules, TheLineRulesOfAnEntry) {
  // VAT halves and the figures of a line: 121,00 including 21 % is 21,00; 100,00 excluding 21,00.
  EXPECT_EQ(vat_amount(dec("121.00"), dec("21"), true).to_string(), "21.00");
  EXPECT_EQ(vat_amount(dec("100.00"), dec("21"), false).to_string(), "21.00");
  EXPECT_EQ(vat_amount(dec("0.50"), dec("21"), false).to_string(), "0.11");  // 0.105 up
  // Halves round away from zero: -0.105 becomes -0.11, the mirror image of the amount above.
  EXPECT_EQ(vat_amount(dec("-0.50"), dec("21"), false).to_string(), "-0.11");
  EXPECT_EQ(converted(dec("10.00"), dec("1.5")).to_string(), "15.00");
  // 0.03 * 1.5 = 0.045, a half cent that goes up to 0.05.
  EXPECT_EQ(converted(dec("0.03"), dec("1.5")).to_string(), "0.05");

  struct Offer {
    const char* balance;
    const char* discounted;
    const char* amount;
    const char* discount;
  };
  // The amount offered is the balance with its sign turned, and the discount is the balance less
  // the discounted amount: 100.00 - 98.00 = 2.00. A discounted amount of 0 means that there is no
  // discount, not that all of the balance is one.
  for (const Offer& o : {Offer{"100.00", "98.00", "-100.00", "2.00"}, Offer{"-100.00", "-98.00", "100.00", "-2.00"},
                         Offer{"100.00", "0", "-100.00", "0"}, Offer{"100.00", "100.00", "-100.00", "0"}}) {
    const OpenItemOffer offer = open_item_offer(dec(o.balance), dec(o.discounted));
    EXPECT_EQ(offer.amount, dec(o.amount)) << o.balance;
    EXPECT_EQ(offer.discount, dec(o.discount)) << o.balance << " " << o.discounted;
  }

  EXPECT_EQ(still_to_book({.input_check = true, .begin = dec("100"), .end = dec("250"), .counter = dec("120")}),
            dec("30"));
  // The credit total carries its minus sign, so the two are added: 30 + -20 = 10. With neither
  // flag set, the previous amount comes back as it was.
  EXPECT_EQ(still_to_book({.memorial = true, .debit = dec("30"), .credit = dec("-20")}), dec("10"));
  EXPECT_EQ(still_to_book({.previous = dec("7")}), dec("7"));

  const std::vector<LedgerLine> lines = {{.number = dec("0"), .amount = dec("-30.00"), .foreign = dec("-20.00")},
                                         {.number = dec("1"), .amount = dec("15.00"), .foreign = dec("10.00")},
                                         {.number = dec("2"), .amount = dec("15.01"), .foreign = dec("10.00")}};
  const std::vector<rt::Decimal> off = deviating_lines(lines, dec("1.5"));
  ASSERT_EQ(off.size(), 1u);
  EXPECT_EQ(off[0], dec("2"));

  // The totals keep line 0 apart, wherever it stands, and count a sub-line as a line.
  std::vector<LedgerLine> entry = {{.number = dec("1"), .amount = dec("15.00"), .foreign = dec("10.00")},
                                   {.number = dec("0"), .account = 1600, .amount = dec("-30.00"), .foreign = dec("-20.00")},
                                   {.number = dec("2"), .amount = dec("15.01"), .foreign = dec("10.00")},
                                   {.number = dec("2.1"), .amount = dec("-0.01")}};
  const EntryTotals t = totals_of(entry);
  EXPECT_EQ(t.lines, 3);
  // 15.00 + 15.01 - 0.01 = 30.00, with the sub-line counted in. Debit takes the two positive
  // amounts, 30.01, and credit keeps its sign.
  EXPECT_EQ(t.amount, dec("30.00"));
  EXPECT_EQ(t.foreign, dec("20.00"));
  EXPECT_EQ(t.debit, dec("30.01"));
  EXPECT_EQ(t.credit, dec("-0.01"));
  EXPECT_TRUE(t.has_counter);
  EXPECT_EQ(t.counter_amount, dec("-30.00"));
  EXPECT_EQ(t.counter_foreign, dec("-20.00"));
  EXPECT_EQ(t.counter_account, 1600);
  entry.erase(entry.begin() + 1);
  EXPECT_FALSE(totals_of(entry).has_counter);
}

TEST(LedgerRules, TheOpenItemsAnEntryBooks) {
  // In these cases a foreign currency gives "VT" with its code behind it, but for kinds K and T
  // only when the entry has one relation. Without that, K gives "T", and T goes by the kind of
  // order: "B" gives "GI" and "I" gives "I".
  const struct {
    char kind;
    const char* order;
    const char* foreign;
    bool one_relation;
    const char* mode;
  } cases[] = {
      {'B', "", "USD", false, "VTUSD"}, {'B', "", "", false, "T"},   {'K', "", "USD", false, "T"},
      {'K', "", "USD", true, "VTUSD"},  {'T', "B", "", false, "GI"}, {'T', "I", "", true, "I"},
      {'T', "B", "USD", true, "VTUSD"}, {'T', "B", "USD", false, "GI"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(open_items_mode(c.kind, c.order, c.foreign, c.one_relation), c.mode)
        << c.kind << " " << c.order << " " << c.foreign << " " << c.one_relation;
}

TEST(LedgerRules, TheLineAboutASuppliersCosts) {
  EXPECT_EQ(Ovlogic::GETVERZENDORDERKOSTENTEKST("O", dec("12.5"), dec("250"), "€"),
            "Orderkosten € 12,50 (vervalt vanaf € 250,00)");
  // A limit of 0 means that the costs do not lapse, so the part in brackets is left out.
  EXPECT_EQ(Ovlogic::GETVERZENDORDERKOSTENTEKST("V", dec("7.95"), dec("0"), "€"), "Verzendkosten € 7,95");
}

TEST(LedgerRules, SubLinesOfPeriodTransferVatAndFictitiousVat) {
  // Writes sub-lines as "account@period=amount/foreign", or gives the message of a refusal, so
  // that one expected text serves both. A line without a period shows as 0.
  const auto text = [](const Outcome<std::vector<LedgerLine>>& subs) {
    if (!subs) return subs.message;
    std::string out;
    for (const LedgerLine& l : *subs)
      out += (out.empty() ? "" : " ") + std::to_string(l.account) + "@" + std::to_string(l.period.value_or(0)) + "=" +
             l.amount.round(2).to_string() + "/" + l.foreign.round(2).to_string();
    return out;
  };
  const LedgerLine main{.account = 4000, .amount = dec("100.00"), .description = "Kantoor", .period = 3,
                        .vat_code = 1, .vat_amount = dec("21.00")};
  const VatOfLine vat{.code = 1, .account = 1500, .fictitious_payable = 1510, .fictitious_receivable = 1520};
  const VatOfLine fictitious{.code = 2, .fictitious = true, .account = 1500, .fictitious_payable = 1510,
                             .fictitious_receivable = 1520};
  struct Case {
    const char* name;
    LedgerLine line;
    SubLineRules rules;
    const char* expected;
  };
  LedgerLine in_period = main;
  in_period.period = 5;
  // A line of period 3 in an entry of period 5 is moved over account 1800, -100.00 in 3 and 100.00
  // in 5, and its VAT is booked in 5. Fictitious VAT gives two sub-lines that cancel out, so it
  // adds nothing to the entry's balance. In a foreign entry the VAT amount of 21.00 is foreign:
  // 21.00 * 1.5 = 31.50 in the base amount.
  const Case cases[] = {
      {"another period, then VAT in the entry's", main, {.entry_period = 5, .vat = vat, .period_account = 1800},
       "1800@3=-100.00/0.00 1800@5=100.00/0.00 1500@5=21.00/0.00"},
      {"the entry's period: VAT only", in_period, {.entry_period = 5, .vat = vat, .period_account = 1800},
       "1500@5=21.00/0.00"},
      {"fictitious, base amount booked", in_period, {.entry_period = 5, .vat = fictitious},
       "1520@5=-100.00/0.00 1510@5=100.00/0.00"},
      {"fictitious by its VAT amount", in_period, {.entry_period = 5, .vat = fictitious, .fictitious_by_vat_amount = true},
       "1500@5=21.00/0.00 1510@5=-21.00/0.00"},
      {"foreign at 1,5", in_period, {.entry_period = 5, .foreign_entry = true, .rate = dec("1.5"), .vat = vat},
       "1500@5=31.50/21.00"},
      {"no period account", main, {.entry_period = 5, .vat = vat},
       "U heeft geen rekening opgegeven in de instelling \"RekeningPeriode\"."},
      {"no VAT account", in_period, {.entry_period = 5, .vat = {.code = 9}}, "BTW-code 9 heeft geen grootboekrekening."},
  };
  for (const Case& c : cases) EXPECT_EQ(text(sub_lines(c.line, c.rules)), c.expected) << c.name;
  const Outcome<std::vector<LedgerLine>> vat_line = sub_lines(in_period, {.entry_period = 5, .vat = vat});
  ASSERT_TRUE(vat_line);
  // The VAT line takes over the description of its main line, "Kantoor", with "BTW" put before it.
  EXPECT_EQ((*vat_line)[0].description, "BTW Kantoor");
}

}  // namespace journal_entries_test
}  // namespace ovlogic::testing
