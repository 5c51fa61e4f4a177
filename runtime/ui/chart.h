#pragma once
// A chart as the window's thread describes it: what is drawn (columns, bars, a line, a pie),
// its series with their colours and a value per cluster, the clusters along the axis, and how
// it is dressed (title, axis titles, legend, grid lines). The window fills it; the front end
// and the report engine draw it through the same layout (runtime/report/chart.h), and the
// headless driver and the walk read it as it stands.
//
// The user may change how a chart is shown from its context menu (another type among those
// the window allows, the legend's place, the grid, the zoom); that is the front end's, never
// written back: the window's next fill shows the figures in the user's choice.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rt::ui {

enum class ChartType : std::uint8_t {
  Columns,         // upright bars, a cluster of one per series
  StackedColumns,  // upright bars, the series stacked on each other per cluster
  Bars,            // lying bars
  StackedBars,
  Line,            // one line per series through its values, with round markers
  Pie,             // the first series' values as slices, one per cluster
};

enum class LegendPlace : std::uint8_t { None, Left, Right, Top, Bottom };

// Which grid lines run across the plot: along the value scale, along the clusters, both.
enum class GridLines : std::uint8_t { None, Values, Clusters, Both };

struct ChartSeries {
  std::string name;
  std::int32_t colour = 0;      // 0x00BBGGRR, as the window colours
  std::vector<double> values;   // one per cluster; a missing one counts 0
  friend bool operator==(const ChartSeries&, const ChartSeries&) = default;
};

struct ChartCluster {
  std::string name;   // as the window made it ("1", "2023")
  std::string label;  // shown along the axis; empty: the name
  const std::string& shown() const { return label.empty() ? name : label; }
  friend bool operator==(const ChartCluster&, const ChartCluster&) = default;
};

struct Chart {
  ChartType type = ChartType::Columns;
  // The types the user may switch to from the context menu; empty: only `type`.
  std::vector<ChartType> types;
  std::string title;
  std::string x_title;  // along the clusters
  std::string y_title;  // along the values
  LegendPlace legend = LegendPlace::Bottom;
  bool legend_frame = false;
  GridLines grid = GridLines::Both;
  bool axis_titles = true;  // the two axis titles shown
  bool scale = true;        // the value scale's numbers beside its axis (off: the bars alone)
  bool show_title = true;
  std::vector<ChartCluster> clusters;
  std::vector<ChartSeries> series;

  // The series' and clusters' places; a value at a cluster beyond the series' values widens
  // it with zeros.
  std::size_t add_series(std::string name, std::int32_t colour);
  std::size_t add_cluster(std::string name, std::string label = {});
  void set(std::size_t series_index, std::size_t cluster_index, double value);
  double value(std::size_t series_index, std::size_t cluster_index) const;
  // Series and clusters gone; the dress stays.
  void clear_data();
  bool empty() const { return series.empty() || clusters.empty(); }

  friend bool operator==(const Chart&, const Chart&) = default;
};

// The type's Dutch name, as the context menu offers it.
const char* chart_type_name(ChartType type);

}  // namespace rt::ui
