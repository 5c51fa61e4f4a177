#include "ovbase/connectors/web_producers.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "ovbase/connectors/queue.h"
#include "ovbase/connectors/web_envelope.h"
#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/category_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovbase/dictionary/sync_tables.h"
#include "runtime/core/base64.h"
#include "runtime/core/date.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"

namespace ovbase::connectors {

namespace {

// One table's message: its label, operation, list and item elements, whether the shop wants
// the record (none: always) and its payload.
struct TableMessage {
  std::string_view code, label, operation, list, item;
  std::function<bool()> qualifies;
  std::function<bool(WebEnvelope&)> payload;
  // The files the record shows, uploaded before it is judged (not for a delete).
  std::function<void()> uploads = {};
  // The brand's StopOnErrors stands inside its item, as the shop has always read it.
  bool stop_inside_item = false;
};

std::string digits(std::int64_t v) { return std::to_string(v); }

std::string fixed(const rt::FieldBase& f) { return web_fixed(f.get_text(), f.size()); }

std::string amount(const rt::Decimal& v) { return web_number("n_12.2b", v); }
std::string percent(const rt::Decimal& v) { return web_number("n7.2~%~b", v); }
std::string whole(std::int64_t v) { return web_number("n_6b", rt::Decimal(static_cast<long long>(v))); }
std::string day(std::int64_t date) {
  const std::string shown = rt::format_date("d10-b", static_cast<rt::DateNum>(date));
  return std::string(rt::ltrim(shown));
}

// Whether the article is on the web shop as last written (ART:WEBVORIG). The article is read
// into the thread's buffer only when that does not hold it already.
bool article_on_web(std::string_view code) {
  if (rt::rtrim(ART.CODE.get_text()) != rt::rtrim(code)) {
    rt::FileManager* articles = rt::find_file_manager("ARTIKEL");
    std::unique_ptr<rt::FileManager> own;
    if (articles == nullptr) {
      own = std::make_unique<rt::FileManager>(ART);
      articles = own.get();
    }
    if (articles->try_open() != rt::data::Status::Ok) return false;
    ART.clear();
    ART.CODE = std::string(code);
    const rt::data::Status found = articles->try_fetch(ART.CodeKey);
    articles->close();
    if (found != rt::data::Status::Ok) return false;
  }
  return ART.WEBVORIG != 0;
}

// A number as stored, with a decimal point and without the zeros that end its decimals.
std::string plain_number(const rt::Decimal& v) {
  std::string s = v.to_string();
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  return s == "-0" ? "0" : s;
}

// What the shop shows as a stock row's quantity: on hand, or on hand less what is sold ("B").
std::string stock_shown() {
  const std::string info = GLO::WEBVOORRAADINFO.get();
  const bool less_sold = info.starts_with("B");
  return plain_number(less_sold ? VRD.AANTAL.value() - VRD.VERKOPEN.value() : VRD.AANTAL.value());
}

// The shop knows stock only of its own warehouse, and only where it shows stock at all.
bool stock_qualifies() {
  const std::uint8_t warehouse = GLO::WEBMAGAZIJN.load();
  const std::string info = GLO::WEBVOORRAADINFO.get();
  if (warehouse == 0 || info.starts_with("G")) return false;
  if (VRD.MAGAZIJN != warehouse) return false;
  return article_on_web(VRD.ARTIKEL.get_text());
}

bool related_payload(WebEnvelope& e) {
  if (!(e.value("Artikelcode", fixed(GRA.GERELATEERD)) && e.value("RelArtikelCode", fixed(GRA.ARTIKEL)) &&
        e.value("Volgorde", digits(GRA.VOLGORDE))))
    return false;
  if (!B2B::SAVEGERELATEERDPARENT.empty() && !e.value("OudeArtikelcode", web_fixed(B2B::SAVEGERELATEERDPARENT, 14)))
    return false;
  if (!B2B::SAVEGERELATEERDCHILD.empty() && !e.value("OudeRelArtikelCode", web_fixed(B2B::SAVEGERELATEERDCHILD, 14)))
    return false;
  return true;
}

// Whether the relation has a contact person on the web shop (REL:CONTACTWEB). The relation is
// read into the thread's buffer only when that does not hold it already.
bool relation_on_web(std::int64_t number) {
  if (REL.NUMMER != number) {
    rt::FileManager* relations = rt::find_file_manager("RELATIE");
    std::unique_ptr<rt::FileManager> own;
    if (relations == nullptr) {
      own = std::make_unique<rt::FileManager>(REL);
      relations = own.get();
    }
    if (relations->try_open() != rt::data::Status::Ok) return false;
    REL.clear();
    REL.NUMMER = static_cast<std::int32_t>(number);
    const rt::data::Status found = relations->try_fetch(REL.NummerKey);
    relations->close();
    if (found != rt::data::Status::Ok) return false;
  }
  return REL.CONTACTWEB != 0;
}

// A customer's message: its own currency, payment condition and shipping method, or the
// administration's where it has none.
bool customer_payload(WebEnvelope& e) {
  const std::string currency = rt::rtrim(REL.VALUTA.get_text()).empty() ? GLO::ADMINVALUTA.get()
                                                                          : std::string(REL.VALUTA.get_text());
  const auto code = [](std::int64_t own, std::int64_t standard) {
    return web_number("n3b", rt::Decimal(static_cast<long long>(own != 0 ? own : standard)));
  };
  return e.value("KlantNummer", digits(REL.NUMMER)) && e.value("Groep", digits(REL.GROEP)) &&
         e.value("Naam", fixed(REL.NAAM)) && e.value("NaamExtra", fixed(REL.NAAMEXTRA)) &&
         e.value("Adres", fixed(REL.ADRES)) && e.value("Postcode", fixed(REL.POSTCODE)) &&
         e.value("Plaats", fixed(REL.PLAATS)) && e.value("Adres2", fixed(REL.ADRES2)) &&
         e.value("Postcode2", fixed(REL.POSTCODE2)) && e.value("Plaats2", fixed(REL.PLAATS2)) &&
         e.value("Land", fixed(REL.LAND)) && e.value("Taal", fixed(REL.TAAL)) && e.value("Telefoon", fixed(REL.TELEFOON)) &&
         e.value("Telefax", fixed(REL.TELEFAX)) && e.value("BtwNummer", fixed(REL.BTWREGNR)) &&
         e.value("Valuta", web_fixed(currency, REL.VALUTA.size())) &&
         e.value("Betalingsconditie", code(REL.BETALINGSCONDITIE, GLO::BETALINGSCONDITIE.load())) &&
         e.value("Verzendwijze", code(REL.VERZENDWIJZE, GLO::VERZENDWIJZE.load())) &&
         e.value("Afleveradres", whole(REL.AFLEVERADRES)) &&
         e.value("Staffel", web_number("n1b", rt::Decimal(static_cast<long long>(REL.STAFFEL)), true)) &&
         e.value("Korting", percent(REL.KORTING.value())) &&
         e.value("FactuurKorting", web_number("n4~%~b", rt::Decimal(static_cast<long long>(REL.KORTINGORDERFACTUUR)))) &&
         e.value("GeenVerzendKosten", REL.GEENVERZENDKOSTEN != 0 ? "J" : "N") &&
         e.value("PrestashopCustomerID", digits(REL.PRESTASHOPRELATIENUMMER));
}

// A category of any level, from the buffer of the name it was written through.
template <class T>
bool category_payload(WebEnvelope& e, const T& c) {
  return e.value("CategorieId", digits(c.NUMMER)) && e.value("Omschrijving", fixed(c.OMSCHRIJVING)) &&
         e.value("OmschrijvingUitgebreid", rt::fit_string(c.OMSCHRIJVINGUITGEBREID.get_text(), 400)) &&
         e.value("Link", digits(c.LINK)) && e.value("Sortering", digits(c.SORTERING)) &&
         e.value("Niveau", digits(c.NIVEAU)) && e.value("Afbeelding", web_file_name(c.AFBEELDING.get_text())) &&
         e.value("MetaTitel", fixed(c.METATITEL)) && e.value("MetaOmschrijving", fixed(c.METAOMSCHRIJVING)) &&
         e.value("MetaTrefwoorden", fixed(c.METATREFWOORD));
}
template <class T>
void category_upload(const T& c) {
  const std::string image(c.AFBEELDING.get_text());
  WEBUPDATEBESTAND(image);
}

// The three steps of a price after its first one: Staffel2, Prijs2, Korting2 and so on.
struct PriceStep {
  const rt::FieldBase& step;
  const rt::Decimal &price, &discount;
};
bool price_steps(WebEnvelope& e, const PriceStep (&steps)[3]) {
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i + 2);
    if (!(e.value("Staffel" + n, whole(steps[i].step.get_int())) && e.value("Prijs" + n, amount(steps[i].price)) &&
          e.value("Korting" + n, percent(steps[i].discount))))
      return false;
  }
  return true;
}
bool sales_price_steps(WebEnvelope& e) {
  const PriceStep steps[3] = {{PRV.STAFFEL2, PRV.PRIJS2.value(), PRV.KORTING2.value()},
                              {PRV.STAFFEL3, PRV.PRIJS3.value(), PRV.KORTING3.value()},
                              {PRV.STAFFEL4, PRV.PRIJS4.value(), PRV.KORTING4.value()}};
  return price_steps(e, steps);
}
bool agreement_steps(WebEnvelope& e) {
  const PriceStep steps[3] = {{PRA.STAFFEL2, PRA.PRIJS2.value(), PRA.KORTING2.value()},
                              {PRA.STAFFEL3, PRA.PRIJS3.value(), PRA.KORTING3.value()},
                              {PRA.STAFFEL4, PRA.PRIJS4.value(), PRA.KORTING4.value()}};
  return price_steps(e, steps);
}

