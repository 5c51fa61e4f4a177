// The warehouses: the delete that goes whole or not at all, the purge of the stock history,
// the portal's stock message of the online flag, the list's cart and the form's default.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovcodes/tests/ovcodes_fixture.h"
#include "ovcodes/tests/trade_stock_fixture.h"
#include "ovcodes/trade/magazijn.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/relation_manager.h"
#include "runtime/data/transaction.h"
#include "runtime/ui/process_manager.h"
#include "runtime/ui/window.h"

namespace ovcodes::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::testing::Screen;

// Drives the warehouse form, its list and the purge of stock history through their windows, then
// checks the tables and the messages recorded for the portal. Most tests store warehouse 5 with
// lines, start the form on it with form(), answer the boxes as they appear and read the response
// from the run. A test that checks messages calls record() after seeding, so that the seeding
// itself is not recorded. TearDown undoes the change hook, the producers and the sync flag, which
// would otherwise reach into the next test.
class MagazijnTest : public CodeTableTest {
protected:
  void TearDown() override {
    // Still set only when a test stopped before it removed its own hook.
    if (hooks_ != 0) rt::remove_change_hooks(hooks_);
    if (recorder_) ovbase::set_sync_producers(previous_);
    B2B::DIRECTSYNC = 0;
    CodeTableTest::TearDown();
  }

  // What the web shop and the portal are handed from now on.
  SyncRecorder& record() {
    recorder_ = std::make_shared<SyncRecorder>();
    // The replaced producers are kept for TearDown. A second call in the same test would overwrite
    // them with the first recorder, so call this once.
    previous_ = ovbase::set_sync_producers(recorder_);
    B2B::DIRECTSYNC = 1;
    return *recorder_;
  }

  // The form with a request on warehouse `number` (0: a new one); its response.
  rt::ui::testing::Run<int> form(int request, int number = 0) {
    // The request is 1 to add, 2 to change and 3 to delete. Both arguments are captured by value,
    // because form() returns while the procedure is still waiting for the test's answers.
    return driver_->start("UpdateMagazijn", [request, number] {
      Relate::MAGAZIJN->open();
      if (number != 0) {
        // The form works on the record in the buffer, so the warehouse is fetched by its key
        // before the form starts.
        MAG.NUMMER = number;
        Access::MAGAZIJN->fetch(MAG.NummerKey);
      }
      GLOBALREQUEST = static_cast<std::uint8_t>(request);
      UpdateMagazijn();
      const int response = GLOBALRESPONSE;
      Relate::MAGAZIJN->close();
      return response;
    });
  }

  // Warehouse 5 with its lines, a stock row and warehouse 6 beside it with a line of its own.
  void warehouse_with(const std::vector<Line>& lines) {
    store_warehouse(5, "Hal");
    store_warehouse(6, "Loods");
    for (Line l : lines) {
      l.warehouse = 5;
      store_line(l);
    }
    // Stored after the lines of warehouse 5, so it comes fifth in line_warehouses(). Its 3 pieces
    // have no outgoing line, which must not hinder the delete of warehouse 5.
    store_line({.warehouse = 6, .article = "Z", .delivered = 3});
    store_stock_row("A", 5);
  }

  // Deletes warehouse 5 answering "Doorgaan?" with Yes; the box that the progress window ends in.
  Screen delete_until_purged(rt::ui::testing::Run<int>& run) {
    Screen ask = run.screen();
    EXPECT_EQ(ask.caption(), "Doorgaan?");
    ask.answer(MessageAnswer::Yes);
    return driver_->wait_for("Magazijn niet verwijderd");
  }

  // Holds only after warehouse_with(balanced()): four lines on 5, one on 6 and one stock row. The
  // recorder must have been started after the seeding.
  void expect_untouched(SyncRecorder& recorder) {
    EXPECT_EQ(warehouses(), (std::vector<int>{5, 6}));
    EXPECT_EQ(line_warehouses(), (std::vector<int>{5, 5, 5, 5, 6}));
    EXPECT_EQ(stock_rows(5), 1);
    EXPECT_EQ(recorder.taken(), std::vector<std::string>{});
  }

