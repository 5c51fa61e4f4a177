/*
 * Turns an administration number into the file names of its tables and switches the whole
 * program's tables to them. One constant table ties each label and prefix to a shared file-name
 * variable; the rows stay fixed while the variables they point at change. Every name passes
 * through three_digits, which stops a number outside the range before any text is built from it.
 * INITADMIN first has the variables set and then walks the same rows to announce label and name to
 * the data server, so the order of those two steps matters.
 */
#include "ovadmin/session/administration_files.h"
#include "runtime/core/fault.h"

#include <array>
#include <stdexcept>

#include "ovbase/dictionary/bst.h"

namespace ovadmin {

namespace {

// The size is written out and must match the rows: with one row too few the array still compiles,
// but its last element holds a null name pointer, which set_administration_file_names would
// dereference. Prefixes must stay unique, since two tables sharing one would get the same file
// name.
const std::array<AdministrationTable, 88> tables = {{
    {"Aanmaning", "AAN", &BST::AANMANING},
    {"AanmaningFactuur", "AAF", &BST::AANMANINGFACTUUR},
    {"Activiteit", "ACT", &BST::ACTIVITEIT},
    {"ActiviteitSoort", "ASR", &BST::ACTIVITEITSOORT},
    {"AdrCode", "ADR", &BST::ADRCODE},
    {"Afleveradres", "AFL", &BST::AFLEVERADRES},
    {"Artikel", "ART", &BST::ARTIKEL},
    {"ArtikelCategorie", "ACG", &BST::ARTIKELCATEGORIE},
    {"ArtikelMutatieMagazijnprijs", "AMM", &BST::ARTIKELMUTATIEMAGAZIJNPRIJS},
    {"B2BBestand", "BBS", &BST::B2BBESTAND},
    {"B2BSyncIn", "BSI", &BST::B2BSYNCIN},
    {"B2BSyncOut", "BSO", &BST::B2BSYNCOUT},
    {"Betaalmodule", "BTM", &BST::BETAALMODULE},
    {"Betalingsconditie", "BTC", &BST::BETALINGSCONDITIE},
    {"Boekingsregel", "BKR", &BST::BOEKINGSREGEL},
    {"Boekingsvoorstel", "BKV", &BST::BOEKINGSVOORSTEL},
    {"BtwCode", "BTW", &BST::BTWCODE},
    {"Branche", "BRN", &BST::BRANCHE},
    {"Categorie", "CAT", &BST::CATEGORIE},
    {"Dagboek", "DGB", &BST::DAGBOEK},
    {"DagboekJournaal", "DBJ", &BST::DAGBOEKJOURNAAL},
    {"DossierIndex", "DSI", &BST::DOSSIERINDEX},
    {"Favoriet", "FAV", &BST::FAVORIET},
    {"Functie", "FNC", &BST::FUNCTIE},
    {"Gerelateerd", "GRL", &BST::GERELATEERD},
    {"GerelateerdArtikel", "GRA", &BST::GERELATEERDARTIKEL},
    {"Groep", "GRP", &BST::GROEP},
    {"GrootboekJournaal", "GBJ", &BST::GROOTBOEKJOURNAAL},
    {"InkoopOrder", "IKO", &BST::INKOOPORDER},
    {"Interesse", "INT", &BST::INTERESSE},
    {"IPhold", "IPH", &BST::IPHOLD},
    {"Kostenplaats", "KST", &BST::KOSTENPLAATS},
    {"KringloopwijzerLeveringsBericht", "KLB", &BST::KRINGLOOPWIJZERLEVERINGSBERICHT},
    {"Land", "LND", &BST::LAND},
    {"LogMail", "LGM", &BST::LOGMAIL},
    {"Magazijn", "MAG", &BST::MAGAZIJN},
    {"MemoSysteem", "MMS", &BST::MEMOSYSTEEM},
    {"Merk", "MRK", &BST::MERK},
    {"Persoon", "PER", &BST::PERSOON},
    {"PersoonInteresse", "PIN", &BST::PERSOONINTERESSE},
    {"PrijsAfspraak", "PRA", &BST::PRIJSAFSPRAAK},
    {"PrijsInkoop", "PRI", &BST::PRIJSINKOOP},
    {"PrijsVerkoop", "PRV", &BST::PRIJSVERKOOP},
    {"Product", "PRD", &BST::PRODUCT},
    {"Project", "PRJ", &BST::PROJECT},
    {"Rayon", "RAY", &BST::RAYON},
    {"ReferentieGrootboekSchema", "RGS", &BST::REFERENTIEGROOTBOEKSCHEMA},
    {"Regel", "REG", &BST::REGEL},
    {"Relatie", "REL", &BST::RELATIE},
    {"RelatieArtikel", "RLA", &BST::RELATIEARTIKEL},
    {"RelatieBranche", "RLB", &BST::RELATIEBRANCHE},
    {"Reparatie", "REP", &BST::REPARATIE},
    {"ReparatieStatus", "RPS", &BST::REPARATIESTATUS},
    {"Rubriek", "RUB", &BST::RUBRIEK},
    {"Samenstelling", "SAM", &BST::SAMENSTELLING},
    {"Schema", "SCH", &BST::SCHEMA},
    {"Serienummer", "SER", &BST::SERIENUMMER},
    {"Staldier", "STL", &BST::STALDIER},
    {"Sync", "SNC", &BST::SYNC},
    {"Taal", "TAL", &BST::TAAL},
    {"TaalArtikel", "TLA", &BST::TAALARTIKEL},
    {"TaalCategorie", "TLC", &BST::TAALCATEGORIE},
    {"TaalTekst", "TLT", &BST::TAALTEKST},
    {"TeBoeken", "TBK", &BST::TEBOEKEN},
    {"TeOntvangenFacturen", "TOF", &BST::TEONTVANGENFACTUREN},
    {"Tikkie", "TIK", &BST::TIKKIE},
    {"Traject", "TRJ", &BST::TRAJECT},
    {"Valuta", "VAL", &BST::VALUTA},
    {"VerkoopAfroepContract", "VAC", &BST::VERKOOPAFROEPCONTRACT},
    {"VerkoopAfroepRegel", "VAR", &BST::VERKOOPAFROEPREGEL},
    {"VerkoopDoel", "VKD", &BST::VERKOOPDOEL},
    {"VerkoopFactuur", "VKF", &BST::VERKOOPFACTUUR},
    {"VerkoopFactuurBtw", "VKB", &BST::VERKOOPFACTUURBTW},
    {"VerkoopOrder", "VKO", &BST::VERKOOPORDER},
    {"VerkoopOrderExtensie", "VKE", &BST::VERKOOPORDEREXTENSIE},
    {"VerkoopPakbon", "VKP", &BST::VERKOOPPAKBON},
    {"Verzendwijze", "VZW", &BST::VERZENDWIJZE},
    {"Voersoort", "VRS", &BST::VOERSOORT},
    {"Voorraad", "VRD", &BST::VOORRAAD},
    {"VoorraadSub", "VRL", &BST::VOORRAADSUB},
    {"Voorschotnota", "VSN", &BST::VOORSCHOTNOTA},
    {"WCin", "WCI", &BST::WCIN},
    {"WCkoppeling", "WCK", &BST::WCKOPPELING},
    {"WCout", "WCO", &BST::WCOUT},
    {"WebBestand", "WBB", &BST::WEBBESTAND},
    {"WebSyncIn", "WSI", &BST::WEBSYNCIN},
    {"WebSyncOut", "WSO", &BST::WEBSYNCOUT},
    {"Zending", "ZND", &BST::ZENDING},
}};

// The range check guards the arithmetic below: 1000 would give 1000 / 100 = 10 and so the
// character after '9', and -1 would give the one before '0', neither of them a digit.
std::string three_digits(std::int16_t number) {
  if (!valid_administration_number(number))
    rt::fault<std::out_of_range>("administration number " + std::to_string(number) + " has no files");
  const int n = number;
  // For 47 the digits are 47 / 100 = 0, 47 / 10 % 10 = 4 and 47 % 10 = 7, giving "047". The casts
  // are needed because braces refuse to narrow int to char.
  return {static_cast<char>('0' + n / 100), static_cast<char>('0' + n / 10 % 10),
          static_cast<char>('0' + n % 10)};
}

}  // namespace

std::span<const AdministrationTable> administration_tables() { return tables; }

// Takes an int, so a wider value can be tested before it is narrowed to the 16 bits the name
// functions accept.
bool valid_administration_number(int number) { return number >= 1 && number <= 999; }

// The leading backslash belongs to the data server's form of the name; administration_folder_of
// strips it before joining the digits to a local path.
std::string administration_folder(std::int16_t number) { return "\\" + three_digits(number); }

std::string administration_file_name(std::int16_t number, std::string_view prefix) {
  const std::string digits = three_digits(number);
  return "\\" + digits + "\\" + std::string(prefix) + digits;
}

// An invalid number faults while the first name is being built, before any variable is assigned,
// so the old names stay complete. The variables change one by one, which is why INITADMIN waits
// for a running settings load before calling this.
void set_administration_file_names(std::int16_t number) {
  for (const AdministrationTable& t : tables) *t.name = administration_file_name(number, t.prefix);
}

}  // namespace ovadmin
