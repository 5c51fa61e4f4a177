// A search inside texts that a list declares over a large table is served by a word index that
// both stores keep: the rows found are those a plain reading finds, whatever was written,
// changed, deleted or rolled back, and a text under 3 characters still finds its rows.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "runtime/core/text.h"
#include "runtime/data/pattern.h"
#include "runtime/data/pg_internal.h"
#include "runtime/data/sqlite_driver.h"
#include "runtime/data/tests/driver_conformance.h"
#include "runtime/data/tests/pg_plan_tree.h"
#include "tests/pg_test_server.h"

namespace rt::data {
namespace {

struct WORDREL : rt::Table<WORDREL> {
  static rt::TableInfo info() {
    rt::TableInfo i;
    i.label = "WORDREL";
    i.prefix = "WRL";
    i.file_name = [] { return std::string("WORDREL"); };
    return i;
  }
  rt::Long NUMMER{this, "NUMMER"};
  rt::Str<30> NAAM{this, "NAAM"};
  rt::Str<20> PLAATS{this, "PLAATS"};
  rt::Str<20> CODE{this, "CODE"};
  rt::Key NummerKey{this, "NummerKey", {NUMMER}, rt::key::PRIMARY};
};

// The place a relation's PLAATS names, joined to it.
struct WORDPLAATS : rt::Table<WORDPLAATS> {
  static rt::TableInfo info() {
    rt::TableInfo i;
    i.label = "WORDPLAATS";
    i.prefix = "WPL";
    i.file_name = [] { return std::string("WORDPLAATS"); };
    return i;
  }
  rt::Str<20> PLAATS{this, "PLAATS"};
  rt::Str<20> PROVINCIE{this, "PROVINCIE"};
  rt::Key PlaatsKey{this, "PlaatsKey", {PLAATS}, rt::key::PRIMARY};
};

// As a library declares its search: before the table is opened.
[[maybe_unused]] const bool declared = [] {
  rt::declare_word_index("WORDREL", {"NAAM", "WRL:Plaats"});
  rt::declare_word_index("WORDREL", {"NAAM"});  // again: harmless
  return true;
}();

constexpr int naam = 1, plaats = 2, code = 3;  // field indexes

TEST(DeclaredWordIndex, MarksTheTextFieldsOnly) {
  const TableDef& def = WORDREL::definition();
  EXPECT_TRUE(def.fields[naam].words);
  EXPECT_TRUE(def.fields[plaats].words);
  EXPECT_FALSE(def.fields[code].words);
  // Too late once the definition is built: the stores would never make it.
  EXPECT_THROW(rt::declare_word_index("WORDREL", {"CODE"}), std::logic_error);
}

struct Factory {
  std::string name;
  std::function<std::unique_ptr<Store>()> make;
  // Empties the store's word index behind its back, so that a search that asks it finds nothing.
  std::function<void(Store&)> forget_words;
  // The names of the store's indexes of the table.
  std::function<std::vector<std::string>(Store&)> indexes;
};
void PrintTo(const Factory& f, std::ostream* os) { *os << f.name; }

struct Row {
  int nummer;
  std::string naam, plaats, code;
};

class WordIndexStore : public ::testing::TestWithParam<Factory> {
protected:
  void SetUp() override {
    store_ = GetParam().make();
    if (!store_) return;
    ASSERT_EQ(store_->connection().open(WORDREL::definition(), "WORDREL", true, table_), Status::Ok)
        << store_->connection().last_error();
  }

