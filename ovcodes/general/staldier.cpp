/*
 * Declares the windows and the report of the animal kinds and hands them to the ovlogic runners.
 * The functions in ovcodes just fill in structs; the four procedures at the end run those structs
 * with the library's settings. The list names UpdateStaldier as its form and PresetStaldier as its
 * print window, which in turn calls ReportStaldier, and the form points back to the list. They
 * meet in the STL buffer: columns, entry fields and report values are bound to its fields, so they
 * show the row it holds at that moment.
 */
#include "ovcodes/general/staldier.h"

#include <memory>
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

namespace ovcodes {

using rt::ui::Align;
using Kind = rt::ui::FormField::Kind;

// The short kind text is not a field of the table: on_row derives it from the row in STL and the
// third column reads it back. Both closures own the string through a shared_ptr, because the
// declaration outlives this call and a reference to a local would dangle.
rt::ui::ListDecl staldier_browse(std::string_view) {
  // The row's short kind text.
  auto soort = std::make_shared<std::string>();
  rt::ui::ListDecl b;
  b.procedure = "BrowseStaldier";
  b.access = Access::STALDIER;
  b.relate = Relate::STALDIER;
  b.caption = "Diersoorten";
  b.select_caption = "Selecteer een diersoort";
  b.columns = {
      {.header = "Code", .field = &STL.CODE, .width = 30, .picture = "@n2b", .align = Align::Right,
       .header_align = Align::Center},
      {.header = "Soort", .field = &STL.SOORT, .width = 140, .sortable = true},
      {.header = "Soort", .value = rt::ui::bind([soort] { return *soort; }, nullptr), .width = 20},
  };
  // No sort order: the rows come as the table holds them until a header is clicked.
  b.tips = {
      .insert = "Een nieuw diersoort aanmaken",
      .change = "Geselecteerd diersoort wijzigen",
      .remove = "Geselecteerd diersoort verwijderen",
      .view = "Geselecteerd diersoort raadplegen",
      .select = "Kies het geselecteerde diersoort",
      .print = "Afdrukken of exporteren (F5)",
  };
  b.print_key = rt::ui::plain(rt::ui::KeyCode::F5);
  b.right = 43;
  b.form = UpdateStaldier;
  b.print_options = PresetStaldier;
  b.reread_after_print = true;
  // A GRAAS of 0 reads "Stal" and any other value "Graas", so the 1 that the form stores for a
  // grazing animal shows as "Graas".
  b.on_row = [soort] { *soort = STL.GRAAS.value() == 0 ? "Stal" : "Graas"; };
  return b;
}

rt::ui::FormDecl staldier_form() {
  rt::ui::FormDecl f;
  f.procedure = "UpdateStaldier";
  f.access = Access::STALDIER;
  f.relate = Relate::STALDIER;
  f.captions = {"Diersoort raadplegen", "Een nieuw diersoort aanmaken", "Diersoort wijzigen"};
  // The radio choices pair a label with the value stored in GRAAS: "Staldier" is 0, "Graasdier" is
  // 1. The list's on_row tests for that 0, so the two must change together.
  f.tabs = {{"Algemeen",
             {
                 rt::ui::entry({.prompt = "&Code:", .field = &STL.CODE, .width = 2, .picture = "@n2b",
                                .tooltip = "Geef hier de unieke diercode op"}),
                 rt::ui::entry({.prompt = "&Soort:", .field = &STL.SOORT, .width = 30,
                                .tooltip = "Geef hier de diersoort op"}),
                 {.kind = Kind::Radio, .field = &STL.GRAAS, .choices = "Staldier|#0|Graasdier|#1", .history = true},
             }}};
  // The list's declaration names this form and the form names the list; the closure puts off
  // building the list until it is asked for.
  f.list = [] { return staldier_browse(); };
  return f;
}

rt::ui::PrintOptionsDecl staldier_preset() {
  return rt::ui::PrintOptionsDecl{
      .procedure = "PresetStaldier",
      .plural = "diersoorten",
      .keep_position = true,
      .report = [](std::string_view output) { ReportStaldier(output); },
  };
}

ovlogic::TableReport staldier_report() {
  ovlogic::TableReport r;
  r.procedure = "ReportStaldier";
  r.access = Access::STALDIER;
  r.relate = Relate::STALDIER;
  r.plural = "diersoorten";
  r.title = "Diersoorten";
  r.name = "Staldiersoorten";
  r.order = &STL.CodeKey;
  r.columns = {
      {.title = "Code", .value = rt::ui::bind(STL.CODE), .picture = "@n2", .width = 800, .align = Align::Right},
      {.title = "Soort", .value = rt::ui::bind(STL.SOORT), .width = 3000},
  };
  // The spreadsheet has its own columns beside the printed ones, so a new field must be added to
  // both. The closures read STL when they run and need the row being written in the buffer. CODE
  // goes out as plain digits, without the picture of the printed column.
  r.sheet = {
      {.title = "Code", .width = 5, .value = [] { return std::to_string(STL.CODE.value()); }},
      {.title = "Soort", .width = 30, .value = [] { return STL.SOORT.str(); }},
  };
  return r;
}

}  // namespace ovcodes

void BrowseStaldier() { ovlogic::run_list(ovcodes::staldier_browse(), Ovcodes::settings()); }

void UpdateStaldier() { ovlogic::run_form(ovcodes::staldier_form(), Ovcodes::settings()); }

void PresetStaldier() { ovlogic::run_print_options(ovcodes::staldier_preset(), Ovcodes::settings()); }

void ReportStaldier(std::string_view output) {
  ovlogic::run_report(ovcodes::staldier_report(), output, Ovcodes::settings());
}
