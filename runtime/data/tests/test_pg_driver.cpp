#include "runtime/data/pg_driver.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <utility>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "runtime/core/text.h"
#include "runtime/data/pg_internal.h"
#include "runtime/data/sqlite_driver.h"
#include "runtime/data/tests/driver_conformance.h"
#include "tests/pg_test_server.h"
#include "tests/temp_folder.h"
#include "tests/wait.h"

namespace rt::data {
namespace {

using namespace std::chrono_literals;
using conformance::TESTART;
using conformance::TESTGRP;

// Without a server the suite's SetUp still needs a store that opens its tables: an embedded
// one in a folder of its own. The skip recorded before keeps the test body from running.
std::unique_ptr<Store> conformance_store() {
  if (auto store = pg_test::make_store()) return store;
  return std::make_unique<SqliteStore>(ovtest::program_subfolder());
}

// Another store on the same server and schemas (another workstation); beside the stand-in,
// another on its folder.
std::unique_ptr<Store> another_store(Store& first) {
  if (auto* pg = dynamic_cast<pg_test::TestStore*>(&first)) return std::make_unique<PgStore>(pg->config());
  return std::make_unique<SqliteStore>(dynamic_cast<SqliteStore&>(first).folder());
}

}  // namespace

namespace conformance {
INSTANTIATE_TEST_SUITE_P(Postgres, DriverConformance,
                         ::testing::Values(StoreFactory{"postgres", [] { return conformance_store(); },
                                                        [](Store& first) { return another_store(first); }}),
                         store_factory_name);
}

namespace {

// ------------------------------------------------------------------------------------------
// The sort form of NOCASE keys: needs no server.

// Characters of every kind the order has to get right: letters of both cases with and
// without accents, the code page's own block (€ Š œ Ÿ), spaces and the control characters
// below them, the character 0, characters outside the code page, and a stray byte.
const std::vector<std::string>& alphabet() {
  static const std::vector<std::string> a = {
      "a", "A", "b", "z", "Z", " ", " ", "\t", "\x01", "\x1f", "!", "0", "~", "\x7f",
      "é", "É", "e", "ÿ", "Ÿ", "š", "Š", "œ", "Œ", "€", "ß", "µ", "÷", "×", "\u00a0",
      "\u0081", "\u0080", "日", "\xff", std::string(1, '\0')};
  return a;
}

std::string random_text(std::mt19937& rng, const std::vector<std::string>& letters, int max_length) {
  std::string s;
  for (int n = static_cast<int>(rng() % (max_length + 1)); n > 0; --n) s += letters[rng() % letters.size()];
  return s;
}

int sign(int x) { return (x > 0) - (x < 0); }

TEST(SortForm, OrdersAsTheKeyOrderAndEqualsAsTheNocaseFolding) {
  std::mt19937 rng(3);
  std::string ka, kb;
  for (int i = 0; i < 40000; ++i) {
    const std::string a = random_text(rng, alphabet(), 6);
    const std::string b = i % 3 ? random_text(rng, alphabet(), 6) : rt::lower(a) + (i % 2 ? "  " : "");
    rt::nocase_sort_key(a, ka);
    rt::nocase_sort_key(b, kb);
    ASSERT_EQ(sign(ka.compare(kb)), sign(rt::collate_nocase(a, b)))
        << "\"" << a << "\" / \"" << b << "\"";
    ASSERT_EQ(ka == kb, rt::compare_nocase(a, b) == 0) << "\"" << a << "\" / \"" << b << "\"";
    ASSERT_TRUE(rt::is_valid_utf8(ka));
    ASSERT_EQ(ka.find('\0'), std::string::npos);
  }
}

TEST(PgNames, FileNamesPickSchemaAndTable) {
  struct Case {
    const char* file;
    bool ok;
    const char* schema;
    const char* table;
  };
  const Case cases[] = {
      {"\\001\\REL001", true, "ovrim_001", "rel001"},
      {"/001/REL001", true, "ovrim_001", "rel001"},
      {"POSTCODE", true, "ovrim", "postcode"},
      {"\\A\\b\\Tab_1", true, "ovrim_A/b", "tab_1"},
      {"..\\REL", false, "", ""},
      {"\\001\\REL 1", false, "", ""},
      {"REL\"; DROP", false, "", ""},
      {"", false, "", ""},
      {"\\001\\", false, "", ""},
  };
  for (const auto& c : cases) {
    pg_detail::TableName name;
    ASSERT_EQ(pg_detail::parse_table_name("ovrim", c.file, name), c.ok) << c.file;
    if (!c.ok) continue;
    EXPECT_EQ(name.schema, c.schema) << c.file;
    EXPECT_EQ(name.table, c.table) << c.file;
  }
  // The server would cut longer names, and two tables could then share one.
  pg_detail::TableName name;
  EXPECT_TRUE(pg_detail::parse_table_name("ovrim", std::string(63, 'T'), name));
  EXPECT_FALSE(pg_detail::parse_table_name("ovrim", std::string(64, 'T'), name));
  EXPECT_FALSE(pg_detail::parse_table_name("ovrim", "\\" + std::string(60, '1') + "\\T", name));
}

TEST(PgConfigText, ConnectionStringsAreReadAndThePasswordNeverShown) {
  PgConfig c;
  std::string why;
  ASSERT_TRUE(parse_pg_conninfo("host=10.0.0.5 port=6543 user=kantoor password=geheim dbname=firma "
                                "sslmode=verify-full sslrootcert=/etc/ovrim/server.crt",
                                c, why));
  EXPECT_EQ(c.sslmode, "verify-full");
  EXPECT_EQ(c.server_certificate, "/etc/ovrim/server.crt");
  EXPECT_EQ(c.host, "10.0.0.5");
  EXPECT_EQ(c.port, 6543);
  EXPECT_EQ(c.user, "kantoor");
  EXPECT_EQ(c.password, "geheim");
  EXPECT_EQ(c.database, "firma");
  EXPECT_EQ(describe(c), "kantoor@10.0.0.5:6543/firma");
  EXPECT_FALSE(parse_pg_conninfo("host=x port='", c, why));
  EXPECT_FALSE(why.empty());
}

// ------------------------------------------------------------------------------------------
// Against the server

class PgDriver : public ::testing::Test {
protected:
  void SetUp() override {
    store = pg_test::make_store();
    if (!store) return;
    ASSERT_EQ(conn().open(def, conformance::items_file, true, items), Status::Ok) << conn().last_error();
  }
  void TearDown() override {
    items.reset();
    store.reset();
  }
  Connection& conn() { return store->connection(); }
  const std::string& schema() const { return store->config().schema; }
  RowId insert(TableStore& t, std::int64_t nummer, std::string_view naam = "") {
    TESTART r;
    r.NUMMER = nummer;
    r.NAAM = naam;
    RowId id = 0;
    EXPECT_EQ(t.insert(r, id), Status::Ok) << conn().last_error();
    return id;
  }

