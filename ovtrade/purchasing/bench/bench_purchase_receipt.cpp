// What a goods receipt costs: an order of 999 lines on 1,000 stock articles (a third bought per
// box of 12, half received in part so that a backorder of ~500 lines follows, the mixed price
// on, the journal at receipt) among other purchase lines in the store, booked as the receipt
// window books it, three such orders in turn. It prints the best receipt's time (and the three)
// and its ratio to the best of the same lines written by hand in one transaction (the lines'
// booking and the header only: no prices, index, journal or backorder). Aim: the receipt of
// 999 lines under 0.25 s. Run by hand on a quiet machine:
//
//   cmake -S . -B build -DOVRIM_BENCHMARKS=ON && cmake --build build --target bench_purchase_receipt
//   build/ovtrade/bench_purchase_receipt
//   source tools/pg.sh && pg_start && build/ovtrade/bench_purchase_receipt   # also PostgreSQL
//
// OVRIM_BENCH_LINES sets the lines already in the store (5,000,000 as the aim asks; 200,000 by
// default); OVRIM_BENCH_SMALL runs 50 receipt lines among 2,000, as CI does.

#include <chrono>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <sqlite3.h>

#include "ovbase/dictionary/purchase_tables.h"
#include "ovlogic/settings.h"
#include "ovlogic/stock.h"
#include "ovtrade/orders/tests/processing_world.h"
#include "ovtrade/purchasing/purchase_order.h"
#include "ovtrade/purchasing/receipt.h"
#include "runtime/data/transaction.h"
#include "tests/bench_size.h"
#include "tests/pg_test_server.h"

namespace ovtrade::purchasing::testing {
namespace {

using Clock = std::chrono::steady_clock;
using orders::testing::memo_journal;
using ovlogic::testing::supplier;
using rt::Decimal;
using rt::data::Status;

double ms_since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

constexpr int articles = 1000;  // of each run's order
constexpr int runs = 3;

std::string code(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "INK%04d", i);
  return text;
}

int lines_in_store() {
  const char* text = std::getenv("OVRIM_BENCH_LINES");
  const int n = text != nullptr ? std::atoi(text) : 0;
  return n > 0 ? n : ovtest::bench_size(200000, 2000);
}

// Checkpoints the log of every file of the embedded store in `folder` (an administration's in
// a folder of its own) and starts it again, as the store's last connection does as it closes.
void checkpoint_logs(const std::filesystem::path& folder) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().string();
    if (!name.ends_with("-wal")) continue;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(name.substr(0, name.size() - 4).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
      sqlite3_busy_timeout(db, 10000);
      // The log is found with the file's first read.
      EXPECT_EQ(sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr), SQLITE_OK) << name;
      int rc = SQLITE_BUSY;
      // The driver's own checkpoint of the log, under way in its thread, is waited for.
      for (int tries = 0; tries < 600 && rc == SQLITE_BUSY; ++tries) {
        if (tries > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
      }
      EXPECT_EQ(rc, SQLITE_OK) << name;
    }
    sqlite3_close(db);
  }
}

class ReceiptBenchmark : public orders::testing::Processing {
protected:
  void SetUp() override {
    Processing::SetUp();
    if (IsSkipped()) return;
    for (rt::FileManager* file : {Access::RELATIE, Access::ARTIKEL, Access::PRIJSINKOOP, Access::VALUTA,
                                  Access::ARTIKELMUTATIEMAGAZIJNPRIJS, Access::TEONTVANGENFACTUREN, Access::MEMOSYSTEEM,
                                  Access::GROEP, Access::SCHEMA, Access::DAGBOEK})
      ASSERT_EQ(file->open(), rt::Severity::Benign) << file->label();
    GLO::ADMINVALUTA = "EUR";
    SCH.clear();
    SCH.NUMMER = 1600;
    SCH.NAAM = "Te ontvangen facturen";
    seed(*Access::SCHEMA);
    Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "RekeningPrijsverschillen", std::to_string(orders::testing::closing_account));
  }

  // Order `id` with `lines` lines on `of` articles from `first` on, the first line on the one
  // after `shift`, written past the rules in one transaction; not measured.
  static void seed_order(std::int32_t id, int lines, bool received, int first, int of, int shift = 0) {
    rt::Transaction t({Access::INKOOPORDER, Access::REGEL}, std::chrono::seconds(600));
    rt::data::RowId row = 0;
    IKO.clear();
    IKO.ID = id;
    IKO.NUMMER = id;
    IKO.RELATIE = supplier;
    IKO.VALUTA = "EUR";
    IKO.STATUS = received ? status_to_receive : status_processed;
    ASSERT_EQ(Access::INKOOPORDER->table_store()->insert(IKO, row), Status::Ok);
    for (int l = 1; l <= lines; ++l) {
      REG.clear();
      REG.INKOOPID = id;
      REG.INKOOPREGEL = Decimal(l);
      REG.ARTIKEL = code(first + (shift + l) % of);
      REG.MAGAZIJN = 1;
      REG.BESTELD = Decimal(10);
      REG.GELEVERD = Decimal(received && l % 2 == 0 ? 4 : 10);
      REG.BACKORDER = Decimal(received && l % 2 == 0 ? 6 : 0);
      REG.PRIJS = Decimal(7);
      REG.EENHEIDPRIJS = Decimal(1);
      REG.BEDRAG = Decimal(70);
      if (!received) REG.MAGAZIJNDATUM = rt::make_date(2026, 1, 5);
      ASSERT_EQ(Access::REGEL->table_store()->insert(REG, row), Status::Ok);
    }
    ASSERT_EQ(t.commit(), Status::Ok);
  }
};

