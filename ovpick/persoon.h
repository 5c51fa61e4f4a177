#pragma once
// The contact person lookup of one relation (0: every relation's persons).

#include <cstdint>

void SelectPersoon(std::int32_t relation);
