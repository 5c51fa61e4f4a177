// Until the opener is built.
#include "ovmaster/relations/shell.h"

void ShellOpenBestand(std::string_view) {}
