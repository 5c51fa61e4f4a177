#include "runtime/qt/clipboard.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QString>

namespace rt::qt {

namespace {

class SystemClipboard final : public rt::ui::ClipboardService {
public:
  void put_text(std::string text) override {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return;
    // The clipboard belongs to the event loop's thread; a window's thread hands the text over.
    QMetaObject::invokeMethod(
        app, [t = QString::fromStdString(text)] { QGuiApplication::clipboard()->setText(t); }, Qt::QueuedConnection);
  }
};

}  // namespace

std::shared_ptr<rt::ui::ClipboardService> make_clipboard() { return std::make_shared<SystemClipboard>(); }

}  // namespace rt::qt
