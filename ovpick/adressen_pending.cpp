/*
 * Gives the four address procedures bodies that return without effect.
 */
#include "ovpick/adressen.h"

void UpdateRelatieArtikel() {}
void UpdateRelatieAdres() {}
void UpdateAfleveradres(std::uint8_t) {}
void SelectAfleveradres(std::uint8_t) {}
