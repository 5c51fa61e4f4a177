/*
 * Ties the code-table procedures into one library with a life cycle and a list of exports. The
 * work is done by one LibraryLife object: INIT and KILL pass it the same description of tables,
 * used libraries, windows and windowless procedures, and the other functions ask it for what it
 * holds. The order is load, INIT, use, KILL, unload. Note the two namespaces: Ovcodes holds this
 * life cycle, while lower-case ovcodes holds the declarations and register_windows.
 */
#include "ovcodes/ovcodes.h"

#include <iterator>
#include <utility>
#include <vector>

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

// The library's one piece of changing state: the error object, the settings store and the exports
// are all reached through it. The functions below hold nothing themselves.
ovbase::LibraryLife g_life;

// The order is that of starting, so a library that another one here relies on must stand before
// it. uses() returns a view of this array, which is valid for the whole run of the program.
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
// Stops the build when a table is added or dropped without a deliberate change of the count. The
// description of INIT in the header gives the same number and must follow it.
static_assert(std::size(tables) == 87);

using rt::ui::ArgType;

// What the library exports beside its registered windows: the reports the print options
// windows run (the output as one STRING), the warehouse's history clean-up and the group
// images' run.
std::vector<Export> windowless() {
  // A procedure taking one text goes in with_text. Other signatures use typed with a parameter
  // list, whose positions must agree with the indexes read in the closure: REPORTGROEP declares
  // two parameters and reads text(0) and text(1), while the history clean-up declares one Byte and
  // reads byte_at(0). A new report needs an entry here to be found by name; windows come in
  // through register_windows instead.
  return {
      {.name = "REPORTSCHEMA", .with_text = ReportSchema},
      {.name = "REPORTRUBRIEK", .with_text = ReportRubriek},
      {.name = "REPORTKOSTENPLAATS", .with_text = ReportKostenplaats},
      {.name = "REPORTDAGBOEK", .with_text = ReportDagboek},
      {.name = "REPORTBTW", .with_text = ReportBtw},
      {.name = "REPORTVALUTA", .with_text = ReportValuta},
      {.name = "REPORTRAYON", .with_text = ReportRayon},
      {.name = "REPORTBETALINGSCONDITIE", .with_text = ReportBetalingsconditie},
      {.name = "REPORTVERZENDWIJZE", .with_text = ReportVerzendwijze},
      {.name = "REPORTMAGAZIJN", .with_text = ReportMagazijn},
      {.name = "PROCESSCLEARMAGAZIJNHISTORIE", .parameters = {{.type = ArgType::Byte}},
       .typed = [](const rt::ui::Arguments& a) { ProcessClearMagazijnHistorie(a.byte_at(0)); }},
      {.name = "REPORTTAAL", .with_text = ReportTaal},
      {.name = "REPORTFUNCTIE", .with_text = ReportFunctie},
      {.name = "REPORTACTIVITEITSOORT", .with_text = ReportActiviteitsoort},
      {.name = "REPORTBRANCHE", .with_text = ReportBranche},
      {.name = "REPORTINTERESSE", .with_text = ReportInteresse},
      {.name = "REPORTREPARATIESTATUS", .with_text = ReportReparatieStatus},
      {.name = "REPORTGROEP", .parameters = {{}, {}},
       .typed = [](const rt::ui::Arguments& a) { ReportGroep(a.text(0), a.text(1)); }},
      {.name = "PROCESSGROEPAFBEELDING", .with_text = ProcessGroepAfbeelding},
      {.name = "REPORTMERK", .with_text = ReportMerk},
      {.name = "REPORTSTALDIER", .with_text = ReportStaldier},
      {.name = "REPORTADRCODE", .with_text = ReportAdrCode},
  };
}

// INIT and KILL must work from the same description, so that what is started is also what is
// stopped. Windows and exports are given as functions, so nothing is registered or built until
// they are called.
constexpr ovbase::LibraryParts g_parts{.name = "Ovcodes", .tables = tables, .uses = g_uses,
                                       .register_windows = ovcodes::register_windows, .windowless = windowless};

}  // namespace

void load() { g_life.load(); }
void unload() { g_life.unload(); }

// The two arguments are adopted separately. After a first INIT with null errors and a given
// settings store, errors() returns the library's own object and settings() the caller's.
void INIT(rt::ErrorObject* errors, rt::SettingsStore* settings) { g_life.init(g_parts, errors, settings); }
void KILL() { g_life.kill(g_parts); }

// Callers must allow for null here, as UpdateTaalTekst does before it reports a refusal.
rt::ErrorObject* errors() { return g_life.errors(); }
rt::SettingsStore* settings() { return g_life.settings(); }

std::span<const ovbase::Library* const> uses() { return g_uses; }

std::span<const Export> exports() { return g_life.exports(); }

// After INIT, "reporttaal" finds the entry REPORTTAAL, whose with_text runs ReportTaal. An unknown
// name gives null, so test the result before using it.
const Export* find_export(std::string_view name) { return g_life.find_export(name); }

}  // namespace Ovcodes
