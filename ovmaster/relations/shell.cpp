#include "ovmaster/relations/shell.h"

#include "ovlogic/shell_open.h"

namespace ovmaster {

std::string shell_target(std::string_view target) { return ovlogic::shell_target(target); }

}  // namespace ovmaster

void ShellOpenBestand(std::string_view target) {
  // What the desktop makes of it is not ours to report, as a click on a link in any program.
  (void)ovlogic::shell_open(target);
}
