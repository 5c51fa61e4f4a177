#pragma once
// The two forms of a contact person: from the relation form's person list, and on its own (from
// the person list and the customer relationship windows). Both take GLOBALREQUEST and the
// person in the thread's PERSOON buffer and answer in GLOBALRESPONSE.

#include <cstdint>
#include <string_view>

namespace rt::ui {
struct FormDecl;
}

namespace ovmaster {

rt::ui::FormDecl relatie_persoon_form(std::int32_t web_contact, std::int32_t web_contact_at_open, std::uint8_t online);
rt::ui::FormDecl persoon_form(std::int32_t relation);

}  // namespace ovmaster

// web_contact: the relation's web-shop contact now; web_contact_at_open: as the relation form
// found it; online: 1 when the relation is and was active on the ordering portal.
void UpdateRelatiePersoon(std::int32_t web_contact, std::int32_t web_contact_at_open, std::uint8_t online);
// relation: the relation the person belongs to, fixed; 0: the user chooses it.
void UpdatePersoon(std::int32_t relation);

namespace ovmaster {
// UpdatePersoon with the relation as text, as lists and the walk of declared windows call it.
void update_persoon(std::string_view relation);
}  // namespace ovmaster
