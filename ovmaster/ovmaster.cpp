#include "ovmaster/ovmaster.h"

#include <iterator>
#include <string_view>
#include <vector>

#include "ovbase/ovbase.h"
#include "ovcodes/ovcodes.h"
#include "ovlogic/library.h"
#include "ovmaster/articles/artikel_browse.h"
#include "ovmaster/articles/artikel_dupliceren.h"
#include "ovmaster/articles/artikel_form.h"
#include "ovmaster/articles/artikel_prijsafspraak.h"
#include "ovmaster/articles/artikel_prijsinkoop.h"
#include "ovmaster/articles/artikel_report.h"
#include "ovmaster/articles/artikel_taal.h"
#include "ovmaster/articles/gerelateerd_artikel.h"
#include "ovmaster/articles/komt_voor_in.h"
#include "ovmaster/articles/product_report.h"
#include "ovmaster/articles/product_samenstelling_report.h"
#include "ovmaster/articles/samenstelling.h"
#include "ovmaster/relations/afspraken_kopie.h"
#include "ovmaster/relations/persoon_browse.h"
#include "ovmaster/relations/persoon_form.h"
#include "ovmaster/relations/persoon_report.h"
#include "ovmaster/relations/producten_report.h"
#include "ovmaster/relations/relatie_browse.h"
#include "ovmaster/relations/relatie_etiketten.h"
#include "ovmaster/relations/relatie_filter.h"
#include "ovmaster/relations/relatie_form.h"
#include "ovmaster/relations/relatie_print.h"
#include "ovmaster/relations/relatie_rapporten.h"
#include "ovmaster/relations/relatie_sorts.h"
#include "ovmaster/relations/shell.h"
#include "ovmaster/windows.h"
#include "ovpick/ovpick.h"
#include "ovtrade/ovtrade.h"

