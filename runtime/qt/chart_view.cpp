/*
 * Shows a chart in a scrollable view and turns the same chart into a picture, a PDF page or a
 * printout. The program's chart and the user's choices are stored apart and merged by shown(),
 * from which the layouts, the menu and the accessibility tree take what they present. A change of
 * either goes through apply(), which sets the canvas's layout size and zoom and asks for a
 * repaint. Layouts are made in thousandths of an inch, so screen and paper share one way of
 * drawing. Text is measured with metrics that belong to the calling thread.
 */
#include "runtime/qt/chart_view.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QPageLayout>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "runtime/qt/report_paint.h"
#include "runtime/qt/report_pdf.h"
#include "runtime/qt/report_printer.h"
#include "runtime/report/chart.h"

namespace rt::qt {

// The chart's own face: the family the reports print in, so that screen and paper agree.
constexpr const char* chart_family = "Arial";

// The widget that the scroll area moves about. It keeps the size the chart is laid out in apart
// from the zoom, so that zooming enlarges the finished layout and does not make a new one.
class ChartCanvas final : public QWidget {
public:
  explicit ChartCanvas(ChartView* view) : QWidget(view), view_(view) {
    // Qt does not clear the background for an opaque paint, so paintEvent() has to cover the whole
    // widget; its white fill does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setContextMenuPolicy(Qt::NoContextMenu);  // the view's menu
  }
  // The size laid out, in pixels at 100 %: the view's viewport.
  QSize laid = QSize(1, 1);
  // In percent. apply() sets it together with `laid`, from a value that set_choices() has limited.
  int zoom = 100;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    draw(painter, *view_, laid, zoom / 100.0, logicalDpiX());
  }

public:
  // The chart laid out in `size` pixels of `dpi` and drawn `scale` times as large.
  static void draw(QPainter& painter, const ChartView& view, QSize size, double scale, double dpi) {
    // Pixels become thousandths of an inch: 480 pixels at 96 dpi give 5000 units.
    const int width = static_cast<int>(std::lround(size.width() * 1000.0 / dpi));
    const int height = static_cast<int>(std::lround(size.height() * 1000.0 / dpi));
    const report::Page page = view.page(width, height, 0);
    painter.save();
    // Units become pixels again: at 96 dpi and scale 2 the factor is 0.192, so 5000 units cover
    // 960 pixels, twice the 480 laid out.
    painter.scale(dpi / 1000.0 * scale, dpi / 1000.0 * scale);
    PagePainter pages;
    pages.paint(painter, page);
    painter.restore();
  }

private:
  ChartView* view_;
};

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// Used for every layout here, the printed one included, so that text is measured in the same way
// for screen and paper.
report::TextMetrics& screen_metrics() {
  // The GUI thread's own: Qt's fonts belong to their thread.
  thread_local QtTextMetrics metrics;
  return metrics;
}

// One series as the accessibility tree sees it: its name and its figures.
class SeriesAccessible final : public QAccessibleInterface {
public:
  SeriesAccessible(ChartView* view, int index) : view_(view), index_(index) {}
  // An accessibility client can hold on to this object after the chart has lost series or the view
  // is gone. The QPointer turns null with the view, and the index is checked against the chart
  // shown now.
  bool isValid() const override { return view_ && index_ < static_cast<int>(view_->shown().series.size()); }
  // A series is no QObject; a client reaches it through parent() and the parent's child().
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* focusChild() const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override { return view_ ? QAccessible::queryAccessibleInterface(view_.data()) : nullptr; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override {
    if (!isValid()) return {};
    // shown() builds a copy, so it is called once and both texts come from the same state.
    const ui::Chart chart = view_->shown();
    if (t == QAccessible::Name) return q(chart.series[static_cast<std::size_t>(index_)].name);
    if (t == QAccessible::Description) return q(series_description(chart, static_cast<std::size_t>(index_)));
    return {};
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!view_) return {};
    // A series reports no area of its own but the whole view's, in screen coordinates.
    return QRect(view_->mapToGlobal(QPoint(0, 0)), view_->size());
  }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QAccessible::State state() const override {
    QAccessible::State s;
    s.readOnly = true;
    if (!view_ || !view_->isVisible()) s.invisible = true;
    return s;
  }

private:
  QPointer<ChartView> view_;
  int index_;
};

