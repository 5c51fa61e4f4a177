// The web shop's whole-article and customer-account messages on both stores, each against a
// tree written out by hand; the article's own per-table message; and the account passwords.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "ovbase/connectors/account_password.h"
#include "ovbase/connectors/web_envelope.h"
#include "ovbase/connectors/web_producers.h"
#include "ovbase/connectors/tests/element_tree.h"
#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/change_triggers.h"
#include "ovbase/dictionary/category_tables.h"
#include "ovbase/dictionary/dictionary.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/dictionary/sync_tables.h"
#include "runtime/core/date.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/core/messages.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/sqlite_driver.h"
#include "runtime/data/stores.h"
#include "runtime/data/tests/failing_store.h"
#include "runtime/office/xml_message.h"
#include "tests/pg_test_server.h"
#include "tests/temp_folder.h"

namespace ovbase::connectors {
namespace {

using rt::Severity;
using rt::data::Status;

// One row of the outgoing queue copied out of its table buffer, so a test can hold several rows
// side by side after the buffer has moved on.
struct Queued {
  std::string description, password, message;
  std::int64_t contact = 0;
  int status = 0;
};

// The text must be a valid number, as the parse result is unwrapped without a fallback.
rt::Decimal decimal(const char* text) { return rt::Decimal::parse(text).value(); }
// A text field as the messages write it: with its fixed length.
std::string fixed(const std::string& text, std::size_t width) { return text + std::string(width - text.size(), ' '); }

// The shop's settings and a store (embedded, or the PostgreSQL test server) that can fail a
// chosen write; the image folder a temporary one.
class WebArticleMessages : public ::testing::TestWithParam<const char*> {
protected:
  // A null store_ is the sign that no store could be had: SetUp then leaves early, ready() answers
  // false, and each store test returns before it seeds or checks.
  void SetUp() override {
    register_all_tables();
    // The price tables' change dates are stamped as the program stamps them.
    register_change_triggers();
    folder_ = ovtest::make_temp_folder("ovrim-webartikel");
    std::shared_ptr<rt::data::Store> real;
    if (std::string(GetParam()) == "postgres") {
      real = rt::data::pg_test::make_store();
      if (!real) return;
    } else {
      real = std::make_shared<rt::data::SqliteStore>(folder_);
    }
    // The wrapper sits between the program and the real store, so a test can have a write refused
    // with fail_at and let writes through again with fail_at(0).
    store_ = std::make_shared<rt::data::testing::FailingStore>(real);
    // Both storages point at the same store, so a table is found whichever of the two it belongs
    // to.
    rt::data::set_store(rt::Storage::Local, store_);
    rt::data::set_store(rt::Storage::Server, store_);
    // Messages meant for the user are recorded instead of shown, which lets the tests count them
    // and compare their text. The service in place before is kept for TearDown to put back.
    messages_ = std::make_shared<rt::RecordingMessageService>();
    previous_messages_ = rt::set_message_service(messages_);
// For a table X in the list this sets BST::X to \001\X, the file name the table is then opened
// under. The names must stand before the first row is added.
#define OVBASE_NAME_FILE(table) BST::table = std::string("\\001\\" #table);
    OVBASE_ADMINISTRATION_TABLES(OVBASE_NAME_FILE)
#undef OVBASE_NAME_FILE
    std::filesystem::create_directories(folder_ / "beelden");
    // This is the folder in which seed() writes foto2.jpg, so the upload of that picture depends
    // on it.
    GLO::MAPAFBEELDING = (folder_ / "beelden").string();
    GLO::WEBSERVICE = "urn:kwtservice";
    GLO::WEBLICENTIE = "L-0042";
    GLO::WEBGEBRUIKERSNAAM = "winkel";
    GLO::WEBWACHTWOORD = "Geheim!9";
    // Of the two stock rows seed() adds for A-WEB, the one in warehouse 2 counts: 30 on hand, and
    // not the 99 in warehouse 1.
    GLO::WEBMAGAZIJN = 2;
    // With "B" the stock sent is what is on hand less what is sold: 30 - 4.5 = 25.5. The case
    // table further down sets other values.
    GLO::WEBVOORRAADINFO = "B";
    // Customer 10 has no currency or payment condition of its own, and its account message carries
    // EUR and 1 from here. It does have shipping method 3, which goes out in place of the 2 set
    // below.
    GLO::ADMINVALUTA = "EUR";
    GLO::BETALINGSCONDITIE = 1;
    GLO::VERZENDWIJZE = 2;
  }

