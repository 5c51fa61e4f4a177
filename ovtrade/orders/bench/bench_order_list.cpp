// What the sales order list costs over a million orders: opening, a run of pages down and a locate
// on each tab, at 100,000 and at 1,000,000 orders (100,000 customers at the full size, a tenth of
// them at the smaller one; nine in ten orders in the history, the open ones of the last year), with
// the history's year filter, "Toon vorige data" on the delivery-date tab, a user held to his own
// orders and every header sort of the history. It prints a line per case and size: the opening, the
// header sort, ms a page with the same pages read straight from the store and the ratio of the two
// (the raw statement: the view the list reads, in the key it reads its order through, with its
// range, filter and joins; a header sort's in the key its sort reads, a sort through a joined
// table's order held to the history's raw page, the other measures on lines below: its own
// through the record layer, and the engine's statement of the same order), the page's
// ratio to the page at 100,000 beside the raw statement's, and the locate. A page is its share of
// a run of pages down posted together (tests/list_pages.h), the raw statement's runs (and the
// engine's) taken in turn with the list's; each figure the best of three measures, each on a list
// opened anew and held to a processor of its own, the raw statement on the same one.
// Aim: ratios of at most 1.5, a page under 1 ms, the same at both sizes: a filter that leaves few
// rows of a large range is served by a declared index, never by a function over a column. On the
// embedded store, and on the PostgreSQL test server when OVRIM_TEST_PG is set, there with the rows
// vacuumed and analysed after each load. OVRIM_BENCH_SMALL=1 runs it in seconds
// (tests/bench_size.h): 5,000 and 10,000 orders, one measure each. Run by hand on a quiet machine:
//
//   cmake -S . -B build -DOVRIM_BENCHMARKS=ON && cmake --build build --target bench_order_list
//   build/ovtrade/bench_order_list
//   source tools/pg.sh && pg_start && build/ovtrade/bench_order_list   # also PostgreSQL

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <libpq-fe.h>
#include <sqlite3.h>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/relation_marks.h"
#include "ovtrade/orders/order_list.h"
#include "ovtrade/orders/order_list_sorts.h"
#include "ovtrade/orders/bench/list_bench.h"
#include "runtime/core/date.h"
#include "runtime/core/ini.h"
#include "runtime/core/settings_store.h"
#include "runtime/core/text.h"
#include "runtime/data/filter.h"
#include "runtime/data/relation_manager.h"
#include "runtime/data/table.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "tests/bench_timing.h"
#include "tests/data_server.h"
#include "tests/list_pages.h"
#include "tests/pg_test_server.h"

