// Until the actions are declared: the form has none.
#include "ovmaster/articles/artikel_acties.h"

namespace ovmaster {

void add_artikel_acties(rt::ui::FormDecl&, const std::shared_ptr<ArtikelFormState>&) {}

}  // namespace ovmaster
