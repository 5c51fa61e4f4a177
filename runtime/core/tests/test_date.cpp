/*
 * Checks the calendar and clock functions, in which a date is a day number with 4 for 1 January
 * 1801, a time is a count of hundredths with 1 for midnight, and 0 means none. Tables of known
 * values fix single points, and loops over all days and times show that nothing between them
 * breaks the conversions. The packed record forms are checked in both directions. The clock test
 * alone depends on the moment it runs; the others give the same result on any day.
 */
#include "runtime/core/date.h"

#include <gtest/gtest.h>

#include <climits>
#include <ctime>

namespace rt {
namespace {

constexpr DateNum last_date = 2994626;  // 31 December 9999

TEST(Date, KnownDayNumbers) {
  struct Case {
    Ymd ymd;
    DateNum day;
  };
  // The pairs around the end of February show the century rule: in 1900 the 28th and 1 March have
  // adjacent numbers, 36221 and 36222, while in 2000 the 29th is 72746 and 1 March 72747.
  const Case cases[] = {
      {{1801, 1, 1}, 4},      {{1900, 2, 28}, 36221}, {{1900, 3, 1}, 36222},
      {{2000, 2, 29}, 72746}, {{2000, 3, 1}, 72747},  {{1970, 1, 1}, 61730},
      {{2026, 12, 12}, 82529}, {{9999, 12, 31}, last_date},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.day);
    EXPECT_EQ(make_date(c.ymd.year, c.ymd.month, c.ymd.day), c.day);
    EXPECT_EQ(to_ymd(c.day), c.ymd);
    EXPECT_EQ(day_of(c.day), c.ymd.day);
    EXPECT_EQ(month_of(c.day), c.ymd.month);
    EXPECT_EQ(year_of(c.day), c.ymd.year);
  }
}

// Every day from 1801 to 9999 follows the one before it in the calendar, converts back to
// its own number and survives the record layout.
TEST(Date, EveryDayFollowsThePreviousOne) {
  // The walk is anchored at the first date, and each later day is compared with the successor
  // worked out from the day before. An error in one month length thus shows at that month's end.
  Ymd prev = to_ymd(4);
  ASSERT_EQ(prev, (Ymd{1801, 1, 1}));
  for (DateNum d = 5; d <= last_date; ++d) {
    const Ymd cur = to_ymd(d);
    Ymd expected = prev;
    if (++expected.day > days_in_month(prev.year, prev.month)) {
      expected.day = 1;
      if (++expected.month > 12) {
        expected.month = 1;
        ++expected.year;
      }
    }
    // One plain condition with FAIL, which leaves the test at the first wrong day, instead of a
    // message for each of the millions of days after it.
    if (cur != expected || make_date(cur.year, cur.month, cur.day) != d ||
        unpack_date(pack_date(d)) != d) {
      FAIL() << "day " << d << " is " << cur.day << "-" << cur.month << "-" << cur.year;
    }
    prev = cur;
  }
  EXPECT_EQ(prev, (Ymd{9999, 12, 31}));
}

TEST(Date, NoDateAndNegativeDatesHaveNoParts) {
  // INT_MIN is here because negating it or subtracting from it overflows, so the functions must
  // refuse it before they calculate.
  for (DateNum d : {0, -1, INT_MIN}) {
    SCOPED_TRACE(d);
    EXPECT_EQ(to_ymd(d), Ymd{});
    EXPECT_EQ(day_of(d), 0);
    EXPECT_EQ(month_of(d), 0);
    EXPECT_EQ(year_of(d), 0);
    // 0 is also the answer for a Sunday, so a caller has to test the date itself and not the
    // weekday to find out that there is none.
    EXPECT_EQ(weekday_of(d), 0);
    EXPECT_EQ(iso_week(d), 0);
    EXPECT_EQ(add_months(d, 1), 0);
    EXPECT_EQ(first_day_of_month(d), 0);
    EXPECT_EQ(last_day_of_month(d), 0);
    EXPECT_EQ(pack_date(d), 0u);
  }
}

// Months outside 1 to 12 are carried into the year first, and the days are then counted on from
// that month. {2023, 14, 0} is day 0 of February 2024, hence 31 January 2024. {1800, 1, 400} shows
// that only the result has to lie in the range: 1800 has 365 days, which leaves day 35 of 1801, 4
// February.
TEST(Date, MakeDateRollsOver) {
  struct Case {
    int year, month, day;
    Ymd expected;
  };
  const Case cases[] = {
      {2024, 13, 1, {2025, 1, 1}},    {2024, 25, 1, {2026, 1, 1}},
      {2024, 0, 15, {2023, 12, 15}},  {2024, -1, 15, {2023, 11, 15}},
      {2024, -12, 1, {2022, 12, 1}},  {2024, 3, 0, {2024, 2, 29}},
      {2023, 3, 0, {2023, 2, 28}},    {2024, 3, -1, {2024, 2, 28}},
      {2024, 1, 32, {2024, 2, 1}},    {2024, 1, 366, {2024, 12, 31}},
      {2023, 2, 31, {2023, 3, 3}},    {2024, 2, 31, {2024, 3, 2}},
      {2024, 1, 0, {2023, 12, 31}},   {1800, 1, 400, {1801, 2, 4}},
      {2023, 14, 0, {2024, 1, 31}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.day << "-" << c.month << "-" << c.year);
    EXPECT_EQ(to_ymd(make_date(c.year, c.month, c.day)), c.expected);
  }
}

// The first rows lie just one day or month past either end. Those with INT_MAX and INT_MIN would
// wrap in plain int arithmetic and might then land on a valid date by accident.
TEST(Date, MakeDateOutsideTheRangeGivesNoDate) {
  struct Case {
    int year, month, day;
  };
  const Case cases[] = {
      {1800, 12, 31}, {1801, 1, 0},      {1801, 0, 1},          {9999, 12, 32},
      {9999, 13, 1},  {10000, 1, 1},     {0, 0, 0},             {2024, INT_MAX, 1},
      {2024, 1, INT_MAX}, {2024, INT_MIN, INT_MIN}, {INT_MAX, INT_MAX, INT_MAX},
      {INT_MIN, INT_MIN, INT_MIN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.day << "-" << c.month << "-" << c.year);
    EXPECT_EQ(make_date(c.year, c.month, c.day), 0);
  }
}

// Unlike make_date, is_valid_date carries nothing over: 29 February 2023 is refused here, where
// make_date would give 1 March.
TEST(Date, ValidDates) {
  struct Case {
    int year, month, day;
    bool valid;
  };
  const Case cases[] = {
      {2024, 2, 29, true},  {2023, 2, 29, false},  {1900, 2, 29, false}, {2000, 2, 29, true},
      {2024, 4, 30, true},  {2024, 4, 31, false},  {2024, 12, 31, true}, {2024, 13, 1, false},
      {2024, 0, 1, false},  {2024, 1, 0, false},   {2024, 1, -1, false}, {1801, 1, 1, true},
      {1800, 12, 31, false}, {9999, 12, 31, true}, {10000, 1, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.day << "-" << c.month << "-" << c.year);
    EXPECT_EQ(is_valid_date(c.year, c.month, c.day), c.valid);
  }
  EXPECT_FALSE(is_leap_year(1900));
  EXPECT_TRUE(is_leap_year(2000));
  EXPECT_TRUE(is_leap_year(2024));
  EXPECT_FALSE(is_leap_year(2100));
  EXPECT_EQ(days_in_month(2024, 2), 29);
  EXPECT_EQ(days_in_month(2023, 2), 28);
  // A month that does not exist has 0 days; it is not carried into the next year.
  EXPECT_EQ(days_in_month(2024, 13), 0);
}

// A day the target month lacks becomes that month's last day and does not spill over: 31 January
// 2024 plus one month is 29 February, where make_date with day 31 gives 2 March. The way back is
// therefore not certain to return the first date.
TEST(Date, AddMonthsKeepsTheDayOrTakesTheMonthEnd) {
  struct Case {
    Ymd from;
    int n;
    Ymd expected;
  };
  const Case cases[] = {
      {{2024, 1, 31}, 1, {2024, 2, 29}},   {{2023, 1, 31}, 1, {2023, 2, 28}},
      {{2024, 2, 29}, 12, {2025, 2, 28}},  {{2024, 2, 29}, 48, {2028, 2, 29}},
      {{2024, 3, 31}, -1, {2024, 2, 29}},  {{2024, 8, 31}, 1, {2024, 9, 30}},
      {{2024, 11, 15}, 3, {2025, 2, 15}},  {{2025, 2, 15}, -14, {2023, 12, 15}},
      {{2024, 1, 15}, -1, {2023, 12, 15}}, {{2024, 5, 31}, 0, {2024, 5, 31}},
      {{1900, 1, 31}, 1, {1900, 2, 28}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from.day << "-" << c.from.month << "-" << c.from.year
                                    << " + " << c.n);
    EXPECT_EQ(to_ymd(add_months(make_date(c.from.year, c.from.month, c.from.day), c.n)), c.expected);
  }
  // Leaving the range on either side gives 0, the same as having no date to begin with.
  EXPECT_EQ(add_months(make_date(9999, 12, 15), 1), 0);
  EXPECT_EQ(add_months(make_date(1801, 1, 15), -1), 0);
  EXPECT_EQ(add_months(make_date(2024, 1, 15), INT_MAX), 0);
  EXPECT_EQ(add_months(make_date(2024, 1, 15), INT_MIN), 0);
}

TEST(Date, MonthBounds) {
  const DateNum d = make_date(2024, 2, 15);
  EXPECT_EQ(to_ymd(first_day_of_month(d)), (Ymd{2024, 2, 1}));
  EXPECT_EQ(to_ymd(last_day_of_month(d)), (Ymd{2024, 2, 29}));
  EXPECT_EQ(to_ymd(last_day_of_month(make_date(1900, 2, 1))), (Ymd{1900, 2, 28}));
  EXPECT_EQ(to_ymd(first_day_of_month(make_date(2024, 1, 31)) - 1), (Ymd{2023, 12, 31}));
  // At the two ends of the range the bounds are the ends themselves, so neither function may step
  // outside it on the way.
  EXPECT_EQ(first_day_of_month(4), 4);
  EXPECT_EQ(last_day_of_month(last_date), last_date);
}

// The expected values equal the day number modulo 7: 82529 is 7 * 11789 + 6, a Saturday.
TEST(Date, WeekdayCountsFromSunday) {
  EXPECT_EQ(weekday_of(4), 4);                            // Thursday 1 January 1801
  EXPECT_EQ(weekday_of(82529), 6);                        // Saturday 12 December 2026
  EXPECT_EQ(weekday_of(make_date(2024, 5, 12)), 0);       // Sunday
  EXPECT_EQ(weekday_of(make_date(2024, 5, 13)), 1);       // Monday
  EXPECT_EQ(weekday_of(last_date), 5);                    // Friday 31 December 9999
}

// An ISO week runs from Monday and belongs to the year that holds its Thursday. Friday 1 January
// 2021 has its Thursday on 31 December 2020 and so is in week 53, while Tuesday 31 December 2024
// has it on 2 January 2025 and is in week 1. Sunday closes a week here, although weekday_of starts
// with it.
TEST(Date, IsoWeekAtYearBoundaries) {
  struct Case {
    Ymd ymd;
    int week;
  };
  const Case cases[] = {
      {{2020, 12, 28}, 53}, {{2021, 1, 1}, 53},   {{2021, 1, 3}, 53},   {{2021, 1, 4}, 1},
      {{2023, 12, 31}, 52}, {{2024, 1, 1}, 1},    {{2024, 12, 31}, 1},  {{2025, 12, 29}, 1},
      {{2016, 1, 1}, 53},   {{2017, 1, 1}, 52},   {{2017, 1, 2}, 1},    {{2026, 12, 31}, 53},
      {{2027, 1, 1}, 53},   {{2024, 5, 15}, 20},  {{2024, 5, 12}, 19},  {{1801, 1, 1}, 1},
      {{9999, 12, 31}, 52},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ymd.day << "-" << c.ymd.month << "-" << c.ymd.year);
    EXPECT_EQ(iso_week(make_date(c.ymd.year, c.ymd.month, c.ymd.day)), c.week);
  }
}

