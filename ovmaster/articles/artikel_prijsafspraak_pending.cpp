// Until the form is declared: nothing opens.
#include "ovmaster/articles/artikel_prijsafspraak.h"

#include "runtime/ui/kit/form.h"

namespace ovmaster {

rt::ui::FormDecl artikel_prijsafspraak_form() { return {}; }

}  // namespace ovmaster

void UpdateArtikelPrijsAfspraak() {}