namespace ovtrade::testing {
namespace {

using list_bench::column_of;
using list_bench::spread;
using list_bench::Times;
using ovtest::best_of;
using ovtest::list_sizes;
using ovtest::ms_since;
using ovtest::OneProcessor;
using ovtest::page_runs;
using ovtest::settle_data_server;
using ovtest::time_raw_pages;
using Op = rt::Filter::Op;
using rt::ui::EventKind;
using rt::ui::testing::Screen;

constexpr int page_rows = 16;  // the list's own height
constexpr int run_pages = 32;  // a timed run of pages down
constexpr int regions = 20;
constexpr int history_years = 10;

// The region of order or customer `k`: two letters, "JA" (user JAN's own) among them.
std::string region(std::uint64_t k) {
  const auto n = static_cast<char>('A' + k % regions);
  return std::string{n, 'A'};
}

int customers_of(int size) { return size / 10; }

// Customer `c`: a debtor with a name and search name that follow no number order.
void fill_customer(int c) {
  REL.clear();
  const std::uint64_t h = spread(c);
  REL.NUMMER = 100000 + c;
  REL.SOORT = "D";
  REL.NAAM = std::string(1, static_cast<char>('A' + h % 26)) + "ekker " + std::to_string(h % 1000003);
  REL.ZOEKNAAM = REL.NAAM.str().substr(0, 10);
  REL.RAYON = region(spread(c, 1));
}

// Order `i` of `size`: numbered in the order of its date, the oldest nine tenths processed (a
// closed quote among them now and then), the last tenth (the last year) open: orders,
// backorders, quotes and a few web orders awaiting approval.
void fill_order(int i, int size, rt::DateNum today) {
  VKO.clear();
  const std::uint64_t h = spread(i);
  VKO.NUMMER = i + 1;
  const int days = history_years * 365;
  VKO.DATUM = today - days + static_cast<rt::DateNum>(static_cast<std::int64_t>(i) * days / size);
  VKO.LEVERDATUM = VKO.DATUM + static_cast<rt::DateNum>(h % 21);
  VKO.RELATIE = 100000 + static_cast<std::int32_t>(spread(i, 2) % static_cast<std::uint64_t>(customers_of(size)));
  VKO.RAYON = region(spread(i, 3));
  VKO.VERZENDWIJZE = static_cast<std::uint8_t>(1 + spread(i, 4) % 3);
  VKO.VALUTA = "EUR";
  VKO.REFERENTIE = "Bestelling " + std::to_string(spread(i, 5) % 100000);
  const std::uint64_t marker = spread(i, 6) % 50;
  VKO.MARKER = static_cast<std::uint8_t>(marker < 6 ? 1 + marker : 0);
  std::uint8_t status = 9;
  if (i >= size - size / 10) {
    const int k = static_cast<int>(spread(i, 7) % 40);
    status = k < 20 ? 4 : k < 28 ? 5 : k < 38 ? 0 : static_cast<std::uint8_t>(k - 36);
  } else if (i % 97 == 0) {
    status = 0;
    VKO.SLUITEN = 1;
  }
  VKO.STATUS = status;
}

// A case of the list: the start mode that opens it, the tab then chosen and the check box then
// ticked, and the raw statement's key and filter.
struct Case {
  const char* what;
  std::string start;          // the list's start mode
  const char* tab = nullptr;  // a tab chosen after the start
  const char* check = nullptr;
  std::function<void(rt::View&)> raw;  // orders and filters the raw statement as the list does
  bool own = false;                    // the user held to his own orders
  std::string locate;                  // what the locator is given, where it is timed
};

// A header sort of the history, timed on every column the list sorts by a header click: the
// key the list reads it through after the tab's status, which its raw statement reads too.
struct HeaderSort {
  const char* header;
  std::function<void(rt::View&)> order;  // after the tab's filter; nullptr: no key, the tab's order stays
  // Grouped by a joined table's order: its raw statement would send the list's own statements,
  // so the page is held to the history's raw page as well, and to the engine's own statement
  // for the same order (EngineThrough).
  bool through = false;
  // Such a sort's table and name column, for the same page read by the engine (EngineThrough).
  const char* outer = nullptr;
  const char* column = nullptr;
};

// The key of VERKOOPORDER declared on `fields`.
const rt::KeyDef* order_sort(const std::vector<std::string>& fields) {
  return VERKOOPORDER::definition().find_key(rt::declared_sort<VERKOOPORDER>(fields));
}

// The orders grouped by joined table `field`'s key on it (the customers' or regions' names),
// each group's orders through `inner` after the status, as the list's header sort reads them.
std::function<void(rt::View&)> through(const rt::FieldBase& field, const char* name,
                                       const std::vector<std::string>& inner) {
  return [&field, name, inner](rt::View& v) {
    const rt::TableDef& joined = field.record().def();
    const rt::KeyDef* outer = joined.find_key(rt::declared_sort(joined.info, {name}));
    v.order_through(v.table_of(field), *outer, *order_sort(inner), 1);
  };
}

std::vector<HeaderSort> header_sorts() {
  const auto by = [](std::vector<std::string> fields) {
    return [fields](rt::View& v) { v.order(order_sort(fields)); };
  };
  // The kind is the status, which the tab fixes: every key after it fits, and the list takes
  // the first of the table's keys that leads with it.
  const auto kind = [](rt::View& v) {
    const rt::TableDef& def = VERKOOPORDER::definition();
    for (const rt::KeyDef& k : def.keys)
      if (!k.optional() && k.parts.front().field == VKO.STATUS.number() - 1) return v.order(&k);
  };
  return {
      {.header = "Soort", .order = kind},
      {.header = "Nummer", .order = by({"STATUS", "NUMMER"})},
      {.header = "Datum", .order = by({"STATUS", "DATUM", "RELATIE"})},
      {.header = "Leverdatum", .order = by({"STATUS", "LEVERDATUM", "RELATIE"})},
      {.header = "Klant", .order = by({"STATUS", "RELATIE", "NUMMER"})},
      {.header = "Naam", .order = through(REL.NAAM, "NAAM", {"STATUS", "RELATIE", "-NUMMER"}), .through = true,
       .outer = "RELATIE", .column = "NAAM"},
      {.header = "Zoeknaam", .order = through(REL.ZOEKNAAM, "ZOEKNAAM", {"STATUS", "RELATIE", "-NUMMER"}),
       .through = true, .outer = "RELATIE", .column = "ZOEKNAAM"},
      {.header = "Referentie", .order = by({"STATUS", "REFERENTIE"})},
      {.header = "Opmerking", .order = by({"STATUS", "OPMERKING"})},
      {.header = "Rayon / verkoper", .order = through(RAY.NAAM, "NAAM", {"STATUS", "RAYON", "-NUMMER"}),
       .through = true, .outer = "RAYON", .column = "NAAM"},
      {.header = "Verzendwijze"},
  };
}

// A sort through a joined table read by the engine itself, in one statement of its own: the
// orders of the history joined to the table that orders them (the customers or the regions) in
// its name's order, each one's orders newest first, with the list's other tables joined, a page
// after the last row of the page before. That is what a programmer would ask of the store by
// hand for the list's page, written for each store as its planner serves it best; the raw
// statement above is the record layer's read of the same order.
class EngineThrough {
public:
  // `outer`: "RELATIE" or "RAYON"; `column`: its name column ("NAAM", "ZOEKNAAM").
  EngineThrough(std::string_view outer, std::string_view column, bool server, const std::filesystem::path& folder,
                const std::string& schema)
      : server_(server) {
    const bool by_region = outer == "RAYON";
    std::string q;  // a table's name on the store
    // The data server keeps a table under its name in lower case.
    const auto t = [&](const char* name) {
      std::string table = name;
      if (server_) std::transform(table.begin(), table.end(), table.begin(), [](unsigned char c) { return std::tolower(c); });
      return q + "\"" + table + "\"";
    };
    if (server_) {
      pg_ = std::make_unique<rt::data::pg_test::RawConnection>();
      const std::vector<std::string> found = pg_->column(
          "SELECT table_schema FROM information_schema.tables WHERE table_name = 'verkooporder' "
          "AND left(table_schema, length($1)) = $1",
          {schema});
      if (found.size() == 1) q = "\"" + found[0] + "\".";
    } else {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".db") continue;
        sqlite3* db = nullptr;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_open_v2(entry.path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE name = 'VERKOOPORDER'", -1, &st, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
          sqlite3_finalize(st);
          db_ = db;
          break;
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
      }
    }
    const std::string sort = "g.\"_sort_" + std::string(column) + "\"";
    // The outer table joined by the key the list's view joins it with (its partial condition
    // written out, as both stores' unique keys leave blank codes out of their indexes).
    const std::string link = by_region ? "o.\"_sort_RAYON\" = g.\"_sort_CODE\"" : "o.\"RELATIE\" = g.\"NUMMER\"";
    const std::string outer_kept = by_region ? " AND g.\"CODE\" <> ''" : " AND g.\"NUMMER\" <> 0";
    const std::string rest =
        (by_region ? " LEFT JOIN " + t("RELATIE") + " r ON r.\"NUMMER\" = o.\"RELATIE\" AND r.\"NUMMER\" <> 0"
                   : " LEFT JOIN " + t("RAYON") + " y ON y.\"_sort_CODE\" = o.\"_sort_RAYON\" AND y.\"CODE\" <> ''") +
        " LEFT JOIN " + t("VERZENDWIJZE") + " z ON z.\"NUMMER\" = o.\"VERZENDWIJZE\" AND z.\"NUMMER\" <> 0" +
        " LEFT JOIN " + t("AFLEVERADRES") +
        " a ON a.\"RELATIE\" = o.\"RELATIE\" AND a.\"NUMMER\" = o.\"AFLEVERADRES\" AND (a.\"RELATIE\" <> 0 OR a.\"NUMMER\" <> 0)" +
        " LEFT JOIN " + t("MEMOSYSTEEM") +
        " m ON m.\"_sort_CODE\" = $4 AND m.\"ID\" = o.\"NUMMER\" AND (m.\"CODE\" <> '' OR m.\"ID\" <> 0)";
    const std::string columns = "SELECT " + sort + ", g.\"_row\", o.\"NUMMER\", o.*, g.*, " +
                                (by_region ? "r.*" : "y.*") + ", z.*, a.*, m.*";
    const std::string outer_table = t(by_region ? "RAYON" : "RELATIE");
    if (server_) {
      // The names from the position on through their index (the name, then the row id), each
      // one's orders newest first, those of the position's own after its row: the server stops
      // once the page is full.
      sql_ = columns + " FROM " + outer_table + " g CROSS JOIN LATERAL (SELECT * FROM " + t("VERKOOPORDER") +
             " o WHERE o.\"STATUS\" = 9 AND " + link +
             " AND (g.\"_row\" <> $2 OR o.\"NUMMER\" < $3) ORDER BY o.\"NUMMER\" DESC LIMIT " + std::to_string(page_rows) +
             ") o" + rest + " WHERE (" + sort + ", g.\"_row\") >= ($1, $2)" + outer_kept + " ORDER BY " + sort +
             ", g.\"_row\", o.\"NUMMER\" DESC LIMIT " + std::to_string(page_rows);
    } else {
      // SQLite has no lateral join: the two branches of a keyset page, the rest of the position's
      // group (its record by row id), then the groups after it in the name's order, each in that
      // order, merged. A cross join keeps the names' index as the outer loop, which SQLite's
      // planner without statistics would otherwise leave for a sort of all the orders.
      const std::string from = " FROM " + outer_table + " g CROSS JOIN " + t("VERKOOPORDER") +
                               " o ON o.\"STATUS\" = 9 AND " + link + outer_kept + rest;
      sql_ = columns + from + " WHERE g.\"_row\" = $2 AND o.\"NUMMER\" < $3 UNION ALL " + columns + from + " WHERE " +
             sort + " >= $1 AND (" + sort + " > $1 OR g.\"_row\" > $2) ORDER BY 1, 2, 3 DESC LIMIT " +
             std::to_string(page_rows);
    }
    memo_code_ = rt::nocase_sort_key("VKO");
    if (server_) {
      PGresult* r = PQprepare(pg_->get(), "engine_page", sql_.c_str(), 0, nullptr);
      ok_ = PQresultStatus(r) == PGRES_COMMAND_OK;
      if (!ok_) std::printf("engine: %s\n  %s\n", PQresultErrorMessage(r), sql_.c_str());
      PQclear(r);
    } else if (db_ != nullptr) {
      ok_ = sqlite3_prepare_v3(db_, sql_.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st_, nullptr) == SQLITE_OK;
      if (!ok_) std::printf("engine: %s\n  %s\n", sqlite3_errmsg(db_), sql_.c_str());
    }
  }
  ~EngineThrough() {
    sqlite3_finalize(st_);
    sqlite3_close(db_);
  }
  EngineThrough(const EngineThrough&) = delete;
  EngineThrough& operator=(const EngineThrough&) = delete;

