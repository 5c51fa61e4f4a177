#include "ovmaster/relations/relatie_sorts.h"

#include <vector>

#include "runtime/data/table.h"

namespace ovmaster {

namespace {

std::string both(std::vector<std::string> fields, std::string& grouped) {
  std::vector<std::string> with_group = fields;
  with_group.insert(with_group.begin() + 1, "GROEP");
  grouped = rt::declare_sort_key("RELATIE", with_group);
  return rt::declare_sort_key("RELATIE", fields);
}

const RelatieSorts declared = [] {
  RelatieSorts s;
  s.number = both({"SOORT", "NUMMER"}, s.group_number);
  s.name = both({"SOORT", "NAAM"}, s.group_name);
  s.address = both({"SOORT", "ADRES", "HUISNUMMER", "TOEVOEGING"}, s.group_address);
  s.place = both({"SOORT", "PLAATS"}, s.group_place);
  s.postal_address = both({"SOORT", "ADRES2", "HUISNUMMER2", "TOEVOEGING2"}, s.group_postal_address);
  return s;
}();

}  // namespace

const RelatieSorts& relatie_sorts() { return declared; }

}  // namespace ovmaster
