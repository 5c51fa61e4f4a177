// The second import window's kinds: web-shop categories and the articles filed under them, the
// reference chart of accounts, a customer's own article codes, article texts per language, the
// web-shop and portal flags of articles, the bank data of relations and the stock locations.
#include <memory>
#include <string>

#include "ovadmin/imports/import_kind.h"
#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/category_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovlogic/bank_checks.h"
#include "runtime/core/text.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/open_guard.h"

namespace ovadmin::imports {

namespace {

using rt::data::Status;
using R = Rule;

// A cell without a field of its own, or one that has to outlive a fetch into the buffer, is kept
// in such a string. The pointer is shared because the column target, `clear` and `store` each hold
// a copy and go on using the same string after the builder has returned.
std::shared_ptr<std::string> slot() { return std::make_shared<std::string>(); }

// Whether the row of `key` exists, the buffer left holding it; the line's values are put back
// when it does not.
bool found(rt::FileManager& file, const rt::Key& key) {
  // A hit overwrites the line's values with the stored row, so a caller that still needs one of
  // them has to copy it before calling this. Putting them back after a miss is what lets the
  // callers insert the buffer as it stands.
  const auto line = file.buffer().clone();
  if (file.try_fetch(key) == Status::Ok) return true;
  file.buffer().copy_from(*line);
  return false;
}

// The builders below start from this and add the targets, the tables, `clear` and `store`. The
// members `options`, `pre_check` and `question` are filled only where a kind needs them, so code
// that handles kinds in general has to test whether the last two are set.
std::unique_ptr<ImportKind> base(std::string code, std::string word) {
  auto k = std::make_unique<ImportKind>();
  k->code = std::move(code);
  k->word = std::move(word);
  return k;
}

std::unique_ptr<ImportKind> categories() {
  // The escapes are the UTF-8 bytes of one accented letter. A hex escape swallows every hex digit
  // behind it, so a letter from a to f directly after one would need the literal split in two.
  auto k = base("CAT", "productcategorie\xC3\xABn");
  k->targets = {{"Nummer", &CAT.NUMMER, R::Whole},
                {"Niveau", &CAT.NIVEAU, R::Whole},
                {"Link", &CAT.LINK, R::Whole},
                {"Sortering", &CAT.SORTERING, R::Whole},
                {"Omschrijving", &CAT.OMSCHRIJVING, R::Text},
                {"Omschrijvinguitgebreid", &CAT.OMSCHRIJVINGUITGEBREID, R::Text},
                {"Afbeelding", &CAT.AFBEELDING, R::Text},
                {"Metatitel", &CAT.METATITEL, R::Text},
                {"Metaomschrijving", &CAT.METAOMSCHRIJVING, R::Text},
                {"Metatrefwoord", &CAT.METATREFWOORD, R::Text}};
  k->tables = {Access::CATEGORIE};
  k->clear = [] { CAT.clear(); };
  k->store = [](const ImportOptions&) {
    // Built before the lookup, because a hit replaces the line by the stored row. With category 5
    // stored as "Voer", a second line "5;Dubbel" is refused as "Categorie 5 Dubbel", the text the
    // user finds in the file.
    const std::string named = "Categorie " + std::to_string(CAT.NUMMER.value()) + " " + rt::rtrimmed(CAT.OMSCHRIJVING.str());
    // Existing categories are never changed.
    if (found(*Access::CATEGORIE, CAT.NummerKey)) return Stored::refused(named + " bestaat al.");
    if (Access::CATEGORIE->try_insert() != Status::Ok) {
      // The reason of the failed write is kept and only gets the category put in front of it, so
      // the report shows both which line's category it was and why it failed.
      Stored s = write_refused(*Access::CATEGORIE);
      s.reason = named + " kon niet worden ge\xC3\xAFmporteerd: " + s.reason;
      return s;
    }
    return Stored::added();
  };
  return k;
}

std::unique_ptr<ImportKind> article_categories() {
  auto k = base("ACG", "artikelen naar productcategorie\xC3\xABn");
  k->targets = {{"Artikel", &ACG.ARTIKEL, R::Text}, {"Categorie", &ACG.CATEGORIE, R::Whole}};
  k->tables = {Access::ARTIKELCATEGORIE};
  k->clear = [] { ACG.clear(); };
  k->store = [](const ImportOptions&) {
    // A pair that is already there leaves nothing to do, so the line is passed over instead of
    // refused. That makes importing the same file twice harmless: the second run passes over what
    // the first one added.
    if (found(*Access::ARTIKELCATEGORIE, ACG.ArtikelKey)) return Stored::passed("Het artikel staat al in deze categorie.");
    if (Access::ARTIKELCATEGORIE->try_insert() != Status::Ok) return write_refused(*Access::ARTIKELCATEGORIE);
    return Stored::added();
  };
  return k;
}

std::unique_ptr<ImportKind> reference_chart() {
  auto k = base("RGS", "referentie grootboekschema");
  k->targets = {{"Code", &RGS.CODE, R::Text},          {"Nummer", &RGS.NUMMER, R::Text},
                {"Omschrijving", &RGS.OMSCHRIJVING, R::Text}, {"D/C", &RGS.DC, R::Text},
                {"Niveau", &RGS.NIVEAU, R::Whole},     {"Omslagcode", &RGS.OMSLAGCODE, R::Text}};
  k->tables = {Access::REFERENTIEGROOTBOEKSCHEMA};
  k->clear = [] { RGS.clear(); };
  k->store = [](const ImportOptions&) {
    const std::string code = rt::rtrimmed(RGS.CODE.str());
    // The chart can only grow through this import. A code that is there already, from before or
    // from an earlier line of the same file, is refused and its stored row keeps its description.
    if (found(*Access::REFERENTIEGROOTBOEKSCHEMA, RGS.CodeKey))
      return Stored::refused("RGS code " + code + " bestaat al.");
    if (Access::REFERENTIEGROOTBOEKSCHEMA->try_insert() != Status::Ok)
      return write_refused(*Access::REFERENTIEGROOTBOEKSCHEMA);
    return Stored::added();
  };
  return k;
}

std::unique_ptr<ImportKind> customer_codes() {
  auto k = base("RLA", "artikelcodes van klant");
  k->options = "klant";
  auto code = slot();
  k->targets = {{"Artikelcode", &RLA.ARTIKEL, R::Text}, {"Code van klant", nullptr, R::Text, code, 14}};
  k->tables = {Access::RELATIEARTIKEL};
  k->pre_check = [](const ImportOptions& o) -> std::optional<ImportKind::Refusal> {
    // The result of the guard is tested before the fetch below, so a table that did not open ends
    // in the same refusal as an unknown customer and no fetch is tried on it.
    const rt::OpenGuard use(*Access::RELATIE, {.report = false, .keep_position = true});
    REL.clear();
    REL.NUMMER = o.relation;
    // Number 0 means that no customer was chosen and is refused without a lookup. A relation that
    // exists but is not of kind "D", a supplier for instance, gets the same refusal as one that
    // does not exist.
    const bool customer = use && o.relation != 0 && Access::RELATIE->try_fetch(REL.NummerKey) == Status::Ok &&
                          REL.SOORT.str() == "D";
    if (customer) return std::nullopt;
    return ImportKind::Refusal{"U heeft een ongeldige klant opgegeven.", "?LOC:Relatie"};
  };
  // The string lies outside the record buffer, so clearing the buffer alone would leave the
  // previous code in it.
  k->clear = [code] {
    RLA.clear();
    code->clear();
  };
  k->store = [code](const ImportOptions& o) {
    // The file has no column for the customer; it comes from the options. It must be set before
    // the lookup, which searches on customer and article together, and again for each line because
    // `clear` empties it.
    RLA.RELATIE = o.relation;
    if (!found(*Access::RELATIEARTIKEL, RLA.RelatieKey)) {
      RLA.ARTIKELRELATIE = *code;
      if (Access::RELATIEARTIKEL->try_insert() != Status::Ok) return write_refused(*Access::RELATIEARTIKEL);
      return Stored::added();
    }
    // After a hit the buffer holds the stored code and the string the one from the file, so the
    // two can be compared. For lines A2;K-2 and A2;K-3 the first adds the row and the second
    // changes it; a repeated K-3 would be passed over without a write.
    if (RLA.ARTIKELRELATIE.str() == *code) return Stored::passed("De code van de klant is al zo.");
    RLA.ARTIKELRELATIE = *code;
    if (Access::RELATIEARTIKEL->try_update() != Status::Ok) return write_refused(*Access::RELATIEARTIKEL);
    return Stored::changed();
  };
  return k;
}

std::unique_ptr<ImportKind> language_texts() {
  auto k = base("TLA", "artikelomschrijving in andere talen");
  // These four texts stay out of the record buffer so that loading a stored row does not wipe
  // them, and so that an empty cell can still be told from a stored value when the two are merged.
  auto extended = slot(), information = slot(), unit = slot(), search = slot();
  k->targets = {{"Taalcode", &TLA.TAAL, R::Text},
                {"Artikelcode", &TLA.ARTIKEL, R::Text},
                {"Omschrijving", &TLA.OMSCHRIJVING, R::Text},
                {"Uitgebreide omschrijving", nullptr, R::Text, extended, 1000},
                {"Productinformatie (WebConnector)", nullptr, R::Text, information, 4000},
                {"Eenheid", nullptr, R::Text, unit, 3},
                {"Zoekcode", nullptr, R::Text, search, 20}};
  k->tables = {Access::TAALARTIKEL, Access::ARTIKEL, Access::TAAL};
  k->clear = [=] {
    TLA.clear();
    for (const auto& s : {extended, information, unit, search}) s->clear();
  };
  k->store = [=](const ImportOptions&) {
    const std::string article = rt::rtrimmed(TLA.ARTIKEL.str());
    // Article and language are both looked up before the text row is touched. If either is missing
    // the line is passed over, so no text row is made for an unknown article or language.
    ART.clear();
    ART.CODE = article;
    if (Access::ARTIKEL->try_fetch(ART.CodeKey) != Status::Ok)
      return Stored::passed("Artikel " + article + " bestaat niet.");
    TAL.clear();
    TAL.CODE = TLA.TAAL.str();
    if (Access::TAAL->try_fetch(TAL.CodeKey) != Status::Ok)
      return Stored::passed("Taalcode " + rt::rtrimmed(TLA.TAAL.str()) + " bestaat niet.");
    // A hit replaces the buffer, description included. Without this copy the update would write
    // the old description back.
    const std::string description = TLA.OMSCHRIJVING.str();
    const bool there = found(*Access::TAALARTIKEL, TLA.ArtikelKey);
    // The description always follows the file; the other texts only where it gives one.
    TLA.OMSCHRIJVING = description;
    if (!there) TLA.ZOEKCODE = *search;
    if (!search->empty()) TLA.ZOEKCODE = *search;
    // An empty cell leaves the stored text alone. After "EN;A1;Screw;pcs" a line "EN;A1;;" empties
    // the description but leaves the unit at "pcs".
    if (!unit->empty()) TLA.EENHEID = *unit;
    if (!extended->empty()) TLA.OMSCHRIJVINGUITGEBREID = *extended;
    if (!information->empty()) TLA.PRODUCTINFORMATIE = *information;
    if ((there ? Access::TAALARTIKEL->try_update() : Access::TAALARTIKEL->try_insert()) != Status::Ok)
      return write_refused(*Access::TAALARTIKEL);
    return there ? Stored::changed() : Stored::added();
  };
  return k;
}

// "WEB" and "PXO": the web-shop or the portal flag of existing articles.
std::unique_ptr<ImportKind> article_flags(bool web) {
  auto k = base(web ? "WEB" : "PXO", web ? "bestaande (web) artikelen aan/uit zetten" : "(online) artikelen aan/uit");
  auto word = slot();
  k->targets = {{"Code", &ART.CODE, R::Text}, {"Aan/Uit", nullptr, R::Text, word, 10}};
  k->tables = {Access::ARTIKEL};
  k->clear = [word] {
    ART.clear();
    word->clear();
  };
  k->store = [web, word](const ImportOptions&) {
    const std::string w = rt::upper(*word);
    // Stays at -1 when the word is not recognised. Case does not matter, but "WEB" takes only AAN
    // and UIT, while "PXO" also takes ON, Y and 1 or OFF, N and 0. A "1" in a "WEB" file is
    // therefore passed over as unknown.
    int flag = -1;
    if (w == "AAN" || (!web && (w == "ON" || w == "Y" || w == "1"))) flag = 1;
    if (w == "UIT" || (!web && (w == "OFF" || w == "N" || w == "0"))) flag = 0;
    if (flag < 0) return Stored::passed("Onbekende waarde \"" + *word + "\" voor aan/uit.");
    const std::string code = rt::rtrimmed(ART.CODE.str());
    if (!found(*Access::ARTIKEL, ART.CodeKey)) return Stored::passed("Artikel " + code + " bestaat niet.");
    // The cast gives both branches the base type; without it the conditional would have to
    // reconcile the types of two separate fields.
    rt::FieldBase& field = web ? static_cast<rt::FieldBase&>(ART.WEB) : ART.ONLINE;
    // Read after the lookup and before the new value is set, so this holds the flag as it was
    // stored. It is also set when the line turns out to change nothing.
    if (web) GLO::SAVEWEBARTIKEL = static_cast<std::uint8_t>(ART.WEB.value());
    if (field.get_int() == flag) return Stored::passed("Het artikel staat al zo.");
    field.set_int(flag);
    if (Access::ARTIKEL->try_update() != Status::Ok) return write_refused(*Access::ARTIKEL);
    return Stored::changed();
  };
  return k;
}

std::unique_ptr<ImportKind> bank_numbers() {
  auto k = base("IBAN", "IBAN");
  auto bank = slot(), iban = slot(), bic = slot();
  k->targets = {{"Relatienummer", &REL.NUMMER, R::Whole},
                {"Banknummer", nullptr, R::Text, bank, 10},
                {"IBAN", nullptr, R::Text, iban, 30},
                {"BIC", nullptr, R::Text, bic, 11}};
  k->tables = {Access::RELATIE};
  k->clear = [=] {
    REL.clear();
    for (const auto& s : {bank, iban, bic}) s->clear();
  };
  // A relation whose stored bank number differs from the file's is asked about first.
  k->question = [bank](const ImportOptions&) -> std::optional<ImportKind::Question> {
    // No question comes up when the file gives no bank number, the relation does not exist or it
    // has no number stored. With 417164300 stored, a line giving 417164300 passes silently and a
    // line giving 123 is asked about.
    if (bank->empty() || !found(*Access::RELATIE, REL.NummerKey)) return std::nullopt;
    const std::string stored = rt::rtrimmed(REL.BANK.str());
    if (stored.empty() || stored == *bank) return std::nullopt;
    return ImportKind::Question{std::to_string(REL.NUMMER.value()),
                                "Banknummer van " + rt::rtrimmed(REL.NAAM.str()) +
                                    " gewijzigd, wilt u de gegevens toch importeren?"};
  };
  k->store = [=](const ImportOptions&) {
    const std::int64_t number = REL.NUMMER.value();
    if (!found(*Access::RELATIE, REL.NummerKey)) return Stored::passed("Relatie " + std::to_string(number) + " bestaat niet.");
    const std::string name = rt::rtrimmed(REL.NAAM.str());
    // The IBAN is required and has to pass the check, where 0 means accepted. This comes after the
    // lookup because the refusal names the relation, so an unknown relation is passed over
    // whatever its IBAN looks like.
    if (iban->empty() || Ovlogic::CHECKIBAN(*iban, 1) != 0)
      return Stored::refused("Geen of ongeldig IBAN voor relatie " + name);
    // The bank number of the file serves only the question above and is not written here. An empty
    // BIC cell keeps the stored BIC.
    REL.IBAN = *iban;
    if (!bic->empty()) REL.BIC = *bic;
    if (Access::RELATIE->try_update() != Status::Ok) return write_refused(*Access::RELATIE);
    return Stored::changed();
  };
  return k;
}

std::unique_ptr<ImportKind> locations() {
  auto k = base("LOCATIE", "magazijnlocaties");
  k->options = "magazijn";
  auto place = slot();
  k->targets = {{"Artikelcode", &VRD.ARTIKEL, R::Text}, {"Locatie", nullptr, R::Text, place, 12}};
  k->tables = {Access::VOORRAAD, Access::ARTIKEL};
  k->pre_check = [](const ImportOptions& o) -> std::optional<ImportKind::Refusal> {
    const rt::OpenGuard use(*Access::MAGAZIJN, {.report = false, .keep_position = true});
    MAG.clear();
    MAG.NUMMER = o.warehouse;
    if (use && o.warehouse != 0 && Access::MAGAZIJN->try_fetch(MAG.NummerKey) == Status::Ok) return std::nullopt;
    return ImportKind::Refusal{"U heeft een ongeldig magazijn opgegeven.", "?LOC:Magazijn"};
  };
  k->clear = [place] {
    VRD.clear();
    place->clear();
  };
  k->store = [place](const ImportOptions& o) {
    // An empty cell changes nothing; taking a location away has to be asked for with "*".
    if (place->empty()) return Stored::passed("Geen locatie.");
    const std::string article = rt::rtrimmed(VRD.ARTIKEL.str());
    ART.clear();
    ART.CODE = article;
    // An existing article without the stock flag is passed over just like an unknown one, so no
    // stock row is made for it.
    if (Access::ARTIKEL->try_fetch(ART.CodeKey) != Status::Ok || ART.VOORRAAD.value() == 0)
      return Stored::passed("Artikel " + article + " bestaat niet of is geen voorraadartikel.");
    // "*" stands for no location.
    const std::string location = *place == "*" ? std::string() : *place;
    // The warehouse comes from the options and is part of the lookup, so it has to be set first.
    VRD.MAGAZIJN = o.warehouse;
    const bool there = found(*Access::VOORRAAD, VRD.ArtikelKey);
    if (!there) {
      // A new row starts from an empty buffer and carries only article, warehouse and location.
      // The article is put back from the copy taken above.
      VRD.clear();
      VRD.ARTIKEL = article;
      VRD.MAGAZIJN = o.warehouse;
    }
    VRD.LOCATIE = location;
    if ((there ? Access::VOORRAAD->try_update() : Access::VOORRAAD->try_insert()) != Status::Ok)
      return write_refused(*Access::VOORRAAD);
    return there ? Stored::changed() : Stored::added();
  };
  return k;
}

}  // namespace

// Each call builds a new kind with strings of its own, so two kinds obtained for the same code
// share no cell values. An unknown code gives null, which the caller has to test for.
std::unique_ptr<ImportKind> second_kind(const std::string& code) {
  if (code == "CAT") return categories();
  if (code == "ACG") return article_categories();
  if (code == "RGS") return reference_chart();
  if (code == "RLA") return customer_codes();
  if (code == "TLA") return language_texts();
  if (code == "WEB" || code == "PXO") return article_flags(code == "WEB");
  if (code == "IBAN") return bank_numbers();
  if (code == "LOCATIE") return locations();
  if (code == "PRV") return sales_price_kind();
  if (code == "PRI") return purchase_price_kind();
  return nullptr;
}

}  // namespace ovadmin::imports