  // The numbers of the first `pages` pages.
  std::vector<std::int32_t> first_pages(int pages) {
    std::vector<std::int32_t> numbers;
    start();
    for (int p = 0; p < pages; ++p) page(&numbers);
    return numbers;
  }

  // Runs of `pages` pages after the first, settled, to be timed (none where the store could
  // not take the statement).
  std::optional<ovtest::Runs> page_runs(int pages) {
    if (!ok_) return std::nullopt;
    const auto read_pages = [this, pages] {
      for (int p = 0; p < pages && page(nullptr) > 0;) ++p;
    };
    for (int settled = 0; settled < ovtest::settle_pages; settled += pages) {
      start();
      if (page(nullptr) > 0) read_pages();
    }
    return ovtest::Runs{[this] {
                          start();
                          return page(nullptr) > 0;
                        },
                        read_pages};
  }

private:
  void start() {
    after_name_.clear();
    after_row_ = "0";
    after_number_ = "0";
  }

  // The next page after the last row read; its rows' values all taken, as a list's are.
  int page(std::vector<std::int32_t>* numbers) {
    if (!ok_) return 0;
    int rows = 0;
    if (server_) {
      const std::string name = "\\x" + hex(after_name_), memo = "\\x" + hex(memo_code_);
      const std::array<const char*, 4> values{name.c_str(), after_row_.c_str(), after_number_.c_str(), memo.c_str()};
      // libpq takes in every value of the answer as it arrives.
      PGresult* r = PQexecPrepared(pg_->get(), "engine_page", 4, values.data(), nullptr, nullptr, 0);
      rows = PQntuples(r);
      if (rows > 0) {
        after_name_ = unhex(PQgetvalue(r, rows - 1, 0));
        after_row_ = PQgetvalue(r, rows - 1, 1);
        after_number_ = PQgetvalue(r, rows - 1, 2);
      }
      if (numbers != nullptr)
        for (int i = 0; i < rows; ++i) numbers->push_back(std::atoi(PQgetvalue(r, i, 2)));
      PQclear(r);
    } else {
      sqlite3_reset(st_);
      // SQLite numbers named parameters in the order they first appear: bound by name.
      sqlite3_bind_blob(st_, sqlite3_bind_parameter_index(st_, "$1"), after_name_.data(),
                        static_cast<int>(after_name_.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int64(st_, sqlite3_bind_parameter_index(st_, "$2"), std::stoll(after_row_));
      sqlite3_bind_int64(st_, sqlite3_bind_parameter_index(st_, "$3"), std::stoll(after_number_));
      sqlite3_bind_blob(st_, sqlite3_bind_parameter_index(st_, "$4"), memo_code_.data(),
                        static_cast<int>(memo_code_.size()), SQLITE_TRANSIENT);
      while (sqlite3_step(st_) == SQLITE_ROW) {
        ++rows;
        // Each value taken as it is stored, as a record takes it.
        for (int c = 0; c < sqlite3_column_count(st_); ++c) switch (sqlite3_column_type(st_, c)) {
            case SQLITE_INTEGER: sqlite3_column_int64(st_, c); break;
            case SQLITE_FLOAT: sqlite3_column_double(st_, c); break;
            case SQLITE_TEXT: sqlite3_column_text(st_, c), sqlite3_column_bytes(st_, c); break;
            case SQLITE_BLOB: sqlite3_column_blob(st_, c), sqlite3_column_bytes(st_, c); break;
            default: break;
          }
        after_name_.assign(static_cast<const char*>(sqlite3_column_blob(st_, 0)),
                           static_cast<std::size_t>(sqlite3_column_bytes(st_, 0)));
        after_row_ = std::to_string(sqlite3_column_int64(st_, 1));
        after_number_ = std::to_string(sqlite3_column_int64(st_, 2));
        if (numbers != nullptr) numbers->push_back(sqlite3_column_int(st_, 2));
      }
    }
    return rows;
  }

  static std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char b : bytes) out += {digits[b >> 4], digits[b & 15]};
    return out;
  }
  static std::string unhex(std::string_view text) {
    if (text.starts_with("\\x")) text.remove_prefix(2);
    std::string out;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
      out += static_cast<char>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16));
    return out;
  }

  bool server_;
  bool ok_ = false;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* st_ = nullptr;
  std::unique_ptr<rt::data::pg_test::RawConnection> pg_;
  std::string sql_, memo_code_, after_name_, after_row_, after_number_;
};