  void put(const Row& r) {
    WORDREL w;
    w.NUMMER = r.nummer;
    w.NAAM = r.naam;
    w.PLAATS = r.plaats;
    w.CODE = r.code;
    RowId id = 0;
    ASSERT_EQ(table_->insert(w, id), Status::Ok) << store_->connection().last_error();
    ids_.push_back({r.nummer, id});
    rows_.push_back(r);
  }
  RowId id_of(int nummer) const {
    for (const auto& [n, id] : ids_)
      if (n == nummer) return id;
    return 0;
  }
  void change(int nummer, const std::string& naam) {
    WORDREL w;
    ASSERT_EQ(table_->get(id_of(nummer), w), Status::Ok);
    w.NAAM = naam;
    ASSERT_EQ(table_->update(id_of(nummer), w, nullptr), Status::Ok) << store_->connection().last_error();
  }
  void erase(int nummer) { ASSERT_EQ(table_->erase(id_of(nummer), nullptr), Status::Ok); }

  static Condition contains(int field, const std::string& text) {
    return Condition{0, field, Condition::Op::Contains, text, true};
  }
  // The numbers of the rows a read with these conditions (and OR groups) gives, in number order.
  std::vector<int> found(std::vector<Condition> conditions, std::vector<std::vector<std::vector<Condition>>> any = {}) {
    ReadSpec spec;
    spec.key = WORDREL::definition().find_key("NummerKey");
    spec.conditions = std::move(conditions);
    spec.any = std::move(any);
    spec.limit = 3000;
    Page page;
    EXPECT_EQ(table_->read(spec, page), Status::Ok) << store_->connection().last_error();
    std::vector<int> out;
    for (int i = 0; i < page.count; ++i) out.push_back(static_cast<int>(page.rows[static_cast<std::size_t>(i)]->field(1).get_int()));
    return out;
  }
  // What a plain reading finds: the field's capitals hold the text's.
  std::vector<int> expected(const std::vector<Row>& rows, const std::function<bool(const Row&)>& keep) {
    std::vector<int> out;
    for (const Row& r : rows)
      if (keep(r)) out.push_back(r.nummer);
    std::sort(out.begin(), out.end());
    return out;
  }
  static bool holds(const std::string& field, const std::string& text) {
    return rt::upper(field).find(rt::upper(text)) != std::string::npos;
  }

