/*
 * Declares the list and the form of the feed kinds and runs them through ovlogic with the
 * library's settings. The list opens UpdateVoersoort as its form, and the form points back to the
 * list; both work on the row in the VRS buffer. There is no print window or report.
 */
#include "ovcodes/general/voersoort.h"

#include "ovbase/dictionary/agri_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovcodes/ovcodes.h"
#include "ovlogic/windows.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/kit/list.h"

namespace ovcodes {

using rt::ui::Align;
using Kind = rt::ui::FormField::Kind;

rt::ui::ListDecl voersoort_browse(std::string_view) {
  rt::ui::ListDecl b;
  b.procedure = "BrowseVoersoort";
  b.access = Access::VOERSOORT;
  b.relate = Relate::VOERSOORT;
  b.caption = "Voersoorten";
  b.select_caption = "Selecteer een voersoort";
  b.columns = {
      {.header = "Code", .field = &VRS.CODE, .width = 30, .picture = "@n3", .align = Align::Right,
       .header_align = Align::Center},
      {.header = "Omschrijving", .field = &VRS.OMSCHRIJIVNG, .width = 160, .sortable = true},
  };
  // No sort order: the rows come as the table holds them until a header is clicked.
  b.tips = {
      .insert = "Een nieuw voersoort aanmaken",
      .change = "Geselecteerd voersoort wijzigen",
      .remove = "Geselecteerd voersoort verwijderen",
      .view = "Geselecteerd voersoort raadplegen",
      .select = "Kies het geselecteerde voersoort",
  };
  b.right = 43;
  b.form = UpdateVoersoort;
  // Printing is switched off because this table has no print options procedure to name. Turning it
  // on would also need a print_options procedure, a report and an entry among the library's
  // exports.
  b.print = false;
  return b;
}

rt::ui::FormDecl voersoort_form() {
  rt::ui::FormDecl f;
  f.procedure = "UpdateVoersoort";
  f.access = Access::VOERSOORT;
  f.relate = Relate::VOERSOORT;
  f.captions = {"Voersoort raadplegen", "Een nieuw voersoort aanmaken", "Voersoort wijzigen"};
  f.tabs = {{"Algemeen",
             {
                 rt::ui::entry({.prompt = "&Code:", .field = &VRS.CODE, .width = 3, .picture = "@n3"}),
                 rt::ui::entry({.prompt = "&Omschrijving:", .field = &VRS.OMSCHRIJIVNG, .width = 40}),
             }}};
  // Built when asked for, since the list in turn names UpdateVoersoort as its form.
  f.list = [] { return voersoort_browse(); };
  return f;
}

}  // namespace ovcodes

void BrowseVoersoort() { ovlogic::run_list(ovcodes::voersoort_browse(), Ovcodes::settings()); }

void UpdateVoersoort() { ovlogic::run_form(ovcodes::voersoort_form(), Ovcodes::settings()); }
