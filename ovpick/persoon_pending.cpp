/*
 * Defines SelectPersoon as a call that returns at once and opens no list.
 */
#include "ovpick/persoon.h"

void SelectPersoon(std::int32_t) {}