  // Lines enough to span several pages of the purge: 2 articles in, 2 out, balanced.
  static std::vector<Line> balanced() {
    // Article A gets 10 from a purchase and loses 10 to order 7; B gets 4 and loses 4 to repair 3.
    // Both end at 0, so the form asks "Doorgaan?" instead of refusing.
    return {{.article = "A", .delivered = 10, .purchase = 1},
            {.article = "A", .delivered = 10, .order = 7},
            {.article = "B", .delivered = 4},
            {.article = "B", .delivered = 4, .repair = 3}};
  }

  // 0 means that no hook is registered.
  int hooks_ = 0;
  std::shared_ptr<SyncRecorder> recorder_;
  std::shared_ptr<ovbase::SyncProducers> previous_;
};

// Without booked lines or open documents the standard question comes. Booked lines that balance
// per article bring "Doorgaan?", and remaining stock or an open document brings a refusal. An
// unbooked line counts as no stock: 2 delivered but unbooked on the finished order 8 still gets
// the standard question.
TEST_F(MagazijnTest, TheLinesDecideBetweenTheStandardQuestionDoorgaanAndARefusal) {
  const char* stock = "Het magazijn kan niet worden verwijderd, er is nog voorraad aanwezig.";
  const char* open = "Het magazijn kan niet worden verwijderd, er staan nog regels van openstaande documenten op dit magazijn.";
  struct Case {
    const char* what;
    std::vector<Line> lines;
    std::vector<int> orders;  // sales orders of status 9 (done), else 4 when negative
    const char* box;          // the first box
    const char* text;         // its text, for the refusals
  } cases[] = {
      {"no lines", {}, {}, "Bevestig verwijderen", nullptr},
      {"unbooked lines of a processed order",
       {{.delivered = 2, .booked = false, .order = 8}}, {8}, "Bevestig verwijderen", nullptr},
      {"in 10, out 10", {{.delivered = 10, .purchase = 1}, {.delivered = 10, .order = 8}}, {8}, "Doorgaan?", nullptr},
      {"a repair delivers like an order", {{.delivered = 5}, {.delivered = 5, .repair = 2}}, {}, "Doorgaan?", nullptr},
      {"in 10, out 8", {{.delivered = 10, .purchase = 1}, {.delivered = 8, .order = 8}}, {8}, "Fout", stock},
      {"the first article balances, the last does not",
       {{.article = "A", .delivered = 1}, {.article = "A", .delivered = 1, .order = 8}, {.article = "B", .delivered = 1}},
       {8}, "Fout", stock},
      {"an unbooked line of an open order", {{.delivered = 0, .booked = false, .order = 9}}, {-9}, "Fout", open},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    store_warehouse(5, "Hal");
    for (Line l : c.lines) {
      l.warehouse = 5;
      store_line(l);
    }
    // The sign carries the status: 8 stores order 8 with status 9, and -9 stores order 9 with
    // status 4, which is still open.
    for (int order : c.orders) store_order(order < 0 ? -order : order, order < 0 ? 4 : 9);
    auto run = form(3, 5);
    Screen box = run.screen();
    EXPECT_EQ(box.caption(), c.box);
    // A case without a text expects the delete to go through after Yes, whichever of the two
    // questions was asked.
    if (c.text != nullptr) {
      EXPECT_EQ(box.message().text, c.text);
      EXPECT_EQ(box.message().icon, rt::MessageIcon::Stop);
      box.answer(MessageAnswer::Ok);
      EXPECT_EQ(run.result(), 2);
      EXPECT_EQ(warehouses(), std::vector<int>{5});
    } else {
      box.answer(MessageAnswer::Yes);
      EXPECT_EQ(run.result(), 1);
      EXPECT_EQ(warehouses(), std::vector<int>{});
      // The lines themselves survive the delete; they are only detached, with warehouse 0.
      for (int w : line_warehouses()) EXPECT_EQ(w, 0);
    }
    // A fresh administration for the next case.
    for (rt::FileManager* t : {Access::MAGAZIJN, Access::REGEL, Access::VERKOOPORDER}) {
      ASSERT_EQ(t->open(), rt::Severity::Benign);
      t->set();
      while (t->try_next() == rt::data::Status::Ok) t->delete_record();
      t->close();
    }
  }
}

