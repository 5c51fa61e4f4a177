// The stock index rebuilt from the lines, on both stores: a seeded world whose rows were spoilt
// comes out equal to the figures of the lines and a second run finds nothing; the log's rows;
// a row that cannot be written is left as it was with one message and the cross; a stopped run
// keeps no check date; a silent run shows nothing and deletes nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ovadmin/maintenance/stock_index.h"
#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovlogic/stock.h"
#include "ovlogic/tests/trade_world.h"
#include "ovlogic/windows.h"
#include "runtime/core/date.h"
#include "runtime/core/text.h"
#include "runtime/data/tests/failing_store.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/process_manager.h"
#include "tests/seed.h"

namespace ovadmin::testing {
namespace {

using ovlogic::testing::dec;
using rt::data::Status;
using rt::ui::testing::Screen;

constexpr std::int32_t open_order = 1, placed_purchase = 10;

class StockIndex : public ovlogic::testing::TradeTest {
protected:
  void SetUp() override {
    TradeTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_EQ(Access::ARTIKEL->open(), rt::Severity::Benign);
    sales_order(open_order, 4);
    purchase_order(placed_purchase, 4);
  }
  void TearDown() override {
    if (Access::ARTIKEL != nullptr && Access::ARTIKEL->opened()) Access::ARTIKEL->close();
    TradeTest::TearDown();
    // The session tests beside these find the managers the library started this thread with.
    ovbase::init_thread_managers(ovlogic::testing::program_errors());
  }

  static void article(const std::string& code, bool kept_in_stock = true) {
    ART.clear();
    ART.CODE = code;
    ART.OMSCHRIJVING = "Artikel " + code;
    ART.VOORRAAD = kept_in_stock ? 1 : 0;
    ASSERT_EQ(Access::ARTIKEL->try_insert_unchecked(), Status::Ok) << code;
  }
  // A stock mutation (moved), an open sales line or an open purchase line.
  static void line(const std::string& code, std::uint8_t warehouse, const char* quantity, char kind = 'M') {
    static int number = 0;
    REG.clear();
    REG.ARTIKEL = code;
    REG.MAGAZIJN = warehouse;
    if (kind == 'M') {
      REG.GELEVERD = dec(quantity);
      REG.MAGAZIJNDATUM = rt::make_date(2026, 3, 2);
    } else if (kind == 'V') {
      REG.VERKOOPORDER = open_order;
      REG.VERKOOPORDERREGEL = ++number;
      REG.BESTELD = dec(quantity);
      REG.GELEVERD = dec(quantity);
      REG.BACKORDER = dec("1");
    } else {
      REG.INKOOPID = placed_purchase;
      REG.INKOOPREGEL = ++number;
      REG.BESTELD = dec(quantity);
    }
    ASSERT_EQ(Access::REGEL->try_insert(), Status::Ok);
  }
  // The index row of the pair, or none.
  static std::optional<ovlogic::StockFigures> row(const std::string& code, std::uint8_t warehouse) {
    VRD.clear();
    VRD.ARTIKEL = code;
    VRD.MAGAZIJN = warehouse;
    if (Access::VOORRAAD->try_fetch(VRD.ArtikelKey) != Status::Ok) return std::nullopt;
    return ovlogic::StockFigures{VRD.AANTAL.value(), VRD.VERKOPEN.value(), VRD.INKOPEN.value(),
                                 VRD.VERKOPENBACKORDER.value()};
  }
  static void put_row(const std::string& code, std::uint8_t warehouse, const char* on_hand, const char* sold = "0") {
    VRD.clear();
    VRD.ARTIKEL = code;
    VRD.MAGAZIJN = warehouse;
    const bool there = Access::VOORRAAD->try_fetch(VRD.ArtikelKey) == Status::Ok;
    VRD.AANTAL = dec(on_hand);
    VRD.VERKOPEN = dec(sold);
    ASSERT_EQ(there ? Access::VOORRAAD->try_update() : Access::VOORRAAD->try_insert(), Status::Ok);
  }
  static void drop_row(const std::string& code, std::uint8_t warehouse) {
    VRD.clear();
    VRD.ARTIKEL = code;
    VRD.MAGAZIJN = warehouse;
    if (Access::VOORRAAD->try_fetch(VRD.ArtikelKey) == Status::Ok) {
      ASSERT_EQ(Access::VOORRAAD->try_delete_record(), Status::Ok);
    }
  }
  static std::vector<std::string> rows_without_warehouse_or_article() {
    std::vector<std::string> out;
    Access::VOORRAAD->set();
    while (Access::VOORRAAD->try_next() == Status::Ok)
      if (VRD.MAGAZIJN.value() == 0 || VRD.ARTIKEL.str().find_first_not_of(' ') == std::string::npos)
        out.push_back(std::string(rt::rtrim(VRD.ARTIKEL.str())) + "@" + std::to_string(VRD.MAGAZIJN.value()));
    return out;
  }