  std::unique_ptr<pg_test::TestStore> store;
  const TableDef& def = TESTART::definition();
  std::unique_ptr<TableStore> items;
};

TEST_F(PgDriver, ServerSortFormAndSearchFormEqualOurs) {
  // Every text the server can hold: no character 0, no stray byte.
  std::vector<std::string> letters;
  for (const auto& s : alphabet())
    if (s != std::string(1, '\0') && s != "\xff") letters.push_back(s);
  for (int b = 0x80; b < 0x100; ++b) letters.push_back(rt::cp1252_to_utf8(std::string(1, static_cast<char>(b))));
  for (const char* ij : {"Ĳ", "ĳ"}) letters.push_back(ij);
  // Printable ASCII alone, which the server's capitals take a shorter way for.
  std::vector<std::string> printable;
  for (const auto& s : letters)
    if (s.size() == 1 && s[0] >= ' ' && s[0] <= '~') printable.push_back(s);
  pg_test::RawConnection raw;
  ASSERT_TRUE(raw.ok());
  std::mt19937 rng(5);
  std::string key;
  for (int i = 0; i < 400; ++i) {
    const std::string text = i == 0 ? std::string() : random_text(rng, i % 3 == 0 ? printable : letters, 12);
    rt::nocase_sort_key(text, key);
    const auto got = raw.column("SELECT encode(\"" + schema() + "\".ovrim_sortkey($1), 'hex') UNION ALL SELECT \"" +
                                    schema() + "\".ovrim_upper($1)",
                                {text});
    ASSERT_EQ(got.size(), 2u) << (got.empty() ? "" : got[0]);
    std::string hex;
    for (unsigned char c : key) {
      static constexpr char digits[] = "0123456789abcdef";
      (hex += digits[c >> 4]) += digits[c & 15];
    }
    ASSERT_EQ(got[0], hex) << "\"" << text << "\"";
    ASSERT_EQ(got[1], rt::upper(text)) << "\"" << text << "\"";
  }
}

TEST_F(PgDriver, AServerFunctionOfAnEarlierVersionIsMadeAnewWhenATableOpens) {
  pg_test::RawConnection raw;
  ASSERT_TRUE(raw.ok());
  const std::string upper = "\"" + schema() + "\".ovrim_upper";
  raw.text("CREATE OR REPLACE FUNCTION " + upper + "(v text) RETURNS text LANGUAGE sql IMMUTABLE AS $f$ SELECT v $f$");
  ASSERT_EQ(raw.text("SELECT " + upper + "('kaas')"), "kaas");
  std::unique_ptr<TableStore> other;
  ASSERT_EQ(conn().open(def, "/004/TESTART", true, other), Status::Ok);
  EXPECT_EQ(raw.text("SELECT " + upper + "('kaas')"), "KAAS");
}

TEST_F(PgDriver, TablesAreNamedPerAdministration) {
  std::unique_ptr<TableStore> other, groups;
  ASSERT_EQ(conn().open(def, "/002/TESTART", true, other), Status::Ok);
  ASSERT_EQ(conn().open(TESTGRP::definition(), "TESTGRP", true, groups), Status::Ok);
  insert(*items, 1);
  insert(*other, 2);
  insert(*other, 3);
  pg_test::RawConnection raw;
  EXPECT_EQ(raw.text("SELECT count(*) FROM \"" + schema() + "_001\".testart"), "1");
  EXPECT_EQ(raw.text("SELECT count(*) FROM \"" + schema() + "_002\".testart"), "2");
  EXPECT_EQ(raw.text("SELECT count(*) FROM \"" + schema() + "\".testgrp"), "0");
  // Values are stored as the dictionary declares them, for other tools to read.
  EXPECT_EQ(raw.text("SELECT format_type(atttypid, atttypmod) FROM pg_attribute WHERE attrelid = $1::regclass "
                     "AND attname = 'BEDRAG'",
                     {"\"" + schema() + "_001\".testart"}),
            "bigint");
  EXPECT_EQ(raw.text("SELECT format_type(atttypid, atttypmod) FROM pg_attribute WHERE attrelid = $1::regclass "
                     "AND attname = 'BIJLAGE'",
                     {"\"" + schema() + "_001\".testart"}),
            "bytea");
}

TEST_F(PgDriver, KeyOrderComesFromTheKeysIndex) {
  std::unique_ptr<TableStore> groups;
  ASSERT_EQ(conn().open(TESTGRP::definition(), "TESTGRP", true, groups), Status::Ok);
  ASSERT_EQ(conn().begin(5s), Status::Ok);
  for (int i = 1; i <= 3000; ++i) {
    TESTART r;
    r.NUMMER = i;
    r.NAAM = "naam " + std::to_string(i);
    r.GROEP = i % 40;
    r.DATUM = i % 300;
    r.VOLGNR = i;
    RowId id = 0;
    ASSERT_EQ(items->insert(r, id), Status::Ok) << conn().last_error();
  }
  for (int g = 0; g < 40; ++g) {
    TESTGRP r;
    r.GROEP = g;
    RowId id = 0;
    ASSERT_EQ(groups->insert(r, id), Status::Ok);
  }
  ASSERT_EQ(conn().commit(), Status::Ok);
  pg_test::RawConnection raw;
  raw.column("ANALYZE \"" + schema() + "_001\".testart");
  raw.column("ANALYZE \"" + schema() + "\".testgrp");

  TESTART position;  // somewhere in the middle of every key
  position.NUMMER = 1500;
  position.NAAM = "naam 2";
  position.GROEP = 20;
  position.DATUM = 150;
  position.VOLGNR = 1500;
  const int nummer = conformance::field_index(def, "NUMMER"), groep = conformance::field_index(def, "GROEP");
  for (const auto& key : def.keys)
    for (bool backward : {false, true})
      for (int from : {0, 1, 2}) {  // start, at key values, after a row
        ReadSpec spec;
        spec.key = &key;
        spec.backward = backward;
        spec.from = from ? &position : nullptr;
        spec.from_row = from == 2 ? 1500 : 0;
        spec.limit = 20;
        spec.conditions.push_back({0, nummer, Condition::Op::Gt, std::int64_t{3}});
        spec.joins.push_back({groups.get(), 0, {groep}, {conformance::field_index(TESTGRP::definition(), "GROEP")}, true});
        const std::string plan = pg_query_plan(*items, spec);
        const std::string where = key.name + (backward ? " backward" : "") + " from " + std::to_string(from) + "\n" + plan;
        // The key's index finds the rows (its NOCASE sort form is the same expression), and
        // a read of the whole order never sorts; a few rows of one value the server may sort.
        EXPECT_NE(plan.find("testart$" + key.name), std::string::npos) << where;
        EXPECT_EQ(plan.find("Seq Scan on testart"), std::string::npos) << where;
        if (from == 0) {
          EXPECT_EQ(plan.find("Sort"), std::string::npos) << where;
        }
      }
}

TEST_F(PgDriver, AFailedWriteLeavesTheTransactionUsable) {
  insert(*items, 1, "Aap");
  ASSERT_EQ(conn().begin(5s), Status::Ok);
  RowId beer = insert(*items, 2, "Beer");
  TESTART r;
  ASSERT_EQ(items->get(beer, r), Status::Ok);
  TESTART before;
  before.copy_from(r);
  r.NAAM = "aap";
  EXPECT_EQ(items->update(beer, r, &before), Status::DuplicateKey);
  ASSERT_NE(items->duplicate_key(), nullptr);
  EXPECT_EQ(items->duplicate_key()->name, "NaamKey");
  r.NAAM = "Beer";
  r.NUMMER = 1;
  RowId id = 0;
  EXPECT_EQ(items->insert(r, id), Status::DuplicateKey);  // NaamKey and NummerKey: the first
  EXPECT_EQ(items->duplicate_key()->name, "NummerKey");
  insert(*items, 3, "Cavia");
  ASSERT_EQ(conn().commit(), Status::Ok) << conn().last_error();
  std::int64_t n = 0;
  ASSERT_EQ(items->count(n), Status::Ok);
  EXPECT_EQ(n, 3);
}

// A write outside a transaction frames itself in one round trip: it waits in the server's
// lock queue for the workstation whose transaction writes (not merely for the row), and
// then compares the row with the values it was read with, so the other's change is found.
TEST_F(PgDriver, AWriteOutsideATransactionWaitsForTheWriterBeforeItAndComparesAfter) {
  const RowId id = insert(*items, 1, "Aap");
  TESTART read;
  ASSERT_EQ(items->get(id, read), Status::Ok);
  EXPECT_TRUE(items->lone_writes());
  auto other = std::make_unique<PgStore>(store->config());  // another workstation
  std::unique_ptr<TableStore> theirs;
  ASSERT_EQ(other->connection().open(def, conformance::items_file, false, theirs), Status::Ok);
  ASSERT_EQ(other->connection().begin(1s), Status::Ok);
  TESTART their_change;
  their_change.copy_from(read);
  their_change.NAAM = "Beer";
  ASSERT_EQ(theirs->update(id, their_change, &read), Status::Ok);

  auto mine = std::async(std::launch::async, [&] {
    std::unique_ptr<TableStore> t;
    EXPECT_EQ(store->connection().open(def, conformance::items_file, false, t), Status::Ok);
    TESTART change;
    change.copy_from(read);
    change.NAAM = "Cavia";
    return t->update(id, change, &read);
  });
  pg_test::RawConnection raw;
  ASSERT_TRUE(raw.ok());
  const bool waiting = ovtest::eventually([&] {
    return raw.text("SELECT count(*) FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid "
                    "WHERE l.locktype = 'advisory' AND NOT l.granted AND a.application_name = $1",
                    {"ovrim " + schema()}) == "1";
  });
  EXPECT_TRUE(waiting);
  ASSERT_EQ(other->connection().commit(), Status::Ok);
  EXPECT_EQ(mine.get(), Status::RecordChanged);
  TESTART now;
  ASSERT_EQ(items->get(id, now), Status::Ok);
  EXPECT_EQ(now.NAAM.str(), "Beer");
  theirs.reset();
  other.reset();
}

// A load of many records: the inserts of a transaction whose answers wait come out as if
// each had been answered (row ids, numbering, reads after them, across batches); one that
// fails is reported, naming it, by the next operation that waits, and nothing of the
// transaction is kept. The next transaction answers each write again.
TEST_F(PgDriver, WritesWhoseAnswersWaitNumberOnAndFailTheWholeTransaction) {
  const KeyDef& volg = *def.find_key("VolgKey");
  const int rows = 2 * pg_detail::deferred_batch + 10;
  ASSERT_EQ(conn().begin(5s), Status::Ok);
  conn().defer_write_answers();
  std::vector<RowId> ids;
  for (int i = 0; i < rows; ++i) {
    TESTART r;
    r.NUMMER = i + 1;
    r.GROEP = 1 + i % 3;
    std::int64_t next = 0;
    ASSERT_EQ(items->next_number(volg, r, next), Status::Ok) << conn().last_error();
    ASSERT_EQ(next, i / 3 + 1) << i;
    r.VOLGNR = next;
    RowId id = 0;
    ASSERT_EQ(items->insert(r, id), Status::Ok) << conn().last_error();
    ids.push_back(id);
    if (i == rows / 2) {
      TESTART back;
      ASSERT_EQ(items->get(id, back), Status::Ok) << conn().last_error();
      EXPECT_EQ(static_cast<std::int64_t>(back.NUMMER), i + 1);
    }
  }
  ASSERT_EQ(conn().commit(), Status::Ok) << conn().last_error();
  std::int64_t n = 0;
  ASSERT_EQ(items->count(n), Status::Ok);
  EXPECT_EQ(n, rows);
  EXPECT_EQ(std::set<RowId>(ids.begin(), ids.end()).size(), ids.size());
  for (int i : {0, rows / 3, rows - 1}) {
    TESTART r;
    ASSERT_EQ(items->get(ids[static_cast<std::size_t>(i)], r), Status::Ok);
    EXPECT_EQ(static_cast<std::int64_t>(r.NUMMER), i + 1);
    EXPECT_EQ(static_cast<std::int64_t>(r.VOLGNR), i / 3 + 1);
  }

  ASSERT_EQ(conn().begin(5s), Status::Ok);
  conn().defer_write_answers();
  for (std::int64_t nummer : {rows + 1, rows + 2, 1 /* taken */, rows + 3}) {
    TESTART r;
    r.NUMMER = nummer;
    RowId id = 0;
    EXPECT_EQ(items->insert(r, id), Status::Ok) << conn().last_error();  // the answer waits
  }
  EXPECT_EQ(items->count(n), Status::DuplicateKey);
  EXPECT_NE(conn().last_error().find("testart"), std::string::npos) << conn().last_error();
  EXPECT_NE(conn().last_error().find("Dubbele waarde"), std::string::npos) << conn().last_error();
  EXPECT_NE(conn().commit(), Status::Ok);
  EXPECT_FALSE(conn().in_transaction());
  ASSERT_EQ(items->count(n), Status::Ok);
  EXPECT_EQ(n, rows);

  ASSERT_EQ(conn().begin(5s), Status::Ok);
  TESTART again;
  again.NUMMER = 1;
  RowId id = 0;
  EXPECT_EQ(items->insert(again, id), Status::DuplicateKey);
  ASSERT_EQ(conn().rollback(), Status::Ok);
}

// An update of a row as read goes with the writes whose answers wait when it cannot meet a
// duplicate (its unique keys kept); one whose row moved since it was read fails the transaction
// when the answers come, as a failed insert does.
TEST_F(PgDriver, UpdatesWhoseAnswersWaitGoTogetherAndARowThatMovedFailsTheTransaction) {
  const RowId aap = insert(*items, 1, "Aap"), beer = insert(*items, 2, "Beer");
  const auto bedrag = [&](RowId id) {
    TESTART r;
    EXPECT_EQ(items->get(id, r), Status::Ok) << conn().last_error();
    return r.BEDRAG.value();
  };
  // Writes `amount` over the row as `before` holds it (read now unless given).
  const auto change = [&](RowId id, std::int64_t amount, const TESTART* before = nullptr) {
    TESTART read, r;
    if (before == nullptr) {
      EXPECT_EQ(items->get(id, read), Status::Ok);
      before = &read;
    }
    r.copy_from(*before);
    r.BEDRAG = rt::Decimal(amount);
    return items->update(id, r, before);
  };
  // Prepared once, outside the measure: the update of a row read before its transaction, and
  // of one read inside it (read_mark.h).
  ASSERT_EQ(change(aap, 1), Status::Ok) << conn().last_error();
  ASSERT_EQ(conn().begin(5s), Status::Ok);
  ASSERT_EQ(change(aap, 2), Status::Ok) << conn().last_error();
  ASSERT_EQ(conn().commit(), Status::Ok);

  TESTART stale;
  ASSERT_EQ(items->get(beer, stale), Status::Ok);
  ASSERT_EQ(conn().begin(5s), Status::Ok);
  conn().defer_write_answers();
  EXPECT_EQ(change(aap, 10), Status::Ok);
  const std::uint64_t trips = conn().round_trips();
  EXPECT_EQ(change(beer, 20, &stale), Status::Ok);
  EXPECT_EQ(conn().round_trips(), trips);  // the answer waits
  EXPECT_EQ(change(aap, 11), Status::Ok);  // its read takes the answer first
  ASSERT_EQ(conn().answer_deferred_writes(), Status::Ok) << conn().last_error();
  ASSERT_EQ(conn().commit(), Status::Ok) << conn().last_error();
  EXPECT_EQ(bedrag(aap), rt::Decimal(11));
  EXPECT_EQ(bedrag(beer), rt::Decimal(20));

  // `stale` is stale now: its row holds 20.
  ASSERT_EQ(conn().begin(5s), Status::Ok);
  conn().defer_write_answers();
  EXPECT_EQ(change(aap, 30), Status::Ok);
  EXPECT_EQ(change(beer, 40, &stale), Status::Ok);  // the answer waits
  EXPECT_EQ(conn().answer_deferred_writes(), Status::RecordChanged);
  EXPECT_NE(conn().last_error().find("testart"), std::string::npos) << conn().last_error();
  EXPECT_NE(conn().commit(), Status::Ok);
  EXPECT_EQ(bedrag(aap), rt::Decimal(11));
  EXPECT_EQ(bedrag(beer), rt::Decimal(20));

  // A write of the row as read that changes nothing checks it all the same, with the others.
  TESTART same;
  ASSERT_EQ(items->get(aap, same), Status::Ok);
  ASSERT_EQ(items->update(aap, same, &same), Status::Ok) << conn().last_error();  // prepared
  ASSERT_EQ(conn().begin(5s), Status::Ok);
  conn().defer_write_answers();
  EXPECT_EQ(items->update(aap, same, &same), Status::Ok);
  const std::uint64_t before_same = conn().round_trips();
  EXPECT_EQ(items->update(beer, stale, &stale), Status::Ok);  // the answer waits
  EXPECT_EQ(conn().round_trips(), before_same);
  EXPECT_EQ(conn().answer_deferred_writes(), Status::RecordChanged);
  EXPECT_NE(conn().commit(), Status::Ok);
  EXPECT_EQ(bedrag(beer), rt::Decimal(20));
}

// The writes still waiting at the commit go with it in one round trip, an erase by row among
// them; a failure among them keeps nothing. A checked update still waiting is answered before
// the commit is sent: a row that moved writes nothing and fails nothing at the server.
TEST_F(PgDriver, WritesStillWaitingGoWithTheCommitAndAFailureAmongThemKeepsNothing) {
  const RowId aap = insert(*items, 1, "Aap"), beer = insert(*items, 2, "Beer");
  const auto count = [&] {
    std::int64_t n = 0;
    EXPECT_EQ(items->count(n), Status::Ok) << conn().last_error();
    return n;
  };
  const auto has = [&](RowId id) {
    TESTART r;
    return items->get(id, r) == Status::Ok;
  };
  // Prepared once, outside the measure.
  ASSERT_EQ(conn().begin(5s), Status::Ok);
  conn().defer_write_answers();
  insert(*items, 3);
  ASSERT_EQ(items->erase(insert(*items, 4), nullptr), Status::Ok);
  ASSERT_EQ(conn().rollback(), Status::Ok);

  ASSERT_EQ(conn().begin(5s), Status::Ok);
  conn().defer_write_answers();
  insert(*items, 3);  // after the transaction's check of the table's definition
  const std::uint64_t trips = conn().round_trips();
  insert(*items, 4);
  EXPECT_EQ(items->erase(aap, nullptr), Status::Ok);
  ASSERT_EQ(conn().commit(), Status::Ok) << conn().last_error();
  EXPECT_EQ(conn().round_trips(), trips + 1);
  EXPECT_EQ(count(), 3);
  EXPECT_FALSE(has(aap));

  struct Case {
    const char* name;
    std::function<void()> write;
  };
  TESTART stale;
  ASSERT_EQ(items->get(beer, stale), Status::Ok);
  TESTART moved;
  moved.copy_from(stale);
  moved.NAAM = "Beer verhuisd";
  ASSERT_EQ(items->update(beer, moved, &stale), Status::Ok);
  const Case cases[] = {
      {"a duplicate", [&] { insert(*items, 3); }},
      {"a checked update of a row that moved",
       [&] {
         TESTART r;
         r.copy_from(stale);
         r.BEDRAG = rt::Decimal(5);
         EXPECT_EQ(items->update(beer, r, &stale), Status::Ok);  // the answer waits
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(conn().begin(5s), Status::Ok);
    conn().defer_write_answers();
    insert(*items, 10);
    EXPECT_EQ(items->erase(beer, nullptr), Status::Ok);
    c.write();
    EXPECT_NE(conn().commit(), Status::Ok);
    EXPECT_FALSE(conn().in_transaction());
    EXPECT_EQ(count(), 3);
    EXPECT_TRUE(has(beer));
  }
}

// Writes whose answers wait go to the server as one statement for each run of writes of one
// statement on one table: the rows come out as written one by one (each insert's values, the
// updates' fields widened to those of the run, a row written twice in a run with its last
// values, a row written unchanged, on a table whose pages leave room and so with the run, an
// update of a key and an erase between them, another table's writes in between), across the
// runs' lengths.
TEST_F(PgDriver, WritesOfOneTableThatWaitGoTogetherAndComeOutAsOneByOne) {
  const auto script = [&](TableStore& t, TableStore& groups, bool waiting, std::vector<RowId>& ids) {
    ASSERT_EQ(conn().begin(5s), Status::Ok);
    if (waiting) conn().defer_write_answers();
    for (int i = 0; i < 150; ++i) {
      TESTART r;
      r.NUMMER = i + 1;
      r.NAAM = "Naam " + std::to_string(i);
      r.BEDRAG = rt::Decimal(i * 125 - 5000) / rt::Decimal(100);
      r.DATUM = rt::make_date(2026, 1 + i % 12, 1 + i % 28);
      r.GROEP = i % 4;
      r.VOLGNR = i + 1;
      r.GEWICHT = i / 3.0;
      if (i % 5 == 0) r.NOTITIE = "é€ ñ " + std::to_string(i);
      if (i % 6 == 0) r.BIJLAGE = std::string("a\0b\xff", 4);
      RowId id = 0;
      ASSERT_EQ(t.insert(r, id), Status::Ok) << conn().last_error();
      ids.push_back(id);
      if (i % 40 == 0) {
        TESTGRP g;
        g.GROEP = 100 + i;
        g.OMSCHRIJVING = "Groep " + std::to_string(i);
        ASSERT_EQ(groups.insert(g, id), Status::Ok) << conn().last_error();
      }
    }
    std::vector<TESTART> read(150);
    for (int i = 0; i < 150; ++i) ASSERT_EQ(t.get(ids[static_cast<std::size_t>(i)], read[static_cast<std::size_t>(i)]), Status::Ok);
    TESTART r;
    for (int i = 0; i < 150; ++i) {
      const RowId id = ids[static_cast<std::size_t>(i)];
      TESTART& before = read[static_cast<std::size_t>(i)];
      r.copy_from(before);
      if (i % 3 != 2) r.BEDRAG = r.BEDRAG.value() + rt::Decimal(1);
      if (i % 3 == 1) r.NOTITIE = "bijgewerkt " + std::to_string(i);
      if (i % 11 == 0) r.GROEP = 9;  // a key of its own: the update goes alone
      ASSERT_EQ(t.update(id, r, &before), Status::Ok) << conn().last_error();
      if (i % 7 == 0) {  // again, over what it just wrote
        before.copy_from(r);
        r.GEWICHT = -1.5;
        ASSERT_EQ(t.update(id, r, &before), Status::Ok) << conn().last_error();
      }
      if (i == 40 || i == 95) {  // the first prepares the statement, which takes the answers before it
        ASSERT_EQ(t.erase(ids[static_cast<std::size_t>(i - 1)], nullptr), Status::Ok) << conn().last_error();
      }
    }
    ASSERT_EQ(conn().commit(), Status::Ok) << conn().last_error();
  };
  const auto rows = [&](TableStore& t, const std::vector<RowId>& ids) {
    std::vector<std::string> out;
    TESTART r;
    for (RowId id : ids) {
      std::string row;
      if (t.get(id, r) == Status::Ok)
        for (const auto& f : r.fields()) row += f->to_display() + "|";
      out.push_back(row);
    }
    return out;
  };
  TableDef roomy = def;
  roomy.info.page_fill = 50;
  std::unique_ptr<TableStore> waiting, one_by_one, groups, other_groups;
  ASSERT_EQ(conn().open(roomy, "\\001\\TESTART3", true, waiting), Status::Ok) << conn().last_error();
  ASSERT_EQ(conn().open(def, "\\001\\TESTART2", true, one_by_one), Status::Ok) << conn().last_error();
  ASSERT_EQ(conn().open(TESTGRP::definition(), conformance::groups_file, true, groups), Status::Ok);
  ASSERT_EQ(conn().open(TESTGRP::definition(), "TESTGRP2", true, other_groups), Status::Ok);
  std::vector<RowId> waited, answered;
  script(*waiting, *groups, true, waited);
  script(*one_by_one, *other_groups, false, answered);
  const std::vector<std::string> got = rows(*waiting, waited), want = rows(*one_by_one, answered);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], want[i]) << i;
  EXPECT_TRUE(got[39].empty() && got[94].empty());
  std::int64_t n = 0, m = 0;
  ASSERT_EQ(groups->count(n), Status::Ok);
  ASSERT_EQ(other_groups->count(m), Status::Ok);
  EXPECT_EQ(n, m);
}

// A failure in the middle of a run of writes sent as one statement keeps nothing of the
// transaction and names the table and the reason, as a write sent alone does.
TEST_F(PgDriver, AFailureInsideWritesSentTogetherKeepsNothingAndSaysWhy) {
  std::vector<RowId> ids;
  for (int i = 1; i <= 100; ++i) ids.push_back(insert(*items, i, "Naam " + std::to_string(i)));
  TESTART stale;
  ASSERT_EQ(items->get(ids[70], stale), Status::Ok);
  {
    TESTART moved;
    moved.copy_from(stale);
    moved.BEDRAG = rt::Decimal(99);
    ASSERT_EQ(items->update(ids[70], moved, &stale), Status::Ok) << conn().last_error();
  }
  TESTART reads[100];
  for (int i = 0; i < 100; ++i) ASSERT_EQ(items->get(ids[static_cast<std::size_t>(i)], reads[i]), Status::Ok);
  struct Case {
    const char* name;
    std::function<void(int)> write;  // the i-th of 100, i = 70 failing
    Status status;
    const char* message;
  };
  const Case cases[] = {
      {"an insert of a name taken",
       [&](int i) {
         TESTART r;
         r.NUMMER = 1000 + i;
         r.NAAM = i == 70 ? "NAAM 3" : "Nieuw " + std::to_string(i);
         RowId id = 0;
         EXPECT_EQ(items->insert(r, id), Status::Ok);  // the answer waits
       },
       Status::DuplicateKey, "Toevoegen aan testart mislukt: Dubbele waarde voor"},
      {"an update of a row that moved since it was read",
       [&](int i) {
         const TESTART& before = i == 70 ? stale : reads[i];
         TESTART r;
         r.copy_from(before);
         r.BEDRAG = rt::Decimal(i);
         EXPECT_EQ(items->update(ids[static_cast<std::size_t>(i)], r, &before), Status::Ok);  // the answer waits
       },
       Status::RecordChanged, "Bijwerken van testart mislukt: het item is gewijzigd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(conn().begin(5s), Status::Ok);
    conn().defer_write_answers();
    for (int i = 0; i < 100; ++i) c.write(i);
    EXPECT_EQ(conn().commit(), c.status);
    EXPECT_NE(conn().last_error().find(c.message), std::string::npos) << conn().last_error();
    EXPECT_NE(conn().last_error().find("er is niets vastgelegd"), std::string::npos) << conn().last_error();
    EXPECT_FALSE(conn().in_transaction());
    std::int64_t n = 0;
    ASSERT_EQ(items->count(n), Status::Ok);
    EXPECT_EQ(n, 100);
    for (int i = 0; i < 100; ++i) {
      TESTART now;
      ASSERT_EQ(items->get(ids[static_cast<std::size_t>(i)], now), Status::Ok);
      EXPECT_EQ(now.BEDRAG.value(), reads[i].BEDRAG.value()) << i;
    }
  }
}

// Tables opened one after another are asked about in one question, and an open still finds a
// table that went since the connection prepared it.
TEST_F(PgDriver, TablesOpenedTogetherAreAskedAboutInOneQuestion) {
  const TableDef& groups = TESTGRP::definition();
  std::unique_ptr<TableStore> g;
  ASSERT_EQ(conn().open(groups, conformance::groups_file, true, g), Status::Ok) << conn().last_error();
  const std::vector<std::pair<const TableDef*, std::string>> both{{&def, conformance::items_file},
                                                                    {&groups, conformance::groups_file}};
  for (int round = 0; round < 2; ++round) {  // the first prepares the question
    items.reset();
    g.reset();
    const std::uint64_t trips = conn().round_trips();
    conn().expect_opens(both);
    ASSERT_EQ(conn().open(def, conformance::items_file, false, items), Status::Ok) << conn().last_error();
    ASSERT_EQ(conn().open(groups, conformance::groups_file, false, g), Status::Ok) << conn().last_error();
    conn().expect_opens({});
    if (round == 1) {
      EXPECT_EQ(conn().round_trips(), trips + 1);
    }
  }
  insert(*items, 1, "Aap");

  items.reset();
  g.reset();
  ASSERT_EQ(conn().remove(groups, conformance::groups_file), Status::Ok) << conn().last_error();
  conn().expect_opens(both);
  ASSERT_EQ(conn().open(def, conformance::items_file, false, items), Status::Ok) << conn().last_error();
  EXPECT_EQ(conn().open(groups, conformance::groups_file, false, g), Status::FileNotFound);
  conn().expect_opens({});
  std::int64_t n = 0;
  ASSERT_EQ(items->count(n), Status::Ok);
  EXPECT_EQ(n, 1);
}

// Several workstations: each thread is one, with a connection of its own. Inserts number
// their lines per group; updates add to a counter, re-reading when another got there first.
TEST_F(PgDriver, EightConnectionsInsertAndUpdateConcurrentlyWithoutLossOrDuplicates) {
  constexpr int workers = 8, inserts = 40, updates = 40, groups = 3;
  const KeyDef& volg = *def.find_key("VolgKey");
  std::atomic<int> updated{0};
  std::vector<std::thread> threads;
  for (int w = 0; w < workers; ++w)
    threads.emplace_back([&, w] {
      Connection& c = store->connection();
      std::unique_ptr<TableStore> t;
      ASSERT_EQ(c.open(def, conformance::items_file, true, t), Status::Ok) << c.last_error();
      std::mt19937 rng(static_cast<unsigned>(w));
      for (int i = 0; i < inserts; ++i) {
        TESTART r;
        r.NUMMER = w * 1000 + i + 1;
        r.NAAM = "w" + std::to_string(w) + " r" + std::to_string(i);
        r.GROEP = static_cast<int>(rng() % groups) + 1;
        // Half the workers number inside a transaction, as the file manager does; the others
        // without one, trying again when another took the number first.
        const bool transaction = w % 2 == 0;
        for (int attempt = 0;; ++attempt) {
          ASSERT_LT(attempt, 1000);
          if (transaction) {
            ASSERT_EQ(c.begin(10s), Status::Ok) << c.last_error();
          }
          std::int64_t next = 0;
          ASSERT_EQ(t->next_number(volg, r, next), Status::Ok) << c.last_error();
          r.VOLGNR = next;
          RowId id = 0;
          const Status s = t->insert(r, id);
          if (transaction) {
            ASSERT_EQ(s == Status::Ok ? c.commit() : c.rollback(), Status::Ok) << c.last_error();
          }
          if (s == Status::Ok) break;
          ASSERT_EQ(s, Status::DuplicateKey) << c.last_error();
          ASSERT_EQ(t->duplicate_key(), &volg);
          ASSERT_FALSE(transaction) << "numbered twice inside transactions";
        }

        // Add one to the counter of a random row seen so far.
        for (int u = 0; u < updates / inserts; ++u) {
          ReadSpec spec;
          spec.limit = 200;
          Page page;
          ASSERT_EQ(t->read(spec, page), Status::Ok) << c.last_error();
          const int k = static_cast<int>(rng() % static_cast<unsigned>(page.count));
          RowId id = page.ids[static_cast<std::size_t>(k)];
          TESTART read, mine;
          read.copy_from(*page.rows[static_cast<std::size_t>(k)]);
          // Each retry follows another writer's success, so the tries are bounded by the writes.
          for (int tries = 0;; ++tries) {
            ASSERT_LT(tries, workers * (inserts + updates)) << "no end to the retries";
            mine.copy_from(read);
            mine.GEWICHT = static_cast<double>(read.GEWICHT) + 1;
            const Status s = t->update(id, mine, &read);
            if (s == Status::Ok) break;
            ASSERT_EQ(s, Status::RecordChanged) << c.last_error();
            ASSERT_EQ(t->get(id, read), Status::Ok);
          }
          ++updated;
        }
      }
    });
  for (auto& t : threads) t.join();

  ReadSpec spec;
  spec.key = &volg;
  spec.limit = 100000;
  Page page;
  ASSERT_EQ(items->read(spec, page), Status::Ok);
  ASSERT_EQ(page.count, workers * inserts);
  std::map<std::int64_t, std::vector<std::int64_t>> numbers;  // per group
  std::set<std::int64_t> nummers;
  double total = 0;
  for (int i = 0; i < page.count; ++i) {
    const auto& r = static_cast<const TESTART&>(*page.rows[static_cast<std::size_t>(i)]);
    numbers[r.GROEP].push_back(r.VOLGNR);
    nummers.insert(r.NUMMER);
    total += r.GEWICHT;
  }
  EXPECT_EQ(nummers.size(), static_cast<std::size_t>(workers * inserts));
  for (const auto& [group, volgnrs] : numbers)
    for (std::size_t i = 0; i < volgnrs.size(); ++i)
      ASSERT_EQ(volgnrs[i], static_cast<std::int64_t>(i) + 1) << "group " << group;  // key order: 1, 2, 3 ...
  EXPECT_EQ(total, updated.load());  // no update lost
  EXPECT_EQ(updated.load(), workers * updates);
}

// Holds are the server's: another connection, of this program or of another workstation,
// is refused, and the hold goes when the holding connection ends, however it ends.
TEST_F(PgDriver, HoldsReachAcrossWorkstationsAndEndWithTheConnection) {
  RowId id = insert(*items, 1, "a");
  auto other = std::make_unique<PgStore>(store->config());  // another workstation
  std::unique_ptr<TableStore> theirs;
  ASSERT_EQ(other->connection().open(def, conformance::items_file, false, theirs), Status::Ok);

  std::promise<void> held, done;
  std::thread holder([&] {
    std::unique_ptr<TableStore> t;
    ASSERT_EQ(store->connection().open(def, conformance::items_file, false, t), Status::Ok);
    EXPECT_EQ(t->hold(id), Status::Ok);
    held.set_value();
    done.get_future().wait();
  });  // the thread's end closes its connection
  held.get_future().wait();
  EXPECT_EQ(theirs->hold(id), Status::RecordLocked);
  EXPECT_EQ(items->hold(id), Status::RecordLocked);
  EXPECT_FALSE(conn().last_error().empty());
  done.set_value();
  holder.join();
  EXPECT_EQ(theirs->hold(id), Status::Ok);
  EXPECT_EQ(items->hold(id), Status::RecordLocked);
  // A hold survives its transaction's rollback, and erasing the row lets it go.
  ASSERT_EQ(other->connection().begin(1s), Status::Ok);
  ASSERT_EQ(other->connection().rollback(), Status::Ok);
  EXPECT_EQ(items->hold(id), Status::RecordLocked);
  ASSERT_EQ(theirs->erase(id, nullptr), Status::Ok);
  EXPECT_EQ(items->hold(id), Status::Ok);
  theirs.reset();
  other.reset();
}

// The server ends the connection (a restart, the network): outside a transaction the next
// statement connects again; a transaction that was open is lost, and says so.
TEST_F(PgDriver, AConnectionThatWentIsMadeAgain) {
  RowId id = insert(*items, 1, "a");
  ASSERT_EQ(items->hold(id), Status::Ok);
  pg_test::RawConnection raw;
  auto end_ours = [&] {
    std::int64_t n = 0;
    ASSERT_EQ(items->count(n), Status::Ok);  // so that the server shows our table as our last query
    // The statement's connection, and the one that carries the program's holds.
    const auto ended = raw.column("SELECT pg_terminate_backend(pid, 5000) FROM pg_stat_activity "
                                  "WHERE (strpos(query, $1) > 0 OR application_name = $2) AND pid <> pg_backend_pid()",
                                  {"\"" + schema() + "_001\"", "ovrim " + schema() + " holds"});
    ASSERT_FALSE(ended.empty());
    for (const auto& e : ended) ASSERT_EQ(e, "t");
  };
  end_ours();
  std::int64_t n = 0;
  EXPECT_EQ(items->count(n), Status::Ok) << conn().last_error();
  EXPECT_EQ(n, 1);
  // The hold went with the session: another workstation may take the row now.
  PgStore other(store->config());
  std::unique_ptr<TableStore> theirs;
  ASSERT_EQ(other.connection().open(def, conformance::items_file, false, theirs), Status::Ok);
  EXPECT_EQ(theirs->hold(id), Status::Ok);

  ASSERT_EQ(conn().begin(1s), Status::Ok);
  insert(*items, 2, "b");
  end_ours();
  TESTART r;
  RowId ignored = 0;
  EXPECT_EQ(items->insert(r, ignored), Status::StoreError);
  EXPECT_NE(conn().last_error().find("verbroken"), std::string::npos) << conn().last_error();
  EXPECT_EQ(conn().commit(), Status::StoreError);
  EXPECT_FALSE(conn().in_transaction());
  ASSERT_EQ(items->count(n), Status::Ok);
  EXPECT_EQ(n, 1);
}


// Forty window threads through a pool of four server connections: every transaction and
// hold comes out right, a held row stays with the thread that holds it while other threads
// take turns on the other connections, and the server never sees more than four of the pool
// (the program's holds are on a fifth, named apart).
TEST_F(PgDriver, ManyThreadsShareAFewServerConnections) {
  PgConfig config = store->config();
  config.schema = pg_test::fresh_schema();
  config.pool_size = 4;
  pg_test::TestStore pooled(config);
  RowId shared = 0;
  {
    std::unique_ptr<TableStore> t;
    ASSERT_EQ(pooled.connection().open(def, conformance::items_file, true, t), Status::Ok)
        << pooled.connection().last_error();
    shared = insert(*t, 1, "gedeeld");
  }
  pg_test::RawConnection raw;
  ASSERT_TRUE(raw.ok());
  auto connections = [&] {
    return std::stoi(raw.text("SELECT count(*) FROM pg_stat_activity WHERE application_name = $1",
                              {"ovrim " + config.schema}));
  };
  std::atomic<bool> running{true};
  std::atomic<int> most{0};
  std::thread watcher([&] {
    while (running) most = std::max(most.load(), connections());
  });

  constexpr int threads = 40, rounds = 5;
  const KeyDef& volg = *def.find_key("VolgKey");
  std::atomic<int> owners{0}, held{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < threads; ++w)
    workers.emplace_back([&, w] {
      Connection& c = pooled.connection();
      std::unique_ptr<TableStore> t;
      ASSERT_EQ(c.open(def, conformance::items_file, false, t), Status::Ok) << c.last_error();
      for (int r = 0; r < rounds; ++r) {
        ASSERT_EQ(c.begin(60s), Status::Ok) << c.last_error();
        TESTART rec;
        rec.GROEP = w + 1;
        std::int64_t next = 0;
        ASSERT_EQ(t->next_number(volg, rec, next), Status::Ok) << c.last_error();
        rec.VOLGNR = next;
        RowId id = 0;
        ASSERT_EQ(t->insert(rec, id), Status::Ok) << c.last_error();
        ASSERT_EQ(c.commit(), Status::Ok) << c.last_error();

        const Status s = t->hold(shared);
        if (s == Status::RecordLocked) continue;
        ASSERT_EQ(s, Status::Ok) << c.last_error();
        EXPECT_EQ(++owners, 1) << "two threads hold one row";
        ++held;
        TESTART row;
        ASSERT_EQ(t->get(shared, row), Status::Ok) << c.last_error();
        const std::int64_t nummer = row.NUMMER;
        row.NUMMER = nummer + 1;
        ASSERT_EQ(t->update(shared, row, nullptr), Status::Ok) << c.last_error();
        --owners;
        t->release(shared);
      }
    });
  for (auto& w : workers) w.join();
  running = false;
  watcher.join();

  EXPECT_GT(most, 0);
  EXPECT_LE(most, 4);
  std::unique_ptr<TableStore> t;
  ASSERT_EQ(pooled.connection().open(def, conformance::items_file, false, t), Status::Ok);
  std::int64_t n = 0;
  ASSERT_EQ(t->count(n), Status::Ok);
  EXPECT_EQ(n, threads * rounds + 1);
  TESTART row;
  ASSERT_EQ(t->get(shared, row), Status::Ok);
  EXPECT_GT(held, 0);
  EXPECT_EQ(static_cast<std::int64_t>(row.NUMMER), 1 + held.load());
  // Each thread numbered its own group 1, 2, 3, ... without a gap or a double.
  for (int w = 0; w < threads; ++w) {
    TESTART probe;
    probe.GROEP = w + 1;
    std::int64_t next = 0;
    ASSERT_EQ(t->next_number(volg, probe, next), Status::Ok);
    EXPECT_EQ(next, rounds + 1) << "group " << w + 1;
  }
}

// Holds are carried by one connection of the program beside the pool: eight windows that each
// hold a document and go on working leave the pool to everyone, and a ninth window reads and
// holds at once. Only a transaction keeps a pooled connection: then another thread waits its
// limit and is told why.
TEST_F(PgDriver, HoldsNeverKeepAPooledConnectionATransactionDoes) {
  PgConfig config = store->config();
  config.schema = pg_test::fresh_schema();
  config.pool_wait_ms = 2000;
  pg_test::TestStore pooled(config);
  std::vector<RowId> rows;
  {
    std::unique_ptr<TableStore> t;
    ASSERT_EQ(pooled.connection().open(def, conformance::items_file, true, t), Status::Ok);
    for (int i = 1; i <= config.pool_size + 1; ++i) rows.push_back(insert(*t, i));
  }
  auto window = [&](RowId row, std::promise<void>* holding, std::shared_future<void> done) {
    Connection& c = pooled.connection();
    std::unique_ptr<TableStore> t;
    // Were a hold to keep its pooled connection, the ninth window would wait out the pool's
    // limit and fail here, as the holders keep theirs until it is done.
    ASSERT_EQ(c.open(def, conformance::items_file, false, t), Status::Ok) << c.last_error();
    ASSERT_EQ(t->hold(row), Status::Ok) << c.last_error();
    TESTART r;
    ASSERT_EQ(t->get(row, r), Status::Ok) << c.last_error();
    if (holding) holding->set_value();
    if (done.valid()) done.wait();
  };
  std::promise<void> done;
  std::shared_future<void> all_done = done.get_future().share();
  std::vector<std::promise<void>> holding(static_cast<std::size_t>(config.pool_size));
  std::vector<std::thread> holders;
  for (std::size_t i = 0; i < holding.size(); ++i) holders.emplace_back(window, rows[i], &holding[i], all_done);
  for (auto& h : holding) h.get_future().wait();
  std::thread(window, rows.back(), nullptr, std::shared_future<void>()).join();
  // Another thread of the program is refused a held row as another program is.
  std::unique_ptr<TableStore> mine;
  ASSERT_EQ(pooled.connection().open(def, conformance::items_file, false, mine), Status::Ok);
  EXPECT_EQ(mine->hold(rows[0]), Status::RecordLocked);
  EXPECT_EQ(mine->held_elsewhere(rows[0]), Status::RecordLocked);
  done.set_value();
  for (auto& h : holders) h.join();
  EXPECT_EQ(mine->held_elsewhere(rows[0]), Status::Ok);
  EXPECT_EQ(mine->hold(rows[0]), Status::Ok);

  config.schema = pg_test::fresh_schema();
  config.pool_size = 1;
  config.pool_wait_ms = 100;
  pg_test::TestStore single(config);
  std::unique_ptr<TableStore> t;
  ASSERT_EQ(single.connection().open(def, conformance::items_file, true, t), Status::Ok);
  auto elsewhere = [&](Status expected) {
    std::thread([&] {
      Connection& c = single.connection();
      std::unique_ptr<TableStore> other;
      EXPECT_EQ(c.open(def, conformance::items_file, false, other), expected) << c.last_error();
      if (expected != Status::Ok) {
        EXPECT_NE(c.last_error().find("in gebruik"), std::string::npos) << c.last_error();
      }
    }).join();
  };
  ASSERT_EQ(t->hold(insert(*t, 1)), Status::Ok);
  elsewhere(Status::Ok);
  ASSERT_EQ(single.connection().begin(1s), Status::Ok);
  elsewhere(Status::StoreError);
  ASSERT_EQ(single.connection().commit(), Status::Ok);
  elsewhere(Status::Ok);
}

// A program that dies however it dies (kill -9) leaves no hold behind: the server ends its
// session, and with it the locks.
TEST_F(PgDriver, AHoldGoesWithAProgramThatIsKilled) {
  const RowId id = insert(*items, 1);
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    PgStore own(store->config());
    std::unique_ptr<TableStore> t;
    char answer = own.connection().open(def, conformance::items_file, false, t) == Status::Ok && t->hold(id) == Status::Ok
                      ? 'h'
                      : 'f';
    if (::write(ready[1], &answer, 1) != 1) ::_exit(1);
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);
  char answer = 0;
  ASSERT_EQ(::read(ready[0], &answer, 1), 1);
  ::close(ready[0]);
  EXPECT_EQ(answer, 'h');
  EXPECT_EQ(items->hold(id), Status::RecordLocked);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_TRUE(ovtest::eventually([&] { return items->hold(id) == Status::Ok; }, 5s)) << conn().last_error();
}

// Children forked from a program that has used its store work on connections of their own,
// beside the parent and each other: the parent's pooled connections and its hold session stay
// the parent's, in use and after the children end.
TEST_F(PgDriver, AForkedChildGetsItsOwnConnections) {
  const RowId parents = insert(*items, 1, "ouder");
  ASSERT_EQ(items->hold(parents), Status::Ok);
  constexpr int children = 3, rows = 40;
  std::fflush(nullptr);
  std::vector<pid_t> pids;
  for (int c = 0; c < children; ++c) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      // The parent's connection object of this thread, and its open table.
      int failures = 0;
      for (int i = 0; i < rows; ++i) {
        failures += conn().begin(10s) != Status::Ok;
        TESTART r;
        r.NUMMER = 1000 * (c + 1) + i;
        RowId id = 0;
        failures += items->insert(r, id) != Status::Ok;
        failures += conn().commit() != Status::Ok;
        if (i == 0) failures += items->hold(id) != Status::Ok;
      }
      // The parent's hold is another program's to the child.
      failures += items->hold(parents) != Status::RecordLocked;
      std::exit(failures == 0 ? 0 : 1);  // runs the thread's and the program's own ends
    }
    pids.push_back(pid);
  }
  for (int i = 0; i < rows; ++i) {
    ASSERT_EQ(conn().begin(10s), Status::Ok) << conn().last_error();
    insert(*items, 100 + i);
    ASSERT_EQ(conn().commit(), Status::Ok) << conn().last_error();
  }
  for (pid_t pid : pids) {
    int status = -1;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child " << pid << " status " << status;
  }
  std::int64_t n = 0;
  ASSERT_EQ(items->count(n), Status::Ok) << conn().last_error();
  EXPECT_EQ(n, 1 + rows + children * rows);
  PgStore other(store->config());
  std::unique_ptr<TableStore> theirs;
  ASSERT_EQ(other.connection().open(def, conformance::items_file, false, theirs), Status::Ok);
  EXPECT_EQ(theirs->hold(parents), Status::RecordLocked) << "the parent's hold went with a child";
}

