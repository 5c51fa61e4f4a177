// The allocation of a warehouse's stock to back-order lines, on both stores: which lines reach
// the work table, whole lines allocated in each priority with ties by order and line, customers
// with a delivery stop left out on request, the work table gone with its run, and a failed
// write leaving the table as it was; through the headless driver the list of the result with its
// ticks and crosses, and the report read back from its PDF.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovlogic/settings.h"
#include "ovtrade/orders/tests/processing_world.h"
#include "ovcodes/tests/report_support.h"
#include "ovlogic/windows.h"
#include "ovtrade/stock/allocation.h"
#include "ovtrade/stock/allocation_windows.h"
#include "runtime/core/default_ini.h"
#include "runtime/office/desktop_open.h"
#include "runtime/data/stores.h"
#include "runtime/data/tests/failing_store.h"
#include "runtime/ui/driver.h"

namespace ovtrade::stock::testing {
namespace {

using orders::testing::bolts;
using orders::testing::day;
using orders::testing::drill;
using ovlogic::testing::customer;
using ovlogic::testing::dec;
using rt::ui::testing::Screen;

// Two relations beside the world's own customer: SetUp gives the first a delivery stop and names
// the second as the one-time debtor.
constexpr std::int32_t stopped = 101, passer_by = 102;

// One sales order with its lines, as back_order() seeds it. The tests fill it by position, so the
// order of the fields matters.
struct BackOrder {
  std::int32_t number;
  std::uint8_t status;
  std::int32_t relation;
  // 0 is an order without a delivery date.
  rt::DateNum due;
  // Quantities are text, turned into decimals when seeded. A slip other than 0 puts the line on a
  // packing slip.
  struct Line {
    const char* article;
    const char* back_order;
    std::uint8_t warehouse = 1;
    std::int32_t slip = 0;
  };
  std::vector<Line> lines;
  // The number of a delivery address of the same relation, 0 for none.
  std::int32_t address = 0;
};

// The world every test starts from: nine orders, of which only the first three have lines that
// count for warehouse 1.
class Allocation : public orders::testing::Processing {
protected:
  void SetUp() override {
    Processing::SetUp();
    if (IsSkipped()) return;
    if (copied()) return;
    for (const auto& [number, name, stop] :
         {std::tuple{stopped, "Geblokkeerd", 1}, std::tuple{passer_by, "Passant", 0}}) {
      REL.clear();
      REL.NUMMER = number;
      REL.NAAM = name;
      REL.LEVERINGSSTOP = stop;
      seed(*Access::RELATIE);
    }
    // The setting holds the relation number as text. Without it relation 102 would be an ordinary
    // customer.
    Ovlogic::PUTBASISVAR(1, "Eenmaligedebiteur", std::to_string(passer_by));
    // Orders 1 to 3 together ask for 15 bolts and 3 drills. Both articles fall short, so the
    // priority decides who gets them.
    stock(bolts, "10");
    stock(drill, "2");
    // Those that count: oldest first 1, 2, 3; by delivery date 2 (none), 3, 1.
    back_order({1, 5, customer, day(2026, 5, 1), {{bolts, "6"}, {drill, "2"}}});
    // A due date of 0, which the delivery date priority puts before every real date.
    back_order({2, 4, customer, 0, {{bolts, "6"}}});
    back_order({3, 5, stopped, day(2026, 4, 1), {{bolts, "3"}, {drill, "1"}}});
    // Those that never reach the work table.
    back_order({4, 9, customer, 0, {{bolts, "1"}}});                // processed
    back_order({5, 0, customer, 0, {{bolts, "1"}}});                // a quote
    back_order({6, 5, customer, 0, {{bolts, "1", 2}}});             // another warehouse
    back_order({7, 5, customer, 0, {{bolts, "1", 1, 600}}});        // on a packing slip
    back_order({8, 5, customer, 0, {{bolts, "0"}}});                // nothing back-ordered
    // The one-time debtor's order, in a warehouse of its own.
    AFL.clear();
    // Relation and number together must match order 9 below, which points to address 1.
    AFL.RELATIE = passer_by;
    AFL.NUMMER = 1;
    AFL.NAAM = "Bakkerij Jansen";
    seed(*Access::AFLEVERADRES);
    // Warehouse 5 keeps this line out of the results for warehouse 1. Its number is also the
    // highest in the world, which the test of a stopped search expects as its end.
    back_order({9, 5, passer_by, 0, {{bolts, "1", 5}}, 1});
  }

