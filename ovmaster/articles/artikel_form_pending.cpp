// Until the article form is declared: nothing opens.
#include "ovmaster/articles/artikel_form.h"

#include "runtime/ui/kit/form.h"

namespace ovmaster {

rt::ui::FormDecl artikel_form() { return {}; }
std::shared_ptr<ArtikelFormState> artikel_form_state() { return nullptr; }

}  // namespace ovmaster

void UpdateArtikel() {}
