#include "ovpick/relatie.h"

#include <string>

#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/discounts.h"
#include "ovlogic/windows.h"
#include "ovpick/ovpick.h"
#include "runtime/data/filter.h"
#include "runtime/ui/kit/list.h"

namespace ovpick {

using rt::ui::Align;

std::string_view relation_kind(std::string_view kind) {
  if (kind == "K") return "D";
  return kind;
}

rt::ui::ListDecl relatie_select(std::string_view kind) {
  rt::ui::ListDecl b;
  b.procedure = "SelectRelatie";
  b.access = Access::RELATIE;
  b.relate = Relate::RELATIE;
  const bool customers = kind == "K";
  b.caption = customers ? "Klanten" : "Relaties";
  b.select_caption = customers ? "Selecteer een klant" : "Selecteer een relatie";
  b.columns = {
      {.header = "Nummer", .field = &REL.NUMMER, .width = 40, .picture = Ovlogic::SETRELATIENUMMERSTRING(),
       .align = Align::Right, .header_align = Align::Center},
      {.header = "Naam", .field = &REL.NAAM, .width = 160},
      {.header = "Plaats", .field = &REL.PLAATS, .width = 100, .sortable = true},
  };
  b.orders = {{"Nummer", &REL.NummerKey}, {"Naam", &REL.NaamKey}};
  b.tips = {.select = customers ? "Kies de geselecteerde klant" : "Kies de geselecteerde relatie"};
  b.print = false;
  b.hide_unoffered = true;
  b.expired = &REL.VERVALLEN;
  b.expired_text = "Toon vervallen relaties";
  // The kind is a condition the store answers, so a lookup pages through its own kind only.
  // Without case, as the declared sort by name holds the kind, so that the sort pages by keyset.
  b.conditions = rt::Filter::where(REL.SOORT, rt::Filter::Op::Eq, std::string(relation_kind(kind)), true);
  return b;
}

}  // namespace ovpick

void SelectRelatie(std::string_view kind) { ovlogic::run_list(ovpick::relatie_select(kind), Ovpick::settings()); }
