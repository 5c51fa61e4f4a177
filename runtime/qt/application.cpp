#include "runtime/qt/application.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMainWindow>
#include <QPointer>
#include <QStyleFactory>
#include <QTranslator>

#include <mutex>
#include <thread>
#include <vector>

#include "runtime/core/thread.h"
#include "runtime/qt/desktop.h"
#include "runtime/qt/report_preview.h"

namespace rt::qt {

namespace {

// The procedures started through the application, and where to say that the last one ended.
struct Runs {
  std::mutex mutex;
  int running = 0;
  QObject* target = nullptr;  // cleared when the application goes
};

}  // namespace

struct Application::Impl {
  // Qt keeps the command line it was given for the application's whole life.
  int argc = 0;
  std::vector<std::string> args;
  std::vector<char*> argv;
  std::unique_ptr<QApplication> app;  // only when this made it
  std::unique_ptr<QTranslator> dutch;  // Qt's own texts, while installed
  std::unique_ptr<Desktop> desktop;
  // The page of every print preview the program shows; goes before the desktop.
  std::unique_ptr<ReportPreviews> previews;
  std::shared_ptr<Runs> runs = std::make_shared<Runs>();

  void make(const Options& options, int* given_argc, char** given_argv) {
    if (!QCoreApplication::instance()) {
      if (given_argc) {
        app = std::make_unique<QApplication>(*given_argc, given_argv);
      } else {
        args = {options.name};
        if (options.offscreen) args.insert(args.end(), {"-platform", "offscreen"});
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        argc = static_cast<int>(args.size());
        app = std::make_unique<QApplication>(argc, argv.data());
      }
      // One look on every desktop, and in every screenshot.
      if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(style);
      QApplication::setApplicationName(QString::fromStdString(options.name));
    }
    // The program ends when its procedures do, not when a window happens to be the last.
    QApplication::setQuitOnLastWindowClosed(false);
    translate_qt();
    desktop = std::make_unique<Desktop>();
    previews = std::make_unique<ReportPreviews>(*desktop);
    std::lock_guard lock(runs->mutex);
    runs->target = desktop->main_window();
  }

  // Qt's own dialogs (files, printing, colours) and its standard buttons speak Dutch, as every
  // window of the program does, and write dates, months and numbers as in the Netherlands
  // whatever language the desktop is set to. Without the translations installed the texts
  // stay in English.
  void translate_qt() {
    QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands));
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLocale(QLocale::Dutch, QLocale::Netherlands), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
      return;
    if (QCoreApplication::installTranslator(translator.get())) dutch = std::move(translator);
  }
};

Application::Application(Options options) : impl_(std::make_unique<Impl>()) {
  impl_->make(options, nullptr, nullptr);
}

Application::Application() : Application(Options{}) {}

Application::Application(int& argc, char** argv) : impl_(std::make_unique<Impl>()) {
  impl_->make(Options{}, &argc, argv);
}

Application::~Application() {
  {
    std::lock_guard lock(impl_->runs->mutex);
    impl_->runs->target = nullptr;
  }
  impl_->previews.reset();
  if (impl_->dutch) QCoreApplication::removeTranslator(impl_->dutch.get());
  impl_->dutch.reset();
  impl_->desktop.reset();
  impl_->app.reset();
}

Desktop& Application::desktop() { return *impl_->desktop; }

void Application::show() {
  impl_->desktop->sync();
  impl_->desktop->main_window()->show();
}

int Application::start(std::string name, std::function<void()> procedure) {
  std::shared_ptr<Runs> runs = impl_->runs;
  {
    std::lock_guard lock(runs->mutex);
    ++runs->running;
  }
  return rt::start(std::move(name), [runs, procedure = std::move(procedure)] {
    // Counted off however the procedure ends: a fault is reported by the thread and ends it.
    struct Ended {
      std::shared_ptr<Runs> runs;
      ~Ended() {
        std::lock_guard lock(runs->mutex);
        if (--runs->running == 0 && runs->target)
          QMetaObject::invokeMethod(runs->target, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
      }
    } ended{runs};
    procedure();
  });
}

int Application::exec() {
  {
    std::lock_guard lock(impl_->runs->mutex);
    if (impl_->runs->running == 0) return 0;
  }
  QApplication::exec();
  return 0;
}

bool Application::settle(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int calm = 0;
  for (;;) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    impl_->desktop->sync();
    bool idle = impl_->desktop->current();
    for (const ui::WindowRef& w : ui::open_windows())
      if (!ui::thread_idle(w.thread())) idle = false;
    // Calm for a few turns: what the views posted in between has been answered too.
    calm = idle ? calm + 1 : 0;
    if (calm >= 3) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool Application::save_screenshot(const std::string& png) { return impl_->desktop->save_screenshot(png); }

bool Application::save_screenshot(ui::WindowId id, const std::string& png) {
  return impl_->desktop->save_screenshot(id, png);
}

}  // namespace rt::qt
