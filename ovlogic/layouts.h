#pragma once
// The rules of the document layouts that more than one window keeps: the document kinds with
// their texts, the number a copy proposes, and the band rows a change of orientation moves.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ovlogic {

struct LayoutKind {
  std::string_view letter;       // LAY:SOORT
  std::string_view list_name;    // the entry of the kind drop list
  std::string_view column_text;  // what the layout list shows
};

// The twelve kinds in the order the drop list offers them.
std::span<const LayoutKind> layout_kinds();
// The list's text of a kind letter; empty for any other letter.
std::string_view layout_kind_text(std::string_view letter);
// The kinds as a drop list's choices ("Rekeningoverzicht|#R|...").
std::string layout_kind_choices();

// Numbers below this one belong to the system layouts; users' layouts and copies start here.
inline constexpr int first_user_layout = 20;

// The number a copy proposes after the highest number a list has read: one more, counted as
// a byte (255 wraps to 0), and never a system layout's.
std::uint8_t proposed_layout_number(std::uint8_t highest_seen);

// Rewrites the band rows of `layout` for its new orientation, directly in LAYOUTCONTROL: each
// band row takes the page's width, and the band row of the highest control number moves up
// (to landscape) or down (to portrait) by the difference of the page heights. False when a
// row could not be read or written (the table layer has told the user).
bool turn_layout_bands(std::uint8_t layout, bool landscape);

}  // namespace ovlogic
