// Charts laid out as display lists, measured with FixedMetrics, and printed in a report band.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "runtime/report/chart.h"
#include "runtime/report/renderer.h"
#include "tests/report_fixture.h"

namespace rt::report {
namespace {

constexpr Colour red = 0x0000FF, green = 0x008000, blue = 0xFF0000;
constexpr Rect area{1000, 2000, 6000, 4000};

std::vector<BoxItem> boxes_of(const std::vector<Item>& items, Colour fill) {
  std::vector<BoxItem> out;
  for (const Item& item : items)
    if (const auto* b = std::get_if<BoxItem>(&item); b && b->fill == fill) out.push_back(*b);
  return out;
}

std::vector<std::string> texts_of(const std::vector<Item>& items) {
  std::vector<std::string> out;
  for (const Item& item : items)
    if (const auto* t = std::get_if<TextItem>(&item)) out.push_back(t->text);
  return out;
}

const TextItem* text_of(const std::vector<Item>& items, const std::string& text) {
  for (const Item& item : items)
    if (const auto* t = std::get_if<TextItem>(&item); t && t->text == text) return t;
  return nullptr;
}

// The zero line: the last line of the axes' colour across the plot.
LineItem zero_line(const std::vector<Item>& items) {
  LineItem found;
  for (const Item& item : items)
    if (const auto* l = std::get_if<LineItem>(&item); l && l->colour == 0x404040) found = *l;
  return found;
}

ui::Chart two_series(ui::ChartType type) {
  ui::Chart c;
  c.type = type;
  c.title = "Omzet";
  c.x_title = "Maand";
  c.y_title = "Bedrag";
  const std::size_t a = c.add_series("Dit jaar", red), b = c.add_series("Vorig jaar", blue);
  for (const char* m : {"jan", "feb", "mrt"}) c.add_cluster(m);
  c.set(a, 0, 100);
  c.set(a, 1, 50);
  c.set(a, 2, -50);
  c.set(b, 0, 25);
  c.set(b, 1, 75);
  c.set(b, 2, 0);
  return c;
}

TEST(ChartScale, RoundStepsThroughZero) {
  struct Case {
    double lowest, highest;
    ChartScale scale;
  };
  const std::vector<Case> cases = {
      {0, 100, {0, 100, 20, 0}},
      {3, 7, {0, 8, 2, 0}},                  // the scale starts at 0, not at the lowest value
      {-50, 120, {-50, 150, 50, 0}},
      {-8000, -2000, {-8000, 0, 2000, 0}},   // all below 0: the scale ends at 0
      {0, 0.37, {0, 0.4, 0.1, 1}},
      {0, 0.05, {0, 0.05, 0.01, 2}},
      {0, 0, {0, 1, 1, 0}},                  // nothing to show
      {0, 1e9, {0, 1e9, 2e8, 0}},
  };
  for (const Case& c : cases) {
    const ChartScale s = chart_scale(c.lowest, c.highest);
    EXPECT_NEAR(s.low, c.scale.low, 1e-9) << c.lowest << ".." << c.highest;
    EXPECT_NEAR(s.high, c.scale.high, 1e-9) << c.lowest << ".." << c.highest;
    EXPECT_NEAR(s.step, c.scale.step, 1e-12) << c.lowest << ".." << c.highest;
    EXPECT_EQ(s.decimals, c.scale.decimals) << c.lowest << ".." << c.highest;
  }
  EXPECT_EQ(chart_number(1500, 0), "1.500");
  EXPECT_EQ(chart_number(1234567.891, 2), "1.234.567,89");
  EXPECT_EQ(chart_number(-250, 0), "-250");
  EXPECT_EQ(chart_number(2.5, 1), "2,5");
  EXPECT_EQ(chart_number(0.05, 2), "0,05");
  EXPECT_EQ(chart_number(-0.3, 1), "-0,3");
}

TEST(ChartLayout, ColumnsStandOnTheZeroLineInProportionAndNegativesHangBelowIt) {
  FixedMetrics metrics;
  const ui::Chart chart = two_series(ui::ChartType::Columns);
  const std::vector<Item> items = chart_items(chart, area, metrics, chart_fonts("DejaVu Sans"));
  // The scale of -50 to 100 in steps of 50: 150 split in three.
  const std::vector<BoxItem> mine = boxes_of(items, red), theirs = boxes_of(items, blue);
  ASSERT_EQ(mine.size(), 3u + 1u);  // three columns and the legend's swatch
  ASSERT_EQ(theirs.size(), 2u + 1u);  // a value of 0 draws no column
  const LineItem zero = zero_line(items);
  EXPECT_EQ(zero.y1, zero.y2);
  const int unit = mine[0].box.height;  // the column of 100
  EXPECT_EQ(mine[0].box.bottom(), zero.y1);
  EXPECT_NEAR(mine[1].box.height * 2, unit, 2);
  EXPECT_EQ(mine[1].box.bottom(), zero.y1);
  EXPECT_EQ(mine[2].box.y, zero.y1);  // -50 hangs from the zero line
  EXPECT_NEAR(mine[2].box.height * 2, unit, 2);
  EXPECT_NEAR(theirs[0].box.height * 4, unit, 2);
  // Side by side within a cluster, clusters left to right, inside the area.
  EXPECT_EQ(mine[0].box.right(), theirs[0].box.x);
  EXPECT_LT(theirs[0].box.right(), mine[1].box.x);
  for (const BoxItem& b : mine) {
    EXPECT_GE(b.box.x, area.x);
    EXPECT_LE(b.box.right(), area.right());
    EXPECT_GE(b.box.y, area.y);
    EXPECT_LE(b.box.bottom(), area.bottom());
  }
  // Every text the chart shows: title, axis titles, scale, clusters, legend.
  const std::vector<std::string> texts = texts_of(items);
  for (const char* t : {"Omzet", "Maand", "Bedrag", "-50", "0", "50", "100", "jan", "feb", "mrt", "Dit jaar", "Vorig jaar"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;
  // The scale's labels stand at their values: 100 level with the top of its column.
  const TextItem* hundred = text_of(items, "100");
  ASSERT_NE(hundred, nullptr);
  EXPECT_NEAR(hundred->box.y + metrics.line_height(chart_fonts("").text) / 2, mine[0].box.y, 2);
  // The legend below the plot.
  EXPECT_GT(text_of(items, "Dit jaar")->box.y, zero.y1);
}

TEST(ChartLayout, StackedAndLyingFiguresAndTheDress) {
  FixedMetrics metrics;
  const ChartFonts fonts = chart_fonts("DejaVu Sans");
  {
    // Stacked: the second series stands on the first; negatives stack downwards apart.
    const std::vector<Item> items = chart_items(two_series(ui::ChartType::StackedColumns), area, metrics, fonts);
    const std::vector<BoxItem> mine = boxes_of(items, red), theirs = boxes_of(items, blue);
    EXPECT_EQ(theirs[0].box.bottom(), mine[0].box.y);
    EXPECT_EQ(mine[0].box.x, theirs[0].box.x);
    EXPECT_EQ(mine[0].box.width, theirs[0].box.width);
    EXPECT_EQ(theirs[1].box.bottom(), mine[1].box.y);
    EXPECT_EQ(mine[2].box.y, zero_line(items).y1);
  }
  {
    // Lying bars: lengths along x from the zero line, clusters top to bottom.
    const std::vector<Item> items = chart_items(two_series(ui::ChartType::Bars), area, metrics, fonts);
    const std::vector<BoxItem> mine = boxes_of(items, red);
    const LineItem zero = zero_line(items);
    EXPECT_EQ(zero.x1, zero.x2);
    EXPECT_EQ(mine[0].box.x, zero.x1);
    EXPECT_NEAR(mine[1].box.width * 2, mine[0].box.width, 2);
    EXPECT_EQ(mine[2].box.right(), zero.x1);
    EXPECT_LT(mine[0].box.y, mine[1].box.y);
  }
  {
    // A line: a segment between each two neighbours and a marker at each value.
    const std::vector<Item> items = chart_items(two_series(ui::ChartType::Line), area, metrics, fonts);
    int segments = 0, markers = 0;
    for (const Item& item : items) {
      if (const auto* l = std::get_if<LineItem>(&item); l && l->colour == red) ++segments;
      if (const auto* p = std::get_if<PolygonItem>(&item); p && p->fill == red) ++markers;
    }
    EXPECT_EQ(segments, 2);
    EXPECT_EQ(markers, 3);
  }
  {
    // No legend, no title, no grid, no scale: only the figure, the axes and the clusters' names.
    ui::Chart bare = two_series(ui::ChartType::Columns);
    bare.legend = ui::LegendPlace::None;
    bare.show_title = false;
    bare.axis_titles = false;
    bare.grid = ui::GridLines::None;
    bare.scale = false;
    const std::vector<Item> items = chart_items(bare, area, metrics, fonts);
    const std::vector<std::string> texts = texts_of(items);
    for (const char* t : {"Omzet", "Maand", "Bedrag", "Dit jaar", "100", "-50"}) EXPECT_EQ(std::find(texts.begin(), texts.end(), t), texts.end()) << t;
    EXPECT_EQ(boxes_of(items, red).size(), 3u);
    for (const Item& item : items) {
      if (const auto* l = std::get_if<LineItem>(&item)) {
        EXPECT_NE(l->colour, 0xD0D0D0);
      }
    }
    // A framed legend at the right: its frame beside the plot, the plot narrower.
    ui::Chart framed = bare;
    framed.legend = ui::LegendPlace::Right;
    framed.legend_frame = true;
    const std::vector<Item> right = chart_items(framed, area, metrics, fonts);
    EXPECT_GT(text_of(right, "Dit jaar")->box.x, boxes_of(right, blue).front().box.right());
    EXPECT_LT(boxes_of(right, red).front().box.width, boxes_of(items, red).front().box.width);
  }
  {
    // Nothing to show: the ground and the title only.
    ui::Chart empty;
    empty.title = "Leeg";
    const std::vector<Item> items = chart_items(empty, area, metrics, fonts);
    EXPECT_EQ(texts_of(items), std::vector<std::string>{"Leeg"});
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(std::get<BoxItem>(items[0]).box, area);
  }
}

TEST(ChartLayout, APieSlicesTheFirstSeriesClockwiseFromTwelve) {
  FixedMetrics metrics;
  ui::Chart pie;
  pie.type = ui::ChartType::Pie;
  pie.legend = ui::LegendPlace::None;
  const std::size_t s = pie.add_series("Omzet", red);
  for (const char* c : {"Noord", "Zuid", "Oost", "West"}) pie.add_cluster(c);
  pie.set(s, 0, 25);
  pie.set(s, 1, 75);
  pie.set(s, 2, -10);  // a negative share has no slice
  const Rect square{0, 0, 4000, 4000};
  const std::vector<Item> items = chart_items(pie, square, metrics, chart_fonts("DejaVu Sans"));
  std::vector<PolygonItem> slices;
  for (const Item& item : items)
    if (const auto* p = std::get_if<PolygonItem>(&item)) slices.push_back(*p);
  ASSERT_EQ(slices.size(), 2u);
  EXPECT_EQ(slices[0].fill, chart_palette(0));
  EXPECT_EQ(slices[1].fill, chart_palette(1));
  // The first quarter from twelve to three o'clock, around the area's middle.
  const Point centre = slices[0].points.front();
  EXPECT_NEAR(centre.x, 2000, 1);
  EXPECT_NEAR(centre.y, 2000, 1);
  const Point from = slices[0].points[1], to = slices[0].points.back();
  const int radius = centre.y - from.y;
  EXPECT_GT(radius, 1500);
  EXPECT_NEAR(from.x, centre.x, 1);
  EXPECT_NEAR(to.x, centre.x + radius, 1);
  EXPECT_NEAR(to.y, centre.y, 1);
  EXPECT_EQ(slices[1].points[1], to);  // the next slice goes on where it ends
  // The legend of a pie names its slices.
  pie.legend = ui::LegendPlace::Bottom;
  const std::vector<std::string> texts = texts_of(chart_items(pie, square, metrics, chart_fonts("DejaVu Sans")));
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Zuid"), texts.end());
}

TEST(ChartLayout, AReportBandPrintsTheChartInItsPlace) {
  FixedMetrics metrics;
  auto chart = std::make_shared<ui::Chart>(two_series(ui::ChartType::Columns));
  Report r;
  r.font = Font{.family = "DejaVu Sans", .size = 8};
  const Rect place{0, 100, 5000, 3000};
  r.bands.push_back(band("GRAFIEK", 3200, {text("Omzet per maand", {0, 0, 3000, 0}), report::chart(chart, place)}));
  fixture::KeepPages sink;
  Renderer renderer(r, sink, metrics);
  renderer.row();
  renderer.finish();
  ASSERT_EQ(sink.pages.size(), 1u);
  const Page& page = sink.pages[0];
  // The chart's items on the page, moved to the band's place inside the margins.
  const std::vector<Item> alone = chart_items(*chart, place, metrics, chart_fonts("DejaVu Sans"));
  std::vector<BoxItem> printed;
  for (const Item& item : page.items)
    if (const auto* b = std::get_if<BoxItem>(&item); b && b->fill == red) printed.push_back(*b);
  const std::vector<BoxItem> laid = boxes_of(alone, red);
  ASSERT_EQ(printed.size(), laid.size());
  for (std::size_t i = 0; i < laid.size(); ++i) {
    EXPECT_EQ(printed[i].box.width, laid[i].box.width);
    EXPECT_EQ(printed[i].box.height, laid[i].box.height);
    EXPECT_EQ(printed[i].box.x - laid[i].box.x, mm(10));
  }
  EXPECT_TRUE(fixture::has_text(page, "jan"));
}

}  // namespace
}  // namespace rt::report
