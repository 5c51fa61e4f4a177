// Which reads the data server plans once for every run (its generic plan) and which it plans
// anew for their values: a page that its key's index answers whatever the values asks for
// the first (a range on a number that another key holds is kept off that key's index), and so
// does a search, which no index finds (a text that few rows hold is gathered from the word
// index, see test_word_index.cpp); a page
// whose generic plan would read another index asks for plans for its values, every other read
// keeps the server's own choice, and writes and reads by row id leave the session as it is.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/data/pg_internal.h"
#include "runtime/data/tests/pg_plan_tree.h"
#include "runtime/data/tests/fixture_tables.h"
#include "runtime/data/view.h"

namespace rt::fixture {
namespace {

using data::Status;
using Op = data::Condition::Op;
using data::pg_detail::PgConnection;

constexpr const char* generic = "force_generic_plan";
constexpr const char* server_default = "auto";

// A step that joins by merging or hashing, or sorts: what a plan that probes an index for each
// row needs none of.
bool merges_hashes_or_sorts(const PlanStep& s) {
  return s.type.find("Merge") != std::string::npos || s.type.find("Hash") != std::string::npos ||
         s.type.find("Sort") != std::string::npos;
}
// A step that reads a whole table, or gathers its rows in a bitmap first.
bool reads_whole_or_by_bitmap(const PlanStep& s) {
  return s.type == "Seq Scan" || s.type.starts_with("Bitmap");
}

// Articles with a unique EAN code (an OPT key) and an order on EAN code and code, as a list
// that keeps to one EAN code reads them.
struct PLANART : Table<PLANART> {
  static TableInfo info() { return table_info("PLANART", "PLA", "Planartikel", "PLA001"); }
  Long ID{this, "ID"};
  Str<10> CODE{this, "CODE"};
  Real EAN{this, "EAN"};
  Key IdKey{this, "IdKey", {ID}, key::PRIMARY | key::OPT};
  Key EanKey{this, "EanKey", {EAN}, key::NOCASE | key::OPT};
};
const std::string ean_order = declare_sort_key("PLANART", {"EAN", "CODE"});

// Parcels of ten kinds, a key on the kind that is not unique, numbered as they were stored; a
// row as wide as a document's, so that the server weighs reading the rows as it does for one.
struct PLANPAK : Table<PLANPAK> {
  static TableInfo info() { return table_info("PLANPAK", "PLP", "Planpakket", "PLP001"); }
  Long NUMMER{this, "NUMMER"};
  Byte SOORT{this, "SOORT"};
  Str<200> OMSCHRIJVING{this, "OMSCHRIJVING"};
  Key NummerKey{this, "NummerKey", {NUMMER}, key::PRIMARY | key::OPT};
  Key SoortKey{this, "SoortKey", {SOORT}, key::DUP | key::OPT};
};

// Documents of a day and a kind, their numbers in pairs, no key on the number; read in the
// order of day, kind and number (newest first) as a list of one day's documents of one kind
// reads them. A sort on the kind and the number is declared too, as a header sort would be.
struct PLANDOC : Table<PLANDOC> {
  static TableInfo info() { return table_info("PLANDOC", "PLD", "Plandocument", "PLD001"); }
  Long ID{this, "ID"};
  Long DAG{this, "DAG"};
  Byte SOORT{this, "SOORT"};
  Long NUMMER{this, "NUMMER"};
  Str<200> OMSCHRIJVING{this, "OMSCHRIJVING"};
  Key IdKey{this, "IdKey", {ID}, key::PRIMARY | key::OPT};
};
const std::string day_order = declare_sort_key("PLANDOC", {"DAG", "SOORT", "-NUMMER"});
const std::string kind_number_order = declare_sort_key("PLANDOC", {"SOORT", "NUMMER"});

class PgPlans : public StoreTest {
protected:
  void SetUp() override {
    StoreTest::SetUp();
    if (!store_) GTEST_SKIP() << "no PostgreSQL test server";
    t.open_all();
    // Enough rows, in name order, that the server's plans read the key's index rather than
    // the whole table; a table of a few rows it reads whole.
    ASSERT_EQ(store_->connection().begin(std::chrono::seconds(5)), Status::Ok);
    for (int i = 1; i <= rows; ++i) {
      KLANT k;
      k.NUMMER = i;
      k.NAAM = "klant " + std::string(i < 10 ? "000" : i < 100 ? "00" : i < 1000 ? "0" : "") + std::to_string(i);
      k.CODE = "K" + std::to_string(i);
      k.AANTAL = i % 3;
      data::RowId id = 0;
      ASSERT_EQ(t.klant.table_store()->insert(k, id), Status::Ok);
      ADRES a;
      a.KLANT = i % 40;
      a.VOLGNR = i;
      a.PLAATS = "plaats " + std::to_string(i);
      ASSERT_EQ(t.adres.table_store()->insert(a, id), Status::Ok);
    }
    for (int i = 1; i <= 3; ++i) {
      GROEP g;
      g.NUMMER = i;
      data::RowId id = 0;
      ASSERT_EQ(t.groep.table_store()->insert(g, id), Status::Ok);
    }
    ASSERT_EQ(store_->connection().commit(), Status::Ok);
    data::pg_test::RawConnection raw;
    const std::string schema = dynamic_cast<data::pg_test::TestStore&>(*store_).config().schema;
    for (const char* table : {"_001\".kla001", "_001\".adr001", "\".grp001"})
      EXPECT_EQ(raw.column("ANALYZE \"" + schema + table), std::vector<std::string>{});
  }

  static constexpr int rows = 3000;

  // The session's plan mode, asked on the server connection this thread's reads use.
  std::string session_plans() {
    auto& c = dynamic_cast<PgConnection&>(store_->connection());
    PgConnection::Lease lease(c);
    data::pg_detail::Params none;
    data::pg_detail::Result r;
    if (c.run_text("SHOW plan_cache_mode", {}, none, r) != Status::Ok || r.rows() != 1) return c.last_error();
    return std::string(r.bytes(0, 0));
  }

