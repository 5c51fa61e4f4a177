#include "ovmaster/relations/shell.h"

#include "runtime/office/desktop_open.h"

namespace ovmaster {

// Only what the relation and person forms mean to open gets to the desktop: a web site or a new
// mail, as the desktop layer allows links.
std::string shell_target(std::string_view target) { return rt::office::link_target(target); }

}  // namespace ovmaster

void ShellOpenBestand(std::string_view target) {
  const std::string address = ovmaster::shell_target(target);
  // What the desktop makes of it is not ours to report, as a click on a link in any program.
  if (!address.empty()) (void)rt::office::open_address(address);
}
