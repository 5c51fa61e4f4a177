// Until the language form is declared: nothing opens.
#include "ovmaster/articles/artikel_taal.h"

#include "runtime/ui/kit/form.h"

namespace ovmaster {

rt::ui::FormDecl artikel_taal_form(std::string_view, std::string_view) { return {}; }

}  // namespace ovmaster

void UpdateArtikelTaal(std::string_view, std::string_view) {}
