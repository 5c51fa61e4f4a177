#pragma once
// Windows are declared, not drawn: a WindowSpec names the window's controls with their texts,
// the fields or variables they show, their pictures and layout hints (rows, groups, tabs), and
// the front end lays them out.
//
//   WindowSpec spec{.caption = "Land wijzigen"};
//   spec.controls = {
//       sheet("?CurrentTab", {tab("Algemeen", {
//           row({prompt("Code:"), entry(LND.Code).tip("Geef hier de unieke landcode op")}),
//           row({prompt("CBS:"), spin(LND.CBS, "@n03b", 0, 999)}),
//       })}),
//       row({button("?OK", "OK").default_button(), button("?Cancel", "Annuleren")}),
//   };
//
// Controls are numbered in declaration order, depth first, from 1. A control declared without
// a name gets none; a field's entry is named after the field ("?LND:CODE").

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/ui/binding.h"
#include "runtime/ui/control.h"

namespace rt {
class FieldBase;
class Key;
}  // namespace rt

namespace rt::ui {

// What a list column shows, besides its look.
struct ColumnSource {
  std::shared_ptr<Binding> value;    // the cell's text
  std::shared_ptr<Binding> icon;     // icon columns: the icon's number
  std::shared_ptr<Binding> tooltip;  // the cell's tooltip, row by row
  std::shared_ptr<Binding> second;   // two-line cells: the line under the text
  std::shared_ptr<Binding> text_colour;  // the cell's text colour, row by row (no_colour: the list's)
  // The key whose order sorts the list by this column, where it is not the first key that
  // begins with the column's field.
  const Key* sort_key = nullptr;
  bool sortable = true;
};

struct ColumnSpec {
  ListColumn look;
  ColumnSource source;

  ColumnSpec& colours(bool on = true);
  ColumnSpec& align(Align a);
  ColumnSpec& header_align(Align a);
  ColumnSpec& fixed_width();  // not resizable by the user
  ColumnSpec& sort_by(const Key& key);
  ColumnSpec& not_sortable();
  // An icon of the list's icon table before the cell's text, and a tooltip, row by row.
  ColumnSpec& with_icon(std::shared_ptr<Binding> icon, std::shared_ptr<Binding> tooltip = nullptr);
  ColumnSpec& tooltip(std::shared_ptr<Binding> text);
  // A second line under the text (a description's extension).
  ColumnSpec& second_line(std::shared_ptr<Binding> text);
  // The text colour of each cell, as the row decides it (a number in red); the stripes stay.
  ColumnSpec& text_colour(std::shared_ptr<Binding> colour);
};

// The width a shown list column takes (dialog units): the declared one, or more where a number,
// date or time of its picture needs more. Such a picture's largest value fills all its
// characters, mostly digits, which run wider than the average character a dialog unit counts;
// the cell adds its margins. A text picture leaves the width as declared (a long name may be
// cut), and 0 stays 0: the column is hidden.
int column_width(int declared, std::string_view picture);

ColumnSpec column(std::string header, FieldBase& field, int width, std::string picture = {});
ColumnSpec column(std::string header, std::shared_ptr<Binding> value, int width,
                  std::string picture = {});
// A column of icons from the list's icon table, each with a tooltip.
ColumnSpec icon_column(std::shared_ptr<Binding> icon, std::shared_ptr<Binding> tooltip, int width);

class ControlSpec {
public:
  ControlSpec(ControlKind kind, std::string name, std::string text = {});

  ControlSpec& text(std::string t);
  ControlSpec& tip(std::string t);
  ControlSpec& icon(std::string file);
  ControlSpec& key(Keystroke k);
  ControlSpec& picture(std::string p);
  ControlSpec& width(int w);
  ControlSpec& lines(int n);
  ControlSpec& grow(Grow g);
  ControlSpec& hidden(bool on = true);
  ControlSpec& disabled(bool on = true);
  ControlSpec& read_only(bool on = true);
  ControlSpec& immediate(bool on = true);
  ControlSpec& password(bool on = true);  // entries: the typed text is not shown
  ControlSpec& default_button(bool on = true);
  ControlSpec& colours(Colours c);
  ControlSpec& values(std::string true_value, std::string false_value);  // check boxes
  ControlSpec& choices(std::string_view from);  // "Printer|#P|Excel|#E"
  ControlSpec& range(int low, int high, int step = 1);
  ControlSpec& value(std::string v);  // the screen value before the first display
  ControlSpec& bind(std::shared_ptr<Binding> b);
  ControlSpec& bind(FieldBase& field);  // and the field's default picture if none is set
  ControlSpec& contains(std::vector<ControlSpec> children);
  ControlSpec& columns(std::vector<ColumnSpec> columns);
  ControlSpec& icons(std::vector<std::string> files);
  ControlSpec& action(StdAction a);   // menu items and buttons: a standard action
  ControlSpec& checked(bool on);      // menu items: a check mark, on or off
  ControlSpec& striped(bool on = true);  // drop lists and combos: every second choice striped
  ControlSpec& lookup(bool on = true);   // buttons: the lookup of the field before it (Control::lookup)

