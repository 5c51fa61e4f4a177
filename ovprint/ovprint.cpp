/*
 * Describes the document library to the shared life cycle in ovbase and lists what it exports. One
 * constant record ties together the tables, the imported libraries, the window registration and
 * the function that builds the export list, and INIT and KILL both hand that record to the single
 * life object. An export is an entry with a name, its parameter types and a small lambda that
 * unpacks the arguments by position and calls the typed C++ procedure. A call by name therefore
 * runs from find_export to the entry, through its lambda, and into the document's own code.
 */
#include "ovprint/ovprint.h"

#include <iterator>
#include <vector>

#include "ovbase/ovbase.h"
#include "ovlogic/library.h"
#include "ovprint/document_frame.h"
#include "ovprint/electronic_documents.h"
#include "ovprint/labels.h"
#include "ovprint/letters.h"
#include "ovprint/paklijst.h"
#include "ovprint/pdf_engine.h"
#include "ovprint/purchase_documents.h"
#include "ovprint/repair_documents.h"
#include "ovprint/report_account_card.h"
#include "ovprint/report_goods_received.h"
#include "ovprint/report_open_items.h"
#include "ovprint/report_price_list.h"
#include "ovprint/sales_documents.h"
#include "ovprint/windows.h"

namespace Ovprint {

namespace {

// The one piece of changing state here; the tables, the imports and the parts record are
// constants. Load, unload, INIT, KILL and the lookups all go through it.
ovbase::LibraryLife g_life;

// The order carries meaning: Ovbase is started before Ovlogic and stopped after it. The array is
// static, so the span that uses() gives out stays valid.
constexpr const ovbase::Library* g_uses[] = {&Ovbase::library, &Ovlogic::library};

// The tables the documents read, in the order INIT hands them the error object.
constexpr std::string_view tables[] = {
    "BASIS", "REPARATIE", "REGEL", "ACTIVITEIT", "AANMANINGFACTUUR", "ACTIVITEITSOORT", "GERELATEERD",
    "MEMOSYSTEEM", "ARTIKELCATEGORIE", "AANMANING", "CATEGORIE", "LOGMAIL", "AFLEVERADRES",
    "ARTIKELMUTATIEMAGAZIJNPRIJS", "INTERESSE", "BRANCHE", "EXPORT", "USERS", "KOSTENPLAATS",
    "GERELATEERDARTIKEL", "BETALINGSCONDITIE", "BOEKINGSREGEL", "LAYOUT", "GROOTBOEKJOURNAAL",
    "DAGBOEKJOURNAAL", "FUNCTIE", "GROEP", "RELATIE", "LAYOUTCONTROL", "SCHEMA", "VOORRAAD", "RUBRIEK",
    "LAND", "MAGAZIJN", "VERKOOPFACTUUR", "PRIJSAFSPRAAK", "DAGBOEK", "SAMENSTELLING", "PRIJSINKOOP",
    "RELATIEBRANCHE", "PERSOONINTERESSE", "PRIJSVERKOOP", "PERSOON", "ARTIKEL", "VALUTA", "TAALARTIKEL",
    "TAAL", "BTWCODE", "TRAJECT", "RAYON", "VERZENDWIJZE", "VERKOOPORDER", "INKOOPORDER",
    "VERKOOPPAKBON", "PRODUCT", "VERKOOPFACTUURBTW", "OPENPOSTEN", "SERIENUMMER", "MERK", "FAVORIET",
    "STALDIER", "BETAALMODULE", "BOEKINGSVOORSTEL", "VERKOOPDOEL", "VOERSOORT", "ADRCODE",
    "REFERENTIEGROOTBOEKSCHEMA", "TEONTVANGENFACTUREN", "RELATIEARTIKEL", "VOORSCHOTNOTA",
    "TAALCATEGORIE", "TAALTEKST", "REPARATIESTATUS", "B2BSYNCIN", "VERKOOPORDEREXTENSIE", "ZENDING",
    "VOORRAADSUB", "VERKOOPAFROEPCONTRACT", "VERKOOPAFROEPREGEL", "TIKKIE", "PROJECT", "DOSSIERINDEX",
    "WCKOPPELING", "WCIN", "SUBCATEGORIE2", "SUBCATEGORIE1", "SUBCATEGORIE3",
};
// Guards the list against slips in editing. A forgotten comma, for instance, would join two
// neighbouring names into one literal and still compile, but the count would drop to 86 and stop
// the build here. Change the number together with the list.
static_assert(std::size(tables) == 87);

// Every procedure the library exports: its reports and its services.
std::vector<Export> reports() {
  using rt::ui::ArgType;
  // Shorthands for the parameter lists below. A default Parameter is a required text, so
  // optional_text only has to set the flag. In the lists below, an optional parameter stands last.
  constexpr rt::ui::Parameter text{}, byte{.type = ArgType::Byte},
      optional_text{.optional = true}, lng{.type = ArgType::Long}, optional_byte{.type = ArgType::Byte, .optional = true};
  // The index in each lambda must match the parameter's position and its accessor the parameter's
  // type: in REPORTAANMANING the fifth parameter is text and is read as a.text(4). Nothing checks
  // this at compile time. An entry with with_result also declares a result type, which has to
  // agree with the Result it builds, while a typed entry hands nothing back.
  return {
      {.name = "REPORTOFFERTE", .parameters = {byte, byte, text, text},
       .with_result = [](const rt::ui::Arguments& a) {
         return rt::ui::Result::of_byte(ReportOfferte(a.byte_at(0), a.byte_at(1), a.text(2), a.text(3)));
       },
       .result = ArgType::Byte},
      {.name = "REPORTBEVESTIGING", .parameters = {byte, byte, byte, text, text, optional_text},
       .with_result = [](const rt::ui::Arguments& a) {
         // The sixth parameter may be left out of a call, yet index 5 is read either way.
         return rt::ui::Result::of_byte(
             ReportBevestiging(a.byte_at(0), a.byte_at(1), a.byte_at(2), a.text(3), a.text(4), a.text(5)));
       },
       .result = ArgType::Byte},
      {.name = "REPORTPAKBON", .parameters = {byte, byte, byte, text},
       .typed = [](const rt::ui::Arguments& a) { ReportPakbon(a.byte_at(0), a.byte_at(1), a.byte_at(2), a.text(3)); }},
      {.name = "REPORTVERKOOPFACTUUR", .parameters = {byte, byte, byte, text, optional_text},
       // What became of the invoice (ovprint/document_outcome.h), so a bulk run keeps every outcome.
       .with_result = [](const rt::ui::Arguments& a) {
         // The enumerator's number itself goes to the caller, so renumbering DocumentOutcome
         // changes what callers by name receive. REPORTPAKBON differs: it returns nothing and
         // leaves 1 or 2 in GLOBALRESPONSE.
         return rt::ui::Result::of_byte(static_cast<std::uint8_t>(
             ReportVerkoopFactuur(a.byte_at(0), a.byte_at(1), a.byte_at(2), a.text(3), a.text(4))));
       },
       .result = ArgType::Byte},
      {.name = "REPORTAFROEPCONTRACT", .parameters = {byte, byte, text, text, optional_byte},
       .with_result = [](const rt::ui::Arguments& a) {
         return rt::ui::Result::of_byte(ReportAfroepContract(a.byte_at(0), a.byte_at(1), a.text(2), a.text(3), a.byte_at(4)));
       },
       .result = ArgType::Byte},
      {.name = "REPORTAANMANING", .parameters = {lng, byte, byte, byte, text, text, byte},
       .typed = [](const rt::ui::Arguments& a) {
         ReportAanmaning(a.long_at(0), a.byte_at(1), a.byte_at(2), a.byte_at(3), a.text(4), a.text(5), a.byte_at(6));
       }},
      // The statement's date is a day number, passed as a LONG.
      {.name = "REPORTREKENINGOVERZICHT", .parameters = {byte, byte, byte, byte, byte, lng, text, lng, optional_byte},
       .with_result = [](const rt::ui::Arguments& a) {
         // The two LONGs sit at 5 and 7 with the text between them at 6. A parameter inserted
         // earlier shifts every later index, here and in the list above.
         return rt::ui::Result::of_byte(ReportRekeningOverzicht(a.byte_at(0), a.byte_at(1), a.byte_at(2), a.byte_at(3),
                                                                a.byte_at(4), a.long_at(5), a.text(6), a.long_at(7),
                                                                a.byte_at(8)));
       },
       .result = ArgType::Byte},
      {.name = "REPORTINKOOPORDER", .parameters = {byte, byte, text, text, byte},
       .with_result = [](const rt::ui::Arguments& a) {
         return rt::ui::Result::of_byte(ReportInkooporder(a.byte_at(0), a.byte_at(1), a.text(2), a.text(3), a.byte_at(4)));
       },
       .result = ArgType::Byte},
      {.name = "REPORTAANVRAAG", .parameters = {byte, byte, text, text},
       .with_result = [](const rt::ui::Arguments& a) {
         return rt::ui::Result::of_byte(ReportAanvraag(a.byte_at(0), a.byte_at(1), a.text(2), a.text(3)));
       },
       .result = ArgType::Byte},
      {.name = "REPORTREPARATIE", .parameters = {byte, byte, byte, text},
       .with_result = [](const rt::ui::Arguments& a) {
         return rt::ui::Result::of_byte(ReportReparatie(a.byte_at(0), a.byte_at(1), a.byte_at(2), a.text(3)));
       },
       .result = ArgType::Byte},
      // The services the documents of other libraries call by name (the mail window among the
      // declared windows).
      {.name = "CHECKPDFENGINE", .parameters = {},
       .with_result = [](const rt::ui::Arguments&) { return rt::ui::Result::of_byte(CHECKPDFENGINE()); },
       .result = ArgType::Byte},
      {.name = "REPLACEPDF", .parameters = {text},
       .with_result = [](const rt::ui::Arguments& a) { return rt::ui::Result::of_byte(REPLACEPDF(a.text(0))); },
       .result = ArgType::Byte},
      {.name = "FINDREPLACE", .parameters = {text, text, text},
       .with_result = [](const rt::ui::Arguments& a) {
         // Qualified because FINDREPLACE lives in the lower-case ovprint namespace, which C++
         // keeps apart from the Ovprint namespace around this code.
         return rt::ui::Result::of_text(ovprint::FINDREPLACE(a.text(0), a.text(1), a.text(2)));
       },
       .result = ArgType::String},
      // The electronic documents; their result is GLOBALRESPONSE.
      {.name = "PROCESSVERKOOPFACTUURUBL", .parameters = {lng, text},
       .typed = [](const rt::ui::Arguments& a) { ProcessVerkoopFactuurUBL(a.long_at(0), a.text(1)); }},
      {.name = "PROCESSEDIVERKOOPFACTUUR", .parameters = {lng, optional_byte},
       .typed = [](const rt::ui::Arguments& a) { ProcessEDIverkoopFactuur(a.long_at(0), a.byte_at(1)); }},
      {.name = "PROCESSPAKLIJSTEDI", .parameters = {lng},
       .typed = [](const rt::ui::Arguments& a) { ProcessPaklijstEDI(a.long_at(0)); }},
      {.name = "GETMESSAGEID", .parameters = {},
       .with_result = [](const rt::ui::Arguments&) { return rt::ui::Result::of_text(GETMESSAGEID()); },
       .result = ArgType::String},
      {.name = "GETEAN", .parameters = {text},
       .with_result = [](const rt::ui::Arguments& a) { return rt::ui::Result::of_real(rt::Decimal::from_double(GETEAN(a.text(0)), 0)); },
       .result = ArgType::Real},
  };
}

// The export list is given as the function reports, not as a finished list, because a filled
// vector cannot be part of this compile-time constant. Windows come separately, through
// register_windows.
constexpr ovbase::LibraryParts g_parts{.name = "Ovprint", .tables = tables, .uses = g_uses,
                                       .register_windows = ovprint::register_windows, .windowless = reports};

}  // namespace

void load() { g_life.load(); }
void unload() { g_life.unload(); }

// Several libraries may call this, so the decision whether a call is the first one is left to
// g_life. KILL passes the same record, which names the libraries to stop.
void INIT(rt::ErrorObject* errors, rt::SettingsStore* settings) { g_life.init(g_parts, errors, settings); }
void KILL() { g_life.kill(g_parts); }

rt::ErrorObject* errors() { return g_life.errors_or_root(); }
rt::SettingsStore* settings() { return g_life.settings_or_root(); }

// Needs no INIT, as it reads the constant array and not g_life.
std::span<const ovbase::Library* const> uses() { return g_uses; }

// The builder function reaches g_life only through the record INIT passes, which is why there is
// no list to give before that.
std::span<const Export> exports() { return g_life.exports(); }

const Export* find_export(std::string_view name) { return g_life.find_export(name); }

}  // namespace Ovprint
