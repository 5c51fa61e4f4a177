#pragma once
// The controls of a window model as plain values: what a front end shows. The procedure's
// thread owns the live model; front ends read copies of it (WindowSnapshot), so nothing here
// points into a procedure's data.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/ui/chart.h"
#include "runtime/ui/event.h"

namespace rt::ui {

enum class ControlKind : std::uint8_t {
  Prompt,     // the label before an entry ("Code:")
  String,     // text the window shows, not editable
  Entry,      // one line of input through a picture
  Text,       // several lines of input
  Spin,       // a number with up and down buttons
  Check,      // a check box
  Option,     // a group of radio buttons; its value is the chosen radio's value
  Radio,      // one choice of an option group
  DropList,   // a closed list of choices
  DropCombo,  // a list of choices that also takes typed text
  List,       // rows and columns, one page of them at a time
  Button,
  Sheet,      // tabs; its value is the index of the chosen tab
  Tab,
  Group,      // a framed group of controls
  Row,        // layout only: its children stand side by side
  Image,
  Progress,   // a progress bar; value = position between low and high
  Menu,       // a menu of the menu bar, or a sub-menu of the menu it sits in
  MenuItem,   // an item of a menu or popup; text "-" draws a separator line
  Toolbar,    // a row of buttons (icons with tooltips) and other controls above the window
  StatusBar,  // zones of text along the bottom of the window
  ColourButton,  // a button showing a colour; its value is the colour (Colour, as a number)
  // A month of days in a grid, weeks from Monday; its value is the day chosen, as a day number
  // (rt::DateNum). The user moves the choice by mouse or keys (date_popup.h, day_after_key);
  // picking a day, by a click or Enter, is its Accepted with that day's number.
  MonthGrid,
  // A chart (runtime/ui/chart.h): the window fills `chart`; the front end draws it and offers
  // its context menu, the headless driver and the walk read it.
  Chart,
};

const char* kind_name(ControlKind kind);

// The letter a text marks as its mnemonic, after a single "&" ("&&" is an ampersand), in lower
// case; 0 when it marks none.
char marked_mnemonic(std::string_view text);
// Whether a control of this kind holds a value the user types or chooses (an entry, a check
// box, a drop list ...), as against one that only shows, lays out or acts.
bool takes_value(ControlKind kind);

// The runtime's colour values: 0x00BBGGRR, or no_colour for the system's own.
using Colour = std::int32_t;
inline constexpr Colour no_colour = -1;
// Even rows of a list are striped light blue (red 219, green 232, blue 247).
inline constexpr Colour stripe_colour = 0xF7E8DB;

struct Colours {
  Colour text = no_colour;
  Colour background = no_colour;
  Colour selected_text = no_colour;
  Colour selected_background = no_colour;
  friend bool operator==(const Colours&, const Colours&) = default;
};

enum class Align : std::uint8_t { Left, Center, Right };

struct ListColumn {
  std::string header;
  int width = 0;  // in the window's dialog units; 0 hides the column
  std::string picture;
  Align align = Align::Left;
  Align header_align = Align::Left;
  bool colours = false;    // each cell carries its own colours
  bool icon = false;       // each cell shows an icon of the list's icon table, with a tooltip
  bool resizable = true;
  bool check = false;     // each cell shows a check box: text "1" ticked, "0" not
  bool editable = false;  // the user edits the cells in place (CellChanged events)
  bool clickable = false;  // a click on a cell is an action of its own (CellChanged, no text)
  // Header sort: 0 not sorted, n > 0 ascending as the n-th sort column, -n descending.
  int sort = 0;
  friend bool operator==(const ListColumn&, const ListColumn&) = default;
};

struct ListCell {
  std::string text;
  std::string second_line;  // two-line cells: shown under the text
  int icon = 0;  // 1-based into ListData::icons; 0 none
  std::string tooltip;
  Colours colours;
  friend bool operator==(const ListCell&, const ListCell&) = default;
};

// Tree lists: whether a row's node shows an expander, and which way.
enum class Expander : std::uint8_t { None, Collapsed, Expanded };

struct ListRow {
  std::vector<ListCell> cells;
  int level = 0;  // tree lists: the node's depth, 0 at the top
  Expander expander = Expander::None;
  friend bool operator==(const ListRow&, const ListRow&) = default;
};

struct ListData {
  std::vector<ListColumn> columns;
  std::vector<std::string> icons;  // icon file names ("Icons\cross.ico"), numbered from 1
  std::vector<ListRow> rows;       // the visible page only
  int selected = -1;               // index into rows; -1 none
  int page_size = 10;              // rows that fit, as the front end last reported
  bool at_top = true;              // no rows above the page
  bool at_bottom = true;           // no rows below the page
  // Where the page stands in the whole list, for the scroll bar: the rows before it and the
  // rows of the list, as the procedure estimates them; -1 where it cannot tell.
  int rows_before = -1;
  int rows_total = -1;
  bool tree = false;               // rows are the open nodes of a tree, indented by level
  // The procedure asks the front end to open the selected row's cell of this column for
  // editing in place (a "Wijzigen" button of a list edited in place); each request counts one
  // up, so that the front end serves a new one once.
  int edit_column = -1;
  std::uint64_t edit_requests = 0;
  // The procedure moves the open cell itself (a document's line grid): a cell left with Enter
  // is reported also when its text stayed as it was, so that Enter always moves on.
  bool enter_moves_on = false;
  // The list takes the frame toolbar's six navigation commands as its scroll events (a
  // browse's list, a tree): see navigation.h.
  bool navigable = false;
  friend bool operator==(const ListData&, const ListData&) = default;
};

// A choice of a drop list or combo: what it shows and what it stores.
struct Choice {
  std::string text;
  std::string value;
  friend bool operator==(const Choice&, const Choice&) = default;
};

// "Printer|#P|Excel|#E" gives Printer/P and Excel/E; a choice without "#value" stores its text.
std::vector<Choice> parse_choices(std::string_view from);

// A zone of a status bar. Width in dialog units; a zone of width 0 or less takes the room the
// others leave.
struct StatusZone {
  int width = 0;
  std::string text;
  friend bool operator==(const StatusZone&, const StatusZone&) = default;
};

// What the front end does itself for a menu item or button, before the window gets its
// Accepted: the standard actions of a desktop program.
enum class StdAction : std::uint8_t {
  None,
  Cut,      // of the control that has the focus, to the clipboard
  Copy,
  Paste,
  Tile,     // the frame's windows side by side
  Cascade,  // stacked
  Arrange,  // the minimised ones in a row
};

// How a control follows the window when it is resized.
enum class Grow : std::uint8_t { None, Width, Height, Both };

struct Control {
  ControlId id = 0;
  std::string name;  // "?Toevoegen", "?LND:Code"; unique within the window, compared without case
  ControlKind kind = ControlKind::String;
  ControlId parent = 0;  // the sheet, tab, group, row, option or menu it sits in; 0 the window

