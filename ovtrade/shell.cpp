/*
 * Forwards the target to ovlogic's opener and discards the result, so callers get none.
 */
#include "ovtrade/shell.h"

#include "ovlogic/shell_open.h"

namespace ovtrade {

void ShellOpenBestand(std::string_view target) { (void)ovlogic::shell_open(target); }

}  // namespace ovtrade
