#include "ovmaster/relations/relatie_sorts.h"

#include <vector>

#include "ovbase/dictionary/relation_tables.h"
#include "runtime/data/table.h"

namespace ovmaster {

namespace {

std::string both(std::vector<std::string> fields, std::string& grouped) {
  std::vector<std::string> with_group = fields;
  with_group.insert(with_group.begin() + 1, "GROEP");
  grouped = rt::declared_sort<RELATIE>(with_group);
  return rt::declared_sort<RELATIE>(fields);
}

const RelatieSorts declared = [] {
  RelatieSorts s;
  s.number = both({"SOORT", "NUMMER"}, s.group_number);
  s.name = both({"SOORT", "NAAM"}, s.group_name);
  s.address = both({"SOORT", "ADRES", "HUISNUMMER", "TOEVOEGING"}, s.group_address);
  s.place = both({"SOORT", "PLAATS"}, s.group_place);
  s.postal_address = both({"SOORT", "ADRES2", "HUISNUMMER2", "TOEVOEGING2"}, s.group_postal_address);
  // The other header sorts, after the kind only: a group's few hundred relations sort fast
  // enough from the group's number key. The relation lookup orders by the same sorts.
  for (std::vector<std::string> fields : std::vector<std::vector<std::string>>{
           {"SOORT", "ZOEKNAAM"}, {"SOORT", "POSTCODE"}, {"SOORT", "TELEFOON"}, {"SOORT", "TELEFAX"},
           {"SOORT", "POSTCODE2"}, {"SOORT", "PLAATS2"}, {"SOORT", "LAND"}, {"SOORT", "WEBSITE"},
           {"SOORT", "EMAIL"}})
    s.header.push_back(rt::declared_sort<RELATIE>(fields));
  return s;
}();

}  // namespace

const RelatieSorts& relatie_sorts() { return declared; }

}  // namespace ovmaster
