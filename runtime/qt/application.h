#pragma once
// The program's screen without Qt's headers: the application object, the main window with its
// MDI area, procedures started on threads of their own, and screenshots.
//
//   int main(int argc, char** argv) {
//     rt::qt::Application app(argc, argv);
//     app.start("Hoofdmenu", [] { Hoofdmenu(); });
//     return app.exec();
//   }
//
// A smoke test drives its procedures with the headless driver and lets this show them:
//
//   rt::qt::Application app({.offscreen = true});
//   app.show();
//   auto run = driver.start("BrowseLand", ...);
//   app.settle();
//   app.save_screenshot(run.screen().ref().id(), "browse_land.png");
//
// Everything here is called on the thread that made the Application (the GUI thread).

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "runtime/ui/desktop.h"

namespace rt::qt {

class Desktop;

class Application {
public:
  struct Options {
    // Qt's offscreen platform: no display needed, screenshots still drawn.
    bool offscreen = false;
    std::string name = "Ovrim";
  };

  // Makes the QApplication, unless the process has one already, and the main window.
  explicit Application(Options options);
  Application();
  // With the program's command line, which Qt reads its own options from.
  Application(int& argc, char** argv);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  Desktop& desktop();
  void show();

  // Starts `procedure` on a thread of its own (rt::start) and gives the thread's number.
  int start(std::string name, std::function<void()> procedure);
  // Runs the event loop until every procedure started through start() has returned; 0. Threads
  // they started and windows they left open are the caller's.
  int exec();

  // Lets the screen catch up: processes events until every thread that shows a window waits
  // idle for input and every view shows its window's latest state. False when that took
  // longer than `timeout`.
  bool settle(std::chrono::milliseconds timeout = std::chrono::seconds(10));

  // PNG screenshots: the whole main window with what is open over it, or one window.
  bool save_screenshot(const std::string& png);
  bool save_screenshot(ui::WindowId id, const std::string& png);

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace rt::qt
