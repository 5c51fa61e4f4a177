#pragma once
// Report pages on Qt devices: the fonts that measure the layout, and the painting of a page's
// display list, shared by the preview and the printer so that both show the same page (the PDF
// writer draws the same list in the same fonts).

#include <QFontMetricsF>
#include <QImage>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "runtime/report/metrics.h"
#include "runtime/report/page.h"

class QFont;
class QPainter;

namespace rt::qt {

// The Qt font of a report font, sized for a painter that works in thousandths of an inch on a
// device of `device_dpi` dots per inch (the device's logical resolution).
QFont report_font(const report::Font& font, double device_dpi);

// Paints pages with the painter's coordinates in thousandths of an inch from the paper's
// corner: the caller scales the painter from its device (scale(dpi / 1000.0)). It keeps the
// pictures it has read, so a letterhead's logo is read once and a PDF embeds it once.
class PagePainter {
public:
  void paint(QPainter& painter, const report::Page& page);

private:
  const QImage& picture(const std::string& file);
  std::map<std::string, QImage> pictures_;
};

// Measures with Qt's fonts at a resolution of a thousand dots per inch, without hinting, so the
// layout matches the PDF and the printer. One object serves one print run on one thread (the
// fonts it has measured are kept for the thread's later runs); any thread will do once a
// QGuiApplication exists.
class QtTextMetrics final : public report::TextMetrics {
public:
  QtTextMetrics();
  int width(const report::Font& font, std::string_view text) override;
  int line_height(const report::Font& font) override;
  std::optional<report::Size> image_size(const std::string& file) override;

private:
  // A font's measures, with its line height worked out once: the layout asks for it for every
  // text of every band, and Qt looks the font's engine up anew each time it is asked.
  struct Measured {
    QFontMetricsF metrics;
    int line_height;
  };
  const Measured& measured(const report::Font& font);
  QImage device_;  // a thousand dots per inch: measures come out in thousandths of an inch
  // The font asked last: a band's texts mostly share one, and the map's key copies the name.
  report::Font last_font_;
  const Measured* last_ = nullptr;
  std::uint64_t last_cleared_ = 0;  // the thread's fonts as they were when `last_` was found
};

}  // namespace rt::qt
