#include "ovadmin/session/shell_open.h"

#include <mutex>
#include <utility>

#include "runtime/core/text.h"

#if defined(_WIN32)
#include <windows.h>
#include <shellapi.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace ovadmin {

namespace {

class DesktopOpener final : public ShellOpener {
public:
  void open(const std::string& target) override {
#if defined(_WIN32)
    const int n = MultiByteToWideChar(CP_UTF8, 0, target.c_str(), -1, nullptr, 0);
    if (n <= 0) return;
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, target.c_str(), -1, wide.data(), n);
    ShellExecuteW(nullptr, nullptr, wide.c_str(), nullptr, L"", SW_SHOWNORMAL);
#else
#if defined(__APPLE__)
    const char* program = "open";
#else
    const char* program = "xdg-open";
#endif
    // "--" would be read as a file name by xdg-open; a target that starts with '-' is a file
    // in the working folder, named so that it cannot pass for an option.
    std::string argument = target.front() == '-' ? "./" + target : target;
    char* const argv[] = {const_cast<char*>(program), argument.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program, nullptr, nullptr, argv, environ) == 0) {
      // The opener hands the target to the desktop and ends; wait for it so that no child is
      // left behind unreaped.
      int status = 0;
      waitpid(child, &status, 0);
    }
#endif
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
