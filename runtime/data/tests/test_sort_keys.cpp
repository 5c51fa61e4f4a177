// Sorts that lists declare become keys of their table: both drivers keep an index for them,
// holding every row (blanks too), and read them by keyset under a fixed leading filter.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <compare>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/text.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/pg_internal.h"
#include "runtime/data/sqlite_driver.h"
#include "runtime/data/tests/driver_conformance.h"
#include "runtime/data/tests/pg_plan_tree.h"
#include "tests/pg_test_server.h"

namespace rt::data {
namespace {

struct SORTREL : rt::Table<SORTREL> {
  static rt::TableInfo info() {
    rt::TableInfo i;
    i.label = "SORTREL";
    i.prefix = "SRL";
    i.file_name = [] { return std::string("SORTREL"); };
    return i;
  }
  rt::Long NUMMER{this, "NUMMER"};
  rt::Str<1> SOORT{this, "SOORT"};
  rt::Str<30> NAAM{this, "NAAM"};
  rt::Str<20> PLAATS{this, "PLAATS"};
  rt::Long HUISNUMMER{this, "HUISNUMMER"};
  rt::Key NummerKey{this, "NummerKey", {NUMMER}, rt::key::PRIMARY};
  rt::Key SoortKey{this, "SoortKey", {SOORT, NUMMER}, rt::key::DUP | rt::key::NOCASE};
};

// As a library declares its lists' sorts: before any table is opened.
const std::string by_name = rt::declare_sort_key("SORTREL", {"SOORT", "NAAM"});
const std::string by_place = rt::declare_sort_key("SortRel", {"SRL:Soort", "Plaats", "Huisnummer"});
const std::string served = rt::declare_sort_key("SORTREL", {"SOORT"});          // SoortKey holds it
const std::string again = rt::declare_sort_key("SORTREL", {"soort", "naam"});   // the same sort
// The newest first within a place, as a tab on a date shows a status key's order.
const std::string newest = rt::declare_sort_key("SORTREL", {"PLAATS", "SOORT", "-NUMMER"});

TEST(DeclaredSortKeys, BecomeKeysThatHoldEveryRow) {
  const TableDef& def = SORTREL::definition();
  EXPECT_EQ(by_name, "SortSOORT_NAAM");
  EXPECT_EQ(again, by_name);
  std::vector<std::string> names;
  for (const KeyDef& k : def.keys) names.push_back(k.name);
  EXPECT_EQ(names, (std::vector<std::string>{"NummerKey", "SoortKey", "SortSOORT_NAAM",
                                             "SortSOORT_PLAATS_HUISNUMMER", "SortPLAATS_SOORT_NUMMER_DESC"}));
  const KeyDef& descending = *def.find_key(newest);
  ASSERT_EQ(descending.parts.size(), 3u);
  EXPECT_FALSE(descending.parts[1].descending);
  EXPECT_TRUE(descending.parts[2].descending);
  const KeyDef& k = *def.find_key(by_place);
  EXPECT_EQ(k.index, 3);
  EXPECT_FALSE(k.unique());
  EXPECT_FALSE(k.optional());
  EXPECT_TRUE(k.nocase());
  // Too late once the definition is built: the key could never reach the store.
  EXPECT_THROW(rt::declare_sort_key("SORTREL", {"NAAM"}), std::logic_error);
  EXPECT_NO_THROW(rt::declare_sort_key("SORTREL", {"SOORT", "NAAM"}));
}

struct Factory {
  std::string name;
  std::function<std::unique_ptr<Store>()> make;
  // The names of the indexes the store holds for the table.
  std::function<std::vector<std::string>(Store&)> indexes;
};
void PrintTo(const Factory& f, std::ostream* os) { *os << f.name; }

class SortKeyStore : public ::testing::TestWithParam<Factory> {
protected:
  void SetUp() override {
    store_ = GetParam().make();
    if (!store_) return;
    ASSERT_EQ(store_->connection().open(SORTREL::definition(), "SORTREL", true, table_), Status::Ok)
        << store_->connection().last_error();
  }
  void add(int nummer, const char* soort, const char* naam, const char* plaats, int huisnummer) {
    SORTREL r;
    r.NUMMER = nummer;
    r.SOORT = soort;
    r.NAAM = naam;
    r.PLAATS = plaats;
    r.HUISNUMMER = huisnummer;
    RowId id = 0;
    ASSERT_EQ(table_->insert(r, id), Status::Ok) << store_->connection().last_error();
  }
  // The numbers of every row of kind `soort` in the key's order, read `n` at a time by
  // keyset, forward or backward; `joined`: each with the row its house number names (the
  // table joined to itself), which must come with it.
  std::vector<int> pages(const std::string& key, const char* soort, int n, bool backward, bool joined = false) {
    const TableDef& def = SORTREL::definition();
    ReadSpec spec;
    spec.key = def.find_key(key);
    spec.backward = backward;
    SORTREL kind;
    kind.SOORT = soort;
    spec.conditions = {equal_to(0, 1, kind.SOORT, true)};
    spec.limit = n;
    if (joined) spec.joins.push_back({table_.get(), 0, {4}, {0}});
    std::vector<int> out;
    std::unique_ptr<Record> at;
    for (int guard = 0; guard < 100; ++guard) {
      Page page;
      EXPECT_EQ(table_->read(spec, page), Status::Ok) << store_->connection().last_error();
      for (int i = 0; i < page.count; ++i) out.push_back(static_cast<int>(page.rows[i]->field(1).get_int()));
      for (int i = 0; joined && i < page.count; ++i) {
        const std::int64_t house = page.rows[i]->field(5).get_int();
        const bool found = house >= 1 && house <= 8;
        EXPECT_EQ(page.joined_ids[0][i] != 0, found) << "row " << out[out.size() - page.count + i];
        if (found) {
          EXPECT_EQ(page.joined[0][i]->field(1).get_int(), house);
        }
      }
      if (page.count < n) break;
      at = page.rows[static_cast<std::size_t>(page.count - 1)]->clone();
      spec.from = at.get();
      spec.from_row = page.ids[static_cast<std::size_t>(page.count - 1)];
      spec.inclusive = false;
    }
    return out;
  }

