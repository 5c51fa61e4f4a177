// Until the article list is declared: nothing opens.
#include "ovmaster/articles/artikel_browse.h"

#include "runtime/ui/kit/list.h"

namespace ovmaster {

rt::ui::ListDecl artikel_browse(std::string_view) { return {}; }

}  // namespace ovmaster

void BrowseArtikel() {}
