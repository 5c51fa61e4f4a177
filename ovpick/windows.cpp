#include "ovpick/windows.h"

#include "ovpick/adressen.h"
#include "ovpick/artikel.h"
#include "ovpick/artikel_wizard.h"
#include "ovpick/persoon.h"
#include "ovpick/referentie_schema.h"
#include "ovpick/referentie_schema_uitwisseling.h"
#include "ovpick/relatie.h"
#include "ovpick/relatie_wizard.h"
#include "runtime/ui/kit/registry.h"

namespace ovpick {

using rt::ui::ArgType;
using rt::ui::Arguments;
using rt::ui::DeclKind;
using rt::ui::Request;

void register_windows() {
  rt::ui::register_windows("Ovpick", {
      // Only lookups: they add, change and show nothing themselves.
      // Relations and contact persons
      {.procedure = "SelectRelatie", .kind = DeclKind::List, .run_with = SelectRelatie, .arguments = {"K", "L", "B"},
       .requests = {Request::Select}, .list = relatie_select},
      {.procedure = "SelectPersoon", .kind = DeclKind::List,
       .run_typed = [](const Arguments& a) { SelectPersoon(a.long_at(0)); }, .parameters = {{.type = ArgType::Long}},
       .requests = {Request::Select}, .list_typed = [](const Arguments& a) { return persoon_select(a.long_at(0)); }},
      // Relation entry wizard
      {.procedure = "UpdateRelatieWizard", .kind = DeclKind::Wizard, .run_with = UpdateRelatieWizard,
       .arguments = {"D", "C", "P"}},
      // Articles
      {.procedure = "SelectArtikel", .kind = DeclKind::List, .run_with = SelectArtikel, .arguments = {"", "V", "W"},
       .requests = {Request::Select}, .list = artikel_select},
      // Article entry wizard
      {.procedure = "UpdateArtikelWizard", .kind = DeclKind::Form, .run = UpdateArtikelWizard,
       .requests = {Request::Insert}, .form = artikel_wizard},
      // Customer article codes, addresses, delivery addresses
      {.procedure = "UpdateRelatieArtikel", .kind = DeclKind::Form, .run = UpdateRelatieArtikel,
       .form = relatie_artikel_form},
      // Only an existing relation's address is changed, so the walk only views one.
      {.procedure = "UpdateRelatieAdres", .kind = DeclKind::Form, .run = UpdateRelatieAdres,
       .requests = {Request::View}, .form = relatie_adres_form},
      // The mode: `run_with` is the call its list makes with the mode as text.
      {.procedure = "UpdateAfleveradres", .kind = DeclKind::Form, .run_with = update_afleveradres,
       .run_typed = [](const Arguments& a) { UpdateAfleveradres(a.byte_at(0)); },
       .parameters = {{.type = ArgType::Byte}}, .calls = {{"0"}, {"1"}}, .form_with = afleveradres_form},
      {.procedure = "SelectAfleveradres", .kind = DeclKind::List, .run_with = select_afleveradres,
       .run_typed = [](const Arguments& a) { SelectAfleveradres(a.byte_at(0)); },
       .parameters = {{.type = ArgType::Byte}}, .calls = {{"0"}, {"1"}}, .requests = {Request::Select, Request::View},
       .list = afleveradres_select},
      // Reference chart of accounts
      {.procedure = "SelectReferentieGrootboekschema", .kind = DeclKind::List, .run = SelectReferentieGrootboekschema,
       .list = referentie_schema_select},
      {.procedure = "UpdateReferentieGrootboekschema", .kind = DeclKind::Form, .run = UpdateReferentieGrootboekschema,
       .form = referentie_schema_form},
      // The export is a progress window over the table, not a window to open on its own.
      {.procedure = "ImportReferentieGrootboekschema", .kind = DeclKind::Process,
       .run = ImportReferentieGrootboekschema},
  });
  // A field holding a relation number takes a debtor or a creditor, unless its form says which.
  rt::ui::register_lookups("Ovpick", {
      {.table = "RELATIE", .list = "SelectRelatie", .argument = "B", .name = "NAAM"},
      {.table = "ARTIKEL", .list = "SelectArtikel", .argument = "", .name = "OMSCHRIJVING"},
      {.table = "REFERENTIEGROOTBOEKSCHEMA", .list = "SelectReferentieGrootboekschema", .name = "OMSCHRIJVING"},
  });
}

}  // namespace ovpick
