#pragma once
// The contact person lookup of one relation, for the documents' contact person fields. Called
// with GLOBALREQUEST 4: on GLOBALRESPONSE 1 the calling thread's PERSOON buffer holds the chosen
// person (callers take PER:NUMMER); on 2 nothing was chosen and the buffer is as it was.

#include <cstdint>
#include <string>

namespace rt::ui {
struct ListDecl;
}

namespace ovpick {

// A person's name as the lookup shows it: surname, initials and infix, each after one blank,
// at most 50 characters.
std::string persoon_naam(std::string_view surname, std::string_view initials, std::string_view infix);

// The declaration of the lookup of the persons of `relation`, on the calling thread's buffer and
// managers.
rt::ui::ListDecl persoon_select(std::int32_t relation);

}  // namespace ovpick

void SelectPersoon(std::int32_t relation);
