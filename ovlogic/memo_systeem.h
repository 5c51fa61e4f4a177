#pragma once
// The free notes that documents and relations carry beside their record (MEMOSYSTEEM): one per
// kind of document and number.

#include <cstdint>
#include <string_view>

namespace Ovlogic {

// Lets the user edit the note of `code` ("REL", "VKO", ...) and `number` in a modal window
// "Notitie" and returns when it closes. "OK" stores the text with today's date, or deletes the
// note when the text was emptied; "Annuleren" changes nothing. The caller's MEMOSYSTEEM buffer
// is as it was.
void UPDATEMEMOSYSTEEM(std::string_view code, std::int32_t number);

}  // namespace Ovlogic