  // The settings and table buffers are shared with whatever test runs next, so each value set by
  // SetUp or seed() goes back to empty or zero.
  void TearDown() override {
    GLO::WEBSYNCOUTDIRECT = 0;
    GLO::MAPAFBEELDING = "";
    GLO::WEBSERVICE = "";
    GLO::WEBLICENTIE = "";
    GLO::WEBGEBRUIKERSNAAM = "";
    GLO::WEBWACHTWOORD = "";
    GLO::WEBMAGAZIJN = 0;
    GLO::WEBVOORRAADINFO = "";
    GLO::ADMINVALUTA = "";
    GLO::BETALINGSCONDITIE = 0;
    GLO::VERZENDWIJZE = 0;
    for (rt::Record* r : std::initializer_list<rt::Record*>{&ART, &REL, &PER, &GRA, &WSO}) r->clear();
    rt::set_message_service(previous_messages_);
    // The stores are let go before the folder is removed, because the embedded store keeps its
    // files in there. A failed removal lands in the error code and does not throw.
    rt::data::set_store(rt::Storage::Local, nullptr);
    rt::data::set_store(rt::Storage::Server, nullptr);
    store_.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  // Each store test asks this first and returns when it is false, so a run without the PostgreSQL
  // test server passes without checking anything for that store.
  bool ready() const { return store_ != nullptr; }

  // One row of a table, from its thread buffer as `fill` leaves it.
  template <class T>
  static void add(T& buffer, const std::function<void()>& fill) {
    // The assertions return from this helper and not from the test that called it, so a row that
    // fails to insert is reported while the seeding goes on.
    rt::FileManager f(buffer);
    ASSERT_EQ(f.open(), Severity::Benign);
    // Emptying the buffer keeps the previous row's values out of fields that `fill` does not set.
    // The buffer is not emptied afterwards, so it still holds the new row when add() returns, and
    // one test builds on that.
    buffer.clear();
    fill();
    ASSERT_EQ(f.try_insert_unchecked(), Status::Ok) << buffer.def().label();
    f.close();
  }

  // Reads the whole queue through a buffer of its own in the order of IDkey. The tests take that
  // order as the order of queueing when they index into the result. A table that does not open
  // gives an empty list.
  static std::vector<Queued> queued() {
    WEBSYNCOUT buffer;
    rt::FileManager f(buffer);
    std::vector<Queued> out;
    if (f.open() != Severity::Benign) return out;
    f.set(&buffer.IDkey);
    while (f.try_next() == Status::Ok)
      out.push_back({.description = buffer.OMSCHRIJVING.str(),
                     .password = buffer.WACHTWOORD.str(),
                     .message = std::string(buffer.BERICHT.get_text()),
                     .contact = buffer.CONTACTPERSOON,
                     .status = static_cast<int>(buffer.STATUS)});
    return out;
  }
  static std::vector<std::string> descriptions() {
    std::vector<std::string> out;
    for (const Queued& q : queued()) out.push_back(q.description);
    return out;
  }

  // The lines of a message's tree below its operation element, without the login block.
  static std::vector<std::string> payload(const std::string& message, const std::string& operation) {
    // The tree has one line per element, its path and then its value. With operation
    // KWT_SYNC_Artikel_Combi, the line
    // "soapenv:Envelope/soapenv:Body/urn:KWT_SYNC_Artikel_Combi/Artikel/Groep = 3" comes back as
    // "Artikel/Groep = 3". Lines of another operation do not start with the prefix and drop out,
    // so a wrong operation name gives an empty list.
    const std::string below = "soapenv:Envelope/soapenv:Body/urn:" + operation + "/";
    std::vector<std::string> out;
    for (const std::string& line : testing::element_tree(message)) {
      if (line.rfind(below, 0) != 0) continue;
      const std::string rest = line.substr(below.size());
      if (rest.rfind("Login/", 0) != 0) out.push_back(rest);
    }
    return out;
  }
  static std::string action_of(const std::string& message) {
    // A message that does not parse gives "?", which no test expects as an action, so it cannot
    // pass for one with an empty Actie.
    const auto m = rt::office::XmlMessage::parse(message);
    return m ? m->first("Actie").text() : "?";
  }

  // Article A-WEB on the web shop with its group, stock, categories, prices, related articles,
  // agreements and favourites; B-ANDER on the shop, C-LOS not; customer 10 with web contact
  // person 5, its delivery addresses, agreements and favourites; 11 without a web contact, 12
  // with one.
  void seed() {
    // The file has to exist on disk for "Bestand uploaden" to be queued. The group's groep.png is
    // named in the data but never written, so it brings no upload.
    std::ofstream(folder_ / "beelden" / "foto2.jpg", std::ios::binary) << "JPEG";
    // The article names no first picture or data sheet, so its messages take both from this group.
    // The folder part is cut off on the way: Groepen\groep.png is sent as groep.png.
    add(GRP, [] {
      GRP.NUMMER = 3;
      GRP.SOORT = "A";
      GRP.AFBEELDING = "Groepen\\groep.png";
      GRP.DATASHEET = "groep.pdf";
    });
    // The description holds one letter that Latin-1 has and one that it lacks, to test both ways
    // of writing. Unit price 4 with the multiplier on separates the two messages: the whole one
    // sends 4, the per-table one 1 / 4 = 0.25.
    add(ART, [] {
      ART.CODE = "A-WEB";
      ART.ZOEKCODE = "AWEB";
      ART.OMSCHRIJVING = "Caf\xC3\xA9 \xC5\x92uvre";
      ART.GROEP = 3;
      ART.MERK = 12;
      ART.EENHEID = "ST";
      ART.EENHEIDPRIJS = decimal("4");
      ART.EENHEIDPRIJSVERMENIGVULDIGING = 1;
      ART.EENHEIDVERPAKKING = 12;
      ART.EAN = 8712345678906.0;
      ART.OEM = "OEM-1";
      ART.WEBTOP = 1;
      ART.AFBEELDING2 = "foto2.jpg";
      ART.VOORRAAD = 1;
      ART.MINIMUMVOORRAAD = 5;
      ART.MAXIMUMVOORRAAD = 50;
      ART.OMSCHRIJVINGUITGEBREIDWEB = 1;
      ART.OMSCHRIJVINGUITGEBREID = "Lange tekst";
      ART.PRODUCTINFORMATIE = "Info";
      ART.WEB = 1;
    });
    add(ART, [] {
      ART.CODE = "B-ANDER";
      ART.WEB = 1;
    });
    add(ART, [] { ART.CODE = "C-LOS"; });
    add(VRD, [] {
      VRD.ARTIKEL = "A-WEB";
      VRD.MAGAZIJN = 2;
      VRD.AANTAL = decimal("30");
      VRD.VERKOPEN = decimal("4.5");
    });
    add(VRD, [] {  // another warehouse: not the shop's
      VRD.ARTIKEL = "A-WEB";
      VRD.MAGAZIJN = 1;
      VRD.AANTAL = decimal("99");
    });
    // Added as 9 and then 7, while the message is expected to list 7 before 9, so the order sent
    // cannot be the order of insertion.
    for (const int category : {9, 7})
      add(ACG, [=] {
        ACG.ARTIKEL = "A-WEB";
        ACG.CATEGORIE = static_cast<std::int16_t>(category);
      });
    add(ACG, [] {
      ACG.ARTIKEL = "B-ANDER";
      ACG.CATEGORIE = 7;
    });
    // The currencies are also added out of order; the message lists them as EUR, GBP, USD.
    for (const char* currency : {"USD", "EUR", "GBP"})
      add(PRV, [=] {
        PRV.ARTIKEL = "A-WEB";
        PRV.VALUTA = currency;
        PRV.PRIJS = decimal("10");
        PRV.STAFFELS = "G";
      });
    // The two rows point in opposite directions. This one belongs to A-WEB and travels inside its
    // whole message; the next belongs to B-ANDER and merely names A-WEB, so it goes out as a
    // message of its own.
    add(GRA, [] {
      GRA.GERELATEERD = "A-WEB";
      GRA.VOLGORDE = 1;
      GRA.ARTIKEL = "B-ANDER";
    });
    add(GRA, [] {
      GRA.GERELATEERD = "B-ANDER";
      GRA.VOLGORDE = 1;
      GRA.ARTIKEL = "A-WEB";
    });
    add(REL, [] {
      REL.NUMMER = 10;
      REL.GROEP = 4;
      REL.NAAM = "Boerderij De Grote Hoeve Oost-Groningen";
      REL.ADRES = "Dorpsstraat 1";
      REL.POSTCODE = "9999 AA";
      REL.PLAATS = "Stad";
      REL.LAND = "NL";
      REL.TAAL = "NL";
      REL.BTWREGNR = "NL001B01";
      REL.VERZENDWIJZE = 3;
      REL.KORTING = decimal("2.5");
      REL.STAFFEL = 3;
      REL.KORTINGORDERFACTUUR = 4;
      REL.GEENVERZENDKOSTEN = 1;
      REL.PRESTASHOPRELATIENUMMER = 77;
      REL.CONTACTWEB = 5;
    });
    // Customer 11 has an agreement and a favourite on A-WEB but no web contact person, so neither
    // may appear in the article's message.
    add(REL, [] { REL.NUMMER = 11; });
    add(REL, [] {
      REL.NUMMER = 12;
      REL.CONTACTWEB = 6;
    });
    // The person is tied to customer 10 from both sides: PER.RELATIE names the customer and
    // REL.CONTACTWEB names the person. The account calls are given this number, 5, and not the
    // customer's.
    add(PER, [] {
      PER.NUMMER = 5;
      PER.RELATIE = 10;
      PER.GESLACHT = "M";
      PER.TITEL = "D";
      PER.VOORNAAM = "Jan";
      PER.VOORLETTERS = "J.";
      PER.TUSSENVOEGSEL = "de";
      PER.NAAM = "Boer";
      PER.EMAIL = "jan@hoeve.nl";
      PER.EMAILLOGIN = "jan@hoeve.nl";
    });
    for (const auto& [number, obsolete] : {std::pair{1, 0}, std::pair{2, 1}})
      add(AFL, [=] {
        AFL.RELATIE = 10;
        AFL.NUMMER = number;
        AFL.NAAM = obsolete ? "Oud" : "Schuur";
        AFL.PLAATS = "Dorp";
        AFL.VERVALLEN = static_cast<std::uint8_t>(obsolete);
      });
    // The first agreement goes out in both the article's and the account's message. The second
    // falls away because customer 11 has no web contact, the fourth because C-LOS is not on the
    // shop. The third is for group 7 without an article, so it appears in the account alone, where
    // its zero price is sent as an empty value.
    const struct {
      int relation;
      const char* article;
      int group;
      const char* price;
    } agreements[] = {{10, "A-WEB", 0, "9.5"}, {11, "A-WEB", 0, "8"}, {10, "", 7, "0"}, {10, "C-LOS", 0, "1"}};
    for (const auto& a : agreements)
      add(PRA, [&] {
        PRA.RELATIE = a.relation;
        PRA.VALUTA = "EUR";
        PRA.ARTIKEL = a.article;
        PRA.GROEP = static_cast<std::int16_t>(a.group);
        PRA.PRIJS = decimal(a.price);
        PRA.KORTING = decimal("5");
        PRA.STAFFEL = 2;
      });
    // Of these five, the first is the one expected in the messages. Customer 11 has no web contact
    // and C-LOS is off the shop. The two with status 2 stay out as well, although customer 12 has
    // a web contact and B-ANDER is on the shop.
    const struct {
      int relation;
      const char* article;
      int status;
    } favourites[] = {{10, "A-WEB", 1}, {11, "A-WEB", 1}, {12, "A-WEB", 2}, {10, "C-LOS", 1}, {10, "B-ANDER", 2}};
    for (const auto& f : favourites)
      add(FAV, [&] {
        FAV.RELATIE = f.relation;
        FAV.ARTIKEL = f.article;
        FAV.STATUS = static_cast<std::uint8_t>(f.status);
      });
    // The channel opens after the last row is in, so seeding leaves the queue empty and a test can
    // compare the whole queue with what its own calls put there.
    GLO::WEBSYNCOUTDIRECT = 1;
  }

  std::filesystem::path folder_;
  // Stays null when the store asked for is not available; ready() tests this.
  std::shared_ptr<rt::data::testing::FailingStore> store_;
  std::shared_ptr<rt::RecordingMessageService> messages_;
  std::shared_ptr<rt::MessageService> previous_messages_;
};


// The change date expected on prices and agreements, which were stamped when seed() inserted them.
// The picture can leave blanks in front, and the expected lines have none.
std::string today_text() {
  const std::string shown = rt::format_date("d10-b", rt::today());
  return std::string(rt::ltrim(shown));
}

// The fields of article A-WEB under `at` as both of its messages write them, with the unit
// price as each writes it.
std::vector<std::string> article_lines(const std::string& at, const std::string& unit_price) {
  std::vector<std::string> out;
  // The strings are spelled out as std::string because a braced list in a loop needs a single
  // element type. The description is padded by hand: it has 10 characters in 12 bytes, so fixed(),
  // which counts bytes, would add 28 spaces where the 40-character field needs 30.
  for (const std::string& line : {"ArtikelCode = " + fixed("A-WEB", 14), "ZoekCode = " + fixed("AWEB", 20),
                                  "Omschrijving = Caf\xC3\xA9 \xC5\x92uvre" + std::string(30, ' '),
                                  std::string("Omschrijving2 = Lange tekst"), std::string("Productinfo = Info"),
                                  std::string("Groep = 3"), std::string("Merk = 12"), std::string("Eenheid = ST "),
                                  "PrijsEenheid = " + unit_price, std::string("Verpakking = 12"),
                                  std::string("EanCode = 8712345678906"), "OemCode = " + fixed("OEM-1", 14),
                                  std::string("TopArtikel = 1"), std::string("Afbeelding1 = groep.png"),
                                  std::string("Afbeelding2 = foto2.jpg"), std::string("Afbeelding3 = "),
                                  std::string("Datasheet = groep.pdf"), std::string("Voorraad = 25.5"),
                                  std::string("MinimumVoorraad = 5"), std::string("MaximumVoorraad = 50"),
                                  std::string("PrijsOpAanvraag = 0"), "VervolgArtikel = " + std::string(14, ' '),
                                  std::string("VervolgAantal = 0")})
    out.push_back(at + line);
  return out;
}

TEST_P(WebArticleMessages, AnArticleGoesWithWhatHangsOnItThenItsFollowers) {
  if (!ready()) return;
  seed();
  // The second argument selects the action: "1" queues an addition with INS, "2" a change, "3" a
  // removal with DEL.
  WEBUPDATEARTIKEL("A-WEB", "1");
  const std::vector<Queued> got = queued();
  // Its own image first (the group's is not there), the related row that names it after it.
  ASSERT_EQ(descriptions(), (std::vector<std::string>{"Bestand uploaden", "Artikel toevoegen",
                                                      "Gerelateerd artikel toevoegen", "Reset cache webserver",
                                                      "Indexeer artikel zoekinfo", "Reset cache webserver"}));
  EXPECT_EQ(action_of(got[1].message), "INS");
  std::vector<std::string> expected = article_lines("Artikel/", "4");
  for (const int category : {7, 9}) {
    expected.push_back("Koppelingen/arrCategorieKoppeling/Artikel = " + fixed("A-WEB", 14));
    expected.push_back("Koppelingen/arrCategorieKoppeling/Categorie = " + std::to_string(category));
  }
  // Price fields that were never filled are expected as empty values and not as 0.00, while the
  // price of 10 gets its two decimals.
  for (const std::string currency : {"EUR", "GBP", "USD"})
    for (const std::string& line :
         {"Artikel = " + fixed("A-WEB", 14), "Valuta = " + currency, std::string("Prijs = 10.00"), std::string("Korting = "),
          std::string("Staffels = G"), std::string("Staffel2 = "), std::string("Prijs2 = "), std::string("Korting2 = "),
          std::string("Staffel3 = "), std::string("Prijs3 = "), std::string("Korting3 = "), std::string("Staffel4 = "),
          std::string("Prijs4 = "), std::string("Korting4 = "), std::string("Adviesprijs = "), std::string("Actieprijs = "),
          std::string("ActieDatumIn = "), std::string("ActieDatumUit = "), "Mutatiedatum = " + today_text()})
      expected.push_back("Verkoopprijzen/arrVerkoopprijs/" + line);
  for (const std::string& line :
       {"Artikelcode = " + fixed("A-WEB", 14), "RelArtikelCode = " + fixed("B-ANDER", 14), std::string("Volgorde = 1")})
    expected.push_back("GerelateerdeArtikelen/arrGerelateerd/" + line);
  // Only the agreement of a customer with a web contact person, its group as "n_4b" leaves it.
  for (const std::string& line :
       {std::string("KlantNummer = 10"), std::string("Valuta = EUR"), std::string("Groep = "),
        "Artikel = " + fixed("A-WEB", 14), std::string("Prijs = 9.50"), std::string("Korting = 5.00%"),
        std::string("Staffel = 2"), "Mutatiedatum = " + today_text()})
    expected.push_back("Prijsafspraken/arrAfspraak/" + line);
  // Customer 10 alone remains: 11 has no web contact, and the favourite of 12 has status 2.
  expected.push_back("Favorieten/arrFavoriet/Klantnummer = 10");
  expected.push_back("Favorieten/arrFavoriet/Artikel = " + fixed("A-WEB", 14));
  // The lists are compared whole and in order, so an extra, missing or moved element fails the
  // test as surely as a wrong value.
  EXPECT_EQ(payload(got[1].message, "KWT_SYNC_Artikel_Combi"), expected);
  // Latin-1 as stored (what it lacks as a reference), and the service password nowhere.
  EXPECT_NE(got[1].message.find("Caf\xE9 &#338;uvre"), std::string::npos);
  EXPECT_EQ(got[1].message.find("Geheim"), std::string::npos);

  // Seen from B-ANDER, the article just sent is the related one, so the two codes change places
  // compared with the block inside the article's own message. The per-table messages also end with
  // a StopOnErrors element, which the whole-article message does not have.
  EXPECT_EQ(payload(got[2].message, "KWT_SYNC_GerelateerdeArtikelen"),
            (std::vector<std::string>{"GerelateerdeArtikelen/arrGerelateerd/Artikelcode = " + fixed("B-ANDER", 14),
                                      "GerelateerdeArtikelen/arrGerelateerd/RelArtikelCode = " + fixed("A-WEB", 14),
                                      "GerelateerdeArtikelen/arrGerelateerd/Volgorde = 1", "StopOnErrors = ?"}));
  // The search message carries the bare code, without the padding to 14 characters used in the
  // other messages.
  EXPECT_EQ(payload(got[4].message, "KWT_RPC_ReIndex_Search_Product"), (std::vector<std::string>{"ArtikelCode = A-WEB"}));
  EXPECT_TRUE(messages_->shown().empty());
}

TEST_P(WebArticleMessages, ARemovedArticleGoesWithItsLastValuesWithoutFilesOrReindex) {
  if (!ready()) return;
  seed();
  {
    rt::FileManager articles(ART);
    ASSERT_EQ(articles.open(), Severity::Benign);
    // The fetch by code fills the whole ART buffer, not just its key. With the row gone from the
    // table, that buffer is where the values in the removal message come from.
    ART.CODE = "A-WEB";
    ASSERT_EQ(articles.fetch(ART.CodeKey), Severity::Benign);
    ASSERT_EQ(articles.try_delete_record(), Status::Ok);
  }
  // The buffer still holds the deleted article, as its change trigger leaves it.
  WEBUPDATEARTIKEL("A-WEB", "3");
  const std::vector<Queued> got = queued();
  ASSERT_EQ(descriptions(), (std::vector<std::string>{"Artikel verwijderen", "Gerelateerd artikel verwijderen",
                                                      "Reset cache webserver", "Reset cache webserver"}));
  EXPECT_EQ(action_of(got[0].message), "DEL");
  const std::vector<std::string> lines = payload(got[0].message, "KWT_SYNC_Artikel_Combi");
  const std::vector<std::string> fields = article_lines("Artikel/", "4");
  // The comparison below takes as many lines from the front as there are fields; with fewer lines
  // its end iterator would run past the list, so the test has to stop here.
  ASSERT_GE(lines.size(), fields.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(fields.size())), fields);
  EXPECT_EQ(action_of(got[1].message), "DEL");
}

// The stock and unit price of an article in both of its messages: the whole one and the
// per-table one ("ART").
TEST_P(WebArticleMessages, StockAndUnitPriceAsEachMessageSendsThem) {
  if (!ready()) return;
  seed();
  // In S-1 the stock is 30 - 4.5 = 25.5 in both messages and the price is 4 against 1 / 4 = 0.25.
  // In S-5 the per-table price is 1 / 3, cut at 14 decimals. S-2 shows the messages parting on
  // stock: the whole one leaves it out, the per-table one sends the full 30 without taking off
  // sales.
  const struct {
    const char* code;
    const char* info;  // the shop's stock information
    // At 0 both messages send a stock of 999999 and no minimum or maximum, whatever the stock
    // information says and whether or not a stock row exists (S-4 and S-5).
    int stock_kept;
    const char* on_hand;  // in the web warehouse; null: no row there
    // At 1 the per-table message sends one divided by the unit price; at 0 it sends the price as
    // it is. S-3 covers a price of zero with the multiplier on, which must come out as 0 and not
    // be divided by.
    int multiplier;
    const char* unit;
    std::vector<std::string> whole, table;
  } cases[] = {
      {"S-1", "B", 1, "30", 1, "4", {"PrijsEenheid = 4", "Voorraad = 25.5", "MinimumVoorraad = 5", "MaximumVoorraad = 50"},
       {"PrijsEenheid = 0.25", "Voorraad = 25.5", "MinimumVoorraad = 5", "MaximumVoorraad = 50"}},
      // No stock information: a stock article's whole message carries none at all.
      {"S-2", "G", 1, "30", 0, "2.5", {"PrijsEenheid = 2.5"},
       {"PrijsEenheid = 2.5", "Voorraad = 30", "MinimumVoorraad = 5", "MaximumVoorraad = 50"}},
      {"S-3", "", 1, nullptr, 1, "0", {"PrijsEenheid = 0", "Voorraad = 0", "MinimumVoorraad = 5", "MaximumVoorraad = 50"},
       {"PrijsEenheid = 0", "Voorraad = 0", "MinimumVoorraad = 5", "MaximumVoorraad = 50"}},
      {"S-4", "G", 0, "30", 0, "1", {"PrijsEenheid = 1", "Voorraad = 999999"}, {"PrijsEenheid = 1", "Voorraad = 999999"}},
      {"S-5", "B", 0, nullptr, 1, "3", {"PrijsEenheid = 3", "Voorraad = 999999"},
       {"PrijsEenheid = 0.33333333333333", "Voorraad = 999999"}},
  };
  // Keeps the price and stock lines and cuts `at` off the front. The match starts at the beginning
  // of the line, so "Voorraad = " does not also pick up MinimumVoorraad or MaximumVoorraad.
  const auto picked = [](const std::vector<std::string>& lines, const std::string& at) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
      for (const char* name : {"PrijsEenheid = ", "Voorraad = ", "MinimumVoorraad = ", "MaximumVoorraad = "})
        if (l.rfind(at + name, 0) == 0) out.push_back(l.substr(at.size()));
    return out;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    GLO::WEBVOORRAADINFO = c.info;
    add(ART, [&] {
      ART.CODE = c.code;
      ART.VOORRAAD = static_cast<std::uint8_t>(c.stock_kept);
      ART.MINIMUMVOORRAAD = 5;
      ART.MAXIMUMVOORRAAD = 50;
      ART.EENHEIDPRIJSVERMENIGVULDIGING = static_cast<std::uint8_t>(c.multiplier);
      ART.EENHEIDPRIJS = decimal(c.unit);
      ART.WEB = 1;
    });
    // Without a row in warehouse 2 the stock counts as 0 for an article that keeps stock, as S-3
    // expects.
    if (c.on_hand != nullptr)
      add(VRD, [&] {
        VRD.ARTIKEL = c.code;
        VRD.MAGAZIJN = 2;
        VRD.AANTAL = decimal(c.on_hand);
        VRD.VERKOPEN = decimal("4.5");
      });
    // Counted after the rows are added and just before the two calls, so the indexes below start
    // at this case's own messages, past those of earlier cases.
    const std::size_t before = queued().size();
    WEBUPDATEARTIKEL(c.code, "2");
    WEBUPDATETABEL("ART", 2);  // the buffer holds the article as added
    const std::vector<Queued> got = queued();
    // Three messages from each call. These articles have no picture and no related rows, so
    // nothing comes in front of the article's message, and the per-table one stands at before + 3.
    ASSERT_EQ(got.size(), before + 6);
    EXPECT_EQ(got[before].description, "Artikel wijzigen");
    EXPECT_EQ(picked(payload(got[before].message, "KWT_SYNC_Artikel_Combi"), "Artikel/"), c.whole);
    EXPECT_EQ(got[before + 3].description, "Artikel wijzigen");
    EXPECT_EQ(picked(payload(got[before + 3].message, "KWT_SYNC_Artikelen"), "Artikelen/arrArtikel/"), c.table);
  }
}

TEST_P(WebArticleMessages, TheArticlesOwnMessageIsFollowedByItsReindexEvenWhenNotSent) {
  if (!ready()) return;
  seed();
  // WEBUPDATETABEL is given a table name and an action but no key: it works from the row in the
  // buffer, which therefore has to be loaded first.
  ART.clear();
  ART.CODE = "A-WEB";
  {
    rt::FileManager articles(ART);
    ASSERT_EQ(articles.open(), Severity::Benign);
    ASSERT_EQ(articles.fetch(ART.CodeKey), Severity::Benign);
  }
  WEBUPDATETABEL("ART", 2);
  std::vector<Queued> got = queued();
  ASSERT_EQ(descriptions(), (std::vector<std::string>{"Bestand uploaden", "Artikel wijzigen", "Reset cache webserver",
                                                      "Indexeer artikel zoekinfo"}));
  // The same fields as in the whole message under another path, with the unit price turned round:
  // 1 / 4 = 0.25.
  std::vector<std::string> expected = article_lines("Artikelen/arrArtikel/", "0.25");
  expected.push_back("StopOnErrors = ?");
  EXPECT_EQ(payload(got[1].message, "KWT_SYNC_Artikelen"), expected);

  // An article off the shop sends nothing of its own, but its search information still.
  ART.WEB = 0;
  ART.CODE = "C-LOS";
  WEBUPDATETABEL("ART", 2);
  got = queued();
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[4].description, "Indexeer artikel zoekinfo");
  // A message the queue refuses is told once and nothing follows it.
  ART.WEB = 1;
  // The write that follows is refused. The count staying at five shows that the reindex is skipped
  // too, unlike in the case above, where the article was merely not meant for the shop.
  store_->fail_at(1);
  WEBUPDATETABEL("ART", 2);
  store_->fail_at(0);
  EXPECT_EQ(queued().size(), 5u);
  ASSERT_EQ(messages_->shown().size(), 1u);
  EXPECT_EQ(messages_->shown()[0].text,
            "SOAP bericht kon niet in wachtrij worden geplaatst.|U moet uw handeling opnieuw uitvoeren.");
}

