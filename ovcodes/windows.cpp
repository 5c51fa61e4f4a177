#include "ovcodes/windows.h"

#include "ovcodes/trade/land.h"
#include "ovcodes/trade/magazijn.h"
#include "ovcodes/trade/verzendwijze.h"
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
      // Sales regions, targets, payment conditions
      // Shipping methods, warehouses
      {.procedure = "BrowseVerzendwijze", .kind = DeclKind::List,
       .run_with = browse_verzendwijze_with,
       .arguments = {"", "1"}, .list = verzendwijze_browse},
      {.procedure = "UpdateVerzendwijze", .kind = DeclKind::Form, .run = UpdateVerzendwijze, .form = verzendwijze_form},
      {.procedure = "PresetVerzendwijze", .kind = DeclKind::PrintOptions, .run = PresetVerzendwijze,
       .print_options = verzendwijze_preset},
      {.procedure = "BrowseMagazijn", .kind = DeclKind::List, .run = BrowseMagazijn, .list = magazijn_browse},
      {.procedure = "UpdateMagazijn", .kind = DeclKind::Form, .run = UpdateMagazijn, .form = magazijn_form},
      {.procedure = "PresetMagazijn", .kind = DeclKind::PrintOptions, .run = PresetMagazijn,
       .print_options = magazijn_preset},
      // Languages, contact tables, repair statuses
      // Groups and their category runs
      // Price agreements, brands, animal and feed kinds, dangerous goods
  });
}

}  // namespace ovcodes