// The view in the accessibility tree, with a child for each series, made when it is first asked
// for. Qt's registry owns the children; this class holds their ids and has them deleted with
// itself.
class ChartAccessible final : public QAccessibleWidget {
public:
  explicit ChartAccessible(ChartView* view) : QAccessibleWidget(view, QAccessible::Chart), view_(view) {}
  ~ChartAccessible() override {
    for (QAccessible::Id id : children_) QAccessible::deleteAccessibleInterface(id);
  }
  int childCount() const override { return static_cast<int>(view_->shown().series.size()); }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    // Fills every place up to the index, so that place i stands for series i: asking for 2 first
    // makes 0, 1 and 2. Entries stay when a later chart has fewer series; childCount() then keeps
    // them out of reach and their isValid() is false.
    while (static_cast<int>(children_.size()) <= index)
      children_.push_back(QAccessible::registerAccessibleInterface(new SeriesAccessible(view_, static_cast<int>(children_.size()))));
    return QAccessible::accessibleInterface(children_[static_cast<std::size_t>(index)]);
  }
  // Looks through the children made so far; a series nobody asked for has no interface to compare
  // with.
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (std::size_t i = 0; i < children_.size(); ++i)
      if (QAccessible::accessibleInterface(children_[i]) == child) return static_cast<int>(i);
    return -1;
  }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) {
      const QString name = QAccessibleWidget::text(t);
      // A name set on the widget itself goes before the chart's title.
      return name.isEmpty() ? q(view_->shown().title) : name;
    }
    return QAccessibleWidget::text(t);
  }

private:
  ChartView* view_;
  // Mutable because child() is const in Qt's interface and yet has to add to the list.
  mutable std::vector<QAccessible::Id> children_;
};

// Qt offers its factories objects of other classes too; null leaves those to another factory.
QAccessibleInterface* chart_factory(const QString&, QObject* object) {
  if (auto* view = dynamic_cast<ChartView*>(object)) return new ChartAccessible(view);
  return nullptr;
}

}  // namespace

// The figures of one series as "cluster: value" pairs joined by "; ". An index past the last
// series gives an empty text.
std::string series_description(const ui::Chart& chart, std::size_t series) {
  if (series >= chart.series.size()) return {};
  // Each value with the decimals it needs, at most two.
  std::string out;
  for (std::size_t c = 0; c < chart.clusters.size(); ++c) {
    const double v = chart.value(series, c);
    // For 2.5 the test fails at 0 decimals (2.5 against 3) and holds at 1 (25 against 25), so one
    // decimal is used. A third never passes and stops at 2. The tolerance of 1e-6 absorbs binary
    // rounding.
    int decimals = 0;
    while (decimals < 2 && std::abs(v * std::pow(10.0, decimals) - std::round(v * std::pow(10.0, decimals))) > 1e-6) ++decimals;
    if (!out.empty()) out += "; ";
    out += chart.clusters[c].shown() + ": " + report::chart_number(v, decimals);
  }
  return out;
}

// The static makes repeated calls harmless: each view calls this, and the factory is installed
// once.
void install_chart_accessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(chart_factory);
    return true;
  }();
  (void)installed;
}

// The canvas exists before the body runs, because setWidget() and later apply() rely on it. The
// scroll area becomes its owner.
ChartView::ChartView(QWidget* parent) : QScrollArea(parent), canvas_(new ChartCanvas(this)) {
  install_chart_accessibility();
  setWidget(canvas_);
  setWidgetResizable(true);
  setAlignment(Qt::AlignCenter);
  setFrameShape(QFrame::StyledPanel);
  setMinimumSize(160, 120);
  setContextMenuPolicy(Qt::DefaultContextMenu);
}

