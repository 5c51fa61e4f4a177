#include "ovmaster/relations/shell.h"

#include <algorithm>
#include <cctype>

#include "runtime/core/text.h"
#include "runtime/office/desktop_open.h"

namespace ovmaster {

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

// Only what the relation and person forms mean to open gets to the desktop: a web site or a new
// mail. What else a field may hold (a path, a file: or script link typed or imported into the
// web-site field) would start whatever program the desktop has for it.
std::string shell_target(std::string_view target) {
  const std::string text = clipped(target);
  const std::string low = rt::lower(text);
  for (std::string_view scheme : {"http://", "https://", "mailto:"})
    if (low.starts_with(scheme)) return low.size() > scheme.size() ? text : std::string();
  if (host_name(text)) return rt::fit_string("http://" + text, 255);
  return {};
}

}  // namespace ovmaster

void ShellOpenBestand(std::string_view target) {
  const std::string address = ovmaster::shell_target(target);
  // What the desktop makes of it is not ours to report, as a click on a link in any program.
  if (!address.empty()) (void)rt::office::open_address(address);
}
