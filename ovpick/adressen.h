#pragma once
// The small address forms and the delivery address lookup: a customer's own article code, a
// relation's address, a delivery address (or one-off debtor) and the lookup of delivery
// addresses.

#include <cstdint>

void UpdateRelatieArtikel();
void UpdateRelatieAdres();
void UpdateAfleveradres(std::uint8_t mode);
void SelectAfleveradres(std::uint8_t mode);