TEST_P(WebArticleMessages, AFailedArticleMessageIsToldOnceAndStillReindexedAndReset) {
  if (!ready()) return;
  seed();
  // Without the picture no upload is queued ahead of the article, so the first write, the one made
  // to fail, is the article's message itself.
  std::filesystem::remove(folder_ / "beelden" / "foto2.jpg");
  store_->fail_at(1);
  // Here the call carries on after the refusal: reindex and cache reset are still queued, while
  // the per-table call stops at a refused message.
  WEBUPDATEARTIKEL("A-WEB", "1");
  store_->fail_at(0);
  // No related-article rows after a message that was not queued.
  EXPECT_EQ(descriptions(), (std::vector<std::string>{"Indexeer artikel zoekinfo", "Reset cache webserver"}));
  ASSERT_EQ(messages_->shown().size(), 1u);
  EXPECT_EQ(messages_->shown()[0].title, "Fout");
  EXPECT_EQ(messages_->shown()[0].text,
            "SOAP bericht kon niet in wachtrij worden geplaatst.|U moet uw handeling opnieuw uitvoeren.");
}

// The tree of customer 10's account as both messages have it, the contact person's lines after
// its e-mail left to the caller.
std::vector<std::string> account_lines(const std::vector<std::string>& after_email) {
  std::vector<std::string> out = {"User/KlantNummer = 10", "User/PersoonNummer = 5"};
  // Stored values change shape on the way out: a discount of 2.5 becomes 2.50%, the invoice
  // discount of 4 becomes 4%, and the flag for no shipping costs becomes J. Text fields keep their
  // full width even when empty, so NaamExtra is 40 spaces.
  for (const std::string& line :
       {std::string("KlantNummer = 10"), std::string("Groep = 4"), "Naam = " + fixed("Boerderij De Grote Hoeve Oost-Groningen", 40),
        "NaamExtra = " + std::string(40, ' '), "Adres = " + fixed("Dorpsstraat 1", 40), std::string("Postcode = 9999 AA"),
        "Plaats = " + fixed("Stad", 40), "Adres2 = " + std::string(40, ' '), "Postcode2 = " + std::string(7, ' '),
        "Plaats2 = " + std::string(40, ' '), std::string("Land = NL"), std::string("Taal = NL"),
        "Telefoon = " + std::string(20, ' '), "Telefax = " + std::string(20, ' '), "BtwNummer = " + fixed("NL001B01", 14),
        std::string("Valuta = EUR"), std::string("Betalingsconditie = 1"), std::string("Verzendwijze = 3"),
        std::string("Afleveradres = "), std::string("Korting = 2.50%"), std::string("Staffel = 3"),
        std::string("FactuurKorting = 4%"), std::string("GeenVerzendKosten = J"), std::string("PrestashopCustomerID = 77")})
    out.push_back("User/Debiteur/" + line);
  // The person's title is stored as "D" but is expected to go out empty; the sex is sent as
  // stored.
  for (const std::string& line :
       {std::string("KlantNummer = 10"), std::string("PersoonNummer = 5"), std::string("Geslacht = M"), std::string("Titel = "),
        "Voornaam = " + fixed("Jan", 20), "Voorletters = " + fixed("J.", 10), "Tussenvoegsel = " + fixed("de", 10),
        "Achternaam = " + fixed("Boer", 30), "Email = " + fixed("jan@hoeve.nl", 80)})
    out.push_back("User/ContactPersoon/" + line);
  for (const std::string& line : after_email) out.push_back("User/ContactPersoon/" + line);
  // The address in use, not the obsolete one.
  for (const std::string& line :
       {std::string("KlantNummer = 10"), std::string("AfleverAdresNummer = 1"), "Naam = " + fixed("Schuur", 40),
        "NaamExtra = " + std::string(40, ' '), "Adres = " + std::string(40, ' '), "Postcode = " + std::string(7, ' '),
        "Plaats = " + fixed("Dorp", 40), std::string("Land =   "), "Telefoon = " + std::string(20, ' '), "Telefax = " + std::string(20, ' ')})
    out.push_back("User/arrAfleveradres/" + line);
  // The group agreement and the one over an article on the shop; the group as it stands.
  for (const auto& [article, group, price] :
       {std::tuple{std::string(14, ' '), "7", ""}, std::tuple{fixed("A-WEB", 14), "0", "9.50"}})
    for (const std::string& line :
         {std::string("KlantNummer = 10"), std::string("Valuta = EUR"), std::string("Groep = ") + group,
          "Artikel = " + article, std::string("Prijs = ") + price, std::string("Korting = 5.00%"),
          std::string("Staffel = 2"), "Mutatiedatum = " + today_text()})
      out.push_back("User/arrAfspraak/" + line);
  // The other two favourites of customer 10 stay out: C-LOS is not on the shop and B-ANDER has
  // status 2.
  out.push_back("User/arrFavoriet/KlantNummer = 10");
  out.push_back("User/arrFavoriet/Artikel = " + fixed("A-WEB", 14));
  return out;
}