  std::unique_ptr<Store> store_;
  std::unique_ptr<TableStore> table_;
  std::vector<std::pair<int, RowId>> ids_;
  std::vector<Row> rows_;
};

TEST_P(WordIndexStore, FindsWhatAPlainReadingFindsAfterEveryKindOfWrite) {
  if (!store_) return;
  for (const Row& r : std::vector<Row>{{1, "Jansen Tuinbouw", "Zwolle", "JAN"},
                                       {2, "Bakkerij de Jong", "Almelo", "BAK"},
                                       {3, "Élan Décor", "Emmen", "ELA"},
                                       {4, "100% Groen", "Den Haag", "A_B"},
                                       {5, "Smit \"de Smid\"", "jansum", "SMI"},
                                       {6, "a_b en a%b", "Édam", "X"},
                                       {7, "", "", ""}})
    put(r);

  // Texts of 3 characters or more ask the index; shorter ones read every row. Case, accents,
  // the LIKE wildcards and the full-text query's quote are all plain characters of the text.
  const char* texts[] = {"jan", "JANSEN T", "élan", "ÉLAN DÉ", "100%", "% g", "a_b", "a%b", "\"de smid\"", "de",
                         "n", "zzz", "s \"", "en "};
  auto check = [&](const char* when) {
    for (const char* t : texts) {
      SCOPED_TRACE(std::string(when) + ": " + t);
      EXPECT_EQ(found({contains(naam, t)}), expected(rows_, [&](const Row& r) { return holds(r.naam, t); }));
      // A field without the index beside one with it, and the two indexed fields ORed.
      EXPECT_EQ(found({contains(naam, t), contains(code, "A")}),
                expected(rows_, [&](const Row& r) { return holds(r.naam, t) && holds(r.code, "A"); }));
      EXPECT_EQ(found({}, {{{contains(naam, t)}, {contains(plaats, t)}}}),
                expected(rows_, [&](const Row& r) { return holds(r.naam, t) || holds(r.plaats, t); }));
    }
  };
  check("inserted");

  // A rolled-back transaction leaves the index as the rows are.
  const std::vector<Row> before = rows_;
  ASSERT_EQ(store_->connection().begin(std::chrono::seconds(5)), Status::Ok);
  put({8, "Jansen Transport", "Jannum", "JTR"});
  change(1, "Pietersen");
  erase(2);
  ASSERT_EQ(store_->connection().rollback(), Status::Ok);
  rows_ = before;
  ids_.pop_back();
  check("rolled back");

  // Committed: the changed name is found by its new text only, the deleted row not at all.
  ASSERT_EQ(store_->connection().begin(std::chrono::seconds(5)), Status::Ok);
  change(1, "Pietersen Élan");
  rows_[0].naam = "Pietersen Élan";
  erase(2);
  rows_.erase(rows_.begin() + 1);
  ASSERT_EQ(store_->connection().commit(), Status::Ok);
  put({9, "Jansen Transport", "Jannum", "JTR"});
  check("changed");
}

TEST_P(WordIndexStore, ASearchOfThreeCharactersAsksTheIndexAndAShorterOneDoesNot) {
  if (!store_) return;
  if (GetParam().indexes) {
    std::vector<std::string> have = GetParam().indexes(*store_);
    for (std::string& name : have) name = rt::upper(name);
    for (const char* name : {"WORDREL_WORDS_NAAM", "WORDREL_WORDS_PLAATS"})
      EXPECT_NE(std::find(have.begin(), have.end(), name), have.end()) << name;
    return;
  }
  put({1, "Jansen", "Zwolle", ""});
  put({2, "Janssen", "Jansum", ""});
  EXPECT_EQ(found({contains(naam, "jan")}), (std::vector<int>{1, 2}));
  GetParam().forget_words(*store_);
  EXPECT_EQ(found({contains(naam, "jan")}), std::vector<int>{});  // the index answered
  EXPECT_EQ(found({contains(naam, "ja")}), (std::vector<int>{1, 2}));
}

// A text that thousands of rows hold is read in the key's order with the index asked row by
// row, a rare one through the index and sorted: the same rows in the same order either way.
TEST_P(WordIndexStore, ManyRowsOrFewTheSameRowsInKeyOrder) {
  if (!store_) return;
  ASSERT_EQ(store_->connection().begin(std::chrono::seconds(5)), Status::Ok);
  for (int i = 0; i < 2500; ++i)
    put({(i * 7919) % 2503 + 1, i % 5 == 0 ? "Jansen " + std::to_string(i) : "Pieters " + std::to_string(i),
         i == 1234 ? "Zeldzaam" : "Zwolle", ""});
  ASSERT_EQ(store_->connection().commit(), Status::Ok);
  for (const char* t : {"pieters", "jansen 1", "zeldzaam"}) {
    SCOPED_TRACE(t);
    EXPECT_EQ(found({}, {{{contains(naam, t)}, {contains(plaats, t)}}}),
              expected(rows_, [&](const Row& r) { return holds(r.naam, t) || holds(r.plaats, t); }));
  }
}

// On the server every page of a search runs on the plan made once for any text, the rows a
// rare text names gathered from the word index by their places in the table, a common text's
// found by walking the key: the rare text's statement asks for those places, the plan kept for the
// common text's asks no word index. The rare text's pages ask for its plan unless it walks the
// key all the same
// (the server costs the rows it cannot count as a handful, which in a table this small it
// finds cheaper to walk the key for); the common text's always do.
TEST_P(WordIndexStore, OnTheServerASearchRunsOnThePlanMadeOnceForAnyText) {
  if (!store_ || !GetParam().indexes) return;
  ASSERT_EQ(store_->connection().begin(std::chrono::seconds(5)), Status::Ok);
  for (int i = 0; i < 2500; ++i)
    put({i + 1, i % 5 == 0 ? "Jansen " + std::to_string(i) : "Pieters " + std::to_string(i),
         i % 500 == 7 ? "Zeldzaam" : "Zwolle", ""});
  ASSERT_EQ(store_->connection().commit(), Status::Ok);
  pg_test::RawConnection raw;
  EXPECT_EQ(raw.column("ANALYZE \"" + dynamic_cast<pg_test::TestStore&>(*store_).config().schema + "\".wordrel"),
            std::vector<std::string>{});
  auto& c = dynamic_cast<pg_detail::PgConnection&>(store_->connection());
  const auto ask = [&](const std::string& sql) {
    pg_detail::PgConnection::Lease lease(c);
    pg_detail::Params none;
    pg_detail::Result r;
    EXPECT_EQ(c.run_text(sql, {}, none, r), Status::Ok) << c.last_error();
    std::string out;
    for (int i = 0; i < r.rows(); ++i) out += std::string(r.bytes(i, 0)) + "\n";
    return out;
  };
  // The plan kept for the prepared read that gathers the rows from the word index or not,
  // run with every value NULL.
  const auto kept_plan = [&](bool gathers) {
    const std::string name =
        ask("SELECT name FROM pg_prepared_statements WHERE statement LIKE '%FROM %wordrel%' AND statement " +
            std::string(gathers ? "" : "NOT ") + "LIKE '%ANY(ARRAY(%' AND statement NOT LIKE '%count(*)%'");
    EXPECT_EQ(std::count(name.begin(), name.end(), '\n'), 1) << gathers;
    const std::string params = ask("SELECT cardinality(parameter_types) FROM pg_prepared_statements WHERE name = '" +
                                   name.substr(0, name.find('\n')) + "'");
    std::string explain = "EXPLAIN (FORMAT JSON) EXECUTE " + name.substr(0, name.find('\n')) + "(";
    for (int p = 0, n = std::atoi(params.c_str()); p < n; ++p) explain += p ? ", NULL" : "NULL";
    const std::string json = ask(explain + ")");
    return fixture::plan_steps(json);
  };
  std::string modes[2];
  for (int i = 0; const char* t : {"zeldzaam", "pieters"}) {
    SCOPED_TRACE(t);
    EXPECT_EQ(found({}, {{{contains(naam, t)}, {contains(plaats, t)}}}),
              expected(rows_, [&](const Row& r) { return holds(r.naam, t) || holds(r.plaats, t); }));
    modes[i++] = ask("SHOW plan_cache_mode");
  }
  const fixture::PlanSteps rare = kept_plan(true), common = kept_plan(false);
  const bool walks = fixture::any_step(
      rare, [](const fixture::PlanStep& s) { return s.reads("wordrel") && s.index.ends_with("NummerKey"); });
  EXPECT_EQ(modes[0], walks ? "force_custom_plan\n" : "force_generic_plan\n") << fixture::plan_text(rare);
  EXPECT_FALSE(fixture::any_step(common, [](const fixture::PlanStep& s) {
    return s.index.find("_words_") != std::string::npos || s.relation.find("_words_") != std::string::npos;
  })) << fixture::plan_text(common);
  EXPECT_EQ(modes[1], "force_generic_plan\n");
}

// A rare text's rows with a joined table, page by page both ways from a position: the rows
// and their joined places are those of a plain reading, a row without its place kept. On the
// server the rows are gathered from the word index by their places, the position and the join
// written around them.
TEST_P(WordIndexStore, ARareTextsPagesWithAJoinFollowThePositionBothWays) {
  if (!store_) return;
  std::unique_ptr<TableStore> places;
  ASSERT_EQ(store_->connection().open(WORDPLAATS::definition(), "WORDPLAATS", true, places), Status::Ok)
      << store_->connection().last_error();
  const std::map<std::string, std::string> provinces = {{"Zwolle", "Overijssel"}, {"Emmen", "Drenthe"}};
  for (const auto& [plaats, provincie] : provinces) {
    WORDPLAATS p;
    p.PLAATS = plaats;
    p.PROVINCIE = provincie;
    RowId id = 0;
    ASSERT_EQ(places->insert(p, id), Status::Ok) << store_->connection().last_error();
  }
  ASSERT_EQ(store_->connection().begin(std::chrono::seconds(5)), Status::Ok);
  for (int i = 0; i < 2500; ++i)
    put({(i * 7919) % 2503 + 1, i % 211 == 3 ? "Zeldzaam " + std::to_string(i) : "Pieters " + std::to_string(i),
         i % 3 == 0 ? "Zwolle" : i % 3 == 1 ? "Emmen" : "Urk", ""});
  ASSERT_EQ(store_->connection().commit(), Status::Ok);
  // Number and province of each rare row, in number order.
  std::vector<std::pair<int, std::string>> want;
  for (int n : expected(rows_, [](const Row& r) { return holds(r.naam, "zeldzaam"); })) {
    const auto row = std::find_if(rows_.begin(), rows_.end(), [n](const Row& r) { return r.nummer == n; });
    const auto p = provinces.find(row->plaats);
    want.emplace_back(n, p == provinces.end() ? "" : p->second);
  }
  ASSERT_EQ(want.size(), 12u);

  const TableDef& def = WORDREL::definition();
  for (const bool backward : {false, true}) {
    SCOPED_TRACE(backward ? "backward" : "forward");
    ReadSpec spec;
    spec.key = def.find_key("NummerKey");
    spec.backward = backward;
    spec.conditions = {contains(naam, "zeldzaam")};
    Join join;
    join.store = places.get();
    join.left_fields = {plaats};
    join.right_fields = {0};
    spec.joins = {join};
    spec.limit = 5;
    std::vector<std::pair<int, std::string>> got;
    std::unique_ptr<Record> at;
    for (int pages = 0; pages < 5; ++pages) {
      Page page;
      ASSERT_EQ(table_->read(spec, page), Status::Ok) << store_->connection().last_error();
      for (int i = 0; i < page.count; ++i) {
        const Record* place = page.joined[0][static_cast<std::size_t>(i)].get();
        got.emplace_back(static_cast<int>(page.rows[static_cast<std::size_t>(i)]->field(1).get_int()),
                         std::string(rt::rtrim(place ? place->field(2).get_text() : std::string())));
      }
      if (page.count < spec.limit) break;
      at = def.make();
      ASSERT_EQ(table_->get(page.ids[static_cast<std::size_t>(page.count) - 1], *at), Status::Ok);
      spec.from = at.get();
      spec.from_row = page.ids[static_cast<std::size_t>(page.count) - 1];
      spec.inclusive = false;
    }
    auto expect = want;
    if (backward) std::reverse(expect.begin(), expect.end());
    EXPECT_EQ(got, expect);
  }
}

// A pattern's pieces in their order, as a LIKE on the capitals: the store finds the rows whose
// capitals fit it as rt::fits_like does, on a field with the index or without, its wildcards
// and escape as written, beside the pieces themselves and in an OR group.
TEST_P(WordIndexStore, ThePiecesInTheirOrderFindWhatAPlainReadingFinds) {
  if (!store_) return;
  const std::vector<Row> rows = {{1, "Goudse boerenkaas", "Gouda", "GOUDSE KAAS"},
                                 {2, "Kaas Goudse", "Kaasdorp", "KAAS"},
                                 {3, "Jonge Goudse kaas", "Edam", "JONG"},
                                 {4, "50% korting kaas", "Almelo", "50%"},
                                 {5, "500 korting", "Zwolle", "500"},
                                 {6, "a_b kaas", "a%b", "A_B"},
                                 {7, "axb kaas", "Den Haag", "AXB"},
                                 {8, "Café noir", "Élan", "CAFÉ"},
                                 {9, "a\\b kaas", "", "A\\B"},
                                 {10, "", "", ""}};
  for (const Row& r : rows) put(r);
  const auto like = [](int field, const std::string& pattern) {
    return Condition{0, field, Condition::Op::Like, pattern, true};
  };
  const char* likes[] = {"GOUDSE%KAAS%", "%GOUDSE%KAAS%", "%KAAS", "50\\%%", "A\\_B%", "A_B%", "CAF_ NOIR",
                         "A\\\\B%", "%", "", "%É%", "KAAS%"};
  const auto fits = [](const std::string& text, const char* l) { return rt::fits_like(rt::upper(text), l); };
  for (const char* l : likes) {
    SCOPED_TRACE(l);
    EXPECT_EQ(found({like(naam, l)}), expected(rows, [&](const Row& r) { return fits(r.naam, l); }));
    EXPECT_EQ(found({like(code, l)}), expected(rows, [&](const Row& r) { return fits(r.code, l); }));
    EXPECT_EQ(found({contains(naam, "kaas"), like(naam, l)}),
              expected(rows, [&](const Row& r) { return holds(r.naam, "kaas") && fits(r.naam, l); }));
    EXPECT_EQ(found({}, {{{like(naam, l)}, {like(plaats, l)}}}),
              expected(rows, [&](const Row& r) { return fits(r.naam, l) || fits(r.plaats, l); }));
  }
}

// The pages of one search share what the store learnt of it; the rows are read anew all the
// same, so writes between them, across the line between few rows and many, show at once.
TEST_P(WordIndexStore, ASearchAskedAgainFindsTheRowsAsTheyAreNow) {
  if (!store_) return;
  const std::vector<std::vector<Condition>> name_or_place = {{contains(naam, "jansen")}, {contains(plaats, "jansen")}};
  const auto holder = [](const Row& r) { return holds(r.naam, "jansen") || holds(r.plaats, "jansen"); };
  for (int i = 1; i <= 40; ++i) put({i, i % 2 == 0 ? "Jansen " + std::to_string(i) : "Pieters", "Zwolle", ""});
  EXPECT_EQ(found({}, {name_or_place}), expected(rows_, holder));
  ASSERT_EQ(store_->connection().begin(std::chrono::seconds(5)), Status::Ok);
  for (int i = 41; i <= 2540; ++i) put({i, "Jansen " + std::to_string(i), "Zwolle", ""});
  ASSERT_EQ(store_->connection().commit(), Status::Ok);
  EXPECT_EQ(found({}, {name_or_place}), expected(rows_, holder));
  change(2, "Pieters");
  rows_[1].naam = "Pieters";
  erase(4);
  rows_.erase(rows_.begin() + 3);
  EXPECT_EQ(found({}, {name_or_place}), expected(rows_, holder));
}

// The pieces of the embedded store's word index (its segments).
int word_index_pieces(SqliteStore& store) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2((store.folder() / "ovrim.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT count(DISTINCT segid) FROM \"WORDREL_words_idx\"", -1, &st, nullptr),
            SQLITE_OK);
  const int pieces = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
  sqlite3_finalize(st);
  sqlite3_close(db);
  return pieces;
}

// Every transaction adds a piece to the embedded store's word index, which a search then asks
// too: a load of many rows leaves it in one piece, small writes leave it to the index's own
// merging.
TEST_P(WordIndexStore, ALoadOfManyRowsLeavesTheEmbeddedIndexInOnePiece) {
  if (!store_ || !GetParam().forget_words) return;  // the server keeps its indexes itself
  auto& sqlite = dynamic_cast<SqliteStore&>(*store_);
  int nummer = 0;
  const auto load = [&](int rows) {
    ASSERT_EQ(store_->connection().begin(std::chrono::seconds(5)), Status::Ok);
    for (int i = 0; i < rows; ++i, ++nummer)
      put({nummer + 1, (nummer % 100 == 0 ? "Zeldzaam " : "Jansen ") + std::to_string(nummer), "Zwolle", ""});
    ASSERT_EQ(store_->connection().commit(), Status::Ok) << store_->connection().last_error();
  };
  for (int i = 0; i < 4; ++i) load(300);
  const int before = word_index_pieces(sqlite);
  EXPECT_GT(before, 1);
  load(999);  // under the least load that is merged
  EXPECT_GT(word_index_pieces(sqlite), before);
  load(1000);
  EXPECT_EQ(word_index_pieces(sqlite), 1);
  EXPECT_EQ(found({contains(naam, "zeldzaam")}),
            expected(rows_, [](const Row& r) { return holds(r.naam, "zeldzaam"); }));
}

// Two workstations opening a new database's first tables at once both make the server's trigram
// extension; the one whose attempt fails on the other's still gives its table the word index.
TEST(WordIndexExtension, MadeByAnotherSessionMeanwhileStillGivesTheTableItsWordIndex) {
  PgConfig config;
  std::string why;
  if (!pg_test::server(config, why)) return pg_test::skip_without_server(why);
  // The extension is the database's: this test needs one of its own, which has none yet.
  pg_test::RawConnection server;
  const std::string database = pg_test::fresh_schema();
  ASSERT_EQ(server.text("CREATE DATABASE \"" + database + "\" TEMPLATE template0 ENCODING 'UTF8'"), "");
  config.database = database;
  config.schema = pg_test::fresh_schema();
  {
    pg_test::RawConnection other(std::string(std::getenv("OVRIM_TEST_PG")) + " dbname=" + database);
    ASSERT_EQ(other.text("SELECT current_database()"), database);
    ASSERT_EQ(other.text("BEGIN"), "");
    ASSERT_EQ(other.text("CREATE EXTENSION pg_trgm"), "");
    PgStore store(config);
    std::unique_ptr<TableStore> table;
    auto opened = std::async(std::launch::async, [&] {
      return store.connection().open(WORDREL::definition(), "WORDREL", true, table);
    });
    // The store's own attempt waits for the other session's, which then commits.
    bool waiting = false;
    for (int tries = 0; tries < 500 && !waiting; ++tries) {
      waiting = server.text("SELECT count(*) FROM pg_stat_activity WHERE datname = $1 AND wait_event_type = 'Lock'",
                            {database}) == "1";
      if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(waiting);
    ASSERT_EQ(other.text("COMMIT"), "");
    ASSERT_EQ(opened.get(), Status::Ok) << store.connection().last_error();
    std::vector<std::string> have =
        other.column("SELECT upper(indexname) FROM pg_indexes WHERE schemaname = $1", {config.schema});
    for (const char* name : {"WORDREL_WORDS_NAAM", "WORDREL_WORDS_PLAATS"})
      EXPECT_NE(std::find(have.begin(), have.end(), name), have.end()) << name;
  }
  EXPECT_EQ(server.text("DROP DATABASE \"" + database + "\" WITH (FORCE)"), "");
}

void forget_sqlite_words(Store& store) {
  const auto file = dynamic_cast<SqliteStore&>(store).folder() / "ovrim.db";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, "DELETE FROM \"WORDREL_words\"", nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

INSTANTIATE_TEST_SUITE_P(
    Drivers, WordIndexStore,
    ::testing::Values(Factory{"sqlite", [] { return std::make_unique<SqliteStore>(conformance::fresh_store_folder()); },
                              forget_sqlite_words, nullptr},
                      // The server's index cannot be emptied behind its back; its plans are its own.
                      Factory{"postgres", []() -> std::unique_ptr<Store> { return pg_test::make_store(); }, nullptr,
                              [](Store& store) {
                                pg_test::RawConnection raw;
                                return raw.column("SELECT indexname FROM pg_indexes WHERE schemaname = $1",
                                                  {dynamic_cast<pg_test::TestStore&>(store).config().schema});
                              }}),
    [](const ::testing::TestParamInfo<Factory>& info) { return info.param.name; });

}  // namespace
}  // namespace rt::data
