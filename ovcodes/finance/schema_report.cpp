/*
 * Declares the print options window and the report of the chart of accounts and passes them to the
 * shared runners. The window calls ReportSchema with the chosen output, and the declaration
 * carries one column set for paper and one for the spreadsheet. For each account the row callback
 * prepares the text of the kind, and the joined heading supplies its name, before the columns read
 * either.
 */
#include <memory>
#include <string>

#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovcodes/finance/schema.h"
#include "ovcodes/ovcodes.h"
#include "ovlogic/lookups.h"
#include "ovlogic/table_report.h"
#include "ovlogic/windows.h"
#include "runtime/core/decimal.h"
#include "runtime/core/picture.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/print_options.h"

namespace ovcodes {

rt::ui::PrintOptionsDecl schema_preset() {
  return rt::ui::PrintOptionsDecl{
      .procedure = "PresetSchema",
      .plural = "rekeningschema",
      .report = [](std::string_view output) { ReportSchema(output); },
      .resizable = true,
  };
}

ovlogic::TableReport schema_report() {
  // One text for the current row, written by on_row and read by both column sets. The shared
  // pointer keeps it alive in the declaration's callbacks after this function returns.
  auto kind = std::make_shared<std::string>();
  const auto kind_text = [kind] { return *kind; };
  // Account numbers in the sheet keep the administration's picture, leading zeros and all: the
  // whole picture, so that no digit is cut off a longer number.
  const std::string number_picture = Ovlogic::SETSCHEMANUMMERSTRING();
  // Removes the spaces a picture may pad with but keeps leading zeros, so "0999" stays "0999" in
  // the sheet. A text of nothing but spaces becomes empty, and a picture that does not parse gives
  // the bare digits.
  const auto number_text = [number_picture] {
    const auto picture = rt::Picture::parse(number_picture);
    const std::string shown = picture ? picture->format(rt::Decimal(SCH.NUMMER.value())) : std::to_string(SCH.NUMMER.value());
    const std::size_t start = shown.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : shown.substr(start);
  };

  ovlogic::TableReport r;
  r.procedure = "ReportSchema";
  r.access = Access::SCHEMA;
  r.relate = Relate::SCHEMA;
  r.plural = "rekeningschema";
  r.title = "Rekeningschema";
  r.order = &SCH.NummerKey;
  // Both column sets take the heading's name from RUB.NAAM, which holds the right heading only
  // through this join on the account's RUBRIEK.
  r.joins = {{.table = Access::RUBRIEK, .key = &RUB.NummerKey, .fields = {"RUBRIEK"}}};
  // Expired accounts are never printed nor exported.
  r.filter = [] { return SCH.VERVALLEN.value() == 0; };
  r.on_row = [kind] { *kind = account_kind_text(SCH.SOORT.str()); };
  r.columns = {
      {.title = "Nummer", .value = rt::ui::bind(SCH.NUMMER), .picture = number_picture, .width = 700},
      {.title = "Naam", .value = rt::ui::bind(SCH.NAAM), .width = 2200},
      {.title = "Soort", .value = rt::ui::bind(kind_text, nullptr), .width = 700},
      {.title = "Rubriek", .value = rt::ui::bind(RUB.NAAM), .width = 2000},
      {.title = "Omzetbelasting", .value = rt::ui::bind(SCH.OB), .width = 1180},  // its bold title in full
      {.title = "Verdicht", .width = 700, .ticked = [] { return SCH.VERDICHTEN.value() != 0; }},
  };
  // The sheet gives the heading's number as well as its name, where the printed report has the
  // name alone.
  r.sheet = {
      {.title = "Rekening", .width = 9, .format = "@", .value = number_text, .cell_format = "A"},
      {.title = "Naam", .width = 30, .value = [] { return SCH.NAAM.str(); }},
      {.title = "Soort", .width = 9, .value = kind_text},
      {.title = "OB", .width = 3, .format = "@", .value = [] { return SCH.OB.str(); }},
      {.title = "Rubriek", .width = 8, .value = [] { return std::to_string(SCH.RUBRIEK.value()); }},
      {.title = "Omschrijving", .width = 30, .value = [] { return RUB.NAAM.str(); }},
  };
  return r;
}

}  // namespace ovcodes

void PresetSchema() { ovlogic::run_print_options(ovcodes::schema_preset(), Ovcodes::settings()); }

// Builds a new declaration for each run, so no text of the kind is left over from an earlier
// report.
void ReportSchema(std::string_view output) {
  ovlogic::run_report(ovcodes::schema_report(), output, Ovcodes::settings());
}
