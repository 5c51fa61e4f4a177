// The options window of the purchase placement sheet.
#include <algorithm>
#include <string>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/discounts.h"
#include "ovlogic/lookups.h"
#include "ovlogic/windows.h"
#include "ovtrade/ovtrade.h"
#include "ovtrade/purchasing/placement.h"
#include "runtime/core/date.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/calendar.h"
#include "runtime/ui/kit/print_options.h"
#include "runtime/ui/window.h"

namespace ovtrade::purchasing {

using rt::data::Status;

// What the user has set in the window. The controls are bound to these fields and the handlers
// share the object. The filter flags are not passed to the run: it sees only the supplier, country
// and group, where 0 or empty means no filter.
struct PlacementChoices {
  std::uint8_t delivery = 1;
  std::string layout = "T";
  std::int32_t from = 0, to = 0;
  std::int16_t from_year = 0, to_year = 0;
  std::uint8_t supplier_filter = 0, country_filter = 0, group_filter = 0;
  std::int32_t supplier = 0;
  std::string country;
  std::int16_t group = 0;
  std::uint8_t close = 1;
};

namespace placement_window_detail {

namespace ui = rt::ui;

// Besides giving the name, this leaves the supplier's row in REL, which the check on SOORT in
// on_accepted depends on. Both 0 and an unknown number give an empty name, so callers test for 0
// themselves.
std::string supplier_name(std::int32_t n) {
  if (n == 0) return {};
  REL.clear();
  REL.NUMMER = n;
  return Access::RELATIE->try_fetch(REL.NummerKey) == Status::Ok ? rt::rtrimmed(REL.NAAM) : std::string();
}
std::string country_name(const std::string& code) {
  if (code.empty()) return {};
  LND.clear();
  LND.CODE = code;
  return Access::LAND->try_fetch(LND.CodeKey) == Status::Ok ? rt::rtrimmed(LND.NAAM) : std::string();
}
// Works as supplier_name() does and leaves the group's row in GRP for the same kind of check.
std::string group_name(std::int16_t n) {
  if (n == 0) return {};
  GRP.clear();
  GRP.NUMMER = n;
  return Access::GROEP->try_fetch(GRP.NummerKey) == Status::Ok ? rt::rtrimmed(GRP.NAAM) : std::string();
}

// Sets every dependent control from the choices alone, so it can be called at any time and in any
// order. Layout T shows the two dates, the others the first year, and only J the second year with
// its note.
void states(ui::Window& w, const PlacementChoices& c) {
  const char layout = c.layout.empty() ? 'T' : c.layout.front();
  for (const char* name : {"?Periode:Prompt", "?LOC:Van", "?LOC:Tot", "?Tot:Prompt"}) w.hide(w.id_of(name), layout != 'T');
  for (const char* name : {"?Jaar:Prompt", "?LOC:VANJAAR"}) w.hide(w.id_of(name), layout == 'T');
  for (const char* name : {"?LOC:TOTJAAR", "?TotJaar:Prompt", "?Jaren:Note"}) w.hide(w.id_of(name), layout != 'J');
  for (const char* name : {"?LOC:Relatie", "?ZoekRelatie", "?Relatie:Prompt"}) w.enable(w.id_of(name), c.supplier_filter != 0);
  for (const char* name : {"?LOC:Land", "?ZoekLand", "?Land:Prompt"}) w.enable(w.id_of(name), c.country_filter != 0);
  for (const char* name : {"?LOC:Groep", "?ZoekGroep", "?Groep:Prompt"}) w.enable(w.id_of(name), c.group_filter != 0);
}

// Only tells the user and moves the focus; the caller resets the value itself.
void refuse(ui::Window& w, const char* text, const char* control) {
  ovlogic::tell({.title = "Foutieve invoer", .text = text, .icon = rt::MessageIcon::Stop});
  w.select(w.id_of(control));
}

// A lookup by name with the select request; true when the user chose.
bool looked_up(const char* procedure, std::vector<std::string> arguments) {
  // The request and the response travel through shared state, not through the call, so the one is
  // set directly before it and the other read directly after it. The chosen row is then taken from
  // the table's buffer.
  ovlogic::set_request(ui::Request::Select);
  (void)ovbase::call_procedure(procedure, arguments);
  return ovlogic::last_response() == ui::Response::Completed;
}

}  // namespace placement_window_detail

// Starts with the current month up to today and with the fiscal year in both year fields, so that
// layout J begins as a single period.
std::shared_ptr<PlacementChoices> placement_choices() {
  auto c = std::make_shared<PlacementChoices>();
  c->from = rt::first_day_of_month(rt::today());
  c->to = rt::today();
  c->from_year = c->to_year = static_cast<std::int16_t>(GLO::BOEKJAAR.load());
  return c;
}

rt::ui::PrintOptionsDecl placement_options(const std::shared_ptr<PlacementChoices>& choices) {
  using namespace placement_window_detail;
  // The controls are bound to fields of this object, so it has to live as long as the window does.
  // The handlers below hold the shared pointer and keep it alive after this function returns.
  PlacementChoices& c = *choices;
  using ui::bind;
  ui::PrintOptionsDecl d;
  d.procedure = "PresetInkooporderPlacement";
  d.caption = "Exporteren inkoop artikelen";
  d.outputs = {{.text = "Excel", .value = "E", .picture = "?ExcelPicture", .icon = "Icons\\table_excel.ico"}};
  // In the drop lists the part after # is the value stored: choosing Leverdatum puts 1 in
  // delivery, choosing Kwartaal puts K in layout.
  d.options_before = {
      ui::prompt("Met dit overzicht krijgt u informatie over uw geplaatste of geleverde bestellingen.", "?Uitleg1"),
      ui::prompt("Het tijdvak of periodiek wordt bepaald door de bestel- of leverdatum.", "?Uitleg2"),
      ui::row({ui::prompt("&Bestelling/levering:"),
               ui::drop_list("?LOC:LEVERING", bind(c.delivery), "Besteldatum|#0|Leverdatum|#1").width(80)}),
      ui::row({ui::prompt("&Indeling:"),
               ui::drop_list("?LOC:INDELING", bind(c.layout), "Tijdvak|#T|Jaar|#J|Kwartaal|#K|Maand|#M").width(80)}),
      ui::row({ui::prompt("&Tijdvak:", "?Periode:Prompt"), ui::entry("?LOC:Van", bind(c.from), "@d6-").width(13),
               ui::calendar_button("?LOC:Van", std::string(CON::SELECTDATE)), ui::prompt("t/m:", "?Tot:Prompt"),
               ui::entry("?LOC:Tot", bind(c.to), "@d6-").width(13), ui::calendar_button("?LOC:Tot", std::string(CON::SELECTDATE))}),
      ui::row({ui::prompt("&Jaar:", "?Jaar:Prompt"), ui::entry("?LOC:VANJAAR", bind(c.from_year), "@n4").width(30),
               ui::prompt("t/m:", "?TotJaar:Prompt"), ui::entry("?LOC:TOTJAAR", bind(c.to_year), "@n4").width(30),
               ui::prompt("(max. 12 jaren)", "?Jaren:Note")}),
  };
  // The names beside the entries have no setter and are looked up whenever they are read. Showing
  // them therefore overwrites REL, LND and GRP, and code that needs one of these rows must fetch
  // it first.
  d.options = {
      ui::check("?LOC:RELATIEFILTER", "Toon overzicht voor slechts één leverancier", bind(c.supplier_filter)),
      ui::row({ui::prompt("&Leverancier:", "?Relatie:Prompt"),
               ui::entry("?LOC:Relatie", bind(c.supplier), Ovlogic::SETRELATIENUMMERSTRING()).width(50),
               ui::button("?ZoekRelatie", "").icon("Icons\\magnifier.ico").tip("Selecteer een leverancier").width(14).lookup(),
               ui::string("?REL:Naam", bind([choices] { return supplier_name(choices->supplier); }, nullptr))}),
      ui::check("?LOC:LANDFILTER", "Filter één land uit", bind(c.country_filter)),
      ui::row({ui::prompt("&Land:", "?Land:Prompt"), ui::entry("?LOC:Land", bind(c.country), "@s2").width(20),
               ui::button("?ZoekLand", "").icon("Icons\\magnifier.ico").tip("Selecteer een land").width(14).lookup(),
               ui::string("?LND:Naam", bind([choices] { return country_name(choices->country); }, nullptr))}),
      ui::check("?LOC:GROEPFILTER", "Filter één artikelgroep uit", bind(c.group_filter)),
      ui::row({ui::prompt("&Groep:", "?Groep:Prompt"), ui::entry("?LOC:Groep", bind(c.group), "@n_4b").width(30),
               ui::button("?ZoekGroep", "").icon("Icons\\magnifier.ico").tip("Selecteer een artikelgroep").width(14).lookup(),
               ui::string("?GRP:Naam", bind([choices] { return group_name(choices->group); }, nullptr))}),
      ui::check("?LOC:SLUITEN", "Venster sluiten na overzicht", bind(c.close)),
  };
  d.before_show = [choices](ui::Window& w) { states(w, *choices); };
  // Runs in full for whichever control was accepted. The order matters: switched-off filters are
  // emptied first, then unknown values go to a lookup, then years and kinds are checked, and last
  // the controls are set to match the result.
  d.on_accepted = [choices](ui::Window& w, std::string_view control, std::string_view) {
    PlacementChoices& k = *choices;
    // Emptying the value is what really lifts the filter, since the run is not given the flag.
    if (control == "?LOC:RELATIEFILTER" && k.supplier_filter == 0) k.supplier = 0;
    if (control == "?LOC:LANDFILTER" && k.country_filter == 0) k.country.clear();
    if (control == "?LOC:GROEPFILTER" && k.group_filter == 0) k.group = 0;
    // The button opens the lookup in any case, the entry only for a number other than 0 that is
    // not found. When the user leaves the lookup without a choice, the focus goes back to the
    // entry if that was where it started.
    if (control == "?ZoekRelatie" || (control == "?LOC:Relatie" && k.supplier != 0 && supplier_name(k.supplier).empty())) {
      REL.clear();
      REL.NUMMER = k.supplier;
      if (looked_up("SelectRelatie", {"L"})) k.supplier = static_cast<std::int32_t>(REL.NUMMER.value());
      else if (control == "?LOC:Relatie") w.select(w.id_of("?LOC:Relatie"));
    }
    if (control == "?ZoekLand" || (control == "?LOC:Land" && !k.country.empty() && country_name(k.country).empty())) {
      if (looked_up("BrowseLand", {})) k.country = rt::rtrimmed(LND.CODE);
      else if (control == "?LOC:Land") w.select(w.id_of("?LOC:Land"));
    }
    if (control == "?ZoekGroep" || (control == "?LOC:Groep" && k.group != 0 && group_name(k.group).empty())) {
      if (looked_up("BrowseGroep", {"A"})) k.group = static_cast<std::int16_t>(GRP.NUMMER.value());
      else if (control == "?LOC:Groep") w.select(w.id_of("?LOC:Groep"));
    }
    // Only a creditor supplies, only an article group groups articles.
    // The years keep to the administration's fiscal years.
    const std::int16_t low = Ovlogic::GETBOEKJAARLAAG(), high = Ovlogic::GETBOEKJAARHOOG();
    // With fiscal years 2015 to 2024 an entry of 2030 becomes 2024 and an empty year 2015.
    // std::clamp needs the low year not to be above the high one.
    k.from_year = std::clamp(k.from_year, low, high);
    k.to_year = std::clamp(k.to_year, low, high);
    // The call to supplier_name() is more than a test: it fetches the row whose SOORT is read
    // next. Moved behind that comparison, the check would look at whatever row REL held last.
    if (k.supplier != 0 && !supplier_name(k.supplier).empty() && rt::rtrimmed(REL.SOORT) != "C") {
      k.supplier = 0;
      refuse(w, "U heeft een ongeldige leverancier opgegeven.", "?LOC:Relatie");
    }
    // The same order applies here: group_name() must load GRP before its SOORT is read. A refused
    // group goes back to 0, which stands for no group filter.
    if (k.group != 0 && !group_name(k.group).empty() && rt::rtrimmed(GRP.SOORT) != "A") {
      k.group = 0;
      refuse(w, "U heeft een ongeldige artikelgroep opgegeven.", "?LOC:Groep");
    }
    states(w, k);
  };
  // The run happens here, so that the window may stay open after it ("Venster sluiten na
  // overzicht" off) for another selection.
  d.before_report = [choices](ui::Window&, std::string_view) {
    // The return value decides whether the window closes, so with the last check box off the user
    // keeps the window and the choices made in it.
    const PlacementChoices& k = *choices;
    ProcessInkooporderPlacement(k.delivery, k.layout, k.from, k.to, k.from_year, k.group, k.supplier, k.country,
                                k.to_year);
    return k.close != 0;
  };
  // Nothing is left to do here, because before_report has already written the sheet.
  d.report = [](std::string_view) {};
  return d;
}

}  // namespace ovtrade::purchasing

void PresetInkooporderPlacement() {
  using namespace ovtrade::purchasing;
  // The guard holds the three tables open until the window has closed, as the names beside the
  // entries are fetched from them all the while.
  const rt::OpenGuard tables({*Access::RELATIE, *Access::LAND, *Access::GROEP}, {.report = false});
  ovlogic::run_print_options(placement_options(placement_choices()), Ovtrade::settings());
}
