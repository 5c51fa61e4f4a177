#pragma once
// The daily window of customer relationship management: a month calendar, the agenda of one
// day (the user's own or a colleague's who shares it), the user's tasks, the sharing of his
// agenda, and one current relation with its activities, chosen through the relation lookup and
// kept in the user's choices with the rest of the window's.

#include <cstdint>
#include <string>

namespace ovcontact {

// The choices the window keeps per user in appset.ini, with their first-start values.
struct CrmChoices {
  std::int32_t relation = 0;  // "CrmRelatie"
  int minutes = 30;           // "CrmIndeling": 60, 30, 15, 10 or 5
  std::uint8_t sync = 1;      // "CrmRelSync"
  std::uint8_t done = 1;      // "CrmVoltooid"
  std::uint8_t old = 0;       // "CrmOud"
  std::uint8_t done2 = 1;     // "CrmVoltooid2"
  std::string filter = "A";   // "CrmFilter"
  int order_status = 4;       // "CrmOrder"
  int sort = 1;               // "CrmSorteer"
  friend bool operator==(const CrmChoices&, const CrmChoices&) = default;
};
// The signed-on user's choices in the settings file (CON:VOORKEUREN); a value out of its range
// takes its first-start value.
CrmChoices read_crm_choices();
void keep_crm_choices(const CrmChoices& choices);

}  // namespace ovcontact

void MainCRM();
