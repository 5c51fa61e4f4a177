/*
 * Declares the report of the journals and the options window that starts it. For a journal that is
 * not expired, on_row works out the kind's text and the formatted account in a shared Row; the
 * print and sheet columns then read that Row together with the DGB and SCH buffers. The columns
 * therefore rely on on_row having run for the current record.
 */
#include <memory>
#include <string>

#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovcodes/finance/dagboek.h"
#include "ovcodes/ovcodes.h"
#include "ovlogic/lookups.h"
#include "ovlogic/table_report.h"
#include "ovlogic/windows.h"
#include "runtime/core/decimal.h"
#include "runtime/core/picture.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/print_options.h"
#include "runtime/ui/spec.h"

namespace ovcodes {

rt::ui::PrintOptionsDecl dagboek_preset() {
  return rt::ui::PrintOptionsDecl{
      .procedure = "PresetDagboek",
      .plural = "dagboeken",
      .keep_position = true,
      .report = [](std::string_view output) { ReportDagboek(output); },
      .options = {rt::ui::prompt("U kunt de dagboeken afdrukken of exporteren"),
                  rt::ui::prompt("naar Microsoft Excel.")},
  };
}

ovlogic::TableReport dagboek_report() {
  // The row's derived locals: the kind's text, and the contra account in the ledger's picture.
  struct Row {
    // Empty for a letter that dagboek_kind_text does not know.
    std::string kind;
    std::string account;
  };
  // Shared ownership keeps the Row alive after this function returns: on_row writes it and the
  // column lambdas read the same object.
  auto row = std::make_shared<Row>();
  const auto picture = std::make_shared<rt::Picture>(*rt::Picture::parse(Ovlogic::SETSCHEMANUMMERSTRING()));
  const auto kind = [row] { return row->kind; };
  const auto account = [row] { return row->account; };
  // Printed, the account's name follows its number.
  const auto account_and_name = [row] {
    const std::string name = SCH.NAAM.str();
    // Either half may be missing: "1000" and "Kas" are joined with two spaces between them, while
    // a lone number or name stands without the spaces.
    if (row->account.empty()) return name;
    return name.empty() ? row->account : row->account + "  " + name;
  };

  ovlogic::TableReport r;
  r.procedure = "ReportDagboek";
  r.access = Access::DAGBOEK;
  r.relate = Relate::DAGBOEK;
  r.plural = "dagboeken";
  r.title = "Dagboeken";
  r.order = &DGB.NummerKey;
  r.joins = {{.table = Access::SCHEMA, .key = &SCH.NummerKey, .fields = {"REKENING"}}};
  r.filter = [] { return DGB.VERVALLEN.value() == 0; };
  r.on_row = [row, picture] {
    row->kind = dagboek_kind_text(DGB.SOORT.str());
    const std::string shown = picture->format(rt::Decimal(DGB.REKENING.value()));
    // A picture may show zero as spaces only; that becomes an empty string here, so the test for
    // emptiness in account_and_name works and the sheet cell stays blank.
    row->account = shown.find_first_not_of(' ') == std::string::npos ? std::string() : shown;
  };
  r.columns = {
      {.title = "Nr.", .value = rt::ui::bind(DGB.NUMMER), .picture = "@n2", .width = 400, .align = rt::ui::Align::Right},
      {.title = "Naam", .value = rt::ui::bind(DGB.NAAM), .width = 2100},
      {.title = "Soort", .value = rt::ui::bind(kind, nullptr), .width = 1100},
      {.title = "T-rekening", .value = rt::ui::bind(account_and_name, nullptr), .width = 2300},
      {.title = "IBAN", .value = rt::ui::bind(DGB.IBAN), .width = 1900},
  };
  // Here the number and the name get a cell each, so the account is used without its name.
  r.sheet = {
      {.title = "Dagboek", .width = 8, .value = [] { return std::to_string(DGB.NUMMER.value()); }},
      {.title = "Naam", .width = 28, .value = [] { return DGB.NAAM.str(); }},
      {.title = "Soort", .width = 14, .value = kind},
      {.title = "T-rekening", .width = 10, .value = account},
      {.title = "Naam", .width = 28, .value = [] { return SCH.NAAM.str(); }},
      {.title = "IBAN", .width = 28, .value = [] { return DGB.IBAN.str(); }},
  };
  return r;
}

}  // namespace ovcodes

void PresetDagboek() { ovlogic::run_print_options(ovcodes::dagboek_preset(), Ovcodes::settings()); }

void ReportDagboek(std::string_view output) {
  ovlogic::run_report(ovcodes::dagboek_report(), output, Ovcodes::settings());
}