  // The data server's plan made once of the one prepared statement `like` picks out, asked for
  // with every parameter NULL as a plan for any value: its statement and its steps. Empty,
  // with a failure, where the session does not plan once or not one statement matches.
  struct GenericPlan {
    std::string statement;
    fixture::PlanSteps steps;
  };
  GenericPlan generic_plan(const std::string& like) {
    auto& c = dynamic_cast<pg_detail::PgConnection&>(store_->connection());
    pg_detail::PgConnection::Lease lease(c);
    pg_detail::Params none;
    pg_detail::Result r;
    if (c.run_text("SHOW plan_cache_mode", {}, none, r) != Status::Ok || r.rows() != 1 ||
        r.bytes(0, 0) != "force_generic_plan") {
      ADD_FAILURE() << "the session does not plan once " << c.last_error();
      return {};
    }
    if (c.run_text("SELECT name, cardinality(parameter_types), statement FROM pg_prepared_statements WHERE " + like,
                   {}, none, r) != Status::Ok ||
        r.rows() != 1) {
      ADD_FAILURE() << "not one statement for " << like << " " << c.last_error();
      return {};
    }
    GenericPlan out{.statement = std::string(r.bytes(0, 2)), .steps = {}};
    std::string explain = "EXPLAIN (FORMAT JSON) EXECUTE " + std::string(r.bytes(0, 0)) + "(";
    for (int p = 0, n = std::stoi(std::string(r.bytes(0, 1))); p < n; ++p) explain += p ? ", NULL" : "NULL";
    pg_detail::Result plan;
    if (c.run_text(explain + ")", {}, none, plan) != Status::Ok || plan.rows() != 1) {
      ADD_FAILURE() << c.last_error();
      return {};
    }
    out.steps = fixture::plan_steps(plan.bytes(0, 0));
    return out;
  }

