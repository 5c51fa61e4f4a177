// Until the where-used list is declared: nothing opens.
#include "ovmaster/articles/komt_voor_in.h"

void BrowseKomtVoorIn(std::string_view) {}