  // A page by name of the rows of one code, which another key holds: it leaves the session in
  // the server's own mode; a page of the plain name order leaves it generic.
  void page_of_code() {
    View v(t.klant);
    v.order(&t.KLA.NaamKey);
    v.filter(0, "CODE", Op::Eq, std::string("K3"), true);
    ASSERT_EQ(v.first(3), Status::Ok);
  }
  void page_by_name() {
    View v(t.klant);
    v.order(&t.KLA.NaamKey);
    ASSERT_EQ(v.first(3), Status::Ok);
  }

  Tables t;
};

TEST_P(PgPlans, OnlyPagesTheirKeyAnswersAskForTheGenericPlan) {
  struct Case {
    const char* what;
    const char* mode;  // the session's plan mode after the page
    std::function<void(View&)> make;  // the view's table comes from `adres`
    bool adres = false;
    bool groep = false;
  };
  const std::string naam = "klant 0003";
  const Case cases[] = {
      {"the key's order, no condition", generic, [&](View& v) { v.order(&t.KLA.NaamKey); }},
      {"the key's leading component equal, as the key compares", generic,
       [&](View& v) {
         v.order(&t.KLA.NaamKey);
         v.filter(0, "NAAM", Op::Eq, naam, true);
       }},
      {"a table the server reads whole rather than through the key", server_default,
       [&](View& v) { v.order(&t.GRP.NummerKey); }, false, true},
      {"besides, a field no key holds and a <> on a key's field", generic,
       [&](View& v) {
         v.order(&t.KLA.NaamKey);
         v.filter(0, "AANTAL", Op::Eq, std::int64_t{1});
         v.filter(0, "BEDRAG", Op::Ge, std::int64_t{0});
         v.filter(0, "NUMMER", Op::Ne, std::int64_t{0});
       }},
      {"a range of the key with a joined table", generic,
       [&](View& v) {
         v.join(t.klant, {{"KLANT", "NUMMER"}});
         v.order(&t.ADR.KlantKey);
         t.ADR.KLANT = 1;
         v.range(1);
       },
       true},
      {"a condition another key holds", server_default,
       [&](View& v) {
         v.order(&t.KLA.NaamKey);
         v.filter(0, "CODE", Op::Eq, std::string("K3"), true);
       }},
      {"the leading component compared otherwise than the key", server_default,
       [&](View& v) {
         v.order(&t.KLA.NaamKey);
         v.filter(0, "NAAM", Op::Eq, naam, false);
       }},
      {"a later component without the first", server_default,
       [&](View& v) {
         v.order(&t.ADR.KlantKey);
         v.filter(0, "VOLGNR", Op::Eq, std::int64_t{1});
       },
       true},
      {"a range on the first component no equality fixes", generic,
       [&](View& v) {
         v.order(&t.ADR.KlantKey);
         v.filter(0, "KLANT", Op::Ge, std::int64_t{2});
       },
       true},
      {"a range on a later component, which the key's index tests", generic,
       [&](View& v) {
         v.order(&t.ADR.KlantKey);
         v.filter(0, "VOLGNR", Op::Ge, std::int64_t{2});
       },
       true},
      {"a range on a number that another key holds, kept off that key", generic,
       [&](View& v) {
         v.order(&t.KLA.NaamKey);
         v.filter(0, "NUMMER", Op::Ge, std::int64_t{2});
       }},
      {"a search", generic,
       [&](View& v) {
         v.order(&t.KLA.NaamKey);
         v.filter(0, "NAAM", Op::Contains, std::string("klant"), true);
       }},
      {"a pattern", generic,
       [&](View& v) {
         v.order(&t.KLA.NaamKey);
         v.filter(0, "NAAM", Op::Matches, std::string("ant 1[0-2]"), true);
       }},
      {"a pattern whose pieces go in their order", server_default,
       [&](View& v) {
         v.order(&t.KLA.NaamKey);
         v.filter(0, "NAAM", Op::Matches, std::string("^klant.*1"), true);
       }},
      {"a search over two fields, either holding the word", generic,
       [&](View& v) {
         v.order(&t.KLA.NaamKey);
         v.filter(Filter::any({Filter::where(t.KLA.NAAM, Op::Contains, std::string("klant"), true),
                               Filter::where(t.KLA.CODE, Op::Contains, std::string("klant"), true)}));
       }},
      {"a band of a number that another key holds left out, kept off that key", generic,
       [&](View& v) {
         v.order(&t.KLA.NaamKey);
         v.filter(Filter::any({Filter::where(t.KLA.NUMMER, Op::Lt, std::int64_t{2}),
                               Filter::where(t.KLA.NUMMER, Op::Gt, std::int64_t{3})}));
       }},
      // The customers read in their name key, each one's addresses in theirs, in one statement
      // that the server plans once: the addresses read through their key alone.
      {"the groups after a customer in the order of the customers' names", generic,
       [&](View& v) {
         const int klant = v.join(t.klant, t.KLA.NummerKey, {"KLANT"});
         v.order_through(klant, t.klant.key_def(t.KLA.NaamKey), t.adres.key_def(t.ADR.KlantKey), 0);
       },
       true},
      {"an OR group", server_default,
       [&](View& v) {
         v.order(&t.KLA.NaamKey);
         v.filter(Filter::any({Filter::where(t.KLA.AANTAL, Op::Eq, std::int64_t{1}),
                               Filter::where(t.KLA.AANTAL, Op::Eq, std::int64_t{2})}));
       }},
      {"a condition on a joined table", server_default,
       [&](View& v) {
         v.join(t.klant, {{"KLANT", "NUMMER"}});
         v.order(&t.ADR.KlantKey);
         v.filter(1, "AANTAL", Op::Eq, std::int64_t{1});
       },
       true},
      {"an order no key gives", server_default,
       [&](View& v) { v.order(std::vector<data::OrderPart>{{.field = t.KLA.AANTAL.number() - 1}}); }},
  };
  for (const Case& c : cases) {
    View v(c.groep ? t.groep : c.adres ? t.adres : t.klant);
    c.make(v);
    // Each read from the other mode, so that the page has to set its own: the first page, a
    // page after a row (the keyset's branches) and one from a row (a locator).
    const auto other = [&] {
      if (std::string_view(c.mode) == generic)
        page_of_code();
      else
        page_by_name();
    };
    const char* wanted = c.mode;
    other();
    ASSERT_EQ(v.first(2), Status::Ok) << c.what;
    ASSERT_GT(v.size(), 0) << c.what;
    EXPECT_EQ(session_plans(), wanted) << c.what << ": first page";
    const RecordPosition at = v.position(0);
    other();
    ASSERT_EQ(v.after(at, 2), Status::Ok) << c.what;
    EXPECT_EQ(session_plans(), wanted) << c.what << ": page after a row";
    other();
    ASSERT_EQ(v.from(at, 2), Status::Ok) << c.what;
    EXPECT_EQ(session_plans(), wanted) << c.what << ": page from a row";
  }

  // A sum is a report's question: the server's own plan, whatever the view.
  page_by_name();
  View by_name(t.klant);
  by_name.order(&t.KLA.NaamKey);
  std::int64_t total = 0;
  ASSERT_EQ(by_name.sum(t.KLA.AANTAL, total), Status::Ok);
  EXPECT_EQ(total, rows);
  EXPECT_EQ(session_plans(), server_default) << "sum";
}

// A range kept off the other keys is a filter on the key's rows: the rows in it, page after
// page, whichever side bounds them.
TEST_P(PgPlans, ARangeKeptOffTheOtherKeysReadsItsRowsInTheKeysOrder) {
  View v(t.klant);
  v.order(&t.KLA.NaamKey);
  v.filter(0, "NUMMER", Op::Ge, std::int64_t{1500});
  v.filter(0, "NUMMER", Op::Lt, std::int64_t{1521});
  std::vector<std::int64_t> read;
  ASSERT_EQ(v.first(4), Status::Ok);
  while (v.size() > 0) {
    for (int i = 0; i < v.size(); ++i) read.push_back(static_cast<const KLANT&>(v.row(i)).NUMMER.value());
    const RecordPosition last = v.position(v.size() - 1);
    ASSERT_EQ(v.after(last, 4), Status::Ok);
  }
  std::vector<std::int64_t> wanted(21);
  std::iota(wanted.begin(), wanted.end(), 1500);
  EXPECT_EQ(read, wanted);
  EXPECT_EQ(session_plans(), generic);
}

// A join whose key's leading component is a fixed value (a customer's favourites beside the
// articles in code order): the server's plan for any value probes the joined key once a row.
// Written as a plain join, the joined key's order after the fixed value is the read's own, and
// the plan merged the read with every joined row of that value, sorted anew for every page.
TEST_P(PgPlans, AJoinOnAFixedValueProbesTheJoinedKeyForEachRow) {
  constexpr std::int64_t customer = 100;
  ASSERT_EQ(store_->connection().begin(std::chrono::seconds(5)), Status::Ok);
  for (int i = 1; i <= rows; ++i) {
    ADRES a;
    a.KLANT = customer;
    a.VOLGNR = i;
    data::RowId id = 0;
    ASSERT_EQ(t.adres.table_store()->insert(a, id), Status::Ok);
  }
  ASSERT_EQ(store_->connection().commit(), Status::Ok);
  data::pg_test::RawConnection raw;
  const std::string schema = dynamic_cast<data::pg_test::TestStore&>(*store_).config().schema;
  EXPECT_EQ(raw.column("ANALYZE \"" + schema + "_001\".adr001"), std::vector<std::string>{});

  View v(t.klant);
  v.order(&t.KLA.NummerKey);
  const int adres = v.join(t.adres, t.ADR.KlantKey, {View::Value(customer)}, {"NUMMER"});
  ASSERT_EQ(v.first(16), Status::Ok);
  for (int page = 0; page < 8 && v.size() > 0; ++page) {
    ASSERT_EQ(v.size(), 16);
    for (int i = 0; i < v.size(); ++i)
      EXPECT_EQ(static_cast<const ADRES&>(v.joined(adres, i)).VOLGNR.value(),
                static_cast<const KLANT&>(v.row(i)).NUMMER.value());
    ASSERT_EQ(v.after(v.position(v.size() - 1), 16), Status::Ok);
  }
  ASSERT_EQ(session_plans(), generic);

  // The plan the server keeps for the page after a row, as it runs it.
  auto& c = dynamic_cast<PgConnection&>(store_->connection());
  PgConnection::Lease lease(c);
  const auto plans =
      prepared_plan_steps(c, "statement LIKE '%adr001%' AND statement LIKE '%kla001%' AND statement LIKE '%>%'");
  ASSERT_FALSE(plans.empty());
  for (const PlanSteps& steps : plans) EXPECT_FALSE(any_step(steps, merges_hashes_or_sorts)) << plan_text(steps);
}

// A small table joined by its key (a few pages of categories, as the territories of an invoice
// list): the plan made once looks each row's record up in the key's index, where the server's
// default costs had it read the table whole for every row of the page.
TEST_P(PgPlans, ASmallJoinedTableIsLookedUpInItsKeysIndex) {
  constexpr int categories = 200;
  ASSERT_EQ(store_->connection().begin(std::chrono::seconds(5)), Status::Ok);
  for (int i = 1; i <= categories; ++i) {
    CATEG g;
    g.CODE = "K" + std::to_string(i);
    g.NAAM = "categorie " + std::to_string(i);
    data::RowId id = 0;
    ASSERT_EQ(t.categ.table_store()->insert(g, id), Status::Ok);
  }
  ASSERT_EQ(store_->connection().commit(), Status::Ok);
  data::pg_test::RawConnection raw;
  const std::string schema = dynamic_cast<data::pg_test::TestStore&>(*store_).config().schema;
  EXPECT_EQ(raw.column("ANALYZE \"" + schema + "\".cat001"), std::vector<std::string>{});

  // The addresses in the order of their customers' names (each customer's record looked up for
  // its rows, as an invoice list sorted by name reads), each with its customer's category:
  // customer k has code Kk and the category of that code; the addresses of no customer none.
  View v(t.adres);
  const int klant = v.join(t.klant, t.KLA.NummerKey, {"KLANT"});
  const int category = v.join(t.categ, t.CAT.CodeKey, {"CODE"}, false, klant);
  v.order_through(klant, t.klant.key_def(t.KLA.NaamKey), t.adres.key_def(t.ADR.KlantKey), 0);
  ASSERT_EQ(v.first(16), Status::Ok);
  for (int page = 0; page < 8; ++page) {
    ASSERT_EQ(v.size(), 16);
    for (int i = 0; i < v.size(); ++i) {
      const auto k = static_cast<const ADRES&>(v.row(i)).KLANT.value();
      EXPECT_EQ(static_cast<const CATEG&>(v.joined(category, i)).NAAM.str(), k == 0 ? "" : "categorie " + std::to_string(k));
    }
    ASSERT_EQ(v.after(v.position(v.size() - 1), 16), Status::Ok);
  }
  ASSERT_EQ(session_plans(), generic);

  auto& c = dynamic_cast<PgConnection&>(store_->connection());
  PgConnection::Lease lease(c);
  const auto plans = prepared_plan_steps(c, "statement LIKE '%kla001%' AND statement LIKE '%cat001%'");
  ASSERT_FALSE(plans.empty());
  for (const PlanSteps& steps : plans) {
    EXPECT_TRUE(any_step(steps, [](const PlanStep& s) { return s.reads("cat001"); })) << plan_text(steps);
    EXPECT_FALSE(any_step(steps, [](const PlanStep& s) { return s.reads("cat001") && s.type == "Seq Scan"; }))
        << plan_text(steps);
  }
}

// One EAN code's rows in the EAN-and-code order: that order's index finds them through the
// equality, so the read tells the server nothing of the unique EAN key's partial index. Told, the
// server's generic plan of the article list at 100,000 articles went through that index, a level
// shallower, so that each page was planned anew for its values (0.4 ms of planning for a page of
// one article that takes 0.01 ms to read).
TEST_P(PgPlans, APageOfOneValueOfItsOrdersFirstComponentKeepsThePlanMadeOnce) {
  std::unique_ptr<data::TableStore> articles;
  ASSERT_EQ(store_->connection().open(PLANART::definition(), "PLA001", true, articles), Status::Ok)
      << store_->connection().last_error();
  constexpr int articles_n = 3000;
  ASSERT_EQ(store_->connection().begin(std::chrono::seconds(5)), Status::Ok);
  for (int i = 1; i <= articles_n; ++i) {
    PLANART a;
    a.ID = i;
    a.CODE = "A" + std::to_string(100000 + i);
    a.EAN = 8700000000000.0 + i;
    data::RowId id = 0;
    ASSERT_EQ(articles->insert(a, id), Status::Ok);
  }
  ASSERT_EQ(store_->connection().commit(), Status::Ok);
  data::pg_test::RawConnection raw;
  const std::string schema = dynamic_cast<data::pg_test::TestStore&>(*store_).config().schema;
  EXPECT_EQ(raw.column("ANALYZE \"" + schema + "\".pla001"), std::vector<std::string>{});

  const TableDef& def = PLANART::definition();
  data::ReadSpec spec;
  spec.key = def.find_key(ean_order);
  spec.conditions = {{0, 2, Op::Eq, 8700000000000.0 + articles_n / 2}};
  spec.limit = 16;
  data::Page page;
  page_of_code();
  ASSERT_EQ(articles->read(spec, page), Status::Ok) << store_->connection().last_error();
  ASSERT_EQ(page.count, 1);
  EXPECT_EQ(page.rows[0]->field(1).get_int(), articles_n / 2);
  EXPECT_EQ(session_plans(), generic);
  // The statement names no condition that would fit the EAN key's partial index.
  auto& c = dynamic_cast<PgConnection&>(store_->connection());
  PgConnection::Lease lease(c);
  data::pg_detail::Params none;
  data::pg_detail::Result statements;
  ASSERT_EQ(c.run_text("SELECT statement FROM pg_prepared_statements WHERE statement LIKE '%pla001%ORDER BY%'", {},
                       none, statements),
            Status::Ok);
  ASSERT_GT(statements.rows(), 0);
  for (int i = 0; i < statements.rows(); ++i)
    EXPECT_EQ(std::string(statements.bytes(i, 0)).find("\"EAN\" <> 0"), std::string::npos) << statements.bytes(i, 0);
}

// One kind's parcels, one in ten, in the order of the kind's key: the equality leaves the row
// id as the order, which the row ids' own index gives as well. The server's plan made once
// walked that index from the position on and tested each row (for a rare kind through the rest
// of the table), so that every page was planned for its values. Once the store knows that plan,
// it asks for the range of the kind's one value, which leaves only the kind's index to give the
// order: the plan made once serves every page, and the pages are the same, forward and back.
TEST_P(PgPlans, APageOfOneValueOfAKeyThatIsNotUniqueIsReadInTheKeysIndex) {
  std::unique_ptr<data::TableStore> parcels;
  ASSERT_EQ(store_->connection().open(PLANPAK::definition(), "PLP001", true, parcels), Status::Ok)
      << store_->connection().last_error();
  constexpr int parcels_n = 5000;
  ASSERT_EQ(store_->connection().begin(std::chrono::seconds(5)), Status::Ok);
  for (int i = 1; i <= parcels_n; ++i) {
    PLANPAK p;
    p.NUMMER = i;
    p.SOORT = static_cast<std::uint8_t>(1 + i % 10);
    p.OMSCHRIJVING = std::string(150, static_cast<char>('a' + i % 26));
    data::RowId id = 0;
    ASSERT_EQ(parcels->insert(p, id), Status::Ok);
  }
  ASSERT_EQ(store_->connection().commit(), Status::Ok);
  data::pg_test::RawConnection raw;
  const std::string schema = dynamic_cast<data::pg_test::TestStore&>(*store_).config().schema;
  EXPECT_EQ(raw.column("ANALYZE \"" + schema + "\".plp001"), std::vector<std::string>{});

  const TableDef& def = PLANPAK::definition();
  // Every page of kind 2 in one direction, its numbers in the order read; from number `from` on
  // where asked, a range that the number's own key holds.
  const auto pages = [&](bool backward, std::int64_t from = 0) {
    std::vector<std::int64_t> numbers;
    data::ReadSpec spec;
    spec.key = def.find_key("SoortKey");
    spec.conditions = {{0, 1, Op::Eq, std::int64_t{2}}};
    if (from != 0) spec.conditions.push_back({0, 0, Op::Ge, from});
    spec.backward = backward;
    spec.limit = 16;
    PLANPAK at;
    data::Page page;
    for (int read = 0; read < parcels_n; ++read) {
      EXPECT_EQ(parcels->read(spec, page), Status::Ok) << store_->connection().last_error();
      if (page.count == 0) break;
      for (int i = 0; i < page.count; ++i) numbers.push_back(page.rows[static_cast<std::size_t>(i)]->field(1).get_int());
      at.copy_from(*page.rows[static_cast<std::size_t>(page.count) - 1]);
      spec.from = &at;
      spec.from_row = page.ids[static_cast<std::size_t>(page.count) - 1];
      spec.inclusive = false;
    }
    return numbers;
  };
  std::vector<std::int64_t> wanted;
  for (std::int64_t n = 1; n <= parcels_n; n += 10) wanted.push_back(n);
  EXPECT_EQ(pages(false), wanted);
  std::reverse(wanted.begin(), wanted.end());
  EXPECT_EQ(pages(true), wanted);
  EXPECT_EQ(session_plans(), generic);
  // The newest part of the kind (a region's open orders): the range kept off the number's key,
  // it is a filter on the kind's rows, planned once as well.
  constexpr std::int64_t newest = parcels_n - 500;
  std::vector<std::int64_t> recent;
  for (std::int64_t n = newest + 1; n <= parcels_n; n += 10) recent.push_back(n);
  EXPECT_EQ(pages(false, newest), recent);
  std::reverse(recent.begin(), recent.end());
  EXPECT_EQ(pages(true, newest), recent);
  EXPECT_EQ(session_plans(), generic);

  // The plans the server made once read the kind's index, and no other.
  auto& c = dynamic_cast<PgConnection&>(store_->connection());
  PgConnection::Lease lease(c);
  data::pg_detail::Params none;
  data::pg_detail::Result mode;
  ASSERT_EQ(c.run_text("SET plan_cache_mode = force_generic_plan", {}, none, mode), Status::Ok);
  const auto plans = prepared_plan_steps(c, "statement LIKE '%plp001%\"SOORT\" >= %'");
  EXPECT_GE(plans.size(), 2u);
  for (const PlanSteps& steps : plans) {
    EXPECT_TRUE(reads_index(steps, "plp001$SoortKey")) << plan_text(steps);
    EXPECT_FALSE(reads_index(steps, "plp001_pkey")) << plan_text(steps);
    EXPECT_FALSE(any_step(steps, reads_whole_or_by_bitmap)) << plan_text(steps);
    EXPECT_FALSE(any_step(steps, merges_hashes_or_sorts)) << plan_text(steps);
  }
  ASSERT_EQ(c.run_text("RESET plan_cache_mode", {}, none, mode), Status::Ok);
}

// One day's documents of one kind in the order of day, kind and number, a page at a time: the
// branch of the position's own number and a later row id fits the kind and number's index best
// (all it asks, and narrower), so that the plan made once read that branch through it and
// every page was planned for its values. Once the store knows that plan, it asks for the
// position's number as the range of its one value: the plan made once reads the order's index
// alone. The pages are the same, forward and back, pairs of one number split over two pages.
TEST_P(PgPlans, APageAfterARowOfANumberThatIsNotUniqueKeepsThePlanMadeOnce) {
  std::unique_ptr<data::TableStore> documents;
  ASSERT_EQ(store_->connection().open(PLANDOC::definition(), "PLD001", true, documents), Status::Ok)
      << store_->connection().last_error();
  constexpr int documents_n = 5000;
  std::vector<std::pair<std::int64_t, std::int64_t>> wanted_numbers;  // (-number, id) of day 3, kind 2
  ASSERT_EQ(store_->connection().begin(std::chrono::seconds(5)), Status::Ok);
  for (int i = 1; i <= documents_n; ++i) {
    const int pair = (i - 1) / 2;
    PLANDOC d;
    d.ID = i;
    d.DAG = pair % 25;
    d.SOORT = static_cast<std::uint8_t>(1 + pair / 25 % 4);
    d.NUMMER = 1 + pair * 37 % 2500;
    d.OMSCHRIJVING = std::string(150, static_cast<char>('a' + i % 26));
    if (d.DAG.value() == 3 && d.SOORT.value() == 2) wanted_numbers.emplace_back(-d.NUMMER.value(), i);
    data::RowId id = 0;
    ASSERT_EQ(documents->insert(d, id), Status::Ok);
  }
  ASSERT_EQ(store_->connection().commit(), Status::Ok);
  data::pg_test::RawConnection raw;
  const std::string schema = dynamic_cast<data::pg_test::TestStore&>(*store_).config().schema;
  EXPECT_EQ(raw.column("ANALYZE \"" + schema + "\".pld001"), std::vector<std::string>{});

  const TableDef& def = PLANDOC::definition();
  // Every page of day 3, kind 2 in one direction, the documents in the order read.
  const auto pages = [&](bool backward) {
    std::vector<std::int64_t> ids;
    data::ReadSpec spec;
    spec.key = def.find_key(day_order);
    spec.conditions = {{0, 1, Op::Eq, std::int64_t{3}}, {0, 2, Op::Eq, std::int64_t{2}}};
    spec.backward = backward;
    spec.limit = 7;
    PLANDOC at;
    data::Page page;
    for (int read = 0; read < documents_n; ++read) {
      EXPECT_EQ(documents->read(spec, page), Status::Ok) << store_->connection().last_error();
      if (page.count == 0) break;
      for (int i = 0; i < page.count; ++i) ids.push_back(page.rows[static_cast<std::size_t>(i)]->field(1).get_int());
      at.copy_from(*page.rows[static_cast<std::size_t>(page.count) - 1]);
      spec.from = &at;
      spec.from_row = page.ids[static_cast<std::size_t>(page.count) - 1];
      spec.inclusive = false;
    }
    return ids;
  };
  // The newest number first, within a number the document stored first.
  std::sort(wanted_numbers.begin(), wanted_numbers.end());
  std::vector<std::int64_t> wanted;
  for (const auto& [number, id] : wanted_numbers) wanted.push_back(id);
  ASSERT_EQ(wanted.size(), 50u);
  EXPECT_EQ(pages(false), wanted);
  std::reverse(wanted.begin(), wanted.end());
  EXPECT_EQ(pages(true), wanted);
  EXPECT_EQ(session_plans(), generic);

  // The plans the server made once for the pages after a row read the order's index, and no other.
  auto& c = dynamic_cast<PgConnection&>(store_->connection());
  PgConnection::Lease lease(c);
  data::pg_detail::Params none;
  data::pg_detail::Result mode;
  ASSERT_EQ(c.run_text("SET plan_cache_mode = force_generic_plan", {}, none, mode), Status::Ok);
  const auto plans = prepared_plan_steps(c, "statement LIKE '%pld001%\"NUMMER\" >= %'");
  EXPECT_GE(plans.size(), 1u);
  for (const PlanSteps& steps : plans) {
    EXPECT_TRUE(any_step(steps, [](const PlanStep& s) { return s.index.ends_with("SortDAG_SOORT_NUMMER_DESC"); }))
        << plan_text(steps);
    EXPECT_FALSE(any_step(steps, [](const PlanStep& s) {
      return s.index == "pld001_pkey" || s.index.ends_with("SortSOORT_NUMMER");
    })) << plan_text(steps);
    EXPECT_FALSE(any_step(steps, reads_whole_or_by_bitmap)) << plan_text(steps);
  }
  ASSERT_EQ(c.run_text("RESET plan_cache_mode", {}, none, mode), Status::Ok);
}

// The rows of a few values of a key's first component (the lines of a page of entries), in the
// key's order: the server's plan for any values seeks each value in the key's index in turn and
// stops at the page's end. Asked as equalities ORed, it tried them on every row of the key's
// order up to the page's end, and where a range bounded the values gathered every row of every
// value in a bitmap and sorted them for each page.
TEST_P(PgPlans, ThePageOfAFewValuesOfAKeysFirstComponentIsReadInTheKeysOrder) {
  View v(t.adres);
  v.order(&t.ADR.KlantKey);
  std::vector<Filter> customers;
  for (const std::int64_t k : {3, 5, 6, 9, 12, 17, 17}) customers.push_back(Filter::where(t.ADR.KLANT, Op::Eq, k));
  v.filter(Filter::any(customers));
  // Each customer's 75 addresses, one customer after the other.
  std::vector<std::int64_t> wanted;
  for (const std::int64_t k : {3, 5, 6, 9, 12, 17})
    for (std::int64_t n = k; n <= rows; n += 40) wanted.push_back(n);
  std::vector<std::int64_t> read;
  ASSERT_EQ(v.first(32), Status::Ok);
  while (v.size() > 0) {
    for (int i = 0; i < v.size(); ++i) read.push_back(static_cast<const ADRES&>(v.row(i)).VOLGNR.value());
    ASSERT_EQ(v.after(v.position(v.size() - 1), 32), Status::Ok);
  }
  EXPECT_EQ(read, wanted);

  // The plans the server makes once for any values, of the first page and of the pages after.
  auto& c = dynamic_cast<PgConnection&>(store_->connection());
  PgConnection::Lease lease(c);
  data::pg_detail::Params none;
  data::pg_detail::Result r;
  ASSERT_EQ(c.run_text("SET plan_cache_mode = force_generic_plan", {}, none, r), Status::Ok) << c.last_error();
  const auto plans = prepared_plan_steps(c, "statement LIKE '%adr001%' AND statement LIKE '%KLANT%ANY%'");
  ASSERT_FALSE(plans.empty());
  for (const PlanSteps& steps : plans) {
    // Sought in the index, not tried on every row of the key's order.
    EXPECT_TRUE(any_step(steps, [](const PlanStep& s) {
      return s.reads("adr001") && !s.index.empty() && s.tests("ANY");
    })) << plan_text(steps);
    EXPECT_FALSE(any_step(steps, [](const PlanStep& s) {
      return std::any_of(s.conditions.begin(), s.conditions.end(), [](const std::string& condition) {
        return condition.find("ANY") != std::string::npos && !condition.starts_with("Index Cond");
      });
    })) << "the values tried on the rows\n" << plan_text(steps);
    EXPECT_FALSE(any_step(steps, reads_whole_or_by_bitmap)) << plan_text(steps);
    EXPECT_FALSE(any_step(steps, [](const PlanStep& s) { return s.type.find("Sort") != std::string::npos; }))
        << plan_text(steps);
  }
}

// A condition on a joined table (the addresses of the customer with one code) leaves out most
// rows of the read's order. The server tests each address's customer against the customers
// that pass, found once through their code's index, instead of looking up every address's
// customer; the pages are those of the join, page after page.
TEST_P(PgPlans, AConditionOnAJoinedTableIsASetFoundOnceThroughItsIndex) {
  View v(t.adres);
  const int klant = v.join(t.klant, t.KLA.NummerKey, {"KLANT"});
  v.order(&t.ADR.KlantKey);
  v.filter(klant, "CODE", Op::Eq, std::string("k7"), true);
  std::vector<std::int64_t> read;
  ASSERT_EQ(v.first(16), Status::Ok);
  while (v.size() > 0) {
    for (int i = 0; i < v.size(); ++i) {
      EXPECT_EQ(static_cast<const KLANT&>(v.joined(klant, i)).NUMMER.value(), 7);
      read.push_back(static_cast<const ADRES&>(v.row(i)).VOLGNR.value());
    }
    ASSERT_EQ(v.after(v.position(v.size() - 1), 16), Status::Ok);
  }
  std::vector<std::int64_t> wanted;
  for (int i = 7; i <= rows; i += 40) wanted.push_back(i);
  EXPECT_EQ(read, wanted);

  // The addresses of a few customers (a list of the read's own field, as a page of entries'
  // lines by their IDs) are few rows: their customers are looked up, and no set of every
  // customer with the code is gathered for each statement.
  View few(t.adres);
  const int owner = few.join(t.klant, t.KLA.NummerKey, {"KLANT"});
  few.order(&t.ADR.KlantKey);
  std::vector<Filter> customers;
  for (const std::int64_t k : {3, 7, 9}) customers.push_back(Filter::where(t.ADR.KLANT, Op::Eq, k));
  few.filter(Filter::any(customers));
  few.filter(owner, "CODE", Op::Eq, std::string("k7"), true);
  read.clear();
  ASSERT_EQ(few.first(16), Status::Ok);
  while (few.size() > 0) {
    for (int i = 0; i < few.size(); ++i) read.push_back(static_cast<const ADRES&>(few.row(i)).VOLGNR.value());
    ASSERT_EQ(few.after(few.position(few.size() - 1), 16), Status::Ok);
  }
  EXPECT_EQ(read, wanted);

  auto& c = dynamic_cast<PgConnection&>(store_->connection());
  PgConnection::Lease lease(c);
  data::pg_detail::Params none;
  // The plan for any code: planned for no code at all the server would read nothing.
  data::pg_detail::Result mode;
  ASSERT_EQ(c.run_text("SET plan_cache_mode = force_generic_plan", {}, none, mode), Status::Ok);
  const auto plans = prepared_plan_steps(
      c, "statement LIKE '%adr001%' AND statement LIKE '%kla001%' AND statement LIKE '%_sort_CODE%'");
  ASSERT_FALSE(plans.empty());
  // A set found once is a step below a subplan that the server hashes; it finds the customers
  // of the code through their code's index.
  const auto below_a_subplan = [](const PlanSteps& steps) {
    return any_step(steps, [](const PlanStep& s) { return s.parent == "SubPlan"; });
  };
  std::size_t sets = 0;
  for (const PlanSteps& steps : plans) {
    if (!below_a_subplan(steps)) continue;
    ++sets;
    EXPECT_TRUE(any_step(steps, [](const PlanStep& s) { return s.tests("hashed SubPlan"); })) << plan_text(steps);
    EXPECT_TRUE(any_step(steps, [](const PlanStep& s) { return s.reads("kla001") && s.index.ends_with("CodeKey"); }))
        << plan_text(steps);
  }
  const auto listed = prepared_plan_steps(c, "statement LIKE '%adr001%' AND statement LIKE '%_sort_CODE%' AND "
                                             "statement LIKE '%ANY%'");
  ASSERT_FALSE(listed.empty());
  for (const PlanSteps& steps : listed) EXPECT_FALSE(below_a_subplan(steps)) << plan_text(steps);
  EXPECT_EQ(sets, plans.size() - listed.size());
  ASSERT_EQ(c.run_text("RESET plan_cache_mode", {}, none, mode), Status::Ok);
}

// A page of a million rows planned for any value is costed as a tenth of the table, past the
// server's threshold for compiling it to machine code at each run: the sessions compile none.
TEST_P(PgPlans, TheSessionCompilesNoStatementToMachineCode) {
  page_by_name();
  auto& c = dynamic_cast<PgConnection&>(store_->connection());
  PgConnection::Lease lease(c);
  data::pg_detail::Params none;
  data::pg_detail::Result r;
  ASSERT_EQ(c.run_text("SHOW jit", {}, none, r), Status::Ok) << c.last_error();
  ASSERT_EQ(r.rows(), 1);
  EXPECT_EQ(r.bytes(0, 0), "off");
}

TEST_P(PgPlans, WritesAndReadsByRowLeaveTheModeAsItIs) {
  data::TableStore& store = *t.klant.table_store();
  for (bool generic_first : {true, false}) {
    if (generic_first)
      page_by_name();
    else
      page_of_code();
    KLANT row;
    row.NAAM = "nieuw";
    row.NUMMER = generic_first ? rows + 1 : rows + 2;
    data::RowId id = 0;
    ASSERT_EQ(store.insert(row, id), Status::Ok);
    ASSERT_EQ(store.get(id, row), Status::Ok);
    row.AANTAL = 2;
    ASSERT_EQ(store.update(id, row, nullptr), Status::Ok);
    std::int64_t n = 0;
    ASSERT_EQ(store.count(n), Status::Ok);
    ASSERT_EQ(store.next_number(t.klant.key_def(t.KLA.NummerKey), row, n), Status::Ok);
    EXPECT_EQ(session_plans(), generic_first ? generic : server_default);
  }
}

// A rollback takes back a mode set inside the transaction: the next read that wishes the mode
// the session had inside it sets it again instead of taking it for set.
TEST_P(PgPlans, AModeSetInARolledBackTransactionIsSetAgain) {
  data::Connection& c = store_->connection();
  for (bool generic_inside : {true, false}) {
    const auto inside = [&] { generic_inside ? page_by_name() : page_of_code(); };
    const auto outside = [&] { generic_inside ? page_of_code() : page_by_name(); };
    const char* in = generic_inside ? generic : server_default;
    const char* out = generic_inside ? server_default : generic;
    outside();
    ASSERT_EQ(c.begin(std::chrono::seconds(5)), Status::Ok);
    inside();
    EXPECT_EQ(session_plans(), in);
    ASSERT_EQ(c.rollback(), Status::Ok);
    EXPECT_EQ(session_plans(), out) << "the server took it back";
    inside();
    EXPECT_EQ(session_plans(), in) << "set again after the rollback";
    // A commit keeps it.
    outside();
    ASSERT_EQ(c.begin(std::chrono::seconds(5)), Status::Ok);
    inside();
    ASSERT_EQ(c.commit(), Status::Ok);
    EXPECT_EQ(session_plans(), in);
    outside();
    EXPECT_EQ(session_plans(), out);
  }
}

// A transaction that loads a table far past what the server's statistics count has them
// gathered as it goes, its own rows counted, so that its keyed reads are planned for the table
// as it has grown. Another session gathering them at the same time is waited for briefly, and
// the load goes on without them. (The server keeps the count of rows it gathered after a
// rollback, as it does for any gathering.)
TEST_P(PgPlans, ALoadHasTheStatisticsOfWhatItLoadedWithinItsTransaction) {
  data::pg_test::RawConnection raw, holder;
  const std::string table = "\"" + dynamic_cast<data::pg_test::TestStore&>(*store_).config().schema + "\".grp001";
  auto& c = dynamic_cast<PgConnection&>(store_->connection());
  const auto counted_inside = [&] {
    PgConnection::Lease lease(c);
    data::pg_detail::Params name;
    name.bytes(table);
    data::pg_detail::Result r;
    EXPECT_EQ(c.run_text("SELECT reltuples::int8 FROM pg_class WHERE oid = to_regclass($1)", {data::pg_detail::text_oid}, name, r), Status::Ok);
    return r.rows() == 1 ? std::stoll(std::string(r.bytes(0, 0))) : -1;
  };
  const auto load = [&](int from, int n) {
    for (int i = from; i < from + n; ++i) {
      GROEP g;
      g.NUMMER = i;
      data::RowId id = 0;
      ASSERT_EQ(t.groep.table_store()->insert(g, id), Status::Ok) << c.last_error();
    }
  };
  ASSERT_EQ(raw.text("SELECT reltuples::int8 FROM pg_class WHERE oid = to_regclass($1)", {table}), "3");
  ASSERT_EQ(c.begin(std::chrono::seconds(5)), Status::Ok);
  load(10, 2100);
  EXPECT_GE(counted_inside(), 2048);
  ASSERT_EQ(c.rollback(), Status::Ok);
  EXPECT_EQ(raw.text("SELECT count(*) FROM " + table), "3");

  // The next gathering is due at four times the rows, which the server does not count yet.
  ASSERT_EQ(holder.text("BEGIN"), "");
  ASSERT_EQ(holder.text("LOCK TABLE " + table + " IN SHARE UPDATE EXCLUSIVE MODE"), "");
  ASSERT_EQ(c.begin(std::chrono::seconds(5)), Status::Ok);
  load(10, 8200);
  EXPECT_LT(counted_inside(), 8192);
  ASSERT_EQ(c.commit(), Status::Ok) << c.last_error();
  holder.text("COMMIT");
  EXPECT_EQ(raw.text("SELECT count(*) FROM " + table), "8203");
}

INSTANTIATE_TEST_SUITE_P(Drivers, PgPlans, ::testing::Values(drivers()[1]), driver_name);

// The server's generic plan of a page, as EXPLAIN gives it, and what the read asks for from it:
// only a plan through the key's own index is kept for every run, and one that finds the rows
// through another index (the row ids' from the position on, sifting the lines after it) is not
// left to the server, which would keep it once it costs it below the plans for the values. A
// read that finds its rows' ids in an index first and then reads them by those ids goes
// through the row ids' index as well (`with_ids`).
TEST(PgPlanVerdict, OnlyTheKeysOwnIndexIsKeptAndAnotherIndexIsPlannedForTheValues) {
  using data::pg_detail::PlanWish;
  const std::string table = "grootboekjournaal", index = "grootboekjournaal$SortBOEKJAAR_KOSTENPLAATS";
  const std::string joins = "  ->  Index Scan using \"dagboekjournaal$IDkey\" on dagboekjournaal t2  (cost=0.29..5.02)";
  struct Case {
    const char* what;
    std::string scan;
    PlanWish wanted, with_ids;
  };
  const Case cases[] = {
      {"the key's own index", "Index Scan using \"" + index + "\" on grootboekjournaal t0  (cost=0.70..4678.43)",
       PlanWish::Generic, PlanWish::Generic},
      {"the key's own index alone", "Index Only Scan using \"" + index + "\" on grootboekjournaal t0",
       PlanWish::Generic, PlanWish::Generic},
      {"the row ids' index from the position on",
       "Index Scan using grootboekjournaal_pkey on grootboekjournaal t0  (cost=0.29..2581.28)", PlanWish::Custom,
       PlanWish::Generic},
      {"another key's index", "Index Scan using \"grootboekjournaal$KostenplaatsKey\" on grootboekjournaal t0",
       PlanWish::Custom, PlanWish::Custom},
      {"another key's index as a bitmap", "Bitmap Heap Scan on grootboekjournaal t0  (cost=41.20..5510.15)",
       PlanWish::Custom, PlanWish::Custom},
      {"the table read whole", "Seq Scan on grootboekjournaal t0  (cost=0.00..1.02)", PlanWish::Default,
       PlanWish::Default},
  };
  EXPECT_EQ(data::pg_detail::row_index_name(table), "grootboekjournaal_pkey");
  for (const Case& c : cases) {
    const std::vector<std::string_view> lines = {"Limit  (cost=0.70..815.49 rows=15 width=406)",
                                                 "  ->  Nested Loop Left Join  (cost=0.70..5161.01)", c.scan, joins};
    EXPECT_EQ(data::pg_detail::generic_plan_verdict(lines, table, index), c.wanted) << c.what;
    EXPECT_EQ(data::pg_detail::generic_plan_verdict(lines, table, index, data::pg_detail::row_index_name(table)),
              c.with_ids)
        << c.what << ", its ids found first";
  }
}

// A search's rows gathered from the word index: kept for every run while its plan reads them
// from their places or through the row ids, whatever index gave their list; a plan that
// walks the order's index instead, which a rare text would have read every row, is planned for
// the text's own rows.
TEST(PgPlanVerdict, ASearchByRowIdsIsKeptUnlessItWalksTheOrdersIndex) {
  using data::pg_detail::PlanWish;
  const std::string index = "artikel$CodeKey";
  const std::vector<std::string_view> words = {
      "Limit  (cost=91.00..119.45 rows=1 width=112)", "  InitPlan 1 (returns $0)",
      "    ->  Bitmap Heap Scan on artikel  (cost=12.04..16.05 rows=10 width=8)",
      "          ->  Bitmap Index Scan on \"artikel_words_OMSCHRIJVING\"  (cost=0.00..12.04 rows=10 width=0)"};
  struct Case {
    const char* what;
    std::string scan;
    PlanWish wanted;
  };
  const Case cases[] = {
      {"their places", "  ->  Tid Scan on artikel t0  (cost=0.01..39.60 rows=10 width=112)", PlanWish::Generic},
      {"the row ids' index", "        ->  Bitmap Index Scan on artikel_pkey  (cost=0.00..4.43 rows=10 width=0)",
       PlanWish::Generic},
      {"the row ids' index one by one", "  ->  Index Scan using artikel_pkey on artikel t0  (cost=0.42..44.70)",
       PlanWish::Generic},
      {"the order's index walked", "  ->  Index Scan using \"" + index + "\" on artikel t0  (cost=0.28..222.78 rows=7)",
       PlanWish::Custom},
  };
  for (const Case& c : cases) {
    std::vector<std::string_view> lines = words;
    lines.push_back(c.scan);
    EXPECT_EQ(data::pg_detail::few_words_verdict(lines, index), c.wanted) << c.what;
  }
}

}  // namespace
}  // namespace rt::fixture
