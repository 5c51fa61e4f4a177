/*
 * Fills in the library's life cycle by handing one constant description, with its name, tables,
 * used libraries, window registration and windowless procedures, to a shared ovbase::LibraryLife
 * object that holds all changing state. Control runs from load through INIT and KILL to unload,
 * and the object accessors and export lookups read the same object in between. The list of used
 * libraries is a plain constant, so asking for it depends on none of those steps.
 */
#include "ovcontact/ovcontact.h"

#include <iterator>
#include <string_view>
#include <vector>

#include "ovbase/ovbase.h"
#include "ovcodes/ovcodes.h"
#include "ovcontact/activities/activiteit_form.h"
#include "ovcontact/windows.h"
#include "ovlogic/library.h"
#include "ovmaster/ovmaster.h"
#include "ovpick/ovpick.h"
#include "ovtrade/ovtrade.h"

namespace Ovcontact {

namespace {

ovbase::LibraryLife g_life;

// Each library after those it uses itself, so that one chain starts every one of them once.
constexpr const ovbase::Library* g_uses[] = {&Ovbase::library,  &Ovlogic::library, &Ovpick::library,
                                             &Ovcodes::library, &Ovtrade::library, &Ovmaster::library};

// The tables the library uses, in the order INIT hands them the error object.
constexpr std::string_view tables[] = {
    "BASIS", "REPARATIE", "REGEL", "ACTIVITEIT", "AANMANINGFACTUUR", "ACTIVITEITSOORT", "GERELATEERD",
    "MEMOSYSTEEM", "ARTIKELCATEGORIE", "AANMANING", "CATEGORIE", "LOGMAIL", "AFLEVERADRES",
    "ARTIKELMUTATIEMAGAZIJNPRIJS", "INTERESSE", "BRANCHE", "BASISJAAR", "EXPORT", "USERS", "BASISVAR",
    "KOSTENPLAATS", "GERELATEERDARTIKEL", "BETALINGSCONDITIE", "BOEKINGSREGEL", "GROOTBOEKJOURNAAL",
    "DAGBOEKJOURNAAL", "FUNCTIE", "GROEP", "RELATIE", "SCHEMA", "VOORRAAD", "RUBRIEK", "LAND", "MAGAZIJN",
    "VERKOOPFACTUUR", "USERSACT", "PRIJSAFSPRAAK", "DAGBOEK", "SAMENSTELLING", "PRIJSINKOOP",
    "RELATIEBRANCHE", "PERSOONINTERESSE", "PRIJSVERKOOP", "PERSOON", "ARTIKEL", "VALUTA", "TAALARTIKEL",
    "TAAL", "BTWCODE", "TRAJECT", "USERSBEV", "USERSAGN", "RAYON", "VERZENDWIJZE", "VERKOOPORDER",
    "INKOOPORDER", "VERKOOPPAKBON", "PRODUCT", "VERKOOPFACTUURBTW", "MERK", "FAVORIET", "STALDIER",
    "BETAALMODULE", "BOEKINGSVOORSTEL", "VERKOOPDOEL", "VOERSOORT", "USERSBLK", "ADRCODE",
    "REFERENTIEGROOTBOEKSCHEMA", "TEONTVANGENFACTUREN", "RELATIEARTIKEL", "VOORSCHOTNOTA", "TAALCATEGORIE",
    "TAALTEKST", "REPARATIESTATUS", "B2BSYNCIN", "VERKOOPORDEREXTENSIE", "VOORRAADSUB",
    "VERKOOPAFROEPCONTRACT", "VERKOOPAFROEPREGEL", "TIKKIE", "PROJECT", "DOSSIERINDEX", "WCKOPPELING", "WCIN",
    "SUBCATEGORIE2", "SUBCATEGORIE1", "SUBCATEGORIE3",
};
// A missing comma would join two neighbouring literals into one name and still compile; the lower
// count stops the build. Adding or removing a table means changing this number too.
static_assert(std::size(tables) == 88);

using rt::ui::Arguments;

// What the library exports beside its registered windows: the start of a follow-up, which
// reads the activity it follows and opens the follow-up's form.
std::vector<Export> windowless() {
  // One entry per position the lambda reads: two here, for text(0) and text(1). Keep the list and
  // the reads the same length.
  constexpr rt::ui::Parameter text{};
  return {
      {.name = "PRESETACTIVITEITUPDATEVERVOLG", .parameters = {text, text},
       .typed = [](const Arguments& a) { PresetActiviteitUpdateVervolg(a.text(0), a.text(1)); }},
  };
}

// INIT and KILL both receive this one description, so the libraries stopped are the ones started.
// windowless goes in as a function, so its list is built when called and not during static
// initialisation.
constexpr ovbase::LibraryParts g_parts{.name = "Ovcontact", .tables = tables, .uses = g_uses,
                                       .register_windows = ovcontact::register_windows, .windowless = windowless};

}  // namespace

void load() { g_life.load(); }
void unload() { g_life.unload(); }

// Both pointers pass on as they came, null included; whether this call is the first is kept in
// g_life.
void INIT(rt::ErrorObject* errors, rt::SettingsStore* settings) { g_life.init(g_parts, errors, settings); }
void KILL() { g_life.kill(g_parts); }

rt::ErrorObject* errors() { return g_life.errors_or_root(); }
rt::SettingsStore* settings() { return g_life.settings_or_root(); }

std::span<const ovbase::Library* const> uses() { return g_uses; }

std::span<const Export> exports() { return g_life.exports(); }

const Export* find_export(std::string_view name) { return g_life.find_export(name); }

}  // namespace Ovcontact
