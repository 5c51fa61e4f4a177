// A partial key: the order of a key over only the rows that a fixed condition keeps (a region's
// open orders among its history), kept by both drivers as a partial index. A read whose filter
// holds the condition term for term, in the key's order, goes through that index and finds the
// same rows in the same order as through its own key; every other read is as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/text.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/pg_internal.h"
#include "runtime/data/read_check.h"
#include "runtime/data/schema_upgrade.h"
#include "runtime/data/sqlite_driver.h"
#include "runtime/data/tests/driver_conformance.h"
#include "runtime/data/tests/pg_plan_tree.h"
#include "tests/pg_test_server.h"

namespace rt::data {
namespace {

using Op = Condition::Op;

// Orders of five regions, the newest tenth open, some of those closed; a key on the region
// alone (ties by row), as an order list's region tab reads them.
struct PARTORD : rt::Table<PARTORD> {
  static rt::TableInfo info() {
    rt::TableInfo i;
    i.label = "PARTORD";
    i.prefix = "PTO";
    i.file_name = [] { return std::string("PARTORD"); };
    return i;
  }
  rt::Long NUMMER{this, "NUMMER"};
  rt::Byte STATUS{this, "STATUS"};
  rt::Byte SLUITEN{this, "SLUITEN"};
  rt::Str<2> RAYON{this, "RAYON"};
  rt::Long RELATIE{this, "RELATIE"};
  rt::Str<100> OMSCHRIJVING{this, "OMSCHRIJVING"};
  rt::Key NummerKey{this, "NummerKey", {NUMMER}, rt::key::OPT};
  rt::Key StatusKey{this, "StatusKey", {STATUS, rt::desc(NUMMER)}, rt::key::DUP | rt::key::OPT};
  rt::Key RayonKey{this, "RayonKey", {RAYON}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
};

// The regions, joined to each order as the list joins them.
struct PARTRAY : rt::Table<PARTRAY> {
  static rt::TableInfo info() {
    rt::TableInfo i;
    i.label = "PARTRAY";
    i.prefix = "PTR";
    i.file_name = [] { return std::string("PARTRAY"); };
    return i;
  }
  rt::Str<2> CODE{this, "CODE"};
  rt::Str<30> NAAM{this, "NAAM"};
  rt::Key CodeKey{this, "CodeKey", {CODE}, rt::key::NOCASE};
};

using Term = rt::KeptTerm;
const std::string open_orders =
    rt::declare_partial_key("PARTORD", {"RAYON"}, {{"STATUS", Term::Op::Lt, 9}, {"SLUITEN", Term::Op::Eq, 0}});
const std::string again =
    rt::declare_partial_key("partord", {"PTO:Rayon"}, {{"status", Term::Op::Lt, 9}, {"SLUITEN", Term::Op::Eq, 0}});

constexpr int field_nummer = 0, field_status = 1, field_sluiten = 2, field_rayon = 3;

TEST(PartialKeys, StandApartFromTheKeysAndNoReadNamesOne) {
  const TableDef& def = PARTORD::definition();
  EXPECT_EQ(open_orders, "Part_RAYON_If_STATUS_LT_9_SLUITEN_EQ_0");
  EXPECT_EQ(again, open_orders);
  ASSERT_EQ(def.partial_keys.size(), 1u);
  const KeyDef& k = def.partial_keys.front();
  EXPECT_EQ(k.index, static_cast<int>(def.keys.size()));
  EXPECT_FALSE(k.unique());
  EXPECT_TRUE(k.nocase());
  EXPECT_EQ(k.kept_fields, (std::vector<int>{field_status, field_sluiten}));
  // Neither a key that navigation or a lookup finds, nor one a read may name.
  EXPECT_EQ(def.find_key(open_orders), nullptr);
  EXPECT_EQ(def.keys.size(), 3u);
  ReadSpec spec;
  spec.key = &k;
  Page page;
  ReadPlan plan;
  std::string error;
  EXPECT_EQ(start_read(def, "PARTORD", spec, page, plan, error), Status::StoreError);
  // Its condition is part of the table's definition: another condition is another index.
  EXPECT_NE(table_definition(def).find(key_definition(def, k)), std::string::npos);
  EXPECT_NE(key_definition(def, k).find(" |STATUS:2:9 |SLUITEN:0:0"), std::string::npos) << key_definition(def, k);
  EXPECT_THROW(rt::declare_partial_key("PARTORD", {"NUMMER"}, {{"STATUS", Term::Op::Eq, 1}}), std::logic_error);
}

// Which reads go through it: the key's order and each term of the condition with its value.
TEST(PartialKeys, ServeAReadWhoseFilterHoldsEveryTerm) {
  const TableDef& def = PARTORD::definition();
  PARTORD region;
  region.RAYON = "CC";
  const Condition in_region = equal_to(0, field_rayon, region.RAYON, true);
  const Condition not_closed{0, field_sluiten, Op::Eq, std::int64_t{0}};
  const Condition open{0, field_status, Op::Lt, std::int64_t{9}};
  struct Case {
    const char* what;
    const KeyDef* key;
    std::vector<Condition> conditions;
    bool kept;
  };
  const Case cases[] = {
      {"the region's open orders", def.find_key("RayonKey"), {in_region, not_closed, open}, true},
      {"in another order of the terms", def.find_key("RayonKey"), {open, in_region, not_closed}, true},
      {"every order of the region", def.find_key("RayonKey"), {in_region}, false},
      {"closed ones too", def.find_key("RayonKey"), {in_region, open}, false},
      {"another status bound", def.find_key("RayonKey"), {in_region, not_closed, {0, field_status, Op::Lt, std::int64_t{5}}}, false},
      {"another operator", def.find_key("RayonKey"), {in_region, not_closed, {0, field_status, Op::Le, std::int64_t{9}}}, false},
      {"another key's order", def.find_key("StatusKey"), {in_region, not_closed, open}, false},
  };
  for (const Case& c : cases) {
    ReadSpec spec;
    spec.key = c.key;
    spec.conditions = c.conditions;
    Page page;
    ReadPlan plan;
    std::string error;
    ASSERT_EQ(start_read(def, "PARTORD", spec, page, plan, error), Status::Ok) << error;
    EXPECT_EQ(plan.kept != nullptr, c.kept) << c.what;
  }
}

// A stored table gets the index of a partial key declared since, and keeps it after; the
// other keys' indexes stay as they are.
TEST(PartialKeys, TheUpgradeBuildsTheIndexOfANewOne) {
  const TableDef& def = PARTORD::definition();
  TableDef before = def;
  before.partial_keys.clear();
  std::vector<std::string> columns = {"_row", "_sort_RAYON"};
  for (const FieldDef& f : def.fields) columns.push_back(f.name);
  std::vector<std::string> indexes;
  const auto index_of = [](const KeyDef& k) { return "PARTORD$" + k.name; };
  for (const KeyDef& k : def.keys) indexes.push_back(index_of(k));
  auto steps = plan_upgrade(def, {table_definition(before), columns, indexes}, index_of);
  std::erase_if(steps, [](const UpgradeStep& s) { return s.kind == UpgradeStep::Kind::MakeWordIndex; });
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].kind, UpgradeStep::Kind::MakeIndex);
  EXPECT_EQ(steps[0].key, &def.partial_keys.front());
  indexes.push_back(index_of(def.partial_keys.front()));
  steps = plan_upgrade(def, {table_definition(def), columns, indexes}, index_of);
  std::erase_if(steps, [](const UpgradeStep& s) { return s.kind == UpgradeStep::Kind::MakeWordIndex; });
  EXPECT_TRUE(steps.empty());
}

struct PartialFactory {
  std::string name;
  std::function<std::unique_ptr<Store>()> make;
};
void PrintTo(const PartialFactory& f, std::ostream* os) { *os << f.name; }

class PartialKeyStore : public ::testing::TestWithParam<PartialFactory> {
protected:
  static constexpr int rows = 3000;
  static constexpr const char* regions[] = {"AA", "BB", "CC", "DD", "EE"};