TEST_P(WebArticleMessages, ANewAccountCarriesItsPasswordInTheMessageAndTheRow) {
  if (!ready()) return;
  seed();
  WEBUPDATERELATIE("5", "1");
  const std::vector<Queued> got = queued();
  // The description cut at 40 characters.
  ASSERT_EQ(descriptions(), (std::vector<std::string>{"Aanmelden account voor Boerderij De Grot", "Reset cache webserver"}));
  // The password is generated anew on each run, so it is read from the queue row and must then
  // turn up unchanged in the message. The length check keeps an empty password from matching an
  // empty element.
  const std::string password = got[0].password;
  ASSERT_EQ(password.size(), 8u);
  EXPECT_EQ(got[0].contact, 5);
  EXPECT_EQ(action_of(got[0].message), "INS");
  EXPECT_EQ(payload(got[0].message, "KWT_UserCreate"), account_lines({"ps_ww = " + password, "ps_Actie = INS"}));
  EXPECT_TRUE(messages_->shown().empty());
}

TEST_P(WebArticleMessages, ARemovedAccountSaysSoAndFreesTheLoginEmail) {
  if (!ready()) return;
  seed();
  // Reads person 5 from the store through a buffer of its own, so the answer is what was saved and
  // the shared PER buffer is left alone. EXPECT is used because ASSERT cannot return from a
  // function that yields a value.
  const auto login = [] {
    PERSOON p;
    rt::FileManager f(p);
    EXPECT_EQ(f.open(), Severity::Benign);
    p.NUMMER = 5;
    EXPECT_EQ(f.fetch(p.NummerKey), Severity::Benign);
    return p.EMAILLOGIN.str();
  };
  // A removal the queue refuses keeps the login e-mail; the cache reset still follows.
  store_->fail_at(1);
  WEBUPDATERELATIE("5", "3");
  store_->fail_at(0);
  EXPECT_EQ(descriptions(), (std::vector<std::string>{"Reset cache webserver"}));
  EXPECT_EQ(messages_->shown().size(), 1u);
  EXPECT_EQ(login(), "jan@hoeve.nl");

  // The same removal again, now accepted. With the cache reset left by the refused attempt the
  // queue comes to three rows, so the removal is at index 1.
  WEBUPDATERELATIE("5", "3");
  const std::vector<Queued> got = queued();
  ASSERT_EQ(got.size(), 3u);
  // Cut at 40 characters like the description of a new account: 22 for "Afmelden account voor "
  // leave 18 for the name.
  EXPECT_EQ(got[1].description, "Afmelden account voor Boerderij De Grote");
  // A removal has no password to pass on; the column holds this fixed word instead, and the
  // message has neither a password nor an action line for the person.
  EXPECT_EQ(got[1].password, "Afmelden");
  EXPECT_EQ(got[1].contact, 5);
  EXPECT_EQ(action_of(got[1].message), "DEL");
  EXPECT_EQ(payload(got[1].message, "KWT_UserCreate"), account_lines({}));
  EXPECT_EQ(got[2].description, "Reset cache webserver");
  EXPECT_EQ(login(), "");
}

