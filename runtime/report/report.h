#pragma once
// The report model: a page format, a page header and footer, groups that break on a value with
// their own header and footer, and bands of controls (texts, values through pictures, page
// numbers, totals, lines, boxes, images). A report is declared, then printed row by row by its
// procedure through a PrintJob (print_job.h); the procedure may change controls (texts, hidden,
// pictures, places) while it prints, as designs and user layouts expect.
//
//   Report r;
//   r.info.title = "Landen";
//   r.header = band("HEADER", 900, {
//       text("Landen", {0, 0, 3000, 0}).bold().size(14),
//       page_number("@n~blad: ~_9", {6000, 0, 1200, 0}),
//       box({0, 600, 7268, 250}),
//       text("Code", {50, 620, 800, 0}),
//   });
//   r.bands.push_back(band("DETAIL", 180, {
//       field(LND.Code, "@s3", {50, 0, 800, 0}),
//       field(LND.Naam, "@s40", {900, 0, 4000, 0}),
//   }));
//
// Places are thousandths of an inch: a band's controls from the band's top-left corner, the
// bands from the top-left corner of the page's body (inside the margins).
//
// Controls and bands are kept in vectors: a reference to one stays valid until a control or
// band is added to the same vector. Declare and add them before the first row; after it, change
// their properties only.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "runtime/core/decimal.h"
#include "runtime/report/barcode.h"
#include "runtime/report/page.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/chart.h"

namespace rt {
class FieldBase;
}

namespace rt::report {

struct PageFormat {
  // The paper upright (portrait); A4 unless set.
  int width = mm(210), height = mm(297);
  bool landscape = false;
  int left = mm(10), top = mm(10), right = mm(10), bottom = mm(10);

  // The paper as it lies.
  int paper_width() const { return landscape ? height : width; }
  int paper_height() const { return landscape ? width : height; }
  // Inside the margins.
  int body_width() const { return paper_width() - left - right; }
  int body_height() const { return paper_height() - top - bottom; }
};

// The document information of a PDF file, and the name of a print job.
struct DocumentInfo {
  std::string title, subject, author, keywords, creator, producer;
  friend bool operator==(const DocumentInfo&, const DocumentInfo&) = default;
};

enum class ControlKind : std::uint8_t { Text, Line, Box, Image, Check, Barcode, Chart };

enum class Aggregate : std::uint8_t { Sum, Count, Average, Min, Max };
// When a total starts again from nothing: never, after each page, after its group's footer.
enum class Scope : std::uint8_t { Report, Page, Group };

struct Total {
  Aggregate kind = Aggregate::Sum;
  std::shared_ptr<ui::Binding> of;  // the value taken; Count needs none
  Scope reset = Scope::Report;
  std::string group;                // Scope::Group: the group's name
  // The bands whose printing takes a value (by name); empty: the bands printed for each row.
  std::vector<std::string> tally;

  // Kept by the print job.
  Decimal sum, min, max;
  long long count = 0;
  // The value the control shows now: Count counts, Average of no values is 0.
  Decimal value() const;
  void clear();
  void take(const Decimal& v);
};

struct Control {
  ControlKind kind = ControlKind::Text;
  int id = 0;        // the design's number for the control; 0 none
  std::string name;  // "?TITEL"; compared without regard to case
  // Within the band. Texts: width 0 is as wide as the text (to the band's right edge when it
  // wraps), height 0 one line. Lines run from (x, y) to (x + width, y + height).
  Rect at;

  // What a text shows: its value through the picture when it has one of the sources below,
  // else `text` as it stands. A check box shows `text` as its label and is ticked while its
  // value is set (neither blank nor 0).
  std::string text;
  std::shared_ptr<ui::Binding> value;  // a field, a local, an expression
  bool page_number = false;            // the number of the page it prints on
  std::optional<Total> total;
  std::string picture;

  Font font;  // empty family and size 0 take the report's
  Align align = Align::Left;
  Colour colour = black;      // text, line and border colour
  Colour fill = no_colour;    // boxes
  int pen = 0;                // lines and borders; 0 the thinnest
  std::string file;           // images
  // Barcodes: the symbol their text (or value) is drawn in, as bars of `colour` filling the
  // control's height; see barcode.h for their width.
  Symbology symbology = Symbology::Code39;
  // Charts: what they draw, filled by the procedure before the band prints (runtime/ui/chart.h),
  // laid out in the control's place in the report's font (runtime/report/chart.h).
  std::shared_ptr<const ui::Chart> chart;
  // Texts: the address a click on the control opens in a PDF (a payment link); empty none.
  std::string link;
  bool hidden = false;
  // Texts: breaks into lines within its width and makes its band grow; controls below it move
  // down and boxes around it grow with it.
  bool wrap = false;

  // Modifiers for declarations: text("Kopie", r).numbered(3).bold().hide().
  Control& numbered(int number);
  Control& named(std::string control_name);
  Control& aligned(Align a);
  Control& right() { return aligned(Align::Right); }
  Control& centered() { return aligned(Align::Center); }
  Control& family(std::string name);
  Control& size(int pt);
  Control& bold(bool on = true);
  Control& italic(bool on = true);
  Control& coloured(Colour c);
  Control& filled(Colour c);
  Control& pen_width(int width);
  Control& hide(bool on = true);
  Control& wrapping(bool on = true);
  Control& pictured(std::string p);
  Control& linked(std::string uri);
  Control& reset_on_page();
  Control& reset_on_group(std::string group);
  Control& tally_on(std::vector<std::string> bands);

