/*
 * Builds the short day and week text of a date from a table of day abbreviations that starts at
 * Sunday.
 */
#include "ovlogic/day_names.h"

#include <array>
#include <string_view>

namespace Ovlogic {

std::string GETDAGVANDEWEEK(rt::DateNum date) {
  if (date <= 0) return {};
  static constexpr std::array<std::string_view, 7> days = {"zo", "ma", "di", "wo", "do", "vr", "za"};
  const int week = rt::iso_week(date);
  std::string out(days[static_cast<std::size_t>(rt::weekday_of(date))]);
  out += " wk";
  // Two separate digits keep the length fixed: week 7 gives "07".
  out += static_cast<char>('0' + week / 10);
  out += static_cast<char>('0' + week % 10);
  return out;
}

}  // namespace Ovlogic