TEST_F(PgDriver, AServerThatCannotBeReachedOrRefusesIsAnErrorWithoutThePassword) {
  struct Case {
    const char* what;
    void (*spoil)(PgConfig&);
  };
  const Case cases[] = {
      {"wrong password", [](PgConfig& c) { c.password = "Fout-Wachtwoord-123"; }},
      {"no server on the port", [](PgConfig& c) { c.port = 1; }},
  };
  for (const auto& c : cases) {
    PgConfig config = store->config();
    c.spoil(config);
    PgStore bad(config);
    std::unique_ptr<TableStore> t;
    EXPECT_EQ(bad.connection().open(def, conformance::items_file, true, t), Status::AccessDenied) << c.what;
    const std::string error = bad.connection().last_error();
    EXPECT_NE(error.find(describe(config)), std::string::npos) << error;
    EXPECT_EQ(error.find(config.password), std::string::npos) << error;
    EXPECT_EQ(error.find(store->config().password), std::string::npos) << error;
    EXPECT_FALSE(bad.connection().in_transaction());
    EXPECT_EQ(bad.connection().begin(1s), Status::AccessDenied) << c.what;
  }
}

// The connection's protection as the settings ask for it, against the test server, which
// speaks TLS with a self-signed certificate for 127.0.0.1 (tools/pg.sh): what is used, or why
// the server is refused, in Dutch.
TEST_F(PgDriver, TlsIsUsedAsTheSettingsAskAndAServerThatCannotBeCheckedIsRefused) {
  const char* certificate = std::getenv("OVRIM_TEST_PG_CERT");
  if (!certificate || !*certificate) {
    pg_test::skip_without_server("OVRIM_TEST_PG_CERT is not set: the test server has no certificate (tools/pg.sh)");
    return;
  }
  const std::string wrong_certificate = (std::filesystem::temp_directory_path() / "ovrim-geen-certificaat.crt").string();
  const struct {
    const char* sslmode;
    std::string certificate;
    std::string host;  // empty: the test server's
    bool tls;          // used, when connected
    const char* refused;  // the reason, when refused
  } cases[] = {
      {"", "", "", true, nullptr},  // libpq's default takes what the server offers
      {"prefer", "", "", true, nullptr},
      {"require", "", "", true, nullptr},
      {"verify-full", certificate, "", true, nullptr},
      {"verify-full", "", "", false, "het certificaat van de server is niet gevonden"},
      {"verify-full", wrong_certificate, "", false, "het certificaat van de server is niet gevonden"},
      {"verify-full", certificate, "localhost", false, "hoort niet bij de naam of het adres van de server"},
  };
  pg_test::RawConnection raw;
  ASSERT_TRUE(raw.ok());
  for (const auto& c : cases) {
    const std::string what = std::string(c.sslmode) + " " + c.certificate + " " + c.host;
    PgConfig config = store->config();
    config.sslmode = c.sslmode;
    config.server_certificate = c.certificate;
    if (!c.host.empty()) config.host = c.host;
    config.schema = pg_test::fresh_schema();
    pg_test::TestStore tls(config);
    std::unique_ptr<TableStore> t;
    const Status s = tls.connection().open(def, conformance::items_file, true, t);
    if (c.refused) {
      EXPECT_EQ(s, Status::AccessDenied) << what;
      EXPECT_NE(tls.connection().last_error().find(c.refused), std::string::npos) << what << ": " << tls.connection().last_error();
      continue;
    }
    ASSERT_EQ(s, Status::Ok) << what << ": " << tls.connection().last_error();
    // Holds go on their own connection: it is protected as well.
    ASSERT_EQ(t->hold(insert(*t, 1)), Status::Ok) << what;
    const auto used = raw.column("SELECT s.ssl::text FROM pg_stat_ssl s JOIN pg_stat_activity a ON a.pid = s.pid "
                                 "WHERE a.application_name LIKE $1",
                                 {"ovrim " + config.schema + "%"});
    EXPECT_EQ(used, std::vector<std::string>(2, c.tls ? "true" : "false")) << what;
  }
}

