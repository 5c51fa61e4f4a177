// Until the copy is built.
#include "ovmaster/relations/afspraken_kopie.h"

void ProcessCopyAfspraken(std::string_view) {}
