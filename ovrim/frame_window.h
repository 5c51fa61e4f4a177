#pragma once
// The frame's window as declared: menu bar, toolbar and status bar of `Hoofdmenu`, with the
// initial states of its controls. What each item does is in commands.h.

#include <span>
#include <string_view>

#include "runtime/ui/spec.h"

namespace ovrim {

// The frame's window: every menu, item and button named as the rights and commands name them.
rt::ui::WindowSpec frame_window_spec();

// The menus that need an open administration, from "?GROOTBOEK" through "?BEHEER" (the
// "Dossier" item on the menu bar among them), and the toolbar buttons from
// "?BUTTON:JOURNAALPOSTEN" through "?BUTTON:PRIJSLIJST".
std::span<const std::string_view> administration_menus();
std::span<const std::string_view> administration_buttons();

// The toolbar's six navigation buttons, in the order of rt::ui::Navigation (first, a page up,
// previous, next, a page down, last): the frame sends each to the window the user works in.
std::span<const std::string_view> navigation_buttons();

// The status bar's zones: the help text of the item under the mouse, the booking date, the
// printer, the user.
inline constexpr int zone_help = 1;
inline constexpr int zone_booking_date = 2;
inline constexpr int zone_printer = 3;
inline constexpr int zone_user = 4;

// The three indicator buttons, each with the user's switch and the check that shows it.
inline constexpr std::string_view button_online_orders = "?BUTTON:ONLINEORDERS";
inline constexpr std::string_view button_online_warning = "?BUTTON:ONLINEWARNING";
inline constexpr std::string_view button_woocommerce_orders = "?BUTTON:WOOCOMMERCEORDERS";

}  // namespace ovrim
