// Until the form is built.
#include "ovmaster/relations/relatie_form.h"

#include "runtime/ui/kit/form.h"

namespace ovmaster {
rt::ui::FormDecl relatie_form(std::string_view) { return {}; }
}  // namespace ovmaster

void UpdateRelatie(std::string_view) {}
