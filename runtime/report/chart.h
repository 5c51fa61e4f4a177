#pragma once
// A chart laid out as display-list items, as barcode.h lays out bars: boxes, lines, measured
// texts and filled polygons, so that the window on screen, the preview, the printer and the PDF
// draw the very same chart. The front end lays a chart out at its window's size; a report band
// lays it out in its control's place.
//
// The value scale runs in round steps (1, 2 or 5 times a power of ten) and always through 0:
// a negative value stands below the zero line (left of it for lying bars), so that columns of
// different signs compare at a glance.

#include <cstddef>
#include <vector>

#include "runtime/report/metrics.h"
#include "runtime/report/page.h"
#include "runtime/ui/chart.h"

namespace rt::report {

struct ChartScale {
  double low = 0, high = 1, step = 1;  // low <= 0 <= high, both whole steps
  int decimals = 0;                    // the digits after the comma a step needs
  friend bool operator==(const ChartScale&, const ChartScale&) = default;
};

// The scale over [min(0, lowest), max(0, highest)] in at most about `steps` round steps; 0 to
// 1 when there is nothing to show (all values 0).
ChartScale chart_scale(double lowest, double highest, int steps = 5);

// A value as the scale prints it: Dutch, a point between thousands and a comma before the
// decimals ("1.500", "2,5", "-250").
std::string chart_number(double value, int decimals);

// The colour of the n-th slice of a pie (from 0): a series has one colour, a pie's slices each
// need their own.
Colour chart_palette(std::size_t index);

struct ChartFonts {
  Font text;   // complete: family and size set
  Font title;  // the same
};

// The chart in `area`: a white ground, the title, the legend, the axes with their scale, the
// grid lines and the figure itself, in drawing order.
std::vector<Item> chart_items(const ui::Chart& chart, Rect area, TextMetrics& metrics, const ChartFonts& fonts);

// The fonts a chart takes on paper and on screen unless told otherwise: 8 points for its texts,
// 14 bold for its title, of `family`.
ChartFonts chart_fonts(const std::string& family);

}  // namespace rt::report
