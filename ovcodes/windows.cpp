#include "ovcodes/windows.h"

#include "ovcodes/trade/groep.h"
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
      // Sales regions, targets, payment conditions
      // Shipping methods, warehouses
      // Languages, contact tables, repair statuses
      // Groups and their category runs
      {.procedure = "BrowseGroep", .kind = DeclKind::List, .run_with = BrowseGroep, .arguments = {"D", "C", "P", "A"},
       .list = groep_browse},
      {.procedure = "UpdateGroep", .kind = DeclKind::Form, .run_with = UpdateGroep, .arguments = {"D", "C", "P", "A"},
       .form_with = groep_form},
      {.procedure = "PresetGroep", .kind = DeclKind::PrintOptions, .run_with = PresetGroep,
       .arguments = {"D", "C", "P", "A"}, .print_options_with = groep_preset},
      // Price agreements, brands, animal and feed kinds, dangerous goods
  });
}

}  // namespace ovcodes
