/*
 * Puts the page of a print preview on screen and sends the user's scrolling back to the preview's
 * model. The desktop makes a page view for a window that has a page store and hands it the
 * window's snapshots; the view reads page number and zoom from them, fetches that page, works out
 * a scale and gives both to the paper widget, which paints. Turning a page with the wheel changes
 * nothing here directly: it posts a press of the window's own button, and the new page arrives
 * with a later snapshot.
 */
#include "runtime/qt/report_preview.h"

#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>

#include "runtime/qt/desktop.h"
#include "runtime/qt/report_paint.h"
#include "runtime/report/preview.h"

namespace rt::qt {
namespace {

constexpr int sheet_margin = 12;  // pixels of grey around the page

// The paper: white, with the page drawn at the scale its view chose.
class Sheet final : public QWidget {
public:
  void show_page(std::shared_ptr<const report::Page> page, double scale) {
    page_ = std::move(page);
    scale_ = scale;
    // Sizes are cut down to whole pixels: a width of 8268 at scale 0.096 gives 793. Without a page
    // the sheet keeps its last size and is painted white.
    if (page_) setFixedSize(std::max(1, static_cast<int>(page_->width * scale_)), std::max(1, static_cast<int>(page_->height * scale_)));
    update();
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!page_) return;
    p.scale(scale_, scale_);
    painter_.paint(p, *page_);
  }

private:
  std::shared_ptr<const report::Page> page_;
  double scale_ = 1;
  PagePainter painter_;
};

class PageView final : public QScrollArea {
public:
  PageView(ui::WindowRef ref, std::shared_ptr<const report::PageStore> pages)
      : ref_(std::move(ref)), pages_(std::move(pages)), sheet_(new Sheet) {
    setObjectName(QStringLiteral("?PaginaWeergave"));
    setBackgroundRole(QPalette::Dark);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setWidget(sheet_);
    setWidgetResizable(false);
    setViewportMargins(sheet_margin, sheet_margin, sheet_margin, sheet_margin);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(200, 200);
    setProperty("page", 0);
  }

  void update_from(const std::shared_ptr<const ui::WindowSnapshot>& s) {
    snapshot_ = s;
    int page = 1;
    // Text that is no number reads as 0, which the clamp lifts to 1; an empty store gives 1 as
    // well.
    if (const ui::Control* c = s->find("?Pagina")) page = std::atoi(c->value.c_str());
    page = std::clamp(page, 1, std::max(1, pages_->count()));
    std::string zoom = "W";
    if (const ui::Control* c = s->find("?Zoom"); c && !c->value.empty()) zoom = c->value;
    // Snapshots also come for changes that don't touch the page. Returning here saves reading it
    // again and leaves the scroll position alone.
    if (page == page_ && zoom == zoom_) return;
    const bool turned = page != page_;
    page_ = page;
    zoom_ = zoom;
    setProperty("page", page_);
    // A page the store cannot read back shows as an empty view rather than ending the program.
    try {
      current_ = pages_->count() > 0 ? pages_->page(page_ - 1) : nullptr;
    } catch (const std::exception&) {
      current_.reset();
    }
    relayout();
    // After relayout, because the sheet's size decides how far the bar can go. A page reached by
    // scrolling back opens at its foot, so that reading goes on upwards.
    if (turned) verticalScrollBar()->setValue(turned_back_ ? verticalScrollBar()->maximum() : 0);
    turned_back_ = false;
  }

protected:
  void resizeEvent(QResizeEvent* e) override {
    QScrollArea::resizeEvent(e);
    // A zoom in percent doesn't depend on the room there is, so resizing leaves its scale as it
    // was.
    if (zoom_ == "W" || zoom_ == "P") relayout();
  }

