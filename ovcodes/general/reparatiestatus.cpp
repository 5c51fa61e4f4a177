/*
 * Declares the list, form, print options window and report of the repair status table and runs
 * them through ovlogic. The list declaration points to the form and print options procedures, the
 * form can build the list in turn, and the print options window leads to the report. The global
 * procedures at the end build a fresh declaration on each call and pass it on with the Ovcodes
 * settings. All four work on the same RPS record and its managers.
 */
#include "ovcodes/general/reparatiestatus.h"

#include <string>

#include "ovbase/dictionary/agri_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovcodes/ovcodes.h"
#include "ovlogic/table_report.h"
#include "ovlogic/windows.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/kit/list.h"
#include "runtime/ui/kit/print_options.h"
#include "runtime/ui/window.h"

namespace ovcodes {

using rt::ui::Align;
using Kind = rt::ui::FormField::Kind;

// The argument is unnamed because the list does not depend on it; the callers here leave it out.
rt::ui::ListDecl reparatiestatus_browse(std::string_view) {
  rt::ui::ListDecl b;
  b.procedure = "BrowseReparatieStatus";
  b.access = Access::REPARATIESTATUS;
  b.relate = Relate::REPARATIESTATUS;
  b.caption = "Status reparatie opdrachten";
  b.select_caption = "Selecteer een status";
  // No sort order: the rows come as the file holds them until the code's header is clicked.
  b.columns = {
      {.header = "Code", .field = &RPS.NUMMER, .width = 28, .picture = "@n3b", .align = Align::Center,
       .header_align = Align::Center},
      {.header = "Omschrijving", .field = &RPS.OMSCHRIJVING, .width = 120, .picture = "@s30"},
  };
  b.tips = {
      .insert = "Een nieuwe status toevoegen",
      .change = "Geselecteerde status wijzigen",
      .remove = "Geselecteerde status verwijderen",
      .view = "Geselecteerde status raadplegen",
      .select = "",
      .print = "Afdrukken of exporteren (F5)",
  };
  // Goes with the print tip above, which mentions F5; change both together.
  b.print_key = rt::ui::plain(rt::ui::KeyCode::F5);
  b.right = 442;
  b.form = UpdateRepartieStatus;
  b.print_options = PresetReparatieStatus;
  b.reread_after_print = true;
  return b;
}

rt::ui::FormDecl reparatiestatus_form() {
  rt::ui::FormDecl f;
  f.procedure = "UpdateRepartieStatus";
  f.access = Access::REPARATIESTATUS;
  f.relate = Relate::REPARATIESTATUS;
  f.captions = {"Status raadplegen", "Een nieuwe status toevoegen", "Status wijzigen"};
  // One tab with the number before the description. The limits 0 and 255 bound the spin box and
  // are the full range of an unsigned byte.
  f.tabs = {{"Algemeen",
             {
                 // No range of its own: what the field holds.
                 rt::ui::spin({.prompt = "Nummer:", .field = &RPS.NUMMER, .picture = "@n3b",
                               .tooltip = "Elke status heeft een unieke code", .low = 0, .high = 255}),
                 rt::ui::entry({.prompt = "Omschrijving:", .field = &RPS.OMSCHRIJVING, .width = 30,
                                .tooltip = "Geef hier omschrijving van de status op"}),
             }}};
  // The number is primed; the description is what the user types first.
  f.before_show = [](rt::ui::Window& w) { w.select(w.id_of("?RPS:OMSCHRIJVING")); };
  // Builds the list declaration only when it is asked for. As the list in turn names the form's
  // procedure and not its declaration, the two can refer to each other without endless building.
  f.list = [] { return reparatiestatus_browse(); };
  f.keep_placement = false;  // it opens where it is declared, every time
  return f;
}

// Only describes the window; the chosen output code goes through the lambda to
// ReportReparatieStatus, which builds the report at that point.
rt::ui::PrintOptionsDecl reparatiestatus_preset() {
  return rt::ui::PrintOptionsDecl{
      .procedure = "PresetReparatieStatus",
      .plural = "reparatie status",
      .keep_position = true,
      .report = [](std::string_view output) { ReportReparatieStatus(output); },
  };
}

ovlogic::TableReport reparatiestatus_report() {
  ovlogic::TableReport r;
  r.procedure = "ReportReparatieStatus";
  r.access = Access::REPARATIESTATUS;
  r.relate = Relate::REPARATIESTATUS;
  r.plural = "status";
  r.title = "Reparatiestatus";
  // The report is ordered by number, whereas the list sets no order of its own.
  r.order = &RPS.NummerKey;
  // The number's picture is "@n3" here and "@n3b" in the list and form, so the page is formatted
  // separately from the windows.
  r.columns = {
      {.title = "Code", .value = rt::ui::bind(RPS.NUMMER), .picture = "@n3", .width = 800},
      {.title = "Omschrijving", .value = rt::ui::bind(RPS.OMSCHRIJVING), .picture = "@s30", .width = 4000},
  };
  // The spreadsheet takes its values from these lambdas, which read the RPS buffer when called.
  // The number is written as plain digits without a picture, so 0 comes out as "0" and 12 as "12".
  r.sheet = {
      {.title = "Code", .width = 5, .value = [] { return std::to_string(RPS.NUMMER.value()); }},
      {.title = "Omschrijving", .width = 30, .value = [] { return RPS.OMSCHRIJVING.str(); }},
  };
  return r;
}

}  // namespace ovcodes

void BrowseReparatieStatus() { ovlogic::run_list(ovcodes::reparatiestatus_browse(), Ovcodes::settings()); }

void UpdateRepartieStatus() { ovlogic::run_form(ovcodes::reparatiestatus_form(), Ovcodes::settings()); }

void PresetReparatieStatus() { ovlogic::run_print_options(ovcodes::reparatiestatus_preset(), Ovcodes::settings()); }

// Passes the output code on unchanged; the choice between spreadsheet and print is made in
// run_report.
void ReportReparatieStatus(std::string_view output) {
  ovlogic::run_report(ovcodes::reparatiestatus_report(), output, Ovcodes::settings());
}
