// The ledger's balance of one VAT-return rubric over a stretch of months: the months count,
// not the days, over a year end too; a code compared exactly; credits positive and exact past
// what a nine-digit amount holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovcodes/tests/raw_rows.h"
#include "ovtrade/statistics/rubric_balance.h"
#include "ovtrade/statistics/tests/stats_test.h"

namespace ovtrade::statistics::testing {
namespace {

using ovcodes::testing::raw_insert;
using ovtrade::testing::dec;

class RubricBalance : public StatsTest {
protected:
  // Accounts 1630 and 1631 on "3b", 1640 on " 3b" (no rubric), 1650 on "1a".
  static void ledger() {
    for (auto [account, code] : {std::pair{1630, "3b"}, std::pair{1631, "3b"}, std::pair{1640, " 3b"},
                                 std::pair{1650, "1a"}})
      raw_insert(Access::SCHEMA, [&] {
        SCH.NUMMER = account;
        SCH.NAAM = "Rekening " + std::to_string(account);
        SCH.OB = code;
      });
    struct Line {
      std::int32_t id, account;
      int year, period;
      const char* amount;
    };
    std::int32_t id = 0;
    for (const Line& l : {Line{0, 1630, 2025, 10, "-1.00"}, Line{0, 1630, 2025, 11, "-10.00"},
                          Line{0, 1631, 2025, 12, "-20.00"}, Line{0, 1630, 2026, 0, "-1000.00"},
                          Line{0, 1630, 2026, 1, "-100.00"}, Line{0, 1630, 2026, 2, "5.00"},
                          Line{0, 1631, 2026, 3, "-2000.00"}, Line{0, 1630, 2026, 4, "-9000000.01"},
                          Line{0, 1631, 2026, 6, "-9000000.01"}, Line{0, 1630, 2026, 7, "-300.00"},
                          Line{0, 1640, 2026, 4, "-77.00"}, Line{0, 1650, 2026, 5, "-88.00"}})
      raw_insert(Access::GROOTBOEKJOURNAAL, [&] {
        GBJ.ID = ++id;
        GBJ.REGEL = dec("1");
        GBJ.BOEKJAAR = l.year;
        GBJ.PERIODE = l.period;
        GBJ.REKENING = l.account;
        GBJ.BEDRAG = dec(l.amount);
      });
  }
};

TEST_P(RubricBalance, TheMonthsOfTheDatesCountOverAYearEndAndExactly) {
  ledger();
  const auto d = [](int y, int m, int day) { return rt::make_date(y, m, day); };
  struct Case {
    rt::DateNum from, to;
    const char* rubric;
    const char* expected;
  } cases[] = {
      // Periods 4 to 6: June's line booked in period 7 is not among them; past DECIMAL(9,2).
      {d(2026, 4, 1), d(2026, 6, 30), "3b", "18000000.02"},
      // The days do not count, the months do.
      {d(2026, 4, 30), d(2026, 6, 1), "3b", "18000000.02"},
      // November to February: 2025's periods 11 and 12, 2026's 1 and 2 (not its opening 0).
      {d(2025, 11, 1), d(2026, 2, 28), "3b", "125.00"},
      {d(2025, 10, 1), d(2026, 3, 31), "3b", "2126.00"},
      // A stretch that ends before it starts, a rubric nobody books on, one code of another.
      {d(2026, 6, 1), d(2026, 4, 30), "3b", "0"},
      {d(2026, 1, 1), d(2026, 12, 31), "4a", "0"},
      {d(2026, 1, 1), d(2026, 12, 31), "1a", "88.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rubric) + " " + std::to_string(c.from) + "-" + std::to_string(c.to));
    const auto balance = rubric_balance(c.from, c.to, c.rubric);
    ASSERT_TRUE(balance.has_value());
    EXPECT_EQ(*balance, dec(c.expected));
  }
  EXPECT_EQ(GETSALDOOBRUBRIEK(d(2025, 11, 1), d(2026, 2, 28), "3b"), dec("125"));
}

INSTANTIATE_TEST_SUITE_P(Drivers, RubricBalance, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovtrade::statistics::testing
