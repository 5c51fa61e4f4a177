#include "ovledger/ovledger.h"

#include <iterator>
#include <vector>

#include "ovbase/ovbase.h"
#include "ovcodes/ovcodes.h"
#include "ovledger/ledger/journal_access.h"
#include "ovledger/ledger/ledger_reports.h"
#include "ovledger/ledger/received_invoices.h"
#include "ovledger/receivables/clieop03.h"
#include "ovledger/receivables/payment_requests.h"
#include "ovledger/receivables/receivable_reports.h"
#include "ovledger/receivables/sepa.h"
#include "ovledger/statements/year_end_window.h"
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
          // The CLIEOP03 file of the telebanking entry in the buffer, on its payment date.
          {.name = "PROCESSTELEBANKIERENCLIEOP03",
           .parameters = {{.type = ArgType::Long}},
           .with_result = [](const rt::ui::Arguments& a) {
             return rt::ui::Result::of_byte(ProcessTelebankierenClieOp03(a.long_at(0)));
           },
           .result = ArgType::Byte},
          // The lines of a received purchase invoice in the entry in the DAGBOEKJOURNAAL buffer.
          {.name = "PROCESSONTVANGENFACTUUR",
           .parameters = {{.type = ArgType::Long}, {}},
           .typed = [](const rt::ui::Arguments& a) { ProcessOntvangenFactuur(a.long_at(0), a.text(1)); }},
          // The statement window's sheet over the work table it filled, the debtor in the buffer.
          {.name = "EXCELREKENINGOVERZICHT",
           .parameters = {{.type = ArgType::Byte}, {.type = ArgType::Byte}, {.type = ArgType::Long}},
           .typed = [](const rt::ui::Arguments& a) { ExcelRekeningoverzicht(a.byte_at(0), a.byte_at(1), a.long_at(2)); }},
          // The ledger reports of their options windows and of the journal forms.
          {.name = "REPORTDAGBOEKJOURNAAL",
           .parameters = {{.type = ArgType::Short}, {.type = ArgType::Byte}, {.type = ArgType::Byte}},
           .typed = [](const rt::ui::Arguments& a) { ReportDagboekJournaal(a.short_at(0), a.byte_at(1), a.byte_at(2)); }},
          {.name = "EXCELDAGBOEKJOURNAAL",
           .parameters = {{}, {}, {}},
           .typed = [](const rt::ui::Arguments& a) { ExcelDagboekJournaal(a.text(0), a.text(1), a.text(2)); }},
          {.name = "REPORTRECAPITULATIEGROOTBOEK",
           .parameters = {{.type = ArgType::Short}, {.type = ArgType::Byte}, {.type = ArgType::Byte}, {}},
           .typed = [](const rt::ui::Arguments& a) {
             ReportRecapitulatieGrootboek(a.short_at(0), a.byte_at(1), a.byte_at(2), a.text(3));
           }},
          {.name = "REPORTRECAPITULATIEDAGBOEK",
           .parameters = {{.type = ArgType::Byte}, {.type = ArgType::Short}, {.type = ArgType::Byte},
                          {.type = ArgType::Byte}, {}},
           .typed = [](const rt::ui::Arguments& a) {
             ReportRecapitulatieDagboek(a.byte_at(0), a.short_at(1), a.byte_at(2), a.byte_at(3), a.text(4));
           }},
          {.name = "REPORTRECAPITULATIEGROOTBOEKKOSTENPLAATS",
           .parameters = {{.type = ArgType::Short}, {.type = ArgType::Byte}, {.type = ArgType::Byte},
                          {.type = ArgType::Byte}, {}},
           .typed = [](const rt::ui::Arguments& a) {
             ReportRecapitulatieGrootboekKostenplaats(a.short_at(0), a.byte_at(1), a.byte_at(2), a.byte_at(3),
                                                      a.text(4));
           }},
          {.name = "REPORTGROOTBOEKKAART",
           .parameters = {{.type = ArgType::Long}, {.type = ArgType::Short}, {.type = ArgType::Byte},
                          {.type = ArgType::Byte}, {.type = ArgType::Byte}, {}, {.type = ArgType::Byte}},
           .typed = [](const rt::ui::Arguments& a) {
             ReportGrootboekkaart(a.long_at(0), a.short_at(1), a.byte_at(2), a.byte_at(3), a.byte_at(4), a.text(5),
                                  a.byte_at(6));
           }},
          {.name = "REPORTGROOTBOEKKOSTENPLAATS",
           .parameters = {{.type = ArgType::Short}, {.type = ArgType::Short}, {}},
           .typed = [](const rt::ui::Arguments& a) { ReportGrootboekKostenplaats(a.short_at(0), a.short_at(1), a.text(2)); }},
          {.name = "REPORTGROOTBOEKJOURNAAL", .procedure = ReportGrootboekJournaal},
          {.name = "REPORTDAGBOEKJOURNAALINKOOP",
           .parameters = {{.type = ArgType::Short}, {.type = ArgType::Byte}, {.type = ArgType::Byte}, {}},
           .typed = [](const rt::ui::Arguments& a) {
             ReportDagboekJournaalInkoop(a.short_at(0), a.byte_at(1), a.byte_at(2), a.text(3));
           }},
          {.name = "EXCELGROOTBOEKJOURNAAL", .procedure = ExcelGrootboekJournaal},
          // The SEPA file of the entry in the buffer, from its options window; the creditor
          // identifier of the own company.
          {.name = "PROCESSTELEBANKIERENSEPA",
           .parameters = {{.type = ArgType::Long}, {.type = ArgType::Short}, {.type = ArgType::Byte}, {}, {},
                          {.type = ArgType::Long}, {.type = ArgType::Real}},
           .with_result = [](const rt::ui::Arguments& a) {
             return rt::ui::Result::of_byte(ProcessTelebankierenSepa(a.long_at(0), a.short_at(1), a.byte_at(2), a.text(3),
                                                                     a.text(4), a.long_at(5), a.real_at(6)));
           },
           .result = ArgType::Byte},
          // The year transition's runs: the result of a year, the opening balance of the next,
          // the removal of an entry of an earlier run.
          {.name = "PROCESSRESULTAAT",
           .parameters = {{.type = ArgType::Short}},
           .with_result = [](const rt::ui::Arguments& a) {
             return rt::ui::Result::of_real(rt::Decimal::from_double(ProcessResultaat(a.short_at(0)), 2));
           },
           .result = ArgType::Real},
          {.name = "PROCESSJAAROVERGANG",
           .parameters = {{.type = ArgType::Short}, {.type = ArgType::Byte}, {.type = ArgType::Byte}},
           .typed = [](const rt::ui::Arguments& a) { ProcessJaarovergang(a.short_at(0), a.byte_at(1), a.byte_at(2)); }},
          {.name = "PROCESSJAAROVERGANGDELETE",
           .parameters = {{.type = ArgType::Long}},
           .typed = [](const rt::ui::Arguments& a) { ProcessJaarovergangDelete(a.long_at(0)); }},
          {.name = "GETSEPACREDITORIDENTIFIER",
           .with_result = [](const rt::ui::Arguments&) { return rt::ui::Result::of_text(GETSEPACREDITORIDENTIFIER()); },
           .result = ArgType::String},
          // The text of a payment request's status, for the lists and forms that show one.
          {.name = "DISPLAYTIKKIESTATUS",
           .parameters = {{.type = ArgType::Byte}},
           .with_result = [](const rt::ui::Arguments& a) { return rt::ui::Result::of_text(DISPLAYTIKKIESTATUS(a.byte_at(0))); },
           .result = ArgType::String}};
}

constexpr ovbase::LibraryParts g_parts{.name = "Ovledger", .tables = g_tables, .uses = g_uses,
                                       .register_windows = ovledger::register_windows, .windowless = windowless};

}  // namespace

void load() { g_life.load(); }
void unload() { g_life.unload(); }

void INIT(rt::ErrorObject* errors, rt::SettingsStore* settings) { g_life.init(g_parts, errors, settings); }
void KILL() { g_life.kill(g_parts); }

rt::ErrorObject* errors() { return g_life.errors_or_root(); }
rt::SettingsStore* settings() { return g_life.settings_or_root(); }

std::span<const ovbase::Library* const> uses() { return g_uses; }

std::span<const std::string_view> tables() { return g_tables; }

std::span<const Export> exports() { return g_life.exports(); }

const Export* find_export(std::string_view name) { return g_life.find_export(name); }

}  // namespace Ovledger
