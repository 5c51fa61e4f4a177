// Until the list is built.
#include "ovmaster/relations/relatie_browse.h"

#include "runtime/ui/kit/list.h"

namespace ovmaster {
rt::ui::ListDecl relatie_browse(std::string_view) { return {}; }
}  // namespace ovmaster

void BrowseRelatie(std::string_view) {}
