#include "ovcodes/windows.h"

#include "ovcodes/general/contact.h"
#include "ovcodes/general/reparatiestatus.h"
#include "ovcodes/general/taal.h"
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
      {.procedure = "BrowseTaal", .kind = DeclKind::List, .run = BrowseTaal, .list = taal_browse},
      {.procedure = "UpdateTaal", .kind = DeclKind::Form, .run = UpdateTaal, .form = taal_form},
      // Its texts are only changed and shown: an insert is refused with a message.
      {.procedure = "UpdateTaalTekst", .kind = DeclKind::Form, .run = UpdateTaalTekst,
       .requests = {rt::ui::Request::View}, .form = taaltekst_form},
      {.procedure = "PresetTaal", .kind = DeclKind::PrintOptions, .run = PresetTaal, .print_options = taal_preset},
      {.procedure = "BrowseFunctie", .kind = DeclKind::List, .run = BrowseFunctie,
       .list = contact_browse_of<Contact::Functie>},
      {.procedure = "UpdateFunctie", .kind = DeclKind::Form, .run = UpdateFunctie,
       .form = contact_form_of<Contact::Functie>},
      {.procedure = "PresetFunctie", .kind = DeclKind::PrintOptions, .run = PresetFunctie,
       .print_options = contact_preset_of<Contact::Functie>},
      {.procedure = "BrowseActiviteitsoort", .kind = DeclKind::List, .run = BrowseActiviteitsoort,
       .list = contact_browse_of<Contact::Activiteitsoort>},
      {.procedure = "UpdateActiviteitsoort", .kind = DeclKind::Form, .run = UpdateActiviteitsoort,
       .form = contact_form_of<Contact::Activiteitsoort>},
      {.procedure = "PresetActiviteitsoort", .kind = DeclKind::PrintOptions, .run = PresetActiviteitsoort,
       .print_options = contact_preset_of<Contact::Activiteitsoort>},
      {.procedure = "BrowseBranche", .kind = DeclKind::List, .run = BrowseBranche,
       .list = contact_browse_of<Contact::Branche>},
      {.procedure = "UpdateBranche", .kind = DeclKind::Form, .run = UpdateBranche,
       .form = contact_form_of<Contact::Branche>},
      {.procedure = "PresetBranche", .kind = DeclKind::PrintOptions, .run = PresetBranche,
       .print_options = contact_preset_of<Contact::Branche>},
      {.procedure = "BrowseInteresse", .kind = DeclKind::List, .run = BrowseInteresse,
       .list = contact_browse_of<Contact::Interesse>},
      {.procedure = "UpdateInteresse", .kind = DeclKind::Form, .run = UpdateInteresse,
       .form = contact_form_of<Contact::Interesse>},
      {.procedure = "PresetInteresse", .kind = DeclKind::PrintOptions, .run = PresetInteresse,
       .print_options = contact_preset_of<Contact::Interesse>},
      {.procedure = "BrowseReparatieStatus", .kind = DeclKind::List, .run = BrowseReparatieStatus,
       .list = reparatiestatus_browse},
      {.procedure = "UpdateRepartieStatus", .kind = DeclKind::Form, .run = UpdateRepartieStatus,
       .form = reparatiestatus_form},
      {.procedure = "PresetReparatieStatus", .kind = DeclKind::PrintOptions, .run = PresetReparatieStatus,
       .print_options = reparatiestatus_preset},
      // Groups and their category runs
      // Price agreements, brands, animal and feed kinds, dangerous goods
  });
}

}  // namespace ovcodes
