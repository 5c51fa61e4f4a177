#include "ovcodes/ovcodes.h"

#include <iterator>
#include <utility>

#include "ovbase/library_life.h"
#include "ovbase/ovbase.h"
#include "ovcodes/finance/btw.h"
#include "ovcodes/finance/dagboek.h"
#include "ovcodes/finance/herwaardering.h"
#include "ovcodes/finance/kostenplaats.h"
#include "ovcodes/finance/rubriek.h"
#include "ovcodes/finance/schema.h"
#include "ovcodes/finance/valuta.h"
#include "ovcodes/general/contact.h"
#include "ovcodes/general/reparatiestatus.h"
#include "ovcodes/general/staldier.h"
#include "ovcodes/general/taal.h"
#include "ovcodes/general/voersoort.h"
#include "ovcodes/trade/adrcode.h"
#include "ovcodes/trade/betalingsconditie.h"
#include "ovcodes/trade/groep.h"
#include "ovcodes/trade/groep_categorie.h"
#include "ovcodes/trade/groep_prijsafspraak.h"
#include "ovcodes/trade/land.h"
#include "ovcodes/trade/magazijn.h"
#include "ovcodes/trade/merk.h"
#include "ovcodes/trade/rayon.h"
#include "ovcodes/trade/verkoopdoel.h"
#include "ovcodes/trade/verzendwijze.h"
#include "ovcodes/windows.h"
#include "ovlogic/library.h"
#include "ovpick/ovpick.h"
#include "runtime/core/errors.h"
#include "runtime/core/settings_store.h"