// A time is its hundredths since midnight plus 1. For 13:45:30.07 that is 4680000 + 270000 + 3000
// + 7 + 1 = 4953008.
TEST(Time, PartsAndNumbers) {
  struct Case {
    Hms hms;
    TimeNum t;
  };
  const Case cases[] = {
      {{0, 0, 0, 0}, 1},           {{0, 0, 0, 1}, 2},          {{0, 0, 1, 0}, 101},
      {{0, 1, 0, 0}, 6001},        {{1, 0, 0, 0}, 360001},     {{23, 59, 0, 0}, 8634001},
      {{23, 59, 59, 99}, 8640000}, {{13, 45, 30, 7}, 4953008},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    EXPECT_EQ(make_time(c.hms.hours, c.hms.minutes, c.hms.seconds, c.hms.hundredths), c.t);
    EXPECT_EQ(to_hms(c.t), c.hms);
  }
  // A part may exceed its usual limit as long as the sum stays within the day.
  EXPECT_EQ(make_time(0, 90, 0), make_time(1, 30, 0));
  EXPECT_EQ(make_time(10, 0, 0), make_time(9, 59, 59, 100));
  EXPECT_EQ(to_hms(0), Hms{});
  EXPECT_EQ(to_hms(-5), Hms{});
}

// 24:00:00 would be 8640001, one past the last time, and does not wrap to midnight. The extreme
// values need a sum wider than int.
TEST(Time, OutsideTheDayGivesNoTime) {
  EXPECT_EQ(make_time(24, 0, 0), 0);
  EXPECT_EQ(make_time(23, 59, 59, 100), 0);
  EXPECT_EQ(make_time(0, 0, 0, -1), 0);
  EXPECT_EQ(make_time(INT_MAX, INT_MAX, INT_MAX, INT_MAX), 0);
  EXPECT_EQ(make_time(INT_MIN, INT_MIN, INT_MIN, INT_MIN), 0);
}

