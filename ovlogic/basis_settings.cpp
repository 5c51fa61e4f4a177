/*
 * Holds the catalogue of the settings kept per administration and reads a setting by its key. The
 * section functions append entries written as Def chains, build joins them in a fixed order, and
 * Catalogue indexes them by folded key on first use. basis_setting looks the entry up, works out
 * its default and asks GETBASISVAR for the stored text; basis_number, basis_switch and basis_real
 * convert that text. A key that is not in the catalogue is a fault, so a new setting must be added
 * here before it can be read by these functions.
 */
#include "ovlogic/basis_settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <functional>
#include <array>
#include <limits>
#include <map>
#include <stdexcept>
#include <utility>

#include "ovbase/dictionary/globals.h"
#include "ovlogic/secrets.h"
#include "ovlogic/settings.h"
#include "runtime/core/fault.h"
#include "runtime/core/text.h"

namespace Ovlogic {

namespace {

// ------------------------------------------------------------------------------------------
// The pieces the catalogue is written with.

BasisValueType str(int width) { return {.type = BasisType::String, .width = width}; }
// A switch is a Byte with a mark. The mark matters for the range: BasisSetting::high returns 1 for
// it, where the width of one digit alone would allow 9.
BasisValueType sw() { return {.type = BasisType::Byte, .width = 1, .is_switch = true}; }
// Here and in the numeric helpers below, digits 0 means that no number of digits is set and the
// range is that of the type. byte_() therefore runs to 255 and byte_(1) to 9.
BasisValueType byte_(int digits = 0) { return {.type = BasisType::Byte, .width = digits}; }
BasisValueType shrt(int digits = 0) { return {.type = BasisType::Short, .width = digits}; }
BasisValueType ushrt(int digits = 0) { return {.type = BasisType::UShort, .width = digits}; }
BasisValueType lng(int digits = 0) { return {.type = BasisType::Long, .width = digits}; }
BasisValueType real(int digits = 0) { return {.type = BasisType::Real, .width = digits}; }
// The stored text is the code of a choice, the first member of each pair, and not the description
// shown beside it. The width is that of the stored text and may be larger than the codes need, as
// with the one-letter codes in a width of 20 among the orders.
BasisValueType choice(int width, std::vector<BasisChoice> choices) {
  return {.type = BasisType::String, .width = width, .choices = std::move(choices)};
}

// A setting, its properties given one by one.
class Def {
public:
  // Key and type are the two things an entry cannot do without; whatever the chain does not set
  // keeps the initial value of BasisSetting.
  Def(std::string key, BasisValueType type) {
    s_.key = std::move(key);
    s_.type = std::move(type);
  }
  // Ties the setting to a global variable, given as the variable together with its name. An entry
  // in the catalogue has either this or the window value of loc, or neither.
  Def& glo(BasisGlobal g) {
    s_.global = std::move(g);
    return *this;
  }
  // Records only the name of the window's value as text. Unlike glo it holds no link to a
  // variable, so the compiler does not notice a name that is spelled differently elsewhere.
  Def& loc(std::string name) {
    s_.window_value = std::move(name);
    return *this;
  }
  // Gives the place on the window and the texts there. An entry that never calls this stays
  // without a tab of its own, as those of outside_window do.
  Def& on(BasisTab tab, std::string text, std::string tip = {}) {
    s_.tab = tab;
    s_.text = std::move(text);
    s_.tip = std::move(tip);
    return *this;
  }
  // Entries belong together when this text is equal, so a group spread over several calls must
  // repeat it letter for letter.
  Def& group(std::string g) {
    s_.group = std::move(g);
    return *this;
  }
  Def& hidden() {
    s_.hidden = true;
    return *this;
  }
  // The width of the entry field, kept apart from the width of the stored text. It must come after
  // the type is set, which the constructor takes care of.
  Def& entry(int characters) {
    s_.type.entry_width = characters;
    return *this;
  }
  // Replaces the list of readers, whereas writers adds to what is there: a second call of this in
  // one chain would drop the first list.
  Def& by(std::initializer_list<int> readers) {
    s_.readers = readers;
    return *this;
  }
  // This, folder and other fill the same fallback field, so the last one in a chain wins. A
  // constant is returned by basis_default exactly as written here, also for numbers and switches,
  // which is why those are given as "0" or "15".
  Def& dflt(std::string text) {
    s_.fallback = {BasisDefaultKind::Constant, std::move(text)};
    return *this;
  }
  // The text is a folder name below the folder of the administration. The full path is made when
  // the default is asked for and not here, because the catalogue is built once while the
  // administration's folder is only known at the time of reading.
  Def& folder(std::string below) {
    s_.fallback = {BasisDefaultKind::AdminFolder, std::move(below)};
    return *this;
  }
  // The setting takes the value of another key while it has none itself. That key must be in the
  // catalogue, as basis_default reads it through basis_setting, and two settings must not point at
  // each other, or the reading would never end.
  Def& other(std::string key) {
    s_.fallback = {BasisDefaultKind::OtherKey, std::move(key)};
    return *this;
  }
  // Written by the window's OK in `step`, and by `also`.
  Def& save(int step, unsigned also = WrittenByNone) {
    // The step says in which part of the window's OK the value is written. Entries of one tab can
    // have different steps, so the step cannot be derived from the tab.
    s_.save_step = step;
    // Added with |= so that save and writers may stand in either order in a chain without undoing
    // each other.
    s_.writers |= WrittenByWindow | also;
    return *this;
  }
  // For settings that are written elsewhere than by the window's OK. It leaves the save step
  // alone, so an entry with only this has no step in that window.
  Def& writers(unsigned w) {
    s_.writers |= w;
    return *this;
  }
  // Sets the step in which the setting is loaded and the condition for it. Without a condition it
  // is loaded each time; the EDI and mail server entries are the ones that pass one.
  Def& load(int step, BasisLoadWhen when = BasisLoadWhen::Always) {
    s_.load_step = step;
    s_.load_when = when;
    return *this;
  }
  // Only sets the mark on the entry. The reading functions in this file do not look at it and
  // treat the key like the others.
  Def& secret() {
    s_.secret = true;
    return *this;
  }
  // Moves the entry out, so a Def is spent after this call and must not be used or added again.
  BasisSetting done() { return std::move(s_); }

private:
  BasisSetting s_;
};

// Spells the name and passes the variable from the same two words, so they cannot drift apart:
// GV(GLO, WEBSERVER) becomes basis_global("GLO:WEBSERVER", GLO::WEBSERVER).
#define GV(ns, name) basis_global(#ns ":" #name, ns::name)

// The position is the colour number minus one: 1 is "Paars" and 6 is "Rood". The names serve as
// default texts and through basis_colour_name. The loops over basis_colours index this array
// without a check, so the two must keep the same count.
constexpr std::array<std::string_view, 6> colour_names = {"Paars", "Blauw", "Groen", "Geel", "Oranje", "Rood"};
// The position is the legend kind minus one, and the same kind is the first index of GLO::LEGENDA.
// Changing the order would make the stored keys of one kind fill the texts of another.
constexpr std::array<std::string_view, 5> legend_prefixes = {"DBJ", "VKF", "VKO", "IKO", "REP"};

using T = BasisTab;
// Short names for the writer flags, passed as the second argument of save to say who writes the
// key besides the window.
constexpr unsigned wizard = WrittenByWizard;
constexpr unsigned base_data = WrittenByBaseData;

// Shared by the two stock checks in stock, so both offer the same codes. It is a vector at
// namespace level and is filled at program start; the catalogue that copies it must therefore not
// be asked for from a static initialiser in another source file.
const std::vector<BasisChoice> checks = {{"G", "Geen"}, {"S", "Signaleren"}, {"B", "Blokkeren"}};

// The six texts of a legend, flag, label, marker or trajectory group, one key per colour.
void family(std::vector<BasisSetting>& out, const std::string& prefix, int width,
            const std::function<BasisGlobal(int colour)>& global, bool colour_default, BasisTab tab,
            const std::string& group, std::initializer_list<int> readers, int save_step, int load_step,
            const std::string& tip = {}) {
  // Colours count from 1, in the key as well as in the global. With prefix "TekstVlag" this makes
  // TekstVlag1 to TekstVlag6, each with the global that the callback returns for that number.
  for (int n = 1; n <= basis_colours; ++n) {
    Def d(prefix + std::to_string(n), str(width));
    d.glo(global(n)).on(tab, {}, tip).group(group).by(readers).save(save_step).load(load_step);
    // The default is the colour's own name, so for n = 3 an entry that was never filled in reads
    // "Groen". Both present callers ask for it.
    if (colour_default) d.dflt(std::string(colour_names[static_cast<std::size_t>(n - 1)]));
    out.push_back(d.done());
  }
}

// A second index of 0 means that there is none: ("GLO:TEKSTFLAG", 3) gives "GLO:TEKSTFLAG[3]" and
// ("GLO:LEGENDA", 2, 4) gives "GLO:LEGENDA[2,4]". This works because the arrays are used from
// index 1.
std::string element_name(const char* array, int i, int j = 0) {
  std::string name = std::string(array) + "[" + std::to_string(i);
  if (j) name += "," + std::to_string(j);
  return name + "]";
}

using Catalog = std::vector<BasisSetting>;

// Empties the Def it is given, see done; the loops below therefore pass each one exactly once.
void add(Catalog& c, Def& d) { c.push_back(d.done()); }

// Adds the six texts of one legend kind. Kind 2 gives VKFLegenda1 to VKFLegenda6 on
// GLO::LEGENDA[2][1] to [2][6]. basis_legend_key composes the same keys for the readers, so a
// change in the way the key is built has to be made in both places.
void legend(Catalog& c, int kind, BasisTab tab, const char* group) {
  family(c, std::string(legend_prefixes[static_cast<std::size_t>(kind - 1)]) + "Legenda", 20,
         [kind](int n) { return basis_global(element_name("GLO:LEGENDA", kind, n), GLO::LEGENDA[kind][n]); },
         true, tab, group, {8, 9, 12, 14, 22}, 7, 7);
}

// The entries with a caption are saved in step 2 and loaded in step 4 into their globals. Postcode
// and place carry the same caption because one label covers both fields. The country is the only
// one with a default, "NL"; the rest read empty until they are filled in.
void company(Catalog& c) {
  // ---- Algemeen: the own company ---------------------------------------------------------
  {
    // The chains return a reference to a temporary, from which the array element is copied before
    // the temporary is gone. The order in the array becomes the order in the catalogue; the other
    // sections are built in the same manner.
    Def d[] = {
        Def("AangeverNaam", str(40)).glo(GV(GLO, AANGEVERNAAM)).on(T::Algemeen, "Bedrijfs&naam (aangever):").by({10, 11, 16, 17, 18, 24}).save(2).load(4),
        Def("AangeverAdres", str(40)).glo(GV(GLO, AANGEVERADRES)).on(T::Algemeen, "&Adres:").by({10, 11, 16, 17, 24}).save(2).load(4),
        Def("AangeverHuisnummer", lng(6)).glo(GV(GLO, AANGEVERHUISNUMMER)).on(T::Algemeen, "&Huisnummer:").by({10}).save(2).load(4),
        Def("AangeverToevoeging", str(10)).glo(GV(GLO, AANGEVERTOEVOEGING)).on(T::Algemeen, "&Toevoeging:").by({10}).save(2).load(4),
        Def("AangeverPostcode", str(7)).glo(GV(GLO, AANGEVERPOSTCODE)).on(T::Algemeen, "&Postcode + plaats:").by({10, 11, 17, 24}).save(2).load(4),
        Def("AangeverPlaats", str(40)).glo(GV(GLO, AANGEVERPLAATS)).on(T::Algemeen, "&Postcode + plaats:").by({10, 11, 16, 17, 24}).save(2).load(4),
        Def("AangeverLand", str(2)).glo(GV(GLO, AANGEVERLAND)).dflt("NL").on(T::Algemeen, "&Landcode:").by({10, 11, 16, 17, 24}).save(2).load(4),
        // The entry takes 20 characters: all of them are kept.
        Def("AangeverTelefoon", str(20)).glo(GV(GLO, AANGEVERTELEFOON)).on(T::Algemeen, "&Telefoon:").by({10}).save(2).load(4),
        Def("AangeverEmail", str(80)).glo(GV(GLO, AANGEVEREMAIL)).on(T::Algemeen, "&E-mail:").by({10}).save(2).load(4),
        Def("AangeverKvK", lng(8)).glo(GV(GLO, AANGEVERKVK)).on(T::Algemeen, "&K.v.K. nummer:", "Geef hier uw nummer van de Kamers van Koophandel en fabrieken op").by({11, 16}).save(2).load(4),
        Def("AangeverKvKlocatie", shrt(4)).glo(GV(GLO, AANGEVERKVKLOCATIE)).on(T::Algemeen, "Locatie:").by({16}).save(2).load(4),
        Def("AangeverBTWnummer", str(15)).glo(GV(GLO, AANGEVERBTWNUMMER)).on(T::Algemeen, "BTW-nummer:").by({11, 17}).save(2).load(4),
        Def("AangeverFiscaalnummer", str(15)).glo(GV(GLO, AANGEVERFISCAALNUMMER)).on(T::Algemeen, "&Fiscaalnummer:").by({17}).save(2).load(4),
        Def("AangeverIBAN", str(30)).glo(GV(GLO, AANGEVERIBAN)).on(T::Algemeen, "&IBAN:").by({11, 16}).save(2).load(4),
        Def("AangeverBIC", str(11)).glo(GV(GLO, AANGEVERBIC)).on(T::Algemeen, "BIC:").by({11, 16}).save(2).load(4),
        // Kept by the mineral accounting's own window; the settings load reads it.
        Def("AangeverOvmineral", str(15)).glo(GV(GLO, AANGEVEROVMINERAL)).load(4),
        // The feed-year declaration service and the nutrient-cycle hub, kept by the mineral
        // accounting's windows and read by the services as they post.
        Def("WebServerOvmineral", str(80)),
        Def("WebUsernameOvmineral", str(20)),
        Def("WebPasswordOvmineral", str(20)).secret(),
        Def("WebServerKringloopwijzer", str(80)),
        Def("TestServerKringloopwijzer", str(80)),
        Def("NamespaceKringloopwijzer", str(80)),
        Def("HostKringloopwijzer", str(80)),
        Def("TestHostKringloopwijzer", str(80)),
    };
    for (Def& x : d) add(c, x);
  }
}

// Apart from the legend texts at the end, these settings have a window value and no global or load
// step, so a reader elsewhere gets them by key. The account numbers have no digit limit here, as
// the number of positions is itself a setting of this section.
void ledger(Catalog& c) {
  // ---- Financieel -------------------------------------------------------------------------
  {
    // The defaults differ in kind. FictieveBTW falls back to "G", the two payment file folders and
    // DocFolder to a folder below that of the administration, and the others to an empty text.
    // PeriodiekAangifteOB is among the latter: a reader has to reckon with neither M, K nor J.
    Def d[] = {
        Def("PositiesSchema", byte_()).loc("LOC:POSITIESSCHEMA").on(T::Financieel, "&Aantal posities rekeningschema:", "Geef hier het aantal posities op waaruit een grootboekrekening bestaat").by({17}).save(1, wizard),
        Def("RekeningSluit", lng()).loc("LOC:REKENINGSLUIT").on(T::Financieel, "&Systeem sluitrekening:", "Voer hier het nummer van de systeemsluitrekening in").by({12, 17}).save(1, wizard),
        Def("RekeningPeriode", lng()).loc("LOC:REKENINGPERIODE").on(T::Financieel, "&Periode tussenrekening:", "Voer hier het nummer van de periodetussenrekening in").by({12}).save(1, wizard),
        Def("RekeningVerschillen", lng()).loc("LOC:REKENINGVERSCHILLEN").on(T::Financieel, "&Betalingsverschillen rekening:", "Voer hier het nummer van de betalingsverschillenrekening in").by({18}).save(1, wizard),
        Def("RekeningKoersen", lng()).loc("LOC:REKENINGKOERSEN").on(T::Financieel, "&Koersverschillen rekening:", "Voer hier het nummer van de koersverschillenrekening in").by({4, 12}).save(1),
        Def("RekeningBetalingskortingen", lng()).loc("LOC:REKENINGBETALINGSKORTINGEN").on(T::Financieel, "Betalings&kortingen:", "Voer hier het nummer van de betalingskortingenrekening in").by({12}).save(1),
        Def("PositiesRelatie", byte_()).loc("LOC:POSITIESRELATIE").on(T::Financieel, "Aa&ntal posities relatienummer:", "Geef hier het aantal posities op waaruit een debiteuren- of crediteurennummer bestaat").by({6}).save(2, wizard),
        Def("Eenmaligedebiteur", lng()).loc("LOC:EENMALIGEDEBITEUREN").on(T::Financieel, "&Nummer eenmalige debiteuren:").by({8, 9, 15, 16, 21, 22}).save(2),
        Def("PeriodiekAangifteOB", choice(1, {{"M", "Maand"}, {"K", "Kwartaal"}, {"J", "Jaar"}})).loc("LOC:BTWAANGIFTE").on(T::Financieel, "P&eriodiek BTW-aangifte:").by({17}).save(1, wizard),
        Def("FictieveBTW", choice(1, {{"B", "BTW-bedrag"}, {"G", "Grondslag"}})).dflt("G").loc("LOC:BTWFICTIEF").on(T::Financieel, "Fictieve BTW:").by({4, 12, 14, 17}).save(1),
        Def("DagboekBalans", byte_()).loc("LOC:DAGBOEKBALANS").on(T::Financieel, "&Dagboek balans:", "Standaard dagboek voor openingsbalans").by({17, 23}).save(2, base_data),
        Def("DagboekVerkopen", byte_()).loc("LOC:DAGBOEKVERKOPEN").on(T::Financieel, "Dagboek &verkopen:").by({9}).save(2, base_data),
        Def("DagboekInkopen", byte_()).loc("LOC:DAGBOEKINKOPEN").on(T::Financieel, "Dagboek &inkopen:").by({14, 23}).save(2, base_data),
        Def("DagboekMemo", byte_()).loc("LOC:DAGBOEKMEMO").on(T::Financieel, "Dagboek &memoriaal:", "Standaard dagboek voor memoriaalposten").by({14, 15}).save(2, base_data),
        Def("LayoutRekeningoverzicht", byte_()).loc("LOC:LAYOUTREKENINGOVERZICHT").on(T::Financieel, "&Lay-out rekeningoverzicht:").by({16}).save(2, wizard),
        Def("ClieOp03Folder", str(40)).folder("ClieOp03").loc("LOC:CLIEOP03MAP").on(T::Financieel, "Map voor CLIEOP0&3 bestanden:").by({16}).save(8),
        Def("SepaFolder", str(40)).folder("Sepa").loc("LOC:SEPAMAP").on(T::Financieel, "Map voor SEPA bestanden:").by({16}).save(8),
        Def("DocFolder", str(40)).folder("Documenten").loc("LOC:DOCFOLDER").on(T::Financieel, "&Documenten map:", "Geef hier aan waar de gegenereerde documenten moeten worden opgeslagen").save(6),
        Def("DocFolderKlant", sw()).loc("LOC:DOCFOLDERKLANT").on(T::Financieel, "Documenten in relatie map opbergen").save(6),
    };
    for (Def& x : d) add(c, x);
  }
  // Added after the array, so the legend texts follow the other entries of the tab in the
  // catalogue.
  legend(c, 1, T::Financieel, "Legenda boekstukken");
}

// One group with one pair of steps, save 2 and load 8. TikkieMaxAmount allows eight digits in its
// width, but its type ends at 65535 and the smaller of the two bounds counts, see
// BasisSetting::high.
void payment_requests(Catalog& c) {
  // ---- Telebankieren: payment requests ------------------------------------------------------
  {
    // Held in one variable so that the seven entries carry exactly the same group text.
    const char* group = "Tikkie voor bedrijven";
    Def d[] = {
        Def("TikkieActief", sw()).glo(GV(GLO, TIKKIEACTIEF)).on(T::Telebankieren, "Tikkie &activeren").group(group).by({8, 9, 16}).save(2).load(8),
        Def("TikkieIBAN", str(30)).glo(GV(GLO, TIKKIEIBAN)).on(T::Telebankieren, "&IBAN:", "IBAN waaraan tikkie app is gekoppeld").group(group).save(2).load(8),
        Def("TikkieMaxAmount", ushrt(8)).glo(GV(GLO, TIKKIEMAXAMOUNT)).on(T::Telebankieren, "&Max.bedrag:").group(group).by({11, 16, 19}).save(2).load(8),
        Def("TikkieExpire", byte_()).glo(GV(GLO, TIKKIEEXPIRE)).on(T::Telebankieren, "&Geldigheid vervalt na", "Betaalverzoek blijft x dagen geldig").group(group).save(2).load(8),
        Def("TikkieKey", str(40)).glo(GV(GLO, TIKKIEKEY)).on(T::Telebankieren, "&API Key:", "Geef hier de API KEY op van de tikkie applicatie").group(group).by({19}).save(2).load(8).secret(),
        Def("TikkieToken", str(40)).glo(GV(GLO, TIKKIETOKEN)).on(T::Telebankieren, "&Token:", "Geef hier token wat u heeft ontvangen op").group(group).by({19}).save(2).load(8).secret(),
        Def("TikkieURL", str(50)).glo(GV(GLO, TIKKIEURL)).on(T::Telebankieren, "&URL:").group(group).by({19}).save(2).load(8),
    };
    for (Def& x : d) add(c, x);
  }
}

// Mixes entries that are loaded into globals with entries that have only a window value. Those
// with a global are loaded in step 5, except FactuurReferentieGrootboek, which shares step 9 with
// the invoice flag and the article flags below.
void invoicing(Catalog& c) {
  // ---- Factuur ----------------------------------------------------------------------------
  {
    // The widths give the ranges: EersteFactuur with eight digits runs to 99999999 and
    // KopieFactuur with one digit to 9, while the layouts have no digit limit and run to 255.
    // IntraStatCode is the one with a default here, "C".
    Def d[] = {
        Def("EersteFactuur", lng(8)).loc("LOC:EERSTEFACTUUR").on(T::Factuur, "&Eerste factuurnummer:").by({8, 9}).save(2, wizard),
        Def("LayoutFactuur", byte_()).loc("LOC:LAYOUTFACTUUR").on(T::Factuur, "Lay-out factuur:").by({8, 9, 11, 16, 22}).save(2, wizard),
        Def("KopieFactuur", byte_(1)).loc("LOC:KOPIEFACTUUR").on(T::Factuur, "&Aantal kopieën per factuur:", "Aantal kopieën afdrukken bij factuur").by({22}).save(2),
        Def("GeenOrderFactuurKorting", sw()).loc("LOC:ORDERFACTUURKORTING").on(T::Factuur, "Order-/factuurkorting niet toestaan").by({6, 8, 9}).save(2),
        Def("Betalingsconditie", byte_()).glo(GV(GLO, BETALINGSCONDITIE)).on(T::Factuur, "S&tandaard betalingsconditie:", "Geef hier de standaard betalingsconditie op").by({8, 9, 10, 12, 13, 14, 17, 19, 20, 22}).save(2, base_data).load(5),
        Def("PositiesArtikel", byte_()).loc("LOC:POSITIESARTIKEL").on(T::Factuur, "Aan&tal posities artikelcode:", "Geef hier het aantal posities op waaruit een artikelcode bestaat").save(2, wizard),
        Def("PositiesArtikelVar", sw()).loc("LOC:POSITIESARTIKELVAR").on(T::Factuur, "Aantal posities artikelcode is variabel").save(2, wizard),
        Def("CAPSeenheid", sw()).loc("LOC:CAPSEENHEID").on(T::Factuur, "Artikel eenheden in hoofdletters").by({7, 8, 9, 14, 22}).save(2),
        Def("AutoFavoriet", sw()).glo(GV(GLO, AUTOFAVORIET)).on(T::Factuur, "Automatisch toevoegen aan favorieten", "Artikel na verkoop automatisch toevoegen aan favorieten van klant").by({9}).save(2).load(5),
        Def("PakbonInfoFactuur", sw()).loc("LOC:TOONPAKBON").on(T::Factuur, "Pakbon informatie tonen op factuur").by({11}).save(2, wizard),
        Def("IntraStatFactuur", sw()).glo(GV(GLO, INTRASTATFACTUUR)).on(T::Factuur, "Intrastat gegevens vermelden op factuur").by({11}).save(2).load(5),
        Def("FactuurReferentieGrootboek", sw()).glo(GV(GLO, FACTUURREFERENTIEGROOTBOEK)).on(T::Factuur, "Factuur referentie op grootboekkaart").by({9}).save(2).load(9),
        Def("IntraStatCode", choice(1, {{"C", "CBS statistiekcode"}, {"H", "HS-Code"}})).dflt("C").glo(GV(GLO, INTRASTATCODE)).on(T::Factuur, "Code op uitgaande documenten").by({11}).save(2).load(5),
        Def("ContactPersoonFactuur", str(40)).loc("LOC:CONTACTPERSOONFACTUUR").on(T::Factuur, "t.a.v. op factuur:").by({11}).save(2),
        Def("Briefpapier", sw()).loc("LOC:BRIEFPAPIER").on(T::Factuur, "Factuur op briefpapier (eigen bedrijfsgegevens niet afdrukken)", "Het papier draagt de naam, het adres, het KvK-nummer, het btw-nummer en het IBAN al; een PDF-factuur toont ze altijd").by({11}).save(2),
    };
    for (Def& x : d) add(c, x);
  }
  legend(c, 2, T::Factuur, "Legenda facturen");
  {
    // Stands apart from the array because it belongs under the six legend texts, with the same
    // group text as the legend call above. It is saved in step 11 and loaded in step 9, while the
    // texts use step 7 for both.
    Def d = Def("ResetVlagFactuur", sw()).glo(GV(GLO, RESETVLAGFACTUUR)).on(T::Factuur, "Verwijder vlag bij verwerking", "Reset markeervlag als factuur wordt verwerkt").group("Legenda facturen").by({9}).save(11).load(9);
    add(c, d);
  }
  // These keys start with "TekstVlag" and belong to the articles, though they sit on the invoice
  // tab. Their tie is to the one-dimensional GLO::TEKSTFLAG and not to GLO::LEGENDA.
  family(c, "TekstVlag", 20, [](int n) { return basis_global(element_name("GLO:TEKSTFLAG", n), GLO::TEKSTFLAG[n]); },
         true, T::Factuur, "Legenda artikelen", {5, 7, 13, 14, 15}, 11, 9);
}

// The tab holds two legends, for sales orders and for purchase orders, each followed by its own
// switch to remove the flag. The group text is what keeps the two equal captions apart.
void orders(Catalog& c) {
  // ---- Order ------------------------------------------------------------------------------
  {
    // Used by two entries, which must offer the same codes since both are written from one window
    // value.
    const std::vector<BasisChoice> address = {{"P", "Postadres"}, {"B", "Bezoekadres"}};
    // Nearly everything here is saved in step 11; Verzendwijze is the exception with step 2, and
    // it is also the only one in this array with a global, loaded in step 5. Take the step along
    // when an entry is moved to another place.
    Def d[] = {
        Def("EersteInkooporder", lng(8)).loc("LOC:EERSTEINKOOPORDER").on(T::Order, "Eerste inkooporder:").by({8, 14}).save(11, wizard),
        Def("LayoutAanvraag", byte_()).loc("LOC:LAYOUTAANVRAAG").on(T::Order, "Lay-out aanvraag:").by({14}).save(11, wizard),
        Def("LayoutInkooporder", byte_()).loc("LOC:LAYOUTINKOOPORDER").on(T::Order, "Lay-out inkooporder:").by({14}).save(11, wizard),
        Def("PostBezoekAdresInkoop", choice(1, address)).dflt("P").loc("LOC:INKOOPORDERADRES").on(T::Order, "Adres inkooporder:").by({11}).save(11),
        // Written beside the one above with the same value; read by nothing.
        Def("InkoopAdres", choice(1, address)).loc("LOC:INKOOPORDERADRES").on(T::Order, {}).save(11),
        Def("InkooporderArtikelcode", choice(20, {{"E", "Eigen"}, {"L", "Leverancier"}, {"B", "Beide"}})).loc("LOC:ARTIKELCODEINKOOPORDER").on(T::Order, "Artikelcode op inkooporder:").by({11}).save(11),
        // Empty is shown and stored as "I".
        Def("InkoopVoorraadFinancieel", choice(20, {{"I", "bij inkoopfactuur"}, {"M", "bij ontvangst"}})).dflt("I").loc("LOC:INKOOPVOORRAADFINANCIEEL").on(T::Order, "Boeken financiële voorraad:", "Geef hier aan hoe u de financiële voorraad wilt boeken bij het binnenmelden van inkooporders").by({12, 14}).save(11, wizard),
        Def("RekeningTeOntvangenFacturen", lng()).loc("LOC:REKENINGTEONTVANGENFACTUREN").on(T::Order, "Rekening te ontvangen facturen:", "Geef hier de tussenrekening (nog te ontvangen facturen) op").by({12, 14}).save(11, wizard),
        Def("EersteVerkooporder", lng(8)).loc("LOC:EERSTEVERKOOPORDER").on(T::Order, "Eerste verkooporder:").by({8}).save(11, wizard),
        Def("LayoutOfferte", byte_()).loc("LOC:LAYOUTOFFERTE").on(T::Order, "Lay-out offerte:").by({8}).save(11, wizard),
        Def("LayoutBevestiging", byte_()).loc("LOC:LAYOUTBEVESTIGING").on(T::Order, "Lay-out orderbevestiging:").by({8}).save(11, wizard),
        Def("EerstePakbon", lng(8)).loc("LOC:EERSTEPAKBON").on(T::Order, "Eerste pakbonnummer:").by({8}).save(11, wizard),
        Def("KopiePakbon", byte_(1)).loc("LOC:KOPIEPAKBON").on(T::Order, "&Aantal kopieën per pakbon:", "Aantal kopieën afdrukken bij pakbon").by({8}).save(11),
        Def("LayoutPakbon", byte_()).loc("LOC:LAYOUTPAKBON").on(T::Order, "Lay-out pakbon:").by({8}).save(11, wizard),
        Def("DatumPakbon", choice(1, {{"L", "Leverdatum"}, {"P", "Pakbondatum"}})).dflt("P").loc("LOC:DATUMPAKBON").on(T::Order, "Datum op pakbon:").by({11}).save(11),
        Def("LayoutVerzendetiket", byte_()).loc("LOC:LAYOUTVERZENDETIKET").on(T::Order, "Lay-out verzendetiket:").by({8}).save(11),
        Def("Verzendwijze", byte_()).glo(GV(GLO, VERZENDWIJZE)).on(T::Order, "&Standaard verzendwijze:", "Geef hier de standaard verzendwijze op").by({8, 10, 13, 14, 19, 20, 22}).save(2, base_data).load(5),
        Def("MateriaalVerbruikPakbon", sw()).loc("LOC:MATERIAALVERBRUIKPAKBON").on(T::Order, "Materiaalverbruik per pakbon boeken", "Geef aan als u het materiaal per pakbon wilt boeken").by({8, 22}).save(11),
        Def("HideBackorderregels", sw()).loc("LOC:HIDEBACKORDERREGELS").on(T::Order, "Backorder regels niet tonen op pakbon/factuur", "Orderregels die geheel in backorder staan niet tonen op pakbon en factuur").by({8}).save(11),
        Def("RekeningProductie", lng()).loc("LOC:REKENINGPRODUCTIEVERSCHILLEN").on(T::Order, "Rekening productie:", "Afwijkende rekening voor (interne) productieorders").by({8}).save(11),
        Def("ProductieDebiteur", lng()).loc("LOC:PRODCUTIEDEBITEUR").on(T::Order, "Debiteur productieorders:").by({8}).save(11),
        Def("LayoutAfroepContract", byte_()).loc("LOC:LAYOUTAFROEPCONTRACT").on(T::Order, "Lay-out afroepcontract:").save(11),
    };
    for (Def& x : d) add(c, x);
  }
  legend(c, 3, T::Order, "Legenda verkooporders");
  {
    // The three flag switches for sales orders, purchase orders and invoices have equal captions
    // but keys and globals of their own. The two for orders are loaded in step 10.
    Def d = Def("ResetVlagVerkooporder", sw()).glo(GV(GLO, RESETVLAGVERKOOPORDER)).on(T::Order, "Verwijder vlag bij verwerking", "Reset markeervlag als order wordt verwerkt").group("Legenda verkooporders").by({8}).save(11).load(10);
    add(c, d);
  }
  legend(c, 4, T::Order, "Legenda inkooporders");
  {
    Def d = Def("ResetVlagInkooporder", sw()).glo(GV(GLO, RESETVLAGINKOOPORDER)).on(T::Order, "Verwijder vlag bij verwerking", "Reset markeervlag als order wordt verwerkt").group("Legenda inkooporders").by({14}).save(11).load(10);
    add(c, d);
  }
}

// Standaardmagazijn is more than an entry of this tab: WebMagazijn and WCmagazijn fall back on it
// by key. Renaming it without changing those two makes reading their default a fault.
void stock(Catalog& c) {
  // ---- Voorraad ---------------------------------------------------------------------------
  {
    // Several defaults decide how an administration behaves that never saved this tab: the two
    // stock checks stand at "G" (none), journalising of stock corrections is on with "1", and the
    // re-index reminder is "O" with 7 days. The number of days only has meaning beside that "O",
    // so the two belong together.
    Def d[] = {
        Def("Standaardmagazijn", byte_()).glo(GV(GLO, MAGAZIJN)).on(T::Voorraad, "Standaard magazijn:", "Geef hier het standaard magazijn op").by({8, 11, 13, 14, 15, 20, 22, 23}).save(11, base_data).load(11),
        Def("RekeningVoorraadcorrectie", lng()).loc("LOC:REKENINGVOORRAADCORRECTIE").on(T::Voorraad, "Rekening correcties:", "Grootboekrekening waarop voorraadcorrecties worden geboekt").by({15}).save(1, wizard),
        Def("RekeningPrijsverschillen", lng()).loc("LOC:REKENINGPRIJSVERSCHILLEN").on(T::Voorraad, "Rekening prijsverschillen:").by({12, 14, 15}).save(11, wizard),
        Def("Paklijstsortering", choice(1, {{"R", "Orderregel"}, {"L", "Magazijnlocatie"}})).loc("LOC:PAKLIJSTSORTERING").on(T::Voorraad, "Paklijst sorteren op:").by({8, 14}).save(11, wizard),
        Def("ControleVrijeVoorraad", choice(1, checks)).dflt("G").glo(GV(GLO, VOORRAADCONTROLE)).on(T::Voorraad, "Controle vrije voorraad:", "Vrij beschikbare voorraad bij invoer orderregel").by({8, 13, 22}).save(11).load(11),
        // The one key longer than a stored key: kept as its first 30 characters.
        Def("ControleVrijeVoorraadBackorder", sw()).dflt("0").glo(GV(GLO, VOORRAADCONTROLEBACKORDERS)).on(T::Voorraad, "Backorderregels uitsluiten", "Backorderregel uitsluiten bij controle beschikbare voorraad").by({13}).save(11).load(11),
        Def("ControleNegatieveVoorraad", choice(1, checks)).dflt("G").glo(GV(GLO, VOORRAADCONTROLENEGATIEF)).on(T::Voorraad, "Controle negatieve voorraad:", "Ontstaan van negatieve voorraad bij orderverwerking").by({8}).save(11).load(11),
        Def("MengprijsToegestaan", sw()).loc("LOC:MENGPRIJS").on(T::Voorraad, "Mengprijzen toestaan", "Door mengprijzen toe te passen kunnen inkoopverschillen zonder worden verwerkt").by({14}).save(11),
        Def("VoorraadPresetting", sw()).loc("LOC:VOORRAADPRESETTING").on(T::Voorraad, "Preset nieuwe artikel als voorraad artikel").by({5, 7}).save(11),
        Def("VoorraadCorrectBoeking", sw()).dflt("1").loc("LOC:VOORRAADCORRECTIEBOEKING").on(T::Voorraad, "Voorraadcorrecties journaliseren").by({15}).save(11),
        Def("AlternatieveVoorraadLocaties", sw()).dflt("0").glo(GV(GLO, VOORRAADSUBLOCATIES)).on(T::Voorraad, "Alternatieve magazijnlocaties").by({15}).save(11).load(11),
        Def("ReminderVoorraadIndex", choice(1, {{"N", "Niet"}, {"O", "Ouder dan"}})).dflt("O").glo(GV(GLO, REMINDERVOORRAADINDEX)).on(T::Voorraad, "Waarschuwing her-indexeren:").by({15}).save(11).load(11),
        Def("ReminderVoorraadIndexDagen", shrt()).dflt("7").glo(GV(GLO, REMINDERVOORRAADINDEXDAGEN)).on(T::Voorraad, "dagen").by({15}).save(11).load(11),
    };
    for (Def& x : d) add(c, x);
  }
}

// Except for the legend and its switch, these are window values without a global, saved in step 11
// and without a default. Garantiedatum can therefore read empty, which is neither P nor F.
void workshop(Catalog& c) {
  // ---- Werkplaats -------------------------------------------------------------------------
  {
    Def d[] = {
        Def("Garantiedatum", choice(1, {{"P", "Pakbon"}, {"F", "Factuur"}})).loc("LOC:GARANTIEDATUM").on(T::Werkplaats, "Garantieperiode vanaf:").by({8, 9}).save(11),
        Def("PakbonSerienummers", sw()).loc("LOC:PAKBONSERIENNUMMERS").on(T::Werkplaats, "Serienummers vermelden op pakbon").by({11}).save(11),
        Def("FactuurSerienummers", sw()).loc("LOC:FACTUURSERIENUMMERS").on(T::Werkplaats, "Serienummers vermelden op factuur").by({11}).save(11),
        Def("ResetRayonReparatie", sw()).loc("LOC:RAYONREPARATIEFACTUUR").on(T::Werkplaats, "Preset rayon/verkoper op reparatiefactuur").by({22}).save(11),
        Def("LayoutReparatiebon", byte_()).loc("LOC:LAYOUTREPARATIEBON").on(T::Werkplaats, "Lay-out reparatiebon:").by({22}).save(11),
        Def("KopieReparatiebon", byte_(1)).loc("LOC:KOPIEREPARATIEBON").on(T::Werkplaats, "&Aantal kopieën per bon:", "Aantal kopieën afdrukken bij reparatiebon").by({22}).save(11),
        Def("LayoutWerkbon", byte_()).loc("LOC:LAYOUTWERKBON").on(T::Werkplaats, "Lay-out werkbon:").by({22}).save(11),
        Def("LayoutRMA", byte_()).loc("LOC:LAYOUTRMA").on(T::Werkplaats, "Lay-out RMA:").by({22}).save(11),
        Def("DocRMA", str(40)).loc("LOC:DOCRMA").on(T::Werkplaats, "E-mail tekst bij RMA:").by({11}).save(11),
        Def("LayoutPrijsopgaaf", byte_()).loc("LOC:LAYOUTPRIJSOPGAAF").on(T::Werkplaats, "Lay-out prijsopgaaf:").by({22}).save(11),
        Def("DocPrijsopgaaf", str(40)).loc("LOC:DOCPRIJSOPGAAF").on(T::Werkplaats, "E-mail tekst bij prijsopgaaf:").by({11}).save(11),
        Def("DocReparatieStatus", str(40)).loc("LOC:DOCREPARATIESTATUS").on(T::Werkplaats, "E-mail tekst bij statuswijziging:").by({22}).save(11),
    };
    for (Def& x : d) add(c, x);
  }
  legend(c, 5, T::Werkplaats, "Legenda reparaties");
  {
    // Loaded in step 14, apart from the flag switches for orders and invoices, because the step
    // goes with the key and not with the kind of setting.
    Def d = Def("ResetVlagReparatie", sw()).glo(GV(GLO, RESETVLAGREPARATIE)).on(T::Werkplaats, "Verwijder vlag bij verwerking", "Reset markeervlag als opdracht wordt verwerkt").group("Legenda reparaties").by({22}).save(11).load(14);
    add(c, d);
  }
}

// OfferteActiviteit has neither a global nor a window value name, since what is stored is a number
// that the window takes from its combo.
void crm(Catalog& c) {
  // ---- CRM --------------------------------------------------------------------------------
  {
    Def d[] = {
        Def("OfferteOpvolging", sw()).loc("LOC:CRMOFFERTEOPVOLGING").on(T::CRM, "Vraag om opvolgingsactie na afdruk offerte").by({8}).save(11),
        // The activity kind the combo of ACTIVITEITSOORT descriptions chose.
        Def("OfferteActiviteit", byte_()).on(T::CRM, "Activiteit:", "Selecteer een activiteit").by({8}).save(11),
    };
    for (Def& x : d) add(c, x);
  }
  // One pass per colour in the load: label, marker, trajectory stage.
  for (int n = 1; n <= basis_colours; ++n) {
    // The inner array is made anew for each colour, so the catalogue order is TekstLabel1,
    // TekstMarker1, TekstTraject1, TekstLabel2 and so on. family would give the six of one kind in
    // a row. Label and marker default to the colour name; a trajectory text has no default and
    // reads empty while it is not defined.
    const std::string colour(colour_names[static_cast<std::size_t>(n - 1)]);
    Def d[] = {
        Def("TekstLabel" + std::to_string(n), str(20)).dflt(colour).glo(basis_global(element_name("GLO:TEKSTLABEL", n), GLO::TEKSTLABEL[n])).on(T::CRM, {}).group("Labelteksten").by({5, 6, 21}).save(11).load(13),
        Def("TekstMarker" + std::to_string(n), str(20)).dflt(colour).glo(basis_global(element_name("GLO:TEKSTMARKER", n), GLO::TEKSTMARKER[n])).on(T::CRM, {}).group("Markerteksten").by({21}).save(11).load(13),
        Def("TekstTraject" + std::to_string(n), str(30)).glo(basis_global(element_name("GLO:TEKSTTRAJECT", n), GLO::TEKSTTRAJECT[n])).on(T::CRM, {}, "Voer hier de tekst in voor zelf te definiëren traject").group("Vrij te definiëren trajectsoorten").by({21}).save(11).load(13),
    };
    for (Def& x : d) add(c, x);
  }
}

// Four switches with the same steps, 13 to save and 15 to load. Their default is written out as
// "0", so an administration that never saved them gets a number and not an empty text.
void dossiers(Catalog& c) {
  // ---- Dossier ----------------------------------------------------------------------------
  {
    Def d[] = {
        Def("DossierFactuur", sw()).dflt("0").glo(GV(GLO, DOSSIERFACTUUR)).on(T::Dossier, "Factuurdossier koppelen aan journaalpost").by({9}).save(13).load(15),
        Def("DossierInkoop", sw()).dflt("0").glo(GV(GLO, DOSSIERINKOOP)).on(T::Dossier, "Inkoopdossier koppelen aan journaalpost *").by({12, 14}).save(13).load(15),
        Def("DossierOrder", sw()).dflt("0").glo(GV(GLO, DOSSIERORDER)).on(T::Dossier, "Order-/offertedossier koppelen aan pakbon en factuur *").by({8}).save(13).load(15),
        Def("DossierReparatie", sw()).dflt("0").glo(GV(GLO, DOSSIERREPARATIE)).on(T::Dossier, "Reparatiedossier koppelen aan factuur *").by({22}).save(13).load(15),
    };
    for (Def& x : d) add(c, x);
  }
}

// Two groups, told apart by their group text, with save step 11 and load step 16. The two
// addresses have their default in a named constant, which other code can use as well.
void carriers(Catalog& c) {
  // ---- Logistiek: parcel carriers ---------------------------------------------------------
  {
    // GLSprinter is hidden but still has its save and load steps, so a stored value is kept and
    // loaded as before. GLSsubscriptionkey has a load step but no global, and its reader asks for
    // it by key.
    Def d[] = {
        Def("GLSuser", str(30)).glo(GV(GLO, GLSUSER)).on(T::Logistiek, "Username:").group("GLS").by({10, 19, 26}).save(11).load(16),
        Def("GLSpassword", str(20)).glo(GV(GLO, GLSPASSWORD)).on(T::Logistiek, "Password:").group("GLS").by({10, 19, 26}).save(11).load(16).secret(),
        Def("GLSlink", str(80)).dflt(default_gls_link).glo(GV(GLO, GLSLINK)).on(T::Logistiek, "URL:").group("GLS").by({10, 19, 26}).save(11).load(16),
        // The key of the carrier's API gateway where the account needs one: sent as its header.
        Def("GLSsubscriptionkey", str(40)).on(T::Logistiek, "Subscription key:").group("GLS").by({10}).save(11).load(16).secret(),
        Def("GLSprinter", str(80)).glo(GV(GLO, GLSPRINTER)).on(T::Logistiek, "Labelprinter:").group("GLS").hidden().save(11).load(16),
        Def("GLSmap", str(80)).folder("GLS").glo(GV(GLO, GLSMAP)).on(T::Logistiek, "Map voor labels:").group("GLS").by({10}).save(11).load(16),
        Def("SendParcelKey", str(40)).glo(GV(GLO, SENDPARCELKEY)).on(T::Logistiek, "API key:").group("Sendparcel (DHL)").by({10}).save(11).load(16).secret(),
        Def("SendParcelSecret", str(40)).glo(GV(GLO, SENDPARCELSECRET)).on(T::Logistiek, "API secret:").group("Sendparcel (DHL)").by({10}).save(11).load(16).secret(),
        Def("SendParcelURL", str(80)).dflt(default_sendparcel_url).glo(GV(GLO, SENDPARCELURL)).on(T::Logistiek, "URL:").group("Sendparcel (DHL)").by({10}).save(11).load(16),
    };
    for (Def& x : d) add(c, x);
  }
}

// The entries with a global are loaded only under the condition WithGLN, except AangeverGLN
// itself, which is loaded without a condition in step 4 together with the company's data.
void edi(Catalog& c) {
  // ---- EDI --------------------------------------------------------------------------------
  {
    // EDIpaklijstGLN is a Real because its thirteen digits go far beyond a Long, which ends at
    // 2147483647; its range here is 0 to 9999999999999. Its default is "0", and that of
    // EDIpaklijst too, so without stored values the export of the packing list is off.
    Def d[] = {
        Def("AangeverGLN", str(13)).glo(GV(GLO, AANGEVERGLN)).on(T::EDI, "&Eigen GLN:", "Geef hier uw GLN (Global Location Number) op").by({11, 14}).save(14).load(4),
        Def("EDIportaal", choice(1, {{"T", "Transus"}})).glo(GV(EDI, PORTAAL)).on(T::EDI, "&Portaal:", "Kies het door u gebruikte portaal").by({5, 11}).save(5).load(6, BasisLoadWhen::WithGLN),
        Def("EDImapimport", str(40)).glo(GV(EDI, MAPIMPORT)).on(T::EDI, "&Import map:").save(5).load(6, BasisLoadWhen::WithGLN),
        Def("EDImapexport", str(40)).glo(GV(EDI, MAPEXPORT)).on(T::EDI, "&Export map:").by({11}).save(5).load(6, BasisLoadWhen::WithGLN),
        Def("EDIpaklijst", sw()).dflt("0").glo(GV(EDI, PAKLIJST)).on(T::EDI, "Pak&lijst exporteren", "Activeer optie om paklijst naar (extern) magazijn te exporteren").by({8}).save(5).load(6, BasisLoadWhen::WithGLN),
        Def("EDIpaklijstGLN", real(13)).dflt("0").glo(GV(EDI, PAKLIJSTGLN)).on(T::EDI, "&GLN logistieke partij:", "GLN code van (extern) magazijn").by({11}).save(5).load(6, BasisLoadWhen::WithGLN),
        // Read by the window, written by none.
        Def("EDIFolder", str(40)).on(T::EDI, "EDI bestanden opslaan in de map:").hidden().by({11}),
    };
    for (Def& x : d) add(c, x);
  }
}

// The load conditions are what to watch here. The sender's name and domain are loaded each time,
// the address only under UnlessUserSends, and the server data with a global only under
// OwnMailServer. They all share load step 3.
void mail_and_documents(Catalog& c) {
  // ---- Extra: sender, mail texts, attachments, selections, own mail server -----------------
  {
    // The group texts are held in variables because each is used by several entries; a difference
    // of one letter would split the group.
    const char* terms = "Leveringsvoorwaarden";
    const char* flyer = "Flyer";
    const char* server = "Afwijkende mailserver voor deze administratie";
    // DocVoorwaardenInkoop falls back on DocVoorwaarden, so an administration with one document
    // for its terms fills in only the sales one and purchasing follows. Once a value of its own is
    // stored, the two are independent.
    Def d[] = {
        Def("SMTP:SenderName", str(40)).glo(GV(SMTP, SENDERNAME)).on(T::Extra, "&Naam afzender:", "Geef hier de naam van de afzender op").by({11, 19, 20}).save(13).load(3),
        Def("SMTP:SenderAddress", str(40)).glo(GV(SMTP, SENDERADDRESS)).on(T::Extra, "&E-mailadres afzender:", "Geef hier het e-mailadres van de afzender op").by({11, 19, 20}).save(13).load(3, BasisLoadWhen::UnlessUserSends),
        Def("SMTP:SenderDomain", str(40)).glo(GV(SMTP, SENDERDOMAIN)).on(T::Extra, "&Domein afzender:", "Geef hier de domeinnaam van de afzender op").save(13).load(3),
        Def("DocHerinnering", str(40)).loc("LOC:DOCHERINNERING").on(T::Extra, "E-mail tekst bij &rek.overzicht:").by({11}).save(9),
        Def("DocAanmaning", str(40)).loc("LOC:DOCAANMANING").on(T::Extra, "E-mail tekst bij &aanmaning:").by({11}).save(9),
        Def("DocFactuur", str(40)).loc("LOC:DOCFACTUUR").on(T::Extra, "E-mail tekst bij &factuur:").by({11}).save(11),
        Def("DocOfferte", str(40)).loc("LOC:DOCOFFERTE").on(T::Extra, "E-mail tekst bij &offerte:").by({11}).save(11),
        Def("DocBevestiging", str(40)).loc("LOC:DOCBEVESTIGING").on(T::Extra, "E-mail tekst bij &bevestiging:").by({11}).save(11),
        Def("DocPakbon", str(40)).loc("LOC:DOCPAKBON").on(T::Extra, "E-mail tekst bij pakbon:").by({11}).save(11),
        Def("DocInkooporder", str(40)).loc("LOC:DOCINKOOPORDER").on(T::Extra, "E-mail tekst bij &inkooporder:").by({11}).save(11),
        Def("DocAanvraag", str(40)).loc("LOC:DOCAANVRAAG").on(T::Extra, "E-mail tekst bij &prijsaanvraag:").by({11}).save(11),
        Def("HandtekeningOutlook", sw()).loc("LOC:HANDTEKENINGOUTLOOK").on(T::Extra, "E-mail tekst ook gebruiken bij verzenden met Microsoft Outlook").hidden().save(9),
        Def("DocVoorwaarden", str(80)).glo(GV(GLO, VOORWAARDENDOC)).on(T::Extra, "&Leveringsvoorwaarden:", "Selecteer het PDF document waarin uw (verkoop)leveringsvoorwaarden staan vermeld").group(terms).by({11}).save(9).load(17),
        Def("DocVoorwaardenInkoop", str(80)).other("DocVoorwaarden").glo(GV(GLO, VOORWAARDENDOCINKOOP)).on(T::Extra, {}, "Selecteer het PDF document waarin uw (inkoop)leveringsvoorwaarden staan vermeld").group(terms).by({11}).save(9).load(17),
        Def("VoorwaardenHerinnering", sw()).glo(GV(GLO, VOORWAARDENHERINNERING)).on(T::Extra, "Rekeningoverzicht", "Voorwaarden als bijlage toevoegen aan rekeningoverzicht (alleen per e-mail)").group(terms).by({11}).save(9).load(17),
        Def("VoorwaardenFactuur", sw()).glo(GV(GLO, VOORWAARDENFACTUUR)).on(T::Extra, "Factuur").group(terms).by({11}).save(9).load(17),
        Def("VoorwaardenOfferte", sw()).glo(GV(GLO, VOORWAARDENOFFERTE)).on(T::Extra, "Offerte").group(terms).by({11}).save(9).load(17),
        Def("VoorwaardenBevestiging", sw()).glo(GV(GLO, VOORWAARDENBEVESTIGING)).on(T::Extra, "Orderbevestiging").group(terms).by({11}).save(9).load(17),
        Def("VoorwaardenInkooporder", sw()).glo(GV(GLO, VOORWAARDENINKOOP)).on(T::Extra, "Inkooporder").group(terms).by({11}).save(9).load(17),
        Def("VoorwaardenAanvraag", sw()).glo(GV(GLO, VOORWAARDENAANVRAAG)).on(T::Extra, "Prijsaanvraag").group(terms).by({11}).save(9).load(17),
        Def("FlyerDoc", str(80)).glo(GV(GLO, FLYERDOC)).on(T::Extra, "Flyer document:", "Flyer document (bij voorkeur PDF)").group(flyer).by({11}).save(2).load(17),
        Def("FlyerFactuur", sw()).glo(GV(GLO, FLYERFACTUUR)).on(T::Extra, "Factuur", "Flyer als bijlage toevoegen aan factuur").group(flyer).by({11}).save(2).load(17),
        Def("FlyerOfferte", sw()).glo(GV(GLO, FLYEROFFERTE)).on(T::Extra, "Offerte").group(flyer).by({11}).save(2).load(17),
        Def("FlyerBevestiging", sw()).glo(GV(GLO, FLYERBEVESTIGING)).on(T::Extra, "Orderbevestiging").group(flyer).by({11}).save(2).load(17),
        Def("FlyerPakbon", sw()).glo(GV(GLO, FLYERPAKBON)).on(T::Extra, "Pakbon").group(flyer).by({11}).save(2).load(17),
        Def("SMTP:Server", str(80)).glo(GV(SMTP, SERVER)).on(T::Extra, "&SMTP-server:", "Geef hier de uitgaande mail-server (SMTP) op").group(server).by({11, 19, 20}).save(13).load(3, BasisLoadWhen::OwnMailServer),
        Def("SMTP:Secure", choice(1, {{"G", "Geen"}, {"S", "SSL"}, {"T", "TLS"}})).glo(GV(SMTP, SECURE)).on(T::Extra, "&Beveiligingsniveau:", "Kies hier voor een beveiligings niveau").group(server).by({11, 19, 20}).save(13).load(3, BasisLoadWhen::OwnMailServer),
        Def("SMTP:Port", shrt(4)).glo(GV(SMTP, PORT)).on(T::Extra, "&Poortnummer:", "Geef hier het poortnummer van de server (SMTP) op").group(server).by({11, 19, 20}).save(13).load(3, BasisLoadWhen::OwnMailServer),
        Def("SMTP:User", str(40)).glo(GV(SMTP, USER)).on(T::Extra, "Gebruikersnaam:", "Geef hier de gebruikersnaam voor aanmelding bij de SMTP server op").group(server).by({11, 19, 20}).save(13).load(3, BasisLoadWhen::OwnMailServer),
        Def("SMTP:Password", str(20)).glo(GV(SMTP, PASSWORD)).on(T::Extra, "Wachtwoord:", "Geef hier het wachtwoord op").group(server).by({11, 19, 20}).save(13).load(3, BasisLoadWhen::OwnMailServer).secret(),
        Def("SMTP:HELO", str(40)).glo(GV(SMTP, HELO)).on(T::Extra, "HELO:").group(server).by({11, 19, 20}).save(13).load(3, BasisLoadWhen::OwnMailServer),
        Def("SMTP:PlainLocal", sw()).loc("LOC:SMTPPLAINLOCAL").on(T::Extra, "Zonder SSL/TLS aanmelden bij een mailserver op deze computer").group(server).by({11, 19, 20}).save(13),
    };
    for (Def& x : d) add(c, x);
  }
  // Selectie_1 to Selectie_5, with the number in the key and in the name of the window value
  // alike. The limit of five stands on its own and has nothing to do with the number of colours.
  for (int n = 1; n <= 5; ++n) {
    Def d = Def("Selectie_" + std::to_string(n), str(30)).loc("LOC:SELECTIE_" + std::to_string(n)).on(T::Extra, {}).group("Selectie variabelen").by({6, 21}).save(13);
    add(c, d);
  }
}

// A collection of loose options, which shows in the steps: most are saved in 14, but the XML copy
// in 3, the promotion text in 6, the account for material costs in 1 like most ledger accounts,
// and the order surcharge in 11.
void special(Catalog& c) {
  // ---- Speciaal ---------------------------------------------------------------------------
  {
    // SyncFactuurDatum is on by default, and the price agreement reminder is "N" with 0 days.
    // ActieTekst is stored in 20 characters but entered in 13. OrderToeslag has three digits in a
    // Byte, so its upper bound is 255 and not 999.
    Def d[] = {
        Def("VoorkeurLeverancier", lng()).loc("LOC:VOORKEURLEVERANCIER").on(T::Speciaal, "&Voorkeur leverancier:", "Geef hier uw voorkeur leverancier op").by({8}).save(14),
        Def("UnhidePakbonRegels", sw()).loc("LOC:UNHIDEPAKBONREGELS").on(T::Speciaal, "Verborgen orderregels op pakbon vermelden").by({11}).save(14),
        Def("PrijseenheidKeuze", sw()).loc("LOC:PRIJSEENHEIDKEUZE").on(T::Speciaal, "Keuze prijseenheid (vermenigvuldigings-/delingsfactor)").by({7}).save(14),
        Def("WeernummerTonen", sw()).loc("LOC:WEEKNUMMER").on(T::Speciaal, "Toon weeknummer i.p.v. dag").by({11}).save(14),
        Def("PresetContactPersoonOfferte", sw()).loc("LOC:PRESETCONTACTPERSOONOFFERTEORDER").on(T::Speciaal, "Preset contactpersoon op offerte / order").by({8, 10}).save(14),
        Def("XMLKopie", sw()).loc("LOC:XMLKOPIE").on(T::Speciaal, "Kopie van XML-bestand opslaan").by({11}).save(3),
        Def("XMLFolder", str(40)).loc("LOC:XMLFOLDER").on(T::Speciaal, "XML-map:", "Geef aan in welke map een kopie van het XML-bestand moet worden opgeslagen").by({11}).save(3),
        Def("XMLFolderRelatie", sw()).loc("LOC:XMLFOLDERRELATIE").on(T::Speciaal, "Gebruik relatienummer als sub-map").save(3),
        Def("GeenControleVerpakkingseenheid", sw()).loc("LOC:GEENCONTROLEVERPAKKING").on(T::Speciaal, "Geen controle uitvoeren op verpakkingseenheden").by({14}).save(14),
        Def("Actie", sw()).loc("LOC:ACTIE").on(T::Speciaal, "Actie vermelden op factuur").save(6),
        Def("ActieTekst", str(20)).entry(13).loc("LOC:ACTIETEKST").on(T::Speciaal, "Actie tekst:").save(6),
        Def("RekeningSluitMateriaal", lng()).loc("LOC:TUSSENREKENINGMATERIAALKOSTEN").on(T::Speciaal, "Tussenrekening materiaalkosten:", "Materiaalkosten van pakbon worden (via tussenrekening) geboekt met de verkoopfactuur").by({8}).save(1),
        Def("EanRelatie", sw()).loc("LOC:EANRELATIE").on(T::Speciaal, "Afwijkend EAN per relatie").by({7, 11, 13}).save(14),
        Def("EanOmverpakking", sw()).loc("LOC:EANOMVERPAKKING").on(T::Speciaal, "EAN Omverpakkingen").by({7}).save(14),
        Def("EanNaarInkoop", sw()).loc("LOC:EANNAARINKOOP").on(T::Speciaal, "EAN naar inkooporder kopiëren").by({8}).save(14),
        Def("SyncAfbeeldingVerkoop", sw()).loc("LOC:SYNCAFBEELDINGVERKOOP").on(T::Speciaal, "Synchroniseer afbeelding met uitgebreide tekst (verkoop)").by({11}).save(14),
        Def("SyncAfbeeldingInkoop", sw()).loc("LOC:SYNCAFBEELDINGINKOOP").on(T::Speciaal, "idem (inkoop)").by({11}).save(14),
        Def("SyncFactuurDatum", sw()).dflt("1").loc("LOC:SYNCFACTUURNUMMERDATUM").on(T::Speciaal, "Factuurnummer en -datum lopen synchroon").by({8, 9, 22}).save(14),
        Def("InkooporderVolgartikel", sw()).loc("LOC:VOLGARTIKELINKOOP").on(T::Speciaal, "Volgartikel ook op inkooporder plaatsen").save(14),
        Def("TijdvakSelectieLopendeOrders", sw()).loc("LOC:TIJDVAKLOPENDEORDERS").on(T::Speciaal, "Tijdvak selectie voor afdrukken lopende orders").by({8}).save(14),
        Def("PresetVerzamelFactuurOrder", sw()).dflt("0").glo(GV(GLO, PRESETVERZAMELFACTUUR)).on(T::Speciaal, "Preset verzamelfactuur bij invoer nieuwe order").by({8}).save(14).load(17),
        Def("PakbonRegelsVervallen", sw()).dflt("0").glo(GV(GLO, PAKBONREGELSVERVALLEN)).on(T::Speciaal, "Het is toegestaan om pakbonregels te laten vervallen op factuur").by({9}).save(14).load(17),
        Def("ReminderPrijsafspraak", choice(1, {{"N", "Niet"}, {"A", "Altijd"}, {"O", "Ouder dan"}})).dflt("N").glo(GV(GLO, REMINDERPRIJSAFSPRAAK)).on(T::Speciaal, "Herinner (oudere) prijsafspraak:", "Signaleer oudere prijsafspraken bij invoeren order-/factuurregels").save(14).load(17),
        Def("ReminderPrijsafspraakDagen", shrt()).dflt("0").glo(GV(GLO, REMINDERPRIJSAFSPRAAKDAGEN)).on(T::Speciaal, "dagen").save(14).load(17),
        Def("OrderToeslagToestaan", sw()).glo(GV(GLO, ORDERTOESLAGTOESTAAN)).on(T::Speciaal, "Ordertoeslag toestaan (= negatieve orderkorting)").by({8, 9}).save(11).load(10),
        Def("OrderToeslag", byte_(3)).glo(GV(GLO, ORDERTOESLAG)).on(T::Speciaal, "Preset ordertoeslag in procenten:").by({8, 9}).save(11).load(10),
        Def("BijlageDatasheetOfferte", sw()).loc("LOC:BIJLAGEDATASHEETOFFERTE").on(T::Speciaal, "Datasheets artikelen toevoegen aan offerte (e-mail)").by({8}).save(14),
        Def("BijlageDatasheetBevestiging", sw()).loc("LOC:BIJLAGEDATASHEETBEVESTIGING").on(T::Speciaal, "Datasheets artikelen toevoegen aan orderbevestiging (e-mail)").by({8}).save(14),
    };
    for (Def& x : d) add(c, x);
  }
}

// These entries have no tab and no save step; writers tells which other part of the program keeps
// them. They are in the catalogue all the same, because reading a key that is missing from it is a
// fault.
void outside_window(Catalog& c) {
  // ---- Not on the window ------------------------------------------------------------------
  {
    // The first is read by key alone. WebExportFolder has a global and is loaded in step 5, apart
    // from the web shop settings below, which use step 12.
    Def d[] = {
        // The application preferences keep it per administration.
        Def("PresetBrowseJaarFilter", sw()).writers(WrittenByApplicationPrefs).by({8, 9}),
        Def("WebExportFolder", str(40)).folder("WebExport").glo(GV(GLO, MAPWEBEXPORT)).writers(WrittenByWebShopWindows).load(5),
    };
    for (Def& x : d) add(c, x);
  }
  {
    // Short names for the two groups of windows, so that each line below shows its writer.
    constexpr unsigned shop = WrittenByWebShopWindows;
    constexpr unsigned portal = WrittenByPortalWindows;
    // The defaults are chosen to work before anything is stored: both warehouses follow
    // Standaardmagazijn, and the intervals have a number. WCdeleteOut and WCdeleteIn are of type
    // Short, since the default of 365 for the latter does not fit a Byte.
    Def d[] = {
        Def("WebServer", str(80)).glo(GV(GLO, WEBSERVER)).writers(shop).load(12),
        Def("WebService", str(20)).glo(GV(GLO, WEBSERVICE)).writers(shop).load(12),
        Def("WebLicentie", str(10)).glo(GV(GLO, WEBLICENTIE)).writers(shop).load(12),
        Def("WebUsername", str(20)).glo(GV(GLO, WEBGEBRUIKERSNAAM)).writers(shop).load(12),
        Def("WebPassword", str(20)).glo(GV(GLO, WEBWACHTWOORD)).writers(shop).load(12).secret(),
        Def("WebResetCode", str(20)).glo(GV(GLO, WEBRESETCODE)).writers(shop).load(12).secret(),
        Def("WebSyncInDirect", sw()).glo(GV(GLO, WEBSYNCINDIRECT)).writers(shop).load(12),
        Def("WebSyncOutDirect", sw()).glo(GV(GLO, WEBSYNCOUTDIRECT)).writers(shop).load(12),
        Def("WebSyncOutRetry", byte_()).glo(GV(GLO, WEBSYNCOUTRETRY)).writers(shop).load(12),
        Def("WebMagazijn", byte_()).other("Standaardmagazijn").glo(GV(GLO, WEBMAGAZIJN)).writers(shop).load(12),
        Def("WebVoorraadInfo", str(1)).dflt("G").glo(GV(GLO, WEBVOORRAADINFO)).writers(shop).load(12),
        Def("WCurl", str(50)).glo(GV(WC, URL)).writers(shop).load(12),
        Def("WCkey", str(50)).glo(GV(WC, KEY)).writers(shop).load(12),
        Def("WCsecret", str(50)).glo(GV(WC, SECRET)).writers(shop).load(12).secret(),
        Def("WCdirectSync", sw()).dflt("0").glo(GV(WC, DIRECTSYNC)).writers(shop).load(12),
        Def("WCsyncOut", byte_()).dflt("1").glo(GV(WC, SYNCOUT)).writers(shop).load(12),
        Def("WCsyncIn", byte_()).dflt("15").glo(GV(WC, SYNCIN)).writers(shop).load(12),
        Def("WCdeleteOut", shrt()).dflt("30").glo(GV(WC, DELETEOUT)).writers(shop).load(12),
        Def("WCdeleteIn", shrt()).dflt("365").glo(GV(WC, DELETEIN)).writers(shop).load(12),
        Def("WCmerkAlsCategorie", sw()).glo(GV(WC, MERKALSCATEGORIE)).writers(shop).load(12),
        Def("WCmagazijn", byte_()).other("Standaardmagazijn").glo(GV(WC, MAGAZIJN)).writers(shop).load(12),
        Def("WCgroep", shrt()).glo(GV(WC, GROEP)).writers(shop).load(12),
        Def("WCverzendwijze", byte_()).glo(GV(WC, VERZENDWIJZE)).writers(shop).load(12),
        Def("WCafbeeldingLink", str(80)).glo(GV(WC, AFBEELDINGLINK)).writers(shop).load(12),
        Def("WCafbeeldingSync", sw()).glo(GV(WC, AFBEELDINGSYNC)).writers(shop).load(12),
        Def("WCvoorraadSync", sw()).dflt("1").glo(GV(WC, VOORRAADSYNC)).writers(shop).load(12),
        Def("WCuitgebreidSync", sw()).dflt("1").glo(GV(WC, UITGEBREIDSYNC)).writers(shop).load(12),
        Def("WCproductinfoSync", sw()).dflt("1").glo(GV(WC, PRODUCTINFOSYNC)).writers(shop).load(12),
        Def("B2Bserver", str(80)).glo(GV(B2B, SERVER)).writers(portal).load(12),
        Def("B2Bservice", str(40)).glo(GV(B2B, SERVICE)).writers(portal).load(12),
        Def("B2Bid", str(40)).glo(GV(B2B, ID)).writers(portal).load(12),
        Def("B2Buser", str(20)).glo(GV(B2B, GEBRUIKERSNAAM)).writers(portal).load(12),
        Def("B2Bpassword", str(20)).glo(GV(B2B, WACHTWOORD)).writers(portal).load(12).secret(),
        Def("B2BdirectSync", sw()).dflt("0").glo(GV(B2B, DIRECTSYNC)).writers(portal).load(12),
        Def("B2BpopInterval", byte_()).dflt("15").glo(GV(B2B, POPINTERVAL)).writers(portal).load(12),
        Def("B2BnoOEM", sw()).dflt("0").glo(GV(B2B, NOOEM)).writers(portal).load(12),
        Def("B2BnoEAN", sw()).dflt("0").glo(GV(B2B, NOEAN)).writers(portal).load(12),
    };
    for (Def& x : d) add(c, x);
  }
}

// The order of the calls is the order in which basis_settings returns the entries. It follows the
// tabs as basis_tab_text lists them, with the settings outside the window at the end. A new
// section has to be called here, or its keys are unknown to the readers.
std::vector<BasisSetting> build() {
  Catalog c;
  company(c);
  ledger(c);
  payment_requests(c);
  invoicing(c);
  orders(c);
  stock(c);
  workshop(c);
  crm(c);
  dossiers(c);
  carriers(c);
  edi(c);
  mail_and_documents(c);
  special(c);
  outside_window(c);
  return c;
}

#undef GV

struct Catalogue {
  // Must stay the first member: it is built before the constructor body runs, and that body makes
  // the index from it.
  std::vector<BasisSetting> settings = build();
  std::map<std::string, std::size_t> by_key;  // folded key
  Catalogue() {
    // The index holds positions in settings, under the key cut to its stored form and folded.
    // emplace keeps the first of two equal keys, so a duplicate further on would still be listed
    // by basis_settings but never be found by key.
    for (std::size_t i = 0; i < settings.size(); ++i) by_key.emplace(rt::fold_nocase(basis_key(settings[i].key)), i);
  }
};

// Built at the first call, and only once even when several threads ask at the same time, as the
// language guarantees for a local static. Nothing changes it afterwards, so the references and
// pointers handed out stay valid while the program runs.
const Catalogue& catalogue() {
  static const Catalogue c;
  return c;
}

// For callers that take a key to be present. A misspelled key ends in a logic_error that names it,
// where an empty value would pass unnoticed; code that only wants to know whether a key exists
// uses find_basis_setting.
const BasisSetting& known(std::string_view key) {
  const BasisSetting* s = find_basis_setting(key);
  if (!s) rt::fault<std::logic_error>("De instelling \"" + std::string(key) + "\" staat niet in de lijst van instellingen");
  return *s;
}

// Number 0 stands for the administration that is open now. It is looked up at each call, so the
// result follows a change of administration.
std::int16_t admin_or_open(std::int16_t admin) { return admin != 0 ? admin : GLO::ADMIN.load(); }

// The lowest value the type can hold, with 0 for the unsigned types and for text. For a Real the
// 64-bit integer range is taken, because basis_number returns whole numbers.
std::int64_t type_low(BasisType t) {
  switch (t) {
    case BasisType::Short: return std::numeric_limits<std::int16_t>::min();
    case BasisType::Long: return std::numeric_limits<std::int32_t>::min();
    case BasisType::Real: return std::numeric_limits<std::int64_t>::min();
    default: return 0;
  }
}

// The counterpart of type_low. Text gives 0, so for a String setting both bounds are 0 and the
// range says nothing about it.
std::int64_t type_high(BasisType t) {
  switch (t) {
    case BasisType::Byte: return std::numeric_limits<std::uint8_t>::max();
    case BasisType::Short: return std::numeric_limits<std::int16_t>::max();
    case BasisType::UShort: return std::numeric_limits<std::uint16_t>::max();
    case BasisType::Long: return std::numeric_limits<std::int32_t>::max();
    case BasisType::Real: return std::numeric_limits<std::int64_t>::max();
    default: return 0;
  }
}

}  // namespace

std::string basis_real_text(double value) {
  // Infinity and not-a-number have no text that could be read back as a number, hence "0".
  if (!std::isfinite(value)) return "0";
  char buffer[64];
  // Fixed notation avoids an exponent: 1234567890123 is written with its thirteen digits and 0.5
  // as "0.5". Without a given precision, to_chars writes the shortest text that reads back as the
  // same value, and it uses a point whatever the locale.
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  // The buffer is ample for ordinary numbers. One that needs more than 64 characters, such as
  // 1e100, is reported by to_chars as an error and becomes "0".
  if (ec != std::errc()) return "0";
  // to_chars writes no closing zero, so the end it returns determines the length.
  return std::string(buffer, end);
}

// A range given in the type goes first; one bound other than 0 is enough for both to count, so 0
// with 0 means not given. Otherwise the lower bound is never below 0, even for a signed type: a
// Short gives 0 and not -32768.
std::int64_t BasisSetting::low() const {
  if (type.low != 0 || type.high != 0) return type.low;
  return type.type == BasisType::String ? 0 : std::max<std::int64_t>(0, type_low(type.type));
}

std::int64_t BasisSetting::high() const {
  if (type.low != 0 || type.high != 0) return type.high;
  // Comes before the digits, since a switch has a width of 1 and would otherwise reach 9.
  if (type.is_switch) return 1;
  std::int64_t high = type_high(type.type);
  // The smaller of the type's limit and the largest number of that many digits counts. A Short of
  // four digits gives min(32767, 9999) = 9999, a UShort of eight gives min(65535, 99999999) =
  // 65535. The limit on the width keeps the power of ten within 64 bits.
  if (type.width > 0 && type.width < 18) {
    std::int64_t digits = 1;
    for (int i = 0; i < type.width; ++i) digits *= 10;
    high = std::min(high, digits - 1);
  }
  return high;
}

// The value of the tab is the index, so the texts must stand in the order of BasisTab. The first
// is empty, for the value 0. The index is not checked: a tab added to the enumeration needs its
// text here too.
std::string_view basis_tab_text(BasisTab tab) {
  static constexpr std::array<std::string_view, 14> texts = {
      "",        "Algemeen", "Financieel", "Telebankieren", "Factuur", "Order", "Voorraad",
      "Werkplaats", "CRM",   "Dossier",    "Logistiek",     "EDI",     "Extra", "Speciaal"};
  return texts[static_cast<std::size_t>(tab)];
}

// The whole list in catalogue order, by reference to the one shared copy.
const std::vector<BasisSetting>& basis_settings() { return catalogue().settings; }

// The key in the form of 30 characters. Both the index and the search pass through here, so a key
// is compared in the same form on either side; two new keys must differ within that length.
std::string basis_key(std::string_view key) { return rt::fit_string(key, 30); }

// Upper and lower case make no difference: "aangevernaam" finds AangeverNaam. Returns null for an
// unknown key; a pointer that is returned belongs to the catalogue and must not be deleted.
const BasisSetting* find_basis_setting(std::string_view key) {
  const Catalogue& c = catalogue();
  const auto it = c.by_key.find(rt::fold_nocase(basis_key(key)));
  return it == c.by_key.end() ? nullptr : &c.settings[it->second];
}

std::string_view basis_colour_name(int colour) {
  // A number outside the range gives an empty name, so a stored colour of 0 needs no test by the
  // caller.
  if (colour < 1 || colour > basis_colours) return {};
  return colour_names[static_cast<std::size_t>(colour - 1)];
}

// Kind 2 with colour 3 gives "VKFLegenda3". An unknown kind gives an empty key. The colour is put
// in as it comes and has to lie between 1 and basis_colours to name a setting that exists.
std::string basis_legend_key(int kind, int colour) {
  if (kind < 1 || kind > basis_legend_kinds) return {};
  return std::string(legend_prefixes[static_cast<std::size_t>(kind - 1)]) + "Legenda" + std::to_string(colour);
}

// Works out the value a setting has while nothing is stored. Kinds other than the three named here
// end at the bottom with an empty text.
std::string basis_default(const BasisSetting& setting, std::int16_t admin) {
  switch (setting.fallback.kind) {
    case BasisDefaultKind::Constant:
      return setting.fallback.text;
    case BasisDefaultKind::AdminFolder:
      return basis_admin_folder(setting.fallback.text);
    case BasisDefaultKind::OtherKey:
      // Goes through basis_setting and so takes the stored value of the other key, or else that
      // key's own default. For WebMagazijn this reads Standaardmagazijn, in the same
      // administration, as the number is passed on.
      return basis_setting(setting.fallback.text, admin);
  }
  return {};
}

// With no folder set for the administration the name is returned by itself, as a relative path.
// Otherwise the path class puts the separator of the platform between the two.
std::string basis_admin_folder(std::string_view below) {
  // Kept in a variable of its own, because rtrim is given this text to look at and it has to
  // outlive that call.
  const std::string map = GLO::ADMINMAP.get();
  const std::string folder(rt::rtrim(map));
  if (folder.empty()) return std::string(below);
  return (std::filesystem::path(folder) / std::string(below)).string();
}

// The number is settled once, before the default is worked out, so value and default belong to the
// same administration even when 0 was passed. The default is made on each call, also when a value
// is stored; for a setting that follows another key this means a second reading. The key is passed
// on in the spelling of the catalogue.
std::string basis_setting(std::string_view key, std::int16_t admin) {
  const BasisSetting& s = known(key);
  const std::int16_t number = admin_or_open(admin);
  return GETBASISVAR(number, s.key, basis_default(s, number));
}

// The bounds passed along are those of the type and not the narrower ones of low and high, which
// also count the digits. A setting made with byte_(1) is thus read within 0 to 255, and a Short
// may be negative here though low gives 0.
std::int64_t basis_number(std::string_view key, std::int16_t admin) {
  const BasisSetting& s = known(key);
  return ovlogic::setting_integer(basis_setting(key, admin), type_low(s.type.type), type_high(s.type.type));
}

// Reads without bounds and keeps the fraction, where basis_number gives a whole number.
double basis_real(std::string_view key, std::int16_t admin) { return ovlogic::setting_real(basis_setting(key, admin)); }

// Any number other than 0 counts as on, not only 1.
bool basis_switch(std::string_view key, std::int16_t admin) { return basis_number(key, admin) != 0; }

// Passes the question on to ovlogic, so that callers of the settings have it in the same
// namespace.
std::filesystem::path installation_key_file() { return ovlogic::installation_key_file(); }

}  // namespace Ovlogic
