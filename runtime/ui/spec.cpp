/*
 * Builds window declarations: functions such as entry(), list() and row() start a ControlSpec of
 * one kind, and chained setters fill in the rest. How a control looks goes into its Control, while
 * the bindings that supply its data stay beside it; list columns are divided the same way into
 * look and source. Setters overwrite what was set before. Two of them also depend on earlier
 * state: lines() on the control's kind, and bind(FieldBase&) on its kind and picture, which is why
 * the builders set the picture before they bind.
 */
#include "runtime/ui/spec.h"

#include <algorithm>
#include <optional>

#include "runtime/core/date.h"
#include "runtime/core/picture.h"
#include "runtime/data/field.h"
#include "runtime/data/table.h"

namespace rt::ui {

// Like the other setters, this returns the object itself by reference. A chain on a temporary,
// such as column(...).colours(), must be copied or moved from within the same full expression; a
// reference kept beyond it would dangle.
ColumnSpec& ColumnSpec::colours(bool on) {
  look.colours = on;
  return *this;
}
ColumnSpec& ColumnSpec::align(Align a) {
  look.align = a;
  return *this;
}
ColumnSpec& ColumnSpec::header_align(Align a) {
  look.header_align = a;
  return *this;
}
ColumnSpec& ColumnSpec::fixed_width() {
  look.resizable = false;
  return *this;
}
// Keeps the key's address, so the key must outlive this column and every copy made of its source.
ColumnSpec& ColumnSpec::sort_by(const Key& key) {
  source.sort_key = &key;
  return *this;
}
ColumnSpec& ColumnSpec::not_sortable() {
  source.sortable = false;
  return *this;
}
// A null tip leaves a tooltip set earlier in place, whereas tooltip() replaces it whatever it is
// given. look.icon is not set here: that flag marks the columns icon_column() makes.
ColumnSpec& ColumnSpec::with_icon(std::shared_ptr<Binding> icon, std::shared_ptr<Binding> tip) {
  source.icon = std::move(icon);
  if (tip) source.tooltip = std::move(tip);
  return *this;
}
ColumnSpec& ColumnSpec::tooltip(std::shared_ptr<Binding> text) {
  source.tooltip = std::move(text);
  return *this;
}
ColumnSpec& ColumnSpec::second_line(std::shared_ptr<Binding> text) {
  source.second = std::move(text);
  return *this;
}
ColumnSpec& ColumnSpec::text_colour(std::shared_ptr<Binding> colour) {
  source.text_colour = std::move(colour);
  return *this;
}

// The default picture has to be filled in before the call below, because the width is worked out
// from the picture as well.
ColumnSpec column(std::string header, FieldBase& field, int width, std::string picture) {
  if (picture.empty()) picture = default_picture(field);
  return column(std::move(header), bind(field), width, std::move(picture));
}

// For a picture 13 characters wide the need is 13 * 5 + 4 = 69 units: a declared 40 becomes 69, a
// declared 80 stays 80.
int column_width(int declared, std::string_view picture) {
  if (declared <= 0 || picture.empty()) return declared;
  const std::optional<Picture> p = Picture::parse(picture);
  // A picture that does not parse is no error here; the declared width stands, as it does for
  // string and key-in pictures.
  if (!p || p->kind() == Picture::Kind::String || p->kind() == Picture::Kind::KeyIn) return declared;
  // Five dialog units a character (a digit is about a quarter wider than the average one) and
  // one character's room for the cell's margins.
  constexpr int per_character = 5, margins = 4;
  return std::max(declared, p->width() * per_character + margins);
}

ColumnSpec column(std::string header, std::shared_ptr<Binding> value, int width,
                  std::string picture) {
  ColumnSpec c;
  c.look.header = std::move(header);
  // Must come before the next line, which moves the picture away.
  c.look.width = column_width(width, picture);
  c.look.picture = std::move(picture);
  c.source.value = std::move(value);
  return c;
}

// The width is taken as given, since there is no picture to widen it for. The column has no value
// binding, just an icon and a tooltip, and it is marked as not sortable.
ColumnSpec icon_column(std::shared_ptr<Binding> icon, std::shared_ptr<Binding> tooltip, int width) {
  ColumnSpec c;
  c.look.width = width;
  c.look.icon = true;
  c.source.icon = std::move(icon);
  c.source.tooltip = std::move(tooltip);
  c.source.sortable = false;
  return c;
}

ControlSpec::ControlSpec(ControlKind kind, std::string name, std::string text) {
  control.kind = kind;
  control.name = std::move(name);
  control.text = std::move(text);
}

ControlSpec& ControlSpec::text(std::string t) {
  control.text = std::move(t);
  return *this;
}
ControlSpec& ControlSpec::tip(std::string t) {
  control.tooltip = std::move(t);
  return *this;
}
ControlSpec& ControlSpec::icon(std::string file) {
  control.icon = std::move(file);
  return *this;
}
ControlSpec& ControlSpec::key(Keystroke k) {
  control.key = k;
  return *this;
}
ControlSpec& ControlSpec::picture(std::string p) {
  control.picture = std::move(p);
  return *this;
}
ControlSpec& ControlSpec::width(int w) {
  control.width = w;
  return *this;
}
// For a list the line count is also its page size. Zero or less still goes into lines but leaves
// the page size as it was. The test relies on the kind that the constructor has set.
ControlSpec& ControlSpec::lines(int n) {
  control.lines = n;
  if (control.kind == ControlKind::List && n > 0) control.list.page_size = n;
  return *this;
}
ControlSpec& ControlSpec::grow(Grow g) {
  control.grow = g;
  return *this;
}
ControlSpec& ControlSpec::hidden(bool on) {
  control.hidden = on;
  return *this;
}
// Stored the other way round: disabled(false) enables the control.
ControlSpec& ControlSpec::disabled(bool on) {
  control.enabled = !on;
  return *this;
}
ControlSpec& ControlSpec::read_only(bool on) {
  control.read_only = on;
  return *this;
}
ControlSpec& ControlSpec::immediate(bool on) {
  control.immediate = on;
  return *this;
}
ControlSpec& ControlSpec::password(bool on) {
  control.password = on;
  return *this;
}
ControlSpec& ControlSpec::default_button(bool on) {
  control.default_button = on;
  return *this;
}
ControlSpec& ControlSpec::colours(Colours c) {
  control.colours = c;
  return *this;
}
ControlSpec& ControlSpec::values(std::string true_value, std::string false_value) {
  control.true_value = std::move(true_value);
  control.false_value = std::move(false_value);
  return *this;
}
// The text is parsed at once and the result replaces the earlier choices, so a second call does
// not add to them.
ControlSpec& ControlSpec::choices(std::string_view from) {
  control.choices = parse_choices(from);
  return *this;
}
ControlSpec& ControlSpec::range(int low, int high, int step) {
  control.low = low;
  control.high = high;
  control.step = step;
  return *this;
}
ControlSpec& ControlSpec::value(std::string v) {
  control.value = std::move(v);
  return *this;
}
// Leaves the picture alone, unlike the overload for a field. Passing null removes the binding.
ControlSpec& ControlSpec::bind(std::shared_ptr<Binding> b) {
  binding = std::move(b);
  return *this;
}
// The field's default picture is a fallback for the four kinds tested here: a picture set earlier
// is kept, and one set later overwrites the default. The call is written ui::bind because inside
// the class plain bind finds the member functions.
ControlSpec& ControlSpec::bind(FieldBase& field) {
  binding = ui::bind(field);
  if (control.picture.empty() &&
      (control.kind == ControlKind::Entry || control.kind == ControlKind::Spin ||
       control.kind == ControlKind::String || control.kind == ControlKind::DropCombo))
    control.picture = default_picture(field);
  return *this;
}
// Replaces the children; a second call does not append.
ControlSpec& ControlSpec::contains(std::vector<ControlSpec> c) {
  children = std::move(c);
  return *this;
}
// Splits each column into its look, which goes to the control, and its source, which stays in the
// spec. Both vectors are cleared and filled together, so sources[i] belongs to
// control.list.columns[i]; code that adds, drops or reorders columns must change both.
ControlSpec& ControlSpec::columns(std::vector<ColumnSpec> columns) {
  control.list.columns.clear();
  sources.clear();
  for (ColumnSpec& c : columns) {
    control.list.columns.push_back(std::move(c.look));
    sources.push_back(std::move(c.source));
  }
  return *this;
}
ControlSpec& ControlSpec::icons(std::vector<std::string> files) {
  control.list.icons = std::move(files);
  return *this;
}
ControlSpec& ControlSpec::action(StdAction a) {
  control.action = a;
  return *this;
}
// Writes the same member as value(), so whichever of the two is called last wins.
ControlSpec& ControlSpec::checked(bool on) {
  control.value = on ? "1" : "0";
  return *this;
}

ControlSpec& ControlSpec::striped(bool on) {
  control.striped = on;
  return *this;
}
ControlSpec& ControlSpec::lookup(bool on) {
  control.lookup = on;
  return *this;
}

namespace {

// For a record with prefix LND and a field named CODE this gives "?LND:CODE". Two controls built
// on the same field therefore get the same name.
std::string field_control_name(const FieldBase& field) {
  return "?" + std::string(field.record().def().prefix()) + ":" + std::string(field.name());
}

}  // namespace

// The text comes first here and the name second, the reverse of string() and button().
ControlSpec prompt(std::string text, std::string name) {
  return ControlSpec(ControlKind::Prompt, std::move(name), std::move(text));
}

ControlSpec string(std::string name, std::string text) {
  return ControlSpec(ControlKind::String, std::move(name), std::move(text));
}

// An empty picture stays empty, because a binding, unlike a field, brings no default.
ControlSpec string(std::string name, std::shared_ptr<Binding> value, std::string picture) {
  ControlSpec s(ControlKind::String, std::move(name));
  s.picture(std::move(picture)).bind(std::move(value));
  return s;
}

// The picture goes in before the field is bound, so an empty one is replaced by the field's
// default and a given one is kept.
ControlSpec entry(FieldBase& field, std::string picture) {
  ControlSpec s(ControlKind::Entry, field_control_name(field));
  s.picture(std::move(picture)).bind(field);
  return s;
}

ControlSpec entry(std::string name, std::shared_ptr<Binding> value, std::string picture) {
  ControlSpec s(ControlKind::Entry, std::move(name));
  s.picture(std::move(picture)).bind(std::move(value));
  return s;
}

// Binds through ui::bind(), which picks the overload that sets no picture.
ControlSpec text_box(FieldBase& field, int lines) {
  ControlSpec s(ControlKind::Text, field_control_name(field));
  s.lines(lines).bind(ui::bind(field));
  return s;
}

ControlSpec spin(FieldBase& field, std::string picture, int low, int high, int step) {
  ControlSpec s(ControlKind::Spin, field_control_name(field));
  s.picture(std::move(picture)).range(low, high, step).bind(field);
  return s;
}

ControlSpec check(std::string text, FieldBase& field) {
  ControlSpec s(ControlKind::Check, field_control_name(field), std::move(text));
  s.bind(ui::bind(field));
  return s;
}

ControlSpec check(std::string name, std::string text, std::shared_ptr<Binding> value) {
  ControlSpec s(ControlKind::Check, std::move(name), std::move(text));
  s.bind(std::move(value));
  return s;
}

// The binding sits on the option, not on its radios; each radio made by radio() brings just the
// value it stands for.
ControlSpec option(std::string name, std::string text, std::shared_ptr<Binding> value,
                   std::vector<ControlSpec> radios) {
  ControlSpec s(ControlKind::Option, std::move(name), std::move(text));
  s.bind(std::move(value)).contains(std::move(radios));
  return s;
}

// The value goes into true_value, the member values() fills for check boxes. The radio has no name
// and no binding of its own.
ControlSpec radio(std::string text, std::string value) {
  ControlSpec s(ControlKind::Radio, {}, std::move(text));
  s.control.true_value = std::move(value);
  return s;
}

ControlSpec drop_list(std::string name, std::shared_ptr<Binding> value, std::string_view choices) {
  ControlSpec s(ControlKind::DropList, std::move(name));
  s.choices(choices).bind(std::move(value));
  return s;
}

ControlSpec drop_combo(std::string name, std::shared_ptr<Binding> value, std::string_view choices) {
  ControlSpec s(ControlKind::DropCombo, std::move(name));
  s.choices(choices).bind(std::move(value));
  return s;
}

// columns() and lines() both write to control.list: the first its columns, the second its page
// size, when rows is above 0.
ControlSpec list(std::string name, std::vector<ColumnSpec> columns, int rows) {
  ControlSpec s(ControlKind::List, std::move(name));
  s.columns(std::move(columns)).lines(rows).grow(Grow::Both);
  return s;
}

ControlSpec button(std::string name, std::string text) {
  return ControlSpec(ControlKind::Button, std::move(name), std::move(text));
}

ControlSpec sheet(std::string name, std::vector<ControlSpec> tabs) {
  ControlSpec s(ControlKind::Sheet, std::move(name));
  s.value("0").contains(std::move(tabs));
  return s;
}

ControlSpec tab(std::string text, std::vector<ControlSpec> children) {
  ControlSpec s(ControlKind::Tab, {}, std::move(text));
  s.contains(std::move(children));
  return s;
}

ControlSpec group(std::string text, std::vector<ControlSpec> children) {
  ControlSpec s(ControlKind::Group, {}, std::move(text));
  s.contains(std::move(children));
  return s;
}

ControlSpec row(std::vector<ControlSpec> children) {
  ControlSpec s(ControlKind::Row, {});
  s.contains(std::move(children));
  return s;
}

// The file's path is kept in the icon member; the overload below supplies it through a binding
// instead.
ControlSpec image(std::string name, std::string file) {
  ControlSpec s(ControlKind::Image, std::move(name));
  s.icon(std::move(file));
  return s;
}

ControlSpec image(std::string name, std::shared_ptr<Binding> file) {
  ControlSpec s(ControlKind::Image, std::move(name));
  s.bind(std::move(file));
  return s;
}

ControlSpec chart(std::string name, Chart dress) {
  ControlSpec s(ControlKind::Chart, std::move(name));
  s.control.chart = std::move(dress);
  return s;
}

ControlSpec colour_button(std::string name, std::string text) {
  return ControlSpec(ControlKind::ColourButton, std::move(name), std::move(text));
}

// Any day of 0 or less means today, so -5 does too. The day number is stored as text, like other
// screen values, and a null value leaves the control unbound.
ControlSpec month_grid(std::string name, std::int32_t day, std::shared_ptr<Binding> value) {
  ControlSpec s(ControlKind::MonthGrid, std::move(name));
  s.value(std::to_string(day > 0 ? day : rt::today()));
  if (value) s.bind(std::move(value));
  return s;
}

// Starts at the low end: progress(name, 20, 80) has the value "20" before its first display.
ControlSpec progress(std::string name, int low, int high) {
  ControlSpec s(ControlKind::Progress, std::move(name));
  s.range(low, high).value(std::to_string(low));
  return s;
}

ControlSpec menu(std::string text, std::vector<ControlSpec> items) {
  return menu({}, std::move(text), std::move(items));
}

ControlSpec menu(std::string name, std::string text, std::vector<ControlSpec> items) {
  ControlSpec s(ControlKind::Menu, std::move(name), std::move(text));
  s.contains(std::move(items));
  return s;
}

// A separator is a menu item whose text is "-", so code that walks the items has to test the text,
// not the kind, to tell them apart.
ControlSpec separator(std::string name) {
  return ControlSpec(ControlKind::MenuItem, std::move(name), "-");
}

ControlSpec menu_item(std::string name, std::string text) {
  return ControlSpec(ControlKind::MenuItem, std::move(name), std::move(text));
}

ControlSpec toolbar(std::vector<ControlSpec> buttons) { return toolbar({}, std::move(buttons)); }

ControlSpec toolbar(std::string name, std::vector<ControlSpec> controls) {
  ControlSpec s(ControlKind::Toolbar, std::move(name));
  s.contains(std::move(controls));
  return s;
}

// Makes one zone for each width, in the order given, each with an empty text; an empty vector
// gives a bar without zones.
ControlSpec status_bar(std::string name, std::vector<int> widths) {
  ControlSpec s(ControlKind::StatusBar, std::move(name));
  for (int w : widths) s.control.zones.push_back({w, {}});
  return s;
}

}  // namespace rt::ui
