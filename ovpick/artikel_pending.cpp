/*
 * Gives the article lookup a body that returns without effect.
 */
#include "ovpick/artikel.h"

void SelectArtikel(std::string_view) {}
