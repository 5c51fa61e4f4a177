#pragma once
// An article as a relation knows it: its texts in the relation's language and the relation's
// own code for it, for the lines of the documents made out to that relation.

#include <cstdint>
#include <string>
#include <string_view>

namespace Ovlogic {

// Leaves the article in the thread's ARTIKEL buffer with its description, unit, search code,
// data sheet and extended description in the relation's language, where the article has that
// language (TAALARTIKEL) and the translation fills them; the stored article is not changed. A
// relation without a language reads Dutch ("NL"). An article that is not found leaves the
// buffer cleared. RELATIE's and TAALARTIKEL's buffers and positions stay as they were.
void GETARTIKELTAAL(std::string_view article, std::int32_t relation);

// The relation's own code of the article (RELATIEARTIKEL), empty when it has none. Leaves the
// buffer and position of RELATIEARTIKEL as it found them.
std::string GETARTIKELRELATIE(std::int32_t relation, std::string_view article);

// The relation's own EAN code of the article: that of its price agreement on the article in
// `currency`, else of its agreement on the article in any currency (blank); 0 when it has none.
// A code of digits, whole, though the agreement keeps it as a REAL. Leaves the buffer and
// position of PRIJSAFSPRAAK as it found them.
std::int64_t GETEANRELATIE(std::int32_t relation, std::string_view article, std::string_view currency);

}  // namespace Ovlogic
