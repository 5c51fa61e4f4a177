/*
 * Declares the printed report, the spreadsheet and the print options window of the payment
 * conditions. The options window calls ReportBetalingsconditie with the chosen output, which hands
 * one declaration with both layouts to the shared report runner. Both layouts take their values
 * from the BTC buffer, so the record of a row must be in it when they are read.
 */
#include <string>

#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/ovcodes.h"
#include "ovcodes/trade/betalingsconditie.h"
#include "ovlogic/table_report.h"
#include "ovlogic/windows.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/print_options.h"

namespace ovcodes {

using rt::ui::Align;

namespace {

// A number for the sheet, nothing for 0.
std::string blank_zero(std::int64_t v) { return v == 0 ? std::string() : std::to_string(v); }

}  // namespace

rt::ui::PrintOptionsDecl betalingsconditie_preset() {
  return rt::ui::PrintOptionsDecl{
      .procedure = "PresetBetalingsconditie",
      .plural = "betalingscondities",
      .keep_position = true,
      .report = [](std::string_view output) { ReportBetalingsconditie(output); },
  };
}

ovlogic::TableReport betalingsconditie_report() {
  ovlogic::TableReport r;
  r.procedure = "ReportBetalingsconditie";
  r.access = Access::BETALINGSCONDITIE;
  r.relate = Relate::BETALINGSCONDITIE;
  r.plural = "betalingsconditie";
  r.title = "Betalingscondities";
  // The report follows the same key as the list on screen, so both show the conditions in the same
  // order.
  r.order = &BTC.CodeKey;
  r.columns = {
      {.title = "Code", .value = rt::ui::bind(BTC.CODE), .picture = "@n2", .width = 600, .align = Align::Right},
      {.title = "Omschrijving", .value = rt::ui::bind(BTC.OMSCHRIJVING), .picture = "@s40", .width = 3600},
      {.title = "Termijn", .value = rt::ui::bind(BTC.TERMIJN), .picture = "n9~ dagen~b", .width = 1100,
       .align = Align::Right},
      {.title = "Betalingskorting", .value = rt::ui::bind(BTC.KORTING), .picture = "n7`2~%~b", .width = 1400,
       .align = Align::Right},
      {.title = "Kortingstermijn", .value = rt::ui::bind(BTC.KORTINGTERMIJN), .picture = "n9~ dagen~b",
       .width = 1300, .align = Align::Right},
  };
  // The sheet has its own columns because it takes bare numbers: a term of 30 becomes "30",
  // without the word that the printed picture adds. A term or discount of 0 leaves the cell empty,
  // but the code is written whatever its value. These widths are on another scale than the printed
  // ones, 6 against 600 for the code.
  r.sheet = {
      {.title = "Code", .width = 6, .value = [] { return std::to_string(BTC.CODE.value()); }},
      {.title = "Omschrijving", .width = 30, .value = [] { return BTC.OMSCHRIJVING.str(); }},
      {.title = "Termijn in dagen", .width = 15, .value = [] { return blank_zero(BTC.TERMIJN.value()); }},
      // The percentage with its decimals, as stored.
      {.title = "Korting in %", .width = 11,
       .value = [] { return BTC.KORTING.value().is_zero() ? std::string() : BTC.KORTING.value().normalized().to_string(); }},
      {.title = "In dagen", .width = 8, .value = [] { return blank_zero(BTC.KORTINGTERMIJN.value()); }},
  };
  return r;
}

}  // namespace ovcodes

void PresetBetalingsconditie() {
  ovlogic::run_print_options(ovcodes::betalingsconditie_preset(), Ovcodes::settings());
}

// The output passes through untouched, and the declaration is the same for either choice.
void ReportBetalingsconditie(std::string_view output) {
  ovlogic::run_report(ovcodes::betalingsconditie_report(), output, Ovcodes::settings());
}
