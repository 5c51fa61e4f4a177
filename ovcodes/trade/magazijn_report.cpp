/*
 * Declares the print options window and the report of the warehouses and hands both to the ovlogic
 * runners. The window's report callback passes the output choice on to ReportMagazijn, which
 * builds a new declaration for each run. The printed columns and the spreadsheet columns are
 * declared apart, and the callbacks among them read the MAG record buffer at the moment they are
 * called.
 */
#include <memory>
#include <string>

#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovcodes/ovcodes.h"
#include "ovcodes/trade/magazijn.h"
#include "ovlogic/table_report.h"
#include "ovlogic/windows.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/print_options.h"

namespace ovcodes {

using rt::ui::Align;

rt::ui::PrintOptionsDecl magazijn_preset() {
  return rt::ui::PrintOptionsDecl{
      .procedure = "PresetMagazijn",
      .plural = "magazijnen",
      .keep_position = true,
      .report = [](std::string_view output) { ReportMagazijn(output); },
  };
}

ovlogic::TableReport magazijn_report() {
  ovlogic::TableReport r;
  r.procedure = "ReportMagazijn";
  r.access = Access::MAGAZIJN;
  r.relate = Relate::MAGAZIJN;
  r.plural = "magazijnen";
  r.title = "Magazijnen";
  r.order = &MAG.NummerKey;
  r.columns = {
      {.title = "Nummer", .value = rt::ui::bind(MAG.NUMMER), .picture = "@n02b", .width = 900, .align = Align::Right},
      {.title = "Naam", .value = rt::ui::bind(MAG.NAAM), .width = 3200},
      // The printed check box of the flag.
      {.title = "Regulier", .width = 900, .align = Align::Center, .ticked = [] { return MAG.REGULIER != 0; }},
  };
  // The flag is written as the word Ja or Nee here, where the printed report ticks a box. A column
  // added to one of the two lists does not appear in the other.
  r.sheet = {
      {.title = "Nummer", .width = 8, .value = [] { return std::to_string(MAG.NUMMER.value()); }},
      {.title = "Naam", .width = 30, .value = [] { return MAG.NAAM.str(); }},
      {.title = "Regulier", .width = 8, .value = [] { return std::string(MAG.REGULIER != 0 ? "Ja" : "Nee"); }},
  };
  return r;
}

}  // namespace ovcodes

void PresetMagazijn() { ovlogic::run_print_options(ovcodes::magazijn_preset(), Ovcodes::settings()); }

void ReportMagazijn(std::string_view output) {
  ovlogic::run_report(ovcodes::magazijn_report(), output, Ovcodes::settings());
}
