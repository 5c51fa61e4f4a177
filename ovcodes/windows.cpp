#include "ovcodes/windows.h"

#include "ovcodes/finance/kostenplaats.h"
#include "ovcodes/finance/rubriek.h"
#include "ovcodes/finance/schema.h"
#include "ovcodes/finance/btw.h"
#include "ovcodes/finance/dagboek.h"
#include "ovcodes/finance/herwaardering.h"
#include "ovcodes/finance/valuta.h"
#include "ovcodes/trade/land.h"
#include "runtime/ui/kit/registry.h"

namespace ovcodes {

using rt::ui::DeclKind;
using rt::ui::Request;

void register_windows() {
  rt::ui::register_windows("Ovcodes", {
      {.procedure = "BrowseLand", .kind = DeclKind::List, .run = BrowseLand, .list = land_browse},
      {.procedure = "UpdateLand", .kind = DeclKind::Form, .run = UpdateLand, .form = land_form},
      {.procedure = "PresetLand", .kind = DeclKind::PrintOptions, .run = PresetLand, .print_options = land_preset},
      // Chart of accounts, headings, cost centres
      {.procedure = "BrowseSchema", .kind = DeclKind::List, .run_with = BrowseSchema,
       .arguments = {"", "B", "V", "W"}, .list = schema_browse},
      {.procedure = "UpdateSchema", .kind = DeclKind::Form, .run = UpdateSchema, .form = schema_form},
      {.procedure = "PresetSchema", .kind = DeclKind::PrintOptions, .run = PresetSchema, .print_options = schema_preset},
      {.procedure = "BrowseRubriek", .kind = DeclKind::List, .run = BrowseRubriek, .list = rubriek_browse},
      {.procedure = "UpdateRubriek", .kind = DeclKind::Form, .run = UpdateRubriek, .form = rubriek_form},
      {.procedure = "PresetRubriek", .kind = DeclKind::PrintOptions, .run = PresetRubriek, .print_options = rubriek_preset},
      {.procedure = "BrowseRubriekSchema", .kind = DeclKind::Window, .run_with = browse_heading_links,
       .arguments = {"1"}, .requests = {Request::None}},
      {.procedure = "BrowseKostenplaats", .kind = DeclKind::List, .run = BrowseKostenplaats, .list = kostenplaats_browse},
      {.procedure = "UpdateKostenplaats", .kind = DeclKind::Form, .run = UpdateKostenplaats, .form = kostenplaats_form},
      {.procedure = "PresetKostenplaats", .kind = DeclKind::PrintOptions, .run = PresetKostenplaats,
       .print_options = kostenplaats_preset},
      // Journals, VAT codes
      {.procedure = "BrowseDagboek", .kind = DeclKind::List, .run = BrowseDagboek, .list = dagboek_browse},
      {.procedure = "UpdateDagboek", .kind = DeclKind::Form, .run = UpdateDagboek, .form = dagboek_form},
      {.procedure = "PresetDagboek", .kind = DeclKind::PrintOptions, .run = PresetDagboek, .print_options = dagboek_preset},
      {.procedure = "BrowseBtw", .kind = DeclKind::List, .run_with = BrowseBtw,
       .arguments = {"", "I", "C", "K", "B", "V", "D"}, .list = btw_browse},
      {.procedure = "UpdateBtw", .kind = DeclKind::Form, .run = UpdateBtw, .form = btw_form},
      {.procedure = "PresetBtw", .kind = DeclKind::PrintOptions, .run = PresetBtw, .print_options = btw_preset},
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