TEST_F(PgDriver, ACommitThatLoadedATableHasItsStatisticsGathered) {
  if (!store) GTEST_SKIP() << "no PostgreSQL test server";
  pg_detail::TableName name;
  ASSERT_TRUE(pg_detail::parse_table_name(schema(), conformance::items_file, name));
  pg_test::RawConnection raw;
  ASSERT_TRUE(raw.ok());
  const auto counted = [&] {
    const auto got = raw.column(
        "SELECT c.reltuples::bigint::text FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
        "WHERE n.nspname = $1 AND c.relname = $2",
        {name.schema, name.table});
    return got.empty() ? std::string("?") : got[0];
  };
  ASSERT_EQ(conn().begin(std::chrono::seconds(5)), Status::Ok);
  conn().defer_write_answers();
  for (int i = 1; i <= 12000; ++i) insert(*items, i);
  ASSERT_EQ(conn().commit(), Status::Ok) << conn().last_error();
  // Without it the planner takes the table for empty until the server's autovacuum comes round.
  EXPECT_EQ(counted(), "12000");
}

// The items table as a later version of the program declares it, packing `Fill` percent of
// each page (50: half of it left for rows written again).
template <int Fill, int Version>
struct TESTART_PAGED : rt::Table<TESTART_PAGED<Fill, Version>> {
  static rt::TableInfo info() {
    rt::TableInfo i = TESTART::info();
    i.page_fill = Fill;
    i.version = Version;
    return i;
  }
  rt::Long NUMMER{this, "NUMMER"};
  rt::Str<20> NAAM{this, "NAAM"};
  rt::Dec<9, 2> BEDRAG{this, "BEDRAG"};
  rt::Date DATUM{this, "DATUM"};
  rt::Time TIJD{this, "TIJD"};
  rt::Short GROEP{this, "GROEP"};
  rt::Long VOLGNR{this, "VOLGNR"};
  rt::Real GEWICHT{this, "GEWICHT"};
  rt::Memo<2000> NOTITIE{this, "NOTITIE"};
  rt::Blob BIJLAGE{this, "BIJLAGE"};
  rt::Key NummerKey{this, "NummerKey", {NUMMER}, rt::key::PRIMARY | rt::key::OPT};
  rt::Key NaamKey{this, "NaamKey", {NAAM}, rt::key::NOCASE | rt::key::OPT};
  rt::Key DatumKey{this, "DatumKey", {GROEP, rt::desc(DATUM)}, rt::key::DUP};
  rt::Key VolgKey{this, "VolgKey", {GROEP, VOLGNR}, rt::key::AUTO | rt::key::OPT};
  rt::Key GroepNaamKey{this, "GroepNaamKey", {GROEP, NAAM, DATUM}, rt::key::DUP | rt::key::NOCASE};
};
using TESTART_ROOMY = TESTART_PAGED<50, 2>;

