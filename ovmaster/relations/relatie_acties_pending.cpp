// Until the buttons are built.
#include "ovmaster/relations/relatie_acties.h"

namespace ovmaster {
void add_relatie_acties(rt::ui::FormDecl&, char) {}
}  // namespace ovmaster
