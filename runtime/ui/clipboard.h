#pragma once
// The desktop's clipboard as the windows put text on it ("Kopieer IBAN"), from any thread. The
// front end installs the system's; the headless driver a recording one, so a test reads what a
// window copied.

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace rt::ui {

class ClipboardService {
public:
  virtual ~ClipboardService();
  virtual void put_text(std::string text) = 0;
};

// Installs `service` (null: none) and gives back the one before it.
std::shared_ptr<ClipboardService> set_clipboard_service(std::shared_ptr<ClipboardService> service);

// Puts `text` on the clipboard; without a service nothing happens.
void copy_to_clipboard(std::string_view text);

// Keeps what was put on it last.
class RecordingClipboard final : public ClipboardService {
public:
  void put_text(std::string text) override;
  std::string text() const;

private:
  mutable std::mutex mutex_;
  std::string text_;
};

}  // namespace rt::ui
