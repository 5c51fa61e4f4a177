#pragma once
// The finished address block of a relation, as labels, documents and windows print it: the
// name lines, the contact person, the street, postcode and place, and the country when it is
// not the workstation's own.

#include <cstdint>
#include <string>
#include <string_view>

namespace Ovlogic {

// The label of relation `relation`, its lines separated by "\n":
// - the name (a delivery address's own name where it has one) and the extra name line;
// - "t.a.v. " and the contact: `contact` blank or "0" none, digits that person of the
//   relation, "S" the relation's default contact, "A" the administration's attention text
//   ("ContactPersoonFactuur");
// - the address: `address` nonzero that delivery address of the relation, whatever `kind`;
//   otherwise `kind` "B" the visit address, "P" the postal address (the visit address when it
//   has none), "T" or blank the visit address with the telephone and e-mail lines under it;
// - the country's name when the address lies outside "EigenLandcode" of appset.ini ("NL").
// Empty when there is no such relation (or no such delivery address). The caller's buffers
// of RELATIE, PERSOON, AFLEVERADRES and LAND are left as found; a RELATIE buffer that already
// holds the relation is read as it stands.
std::string GETADRESLABEL(std::int32_t relation, std::string_view kind, std::int32_t address, std::string_view contact);

}  // namespace Ovlogic
