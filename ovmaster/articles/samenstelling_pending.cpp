// Until the composition window is declared: nothing opens.
#include "ovmaster/articles/samenstelling.h"

void BrowseSamenstelling(std::string_view) {}
