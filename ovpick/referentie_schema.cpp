/*
 * Declares the lookup list and the edit form of the reference chart, and runs each through the
 * shared list and form runners. The two point at each other: the list names the form's procedure
 * for its edits, and the form can build the list again. What the import and export buttons run
 * comes in as a pair of functions, so the list needs to know nothing about files.
 */
#include "ovpick/referentie_schema.h"

#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovlogic/windows.h"
#include "ovpick/ovpick.h"
#include "ovpick/referentie_schema_uitwisseling.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/kit/list.h"

namespace ovpick {

namespace {

using rt::ui::Align;
using rt::ui::ButtonRight;
using rt::ui::ListButton;
using Kind = rt::ui::FormField::Kind;

// The right to maintain the reference chart; without it the lookup only selects, imports and
// exports.
constexpr std::int16_t maintain_right = 2;

}  // namespace

// The text argument is not used. A call without arguments lands here, because only this overload
// has a default, and goes on to the other one with the real import and export procedures.
rt::ui::ListDecl referentie_schema_select(std::string_view) {
  return referentie_schema_select(
      ReferentieSchemaExchange{.import_file = ImportReferentieGrootboekschema, .export_file = ExportReferentieGrootboekschema});
}

// Takes only the two function pointers out of `exchange`, so the struct may be a temporary, as it
// is in the overload above.
rt::ui::ListDecl referentie_schema_select(const ReferentieSchemaExchange& exchange) {
  rt::ui::ListDecl b;
  b.procedure = "SelectReferentieGrootboekschema";
  b.access = Access::REFERENTIEGROOTBOEKSCHEMA;
  b.relate = Relate::REFERENTIEGROOTBOEKSCHEMA;
  // The window is a lookup whatever it was opened for.
  b.caption = "Selecteer een code uit het Referentie Grootboekschema";
  b.select_caption = b.caption;
  b.icon = "Icons\\magnifier.ico";
  // The code column is not marked sortable: the list's one order, set below, already runs by code.
  // The description shows at most 60 characters here while the form takes 255, so a long one is
  // cut in the list only.
  b.columns = {
      {.header = "Code", .field = &RGS.CODE, .width = 60},
      {.header = "Nummer", .field = &RGS.NUMMER, .width = 48},
      {.header = "Omschrijving", .field = &RGS.OMSCHRIJVING, .width = 240, .picture = "@s60", .sortable = true},
      {.header = "DC", .field = &RGS.DC, .width = 18, .align = Align::Center, .header_align = Align::Center,
       .sortable = true},
      {.header = "Niv.", .field = &RGS.NIVEAU, .width = 18, .picture = "@n1", .align = Align::Center,
       .header_align = Align::Center, .sortable = true},
      {.header = "Omslagcode", .field = &RGS.OMSLAGCODE, .width = 60, .sortable = true},
  };
  b.orders = {{"Algemeen", &RGS.CodeKey}};
  b.tips = {
      .insert = "Een nieuw item toevoegen",
      .change = "Wijzig het geselecteerde item",
      .remove = "Verwijder het geselecteerde item",
      .select = "Kies het geselecteerde item",
  };
  b.print = false;
  // This is the form's public procedure, not its declaration, so an edit from the list takes the
  // same path as a direct call, settings included.
  b.form = UpdateReferentieGrootboekschema;
  b.select_changes = true;
  b.view_button = false;
  // One right governs all three buttons, so a user has the upkeep of the chart as a whole or not
  // at all.
  b.button_rights = {{ListButton::Insert, maintain_right, true},
                     {ListButton::Change, maintain_right, true},
                     {ListButton::Delete, maintain_right, true}};
  // Importing replaces the whole chart: offered at once only while there is none, else after
  // Ctrl+I. Exporting is there after Ctrl+E, and with rows to write.
  b.actions = {
      {.name = "?Importeren", .text = "Importeren", .icon = "Icons\\inbox_download.ico", .action = exchange.import_file,
       .only_on_empty_table = true, .enable_key = rt::ui::ctrl(rt::ui::letter('i'))},
      {.name = "?Exporteren", .text = "Exporteren", .icon = "Icons\\inbox_upload.ico", .action = exchange.export_file,
       .hidden = true, .needs_rows = true, .show_key = rt::ui::ctrl(rt::ui::letter('e')), .menu_text = "Exporteren"},
  };
  return b;
}

rt::ui::FormDecl referentie_schema_form() {
  rt::ui::FormDecl f;
  f.procedure = "UpdateReferentieGrootboekschema";
  f.access = Access::REFERENTIEGROOTBOEKSCHEMA;
  f.relate = Relate::REFERENTIEGROOTBOEKSCHEMA;
  // In the order view, insert, change; there is no caption for delete.
  f.captions = {"Code raadplegen", "Een nieuwe code aanmaken", "Code wijzigen"};
  // The D/C choices come in pairs, the text shown and, after the #, the value stored: choosing
  // "Credit" puts C in RGS.DC. The level's picture leaves room for one digit, as in the list.
  // Omschrijving already uses O as its access letter, so Omslagcode marks its m.
  f.tabs = {{"Algemeen",
             {
                 rt::ui::entry({.prompt = "&Code:", .field = &RGS.CODE, .width = 13, .picture = "@s13",
                                .tooltip = "Unieke code RGS"}),
                 rt::ui::entry({.prompt = "&Nummer:", .field = &RGS.NUMMER, .width = 10, .picture = "@s10",
                                .tooltip = "Uniek nummer RGS"}),
                 rt::ui::entry({.prompt = "&Omschrijving:", .field = &RGS.OMSCHRIJVING, .width = 60,
                                .picture = "@s255", .tooltip = "Omschrijven van de grootboekrekening"}),
                 {.kind = Kind::DropList, .prompt = "&D/C:", .field = &RGS.DC, .choices = "Debet|#D|Credit|#C",
                  .tooltip = "Kies debet of credit", .history = true, .read_only_in_view = true},
                 rt::ui::entry({.prompt = "&Niveau:", .field = &RGS.NIVEAU, .width = 2, .picture = "@n1",
                                .tooltip = "Niveau grootboekrekening"}),
                 rt::ui::entry({.prompt = "O&mslagcode:", .field = &RGS.OMSLAGCODE, .width = 13, .picture = "@s13",
                                .tooltip = "Grootboekcode indien saldo D/C omgekeerd is"}),
             }}};
  // The code is what the list shows and sorts by: never stored blank.
  f.list = [] { return referentie_schema_select(); };
  return f;
}

}  // namespace ovpick

// The declaration is made anew for each call, on the caller's thread, since it refers to that
// thread's buffer and managers.
void SelectReferentieGrootboekschema() {
  ovlogic::run_list(ovpick::referentie_schema_select(), Ovpick::settings());
}

void UpdateReferentieGrootboekschema() { ovlogic::run_form(ovpick::referentie_schema_form(), Ovpick::settings()); }