class OrderListBenchmark : public ListBenchmark {
protected:
  // The customers, regions and shipping methods once, the orders anew at each size.
  void seed(int size) {
    today_ = rt::today();
    size_ = size;
    // The customer of the newest order, which has open orders at any size.
    customer_ = 100000 + static_cast<std::int32_t>(spread(size - 1, 2) % static_cast<std::uint64_t>(customers_of(size)));
    if (size == list_sizes().front()) {
      for (int r = 0; r < regions; ++r)
        insert(Access::RAYON, [r] {
          RAY.CODE = region(static_cast<std::uint64_t>(r));
          RAY.NAAM = "Verkoper " + region(static_cast<std::uint64_t>(r));
        });
      for (std::uint8_t v = 1; v <= 3; ++v)
        insert(Access::VERZENDWIJZE, [v] {
          VZW.NUMMER = v;
          VZW.OMSCHRIJVING = v == 1 ? "Afhalen" : v == 2 ? "Eigen vervoer" : "Pakketdienst";
        });
    }
    empty(*Access::RELATIE);
    empty(*Access::VERKOOPORDER);
    constexpr int batch = 100000;
    const int customers = customers_of(size);
    for (int from = 0; from < customers; from += batch)
      store_rows(*Access::RELATIE, from, std::min(customers, from + batch), [](int c) { fill_customer(c); });
    for (int from = 0; from < size; from += batch)
      store_rows(*Access::VERKOOPORDER, from, std::min(size, from + batch),
                 [size, this](int i) { fill_order(i, size, today_); });
  }

