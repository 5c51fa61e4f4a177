/*
 * Turns calendar dates and clock times into plain numbers and back, so that days can be counted
 * and compared as integers. days_from_civil and civil_from_days do the calendar arithmetic from
 * 1970, and epoch shifts their counts to the numbering used outside. The number 0 stands for no
 * date or no time: makers return it for results out of range, and readers treat 0 and below as
 * empty.
 */
#include "runtime/core/date.h"

#include <algorithm>
#include <ctime>
#include <limits>

namespace rt {

namespace {

// Day counts run in 64 bits internally so that make_date and add_months can take any int
// arguments (month 2^31 - 1 included) without overflow; only results in range leave here.
using Days = std::int64_t;

// Rounds down where C++ division cuts towards zero: floor_div(-1, 400) is -1, which keeps the
// remainders taken from it from going negative.
constexpr Days floor_div(Days a, Days b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// Days from 1 January 1970 to y-m-d in the proleptic Gregorian calendar (m in 1..12, d may
// run past the month). Counts whole 400-year eras, so it costs the same for every year.
constexpr Days days_from_civil(Days y, int m, Days d) {
  // Years run from 1 March here, which puts the leap day last, so month offsets are the same in
  // every year.
  y -= m <= 2;
  const Days era = floor_div(y, 400);
  const Days yoe = y - era * 400;                                  // 0..399
  // April gives (153 * 1 + 2) / 5 = 31, the length of March.
  const Days doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;  // from 1 March
  const Days doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

struct Civil {
  Days year;
  int month, day;
};

constexpr Civil civil_from_days(Days z) {
  z += 719468;
  const Days era = floor_div(z, 146097);
  const Days doe = z - era * 146097;                                      // 0..146096
  // Takes the leap days out before dividing by 365. Without the last term, day 146096, the era's
  // closing leap day, would come out as year 400.
  const Days yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // 0..399
  const Days doy = doe - (365 * yoe + yoe / 4 - yoe / 100);               // 0..365
  const Days mp = (5 * doy + 2) / 153;                                    // 0 = March
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (month <= 2), month, day};
}

// Day 0 is a Sunday, which lets weekday_of use d % 7 directly.
constexpr Days epoch = days_from_civil(1800, 12, 28);

constexpr Days day_number(Days y, int m, Days d) { return days_from_civil(y, m, d) - epoch; }

constexpr DateNum first_date = static_cast<DateNum>(day_number(1801, 1, 1));
constexpr DateNum last_date = static_cast<DateNum>(day_number(9999, 12, 31));
static_assert(first_date == 4);
static_assert(day_number(2026, 12, 12) == 82529);

constexpr TimeNum hundredths_per_day = 24 * 60 * 60 * 100;

DateNum in_range_or_zero(Days n) {
  return n >= first_date && n <= last_date ? static_cast<DateNum>(n) : 0;
}

// Year and month (1..12) of a month counted from 1 January of year 0.
Civil from_month_count(Days months) {
  // The floor keeps the month in 1..12 for negative counts too: -1 is December of year -1.
  return {floor_div(months, 12), static_cast<int>(months - floor_div(months, 12) * 12) + 1, 1};
}

bool local_now(std::tm& out, long& nanoseconds) {
  std::timespec ts{};
  if (std::timespec_get(&ts, TIME_UTC) != TIME_UTC) return false;
  nanoseconds = ts.tv_nsec;
  return localtime_r(&ts.tv_sec, &out) != nullptr;
}

}  // namespace

DateNum today() {
  std::tm tm{};
  long ns = 0;
  if (!local_now(tm, ns)) return 0;
  return make_date(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

TimeNum clock_time() {
  std::tm tm{};
  long ns = 0;
  if (!local_now(tm, ns)) return 0;
  // A leap second (tm_sec 60) stays within the day's last second.
  return make_time(tm.tm_hour, tm.tm_min, std::min(tm.tm_sec, 59), static_cast<int>(ns / 10000000));
}

DateNum make_date(int year, int month, int day) {
  // Months are carried into the year first, then days are counted from the first of that month, so
  // excess rolls over: 30 February 2025 becomes 2 March, and day 0 the last day of the month
  // before.
  const Civil ym = from_month_count(Days{year} * 12 + (Days{month} - 1));
  return in_range_or_zero(day_number(ym.year, ym.month, 1) + (Days{day} - 1));
}

bool is_valid_date(int year, int month, int day) {
  return year >= 1801 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= days_in_month(year, month);
}

Ymd to_ymd(DateNum d) {
  if (d <= 0) return {};
  const Civil c = civil_from_days(Days{d} + epoch);
  return {static_cast<int>(c.year), c.month, c.day};
}

int day_of(DateNum d) { return to_ymd(d).day; }
int month_of(DateNum d) { return to_ymd(d).month; }
int year_of(DateNum d) { return to_ymd(d).year; }

// 0 is Sunday and 6 Saturday; an empty date gives 0 as well.
int weekday_of(DateNum d) { return d > 0 ? d % 7 : 0; }

bool is_leap_year(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int days_in_month(int year, int month) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && is_leap_year(year) ? 29 : days[month - 1];
}

DateNum add_months(DateNum d, int n) {
  if (d <= 0) return 0;
  const Ymd from = to_ymd(d);
  const Civil to = from_month_count(Days{from.year} * 12 + (from.month - 1) + n);
  if (to.year < 1801 || to.year > 9999) return 0;
  const int year = static_cast<int>(to.year);
  // The day is cut to the target month's length: 31 January 2024 plus one month is 29 February.
  // Two single steps can therefore end on another day than one step of two.
  return make_date(year, to.month, std::min(from.day, days_in_month(year, to.month)));
}

int iso_week(DateNum d) {
  if (d <= 0) return 0;
  // The week belongs to the year of its Thursday; weeks run Monday to Sunday.
  const int monday_based = (weekday_of(d) + 6) % 7;  // 0 Monday .. 6 Sunday
  // 1 January 2027, a Friday, has its Thursday on 31 December 2026, 364 days after that year
  // began: week 364 / 7 + 1 = 53.
  const Days thursday = Days{d} - monday_based + 3;
  const Days year = civil_from_days(thursday + epoch).year;
  return static_cast<int>((thursday - day_number(year, 1, 1)) / 7 + 1);
}

DateNum first_day_of_month(DateNum d) {
  if (d <= 0) return 0;
  return d - day_of(d) + 1;
}

DateNum last_day_of_month(DateNum d) {
  if (d <= 0) return 0;
  const Ymd ymd = to_ymd(d);
  const Days last = Days{d} - ymd.day + days_in_month(ymd.year, ymd.month);
  return last <= std::numeric_limits<DateNum>::max() ? static_cast<DateNum>(last) : 0;
}

TimeNum make_time(int hours, int minutes, int seconds, int hundredths) {
  const std::int64_t t =
      std::int64_t{hours} * 360000 + std::int64_t{minutes} * 6000 + std::int64_t{seconds} * 100 + hundredths;
  // Only the total is checked, so 90 minutes pass as 1:30. Adding 1 makes midnight 1 and the day's
  // last hundredth 8640000, leaving 0 free.
  return t >= 0 && t < hundredths_per_day ? static_cast<TimeNum>(t + 1) : 0;
}

Hms to_hms(TimeNum t) {
  if (t <= 0) return {};
  const int h = t - 1;
  return {h / 360000, h / 6000 % 60, h / 100 % 60, h % 100};
}

std::uint32_t pack_date(DateNum d) {
  if (d < first_date || d > last_date) return 0;
  const Ymd ymd = to_ymd(d);
  // 12 December 2026 becomes 0x07EA0C0C.
  return static_cast<std::uint32_t>(ymd.day) | static_cast<std::uint32_t>(ymd.month) << 8 |
         static_cast<std::uint32_t>(ymd.year) << 16;
}

DateNum unpack_date(std::uint32_t packed) {
  const int day = static_cast<int>(packed & 0xFF);
  const int month = static_cast<int>(packed >> 8 & 0xFF);
  const int year = static_cast<int>(packed >> 16);
  // Checked beforehand, because make_date would roll 30 February into March instead of refusing
  // it.
  return is_valid_date(year, month, day) ? make_date(year, month, day) : 0;
}

std::uint32_t pack_time(TimeNum t) {
  if (t <= 0 || t > hundredths_per_day) return 0;
  const Hms hms = to_hms(t);
  return static_cast<std::uint32_t>(hms.hundredths) | static_cast<std::uint32_t>(hms.seconds) << 8 |
         static_cast<std::uint32_t>(hms.minutes) << 16 | static_cast<std::uint32_t>(hms.hours) << 24;
}

TimeNum unpack_time(std::uint32_t packed) {
  if (packed == 0) return 0;
  const int hundredths = static_cast<int>(packed & 0xFF);
  const int seconds = static_cast<int>(packed >> 8 & 0xFF);
  const int minutes = static_cast<int>(packed >> 16 & 0xFF);
  const int hours = static_cast<int>(packed >> 24);
  // Each part is checked because make_time would carry 75 seconds into the minutes.
  if (hundredths > 99 || seconds > 59 || minutes > 59 || hours > 23) return 0;
  return make_time(hours, minutes, seconds, hundredths);
}

}  // namespace rt