  void TearDown() override {
    // The list test takes this right away, and the global would carry that into the next test.
    GLO::USERBEVOEGDHEID[251] = 0;
    Processing::TearDown();
  }

  // Seeds the order first and then its lines, numbered from 1 in the order given.
  static void back_order(const BackOrder& o) {
    VKO.clear();
    VKO.NUMMER = o.number;
    VKO.RELATIE = o.relation;
    VKO.STATUS = o.status;
    // Each number is a day later than the one before: order 1 is dated 11 January 2026 and order 3
    // 13 January, so a higher number is a newer order.
    VKO.DATUM = day(2026, 1, 10) + o.number;
    VKO.LEVERDATUM = o.due;
    VKO.AFLEVERADRES = o.address;
    VKO.VALUTA = "EUR";
    seed(*Access::VERKOOPORDER);
    int number = 0;
    for (const BackOrder::Line& l : o.lines) {
      REG.clear();
      REG.VERKOOPORDER = o.number;
      REG.VERKOOPORDERREGEL = ++number;
      REG.ARTIKEL = l.article;
      REG.MAGAZIJN = l.warehouse;
      // Ordered and back-ordered are equal, as if nothing of the line has been delivered yet.
      REG.BESTELD = dec(l.back_order);
      REG.BACKORDER = dec(l.back_order);
      REG.VERKOOPPAKBON = l.slip;
      seed(*Access::REGEL);
    }
  }

  // The work table's rows in their order: "order article quantity free tag".
  static std::vector<std::string> rows(const std::string& name) {
    std::vector<std::string> out;
    ovlogic::OpenItemsFile file(name);
    EXPECT_TRUE(file.each([&](const OPENPOSTEN& o) {
      // "1 BOUT 6 10 1" is order 1 asking for 6 bolts with 10 free before it, allocated. A line
      // that gets nothing ends in "0 0". Normalizing drops trailing zeros, so 6.00 and 6 compare
      // alike on both stores.
      out.push_back(std::to_string(o.STUKNUMMER.value()) + " " + rt::rtrimmed(o.ARTIKEL) + " " +
                    o.DEBET.value().normalized().to_string() + " " + o.CREDIT.value().normalized().to_string() + " " +
                    std::to_string(o.TAG.value()));
    }));
    return out;
  }

  // The list of a run in warehouse 1, as the options window opens it on its thread.
  static auto browse(rt::ui::testing::Driver& driver, const std::string& work_file, const char* priority) {
    // The work table's name is passed in by value and set inside the new thread, where the list
    // looks for it.
    return driver.start("BrowseToewijzenVoorraad", [work_file, priority] {
      ovbase::init_thread_managers(ovlogic::testing::program_errors());
      BST::OPENPOSTEN = work_file;
      ovlogic::set_request(rt::ui::Request::None);
      BrowseToewijzenVoorraad(1, priority);
      const rt::ui::Response answer = ovlogic::last_response();
      ovbase::kill_thread_managers();
      return answer;
    });
  }

