/*
 * Declares the print options window and the report of the ledger headings and hands both to the
 * shared runners with the program's settings. The window's report callback leads back into
 * ReportRubriek with the chosen output, which builds the report declaration afresh and runs it.
 * The printed columns are bound to the RUB buffer and the sheet columns read it through callbacks,
 * so both show whichever heading the runner has in that buffer.
 */
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovcodes/finance/rubriek.h"
#include "ovcodes/ovcodes.h"
#include "ovlogic/table_report.h"
#include "ovlogic/windows.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/print_options.h"

namespace ovcodes {

rt::ui::PrintOptionsDecl rubriek_preset() {
  return rt::ui::PrintOptionsDecl{
      .procedure = "PresetRubriek",
      .plural = "grootboekrubrieken",
      .keep_position = true,
      .report = [](std::string_view output) { ReportRubriek(output); },
  };
}

ovlogic::TableReport rubriek_report() {
  ovlogic::TableReport r;
  r.procedure = "ReportRubriek";
  r.access = Access::RUBRIEK;
  r.relate = Relate::RUBRIEK;
  r.plural = "rubrieken";
  r.title = "Grootboekrubrieken";
  r.order = &RUB.NummerKey;
  r.columns = {
      {.title = "Nummer", .value = rt::ui::bind(RUB.NUMMER), .picture = "@n04", .width = 700},
      {.title = "Naam", .value = rt::ui::bind(RUB.NAAM), .width = 2400},
      {.title = "Cel (naam)", .value = rt::ui::bind(RUB.CELNAAM), .width = 1000},
      {.title = "Cel (saldo)", .value = rt::ui::bind(RUB.CELSALDO), .width = 1000},
      {.title = "Cel (saldo vorig boekjaar)", .value = rt::ui::bind(RUB.CELVORIGBOEKJAAR), .width = 2000},
  };
  // The sheet is a second column set beside the printed one. Its code is the plain number, so
  // heading 25 gives "25" here, whereas the printed column goes through its own picture.
  r.sheet = {
      {.title = "Code", .width = 6, .format = "@", .value = [] { return std::to_string(RUB.NUMMER.value()); }},
      {.title = "Naam", .width = 30, .value = [] { return RUB.NAAM.str(); }},
      {.title = "CEL naam", .width = 9, .format = "@", .value = [] { return RUB.CELNAAM.str(); }},
      {.title = "CEL saldo", .width = 9, .format = "@", .value = [] { return RUB.CELSALDO.str(); }},
      {.title = "CEL saldo vorig bj.", .width = 16, .format = "@", .value = [] { return RUB.CELVORIGBOEKJAAR.str(); }},
  };
  return r;
}

}  // namespace ovcodes

void PresetRubriek() { ovlogic::run_print_options(ovcodes::rubriek_preset(), Ovcodes::settings()); }

void ReportRubriek(std::string_view output) {
  ovlogic::run_report(ovcodes::rubriek_report(), output, Ovcodes::settings());
}
