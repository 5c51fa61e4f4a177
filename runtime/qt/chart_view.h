#pragma once
// A chart control on screen: the chart of the window's model laid out at the control's size
// through the report layout (runtime/report/chart.h) and painted by the page painter, so that
// it looks as it prints. Its context menu lets the user show it otherwise (title, zoom, the
// types the window allows, legend, grid lines, axis titles), print it as it stands or fitted to
// the page, and save it as a PNG picture or a PDF file; those choices stay with the control,
// the window's next figures are shown in them.
//
// The accessibility tree holds one child per series, named by the series, its description
// listing each cluster's label and value, so that a screen reader (and the end-to-end suite)
// reads the figures the chart shows.

#include <QScrollArea>
#include <QString>

#include <filesystem>
#include <string>

#include "runtime/report/page.h"
#include "runtime/ui/chart.h"

class QMenu;

namespace rt::qt {

class ChartCanvas;

// What the user chose from the menu over what the window declared.
struct ChartChoices {
  bool type_chosen = false;
  ui::ChartType type = ui::ChartType::Columns;
  bool legend_chosen = false;
  ui::LegendPlace legend = ui::LegendPlace::Bottom;
  bool frame_chosen = false;
  bool legend_frame = false;
  bool grid_chosen = false;
  ui::GridLines grid = ui::GridLines::Both;
  bool title_chosen = false;
  bool show_title = true;
  bool axes_chosen = false;
  bool axis_titles = true;
  int zoom = 100;  // percent
};

class ChartView final : public QScrollArea {
public:
  explicit ChartView(QWidget* parent = nullptr);

  // The model's chart; the user's choices stay.
  void set_chart(const ui::Chart& chart);
  // The chart as shown: the model's with the user's choices over it.
  ui::Chart shown() const;
  const ChartChoices& choices() const { return choices_; }
  void set_choices(const ChartChoices& choices);

  // The chart laid out on a page of `width` by `height` thousandths of an inch, inside margins
  // of `margin`.
  report::Page page(int width, int height, int margin) const;
  // The chart drawn at its size on screen (or `size` pixels) as a picture.
  QImage picture(QSize size = {}) const;
  // Written to `file`; a Dutch message when it could not be, empty when it was.
  std::string save_png(const std::filesystem::path& file) const;
  std::string save_pdf(const std::filesystem::path& file) const;

  // The context menu, built for the chart as shown (for the menu event and for tests).
  QMenu* make_menu(QWidget* parent);

protected:
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

private:
  void apply();
  void print(bool fitted);

  ChartCanvas* canvas_;
  ui::Chart chart_;
  ChartChoices choices_;
};

// The chart's accessible description of one series: "jan: 100; feb: 12,5" (each value as the
// scale prints it, with the decimals it needs, at most two).
std::string series_description(const ui::Chart& chart, std::size_t series);

// Installs the accessibility of chart views once; the mirror calls it before it makes one.
void install_chart_accessibility();

}  // namespace rt::qt
