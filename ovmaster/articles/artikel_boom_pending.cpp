// Until the category tree is declared: the Web tab has none.
#include "ovmaster/articles/artikel_boom.h"

namespace ovmaster {

void add_artikel_boom(rt::ui::FormDecl&, const std::shared_ptr<ArtikelFormState>&) {}

}  // namespace ovmaster
