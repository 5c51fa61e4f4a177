// The repair statuses: a list in the file's order, numbers primed one above the highest, and a
// status that repair orders carry kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovbase/dictionary/agri_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovcodes/general/reparatiestatus.h"
#include "ovcodes/tests/ovcodes_fixture.h"
#include "ovcodes/tests/raw_rows.h"
#include "runtime/core/text.h"
#include "runtime/data/relation_manager.h"

namespace ovcodes::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::testing::Screen;

// Drives the repair status list and form the way a user would, and checks both what the windows
// show and what ends up stored. Each test starts a procedure through driver_, takes the screens
// from the run it gets back, works them, and then asks the run for its result. The mode goes in
// through GLOBALREQUEST and the outcome comes back through GLOBALRESPONSE, so both are used inside
// the started lambda. The four rows from SetUp are the starting point of each test.
class ReparatieStatusTest : public CodeTableTest {
protected:
  void SetUp() override {
    CodeTableTest::SetUp();
    // The first test expects an unsorted list on opening, so a sort column remembered under this
    // name must be gone first.
    program_settings().remove("BrowseReparatieStatus", "SortHeader_1");
    // Inserted out of number order, so file order (3, 1, 4, 2) and sorted order differ. The
    // highest, 4, is not the last one in: a number primed from the last row would be 3 instead of
    // 5.
    for (int n : {3, 1, 4, 2}) insert(Access::REPARATIESTATUS, [n] {
        RPS.NUMMER = n;
        RPS.OMSCHRIJVING = "Status " + std::to_string(n);
      });
  }
  void TearDown() override {
    // The right is a global that outlives the test; left at 1 it would disable adding in later
    // tests.
    GLO::USERBEVOEGDHEID[442] = 0;
    CodeTableTest::TearDown();
  }

  rt::ui::testing::Run<int> browse(int request) {
    return driver_->start("BrowseReparatieStatus", [request] {
      GLOBALREQUEST = static_cast<std::uint8_t>(request);
      BrowseReparatieStatus();
      return int{GLOBALRESPONSE};
    });
  }
  static std::vector<std::string> codes(const Screen& list) {
    std::vector<std::string> out;
    for (const auto& row : list.rows("?Browse")) out.push_back(strip(row[0]));
    return out;
  }
  std::vector<int> stored() {
    std::vector<int> out;
    Access::REPARATIESTATUS->open();
    // Walking along NummerKey gives the numbers in ascending order, whatever the order of
    // insertion.
    Access::REPARATIESTATUS->set(&RPS.NummerKey);
    while (Access::REPARATIESTATUS->try_next() == rt::data::Status::Ok) out.push_back(RPS.NUMMER.value());
    Access::REPARATIESTATUS->close();
    return out;
  }
};

TEST_F(ReparatieStatusTest, TheListKeepsTheFilesOrderUntilTheCodeHeaderSortsIt) {
  auto run = browse(0);
  Screen list = run.screen();
  EXPECT_EQ(list.caption(), "Status reparatie opdrachten");
  EXPECT_EQ(codes(list), (std::vector<std::string>{"3", "1", "4", "2"}));
  list.header_click("?Browse", 1);
  EXPECT_EQ(codes(list), (std::vector<std::string>{"3", "1", "4", "2"})) << "the description does not sort";
  list.header_click("?Browse", 0);
  EXPECT_EQ(codes(list), (std::vector<std::string>{"1", "2", "3", "4"}));

  // A new status: one above the highest, the cursor in the description.
  list.press("?Toevoegen");
  Screen f = run.screen();
  EXPECT_EQ(f.caption(), "Een nieuwe status toevoegen");
  EXPECT_EQ(strip(f.value("?RPS:NUMMER")), "5");
  EXPECT_EQ(f.focus(), "?RPS:OMSCHRIJVING");
  f.type("?RPS:OMSCHRIJVING", "Wacht op onderdelen");
  f.press("?OK");
  EXPECT_EQ(stored(), (std::vector<int>{1, 2, 3, 4, 5}));
  list.close();
  run.result();
}

TEST_F(ReparatieStatusTest, AStatusThatRepairOrdersCarryIsNotDeleted) {
  // Order 100 carries status 3, which makes that status the one repair may not lose; status 4 has
  // no order.
  raw_insert(Access::REPARATIE, [] {
    REP.NUMMER = 100;
    REP.ACTIE = 3;
  });
  struct Case {
    int status;
    bool refused;
  };
  for (const Case c : {Case{3, true}, Case{4, false}}) {
    SCOPED_TRACE(c.status);
    auto run = driver_->start("UpdateRepartieStatus", [c] {
      Relate::REPARATIESTATUS->open();
      RPS.NUMMER = c.status;
      Access::REPARATIESTATUS->fetch(RPS.NummerKey);
      GLOBALREQUEST = 3;
      UpdateRepartieStatus();
      Relate::REPARATIESTATUS->close();
      return int{GLOBALRESPONSE};
    });
    // The confirmation comes first in both cases; the check on repair orders follows only after
    // Yes.
    run.screen().answer(MessageAnswer::Yes);
    if (c.refused) {
      Screen box = run.screen();
      EXPECT_EQ(box.caption(), "Referentiële integriteitfout");
      box.answer(MessageAnswer::Ok);
    }
    // 2 is the answer of a delete that did not go through, 1 of one that did.
    EXPECT_EQ(run.result(), c.refused ? 2 : 1);
  }
  EXPECT_EQ(stored(), (std::vector<int>{1, 2, 3}));
  // Reading the order back proves that the refused delete did not clear its status either.
  ASSERT_EQ(Access::REPARATIE->open(), rt::Severity::Benign);
  REP.NUMMER = 100;
  ASSERT_EQ(Access::REPARATIE->fetch(REP.NummerKey), rt::Severity::Benign);
  EXPECT_EQ(REP.ACTIE.value(), 3) << "the order keeps its status";
  Access::REPARATIE->close();
}

TEST_F(ReparatieStatusTest, TheLookupOffersNoChangeAndNoAddingWithoutRight442) {
  for (int level : {0, 1}) {
    GLO::USERBEVOEGDHEID[442] = static_cast<std::uint8_t>(level);
    auto run = browse(4);
    Screen list = run.screen();
    EXPECT_EQ(list.caption(), "Selecteer een status");
    // Level 0 allows adding and level 1 takes it away, while changing and deleting stay disabled
    // at both levels.
    EXPECT_EQ(list.enabled("?Toevoegen"), level == 0);
    EXPECT_FALSE(list.enabled("?Wijzigen"));
    EXPECT_FALSE(list.enabled("?Verwijderen"));
    list.select_row("?Browse", 1);
    list.press("?Selecteren");
    EXPECT_EQ(run.result(), 1);
  }
}

}  // namespace
}  // namespace ovcodes::testing
