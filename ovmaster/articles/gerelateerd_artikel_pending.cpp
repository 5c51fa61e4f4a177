// Until the related articles are declared: nothing opens.
#include "ovmaster/articles/gerelateerd_artikel.h"

void BrowseGerelateerdArtikel(std::string_view, std::string_view) {}
