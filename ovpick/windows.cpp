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

using rt::ui::DeclKind;
using rt::ui::Request;

void register_windows() {
  rt::ui::register_windows("Ovpick", {
      // Only lookups: they add, change and show nothing themselves.
      // Relations and contact persons
      {.procedure = "SelectRelatie", .kind = DeclKind::List, .run_with = SelectRelatie, .arguments = {"K"},
       .requests = {Request::Select}, .list = relatie_select},
      // Relation entry wizard
      // Articles
      {.procedure = "SelectArtikel", .kind = DeclKind::List, .run_with = SelectArtikel, .arguments = {"", "V", "W"},
       .requests = {Request::Select}, .list = artikel_select},
      // Article entry wizard
      // Customer article codes, addresses, delivery addresses
      // Reference chart of accounts
      {.procedure = "SelectReferentieGrootboekschema", .kind = DeclKind::List, .run = SelectReferentieGrootboekschema,
       .requests = {Request::Select}, .list = referentie_schema_select},
  });
}

}  // namespace ovpick
