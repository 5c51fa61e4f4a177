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

#include <functional>
#include <memory>
#include <string>
#include <string_view>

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
  // What shows the window: its sub window, message dialog, file, colour or print dialog, or
  // popup menu; the main window for
  // the frame. Null when none.
  QWidget* view(ui::WindowId id) const;
  // Brings every view up to date with the latest snapshots now; changes arrive by themselves
  // through the event loop as well.
  void sync();
  // Whether every view shows its window's latest snapshot.
  bool current() const;

  // Custom content: what the desktop cannot draw from a model (a report's page). A window that
  // has a control of the content's name (an empty group, compared without case) gets the
  // widget `make` builds for it, inside that control, once the window is shown; `make` returns
  // null for a window it has nothing for, and is asked again at the next change. `update` is
  // called on every change of the window's model while the content is shown. The content goes
  // with the window's view; registering a name again replaces what it makes from then on.
  struct Content {
    std::string control;
    std::function<QWidget*(const ui::WindowRef& window)> make;
    std::function<void(QWidget* content, const std::shared_ptr<const ui::WindowSnapshot>& s)> update;
  };
  void add_content(Content content);
  // Stops making and updating it; what was made stays with its windows.
  void remove_content(std::string_view control);
  // The content shown in the window for that control; null when there is none.
  QWidget* content(ui::WindowId id, std::string_view control) const;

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
