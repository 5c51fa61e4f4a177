// What the relation lookup (SelectRelatie("D")) and the article lookup (SelectArtikel) cost on a
// large administration, at 20,000 and 200,000 rows each: opening, a page down, a page after a
// header sort by name, and a search (the article lookup's search text, the relation lookup's
// "Ga naar:" after a header sort by name). Aim: a page under 5 ms at any size (a header sort reads a key,
// not the table), a search's first page under 100 ms. Each is set against the same page read
// by one hand-written statement on the same SQLite file; the article search also against the
// same search asked of the word index by hand (the search of three characters or more reads the
// articles the index names). With OVRIM_TEST_PG set it runs on the PostgreSQL test server too,
// without the hand-written statements. OVRIM_BENCH_SMALL=1 runs it in seconds
// (tests/bench_size.h): 1,000 and 5,000 rows, fewer rounds.
// Run by hand on a quiet machine:
//
//   cmake -S . -B build -DOVRIM_BENCHMARKS=ON && cmake --build build --target bench_lookups
//   build/ovpick/bench_lookups
//   source tools/pg.sh && pg_start && build/ovpick/bench_lookups   # also PostgreSQL

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovpick/artikel.h"
#include "ovpick/ovpick.h"
#include "ovpick/relatie.h"
#include "ovpick/tests/ovpick_fixture.h"
#include "runtime/core/ini.h"
#include "runtime/core/settings_store.h"
#include "runtime/data/transaction.h"
#include "tests/bench_size.h"
#include "tests/bench_timing.h"

namespace ovpick::testing {
namespace {

using Clock = std::chrono::steady_clock;
using rt::ui::EventKind;
using rt::ui::testing::Screen;

using ovtest::best_of;
using ovtest::ms_since;

const char* const words[] = {"schroef", "moer", "bout", "ring", "plaat", "buis", "kabel", "lamp", "slang", "klem"};

// The name or description of row `i`: spread over the alphabet, so that the name order is not
// the number order, a word of ten in each.
std::string name_of(int i) {
  return std::string(1, static_cast<char>('A' + (i * 7919) % 26)) + words[i % 10] + " " +
         std::to_string((static_cast<std::int64_t>(i) * 104729) % 1000003);
}

// The store's SQLite file and table of `label`, read by hand.
class RawTable {
public:
  RawTable(const std::filesystem::path& folder, std::string_view label) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
      if (!entry.is_regular_file()) continue;
      if (sqlite3_open_v2(entry.path().c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) continue;
      table_ = one("SELECT name FROM sqlite_master WHERE type='table' AND upper(name) LIKE '%" + std::string(label) + "%'");
      if (!table_.empty()) return;
      sqlite3_close(db_);
      db_ = nullptr;
    }
  }
  ~RawTable() { sqlite3_close(db_); }
  explicit operator bool() const { return db_ != nullptr; }

  // The indexed expression of the key `key` ("NAAM_SORT, rowid"), its partial condition if any.
  std::string index_columns(std::string_view key, std::string* where) {
    const std::string sql = one("SELECT sql FROM sqlite_master WHERE type='index' AND tbl_name='" + table_ +
                                "' AND name LIKE '%" + std::string(key) + "%'");
    const auto open = sql.find('(', sql.find(" ON "));
    const auto close = sql.find(')', open);
    if (where) {
      const auto w = sql.find(" WHERE ", close);
      *where = w == std::string::npos ? std::string() : sql.substr(w + 7);
    }
    return open == std::string::npos ? "rowid" : sql.substr(open + 1, close - open - 1);
  }

  // The time of reading `rows` rows of `sql`, with `text` bound to each parameter.
  double page_ms(const std::string& sql, const std::string& text = {}) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      std::printf("raw: %s\n  %s\n", sqlite3_errmsg(db_), sql.c_str());
      return 0;
    }
    const double ms = best_of(5, [&] {
      sqlite3_reset(st);
      for (int i = 1; i <= sqlite3_bind_parameter_count(st); ++i)
        sqlite3_bind_text(st, i, text.c_str(), -1, SQLITE_TRANSIENT);
      int n = 0;
      while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(st); ++c) n += sqlite3_column_bytes(st, c);
      (void)n;
    });
    sqlite3_finalize(st);
    return ms;
  }

  const std::string& table() const { return table_; }

private:
  std::string one(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW &&
        sqlite3_column_text(st, 0) != nullptr)
      out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    return out;
  }

  sqlite3* db_ = nullptr;
  std::string table_;
};

struct Times {
  double open = 0, page = 0, sorted_open = 0, sorted_page = 0, search = 0;
};

class LookupBenchmark : public LookupTest {
protected:
  void run_all(bool data_server);