// A table declared with room on its pages gets it from the server, made new or opened as it
// was made before (the rows already there stay as packed as they were). Every row of it
// written again in one transaction with a field outside the keys changed stays on its page:
// the server then writes no index entry for it. Without the room most rows move.
TEST_F(PgDriver, ATableWithRoomOnItsPagesKeepsEachRowWrittenAgainOnItsPage) {
  if (!store) GTEST_SKIP() << "no PostgreSQL test server";
  pg_test::RawConnection raw;
  ASSERT_TRUE(raw.ok());
  const auto table_of = [&](const char* file) {
    pg_detail::TableName name;
    EXPECT_TRUE(pg_detail::parse_table_name(schema(), file, name));
    return "\"" + name.schema + "\"." + name.table;
  };
  const auto options = [&](const std::string& table) {
    return raw.text("SELECT coalesce(array_to_string(reloptions, ','), '') FROM pg_class WHERE oid = $1::regclass",
                    {table});
  };
  // Rows loaded in one transaction, then each one's amount written again in another: how
  // many of them left their page.
  const auto moved = [&]<class Row>(Row, TableStore& t, const std::string& table) {
    std::vector<RowId> ids;
    EXPECT_EQ(conn().begin(std::chrono::seconds(10)), Status::Ok);
    for (int i = 1; i <= 400; ++i) {
      Row r;
      r.NUMMER = i;
      r.NAAM = "artikel " + std::to_string(i);
      EXPECT_EQ(t.insert(r, ids.emplace_back()), Status::Ok) << conn().last_error();
    }
    EXPECT_EQ(conn().commit(), Status::Ok) << conn().last_error();
    raw.text("CREATE TEMP TABLE pages_before AS SELECT \"_row\" AS id, (ctid::text::point)[0] AS page FROM " + table);
    EXPECT_EQ(conn().begin(std::chrono::seconds(10)), Status::Ok);
    for (RowId id : ids) {
      Row was, now;
      EXPECT_EQ(t.get(id, was), Status::Ok);
      now.copy_from(was);
      now.BEDRAG = rt::Decimal(12);
      EXPECT_EQ(t.update(id, now, &was), Status::Ok) << conn().last_error();
    }
    EXPECT_EQ(conn().commit(), Status::Ok) << conn().last_error();
    const std::string n = raw.text("SELECT count(*) FROM pages_before b JOIN " + table +
                                   " t ON t.\"_row\" = b.id WHERE (t.ctid::text::point)[0] <> b.page");
    raw.text("DROP TABLE pages_before");
    return std::stoi(n);
  };

  EXPECT_EQ(options(table_of(conformance::items_file)), "");
  EXPECT_GT(moved(TESTART(), *items, table_of(conformance::items_file)), 200);
  items.reset();
  std::unique_ptr<TableStore> opened, made;
  ASSERT_EQ(conn().open(TESTART_ROOMY::definition(), conformance::items_file, false, opened), Status::Ok)
      << conn().last_error();
  EXPECT_EQ(options(table_of(conformance::items_file)), "fillfactor=50");
  ASSERT_EQ(conn().open(TESTART_ROOMY::definition(), "/006/TESTART", true, made), Status::Ok) << conn().last_error();
  EXPECT_EQ(options(table_of("/006/TESTART")), "fillfactor=50");
  EXPECT_EQ(moved(TESTART_ROOMY(), *made, table_of("/006/TESTART")), 0);
  // A later definition without the room gives the pages back to the server's packing.
  made.reset();
  using Packed = TESTART_PAGED<100, 3>;
  ASSERT_EQ(conn().open(Packed::definition(), "/006/TESTART", false, made), Status::Ok) << conn().last_error();
  EXPECT_EQ(options(table_of("/006/TESTART")), "fillfactor=100");
}

