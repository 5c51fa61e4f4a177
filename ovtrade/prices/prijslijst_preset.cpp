/*
 * Builds the options window for printing a price list and passes the choices on, as text, to the
 * report procedure. prijslijst_preset fills a PrijslijstKeuze from its arguments and a setting,
 * binds the controls to it and returns a declaration whose handlers all share that one object.
 * While the window is up the handlers keep the controls in step with the check boxes and the
 * chosen output, and look up suppliers through the shared REL buffer. The report handler finally
 * turns the values into a positional argument list, in which a filter that is off becomes 0.
 */
#include "ovtrade/prices/prijslijst_preset.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/discounts.h"
#include "ovlogic/procedure_names.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/default_ini.h"
#include "runtime/core/settings_store.h"
#include "runtime/core/text.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/open_guard.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/print_options.h"
#include "runtime/ui/window.h"

namespace ovtrade {

namespace {

namespace ui = rt::ui;

// Used both to test whether the report is present and to call it, so the OK button is judged on
// the same procedure that will run.
constexpr std::string_view report_name = ovlogic::procedures::ReportPrijslijst;

// The window's values, as the report takes them.
struct PrijslijstKeuze {
  std::string valuta;
  std::int32_t klant = 0;
  // Must be one of the values in the sorting list: C, Z, O or G.
  std::string sorteren = "C";
  std::uint8_t web = 0;
  std::uint8_t filter_groep = 0;
  std::int32_t groep = 0;
  std::uint8_t filter_merk = 0;
  std::int32_t merk = 0;
  std::uint8_t filter_leverancier = 0;
  std::int32_t leverancier = 0;
  std::uint8_t voorraad = 0;
  std::uint8_t positief = 0;
  std::int32_t magazijn = 0;
  std::string taal;
};

// The rows of a code table as drop-list choices ("text|#value|..."), in the order of `key`,
// those `wanted` passes; the value a number, or the code's text with `coded`. The buffer is
// left as it was.
std::string table_choices(rt::FileManager& file, const rt::Key& key, const rt::FieldBase& text,
                          const rt::FieldBase& value, bool (*wanted)() = nullptr, bool coded = false) {
  // Builds for instance "Verf|#3|Hout|#7" from two rows named Verf and Hout with numbers 3 and 7.
  // A table that cannot be opened gives an empty list, not an error.
  std::string out;
  const rt::OpenGuard use(file, {.report = false, .keep_position = true});
  if (!use) return out;
  file.buffer().clear();
  file.set(&key);
  while (file.try_next() == rt::data::Status::Ok) {
    // The test takes no arguments and judges the row just read through the table's global buffer,
    // so it must look at the same table that is being walked.
    if (wanted != nullptr && !wanted()) continue;
    if (!out.empty()) out += "|";
    out += rt::rtrimmed(text) + "|#" + (coded ? rt::rtrimmed(value) : std::to_string(value.get_int()));
  }
  return out;
}

// The supplier's name beside its number; blank when there is none.
std::string supplier_name(std::int32_t nummer) {
  // Number 0 means no supplier was chosen, so no lookup is made.
  if (nummer == 0) return {};
  const rt::OpenGuard use(*Access::RELATIE, {.report = false, .keep_position = true});
  // The fetch takes its number from the buffer, so this comes first. It leaves REL holding
  // whatever was looked up, and a caller that uses REL afterwards has to fill it anew.
  REL.NUMMER = nummer;
  if (!use || Access::RELATIE->try_fetch(REL.NummerKey) != rt::data::Status::Ok) return {};
  return rt::rtrimmed(REL.NAAM);
}

// Enables each filter's controls by its check box, and the warehouse controls by the stock box.
// The stock box itself is left alone here, as it depends on the chosen output and is handled in
// on_output.
void list_states(ui::Window& w, const PrijslijstKeuze& k) {
  w.enable(w.id_of("?Groep:Prompt"), k.filter_groep != 0);
  w.enable(w.id_of("?LOC:Groep"), k.filter_groep != 0);
  w.enable(w.id_of("?Merk:Prompt"), k.filter_merk != 0);
  w.enable(w.id_of("?LOC:Merk"), k.filter_merk != 0);
  for (const char* c : {"?Leverancier:Prompt", "?LOC:Leverancier", "?ZoekLeverancier"})
    w.enable(w.id_of(c), k.filter_leverancier != 0);
  for (const char* c : {"?LOC:Positief", "?Magazijn:Prompt", "?LOC:Magazijn"}) w.enable(w.id_of(c), k.voorraad != 0);
}

}  // namespace

ui::PrintOptionsDecl prijslijst_preset(std::string_view valuta, std::int32_t klant, std::int16_t groep,
                                       std::int32_t merk) {
  // Shared ownership, because the declaration is returned and its handlers and bindings run after
  // this function has ended; each handler's copy of the pointer keeps the values alive.
  auto k = std::make_shared<PrijslijstKeuze>();
  k->valuta = std::string(rt::rtrim(valuta));
  k->klant = klant;
  k->groep = groep;
  // A group passed in ticks its filter as well, since the report gets the group only when the tick
  // is on; the brand below works the same way.
  k->filter_groep = groep != 0 ? 1 : 0;
  k->merk = merk;
  k->filter_merk = merk != 0 ? 1 : 0;
  {
    // The warehouse starts at the administration's standard one. A setting that is blank or not a
    // number gives 0.
    const std::string standaard = Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "Standaardmagazijn");
    const std::optional<rt::Decimal> n = rt::Decimal::parse(rt::rtrim(standaard));
    k->magazijn = n ? static_cast<std::int32_t>(n->to_int()) : 0;
  }
  using ui::bind;
  ui::PrintOptionsDecl d;
  d.procedure = "PresetPrijslijst";
  // A customer number changes only the caption here; the number itself travels to the report as
  // one of its arguments.
  d.caption = klant != 0 ? "Afdrukken conditionele prijslijst" : "Afdrukken prijslijst";
  d.output_prompt = "&Uitvoer naar:";
  d.options_before = {
      ui::row({ui::prompt("&Sorteren op:", "?Sorteren:Prompt"),
               ui::drop_list("?LOC:Sorteren", bind(k->sorteren), "Code|#C|Zoekcode|#Z|Omschrijving|#O|Groep|#G").width(80)}),
  };
  // The drop lists are read from their tables while this declaration is built, so those rows stay
  // fixed for as long as the window is up. Only groups whose SOORT is "A" are offered. The
  // language list begins with "|#|", a choice with blank text and a blank value, so that a
  // language can be left unchosen. The stock controls start disabled until the output and the
  // stock box allow them.
  d.options = {
      ui::check("?LOC:Web", "Alleen web/online artikel afdrukken", bind(k->web)),
      ui::check("?LOC:FilterGroep", "Slechts één artikelgroep afdrukken", bind(k->filter_groep)),
      ui::row({ui::prompt("&Groep:", "?Groep:Prompt"),
               ui::drop_list("?LOC:Groep", bind(k->groep),
                             table_choices(*Access::GROEP, GRP.NummerKey, GRP.NAAM, GRP.NUMMER,
                                           [] { return rt::rtrimmed(GRP.SOORT) == "A"; }))
                   .width(120)
                   .striped()
                   .tip("Geef hier de naam van de groep op")}),
      ui::check("?LOC:FilterMerk", "Slechts één merk afdrukken", bind(k->filter_merk)),
      ui::row({ui::prompt("&Merk:", "?Merk:Prompt"),
               ui::drop_list("?LOC:Merk", bind(k->merk), table_choices(*Access::MERK, MRK.NummerKey, MRK.NAAM, MRK.NUMMER))
                   .width(120)
                   .striped()
                   .tip("Geef hier de merknaam op")}),
      ui::check("?LOC:FilterLeverancier", "Artikelen van voorkeursleverancier", bind(k->filter_leverancier)),
      ui::row({ui::prompt("&Leverancier:", "?Leverancier:Prompt"),
               ui::entry("?LOC:Leverancier", bind(k->leverancier), Ovlogic::SETRELATIENUMMERSTRING()).width(50),
               ui::button("?ZoekLeverancier", "").icon("Icons\\magnifier.ico").tip("Selecteer een leverancier").width(14).lookup(),
               ui::string("?LeverancierNaam", bind([k] { return supplier_name(k->leverancier); }, nullptr))}),
      ui::check("?LOC:Voorraad", "Beschikbare voorraad tonen", bind(k->voorraad)).disabled(),
      ui::check("?LOC:Positief", "Alleen artikelen met positieve voorraad tonen", bind(k->positief)).disabled(),
      ui::row({ui::prompt("&Magazijn:", "?Magazijn:Prompt"),
               ui::drop_list("?LOC:Magazijn", bind(k->magazijn),
                             table_choices(*Access::MAGAZIJN, MAG.NummerKey, MAG.NAAM, MAG.NUMMER))
                   .width(120)
                   .tip("Selecteer een magazijn")
                   .disabled()}),
      ui::row({ui::prompt("&Taal:", "?Taal:Prompt"),
               ui::drop_list("?LOC:Taal", bind(k->taal),
                             "|#|" + table_choices(*Access::TAAL, TAL.CodeKey, TAL.OMSCHRIJVING, TAL.CODE, nullptr, true))
                   .width(120)
                   .striped()
                   .tip("Selecteer een taal (alleen indien afwijkend)")}),
  };
  // Starts with the output used last time, which the report handler stores under the same section
  // and name; "P" applies when nothing has been stored yet.
  d.first_output = [] { return rt::default_ini().get("Uitvoer", "Prijslijst", "P"); };
  d.before_show = [k](ui::Window& w) {
    list_states(w, *k);
    // The report is the document library's: until the program has it, there is nothing to hand over to.
    if (!ovbase::has_procedure(report_name)) {
      // The window still opens and can be looked through, but OK is disabled and its tooltip gives
      // the reason.
      const ui::ControlId ok = w.id_of("?OK");
      w.disable(ok);
      w.change(ok).tooltip = "De prijslijst kan in deze versie nog niet worden afgedrukt";
    }
  };
  // Only a sheet takes a stock column; the boxes under it follow their own box alone.
  d.on_output = [k](ui::Window& w, std::string_view output) {
    // The tick is cleared as well as disabled; a tick left behind would still send the warehouse
    // to a report that is not going to a sheet.
    if (output != ui::output_sheet) k->voorraad = 0;
    w.enable(w.id_of("?LOC:Voorraad"), output == ui::output_sheet);
  };
  d.on_accepted = [k](ui::Window& w, std::string_view control, std::string_view) {
    if (control == "?LOC:FilterLeverancier" && k->filter_leverancier == 0) k->leverancier = 0;
    if (control == "?LOC:Leverancier" || control == "?ZoekLeverancier") {
      // A number counts as unknown when it is not 0 and the lookup gives no name. Leaving the
      // field empty therefore never opens the list.
      const bool unknown = k->leverancier != 0 && supplier_name(k->leverancier).empty();
      if (control == "?ZoekLeverancier" || unknown) {
        // Filled only now, because supplier_name above has used the same buffer for its own
        // lookup.
        REL.clear();
        REL.NUMMER = k->leverancier;
        // The request has to be set before the call and the response read straight after it, as
        // both pass through shared state and not through the call's arguments.
        ovlogic::set_request(ui::Request::Select);
        ovbase::call_procedure("SelectRelatie", {"L"});
        // The choice comes back in REL. On a cancel an unknown number keeps its place and the
        // focus returns to the field, while a known one opened from the button is simply left as
        // it was.
        if (ovlogic::last_response() == ui::Response::Completed) k->leverancier = static_cast<std::int32_t>(REL.NUMMER.value());
        else if (unknown) w.select(w.id_of("?LOC:Leverancier"));
      }
    }
    list_states(w, *k);
  };
  // Runs the report and then stores the chosen output as the next time's starting value.
  d.report = [k](std::string_view output) {
    const std::string out(output);
    // The report reads these by position, so their order is fixed. The tick decides, not the
    // leftover value: group 12 with its filter unticked goes over as "0", and so does the
    // warehouse when no stock is asked for.
    const std::vector<std::string> arguments = {
        k->valuta,
        k->sorteren,
        std::to_string(k->filter_groep != 0 ? k->groep : 0),
        std::to_string(k->filter_merk != 0 ? k->merk : 0),
        std::to_string(k->web),
        std::to_string(k->voorraad != 0 ? k->magazijn : 0),
        std::to_string(k->positief),
        std::to_string(k->klant),
        k->taal,
        out,
        std::to_string(k->filter_leverancier != 0 ? k->leverancier : 0)};
    (void)ovbase::call_procedure(report_name, arguments);
    (void)rt::default_ini().put("Uitvoer", "Prijslijst", out);
  };
  return d;
}

}  // namespace ovtrade

void PresetPrijslijst(std::string_view valuta, std::int32_t klant, std::int16_t groep, std::int32_t merk) {
  // The tables of the drop lists, open while the window shows them.
  const rt::OpenGuard tables({*Access::GROEP, *Access::MERK, *Access::MAGAZIJN, *Access::TAAL, *Access::RELATIE},
                             {.report = false});
  // The declaration is built and the window run while the guard above holds the tables, so the
  // supplier lookups made from the window find them already open.
  ovlogic::run_print_options(ovtrade::prijslijst_preset(valuta, klant, groep, merk), Ovtrade::settings());
}
