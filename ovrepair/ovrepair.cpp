/*
 * Binds the workshop library to ovbase's shared life-cycle object: load, INIT, KILL and unload are
 * passed on to one LibraryLife value, and INIT and KILL give it the same fixed description of the
 * name, the tables, the used libraries and the window registration. The lists are compile-time
 * arrays, so the spans handed to callers stay valid for the whole run. Load comes first and unload
 * last; the export queries are answered from what the life-cycle object holds.
 */
#include "ovrepair/ovrepair.h"

#include <iterator>

#include "ovbase/ovbase.h"
#include "ovcodes/ovcodes.h"
#include "ovlogic/library.h"
#include "ovpick/ovpick.h"
#include "ovprint/ovprint.h"
#include "ovrepair/windows.h"
#include "ovtrade/ovtrade.h"

namespace Ovrepair {

namespace {

ovbase::LibraryLife g_life;

// The libraries it starts, each after those it uses (their own INIT would start those first in
// any case, and every INIT acts once); KILL stops them in the reverse. There is no dossier
// library yet.
constexpr const ovbase::Library* g_uses[] = {&Ovbase::library,  &Ovlogic::library, &Ovpick::library,
                                             &Ovcodes::library, &Ovprint::library, &Ovtrade::library};

// The tables the library uses, in the order INIT hands them the error object.
constexpr std::string_view g_tables[] = {
    "BASIS", "REPARATIE", "REGEL", "ACTIVITEIT", "AANMANINGFACTUUR", "ACTIVITEITSOORT", "GERELATEERD",
    "MEMOSYSTEEM", "ARTIKELCATEGORIE", "AANMANING", "CATEGORIE", "LOGMAIL", "AFLEVERADRES",
    "ARTIKELMUTATIEMAGAZIJNPRIJS", "INTERESSE", "BRANCHE", "USERS", "KOSTENPLAATS", "GERELATEERDARTIKEL",
    "BETALINGSCONDITIE", "BOEKINGSREGEL", "LAYOUT", "GROOTBOEKJOURNAAL", "DAGBOEKJOURNAAL", "FUNCTIE", "GROEP",
    "RELATIE", "LAYOUTCONTROL", "SCHEMA", "VOORRAAD", "RUBRIEK", "LAND", "MAGAZIJN", "VERKOOPFACTUUR",
    "PRIJSAFSPRAAK", "DAGBOEK", "SAMENSTELLING", "PRIJSINKOOP", "RELATIEBRANCHE", "PERSOONINTERESSE",
    "PRIJSVERKOOP", "PERSOON", "ARTIKEL", "VALUTA", "TAALARTIKEL", "TAAL", "BTWCODE", "TRAJECT", "RAYON",
    "VERZENDWIJZE", "VERKOOPORDER", "INKOOPORDER", "VERKOOPPAKBON", "PRODUCT", "VERKOOPFACTUURBTW",
    "SERIENUMMER", "MERK", "FAVORIET", "STALDIER", "BETAALMODULE", "BOEKINGSVOORSTEL", "VERKOOPDOEL",
    "VOERSOORT", "ADRCODE", "REFERENTIEGROOTBOEKSCHEMA", "TEONTVANGENFACTUREN", "RELATIEARTIKEL",
    "VOORSCHOTNOTA", "TAALCATEGORIE", "TAALTEKST", "REPARATIESTATUS", "B2BSYNCIN", "VERKOOPORDEREXTENSIE",
    "VOORRAADSUB", "VERKOOPAFROEPCONTRACT", "VERKOOPAFROEPREGEL", "TIKKIE", "PROJECT", "DOSSIERINDEX",
    "WCKOPPELING", "WCIN", "SUBCATEGORIE2", "SUBCATEGORIE1", "SUBCATEGORIE3",
};
// Stops the build when a table is added or dropped without adjusting this count, which the
// header's description of INIT quotes as well.
static_assert(std::size(g_tables) == 84);

// INIT and KILL both receive these parts, so the libraries stopped are the same ones that were
// started.
constexpr ovbase::LibraryParts g_parts{.name = "Ovrepair", .tables = g_tables, .uses = g_uses,
                                       .register_windows = ovrepair::register_windows};

}  // namespace

void load() { g_life.load(); }
void unload() { g_life.unload(); }

void INIT(rt::ErrorObject* errors, rt::SettingsStore* settings) { g_life.init(g_parts, errors, settings); }
void KILL() { g_life.kill(g_parts); }

// Between load and INIT, or after an INIT that was given null, this is the object load made; the
// settings below follow the same rule.
rt::ErrorObject* errors() { return g_life.errors_or_root(); }
rt::SettingsStore* settings() { return g_life.settings_or_root(); }

std::span<const ovbase::Library* const> uses() { return g_uses; }

std::span<const std::string_view> tables() { return g_tables; }

std::span<const Export> exports() { return g_life.exports(); }

const Export* find_export(std::string_view name) { return g_life.find_export(name); }

}  // namespace Ovrepair
