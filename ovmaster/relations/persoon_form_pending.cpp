// Until the forms are built.
#include "ovmaster/relations/persoon_form.h"

#include "runtime/ui/kit/form.h"

namespace ovmaster {
// The arguments carry no names because nothing reads them: whatever relation is passed, the caller
// gets a default-constructed declaration back.
rt::ui::FormDecl relatie_persoon_form(std::int32_t, std::int32_t, std::uint8_t) { return {}; }
rt::ui::FormDecl persoon_form(std::int32_t) { return {}; }
}  // namespace ovmaster

void UpdateRelatiePersoon(std::int32_t, std::int32_t, std::uint8_t) {}
void UpdatePersoon(std::int32_t) {}
