/*
 * Turns a chart into a flat list of drawing items (boxes, lines, text, polygons) inside a given
 * area, where later items cover earlier ones. chart_items drives it: background first, then title,
 * then the legend, each taking its share of a shrinking room, and what is left goes to lay_pie or
 * lay_axes. The legend must be measured before the figure, because the figure fills whatever room
 * remains. chart_scale picks round tick values and chart_number writes them out. Nothing is kept
 * between calls; text is measured through the TextMetrics passed in, so the layout follows that
 * device's fonts.
 */
#include "runtime/report/chart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <numbers>
#include <string>

namespace rt::report {
namespace {

constexpr Colour white = 0xFFFFFF;
constexpr Colour grid_grey = 0xD0D0D0;
constexpr Colour axis_grey = 0x404040;

int round_int(double v) { return static_cast<int>(std::lround(v)); }

// Direction and stacking are separate questions: StackedBars answers yes to both, while Line
// answers no to both and so is laid upright and unstacked.
bool lying(ui::ChartType t) { return t == ui::ChartType::Bars || t == ui::ChartType::StackedBars; }
bool stacked(ui::ChartType t) { return t == ui::ChartType::StackedColumns || t == ui::ChartType::StackedBars; }

// The longest start of `text` that fits `width`, whole characters of UTF-8.
std::string fitted(TextMetrics& metrics, const Font& font, const std::string& text, int width) {
  // A room shrunk to nothing gives empty text here, without measuring.
  if (width <= 0) return {};
  if (metrics.width(font, text) <= width) return text;
  std::size_t end = text.size();
  while (end > 0) {
    // Steps back one whole character: bytes of the form 10xxxxxx continue a UTF-8 character, so
    // the cut moves on to its lead byte. "Café" is 5 bytes; the first step lands on byte 4, a
    // continuation, then on 3, and leaves "Caf" instead of half an é.
    do --end;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80);
    std::string cut = text.substr(0, end);
    if (metrics.width(font, cut) <= width) return cut;
  }
  return {};
}

// One line of the legend. chart_items fills these from the clusters of a pie and from the series
// of the other types.
struct LegendEntry {
  std::string name;
  Colour colour;
};

// The legend laid out along the chart's edge it stands at; `room` shrinks by what it takes.
void lay_legend(std::vector<Item>& items, const std::vector<LegendEntry>& entries, ui::LegendPlace place, bool frame,
                Rect& room, TextMetrics& metrics, const Font& font, int pad) {
  // Returns with `room` untouched, so a chart without a legend gives that space to the figure.
  if (place == ui::LegendPlace::None || entries.empty()) return;
  const int lh = metrics.line_height(font);
  const int swatch = std::max(1, lh * 2 / 3);
  const int gap = 2 * pad;
  // Padding inside the frame; without a frame the entries go right to the edge of the legend's
  // space.
  const int inner = frame ? pad : 0;
  std::vector<int> widths;
  int widest = 0;
  for (const LegendEntry& e : entries) {
    // The full width of an entry, swatch and gap included, so that the row packing below can add
    // these up without measuring again.
    widths.push_back(swatch + pad + metrics.width(font, e.name));
    widest = std::max(widest, widths.back());
  }
  // Draws one entry within `max_width`. The swatch is centred on the text line: with a line height
  // of 120 it is 80 square and starts 20 down. The name gets what the swatch and its gap leave
  // over, and is cut to that.
  auto entry = [&](std::size_t i, int x, int y, int max_width) {
    items.emplace_back(BoxItem{.box = {x, y + (lh - swatch) / 2, swatch, swatch}, .pen = 0, .border = no_colour, .fill = entries[i].colour});
    const int text_width = std::max(0, max_width - swatch - pad);
    items.emplace_back(TextItem{.box = {x + swatch + pad, y, 0, 0},
                                .text = fitted(metrics, font, entries[i].name, text_width),
                                .font = font,
                                .align = Align::Left,
                                .colour = black});
  };
  if (place == ui::LegendPlace::Top || place == ui::LegendPlace::Bottom) {
    // Rows of entries as many as fit side by side, each row centred.
    std::vector<std::pair<std::size_t, std::size_t>> rows;  // first entry, count
    const int usable = std::max(1, room.width - 2 * inner);
    for (std::size_t i = 0; i < entries.size();) {
      std::size_t n = 0;
      int used = 0;
      // The test n == 0 accepts the first entry of a row however wide it is; without it an entry
      // wider than `usable` would give rows of none and the outer loop would not end. With usable
      // 1000, gap 80 and three widths of 400, two fit (880), the third would make 1360 and starts
      // a new row.
      while (i + n < entries.size() && (n == 0 || used + gap + widths[i + n] <= usable)) {
        used += (n == 0 ? 0 : gap) + widths[i + n];
        ++n;
      }
      rows.emplace_back(i, n);
      i += n;
    }
    const int height = static_cast<int>(rows.size()) * lh + 2 * inner;
    const int top = place == ui::LegendPlace::Top ? room.y : room.bottom() - height;
    int row_widest = 0;
    for (const auto& [first, n] : rows) {
      int w = 0;
      for (std::size_t k = 0; k < n; ++k) w += (k == 0 ? 0 : gap) + widths[first + k];
      // Capped at `usable`, because a row holding one overlong entry is drawn cut to that width;
      // the frame must match what is drawn.
      row_widest = std::max(row_widest, std::min(w, usable));
    }
    if (frame) {
      const int fw = row_widest + 2 * inner;
      items.emplace_back(BoxItem{.box = {room.x + (room.width - fw) / 2, top, fw, height}, .pen = 0, .border = axis_grey, .fill = no_colour});
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const auto& [first, n] = rows[r];
      int w = 0;
      for (std::size_t k = 0; k < n; ++k) w += (k == 0 ? 0 : gap) + widths[first + k];
      int x = room.x + (room.width - std::min(w, usable)) / 2;
      for (std::size_t k = 0; k < n; ++k) {
        // The same cap as in the centring above, so an overlong name is shortened to the row
        // instead of running out of the frame.
        entry(first + k, x, top + inner + static_cast<int>(r) * lh, std::min(widths[first + k], usable));
        x += widths[first + k] + gap;
      }
    }
    // Only a legend at the top pushes the room's start down; at either edge the height shrinks by
    // the same amount.
    if (place == ui::LegendPlace::Top) room.y += height + pad;
    room.height = std::max(0, room.height - height - pad);
    return;
  }
  // A legend at the side takes at most a third of the room for its entries, plus the frame's
  // padding; longer names are cut by `entry`.
  const int width = std::min(widest, room.width / 3) + 2 * inner;
  const int height = static_cast<int>(entries.size()) * lh + 2 * inner;
  const int left = place == ui::LegendPlace::Left ? room.x : room.right() - width;
  // Centred vertically; the max keeps a legend taller than the room from starting above it.
  const int top = room.y + std::max(0, (room.height - height) / 2);
  if (frame) items.emplace_back(BoxItem{.box = {left, top, width, height}, .pen = 0, .border = axis_grey, .fill = no_colour});
  for (std::size_t i = 0; i < entries.size(); ++i) entry(i, left + inner, top + inner + static_cast<int>(i) * lh, width - 2 * inner);
  if (place == ui::LegendPlace::Left) room.x += width + pad;
  room.width = std::max(0, room.width - width - pad);
}

// A circle as a polygon: markers of a line.
PolygonItem disc(int cx, int cy, int radius, Colour colour) {
  PolygonItem p{.points = {}, .pen = 0, .border = no_colour, .fill = colour};
  constexpr int corners = 16;
  for (int i = 0; i < corners; ++i) {
    // Sixteen corners stand 22.5 degrees apart, each rounded to whole page units.
    const double a = 2 * std::numbers::pi * i / corners;
    p.points.push_back(Point{cx + round_int(radius * std::cos(a)), cy + round_int(radius * std::sin(a))});
  }
  return p;
}

// Draws the first series only, one slice per cluster. Negative values count as zero both in the
// total and in the slices, so the slices still add up to a full circle; with a total of zero
// nothing is drawn.
void lay_pie(std::vector<Item>& items, const ui::Chart& chart, Rect room) {
  const int radius = std::min(room.width, room.height) / 2;
  if (radius <= 0 || chart.series.empty()) return;
  const int cx = room.x + room.width / 2, cy = room.y + room.height / 2;
  double total = 0;
  for (std::size_t c = 0; c < chart.clusters.size(); ++c) total += std::max(0.0, chart.value(0, c));
  if (total <= 0) return;
  // From twelve o'clock, clockwise (the page's y runs down).
  double start = -std::numbers::pi / 2;
  for (std::size_t c = 0; c < chart.clusters.size(); ++c) {
    const double v = std::max(0.0, chart.value(0, c));
    // Skips the slice but not its colour: the palette goes by cluster index, as in the legend, so
    // the colours after a zero value still match.
    if (v <= 0) continue;
    const double sweep = 2 * std::numbers::pi * v / total;
    PolygonItem slice{.points = {}, .pen = 10, .border = white, .fill = chart_palette(c)};
    // A slice that is the whole circle leaves out the centre point; with it, the white border
    // would draw a line from the centre to the rim.
    if (sweep < 2 * std::numbers::pi - 1e-9) slice.points.push_back(Point{cx, cy});
    // One straight segment for about every two degrees keeps the rim round; a tiny slice still
    // gets two. A quarter of the pie takes some 45 segments.
    const int segments = std::max(2, static_cast<int>(std::ceil(sweep / (std::numbers::pi / 90))));
    for (int i = 0; i <= segments; ++i) {
      const double a = start + sweep * i / segments;
      slice.points.push_back(Point{cx + round_int(radius * std::cos(a)), cy + round_int(radius * std::sin(a))});
    }
    items.emplace_back(std::move(slice));
    start += sweep;
  }
}

void lay_axes(std::vector<Item>& items, const ui::Chart& chart, Rect room, TextMetrics& metrics, const Font& font, int pad) {
  const ui::ChartType type = chart.type;
  const bool lie = lying(type), stack = stacked(type);
  const std::size_t clusters = chart.clusters.size(), series = chart.series.size();
  // Both start at 0, so the scale includes zero even when all values lie on one side of it.
  double lowest = 0, highest = 0;
  for (std::size_t c = 0; c < clusters; ++c) {
    double up = 0, down = 0;
    for (std::size_t s = 0; s < series; ++s) {
      const double v = chart.value(s, c);
      // Positive and negative values pile up apart, as the stacked figure below draws them. Values
      // 5, -2 and 3 reach from -2 to 8, not to their sum of 6.
      if (stack) (v >= 0 ? up : down) += v;
      else {
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
      }
    }
    if (stack) {
      lowest = std::min(lowest, down);
      highest = std::max(highest, up);
    }
  }
  const ChartScale scale = chart_scale(lowest, highest);
  const int lh = metrics.line_height(font);
  std::vector<std::pair<double, std::string>> ticks;
  // Ticks are counted as whole multiples of the step, so no rounding error builds up from adding
  // it repeatedly. A scale from -20 to 100 by 20 runs from k = -1 to 5, seven ticks.
  const long long first = std::llround(scale.low / scale.step), last = std::llround(scale.high / scale.step);
  for (long long k = first; k <= last; ++k) ticks.emplace_back(k * scale.step, chart_number(k * scale.step, scale.decimals));
  int tick_width = 0;
  for (const auto& [v, text] : ticks) tick_width = std::max(tick_width, metrics.width(font, text));
  // Hiding the scale frees its label space but keeps the ticks, which the value grid still needs.
  if (!chart.scale) tick_width = 0;
  int cluster_width = 0;
  for (const ui::ChartCluster& c : chart.clusters) cluster_width = std::max(cluster_width, metrics.width(font, c.shown()));

  // The title of the upright axis stands above it, that of the lying axis under its labels.
  const std::string& upright_title = lie ? chart.x_title : chart.y_title;
  const std::string& lying_title = lie ? chart.y_title : chart.x_title;
  const bool titles = chart.axis_titles;
  Rect plot = room;
  if (titles && !upright_title.empty()) {
    items.emplace_back(TextItem{.box = {room.x, room.y, 0, 0}, .text = fitted(metrics, font, upright_title, room.width), .font = font, .align = Align::Left, .colour = black});
    plot.y += lh + pad / 2;
  } else {
    plot.y += lh / 2;  // room for the top tick's label
  }
  // Keeps one text line under the plot for labels. With line height 120 and pad 40 the plot ends
  // 140 above the room's bottom; an axis title below moves that to 280, leaving the labels at 260
  // to 140 and the title in the last 120.
  int bottom = room.bottom() - lh - pad / 2;
  if (titles && !lying_title.empty()) {
    bottom -= lh + pad / 2;
    items.emplace_back(TextItem{.box = {room.x, bottom + lh + pad, room.width, 0}, .text = fitted(metrics, font, lying_title, room.width), .font = font, .align = Align::Center, .colour = black});
  }
  // Cluster names beside lying bars may take a third of the room and are cut to it; numbers of an
  // upright scale get their full width.
  const int left_labels = lie ? std::min(cluster_width, room.width / 3) : tick_width;
  plot.x = room.x + left_labels + pad;
  // The last label of a lying scale is centred on the plot's right edge.
  const int right_margin = lie && chart.scale && !ticks.empty() ? metrics.width(font, ticks.back().second) / 2 + pad / 2 : pad;
  plot.width = std::max(1, room.right() - right_margin - plot.x);
  plot.height = std::max(1, bottom - plot.y);

  const double span = scale.high - scale.low;
  // Where a value lies along the value axis: a y for upright figures, an x for lying ones.
  auto at = [&](double v) {
    const double part = (v - scale.low) / span;
    return lie ? plot.x + round_int(part * plot.width) : plot.bottom() - round_int(part * plot.height);
  };
  const int along = lie ? plot.height : plot.width;
  // Kept as a fraction and rounded per edge, so neighbouring groups share an edge and the last one
  // ends at the plot's edge. Three clusters over 1000 start at 0, 333 and 667.
  const double group = clusters > 0 ? static_cast<double>(along) / clusters : along;
  auto group_start = [&](std::size_t c) { return (lie ? plot.y : plot.x) + round_int(group * c); };

  const bool value_grid = chart.grid == ui::GridLines::Values || chart.grid == ui::GridLines::Both;
  const bool cluster_grid = chart.grid == ui::GridLines::Clusters || chart.grid == ui::GridLines::Both;
  // The grid goes into the list before the figure, so that bars and lines cover it.
  if (value_grid)
    for (const auto& [v, text] : ticks) {
      const int p = at(v);
      if (lie) items.emplace_back(LineItem{.x1 = p, .y1 = plot.y, .x2 = p, .y2 = plot.bottom(), .pen = 0, .colour = grid_grey});
      else items.emplace_back(LineItem{.x1 = plot.x, .y1 = p, .x2 = plot.right(), .y2 = p, .pen = 0, .colour = grid_grey});
    }
  if (cluster_grid)
    for (std::size_t c = 1; c < clusters; ++c) {
      const int p = group_start(c);
      if (lie) items.emplace_back(LineItem{.x1 = plot.x, .y1 = p, .x2 = plot.right(), .y2 = p, .pen = 0, .colour = grid_grey});
      else items.emplace_back(LineItem{.x1 = p, .y1 = plot.y, .x2 = p, .y2 = plot.bottom(), .pen = 0, .colour = grid_grey});
    }

  // The scale's labels and the clusters' names.
  for (const auto& [v, text] : chart.scale ? ticks : std::vector<std::pair<double, std::string>>{}) {
    const int p = at(v);
    if (lie) {
      const int w = metrics.width(font, text);
      items.emplace_back(TextItem{.box = {p - w / 2, plot.bottom() + pad / 2, 0, 0}, .text = text, .font = font, .align = Align::Left, .colour = black});
    } else {
      items.emplace_back(TextItem{.box = {room.x, p - lh / 2, tick_width, 0}, .text = text, .font = font, .align = Align::Right, .colour = black});
    }
  }
  for (std::size_t c = 0; c < clusters; ++c) {
    const int start = group_start(c), end = group_start(c + 1);
    if (lie) {
      const std::string shown = fitted(metrics, font, chart.clusters[c].shown(), left_labels);
      items.emplace_back(TextItem{.box = {room.x, (start + end) / 2 - lh / 2, left_labels, 0}, .text = shown, .font = font, .align = Align::Right, .colour = black});
    } else {
      const std::string shown = fitted(metrics, font, chart.clusters[c].shown(), end - start);
      items.emplace_back(TextItem{.box = {start, plot.bottom() + pad / 2, end - start, 0}, .text = shown, .font = font, .align = Align::Center, .colour = black});
    }
  }

  // The value axis along its edge and the zero line across: over columns and bars, so that
  // the line their feet stand on shows; under a line's markers.
  const int zero = at(0);
  auto axes = [&] {
    if (lie) {
      items.emplace_back(LineItem{.x1 = plot.x, .y1 = plot.bottom(), .x2 = plot.right(), .y2 = plot.bottom(), .pen = 0, .colour = axis_grey});
      items.emplace_back(LineItem{.x1 = zero, .y1 = plot.y, .x2 = zero, .y2 = plot.bottom(), .pen = 0, .colour = axis_grey});
    } else {
      items.emplace_back(LineItem{.x1 = plot.x, .y1 = plot.y, .x2 = plot.x, .y2 = plot.bottom(), .pen = 0, .colour = axis_grey});
      items.emplace_back(LineItem{.x1 = plot.x, .y1 = zero, .x2 = plot.right(), .y2 = zero, .pen = 0, .colour = axis_grey});
    }
  };
  if (type == ui::ChartType::Line) axes();

  // The figure.
  auto bar = [&](int from, int to, int cross_start, int cross_width, Colour colour) {
    if (cross_width <= 0 || from == to) return;
    const int a = std::min(from, to), b = std::max(from, to);
    const Rect box = lie ? Rect{a, cross_start, b - a, cross_width} : Rect{cross_start, a, cross_width, b - a};
    items.emplace_back(BoxItem{.box = box, .pen = 0, .border = no_colour, .fill = colour});
  };
  if (type == ui::ChartType::Line) {
    const int marker = std::max(20, lh / 4);
    for (std::size_t s = 0; s < series; ++s) {
      const Colour colour = chart.series[s].colour;
      std::vector<Point> points;
      // Each point stands in the middle of its cluster's group, above the centred name.
      for (std::size_t c = 0; c < clusters; ++c) points.push_back(Point{(group_start(c) + group_start(c + 1)) / 2, at(chart.value(s, c))});
      for (std::size_t i = 1; i < points.size(); ++i)
        items.emplace_back(LineItem{.x1 = points[i - 1].x, .y1 = points[i - 1].y, .x2 = points[i].x, .y2 = points[i].y, .pen = 20, .colour = colour});
      // Markers follow all the segments of their series, so they cover the line's joints; a later
      // series lies over an earlier one.
      for (const Point& p : points) items.emplace_back(disc(p.x, p.y, marker, colour));
    }
  } else if (stack) {
    for (std::size_t c = 0; c < clusters; ++c) {
      const int start = group_start(c), width = group_start(c + 1) - start;
      const int inset = round_int(width * 0.2);
      double up = 0, down = 0;
      for (std::size_t s = 0; s < series; ++s) {
        const double v = chart.value(s, c);
        // Each sign has its own running base, held by reference so that the addition below moves
        // the right one. Values 5, -2 and 3 give bars from 0 to 5, 0 to -2 and 5 to 8.
        double& base = v >= 0 ? up : down;
        bar(at(base), at(base + v), start + inset, width - 2 * inset, chart.series[s].colour);
        base += v;
      }
    }
  } else {
    for (std::size_t c = 0; c < clusters; ++c) {
      const int start = group_start(c), width = group_start(c + 1) - start;
      const int inset = round_int(width * 0.15);
      const double each = series > 0 ? static_cast<double>(width - 2 * inset) / series : 0;
      for (std::size_t s = 0; s < series; ++s) {
        // Both edges are rounded from the same fractions, so side-by-side bars touch without gap
        // or overlap. A group 300 wide with two series has an inset of 45 and bars from 45 to 150
        // and 150 to 255.
        const int from = start + inset + round_int(each * s), to = start + inset + round_int(each * (s + 1));
        bar(zero, at(chart.value(s, c)), from, to - from, chart.series[s].colour);
      }
    }
  }
  if (type != ui::ChartType::Line) axes();
}

}  // namespace