  // The view the list reads: the order with its customer, region, shipping method, delivery
  // address and note.
  static void joins(rt::View& v) {
    v.join(*Access::RELATIE, REL.NummerKey, {"RELATIE"});
    v.join(*Access::RAYON, RAY.CodeKey, {"RAYON"});
    v.join(*Access::VERZENDWIJZE, VZW.NummerKey, {"VERZENDWIJZE"});
    v.join(*Access::AFLEVERADRES, AFL.RelatieKey, {"RELATIE", "AFLEVERADRES"});
    v.join(*Access::MEMOSYSTEEM, MMS.CodeKey, {rt::View::Value(std::string("VKO"))}, {"NUMMER"});
  }

  std::vector<Case> cases() const {
    const rt::DateNum today = today_;
    const int year = rt::to_ymd(today).year - 1;
    const std::int64_t from = rt::make_date(year, 1, 1), to = rt::make_date(year, 12, 31);
    using rt::Filter;
    const auto by_status = [](std::int64_t low, std::int64_t high, std::vector<Filter> more = {}) {
      return [low, high, more](rt::View& v) {
        v.order(&VKO.StatusKey);
        std::vector<Filter> all;
        if (low == high) all.push_back(Filter::where(VKO.STATUS, Op::Eq, low));
        else all = {Filter::where(VKO.STATUS, Op::Ge, low), Filter::where(VKO.STATUS, Op::Le, high)};
        all.insert(all.end(), more.begin(), more.end());
        v.filter(Filter::all(all));
      };
    };
    const Filter own = Filter::where(VKO.RAYON, Op::Eq, [] { return Filter::Value(ovlogic::own_region()); }, true);
    // A user's own orders of one status through the key the list reads them by: the status,
    // the region and the number, newest first.
    const auto own_of = [by_status](std::int64_t status, Filter own_filter) {
      return [by_status, status, own_filter](rt::View& v) {
        by_status(status, status, {own_filter})(v);
        v.order(order_sort({"STATUS", "RAYON", "-NUMMER"}));
      };
    };
    // Numbers halfway the history and halfway the open orders.
    const std::string old = std::to_string(size_ / 2), recent = std::to_string(size_ - size_ / 20);
    return {
        {.what = "Offertes", .start = "O", .raw = by_status(0, 0, {Filter::where(VKO.SLUITEN, Op::Eq, 0)})},
        {.what = "Weborders", .start = "B2B", .raw = by_status(2, 3)},
        {.what = "Orders", .start = "", .raw = by_status(4, 4), .locate = recent},
        {.what = "Orders, eigen", .start = "", .raw = own_of(4, own), .own = true},
        {.what = "Backorders", .start = "", .tab = "Backorders", .raw = by_status(5, 5)},
        {.what = "Historie", .start = "", .tab = "Historie", .raw = by_status(9, 9), .locate = old},
        {.what = "Historie, jaar", .start = "", .tab = "Historie", .check = "?LOC:FilterJaar",
         .raw = by_status(9, 9, {Filter::where(VKO.DATUM, Op::Ge, from), Filter::where(VKO.DATUM, Op::Le, to)})},
        {.what = "Historie, eigen", .start = "", .tab = "Historie", .raw = own_of(9, own), .own = true},
        {.what = "Leverdatum", .start = "", .tab = "Leverdatum",
         .raw =
             [by_status, today](rt::View& v) {
               by_status(4, 5, {Filter::where(VKO.LEVERDATUM, Op::Eq, std::int64_t{today})})(v);
               // The day's orders through the key the list reads them by (the status key's
               // order after the delivery date).
               v.order(VERKOOPORDER::definition().find_key(orders::order_list_sorts().back()));
             }},
        {.what = "Leverdatum, vorige", .start = "", .tab = "Leverdatum", .check = "?LOC:DatumVorige",
         .raw = by_status(4, 5, {Filter::where(VKO.LEVERDATUM, Op::Ge, std::int64_t{1}),
                                 Filter::where(VKO.LEVERDATUM, Op::Le, std::int64_t{today})})},
        {.what = "Klant", .start = std::to_string(customer_),
         .raw =
             [klant = customer_](rt::View& v) {
               v.order(&VKO.RelatieKey);
               v.filter(Filter::all({Filter::where(VKO.RELATIE, Op::Eq, std::int64_t{klant}),
                                     Filter::where(VKO.STATUS, Op::Lt, 9), Filter::where(VKO.SLUITEN, Op::Eq, 0)}));
             }},
        // The region's open orders in the tab's key: the filter holds the condition of the
        // partial key of the open orders (orders::region_open_orders), so the raw statement
        // reads the same rows through the same partial index as the list.
        {.what = "Rayon/verkoper", .start = "", .tab = "Rayon/verkoper",
         .raw =
             [this](rt::View& v) {
               v.order(&VKO.RayonKey);
               v.filter(Filter::all({Filter::where(VKO.RAYON, Op::Eq, region_shown_, true),
                                     Filter::where(VKO.SLUITEN, Op::Eq, 0), Filter::where(VKO.STATUS, Op::Lt, 9)}));
             }},
    };
  }

