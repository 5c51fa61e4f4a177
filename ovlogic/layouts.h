#pragma once
// The rules of the document layouts that more than one window keeps: the document kinds with
// their texts, the number a copy proposes, and the band rows a change of orientation moves.

#include <cstdint>
#include <optional>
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

// The number a copy proposes: one above the highest layout of the whole table, whatever kind
// or administration a list shows, and never a system layout's. None when layout 255 exists (or
// the table could not be read, which the table layer has told).
std::optional<std::uint8_t> next_layout_number();

// Rewrites the band rows of `layout` for its new orientation, directly in LAYOUTCONTROL: each
// band row takes the page's width, and the band row of the highest control number moves up
// (to landscape) or down (to portrait) by the difference of the page heights. False when a
// row could not be read or written (the table layer has told the user).
bool turn_layout_bands(std::uint8_t layout, bool landscape);

// A layout counts its page area 380 units wide (570 in landscape) and its designer page 640
// high, whatever the paper; positions and sizes are stored in these units.
inline constexpr int layout_page_height = 640;
constexpr int layout_page_width(bool landscape) { return landscape ? 570 : 380; }

// The one conversion between layout units and a report's own (thousandths of an inch): the
// report's page area, inside its margins, holds the layout's page width. Fixed per page and
// orientation, never measured from fonts, so the designer and the paper agree; rounded to the
// nearest unit either way.
struct LayoutScale {
  int page_area = 0;  // the report's width of the page area
  int units = layout_page_width(false);
  int to_report(int layout_units) const;
  int to_layout(int report_units) const;
};
LayoutScale layout_scale(int page_area_width, bool landscape);

// How a layout row looks, as the designer shows it and paper prints it.
struct LayoutRowLook {
  std::string font;          // the row's typeface, else the layout's, else the fallback
  int size = 0;              // the row's size, else the layout's (0: as designed)
  bool styled = false;       // bold or italic set: both take the row's flags; else as designed
  bool bold = false, italic = false;
  std::optional<int> width;  // none: automatic
  std::optional<int> height; // none: automatic (a line keeps its height, 0 is a horizontal line)
  bool hidden = false;       // not printed; the designer shows it greyed
};
struct LayoutRowStyle {
  std::string_view font;       // LYC:FONT
  int size = 0;                // LYC:FONTSIZE
  bool bold = false, italic = false;
  int width = 0, height = 0;   // LYC:BREEDTE, LYC:HOOGTE
  bool line = false;           // a line (LYC:TYPE 5)
  bool hidden = false;         // LYC:HIDE
};
LayoutRowLook layout_row_look(const LayoutRowStyle& row, std::string_view layout_font, int layout_size,
                              std::string_view fallback_font = {});

// One row of a layout as the system writes it; what it does not name stays empty or 0.
struct LayoutRowSeed {
  std::uint8_t band, type;
  std::int16_t x, y;
  std::uint16_t height, width;
  std::string_view text = {};
  std::string_view align = {};
  std::uint8_t transparent = 1;
  std::string_view description = {};
  std::uint8_t font_size = 0;
  std::uint8_t bold = 0;
  std::int32_t colour = 0;
  std::uint8_t hidden = 0;
  std::uint16_t band_editor_height = 0;
};
// The rows of the system's reminder layout 2, controls 1 to 35 in turn; the five band rows are
// 1, 9, 20, 25 and 35.
std::span<const LayoutRowSeed> reminder_layout_rows();

}  // namespace ovlogic