  void SetUp() override {
    store_ = GetParam().make();
    if (!store_) GTEST_SKIP() << "no PostgreSQL test server";
    ASSERT_EQ(store_->connection().open(PARTORD::definition(), "PARTORD", true, table_), Status::Ok)
        << store_->connection().last_error();
    ASSERT_EQ(store_->connection().open(PARTRAY::definition(), "PARTRAY", true, regions_), Status::Ok)
        << store_->connection().last_error();
    ASSERT_EQ(store_->connection().begin(std::chrono::seconds(5)), Status::Ok);
    for (const char* code : regions) {
      PARTRAY r;
      r.CODE = code;
      r.NAAM = std::string("Rayon ") + code;
      RowId id = 0;
      ASSERT_EQ(regions_->insert(r, id), Status::Ok) << store_->connection().last_error();
    }
    for (int i = 1; i <= rows; ++i) {
      PARTORD r;
      r.NUMMER = i;
      r.RAYON = regions[i % 5];
      const bool open = i > rows - rows / 10;
      r.STATUS = open ? static_cast<std::uint8_t>(i % 6) : 9;  // 0 (a quote) to 5
      r.SLUITEN = open && i % 7 == 0 ? 1 : 0;
      r.RELATIE = 1 + i % 50;
      r.OMSCHRIJVING = "order " + std::to_string(i);
      RowId id = 0;
      ASSERT_EQ(table_->insert(r, id), Status::Ok) << store_->connection().last_error();
    }
    ASSERT_EQ(store_->connection().commit(), Status::Ok);
    if (GetParam().name == "postgres") {
      pg_test::RawConnection raw;
      const std::string schema = dynamic_cast<pg_test::TestStore&>(*store_).config().schema;
      for (const char* table : {".partord", ".partray"})
        EXPECT_EQ(raw.column("ANALYZE \"" + schema + "\"" + table), std::vector<std::string>{});
    }
  }