namespace Ovmaster {

namespace {

ovbase::LibraryLife g_life;

constexpr const ovbase::Library* g_uses[] = {&Ovbase::library, &Ovlogic::library, &Ovpick::library, &Ovcodes::library,
                                             &Ovtrade::library};

// The tables the library uses, in the order INIT hands them the error object.
constexpr std::string_view tables[] = {
    "BASIS", "REPARATIE", "REGEL", "ACTIVITEIT", "AANMANINGFACTUUR", "ACTIVITEITSOORT", "GERELATEERD",
    "MEMOSYSTEEM", "ARTIKELCATEGORIE", "AANMANING", "CATEGORIE", "LOGMAIL", "AFLEVERADRES",
    "ARTIKELMUTATIEMAGAZIJNPRIJS", "INTERESSE", "BRANCHE", "EXPORT", "USERS", "KOSTENPLAATS",
    "GERELATEERDARTIKEL", "BETALINGSCONDITIE", "BOEKINGSREGEL", "LAYOUT", "GROOTBOEKJOURNAAL",
    "DAGBOEKJOURNAAL", "FUNCTIE", "GROEP", "RELATIE", "LAYOUTCONTROL", "SCHEMA", "VOORRAAD", "RUBRIEK",
    "LAND", "MAGAZIJN", "VERKOOPFACTUUR", "PRIJSAFSPRAAK", "DAGBOEK", "SAMENSTELLING", "PRIJSINKOOP",
    "RELATIEBRANCHE", "PERSOONINTERESSE", "PRIJSVERKOOP", "PERSOON", "ARTIKEL", "VALUTA", "TAALARTIKEL",
    "TAAL", "BTWCODE", "TRAJECT", "RAYON", "VERZENDWIJZE", "VERKOOPORDER", "INKOOPORDER",
    "VERKOOPPAKBON", "PRODUCT", "VERKOOPFACTUURBTW", "MERK", "FAVORIET", "STALDIER", "BETAALMODULE",
    "BOEKINGSVOORSTEL", "VERKOOPDOEL", "VOERSOORT", "ADRCODE", "REFERENTIEGROOTBOEKSCHEMA",
    "TEONTVANGENFACTUREN", "RELATIEARTIKEL", "VOORSCHOTNOTA", "TAALCATEGORIE", "TAALTEKST",
    "REPARATIESTATUS", "B2BSYNCIN", "VERKOOPORDEREXTENSIE", "VOORRAADSUB", "VERKOOPAFROEPCONTRACT",
    "VERKOOPAFROEPREGEL", "TIKKIE", "PROJECT", "DOSSIERINDEX", "WCKOPPELING", "WCIN", "SUBCATEGORIE2",
    "SUBCATEGORIE1", "SUBCATEGORIE3",
};
static_assert(std::size(tables) == 84);

using ovbase::byte_argument;
using ovbase::long_argument;

// The option digit at `at` of a report's text argument ("E11"): 1 when it is "1".
constexpr std::uint8_t report_option(std::string_view argument, std::size_t at) {
  return at < argument.size() && argument[at] == '1' ? 1 : 0;
}

// BrowseGerelateerdArtikel by name: the code alone, the description the article's own.
void browse_gerelateerd_by_code(std::string_view code) {
  BrowseGerelateerdArtikel(code, ovmaster::article_description(code));
}

// ReportArtikel by name: its six arguments separated by ";" ("C;1;12;0;0;E").
void report_artikel_by_name(std::string_view text) {
  std::vector<std::string_view> parts;
  while (true) {
    const std::size_t at = text.find(';');
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) break;
    text.remove_prefix(at + 1);
  }
  parts.resize(6);
  ReportArtikel(parts[0].empty() ? "C" : parts[0], byte_argument(parts[1]),
                static_cast<std::int16_t>(long_argument(parts[2])), long_argument(parts[3]), byte_argument(parts[4]),
                parts[5].empty() ? "P" : parts[5]);
}

// The exported procedures (each with its window's header under relations/ or articles/): those
// the frame and the exported-name callers start with one text argument or none. The others
// take several arguments (ReportPersoon, UpdateRelatiePersoon) and are called through their
// headers by the windows of this library that open them, on the caller's thread.
constexpr Export g_exports[] = {
    // Relations and contact persons
    {.name = "BROWSERELATIE", .with_argument = BrowseRelatie},
    {.name = "BROWSEPERSOON", .procedure = BrowsePersoon},
    {.name = "PRESETPERSOON", .procedure = PresetPersoon},
    {.name = "UPDATERELATIE", .with_argument = UpdateRelatie},
    {.name = "UPDATEPERSOON", .with_argument = [](std::string_view relation) { UpdatePersoon(long_argument(relation)); }},
    {.name = "PROCESSCOPYAFSPRAKEN", .with_argument = ProcessCopyAfspraken},
    {.name = "SHELLOPENBESTAND", .with_argument = ShellOpenBestand},
    // Relation list print options: the kind, no group preset
    {.name = "PRESETRELATIE", .with_argument = [](std::string_view kind) { PresetRelatie(kind, 0); }},
    // Address labels (the sheets and the single label take their choices as parameters, called
    // through relatie_etiketten.h)
    {.name = "PRESETRELATIEETIKET", .with_argument = PresetRelatieEtiket},
    // Per-relation reports and the product composition report. A preset takes the relation's
    // number; a report the number and its output letter with its options as digits after it
    // ("E", "E11": quantity steps, margins); ReportProducten "1" with the prices.
    {.name = "PRESETRELATIEARTIKEL", .with_argument = [](std::string_view r) { PresetRelatieArtikel(long_argument(r)); }},
    {.name = "REPORTRELATIEARTIKEL",
     .with_number = [](std::int64_t r, std::string_view o) { ReportRelatieArtikel(static_cast<std::int32_t>(r), o.substr(0, 1)); }},
    {.name = "PRESETRELATIEAFSPRAKEN", .with_argument = [](std::string_view r) { PresetRelatieAfspraken(long_argument(r)); }},
    {.name = "REPORTRELATIEAFSPRAKEN",
     .with_number = [](std::int64_t r, std::string_view o) {
       ReportRelatieAfspraken(static_cast<std::int32_t>(r), o.substr(0, 1), report_option(o, 1), report_option(o, 2));
     }},
    {.name = "PRESETRELATIEINKOOPPRIJZEN",
     .with_argument = [](std::string_view r) { PresetRelatieInkoopprijzen(long_argument(r)); }},
    {.name = "REPORTRELATIEINKOOPPRIJZEN",
     .with_number = [](std::int64_t r, std::string_view o) {
       ReportRelatieInkoopprijzen(static_cast<std::int32_t>(r), o.substr(0, 1), report_option(o, 1));
     }},
    {.name = "REPORTPRODUCTEN", .with_argument = [](std::string_view p) { ReportProducten(p == "1" ? 1 : 0); }},
    // Related articles and the where-used list: the article's code (its description is read
    // from ARTIKEL); the row forms' mode.
    {.name = "BROWSEGERELATEERDARTIKEL", .with_argument = browse_gerelateerd_by_code},
    {.name = "UPDATEGERELATEERDARTIKEL",
     .with_argument = [](std::string_view mode) { UpdateGerelateerdArtikel(byte_argument(mode)); }},
    {.name = "UPDATEGERELATEERDARTIKELCHILD", .procedure = UpdateGerelateerdArtikelChild},
    {.name = "UPDATEGERELATEERDARTIKELPARENT", .procedure = UpdateGerelateerdArtikelParent},
    {.name = "WINDOWVERVANGGERELATEERDARTIKEL", .procedure = WindowVervangGerelateerdArtikel},
    {.name = "BROWSEKOMTVOORIN", .with_argument = BrowseKomtVoorIn},
    // Article purchase price form and article duplication
    {.name = "UPDATEARTIKELPRIJSINKOOP", .procedure = UpdateArtikelPrijsInkoop},
    {.name = "UPDATEARTIKELDUPLICEREN", .procedure = UpdateArtikelDupliceren},
    // Article price agreement
    {.name = "UPDATEARTIKELPRIJSAFSPRAAK", .procedure = UpdateArtikelPrijsAfspraak},
    // Article form
    {.name = "UPDATEARTIKEL", .procedure = UpdateArtikel},
    // Article texts per language: the article code and the language code as one text, "|"
    // between them ("A-100|UK"); empty: the row in the buffer, as the language list calls it.
    {.name = "UPDATEARTIKELTAAL", .with_argument = [](std::string_view text) {
       const ovmaster::ArtikelTaalArguments a = ovmaster::artikel_taal_arguments(text);
       UpdateArtikelTaal(a.article, a.language);
     }},
    // Article list
    {.name = "BROWSEARTIKEL", .procedure = BrowseArtikel},
    // Compositions: the window takes the product's code; its line form works on the buffer.
    {.name = "BROWSESAMENSTELLING", .with_argument = BrowseSamenstelling},
    {.name = "UPDATESAMENSTELLING", .procedure = UpdateSamenstelling},
    // Its print: the product's code, with the warehouse prices shown when the number is 1.
    {.name = "PRESETPRODUCT",
     .with_number = [](std::int64_t prices, std::string_view p) {
       PresetProduct(p, ovmaster::artikel_omschrijving(p), prices == 1 ? 1 : 0);
     }},
    {.name = "REPORTPRODUCT",
     .with_number = [](std::int64_t prices, std::string_view p) {
       ReportProduct(p, ovmaster::artikel_omschrijving(p), prices == 1 ? 1 : 0);
     }},
    // The article list's print options take the group; its report the sort letter, the short
    // list, the group, the brand, the last date and the output as "C;1;0;0;0;P".
    {.name = "PRESETARTIKEL",
     .with_argument = [](std::string_view g) { PresetArtikel(static_cast<std::int16_t>(long_argument(g))); }},
    {.name = "REPORTARTIKEL", .with_argument = report_artikel_by_name},
    {.name = "PRESETPRODUCTSAMENSTELLING", .procedure = PresetProductSamenstelling},
    // The price information and margin as digits, then the output: "11P", "00E".
    {.name = "REPORTPRODUCTSAMENSTELLING",
     .with_argument = [](std::string_view o) {
       ReportProductSamenstelling(report_option(o, 0), report_option(o, 1), o.size() > 2 ? o.substr(2, 1) : "P");
     }},
};

}  // namespace

void load() {
  // Keeps the relation list's sort keys in the program: they are declared when it starts.
  (void)ovmaster::relatie_sorts();
  // And the orders of the relation prints.
  ovmaster::declare_relatie_print_sorts();
  g_life.load();
}
void unload() { g_life.unload(); }

void INIT(rt::ErrorObject* errors, rt::SettingsStore* settings) {
  if (!g_life.first_init(errors, settings, tables)) return;
  ovbase::start_libraries(uses(), errors, settings);
  ovmaster::register_windows();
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

}  // namespace Ovmaster
