/*
 * The proposal is derived from the stored invoices alone: the highest numbered invoice is looked
 * up first, and number, date and bounds follow from it. A single invoice dated in an earlier year
 * takes two more lookups, which can replace that invoice by the last one of the earlier year,
 * after which the same steps apply. Remarks for the user are collected in `messages`, and nothing
 * is stored here.
 */
#include "ovtrade/invoicing/numbers.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <initializer_list>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/lookups.h"
#include "ovlogic/settings.h"
#include "runtime/core/picture.h"
#include "runtime/data/view.h"

namespace ovtrade::invoicing {

namespace {

using rt::data::Condition;
using rt::data::Status;

struct Invoice {
  std::int32_t number = 0;
  rt::DateNum date = 0;
};

// A condition on an invoice field.
struct Limit {
  const char* field;
  Condition::Op op;
  std::int64_t value;
};

// The invoice with a number that comes first in number order among those within `limits`,
// from the highest number down (`highest`) or from the lowest up. The caller's invoice buffer
// is left as it was: the single invoice's window holds its invoice there.
std::optional<Invoice> first_invoice(std::initializer_list<Limit> limits, bool highest) {
  rt::View view(*Access::VERKOOPFACTUUR);
  // Because the key runs downwards, `first` gives the highest number and `last` the lowest.
  view.order(&VKF.NummerKey);  // descending
  // Open invoices and templates carry number 0 and must not count as the last invoice.
  view.filter(0, "NUMMER", Condition::Op::Gt, std::int64_t{0});
  for (const Limit& l : limits) view.filter(0, l.field, l.op, l.value);
  if (view.open() != Status::Ok) return std::nullopt;
  std::optional<Invoice> found;
  // One row is asked for, so the search does not load the whole invoice table.
  if ((highest ? view.first(1) : view.last(1)) == Status::Ok && view.size() == 1) {
    const auto& row = static_cast<const VERKOOPFACTUUR&>(view.row(0));
    found = Invoice{static_cast<std::int32_t>(row.NUMMER.value()), static_cast<rt::DateNum>(row.DATUM)};
  }
  view.close();
  return found;
}

std::int32_t setting_number(std::string_view key, std::string_view absent = {}) {
  return static_cast<std::int32_t>(ovlogic::setting_integer(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), key, absent), 0,
                                                            std::numeric_limits<std::int32_t>::max()));
}

rt::DateNum first_of_year(rt::DateNum d) { return rt::make_date(rt::year_of(d), 1, 1); }

}  // namespace

NumberProposal propose_invoice_number(NumberRun run, rt::DateNum date) {
  NumberProposal p;
  p.date = date;
  // A setting of 0 still gives 1 as the first number.
  const std::int32_t first_number = std::max(setting_number("EersteFactuur"), 1);
  const bool keep_date_order = setting_number("SyncFactuurDatum", "1") != 0;
  int highest_year = Ovlogic::GETBOEKJAARHOOG();

  std::optional<Invoice> last = first_invoice({}, true);
  if (!last) {
    p.number = first_number;
    p.number_editable = true;
  } else {
    // An invoice made in a year before the last invoice's takes the numbers left free after
    // that year's highest one: a year's invoices stay together in number order.
    const int year = rt::year_of(date);
    // Suppose the last invoice is 500 in 2025 and the date asked lies in 2024, whose highest
    // number is 480. If the next number in use is 490, the proposal becomes 481. If it is 481
    // there is no gap, so the proposal stays 501 and the date is raised below.
    if (run == NumberRun::Single && year < rt::year_of(last->date)) {
      const std::optional<Invoice> in_year =
          first_invoice({{"DATUM", Condition::Op::Ge, rt::make_date(year, 1, 1)},
                         {"DATUM", Condition::Op::Le, rt::make_date(year, 12, 31)}},
                        true);
      if (in_year) {
        const std::optional<Invoice> above =
            first_invoice({{"NUMMER", Condition::Op::Gt, in_year->number}}, false);
        if (above && in_year->number + 1 < above->number) {
          last = in_year;
          // The upper date bound moves back too, so the invoice cannot be dated outside the year
          // whose number it takes.
          highest_year = year;
          p.messages.push_back({.title = "Attentie",
                                .text = "Let op! U maakt een factuur in het vorige boekjaar.",
                                .icon = rt::MessageIcon::Exclamation});
        } else {
          p.messages.push_back({.title = "Melding", .text = "Er is geen vrij nummer beschikbaar in het vorige boekjaar"});
        }
      }
    }
    p.last_number = last->number;
    p.last_date = last->date;
    p.number = last->number + 1;
    if (p.date < last->date) {
      p.messages.push_back(
          {.text = "De factuurdatum kan niet voor " + rt::format_date("@d06-", last->date) + " liggen"});
      p.date = last->date;
    }
    // This compares the date after it was raised, so an earlier date never counts as a new year.
    // With last number 812 and "EersteFactuur" 20250001 the proposal is 20250001; a setting of 500
    // would leave 813.
    if (rt::year_of(p.date) > rt::year_of(last->date)) {
      p.messages.push_back(
          {.text = "Dit wordt de eerste factuur in een nieuw boekjaar, u kunt zelf het eerste factuurnummer kiezen"});
      p.number = std::max(p.number, first_number);
      p.number_editable = true;
      p.lowest_date = first_of_year(p.date);
    } else if (keep_date_order) {
      p.lowest_date = last->date;
    } else {
      // Without strict date order, a last invoice of 17 March lets the periodic run go back to 1
      // March and the other runs to 1 January.
      p.lowest_date = run == NumberRun::Periodic ? rt::first_day_of_month(last->date) : first_of_year(last->date);
    }
  }
  // A highest year of 0 leaves `highest_date` at 0, which means no upper bound.
  if (highest_year > 0) p.highest_date = rt::make_date(highest_year, 12, 31);
  return p;
}

}  // namespace ovtrade::invoicing