namespace Ovcodes {

namespace {

ovbase::LibraryLife g_life;

constexpr const ovbase::Library* g_uses[] = {&Ovbase::library, &Ovlogic::library, &Ovpick::library};

// The tables the library uses, in the order INIT hands them the error object.
constexpr std::string_view tables[] = {
    "BASIS", "REPARATIE", "REGEL", "ACTIVITEIT", "AANMANINGFACTUUR", "ACTIVITEITSOORT",
    "GERELATEERD", "ARTIKELCATEGORIE", "AANMANING", "CATEGORIE", "LOGMAIL", "AFLEVERADRES",
    "ARTIKELMUTATIEMAGAZIJNPRIJS", "INTERESSE", "BRANCHE", "BASISJAAR", "USERS", "BASISVAR",
    "KOSTENPLAATS", "GERELATEERDARTIKEL", "BETALINGSCONDITIE", "BOEKINGSREGEL",
    "GROOTBOEKJOURNAAL", "DAGBOEKJOURNAAL", "FUNCTIE", "GROEP", "RELATIE", "SCHEMA", "VOORRAAD",
    "RUBRIEK", "LAND", "MAGAZIJN", "VERKOOPFACTUUR", "USERSACT", "PRIJSAFSPRAAK", "DAGBOEK",
    "SAMENSTELLING", "PRIJSINKOOP", "RELATIEBRANCHE", "PERSOONINTERESSE", "PRIJSVERKOOP",
    "PERSOON", "ARTIKEL", "VALUTA", "TAALARTIKEL", "TAAL", "BTWCODE", "TRAJECT", "USERSBEV",
    "USERSAGN", "RAYON", "VERZENDWIJZE", "VERKOOPORDER", "INKOOPORDER", "VERKOOPPAKBON", "PRODUCT",
    "VERKOOPFACTUURBTW", "OPENPOSTEN", "MERK", "FAVORIET", "STALDIER", "BETAALMODULE",
    "BOEKINGSVOORSTEL", "VERKOOPDOEL", "VOERSOORT", "USERSBLK", "ADRCODE",
    "REFERENTIEGROOTBOEKSCHEMA", "TEONTVANGENFACTUREN", "RELATIEARTIKEL", "VOORSCHOTNOTA",
    "TAALCATEGORIE", "TAALTEKST", "REPARATIESTATUS", "B2BSYNCIN", "VERKOOPORDEREXTENSIE",
    "VOORRAADSUB", "VERKOOPAFROEPCONTRACT", "VERKOOPAFROEPREGEL", "TIKKIE", "PROJECT",
    "DOSSIERINDEX", "WCKOPPELING", "WCIN", "SUBCATEGORIE2", "SUBCATEGORIE1", "SUBCATEGORIE3",
};
static_assert(std::size(tables) == 87);

using ovbase::byte_argument;

constexpr Export g_exports[] = {
    {.name = "BROWSELAND", .procedure = BrowseLand},
    {.name = "UPDATELAND", .procedure = UpdateLand},
    {.name = "PRESETLAND", .procedure = PresetLand},
    // Chart of accounts, headings, cost centres
    {.name = "BROWSESCHEMA", .with_argument = BrowseSchema},
    {.name = "UPDATESCHEMA", .procedure = UpdateSchema},
    {.name = "PRESETSCHEMA", .procedure = PresetSchema},
    {.name = "REPORTSCHEMA", .with_argument = ReportSchema},
    {.name = "BROWSERUBRIEK", .procedure = BrowseRubriek},
    {.name = "UPDATERUBRIEK", .procedure = UpdateRubriek},
    {.name = "PRESETRUBRIEK", .procedure = PresetRubriek},
    {.name = "REPORTRUBRIEK", .with_argument = ReportRubriek},
    {.name = "BROWSERUBRIEKSCHEMA", .with_argument = ovcodes::browse_heading_links},
    {.name = "BROWSEKOSTENPLAATS", .procedure = BrowseKostenplaats},
    {.name = "UPDATEKOSTENPLAATS", .procedure = UpdateKostenplaats},
    {.name = "PRESETKOSTENPLAATS", .procedure = PresetKostenplaats},
    {.name = "REPORTKOSTENPLAATS", .with_argument = ReportKostenplaats},
    // Journals, VAT codes
    {.name = "BROWSEDAGBOEK", .procedure = BrowseDagboek},
    {.name = "UPDATEDAGBOEK", .procedure = UpdateDagboek},
    {.name = "PRESETDAGBOEK", .procedure = PresetDagboek},
    {.name = "REPORTDAGBOEK", .with_argument = ReportDagboek},
    {.name = "BROWSEBTW", .with_argument = BrowseBtw},
    {.name = "UPDATEBTW", .procedure = UpdateBtw},
    {.name = "PRESETBTW", .procedure = PresetBtw},
    {.name = "REPORTBTW", .with_argument = ReportBtw},
    // Currencies and the revaluation
    {.name = "BROWSEVALUTA", .procedure = BrowseValuta},
    {.name = "UPDATEVALUTA", .procedure = UpdateValuta},
    {.name = "PRESETVALUTA", .procedure = PresetValuta},
    {.name = "REPORTVALUTA", .with_argument = ReportValuta},
    {.name = "PROCESSVALUTAHERWAARDERING", .with_argument = ovcodes::revaluation_with_text},
    // Sales regions, targets, payment conditions
    {.name = "BROWSERAYON", .procedure = BrowseRayon},
    {.name = "UPDATERAYON", .procedure = UpdateRayon},
    {.name = "PRESETRAYON", .procedure = PresetRayon},
    {.name = "REPORTRAYON", .with_argument = ReportRayon},
    {.name = "UPDATEVERKOOPDOEL",
     .with_number = [](std::int64_t year, std::string_view dimension) {
       UpdateVerkoopDoel(std::in_range<std::int16_t>(year) ? static_cast<std::int16_t>(year) : std::int16_t{0}, dimension);
     }},
    {.name = "BROWSEBETALINGSCONDITIE", .with_argument = BrowseBetalingsconditie},
    {.name = "UPDATEBETALINGSCONDITIE", .procedure = UpdateBetalingsConditie},
    {.name = "PRESETBETALINGSCONDITIE", .procedure = PresetBetalingsconditie},
    {.name = "REPORTBETALINGSCONDITIE", .with_argument = ReportBetalingsconditie},
    // Shipping methods, warehouses
    {.name = "BROWSEVERZENDWIJZE", .with_argument = ovcodes::browse_verzendwijze_with},
    {.name = "UPDATEVERZENDWIJZE", .procedure = UpdateVerzendwijze},
    {.name = "PRESETVERZENDWIJZE", .procedure = PresetVerzendwijze},
    {.name = "REPORTVERZENDWIJZE", .with_argument = ReportVerzendwijze},
    {.name = "BROWSEMAGAZIJN", .procedure = BrowseMagazijn},
    {.name = "UPDATEMAGAZIJN", .procedure = UpdateMagazijn},
    {.name = "PRESETMAGAZIJN", .procedure = PresetMagazijn},
    {.name = "REPORTMAGAZIJN", .with_argument = ReportMagazijn},
    {.name = "PROCESSCLEARMAGAZIJNHISTORIE",
     .with_argument = [](std::string_view warehouse) { ProcessClearMagazijnHistorie(byte_argument(warehouse)); }},
    // Languages, contact tables, repair statuses
    {.name = "BROWSETAAL", .procedure = BrowseTaal},
    {.name = "UPDATETAAL", .procedure = UpdateTaal},
    {.name = "UPDATETAALTEKST", .procedure = UpdateTaalTekst},
    {.name = "PRESETTAAL", .procedure = PresetTaal},
    {.name = "REPORTTAAL", .with_argument = ReportTaal},
    {.name = "BROWSEFUNCTIE", .procedure = BrowseFunctie},
    {.name = "UPDATEFUNCTIE", .procedure = UpdateFunctie},
    {.name = "PRESETFUNCTIE", .procedure = PresetFunctie},
    {.name = "REPORTFUNCTIE", .with_argument = ReportFunctie},
    {.name = "BROWSEACTIVITEITSOORT", .procedure = BrowseActiviteitsoort},
    {.name = "UPDATEACTIVITEITSOORT", .procedure = UpdateActiviteitsoort},
    {.name = "PRESETACTIVITEITSOORT", .procedure = PresetActiviteitsoort},
    {.name = "REPORTACTIVITEITSOORT", .with_argument = ReportActiviteitsoort},
    {.name = "BROWSEBRANCHE", .procedure = BrowseBranche},
    {.name = "UPDATEBRANCHE", .procedure = UpdateBranche},
    {.name = "PRESETBRANCHE", .procedure = PresetBranche},
    {.name = "REPORTBRANCHE", .with_argument = ReportBranche},
    {.name = "BROWSEINTERESSE", .procedure = BrowseInteresse},
    {.name = "UPDATEINTERESSE", .procedure = UpdateInteresse},
    {.name = "PRESETINTERESSE", .procedure = PresetInteresse},
    {.name = "REPORTINTERESSE", .with_argument = ReportInteresse},
    {.name = "BROWSEREPARATIESTATUS", .procedure = BrowseReparatieStatus},
    {.name = "UPDATEREPARTIESTATUS", .procedure = UpdateRepartieStatus},
    {.name = "PRESETREPARATIESTATUS", .procedure = PresetReparatieStatus},
    {.name = "REPORTREPARATIESTATUS", .with_argument = ReportReparatieStatus},
    // Groups and their category runs
    {.name = "BROWSEGROEP", .with_argument = BrowseGroep},
    {.name = "UPDATEGROEP", .with_argument = UpdateGroep},
    {.name = "PRESETGROEP", .with_argument = PresetGroep},
    {.name = "REPORTGROEP", .with_argument = [](std::string_view kind) { ReportGroep(kind, "P"); }},
    {.name = "PROCESSGROEPAFBEELDING", .with_argument = ProcessGroepAfbeelding},
    // Price agreements, brands, animal and feed kinds, dangerous goods
    {.name = "UPDATEGROEPPRIJSAFSPRAAK", .procedure = UpdateGroepPrijsAfspraak},
    {.name = "BROWSEMERK", .procedure = BrowseMerk},
    {.name = "UPDATEMERK", .procedure = UpdateMerk},
    {.name = "PRESETMERK", .procedure = PresetMerk},
    {.name = "REPORTMERK", .with_argument = ReportMerk},
    {.name = "BROWSESTALDIER", .procedure = BrowseStaldier},
    {.name = "UPDATESTALDIER", .procedure = UpdateStaldier},
    {.name = "PRESETSTALDIER", .procedure = PresetStaldier},
    {.name = "REPORTSTALDIER", .with_argument = ReportStaldier},
    {.name = "BROWSEVOERSOORT", .procedure = BrowseVoersoort},
    {.name = "UPDATEVOERSOORT", .procedure = UpdateVoersoort},
    {.name = "BROWSEADRCODE", .procedure = BrowseAdrCode},
    {.name = "UPDATEADRCODE", .procedure = UpdateAdrCode},
    {.name = "PRESETADRCODE", .procedure = PresetAdrCode},
    {.name = "REPORTADRCODE", .with_argument = ReportAdrCode},
};

}  // namespace

void load() { g_life.load(); }
void unload() { g_life.unload(); }

void INIT(rt::ErrorObject* errors, rt::SettingsStore* settings) {
  if (!g_life.first_init(errors, settings, tables)) return;
  ovbase::start_libraries(uses(), errors, settings);
  ovcodes::register_windows();
}

void KILL() {
  if (!g_life.first_kill()) return;
  ovbase::stop_libraries(uses());
}

rt::ErrorObject* errors() { return g_life.errors(); }
rt::SettingsStore* settings() { return g_life.settings(); }

std::span<const ovbase::Library* const> uses() { return g_uses; }

std::span<const Export> exports() { return g_exports; }

const Export* find_export(std::string_view name) { return ovbase::find_export(g_exports, name); }

}  // namespace Ovcodes
