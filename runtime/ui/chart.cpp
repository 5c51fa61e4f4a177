/*
 * Keeps a chart's values per series, addressed by the places the add calls return; nothing here
 * ties a series' value count to the number of clusters.
 */
#include "runtime/ui/chart.h"

#include <utility>

namespace rt::ui {

std::size_t Chart::add_series(std::string name, std::int32_t colour) {
  series.push_back(ChartSeries{.name = std::move(name), .colour = colour, .values = {}});
  return series.size() - 1;
}

std::size_t Chart::add_cluster(std::string name, std::string label) {
  clusters.push_back(ChartCluster{.name = std::move(name), .label = std::move(label)});
  return clusters.size() - 1;
}

void Chart::set(std::size_t series_index, std::size_t cluster_index, double v) {
  if (series_index >= series.size()) return;
  std::vector<double>& values = series[series_index].values;
  // On a new series, set(0, 2, 5.0) leaves 0, 0, 5; the cluster itself need not have been added.
  if (cluster_index >= values.size()) values.resize(cluster_index + 1, 0.0);
  values[cluster_index] = v;
}

double Chart::value(std::size_t series_index, std::size_t cluster_index) const {
  if (series_index >= series.size()) return 0;
  const std::vector<double>& values = series[series_index].values;
  return cluster_index < values.size() ? values[cluster_index] : 0.0;
}

// Places handed out earlier no longer hold: the next add of either kind returns 0 again.
void Chart::clear_data() {
  series.clear();
  clusters.clear();
}

const char* chart_type_name(ChartType type) {
  switch (type) {
    case ChartType::Columns: return "Kolommen";
    case ChartType::StackedColumns: return "Kolommen gestapeld";
    case ChartType::Bars: return "Staven";
    case ChartType::StackedBars: return "Staven gestapeld";
    case ChartType::Line: return "Lijn";
    case ChartType::Pie: return "Taart";
  }
  // Reached only by a value outside the enumerators, as each of them returns above.
  return "";
}

}  // namespace rt::ui
