/*
 * Describes the library by a fixed set of parts (its name, its tables, the libraries it uses, the
 * function that registers its windows and the one that lists its other exports) and forwards the
 * entry points to one shared life object. INIT and KILL hand that object the parts, while load and
 * unload go without them; the exports, the error object and the settings are asked of the same
 * object. An export that is not a window couples a name and a parameter list to a small function,
 * which takes the arguments by position and calls the typed procedure.
 */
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

// The state behind the entry points: each function outside the unnamed namespace goes through it,
// except uses(), which reads only the constant array below.
ovbase::LibraryLife g_life;

// Holds addresses only, fixed at compile time, so it does not depend on the other libraries'
// objects being constructed first. Both g_parts and uses() point at this one array.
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
// Stops the build when a name is added or dropped without changing the number with it. It guards
// the count alone: a misspelled name, or two names swapped in an order that INIT passes on, still
// gives 84.
static_assert(std::size(tables) == 84);

using rt::ui::ArgType;
using rt::ui::Arguments;

// What the library exports beside its registered windows: the reports its print options
// windows run, the dispatcher of the related-article row forms and the shell's open.
std::vector<Export> windowless() {
  // One name per parameter type, to keep the table below readable. text leaves the type at its
  // default, and the functions read those positions with a.text().
  constexpr rt::ui::Parameter text{}, byte{.type = ArgType::Byte}, number{.type = ArgType::Long},
      small{.type = ArgType::Short};
  // The positions in each function count from 0 and must follow its parameter list, which the
  // compiler does not compare. REPORTRELATIEAFSPRAKEN, for one, declares {number, text, byte,
  // byte} and so reads long_at(0), text(1), byte_at(2) and byte_at(3). Whoever inserts a parameter
  // must shift the later positions as well.
  return {
      // The caller's window (unused here) and what the desktop opens.
      {.name = "SHELLOPENBESTAND", .parameters = {number, text},
       .typed = [](const Arguments& a) { ShellOpenBestand(a.text(1)); }},
      // The per-relation reports: the relation, the output ("P", "E") and their options.
      {.name = "REPORTRELATIEARTIKEL", .parameters = {number, text},
       .typed = [](const Arguments& a) { ReportRelatieArtikel(a.long_at(0), a.text(1)); }},
      {.name = "REPORTRELATIEAFSPRAKEN", .parameters = {number, text, byte, byte},
       .typed = [](const Arguments& a) { ReportRelatieAfspraken(a.long_at(0), a.text(1), a.byte_at(2), a.byte_at(3)); }},
      {.name = "REPORTRELATIEINKOOPPRIJZEN", .parameters = {number, text, byte},
       .typed = [](const Arguments& a) { ReportRelatieInkoopprijzen(a.long_at(0), a.text(1), a.byte_at(2)); }},
      {.name = "REPORTPRODUCTEN", .parameters = {byte, byte, text},
       .typed = [](const Arguments& a) { ReportProducten(a.byte_at(0), a.byte_at(1), a.text(2)); }},
      {.name = "UPDATEGERELATEERDARTIKEL", .parameters = {byte},
       .typed = [](const Arguments& a) { UpdateGerelateerdArtikel(a.byte_at(0)); }},
      {.name = "REPORTPRODUCT", .parameters = {text, text, byte},
       .typed = [](const Arguments& a) { ReportProduct(a.text(0), a.text(1), a.byte_at(2)); }},
      // The sort letter, the short list, the group, the brand, the last date and the output.
      {.name = "REPORTARTIKEL", .parameters = {text, byte, small, number, byte, text},
       .typed = [](const Arguments& a) {
         // Position 2 is declared Short and position 3 Long, so they are read with short_at and
         // long_at; a change of type belongs in both places.
         ReportArtikel(a.text(0), a.byte_at(1), a.short_at(2), a.long_at(3), a.byte_at(4), a.text(5));
       }},
      // The price information, the margin and the output.
      {.name = "REPORTPRODUCTSAMENSTELLING", .parameters = {byte, byte, text},
       .typed = [](const Arguments& a) { ReportProductSamenstelling(a.byte_at(0), a.byte_at(1), a.text(2)); }},
  };
}

// Stores the two functions without calling them, so nothing is registered or listed when this
// constant is made.
constexpr ovbase::LibraryParts g_parts{.name = "Ovmaster", .tables = tables, .uses = g_uses,
                                       .register_windows = ovmaster::register_windows, .windowless = windowless};

}  // namespace

// The result of relatie_sorts() is dropped because the reference itself counts: a linker may leave
// an object file of a static library out when nothing refers to it, and its start-up declarations
// with it. Both calls come before the life object loads, so the sort orders exist by then.
void load() {
  // Keeps the relation list's sort keys in the program: they are declared when it starts.
  (void)ovmaster::relatie_sorts();
  // And the orders of the relation prints.
  ovmaster::declare_relatie_print_sorts();
  g_life.load();
}
void unload() { g_life.unload(); }

// Gives the life object the same parts that KILL gives it, so that starting and stopping work from
// one description. The two pointers are passed on without a test for null here.
void INIT(rt::ErrorObject* errors, rt::SettingsStore* settings) { g_life.init(g_parts, errors, settings); }
void KILL() { g_life.kill(g_parts); }

rt::ErrorObject* errors() { return g_life.errors_or_root(); }
rt::SettingsStore* settings() { return g_life.settings_or_root(); }

// A view of a constant array that lasts as long as the program, so it can be asked before INIT and
// kept.
std::span<const ovbase::Library* const> uses() { return g_uses; }

std::span<const Export> exports() { return g_life.exports(); }

const Export* find_export(std::string_view name) { return g_life.find_export(name); }

}  // namespace Ovmaster
