#pragma once
// The periodic run: every template of the chosen period (weekly, monthly, quarterly, yearly
// invoices) copied, header and lines in one transaction, into a new open invoice; unless the
// user asks for proforma invoices, each new invoice is posted at once with consecutive numbers
// and sent as its customer wants (by mail or printed, then the paper copies). Each run is kept
// with its kind and period in the administration's settings, so that a second run of the same
// period is asked first.

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/core/date.h"

namespace rt::ui {
struct PrintOptionsDecl;
}

namespace ovtrade::invoicing {

struct PeriodicChoices {
  std::uint8_t kind = 5;  // the templates' status: 4 week, 5 month, 6 quarter, 7 year
  std::string reference;  // not blank: every new invoice's reference
  bool proforma = true;
  std::int32_t first_number = 0;
  rt::DateNum date = 0;
  std::uint8_t layout = 0;  // when the customer names none
};

struct PeriodicResult {
  std::vector<std::int32_t> made;      // the new invoices' VKF:ID, in the templates' order
  std::vector<std::int32_t> posted;    // their numbers
  std::vector<std::int32_t> not_sent;  // numbers posted whose document could not go out
};

// The run on the calling thread; each failure is told in one box with the customer's number,
// and the run goes on with the next template.
PeriodicResult run_periodic_invoices(const PeriodicChoices& c);

// The period of `date` for a kind ("2026-W11", "2026-03", "2026-K1", "2026"), and the setting
// under which the last run of that kind is kept.
std::string period_of_run(std::uint8_t kind, rt::DateNum date);
std::string periodic_run_setting(std::uint8_t kind);

rt::ui::PrintOptionsDecl periodic_invoices_window();

}  // namespace ovtrade::invoicing

void PresetPeriodiekeFactuur();
