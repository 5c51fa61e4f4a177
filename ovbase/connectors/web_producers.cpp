/*
 * Turns changed records into SOAP messages for the web shop and queues them. WEBUPDATETABEL sends
 * one record from the thread's table buffers, choosing its message by code; WEBUPDATEARTIKEL and
 * WEBUPDATERELATIE gather an article or a customer account from the tables, with the rows that
 * hang on it. The files a record shows are queued in blocks by WEBUPDATEBESTAND ahead of the
 * record's message, and web_upload_delivered registers a file once its last block is through.
 * Callers of WEBUPDATETABEL must have the record in its buffer, and the checks may load another
 * article or relation into ART or REL.
 */
#include "ovbase/connectors/web_producers.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "ovbase/connectors/account_password.h"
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
#include "runtime/core/fault.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/view.h"
#include "runtime/office/xml_message.h"

#include <sodium.h>

namespace ovbase::connectors {

namespace {

// One table's message: its label, operation, list and item elements, whether the shop wants
// the record (none: always) and its payload.
struct TableMessage {
  // The code is what callers pass to WEBUPDATETABEL, the label opens the description of the queue
  // row, and the other three name the elements that nest around the payload: operation, then list,
  // then item.
  std::string_view code, label, operation, list, item;
  // None of the functions is handed a record: they read the thread's buffer of their table when
  // they are called, so that buffer must still hold the changed record at that moment.
  std::function<bool()> qualifies;
  std::function<bool(WebEnvelope&)> payload;
  // The files the record shows, uploaded before it is judged (not for a delete).
  std::function<void()> uploads = {};
  // The brand's StopOnErrors stands inside its item, as the shop has always read it.
  bool stop_inside_item = false;
};

std::string digits(std::int64_t v) { return std::to_string(v); }

// Text fields go out at their declared width, blanks included: a field of 10 that holds "AB" is
// sent with eight blanks behind it.
std::string fixed(const rt::FieldBase& f) { return web_fixed(f.get_text(), f.size()); }

std::string amount(const rt::Decimal& v) { return web_number("n_12.2b", v); }
std::string percent(const rt::Decimal& v) { return web_number("n7.2~%~b", v); }
std::string whole(std::int64_t v) { return web_number("n_6b", rt::Decimal(static_cast<long long>(v))); }
// Only the blanks in front are removed, so a date that the picture shows as nothing but blanks
// ends as an empty text.
std::string day(std::int64_t date) {
  const std::string shown = rt::format_date("d10-b", static_cast<rt::DateNum>(date));
  return std::string(rt::ltrim(shown));
}

// Whether the article is on the web shop as last written (ART:WEBVORIG). The article is read
// into the thread's buffer only when that does not hold it already.
bool article_on_web(std::string_view code) {
  // Trailing blanks do not count in the comparison. When ART already holds the article, its values
  // are judged as they stand in the buffer and no table is read.
  if (rt::rtrim(ART.CODE.get_text()) != rt::rtrim(code)) {
    rt::FileManager* articles = rt::find_file_manager("ARTIKEL");
    std::unique_ptr<rt::FileManager> own;
    if (articles == nullptr) {
      own = std::make_unique<rt::FileManager>(ART);
      articles = own.get();
    }
    if (articles->try_open() != rt::data::Status::Ok) return false;
    // From here on ART holds the article looked up, and nothing puts the earlier one back. A
    // caller that still needs what ART held must keep it beforehand.
    ART.clear();
    ART.CODE = std::string(code);
    const rt::data::Status found = articles->try_fetch(ART.CodeKey);
    articles->close();
    // An article that cannot be found or read counts as not on the shop, so the record that
    // depends on it is not queued.
    if (found != rt::data::Status::Ok) return false;
  }
  return ART.WEBVORIG != 0;
}

// A number as stored, with a decimal point and without the zeros that end its decimals.
std::string plain_number(const rt::Decimal& v) {
  // 12.500 becomes 12.5 and 3.00 becomes 3, while 100 has no point and keeps its zeros. A negative
  // value that is nothing but zeros, such as -0.00, would end as -0 and is sent as 0.
  std::string s = v.to_string();
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  return s == "-0" ? "0" : s;
}

// What the shop shows as a stock row's quantity: on hand, or on hand less what is sold ("B").
std::string stock_shown(const VOORRAAD& row) {
  // With 10 on hand and 4 sold, a setting that starts with B shows 6 and any other shows 10. The
  // difference is not held at zero: 3 on hand and 5 sold gives -2.
  const std::string info = GLO::WEBVOORRAADINFO.get();
  const bool less_sold = info.starts_with("B");
  return plain_number(less_sold ? row.AANTAL.value() - row.VERKOPEN.value() : row.AANTAL.value());
}

// The article's stock in the web warehouse as the shop shows it; 0 without a row there.
std::string web_warehouse_stock(std::string_view article) {
  // A row of its own leaves VRD, which may hold the record being sent, as it is. Article and
  // warehouse are both set before the fetch, because only the web warehouse's row counts here.
  VOORRAAD row;
  rt::FileManager stock(row);
  if (stock.try_open() != rt::data::Status::Ok) return "0";
  row.ARTIKEL = std::string(article);
  row.MAGAZIJN = GLO::WEBMAGAZIJN.load();
  const bool found = stock.try_fetch(row.ArtikelKey) == rt::data::Status::Ok;
  stock.close();
  return found ? stock_shown(row) : "0";
}

// The shop knows stock only of its own warehouse, and only where it shows stock at all.
bool stock_qualifies() {
  const std::uint8_t warehouse = GLO::WEBMAGAZIJN.load();
  const std::string info = GLO::WEBVOORRAADINFO.get();
  // The settings and the row's own warehouse are tested first because they cost no read;
  // article_on_web comes last, as it may have to fetch the article.
  if (warehouse == 0 || info.starts_with("G")) return false;
  if (VRD.MAGAZIJN != warehouse) return false;
  return article_on_web(VRD.ARTIKEL.get_text());
}

bool related_payload(WebEnvelope& e) {
  // The two codes change places: the field GERELATEERD goes out as Artikelcode and the field
  // ARTIKEL as RelArtikelCode. The list in the whole article message does the same, so the two
  // must be changed together.
  if (!(e.value("Artikelcode", fixed(GRA.GERELATEERD)) && e.value("RelArtikelCode", fixed(GRA.ARTIKEL)) &&
        e.value("Volgorde", digits(GRA.VOLGORDE))))
    return false;
  // The former codes are sent only while the globals hold them, and each is tested by itself: with
  // only the child saved, the message carries OudeRelArtikelCode and no OudeArtikelcode.
  if (!B2B::SAVEGERELATEERDPARENT.empty() && !e.value("OudeArtikelcode", web_fixed(B2B::SAVEGERELATEERDPARENT, 14)))
    return false;
  if (!B2B::SAVEGERELATEERDCHILD.empty() && !e.value("OudeRelArtikelCode", web_fixed(B2B::SAVEGERELATEERDCHILD, 14)))
    return false;
  return true;
}

// Whether the relation has a contact person on the web shop (REL:CONTACTWEB). The relation is
// read into the thread's buffer only when that does not hold it already.
bool relation_on_web(std::int64_t number) {
  // Works on REL as article_on_web does on ART: a matching number is judged from the buffer, and
  // any other number replaces what REL held, which is not put back.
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

// How a customer's terms stand in its message: in the per-table message of the customer, or
// inside a customer's web account, where the discount comes before the price steps and the
// steps lose their leading blank.
enum class CustomerForm : std::uint8_t { Table, Account };

// A customer's fields: its own currency, payment condition and shipping method, or the
// administration's where it has none.
bool customer_fields(WebEnvelope& e, const RELATIE& r, CustomerForm form) {
  // A currency of nothing but blanks counts as none. The administration's currency is padded below
  // to the width of the relation's field, so both cases go out at the same length.
  const std::string currency =
      rt::rtrim(r.VALUTA.get_text()).empty() ? GLO::ADMINVALUTA.get() : std::string(r.VALUTA.get_text());
  // Zero means that the customer has no choice of its own: with 0 in the relation and 3 as the
  // standard, 3 goes out; with 5 in the relation, 5 does.
  const auto code = [](std::int64_t own, std::int64_t standard) {
    return web_number("n3b", rt::Decimal(static_cast<long long>(own != 0 ? own : standard)));
  };
  // These two lambdas write nothing until the chain below calls them, which lets one list of
  // fields serve both orders. In the Table form the picture's leading blanks are kept.
  const auto steps = [&] {
    return e.value("Staffel", web_number("n1b", rt::Decimal(static_cast<long long>(r.STAFFEL)),
                                         form == CustomerForm::Table));
  };
  const auto discount = [&] { return e.value("Korting", percent(r.KORTING.value())); };
  // The chain writes the elements in exactly this order and stops at the first that fails. Order
  // and spelling are part of the message, so moving a line here changes what the shop receives in
  // both forms.
  return e.value("KlantNummer", digits(r.NUMMER)) && e.value("Groep", digits(r.GROEP)) &&
         e.value("Naam", fixed(r.NAAM)) && e.value("NaamExtra", fixed(r.NAAMEXTRA)) &&
         e.value("Adres", fixed(r.ADRES)) && e.value("Postcode", fixed(r.POSTCODE)) &&
         e.value("Plaats", fixed(r.PLAATS)) && e.value("Adres2", fixed(r.ADRES2)) &&
         e.value("Postcode2", fixed(r.POSTCODE2)) && e.value("Plaats2", fixed(r.PLAATS2)) &&
         e.value("Land", fixed(r.LAND)) && e.value("Taal", fixed(r.TAAL)) && e.value("Telefoon", fixed(r.TELEFOON)) &&
         e.value("Telefax", fixed(r.TELEFAX)) && e.value("BtwNummer", fixed(r.BTWREGNR)) &&
         e.value("Valuta", web_fixed(currency, r.VALUTA.size())) &&
         e.value("Betalingsconditie", code(r.BETALINGSCONDITIE, GLO::BETALINGSCONDITIE.load())) &&
         e.value("Verzendwijze", code(r.VERZENDWIJZE, GLO::VERZENDWIJZE.load())) &&
         e.value("Afleveradres", whole(r.AFLEVERADRES)) &&
         (form == CustomerForm::Table ? steps() && discount() : discount() && steps()) &&
         e.value("FactuurKorting", web_number("n4~%~b", rt::Decimal(static_cast<long long>(r.KORTINGORDERFACTUUR)))) &&
         e.value("GeenVerzendKosten", r.GEENVERZENDKOSTEN != 0 ? "J" : "N") &&
         e.value("PrestashopCustomerID", digits(r.PRESTASHOPRELATIENUMMER));
}
bool customer_payload(WebEnvelope& e) { return customer_fields(e, REL, CustomerForm::Table); }

// Shared by the per-table message and the account message, each of which opens arrAfleveradres
// around it. A field added here therefore appears in both.
bool address_fields(WebEnvelope& e, const AFLEVERADRES& a) {
  return e.value("KlantNummer", digits(a.RELATIE)) && e.value("AfleverAdresNummer", digits(a.NUMMER)) &&
         e.value("Naam", fixed(a.NAAM)) && e.value("NaamExtra", fixed(a.NAAMEXTRA)) && e.value("Adres", fixed(a.ADRES)) &&
         e.value("Postcode", fixed(a.POSTCODE)) && e.value("Plaats", fixed(a.PLAATS)) && e.value("Land", fixed(a.LAND)) &&
         e.value("Telefoon", fixed(a.TELEFOON)) && e.value("Telefax", fixed(a.TELEFAX));
}

// A category of any level, from the buffer of the name it was written through.
template <class T>
bool category_payload(WebEnvelope& e, const T& c) {
  // T is the type of CAT, SC1, SC2 or SC3; all that counts is that the field names agree. The
  // image goes out as a bare name, the same one under which category_upload has its file queued.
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
  // These are references, not copies: the steps point into the price record and are meant for use
  // within the call that builds them, before another row is read into that record.
  const rt::FieldBase& step;
  const rt::Decimal &price, &discount;
};
bool price_steps(WebEnvelope& e, const PriceStep (&steps)[3]) {
  for (int i = 0; i < 3; ++i) {
    // The first step has no number in its element names and is written by the caller. Index 0
    // therefore gives Staffel2, Prijs2 and Korting2, and index 2 gives Staffel4, Prijs4 and
    // Korting4.
    const std::string n = std::to_string(i + 2);
    if (!(e.value("Staffel" + n, whole(steps[i].step.get_int())) && e.value("Prijs" + n, amount(steps[i].price)) &&
          e.value("Korting" + n, percent(steps[i].discount))))
      return false;
  }
  return true;
}
bool sales_price_fields(WebEnvelope& e, const PRIJSVERKOOP& p) {
  const PriceStep steps[3] = {{p.STAFFEL2, p.PRIJS2.value(), p.KORTING2.value()},
                              {p.STAFFEL3, p.PRIJS3.value(), p.KORTING3.value()},
                              {p.STAFFEL4, p.PRIJS4.value(), p.KORTING4.value()}};
  return e.value("Artikel", fixed(p.ARTIKEL)) && e.value("Valuta", fixed(p.VALUTA)) &&
         e.value("Prijs", amount(p.PRIJS.value())) && e.value("Korting", percent(p.KORTING.value())) &&
         e.value("Staffels", fixed(p.STAFFELS)) && price_steps(e, steps) &&
         e.value("Adviesprijs", amount(p.ADVIESPRIJS.value())) && e.value("Actieprijs", amount(p.ACTIEPRIJS.value())) &&
         e.value("ActieDatumIn", day(p.ACTIEDATUMIN)) && e.value("ActieDatumUit", day(p.ACTIEDATUMUIT)) &&
         e.value("Mutatiedatum", day(p.MUTATIEDATUM));
}
bool agreement_steps(WebEnvelope& e) {
  // Reads PRA directly, so it fits only the per-table message, which sends what PRA holds.
  // Agreements inside the whole article and account messages go through agreement_fields and carry
  // no further steps.
  const PriceStep steps[3] = {{PRA.STAFFEL2, PRA.PRIJS2.value(), PRA.KORTING2.value()},
                              {PRA.STAFFEL3, PRA.PRIJS3.value(), PRA.KORTING3.value()},
                              {PRA.STAFFEL4, PRA.PRIJS4.value(), PRA.KORTING4.value()}};
  return price_steps(e, steps);
}

// The group of an article as stored; a cleared buffer when there is none.
void read_group(GROEP& group, std::int64_t number) {
  // The clear up front covers a table that cannot be opened; the one after a failed fetch removes
  // the number set for the key. Either way a missing group leaves no image or sheet to fall back
  // on.
  group.clear();
  rt::FileManager groups(group);
  if (groups.try_open() != rt::data::Status::Ok) return;
  group.NUMMER = static_cast<std::int16_t>(number);
  if (groups.try_fetch(group.NummerKey) != rt::data::Status::Ok) group.clear();
  groups.close();
}

// An article's first image and its data sheet: its own, or its group's where it has none.
std::string first_image(const ARTIKEL& a, const GROEP& g) {
  return std::string(rt::rtrim(a.AFBEELDING1.get_text()).empty() ? g.AFBEELDING.get_text() : a.AFBEELDING1.get_text());
}
std::string data_sheet(const ARTIKEL& a, const GROEP& g) {
  return std::string(rt::rtrim(a.DATASHEET.get_text()).empty() ? g.DATASHEET.get_text() : a.DATASHEET.get_text());
}

// The files an article shows, uploaded before its message; the whole article message sends
// only its own data sheet, never the group's.
void article_uploads(const ARTIKEL& a, const GROEP& g, bool group_sheet) {
  const std::string image1 = first_image(a, g), image2(a.AFBEELDING2.get_text()), image3(a.AFBEELDING3.get_text());
  const std::string sheet = group_sheet ? data_sheet(a, g) : std::string(a.DATASHEET.get_text());
  // WEBUPDATEBESTAND ignores a blank name and does not queue a file again that is registered or
  // still waiting, so all four names can be passed without a test.
  WEBUPDATEBESTAND(image1);
  WEBUPDATEBESTAND(image2);
  WEBUPDATEBESTAND(image3);
  WEBUPDATEBESTAND(sheet);
}

// Which message an article's fields stand in: its per-table message, or its whole message with
// what hangs on it, whose unit price is never inverted, whose packing takes eight digits and
// which carries no stock at all for a stock article while the shop shows no stock.
enum class ArticleForm : std::uint8_t { Table, Whole };

bool article_fields(WebEnvelope& e, const ARTIKEL& a, const GROEP& g, ArticleForm form) {
  // With the flag set in the Table form, a unit price of 4 goes out as 1/4. Zero stays zero, as it
  // cannot be divided by. The Whole form sends the stored value.
  rt::Decimal unit = a.EENHEIDPRIJS.value();
  if (form == ArticleForm::Table && a.EENHEIDPRIJSVERMENIGVULDIGING != 0)
    unit = unit.is_zero() ? rt::Decimal(0) : rt::Decimal(1) / unit;
  // Without the web flag the extended text is left out, but Omschrijving2 is still written, as an
  // empty element.
  const std::string extended =
      a.OMSCHRIJVINGUITGEBREIDWEB != 0 ? rt::fit_string(a.OMSCHRIJVINGUITGEBREID.get_text(), 1000) : std::string();
  const bool stock_hidden = form == ArticleForm::Whole && GLO::WEBVOORRAADINFO.get().starts_with("G");
  const auto stock = [&] {
    // An article with VOORRAAD 0 gets this fixed quantity in both forms, even while stock is
    // hidden, and no minimum or maximum. For the others, hidden stock means that all three
    // elements are missing, not that they are empty.
    if (a.VOORRAAD == 0) return e.value("Voorraad", "999999");
    if (stock_hidden) return true;
    return e.value("Voorraad", web_warehouse_stock(a.CODE.get_text())) &&
           e.value("MinimumVoorraad", whole(a.MINIMUMVOORRAAD)) && e.value("MaximumVoorraad", whole(a.MAXIMUMVOORRAAD));
  };
  return e.value("ArtikelCode", fixed(a.CODE)) && e.value("ZoekCode", fixed(a.ZOEKCODE)) &&
         e.value("Omschrijving", fixed(a.OMSCHRIJVING)) && e.value("Omschrijving2", extended) &&
         e.value("Productinfo", rt::fit_string(a.PRODUCTINFORMATIE.get_text(), 4000)) &&
         e.value("Groep", digits(a.GROEP)) && e.value("Merk", digits(a.MERK)) && e.value("Eenheid", fixed(a.EENHEID)) &&
         e.value("PrijsEenheid", plain_number(unit)) &&
         e.value("Verpakking", web_number(form == ArticleForm::Table ? "n_6b" : "n_8b",
                                          rt::Decimal(static_cast<long long>(a.EENHEIDVERPAKKING)))) &&
         e.value("EanCode", web_number("n_13b", rt::Decimal::from_double(a.EAN, 0))) &&
         e.value("OemCode", fixed(a.OEM)) && e.value("TopArtikel", digits(a.WEBTOP)) &&
         e.value("Afbeelding1", web_file_name(first_image(a, g))) &&
         e.value("Afbeelding2", web_file_name(a.AFBEELDING2.get_text())) &&
         e.value("Afbeelding3", web_file_name(a.AFBEELDING3.get_text())) &&
         e.value("Datasheet", web_file_name(data_sheet(a, g))) && stock() && e.value("PrijsOpAanvraag", digits(a.WEBPOA)) &&
         e.value("VervolgArtikel", fixed(a.VERVOLGARTIKEL)) && e.value("VervolgAantal", digits(a.VERVOLGAANTAL));
}

const TableMessage* table_message(std::string_view code) {
  // The table is built at the first call and kept for the life of the program, so the pointer
  // returned stays valid. An entry whose qualifies is empty is queued for every record.
  static const TableMessage messages[] = {
      {"ART", "Artikel", "KWT_SYNC_Artikelen", "Artikelen", "arrArtikel", [] { return ART.WEB != 0; },
       [](WebEnvelope& e) {
         // Payload and uploads run as separate calls and share nothing, so each reads the group
         // for itself, by the number ART holds at that moment.
         GROEP group;
         read_group(group, ART.GROEP);
         return article_fields(e, ART, group, ArticleForm::Table);
       },
       [] {
         GROEP group;
         read_group(group, ART.GROEP);
         article_uploads(ART, group, true);
       }},
      {"ACG", "Categorie", "KWT_SYNC_CategoriesKoppelingen", "Koppelingen", "arrCategorieKoppeling",
       [] { return article_on_web(ACG.ARTIKEL.get_text()); },
       [](WebEnvelope& e) {
         return e.value("Artikel", fixed(ACG.ARTIKEL)) && e.value("Categorie", digits(ACG.CATEGORIE));
       }},
      {"PRV", "Verkoopprijs", "KWT_NS_Verkoopprijzen", "Verkoopprijzen", "arrVerkoopprijs",
       [] { return article_on_web(PRV.ARTIKEL.get_text()); },
       [](WebEnvelope& e) { return sales_price_fields(e, PRV); }},
      {"GRA", "Gerelateerd artikel", "KWT_SYNC_GerelateerdeArtikelen", "GerelateerdeArtikelen", "arrGerelateerd",
       [] {
         // Both articles must be on the shop. Each lookup may load ART, so after this check ART
         // can hold either of the two rather than the article it held before.
         const std::string group(GRA.GERELATEERD.get_text());
         return article_on_web(GRA.ARTIKEL.get_text()) && article_on_web(group);
       },
       related_payload},
      {"GRA_silence", "Gerelateerd artikel", "KWT_SYNC_GerelateerdeArtikelen", "GerelateerdeArtikelen",
       "arrGerelateerd", {}, related_payload},
      {"VRD", "Voorraad", "KWT_SYNC_Voorraden_Update", "Voorraden", "arrVoorraden", stock_qualifies,
       [](WebEnvelope& e) { return e.value("ArtikelCode", fixed(VRD.ARTIKEL)) && e.value("Voorraad", stock_shown(VRD)); }},
      {"AFL", "Afleveradres", "KWT_SYNC_Afleveradressen", "Afleveradressen", "arrAfleveradres",
       [] { return relation_on_web(AFL.RELATIE); },
       [](WebEnvelope& e) { return address_fields(e, AFL); }},
      {"FAV", "Favoriet", "KWT_SYNC_Favorieten", "Favorieten", "arrFavoriet",
       [] {
         const std::int64_t relation = FAV.RELATIE;
         return article_on_web(FAV.ARTIKEL.get_text()) && relation_on_web(relation);
       },
       [](WebEnvelope& e) {
         // Klantnummer has a small n here and in the whole article message, but a capital one in
         // the account message. XML names are case-sensitive, so the spellings are not
         // interchangeable.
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
         // The group's own image and sheet are uploaded with the group, while an article that
         // lacks its own falls back on the same names. The register and the queue check keep the
         // file from being queued twice.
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
         // Both costs keep the blanks that their picture puts in front, unlike the prices sent
         // through amount(), which loses them.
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
  // Codes are compared exactly, capitals included: "ART" is found and "art" is not. An unknown
  // code gives nullptr, on which WEBUPDATETABEL returns without a message.
  for (const TableMessage& m : messages)
    if (m.code == code) return &m;
  return nullptr;
}

// A service request with nothing but its login (and what `more` adds), queued silently.
void queue_request(std::string_view operation, std::string_view action, bool with_version, std::string description,
                   const std::function<bool(WebEnvelope&)>& more = {}) {
  // The text exists only when both the login block and the extra elements were written. The result
  // of the queueing is not passed on, so a caller cannot tell whether its request is waiting.
  WebEnvelope e;
  std::optional<std::string> text;
  if (e.start(operation, action, with_version) && (!more || more(e))) text = e.finish();
  if (!text) return;  // nothing queued, nothing said
  queue_web_message(description, text, WebQueueTexts::per_table(), 0, {}, false);
}

}  // namespace

std::uint32_t web_random_below(std::uint32_t bound) {
  // The static starts the library once, at the first call, also when several threads arrive
  // together. If that fails, a fault is raised rather than a number returned that is not random.
  static const int ready = sodium_init();
  if (ready < 0) rt::fault<std::runtime_error>("libsodium kan niet worden gestart");
  return randombytes_uniform(bound);
}

std::string web_number(std::string_view picture, const rt::Decimal& value, bool keep_blanks) {
  // Only blanks in front are dropped; whatever the picture puts behind the digits stays, such as
  // the percent sign that percent() asks for.
  const std::string s = rt::format_point(picture, value);
  return keep_blanks ? s : std::string(rt::ltrim(s));
}

std::string web_fixed(std::string_view value, int length) {
  std::string out(value);
  const auto chars = static_cast<int>(rt::char_count(out));
  // Characters are counted, not bytes, so an accented letter takes one place. "AB" at length 5
  // gets three blanks, and a text that is already longer passes uncut.
  if (chars < length) out.append(static_cast<std::size_t>(length - chars), ' ');
  return out;
}

std::string web_file_name(std::string_view path) {
  const std::string_view p = rt::rtrim(path);
  // Either kind of slash ends a folder part: "img\shoes/a.jpg" gives "a.jpg". A name without one
  // comes back whole, and a name that ends in one gives an empty string.
  const std::size_t cut = p.find_last_of("\\/");
  return std::string(cut == std::string_view::npos ? p : p.substr(cut + 1));
}

std::string web_payment_method(std::string_view code) {
  // The padding is removed before the comparison, but capitals count: "R " is recognised, while
  // "r" gives the question mark.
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
  // WEBUPDATEARTIKEL and WEBUPDATERELATIE begin with the same test. The upload and the service
  // requests have no such test of their own, so calling one of them directly goes past this
  // switch.
  if (!web_change_queueing_on()) return;
  const TableMessage* m = table_message(code);
  if (m == nullptr) return;
  // The blocks are queued before the record's own row, so a sender that follows the order of
  // queueing delivers an image before the message that names it.
  if (action != 3 && m->uploads) m->uploads();
  bool failed = false;
  // A record the shop does not show is no error: nothing is queued, nothing said.
  if (!m->qualifies || m->qualifies()) {
    WebEnvelope e;
    std::optional<std::string> text;
    // Normally two closes end the item and the list, and StopOnErrors stands beside the list in
    // the operation element. With stop_inside_item both closes are left out, StopOnErrors lands in
    // the item, and finish() closes what is open.
    const bool built = e.start(m->operation, web_action_word(action)) && e.open(m->list) && e.open(m->item) &&
                       m->payload(e) &&
                       (m->stop_inside_item ? e.value("StopOnErrors", "?")
                                            : e.close() && e.close() && e.value("StopOnErrors", "?"));
    // A message that could not be built leaves text empty. queue_web_message then reports that and
    // returns 0, which counts as failed just like a refused insert, and neither the cache nor the
    // search request follows.
    if (built) text = e.finish();
    failed = queue_web_message(web_description(m->label, action), text, WebQueueTexts::per_table()) == 0;
    if (!failed) WEBSERVERRESETCACHE();
  }
  // The shop's search information of an article follows every article message that did not
  // fail, and also an article it does not show.
  if (!failed && code == "ART") WEBSERVERREINDEXSEARCH(ART.CODE.get_text());
}

namespace {

// Each row of a key walk from the values set in `row` while `same` holds, into `row`; `each`
// answers false to end the walk (a message that can no longer be written). False when the walk
// was ended so.
template <class Record, class Same, class Each>
bool each_row(Record& row, const rt::Key& key, Same&& same, Each&& each) {
  rt::FileManager rows(row);
  // A table that cannot be opened counts as one without rows: the walk answers true and the
  // message is built without them.
  if (rows.try_open() != rt::data::Status::Ok) return true;
  // The walk starts from the key values the caller put in row, and each row read overwrites them.
  // The test in same must therefore use a value kept outside row, or every row would be compared
  // with itself.
  rows.set_from(key);
  bool ok = true;
  while (ok && rows.try_next() == rt::data::Status::Ok && same(row)) ok = each(row);
  rows.close();
  return ok;
}

// Neither capitals nor blanks at the end separate two codes: "ab1  " equals "AB1". The article
// walks use this to notice where the rows of another article begin.
bool same_code(std::string_view a, std::string_view b) { return rt::compare_nocase(rt::rtrim(a), rt::rtrim(b)) == 0; }

// Whether a relation has a contact person on the web shop, read by its number.
bool has_web_contact(std::int64_t relation) {
  // Reads the stored relation at each call into a buffer of its own, where relation_on_web goes by
  // REL when that matches. REL therefore keeps its contents while rows of many customers are
  // walked.
  RELATIE r;
  rt::FileManager f(r);
  if (f.try_open() != rt::data::Status::Ok) return false;
  r.NUMMER = static_cast<std::int32_t>(relation);
  const bool found = f.try_fetch(r.NummerKey) == rt::data::Status::Ok;
  f.close();
  return found && r.CONTACTWEB != 0;
}

// Whether an article is on the web shop as stored now (ART:WEB), read by its code.
bool article_web_flag(std::string_view code) {
  // Judges the stored WEB flag, where article_on_web judges WEBVORIG and may take it from ART. The
  // two answers can differ, so one cannot simply replace the other.
  ARTIKEL a;
  rt::FileManager f(a);
  if (f.try_open() != rt::data::Status::Ok) return false;
  a.CODE = std::string(code);
  const bool found = f.try_fetch(a.CodeKey) == rt::data::Status::Ok;
  f.close();
  return found && a.WEB != 0;
}

// An agreement as the whole article and the account messages carry it; `group` is its group's
// number as it stands in that message.
bool agreement_fields(WebEnvelope& e, const PRIJSAFSPRAAK& p, const std::string& group) {
  // The group comes as finished text because the two messages write it differently: the article
  // message through the picture n_4b, the account message as plain digits.
  return e.value("KlantNummer", digits(p.RELATIE)) && e.value("Valuta", fixed(p.VALUTA)) && e.value("Groep", group) &&
         e.value("Artikel", fixed(p.ARTIKEL)) && e.value("Prijs", amount(p.PRIJS.value())) &&
         e.value("Korting", percent(p.KORTING.value())) &&
         e.value("Staffel", web_number("n1b", rt::Decimal(static_cast<long long>(p.STAFFEL)), true)) &&
         e.value("Mutatiedatum", day(p.MUTATIEDATUM));
}

// Reads the digits at the front: " 3 " gives 3, "2x" gives 2, and an empty text or "x" gives 0. A
// value above 255 also gives 0, which keeps n from overflowing and lets the result fit the action
// byte of WEBUPDATETABEL.
int action_number(std::string_view action) {
  const std::string_view t = rt::ltrim(rt::rtrim(action));
  int n = 0;
  for (const char c : t) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
    if (n > 255) return 0;
  }
  return n;
}

}  // namespace

void WEBUPDATEARTIKEL(std::string_view code, std::string_view action_text) {
  if (!web_change_queueing_on()) return;
  const int action = action_number(action_text);
  const std::string article(rt::rtrim(code));
  // The article as stored; one just deleted with the values its buffer still holds.
  ARTIKEL a;
  // The order matters: the stored record is laid over the copy of ART afterwards, so values that
  // were changed only in ART do not go out while the article exists. If nothing is stored and ART
  // holds another article, only the code is filled.
  if (same_code(ART.CODE.get_text(), article)) a.copy_from(ART);
  a.CODE = article;
  {
    ARTIKEL stored;
    rt::FileManager f(stored);
    if (f.try_open() == rt::data::Status::Ok) {
      stored.CODE = article;
      if (f.try_fetch(stored.CodeKey) == rt::data::Status::Ok) a.copy_from(stored);
      f.close();
    }
  }
  GROEP group;
  read_group(group, a.GROEP);
  if (action != 3) article_uploads(a, group, false);

  WebEnvelope e;
  std::optional<std::string> text;
  // An article without rows still gets its list element, with nothing in it. If an item fails, the
  // list stays open, but built is then false and finish() is not reached.
  const auto list = [&](std::string_view name, auto&& items) { return e.open(name) && items() && e.close(); };
  bool built = e.start("KWT_SYNC_Artikel_Combi", web_action_word(action)) && e.open("Artikel") &&
               article_fields(e, a, group, ArticleForm::Whole) && e.close();
  built = built && list("Koppelingen", [&] {
            ARTIKELCATEGORIE link;
            // Only the article is set in the start row. The walk thus begins at the article's
            // first link and stops at the first row of another article.
            link.ARTIKEL = article;
            return each_row(
                link, link.ArtikelKey, [&](const ARTIKELCATEGORIE& r) { return same_code(r.ARTIKEL.get_text(), article); },
                [&](const ARTIKELCATEGORIE& r) {
                  return e.open("arrCategorieKoppeling") && e.value("Artikel", fixed(r.ARTIKEL)) &&
                         e.value("Categorie", digits(r.CATEGORIE)) && e.close();
                });
          });
  built = built && list("Verkoopprijzen", [&] {
            PRIJSVERKOOP price;
            price.ARTIKEL = article;
            return each_row(
                price, price.ArtikelKey, [&](const PRIJSVERKOOP& r) { return same_code(r.ARTIKEL.get_text(), article); },
                [&](const PRIJSVERKOOP& r) { return e.open("arrVerkoopprijs") && sales_price_fields(e, r) && e.close(); });
          });
  built = built && list("GerelateerdeArtikelen", [&] {
            GERELATEERDARTIKEL related;
            // Walked by GERELATEERD, the side that goes out as Artikelcode. Rows that hold this
            // article in ARTIKEL are not part of this list; they follow as messages of their own
            // once this one is queued.
            related.GERELATEERD = article;
            return each_row(
                related, related.GerelateerdKey,
                [&](const GERELATEERDARTIKEL& r) { return same_code(r.GERELATEERD.get_text(), article); },
                [&](const GERELATEERDARTIKEL& r) {
                  return e.open("arrGerelateerd") && e.value("Artikelcode", fixed(r.GERELATEERD)) &&
                         e.value("RelArtikelCode", fixed(r.ARTIKEL)) && e.value("Volgorde", digits(r.VOLGORDE)) &&
                         e.close();
                });
          });
  built = built && list("Prijsafspraken", [&] {
            PRIJSAFSPRAAK agreement;
            agreement.ARTIKEL = article;
            return each_row(
                agreement, agreement.ArtikelKey,
                [&](const PRIJSAFSPRAAK& r) { return same_code(r.ARTIKEL.get_text(), article); },
                [&](const PRIJSAFSPRAAK& r) {
                  // Answering true passes over this row and goes on. Answering false would end the
                  // walk and, through built, the whole message.
                  if (!has_web_contact(r.RELATIE)) return true;
                  const std::string group_number = web_number("n_4b", rt::Decimal(static_cast<long long>(r.GROEP)));
                  return e.open("arrAfspraak") && agreement_fields(e, r, group_number) && e.close();
                });
          });
  built = built && list("Favorieten", [&] {
            FAVORIET favourite;
            favourite.ARTIKEL = article;
            return each_row(
                favourite, favourite.ArtikelKey,
                [&](const FAVORIET& r) { return same_code(r.ARTIKEL.get_text(), article); },
                [&](const FAVORIET& r) {
                  // The status is tested first, which saves reading the relation for a favourite
                  // that is left out anyway.
                  if (r.STATUS != 1 || !has_web_contact(r.RELATIE)) return true;
                  return e.open("arrFavoriet") && e.value("Klantnummer", digits(r.RELATIE)) &&
                         e.value("Artikel", fixed(r.ARTIKEL)) && e.close();
                });
          });
  if (built) text = e.finish();
  // If a part failed, text is still empty here, so this one call both shows the failure and
  // returns 0.
  const bool queued = queue_web_message(web_description("Artikel", action), text, WebQueueTexts::article()) != 0;

  if (queued) {
    // The rows that name this article as the related one go as they are, unjudged, each
    // from the thread's buffer of the table, which is put back afterwards.
    std::vector<std::unique_ptr<rt::Record>> rows;
    // The rows are gathered and the walk is closed before the first is sent, so that queueing does
    // not happen in the middle of the walk. Each row is cloned because the walk reads them all
    // into the same buffer.
    GERELATEERDARTIKEL related;
    related.ARTIKEL = article;
    each_row(related, related.ArtikelKey,
             [&](const GERELATEERDARTIKEL& r) { return same_code(r.ARTIKEL.get_text(), article); },
             [&](const GERELATEERDARTIKEL& r) {
               rows.push_back(r.clone());
               return true;
             });
    if (!rows.empty()) {
      const std::unique_ptr<rt::Record> kept = GRA.clone();
      for (const auto& r : rows) {
        GRA.copy_from(*r);
        // With this code neither article is looked up, so ART stays as it was. Each row that is
        // queued also brings its own cache reset: three rows give three, and the end of this
        // function adds a fourth.
        WEBUPDATETABEL("GRA_silence", static_cast<std::uint8_t>(action));
      }
      GRA.copy_from(*kept);
    }
  }
  // Neither request depends on whether the message was queued. A delete skips the search request,
  // but the cache reset is asked for in every case.
  if (action != 3) WEBSERVERREINDEXSEARCH(article);
  WEBSERVERRESETCACHE();
}

void WEBUPDATERELATIE(std::string_view person_text, std::string_view action_text) {
  if (!web_change_queueing_on()) return;
  const int action = action_number(action_text);
  std::int32_t number = 0;
  for (const char c : rt::ltrim(rt::rtrim(person_text))) {
    if (c < '0' || c > '9') break;
    number = number * 10 + (c - '0');
  }
  // The contact person and the relation as stored; one just deleted with the values its buffer
  // still holds, where that is the same one.
  PERSOON person;
  if (PER.NUMMER == number) person.copy_from(PER);
  person.NUMMER = number;
  {
    PERSOON stored;
    rt::FileManager f(stored);
    if (f.try_open() == rt::data::Status::Ok) {
      stored.NUMMER = number;
      if (f.try_fetch(stored.NummerKey) == rt::data::Status::Ok) person.copy_from(stored);
      f.close();
    }
  }
  RELATIE relation;
  // The person must be complete before this point, because its RELATIE decides which customer is
  // read. A stored relation is then laid over the copy of REL, as was done for the person.
  if (REL.NUMMER == person.RELATIE) relation.copy_from(REL);
  relation.NUMMER = person.RELATIE;
  {
    RELATIE stored;
    rt::FileManager f(stored);
    if (f.try_open() == rt::data::Status::Ok) {
      stored.NUMMER = person.RELATIE;
      if (f.try_fetch(stored.NummerKey) == rt::data::Status::Ok) relation.copy_from(stored);
      f.close();
    }
  }
  // The walks below compare their rows with this copy, which stays the same while their buffers
  // are overwritten.
  const std::int64_t customer = relation.NUMMER;

  std::string password;
  // The text for a create goes two ways: into the message as ps_ww and along with the queue row. A
  // delete passes its fixed word with the row only, and for other actions the text stays empty.
  if (action == 1) password = GENEREERWACHTWOORD();
  else if (action == 3) password = "Afmelden";

  WebEnvelope e;
  std::optional<std::string> text;
  // Debiteur and ContactPersoon are closed here, but User stays open. The addresses, agreements
  // and favourites added below become its direct children, without the list elements that the
  // article message puts around its rows.
  bool built = e.start("KWT_UserCreate", web_action_word(action)) && e.open("User") &&
               e.value("KlantNummer", digits(relation.NUMMER)) && e.value("PersoonNummer", digits(person.NUMMER)) &&
               e.open("Debiteur") && customer_fields(e, relation, CustomerForm::Account) && e.close() &&
               e.open("ContactPersoon") && e.value("KlantNummer", digits(relation.NUMMER)) &&
               e.value("PersoonNummer", digits(person.NUMMER)) && e.value("Geslacht", fixed(person.GESLACHT)) &&
               e.value("Titel", "") && e.value("Voornaam", fixed(person.VOORNAAM)) &&
               e.value("Voorletters", fixed(person.VOORLETTERS)) && e.value("Tussenvoegsel", fixed(person.TUSSENVOEGSEL)) &&
               e.value("Achternaam", fixed(person.NAAM)) && e.value("Email", fixed(person.EMAIL)) &&
               (action != 1 || (e.value("ps_ww", password) && e.value("ps_Actie", "INS"))) && e.close();
  if (built) {
    AFLEVERADRES address;
    address.RELATIE = relation.NUMMER;
    built = each_row(
        address, address.RelatieKey, [&](const AFLEVERADRES& r) { return r.RELATIE == customer; },
        [&](const AFLEVERADRES& r) {
          // An address with VERVALLEN set is passed over and the walk goes on to the customer's
          // next one.
          if (r.VERVALLEN != 0) return true;
          return e.open("arrAfleveradres") && address_fields(e, r) && e.close();
        });
  }
  if (built) {
    PRIJSAFSPRAAK agreement;
    agreement.RELATIE = relation.NUMMER;
    built = each_row(
        agreement, agreement.RelatieKey, [&](const PRIJSAFSPRAAK& r) { return r.RELATIE == customer; },
        [&](const PRIJSAFSPRAAK& r) {
          // An agreement over a group always counts; one over an article while that is on the shop.
          if (!rt::rtrim(r.ARTIKEL.get_text()).empty() && !article_web_flag(r.ARTIKEL.get_text())) return true;
          return e.open("arrAfspraak") && agreement_fields(e, r, digits(r.GROEP)) && e.close();
        });
  }
  if (built) {
    FAVORIET favourite;
    favourite.RELATIE = relation.NUMMER;
    built = each_row(
        favourite, favourite.RelatieKey, [&](const FAVORIET& r) { return r.RELATIE == customer; },
        [&](const FAVORIET& r) {
          // Here the article is the side to be judged, by its stored WEB flag. In the article
          // message it is the relation, since there the article is the fixed side.
          if (r.STATUS != 1 || !article_web_flag(r.ARTIKEL.get_text())) return true;
          return e.open("arrFavoriet") && e.value("KlantNummer", digits(r.RELATIE)) &&
                 e.value("Artikel", fixed(r.ARTIKEL)) && e.close();
        });
  }
  if (built) text = e.finish();
  // Every action but 1 is described as "Afmelden". The words "Aanmelden account voor " take 23
  // characters, so a limit of 40 leaves 17 for the name.
  const std::string description = rt::fit_string(
      std::string(action == 1 ? "Aanmelden" : "Afmelden") + " account voor " + rt::rtrimmed(relation.NAAM.get_text()), 40);
  const bool queued =
      queue_web_message(description, text, WebQueueTexts::article(), number, password) != 0;

  // Done only once the message is in the queue, so that a failed delete does not give up the login
  // while the shop has not been told.
  if (queued && action == 3) {
    // The account is gone: its login e-mail is free again, from now on.
    PERSOON stored;
    rt::FileManager f(stored);
    if (f.try_open() == rt::data::Status::Ok) {
      stored.NUMMER = number;
      // The person is read afresh, so the update writes back the stored values with only
      // EMAILLOGIN emptied, and not the copy put together for the message.
      if (f.try_fetch(stored.NummerKey) == rt::data::Status::Ok) {
        stored.EMAILLOGIN = "";
        (void)f.update();
      }
      f.close();
    }
  }
  WEBSERVERRESETCACHE();
}

namespace {

// A file's name as its blocks carry it, element and all, in the queue's encoding.
std::optional<std::string> upload_name_element(const std::string& bare) {
  // A real envelope is built just to cut the name out of it. Escaping and encoding are then the
  // same as in the stored blocks, so a name with an ampersand or an accent is still found.
  WebEnvelope e;
  if (!e.start("KWT_RPC_Upload", "INS") || !e.value("Filenaam", bare)) return std::nullopt;
  const std::optional<std::string> text = e.finish();
  if (!text) return std::nullopt;
  const std::size_t from = text->find("<Filenaam>");
  const std::size_t to = text->find("</Filenaam>", from);
  if (from == std::string::npos || to == std::string::npos) return std::nullopt;
  // Both tags stay in the text searched for. Without them a search for "logo.jpg" would also hit a
  // block of "biglogo.jpg".
  return text->substr(from, to + std::string_view("</Filenaam>").size() - from);
}

// Whether a block of this file still waits in the queue (status 1 to 5): only the pending
// uploads are read, and of them the number and the message.
bool upload_pending(const std::string& bare) {
  const std::optional<std::string> needle = upload_name_element(bare);
  if (!needle) return false;
  WEBSYNCOUT row;
  rt::FileManager queue(row);
  rt::View view(queue);
  using Op = rt::data::Condition::Op;
  view.order(&row.IDkey);
  // This text must remain the description under which WEBUPDATEBESTAND queues its blocks, or no
  // waiting block would be found. The condition counts fields from 0 and number() from 1, hence
  // the minus one.
  view.filter(rt::data::Condition{.field = row.OMSCHRIJVING.number() - 1, .op = Op::Eq,
                                  .value = std::string("Bestand uploaden")});
  view.filter(rt::data::Condition{.field = row.STATUS.number() - 1, .op = Op::Ge, .value = std::int64_t{1}});
  view.filter(rt::data::Condition{.field = row.STATUS.number() - 1, .op = Op::Le, .value = std::int64_t{5}});
  view.fields({&row.ID, &row.BERICHT});
  // A queue that cannot be read counts as nothing pending, so the upload goes ahead.
  if (view.open() != rt::data::Status::Ok) return false;
  constexpr int page = 16;
  bool pending = false;
  // Pages are read until the name is found, a page comes back short or a read fails. With 40
  // blocks waiting and no match, the pages hold 16, 16 and 8 rows; the short one ends the loop.
  for (rt::data::Status s = view.first(page); !pending && s == rt::data::Status::Ok && view.size() > 0;) {
    for (int i = 0; i < view.size() && !pending; ++i)
      pending = view.row(i).field(row.BERICHT.number()).get_text().find(*needle) != std::string_view::npos;
    if (view.size() < page) break;
    // The next page begins behind the last row of this one in the order of the ID key set above,
    // so no row is read twice.
    s = view.after(view.position(view.size() - 1), page);
  }
  view.close();
  return pending;
}

}  // namespace

void WEBUPDATEBESTAND(std::string_view name) {
  const std::string given(rt::rtrim(name));
  if (given.empty()) return;
  // Register, queue and message all use this bare name. Two files of the same name in different
  // folders therefore count as one, and the second is not sent once the first is registered or
  // waiting.
  const std::string bare = web_file_name(given);
  {
    WEBBESTAND registered;
    rt::FileManager uploads(registered);
    // Without the register there is no telling whether the file was delivered before, so nothing
    // is queued. The next change of the record comes here again.
    if (uploads.try_open() != rt::data::Status::Ok) return;
    registered.NAAM = bare;
    const bool known = uploads.try_fetch(registered.NaamKey) == rt::data::Status::Ok;
    uploads.close();
    if (known) return;
  }
  // Data sheets (PDF in any capitals) in their folder, everything else in the image folder;
  // the name as it stands when it is not there.
  const std::size_t dot = given.rfind('.');
  // A name without a dot has an empty extension and is looked for in the image folder.
  std::string extension = dot == std::string::npos ? std::string() : given.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  const std::string folder = rt::rtrimmed(extension == "PDF" ? GLO::MAPDATASHEET.get() : GLO::MAPAFBEELDING.get());
  // With slashes instead of backslashes, a name stored with Windows folders also resolves where
  // only the slash separates folders. The second try uses the name exactly as given.
  std::string relative = given;
  std::replace(relative.begin(), relative.end(), '\\', '/');
  // Joining an absolute name to the folder replaces the folder, so a full path is tried as it
  // stands.
  std::filesystem::path path = std::filesystem::path(folder) / relative;
  // With an error code the file tests answer false instead of throwing, so an unreachable folder
  // ends the upload without a message and does not stop the record's own.
  std::error_code ec;
  if (folder.empty() || !std::filesystem::is_regular_file(path, ec)) path = std::filesystem::path(given);
  if (!std::filesystem::is_regular_file(path, ec)) return;
  // The file enters the register once its last block is delivered (web_upload_delivered);
  // until then its blocks in the queue stand for it.
  if (upload_pending(bare)) return;
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  // The draw runs from 0 to 89999999, so the code has eight digits, from 10000000 to 99999999. It
  // is drawn once, before the loop, and ties the blocks of this upload together.
  const std::int64_t batch = 10000000 + static_cast<std::int64_t>(web_random_below(90000000));
  std::vector<char> block(web_upload_block);
  for (std::int64_t number = 1;; ++number) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    // A block that is not full is the last. A file of two and a half blocks goes as full, full,
    // half; one of exactly two blocks gets a third, empty one marked "True", and an empty file
    // goes as a single empty block.
    const bool last = got < block.size();
    WebEnvelope e;
    std::optional<std::string> text;
    if (e.start("KWT_RPC_Upload", "INS") && e.value("Filenaam", bare) && e.value("BatchCode", digits(batch)) &&
        e.value("Bloknr", digits(number)) && e.value("LaatsteBlok", last ? "True" : "False") &&
        e.value("InputBuffer", rt::base64_lines(std::string_view(block.data(), got))))
      text = e.finish();
    // A failure is told once and ends the upload; the blocks queued before it stay.
    if (queue_web_message("Bestand uploaden", text, WebQueueTexts::per_table()) == 0) break;
    if (last) break;
  }
}

bool web_upload_delivered(std::string_view message) {
  // True tells the caller that nothing is left to do, which covers a text that cannot be parsed,
  // another operation and a block that is not the last. False comes only from a register that
  // could not be opened or written.
  const std::optional<rt::office::XmlMessage> m = rt::office::XmlMessage::parse(message);
  if (!m) return true;
  // start() writes this element with the prefix "urn:", while the search here names it without.
  const rt::office::XmlElement upload = m->first("KWT_RPC_Upload");
  if (!upload) return true;
  const rt::office::XmlElement last = upload.child("LaatsteBlok"), file = upload.child("Filenaam");
  if (!last || !file || last.text() != "True") return true;
  // Trimmed so that it equals the name WEBUPDATEBESTAND looks up. Registered in another form, the
  // file would be queued again at the next change.
  const std::string bare = rt::rtrimmed(file.text());
  if (bare.empty()) return true;
  WEBBESTAND registered;
  rt::FileManager uploads(registered);
  if (uploads.try_open() != rt::data::Status::Ok) return false;
  registered.NAAM = bare;
  bool ok = true;
  // A file that is already registered keeps its date and time, so a second delivery of its last
  // block changes nothing and still answers true.
  if (uploads.try_fetch(registered.NaamKey) != rt::data::Status::Ok) {
    registered.clear();
    registered.NAAM = bare;
    registered.DATUM = rt::today();
    registered.TIJD = rt::clock_time();
    ok = uploads.try_insert() == rt::data::Status::Ok;
  }
  uploads.close();
  return ok;
}

void WEBSERVERRESETCACHE() {
  // The action element holds this word in place of INS, UPD or DEL. Each call adds a row of its
  // own; repeated resets are not merged here.
  queue_request("KWT_RPC_Init_Reset_Cache", "INITALL", true, "Reset cache webserver");
}

void WEBSERVERREINDEXSEARCH(std::string_view article) {
  const std::string code(article);
  // The code goes out as given, not padded as in the record messages, and the login block has no
  // OvrimVersie. The lambda runs before queue_request returns, so it may refer to the local copy.
  queue_request("KWT_RPC_ReIndex_Search_Product", "?", false, "Indexeer artikel zoekinfo",
                [&code](WebEnvelope& e) { return e.value("ArtikelCode", code); });
}

void WEBSERVERCATAGORIE() {
  // Carries nothing besides the login block, whose action is a question mark; a failure stays
  // silent, as with the other two requests.
  queue_request("KWT_RPC_Regenerate_Category_Tree", "?", true, "Genereer productcategorie");
}

}  // namespace ovbase::connectors
