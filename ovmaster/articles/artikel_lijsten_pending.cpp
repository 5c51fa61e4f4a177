// Until the side lists are declared: the form has none.
#include "ovmaster/articles/artikel_lijsten.h"

namespace ovmaster {

void add_artikel_lijsten(rt::ui::FormDecl&, const std::shared_ptr<ArtikelFormState>&) {}
bool drop_artikel_side_rows(std::string_view) { return true; }

}  // namespace ovmaster
