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
static_assert(std::size(tables) == 81);

std::vector<Export> g_exports;

// What the library exports beside its registered windows: the reference chart's export file.
std::vector<Export> windowless() {
  return {{.name = "EXPORTREFERENTIEGROOTBOEKSCHEMA", .procedure = ExportReferentieGrootboekschema}};
}

}  // namespace

void load() { g_life.load(); }
void unload() { g_life.unload(); }

void INIT(rt::ErrorObject* errors, rt::SettingsStore* settings) {
  if (!g_life.first_init(errors, settings, tables)) return;
  ovbase::start_libraries(uses(), errors, settings);
  ovpick::register_windows();
  g_exports = ovbase::exports_of("Ovpick", windowless());
}

void KILL() {
  if (!g_life.first_kill()) return;
  ovbase::stop_libraries(uses());
}

rt::ErrorObject* errors() { return g_life.errors_or_root(); }
rt::SettingsStore* settings() { return g_life.settings_or_root(); }

std::span<const ovbase::Library* const> uses() { return g_uses; }

std::span<const Export> exports() { return g_exports; }

const Export* find_export(std::string_view name) { return ovbase::find_export(g_exports, name); }

}  // namespace Ovpick
