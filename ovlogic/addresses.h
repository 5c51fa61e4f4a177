#pragma once
// Address lines, place names by postcode and a contact person's name as the windows and
// documents show them.

#include <cstdint>
#include <string>
#include <string_view>

struct PERSOON;

namespace Ovlogic {

// One address line: "Dorpsstraat 12 A" (the number left out when 0), empty when all three are
// empty, at most 50 characters.
std::string FORMATADRESREGEL(std::string_view street, std::int32_t number, std::string_view addition);

// The place whose POSTCODE range of `country` (blank: "NL") holds the postcode's leading
// digits; empty when none does (callers keep what was typed then).
std::string GETPLAATSNAAM(std::string_view country, std::int32_t digits);

// The name of the person in the calling thread's PERSOON buffer: first name (else initials),
// infix, surname, single blanks; a department gives its name; empty for an empty buffer.
std::string GETCONTACTPERSOON();
// The same name of the person in `person` (a row read through a view, not the buffer).
std::string contact_name(const PERSOON& person);
// A person as a relation's list of contact persons shows it, surname first: "Berg, J.A. van
// den"; the comma only when initials or an infix follow it ("Jansen"), at most 50 characters.
std::string contact_list_name(std::string_view surname, std::string_view initials, std::string_view infix);

}  // namespace Ovlogic

namespace ovlogic {

// The number GETPLAATSNAAM takes for a postcode: its leading digits after blanks ("1234 AB"
// gives 1234), 0 without any.
std::int32_t postcode_digits(std::string_view postcode);

// The picture a postcode is typed in for a country: four digits, a blank and two capitals for
// "NL", any seven characters elsewhere.
std::string postcode_picture(std::string_view country);

}  // namespace ovlogic
