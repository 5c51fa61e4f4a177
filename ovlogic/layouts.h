#pragma once
// The rules of the document layouts that more than one window keeps: the document kinds with
// their texts, the number a copy proposes, and the band rows a change of orientation moves.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
// or administration a list shows, and never a system layout's. 0 when layout 255 exists; -1
// when the table could not be read (the table layer has told the user).
int next_layout_number();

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

// The system layout whose rows a new layout of kind `kind` starts from; 0 none (a reminder,
// a work order, or another letter).
std::uint8_t template_layout(std::string_view kind);

// A layout as the designer holds it while it is open, in layout units: the bands laid out one
// under the other as strips 8 high, each control at its band's top plus its offset.
struct DesignBand {
  int band = 0, number = 0;  // LYC:BAND and LYC:CONTROL of the band row
  std::string name;          // LYC:OMSCHRIJVING
  int strip = 0;             // the strip's Y; the band's area starts 8 below it
  int top = 0, height = 0;   // the band's area: LYC:HOOGTE, else LYC:BANDEDITORHOOGTE
  int width = 0;
};
struct DesignItem {
  int number = 0, kind = 2;  // LYC:CONTROL, LYC:TYPE
  int x = 0, y = 0;          // Y from the top of the canvas
  int width = 0, height = 0; // 0: automatic (a line: height 0 is a horizontal line)
  std::string text, font;    // the typeface shown: the row's, else the layout's, else "Arial"
  int size = 0;
  bool bold = false, italic = false;
  std::int32_t colour = 0;
  std::string align;         // "", "L", "R", "C"
  bool transparent = false, hidden = false;
  int system = 0;            // LYC:SYSTEM as stored; a new item of a flagged kind has 2
  std::string field;         // LYC:DATABASEVELD
  friend bool operator==(const DesignItem&, const DesignItem&) = default;
};
struct LayoutDesign {
  std::uint8_t layout = 0;
  std::string font;          // the layout's LAY:FONT and LAY:FONTSIZE
  int size = 0;
  std::vector<DesignBand> bands;  // in key order
  std::vector<DesignItem> items;  // by number
  int below_last = 0;        // the Y of the strip below the last band
  int lowest = 99, highest = 1;
  // The number a new control takes (the highest plus one, at least 100), raising the highest.
  int next_number();
  // The band whose area holds `y` (both edges included), first match in band order; null none.
  const DesignBand* band_at(int y) const;
};

// Opens layout `layout` of kind `kind` (typeface and size of the layout given) for the
// designer. A layout without control 1 first gets its template's rows, in one transaction: a
// number it has already is refused with "Control kan niet op layout worden geplaatst" and the
// copy goes on; a write the store refuses undoes the whole copy with one message. None when
// the rows could not be read (told).
std::optional<LayoutDesign> open_layout_design(std::uint8_t layout, std::string_view kind, std::string_view font,
                                               int size);

// Stores the designer's canvas in one transaction over LAYOUTCONTROL: the added rows (from 100)
// deleted, then each item in ascending number updated, or inserted when it has no row; band
// rows stay as they are. Each item's band is the one its Y lies in (none: the band and offset
// it had; band 0 becomes 1). A refused write, or another workstation storing for longer than a
// second, undoes all of it with one message: false, nothing changed.
bool store_layout_design(const LayoutDesign& design);

}  // namespace ovlogic