  std::string text;   // caption, label, prompt text, menu text
  std::string value;  // what the control holds on screen: typed text, "1"/"0" of a check box,
                      // the chosen value of an option or drop list, a progress position;
                      // menu items: "1" checked, "0" a check mark that is off, empty none
                      // (choosing an item with a check mark turns it over)
  bool enabled = true;
  bool hidden = false;
  bool read_only = false;
  // The text typed last could not be read through the picture; the value shown is what the
  // user typed, and the variable kept its old value.
  bool invalid = false;
  // Immediate entries report every change of their text (Changed events), not only the
  // accepted text: the locator of a list.
  bool immediate = false;
  // Entries of a password: the screen shows a dot for each character typed and lets nothing
  // be copied from it. The typed text goes only into `value`, as with any entry.
  bool password = false;

  std::string picture;
  std::string tooltip;
  std::string icon;  // "Icons\page_white_add.ico"; images: the file shown without a value
  Keystroke key;     // buttons and menu items: the key that presses them
  bool default_button = false;
  Colours colours;

  // Layout hints; the front end does the layout.
  int width = 0;  // entries: characters; lists and buttons: dialog units
  int lines = 0;  // texts: lines; lists: rows; drop lists: the rows shown when open (0: the default)
  Grow grow = Grow::None;

  std::string true_value = "1", false_value = "0";  // check boxes
  std::vector<Choice> choices;                       // drop lists and combos
  int low = 0, high = 0, step = 1;                   // spins and progress bars
  ListData list;                                     // lists
  std::vector<StatusZone> zones;                     // status bars
  Chart chart;                                       // charts
  StdAction action = StdAction::None;                // menu items and buttons
  // Drop lists and combos whose choices are a table's rows: every second choice has the
  // lists' stripe colour behind it, as a list's rows have.
  bool striped = false;
  // Spin boxes and drop lists: `width` counts characters of an entry, and the control is
  // exactly as wide as such an entry, so that cells of a grid line up whatever their kind.
  bool entry_width = false;
  // Buttons: the lookup of the field before it on its row (a list to choose that field's
  // value from). The lookup key in the field presses it, and its tooltip names the key.
  bool lookup = false;
  // Buttons and tabs whose text marks no mnemonic ("&" before a letter): the letter the window
  // chose for them (lower case), free among the window's mnemonics and its own Alt keys, so
  // that every button and tab is reached by Alt and a letter; 0 none. The text stays as it is.
  char mnemonic = 0;

  friend bool operator==(const Control&, const Control&) = default;
};

// The key that opens the lookup of the field the user is in, in every window.
inline constexpr Keystroke lookup_key = plain(KeyCode::F6);

// Whether the control takes numbers through a picture with a decimal comma, marked by "`" in
// the picture ("@n10`2"): where the workstation asks for it, the keypad's decimal key types a
// comma there (keypad_decimal in desktop.h).
bool reads_decimal_comma(const Control& c);
// The same for a picture alone: a list's column edited in place.
bool picture_reads_decimal_comma(std::string_view picture);

}  // namespace rt::ui
