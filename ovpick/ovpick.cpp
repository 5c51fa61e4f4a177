/*
 * Gives the lookup library its start, its stop and the objects its windows share. One object at
 * file scope holds all of the state, and the public functions only forward to it. The constant
 * parts declared with it name the tables, the libraries in use and the two sources of exported
 * procedures. INIT and KILL both pass those parts along, and exports() and find_export() answer
 * from the same state.
 */
#include "ovpick/ovpick.h"

#include <iterator>
#include <vector>

#include "ovbase/ovbase.h"
#include "ovlogic/library.h"
#include "ovpick/adressen.h"
#include "ovpick/artikel.h"
#include "ovpick/artikel_wizard.h"
#include "ovpick/persoon.h"
#include "ovpick/referentie_schema.h"
#include "ovpick/referentie_schema_uitwisseling.h"
#include "ovpick/relatie.h"
#include "ovpick/relatie_wizard.h"
#include "ovpick/windows.h"

namespace Ovpick {

namespace {

ovbase::LibraryLife g_life;

// The order counts: Ovbase is started before Ovlogic, and stopped after it.
constexpr const ovbase::Library* g_uses[] = {&Ovbase::library, &Ovlogic::library};

// The tables the library uses, in the order INIT hands them the error object.
constexpr std::string_view tables[] = {
    "REPARATIE", "REGEL", "ACTIVITEIT", "AANMANINGFACTUUR", "ACTIVITEITSOORT", "GERELATEERD",
    "ARTIKELCATEGORIE", "AANMANING", "CATEGORIE", "LOGMAIL", "AFLEVERADRES",
    "ARTIKELMUTATIEMAGAZIJNPRIJS", "INTERESSE", "BRANCHE", "USERS", "KOSTENPLAATS",
    "GERELATEERDARTIKEL", "BETALINGSCONDITIE", "BOEKINGSREGEL", "LAYOUT", "GROOTBOEKJOURNAAL",
    "DAGBOEKJOURNAAL", "FUNCTIE", "GROEP", "RELATIE", "LAYOUTCONTROL", "SCHEMA", "VOORRAAD",
    "RUBRIEK", "LAND", "MAGAZIJN", "VERKOOPFACTUUR", "PRIJSAFSPRAAK", "DAGBOEK", "SAMENSTELLING",
    "PRIJSINKOOP", "RELATIEBRANCHE", "PERSOONINTERESSE", "PRIJSVERKOOP", "PERSOON", "ARTIKEL",
    "VALUTA", "TAALARTIKEL", "TAAL", "BTWCODE", "TRAJECT", "RAYON", "VERZENDWIJZE", "VERKOOPORDER",
    "INKOOPORDER", "VERKOOPPAKBON", "PRODUCT", "VERKOOPFACTUURBTW", "MERK", "FAVORIET", "STALDIER",
    "BETAALMODULE", "BOEKINGSVOORSTEL", "VERKOOPDOEL", "VOERSOORT", "ADRCODE",
    "REFERENTIEGROOTBOEKSCHEMA", "TEONTVANGENFACTUREN", "RELATIEARTIKEL", "VOORSCHOTNOTA",
    "TAALCATEGORIE", "TAALTEKST", "REPARATIESTATUS", "B2BSYNCIN", "VERKOOPORDEREXTENSIE",
    "VOORRAADSUB", "VERKOOPAFROEPCONTRACT", "VERKOOPAFROEPREGEL", "TIKKIE", "PROJECT",
    "DOSSIERINDEX", "WCKOPPELING", "WCIN", "SUBCATEGORIE2", "SUBCATEGORIE1", "SUBCATEGORIE3",
};
// A table added to or dropped from the list stops the build here, as a reminder that the header
// states this number too.
static_assert(std::size(tables) == 81);

// What the library exports beside its registered windows: the reference chart's export file.
std::vector<Export> windowless() {
  // Registering the windows does not bring this procedure in, so it is listed by hand.
  return {{.name = "EXPORTREFERENTIEGROOTBOEKSCHEMA", .procedure = ExportReferentieGrootboekschema}};
}

constexpr ovbase::LibraryParts g_parts{.name = "Ovpick", .tables = tables, .uses = g_uses,
                                       .register_windows = ovpick::register_windows, .windowless = windowless};

}  // namespace

void load() { g_life.load(); }
void unload() { g_life.unload(); }

void INIT(rt::ErrorObject* errors, rt::SettingsStore* settings) { g_life.init(g_parts, errors, settings); }
void KILL() { g_life.kill(g_parts); }

rt::ErrorObject* errors() { return g_life.errors_or_root(); }
// Window procedures such as SelectPersoon ask for this at each call and keep no pointer, since
// INIT can put the caller's store in place of the library's own.
rt::SettingsStore* settings() { return g_life.settings_or_root(); }

std::span<const ovbase::Library* const> uses() { return g_uses; }

std::span<const Export> exports() { return g_life.exports(); }

const Export* find_export(std::string_view name) { return g_life.find_export(name); }

}  // namespace Ovpick