const TableMessage* table_message(std::string_view code) {
  static const TableMessage messages[] = {
      {"ACG", "Categorie", "KWT_SYNC_CategoriesKoppelingen", "Koppelingen", "arrCategorieKoppeling",
       [] { return article_on_web(ACG.ARTIKEL.get_text()); },
       [](WebEnvelope& e) {
         return e.value("Artikel", fixed(ACG.ARTIKEL)) && e.value("Categorie", digits(ACG.CATEGORIE));
       }},
      {"PRV", "Verkoopprijs", "KWT_NS_Verkoopprijzen", "Verkoopprijzen", "arrVerkoopprijs",
       [] { return article_on_web(PRV.ARTIKEL.get_text()); },
       [](WebEnvelope& e) {
         return e.value("Artikel", fixed(PRV.ARTIKEL)) && e.value("Valuta", fixed(PRV.VALUTA)) &&
                e.value("Prijs", amount(PRV.PRIJS.value())) && e.value("Korting", percent(PRV.KORTING.value())) &&
                e.value("Staffels", fixed(PRV.STAFFELS)) && sales_price_steps(e) &&
                e.value("Adviesprijs", amount(PRV.ADVIESPRIJS.value())) &&
                e.value("Actieprijs", amount(PRV.ACTIEPRIJS.value())) && e.value("ActieDatumIn", day(PRV.ACTIEDATUMIN)) &&
                e.value("ActieDatumUit", day(PRV.ACTIEDATUMUIT)) && e.value("Mutatiedatum", day(PRV.MUTATIEDATUM));
       }},
      {"GRA", "Gerelateerd artikel", "KWT_SYNC_GerelateerdeArtikelen", "GerelateerdeArtikelen", "arrGerelateerd",
       [] {
         const std::string group(GRA.GERELATEERD.get_text());
         return article_on_web(GRA.ARTIKEL.get_text()) && article_on_web(group);
       },
       related_payload},
      {"GRA_silence", "Gerelateerd artikel", "KWT_SYNC_GerelateerdeArtikelen", "GerelateerdeArtikelen",
       "arrGerelateerd", {}, related_payload},
      {"VRD", "Voorraad", "KWT_SYNC_Voorraden_Update", "Voorraden", "arrVoorraden", stock_qualifies,
       [](WebEnvelope& e) { return e.value("ArtikelCode", fixed(VRD.ARTIKEL)) && e.value("Voorraad", stock_shown()); }},
      {"AFL", "Afleveradres", "KWT_SYNC_Afleveradressen", "Afleveradressen", "arrAfleveradres",
       [] { return relation_on_web(AFL.RELATIE); },
       [](WebEnvelope& e) {
         return e.value("KlantNummer", digits(AFL.RELATIE)) && e.value("AfleverAdresNummer", digits(AFL.NUMMER)) &&
                e.value("Naam", fixed(AFL.NAAM)) && e.value("NaamExtra", fixed(AFL.NAAMEXTRA)) &&
                e.value("Adres", fixed(AFL.ADRES)) && e.value("Postcode", fixed(AFL.POSTCODE)) &&
                e.value("Plaats", fixed(AFL.PLAATS)) && e.value("Land", fixed(AFL.LAND)) &&
                e.value("Telefoon", fixed(AFL.TELEFOON)) && e.value("Telefax", fixed(AFL.TELEFAX));
       }},
      {"FAV", "Favoriet", "KWT_SYNC_Favorieten", "Favorieten", "arrFavoriet",
       [] {
         const std::int64_t relation = FAV.RELATIE;
         return article_on_web(FAV.ARTIKEL.get_text()) && relation_on_web(relation);
       },
       [](WebEnvelope& e) {
         return e.value("Klantnummer", digits(FAV.RELATIE)) && e.value("Artikel", fixed(FAV.ARTIKEL));
       }},
      {"PRA", "Prijsafspraak", "KWT_NS_Afspraken", "Afspraken", "arrAfspraak",
       [] {
         // An agreement over a group needs only the relation.
         if (!relation_on_web(PRA.RELATIE)) return false;
         return rt::rtrim(PRA.ARTIKEL.get_text()).empty() || article_on_web(PRA.ARTIKEL.get_text());
       },
       [](WebEnvelope& e) {
         return e.value("KlantNummer", digits(PRA.RELATIE)) && e.value("Valuta", fixed(PRA.VALUTA)) &&
                e.value("Groep", digits(PRA.GROEP)) && e.value("Artikel", fixed(PRA.ARTIKEL)) &&
                e.value("Prijs", amount(PRA.PRIJS.value())) && e.value("Korting", percent(PRA.KORTING.value())) &&
                e.value("Staffel", web_number("n1b", rt::Decimal(static_cast<long long>(PRA.STAFFEL)), true)) &&
                e.value("Staffels", fixed(PRA.STAFFELS)) && agreement_steps(e) &&
                e.value("Mutatiedatum", day(PRA.MUTATIEDATUM));
       }},
      {"REL", "Klant", "KWT_NS_Debiteuren", "Debiteuren", "arrDebiteur", [] { return REL.CONTACTWEB != 0; },
       customer_payload},
      {"CAT", "Categorie", "KWT_SYNC_Categories", "Categories", "arrCategorie", {},
       [](WebEnvelope& e) { return category_payload(e, CAT); }, [] { category_upload(CAT); }},
      {"SC1", "Categorie", "KWT_SYNC_Categories", "Categories", "arrCategorie", {},
       [](WebEnvelope& e) { return category_payload(e, SC1); }, [] { category_upload(SC1); }},
      {"SC2", "Categorie", "KWT_SYNC_Categories", "Categories", "arrCategorie", {},
       [](WebEnvelope& e) { return category_payload(e, SC2); }, [] { category_upload(SC2); }},
      {"SC3", "Categorie", "KWT_SYNC_Categories", "Categories", "arrCategorie", {},
       [](WebEnvelope& e) { return category_payload(e, SC3); }, [] { category_upload(SC3); }},
      {"GRP", "Groep", "KWT_NS_Groepen", "Groepen", "arrGroep", {},
       [](WebEnvelope& e) {
         const auto code = [](std::int64_t v) { return web_number("n2b", rt::Decimal(static_cast<long long>(v))); };
         return e.value("GroepNummer", digits(GRP.NUMMER)) && e.value("Naam", fixed(GRP.NAAM)) &&
                e.value("Soort", fixed(GRP.SOORT)) && e.value("RekeningSub", digits(GRP.REKENING)) &&
                e.value("RekeningOpbrengst", digits(GRP.REKENINGOPBRENGST)) &&
                e.value("RekeningKosten", digits(GRP.REKENINGKOSTEN)) && e.value("BtwCode", code(GRP.BTWCODE)) &&
                e.value("BtwCodeInkoop", code(GRP.BTWCODEINKOOP)) &&
                e.value("Staffel", web_number("n1b", rt::Decimal(static_cast<long long>(GRP.AFSPRAAKSTAFFEL)), true)) &&
                e.value("Korting", percent(GRP.AFSPRAAKKORTING.value())) &&
                e.value("OrderFactuurKorting", percent(GRP.AFSPRAAKFACTUURKORTING.value())) &&
                e.value("Kleur", digits(GRP.KLEUR)) && e.value("Afbeelding", web_file_name(GRP.AFBEELDING.get_text()));
       },
       [] {
         const std::string image(GRP.AFBEELDING.get_text()), sheet(GRP.DATASHEET.get_text());
         WEBUPDATEBESTAND(image);
         WEBUPDATEBESTAND(sheet);
       }},
      {"MRK", "Merk", "KWT_SYNC_Merken", "Merken", "arrMerk", {},
       [](WebEnvelope& e) {
         return e.value("Nummer", digits(MRK.NUMMER)) && e.value("Naam", fixed(MRK.NAAM)) &&
                e.value("Afbeelding", web_file_name(MRK.AFBEELDING.get_text()));
       },
       [] { WEBUPDATEBESTAND(MRK.AFBEELDING.get_text()); }, true},
      {"BTW", "BTW-code", "KWT_SYNC_BtwCodes", "Btwcodes", "arrBtwCode", {},
       [](WebEnvelope& e) {
         return e.value("BtwCode", digits(BTW.CODE)) && e.value("Omschrijving", fixed(BTW.OMSCHRIJVING)) &&
                e.value("Percentage", web_number("n5.2", BTW.PERCENTAGE.value()));
       }},
      {"BTC", "Betalingsconditie", "KWT_NS_Betalingscondities", "BetalingsCondities", "arrBetalingsconditie", {},
       [](WebEnvelope& e) {
         return e.value("Code", digits(BTC.CODE)) && e.value("Omschrijving", fixed(BTC.OMSCHRIJVING)) &&
                e.value("Termijn", digits(BTC.TERMIJN)) && e.value("BetaalwijzeCode", fixed(BTC.BETAALWIJZE)) &&
                e.value("BetaalwijzeOmschrijving", web_payment_method(BTC.BETAALWIJZE.get_text()));
       }},
      {"VZW", "Verzendwijze", "KWT_SYNC_Verzendwijzen", "Verzendwijzen", "arrVerzendwijze", {},
       [](WebEnvelope& e) {
         return e.value("Nummer", digits(VZW.NUMMER)) && e.value("Omschrijving", fixed(VZW.OMSCHRIJVING)) &&
                e.value("Verzendkosten", web_number("n_12.2b", VZW.VERZENDKOSTEN.value(), true)) &&
                e.value("VerzendkostenVervallen", web_number("n_12.2b", VZW.VERZENDKOSTENVERVALLEN.value(), true)) &&
                e.value("BtwCode", digits(VZW.BTWCODE)) && e.value("Rekening", digits(VZW.REKENING)) &&
                e.value("Actief", VZW.WEB != 0 ? "J" : "N");
       }},
      {"PER", "Contactpersoon", "KWT_NS_Contactpersonen", "Contactpersonen", "arrContactpersoon", {},
       [](WebEnvelope& e) {
         return e.value("KlantNummer", digits(PER.RELATIE)) && e.value("PersoonNummer", digits(PER.NUMMER)) &&
                e.value("Geslacht", fixed(PER.GESLACHT)) && e.value("Titel", fixed(PER.TITEL)) &&
                e.value("Voornaam", fixed(PER.VOORNAAM)) && e.value("Voorletters", fixed(PER.VOORLETTERS)) &&
                e.value("Tussenvoegsel", fixed(PER.TUSSENVOEGSEL)) && e.value("Achternaam", fixed(PER.NAAM)) &&
                e.value("Email", fixed(PER.EMAIL));
       }},
  };
  for (const TableMessage& m : messages)
    if (m.code == code) return &m;
  return nullptr;
}