// Read from the high byte down, 0x07EA0C0C is year 0x07EA = 2026, month 12, day 12, and 0x0D2D1E07
// is 13 hours, 45 minutes, 30 seconds and 7 hundredths.
TEST(Pack, RecordLayouts) {
  // Byte 0 first: day, month, year low, year high / hundredths, seconds, minutes, hours.
  EXPECT_EQ(pack_date(82529), 0x07EA0C0Cu);  // 12-12-2026
  EXPECT_EQ(unpack_date(0x07EA0C0Cu), 82529);
  EXPECT_EQ(pack_date(4), 0x07090101u);
  EXPECT_EQ(pack_time(4953008), 0x0D2D1E07u);  // 13:45:30.07
  EXPECT_EQ(unpack_time(0x0D2D1E07u), 4953008);
  EXPECT_EQ(pack_date(0), 0u);
  EXPECT_EQ(unpack_date(0), 0);
  EXPECT_EQ(pack_time(0), 0u);
  EXPECT_EQ(unpack_time(0), 0);
  // Midnight has the bytes of "no time".
  EXPECT_EQ(pack_time(1), 0u);
}

TEST(Pack, EveryTimeOfDayRoundTrips) {
  // Starts at 2 because 1, midnight, packs to 0 and comes back as 0.
  for (TimeNum t = 2; t <= 8640000; ++t) {
    if (unpack_time(pack_time(t)) != t) FAIL() << "time " << t;
  }
}

