#pragma once
// Who may work in a journal, and the warning when an entry's invoice number is used twice.

#include <cstdint>

// 0 when the signed-on user may use journal `journal` (the right of its kind, 150 to 156), 1
// when not; unless `quiet`, a refusal is shown ("Geen toegang"). The DAGBOEK buffer holds the
// journal when it exists.
std::uint8_t VALIDATEDAGBOEK(std::uint8_t journal, std::uint8_t quiet = 0);

// Warns ("Dubbele boeking") when the relation of the entry in the DAGBOEKJOURNAAL buffer has
// another entry, of any year and journal, with its invoice number. The buffer is left as it was.
void CONTROLEDUBBELEBOEKING();