  // Scrolling on past the foot of the page turns to the next, past its head to the one before.
  void wheelEvent(QWheelEvent* e) override {
    QScrollBar* bar = verticalScrollBar();
    const int dy = e->angleDelta().y();
    if (!(e->modifiers() & Qt::ControlModifier)) {
      // On a page that fits the view minimum and maximum are equal, so the first step of the wheel
      // turns at once, either way.
      if (dy < 0 && bar->value() >= bar->maximum()) {
        press("?Volgende");
        return;
      }
      if (dy > 0 && bar->value() <= bar->minimum()) {
        turned_back_ = true;
        press("?Vorige");
        return;
      }
    }
    QScrollArea::wheelEvent(e);
  }

private:
  void press(const char* name) {
    if (!snapshot_) return;
    if (const ui::Control* c = snapshot_->find(name))
      ref_.post(ui::Event{.kind = ui::EventKind::Accepted, .control = c->id});
  }

  void relayout() {
    if (!current_) {
      sheet_->show_page(nullptr, 1);
      return;
    }
    // At least 1, as both are divided by below.
    const double width = std::max(1, current_->width), height = std::max(1, current_->height);
    const double room_w = std::max(50, viewport()->width() - 2 * sheet_margin);
    const double room_h = std::max(50, viewport()->height() - 2 * sheet_margin);
    double scale;
    if (zoom_ == "P") {
      scale = std::min(room_w / width, room_h / height);
    } else if (zoom_ == "W") {
      scale = room_w / width;
    } else {
      const int percent = std::clamp(std::atoi(zoom_.c_str()), 10, 800);
      // Page sizes are in thousandths of an inch: 100 % at 96 dots per inch gives 0.096 pixels per
      // unit, 150 % gives 0.144.
      scale = percent / 100.0 * logicalDpiX() / 1000.0;
    }
    sheet_->show_page(current_, scale);
  }

  ui::WindowRef ref_;
  std::shared_ptr<const report::PageStore> pages_;
  // Owned by the scroll area since setWidget.
  Sheet* sheet_;
  std::shared_ptr<const ui::WindowSnapshot> snapshot_;
  std::shared_ptr<const report::Page> current_;
  // Below any page that update_from can choose, so the first snapshot never counts as unchanged.
  int page_ = 0;
  std::string zoom_;
  bool turned_back_ = false;
};

}  // namespace

struct ReportPreviews::Impl {
  explicit Impl(Desktop& d) : desktop(d) {}

  Desktop& desktop;
  // The pointers turn null when Qt deletes a view with its window.
  std::map<ui::WindowId, QPointer<PageView>> views;
};

// The desktop puts a page view into every preview's page area and keeps it up to date.
ReportPreviews::ReportPreviews(Desktop& desktop) : impl_(std::make_unique<Impl>(desktop)) {
  Impl* impl = impl_.get();
  desktop.add_content(Desktop::Content{
      .control = "?Paginas",
      .make = [impl](const ui::WindowRef& ref) -> QWidget* {
        std::shared_ptr<const report::PageStore> pages = report::preview_pages(ref.id());
        if (!pages) return nullptr;
        // Views of windows that have closed go with their windows.
        std::erase_if(impl->views, [](const auto& v) { return v.second.isNull(); });
        auto* view = new PageView(ref, std::move(pages));
        impl->views[ref.id()] = view;
        return view;
      },
      .update =
          [](QWidget* content, const std::shared_ptr<const ui::WindowSnapshot>& s) {
            if (auto* view = dynamic_cast<PageView*>(content)) view->update_from(s);
          },
  });
}

// The content's make function holds a bare pointer to impl_, so it has to be withdrawn before
// impl_ goes.
ReportPreviews::~ReportPreviews() { impl_->desktop.remove_content("?Paginas"); }

void ReportPreviews::sync() { impl_->desktop.sync(); }

QWidget* ReportPreviews::page_view(ui::WindowId window) const {
  auto it = impl_->views.find(window);
  return it == impl_->views.end() ? nullptr : it->second.data();
}

}  // namespace rt::qt