TEST_P(WebArticleMessages, NothingIsQueuedWhileTheChannelIsOffOrTheThreadExcluded) {
  if (!ready()) return;
  seed();
  GLO::WEBSYNCOUTDIRECT = 0;
  WEBUPDATEARTIKEL("A-WEB", "1");
  WEBUPDATERELATIE("5", "1");
  GLO::WEBSYNCOUTDIRECT = 1;
  // The exclusion is set on a thread that ends here, and TearDown does not reset it. The channel
  // is on again by now, so the exclusion alone has to hold the messages back. Joining first makes
  // sure both calls are done before the queue is read.
  std::thread([] {
    GLO::WEBSYNCEXCLUDE = 1;
    WEBUPDATEARTIKEL("A-WEB", "1");
    WEBUPDATERELATIE("5", "3");
  }).join();
  EXPECT_TRUE(queued().empty());
}

// SetUp compares the value with "postgres" and gives any other the embedded store. The value also
// becomes the end of the test's name, so it has to be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Stores, WebArticleMessages, ::testing::Values("embedded", "postgres"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// Eight characters, each of the 60 that do not read alike, and every one of them in use.
TEST(WebAccountPassword, EightCharactersDrawnFromSixtyThatDoNotReadAlike) {
  const std::string alphabet = "abcdefghkmnpqrstuvwxyz123456789ABCDEFGHJKLMNPQRSTUVWXYZ!@#$%";
  std::set<char> seen;
  // 2000 passwords of 8 give 16000 draws, some 267 for each character if drawn evenly, so one that
  // never shows up points to a fault in the drawing and not to chance.
  for (int i = 0; i < 2000; ++i) {
    const std::string p = GENEREERWACHTWOORD();
    ASSERT_EQ(p.size(), 8u);
    for (const char c : p) {
      ASSERT_NE(alphabet.find(c), std::string::npos) << p;
      seen.insert(c);
    }
  }
  // Each character was already found in the alphabet above, so 60 different ones means that all of
  // it is in use.
  EXPECT_EQ(seen.size(), 60u);
  EXPECT_NE(GENEREERWACHTWOORD(), GENEREERWACHTWOORD());
}

}  // namespace
}  // namespace ovbase::connectors
