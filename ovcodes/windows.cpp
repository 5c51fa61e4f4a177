#include "ovcodes/windows.h"

#include "ovcodes/general/staldier.h"
#include "ovcodes/general/voersoort.h"
#include "ovcodes/trade/adrcode.h"
#include "ovcodes/trade/groep_prijsafspraak.h"
#include "ovcodes/trade/land.h"
#include "ovcodes/trade/merk.h"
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
      // Price agreements, brands, animal and feed kinds, dangerous goods
      {.procedure = "UpdateGroepPrijsAfspraak", .kind = DeclKind::Form, .run = UpdateGroepPrijsAfspraak,
       .form = [] { return groep_prijsafspraak_form(); }},
      {.procedure = "BrowseMerk", .kind = DeclKind::List, .run = BrowseMerk, .list = merk_browse},
      {.procedure = "UpdateMerk", .kind = DeclKind::Form, .run = UpdateMerk, .form = merk_form},
      {.procedure = "PresetMerk", .kind = DeclKind::PrintOptions, .run = PresetMerk, .print_options = merk_preset},
      {.procedure = "BrowseStaldier", .kind = DeclKind::List, .run = BrowseStaldier, .list = staldier_browse},
      {.procedure = "UpdateStaldier", .kind = DeclKind::Form, .run = UpdateStaldier, .form = staldier_form},
      {.procedure = "PresetStaldier", .kind = DeclKind::PrintOptions, .run = PresetStaldier,
       .print_options = staldier_preset},
      {.procedure = "BrowseVoersoort", .kind = DeclKind::List, .run = BrowseVoersoort, .list = voersoort_browse},
      {.procedure = "UpdateVoersoort", .kind = DeclKind::Form, .run = UpdateVoersoort, .form = voersoort_form},
      {.procedure = "BrowseAdrCode", .kind = DeclKind::List, .run = BrowseAdrCode, .list = adrcode_browse},
      {.procedure = "UpdateAdrCode", .kind = DeclKind::Form, .run = UpdateAdrCode, .form = adrcode_form},
      {.procedure = "PresetAdrCode", .kind = DeclKind::PrintOptions, .run = PresetAdrCode,
       .print_options = adrcode_preset},
  });
}

}  // namespace ovcodes
