// Until the list is built.
#include "ovmaster/relations/persoon_browse.h"

#include "runtime/ui/kit/list.h"

namespace ovmaster {
rt::ui::ListDecl persoon_browse() { return {}; }
}  // namespace ovmaster

void BrowsePersoon() {}
