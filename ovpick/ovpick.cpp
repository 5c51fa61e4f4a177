#include "ovpick/ovpick.h"

#include <array>

#include "ovbase/dictionary/managers.h"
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
#include "runtime/data/file_manager.h"

// The tables the library's windows use, in the order INIT hands them the error object.
#define OVPICK_TABLES(X)                                                                            \
  X(REPARATIE) X(REGEL) X(ACTIVITEIT) X(AANMANINGFACTUUR) X(ACTIVITEITSOORT) X(GERELATEERD)         \
  X(ARTIKELCATEGORIE) X(AANMANING) X(CATEGORIE) X(LOGMAIL) X(AFLEVERADRES)                         \
  X(ARTIKELMUTATIEMAGAZIJNPRIJS) X(INTERESSE) X(BRANCHE) X(USERS) X(KOSTENPLAATS)                  \
  X(GERELATEERDARTIKEL) X(BETALINGSCONDITIE) X(BOEKINGSREGEL) X(LAYOUT) X(GROOTBOEKJOURNAAL)        \
  X(DAGBOEKJOURNAAL) X(FUNCTIE) X(GROEP) X(RELATIE) X(LAYOUTCONTROL) X(SCHEMA) X(VOORRAAD)          \
  X(RUBRIEK) X(LAND) X(MAGAZIJN) X(VERKOOPFACTUUR) X(PRIJSAFSPRAAK) X(DAGBOEK) X(SAMENSTELLING)     \
  X(PRIJSINKOOP) X(RELATIEBRANCHE) X(PERSOONINTERESSE) X(PRIJSVERKOOP) X(PERSOON) X(ARTIKEL)        \
  X(VALUTA) X(TAALARTIKEL) X(TAAL) X(BTWCODE) X(TRAJECT) X(RAYON) X(VERZENDWIJZE) X(VERKOOPORDER)   \
  X(INKOOPORDER) X(VERKOOPPAKBON) X(PRODUCT) X(VERKOOPFACTUURBTW) X(MERK) X(FAVORIET) X(STALDIER)   \
  X(BETAALMODULE) X(BOEKINGSVOORSTEL) X(VERKOOPDOEL) X(VOERSOORT) X(ADRCODE)                       \
  X(REFERENTIEGROOTBOEKSCHEMA) X(TEONTVANGENFACTUREN) X(RELATIEARTIKEL) X(VOORSCHOTNOTA)            \
  X(TAALCATEGORIE) X(TAALTEKST) X(REPARATIESTATUS) X(B2BSYNCIN) X(VERKOOPORDEREXTENSIE)             \
  X(VOORRAADSUB) X(VERKOOPAFROEPCONTRACT) X(VERKOOPAFROEPREGEL) X(TIKKIE) X(PROJECT)                \
  X(DOSSIERINDEX) X(WCKOPPELING) X(WCIN) X(SUBCATEGORIE2) X(SUBCATEGORIE1) X(SUBCATEGORIE3)

namespace Ovpick {

namespace {

ovbase::LibraryLife g_life;

#define OVPICK_COUNT(table) +1
constexpr std::size_t table_count = 0 OVPICK_TABLES(OVPICK_COUNT);
#undef OVPICK_COUNT
static_assert(table_count == 81);

// The calling thread's file managers of the library's tables; null where the thread has none.
std::array<rt::FileManager*, table_count> thread_file_managers() {
#define OVPICK_ACCESS(table) Access::table,
  return {OVPICK_TABLES(OVPICK_ACCESS)};
#undef OVPICK_ACCESS
}

using ovbase::byte_argument;

constexpr Export g_exports[] = {
    {.name = "SELECTRELATIE", .with_argument = SelectRelatie},
    {.name = "UPDATERELATIEWIZARD", .with_argument = UpdateRelatieWizard},
    {.name = "SELECTARTIKEL", .with_argument = SelectArtikel},
    {.name = "SELECTPERSOON",
     .with_argument = [](std::string_view relation) { SelectPersoon(ovbase::long_argument(relation)); }},
    {.name = "UPDATEARTIKELWIZARD", .procedure = UpdateArtikelWizard},
    {.name = "UPDATERELATIEARTIKEL", .procedure = UpdateRelatieArtikel},
    {.name = "UPDATERELATIEADRES", .procedure = UpdateRelatieAdres},
    {.name = "UPDATEAFLEVERADRES", .with_argument = [](std::string_view mode) { UpdateAfleveradres(byte_argument(mode)); }},
    {.name = "SELECTAFLEVERADRES", .with_argument = [](std::string_view mode) { SelectAfleveradres(byte_argument(mode)); }},
    {.name = "SELECTREFERENTIEGROOTBOEKSCHEMA", .procedure = SelectReferentieGrootboekschema},
    {.name = "UPDATEREFERENTIEGROOTBOEKSCHEMA", .procedure = UpdateReferentieGrootboekschema},
    {.name = "EXPORTREFERENTIEGROOTBOEKSCHEMA", .procedure = ExportReferentieGrootboekschema},
    {.name = "IMPORTREFERENTIEGROOTBOEKSCHEMA", .procedure = ImportReferentieGrootboekschema},
};

}  // namespace

void load() { g_life.load(); }
void unload() { g_life.unload(); }

void INIT(rt::ErrorObject* errors, rt::SettingsStore* settings) {
  if (!g_life.first_init(errors, settings, thread_file_managers())) return;
  Ovbase::INIT(errors, settings);
  Ovlogic::INIT(errors, settings);
  ovpick::register_windows();
}

void KILL() {
  if (!g_life.first_kill()) return;
  Ovbase::KILL();
  Ovlogic::KILL();
}

rt::ErrorObject* errors() {
  rt::ErrorObject* e = g_life.errors();
  return e != nullptr ? e : Ovbase::global_errors();
}

rt::SettingsStore* settings() {
  rt::SettingsStore* s = g_life.settings();
  return s != nullptr ? s : Ovbase::settings();
}

std::span<const Export> exports() { return g_exports; }

const Export* find_export(std::string_view name) { return ovbase::find_export(g_exports, name); }

}  // namespace Ovpick