// An upgrade holds the writer lock until it is done, which on a large table takes a while:
// another workstation that gives up waiting is told which table is being brought up to date,
// and no more once it is.
TEST_F(PgDriver, AWaitForAnUpgradeSaysWhatItWaitsFor) {
  if (!store) GTEST_SKIP() << "no PostgreSQL test server";
  items.reset();
  std::unique_ptr<TableStore> later;
  ASSERT_EQ(conn().begin(std::chrono::seconds(5)), Status::Ok);
  ASSERT_EQ(conn().open(conformance::TESTART_LATER::definition(), conformance::items_file, false, later), Status::Ok)
      << conn().last_error();
  PgStore other(store->config());
  EXPECT_EQ(other.connection().begin(std::chrono::milliseconds(300)), Status::TransactionTimeout);
  EXPECT_NE(other.connection().last_error().find("tabel TESTART wordt bijgewerkt door een nieuwere versie"),
            std::string::npos)
      << other.connection().last_error();
  ASSERT_EQ(conn().commit(), Status::Ok) << conn().last_error();
  ASSERT_EQ(conn().begin(std::chrono::seconds(5)), Status::Ok);
  EXPECT_EQ(other.connection().begin(std::chrono::milliseconds(300)), Status::TransactionTimeout);
  EXPECT_EQ(other.connection().last_error().find("bijgewerkt"), std::string::npos) << other.connection().last_error();
  ASSERT_EQ(conn().rollback(), Status::Ok);
}

