#pragma once
// The Qt front end: a main window whose MDI area shows every open window model as a sub
// window. It observes the window layer, re-reads a window's snapshot on the GUI thread after
// each change, and posts what the user does back to the window as events; it never touches a
// procedure's data.

#include <memory>

#include "runtime/ui/desktop.h"

class QMainWindow;
class QMdiArea;
class QWidget;

namespace rt::qt {

class Desktop {
public:
  // Needs a QApplication; shows the windows that are open already.
  Desktop();
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  QMainWindow* main_window() const;
  QMdiArea* area() const;
  // The sub window (or popup menu) that shows the window; null when none.
  QWidget* view(ui::WindowId id) const;
  // Brings every view up to date with the latest snapshots now; changes arrive by themselves
  // through the event loop as well.
  void sync();

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace rt::qt
