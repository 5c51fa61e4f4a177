/*
 * Declares the report of the VAT codes and the options window that starts it. The report goes
 * through the BTW records in code order with the ledger account joined through REKENING, and its
 * value functions read the BTW and SCH buffers of the current row. It carries two column sets, one
 * for print and one for the spreadsheet.
 */
#include <memory>
#include <string>

#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovcodes/finance/btw.h"
#include "ovcodes/ovcodes.h"
#include "ovlogic/lookups.h"
#include "ovlogic/table_report.h"
#include "ovlogic/windows.h"
#include "runtime/core/decimal.h"
#include "runtime/core/picture.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/print_options.h"

namespace ovcodes {

rt::ui::PrintOptionsDecl btw_preset() {
  return rt::ui::PrintOptionsDecl{
      .procedure = "PresetBtw",
      .plural = "BTW-codes",
      .report = [](std::string_view output) { ReportBtw(output); },
      .resizable = true,
  };
}

ovlogic::TableReport btw_report() {
  // Parsed once and shared: the lambda that holds it is copied into the declaration and outlives
  // this function.
  const auto picture = std::make_shared<rt::Picture>(*rt::Picture::parse(Ovlogic::SETSCHEMANUMMERSTRING()));
  const auto kind = [] { return std::string(BTW.SOORT.str() == "V" ? "Verkoop" : "Inkoop"); };
  // Printed, the VAT account's name follows its number; a code without one shows nothing.
  const auto account_and_name = [picture] {
    // Zero means no account, so it is tested before formatting. Otherwise the number in its
    // picture comes first, then two spaces and the name; an account without a name prints its
    // number alone.
    if (BTW.REKENING.value() == 0) return std::string();
    const std::string number = picture->format(rt::Decimal(BTW.REKENING.value()));
    const std::string name = SCH.NAAM.str();
    return name.empty() ? number : number + "  " + name;
  };
  // Guards both account columns of the sheet, so a code without an account leaves them empty
  // instead of showing 0.
  const auto with_account = [](std::string value) { return BTW.REKENING.value() != 0 ? value : std::string(); };

  ovlogic::TableReport r;
  r.procedure = "ReportBtw";
  r.access = Access::BTWCODE;
  r.relate = Relate::BTWCODE;
  r.plural = "BTW-codes";
  r.title = "BTW-codes";
  r.order = &BTW.CodeKey;
  r.joins = {{.table = Access::SCHEMA, .key = &SCH.NummerKey, .fields = {"REKENING"}}};
  r.columns = {
      {.title = "Code", .value = rt::ui::bind(BTW.CODE), .picture = "@n2", .width = 500, .align = rt::ui::Align::Right},
      {.title = "Omschrijving", .value = rt::ui::bind(BTW.OMSCHRIJVING), .width = 2400},
      {.title = "Percentage", .value = rt::ui::bind(BTW.PERCENTAGE), .picture = "@n6`2~%~", .width = 1000,
       .align = rt::ui::Align::Right},
      {.title = "Soort", .value = rt::ui::bind(kind, nullptr), .width = 800},
      {.title = "BTW-rekening", .value = rt::ui::bind(account_and_name, nullptr), .width = 2800},
  };
  // Sheet values are built without the print pictures, and the account number and its name have a
  // cell each.
  r.sheet = {
      {.title = "Code", .width = 6, .value = [] { return std::to_string(BTW.CODE.value()); }},
      {.title = "Omschrijving", .width = 30, .value = [] { return BTW.OMSCHRIJVING.str(); }},
      {.title = "Percentage", .width = 11, .value = [] { return BTW.PERCENTAGE.value().to_string(); }},
      {.title = "Soort", .width = 8, .value = kind},
      {.title = "BTW-rek.", .width = 9,
       .value = [with_account] { return with_account(std::to_string(BTW.REKENING.value())); }},
      {.title = "Naam", .width = 30, .value = [with_account] { return with_account(SCH.NAAM.str()); }},
  };
  return r;
}

}  // namespace ovcodes

void PresetBtw() { ovlogic::run_print_options(ovcodes::btw_preset(), Ovcodes::settings()); }

void ReportBtw(std::string_view output) { ovlogic::run_report(ovcodes::btw_report(), output, Ovcodes::settings()); }
