#pragma once
// The print options of the article list and sheet.

#include <cstdint>

void PresetArtikel(std::int16_t group);