// A service request with nothing but its login (and what `more` adds), queued silently.
void queue_request(std::string_view operation, std::string_view action, bool with_version, std::string description,
                   const std::function<bool(WebEnvelope&)>& more = {}) {
  WebEnvelope e;
  std::optional<std::string> text;
  if (e.start(operation, action, with_version) && (!more || more(e))) text = e.finish();
  if (!text) return;  // nothing queued, nothing said
  queue_web_message(description, text, WebQueueTexts::per_table(), 0, {}, false);
}

}  // namespace

std::string web_number(std::string_view picture, const rt::Decimal& value, bool keep_blanks) {
  const std::string s = rt::format_point(picture, value);
  return keep_blanks ? s : std::string(rt::ltrim(s));
}

std::string web_fixed(std::string_view value, int length) {
  std::string out(value);
  const auto chars = static_cast<int>(rt::char_count(out));
  if (chars < length) out.append(static_cast<std::size_t>(length - chars), ' ');
  return out;
}

std::string web_file_name(std::string_view path) {
  const std::string_view p = rt::rtrim(path);
  const std::size_t cut = p.find_last_of("\\/");
  return std::string(cut == std::string_view::npos ? p : p.substr(cut + 1));
}

std::string web_payment_method(std::string_view code) {
  const std::string_view c = rt::rtrim(code);
  if (c == "R") return "Op rekening";
  if (c == "I") return "Automatisch incasso";
  if (c == "C") return "Contant";
  if (c == "P") return "Pin";
  if (c == "B") return "Onder rembours";
  if (c == "D") return "iDeal";
  return "?";
}

