#include "ovledger/ovledger.h"

#include <iterator>
#include <vector>

#include "ovbase/ovbase.h"
#include "ovcodes/ovcodes.h"
#include "ovledger/ledger/journal_access.h"
#include "ovledger/ledger/received_invoices.h"
#include "ovledger/windows.h"
#include "ovlogic/library.h"
#include "ovpick/ovpick.h"
#include "ovprint/ovprint.h"
#include "ovtrade/ovtrade.h"

namespace Ovledger {

namespace {

ovbase::LibraryLife g_life;

// The libraries it starts, each after those it uses (their own INIT would start those first in
// any case, and every INIT acts once); KILL stops them in the reverse. There is no dossier
// library yet.
constexpr const ovbase::Library* g_uses[] = {&Ovbase::library,  &Ovlogic::library, &Ovpick::library,
                                             &Ovcodes::library, &Ovprint::library, &Ovtrade::library};

// The tables the library uses, in the order INIT hands them the error object.
constexpr std::string_view g_tables[] = {
    "BASIS", "REPARATIE", "CLIEOP03", "REGEL", "ACTIVITEIT", "AANMANINGFACTUUR", "ACTIVITEITSOORT",
    "GERELATEERD", "MEMOSYSTEEM", "ARTIKELCATEGORIE", "AANMANING", "CATEGORIE", "LOGMAIL", "AFLEVERADRES",
    "ARTIKELMUTATIEMAGAZIJNPRIJS", "INTERESSE", "BRANCHE", "BASISJAAR", "EXPORT", "USERS", "BASISVAR",
    "KOSTENPLAATS", "GERELATEERDARTIKEL", "BETALINGSCONDITIE", "BOEKINGSREGEL", "LAYOUT", "GROOTBOEKJOURNAAL",
    "DAGBOEKJOURNAAL", "FUNCTIE", "GROEP", "RELATIE", "LAYOUTCONTROL", "SCHEMA", "VOORRAAD", "RUBRIEK", "LAND",
    "MAGAZIJN", "VERKOOPFACTUUR", "USERSACT", "PRIJSAFSPRAAK", "DAGBOEK", "SAMENSTELLING", "PRIJSINKOOP",
    "RELATIEBRANCHE", "PERSOONINTERESSE", "PRIJSVERKOOP", "PERSOON", "ARTIKEL", "VALUTA", "TAALARTIKEL",
    "TAAL", "BTWCODE", "TRAJECT", "USERSBEV", "USERSAGN", "RAYON", "VERZENDWIJZE", "VERKOOPORDER",
    "INKOOPORDER", "VERKOOPPAKBON", "PRODUCT", "VERKOOPFACTUURBTW", "OPENPOSTEN", "MERK", "FAVORIET",
    "STALDIER", "BETAALMODULE", "BOEKINGSVOORSTEL", "VERKOOPDOEL", "VOERSOORT", "USERSBLK", "ADRCODE",
    "REFERENTIEGROOTBOEKSCHEMA", "TEONTVANGENFACTUREN", "RELATIEARTIKEL", "VOORSCHOTNOTA", "TAALCATEGORIE",
    "TAALTEKST", "REPARATIESTATUS", "B2BSYNCIN", "VERKOOPORDEREXTENSIE", "VOORRAADSUB",
    "VERKOOPAFROEPCONTRACT", "VERKOOPAFROEPREGEL", "TIKKIE", "PROJECT", "DOSSIERINDEX", "WCKOPPELING", "WCIN",
    "SUBCATEGORIE2", "SUBCATEGORIE1", "SUBCATEGORIE3",
};
static_assert(std::size(g_tables) == 92);

std::vector<Export> g_exports;

// What the library exports beside its registered windows: the journal checks that the entries
// browse, the ledger cards and the journal processes call.
std::vector<Export> windowless() {
  using rt::ui::ArgType;
  return {{.name = "VALIDATEDAGBOEK",
           .parameters = {{.type = ArgType::Byte}, {.type = ArgType::Byte, .optional = true}},
           .with_result = [](const rt::ui::Arguments& a) {
             return rt::ui::Result::of_byte(VALIDATEDAGBOEK(a.byte_at(0), a.size() > 1 ? a.byte_at(1) : 0));
           },
           .result = ArgType::Byte},
          {.name = "CONTROLEDUBBELEBOEKING", .procedure = CONTROLEDUBBELEBOEKING},
          // The lines of a received purchase invoice in the entry in the DAGBOEKJOURNAAL buffer.
          {.name = "PROCESSONTVANGENFACTUUR",
           .parameters = {{.type = ArgType::Long}, {}},
           .typed = [](const rt::ui::Arguments& a) { ProcessOntvangenFactuur(a.long_at(0), a.text(1)); }}};
}

}  // namespace

void load() { g_life.load(); }
void unload() { g_life.unload(); }

void INIT(rt::ErrorObject* errors, rt::SettingsStore* settings) {
  if (!g_life.first_init(errors, settings, g_tables)) return;
  ovbase::start_libraries(uses(), errors, settings);
  ovledger::register_windows();
  g_exports = ovbase::exports_of("Ovledger", windowless());
}

void KILL() {
  if (!g_life.first_kill()) return;
  ovbase::stop_libraries(uses());
}

rt::ErrorObject* errors() { return g_life.errors_or_root(); }
rt::SettingsStore* settings() { return g_life.settings_or_root(); }

std::span<const ovbase::Library* const> uses() { return g_uses; }

std::span<const std::string_view> tables() { return g_tables; }

std::span<const Export> exports() { return g_exports; }

const Export* find_export(std::string_view name) { return ovbase::find_export(g_exports, name); }

}  // namespace Ovledger
