// Until the check is built.
#include "ovbase/connectors/btw_check.h"

void CheckBTWnummer(std::string_view, std::string_view) {}
