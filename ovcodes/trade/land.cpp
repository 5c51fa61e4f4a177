/*
 * Declares the country list and the country form and runs them with the session's settings. The
 * two refer to each other: the list opens UpdateLand to maintain a row, and the form can build the
 * list again. Both work on the LND buffer, so the columns and controls point at its fields instead
 * of holding values.
 */
#include "ovcodes/trade/land.h"

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovcodes/ovcodes.h"
#include "ovlogic/windows.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/kit/list.h"

namespace ovcodes {

using rt::ui::Align;
using Kind = rt::ui::FormField::Kind;

rt::ui::ListDecl land_browse(std::string_view) {
  rt::ui::ListDecl b;
  b.procedure = "BrowseLand";
  b.access = Access::LAND;
  b.relate = Relate::LAND;
  b.caption = "Landen";
  b.select_caption = "Selecteer een land";
  b.columns = {
      {.header = "Code", .field = &LND.CODE, .width = 28, .header_align = Align::Center},
      // No key holds the name, yet the list sorts by it.
      {.header = "Naam", .field = &LND.NAAM, .width = 164, .sortable = true},
  };
  // The one key order offered is by code; sorting by name comes from the sortable column above.
  b.orders = {{"Algemeen", &LND.CodeKey}};
  b.tips = {
      .insert = "Een nieuw land toevoegen",
      .change = "Geselecteerde land wijzigen",
      .remove = "Geselecteerde land verwijderen",
      .view = "Geselecteerde land raadplegen",
      .select = "Kies het geselecteerde land",
      .print = "Landen afdrukken of exporteren (F5)",
  };
  // The print tip above names F5 in its text, so the key and the tip have to change together.
  b.print_key = rt::ui::plain(rt::ui::KeyCode::F5);
  b.right = 8;
  b.form = UpdateLand;
  b.print_options = PresetLand;
  return b;
}

rt::ui::FormDecl land_form() {
  rt::ui::FormDecl f;
  f.procedure = "UpdateLand";
  f.access = Access::LAND;
  f.relate = Relate::LAND;
  // The captions go by position: view, insert, change.
  f.captions = {"Land raadplegen", "Nieuw land toevoegen", "Land wijzigen"};
  f.tabs = {{"Algemeen",
             {
                 rt::ui::entry({.prompt = "Code:", .field = &LND.CODE, .width = 2,
                                .tooltip = "Geef hier de unieke (internationale) landcode op"}),
                 rt::ui::entry({.prompt = "Naam:", .field = &LND.NAAM, .width = 40,
                                .tooltip = "Voer hier de landnaam in"}),
                 rt::ui::check({.prompt = "EU lidstaat", .field = &LND.EU,
                                .tooltip = "Geef aan of het land lid is van de EU (i.v.m. intracommunautaire transacties)"}),
                 rt::ui::spin({.prompt = "CBS:", .field = &LND.CBS, .picture = "@n03b",
                               .tooltip = "Geef hier de CBS code van het land op", .low = 0, .high = 999}),
             }}};
  // Ties the global B2B::SAVELAND to the code of the country, the field that identifies the row.
  f.saved_key = rt::ui::saved_key(B2B::SAVELAND, LND.CODE);
  // Wrapped in a function so that the list is declared when it is asked for, not each time the
  // form is built.
  f.list = [] { return land_browse(); };
  return f;
}

}  // namespace ovcodes

void BrowseLand() { ovlogic::run_list(ovcodes::land_browse(), Ovcodes::settings()); }

void UpdateLand() { ovlogic::run_form(ovcodes::land_form(), Ovcodes::settings()); }