  // Stored as they are: the seeding is not what is measured.
  void more_relations(int from, int to) {
    rt::FileManager& file = *Access::RELATIE;
    ASSERT_EQ(file.open(), rt::Severity::Benign);
    rt::Transaction t({&file});
    for (int i = from; i < to; ++i) {
      REL.clear();
      REL.NUMMER = 100000 + i;
      REL.SOORT = "D";
      REL.NAAM = name_of(i);
      REL.PLAATS = "Plaats " + std::to_string(i % 500);
      rt::data::RowId id = 0;
      ASSERT_EQ(file.table_store()->insert(REL, id), rt::data::Status::Ok);
    }
    ASSERT_EQ(t.commit(), rt::data::Status::Ok);
    file.close();
  }

  void more_articles(int from, int to) {
    if (from == 0)
      for (std::int16_t g = 1; g <= 20; ++g)
        insert(Access::GROEP, [g] {
          GRP.NUMMER = g;
          GRP.NAAM = "Groep " + std::to_string(g);
          GRP.SOORT = "A";
        });
    rt::FileManager& file = *Access::ARTIKEL;
    ASSERT_EQ(file.open(), rt::Severity::Benign);
    rt::Transaction t({&file});
    for (int i = from; i < to; ++i) {
      ART.clear();
      ART.CODE = "A" + std::to_string(1000000 + i);
      ART.ZOEKCODE = std::string(words[(i / 10) % 10]) + std::to_string(i % 97);
      ART.OMSCHRIJVING = name_of(i);
      ART.OMSCHRIJVINGUITGEBREID = "Uitgebreide omschrijving van artikel " + std::to_string(i);
      ART.GROEP = static_cast<std::int16_t>(i % 20 + 1);
      ART.VERVALLEN = i % 50 == 0 ? 1 : 0;
      rt::data::RowId id = 0;
      ASSERT_EQ(file.table_store()->insert(ART, id), rt::data::Status::Ok);
    }
    ASSERT_EQ(t.commit(), rt::data::Status::Ok);
    file.close();
  }

  // The header sorts the lookups keep, so that each measurement opens in the tab's order.
  static void forget_sorts() {
    rt::SettingsStore* store = Ovpick::settings();
    for (const char* procedure : {"SelectRelatie", "SelectArtikel"}) {
      const std::string section = store->name() + "\\" + procedure;
      for (const std::string& entry : rt::IniFile(store->file()).entries(section)) store->remove(section, entry);
    }
  }

  // Opens the lookup, pages down, sorts by the name column and pages down, then searches.
  Times measure(const std::function<void()>& procedure, int name_column, const std::function<void(Screen&)>& search) {
    Times t;
    const int rounds = ovtest::bench_size(5, 1);
    forget_sorts();
    t.open = best_of(rounds, [&] {
      auto run = driver_->start("lookup", procedure);
      run.screen().close();
      run.result();
    });
    auto run = driver_->start("lookup", procedure);
    Screen s = run.screen();
    t.page = best_of(rounds * 4, [&] { s.scroll("?Browse", EventKind::PageDown); });
    t.search = best_of(1, [&] { search(s); });
    EXPECT_FALSE(s.rows("?Browse").empty());
    s.close();
    run.result();
    forget_sorts();
    auto sorted = driver_->start("lookup", procedure);
    Screen l = sorted.screen();
    t.sorted_open = best_of(1, [&] { l.header_click("?Browse", name_column); });
    t.sorted_page = best_of(rounds * 4, [&] { l.scroll("?Browse", EventKind::PageDown); });
    l.close();
    sorted.result();
    return t;
  }

  // On the data server: ours only.
  static void report(const char* what, int rows, const Times& t) {
    std::printf("%-8s %7d rows: open %6.2f ms | page %6.2f ms | name sort %6.2f ms, page %6.2f ms | search %7.2f ms\n",
                what, rows, t.open, t.page, t.sorted_open, t.sorted_page, t.search);
  }

  void report(const char* what, int rows, const Times& t, RawTable& raw, const std::string& order_key,
              const std::string& name_key, const std::string& search_sql, const std::string& search_text) {
    std::string where_order, where_name;
    const std::string order = raw.index_columns(order_key, &where_order);
    const std::string name = raw.index_columns(name_key, &where_name);
    auto page_sql = [&](const std::string& cols, const std::string& where) {
      return "SELECT * FROM \"" + raw.table() + "\"" + (where.empty() ? "" : " WHERE " + where) + " ORDER BY " + cols +
             " LIMIT 10 OFFSET 10";
    };
    const double raw_page = raw.page_ms(page_sql(order, where_order));
    const double raw_sorted = raw.page_ms(page_sql(name, where_name));
    // The locator reads a page in name order from a value: raw, a page in the name key.
    const double raw_search = search_sql.empty()
                                  ? raw_sorted
                                  : raw.page_ms("SELECT * FROM \"" + raw.table() + "\" WHERE " + search_sql +
                                                    " ORDER BY " + order + " LIMIT 10",
                                                search_text);
    std::printf("%-8s %7d rows: open %6.2f ms | page %6.2f ms (raw %5.2f, ratio %5.1f) | name sort %6.2f ms, "
                "page %6.2f ms (raw %5.2f, ratio %5.1f) | search %7.2f ms (raw %6.2f, ratio %5.1f)\n",
                what, rows, t.open, t.page, raw_page, t.page / raw_page, t.sorted_open, t.sorted_page, raw_sorted,
                t.sorted_page / raw_sorted, t.search, raw_search, t.search / raw_search);
  }
};