// A write of its own checks the table's definition in its own transaction, after the writer
// lock that every upgrade takes: a later program in another process that brings the table to
// its definition just as the write starts is seen, and the older program writes nothing with
// its old column list.
TEST_F(PgDriver, ALoneWriteSeesAnUpgradeThatCommitsJustBeforeIt) {
  if (!store) GTEST_SKIP() << "no PostgreSQL test server";
  insert(*items, 1);
  bool upgraded = false;
  pg_detail::before_lone_write = [&] {
    if (std::exchange(upgraded, true)) return;
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      PgStore later(store->config());
      std::unique_ptr<TableStore> t;
      ::_exit(later.connection().open(conformance::TESTART_LATER::definition(), conformance::items_file, false, t) ==
                      Status::Ok
                  ? 0
                  : 1);
    }
    int status = -1;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the later program did not open the table";
  };
  TESTART r;
  r.NUMMER = 2;
  RowId id = 0;
  const Status s = items->insert(r, id);
  pg_detail::before_lone_write = nullptr;
  EXPECT_TRUE(upgraded);
  EXPECT_EQ(s, Status::StoreError);
  EXPECT_NE(conn().last_error().find("Werk het programma bij"), std::string::npos) << conn().last_error();
  std::int64_t n = 0;
  ASSERT_EQ(items->count(n), Status::Ok) << conn().last_error();
  EXPECT_EQ(n, 1);
}

}  // namespace
}  // namespace rt::data

