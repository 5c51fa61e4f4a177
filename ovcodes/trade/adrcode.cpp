#include "ovcodes/trade/adrcode.h"

#include <string>

#include "ovbase/dictionary/agri_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovcodes/ovcodes.h"
#include "ovlogic/table_report.h"
#include "ovlogic/windows.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/kit/list.h"
#include "runtime/ui/kit/print_options.h"
#include "runtime/ui/navigation.h"

namespace ovcodes {

using rt::ui::Align;
using Kind = rt::ui::FormField::Kind;

namespace {

// The list shows the start of the info: what one line of a list can hold.
constexpr std::size_t info_shown = 255;

}  // namespace

rt::ui::ListDecl adrcode_browse(std::string_view) {
  rt::ui::ListDecl b;
  b.procedure = "BrowseAdrCode";
  b.access = Access::ADRCODE;
  b.relate = Relate::ADRCODE;
  b.caption = "ADR-codes";
  b.select_caption = "Selecteer een ADR-code";
  b.columns = {
      {.header = "Code", .field = &ADR.CODE, .width = 32, .picture = "@n4b", .align = Align::Right,
       .header_align = Align::Center},
      {.header = "Omschrijving", .field = &ADR.OMSCHRIJVING, .width = 140, .sortable = true},
      {.header = "Info",
       .value = rt::ui::bind([] { return std::string(ADR.INFO.get_text().substr(0, info_shown)); }, nullptr),
       .width = 1020},
  };
  b.orders = {{"Algemeen", &ADR.CodeKey}};
  b.tips = {
      .insert = "Een nieuw item toevoegen",
      .change = "Het geselecteerde item wijzigen",
      .remove = "Het geselecteerde item verwijderen",
      .view = "Het geselecteerde item raadplegen",
      .select = "Kies het geselecteerde item ",
      .print = "ADR-codes afdrukken (F5)",
  };
  b.print_key = rt::ui::plain(rt::ui::KeyCode::F5);
  b.right = 19;
  b.form = UpdateAdrCode;
  b.print_options = PresetAdrCode;
  b.fixed_size = true;
  return b;
}

rt::ui::FormDecl adrcode_form() {
  rt::ui::FormDecl f;
  f.procedure = "UpdateAdrCode";
  f.access = Access::ADRCODE;
  f.relate = Relate::ADRCODE;
  f.captions = {"ADR-Code raadplegen", "Een nieuwe ADR-code toevoegen", "ADR-Code wijzigen"};
  // The form keeps out of the frame's record navigation.
  f.before_show = [](rt::ui::Window&) { rt::ui::record_navigation::decline(); };
  f.tabs = {{"Algemeen",
             {
                 rt::ui::entry({.prompt = "&Code:", .field = &ADR.CODE, .width = 4, .picture = "@n4b",
                                .tooltip = "Elke ADR omschrijving heeft een unieke code"}),
                 rt::ui::entry({.prompt = "&Omschrijving:", .field = &ADR.OMSCHRIJVING, .width = 40,
                                .tooltip = "Geef hier een korte omschrijving van de ADR informatie"}),
                 {.kind = Kind::Memo, .prompt = "&Info:", .field = &ADR.INFO,
                  .tooltip = "Geef hier de informatie op die op de pakbon zal worden getoond", .history = true,
                  .lines = 5},
                 {.kind = Kind::DropList, .prompt = "&Categorie:", .field = &ADR.CATEGORIE,
                  .choices = std::string(adr_categories), .tooltip = "Selecteer een categorie", .history = true,
                  .read_only_in_view = true},
                 rt::ui::entry({.prompt = "&Klasse:", .field = &ADR.KLASSE, .width = 3, .picture = "@n3.1b",
                                .tooltip = "Geef hier de klasse indeling op"}),
                 {.kind = Kind::DropList, .prompt = "&Maximum:", .field = &ADR.MAXIMUM,
                  .choices = std::string(adr_maxima),
                  .tooltip = "Geef hier de maximaal toegestane hoeveelheid op in kilogrammen of liters t.b.v. ADR "
                             "punten systeem",
                  .history = true, .read_only_in_view = true, .after = "(1000 punten regeling)"},
             }}};
  f.list = [] { return adrcode_browse(); };
  return f;
}

rt::ui::PrintOptionsDecl adrcode_preset() {
  return rt::ui::PrintOptionsDecl{
      .procedure = "PresetAdrCode",
      .plural = "ADR-codes",
      .keep_position = true,
      .report = [](std::string_view output) { ReportAdrCode(output); },
  };
}

ovlogic::TableReport adrcode_report() {
  ovlogic::TableReport r;
  r.procedure = "ReportAdrCode";
  r.access = Access::ADRCODE;
  r.relate = Relate::ADRCODE;
  r.plural = "ADR-codes";
  r.title = "ADR-codes";
  r.order = &ADR.CodeKey;
  r.columns = {
      {.title = "Code", .value = rt::ui::bind(ADR.CODE), .picture = "@n4b", .width = 700, .align = Align::Right},
      {.title = "Omschrijving", .value = rt::ui::bind(ADR.OMSCHRIJVING), .width = 3000},
      {.title = "Info", .value = rt::ui::bind(ADR.INFO), .width = 4000, .wrap = true},
  };
  r.sheet = {
      {.title = "Code", .width = 6, .value = [] { return std::to_string(ADR.CODE.value()); }},
      {.title = "Omschrijving", .width = 30, .value = [] { return ADR.OMSCHRIJVING.str(); }},
      {.title = "Info", .width = 60, .value = [] { return std::string(ADR.INFO.get_text()); }},
  };
  return r;
}

}  // namespace ovcodes

void BrowseAdrCode() { ovlogic::run_list(ovcodes::adrcode_browse(), Ovcodes::settings()); }

void UpdateAdrCode() { ovlogic::run_form(ovcodes::adrcode_form(), Ovcodes::settings()); }

void PresetAdrCode() { ovlogic::run_print_options(ovcodes::adrcode_preset(), Ovcodes::settings()); }

void ReportAdrCode(std::string_view output) {
  ovlogic::run_report(ovcodes::adrcode_report(), output, Ovcodes::settings());
}
