#include "runtime/office/desktop_open.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>

extern char** environ;
#endif

#include "runtime/core/text.h"

namespace rt::office {

namespace {

namespace fs = std::filesystem;

#ifdef _WIN32

class ShellOpener final : public DocumentOpener {
public:
  bool open(const fs::path& file) override {
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
  }
};

#else

#ifdef __APPLE__
constexpr const char* launcher = "open";
#else
constexpr const char* launcher = "xdg-open";
#endif

// A program started for the user runs in a session of its own, with no input and none of our
// open files, so it outlives neither more nor less than the user wants; its exit is collected
// by a thread of its own, as a launcher may wait for the program it started.
bool spawn_detached(const char* program, const std::vector<std::string>& arguments) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return false;
  }
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif
#ifdef POSIX_SPAWN_SETSID
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
#endif
  std::string name = program;
  std::vector<char*> argv = {name.data()};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int failed = posix_spawnp(&pid, program, &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return false;
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

class SpawnOpener final : public DocumentOpener {
public:
  bool open(const fs::path& file) override {
    return spawn_detached(launcher, {file.string()});
  }
};

#endif

std::mutex& opener_mutex() {
  static std::mutex m;
  return m;
}

std::shared_ptr<DocumentOpener>& installed() {
  static std::shared_ptr<DocumentOpener> opener;
  return opener;
}

}  // namespace

DocumentOpener::~DocumentOpener() = default;

namespace {

// The draft as a "mailto:" address: the recipient, subject and text, percent-encoded.
std::string mailto(const MailDraft& draft) {
  static constexpr char hex[] = "0123456789ABCDEF";
  auto encoded = [](std::string_view s) {
    std::string out;
    for (char c : s) {
      const auto u = static_cast<unsigned char>(c);
      if (std::isalnum(u) || c == '.' || c == '-' || c == '_' || c == '@' || c == '~')
        out += c;
      else
        out += {'%', hex[u >> 4], hex[u & 15]};
    }
    return out;
  };
  return "mailto:" + encoded(draft.recipient) + "?subject=" + encoded(draft.subject) + "&body=" + encoded(draft.text);
}

}  // namespace

bool DocumentOpener::compose(const MailDraft& draft) {
#if defined(_WIN32) || defined(__APPLE__)
  return open(fs::path(mailto(draft)));
#else
  std::vector<std::string> arguments = {"--utf8", "--subject", draft.subject, "--body", draft.text};
  for (const fs::path& file : draft.attachments) {
    arguments.push_back("--attach");
    arguments.push_back(file.string());
  }
  arguments.push_back(draft.recipient);
  if (spawn_detached("xdg-email", arguments)) return true;
  return draft.attachments.empty() && open(fs::path(mailto(draft)));
#endif
}

std::shared_ptr<DocumentOpener> desktop_opener() {
#ifdef _WIN32
  static const auto opener = std::make_shared<ShellOpener>();
#else
  static const auto opener = std::make_shared<SpawnOpener>();
#endif
  return opener;
}

std::shared_ptr<DocumentOpener> set_document_opener(std::shared_ptr<DocumentOpener> opener) {
  std::lock_guard lock(opener_mutex());
  std::shared_ptr<DocumentOpener> previous = std::move(installed());
  installed() = std::move(opener);
  return previous ? previous : desktop_opener();
}

bool open_document(const fs::path& file) {
  std::error_code ec;
  // An absolute path: a relative name could start with "-" and be read as an option.
  const fs::path absolute = fs::absolute(file, ec);
  if (ec || !fs::is_regular_file(absolute, ec)) return false;
  std::shared_ptr<DocumentOpener> opener;
  {
    std::lock_guard lock(opener_mutex());
    opener = installed();
  }
  if (!opener) opener = desktop_opener();
  return opener->open(absolute);
}

namespace {

// The target as the callers' fields hold it: padded with blanks, at most 255 characters passed on.
std::string clipped(std::string_view target) {
  target = rt::rtrim(target);
  while (!target.empty() && target.front() == ' ') target.remove_prefix(1);
  return rt::fit_string(target, 255);
}

// "www.example.nl" or "example.nl/contact": letters, digits, dots and hyphens up to the path,
// with at least one dot. A path, a drive letter or any scheme ("file:", "javascript:") is not.
bool host_name(std::string_view text) {
  const std::string_view host = text.substr(0, text.find_first_of("/?#"));
  if (host.empty() || host.find('.') == std::string_view::npos) return false;
  if (!std::isalnum(static_cast<unsigned char>(host.front()))) return false;
  return std::ranges::all_of(host, [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-';
  });
}

}  // namespace

std::string link_target(std::string_view target) {
  const std::string text = clipped(target);
  const std::string low = rt::lower(text);
  for (std::string_view scheme : {"http://", "https://", "mailto:"})
    if (low.starts_with(scheme)) return low.size() > scheme.size() ? text : std::string();
  if (host_name(text)) return rt::fit_string("http://" + text, 255);
  return {};
}

namespace {

// A path as the program's settings and fields write it, "\" a separator on every desktop.
fs::path stored_path(std::string text) {
#ifndef _WIN32
  std::ranges::replace(text, '\\', '/');
#endif
  return fs::path(text);
}

}  // namespace

std::filesystem::path file_within(std::string_view target, std::string_view folder) {
  const std::string text = clipped(target);
  if (text.empty() || rt::rtrim(folder).empty()) return {};
  std::error_code ec;
  const fs::path root = fs::canonical(stored_path(std::string(rt::rtrim(folder))), ec);
  if (ec) return {};
  const fs::path file = fs::canonical(stored_path(text), ec);
  if (ec || !fs::is_regular_file(file, ec)) return {};
  // Below the folder: every part of the folder's path, then at least one more.
  auto [in_root, in_file] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
  if (in_root != root.end() || in_file == file.end()) return {};
  return file;
}

bool open_address(std::string_view address) {
  if (address.empty() || address.front() == '-') return false;
  std::shared_ptr<DocumentOpener> opener;
  {
    std::lock_guard lock(opener_mutex());
    opener = installed();
  }
  if (!opener) opener = desktop_opener();
  return opener->open(fs::path(std::string(address)));
}

bool compose_mail(const MailDraft& draft) {
  if (draft.recipient.empty() || draft.recipient.front() == '-') return false;
  std::error_code ec;
  for (const fs::path& file : draft.attachments)
    if (!file.is_absolute() || !fs::is_regular_file(file, ec)) return false;
  std::shared_ptr<DocumentOpener> opener;
  {
    std::lock_guard lock(opener_mutex());
    opener = installed();
  }
  if (!opener) opener = desktop_opener();
  return opener->compose(draft);
}

bool start_calculator() {
#ifdef _WIN32
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", L"calc.exe", nullptr, nullptr, SW_SHOWNORMAL));
  return result > 32;
#else
  // The desktops' own calculators, the most common first; the first one installed starts.
  for (const char* program : {"gnome-calculator", "kcalc", "mate-calc", "galculator", "qalculate-gtk", "xcalc"})
    if (spawn_detached(program, {})) return true;
  return false;
#endif
}

}  // namespace rt::office