TEST_F(MagazijnTest, NoToDoorgaanChangesNothing) {
  warehouse_with(balanced());
  SyncRecorder& recorder = record();
  auto run = form(3, 5);
  Screen ask = run.screen();
  EXPECT_EQ(ask.message().text, "Als u door gaat is de voorraad historie niet meer toegankelijk.");
  ask.answer(MessageAnswer::No);
  EXPECT_EQ(run.result(), 2);
  expect_untouched(recorder);
}

TEST_F(MagazijnTest, DeletingWithHistoryDetachesEveryLineAndDeletesTheWarehouseInOneGo) {
  warehouse_with(balanced());
  SyncRecorder& recorder = record();
  auto run = form(3, 5);
  run.screen().answer(MessageAnswer::Yes);
  EXPECT_EQ(run.result(), 1);
  EXPECT_EQ(warehouses(), std::vector<int>{6});
  // The four lines keep their place and get warehouse 0, while the line of warehouse 6 is left
  // alone.
  EXPECT_EQ(line_warehouses(), (std::vector<int>{0, 0, 0, 0, 6}));
  EXPECT_EQ(stock_rows(5), 0);
  // The sales-order line's change and the stock row's removal reach the portal after the commit.
  const std::vector<std::string> sent = recorder.taken();
  // Looks for single messages rather than comparing the whole list, so other messages may be sent
  // as well.
  EXPECT_NE(std::find(sent.begin(), sent.end(), "portal REG 2"), sent.end());
  EXPECT_NE(std::find(sent.begin(), sent.end(), "portal VRD 3"), sent.end());
}