namespace rt::data {
namespace {

// A walk's reads by number, ten rows a page, each telling the next (ReadSpec::read_ahead).
struct Walk {
  TableStore& items;
  TESTART from;
  bool started = false;
  RowId from_row = 0;

  Status page(std::vector<std::int64_t>& numbers, int limit = 10, int ahead = 10) {
    ReadSpec spec;
    spec.key = &TESTART::definition().keys[0];
    spec.limit = limit;
    spec.read_ahead = ahead;
    if (started) {
      spec.from = &from;
      spec.from_row = from_row;
      spec.inclusive = false;
    }
    Page p;
    numbers.clear();
    const Status s = items.read(spec, p);
    if (s != Status::Ok) return s;
    for (int i = 0; i < p.count; ++i) numbers.push_back(p.rows[static_cast<std::size_t>(i)]->field(1).get_int());
    if (p.count > 0) {
      from.copy_from(*p.rows[static_cast<std::size_t>(p.count - 1)]);
      from_row = p.ids[static_cast<std::size_t>(p.count - 1)];
      started = true;
    }
    return s;
  }
};

std::vector<std::int64_t> numbers_from(std::int64_t first, std::int64_t step, int n) {
  std::vector<std::int64_t> out;
  for (int i = 0; i < n; ++i) out.push_back(first + step * i);
  return out;
}

// The next page of a walk is sent as soon as a page has come, a round trip that the next read
// takes without another. A statement of another kind in between (a record by its row) first
// takes the answer off the connection and leaves it for the read; a write in between drops it,
// so that the read sees the write; a read from elsewhere runs its own statement. The last,
// short page sends nothing.
TEST_F(PgDriver, AWalksNextPageIsSentAheadAndNoStatementBetweenChangesWhatItReads) {
  for (int i = 1; i <= 45; ++i) insert(*items, i * 10);
  const RowId last = insert(*items, 460);  // 46 rows
  Walk walk{*items};
  std::vector<std::int64_t> got;
  ASSERT_EQ(walk.page(got), Status::Ok) << conn().last_error();
  EXPECT_EQ(got, numbers_from(10, 10, 10));
  const Connection::ReadsAhead start = conn().reads_ahead();
  EXPECT_EQ(start.sent, 1u);

  // A record by its row between the pages (its statement prepared before); the page after it
  // costs no round trip of its own.
  TESTART r;
  ASSERT_EQ(items->get(last, r), Status::Ok);
  ASSERT_EQ(walk.page(got), Status::Ok) << conn().last_error();
  EXPECT_EQ(got, numbers_from(110, 10, 10));
  const std::uint64_t trips = conn().round_trips();
  ASSERT_EQ(items->get(last, r), Status::Ok);
  EXPECT_EQ(conn().round_trips(), trips + 1);
  ASSERT_EQ(walk.page(got), Status::Ok) << conn().last_error();
  EXPECT_EQ(got, numbers_from(210, 10, 10));
  EXPECT_EQ(conn().round_trips(), trips + 2);  // the next page's, sent ahead as this one came
  EXPECT_EQ(conn().reads_ahead().taken, start.taken + 2);

  // A write lands in the page sent ahead: the page is read again and holds it.
  insert(*items, 315);
  ASSERT_EQ(walk.page(got), Status::Ok) << conn().last_error();
  EXPECT_EQ(got, (std::vector<std::int64_t>{310, 315, 320, 330, 340, 350, 360, 370, 380, 390}));
  EXPECT_EQ(conn().reads_ahead().taken, start.taken + 2);

  // Asked for other rows than were sent ahead, a read gets those it asks for; the last page,
  // short, sends nothing after it.
  ASSERT_EQ(walk.page(got, 5), Status::Ok) << conn().last_error();
  EXPECT_EQ(got, numbers_from(400, 10, 5));
  const std::uint64_t sent = conn().reads_ahead().sent;
  ASSERT_EQ(walk.page(got), Status::Ok) << conn().last_error();
  EXPECT_EQ(got, numbers_from(450, 10, 2));
  EXPECT_EQ(conn().reads_ahead().taken, start.taken + 3);
  EXPECT_EQ(conn().reads_ahead().sent, sent);

  // Outside a walk nothing is sent ahead.
  Walk list{*items};
  ASSERT_EQ(list.page(got, 10, 0), Status::Ok);
  EXPECT_EQ(conn().reads_ahead().sent, sent);
}

// A walk left with its next page on the way lets the server connection go back to the pool
// once it has taken the answer off it: when the view reads no further, and when its table
// closes. Within a transaction nothing is sent ahead, and one may begin at once after a page.
TEST_F(PgDriver, AReadSentAheadEndsWithTheWalkAndKeepsNoConnection) {
  for (int i = 1; i <= 30; ++i) insert(*items, i);
  auto& pg = dynamic_cast<pg_detail::PgConnection&>(conn());
  std::vector<std::int64_t> got;
  {
    Walk walk{*items};
    ASSERT_EQ(walk.page(got), Status::Ok);
    EXPECT_TRUE(pg.has_link());  // the answer is on its way
    items->drop_read_ahead();
    EXPECT_FALSE(pg.has_link());
  }
  {
    std::unique_ptr<TableStore> other;
    ASSERT_EQ(conn().open(def, conformance::items_file, false, other), Status::Ok);
    Walk walk{*other};
    ASSERT_EQ(walk.page(got), Status::Ok);
    EXPECT_TRUE(pg.has_link());
    other.reset();
    EXPECT_FALSE(pg.has_link());
  }
  const std::uint64_t taken = conn().reads_ahead().taken;
  Walk walk{*items};
  ASSERT_EQ(walk.page(got), Status::Ok);
  ASSERT_EQ(conn().begin(5s), Status::Ok) << conn().last_error();
  insert(*items, 31);
  const std::uint64_t sent = conn().reads_ahead().sent;
  ASSERT_EQ(walk.page(got), Status::Ok);
  EXPECT_EQ(got, numbers_from(11, 1, 10));
  EXPECT_EQ(conn().reads_ahead().sent, sent);
  ASSERT_EQ(conn().commit(), Status::Ok) << conn().last_error();
  EXPECT_EQ(conn().reads_ahead().taken, taken);
  EXPECT_FALSE(pg.has_link());
}

// A walk keeps no connection that the pool cannot spare: with one in all, nothing is sent
// ahead, and another thread's statement between the walk's pages does not wait for it.
TEST_F(PgDriver, AWalkSendsNothingAheadWhenThePoolHasNoConnectionToSpare) {
  PgConfig config = store->config();
  config.schema = pg_test::fresh_schema();
  config.pool_size = 1;
  config.pool_wait_ms = 200;
  pg_test::TestStore pooled(config);
  std::unique_ptr<TableStore> t;
  ASSERT_EQ(pooled.connection().open(def, conformance::items_file, true, t), Status::Ok);
  for (int i = 1; i <= 30; ++i) insert(*t, i);
  Walk walk{*t};
  std::vector<std::int64_t> got;
  ASSERT_EQ(walk.page(got), Status::Ok) << pooled.connection().last_error();
  EXPECT_EQ(pooled.connection().reads_ahead().sent, 0u);
  std::thread([&] {
    std::unique_ptr<TableStore> theirs;
    EXPECT_EQ(pooled.connection().open(def, conformance::items_file, false, theirs), Status::Ok)
        << pooled.connection().last_error();
  }).join();
  ASSERT_EQ(walk.page(got), Status::Ok);
  EXPECT_EQ(got, numbers_from(11, 1, 10));
}

// A read sent ahead that fails (its table locked by another program past the wait) fails the
// read that wants it, with the server's reason, however long after and whatever ran between;
// that read asked again reads its rows.
TEST_F(PgDriver, AFailureOfAReadSentAheadIsTheFailureOfTheReadThatWantsIt) {
  for (int i = 1; i <= 30; ++i) insert(*items, i);
  const RowId first = insert(*items, 100);
  auto& pg = dynamic_cast<pg_detail::PgConnection&>(conn());
  pg_test::RawConnection raw;
  ASSERT_TRUE(raw.ok());
  bool locked = false;
  pg_detail::before_read_ahead = [&] {
    if (std::exchange(locked, true)) return;
    ASSERT_EQ(pg.exec("SET lock_timeout = 100"), Status::Ok);
    raw.column("BEGIN");
    raw.column("LOCK TABLE \"" + schema() + "_001\".testart IN ACCESS EXCLUSIVE MODE");
  };
  Walk walk{*items};
  std::vector<std::int64_t> got;
  ASSERT_EQ(walk.page(got), Status::Ok) << conn().last_error();
  pg_detail::before_read_ahead = nullptr;
  ASSERT_TRUE(locked);
  std::this_thread::sleep_for(300ms);
  TESTART r;
  raw.column("ROLLBACK");
  ASSERT_EQ(items->get(first, r), Status::Ok) << conn().last_error();
  EXPECT_EQ(walk.page(got), Status::StoreError);
  EXPECT_NE(conn().last_error().find("bezet"), std::string::npos) << conn().last_error();
  ASSERT_EQ(pg.exec("RESET lock_timeout"), Status::Ok);
  ASSERT_EQ(walk.page(got), Status::Ok) << conn().last_error();
  EXPECT_EQ(got, numbers_from(11, 1, 10));
}

}  // namespace
}  // namespace rt::data