void ChartView::set_chart(const ui::Chart& chart) {
  // Compared before chart_ is replaced. Another number of series changes the children in the
  // accessibility tree; with the same number only their texts are reported as changed.
  const bool reordered = chart.series.size() != chart_.series.size();
  chart_ = chart;
  apply();
  // Without an assistive client there is nobody to tell, so the event is not made.
  if (QAccessible::isActive()) {
    QAccessibleEvent changed(this, reordered ? QAccessible::ObjectReorder : QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
  }
}

// Lays the user's choices over the program's chart. Each choice counts only when its own flag is
// set, so new data from set_chart() keeps what the user chose, and settings left alone keep
// following the program.
ui::Chart ChartView::shown() const {
  ui::Chart c = chart_;
  if (choices_.type_chosen) c.type = choices_.type;
  if (choices_.legend_chosen) c.legend = choices_.legend;
  if (choices_.frame_chosen) c.legend_frame = choices_.legend_frame;
  if (choices_.grid_chosen) c.grid = choices_.grid;
  if (choices_.title_chosen) c.show_title = choices_.show_title;
  if (choices_.axes_chosen) c.axis_titles = choices_.axis_titles;
  return c;
}

void ChartView::set_choices(const ChartChoices& choices) {
  choices_ = choices;
  // Limits the zoom to 25 to 500 percent: 10 becomes 25 and 900 becomes 500.
  choices_.zoom = std::clamp(choices_.zoom, 25, 500);
  apply();
}

// Brings the canvas in line with the choices and the viewport. It has to run after a change of the
// chart, the choices or the view's size.
void ChartView::apply() {
  canvas_->zoom = choices_.zoom;
  // At least 1 by 1 pixel, so that a view without room yet still gives a layout size.
  canvas_->laid = viewport()->size().expandedTo(QSize(1, 1));
  if (choices_.zoom == 100) {
    // At 100 percent the scroll area itself keeps the canvas as large as the viewport.
    setWidgetResizable(true);
  } else {
    // Resizing by the scroll area has to be off first, or it would undo the size set next. A
    // viewport of 400 by 300 at 200 percent gives a canvas of 800 by 600, which scrolls.
    setWidgetResizable(false);
    canvas_->resize(canvas_->laid * (choices_.zoom / 100.0));
  }
  canvas_->update();
}

void ChartView::resizeEvent(QResizeEvent* event) {
  // The base class goes first, so that apply() reads the viewport's new size.
  QScrollArea::resizeEvent(event);
  apply();
}

// One page with the chart as shown now. Sizes and margin are in thousandths of an inch, and the
// margin is taken off on all four sides.
report::Page ChartView::page(int width, int height, int margin) const {
  report::Page page;
  page.number = 1;
  page.width = width;
  page.height = height;
  // A margin larger than half the page gives an area of size zero, not a negative one.
  const report::Rect area{margin, margin, std::max(0, width - 2 * margin), std::max(0, height - 2 * margin)};
  page.items = report::chart_items(shown(), area, screen_metrics(), report::chart_fonts(chart_family));
  return page;
}

QImage ChartView::picture(QSize size) const {
  // An invalid or empty size stands for the size laid out on screen.
  if (!size.isValid() || size.isEmpty()) size = canvas_->laid;
  QImage image(size, QImage::Format_RGB32);
  // Screen resolution for the layout, whatever the machine: the picture is the same everywhere.
  constexpr double dpi = 96;
  // The image format stores dots per metre: 96 / 0.0254 is 3779.5, rounded to 3780.
  image.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
  image.setDotsPerMeterY(static_cast<int>(std::lround(dpi / 0.0254)));
  image.fill(Qt::white);
  QPainter painter(&image);
  ChartCanvas::draw(painter, *this, size, 1.0, dpi);
  // Ended by hand, because the painter should be off the image before the image is returned.
  painter.end();
  return image;
}

// Like save_pdf(), returns an empty text on success and otherwise a message for the user.
std::string ChartView::save_png(const std::filesystem::path& file) const {
  if (picture().save(QString::fromStdString(file.string()), "PNG")) return {};
  return "De grafiek kon niet worden opgeslagen als " + file.string() + ".";
}

std::string ChartView::save_pdf(const std::filesystem::path& file) const {
  // A page the chart's size on screen, with a small margin.
  const double dpi = canvas_->logicalDpiX() > 0 ? canvas_->logicalDpiX() : 96;
  // A view that was never laid out has a width of 1; it gets 576 by 384 pixels, which is 6 by 4
  // inches at 96 dpi.
  const QSize size = canvas_->laid.width() > 1 ? canvas_->laid : QSize(576, 384);
  const int margin = report::mm(5);
  // The margin is added around the chart here, and page() takes it off again, so the chart keeps
  // its screen size.
  const int width = static_cast<int>(std::lround(size.width() * 1000.0 / dpi)) + 2 * margin;
  const int height = static_cast<int>(std::lround(size.height() * 1000.0 / dpi)) + 2 * margin;
  PdfSink sink(file, report::DocumentInfo{.title = chart_.title, .subject = {}, .author = {}, .keywords = {}, .creator = {}, .producer = {}});
  if (!sink.ready()) return "De grafiek kon niet worden opgeslagen als " + file.string() + ": " + sink.error();
  sink.add(page(width, height, margin));
  // Errors can still appear while the document is being completed, so success is known only after
  // finish().
  if (!sink.finish()) return "De grafiek kon niet worden opgeslagen als " + file.string() + ": " + sink.error();
  return {};
}

// Prints the chart to fill the sheet when `fitted`, otherwise in its screen size. A cancelled
// dialog prints nothing.
void ChartView::print(bool fitted) {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  // The orientation is a proposal set before the dialog opens; the paper is measured after it,
  // since the user may change both there.
  printer->setPageOrientation(fitted ? QPageLayout::Landscape : QPageLayout::Portrait);
  QPrintDialog dialog(printer.get(), this);
  dialog.setWindowTitle(QStringLiteral("Grafiek afdrukken"));
  if (dialog.exec() != QDialog::Accepted) return;
  // The full sheet, not the printable part, in inches; times 1000 gives the layout's units. The
  // margin is taken off below.
  const QRectF paper = printer->pageLayout().fullRect(QPageLayout::Inch);
  const int width = static_cast<int>(std::lround(paper.width() * 1000)), height = static_cast<int>(std::lround(paper.height() * 1000));
  const int margin = report::mm(10);
  report::Page sheet;
  if (fitted) {
    sheet = page(width, height, margin);
  } else {
    // As large as on screen, from the top left corner, never past the paper's margins.
    const double dpi = canvas_->logicalDpiX() > 0 ? canvas_->logicalDpiX() : 96;
    // A chart 960 pixels wide at 96 dpi asks for 10000 units; on paper 8270 wide it gets 8270 less
    // two margins. It is then laid out anew in that width, not cut off.
    const int w = std::min(width - 2 * margin, static_cast<int>(std::lround(canvas_->laid.width() * 1000.0 / dpi)));
    const int h = std::min(height - 2 * margin, static_cast<int>(std::lround(canvas_->laid.height() * 1000.0 / dpi)));
    sheet.number = 1;
    sheet.width = width;
    sheet.height = height;
    sheet.items = report::chart_items(shown(), report::Rect{margin, margin, w, h}, screen_metrics(), report::chart_fonts(chart_family));
  }
  // The sink takes over the printer, so `printer` is empty from here on.
  PrinterSink sink(std::move(printer));
  sink.add(std::move(sheet));
  if (!sink.finish())
    QMessageBox::warning(this, QStringLiteral("Grafiek afdrukken"), QStringLiteral("De grafiek kon niet worden afgedrukt: %1").arg(q(sink.error())));
}

// Builds the menu from the state at this moment: the check marks and the values for switching over
// are fixed here, so a menu has to be made anew each time it is shown.
QMenu* ChartView::make_menu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  const ui::Chart now = shown();
  // Makes a handler from a change to one setting. The choices are copied when the action is
  // triggered, not when the menu is made, so the other settings keep their latest values;
  // set_choices() then applies the result.
  auto choose = [this](auto change) {
    return [this, change] {
      ChartChoices c = choices_;
      change(c);
      set_choices(c);
    };
  };
  QAction* title = menu->addAction(QStringLiteral("Titel tonen"));
  title->setCheckable(true);
  title->setChecked(now.show_title);
  // The new value is the opposite of what is shown now, whether that came from the program or from
  // an earlier choice.
  QObject::connect(title, &QAction::triggered, this, choose([on = !now.show_title](ChartChoices& c) {
    c.title_chosen = true;
    c.show_title = on;
  }));

  QMenu* zoom = menu->addMenu(QStringLiteral("Zoom"));
  // The group makes the actions exclusive. A zoom that is not in the list, such as 150, leaves
  // them all unchecked.
  auto* zooms = new QActionGroup(zoom);
  for (int percent : {500, 300, 200, 100, 50, 25}) {
    QAction* a = zoom->addAction(QStringLiteral("%1%").arg(percent));
    a->setCheckable(true);
    a->setChecked(choices_.zoom == percent);
    zooms->addAction(a);
    QObject::connect(a, &QAction::triggered, this, choose([percent](ChartChoices& c) { c.zoom = percent; }));
  }

  // The types the program allows. An empty list means the chart's own type alone, and with a
  // single type there is nothing to choose, so the submenu is left out.
  std::vector<ui::ChartType> types = chart_.types;
  if (types.empty()) types.push_back(chart_.type);
  if (types.size() > 1) {
    QMenu* kind = menu->addMenu(QStringLiteral("Soort grafiek"));
    auto* kinds = new QActionGroup(kind);
    for (ui::ChartType t : types) {
      QAction* a = kind->addAction(QString::fromUtf8(ui::chart_type_name(t)));
      a->setCheckable(true);
      a->setChecked(now.type == t);
      kinds->addAction(a);
      QObject::connect(a, &QAction::triggered, this, choose([t](ChartChoices& c) {
        c.type_chosen = true;
        c.type = t;
      }));
    }
  }

  QMenu* legend = menu->addMenu(QStringLiteral("Legenda"));
  auto* places = new QActionGroup(legend);
  const std::pair<ui::LegendPlace, const char*> legend_places[] = {{ui::LegendPlace::None, "Geen"}, {ui::LegendPlace::Left, "Links"},
                                                                  {ui::LegendPlace::Right, "Rechts"}, {ui::LegendPlace::Top, "Boven"},
                                                                  {ui::LegendPlace::Bottom, "Onder"}};
  // The check mark follows the merged chart, so it also shows the program's place when the user
  // has not chosen one.
  for (const auto& [place, text] : legend_places) {
    QAction* a = legend->addAction(QString::fromUtf8(text));
    a->setCheckable(true);
    a->setChecked(now.legend == place);
    places->addAction(a);
    QObject::connect(a, &QAction::triggered, this, choose([place](ChartChoices& c) {
      c.legend_chosen = true;
      c.legend = place;
    }));
  }
  legend->addSeparator();
  QAction* frame = legend->addAction(QStringLiteral("Kader om de legenda"));
  frame->setCheckable(true);
  frame->setChecked(now.legend_frame);
  // Has a flag apart from the legend's place, so choosing a frame does not fix the place, nor the
  // other way round.
  QObject::connect(frame, &QAction::triggered, this, choose([framed = !now.legend_frame](ChartChoices& c) {
    c.frame_chosen = true;
    c.legend_frame = framed;
  }));

  QMenu* grid = menu->addMenu(QStringLiteral("Rasterlijnen"));
  auto* grids = new QActionGroup(grid);
  const std::pair<ui::GridLines, const char*> grid_kinds[] = {{ui::GridLines::Both, "Beide"}, {ui::GridLines::Values, "Bij de waarden"},
                                                             {ui::GridLines::Clusters, "Bij de groepen"}, {ui::GridLines::None, "Geen"}};
  for (const auto& [lines, text] : grid_kinds) {
    QAction* a = grid->addAction(QString::fromUtf8(text));
    a->setCheckable(true);
    a->setChecked(now.grid == lines);
    grids->addAction(a);
    QObject::connect(a, &QAction::triggered, this, choose([lines](ChartChoices& c) {
      c.grid_chosen = true;
      c.grid = lines;
    }));
  }

  QAction* axes = menu->addAction(QStringLiteral("Asnamen tonen"));
  axes->setCheckable(true);
  axes->setChecked(now.axis_titles);
  QObject::connect(axes, &QAction::triggered, this, choose([on = !now.axis_titles](ChartChoices& c) {
    c.axes_chosen = true;
    c.axis_titles = on;
  }));

  menu->addSeparator();
  QObject::connect(menu->addAction(QStringLiteral("Afdrukken...")), &QAction::triggered, this, [this] { print(false); });
  QObject::connect(menu->addAction(QStringLiteral("Passend afdrukken...")), &QAction::triggered, this, [this] { print(true); });
  menu->addSeparator();
  // Shared by both ways of saving. It captures nothing but the view, and the two actions keep
  // their own copy, because this local is gone by the time one is triggered.
  auto save = [this](const QString& caption, const QString& filter, const QString& suffix, bool pdf) {
    QFileDialog dialog(this, caption);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(filter);
    // Added by the dialog when the user types a name without a suffix.
    dialog.setDefaultSuffix(suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const std::filesystem::path file = dialog.selectedFiles().front().toStdString();
    // Both give an empty text on success, so any text is a message to show.
    const std::string fault = pdf ? save_pdf(file) : save_png(file);
    if (!fault.empty()) QMessageBox::warning(this, caption, q(fault));
  };
  QObject::connect(menu->addAction(QStringLiteral("Opslaan als afbeelding (PNG)...")), &QAction::triggered, this,
                   [save] { save(QStringLiteral("Grafiek opslaan als afbeelding"), QStringLiteral("PNG-afbeelding (*.png)"), QStringLiteral("png"), false); });
  QObject::connect(menu->addAction(QStringLiteral("Opslaan als PDF...")), &QAction::triggered, this,
                   [save] { save(QStringLiteral("Grafiek opslaan als PDF"), QStringLiteral("PDF-bestand (*.pdf)"), QStringLiteral("pdf"), true); });
  return menu;
}

void ChartView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = make_menu(this);
  // popup() returns at once while the menu stays open, so the menu lives on the heap and deletes
  // itself when it closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

}  // namespace rt::qt