void LookupBenchmark::run_all(bool data_server) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const char* store = data_server ? "postgres" : "sqlite";
  int stored = 0;
  for (int size : {ovtest::bench_size(20000, 1000), ovtest::bench_size(200000, 5000)}) {
    auto start = Clock::now();
    more_relations(stored, size);
    more_articles(stored, size);
    std::printf("%s: seeded %d relations and %d articles in %.1f s\n", store, size, size, ms_since(start) / 1000);
    stored = size;
    // The text of one description, of a row the first size holds.
    const std::string single = name_of(ovtest::bench_size(12345, 345)).substr(1);
    if (data_server) {
      report("relaties", size, measure([] { GLOBALREQUEST = 4; SelectRelatie("D"); }, 3, [](Screen& s) {
               s.header_click("?Browse", 3);
               s.type("?Locator1", "Mslang");
             }));
      report("artikel", size, measure([] { GLOBALREQUEST = 4; SelectArtikel(""); }, 4,
                                      [](Screen& s) { s.type("?LOC:Zoekstring", "kabel"); }));
      report("1 artikel", size, measure([] { GLOBALREQUEST = 4; SelectArtikel(""); }, 4,
                                        [&single](Screen& s) { s.type("?LOC:Zoekstring", single); }));
      continue;
    }

    RawTable relations(folder_, "RELATIE");
    RawTable articles(folder_, "ARTIKEL");
    ASSERT_TRUE(relations && articles);

    // The lookup has one tab, by number; its locator follows a header sort by name.
    const Times rel = measure([] { GLOBALREQUEST = 4; SelectRelatie("D"); }, 3, [](Screen& s) {
      s.header_click("?Browse", 3);
      s.type("?Locator1", "Mslang");
    });
    report("relaties", size, rel, relations, "NummerKey", "NaamKey", "", "");

    // A word in one description of ten, and a text in a single one.
    const Times art = measure([] { GLOBALREQUEST = 4; SelectArtikel(""); }, 4,
                              [](Screen& s) { s.type("?LOC:Zoekstring", "kabel"); });
    report("artikel", size, art, articles, "CodeKey", "OmschrijvingKey",
           "(instr(upper(OMSCHRIJVING), ?1) > 0 OR instr(upper(ZOEKCODE), ?1) > 0) AND VERVALLEN = 0", "KABEL");
    const Times rare = measure([] { GLOBALREQUEST = 4; SelectArtikel(""); }, 4,
                               [&single](Screen& s) { s.type("?LOC:Zoekstring", single); });
    std::string upper = single;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    report("1 artikel", size, rare, articles, "CodeKey", "OmschrijvingKey",
           "(instr(upper(OMSCHRIJVING), ?1) > 0 OR instr(upper(ZOEKCODE), ?1) > 0) AND VERVALLEN = 0", upper);
    // The same search asked of the word index by hand: the articles that hold the text, read
    // through the index, then sorted by code.
    const std::string words = "\"" + articles.table() + "_words\"";
    const std::string phrase = "\"" + upper + "\"";
    const double raw_words = articles.page_ms(
        "SELECT * FROM \"" + articles.table() + "\" WHERE _row IN (SELECT rowid FROM " + words +
            " WHERE OMSCHRIJVING MATCH ?1 UNION SELECT rowid FROM " + words +
            " WHERE ZOEKCODE MATCH ?1) AND VERVALLEN = 0 ORDER BY CODE LIMIT 10",
        phrase);
    std::printf("1 artikel %6d rows: search through the word index by hand %6.2f ms (ours %6.2f, ratio %5.1f)\n", size,
                raw_words, rare.search, rare.search / raw_words);
  }
}

TEST_F(LookupBenchmark, RelationAndArticleLookupsAtTwoSizes) { run_all(false); }

TEST_F(LookupBenchmark, OnTheDataServer) {
  if (!use_data_server()) return;
  run_all(true);
}

}  // namespace
}  // namespace ovpick::testing
