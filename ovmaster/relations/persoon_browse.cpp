/*
 * Builds the declaration of the contact person list and runs it: columns, joined tables, rights,
 * tips and the form behind the buttons are data in one ListDecl that run_list works from. The name
 * column has no single field behind it, so a shared string carries the composed name from the row
 * callback to the column. The sort keys are built apart from the list and handed out by reference,
 * so other code can name the same orders.
 */
#include "ovmaster/relations/persoon_browse.h"

#include <memory>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/windows.h"
#include "ovmaster/ovmaster.h"
#include "ovmaster/relations/persoon_form.h"
#include "ovmaster/relations/persoon_report.h"
#include "ovpick/persoon.h"
#include "runtime/data/table.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/list.h"

namespace ovmaster {

using rt::ui::Align;

namespace {

// Guards the list as a whole as well as its insert, change and delete buttons; printing has a
// right of its own.
constexpr std::int16_t persoon_right_maintain = 49;
constexpr std::int16_t persoon_right_print = 52;

// No kind narrows the persons, so each sort stands on its field alone; the company and
// function columns sort through the joined table's order and the person's link to it.
const PersoonSorts persoon_sort_keys{
    .naam = rt::declared_sort<PERSOON>({"NAAM"}),
    .voornaam = rt::declared_sort<PERSOON>({"VOORNAAM"}),
    .email = rt::declared_sort<PERSOON>({"EMAIL"}),
    .mobiel = rt::declared_sort<PERSOON>({"MOBIEL"}),
    .telefoon = rt::declared_sort<PERSOON>({"TELEFOON"}),
    .relatie = rt::declared_sort<PERSOON>({"RELATIE"}),
    .functie = rt::declared_sort<PERSOON>({"FUNCTIE"}),
    .relatie_naam = rt::declared_sort<RELATIE>({"NAAM"}),
    .relatie_zoeknaam = rt::declared_sort<RELATIE>({"ZOEKNAAM"}),
    .relatie_plaats = rt::declared_sort<RELATIE>({"PLAATS"}),
    .functie_omschrijving = rt::declared_sort<FUNCTIE>({"OMSCHRIJVING"}),
};

}  // namespace

// The keys are built during static initialisation, so code that itself runs at that stage in
// another source file must not count on them.
const PersoonSorts& persoon_sorts() { return persoon_sort_keys; }

rt::ui::ListDecl persoon_browse() {
  // Shared because the declaration outlives this function: on_row holds the string and writes it,
  // the name column reads it.
  auto naam = std::make_shared<std::string>();

  rt::ui::ListDecl b;
  b.procedure = "BrowsePersoon";
  b.access = Access::PERSOON;
  b.relate = Relate::PERSOON;
  b.caption = "Contactpersonen";
  b.select_caption = "Contactpersonen";
  b.icon = "Icons\\user_gray.ico";
  b.columns = {
      // The name sorts on the surname alone, without case; the gender not at all.
      {.header = "Naam", .value = rt::ui::bind(*naam), .width = 104, .sort_by = {&PER.NAAM}},
      {.header = "Voornaam", .field = &PER.VOORNAAM, .width = 56, .sortable = true},
      {.header = "m/v", .field = &PER.GESLACHT, .width = 20, .align = Align::Center, .header_align = Align::Center},
      {.header = "E-mail", .field = &PER.EMAIL, .width = 110, .sortable = true},
      {.header = "Mobiel", .field = &PER.MOBIEL, .width = 58, .sortable = true},
      {.header = "Telefoon", .field = &PER.TELEFOON, .width = 58, .sortable = true},
      {.header = "Bedrijf", .field = &REL.NAAM, .width = 110},
      {.header = "Functie", .field = &FNC.OMSCHRIJVING, .width = 72},
  };
  // Each row's FUNCTIE and RELATIE values are looked up through these keys, which puts the
  // description and company name of that row in the FNC and REL buffers the last two columns show.
  b.joins = {{.table = Access::FUNCTIE, .key = &FNC.CodeKey, .fields = {"FUNCTIE"}},
             {.table = Access::RELATIE, .key = &REL.NummerKey, .fields = {"RELATIE"}}};
  b.orders = {{"Algemeen", &PER.NummerKey}};
  b.tips = {
      .insert = "Een nieuwe contactpersoon toevoegen",
      .change = "Geselecteerde contactpersoon wijzigen",
      .remove = "Geselecteerde contactpersoon verwijderen",
      .view = "Geselecteerde contactpersoon raadplegen",
      .select = "Kies de geselecteerde contactpersoon",
      .print = "Contactpersonen afdrukken of exporteren (F5)",
  };
  b.print_key = rt::ui::plain(rt::ui::KeyCode::F5);
  b.right = persoon_right_maintain;
  // A user without the right still sees the button, greyed, so the layout is the same for
  // everyone.
  b.button_rights = {
      {.button = rt::ui::ListButton::Insert, .right = persoon_right_maintain, .shown_disabled = true},
      {.button = rt::ui::ListButton::Change, .right = persoon_right_maintain, .shown_disabled = true},
      {.button = rt::ui::ListButton::Delete, .right = persoon_right_maintain, .shown_disabled = true},
      {.button = rt::ui::ListButton::Print, .right = persoon_right_print, .shown_disabled = true},
  };
  // No relation is fixed: the user chooses it on the form.
  b.form_with = update_persoon;
  // Reaches update_persoon as text and becomes the number 0, which the form takes as no relation
  // fixed by the caller.
  b.argument = "0";
  b.print_options = PresetPersoon;
  b.print_selected = true;
  b.close_text = "Sluiten";
  // Reads the PER buffer, so it must run with the row's own record loaded; otherwise the name
  // would belong to another row than the fields beside it.
  b.on_row = [naam] { *naam = ovpick::persoon_naam(PER.NAAM.str(), PER.VOORLETTERS.str(), PER.TUSSENVOEGSEL.str()); };
  return b;
}

}  // namespace ovmaster

void BrowsePersoon() { ovlogic::run_list(ovmaster::persoon_browse(), Ovmaster::settings()); }