  // Kept by the print job: what a group band shows of the last row of its group. A number is
  // kept as it was and formatted only when the band prints: the footer's values are held on
  // every row, and print once per group.
  std::variant<std::monostate, std::string, Decimal> held;

  // Texts that wrap: keep to their designed height, leaving out the lines below it, so that
  // the band never grows (an address label of a fixed size on a sheet of labels).
  bool clip_lines = false;
};

// A static text.
Control text(std::string text, Rect at);
// A value through a picture: a record field, a local (ui::bind(variable)) or an expression.
Control field(FieldBase& field, std::string picture, Rect at);
Control value(std::shared_ptr<ui::Binding> value, std::string picture, Rect at);
Control expression(std::function<std::string()> show, std::string picture, Rect at);
// The page's number through the picture ("@n~blad: ~_9" shows "blad: 1" left-aligned).
Control page_number(std::string picture, Rect at);
// A total of a value over the rows; Count needs no value (null).
Control total(Aggregate kind, std::shared_ptr<ui::Binding> of, std::string picture, Rect at);
Control line(int x1, int y1, int x2, int y2);
Control box(Rect at);
Control image(std::string file, Rect at);
// The bars of a barcode in `symbology`: of its value, or of its text (set while printing) when
// the value is null. The value's shown text, blanks off either side, is what is encoded.
Control barcode(Symbology symbology, std::shared_ptr<ui::Binding> value, Rect at);
// A chart in its place: the columns, bars, line or pie `chart` holds when the band prints.
Control chart(std::shared_ptr<const ui::Chart> chart, Rect at);
// A small square, ticked while the value (a flag field, a local) is set, with its label beside
// it: a form's check box on paper. Width 0: as wide as square and label.
Control check(std::string label, std::shared_ptr<ui::Binding> value, Rect at);

// A report's table of columns, given by their edges: each column's left edge, then the right
// edge of the last. Texts stand clear of a column's edges by `inset` on either side, so that
// a value never touches the box or line drawn along the edge.
inline constexpr int inset = 50;
// The place of a text in `span` columns from `column`, at the band's top.
constexpr Rect cell(std::span<const int> edges, std::size_t column, std::size_t span = 1) {
  return Rect{edges[column] + inset, 0, edges[column + span] - edges[column] - 2 * inset, 0};
}
// The same place `y` below the band's top.
constexpr Rect at(Rect rect, int y) {
  rect.y = y;
  return rect;
}

struct Band {
  int id = 0;
  std::string name;
  int height = 0;  // as designed; text that wraps makes it grow
  std::vector<Control> controls;
  bool hidden = false;
  // An optional band prints only while this holds (checked each time it is to print; a
  // group's footer, as its values, with its group's last row).
  std::function<bool()> when;
  // Printed by PrintJob::row() for each row; false: only when the procedure prints it.
  bool each_row = true;
  // Moved whole to the next page when it does not fit; false: it may break between lines.
  bool together = true;
  // Never left alone at the foot of a page: goes to the next page with the band after it.
  bool with_next = false;
  bool page_before = false;  // starts a new page, unless the page has no bands yet
  bool page_after = false;   // the next band starts a new page

  bool empty() const { return controls.empty() && height == 0; }

  // Modifiers for declarations.
  Band& numbered(int number);
  Band& only_when(std::function<bool()> condition);
  Band& on_request();  // each_row = false
  Band& may_break();   // together = false
  Band& keep_with_next();
  Band& new_page_before();
  Band& new_page_after();
};

Band band(std::string name, int height, std::vector<Control> controls);

struct Group {
  std::string name;
  // The group breaks when this value (shown without a picture) changes from one row to the
  // next.
  std::shared_ptr<ui::Binding> on;
  Band header, footer;  // empty bands print nothing
  // The header prints again at the top of every further page the group runs onto.
  bool repeat_header = false;

  // Kept by the print job.
  std::string current;
  bool open = false;
  bool footer_shows = true;  // the footer's `when` with the group's last row
};

Group group(std::string name, std::shared_ptr<ui::Binding> on, Band header, Band footer,
            bool repeat_header = false);

class Report {
public:
  PageFormat page;
  Font font{.family = "Arial", .size = 10};
  DocumentInfo info;
  Band header, footer;        // the page's header and footer
  std::vector<Group> groups;  // outermost first
  std::vector<Band> bands;    // details and the bands the procedure prints itself, in order
  // Where the bands flow, from the top of the body; by default from under the page header to
  // above the page footer. The footer then prints at detail_top + detail_height.
  std::optional<int> detail_top, detail_height;

  // Any band by name (without regard to case) or number: the page header and footer, the
  // groups' headers and footers, the bands. std::out_of_range when there is none.
  Band& band(std::string_view name);
  Band& band(int id);
  Band* find_band(std::string_view name);
  Band* find_band(int id);
  Group& group(std::string_view name);
  // Any control of any band, by name or number. std::out_of_range when there is none.
  Control& control(std::string_view name);
  Control& control(int id);
  Control* find(std::string_view name);
  Control* find(int id);
  // Every band, page header and footer first, then the groups', then the bands.
  std::vector<Band*> all_bands();
};

}  // namespace rt::report
