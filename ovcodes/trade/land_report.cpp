/*
 * Supplies the print options window of the countries and the report it starts. Printed columns and
 * sheet cells read the LND buffer row by row, except the EU text, which on_row works out first and
 * both outputs then share.
 */
#include <memory>
#include <string>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovcodes/ovcodes.h"
#include "ovcodes/trade/land.h"
#include "ovlogic/table_report.h"
#include "ovlogic/windows.h"
#include "runtime/core/decimal.h"
#include "runtime/core/picture.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/print_options.h"

namespace ovcodes {

using rt::ui::Align;

rt::ui::PrintOptionsDecl land_preset() {
  return rt::ui::PrintOptionsDecl{
      .procedure = "PresetLand",
      .plural = "landen",
      .keep_position = true,
      .report = [](std::string_view output) { ReportLand(output); },
  };
}

ovlogic::TableReport land_report() {
  // The row's derived local: "Ja" for a member of the EU.
  auto eu = std::make_shared<std::string>();
  // The text sits behind a shared pointer because on_row writes it and the cells read it after
  // this function has returned; each closure keeps it alive.
  const auto eu_text = [eu] { return *eu; };
  // CBS codes in three digits with leading zeros, nothing for 0.
  const auto cbs = [] {
    // Parsed once, at the first cell, and reused for later rows. The result is dereferenced
    // unchecked, so the literal must remain a valid picture.
    static const rt::Picture picture = *rt::Picture::parse("@n03b");
    const std::string shown = picture.format(rt::Decimal(LND.CBS.value()));
    // A zero comes out of the picture as spaces only, and is turned into an empty cell; 31 gives
    // "031".
    return shown.find_first_not_of(' ') == std::string::npos ? std::string() : shown;
  };

  ovlogic::TableReport r;
  r.procedure = "ReportLand";
  r.access = Access::LAND;
  r.relate = Relate::LAND;
  r.plural = "landen";
  r.title = "Landen";
  r.order = &LND.CodeKey;
  // Has to run before the cells of the row are read, or they would show the previous country's
  // answer.
  r.on_row = [eu] { *eu = LND.EU.value() != 0 ? "Ja" : "Nee"; };
  r.columns = {
      {.title = "Code", .value = rt::ui::bind(LND.CODE), .width = 800},
      {.title = "Naam", .value = rt::ui::bind(LND.NAAM), .width = 4000},
      {.title = "CBS-code", .value = rt::ui::bind(LND.CBS), .picture = "@n03b", .width = 1000, .align = Align::Right},
      {.title = "EU-lidstaat", .value = rt::ui::bind(eu_text, nullptr), .width = 1200},
  };
  r.sheet = {
      {.title = "Code", .width = 5, .format = "@", .value = [] { return LND.CODE.str(); }},
      {.title = "Naam", .width = 24, .value = [] { return LND.NAAM.str(); }},
      {.title = "EU-lidstaat", .width = 10, .value = eu_text},
      {.title = "CBS", .width = 4, .value = cbs},
  };
  return r;
}

}  // namespace ovcodes

void PresetLand() { ovlogic::run_print_options(ovcodes::land_preset(), Ovcodes::settings()); }

void ReportLand(std::string_view output) {
  ovlogic::run_report(ovcodes::land_report(), output, Ovcodes::settings());
}