// Picks a step of 1, 2 or 5 times a power of ten, or the next power, that covers the range in
// about `steps` steps, then widens both ends to whole steps. For 0 to 87 in 5 steps the raw step
// is 17.4, the chosen one 20, and the scale runs from 0 to 100.
ChartScale chart_scale(double lowest, double highest, int steps) {
  double lo = std::min(0.0, lowest), hi = std::max(0.0, highest);
  // No range, or one that isn't finite, gets the default ChartScale. lay_axes divides by its step
  // and by high minus low, so neither of those may be zero in the defaults.
  if (!std::isfinite(lo) || !std::isfinite(hi) || hi - lo <= 0) return ChartScale{};
  const double raw = (hi - lo) / std::max(1, steps);
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  // Stands when even 5 times the magnitude is too small: a raw step of 60 has magnitude 10, 50
  // falls short, and the step becomes 100.
  double step = 10 * magnitude;
  for (double f : {1.0, 2.0, 5.0})
    if (f * magnitude >= raw * (1 - 1e-9)) {
      step = f * magnitude;
      break;
    }
  ChartScale s;
  s.step = step;
  // The small tolerance here and below absorbs binary rounding. A stacked 0.1 + 0.2 comes out just
  // above 0.3, and with a step of 0.1 it would otherwise gain an empty step up to 0.4.
  s.low = std::floor(lo / step + 1e-9) * step;
  s.high = std::ceil(hi / step - 1e-9) * step;
  // Just enough decimals to show the step exactly: 0 for 20, 1 for 0.2, 2 for 0.05.
  s.decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
  return s;
}

