#include "ovadmin/session/shell_open.h"

#include <mutex>
#include <utility>

#include "runtime/core/text.h"

#include "runtime/office/desktop_open.h"

namespace ovadmin {

namespace {

// The desktop's own opener, the one the program hands its documents to as well.
class DesktopOpener final : public ShellOpener {
public:
  void open(const std::string& target) override {
    // A target that starts with '-' is a file in the working folder, named so that it cannot
    // pass for an option of the opener.
    const std::string argument = target.front() == '-' ? "./" + target : target;
    rt::office::desktop_opener()->open(argument);
  }
};

std::mutex g_mutex;
std::shared_ptr<ShellOpener> g_opener;

std::shared_ptr<ShellOpener> current_opener() {
  std::lock_guard lock(g_mutex);
  if (!g_opener) g_opener = desktop_opener();
  return g_opener;
}

}  // namespace

ShellOpener::~ShellOpener() = default;

std::shared_ptr<ShellOpener> desktop_opener() { return std::make_shared<DesktopOpener>(); }

std::shared_ptr<ShellOpener> set_shell_opener(std::shared_ptr<ShellOpener> opener) {
  if (!opener) opener = desktop_opener();
  std::lock_guard lock(g_mutex);
  return std::exchange(g_opener, std::move(opener));
}

void shell_open(std::string_view target) {
  std::string text(rt::rtrim(target));
  text = rt::fit_string(text, 255);
  if (text.empty()) return;
  current_opener()->open(text);
}

}  // namespace ovadmin
