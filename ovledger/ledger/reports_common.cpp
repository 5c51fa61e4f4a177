/*
 * Splits, formats and converts ledger amounts, and sets up the output, book-year and period
 * choices that decide which lines are read. The period test and the VAT conversion take their
 * values from the shared GBJ and DBJ buffers rather than from parameters, so the right records
 * must be in them at the call.
 */
#include "ovledger/ledger/reports_common.h"

#include <algorithm>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovlogic/ledger.h"
#include "ovlogic/lookups.h"
#include "runtime/core/default_ini.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/view.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/window.h"

namespace ovledger::reports {

Sides sides_of(const rt::Decimal& amount) {
  if (amount > rt::Decimal(0)) return {.debit = amount, .credit = rt::Decimal(0)};
  return {.debit = rt::Decimal(0), .credit = -amount};
}

std::string kept_output(std::string_view key) {
  // Anything but the sheet prints, as the reports take it.
  return rt::default_ini().get("Uitvoer", key, "P") == "E" ? "E" : "P";
}

// Stores the text as given; kept_output reduces it to "E" or "P" on reading.
void keep_output(std::string_view key, std::string_view output) {
  (void)rt::default_ini().put("Uitvoer", key, std::string(output));
}

rt::ui::ControlSpec spin_of(std::string name, std::shared_ptr<rt::ui::Binding> value, std::string picture, int low,
                            int high) {
  rt::ui::ControlSpec s(rt::ui::ControlKind::Spin, std::move(name));
  s.picture(std::move(picture)).range(low, high).bind(std::move(value));
  return s;
}

void limit_year(rt::ui::Window& w, std::string_view control) {
  rt::ui::Control& c = w.change(w.id_of(control));
  c.low = Ovlogic::GETBOEKJAARLAAG();
  // The upper limit never drops below the lower: 2020 with a highest year of 0 gives 2020 to 2020.
  c.high = std::max<int>(c.low, Ovlogic::GETBOEKJAARHOOG());
}

void order_periods(rt::ui::Window& w, std::uint8_t first, std::uint8_t& last) {
  // First 5 with last 3 makes last 5; the spin's lower limit then follows.
  if (last < first) last = first;
  w.change(w.id_of("?LOC:PeriodeTot")).low = first;
}

void line_periods(rt::View& view, std::uint8_t first, std::uint8_t last) {
  if (first == last) {
    view.filter(0, "PERIODE", rt::data::Condition::Op::Eq, std::int64_t{first});
    return;
  }
  // Captured by copy, since the view runs the test after this call returns.
  view.filter([first, last] { return GBJ.PERIODE.value() >= first && GBJ.PERIODE.value() <= last; });
}

std::string shown(const rt::Decimal& value, std::string_view picture) {
  std::string text = rt::format(picture, value);
  const std::size_t first = text.find_first_not_of(' ');
  // All spaces, as amount_blank gives for zero, becomes an empty string.
  if (first == std::string::npos) return {};
  text.erase(0, first);
  return std::string(rt::rtrim(text));
}

rt::Decimal line_vat_in_base() {
  if (GBJ.BTWCODE.value() == 0) return rt::Decimal(0);
  // Both codes are trimmed so that padding can't make equal currencies differ.
  const std::string currency = rt::rtrimmed(DBJ.VALUTA.str());
  if (currency == rt::rtrimmed(GLO::ADMINVALUTA.get())) return GBJ.BTWBEDRAG.value();
  return ovlogic::converted(GBJ.BTWBEDRAG.value(), DBJ.KOERS.value());
}

}  // namespace ovledger::reports
