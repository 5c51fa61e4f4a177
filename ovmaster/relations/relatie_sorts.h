#pragma once
// The orders of the relation list over a table of a million relations, keys that the dictionary
// declares with RELATIE so that every page, in the tab's order or after a header sort, is read by keyset from
// an index instead of sorting or scanning the table. Each leads with the kind, which the list
// fixes, and each has a twin after the kind and the group, which the group choice fixes too: a
// group of a few hundred relations among a million then pages as fast as the whole kind.

#include <string>
#include <vector>

namespace ovmaster {

struct RelatieSorts {
  // After the kind (and the group): the number (the tab's order), UPPER(Naam), UPPER(Adres),
  // Huisnummer, UPPER(Toevoeging), UPPER(Plaats), UPPER(Adres2), Huisnummer2, UPPER(Toevoeging2).
  std::string number, name, address, place, postal_address;
  std::string group_number, group_name, group_address, group_place, group_postal_address;
  // The list's other header sorts after the kind: search name, postcode, telephone, fax,
  // postal postcode and place, country, website, e-mail.
  std::vector<std::string> header;
};

// The names of those keys, as the dictionary declares them (a sort it lacks is a fault when the
// program starts).
const RelatieSorts& relatie_sorts();

}  // namespace ovmaster
