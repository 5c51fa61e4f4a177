#include "runtime/qt/report_paint.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QImageReader>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QPolygonF>

#include <cmath>

namespace rt::qt {
namespace {

QColor colour(report::Colour c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

QString q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

QFont report_font(const report::Font& font, double device_dpi) {
  QFont f(QString::fromStdString(font.family));
  // Qt sizes a point font by the device's resolution; the painter's scale then maps
  // thousandths of an inch to the device, so the size is given in those units.
  f.setPointSizeF(font.size * 1000.0 / device_dpi);
  f.setBold(font.bold);
  f.setItalic(font.italic);
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setKerning(true);
  return f;
}

const QImage& PagePainter::picture(const std::string& file) {
  auto it = pictures_.find(file);
  if (it == pictures_.end()) it = pictures_.emplace(file, QImage(QString::fromStdString(file))).first;
  return it->second;
}

void PagePainter::paint(QPainter& painter, const report::Page& page) {
  const double dpi = painter.device() ? painter.device()->logicalDpiY() : 1000.0;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  std::optional<report::Font> current_font;
  std::optional<QFontMetricsF> metrics;
  double ascent = 0;
  for (const report::Item& item : page.items) {
    if (const auto* t = std::get_if<report::TextItem>(&item)) {
      if (!current_font || *current_font != t->font) {
        painter.setFont(report_font(t->font, dpi));
        current_font = t->font;
        metrics.emplace(painter.font(), painter.device());
        ascent = metrics->ascent();
      }
      painter.setPen(colour(t->colour));
      // Drawn from the baseline: much cheaper than laying the text out in its box, and the
      // box's width matters only to text that is not left-aligned.
      const QString text = q(t->text);
      double x = t->box.x;
      if (t->box.width > 0 && t->align != report::Align::Left) {
        const double free = t->box.width - metrics->horizontalAdvance(text);
        x += t->align == report::Align::Right ? free : free / 2;
      }
      painter.drawText(QPointF(x, t->box.y + ascent), text);
    } else if (const auto* l = std::get_if<report::LineItem>(&item)) {
      QPen pen(colour(l->colour));
      pen.setWidthF(l->pen > 0 ? l->pen : 0.0);
      pen.setCapStyle(Qt::FlatCap);
      painter.setPen(pen);
      painter.drawLine(QLineF(l->x1, l->y1, l->x2, l->y2));
    } else if (const auto* b = std::get_if<report::BoxItem>(&item)) {
      if (b->border == report::no_colour) {
        painter.setPen(Qt::NoPen);
      } else {
        QPen pen(colour(b->border));
        pen.setWidthF(b->pen > 0 ? b->pen : 0.0);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
      }
      painter.setBrush(b->fill == report::no_colour ? QBrush(Qt::NoBrush) : QBrush(colour(b->fill)));
      painter.drawRect(QRectF(b->box.x, b->box.y, b->box.width, b->box.height));
      painter.setBrush(Qt::NoBrush);
    } else if (const auto* poly = std::get_if<report::PolygonItem>(&item)) {
      if (poly->points.size() < 3) continue;
      if (poly->border == report::no_colour) {
        painter.setPen(Qt::NoPen);
      } else {
        QPen pen(colour(poly->border));
        pen.setWidthF(poly->pen > 0 ? poly->pen : 0.0);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
      }
      painter.setBrush(poly->fill == report::no_colour ? QBrush(Qt::NoBrush) : QBrush(colour(poly->fill)));
      QPolygonF shape;
      shape.reserve(static_cast<qsizetype>(poly->points.size()));
      for (const report::Point& p : poly->points) shape << QPointF(p.x, p.y);
      painter.drawPolygon(shape);
      painter.setBrush(Qt::NoBrush);
    } else if (const auto* img = std::get_if<report::ImageItem>(&item)) {
      const QImage& image = picture(img->file);
      if (!image.isNull()) painter.drawImage(QRectF(img->box.x, img->box.y, img->box.width, img->box.height), image);
    }
  }
  painter.restore();
}

QtTextMetrics::QtTextMetrics() : device_(1, 1, QImage::Format_Mono) {
  device_.setDotsPerMeterX(39370);
  device_.setDotsPerMeterY(39370);
}

const QtTextMetrics::Measured& QtTextMetrics::measured(const report::Font& font) {
  thread_local std::uint64_t cleared = 0;  // how often the thread's fonts were let go
  if (last_ != nullptr && last_cleared_ == cleared && last_font_ == font) return *last_;
  // Kept for the thread, not for the run: Qt looks a new font's engine up in its font database
  // at the first measure, which costs as much as laying out a whole page of a short document,
  // and a run of documents asks for the same few fonts every time. Qt's fonts belong to their
  // thread. A program that keeps asking for new fonts starts afresh now and then.
  thread_local std::map<std::tuple<std::string, int, bool, bool>, Measured> fonts;
  constexpr std::size_t kept_at_most = 256;
  auto key = std::make_tuple(font.family, font.size, font.bold, font.italic);
  auto it = fonts.find(key);
  if (it == fonts.end()) {
    if (fonts.size() >= kept_at_most) {
      // The map's entries are handed out by address: the objects asking now must not keep one.
      fonts.clear();
      ++cleared;
    }
    QFontMetricsF metrics(report_font(font, 1000), &device_);
    const int line_height = static_cast<int>(std::ceil(metrics.lineSpacing()));
    it = fonts.emplace(std::move(key), Measured{std::move(metrics), line_height}).first;
  }
  last_font_ = font;
  last_ = &it->second;
  last_cleared_ = cleared;
  return it->second;
}

int QtTextMetrics::width(const report::Font& font, std::string_view text) {
  return static_cast<int>(std::ceil(measured(font).metrics.horizontalAdvance(q(text))));
}

int QtTextMetrics::line_height(const report::Font& font) { return measured(font).line_height; }

std::optional<report::Size> QtTextMetrics::image_size(const std::string& file) {
  QImageReader reader(QString::fromStdString(file));
  const QImage image = reader.read();
  if (image.isNull()) return std::nullopt;
  // Pictures without a resolution of their own count as 96 dots per inch, as screens show them.
  const double dpi_x = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() * 0.0254 : 96.0;
  const double dpi_y = image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() * 0.0254 : 96.0;
  return report::Size{static_cast<int>(std::lround(image.width() * 1000.0 / dpi_x)),
                      static_cast<int>(std::lround(image.height() * 1000.0 / dpi_y))};
}

}  // namespace rt::qt
