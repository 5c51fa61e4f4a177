#include "ovpick/referentie_schema.h"

#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovlogic/windows.h"
#include "ovpick/ovpick.h"
#include "runtime/ui/kit/list.h"
#include "runtime/ui/kit/registry.h"

namespace ovpick {

rt::ui::ListDecl referentie_schema_select(std::string_view) {
  rt::ui::ListDecl b;
  b.procedure = "SelectReferentieGrootboekschema";
  b.access = Access::REFERENTIEGROOTBOEKSCHEMA;
  b.relate = Relate::REFERENTIEGROOTBOEKSCHEMA;
  b.caption = "Referentie Grootboekschema";
  b.select_caption = "Selecteer een code uit het Referentie Grootboekschema";
  b.columns = {
      {.header = "Code", .field = &RGS.CODE, .width = 60},
      {.header = "Nummer", .field = &RGS.NUMMER, .width = 44},
      {.header = "Omschrijving", .field = &RGS.OMSCHRIJVING, .width = 240, .picture = "@s60", .sortable = true},
  };
  b.orders = {{"Code", &RGS.CodeKey}};
  b.tips = {.select = "Kies de geselecteerde code"};
  // The reference chart is given, not kept here: without a form the list only selects.
  b.print = false;
  return b;
}

}  // namespace ovpick

void SelectReferentieGrootboekschema() {
  ovlogic::run_list(ovpick::referentie_schema_select(), Ovpick::settings());
}