// Writes a number with points between thousands and a decimal comma: 1234.5 with one decimal
// becomes 12345 tenths, then "1.234,5". Rounding comes before the sign is taken, so -0.04 with one
// decimal shows "0,0" and no minus.
std::string chart_number(double value, int decimals) {
  const double factor = std::pow(10.0, decimals);
  const long long scaled = std::llround(value * factor);
  const bool negative = scaled < 0;
  // Negated as unsigned, since the lowest long long has no positive counterpart and negating it as
  // signed would overflow.
  const unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(scaled) : static_cast<unsigned long long>(scaled);
  const unsigned long long unit = static_cast<unsigned long long>(std::llround(factor));
  std::string whole = std::to_string(magnitude / unit);
  // Works from the right, so an inserted point doesn't shift the places still to come: 1234567
  // gets one at 4, then at 1.
  for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3) whole.insert(static_cast<std::size_t>(i), ".");
  std::string out = (negative ? "-" : "") + whole;
  if (decimals > 0) {
    std::string fraction = std::to_string(magnitude % unit);
    // The remainder loses its leading zeros: 2.05 with two decimals leaves 5, which is padded to
    // "05".
    out += "," + std::string(static_cast<std::size_t>(decimals) - fraction.size(), '0') + fraction;
  }
  return out;
}

