#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovlogic/lookups.h"
#include "ovlogic/periods.h"
#include "ovlogic/tests/ovlogic_fixture.h"
#include "runtime/core/date.h"
#include "runtime/data/driver.h"
#include "runtime/data/file_manager.h"

namespace ovlogic::testing {
namespace {

using Periods = OvlogicTest;

TEST_F(Periods, AClosedPeriodOfAnExistingYearRefusesAndTellsOnlyWhenAsked) {
  ovbase::init_thread_managers(program_errors());
  rt::FileManager& years = *Access::BASISJAAR;
  ASSERT_EQ(years.open(), rt::Severity::Benign);
  // Stored as they stand: no administration record to satisfy the year's rules.
  rt::data::RowId id = 0;
  BAJ.clear();
  BAJ.NUMMER = 1;
  BAJ.JAAR = 2026;
  BAJ.PERIODEGESLOTEN[1] = 1;   // the opening balance
  BAJ.PERIODEGESLOTEN[4] = 1;   // March
  ASSERT_EQ(years.table_store()->insert(BAJ, id), rt::data::Status::Ok);
  BAJ.clear();
  BAJ.NUMMER = 2;  // another administration's year closes nothing here
  BAJ.JAAR = 2025;
  BAJ.PERIODEGESLOTEN[4] = 1;
  ASSERT_EQ(years.table_store()->insert(BAJ, id), rt::data::Status::Ok);
  years.close();

  struct Case {
    std::int16_t year;
    std::uint8_t period;
    std::uint8_t mode;
    int closed;
    bool told;
  };
  for (const Case& c : {Case{2026, 0, 0, 1, false}, Case{2026, 3, 0, 1, false}, Case{2026, 2, 0, 0, false},
                        Case{2026, 4, 0, 0, false}, Case{2026, 12, 0, 0, false}, Case{2026, 3, 5, 1, true},
                        Case{2026, 2, 5, 0, false}, Case{2025, 3, 1, 0, false}, Case{2027, 3, 0, 0, false}}) {
    SCOPED_TRACE(std::to_string(c.year) + "/" + std::to_string(c.period) + " mode " + std::to_string(c.mode));
    const std::size_t before = shown().size();
    EXPECT_EQ(Ovlogic::CHECKBOEKINGSPERIODE(c.year, c.period, c.mode), c.closed);
    // The posting's one read says the same, and tells nobody.
    const PeriodState state = period_state(c.year, c.period);
    EXPECT_EQ(state.closed, c.closed != 0);
    EXPECT_EQ(state.year_exists, c.year == 2026);
    const std::vector<std::string> now = shown();
    EXPECT_EQ(now.size() - before, c.told ? 1u : 0u);
    if (c.told) {
      EXPECT_EQ(now.back(), "Boekingsperiode gesloten!: De opgegeven datum valt binnen een afgesloten periode.");
    }
  }
  EXPECT_TRUE(fiscal_year_exists(2026));
  EXPECT_FALSE(fiscal_year_exists(2025));
}

// The names written above periods: months with the opening and closing periods, graph labels
// going round, quarters, and the number itself for years and whatever has no name.
TEST(PeriodNames, MonthsQuartersLabelsAndYears) {
  const struct {
    std::int16_t period;
    const char* kind;
    const char* name;
  } cases[] = {{0, "M", "Beginbalans"}, {1, "M", "januari"},  {12, "M", "december"},   {13, "M", "Afsluiting"},
               {14, "M", "14"},         {1, "V", "jan"},      {14, "V", "feb"},        {1, "K", "1e kwartaal"},
               {4, "k", "4e kwartaal"}, {5, "K", "5"},        {2023, "J", "2023"},     {3, "", "3"}};
  for (const auto& c : cases) EXPECT_EQ(Ovlogic::GETPERIODENAAM(c.period, c.kind), c.name) << c.period << c.kind;
}

// Week numbers round the turn of the year: week 1 may begin in December, the last days of a
// year may lie in its week 52 or 53, or in week 1 of the next.
TEST(PeriodNames, WeeksAroundTheTurnOfTheYear) {
  const struct {
    int year, month, day;
    std::uint8_t week;
  } cases[] = {{2026, 1, 1, 1},   {2025, 12, 29, 1},  {2025, 12, 28, 52}, {2020, 12, 31, 53},
               {2021, 1, 3, 53},  {2021, 1, 4, 1},    {2027, 1, 1, 53},   {2026, 12, 31, 53}};
  for (const auto& c : cases)
    EXPECT_EQ(Ovlogic::GETWEEK(rt::make_date(c.year, c.month, c.day)), c.week) << c.day << "-" << c.month << "-" << c.year;
  EXPECT_EQ(Ovlogic::GETWEEK(0), 0);
}

}  // namespace
}  // namespace ovlogic::testing
