/*
 * Builds the in-memory description of a report and looks things up in it. Free functions make
 * controls, bands and groups; the chained setters then adjust one and return the same object, so a
 * whole layout can be written as nested expressions. A total control carries a running Total, fed
 * by take(), read by value() and restarted by clear(). The lookups walk the list from all_bands()
 * and hand back pointers or references into the report itself, so a change made through them
 * changes the report.
 */
#include "runtime/report/report.h"
#include "runtime/core/fault.h"

#include <stdexcept>
#include <utility>

#include "runtime/core/text.h"

namespace rt::report {

// ------------------------------------------------------------------------------------------
// Totals

Decimal Total::value() const {
  // After taking 4, 10 and 1 the results are Sum 15, Count 3, Average 5, Min 1 and Max 10. With
  // nothing taken, each of these is zero; the count test also keeps Average from dividing by zero.
  switch (kind) {
    case Aggregate::Sum: return sum;
    case Aggregate::Count: return Decimal(count);
    case Aggregate::Average: return count == 0 ? Decimal(0) : sum / Decimal(count);
    case Aggregate::Min: return count == 0 ? Decimal(0) : min;
    case Aggregate::Max: return count == 0 ? Decimal(0) : max;
  }
  return Decimal(0);
}

// The zeros in min and max are only placeholders: count going back to 0 is what makes the next
// take() overwrite them.
void Total::clear() {
  sum = min = max = Decimal(0);
  count = 0;
}

void Total::take(const Decimal& v) {
  // The count test lets the first value set both bounds. If -5 comes first, max becomes -5;
  // compared with the cleared 0 it would stay 0. The count must therefore rise only after both
  // comparisons.
  if (count == 0 || v < min) min = v;
  if (count == 0 || v > max) max = v;
  sum += v;
  ++count;
}

// ------------------------------------------------------------------------------------------
// Controls

Control& Control::numbered(int number) {
  // Zero works as "no number", since the lookups by id refuse it.
  id = number;
  return *this;
}
Control& Control::named(std::string control_name) {
  name = std::move(control_name);
  return *this;
}
Control& Control::aligned(Align a) {
  align = a;
  return *this;
}
Control& Control::family(std::string n) {
  font.family = std::move(n);
  return *this;
}
Control& Control::size(int pt) {
  font.size = pt;
  return *this;
}
Control& Control::bold(bool on) {
  font.bold = on;
  return *this;
}
Control& Control::italic(bool on) {
  font.italic = on;
  return *this;
}
Control& Control::coloured(Colour c) {
  colour = c;
  return *this;
}
Control& Control::filled(Colour c) {
  fill = c;
  return *this;
}
Control& Control::pen_width(int width) {
  pen = width;
  return *this;
}
Control& Control::hide(bool on) {
  hidden = on;
  return *this;
}
Control& Control::wrapping(bool on) {
  wrap = on;
  return *this;
}
Control& Control::pictured(std::string p) {
  picture = std::move(p);
  return *this;
}
Control& Control::linked(std::string uri) {
  link = std::move(uri);
  return *this;
}
// Does nothing on a control without a total. Clearing the group name drops what an earlier
// reset_on_group() left, so the last of the two calls decides.
Control& Control::reset_on_page() {
  if (total) {
    total->reset = Scope::Page;
    total->group.clear();
  }
  return *this;
}
Control& Control::reset_on_group(std::string group) {
  if (total) {
    total->reset = Scope::Group;
    total->group = std::move(group);
  }
  return *this;
}
Control& Control::tally_on(std::vector<std::string> bands) {
  // Replaces the whole list; a second call does not add to the first.
  if (total) total->tally = std::move(bands);
  return *this;
}

Control text(std::string text, Rect at) {
  Control c;
  c.text = std::move(text);
  c.at = at;
  return c;
}

Control field(FieldBase& field, std::string picture, Rect at) {
  return value(ui::bind(field), std::move(picture), at);
}

Control value(std::shared_ptr<ui::Binding> value, std::string picture, Rect at) {
  Control c;
  c.value = std::move(value);
  c.picture = std::move(picture);
  c.at = at;
  return c;
}

Control expression(std::function<std::string()> show, std::string picture, Rect at) {
  return value(ui::bind(std::move(show), nullptr), std::move(picture), at);
}

Control page_number(std::string picture, Rect at) {
  Control c;
  c.page_number = true;
  c.picture = std::move(picture);
  c.at = at;
  return c;
}

Control total(Aggregate kind, std::shared_ptr<ui::Binding> of, std::string picture, Rect at) {
  Control c;
  // The other members of Total keep their defaults until reset_on_page(), reset_on_group() or
  // tally_on() changes them, so those setters take effect on controls made here.
  c.total = Total{.kind = kind, .of = std::move(of)};
  c.picture = std::move(picture);
  c.at = at;
  return c;
}

Control line(int x1, int y1, int x2, int y2) {
  Control c;
  c.kind = ControlKind::Line;
  // The end point is stored as an extent from the start, which may be negative: from (10, 50) to
  // (200, 20) gives {10, 50, 190, -30}. The sign keeps the direction of the slope, so it must not
  // be normalised away.
  c.at = {x1, y1, x2 - x1, y2 - y1};
  return c;
}

Control box(Rect at) {
  Control c;
  c.kind = ControlKind::Box;
  c.at = at;
  return c;
}

Control check(std::string label, std::shared_ptr<ui::Binding> value, Rect at) {
  Control c;
  c.kind = ControlKind::Check;
  c.text = std::move(label);
  c.value = std::move(value);
  c.at = at;
  return c;
}

Control barcode(Symbology symbology, std::shared_ptr<ui::Binding> value, Rect at) {
  Control c;
  c.kind = ControlKind::Barcode;
  c.symbology = symbology;
  c.value = std::move(value);
  c.at = at;
  return c;
}

Control chart(std::shared_ptr<const ui::Chart> chart, Rect at) {
  Control c;
  c.kind = ControlKind::Chart;
  c.chart = std::move(chart);
  c.at = at;
  return c;
}

Control image(std::string file, Rect at) {
  Control c;
  c.kind = ControlKind::Image;
  // Only the file name is kept; nothing is opened here, so a missing file goes unnoticed at this
  // point.
  c.file = std::move(file);
  c.at = at;
  return c;
}

// ------------------------------------------------------------------------------------------
// Bands and groups

Band& Band::numbered(int number) {
  id = number;
  return *this;
}
Band& Band::only_when(std::function<bool()> condition) {
  when = std::move(condition);
  return *this;
}
Band& Band::on_request() {
  each_row = false;
  return *this;
}
Band& Band::may_break() {
  together = false;
  return *this;
}
Band& Band::keep_with_next() {
  with_next = true;
  return *this;
}
Band& Band::new_page_before() {
  page_before = true;
  return *this;
}
Band& Band::new_page_after() {
  page_after = true;
  return *this;
}

Band band(std::string name, int height, std::vector<Control> controls) {
  Band b;
  b.name = std::move(name);
  b.height = height;
  b.controls = std::move(controls);
  return b;
}

Group group(std::string name, std::shared_ptr<ui::Binding> on, Band header, Band footer,
            bool repeat_header) {
  Group g;
  g.name = std::move(name);
  g.on = std::move(on);
  g.header = std::move(header);
  g.footer = std::move(footer);
  g.repeat_header = repeat_header;
  return g;
}

// ------------------------------------------------------------------------------------------
// Finding bands and controls

std::vector<Band*> Report::all_bands() {
  // This order settles duplicates, because the lookups stop at the first match: page header and
  // footer, then each group's pair, then the other bands. The pointers aim at the report's own
  // bands, so use them before adding or removing groups or bands.
  std::vector<Band*> out{&header, &footer};
  for (Group& g : groups) {
    out.push_back(&g.header);
    out.push_back(&g.footer);
  }
  for (Band& b : bands) out.push_back(&b);
  return out;
}

Band* Report::find_band(std::string_view name) {
  for (Band* b : all_bands())
    if (!b->name.empty() && compare_nocase(b->name, name) == 0) return b;
  return nullptr;
}

Band* Report::find_band(int id) {
  // Without this test, 0 would match the first band that was never given a number.
  if (id == 0) return nullptr;
  for (Band* b : all_bands())
    if (b->id == id) return b;
  return nullptr;
}

Band& Report::band(std::string_view name) {
  if (Band* b = find_band(name)) return *b;
  // Nothing is returned after this call, so rt::fault must not come back. Callers that expect a
  // band may be absent should use find_band().
  rt::fault<std::out_of_range>("report has no band " + std::string(name));
}

Band& Report::band(int id) {
  if (Band* b = find_band(id)) return *b;
  rt::fault<std::out_of_range>("report has no band " + std::to_string(id));
}

Group& Report::group(std::string_view name) {
  for (Group& g : groups)
    if (compare_nocase(g.name, name) == 0) return g;
  rt::fault<std::out_of_range>("report has no group " + std::string(name));
}

Control* Report::find(std::string_view name) {
  // Names are compared across the whole report, ignoring case, so a control in the page header
  // hides one of the same name in a later band.
  for (Band* b : all_bands())
    for (Control& c : b->controls)
      if (!c.name.empty() && compare_nocase(c.name, name) == 0) return &c;
  return nullptr;
}

Control* Report::find(int id) {
  if (id == 0) return nullptr;
  // Control ids are searched apart from band ids, so a band and a control may both be number 5.
  for (Band* b : all_bands())
    for (Control& c : b->controls)
      if (c.id == id) return &c;
  return nullptr;
}

Control& Report::control(std::string_view name) {
  if (Control* c = find(name)) return *c;
  rt::fault<std::out_of_range>("report has no control " + std::string(name));
}

Control& Report::control(int id) {
  if (Control* c = find(id)) return *c;
  rt::fault<std::out_of_range>("report has no control " + std::to_string(id));
}

}  // namespace rt::report
