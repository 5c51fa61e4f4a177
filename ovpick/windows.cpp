#include "ovpick/windows.h"

#include "ovbase/library_life.h"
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
      {.procedure = "SelectPersoon", .kind = DeclKind::List,
       .run_with = [](std::string_view relation) { SelectPersoon(ovbase::long_argument(relation)); },
       .arguments = {"0"}, .requests = {Request::Select},
       .list = [](std::string_view relation) { return persoon_select(ovbase::long_argument(relation)); }},
      // Relation entry wizard
      // Articles
      // Article entry wizard
      // Customer article codes, addresses, delivery addresses
      // Reference chart of accounts
      {.procedure = "SelectReferentieGrootboekschema", .kind = DeclKind::List, .run = SelectReferentieGrootboekschema,
       .requests = {Request::Select}, .list = referentie_schema_select},
  });
}

}  // namespace ovpick