  // The numbers of the rows the list shows now.
  static std::vector<std::int32_t> numbers_shown(Screen& s) {
    std::vector<std::int32_t> out;
    const auto column = static_cast<std::size_t>(column_of(s, "Nummer"));
    for (const auto& row : s.rows("?Browse")) out.push_back(std::stoi(row[column]));
    return out;
  }

  // The view of the case's raw statement, opened: the list's view in the tab's key (or the
  // sort's), with its filter.
  void open_raw(rt::View& v, const Case& c, const HeaderSort* sort) {
    joins(v);
    c.raw(v);
    if (sort != nullptr && sort->order) sort->order(v);
    EXPECT_EQ(v.open(), rt::data::Status::Ok);
  }

  // The numbers of the view's first page: the list's first page, number for number, or the two
  // read different rows.
  static std::vector<std::int32_t> first_numbers(rt::View& v) {
    EXPECT_EQ(v.first(page_rows), rt::data::Status::Ok);
    std::vector<std::int32_t> first;
    for (int i = 0; i < v.size(); ++i) first.push_back(static_cast<const VERKOOPORDER&>(v.row(i)).NUMMER.value());
    return first;
  }

  // The numbers of the case's first `pages` pages, read raw.
  std::vector<std::int32_t> raw_numbers(const Case& c, const HeaderSort& sort, int pages) {
    rt::View v(*Access::VERKOOPORDER);
    open_raw(v, c, &sort);
    std::vector<std::int32_t> numbers;
    EXPECT_EQ(v.first(page_rows), rt::data::Status::Ok);
    for (int p = 0; p < pages && v.size() > 0; ++p) {
      for (int i = 0; i < v.size(); ++i) numbers.push_back(static_cast<const VERKOOPORDER&>(v.row(i)).NUMMER.value());
      const rt::RecordPosition last = v.position(v.size() - 1);
      EXPECT_EQ(v.after(last, page_rows), rt::data::Status::Ok);
    }
    v.close();
    return numbers;
  }

