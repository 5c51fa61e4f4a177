#include "ovtrade/windows.h"

#include "ovtrade/prices/artikel_prijs_verkoop.h"
#include "runtime/ui/kit/registry.h"

namespace ovtrade {

void register_windows() {
  rt::ui::register_windows("Ovtrade", {
      // Sales prices
      {.procedure = "UpdateArtikelPrijsVerkoop", .kind = rt::ui::DeclKind::Form, .run = UpdateArtikelPrijsVerkoop,
       .form = [] { return artikel_prijs_verkoop_form(); }},
  });
}

}  // namespace ovtrade
