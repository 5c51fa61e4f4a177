#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovlogic/numbering.h"
#include "ovlogic/settings.h"
#include "ovlogic/tests/ovlogic_fixture.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/stores.h"
#include "runtime/data/transaction.h"
#include "tests/pg_test_server.h"

namespace ovlogic::testing {
namespace {

rt::Decimal dec(const char* text) { return *rt::Decimal::parse(text); }

// The embedded store, or ("postgres") the PostgreSQL test server for every table.
class Numbering : public OvlogicTest, public ::testing::WithParamInterface<const char*> {
protected:
  void SetUp() override {
    OvlogicTest::SetUp();
    if (std::string(GetParam()) == "postgres" && !use_data_server()) return;
    BST::GROEP = std::string("GRP001");
    BST::DAGBOEKJOURNAAL = std::string("DBJ001");
    ovbase::init_thread_managers(program_errors());
  }
  void TearDown() override {
    BST::GROEP = std::string();
    BST::DAGBOEKJOURNAAL = std::string();
    OvlogicTest::TearDown();
  }

  // A journal document of `year` and `journal`, its number given by the rule.
  static Outcome<std::int64_t> document(std::int16_t year, std::uint8_t journal, NumberRule rule = {}) {
    DBJ.clear();
    DBJ.BOEKJAAR = year;
    DBJ.DAGBOEK = journal;
    return insert_numbered(*Access::DAGBOEKJOURNAAL, DBJ.BoekjaarKey, rule);
  }
};

TEST_P(Numbering, EachKindOfDocumentCountsFromItsFloorWithinItsLeadingValues) {
  if (!store_) return;
  rt::FileManager& journal = *Access::DAGBOEKJOURNAAL;
  ASSERT_EQ(journal.open(), rt::Severity::Benign);
  struct Step {
    std::int16_t year;
    std::uint8_t journal;
    std::int64_t floor, typed;
    std::int64_t expected;  // 0: refused
  };
  const Step steps[] = {
      {2026, 1, 500, 0, 500},   // the first of its kind takes the floor
      {2026, 1, 500, 0, 501},
      {2026, 2, 0, 0, 1},       // another journal counts on its own, from 1
      {2026, 1, 1, 0, 502},     // the highest stored counts, whatever the floor
      {2026, 1, 900, 0, 900},   // a floor raised later skips ahead
      {2027, 1, 0, 0, 1},
      {2026, 1, 0, 700, 700},   // a typed number is kept ...
      {2026, 1, 0, 501, 0},     // ... and refused when it is taken
      {2026, 1, 0, 0, 901},
  };
  for (const Step& s : steps) {
    const auto n = document(s.year, s.journal, {.floor = s.floor, .typed = s.typed});
    if (s.expected == 0) {
      EXPECT_FALSE(n) << s.typed;
      EXPECT_EQ(n.message, "Het nummer " + std::to_string(s.typed) + " is al gebruikt.");
      continue;
    }
    ASSERT_TRUE(n) << n.message;
    EXPECT_EQ(*n, s.expected) << s.year << "/" << int(s.journal);
    EXPECT_EQ(DBJ.STUKNUMMER.value(), s.expected);
  }
  EXPECT_EQ(count(journal), 8);
  journal.close();
}

TEST_P(Numbering, ARunThatRollsBackUsesNoNumberAndAnIdentifierNeverComesTwice) {
  if (!store_) return;
  rt::FileManager& groups = *Access::GROEP;
  ASSERT_EQ(groups.open(), rt::Severity::Benign);
  const NumberRule id{.never_reuse = true, .mark_key = "NummerGRP:NUMMER"};
  auto group = [&](NumberRule rule) {
    GRP.clear();
    GRP.SOORT = "A";
    return insert_numbered(groups, GRP.NummerKey, rule);
  };
  for (std::int64_t expected : {1, 2, 3}) EXPECT_EQ(*group(id), expected);

  // The caller's run fails after the number was given: the number is free again.
  {
    rt::Transaction run({&groups});
    ASSERT_EQ(run.status(), rt::data::Status::Ok);
    EXPECT_EQ(*group(id), 4);
    run.rollback();
  }
  EXPECT_EQ(*group(id), 4);

  // The last one removed: a document number may be given again, an identifier not.
  GRP.clear();
  GRP.NUMMER = 4;
  ASSERT_EQ(groups.fetch(GRP.NummerKey), rt::Severity::Benign);
  ASSERT_EQ(groups.delete_record(), rt::Severity::Benign);
  EXPECT_EQ(*group({}), 4);
  ASSERT_EQ(groups.fetch(GRP.NummerKey), rt::Severity::Benign);
  ASSERT_EQ(groups.delete_record(), rt::Severity::Benign);
  EXPECT_EQ(*group(id), 5);
  groups.close();
}

// A form shows the proposal of prime_record when it opens; the record is numbered where it is
// stored. The number given is the number stored, also where it comes out as the old proposal
// while that is no longer the highest + 1 (the last identifier was removed after the form
// opened). Under the caller's transaction the highest number is asked once: a data server is
// asked for the mark, the highest number, the record and the raised mark, nothing more.
TEST_P(Numbering, TheNumberGivenIsTheNumberStoredAndTheHighestIsAskedOnce) {
  if (!store_) return;
  const SettingsTableOpen settings;
  rt::FileManager& groups = *Access::GROEP;
  ASSERT_EQ(groups.open(), rt::Severity::Benign);
  const NumberRule id{.never_reuse = true, .mark_key = "NummerGRP:NUMMER"};
  const auto group = [&] {
    GRP.SOORT = "A";
    return insert_numbered(groups, GRP.NummerKey, id);
  };
  for (const std::int64_t expected : {1, 2, 3}) {
    GRP.clear();
    EXPECT_EQ(*group(), expected);
  }
  ASSERT_EQ(groups.prime_record(), rt::Severity::Benign);
  ASSERT_EQ(GRP.NUMMER.value(), 4);
  const std::unique_ptr<rt::Record> form = GRP.clone();
  GRP.clear();
  GRP.NUMMER = 3;
  ASSERT_EQ(groups.fetch(GRP.NummerKey), rt::Severity::Benign);
  ASSERT_EQ(groups.delete_record(), rt::Severity::Benign);
  GRP.copy_from(*form);
  EXPECT_EQ(*group(), 4);
  EXPECT_EQ(GRP.NUMMER.value(), 4);
  std::set<std::int64_t> stored;
  groups.set(&GRP.NummerKey);
  while (groups.try_next() == rt::data::Status::Ok) stored.insert(GRP.NUMMER.value());
  EXPECT_EQ(stored, (std::set<std::int64_t>{1, 2, 4}));

  rt::Transaction run({&groups});
  ASSERT_EQ(run.status(), rt::data::Status::Ok);
  GRP.clear();
  EXPECT_EQ(*group(), 5);  // the transaction's first write also asks for the tables' definitions
  ASSERT_EQ(groups.prime_record(), rt::Severity::Benign);
  rt::data::Connection* connection = groups.connection();
  ASSERT_NE(connection, nullptr);
  const std::uint64_t before = connection->round_trips();
  EXPECT_EQ(*group(), 6);
  if (std::string(GetParam()) == "postgres") {
    EXPECT_EQ(connection->round_trips() - before, 4u);
  }
  ASSERT_EQ(run.commit(), rt::data::Status::Ok);
  groups.close();
}

// A new document's header is stored before its form is filled: past the table's rules, numbered
// as any other.
TEST_P(Numbering, AnUncheckedInsertIsNumberedAndStoresWhatTheRulesWouldRefuse) {
  if (!store_) return;
  rt::FileManager& groups = *Access::GROEP;
  ASSERT_EQ(groups.open(), rt::Severity::Benign);
  GRP.clear();
  GRP.SOORT = "X";  // no kind of group
  EXPECT_FALSE(insert_numbered(groups, GRP.NummerKey, {.floor = 4}));
  const Outcome<std::int64_t> n = insert_numbered(groups, GRP.NummerKey, {.floor = 4, .checked = false});
  ASSERT_TRUE(n) << n.message;
  EXPECT_EQ(*n, 4);
  EXPECT_EQ(count(groups), 1);
  groups.close();
}

TEST_P(Numbering, TwoConnectionsInsertingAtOnceGetDistinctNumbers) {
  if (!store_) return;
  constexpr int per_thread = 200;
  std::vector<std::int64_t> got[2];
  std::vector<std::string> refused[2];
  auto writer = [&](int which) {
    // A thread of its own is a connection of its own, with its own buffer and manager.
    rt::FileManager groups(GRP);
    groups.set_errors(program_errors());
    if (groups.open() != rt::Severity::Benign) {
      refused[which].push_back("open");
      return;
    }
    for (int i = 0; i < per_thread; ++i) {
      GRP.clear();
      GRP.SOORT = "A";
      const auto n = insert_numbered(groups, GRP.NummerKey, {.floor = 10});
      if (n)
        got[which].push_back(*n);
      else
        refused[which].push_back(n.message);
    }
    groups.close();
  };
  std::thread first(writer, 0), second(writer, 1);
  first.join();
  second.join();
  EXPECT_EQ(refused[0], std::vector<std::string>{});
  EXPECT_EQ(refused[1], std::vector<std::string>{});
  std::set<std::int64_t> all(got[0].begin(), got[0].end());
  all.insert(got[1].begin(), got[1].end());
  EXPECT_EQ(all.size(), got[0].size() + got[1].size());
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(*all.begin(), 10);
  EXPECT_EQ(*all.rbegin(), 10 + 2 * per_thread - 1);
  EXPECT_EQ(count(*Access::GROEP), 2 * per_thread);
}

INSTANTIATE_TEST_SUITE_P(Stores, Numbering, ::testing::Values("embedded", "postgres"),
                         [](const auto& info) { return std::string(info.param); });

TEST(LineNumbers, MainLinesCountWholeSubLinesByHundredthsAndNoneAfter999) {
  struct Case {
    const char* highest;
    bool sub;
    const char* next;  // nullptr: refused
  };
  const Case cases[] = {
      {"0", false, "1.00"},   {"4", false, "5.00"},     {"4.03", false, "5.00"},  {"4", true, "4.01"},
      {"4.03", true, "4.04"}, {"998.5", false, "999.00"}, {"999", false, nullptr}, {"999.98", true, "999.99"},
      {"999.99", true, nullptr}, {"4.99", true, nullptr},  // 5.00 is the next main line's
  };
  for (const Case& c : cases) {
    const auto n = next_line_number(dec(c.highest), c.sub);
    if (c.next == nullptr) {
      EXPECT_FALSE(n) << c.highest;
      EXPECT_FALSE(n.message.empty());
      continue;
    }
    ASSERT_TRUE(n) << c.highest << ": " << n.message;
    EXPECT_EQ(n->to_string(), c.next) << c.highest << (c.sub ? " sub" : "");
  }
  EXPECT_EQ(next_line_number(dec("999"), false).message,
            "Een document heeft ten hoogste 999 regels; er kan geen regel meer bij.");
}

}  // namespace
}  // namespace ovlogic::testing
