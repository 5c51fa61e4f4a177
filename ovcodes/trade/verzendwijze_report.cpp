/*
 * Declares the print options and the report of the shipping methods and runs them. The options
 * window passes the chosen output to ReportVerzendwijze, which builds the report and hands both to
 * ovlogic. One declaration serves paper and spreadsheet, each with its own set of columns, and the
 * values are read from the shared table buffers.
 */
#include <string>

#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/ovcodes.h"
#include "ovcodes/trade/verzendwijze.h"
#include "ovlogic/table_report.h"
#include "ovlogic/windows.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/print_options.h"

namespace ovcodes {

using rt::ui::Align;

rt::ui::PrintOptionsDecl verzendwijze_preset() {
  return rt::ui::PrintOptionsDecl{
      .procedure = "PresetVerzendwijze",
      .plural = "verzendwijze",
      .keep_position = true,
      .report = [](std::string_view output) { ReportVerzendwijze(output); },
  };
}

ovlogic::TableReport verzendwijze_report() {
  ovlogic::TableReport r;
  r.procedure = "ReportVerzendwijze";
  r.access = Access::VERZENDWIJZE;
  r.relate = Relate::VERZENDWIJZE;
  r.plural = "verzendwijzen";
  r.title = "Verzendwijzen";
  r.order = &VZW.NummerKey;
  // For each method the VAT code and the account are looked up by the number in its own BTWCODE
  // and REKENING. The sheet's last two columns read the BTW and SCH buffers and depend on these
  // joins.
  r.joins = {{.table = Access::BTWCODE, .key = &BTW.CodeKey, .fields = {"BTWCODE"}},
             {.table = Access::SCHEMA, .key = &SCH.NummerKey, .fields = {"REKENING"}}};
  // The printed columns are bound to the VZW fields themselves, so they show whatever row the
  // buffer holds at that moment.
  r.columns = {
      {.title = "Code", .value = rt::ui::bind(VZW.NUMMER), .picture = "@n02", .width = 700, .align = Align::Right},
      {.title = "Omschrijving", .value = rt::ui::bind(VZW.OMSCHRIJVING), .width = 4000},
      {.title = "Verzendkosten", .value = rt::ui::bind(VZW.VERZENDKOSTEN), .picture = "@n9`2b", .width = 1400,
       .align = Align::Right},
      {.title = "Vervallen boven", .value = rt::ui::bind(VZW.VERZENDKOSTENVERVALLEN), .picture = "@n9`2b",
       .width = 1500, .align = Align::Right},
  };
  // The sheet has two columns more than the print, for the VAT code and the account, both by name
  // instead of number. Its values are functions, so they must be called while the row and its
  // joined rows are in the buffers.
  r.sheet = {
      {.title = "Code", .width = 5, .value = [] { return std::to_string(VZW.NUMMER.value()); }},
      {.title = "Omschrijving", .width = 30, .value = [] { return VZW.OMSCHRIJVING.str(); }},
      {.title = "Verzendkosten", .width = 14, .format = "#.##0,00",
       .value = [] { return VZW.VERZENDKOSTEN.value().to_string(); }, .cell_format = "D2b"},
      {.title = "Vervallen boven", .width = 15, .format = "#.##0,00",
       .value = [] { return VZW.VERZENDKOSTENVERVALLEN.value().to_string(); }, .cell_format = "D2b"},
      {.title = "BTW", .width = 30, .value = [] { return BTW.OMSCHRIJVING.str(); }},
      {.title = "Grootboekrekening", .width = 30, .value = [] { return SCH.NAAM.str(); }},
  };
  return r;
}

}  // namespace ovcodes

void PresetVerzendwijze() { ovlogic::run_print_options(ovcodes::verzendwijze_preset(), Ovcodes::settings()); }

// The output choice is passed on untouched; the declaration is the same for every choice.
void ReportVerzendwijze(std::string_view output) {
  ovlogic::run_report(ovcodes::verzendwijze_report(), output, Ovcodes::settings());
}