  std::unique_ptr<Store> store_;
  std::unique_ptr<TableStore> table_;
};

TEST_P(SortKeyStore, IndexesEveryRowAndPagesUnderTheFixedKind) {
  if (!store_) return;
  const std::vector<std::string> have = GetParam().indexes(*store_);
  for (const std::string& key : {by_name, by_place, newest})
    EXPECT_TRUE(std::any_of(have.begin(), have.end(), [&](const std::string& i) { return rt::upper(i).find(rt::upper(key)) != std::string::npos; }))
        << key << " has no index";

  add(1, "D", "jansen", "Zwolle", 12);
  add(2, "C", "Aalders", "Almelo", 1);
  add(3, "D", "", "", 0);  // blanks are in the list too
  add(4, "d", "Bakker", "almelo", 7);
  add(5, "D", "Jansen", "Almelo", 3);
  add(6, "D", "Élan", "Zwolle", 2);
  add(7, "C", "Zeeman", "Zwolle", 1);
  add(8, "D", "bakker", "Almelo", 7);

  struct Case {
    const std::string& key;
    std::vector<int> order;
  };
  // Names without case, accents right after their letter, ties by row; places then numbers.
  for (const Case& c : {Case{by_name, {3, 4, 8, 6, 1, 5}}, Case{by_place, {3, 5, 4, 8, 6, 1}}}) {
    for (int n : {1, 2, 4, 10}) {
      EXPECT_EQ(pages(c.key, "D", n, false), c.order) << c.key << " by " << n;
      std::vector<int> reversed(c.order.rbegin(), c.order.rend());
      EXPECT_EQ(pages(c.key, "D", n, true), reversed) << c.key << " backward by " << n;
    }
  }
  EXPECT_EQ(pages(by_name, "C", 1, false), (std::vector<int>{2, 7}));
  // A key read partly descending: a page from a position is several branches, on the data
  // server one statement that joins the other table to the page they found.
  const std::vector<int> by_newest = {3, 8, 5, 4, 6, 1};
  for (int n : {1, 2, 4, 10}) {
    EXPECT_EQ(pages(newest, "D", n, false, true), by_newest) << "by " << n;
    EXPECT_EQ(pages(newest, "D", n, true, true), std::vector<int>(by_newest.rbegin(), by_newest.rend()))
        << "backward by " << n;
  }
}

// Documents in the order of their date, the newest number first: the number is unique but
// for the blank ones (an OPT key), and the book's order holds date and number rising.
struct SORTDOC : rt::Table<SORTDOC> {
  static rt::TableInfo info() {
    rt::TableInfo i;
    i.label = "SORTDOC";
    i.prefix = "SRD";
    i.file_name = [] { return std::string("SORTDOC"); };
    return i;
  }
  rt::Long NUMMER{this, "NUMMER"};
  rt::Long DATUM{this, "DATUM"};
  rt::Str<40> OMSCHRIJVING{this, "OMSCHRIJVING"};
  rt::Key NummerKey{this, "NummerKey", {NUMMER}, rt::key::OPT};
};

const std::string book = rt::declare_sort_key("SORTDOC", {"DATUM", "NUMMER"});
const std::string newest_first = rt::declare_sort_key("SORTDOC", {"-NUMMER"});
const std::string by_date = rt::declare_sort_key("SORTDOC", {"DATUM", "-NUMMER"});

class SortDocStore : public SortKeyStore {
protected:
  void SetUp() override {
    store_ = GetParam().make();
    if (!store_) return;
    ASSERT_EQ(store_->connection().open(SORTDOC::definition(), "SORTDOC", true, table_), Status::Ok)
        << store_->connection().last_error();
  }
  void add(std::int64_t nummer, std::int64_t datum) {
    SORTDOC r;
    r.NUMMER = nummer;
    r.DATUM = datum;
    r.OMSCHRIJVING = "document " + std::to_string(nummer) + " van dag " + std::to_string(datum);
    RowId id = 0;
    ASSERT_EQ(table_->insert(r, id), Status::Ok) << store_->connection().last_error();
  }
  // Each row as "date/number", in the key's order, read `n` at a time after the page's last
  // row; `inclusive`: each page from its last row on, that row read again.
  std::vector<std::string> pages(int n, bool backward, bool inclusive, const std::string& key = by_date) {
    ReadSpec spec;
    spec.key = SORTDOC::definition().find_key(key);
    spec.backward = backward;
    spec.limit = n;
    std::vector<std::string> out;
    std::unique_ptr<Record> at;
    for (int guard = 0; guard < 200; ++guard) {
      Page page;
      EXPECT_EQ(table_->read(spec, page), Status::Ok) << store_->connection().last_error();
      if (inclusive && spec.from) {
        EXPECT_EQ(page.count > 0 ? page.ids[0] : 0, spec.from_row) << "the row read again";
      }
      for (int i = inclusive && spec.from ? 1 : 0; i < page.count; ++i)
        out.push_back(std::to_string(page.rows[i]->field(2).get_int()) + "/" +
                      std::to_string(page.rows[i]->field(1).get_int()));
      if (page.count < n) break;
      at = page.rows[static_cast<std::size_t>(page.count - 1)]->clone();
      spec.from = at.get();
      spec.from_row = page.ids[static_cast<std::size_t>(page.count - 1)];
      spec.inclusive = inclusive;
    }
    return out;
  }
};

// A page after a row whose number no other row holds reads no rows tied with it; a blank
// number ties, and a page from a row reads that row again: both keep every row.
TEST_P(SortDocStore, APageAfterAUniqueNumberReadsEveryRowOnce) {
  if (!store_) return;
  add(7, 20);
  add(0, 10);
  add(5, 10);
  add(0, 10);
  add(9, 20);
  add(6, 10);
  add(0, 20);
  add(0, 10);
  // The book's order rises in both, so that the data server asks the rest as one row
  // comparison, with the row id only where the number is blank.
  const std::vector<std::string> newest = {"10/6", "10/5", "10/0", "10/0", "10/0", "20/9", "20/7", "20/0"};
  const std::vector<std::string> rising = {"10/0", "10/0", "10/0", "10/5", "10/6", "20/0", "20/7", "20/9"};
  for (const auto& [key, order] : {std::pair{by_date, newest}, std::pair{book, rising}})
    for (int n : {1, 2, 3, 10}) {
      EXPECT_EQ(pages(n, false, false, key), order) << key << " by " << n;
      EXPECT_EQ(pages(n, true, false, key), std::vector<std::string>(order.rbegin(), order.rend()))
          << key << " backward by " << n;
      if (n > 1) {
        EXPECT_EQ(pages(n, false, true, key), order) << key << " from the last row, by " << n;
      }
    }
}

// On the data server a page after a document holds no branch of the row id: that branch,
// the position's own date and number, was found through any index that holds the number (the
// book's, the number's), and a plan made once for every value that reads another index than
// the key's is not taken. The plan the server makes once reads the date key's index alone,
// and the read asks for it.
TEST_P(SortDocStore, APageAfterADocumentIsPlannedOnceOnTheDataServer) {
  if (!store_ || GetParam().name != "postgres") return;
  ASSERT_EQ(store_->connection().begin(std::chrono::seconds(5)), Status::Ok);
  for (int i = 1; i <= 3000; ++i) add(i, 1 + i / 30);
  ASSERT_EQ(store_->connection().commit(), Status::Ok);
  pg_test::RawConnection raw;
  const std::string schema = dynamic_cast<pg_test::TestStore&>(*store_).config().schema;
  EXPECT_EQ(raw.column("ANALYZE \"" + schema + "\".sortdoc"), std::vector<std::string>{});
  const std::vector<std::string> read = pages(16, false, false);
  ASSERT_EQ(read.size(), 3000u);
  EXPECT_EQ(read[0], "1/29");

  const GenericPlan after =
      generic_plan("statement LIKE '%sortdoc%' AND statement LIKE '%\"DATUM\" >%'");
  EXPECT_EQ(after.statement.find("_row\" >"), std::string::npos) << after.statement;
  int steps = 0;
  for (const fixture::PlanStep& step : after.steps) {
    if (!step.reads("sortdoc")) continue;
    ++steps;
    EXPECT_EQ(step.index, "sortdoc$" + by_date) << fixture::plan_text(after.steps);
  }
  EXPECT_GT(steps, 0);

  auto& c = dynamic_cast<pg_detail::PgConnection&>(store_->connection());
  pg_detail::PgConnection::Lease lease(c);
  pg_detail::Params none;
  pg_detail::Result r;

  // A day's documents in the number's order: the day is a condition another key holds, so the
  // server chooses the plan, and the page keeps the row id's branch beside the numbers after
  // the position's, read as it was before (here one row comparison of number and row id).
  ReadSpec day;
  day.key = SORTDOC::definition().find_key("NummerKey");
  SORTDOC fifth;
  fifth.DATUM = 5;
  day.conditions = {equal_to(0, 1, fifth.DATUM, false)};
  day.limit = 4;
  Page first;
  ASSERT_EQ(table_->read(day, first), Status::Ok) << c.last_error();
  ASSERT_EQ(first.count, 4);
  day.from = first.rows[3].get();
  day.from_row = first.ids[3];
  day.inclusive = false;
  Page next;
  ASSERT_EQ(table_->read(day, next), Status::Ok) << c.last_error();
  ASSERT_EQ(next.count, 4);
  EXPECT_EQ(next.rows[0]->field(1).get_int(), first.rows[3]->field(1).get_int() + 1);
  ASSERT_EQ(c.run_text("SELECT count(*) FROM pg_prepared_statements WHERE statement LIKE '%sortdoc%' AND "
                       "statement LIKE '%\"DATUM\" = %' AND statement LIKE '%\"_row\") >%'",
                       {}, none, r),
            Status::Ok);
  EXPECT_EQ(std::string(r.bytes(0, 0)), "1") << "the page after the day's fourth, by number and row id";
}

// Orders in the order of their delivery dates under a status, the customer and the row after
// the date, beside the delivery-date tab's key (the date first, then the status and the newest
// number), stored in the order of their dates as a trade's orders come in.
struct SORTORD : rt::Table<SORTORD> {
  static rt::TableInfo info() {
    rt::TableInfo i;
    i.label = "SORTORD";
    i.prefix = "SRO";
    i.file_name = [] { return std::string("SORTORD"); };
    return i;
  }
  rt::Long NUMMER{this, "NUMMER"};
  rt::Long STATUS{this, "STATUS"};
  rt::Long LEVERDATUM{this, "LEVERDATUM"};
  rt::Long RELATIE{this, "RELATIE"};
  rt::Str<40> OMSCHRIJVING{this, "OMSCHRIJVING"};
  rt::Key NummerKey{this, "NummerKey", {NUMMER}, rt::key::OPT};
};

const std::string by_delivery = rt::declare_sort_key("SORTORD", {"STATUS", "LEVERDATUM", "RELATIE"});
const std::string delivery_tab = rt::declare_sort_key("SORTORD", {"LEVERDATUM", "STATUS", "-NUMMER"});

class SortOrderStore : public SortKeyStore {
protected:
  void SetUp() override {
    store_ = GetParam().make();
    if (!store_) return;
    ASSERT_EQ(store_->connection().open(SORTORD::definition(), "SORTORD", true, table_), Status::Ok)
        << store_->connection().last_error();
  }
  // Orders 1..rows: ten a day, the last tenth open (statuses 1-5), the customers few enough
  // that a day holds several orders of one customer.
  void fill(int rows) {
    ASSERT_EQ(store_->connection().begin(std::chrono::seconds(5)), Status::Ok);
    for (int i = 1; i <= rows; ++i) {
      SORTORD r;
      r.NUMMER = i;
      r.LEVERDATUM = 1 + i / 10;
      r.STATUS = i <= rows - rows / 10 ? 9 : 1 + i % 5;
      r.RELATIE = (i * 7919) % 13;
      r.OMSCHRIJVING = "order " + std::to_string(i);
      RowId id = 0;
      ASSERT_EQ(table_->insert(r, id), Status::Ok) << store_->connection().last_error();
      if (r.STATUS.value() == 9)
        wanted_.push_back({r.LEVERDATUM.value(), r.RELATIE.value(), id, i});
    }
    ASSERT_EQ(store_->connection().commit(), Status::Ok);
    std::sort(wanted_.begin(), wanted_.end());
  }
  // The processed orders' numbers in the delivery-date sort, read `n` at a time after the
  // page's last row, forward or backward.
  std::vector<std::int64_t> pages(int n, bool backward) {
    ReadSpec spec;
    spec.key = SORTORD::definition().find_key(by_delivery);
    spec.backward = backward;
    spec.limit = n;
    SORTORD processed;
    processed.STATUS = 9;
    spec.conditions = {equal_to(0, 1, processed.STATUS, false)};
    std::vector<std::int64_t> out;
    std::unique_ptr<Record> at;
    for (int guard = 0; guard < 2000; ++guard) {
      Page page;
      EXPECT_EQ(table_->read(spec, page), Status::Ok) << store_->connection().last_error();
      for (int i = 0; i < page.count; ++i) out.push_back(page.rows[i]->field(1).get_int());
      if (page.count < n) break;
      at = page.rows[static_cast<std::size_t>(page.count - 1)]->clone();
      spec.from = at.get();
      spec.from_row = page.ids[static_cast<std::size_t>(page.count - 1)];
      spec.inclusive = false;
    }
    return out;
  }
  std::vector<std::int64_t> wanted(bool backward) const {
    std::vector<std::int64_t> out;
    for (const auto& w : wanted_) out.push_back(w.nummer);
    if (backward) std::reverse(out.begin(), out.end());
    return out;
  }