  // The list opened on the case, its tab chosen and its check box ticked, `header` clicked.
  auto open_list(const Case& c) {
    auto run = driver_->start("BrowseVerkoopOrder", [start = c.start] { BrowseVerkoopOrder(start); });
    Screen s = run.screen();
    if (c.tab != nullptr) s.choose_tab("?CurrentTab", c.tab);
    if (c.check != nullptr) s.check(c.check, true);
    return std::pair{std::move(run), s};
  }

  Times measure(const Case& c, const HeaderSort* sort, int turn) {
    const char* header = sort != nullptr ? sort->header : nullptr;
    const OneProcessor held(turn);
    Times t;
    t.open = time_opening("BrowseVerkoopOrder", [&] { return open_list(c); });
    auto [run, s] = open_list(c);
    s.resize_list("?Browse", page_rows);
    if (header != nullptr) {
      const int column = column_of(s, header);
      s.header_click("?Browse", column);
      // A column without a key that holds it keeps the tab's order: so its raw statement.
      EXPECT_EQ(s.list("?Browse").columns[static_cast<std::size_t>(column)].sort != 0, static_cast<bool>(sort->order))
          << header;
    }
    EXPECT_FALSE(s.rows("?Browse").empty()) << c.what;
    ovtest::PageTimes pages;
    ovtest::Runs list = ovtest::list_page_runs(s, run_pages, pages);
    t.pages = pages.pages;
    s.scroll("?Browse", EventKind::ScrollTop);
    const std::vector<std::int32_t> shown = numbers_shown(s);
    if (c.tab != nullptr && std::string_view(c.tab) == "Rayon/verkoper") {
      // The region the tab took from the row the list stood on: its name ends in the code.
      const std::string name = s.rows("?Browse").front()[static_cast<std::size_t>(column_of(s, "Rayon / verkoper"))];
      region_shown_ = std::string(rt::rtrim(name)).substr(std::string(rt::rtrim(name)).size() - 2);
    }
    {
      // The raw statement on this thread, its managers opened as the list opens them, its runs
      // (and the engine's) in turn with the list's.
      EXPECT_EQ(Relate::VERKOOPORDER->open(), rt::Severity::Benign);
      rt::View v(*Access::VERKOOPORDER);
      open_raw(v, c, sort);
      EXPECT_EQ(first_numbers(v), shown) << c.what << (sort != nullptr ? std::string(", sort ") + sort->header : "");
      ovtest::Runs raw = ovtest::raw_page_runs(v, page_rows, t.pages);
      std::optional<EngineThrough> engine;
      std::optional<ovtest::Runs> engine_runs;
      std::vector<ovtest::Runs*> all{&list, &raw};
      if (sort != nullptr && sort->through) {
        engine.emplace(sort->outer, sort->column, !data_server_schema_.empty(), folder_, data_server_schema_);
        // The same rows as the record layer's read, page after page.
        EXPECT_EQ(engine->first_pages(4), raw_numbers(c, *sort, 4)) << "the engine's pages, sort " << sort->header;
        engine_runs = engine->page_runs(t.pages);
        if (engine_runs) all.push_back(&*engine_runs);
      }
      ovtest::best_runs_in_turn(page_runs, all);
      t.page = list.best / t.pages;
      t.raw = raw.best / t.pages;
      if (engine_runs) t.engine = engine_runs->best / t.pages;
      v.close();
      Relate::VERKOOPORDER->close();
    }
    if (!c.locate.empty() && header == nullptr) {
      // The tab's own locator (the number, newest first): each round from another place.
      const std::string locator = "?Locator" + std::string(std::string_view(c.what) == "Orders" ? "3" : "5");
      t.locate = 1e12;
      for (int round = 0; round < 5; ++round) {
        s.type(locator, round % 2 == 0 ? "1" : "9");
        t.locate = std::min(t.locate, best_of(1, [&] { s.type(locator, c.locate); }));
      }
      const std::vector<std::int32_t> found = numbers_shown(s);
      EXPECT_TRUE(!found.empty() && found.front() <= std::stoi(c.locate) && found.front() > std::stoi(c.locate) - 100)
          << c.what << " located " << (found.empty() ? 0 : found.front());
    }
    s.close();
    run.result();
    forget_places("BrowseVerkoopOrder");
    return t;
  }

