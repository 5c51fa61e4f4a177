// Until the lists are built.
#include "ovmaster/relations/relatie_lijsten.h"

namespace ovmaster {
void add_relatie_lijsten(rt::ui::FormDecl&, char) {}
}  // namespace ovmaster