  // The region tab's read: region CC in the region key's order, its open orders or all of them,
  // each order with its region's record (a join, as the list's).
  ReadSpec tab(bool history) {
    ReadSpec spec;
    spec.key = PARTORD::definition().find_key("RayonKey");
    region_.RAYON = "CC";
    spec.conditions = {equal_to(0, field_rayon, region_.RAYON, true)};
    if (!history)
      spec.conditions.insert(spec.conditions.end(), {Condition{0, field_sluiten, Op::Eq, std::int64_t{0}},
                                                     Condition{0, field_status, Op::Lt, std::int64_t{9}}});
    spec.joins.push_back({regions_.get(), 0, {field_rayon}, {0}});
    return spec;
  }

  // The numbers of the tab's rows, read `n` at a time after the page's last row.
  std::vector<std::int64_t> pages(bool history, int n, bool backward) {
    ReadSpec spec = tab(history);
    spec.backward = backward;
    spec.limit = n;
    std::vector<std::int64_t> out;
    std::unique_ptr<Record> at;
    for (int guard = 0; guard < rows; ++guard) {
      Page page;
      EXPECT_EQ(table_->read(spec, page), Status::Ok) << store_->connection().last_error();
      for (int i = 0; i < page.count; ++i) {
        // Field numbers count from 1.
        out.push_back(page.rows[static_cast<std::size_t>(i)]->field(field_nummer + 1).get_int());
        EXPECT_EQ(rt::rtrim(page.joined[0][static_cast<std::size_t>(i)]->field(2).get_text()), "Rayon CC");
      }
      if (page.count < n) break;
      at = page.rows[static_cast<std::size_t>(page.count - 1)]->clone();
      spec.from = at.get();
      spec.from_row = page.ids[static_cast<std::size_t>(page.count - 1)];
      spec.inclusive = false;
    }
    return out;
  }

  // Region CC's orders in number (and row) order: the open ones not closed, or all.
  static std::vector<std::int64_t> wanted(bool history, bool backward) {
    std::vector<std::int64_t> out;
    for (int i = 1; i <= rows; ++i) {
      const bool open = i > rows - rows / 10;
      if (i % 5 == 2 && (history || (open && i % 7 != 0))) out.push_back(i);
    }
    if (backward) std::reverse(out.begin(), out.end());
    return out;
  }

  // The first page's read and the read of a page after a row of it.
  std::pair<ReadSpec, ReadSpec> first_and_after(bool history) {
    ReadSpec first = tab(history);
    first.limit = 16;
    Page page;
    EXPECT_EQ(table_->read(first, page), Status::Ok) << store_->connection().last_error();
    EXPECT_GT(page.count, 2);
    after_ = page.rows[1]->clone();
    ReadSpec after = first;
    after.from = after_.get();
    after.from_row = page.ids[1];
    after.inclusive = false;
    return {first, after};
  }