  // Asks the server's connection for the table itself, so it also works after the AllocationFile
  // has gone.
  static bool exists(const std::string& name) {
    const auto server = rt::data::store(rt::Storage::Server);
    return server->connection().exists(OPENPOSTEN::definition(), name);
  }
};

TEST_P(Allocation, WholeLinesInTheOrderOfEachPriority) {
  // Newest first, order 3 takes 3 of 10 bolts and leaves 7, order 2 takes 6 and leaves 1, and
  // order 1 gets none. Its 2 drills fail as well, since order 3 left only 1. By delivery date
  // without the stopped customer, order 2 leaves 4 bolts, too few for order 1, while its 2 drills
  // are still there. A line is never allocated in part.
  const struct {
    char priority;
    bool leave_out_stopped;
    std::vector<std::string> want;
  } cases[] = {
      // Ten bolts: 6 of order 1 fit, 6 of order 2 no longer, 3 of order 3 still do.
      {oldest_first, false, {"1 BOUT 6 10 1", "1 BOOR 2 2 1", "2 BOUT 6 0 0", "3 BOUT 3 4 1", "3 BOOR 1 0 0"}},
      // The newest order first; within it the lines in their order.
      {newest_first, false, {"3 BOUT 3 10 1", "3 BOOR 1 2 1", "2 BOUT 6 7 1", "1 BOUT 6 0 0", "1 BOOR 2 0 0"}},
      // An order without a delivery date comes first.
      {by_delivery_date, false, {"2 BOUT 6 10 1", "3 BOUT 3 4 1", "3 BOOR 1 2 1", "1 BOUT 6 0 0", "1 BOOR 2 0 0"}},
      // The customer with a delivery stop left out.
      {oldest_first, true, {"1 BOUT 6 10 1", "1 BOOR 2 2 1", "2 BOUT 6 0 0"}},
      {by_delivery_date, true, {"2 BOUT 6 10 1", "1 BOUT 6 0 0", "1 BOOR 2 2 1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(priority_text(c.priority) + (c.leave_out_stopped ? " zonder leveringsstop" : ""));
    std::string name;
    {
      // The block ends the life of this object, and with it the work table. The name is copied out
      // first because the check after the block still needs it.
      const AllocationFile file;
      ASSERT_TRUE(file.usable());
      name = file.name();
      const ovlogic::Outcome<std::size_t> found = search_back_orders(name, {.warehouse = 1, .leave_out_stopped = c.leave_out_stopped});
      ASSERT_TRUE(found) << found.message;
      // The search reports how many rows it wrote, including those that will get no stock.
      EXPECT_EQ(*found, c.want.size());
      const ovlogic::Outcome<std::size_t> allocated = allocate_stock(name, 1, c.priority);
      ASSERT_TRUE(allocated) << allocated.message;
      EXPECT_EQ(rows(name), c.want);
      // Shows that the table is there during the run; otherwise the check after the block would
      // prove nothing.
      ASSERT_TRUE(exists(name));
    }
    EXPECT_FALSE(exists(name)) << "the work table goes with its run";
  }
}

TEST_P(Allocation, TheOneTimeDebtorsLinesAreNamedByTheirDeliveryAddress) {
  const AllocationFile file;
  // Warehouse 5 holds only order 9's line, so exactly one name comes back: the relation's, with
  // that of the delivery address in brackets.
  const ovlogic::Outcome<std::size_t> found = search_back_orders(file.name(), {.warehouse = 5});
  ASSERT_TRUE(found) << found.message;
  std::vector<std::string> names;
  ovlogic::OpenItemsFile work(file.name());
  EXPECT_TRUE(work.each([&](const OPENPOSTEN& o) { names.push_back(rt::rtrimmed(o.NAAM)); }));
  EXPECT_EQ(names, std::vector<std::string>{"Passant (Bakkerij Jansen)"});
}

TEST_P(Allocation, AStoppedStepKeepsWhatItReachedAndTheNextGoesOnFromThere) {
  const AllocationFile file;
  // The search stops at the first line of order 2: order 1's lines are in the table.
  const ovlogic::Outcome<std::size_t> found = search_back_orders(
      file.name(), {.warehouse = 1, .progress = [](std::int64_t order, std::int64_t last) {
                      EXPECT_EQ(last, 9) << "the highest order number";
                      return order < 2;
                    }});
  // Stopping through the progress callback is not a failure. The 2 found are order 1's bolts and
  // drills.
  ASSERT_TRUE(found) << found.message;
  EXPECT_EQ(*found, 2U);
  // The allocation stops after its first line: the other keeps no mark.
  int asked = 0;
  // The callback answers true at its first call and false at its second. The drills therefore stay
  // at "0 0", although 2 are in stock and order 1 asks for just 2.
  const ovlogic::Outcome<std::size_t> allocated =
      allocate_stock(file.name(), 1, oldest_first, [&](std::int64_t, std::int64_t total) {
        EXPECT_EQ(total, 2);
        return asked++ == 0;
      });
  ASSERT_TRUE(allocated) << allocated.message;
  EXPECT_EQ(rows(file.name()), (std::vector<std::string>{"1 BOUT 6 10 1", "1 BOOR 2 0 0"}));
}

TEST_P(Allocation, StockThatIsMissingOrShortAllocatesNothing) {
  // No index row and a negative stock both count as nothing free. A demand equal to the stock
  // still fits, and one that is 0.01 over it takes nothing, showing 0 free instead of 5.
  const struct {
    const char* stock;  // of bolts in warehouse 3; null: no index row there
    const char* back_order;
    const char* want;
  } cases[] = {
      {nullptr, "1", "20 BOUT 1 0 0"},
      {"-2", "1", "20 BOUT 1 0 0"},
      {"5", "5", "20 BOUT 5 5 1"},
      {"5", "5.01", "20 BOUT 5.01 0 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stock ? c.stock : "geen voorraadregel");
    // Order 20 and the stock of warehouse 3 are seeded anew in every case, so the previous case's
    // rows have to go first.
    start_again();
    if (c.stock) {
      // A delivered quantity on a line without a sales order serves as the stock movement, so it
      // keeps its own sign.
      REG.clear();
      REG.ARTIKEL = bolts;
      REG.MAGAZIJN = 3;
      REG.GELEVERD = dec(c.stock);
      REG.MAGAZIJNDATUM = day(2026, 1, 2);
      ASSERT_EQ(Access::REGEL->try_insert(), rt::data::Status::Ok);
      // The index row is brought up to date from the movement just inserted; the first case shows
      // what the allocation makes of a missing one.
      ASSERT_TRUE(ovlogic::refresh_stock_row(bolts, 3));
    }
    back_order({20, 5, customer, 0, {{bolts, c.back_order, 3}}});
    const AllocationFile file;
    ASSERT_TRUE(search_back_orders(file.name(), {.warehouse = 3}));
    ASSERT_TRUE(allocate_stock(file.name(), 3, oldest_first));
    EXPECT_EQ(rows(file.name()), std::vector<std::string>{c.want});
  }
}

TEST_P(Allocation, AWarehouseWithoutBackOrdersGivesAnEmptyTable) {
  const AllocationFile file;
  // No orders have lines in warehouse 4. Finding none is a success with count 0, and allocating
  // over the empty table is one too.
  const ovlogic::Outcome<std::size_t> found = search_back_orders(file.name(), {.warehouse = 4});
  ASSERT_TRUE(found) << found.message;
  EXPECT_EQ(*found, 0U);
  const ovlogic::Outcome<std::size_t> allocated = allocate_stock(file.name(), 4, newest_first);
  ASSERT_TRUE(allocated) << allocated.message;
  EXPECT_EQ(*allocated, 0U);
  EXPECT_EQ(rows(file.name()), std::vector<std::string>{});
}

TEST_P(Allocation, AFailedWriteLeavesTheWorkTableAsItWas) {
  // Wraps the real store and lets one chosen write fail. Each loop below moves that write one
  // further until a run ends without reaching it, so every write has failed once.
  auto failing = std::make_shared<rt::data::testing::FailingStore>(store_);
  const AllocationFile file;
  const auto search = [&] { return static_cast<bool>(search_back_orders(file.name(), {.warehouse = 1})); };
  // Newest first is used so that the allocation changes the order of the rows as well as their
  // marks, and a half-written table would show.
  const auto allocate = [&] { return static_cast<bool>(allocate_stock(file.name(), 1, newest_first)); };

  // The search writes all its rows or none.
  use_store(failing);
  for (int at = 1;; ++at) {
    SCOPED_TRACE("zoeken, schrijven " + std::to_string(at));
    failing->fail_at(at);
    const bool done = search();
    // No failure means `at` lies beyond the last write. This run must succeed, and it ends the
    // loop.
    if (!failing->failed()) {
      ASSERT_TRUE(done);
      break;
    }
    EXPECT_FALSE(done);
    // The check reads through the real store, so that the failing one cannot disturb it. The
    // failing store goes back in for the next round.
    use_store(store_);
    EXPECT_EQ(rows(file.name()), std::vector<std::string>{});
    use_store(failing);
  }
  use_store(store_);
  const std::vector<std::string> searched = rows(file.name());
  // The last round of the search succeeded, so its five rows are the starting point for the
  // allocation.
  ASSERT_EQ(searched.size(), 5U);

  // The allocation writes the table again whole or not at all.
  use_store(failing);
  int writes = 0;
  for (int at = 1;; ++at) {
    SCOPED_TRACE("toewijzen, schrijven " + std::to_string(at));
    failing->fail_at(at);
    const bool done = allocate();
    if (!failing->failed()) {
      ASSERT_TRUE(done);
      // The write numbered `at` was never reached, so the run made one fewer.
      writes = at - 1;
      break;
    }
    EXPECT_FALSE(done);
    use_store(store_);
    // Compared with the table as the search left it: after a failure neither marks nor a new order
    // may remain.
    EXPECT_EQ(rows(file.name()), searched);
    use_store(failing);
  }
  use_store(store_);
  // Five rows, each removed and inserted, make at least 10 writes.
  EXPECT_GE(writes, 10) << "each row is taken out and written again";
  EXPECT_EQ(rows(file.name()),
            (std::vector<std::string>{"3 BOUT 3 10 1", "3 BOOR 1 2 1", "2 BOUT 6 7 1", "1 BOUT 6 0 0", "1 BOOR 2 0 0"}));
}

TEST_P(Allocation, TheListTicksTheLinesThatCanBeDeliveredAndLeavesOutProcessedOrders) {
  const AllocationFile file;
  ASSERT_TRUE(search_back_orders(file.name(), {.warehouse = 1}));
  // Order 2 takes 6 bolts and leaves 4, order 3 takes 3 bolts and 1 drill, and order 1 gets
  // nothing. Dropping order 3 from the list afterwards does not allocate again, so order 1 keeps
  // its crosses.
  ASSERT_TRUE(allocate_stock(file.name(), 1, by_delivery_date));
  // Order 3 was processed after the run: its lines keep their place in the table, not in the list.
  VKO.clear();
  VKO.NUMMER = 3;
  ASSERT_EQ(Access::VERKOOPORDER->try_fetch(VKO.NummerKey), rt::data::Status::Ok);
  // Status 9 is the one the search skips as processed, here reached only after the work table was
  // filled.
  VKO.STATUS = 9;
  ASSERT_EQ(Access::VERKOOPORDER->table_store()->update(Access::VERKOOPORDER->current_row(), VKO, nullptr),
            rt::data::Status::Ok);

  rt::ui::testing::Driver driver;
  // "D" is the stored letter for the delivery date priority, shown in the caption as Leverdatum.
  auto run = browse(driver, file.name(), "D");
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Toewijzen beschikbare voorraad | Magazijn: 1 Hoofdmagazijn (Leverdatum)");
  const rt::ui::ListData all = s.list("?Browse");
  std::vector<std::string> headers;
  for (const auto& c : all.columns) headers.push_back(c.header);
  EXPECT_EQ(headers, (std::vector<std::string>{"", "Order", "Klant", "Datum", "Leverdatum", "Artikel", "Omschrijving",
                                               "Aantal", "Voorraad", "Referentie"}));
  // The rows refer to these icons counting from 1: 1 is the tick and 2 the cross.
  EXPECT_EQ(all.icons, (std::vector<std::string>{"~Icons\\tick.ico", "~Icons\\cross.ico"}));
  // "order article icon tip quantity stock" of each row, the status column first.
  const auto shown = [](const rt::ui::ListData& list) {
    std::vector<std::string> out;
    for (const rt::ui::ListRow& r : list.rows) {
      const auto cell = [&](std::size_t i) { return rt::stripped(r.cells.at(i).text); };
      out.push_back(cell(1) + " " + cell(5) + " " + std::to_string(r.cells.at(0).icon) + " " + r.cells.at(0).tooltip +
                    " " + cell(7) + " " + cell(8));
    }
    return out;
  };
  // The stock cell is blank on a line without an allocation, which leaves a space at the end of
  // the expected text.
  EXPECT_EQ(shown(all), (std::vector<std::string>{"2 BOUT 1 Voldoende voorraad 6 10", "1 BOUT 2 Onvoldoende voorraad 6 ",
                                                  "1 BOOR 2 Onvoldoende voorraad 2 "}));
  EXPECT_TRUE(s.enabled("?Print"));
  EXPECT_FALSE(s.enabled("?Voorraad")) << "the current stock's window is not there";

  // "Order" only on a line that can be delivered.
  const struct {
    int row;
    bool order;
  } rows[] = {{0, true}, {1, false}, {2, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.row);
    s.select_row("?Browse", r.row);
    EXPECT_EQ(s.enabled("?Order"), r.order);
  }
  // Nor without the right to change orders.
  GLO::USERBEVOEGDHEID[251] = 1;
  // Moving to another row and back makes the window judge the button again. Row 0 was the one that
  // allowed it, so only the missing right can disable it now.
  s.select_row("?Browse", 1);
  s.select_row("?Browse", 0);
  EXPECT_FALSE(s.enabled("?Order"));
  EXPECT_GT(all.columns.front().width, 0);
  // The filter keeps only the allocated lines, here order 2's bolts.
  s.check("?LOC:Filter", true);
  const rt::ui::ListData allocated = s.list("?Browse");
  EXPECT_EQ(shown(allocated), std::vector<std::string>{"2 BOUT 1 Voldoende voorraad 6 10"});
  EXPECT_EQ(allocated.columns.front().width, 0) << "only ticks: the status column goes";
  s.check("?LOC:Filter", false);
  EXPECT_GT(s.list("?Browse").columns.front().width, 0);
  EXPECT_EQ(s.list("?Browse").rows.size(), 3U);
  s.close();
  // Waits for the window's thread to finish before the work table it reads is dropped at the end
  // of the test.
  run.result();
}

TEST_P(Allocation, OkRunsTheChainOverAWorkTableOfItsOwnThatGoesWhenTheListCloses) {
  // The warehouse the window is to start with; the caption of the list further on confirms it.
  GLO::MAGAZIJN = 1;
  (void)rt::default_ini().put("Sortering", "VoorraadToewijzing", "D");
  (void)rt::default_ini().put("Leveringsstop", "VoorraadToewijzing", "0");
  rt::ui::testing::Driver driver;
  auto run = driver.start("PresetToewijzenVoorraad", [] {
    ovbase::init_thread_managers(ovlogic::testing::program_errors());
    ovlogic::set_request(rt::ui::Request::None);
    PresetToewijzenVoorraad();
    // The name the run gave its work table, still on this thread.
    const std::string work_file = BST::OPENPOSTEN;
    ovbase::kill_thread_managers();
    return work_file;
  });
  Screen options = run.screen();
  EXPECT_EQ(options.caption(), "Beschikbare voorraad toewijzen");
  EXPECT_EQ(options.value("?LOC:Prioriteit"), "D") << "the last priority chosen";
  EXPECT_EQ(options.value("?LOC:Leveringsstop"), "0");
  // Both choices are changed from what was stored, so the checks at the end can only pass if the
  // window wrote them back.
  options.choose("?LOC:Prioriteit", "LIFO");
  options.check("?LOC:Leveringsstop", true);
  options.press("?OK");
  // One press of OK runs search, allocation and list in turn. The list's caption names the
  // warehouse and the new priority.
  Screen list = driver.wait_for("Toewijzen beschikbare voorraad | Magazijn: 1 Hoofdmagazijn (LIFO)");
  std::vector<std::string> shown;
  for (const auto& r : list.rows("?Browse")) shown.push_back(rt::stripped(r.at(1)) + " " + rt::stripped(r.at(5)));
  // Order 3's customer has a delivery stop.
  EXPECT_EQ(shown, (std::vector<std::string>{"2 BOUT", "1 BOUT", "1 BOOR"}));
  list.close();
  // The thread hands back the name after the list has closed, so the check on the table comes
  // after its removal.
  const std::string work_file = run.result();
  EXPECT_FALSE(work_file.empty());
  EXPECT_FALSE(exists(work_file)) << "the work table goes when the list closes";
  // The window stores the letter of the priority, not the text it shows: LIFO becomes "L".
  EXPECT_EQ(rt::default_ini().get("Sortering", "VoorraadToewijzing", ""), "L");
  EXPECT_EQ(rt::default_ini().get("Leveringsstop", "VoorraadToewijzing", ""), "1");
}

TEST_P(Allocation, TheReportPrintsEveryLineWithItsAllocationAndTheOptionsKeepTheOutput) {
  const AllocationFile file;
  ASSERT_TRUE(search_back_orders(file.name(), {.warehouse = 1}));
  ASSERT_TRUE(allocate_stock(file.name(), 1, oldest_first));
  const std::filesystem::path pdf = std::filesystem::path(::testing::TempDir()) / "toewijzen.pdf";
  // Removed first, so that a file from an earlier run cannot pass for this one's output.
  std::filesystem::remove(pdf);
  (void)rt::default_ini().put("Uitvoer", "VoorraadBeschikbaar", "E");
  {
    // Lives only for the block, so the PDF is read back after the front end has gone.
    const ovcodes::testing::PdfFrontEnd front_end(pdf);
    rt::ui::testing::Driver driver;
    const std::string name = file.name();
    auto run = driver.start("PresetReportToewijzenVoorraad", [name] {
      ovbase::init_thread_managers(ovlogic::testing::program_errors());
      BST::OPENPOSTEN = name;
      // The warehouse's row is put in the buffer by hand, since no list window has run before the
      // options here. The heading checked below names the same number and name.
      MAG.clear();
      MAG.NUMMER = 1;
      MAG.NAAM = "Hoofdmagazijn";
      // "F" is the letter for FIFO, and 0 leaves the filter off, so lines without an allocation
      // are printed too.
      PresetReportToewijzenVoorraad("F", 0);
      ovbase::kill_thread_managers();
      return 0;
    });
    Screen options = run.screen();
    EXPECT_EQ(options.caption(), "Afdrukken toewijzen beschikbare voorraad");
    EXPECT_EQ(options.value("?LOC:Filter"), "0");
    // The stored output was the sheet. Choosing the printer makes the "P" read back afterwards
    // proof that the window saved it.
    options.choose("?Uitvoer", "Printer");
    options.press("?OK");
    ovcodes::testing::save_preview_as_pdf(driver, "Afdrukvoorbeeld Voorraad toewijzen");
    run.result();
  }
  EXPECT_EQ(rt::default_ini().get("Uitvoer", "VoorraadBeschikbaar", ""), "P");
  const std::string text = ovcodes::testing::pdf_text(pdf);
  for (const char* expected : {"Toewijzen beschikbare voorraad", "Magazijn: 1 Hoofdmagazijn (FIFO)", "Order", "Leverdatum",
                               "Klant", "Omschrijving", "Aantal", "Voorraad", "Geblokkeerd", "1-05-2026", "Ja", "Nee"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
  // Lines in the order of the allocation: order 1's before order 2's before order 3's.
  const std::size_t first = text.find("11-01-2026"), second = text.find("12-01-2026"), third = text.find("13-01-2026");
  // The order dates mark the place of each order in the text, because a bare order number such as
  // 1 would also turn up in quantities and dates.
  EXPECT_TRUE(first < second && second < third) << text;
}

TEST_P(Allocation, TheSheetHoldsTheAllocatedLinesCodesAsTextQuantitiesAsNumbers) {
  const AllocationFile file;
  ASSERT_TRUE(search_back_orders(file.name(), {.warehouse = 1}));
  ASSERT_TRUE(allocate_stock(file.name(), 1, newest_first));
  auto documents = std::make_shared<ovcodes::testing::KeptFiles>();
  // The opener is shared by the whole process, so the previous one is kept and put back once the
  // sheet is there.
  const auto previous = rt::office::set_document_opener(documents);
  rt::ui::testing::Driver driver;
  const std::string name = file.name();
  const std::optional<rt::office::testing::XlsxSheet> sheet = ovcodes::testing::opened_sheet(driver, *documents, [name] {
    ovbase::init_thread_managers(ovlogic::testing::program_errors());
    BST::OPENPOSTEN = name;
    // Newest first, only the allocated lines, to a sheet.
    ReportToewijzenVoorraad("L", 1, "E");
    ovbase::kill_thread_managers();
  });
  rt::office::set_document_opener(previous);
  // Order 1 is absent from the rows expected below: 1 bolt and 1 drill are left for it, while it
  // asks for 6 and 2. The last expected row of dashes shows that nothing follows.
  ASSERT_TRUE(sheet.has_value());
  // The newest order first, only the lines that can be delivered.
  EXPECT_EQ(ovcodes::testing::sheet_cells(*sheet, 5, 9),
            (std::vector<std::vector<std::string>>{
                {"Order", "Datum", "Leverdatum", "Klant", "Artikel", "Omschrijving", "Aantal", "Voorraad", "Toewijzen"},
                {"3", "13-01-2026", "1-04-2026", "Geblokkeerd", "BOUT", "BOUT", "3", "10", "Ja"},
                {"3", "13-01-2026", "1-04-2026", "Geblokkeerd", "BOOR", "BOOR", "1", "2", "Ja"},
                {"2", "12-01-2026", "-", "Klant", "BOUT", "BOUT", "6", "7", "Ja"},
                {"-", "-", "-", "-", "-", "-", "-", "-", "-"}}));
  // Column A holds the order number and E the article code, both kept as text; G, the quantity,
  // must be a numeric cell.
  for (const char* code : {"A2", "E2"}) {
    SCOPED_TRACE(code);
    ASSERT_NE(sheet->cell(code), nullptr);
    EXPECT_EQ(sheet->cell(code)->number_format, "@");
  }
  ASSERT_NE(sheet->cell("G2"), nullptr);
  EXPECT_EQ(sheet->cell("G2")->type, "n");
}

// Every test runs twice: false is the SQLite store, true the PostgreSQL one.
INSTANTIATE_TEST_SUITE_P(Drivers, Allocation, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovtrade::stock::testing