  Control control;
  std::shared_ptr<Binding> binding;
  std::vector<ColumnSource> sources;  // lists: one per column
  std::vector<ControlSpec> children;
};

ControlSpec prompt(std::string text, std::string name = {});
ControlSpec string(std::string name, std::string text);
ControlSpec string(std::string name, std::shared_ptr<Binding> value, std::string picture = {});
ControlSpec entry(FieldBase& field, std::string picture = {});
ControlSpec entry(std::string name, std::shared_ptr<Binding> value, std::string picture);
ControlSpec text_box(FieldBase& field, int lines);
ControlSpec spin(FieldBase& field, std::string picture, int low, int high, int step = 1);
ControlSpec check(std::string text, FieldBase& field);
ControlSpec check(std::string name, std::string text, std::shared_ptr<Binding> value);
ControlSpec option(std::string name, std::string text, std::shared_ptr<Binding> value,
                   std::vector<ControlSpec> radios);
ControlSpec radio(std::string text, std::string value);
ControlSpec drop_list(std::string name, std::shared_ptr<Binding> value, std::string_view choices);
ControlSpec drop_combo(std::string name, std::shared_ptr<Binding> value, std::string_view choices);
ControlSpec list(std::string name, std::vector<ColumnSpec> columns, int rows = 10);
ControlSpec button(std::string name, std::string text);
ControlSpec sheet(std::string name, std::vector<ControlSpec> tabs);
ControlSpec tab(std::string text, std::vector<ControlSpec> children);
ControlSpec group(std::string text, std::vector<ControlSpec> children);
ControlSpec row(std::vector<ControlSpec> children);
ControlSpec image(std::string name, std::string file);
// A chart dressed as `dress` says (type, the types offered, titles, legend, grid); the window
// fills its series and clusters through Window::change(id).chart.
ControlSpec chart(std::string name, Chart dress);
// An image box showing the file whose path `file` gives (a preview, scaled to the box).
ControlSpec image(std::string name, std::shared_ptr<Binding> file);
ControlSpec colour_button(std::string name, std::string text);
// A month grid with `day` chosen (a day number; 0: today), bound to `value` where given (a
// variable that holds the day number).
ControlSpec month_grid(std::string name, std::int32_t day, std::shared_ptr<Binding> value = nullptr);
ControlSpec progress(std::string name, int low = 0, int high = 100);
// A menu: in a window's menu bar, or a sub-menu of the menu it sits in. Items are menu items,
// separators and menus; an item's tooltip is the help text the frame's status bar shows while
// the mouse is on it.
ControlSpec menu(std::string text, std::vector<ControlSpec> items);
ControlSpec menu(std::string name, std::string text, std::vector<ControlSpec> items);
ControlSpec menu_item(std::string name, std::string text);
// A line between items of a menu or groups of a toolbar.
ControlSpec separator(std::string name = {});
// Buttons with an icon show only the icon, their text as the tooltip where they have none;
// other controls (a read-only entry ...) stand in the toolbar as they are.
ControlSpec toolbar(std::vector<ControlSpec> buttons);
ControlSpec toolbar(std::string name, std::vector<ControlSpec> controls);
// Zones with these widths (dialog units; 0 or less takes what is left), texts set at run time.
ControlSpec status_bar(std::string name, std::vector<int> widths);

enum class WindowKind : std::uint8_t {
  Normal,
  Message,  // a message box (see message_box.h)
  Popup,    // a popup menu (see popup.h)
  // The program's main window: its menus are the menu bar, its toolbar the main toolbar and
  // its status bar the main status bar; the other windows open inside it.
  Frame,
  Dialog,   // a file, colour or printer dialog (see dialog.h)
};

// How a frame shows the windows open inside it: as overlapping windows, or with a tab bar of
// them (at the top or the bottom, in one of five styles: 0 standard, 1 black and white,
// 2 colour, 3 square, 4 block); with scroll bars where windows stand outside its client area.
struct MdiLook {
  bool tabs = false;
  bool tabs_at_bottom = false;
  int tab_style = 0;
  bool scroll_bars = false;
  friend bool operator==(const MdiLook&, const MdiLook&) = default;
};

struct WindowSpec {
  std::string caption;
  std::string icon;
  bool resizable = false;
  int timer = 0;                    // hundredths of a second; 0 none
  std::vector<Keystroke> keys;      // keys the window takes besides its buttons' keys
  std::vector<ControlSpec> controls;
  WindowKind kind = WindowKind::Normal;
};

}  // namespace rt::ui
