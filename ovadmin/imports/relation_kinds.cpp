// Debtors, creditors and prospects from a file: each line one new relation of the kind with at
// most one contact person; relations are only added.
#include <memory>
#include <string>

#include "ovadmin/imports/import_kind.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/numbering.h"
#include "runtime/core/text.h"
#include "runtime/data/file_manager.h"

namespace ovadmin::imports {

namespace {

using rt::data::Status;

// The numbers to give to the next relation and contact person. One instance is shared by before,
// which sets them, and store, which raises them.
struct NextNumbers {
  std::int64_t relation = 1;
  std::int64_t person = 1;
};

}  // namespace

// `kind` serves as the import's code and is written to SOORT of each new relation. The targets
// point into REL and PER themselves, so clear must empty both, or a contact person would carry
// over to the next line.
std::unique_ptr<ImportKind> relation_kind(char kind) {
  auto k = std::make_unique<ImportKind>();
  k->code = std::string(1, kind);
  k->word = kind == 'D' ? "debiteuren" : kind == 'C' ? "crediteuren" : "prospects";
  k->options = "relaties";
  k->counted = "relaties";
  using R = Rule;
  // Some names occur twice, such as "Postcode", "Plaats", "Telefoon" and "Email". The first
  // belongs to the visiting address or the relation, the second to the postal address or the
  // contact person, so a name alone does not identify a target.
  k->targets = {
      {"Nummer", &REL.NUMMER, R::Whole},           {"Groep", &REL.GROEP, R::Whole},
      {"Zoeknaam", &REL.ZOEKNAAM, R::Text},        {"Naam", &REL.NAAM, R::Text},
      {"Naam2", &REL.NAAMEXTRA, R::Text},          {"Bezoekadres", &REL.ADRES, R::Text},
      {"Postcode", &REL.POSTCODE, R::Text},        {"Plaats", &REL.PLAATS, R::Text},
      {"Postadres", &REL.ADRES2, R::Text},         {"Postcode", &REL.POSTCODE2, R::Text},
      {"Plaats", &REL.PLAATS2, R::Text},           {"Rayon/verkoper", &REL.RAYON, R::Text},
      {"Landcode", &REL.LAND, R::Text},            {"Taalcode", &REL.TAAL, R::Text},
      {"Valutasoort", &REL.VALUTA, R::Text},       {"Telefoon", &REL.TELEFOON, R::Text},
      {"Telefax", &REL.TELEFAX, R::Text},          {"Website", &REL.WEBSITE, R::Text},
      {"Email", &REL.EMAIL, R::Text},              {"KvK", &REL.KVK, R::Whole},
      {"BTW nummer", &REL.BTWREGNR, R::Text},      {"Bankrekening", &REL.BANK, R::Text},
      {"IBAN", &REL.IBAN, R::Text},                {"BIC", &REL.BIC, R::Text},
      {"Kredietlimiet", &REL.KREDIETLIMIET, R::Decimal},
      {"Betalingsconditie", &REL.BETALINGSCONDITIE, R::Whole},
      {"Klantnummer", &REL.KLANTNUMMER, R::Text},  {"Kostenrekening", &REL.REKENING, R::Whole},
      {"Contactpersoon", &PER.NAAM, R::Text},      {"Voorletters", &PER.VOORLETTERS, R::Text},
      {"Tussenvoegsel", &PER.TUSSENVOEGSEL, R::Text},
      {"Voornaam", &PER.VOORNAAM, R::Text},        {"Geslacht", &PER.GESLACHT, R::Text},
      {"Titelatuur", &PER.TITEL, R::Text},         {"Telefoon", &PER.TELEFOON, R::Text},
      {"Mobiel", &PER.MOBIEL, R::Text},            {"Email", &PER.EMAIL, R::Text},
  };
  k->tables = {Access::RELATIE, Access::PERSOON};
  auto next = std::make_shared<NextNumbers>();
  k->before = [next](const ImportOptions&) {
    // Determined once before the lines; store then counts on by itself.
    next->relation = ovlogic::highest_number(*Access::RELATIE, REL.NummerKey) + 1;
    next->person = ovlogic::highest_number(*Access::PERSOON, PER.NummerKey) + 1;
    return std::string();
  };
  k->clear = [] {
    REL.clear();
    PER.clear();
  };
  k->store = [kind, next](const ImportOptions& o) {
    REL.SOORT = std::string(1, kind);
    // Replaces a number from the file as well, which is why the check for an existing number below
    // is skipped in this case.
    if (o.auto_number != 0) REL.NUMMER = next->relation;
    if (o.auto_group != 0) REL.GROEP = o.group;
    if (o.auto_search != 0) {
      const std::string name = rt::rtrimmed(REL.NAAM.str());
      const std::size_t blank = name.find(' ');
      // A name without a blank in its 40 places gives none; a shorter one is its own first word.
      const bool full = blank == std::string::npos && rt::char_count(name) >= 40;
      // "Jansen Bouw" gives "JANSEN". Without a blank, `blank` is npos and substr returns the
      // whole name.
      REL.ZOEKNAAM = full ? std::string() : rt::upper(name.substr(0, blank));
    }
    REL.POSTCODESORTEER = REL.POSTCODE2.empty() ? REL.POSTCODE.str() : REL.POSTCODE2.str();
    if (REL.LAND.empty()) REL.LAND = ovlogic::own_country();
    const bool contact = !PER.NAAM.empty();
    // The contact reference is set once its person is in; a relation whose person could not
    // be added names nobody.
    REL.CONTACTPERSOON = 0;
    // The fetch overwrites REL, so the line is cloned and put back once the number proves to be
    // free.
    if (o.auto_number == 0 && REL.NUMMER.value() != 0) {
      const auto line = REL.clone();
      if (Access::RELATIE->try_fetch(REL.NummerKey) == Status::Ok)
        return Stored::refused("Relatienummer " + std::to_string(REL.NUMMER.value()) + " bestaat al.");
      REL.copy_from(*line);
    }
    if (Access::RELATIE->try_insert() != Status::Ok) return write_refused(*Access::RELATIE);
    // Keeps the counter above numbers taken from the file: at 1201, a relation 1500 moves it to
    // 1501 and a relation 800 leaves it. It moves after the insert, so a refused relation uses up
    // no number.
    next->relation = std::max<std::int64_t>(next->relation, REL.NUMMER.value() + 1);
    if (contact) {
      PER.NUMMER = next->person;
      PER.RELATIE = REL.NUMMER.value();
      if (PER.TITEL.empty()) {
        // Derived from the gender only when the line gives no title; with another or no gender the
        // title stays empty.
        const std::string gender = rt::upper(PER.GESLACHT.str());
        PER.TITEL = gender == "M" ? "D" : gender == "V" ? "M" : "";
      }
      if (Access::PERSOON->try_insert() != Status::Ok) {
        // The reason is taken before the delete, so it describes the contact person's error. If
        // the relation cannot be removed either, the refusal becomes a failure. The counter is not
        // turned back: after removing 1201, the next relation gets 1202.
        Stored why = write_refused(*Access::PERSOON);
        // The line is stored whole or not at all: its relation goes again.
        if (why.kind == Stored::Kind::Refused && Access::RELATIE->try_delete_record() != Status::Ok)
          return Stored::failed(write_failure(*Access::RELATIE));
        return why;
      }
      ++next->person;
      // This takes a second write because the two records refer to each other: the person needs
      // the relation's number, and the relation the person's.
      REL.CONTACTPERSOON = PER.NUMMER.value();
      if (Access::RELATIE->try_update() != Status::Ok) return Stored::failed(write_failure(*Access::RELATIE));
    }
    return Stored::added();
  };
  return k;
}

}  // namespace ovadmin::imports