  std::unique_ptr<Store> store_;
  std::unique_ptr<TableStore> table_, regions_;
  PARTORD region_;
  std::unique_ptr<Record> after_;
};

TEST_P(PartialKeyStore, AReadThroughItFindsTheRowsItsKeyFinds) {
  for (bool history : {false, true})
    for (int n : {3, 16})
      for (bool backward : {false, true})
        EXPECT_EQ(pages(history, n, backward), wanted(history, backward))
            << (history ? "every order" : "open orders") << " by " << n << (backward ? ", backward" : "");
}

// The tab's open orders, the first page and a page after a row, come from the partial index,
// in its order (no sort); every order of the region comes from the region key's own index.
TEST_P(PartialKeyStore, TheOpenOrdersReadThePartialIndexAndTheHistoryItsKeys) {
  const bool pg = GetParam().name == "postgres";
  const std::string partial = (pg ? "partord$" : "PARTORD$") + open_orders;
  const std::string own = pg ? "partord$RayonKey" : "PARTORD$RayonKey";
  if (!pg) {
    for (bool history : {false, true}) {
      const auto [first, after] = first_and_after(history);
      for (const ReadSpec* spec : {&first, &after}) {
        const std::string plan = sqlite_query_plan(*table_, *spec);
        const std::string index = history ? own : partial;
        EXPECT_NE(plan.find("USING INDEX " + index + " "), std::string::npos) << plan;
        EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
        if (history) {
          EXPECT_EQ(plan.find(open_orders), std::string::npos) << plan;
        }
      }
    }
    // Planned once: a bound value that the planner weighs against the index's condition (the
    // filter's own status bound beside the constant) would have SQLite prepare the statement
    // anew at every bind, a page's reading time over again.
    const std::int64_t before = sqlite_read_reprepares(*table_);
    EXPECT_EQ(pages(false, 3, false), wanted(false, false));
    EXPECT_EQ(sqlite_read_reprepares(*table_), before);
    return;
  }
  auto& c = dynamic_cast<pg_detail::PgConnection&>(store_->connection());
  for (bool history : {false, true}) {
    // Planned once, the store took the server's plan made once for any value: it reads the
    // index the read goes through and no other (pg_table.cpp, generic_plan_verdict).
    for (int round = 0; round < 2; ++round) {
      const auto [first, after] = first_and_after(history);
      Page page;
      ASSERT_EQ(table_->read(after, page), Status::Ok) << store_->connection().last_error();
    }
    pg_detail::PgConnection::Lease lease(c);
    pg_detail::Params none;
    pg_detail::Result r;
    ASSERT_EQ(c.run_text("SHOW plan_cache_mode", {}, none, r), Status::Ok);
    EXPECT_EQ(std::string(r.bytes(0, 0)), "force_generic_plan") << (history ? "history" : "open");
    ASSERT_EQ(c.run_text("SET plan_cache_mode = force_generic_plan", {}, none, r), Status::Ok);
    // The pages' statements: those with the condition's terms, or (the history's) without.
    // Of the open orders', the first page's and the page's after a row (where the plan made
    // once for the region as an equality walked the row ids, the store also asks the region
    // as the range of its one value: pg_table.cpp, bind): each reads the partial index.
    const std::string which = std::string("statement LIKE '%partord\" AS t0%ORDER BY%' AND statement ") +
                              (history ? "NOT " : "") + "LIKE '%t0.\"STATUS\" < 9%'";
    const std::vector<fixture::PlanSteps> plans = fixture::prepared_plan_steps(c, which);
    if (!history) {
      EXPECT_GE(plans.size(), 2u) << "the first page and the page after a row";
    }
    int through_own = 0;
    for (const fixture::PlanSteps& steps : plans) {
      const auto on_orders = [&steps](const std::function<bool(const fixture::PlanStep&)>& holds) {
        return fixture::any_step(steps, [&](const fixture::PlanStep& s) { return s.reads("partord") && holds(s); });
      };
      through_own += on_orders([&](const fixture::PlanStep& s) { return s.index == own; });
      if (history) {
        EXPECT_FALSE(on_orders([&](const fixture::PlanStep& s) { return s.index == partial; }))
            << fixture::plan_text(steps);
        continue;
      }
      EXPECT_TRUE(on_orders([&](const fixture::PlanStep& s) { return s.index == partial; })) << fixture::plan_text(steps);
      EXPECT_FALSE(on_orders([](const fixture::PlanStep& s) {
        return s.index.ends_with("StatusKey") || s.index == "partord_pkey" || s.type == "Seq Scan";
      })) << fixture::plan_text(steps);
      EXPECT_FALSE(fixture::any_step(steps, [](const fixture::PlanStep& s) { return s.type.find("Sort") != std::string::npos; }))
          << fixture::plan_text(steps);
    }
    // Every order of the region, its first page and the page after a row, through its key.
    if (history) {
      EXPECT_GE(through_own, 2);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Drivers, PartialKeyStore,
    ::testing::Values(PartialFactory{"sqlite", [] { return std::make_unique<SqliteStore>(conformance::fresh_store_folder()); }},
                      PartialFactory{"postgres", []() -> std::unique_ptr<Store> { return pg_test::make_store(); }}),
    [](const ::testing::TestParamInfo<PartialFactory>& info) { return info.param.name; });

}  // namespace
}  // namespace rt::data
