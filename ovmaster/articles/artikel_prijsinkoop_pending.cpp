// Until the form is declared: nothing opens.
#include "ovmaster/articles/artikel_prijsinkoop.h"

#include "runtime/ui/kit/form.h"

namespace ovmaster {

rt::ui::FormDecl artikel_prijsinkoop_form() { return {}; }

}  // namespace ovmaster

void UpdateArtikelPrijsInkoop() {}
