/*
 * Describes the list and the form of the ledger headings and runs them through ovlogic with the
 * settings of Ovcodes. Both declarations point at fields of the shared RUB buffer, which holds the
 * heading being shown or edited. The list opens the form, the form can supply the list again, and
 * a button on the form leads to the window with the accounts linked to the heading. The form's
 * declaration depends on GLOBALREQUEST, so the request has to be set before it is built.
 */
#include "ovcodes/finance/rubriek.h"

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovcodes/ovcodes.h"
#include "ovlogic/windows.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/kit/list.h"
#include "runtime/ui/window.h"

namespace ovcodes {

using rt::ui::Align;
using Kind = rt::ui::FormField::Kind;

// The argument is ignored. Form and print options are handed over as functions, which puts off
// building them until the user opens one.
rt::ui::ListDecl rubriek_browse(std::string_view) {
  rt::ui::ListDecl b;
  b.procedure = "BrowseRubriek";
  b.access = Access::RUBRIEK;
  b.relate = Relate::RUBRIEK;
  b.caption = "Grootboekrubrieken";
  b.select_caption = "Selecteer een grootboekrubriek";
  b.columns = {
      {.header = "Nr.", .field = &RUB.NUMMER, .width = 28, .picture = "@n04", .align = Align::Right},
      {.header = "Naam", .field = &RUB.NAAM, .width = 136, .picture = "@s30"},
  };
  b.orders = {{"Algemeen", &RUB.NummerKey}};
  b.tips = {
      .insert = "Nieuwe grootboekrubriek aanmaken",
      .change = "Geselecteerde grootboekrubriek wijzigen",
      .remove = "Geselecteerde grootboekrubriek verwijderen",
      .view = "Geselecteerde grootboekrubriek raadplegen",
      .select = "Kies de geselecteerde rubriek",
      .print = "Grootboek rubrieken afdrukken of exporteren (F5)",
  };
  b.print_key = rt::ui::plain(rt::ui::KeyCode::F5);
  b.right = 3;
  b.form = UpdateRubriek;
  b.print_options = PresetRubriek;
  return b;
}

// Reads the request once, while the declaration is built, and keeps the outcome in a local for the
// later handler. A request set after this call no longer affects whether the button is hidden.
rt::ui::FormDecl rubriek_form() {
  // The links window is no part of a heading that is only shown.
  const bool view = GLOBALREQUEST == static_cast<std::uint8_t>(rt::ui::Request::View);

  rt::ui::FormDecl f;
  f.procedure = "UpdateRubriek";
  f.access = Access::RUBRIEK;
  f.relate = Relate::RUBRIEK;
  f.captions = {"Grootboekrubriek raadplegen", "Nieuwe grootboekrubriek aanmaken", "Grootboekrubriek wijzigen"};
  // These entries write straight into RUB, which is why the button's action can read a number
  // there that has not been saved. The three cell entries take short texts of their own, separate
  // from the heading's number and name.
  f.tabs = {{"Algemeen",
             {
                 rt::ui::entry({.prompt = "Nummer:", .field = &RUB.NUMMER, .width = 4, .picture = "@n04b",
                                .tooltip = "Geef hier het unieke nummer van de rubriek op"}),
                 rt::ui::entry({.prompt = "Naam:", .field = &RUB.NAAM, .width = 30,
                                .tooltip = "Geef hier de naam van de rubriek op"}),
                 rt::ui::entry({.prompt = "Cel naam:", .field = &RUB.CELNAAM, .width = 4,
                                .tooltip = "Geef hier aan in welke cel de naam van de rubriek dient te worden geplaatst"}),
                 rt::ui::entry({.prompt = "Cel saldo:", .field = &RUB.CELSALDO, .width = 4,
                                .tooltip = "Geef hier aan in welke cel het saldo van de rubriek dient te worden geplaatst"}),
                 rt::ui::entry({.prompt = "Cel vorigboekjaar:", .field = &RUB.CELVORIGBOEKJAAR, .width = 4,
                                .tooltip = "Geef hier aan in welke cel het saldo van het vorige boekjaar dient te worden geplaatst"}),
             }}};
  // The control name "?Koppelingen" ties three things together: this button, the right that guards
  // it and the hiding in before_show. Renaming it means changing all of them.
  f.buttons = {{.name = "?Koppelingen",
                .text = "Koppelingen",
                .tooltip = "Toon de grootboekrekeningen van deze rubriek",
                .action =
                    [] {
                      // The number as typed, also of a heading not stored yet.
                      const std::int16_t heading = RUB.NUMMER.value();
                      // The number is copied first and captured by value, so the links window
                      // keeps the heading it was opened for even if RUB changes while it is open.
                      ovlogic::call_window([heading] { BrowseRubriekSchema(heading); }, rt::ui::Request::None);
                    }}};
  // 108 is the right of the annual accounts, which the links serve.
  f.rights = {{.kind = "", .control = "?Koppelingen", .right = 108}};
  // Runs before the window is shown, so a heading opened for viewing does not show the button even
  // to a user who has the right to it. `view` is captured by value because the local is gone by
  // then.
  f.before_show = [view](rt::ui::Window& w) {
    if (view) w.hide(w.id_of("?Koppelingen"));
  };
  // Builds the list only when it is asked for; a direct call here would make a list with each
  // form.
  f.list = [] { return rubriek_browse(); };
  return f;
}

}  // namespace ovcodes

// The declaration is made anew for each run, so nothing of an earlier window is carried over in
// it.
void BrowseRubriek() { ovlogic::run_list(ovcodes::rubriek_browse(), Ovcodes::settings()); }

// Builds the form at the moment it is run, which lets rubriek_form see the request of this very
// call.
void UpdateRubriek() { ovlogic::run_form(ovcodes::rubriek_form(), Ovcodes::settings()); }
