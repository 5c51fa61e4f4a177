/*
 * Declares the print options window and the report of the currency table and hands both to the
 * ovlogic runners. The window's report callback leads to ReportValuta, which builds the report
 * declaration anew on each call. The output code it receives travels on to run_report unchanged.
 */
#include <string>

#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/finance/valuta.h"
#include "ovcodes/ovcodes.h"
#include "ovlogic/table_report.h"
#include "ovlogic/windows.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/print_options.h"

namespace ovcodes {

using rt::ui::Align;

rt::ui::PrintOptionsDecl valuta_preset() {
  return rt::ui::PrintOptionsDecl{
      .procedure = "PresetValuta",
      .plural = "valutasoorten",
      .keep_position = true,
      .report = [](std::string_view output) { ReportValuta(output); },
  };
}

ovlogic::TableReport valuta_report() {
  ovlogic::TableReport r;
  r.procedure = "ReportValuta";
  r.access = Access::VALUTA;
  r.relate = Relate::VALUTA;
  r.plural = "valutasoorten";
  r.title = "Valutasoorten";
  r.order = &VAL.CodeKey;
  // These columns serve the printed page; the rate is shown through a picture and aligned right.
  r.columns = {
      {.title = "Code", .value = rt::ui::bind(VAL.CODE), .width = 700},
      {.title = "Naam", .value = rt::ui::bind(VAL.NAAM), .width = 3200},
      {.title = "Munt", .value = rt::ui::bind(VAL.MUNT), .width = 700},
      {.title = "Koers", .value = rt::ui::bind(VAL.KOERS), .picture = "@n10`6", .width = 1300, .align = Align::Right},
  };
  // The spreadsheet has its own column list, so a column added above does not appear here by
  // itself. The lambdas read the VAL buffer when they are called, not when the declaration is
  // built.
  r.sheet = {
      {.title = "Code", .width = 6, .format = "@", .value = [] { return VAL.CODE.str(); }},
      {.title = "Naam", .width = 30, .value = [] { return VAL.NAAM.str(); }},
      {.title = "Munt", .width = 6, .value = [] { return VAL.MUNT.str(); }},
      {.title = "Koers", .width = 8, .format = "#.##0,000000",
       .value = [] { return VAL.KOERS.value().to_string(); }, .cell_format = "D6b"},
  };
  return r;
}

}  // namespace ovcodes

void PresetValuta() { ovlogic::run_print_options(ovcodes::valuta_preset(), Ovcodes::settings()); }

void ReportValuta(std::string_view output) {
  ovlogic::run_report(ovcodes::valuta_report(), output, Ovcodes::settings());
}