TEST_P(ReceiptBenchmark, AReceiptOf999Lines) {
  if (IsSkipped()) return;
  const char* store = GetParam() ? "postgres" : "sqlite";
  const bool small = ovtest::bench_size(0, 1) == 1;
  const int lines = small ? 50 : 999;
  for (int a = 0; a < runs * articles; ++a) {
    article(code(a).c_str(), true, "5", 0);
    if (a % 3 == 0) {
      PRI.clear();
      PRI.RELATIE = supplier;
      PRI.VALUTA = "EUR";
      PRI.ARTIKEL = code(a);
      PRI.STAFFELS = "G";
      PRI.BESTELVERHOUDING = 12;
      seed(*Access::PRIJSINKOOP);
    }
  }
  // The lines already in the store: processed orders of 999 lines each, each order going on
  // where the one before left off, so that every article has its share of the history.
  const int stored = lines_in_store();
  for (int done = 0, id = 1000; done < stored; done += 999, ++id)
    seed_order(id, std::min(999, stored - done), false, 0, runs * articles, done);
  for (int a = 0; a < runs * articles; ++a) ASSERT_TRUE(ovlogic::refresh_stock_row(code(a), 1));
  // Three orders to receive and three to book by hand: each figure is the best of three, as the
  // list benchmarks take the best of their runs (the first pays for statements prepared). Each
  // run's two orders have articles of their own, so that every receipt finds the same store:
  // the claims at its end read the open lines of its articles, which on articles shared by all
  // six orders were the other orders still open (some 5,500 lines for the first receipt, 2,500
  // for the third).
  for (int run = 0; run < runs; ++run)
    for (const std::int32_t id : {2 * run + 1, 2 * run + 2}) seed_order(id, lines, true, run * articles, articles);
  // A store in use has been vacuumed and analysed by the data server's autovacuum after a load.
  // Without the statistics the server takes the lines for a few and plans the claims' read of
  // the open lines with a pass over every order header for each line found, or not, as its
  // autovacuum happens to come round during the load; without the vacuum the receipt's first
  // reads of the loaded rows set their hint bits, writing pages that a store in use has settled.
  if (GetParam()) {
    rt::data::pg_test::RawConnection raw;
    ASSERT_TRUE(raw.ok());
    raw.text("VACUUM (ANALYZE)");
  } else {
    // A session finds the embedded store's log checkpointed: the last connection of the session
    // before it checkpointed it as it closed. The load's log, thousands of pages, would
    // otherwise be copied by the first commit past the driver's inline threshold, the first
    // receipt's, with two waits for the disk (about 0.1 s of it).
    checkpoint_logs(folder_ / "data");
  }

  rt::data::Connection* connection = Access::REGEL->connection();
  double receipt_ms = 1e12, hand_ms = 1e12;
  std::uint64_t receipt_trips = 0;
  std::string each;
  for (int run = 0; run < runs; ++run) {
    IKO.clear();
    IKO.ID = 2 * run + 1;
    ASSERT_EQ(Access::INKOOPORDER->try_fetch(IKO.IDkey), Status::Ok);
    const std::uint64_t trips = connection != nullptr ? connection->round_trips() : 0;
    const Clock::time_point start = Clock::now();
    const ReceiptOutcome out = book_receipt({.date = rt::make_date(2026, 3, 10), .moment = 'M', .to_receive_account = 1600,
                                             .journal = memo_journal, .description = "Ontvangst", .mix = true});
    const double ms = ms_since(start);
    ASSERT_TRUE(out.written) << out.error;
    if (ms < receipt_ms) receipt_trips = connection != nullptr ? connection->round_trips() - trips : 0;
    receipt_ms = std::min(receipt_ms, ms);
    each += (run ? ", " : "") + std::to_string(static_cast<int>(ms + 0.5));

    // By hand: the next order's lines booked and its header closed, in one transaction.
    const std::int32_t id = 2 * run + 2;
    const Clock::time_point hand = Clock::now();
    {
      rt::Transaction t({Access::INKOOPORDER, Access::REGEL}, std::chrono::seconds(60));
      REG.clear();
      REG.INKOOPID = id;
      Access::REGEL->set_from(REG.InkoopKey);
      while (Access::REGEL->try_next() == Status::Ok && REG.INKOOPID.value() == id) {
        REG.MAGAZIJNDATUM = rt::make_date(2026, 3, 10);
        ASSERT_EQ(Access::REGEL->table_store()->update(Access::REGEL->position().row, REG, nullptr), Status::Ok);
      }
      IKO.clear();
      IKO.ID = id;
      ASSERT_EQ(Access::INKOOPORDER->try_fetch(IKO.IDkey), Status::Ok);
      IKO.STATUS = status_processed;
      ASSERT_EQ(Access::INKOOPORDER->table_store()->update(Access::INKOOPORDER->position().row, IKO, nullptr), Status::Ok);
      ASSERT_EQ(t.commit(), Status::Ok);
    }
    hand_ms = std::min(hand_ms, ms_since(hand));
  }
  std::printf("%s: a receipt of %d lines among %d in %.0f ms (aim 250 ms at 999; the three: %s ms), %llu round trips\n",
              store, lines, stored, receipt_ms, each.c_str(), static_cast<unsigned long long>(receipt_trips));
  std::printf("%s: the lines and header by hand in %.0f ms: ratio %.1f\n", store, hand_ms, receipt_ms / hand_ms);
}

INSTANTIATE_TEST_SUITE_P(Drivers, ReceiptBenchmark, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovtrade::purchasing::testing
