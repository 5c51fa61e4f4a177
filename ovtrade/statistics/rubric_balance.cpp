/*
 * Adds up one rubric's ledger sums year by year, because each query covers periods of a single
 * year; the by-name function wraps this and turns a failed read into a message and 0.
 */
#include "ovtrade/statistics/rubric_balance.h"

#include <cstdint>
#include <map>
#include <string>

#include "ovlogic/ledger.h"
#include "ovlogic/windows.h"
#include "runtime/core/messages.h"

namespace ovtrade::statistics {

std::optional<rt::Decimal> rubric_balance(rt::DateNum from, rt::DateNum to, std::string_view rubric) {
  rt::Decimal total(0);
  if (from <= 0 || to <= 0 || rubric.empty()) return total;
  const int from_year = rt::year_of(from), to_year = rt::year_of(to);
  const int from_month = rt::month_of(from), to_month = rt::month_of(to);
  // Months counted as one number compare across years: December 2025 is 24312, January 2026 is
  // 24313.
  if (from_year * 12 + from_month > to_year * 12 + to_month) return total;
  for (int year = from_year; year <= to_year; ++year) {
    // November 2025 through February 2026 asks for 11 to 12 of 2025, then 1 to 2 of 2026.
    const auto first = static_cast<std::uint8_t>(year == from_year ? from_month : 1);
    const auto last = static_cast<std::uint8_t>(year == to_year ? to_month : 12);
    const auto sums = ovlogic::rubric_sums(static_cast<std::int16_t>(year), first, last, rubric);
    if (!sums) return std::nullopt;
    // Subtracting flips the sign: a sum of -2000.00 adds 2000.00.
    if (const auto it = sums->find(std::string(rubric)); it != sums->end()) total -= it->second;
  }
  return total;
}

}  // namespace ovtrade::statistics

rt::Decimal GETSALDOOBRUBRIEK(rt::DateNum from, rt::DateNum to, std::string_view rubric) {
  const auto balance = ovtrade::statistics::rubric_balance(from, to, rubric);
  if (!balance) {
    ovlogic::tell({.title = "Fout",
                   .text = "Het grootboek kon niet worden gelezen; het saldo van rubriek " + std::string(rubric) +
                           " is niet bepaald.",
                   .icon = rt::MessageIcon::Stop});
    return rt::Decimal(0);
  }
  return *balance;
}