Colour chart_palette(std::size_t index) {
  // Distinct on screen and on paper, in the order a reader tells them apart best.
  static constexpr std::array<Colour, 10> colours = {0xB47A1F, 0x0E7FFF, 0x2CA02C, 0x2827D6, 0xBD6794,
                                                     0x4B568C, 0xC277E3, 0x7F7F7F, 0x22BDBC, 0xCFBE17};
  // Wraps around, so the eleventh index repeats the first colour.
  return colours[index % colours.size()];
}

ChartFonts chart_fonts(const std::string& family) {
  return ChartFonts{.text = Font{.family = family, .size = 8, .bold = false, .italic = false},
                    .title = Font{.family = family, .size = 14, .bold = true, .italic = false}};
}

std::vector<Item> chart_items(const ui::Chart& chart, Rect area, TextMetrics& metrics, const ChartFonts& fonts) {
  std::vector<Item> items;
  items.emplace_back(BoxItem{.box = area, .pen = 0, .border = no_colour, .fill = white});
  // The spacing of the whole chart follows the text font's line height and is never below 20.
  const int pad = std::max(20, metrics.line_height(fonts.text) / 3);
  Rect room{area.x + pad, area.y + pad, std::max(0, area.width - 2 * pad), std::max(0, area.height - 2 * pad)};
  if (chart.show_title && !chart.title.empty()) {
    items.emplace_back(TextItem{.box = {room.x, room.y, room.width, 0}, .text = fitted(metrics, fonts.title, chart.title, room.width), .font = fonts.title, .align = Align::Center, .colour = black});
    const int taken = metrics.line_height(fonts.title) + pad;
    room.y += taken;
    room.height = std::max(0, room.height - taken);
  }
  std::vector<LegendEntry> entries;
  if (chart.type == ui::ChartType::Pie) {
    for (std::size_t c = 0; c < chart.clusters.size(); ++c) entries.push_back({chart.clusters[c].shown(), chart_palette(c)});
  } else {
    for (const ui::ChartSeries& s : chart.series) entries.push_back({s.name, s.colour});
  }
  // An empty chart still shows its background and title, but neither legend nor figure.
  if (chart.empty()) return items;
  // The legend takes its room first and is drawn last, after the figure it explains.
  std::vector<Item> legend;
  lay_legend(legend, entries, chart.legend, chart.legend_frame, room, metrics, fonts.text, pad);
  // When title and legend have used up the room the figure is left out, and the legend is still
  // added below.
  if (room.width > 0 && room.height > 0) {
    if (chart.type == ui::ChartType::Pie) lay_pie(items, chart, room);
    else lay_axes(items, chart, room, metrics, fonts.text, pad);
  }
  items.insert(items.end(), std::make_move_iterator(legend.begin()), std::make_move_iterator(legend.end()));
  return items;
}

}  // namespace rt::report
