/*
 * Describes the list, form, print options and report of the cost centres as data, and runs each
 * through the matching ovlogic function with the settings of Ovcodes. The declarations point at
 * fields of the shared KST buffer, so what is shown, edited or printed is the record held there at
 * that moment. They lead to one another: the list names the form and the print options, the print
 * options start the report, and the form can supply the list again.
 */
#include "ovcodes/finance/kostenplaats.h"

#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovcodes/ovcodes.h"
#include "ovlogic/table_report.h"
#include "ovlogic/windows.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/kit/list.h"
#include "runtime/ui/kit/print_options.h"

namespace ovcodes {

using rt::ui::Align;
using Kind = rt::ui::FormField::Kind;

// The argument has no name because it is not used: the list is the same whatever is passed.
rt::ui::ListDecl kostenplaats_browse(std::string_view) {
  rt::ui::ListDecl b;
  b.procedure = "BrowseKostenplaats";
  b.access = Access::KOSTENPLAATS;
  b.relate = Relate::KOSTENPLAATS;
  b.caption = "Kostenplaatsen";
  b.select_caption = "Selecteer een kostenplaats";
  b.columns = {
      {.header = "Nr.", .field = &KST.NUMMER, .width = 40, .picture = "@n04", .align = Align::Center,
       .header_align = Align::Center},
      {.header = "Naam", .field = &KST.NAAM, .width = 80, .picture = "@s30"},
  };
  b.orders = {{"Algemeen", &KST.NummerKey}};
  b.tips = {
      .insert = "Nieuwe kostenplaats aanmaken",
      .change = "Geselecteerde kostenplaats wijzigen",
      .remove = "Geselecteerde kostenplaats verwijderen",
      .view = "Geselecteerde kostenplaats raadplegen",
      .select = "Kies de geselecteerde kostenplaats",
      .print = "Kostenplaatsen afdrukken of exporteren (F5)",
  };
  b.print_key = rt::ui::plain(rt::ui::KeyCode::F5);
  b.right = 5;
  // The list is told which field marks a cost centre as expired and gets a text for showing those.
  // The report has no such choice and leaves them out.
  b.expired = &KST.VERVALLEN;
  b.expired_text = "Toon vervallen kostenplaatsen";
  b.expired_in_first_column = true;
  b.keep_placement = false;
  // Form and print options are given as the global functions, not as declarations, so each is
  // built only when it is opened.
  b.form = UpdateKostenplaats;
  b.print_options = PresetKostenplaats;
  return b;
}

// The three captions stand in the order view, insert, change. Fields are edited through the
// addresses in KST, so the form needs the record in that buffer.
rt::ui::FormDecl kostenplaats_form() {
  rt::ui::FormDecl f;
  f.procedure = "UpdateKostenplaats";
  f.access = Access::KOSTENPLAATS;
  f.relate = Relate::KOSTENPLAATS;
  f.captions = {"Kostenplaats raadplegen", "Nieuwe kostenplaats aanmaken", "Kostenplaats wijzigen"};
  f.tabs = {{"Algemeen",
             {
                 rt::ui::entry({.prompt = "N&ummer:", .field = &KST.NUMMER, .width = 4, .picture = "@n04b",
                                .tooltip = "Geef hier het unieke nummer van de kostenplaats op"}),
                 rt::ui::entry({.prompt = "&Naam:", .field = &KST.NAAM, .width = 30,
                                .tooltip = "Geef hier de naam van de kostenplaats op"}),
                 rt::ui::check({.prompt = "Kostenplaats is &vervallen", .field = &KST.VERVALLEN}),
             }}};
  // The form opens on the name: the number is given on insert.
  f.before_show = [](rt::ui::Window& w) { w.select(w.id_of("?KST:NAAM")); };
  // Wrapped in a function so that the list is built when asked for and not together with the form.
  f.list = [] { return kostenplaats_browse(); };
  return f;
}

// Passes the chosen output on unchanged; what it means is settled when ReportKostenplaats runs the
// report.
rt::ui::PrintOptionsDecl kostenplaats_preset() {
  return rt::ui::PrintOptionsDecl{
      .procedure = "PresetKostenplaats",
      .plural = "kostenplaatsen",
      .report = [](std::string_view output) { ReportKostenplaats(output); },
  };
}

// Declares the same two fields twice: `columns` with pictures and widths for the printed page,
// `sheet` with functions that deliver text for the spreadsheet.
ovlogic::TableReport kostenplaats_report() {
  ovlogic::TableReport r;
  r.procedure = "ReportKostenplaats";
  r.access = Access::KOSTENPLAATS;
  r.relate = Relate::KOSTENPLAATS;
  r.plural = "kostenplaatsen";
  r.title = "Kostenplaatsen";
  r.order = &KST.NummerKey;
  // Looks at the record in KST when it is called, so it has to run after a record is read; a cost
  // centre marked as expired is left out.
  r.filter = [] { return KST.VERVALLEN.value() == 0; };
  r.columns = {
      {.title = "Nummer", .value = rt::ui::bind(KST.NUMMER), .picture = "@n04", .width = 900},
      {.title = "Naam", .value = rt::ui::bind(KST.NAAM), .width = 3000},
  };
  // The number goes out as plain digits: cost centre 7 appears as 0007 on paper through its
  // picture, but as 7 in the sheet.
  r.sheet = {
      {.title = "Nr.", .width = 6, .value = [] { return std::to_string(KST.NUMMER.value()); }},
      {.title = "Naam", .width = 30, .value = [] { return KST.NAAM.str(); }},
  };
  return r;
}

}  // namespace ovcodes

void BrowseKostenplaats() { ovlogic::run_list(ovcodes::kostenplaats_browse(), Ovcodes::settings()); }

void UpdateKostenplaats() { ovlogic::run_form(ovcodes::kostenplaats_form(), Ovcodes::settings()); }

void PresetKostenplaats() { ovlogic::run_print_options(ovcodes::kostenplaats_preset(), Ovcodes::settings()); }

void ReportKostenplaats(std::string_view output) {
  ovlogic::run_report(ovcodes::kostenplaats_report(), output, Ovcodes::settings());
}
