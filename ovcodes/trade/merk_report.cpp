/*
 * Declares the print options window and the report of the brands, in number order, and runs them
 * through ovlogic. PresetMerk offers the window, whose callback passes the output choice to
 * ReportMerk. Both column sets read the brand from the shared MRK buffer.
 */
#include <string>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovcodes/ovcodes.h"
#include "ovcodes/trade/merk.h"
#include "ovlogic/table_report.h"
#include "ovlogic/windows.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/print_options.h"

namespace ovcodes {

using rt::ui::Align;

rt::ui::PrintOptionsDecl merk_preset() {
  return rt::ui::PrintOptionsDecl{
      .procedure = "PresetMerk",
      .plural = "merken",
      .keep_position = true,
      .report = [](std::string_view output) { ReportMerk(output); },
  };
}

ovlogic::TableReport merk_report() {
  ovlogic::TableReport r;
  r.procedure = "ReportMerk";
  r.access = Access::MERK;
  r.relate = Relate::MERK;
  r.plural = "merken";
  r.title = "Merken";
  r.order = &MRK.NummerKey;
  r.columns = {
      {.title = "Nummer", .value = rt::ui::bind(MRK.NUMMER), .picture = "@n4b", .width = 800, .align = Align::Right},
      {.title = "Naam", .value = rt::ui::bind(MRK.NAAM), .width = 4000},
  };
  // The number is turned into plain digits here, so the picture of the printed column has no
  // effect on the spreadsheet: brand 12 becomes "12".
  r.sheet = {
      {.title = "Nr.", .width = 6, .value = [] { return std::to_string(MRK.NUMMER.value()); }},
      {.title = "Naam", .width = 30, .value = [] { return MRK.NAAM.str(); }},
  };
  return r;
}

}  // namespace ovcodes

void PresetMerk() { ovlogic::run_print_options(ovcodes::merk_preset(), Ovcodes::settings()); }

void ReportMerk(std::string_view output) {
  ovlogic::run_report(ovcodes::merk_report(), output, Ovcodes::settings());
}
