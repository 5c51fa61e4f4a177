/*
 * Opens addresses through a replaceable opener and tells the user when a website cannot be shown.
 * open_website turns away empty and example addresses first, then calls shell_open, which has
 * ovlogic::shell_target prepare the text and passes a non-empty result to the current opener. That
 * opener is shared by all threads under a mutex and is the desktop's own until set_shell_opener
 * installs another.
 */
#include "ovadmin/session/shell_open.h"

#include <mutex>
#include <utility>

#include "ovlogic/shell_open.h"
#include "ovlogic/windows.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"

#include "runtime/office/desktop_open.h"

namespace ovadmin {

namespace {

// The desktop's own opener, the one the program hands its documents to as well.
class DesktopOpener final : public ShellOpener {
public:
  // The target must not be empty, because its first character is read; shell_open returns before
  // this for an empty one.
  bool open(const std::string& target) override {
    // A target that starts with '-' is a file in the working folder, named so that it cannot
    // pass for an option of the opener.
    const std::string argument = target.front() == '-' ? "./" + target : target;
    return rt::office::desktop_opener()->open(argument);
  }
};

std::mutex g_mutex;
std::shared_ptr<ShellOpener> g_opener;

// Hands out a shared copy, so the opener runs outside the lock and outlives a replacement made
// meanwhile.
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
  // The caller gets the previous opener, or null when none was set or used before.
  return std::exchange(g_opener, std::move(opener));
}

bool shell_open(std::string_view target) {
  const std::string address = ovlogic::shell_target(target);
  if (address.empty()) return false;
  return current_opener()->open(address);
}

namespace {

}  // namespace

bool example_address(std::string_view address) {
  std::string host = rt::lower(rt::strip(address));
  if (const auto scheme = host.find("://"); scheme != std::string::npos) host.erase(0, scheme + 3);
  host = host.substr(0, host.find_first_of("/:?#"));
  if (const auto at = host.rfind('@'); at != std::string::npos) host.erase(0, at + 1);
  while (!host.empty() && host.back() == '.') host.pop_back();
  auto is_or_under = [&host](std::string_view domain) {
    // The dot before the domain is required, so "shop.example.com" matches and "myexample.com"
    // does not.
    return host == domain || (host.size() > domain.size() && host.ends_with(domain) &&
                              host[host.size() - domain.size() - 1] == '.');
  };
  for (std::string_view domain : {"example.com", "example.org", "example.net", "example", "invalid", "test"})
    if (is_or_under(domain)) return true;
  return false;
}

bool open_website(std::string_view address) {
  const std::string shown(rt::strip(address));
  std::string why;
  if (shown.empty() || example_address(shown))
    why = "Het adres van de website is in deze versie nog niet ingesteld. Vraag uw leverancier naar het adres.";
  else if (!shell_open(shown))
    why = "De website " + shown +
          " kan niet worden geopend: op deze werkplek is geen programma gevonden dat webadressen opent. "
          "Open het adres zelf in een webbrowser.";
  // An empty reason means the address was opened.
  if (why.empty()) return true;
  ovlogic::tell(rt::Message{.title = "Website",
                            .text = std::move(why),
                            .icon = rt::MessageIcon::Information});
  return false;
}

}  // namespace ovadmin