  Times best_of_measures(const Case& c, const HeaderSort* sort, int& turn) {
    return list_bench::best_of_measures(turn, [&](int t) { return measure(c, sort, t); });
  }

  void run_all(const char* store) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::vector<int> sizes = list_sizes();
    list_bench::TimesTable table(store, 30);
    int turn = 0;
    // The delivery-date tab opens on the booking date.
    GLO::BOEKINGSDATUM = rt::today();
    for (int size : sizes) {
      const auto start = ovtest::BenchClock::now();
      seed(size);
      std::printf("%s: %d orders stored in %.1f s\n", store, size, ms_since(start) / 1000);
      if (std::string(store) == "postgres") settle_data_server(true);
      const std::vector<Case> all = cases();
      double history_raw = 0;
      for (const Case& c : all) {
        GLO::ALLEENEIGENORDERSFACTUREN = c.own ? 1 : 0;
        const Times t = best_of_measures(c, nullptr, turn);
        if (std::string_view(c.what) == "Historie") history_raw = t.raw;
        table.print(size, c.what, t, t.raw);
      }
      GLO::ALLEENEIGENORDERSFACTUREN = 0;
      // Each header sort of the history against its own raw statement, the history's raw page
      // beside it; a sort through a joined table's order against the history's raw page.
      const Case& history = *std::find_if(all.begin(), all.end(), [](const Case& c) { return std::string_view(c.what) == "Historie"; });
      for (const HeaderSort& sort : header_sorts()) {
        const Times t = best_of_measures(history, &sort, turn);
        const std::string what = std::string("Historie, sort ") + sort.header;
        table.print(size, what, t, sort.through ? history_raw : t.raw);
        std::printf("%-8s %7d %-30s %s raw %6.3f (%4.2f)\n", store, size, "", sort.through ? "own" : "history",
                    sort.through ? t.raw : history_raw, t.page / std::max(sort.through ? t.raw : history_raw, 0.001));
        if (sort.through)
          std::printf("%-8s %7d %-30s engine %6.3f (%4.2f)\n", store, size, "", t.engine, t.page / std::max(t.engine, 0.001));
      }
    }
  }

  rt::DateNum today_ = 0;
  int size_ = 0;
  std::int32_t customer_ = 0;
  std::string region_shown_;
};

TEST_F(OrderListBenchmark, EmbeddedStore) { run_all("sqlite"); }

TEST_F(OrderListBenchmark, DataServer) {
  if (!use_data_server()) return;
  run_all("postgres");
}

}  // namespace
}  // namespace ovtrade::testing