// The delete reads the lines again inside its transaction: what was booked while "Doorgaan?"
// waited keeps the warehouse, with everything as it was.
TEST_F(MagazijnTest, LinesBookedWhileDoorgaanWaitsRefuseTheDelete) {
  struct Case {
    const char* what;
    Line line;
    int open_order;  // a sales order of status 4 to store first, or 0
    const char* text;
  } cases[] = {
      {"stock", {.article = "C", .delivered = 3, .purchase = 2}, 0,
       "Het magazijn kan niet worden verwijderd, er is nog voorraad aanwezig."},
      {"an open document", {.article = "C", .delivered = 0, .booked = false, .order = 9}, 9,
       "Het magazijn kan niet worden verwijderd, er staan nog regels van openstaande documenten op dit magazijn."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Balanced lines get the form past its first check, so that only the second one can refuse.
    warehouse_with(balanced());
    auto run = form(3, 5);
    Screen ask = run.screen();
    ASSERT_EQ(ask.caption(), "Doorgaan?");
    // Order and line are stored while the question is still open, after the form has already
    // judged the lines once.
    if (c.open_order != 0) store_order(c.open_order, 4);
    Line late = c.line;
    late.warehouse = 5;
    store_line(late);
    ask.answer(MessageAnswer::Yes);
    Screen box = driver_->wait_for("Fout");
    EXPECT_EQ(box.message().text, c.text);
    box.answer(MessageAnswer::Ok);
    EXPECT_EQ(run.result(), 2);
    EXPECT_EQ(warehouses(), (std::vector<int>{5, 6}));
    // The late line was stored last and stands after that of warehouse 6. The four earlier lines
    // are back on 5 or never left it.
    EXPECT_EQ(line_warehouses(), (std::vector<int>{5, 5, 5, 5, 6, 5}));
    EXPECT_EQ(stock_rows(5), 1);
    // The stock rows are emptied too, because warehouse_with() stores one in every case and the
    // check expects exactly 1.
    for (rt::FileManager* t : {Access::MAGAZIJN, Access::REGEL, Access::VERKOOPORDER, Access::VOORRAAD}) {
      ASSERT_EQ(t->open(), rt::Severity::Benign);
      t->set();
      while (t->try_next() == rt::data::Status::Ok) t->delete_record();
      t->close();
    }
  }
}

// The parameter chooses the store: true for the PostgreSQL data server, false for SQLite.
class MagazijnFailureTest : public MagazijnTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MagazijnFailureTest, AWriteFailingHalfWayOrAnnulerenLeavesEveryLineAndQueuesNothing) {
  if (GetParam() && !use_data_server()) return;
  warehouse_with(balanced());
  SyncRecorder& recorder = record();
  enum class Stop { Failure, Annuleren };
  // The data is seeded once for both passes, so the second relies on the first having changed
  // nothing.
  for (Stop stop : {Stop::Failure, Stop::Annuleren}) {
    SCOPED_TRACE(stop == Stop::Failure ? "failure" : "Annuleren");
    // The third line's write: a quantity its column cannot hold, or "Annuleren" pressed then.
    auto writes = std::make_shared<int>(0);
    hooks_ = rt::add_change_hooks("REGEL", {.before = [writes, stop](rt::FileManager&, rt::Change change) {
      // Only updates are counted, as the test of the kind comes first. Stopping at the third of
      // four lines means two were already written and have to be undone.
      if (change != rt::Change::Update || ++*writes != 3) return;
      if (stop == Stop::Failure) {
        // This is 9999999999.99, put in the buffer just before the write, so that the write itself
        // fails.
        REG.GELEVERD = rt::Decimal::from_scaled(999999999999, 2);
        return;
      }
      // The hook runs on the thread that does the purge, so that thread's active window is the
      // progress window.
      const rt::ui::WindowRef progress = rt::ui::active_window(rt::thread_number());
      const rt::ui::Control* cancel = progress.snapshot()->find(rt::ui::progress_cancel_name);
      // A fatal assertion leaves only this lambda, not the test; it also needs the lambda to
      // return void.
      ASSERT_NE(cancel, nullptr);
      progress.post(rt::ui::Event{.kind = rt::ui::EventKind::Accepted, .control = cancel->id});
    }});
    auto run = form(3, 5);
    Screen box = delete_until_purged(run);
    EXPECT_EQ(box.caption(), "Magazijn niet verwijderd");
    EXPECT_EQ(box.message().text,
              stop == Stop::Failure
                  ? "Een regel van het magazijn kon niet worden gewijzigd (Ongeldige waarde voor het veld). Er is niets gewijzigd."
                  : "Het verwijderen van het magazijn is afgebroken. Er is niets gewijzigd.");
    box.answer(MessageAnswer::Ok);
    EXPECT_EQ(run.result(), 2);
    // At least 3, not exactly 3: the press is only posted, so another line may be written before
    // it is handled.
    EXPECT_GE(*writes, 3);
    expect_untouched(recorder);
    // Removed before the next pass, so that one hook counts at a time; the 0 keeps TearDown from
    // removing it again.
    rt::remove_change_hooks(hooks_);
    hooks_ = 0;
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, MagazijnFailureTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "PostgreSQL" : "SQLite"; });

TEST_F(MagazijnTest, ThePurgeWorksInsideItsCallersTransactionElseInItsOwn) {
  warehouse_with(balanced());
  auto inside = driver_->start("Aanroeper", [] {
    // Declared before the transaction and so destroyed after it, which keeps the table open until
    // the transaction has ended.
    const rt::OpenGuard open(Access::REGEL);
    rt::Transaction tx({Access::REGEL});
    ProcessClearMagazijnHistorie(5);
    const int response = GLOBALRESPONSE;
    tx.rollback();  // the caller drops the work
    return response;
  });
  EXPECT_EQ(inside.result(), 1);
  // The purge reported success, yet the caller's rollback brings all four lines back to 5. Had it
  // committed by itself, they would be 0 here.
  EXPECT_EQ(line_warehouses(), (std::vector<int>{5, 5, 5, 5, 6}));

  auto alone = driver_->start("ProcessClearMagazijnHistorie", [] {
    ProcessClearMagazijnHistorie(5);
    return static_cast<int>(GLOBALRESPONSE);
  });
  EXPECT_EQ(alone.result(), 1);
  EXPECT_EQ(line_warehouses(), (std::vector<int>{0, 0, 0, 0, 6}));
  // The purge only detaches lines; warehouse 5 itself stays.
  EXPECT_EQ(warehouses(), (std::vector<int>{5, 6}));
}

