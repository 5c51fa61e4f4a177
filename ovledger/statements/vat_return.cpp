/*
 * Turns the ledger's sums per rubric into the rounded figures and the printed lines of a Dutch VAT
 * return. vat_return gets its periods and rates from the two helpers above it, fills the turnover
 * and VAT maps rubric by rubric, works out the totals from those, and builds the lines last by
 * copying from the maps. That order matters, since the totals read rubrics filled before them and
 * the lines look their amounts up with at(), which throws for a code not yet filled. Nothing is
 * kept between calls.
 */
#include "ovledger/statements/vat_return.h"

#include <utility>

namespace ovledger::statements {

namespace {

using rt::Decimal;

// R(x): whole units, halves away from zero.
Decimal whole(const Decimal& x) { return x.round(0); }

// A code without a sum counts as zero, so vat_return can ask for a rubric without testing whether
// the ledger has it.
Decimal sum_of(const std::map<std::string, Decimal>& sums, std::string_view code) {
  const auto it = sums.find(std::string(code));
  return it == sums.end() ? Decimal() : it->second;
}

// The turnover on which `vat` is due at `rate` percent, in whole units.
Decimal base_of(const Decimal& vat, int rate) { return whole(vat * Decimal(100) / Decimal(rate)); }

// The VAT due at `rate` percent on `turnover`, in whole units.
Decimal due_on(const Decimal& turnover, int rate) { return whole(Decimal(rate) * turnover / Decimal(100)); }

}  // namespace

char vat_return_kind(std::string_view setting) {
  if (setting == "M") return 'M';
  if (setting == "K") return 'K';
  return 'J';
}

PeriodRange vat_periods(char kind, std::uint8_t period) {
  if (kind == 'M') {
    // A month outside 1 to 12 is not clamped: the caller gets a value-initialised range. The same
    // goes for quarters below.
    if (period < 1 || period > 12) return {};
    return {period, period};
  }
  if (kind == 'K') {
    if (period < 1 || period > 4) return {};
    // Quarter 2 gives 3 * 2 - 2 = 4 up to 3 * 2 = 6, so April to June.
    return {static_cast<std::uint8_t>(3 * period - 2), static_cast<std::uint8_t>(3 * period)};
  }
  return {1, 12};
}

VatRates vat_rates(std::int16_t year, char kind, std::uint8_t period) {
  VatRates r;
  // What a period means hangs on the kind: period 4 of 2012 is April for 'M' and stays at 19, but
  // the fourth quarter for 'K' and gets 21.
  const bool late_2012 = year == 2012 && ((kind == 'M' && period > 9) || (kind == 'K' && period > 3));
  r.high = year > 2012 || late_2012 ? 21 : 19;
  r.low = year >= 2019 ? 9 : 6;
  return r;
}

// The year starts from the booking year, not from the date's own year; only the month is taken
// from the date.
ProposedPeriod proposed_vat_period(char kind, rt::DateNum booking_date, std::int16_t booking_year) {
  const int month = rt::month_of(booking_date);
  ProposedPeriod p{booking_year, 0};
  if (kind == 'K') {
    // Whole division gives the last quarter completed: May is 5 / 3 = 1, March 3 / 3 = 1, and
    // February 0, which becomes quarter 4 of the year before.
    p.period = static_cast<std::uint8_t>(month / 3);
    if (p.period == 0) {
      p.period = 4;
      --p.year;
    }
  } else if (kind == 'M') {
    p.period = static_cast<std::uint8_t>(month - 1);
    if (p.period == 0) {
      p.period = 12;
      --p.year;
    }
  }
  return p;
}

VatReturn vat_return(const std::map<std::string, Decimal>& sums, std::int16_t year, char kind, std::uint8_t period,
                     char fictive) {
  VatReturn r;
  r.periods = vat_periods(kind, period);
  r.rates = vat_rates(year, kind, period);
  r.fictive = fictive == 'B' ? 'B' : 'G';
  const int high = r.rates.high;
  const int low = r.rates.low;
  auto& t = r.turnover;
  auto& v = r.vat;

  // Rubrics whose accounts are credited (VAT payable, turnover, the small-business reduction, the
  // VAT of 4a and 4b booked as such) change sign; those debited keep it.
  Decimal input_vat = sum_of(sums, "5b");
  // A credited sum of -2100.40 becomes 2100 here, and base_of then gives 2100 * 100 / 21 = 10000
  // at the high rate. The turnover is thus derived from the rounded VAT, not read from the ledger.
  v["1a"] = -whole(sum_of(sums, "1a"));
  t["1a"] = base_of(v["1a"], high);
  v["1b"] = -whole(sum_of(sums, "1b"));
  t["1b"] = base_of(v["1b"], low);
  v["1c"] = -whole(sum_of(sums, "1c"));
  v["1d"] = -whole(sum_of(sums, "1d"));
  t["1e"] = -whole(sum_of(sums, "1e"));
  t["2a"] = whole(sum_of(sums, "2a"));
  v["2a"] = due_on(t["2a"], high);
  // VAT shifted to the buyer is both due and deductible: a base of 1000 at 21 puts 210 in 5a and
  // 210 in 5b, which cancel out in 5c.
  input_vat += v["2a"];
  for (const char* code : {"3a", "3b", "3c"}) t[code] = -whole(sum_of(sums, code));
  for (const char* code : {"4a", "4b"}) {
    if (r.fictive == 'B') {
      // The accounts already hold VAT here, so the base is worked back from it and input_vat is
      // left alone; 5b then rests on the ledger's own 5b sum for these rubrics.
      v[code] = -whole(sum_of(sums, code));
      t[code] = base_of(v[code], high);
    } else {
      t[code] = whole(sum_of(sums, code));
      v[code] = due_on(t[code], high);
      input_vat += v[code];
    }
  }
  v["5a"] = v["1a"] + v["1b"] + v["1c"] + v["1d"] + v["2a"] + v["4a"] + v["4b"];
  // Rounded only now: the ledger's 5b sum was kept with its decimals, while the amounts added to
  // it were whole already.
  v["5b"] = whole(input_vat);
  v["5c"] = v["5a"] - v["5b"];
  v["5d"] = -whole(sum_of(sums, "5d"));
  v["5e"] = whole(sum_of(sums, "5e"));
  v["5f"] = whole(sum_of(sums, "5f"));
  // With 5c at 1510, a reduction of 100 and no estimates, the total is 1410.
  v["5g"] = v["5c"] - v["5d"] - v["5e"] - v["5f"];
  // A total of exactly zero counts as to pay, so one box is ticked in that case too.
  r.to_receive = v["5g"].sign() < 0;
  r.to_pay = !r.to_receive;

  // The form's texts as the year has them.
  const bool new_texts = year >= 2010;
  // The empty code marks the line as a heading; print_return tests for just that.
  auto heading = [&](std::vector<std::string> text) { r.lines.push_back({.code = {}, .text = std::move(text)}); };
  auto both = [&](const char* code, std::vector<std::string> text) {
    r.lines.push_back({.code = code, .text = std::move(text), .turnover = t.at(code), .vat = v.at(code)});
  };
  // Rubrics listed through this have no entry in the turnover map, so using both() for them would
  // throw.
  auto vat_only = [&](const char* code, std::vector<std::string> text) {
    r.lines.push_back({.code = code, .text = std::move(text), .turnover = std::nullopt, .vat = v.at(code)});
  };
  auto turnover_only = [&](const char* code, std::vector<std::string> text) {
    r.lines.push_back({.code = code, .text = std::move(text), .turnover = t.at(code), .vat = std::nullopt});
  };
  heading({new_texts ? "1     Prestaties binnenland" : "1     Levering en/of diensten binnenland "});
  // The text follows the rate rather than the year, so that it changes within 2012 together with
  // the figures.
  both("1a", {high == 21 ? "Leveringen/diensten belast met 21%" : "Leveringen/diensten belast met 19%"});
  both("1b", {low == 9 ? "Leveringen/diensten belast met 9%" : "Leveringen/diensten belast met 6%"});
  vat_only("1c", {"Leveringen/diensten belast met overige tarieven behalve 0%"});
  vat_only("1d", {"Privégebruik"});
  turnover_only("1e", {"Leveringen/diensten belast met 0% of niet bij u belast"});
  heading({"2     Verleggingsregelingen: BTW naar u verlegd"});
  both("2a", {"Leveringen/diensten waarbij de heffing van", "omzetbelasting naar u is verlegd."});
  heading({new_texts ? "3     Prestaties naar/in het buitenland" : "3     Leveringen naar het buitenland"});
  turnover_only("3a", {"Leveringen naar landen buiten de EU (uitvoer)"});
  turnover_only("3b", {new_texts ? "Leveringen naar/diensten in landen binnen de EU" : "Leveringen naar landen binnen de EU"});
  turnover_only("3c", {"Installatie/afstandsverkopen binnen de EU"});
  heading({new_texts ? "4     Prestaties uit het buitenland aan u verricht" : "4     Leveringen vanuit het buitenland"});
  both("4a", {new_texts ? "Leveringen/diensten uit landen buiten de EU" : "Leveringen uit landen buiten de EU"});
  both("4b", {new_texts ? "Leveringen/diensten uit landen binnen de EU"
                        : "Verwervingen van goederen uit landen binnen de EU"});
  heading({"5     Voorbelasting, kleineondernemersregeling, schatting", "       en eindtotaal"});
  vat_only("5a", {"Verschuldigde omzetbelasting (rubrieken 1 t/m 4)"});
  vat_only("5b", {"Voorbelasting"});
  vat_only("5c", {"Subtotaal: bereken 5a min 5b"});
  vat_only("5d", {"Vermindering volgens de kleineondernemersregeling"});
  vat_only("5e", {"Schatting vorige aangifte(n)"});
  vat_only("5f", {"Schatting deze aangifte"});
  vat_only("5g", {"Totaal"});
  return r;
}

}  // namespace ovledger::statements