  // What a run through its window showed: the messages ("title: text"), the log rows it kept
  // for review, and whether the window was stopped by "Annuleren" before its first row.
  struct Shown {
    std::vector<std::string> told;
    std::vector<std::string> pictures;  // of each message told, empty for the standard icon
    std::vector<std::vector<std::string>> log;
    rt::ui::Response response = rt::ui::Response::None;
  };
  Shown run_window(std::string article, std::uint8_t warehouse, std::uint8_t silent, bool cancel = false) {
    rt::ui::testing::Driver driver;
    auto r = driver.start("ProcessVoorraadIndexeren", [article, warehouse, silent] {
      ovbase::init_thread_managers(ovlogic::testing::program_errors());
      ovlogic::set_request(rt::ui::Request::None);
      ProcessVoorraadIndexeren(article, warehouse, silent);
      const rt::ui::Response answer = ovlogic::last_response();
      ovbase::kill_thread_managers();
      return answer;
    });
    Shown out;
    for (int waited = 0; !r.ended() && waited < 3000; ++waited) {
      std::optional<Screen> shown;
      try {
        shown.emplace(r.screen());
      } catch (const rt::ui::testing::DriverError&) {
        if (r.ended()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      Screen& s = *shown;
      if (s.kind() == rt::ui::WindowKind::Message) {
        out.told.push_back(s.message().title + ": " + s.message().text);
        out.pictures.push_back(s.message().picture);
        s.answer(rt::MessageAnswer::Ok);
        continue;
      }
      if (s.open() && s.caption() == "Voorraad indexeren") {
        if (cancel) {
          s.press(rt::ui::progress_cancel_name);
          cancel = false;
          continue;
        }
        if (!s.hidden("?OK")) {
          EXPECT_TRUE(s.hidden(rt::ui::progress_cancel_name));
          EXPECT_EQ(s.text(rt::ui::progress_percent_name), "Voltooid");
          out.log = s.rows("?LogQueue");
          s.press("?OK");
          continue;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    out.response = r.result();
    return out;
  }
};

// Articles with lines in both warehouses, open sales and purchase lines, the index brought up to
// date and then spoilt at random: rows gone, figures changed, rows of warehouse 0 and without
// an article added.
TEST_P(StockIndex, ASpoiltIndexComesOutAsTheLinesSayAndASecondRunFindsNothing) {
  if (IsSkipped()) return;
  std::mt19937 random(ovtest::test_seed(9711));
  const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::vector<std::string> codes;
  for (int i = 0; i < 40; ++i) {
    // Codes of either case, so the walks' order is the key's and not the bytes'.
    std::string code = (i % 3 == 0 ? "art" : "ART") + std::to_string(100 + i * 7 % 40);
    article(code, i % 9 != 4);
    codes.push_back(code);
    for (int n = pick(4); n > 0; --n)
      line(code, static_cast<std::uint8_t>(1 + pick(2)), std::to_string(pick(30) - 8).c_str());
    if (pick(3) == 0) line(code, 1, std::to_string(1 + pick(5)).c_str(), 'V');
    if (pick(3) == 0) line(code, static_cast<std::uint8_t>(1 + pick(2)), std::to_string(1 + pick(9)).c_str(), 'I');
  }
  for (const std::string& code : codes)
    for (const std::uint8_t w : {1, 2}) (void)Ovlogic::GETVOORRAADNEW(w, code, 0, 0, 1);
  std::set<std::string> spoilt;
  for (const std::string& code : codes) {
    switch (pick(5)) {
      case 0:
        if (row(code, 1)) drop_row(code, 1);
        break;
      case 1: put_row(code, 1, "999"); break;
      case 2: put_row(code, 1, "0", "-3"); break;
      default: continue;
    }
    spoilt.insert(code);
  }
  put_row(codes[0], 2, "77");  // another warehouse's row, which a run for warehouse 1 leaves
  put_row(codes[1], 0, "5");
  put_row("", 1, "6");
  ASSERT_FALSE(spoilt.empty());

  const Shown first = run_window("", 1, 0);
  EXPECT_EQ(first.response, rt::ui::Response::Completed);
  std::set<std::string> logged;
  for (const auto& r : first.log) logged.insert(std::string(rt::rtrim(r.front())));
  // Only the stock-keeping articles are looked at; the others' spoilt rows stay.
  std::set<std::string> spoilt_in_stock;
  for (std::size_t i = 0; i < codes.size(); ++i)
    if (i % 9 != 4 && spoilt.contains(codes[i])) spoilt_in_stock.insert(codes[i]);
  EXPECT_EQ(logged, spoilt_in_stock);
  const std::string counts = std::to_string(spoilt_in_stock.size());
  EXPECT_EQ(first.told, (std::vector<std::string>{"Gereed: Het indexeren is voltooid.|Aantal gevonden afwijkingen: " +
                                                  counts + "|Aantal uitgevoerde correcties: " + counts}));
  EXPECT_EQ(first.pictures, std::vector<std::string>{"~Icons\\tick.ico"}) << "every difference corrected";
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if (i % 9 == 4) continue;
    SCOPED_TRACE(codes[i]);
    const std::optional<ovlogic::StockFigures> stored = row(codes[i], 1);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(ovlogic::testing::figures_text(*stored),
              ovlogic::testing::figures_text(Ovlogic::GETVOORRAADNEW(1, codes[i], 0, 0)));
  }
  EXPECT_EQ(ovlogic::testing::figures_text(*row(codes[0], 2)), "77.00/0.00/0.00/0.00");
  EXPECT_EQ(rows_without_warehouse_or_article(), std::vector<std::string>{});
  EXPECT_EQ(ovlogic::index_checked_on(1), rt::today());

  const StockIndexOutcome second = rebuild_stock_index("", 1);
  EXPECT_TRUE(second.completed);
  EXPECT_EQ(second.differences, 0);
  EXPECT_TRUE(second.log.empty());
}

// What a row missing, one that differs and one that matches log, whatever the capitals the
// article is asked in.
TEST_P(StockIndex, TheLogShowsTheStoredAndComputedFiguresOfEachDifference) {
  if (IsSkipped()) return;
  article("BOUT");
  line("BOUT", 1, "12.5");
  line("BOUT", 1, "3", 'V');
  article("MOER");
  line("MOER", 1, "4");
  line("MOER", 1, "2", 'I');
  article("RING");
  line("RING", 1, "7");
  put_row("BOUT", 1, "10", "3");
  (void)Ovlogic::GETVOORRAADNEW(1, "RING", 0, 0, 1);
  const struct {
    const char* asked;
    std::vector<std::string> log;  // the row's cells, or none
  } cases[] = {
      {"bout", {"BOUT", "10", "12,5", "3", "3", "", "1", "", "", "Verschil"}},
      {"MOER", {"MOER", "", "4", "", "", "", "", "", "2", "Nieuw"}},
      {"Ring", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    const StockIndexOutcome out = rebuild_stock_index(c.asked, 1);
    EXPECT_TRUE(out.completed);
    if (c.log.empty()) {
      EXPECT_TRUE(out.log.empty());
      continue;
    }
    ASSERT_EQ(out.log.size(), 1u);
    const StockIndexLogRow& r = out.log.front();
    EXPECT_EQ((std::vector<std::string>{r.article, r.on_hand_before, r.on_hand_after, r.sold_before, r.sold_after,
                                        r.back_orders_before, r.back_orders_after, r.on_order_before, r.on_order_after,
                                        r.remark}),
              c.log);
    EXPECT_EQ(out.differences, 1);
    EXPECT_EQ(out.corrections, 1);
  }
}

// Each write of a run in turn fails: that row stays as it was, the run goes on with the others,
// one message names the article, and the closing message counts one correction less.
TEST_P(StockIndex, ARowThatCannotBeWrittenStaysAsItWasWithOneMessage) {
  if (IsSkipped()) return;
  const std::vector<std::string> codes{"BOUT", "MOER", "RING"};
  for (const std::string& code : codes) {
    article(code);
    line(code, 1, "5");
  }
  const auto spoil = [&] {
    put_row("BOUT", 1, "1");
    drop_row("MOER", 1);
    put_row("RING", 1, "9");
  };
  for (const std::string& code : codes) (void)Ovlogic::GETVOORRAADNEW(1, code, 0, 0, 1);
  const std::vector<std::string> before{"1.00/0.00/0.00/0.00", "(geen)", "9.00/0.00/0.00/0.00"};
  const auto stored = [&] {
    std::vector<std::string> out;
    for (const std::string& code : codes) {
      const auto r = row(code, 1);
      out.push_back(r ? ovlogic::testing::figures_text(*r) : "(geen)");
    }
    return out;
  };
  const std::vector<rt::FileManager*> held{Access::REGEL,    Access::VERKOOPORDER, Access::INKOOPORDER, Access::REPARATIE,
                                          Access::VOORRAAD, Access::VOORRAADSUB,  Access::ARTIKEL};
  // The silent run's writes, each failed in turn until one goes past them all.
  std::set<std::string> failed_once;
  for (int at = 1;; ++at) {
    SCOPED_TRACE(at);
    ASSERT_LT(at, 10);
    spoil();
    ASSERT_EQ(stored(), before);
    auto failing = std::make_shared<rt::data::testing::FailingStore>(store_);
    use_store(failing, held);
    failing->fail_at(at);
    const Shown shown = run_window("", 1, 1);
    use_store(store_, held);
    std::vector<std::string> want(3, "5.00/0.00/0.00/0.00");
    if (!failing->failed()) {
      EXPECT_EQ(shown.told, std::vector<std::string>{});
      EXPECT_EQ(stored(), want);
      break;
    }
    ASSERT_EQ(shown.told.size(), 1u);
    std::size_t failed = codes.size();
    for (std::size_t i = 0; i < codes.size(); ++i)
      if (shown.told[0] == "Fout: De index voor artikel " + codes[i] + " kon niet worden bijgewerkt.") failed = i;
    if (failed == codes.size()) {
      // The check date's write, after every row.
      EXPECT_EQ(stored(), want);
      continue;
    }
    failed_once.insert(codes[failed]);
    want[failed] = before[failed];
    EXPECT_EQ(stored(), want);
  }
  EXPECT_EQ(failed_once, std::set<std::string>(codes.begin(), codes.end()));
  // Not silent, the count tells it too: three differences, two corrections, and the cross.
  spoil();
  auto failing = std::make_shared<rt::data::testing::FailingStore>(store_);
  use_store(failing, held);
  failing->fail_at(2);
  const Shown shown = run_window("", 1, 0);
  use_store(store_, held);
  EXPECT_EQ(shown.log.size(), 3u);
  ASSERT_EQ(shown.told.size(), 2u);
  EXPECT_EQ(shown.told[0].rfind("Fout: De index voor artikel ", 0), 0u) << shown.told[0];
  EXPECT_EQ(shown.told[1], "Gereed: Het indexeren is voltooid.|Aantal gevonden afwijkingen: 3|Aantal uitgevoerde correcties: 2");
  EXPECT_EQ(shown.pictures[1], "~Icons\\cross.ico");

  // On a data server the corrections go together in one transaction: a write of it that fails
  // undoes them all, and each is written again on its own, so that one failure leaves every row
  // right and nothing to tell.
  if (!GetParam()) return;
  for (int at = 1; at <= 4; ++at) {
    SCOPED_TRACE("together, write " + std::to_string(at));
    spoil();
    auto together = std::make_shared<rt::data::testing::FailingStore>(store_);
    together->answer_over_network(true);
    use_store(together, held);
    together->fail_at(at);
    const Shown silent = run_window("", 1, 1);
    use_store(store_, held);
    EXPECT_TRUE(together->failed());
    EXPECT_EQ(silent.told, std::vector<std::string>{});
    EXPECT_EQ(stored(), std::vector<std::string>(3, "5.00/0.00/0.00/0.00"));
  }
}

// Stopped before its first article, a run keeps no check date and shows no closing message; a
// silent run shows neither log nor message and deletes nothing, but keeps the date.
TEST_P(StockIndex, AStoppedRunKeepsNoCheckDateAndASilentOneShowsNothing) {
  if (IsSkipped()) return;
  article("BOUT");
  line("BOUT", 1, "5");
  put_row("BOUT", 0, "5");
  const Shown stopped = run_window("", 1, 0, true);
  EXPECT_EQ(stopped.response, rt::ui::Response::Cancelled);
  EXPECT_EQ(stopped.told, std::vector<std::string>{});
  EXPECT_EQ(ovlogic::index_checked_on(1), 0);
  EXPECT_FALSE(row("BOUT", 1).has_value());
  // The clean-up runs after a stop as well.
  EXPECT_EQ(rows_without_warehouse_or_article(), std::vector<std::string>{});
  put_row("BOUT", 0, "5");

  const Shown silent = run_window("", 1, 1);
  EXPECT_EQ(silent.response, rt::ui::Response::Completed);
  EXPECT_EQ(silent.told, std::vector<std::string>{});
  EXPECT_TRUE(silent.log.empty());
  EXPECT_EQ(ovlogic::testing::figures_text(*row("BOUT", 1)), "5.00/0.00/0.00/0.00");
  EXPECT_EQ(rows_without_warehouse_or_article(), std::vector<std::string>{"BOUT@0"});
  EXPECT_EQ(ovlogic::index_checked_on(1), rt::today());
}

INSTANTIATE_TEST_SUITE_P(Drivers, StockIndex, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Postgres" : "Sqlite"; });

}  // namespace
}  // namespace ovadmin::testing
