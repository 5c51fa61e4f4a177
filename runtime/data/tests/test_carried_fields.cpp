// A key that carries fields besides its own: both stores keep them in the key's index, so a
// sum over a range of the key reads the index alone, while the key's order and what it finds
// stay as they were.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/data/file_manager.h"
#include "runtime/data/pg_internal.h"
#include "runtime/data/sqlite_driver.h"
#include "runtime/data/tests/driver_conformance.h"
#include "runtime/data/tests/pg_plan_tree.h"
#include "tests/pg_test_server.h"

namespace rt::data {
namespace carried_test {

struct CARRYLINE : rt::Table<CARRYLINE> {
  static rt::TableInfo info() {
    rt::TableInfo i;
    i.label = "CARRYLINE";
    i.prefix = "CRL";
    i.file_name = [] { return std::string("CARRYLINE"); };
    return i;
  }
  rt::Long ID{this, "ID"};
  rt::Short JAAR{this, "JAAR"};
  rt::Long REKENING{this, "REKENING"};
  rt::Byte PERIODE{this, "PERIODE"};
  rt::Dec<11, 2> BEDRAG{this, "BEDRAG"};
  rt::Str<30> OMSCHRIJVING{this, "OMSCHRIJVING"};
  rt::Key IdKey{this, "IdKey", {ID}, rt::key::PRIMARY};
  rt::Key JaarRekeningKey{this, "JaarRekeningKey", {JAAR, REKENING, PERIODE},
                          rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  // Another OPT key over the account, with a field the carrying index does not hold.
  rt::Key RekeningKey{this, "RekeningKey", {REKENING, OMSCHRIJVING}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
};

// A unique key cannot carry fields: the embedded store's index would be unique over them too.
struct CARRYCODE : rt::Table<CARRYCODE> {
  static rt::TableInfo info() {
    rt::TableInfo i;
    i.label = "CARRYCODE";
    i.prefix = "CRC";
    i.file_name = [] { return std::string("CARRYCODE"); };
    return i;
  }
  rt::Long CODE{this, "CODE"};
  rt::Long WAARDE{this, "WAARDE"};
  rt::Key CodeKey{this, "CodeKey", {CODE}, rt::key::PRIMARY};
};

// Slips numbered newest first, each of a customer in a territory; the number order once more,
// carrying the customer, for the slips of one territory's customers.
struct CARRYSLIP : rt::Table<CARRYSLIP> {
  static rt::TableInfo info() {
    rt::TableInfo i;
    i.label = "CARRYSLIP";
    i.prefix = "CRS";
    i.file_name = [] { return std::string("CARRYSLIP"); };
    return i;
  }
  rt::Long NUMMER{this, "NUMMER"};
  rt::Long KLANT{this, "KLANT"};
  rt::Str<20> OMSCHRIJVING{this, "OMSCHRIJVING"};
  rt::Key NummerKey{this, "NummerKey", {rt::desc(NUMMER)}, rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT};
};

struct CARRYCUST : rt::Table<CARRYCUST> {
  static rt::TableInfo info() {
    rt::TableInfo i;
    i.label = "CARRYCUST";
    i.prefix = "CRK";
    i.file_name = [] { return std::string("CARRYCUST"); };
    return i;
  }
  rt::Long NUMMER{this, "NUMMER"};
  rt::Str<2> RAYON{this, "RAYON"};
  rt::Key NummerKey{this, "NummerKey", {NUMMER}, rt::key::PRIMARY | rt::key::OPT};
};

const bool declared = [] {
  rt::declare_carried("CARRYLINE", "CRL:JaarRekeningKey", {"bedrag", "JAAR"});  // JAAR is the key's own
  rt::declare_carried("CARRYCODE", "CodeKey", {"WAARDE"});
  rt::declare_carried("CARRYSLIP", rt::declare_sort_key("CARRYSLIP", {"-NUMMER"}), {"KLANT"});
  rt::declare_sort_key("CARRYCUST", {"RAYON", "NUMMER"});
  return true;
}();

TEST(CarriedFields, JoinTheKeyButNotItsOrder) {
  const TableDef& def = CARRYLINE::definition();
  const KeyDef& k = *def.find_key("JaarRekeningKey");
  EXPECT_EQ(k.carried, (std::vector<int>{4}));
  EXPECT_EQ(k.parts.size(), 3u);
  EXPECT_THROW(CARRYCODE::definition(), std::logic_error);
  EXPECT_THROW(rt::declare_carried("CARRYLINE", "JaarRekeningKey", {"OMSCHRIJVING"}), std::logic_error);
}

struct CarryFactory {
  std::string name;
  std::function<std::unique_ptr<Store>()> make;
};
void PrintTo(const CarryFactory& f, std::ostream* os) { *os << f.name; }

class CarriedStore : public ::testing::TestWithParam<CarryFactory> {
protected:
  void SetUp() override {
    store_ = GetParam().make();
    if (!store_) GTEST_SKIP() << "no PostgreSQL test server";
    ASSERT_EQ(store_->connection().open(CARRYLINE::definition(), "CARRYLINE", true, table_), Status::Ok)
        << store_->connection().last_error();
    // Account 8000 of 2026 over three periods, amounts falling within each period so that an
    // index ordered by amount would show in the key's order; another account and year around it.
    const struct {
      int jaar, rekening, periode;
      std::int64_t cents;
    } lines[] = {{2026, 8000, 1, 500},  {2026, 8000, 1, -125}, {2026, 8000, 1, 300}, {2026, 8000, 2, 1000},
                 {2026, 8000, 2, -250}, {2026, 8000, 3, 700},  {2026, 7000, 2, 9900}, {2025, 8000, 2, 4400},
                 {0, 0, 0, 123}};
    int id = 0;
    for (const auto& l : lines) {
      CARRYLINE r;
      r.ID = ++id;
      r.JAAR = static_cast<std::int16_t>(l.jaar);
      r.REKENING = l.rekening;
      r.PERIODE = static_cast<std::uint8_t>(l.periode);
      r.BEDRAG.set_int(l.cents);
      r.OMSCHRIJVING = "regel " + std::to_string(id);
      RowId row = 0;
      ASSERT_EQ(table_->insert(r, row), Status::Ok) << store_->connection().last_error();
    }
  }

  // A read of account 8000 of 2026 through the key, periods `from` to `to`, with the amount's
  // sign as the ledger card splits debit and credit (0: both).
  ReadSpec account(int from, int to, int sign) const {
    const TableDef& def = CARRYLINE::definition();
    ReadSpec spec;
    spec.key = def.find_key("JaarRekeningKey");
    spec.conditions = {{0, 1, Condition::Op::Eq, std::int64_t{2026}},
                       {0, 2, Condition::Op::Eq, std::int64_t{8000}},
                       {0, 3, Condition::Op::Ge, std::int64_t{from}},
                       {0, 3, Condition::Op::Le, std::int64_t{to}}};
    if (sign) spec.conditions.push_back({0, 4, sign > 0 ? Condition::Op::Gt : Condition::Op::Le, std::int64_t{0}});
    spec.fields = {4};  // as a view asks a sum: the summed field alone
    return spec;
  }

  std::unique_ptr<Store> store_;
  std::unique_ptr<TableStore> table_;
};

TEST_P(CarriedStore, SumsAndOrderAsWithoutThem) {
  const struct {
    int from, to, sign;
    std::int64_t cents;
  } cases[] = {{0, 12, 0, 2125}, {1, 1, 1, 800}, {1, 1, -1, -125}, {2, 3, 1, 1700}, {2, 3, -1, -250}, {4, 12, 0, 0}};
  for (const auto& c : cases) {
    std::int64_t total = -1;
    ASSERT_EQ(table_->sum(account(c.from, c.to, c.sign), 4, total), Status::Ok) << store_->connection().last_error();
    EXPECT_EQ(total, c.cents) << c.from << ".." << c.to << " sign " << c.sign;
  }
  // The key's order: period, then the order of entry, not the amount.
  ReadSpec spec = account(0, 12, 0);
  spec.fields.clear();
  spec.limit = 50;
  Page page;
  ASSERT_EQ(table_->read(spec, page), Status::Ok) << store_->connection().last_error();
  std::vector<int> ids;
  for (int i = 0; i < page.count; ++i)
    ids.push_back(static_cast<int>(page.rows[static_cast<std::size_t>(i)]->field(1).get_int()));
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

// Also where another OPT key holds a field the sum fixes: its partial index's condition, over a
// field beyond the carrying index, would send the store to the rows.
TEST_P(CarriedStore, SumReadsTheIndexAlone) {
  if (GetParam().name == "sqlite") {
    const std::string plan = sqlite_sum_plan(*table_, account(2, 3, 1), 4);
    EXPECT_NE(plan.find("COVERING INDEX"), std::string::npos) << plan;
  } else {
    pg_test::RawConnection raw;
    const auto defs = raw.column("SELECT indexdef FROM pg_indexes WHERE schemaname = $1 AND indexname LIKE $2",
                                 {dynamic_cast<pg_test::TestStore&>(*store_).config().schema, "%JaarRekeningKey"});
    ASSERT_EQ(defs.size(), 1u);
    EXPECT_NE(defs[0].find("INCLUDE (\"BEDRAG\")"), std::string::npos) << defs[0];
  }
}

// A read in a unique key's order that a joined table's field narrows: the rows and pages are
// the key's, read through the index of the same order that carries the link, which the
// embedded store names; a slip without a customer (its territory blank) is not among them.
// The customers hold a key on their territory and number: both stores test each slip's
// customer against the territory's customers, asked once, which must find the same rows as the
// condition (its letters as the key folds them). The data server finds each page's slips in
// that index before it reads them, which must find the page's rows exactly: pages forwards,
// backwards and from a row read again, under the plan the server makes once for any values.
// A customer numbered 0 of the territory is left out of the customers' OPT number key, so no
// slip joins it (slips of customer 0 among the others); a slip numbered 0 is left out of the
// read's own OPT key, whatever its customer.
TEST_P(CarriedStore, AJoinedConditionReadsTheKeysOrderThroughTheCarryingIndex) {
  Connection& c = store_->connection();
  std::unique_ptr<TableStore> slips, customers;
  ASSERT_EQ(c.open(CARRYSLIP::definition(), "CARRYSLIP", true, slips), Status::Ok) << c.last_error();
  ASSERT_EQ(c.open(CARRYCUST::definition(), "CARRYCUST", true, customers), Status::Ok) << c.last_error();
  ASSERT_EQ(c.begin(std::chrono::seconds(5)), Status::Ok);
  for (int k = 0; k <= 300; ++k) {
    CARRYCUST r;
    r.NUMMER = k;
    r.RAYON = k % 10 == 0 ? "ja" : "NB";
    RowId row = 0;
    ASSERT_EQ(customers->insert(r, row), Status::Ok) << c.last_error();
  }
  std::vector<int> want;  // newest first
  for (int n = 0; n <= 3000; ++n) {
    CARRYSLIP r;
    r.NUMMER = n;
    r.KLANT = n % 37 == 0 ? 999 : n % 41 == 0 ? 0 : (n * 7) % 300 + 1;
    r.OMSCHRIJVING = "pakbon " + std::to_string(n);
    RowId row = 0;
    ASSERT_EQ(slips->insert(r, row), Status::Ok) << c.last_error();
    if (n != 0 && r.KLANT.value() != 0 && r.KLANT.value() % 10 == 0) want.insert(want.begin(), n);
  }
  ASSERT_EQ(c.commit(), Status::Ok) << c.last_error();
  const bool server = GetParam().name == "postgres";
  if (server) {
    // As the server stands some time after a load: its statistics gathered, the rows marked
    // as seen, so that an index can answer alone.
    pg_test::RawConnection raw;
    const std::string schema = dynamic_cast<pg_test::TestStore&>(*store_).config().schema;
    for (const char* table : {"carryslip", "carrycust"})
      EXPECT_EQ(raw.column("VACUUM ANALYZE \"" + schema + "\"." + table), std::vector<std::string>{});
  }
  const TableDef& def = CARRYSLIP::definition();
  ReadSpec spec;
  spec.key = def.find_key("NummerKey");
  spec.joins = {Join{customers.get(), 0, {1}, {0}}};
  spec.conditions = {{1, 1, Condition::Op::Eq, std::string("JA"), true}};
  // The slips' numbers page by page, each page from the last row of the one before (read
  // again where `inclusive`, and then not counted twice).
  const auto pages = [&](int limit, bool backward, bool inclusive) {
    spec.limit = limit;
    spec.backward = backward;
    spec.from = nullptr;
    spec.from_row = 0;
    spec.inclusive = true;
    std::vector<int> read;
    std::unique_ptr<Record> at = def.make();
    for (int guard = 0; guard < 1000; ++guard) {
      Page page;
      EXPECT_EQ(slips->read(spec, page), Status::Ok) << c.last_error();
      const bool again = inclusive && spec.from != nullptr;
      if (again) {
        EXPECT_EQ(page.count > 0 ? page.ids[0] : 0, spec.from_row) << "the row read again";
      }
      for (int i = again ? 1 : 0; i < page.count; ++i) {
        read.push_back(static_cast<int>(page.rows[static_cast<std::size_t>(i)]->field(1).get_int()));
        EXPECT_EQ(page.joined[0][static_cast<std::size_t>(i)]->field(2).get_text(), "ja");
      }
      if (page.count < limit) break;
      at->copy_from(*page.rows[static_cast<std::size_t>(page.count - 1)]);
      spec.from = at.get();
      spec.from_row = page.ids[static_cast<std::size_t>(page.count - 1)];
      spec.inclusive = inclusive;
    }
    return read;
  };
  const std::vector<int> oldest(want.rbegin(), want.rend());
  for (int limit : {1, 7, 16, 50}) {
    SCOPED_TRACE("pages of " + std::to_string(limit));
    EXPECT_EQ(pages(limit, false, false), want);
    EXPECT_EQ(pages(limit, true, false), oldest);
    if (limit > 1) {
      EXPECT_EQ(pages(limit, false, true), want);
      EXPECT_EQ(pages(limit, true, true), oldest);
    }
  }
  if (server) {
    // The pages ran on the plan made once, which finds the rows in the carrying index alone
    // and reads only those from the table, by their ids.
    auto& pg = dynamic_cast<pg_detail::PgConnection&>(c);
    pg_detail::PgConnection::Lease lease(pg);
    pg_detail::Params none;
    pg_detail::Result r;
    ASSERT_EQ(pg.run_text("SHOW plan_cache_mode", {}, none, r), Status::Ok) << pg.last_error();
    ASSERT_EQ(r.rows(), 1);
    EXPECT_EQ(r.bytes(0, 0), "force_generic_plan");
    const std::vector<fixture::PlanSteps> plans =
        fixture::prepared_plan_steps(pg, "statement LIKE '%carryslip%ANY(ARRAY(%'");
    EXPECT_GE(plans.size(), 3u) << "the first page, the pages after a row, a page from a row";
    for (const fixture::PlanSteps& steps : plans) {
      EXPECT_TRUE(fixture::has_step_type(steps, {"Index Only Scan"})) << fixture::plan_text(steps);
      EXPECT_TRUE(fixture::reads_index(steps, "carryslip_pkey")) << fixture::plan_text(steps);
      EXPECT_FALSE(fixture::any_step(steps, [](const fixture::PlanStep& s) {
        return s.reads("carryslip") && s.index.ends_with("NummerKey");
      })) << fixture::plan_text(steps);
    }
  } else {
    spec.from = nullptr;
    spec.backward = false;
    const std::string plan = sqlite_query_plan(*slips, spec);
    EXPECT_NE(plan.find(def.keys.back().name), std::string::npos) << plan;
    EXPECT_NE(plan.find("LIST SUBQUERY"), std::string::npos) << plan;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Drivers, CarriedStore,
    ::testing::Values(CarryFactory{"sqlite", [] { return std::make_unique<SqliteStore>(conformance::fresh_store_folder()); }},
                      CarryFactory{"postgres", []() -> std::unique_ptr<Store> { return pg_test::make_store(); }}),
    [](const ::testing::TestParamInfo<CarryFactory>& info) { return info.param.name; });

}  // namespace carried_test
}  // namespace rt::data
