#pragma once
// The customer option of a list report's options window: a check box ("Facturen van slechts één
// klant afdrukken"), the prompt "Klant:", the customer's number with a lookup button ("Selecteer
// een debiteur") and the customer's name beside it. Unticked, the number is 0 (all customers)
// and the rest is disabled; a number that names no relation opens the lookup, whose choice
// replaces it, while cancelling it leaves the focus on the number.
//
//   auto c = std::make_shared<ovlogic::ReportCustomer>();
//   d.options = ovlogic::customer_option(*c, "Facturen van slechts één klant afdrukken");
//   d.before_show = [c](rt::ui::Window& w) { ovlogic::show_customer_option(w, *c); };
//   d.on_accepted = [c](rt::ui::Window& w, std::string_view control, std::string_view) {
//     ovlogic::customer_option_accepted(w, *c, control, debtor_lookup);
//   };
//
// The lookup is the caller's (the relation lookup lives above this library): it opens with
// REL:Nummer holding the current number and answers true with the chosen relation in the
// RELATIE buffer.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/ui/spec.h"

namespace rt::ui {
class Window;
}

namespace ovlogic {

struct ReportCustomer {
  std::uint8_t only_one = 0;  // the check box
  std::int32_t number = 0;    // 0: every customer
  std::string name;           // shown beside the number
};

std::vector<rt::ui::ControlSpec> customer_option(ReportCustomer& c, std::string check_text);

// Before the window shows: the number's picture, the check applied, the name read.
void show_customer_option(rt::ui::Window& w, ReportCustomer& c);

// After a control was accepted: handles the option's own controls and answers whether it was
// one of them.
bool customer_option_accepted(rt::ui::Window& w, ReportCustomer& c, std::string_view control,
                              const std::function<bool()>& lookup);

}  // namespace ovlogic
