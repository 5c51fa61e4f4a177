/*
 * Builds the list of one relation's contact persons and runs it. Most columns read the PERSOON
 * buffer directly; the name column shows a text that a row step composes again from that buffer.
 * SelectPersoon makes a fresh declaration for each call and runs it with the library's settings.
 */
#include "ovpick/persoon.h"

#include <memory>

#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/windows.h"
#include "ovpick/ovpick.h"
#include "runtime/data/filter.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/list.h"

namespace ovpick {

using rt::Filter;
using rt::ui::Align;

namespace {

// Drops blanks at the end only; a text of nothing but blanks comes back empty. The result points
// into the argument, which must outlive it.
std::string_view clipped(std::string_view text) {
  const auto end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

}  // namespace

// "Jansen  ", "P." and "de" give "Jansen P. de". Without initials and infix the two blanks are at
// the end and the last clipping takes them off: "Jansen".
std::string persoon_naam(std::string_view surname, std::string_view initials, std::string_view infix) {
  // Missing initials leave their two blanks, as the name has always been shown.
  std::string naam = std::string(clipped(surname)) + " " + std::string(clipped(initials)) + " " + std::string(infix);
  // Cut before the last clipping, so that a cut just after a blank leaves no blank at the end.
  if (naam.size() > 50) naam.resize(50);
  return std::string(clipped(naam));
}

rt::ui::ListDecl persoon_select(std::int32_t relation) {
  // The name column is bound to this string, which therefore has to outlive the function; the
  // pointer copied into on_row keeps it alive.
  auto naam = std::make_shared<std::string>();

  rt::ui::ListDecl b;
  b.procedure = "SelectPersoon";
  b.access = Access::PERSOON;
  b.relate = Relate::PERSOON;
  b.caption = "Selecteer een contactpersoon";
  b.select_caption = b.caption;
  b.select_icon = "Icons\\user_gray.ico";
  b.columns = {
      // The name sorts on the surname, without case.
      {.header = "Naam", .value = rt::ui::bind(*naam), .width = 150, .sort_by = {&PER.NAAM}},
      {.header = "Voornaam", .field = &PER.VOORNAAM, .width = 80, .sortable = true},
      {.header = "m/v", .field = &PER.GESLACHT, .width = 20, .align = Align::Center, .header_align = Align::Center},
      {.header = "E-mail", .field = &PER.EMAIL, .width = 140, .sortable = true},
      {.header = "Mobiel", .field = &PER.MOBIEL, .width = 70, .sortable = true},
      {.header = "Telefoon", .field = &PER.TELEFOON, .width = 70, .sortable = true},
  };
  b.orders = {{"Algemeen", &PER.RelatieKey}};
  b.tips = {.select = "Kies de geselecteerde contactpersoon"};
  b.print = false;
  b.hide_unoffered = true;
  b.conditions = Filter::where(PER.RELATIE, Filter::Op::Eq, std::int64_t{relation});
  // Overwrites the same string in place, so the column's binding stays good from row to row.
  b.on_row = [naam] { *naam = persoon_naam(PER.NAAM.str(), PER.VOORLETTERS.str(), PER.TUSSENVOEGSEL.str()); };
  return b;
}

}  // namespace ovpick

void SelectPersoon(std::int32_t relation) { ovlogic::run_list(ovpick::persoon_select(relation), Ovpick::settings()); }
