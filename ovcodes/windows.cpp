#include "ovcodes/windows.h"

#include "ovcodes/trade/betalingsconditie.h"
#include "ovcodes/trade/land.h"
#include "ovcodes/trade/rayon.h"
#include "ovcodes/trade/verkoopdoel.h"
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
      {.procedure = "BrowseRayon", .kind = DeclKind::List, .run = BrowseRayon, .list = rayon_browse},
      {.procedure = "UpdateRayon", .kind = DeclKind::Form, .run = UpdateRayon, .form = [] { return rayon_form(); }},
      {.procedure = "PresetRayon", .kind = DeclKind::PrintOptions, .run = PresetRayon, .print_options = rayon_preset},
      // As the region form's target list calls it.
      {.procedure = "UpdateVerkoopDoel", .kind = DeclKind::Form, .run = UpdateVerkoopDoelRayon,
       .form = [] { return verkoopdoel_form(); }},
      {.procedure = "BrowseBetalingsconditie", .kind = DeclKind::List, .run_with = BrowseBetalingsconditie,
       .arguments = {"", "I", "V"}, .list = betalingsconditie_browse},
      {.procedure = "UpdateBetalingsConditie", .kind = DeclKind::Form, .run = UpdateBetalingsConditie,
       .form = [] { return betalingsconditie_form(); }},
      {.procedure = "PresetBetalingsconditie", .kind = DeclKind::PrintOptions, .run = PresetBetalingsconditie,
       .print_options = betalingsconditie_preset},
      // Shipping methods, warehouses
      // Languages, contact tables, repair statuses
      // Groups and their category runs
      // Price agreements, brands, animal and feed kinds, dangerous goods
  });
}

}  // namespace ovcodes
