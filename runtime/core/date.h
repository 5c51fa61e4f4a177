#pragma once
// Day and time numbers, as every record field and calculation holds dates and times.
//   DateNum: days counted from 28 December 1800 (day 4 is 1 January 1801; 82529 is
//            12 December 2026); 0 means "no date".
//   TimeNum: hundredths of a second since midnight plus one (1 is 00:00:00.00, 8640000 is
//            23:59:59.99); 0 means "no time".
// Ordinary integer arithmetic applies: a date plus 30 is thirty days later, the difference
// of two dates is a number of days.

#include <cstdint>

namespace rt {

using DateNum = std::int32_t;
using TimeNum = std::int32_t;

struct Ymd {
  int year = 0, month = 0, day = 0;
  friend bool operator==(const Ymd&, const Ymd&) = default;
};

// Today's date and the current time of day in local time (TZ).
DateNum today();
TimeNum clock_time();

// The date of day/month/year. Out-of-range months and days roll over as the runtime's own
// date function does: month 13 is January of the next year, month 0 December of the year
// before, day 0 the last day of the month before, day 32 of January the 1st of February.
// Results before 1 January 1801 or after 31 December 9999 give 0.
DateNum make_date(int year, int month, int day);
// Whether day/month/year names a real calendar day from 1801 to 9999.
bool is_valid_date(int year, int month, int day);

// Parts of a date; all give 0 for date 0 or a negative date.
Ymd to_ymd(DateNum d);
int day_of(DateNum d);
int month_of(DateNum d);
int year_of(DateNum d);
// 0 Sunday, 1 Monday ... 6 Saturday (the day number modulo 7).
int weekday_of(DateNum d);
int days_in_month(int year, int month);
bool is_leap_year(int year);

// n months later (or earlier for negative n), on the same day of the month or the last day
// of the target month when it is shorter (31 January + 1 month = 28 or 29 February).
DateNum add_months(DateNum d, int n);
// ISO 8601 week number (1..53).
int iso_week(DateNum d);
// The first and the last day of the month that holds d (0 for date 0 or a negative date):
// the bounds of the monthly periods that reports and bookings default to.
DateNum first_day_of_month(DateNum d);
DateNum last_day_of_month(DateNum d);

// Time numbers. Parts beyond their range carry over (minute 90 is half past the next hour);
// a result outside 00:00:00.00 .. 23:59:59.99 gives 0. to_hms gives zeros for time 0.
TimeNum make_time(int hours, int minutes, int seconds, int hundredths = 0);
struct Hms {
  int hours = 0, minutes = 0, seconds = 0, hundredths = 0;
  friend bool operator==(const Hms&, const Hms&) = default;
};
Hms to_hms(TimeNum t);

// The 4-byte record layouts of DATE and TIME fields: day, month, year (little-endian 16-bit),
// and hundredths, seconds, minutes, hours. Used by the fixed-length file formats.
// A date or time that the layout cannot hold, and bytes that name no real date or time,
// become 0. Midnight (time 1) and "no time" share the all-zero bytes and read back as 0.
std::uint32_t pack_date(DateNum d);
DateNum unpack_date(std::uint32_t packed);
std::uint32_t pack_time(TimeNum t);
TimeNum unpack_time(std::uint32_t packed);

}  // namespace rt
