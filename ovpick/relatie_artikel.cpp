/*
 * Declares and runs the form that links one of the administration's own articles to the code a
 * customer uses for it, on the RELATIEARTIKEL buffer.
 */
#include "ovpick/relatie_artikel.h"

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovlogic/windows.h"
#include "ovpick/ovpick.h"
#include "runtime/ui/kit/form.h"

namespace ovpick {

using Kind = rt::ui::FormField::Kind;

rt::ui::FormDecl relatie_artikel_form() {
  rt::ui::FormDecl f;
  f.procedure = "UpdateRelatieArtikel";
  f.access = Access::RELATIEARTIKEL;
  f.relate = Relate::RELATIEARTIKEL;
  // Titles for viewing, adding and changing, in that order; a delete has none of its own.
  f.captions = {"Code raadplegen", "Toevoegen code", "Wijzigen code"};
  // The article may not be left blank. The customer's code carries no such rule in this
  // declaration, and the relation itself is not shown, so the caller must have filled it in.
  f.tabs = {{"&1) General",
             {
                 // A code without article opens the article lookup on what was typed; the
                 // description beside it follows the code.
                 {.kind = Kind::Lookup, .prompt = "Artikel:", .field = &RLA.ARTIKEL, .width = 14,
                  .tooltip = "Geef hier uw eigen artikelcode op", .history = true, .read_only_in_view = true,
                  .lookup = {.blank_allowed = false,
                             .button_tip = "Selecteer een artikel", .button_icon = "Icons\\magnifier.ico"}},
                 rt::ui::entry({.prompt = "Artikelcode klant:", .field = &RLA.ARTIKELRELATIE, .width = 14,
                                .tooltip = "Geef hier de artikelcode van de klant op"}),
             }}};
  return f;
}

}  // namespace ovpick

void UpdateRelatieArtikel() { ovlogic::run_form(ovpick::relatie_artikel_form(), Ovpick::settings()); }
