// Until the sales price form is declared: an empty form that stores nothing.
#include "ovtrade/prices/artikel_prijs_verkoop.h"

#include "runtime/ui/kit/form.h"

namespace ovtrade {

rt::ui::FormDecl artikel_prijs_verkoop_form() { return {}; }

}  // namespace ovtrade

void UpdateArtikelPrijsVerkoop() {}
