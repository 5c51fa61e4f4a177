#include "ovtrade/windows.h"

#include "ovtrade/prices/artikel_prijs_verkoop.h"
#include "runtime/ui/kit/registry.h"

namespace ovtrade {

void register_windows() {
  rt::ui::register_windows("Ovtrade", {
      // Sales prices
      // The currency of a new price: blank from the article form, the list's from the price list.
      {.procedure = "UpdateArtikelPrijsVerkoop", .kind = rt::ui::DeclKind::Form, .run_with = UpdateArtikelPrijsVerkoop,
       .arguments = {"", "USD"}, .form_with = [](std::string_view valuta) { return artikel_prijs_verkoop_form(valuta); }},
  });
}

}  // namespace ovtrade
