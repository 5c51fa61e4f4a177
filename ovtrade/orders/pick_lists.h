#pragma once
// "Paklijsten" of the order list: the pick list of every order in the list's selection, each
// marked as printed once its report went out.

#include <cstdint>
#include <functional>
#include <string>

namespace rt::ui {
class ListHandle;
}  // namespace rt::ui

namespace ovtrade::orders {

// How the pick lists print: the workstation's printer, layout and pictures, the
// administration's line order.
struct PickListSetup {
  std::string printer;       // "Paklijstprinter", else the program's printer
  bool landscape = false;    // "PaklijstLandscape"
  std::uint8_t pictures = 0;  // "PaklijstAfbeelding"
  std::string sort = "R";    // "Paklijstsortering"
};
PickListSetup pick_list_setup();

// The report of the order in the VERKOOPORDER buffer: 1 when it went out.
using PickListReport = std::function<std::uint8_t(const PickListSetup&)>;
// The document reports, by name until their library is linked: a missing one prints nothing.
std::uint8_t report_by_name(const PickListSetup& setup);

// After the user's yes, walks the orders of `list` as it shows them (its tab's selection in its
// order or a header sort's) and prints the pick list of each on the pick-list printer, leaving
// out blocked orders and those of a customer with a delivery stop; a printed order gets bit 8
// of its printed flags, in a write of that flag alone. The orders printed.
int print_pick_lists(rt::ui::ListHandle& list, const PickListReport& report = report_by_name);

}  // namespace ovtrade::orders
