#pragma once
// The Qt front end: a main window whose MDI area shows every open window model as a sub
// window. It observes the window layer, re-reads a window's snapshot on the GUI thread after
// each change, and posts what the user does back to the window as events; it never touches a
// procedure's data.
//
// A frame model (WindowKind::Frame) is the main window itself: its menus become the menu bar,
// its toolbar the main toolbar and its status bar the main status bar. Message boxes are Qt
// dialogs over the window of their thread, which takes no input until they are answered;
// popup menus are Qt menus.
//
// This header needs no Qt: the program and tests that only start the desktop and save
// screenshots include it (or application.h) without Qt's headers.

#include <memory>
#include <string>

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
  // What shows the window: its sub window, message dialog or popup menu; the main window for
  // the frame. Null when none.
  QWidget* view(ui::WindowId id) const;
  // Brings every view up to date with the latest snapshots now; changes arrive by themselves
  // through the event loop as well.
  void sync();
  // Whether every view shows its window's latest snapshot.
  bool current() const;

  // Screenshots as PNG files: the whole main window with the dialogs and menus open over it,
  // or one window with its title bar. False when the window is not shown or the file cannot
  // be written.
  bool save_screenshot(const std::string& png) const;
  bool save_screenshot(ui::WindowId id, const std::string& png) const;

  struct Impl;

private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace rt::qt