void WEBUPDATETABEL(std::string_view code, std::uint8_t action) {
  if (!web_change_queueing_on()) return;
  const TableMessage* m = table_message(code);
  if (m == nullptr) return;
  if (action != 3 && m->uploads) m->uploads();
  // A record the shop does not show is no error: nothing is queued, nothing said.
  if (m->qualifies && !m->qualifies()) return;
  WebEnvelope e;
  std::optional<std::string> text;
  const bool built = e.start(m->operation, web_action_word(action)) && e.open(m->list) && e.open(m->item) &&
                     m->payload(e) &&
                     (m->stop_inside_item ? e.value("StopOnErrors", "?")
                                          : e.close() && e.close() && e.value("StopOnErrors", "?"));
  if (built) text = e.finish();
  if (queue_web_message(web_description(m->label, action), text, WebQueueTexts::per_table()) != 0)
    WEBSERVERRESETCACHE();
}

void WEBUPDATEBESTAND(std::string_view name) {
  const std::string given(rt::rtrim(name));
  if (given.empty()) return;
  const std::string bare = web_file_name(given);
  WEBBESTAND registered;
  rt::FileManager uploads(registered);
  if (uploads.try_open() != rt::data::Status::Ok) return;
  registered.NAAM = bare;
  const bool known = uploads.try_fetch(registered.NaamKey) == rt::data::Status::Ok;
  if (known) {
    uploads.close();
    return;
  }
  // Data sheets (PDF in any capitals) in their folder, everything else in the image folder;
  // the name as it stands when it is not there.
  const std::size_t dot = given.rfind('.');
  std::string extension = dot == std::string::npos ? std::string() : given.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  const std::string folder = rt::rtrimmed(extension == "PDF" ? GLO::MAPDATASHEET.get() : GLO::MAPAFBEELDING.get());
  std::string relative = given;
  std::replace(relative.begin(), relative.end(), '\\', '/');
  std::filesystem::path path = std::filesystem::path(folder) / relative;
  std::error_code ec;
  if (folder.empty() || !std::filesystem::is_regular_file(path, ec)) path = std::filesystem::path(given);
  if (!std::filesystem::is_regular_file(path, ec)) {
    uploads.close();
    return;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    uploads.close();
    return;
  }
  std::random_device seed;
  const std::int64_t batch = std::uniform_int_distribution<std::int64_t>(10000000, 99999999)(seed);
  std::vector<char> block(web_upload_block);
  for (std::int64_t number = 1;; ++number) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    const bool last = got < block.size();
    WebEnvelope e;
    std::optional<std::string> text;
    if (e.start("KWT_RPC_Upload", "INS") && e.value("Filenaam", bare) && e.value("BatchCode", digits(batch)) &&
        e.value("Bloknr", digits(number)) && e.value("LaatsteBlok", last ? "True" : "False") &&
        e.value("InputBuffer", rt::base64_lines(std::string_view(block.data(), got))))
      text = e.finish();
    // A failure is told once and ends the upload; the blocks queued before it stay.
    if (queue_web_message("Bestand uploaden", text, WebQueueTexts::per_table()) == 0) break;
    if (last) {
      registered.clear();
      registered.NAAM = bare;
      registered.DATUM = rt::today();
      registered.TIJD = rt::clock_time();
      uploads.try_insert();
      break;
    }
  }
  uploads.close();
}

void WEBSERVERRESETCACHE() {
  queue_request("KWT_RPC_Init_Reset_Cache", "INITALL", true, "Reset cache webserver");
}

void WEBSERVERREINDEXSEARCH(std::string_view article) {
  const std::string code(article);
  queue_request("KWT_RPC_ReIndex_Search_Product", "?", false, "Indexeer artikel zoekinfo",
                [&code](WebEnvelope& e) { return e.value("ArtikelCode", code); });
}

void WEBSERVERCATAGORIE() {
  queue_request("KWT_RPC_Regenerate_Category_Tree", "?", true, "Genereer productcategorie");
}

}  // namespace ovbase::connectors
