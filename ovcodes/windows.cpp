#include "ovcodes/windows.h"

#include "ovcodes/finance/herwaardering.h"
#include "ovcodes/finance/valuta.h"
#include "ovcodes/trade/land.h"
#include "runtime/ui/kit/registry.h"

namespace ovcodes {

using rt::ui::DeclKind;

void register_windows() {
  rt::ui::register_windows("Ovcodes", {
      {.procedure = "BrowseLand", .kind = DeclKind::List, .run = BrowseLand, .list = land_browse},
      {.procedure = "UpdateLand", .kind = DeclKind::Form, .run = UpdateLand, .form = land_form},
      {.procedure = "PresetLand", .kind = DeclKind::PrintOptions, .run = PresetLand, .print_options = land_preset},
      // Chart of accounts, headings, cost centres
      // Journals, VAT codes
      // Currencies and the revaluation
      {.procedure = "BrowseValuta", .kind = DeclKind::List, .run = BrowseValuta, .list = valuta_browse},
      {.procedure = "UpdateValuta", .kind = DeclKind::Form, .run = UpdateValuta, .form = valuta_form},
      {.procedure = "PresetValuta", .kind = DeclKind::PrintOptions, .run = PresetValuta, .print_options = valuta_preset},
      {.procedure = "ProcessValutaHerwaardering", .kind = DeclKind::Window, .run_with = revaluation_with_text,
       .arguments = {"USD 1 1.1"}},
      // Sales regions, targets, payment conditions
      // Shipping methods, warehouses
      // Languages, contact tables, repair statuses
      // Groups and their category runs
      // Price agreements, brands, animal and feed kinds, dangerous goods
  });
}

}  // namespace ovcodes
