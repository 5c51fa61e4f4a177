// Until the article report is declared: nothing opens.
#include "ovmaster/articles/artikel_report.h"

void PresetArtikel(std::int16_t) {}
