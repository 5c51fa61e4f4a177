#pragma once
// A printed page as a display list: text runs, lines, boxes and images at their places on the
// paper, with nothing left to compute but the drawing. The report engine makes pages; the
// outputs (preview, printer, PDF) draw them, each with its own device, so a page looks the
// same on all of them.
//
// Lengths are whole thousandths of an inch from the paper's top-left corner, the unit in which
// report designs and user layouts place their controls.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rt::report {

inline constexpr int inch = 1000;
// Millimetres in thousandths of an inch, rounded.
constexpr int mm(double millimetres) {
  const double v = millimetres * 1000.0 / 25.4;
  return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5);
}
// Points (1/72 inch) in thousandths of an inch, rounded.
constexpr int points(double pt) {
  const double v = pt * 1000.0 / 72.0;
  return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5);
}

// 0x00BBGGRR, as the window colours.
using Colour = std::int32_t;
inline constexpr Colour black = 0;
inline constexpr Colour no_colour = -1;

enum class Align : std::uint8_t { Left, Center, Right };

struct Font {
  std::string family;  // empty: the report's font
  int size = 0;        // points; 0: the report's size
  bool bold = false;
  bool italic = false;
  friend bool operator==(const Font&, const Font&) = default;
};

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  int right() const { return x + width; }
  int bottom() const { return y + height; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// One line of text, drawn from the top of its box and aligned within the box's width. A box of
// width 0 holds text of any length, left-aligned at x.
struct TextItem {
  Rect box;
  std::string text;  // UTF-8
  Font font;         // complete: family and size are set
  Align align = Align::Left;
  Colour colour = black;
  friend bool operator==(const TextItem&, const TextItem&) = default;
};

struct LineItem {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int pen = 0;  // width; 0 the thinnest the device draws
  Colour colour = black;
  friend bool operator==(const LineItem&, const LineItem&) = default;
};

struct BoxItem {
  Rect box;
  int pen = 0;
  Colour border = black;  // no_colour: no border
  Colour fill = no_colour;
  friend bool operator==(const BoxItem&, const BoxItem&) = default;
};

// A picture file scaled into its box; an output that cannot read the file leaves the box empty.
struct ImageItem {
  Rect box;
  std::string file;
  friend bool operator==(const ImageItem&, const ImageItem&) = default;
};

// A place on the page that opens an address when clicked (a payment or tracking link): nothing
// is drawn; a PDF carries it as a link annotation over the box, paper ignores it.
struct LinkItem {
  Rect box;
  std::string uri;
  friend bool operator==(const LinkItem&, const LinkItem&) = default;
};

struct Point {
  int x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// A closed figure through its corners in order (a pie's slice, a chart's marker): filled, and
// bordered where a border colour is given.
struct PolygonItem {
  std::vector<Point> points;
  int pen = 0;
  Colour border = no_colour;
  Colour fill = black;
  friend bool operator==(const PolygonItem&, const PolygonItem&) = default;
};

using Item = std::variant<TextItem, LineItem, BoxItem, ImageItem, LinkItem, PolygonItem>;

struct Page {
  int number = 0;              // from 1
  int width = 0, height = 0;   // the paper as it lies: wider than high in landscape
  std::vector<Item> items;     // in drawing order
  friend bool operator==(const Page&, const Page&) = default;
};

// A page as bytes and back, for keeping pages in a file. Reading refuses (nullopt) bytes that
// are not a whole page.
std::string encode_page(const Page& page);
// The same, appended to `out`.
void encode_page(const Page& page, std::string& out);
std::optional<Page> decode_page(std::string_view bytes);

}  // namespace rt::report