TEST_F(MagazijnTest, TheOnlineFlagSendsThePortalTheWarehousesStockOnceEachWay) {
  store_warehouse(5, "Hal");
  SyncRecorder& recorder = record();
  // The second step saves an online warehouse as online again and must send nothing, so it is the
  // change of the flag that counts, not its value.
  struct Step {
    bool online;
    std::vector<std::string> sent;
  } steps[] = {
      {true, {"portal VRD 1 ALL 5"}},
      {true, {}},
      {false, {"portal VRD 3 ALL 5"}},
  };
  for (const Step& s : steps) {
    auto run = form(2, 5);
    Screen f = run.screen();
    EXPECT_EQ(f.caption(), "Magazijn wijzigen");
    f.check("?MAG:ONLINE", s.online);
    f.type("?MAG:NAAM", s.online ? "Hal online" : "Hal");
    f.press("?OK");
    EXPECT_EQ(run.result(), 1);
    // taken() also empties the recorder, otherwise the second step would still see the message of
    // the first.
    EXPECT_EQ(recorder.taken(), s.sent);
  }
}

TEST_F(MagazijnTest, TheListShowsACartOnOnlineWarehousesAndANewOneIsRegular) {
  store_warehouse(1, "Hoofdmagazijn", 1);
  store_warehouse(2, "Buitenlocatie", 0);
  auto run = start("BrowseMagazijn", BrowseMagazijn, 0);
  Screen list = run.screen();
  EXPECT_EQ(list.caption(), "Magazijnen");
  const rt::ui::ListData data = list.list("?Browse");
  ASSERT_EQ(data.rows.size(), 2u);
  // The icon follows the online flag given as the last argument above: 1 shows the cart, 0 shows
  // none.
  EXPECT_EQ(data.rows[0].cells[0].icon, 1);
  EXPECT_EQ(data.rows[1].cells[0].icon, 0);
  EXPECT_EQ(list.rows("?Browse")[0], (std::vector<std::string>{"01", "Hoofdmagazijn"}));
  list.press("?Toevoegen");
  Screen f = run.screen();
  EXPECT_EQ(f.caption(), "Nieuw magazijn aanmaken");
  EXPECT_EQ(f.value("?MAG:REGULIER"), "1");
  EXPECT_EQ(f.focus(), "?MAG:NAAM");
  // The form is cancelled before the list is closed, because the list opened it and waits for it.
  f.press("?Annuleren");
  list.close();
  run.result();
}

TEST_F(MagazijnTest, AWarehouseWithoutANameIsNotStored) {
  auto run = form(1);
  Screen f = run.screen();
  f.press("?OK");
  Screen box = run.screen();
  EXPECT_EQ(box.message().text, "De waarde voor Naam moet worden ingevuld.");
  box.answer(MessageAnswer::Ok);
  // The refusal keeps the form open with the cursor in the empty field, so the same run can go on
  // and store the warehouse.
  EXPECT_EQ(f.focus(), "?MAG:NAAM");
  EXPECT_EQ(warehouses(), std::vector<int>{});
  f.type("?MAG:NAAM", "Loods");
  f.press("?OK");
  EXPECT_EQ(run.result(), 1);
  // The first warehouse in an empty table gets number 1 without the test entering one.
  EXPECT_EQ(warehouses(), std::vector<int>{1});
}

}  // namespace
}  // namespace ovcodes::testing
