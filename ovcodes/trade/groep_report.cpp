/*
 * Builds the print options window and the report of the groups, both for one kind of group at a
 * time. The kind travels from the window's argument through the report callback into ReportGroep,
 * where it picks the title, the filter and, for article groups, two extra sheet columns. Cells are
 * closures over the GRP and BTW buffers, so they show the row that is loaded at the moment they
 * are called.
 */
#include <memory>
#include <string>

#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovcodes/ovcodes.h"
#include "ovcodes/trade/groep.h"
#include "ovlogic/lookups.h"
#include "ovlogic/table_report.h"
#include "ovlogic/windows.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/print_options.h"

namespace ovcodes {

using rt::ui::Align;

rt::ui::PrintOptionsDecl groep_preset(std::string_view argument) {
  // The kind is worked out here and held by value in the callback, since the argument is only a
  // view. ReportGroep hands it to groep_report, which puts it through groep_kind again, so that
  // function must return its own results unchanged.
  return rt::ui::PrintOptionsDecl{
      .procedure = "PresetGroep",
      .plural = "groepen",
      .keep_position = false,
      .report = [kind = groep_kind(argument)](std::string_view output) { ReportGroep(kind, output); },
  };
}

ovlogic::TableReport groep_report(std::string_view argument) {
  const std::string kind = groep_kind(argument);
  const std::string accounts = Ovlogic::SETSCHEMANUMMERSTRING();
  // Accounts in the sheet as six positions, blank when 0.
  const auto account = [](const rt::Long& field) {
    // Captures the field by reference and reads it per call, so one closure serves all rows. 1300
    // becomes "001300", and a number of six or more digits is left as it is.
    return [&field]() -> std::string {
      if (field.value() == 0) return {};
      std::string s = std::to_string(field.value());
      return s.size() < 6 ? std::string(6 - s.size(), '0') + s : s;
    };
  };

  ovlogic::TableReport r;
  r.procedure = "ReportGroep";
  r.access = Access::GROEP;
  r.relate = Relate::GROEP;
  r.plural = "groepen";
  // Any kind other than D, C or P gets the title of the article groups.
  r.title = kind == "D" ? "Debiteurengroepen" : kind == "C" ? "Crediteurengroepen" : kind == "P" ? "Prospectgroepen"
                                                                                                : "Artikelgroepen";
  r.order = &GRP.NummerKey;
  // The BTW column on paper and in the sheet reads BTW.OMSCHRIJVING, which depends on this join
  // loading the VAT row that belongs to the group.
  r.joins = {{.table = Access::BTWCODE, .key = &BTW.CodeKey, .fields = {"BTWCODE"}}};
  // Holds its own copy of the kind, because the filter runs after this function has returned.
  r.filter = [kind] { return GRP.SOORT.str() == kind; };
  r.columns = {
      {.title = "Nummer", .value = rt::ui::bind(GRP.NUMMER), .picture = "@n4", .width = 700, .align = Align::Right},
      {.title = "Naam", .value = rt::ui::bind(GRP.NAAM), .width = 2600},
      {.title = "Rekening", .value = rt::ui::bind(GRP.REKENING), .picture = accounts, .width = 900, .align = Align::Right},
      {.title = "Opbrengst", .value = rt::ui::bind(GRP.REKENINGOPBRENGST), .picture = accounts, .width = 900,
       .align = Align::Right},
      {.title = "Kosten", .value = rt::ui::bind(GRP.REKENINGKOSTEN), .picture = accounts, .width = 900, .align = Align::Right},
      {.title = "BTW", .value = rt::ui::bind(BTW.OMSCHRIJVING), .width = 2600},
  };
  r.sheet = {
      {.title = "Groep", .width = 8, .value = [] { return std::to_string(GRP.NUMMER.value()); }},
      {.title = "Naam", .width = 30, .value = [] { return GRP.NAAM.str(); }},
      {.title = "Soort", .width = 6, .value = [] { return GRP.SOORT.str(); }},
      {.title = "Rekening", .width = 10, .value = account(GRP.REKENING)},
      {.title = "Opbrengst", .width = 10, .value = account(GRP.REKENINGOPBRENGST)},
      {.title = "Kosten", .width = 10, .value = account(GRP.REKENINGKOSTEN)},
      {.title = "BTW", .width = 30, .value = [] { return BTW.OMSCHRIJVING.str(); }},
  };
  // Only article groups have a picture and a datasheet: the report of one kind holds only
  // groups of that kind, so its first group is an article group exactly when the kind is "A".
  if (kind == "A") {
    // Added after the fixed list, so these two stay the last columns and the other kinds keep the
    // same first seven.
    r.sheet.push_back({.title = "Afbeelding", .width = 30, .value = [] { return GRP.AFBEELDING.str(); }});
    r.sheet.push_back({.title = "Datasheet", .width = 30, .value = [] { return GRP.DATASHEET.str(); }});
  }
  return r;
}

}  // namespace ovcodes

void PresetGroep(std::string_view kind) { ovlogic::run_print_options(ovcodes::groep_preset(kind), Ovcodes::settings()); }

void ReportGroep(std::string_view kind, std::string_view output) {
  ovlogic::run_report(ovcodes::groep_report(kind), output, Ovcodes::settings());
}
