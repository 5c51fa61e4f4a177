#pragma once
// The print preview in the Qt front end. The preview is a window of the model (see
// runtime/report/preview.h): the desktop mirrors its buttons, page number and zoom like any
// window's, and this puts the page itself into the window's page area, drawn at the model's
// zoom. Scrolling past the foot of a page turns to the next one. The program keeps one for its
// desktop:
//
//   rt::qt::ReportPreviews previews(desktop);

#include <memory>

#include "runtime/ui/desktop.h"

class QWidget;

namespace rt::qt {

class Desktop;

class ReportPreviews {
public:
  // On the GUI thread; the desktop must outlive this.
  explicit ReportPreviews(Desktop& desktop);
  ~ReportPreviews();
  ReportPreviews(const ReportPreviews&) = delete;
  ReportPreviews& operator=(const ReportPreviews&) = delete;

  // Brings the page views up to date now; changes arrive through the event loop as well.
  void sync();
  // The widget that shows the preview's page (its property "page" is the page shown, from 1);
  // null for a window that is no preview or not shown yet.
  QWidget* page_view(ui::WindowId window) const;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace rt::qt
