#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ovbase/dictionary/crm_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovlogic/checks.h"
#include "ovlogic/tests/ovlogic_fixture.h"
#include "runtime/core/date.h"

namespace ovlogic::testing {
namespace {

using namespace Ovlogic;

using Checks = OvlogicTest;

TEST_F(Checks, AFolderIsUsableWhenItExistsOrIsMadeAndTakesAFile) {
  const std::filesystem::path deep = folder_ / "a" / "b";
  { std::ofstream(folder_ / "bestand") << "x"; }
  struct Case {
    std::string folder;
    std::uint8_t create;
    std::uint8_t expected;
  };
  for (const Case& c : {Case{"", 1, 1}, Case{"   ", 1, 1}, Case{deep.string(), 0, 1},
                        Case{deep.string() + "  ", 1, 0}, Case{deep.string(), 0, 0},
                        Case{(folder_ / "bestand").string(), 1, 1}})
    EXPECT_EQ(CHECKDIR(c.folder, c.create), c.expected) << "'" << c.folder << "' " << int(c.create);
  // The check leaves nothing behind.
  EXPECT_TRUE(std::filesystem::is_empty(deep));
}

TEST_F(Checks, AWrongEntryIsToldOnce) {
  FOUTIEVEINVOER("Het bedrag moet groter zijn dan 0");
  EXPECT_EQ(shown(), std::vector<std::string>{"Foutieve invoer: Het bedrag moet groter zijn dan 0"});
}

void activity(std::int32_t number, const char* user, rt::DateNum date, rt::TimeNum time,
              std::int16_t minutes, bool reminder = true, bool done = false) {
  ACT.clear();
  ACT.NUMMER = number;
  ACT.GEBRUIKER = user;
  ACT.ONDERWERP = "Bellen " + std::to_string(number);
  ACT.DATUMSTART = date;
  ACT.TIJDSTART = time;
  ACT.MINUTEN = minutes;
  ACT.HERINNERING = reminder ? 1 : 0;
  ACT.VOLTOOID = done ? 1 : 0;
}

TEST_F(Checks, TheReminderListFollowsTheUsersOpenActivities) {
  GLO::HERINNERING.clear();
  const rt::DateNum day = rt::make_date(2026, 3, 2);
  activity(1, "JAN", day, rt::make_time(10, 0, 0), 15);
  UPDATECRMQUEUE(1);
  activity(2, "JAN", day, rt::make_time(0, 10, 0), 30);  // the evening before
  UPDATECRMQUEUE(1);
  activity(3, "JAN", day, 0, 0);  // no start time: midnight
  UPDATECRMQUEUE(1);
  activity(4, "PIET", day, rt::make_time(9, 0, 0), 0);
  UPDATECRMQUEUE(1);
  activity(5, "JAN", day, rt::make_time(9, 0, 0), 0, true, true);
  UPDATECRMQUEUE(1);
  activity(6, "JAN", day, rt::make_time(9, 0, 0), 0, false);
  UPDATECRMQUEUE(1);

  auto rows = GLO::HERINNERING.rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].NUMMER, 1);
  EXPECT_EQ(rows[0].ONDERWERP, "Bellen 1");
  EXPECT_EQ(rows[0].DATUM, day);
  EXPECT_EQ(rows[0].TIJD, rt::make_time(9, 45, 0));
  EXPECT_EQ(rows[1].DATUM, day - 1);
  EXPECT_EQ(rows[1].TIJD, rt::make_time(23, 40, 0));
  EXPECT_EQ(rows[2].DATUM, day);
  EXPECT_EQ(rows[2].TIJD, rt::make_time(0, 0, 0));

  // Shown once, then moved: renewing keeps it shown; switching the reminder off removes it.
  GLO::HERINNERING.remove_if([](const ovbase::Reminder& r) { return r.NUMMER == 1; });
  activity(1, "JAN", day, rt::make_time(10, 0, 0), 15);
  UPDATECRMQUEUE(1);
  auto first = GLO::HERINNERING.rows().back();
  first.GEOPEND = 1;
  GLO::HERINNERING.remove_if([](const ovbase::Reminder& r) { return r.NUMMER == 1; });
  GLO::HERINNERING.add(first);
  activity(1, "JAN", day, rt::make_time(11, 0, 0), 15);
  UPDATECRMQUEUE(2);
  activity(2, "JAN", day, rt::make_time(0, 10, 0), 30, false);
  UPDATECRMQUEUE(2);
  activity(3, "JAN", day, 0, 0);
  UPDATECRMQUEUE(3);

  rows = GLO::HERINNERING.rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].NUMMER, 1);
  EXPECT_EQ(rows[0].TIJD, rt::make_time(10, 45, 0));
  EXPECT_EQ(rows[0].GEOPEND, 1);
  GLO::HERINNERING.clear();
}

}  // namespace
}  // namespace ovlogic::testing