  struct Wanted {
    std::int64_t date, customer;
    RowId row;
    std::int64_t nummer;
    auto operator<=>(const Wanted&) const = default;
  };
  std::vector<Wanted> wanted_;
};

// A page after an order is one row comparison of date, customer and row id under the status.
// On the data server the plan made once for all values took the comparison's date as a range
// of the delivery-date tab's index and sorted each date's orders (an incremental sort), the
// scan going on through every later day's orders of other statuses: the read refused that
// plan and had every page planned anew. The plan made once reads the sort's own index now,
// and the pages, forward and backward across the ties of a day's customer, are the same.
TEST_P(SortOrderStore, TheDeliveryDateSortPagesThroughItsOwnKey) {
  if (!store_) return;
  fill(3000);
  if (GetParam().name == "postgres") {
    pg_test::RawConnection raw;
    const std::string schema = dynamic_cast<pg_test::TestStore&>(*store_).config().schema;
    EXPECT_EQ(raw.column("ANALYZE \"" + schema + "\".sortord"), std::vector<std::string>{});
  }
  for (int n : {3, 16})
    for (bool backward : {false, true})
      EXPECT_EQ(pages(n, backward), wanted(backward)) << "by " << n << (backward ? ", backward" : "");
  if (GetParam().name != "postgres") return;

  const fixture::PlanSteps steps =
      generic_plan("statement LIKE '%sortord%' AND statement LIKE '%\"RELATIE\", t0.\"_row\") >%'").steps;
  EXPECT_TRUE(fixture::any_step(steps, [&](const fixture::PlanStep& s) {
    return s.reads("sortord") && s.index == "sortord$" + by_delivery;
  })) << fixture::plan_text(steps);
  EXPECT_FALSE(fixture::any_step(steps, [&](const fixture::PlanStep& s) { return s.index.ends_with(delivery_tab); }))
      << fixture::plan_text(steps);
  EXPECT_FALSE(fixture::any_step(steps, [](const fixture::PlanStep& s) { return s.type.find("Sort") != std::string::npos; }))
      << "no sort of what an index gives: " << fixture::plan_text(steps);
}

std::vector<std::string> sqlite_indexes(Store& store) {
  std::vector<std::string> out;
  const auto file = dynamic_cast<SqliteStore&>(store).folder() / "ovrim.db";
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'index'", -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW) out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return out;
}

std::vector<std::string> pg_indexes(Store& store) {
  pg_test::RawConnection raw;
  return raw.column("SELECT indexname FROM pg_indexes WHERE schemaname = $1",
                    {dynamic_cast<pg_test::TestStore&>(store).config().schema});
}

INSTANTIATE_TEST_SUITE_P(
    Drivers, SortKeyStore,
    ::testing::Values(Factory{"sqlite", [] { return std::make_unique<SqliteStore>(conformance::fresh_store_folder()); },
                              sqlite_indexes},
                      Factory{"postgres", []() -> std::unique_ptr<Store> { return pg_test::make_store(); }, pg_indexes}),
    [](const ::testing::TestParamInfo<Factory>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Drivers, SortDocStore,
    ::testing::Values(Factory{"sqlite", [] { return std::make_unique<SqliteStore>(conformance::fresh_store_folder()); },
                              sqlite_indexes},
                      Factory{"postgres", []() -> std::unique_ptr<Store> { return pg_test::make_store(); }, pg_indexes}),
    [](const ::testing::TestParamInfo<Factory>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Drivers, SortOrderStore,
    ::testing::Values(Factory{"sqlite", [] { return std::make_unique<SqliteStore>(conformance::fresh_store_folder()); },
                              sqlite_indexes},
                      Factory{"postgres", []() -> std::unique_ptr<Store> { return pg_test::make_store(); }, pg_indexes}),
    [](const ::testing::TestParamInfo<Factory>& info) { return info.param.name; });

}  // namespace
}  // namespace rt::data