// Unpacking checks the parts and does not carry them over: 31 February gives 0, not a day in
// March. In the other direction, numbers just outside the range pack to 0.
TEST(Pack, BytesThatNameNothingGiveZero) {
  const auto date_bytes = [](unsigned day, unsigned month, unsigned year) {
    return day | month << 8 | year << 16;
  };
  EXPECT_EQ(unpack_date(date_bytes(31, 2, 2023)), 0);
  EXPECT_EQ(unpack_date(date_bytes(1, 13, 2023)), 0);
  EXPECT_EQ(unpack_date(date_bytes(0, 1, 2023)), 0);
  EXPECT_EQ(unpack_date(date_bytes(31, 12, 1800)), 0);
  EXPECT_EQ(pack_date(3), 0u);  // 31-12-1800 lies before the first date
  EXPECT_EQ(pack_date(last_date + 1), 0u);

  const auto time_bytes = [](unsigned hours, unsigned minutes, unsigned seconds, unsigned hundredths) {
    return hundredths | seconds << 8 | minutes << 16 | hours << 24;
  };
  EXPECT_EQ(unpack_time(time_bytes(24, 0, 0, 0)), 0);
  EXPECT_EQ(unpack_time(time_bytes(12, 60, 0, 0)), 0);
  EXPECT_EQ(unpack_time(time_bytes(12, 0, 60, 0)), 0);
  EXPECT_EQ(unpack_time(time_bytes(12, 0, 0, 100)), 0);
  EXPECT_EQ(pack_time(8640001), 0u);
}

// Retries when midnight (or a second boundary) passes between the readings.
TEST(Clock, TodayAndTimeAreLocal) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::timespec before{}, after{};
    ASSERT_EQ(std::timespec_get(&before, TIME_UTC), TIME_UTC);
    const DateNum d = today();
    const TimeNum t = clock_time();
    ASSERT_EQ(std::timespec_get(&after, TIME_UTC), TIME_UTC);
    // Only when both readings fall in the same second must today and clock_time, called between
    // them, agree with the first reading.
    if (before.tv_sec != after.tv_sec) continue;
    std::tm tm{};
    ASSERT_NE(localtime_r(&before.tv_sec, &tm), nullptr);
    // The C library counts years from 1900 and months from 0.
    EXPECT_EQ(to_ymd(d), (Ymd{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday}));
    const Hms hms = to_hms(t);
    EXPECT_EQ(hms.hours, tm.tm_hour);
    EXPECT_EQ(hms.minutes, tm.tm_min);
    EXPECT_EQ(hms.seconds, tm.tm_sec);
    return;
  }
  FAIL() << "the clock kept moving between readings";
}

}  // namespace
}  // namespace rt
