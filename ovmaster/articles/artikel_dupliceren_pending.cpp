// Until the form is declared: nothing opens.
#include "ovmaster/articles/artikel_dupliceren.h"

#include "runtime/ui/kit/form.h"

namespace ovmaster {

rt::ui::FormDecl artikel_dupliceren_form() { return {}; }

}  // namespace ovmaster

void UpdateArtikelDupliceren() {}
