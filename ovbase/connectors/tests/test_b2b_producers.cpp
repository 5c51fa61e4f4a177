// The portal's queued messages on both stores, each against a tree written out by hand: the
// record of every table on its own, the walks over a table (split at 100 articles and 200
// prices), the guards and checks that queue nothing, the contact persons' passwords, the
// customer and article sets in their order, and a failure told once for a split call.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ovbase/connectors/account_password.h"
#include "ovbase/connectors/b2b_envelope.h"
#include "ovbase/connectors/b2b_files.h"
#include "ovbase/connectors/b2b_producers.h"
#include "ovbase/connectors/tests/portal_fixture.h"
#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/category_tables.h"
#include "ovbase/dictionary/change_triggers.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/sync_producers.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "runtime/core/base64.h"
#include "runtime/core/date.h"

namespace ovbase::connectors {
namespace {

using testing::element_tree;
using testing::message_tree;

// Takes the amount as text, so that a value such as 12.5 or 6.95 is not passed through a binary
// floating-point number first.
rt::Decimal dec(const char* text) { return rt::Decimal::parse(text).value(); }

// Clears what one case may leave in the thread's buffers and old keys.
void clear_buffers() {
  // The producers read their record from these global buffers, so a field left by one case would
  // turn up in the message of the next. The three category levels are cleared along with CAT,
  // because each has a buffer of its own.
  ART.clear(); ACG.clear(); AFL.clear(); BTC.clear(); BTW.clear(); CAT.clear(); SC1.clear(); SC2.clear();
  SC3.clear(); GRA.clear(); GRP.clear(); LND.clear(); MRK.clear(); PER.clear(); PRA.clear(); PRV.clear();
  REG.clear(); REL.clear(); TLA.clear(); TLC.clear(); VAL.clear(); VKO.clear(); VRD.clear(); VZW.clear();
  MAG.clear(); BBS.clear();
  // A stale old key changes a message: with 4 left here by the VAT case, a later VAT record with
  // another code would get an extra IdOld line.
  B2B::SAVEADRESRELATIE = 0;
  B2B::SAVEADRESNUMMER = 0;
  B2B::SAVEBTW = 0;
  B2B::SAVEBETALINGSCONDITIE = 0;
  B2B::SAVEGROEP = 0;
  B2B::SAVEMERK = 0;
  B2B::SAVEVERZENDWIJZE = 0;
  B2B::SAVELAND.clear();
  B2B::SAVEVALUTA.clear();
  B2B::SAVEGERELATEERDPARENT.clear();
  B2B::SAVEGERELATEERDCHILD.clear();
  B2B::SAVEPRIJSAFRPAAKKEY = {};
  B2B::SAVEREGELNUMMER = rt::Decimal();
}

using PortalProducersTest = testing::PortalTest;

// An article on the portal as the thread's buffer holds it, so that the checks pass without a
// read.
void article_on_portal(const char* code) {
  // The code and the flag are both needed: the checks look at the article the record names, and
  // the cases that call this store no such article in the table.
  ART.CODE = code;
  ART.ONLINEVORIG = 1;
}

// Runs one table-driven case per table code. Each case empties the buffers, fills one record,
// calls B2BUPDATETABEL and expects exactly one new row, whose description and whole element tree
// are compared with the values written out in the case.
TEST_P(PortalProducersTest, EveryTablesRecordIsQueuedOnItsOwn) {
  // The fixture sets no store when it has no PostgreSQL test server, and the test then ends here.
  if (!ready()) return;
  // Needed by the stock case further down: it names warehouse 1 without filling the warehouse
  // buffer, so the published flag has to be found in the table.
  add<MAGAZIJN>([](MAGAZIJN& m) {
    m.NUMMER = 1;
    m.NAAM = "Hoofdmagazijn";
    m.ONLINE = 1;
  });
  const struct {
    const char* code;
    int action;
    std::function<void()> fill;
    const char* table;  // as sent
    const char* description;
    std::vector<std::string> lines;  // below soap:Body, after Action
  } cases[] = {
      {"BTW", 2,
       [] {
         BTW.CODE = 2;
         BTW.OMSCHRIJVING = "Hoog tarief";
         BTW.SOORT = "V";
         // Percentages and amounts come out with two decimals, so 21 is expected as 21.00.
         BTW.PERCENTAGE = dec("21");
         B2B::SAVEBTW = 4;  // the code the form changed
       },
       "BTW", "BTW-code 2",
       {"VatSales/Vat/Id = 2", "VatSales/Vat/Description = Hoog tarief", "VatSales/Vat/Percentage = 21.00",
        "VatSales/Vat/IdOld = 4"}},
      {"BTC", 1,
       [] {
         // The old key equals the code here, both 3, so no IdOld line is expected, while the case
         // above has code 2 against old key 4 and gets one.
         BTC.CODE = 3;
         BTC.OMSCHRIJVING = "30 dagen";
         BTC.BETAALWIJZE = "R";
         BTC.VERKOOP = 1;
         B2B::SAVEBETALINGSCONDITIE = 3;  // unchanged: no old key
       },
       "BTC", "Betalingsconditie 3",
       {"PaymentTerms/Term/Id = 3", "PaymentTerms/Term/Description = 30 dagen", "PaymentTerms/Term/Type = R"}},
      {"VZW", 3,
       [] {
         VZW.NUMMER = 4;
         VZW.OMSCHRIJVING = "Koerier";
         // The cost is sent right-aligned in ten characters: 1234.5 becomes three blanks and
         // 1234.50. An unset amount comes out as ten blanks rather than 0.00, and the VAT code is
         // padded to three characters in the same way.
         VZW.VERZENDKOSTEN = dec("1234.5");
         VZW.BTWCODE = 2;
         VZW.WEB = 1;
       },
       "VZW", "Verzendwijze 4",
       {"ShippingMethods/Method/Id = 4", "ShippingMethods/Method/Description = Koerier",
        "ShippingMethods/Method/Cost =    1234.50", "ShippingMethods/Method/CostExpire =           ",
        "ShippingMethods/Method/VatId =   2", "ShippingMethods/Method/WebOption = 1"}},
      {"LND", 2,
       [] {
         LND.CODE = "BE";
         LND.NAAM = "Belgi\xC3\xAB";
         // A country's key is text, so its old value is text too; BX differs from BE and therefore
         // appears as IdOld.
         B2B::SAVELAND = "BX";
       },
       "LND", "Land BE", {"Countries/Country/Id = BE", "Countries/Country/Name = Belgi\xC3\xAB", "Countries/Country/IdOld = BX"}},
      {"VAL", 0,
       [] {
         // This case passes action 0, which has no word of its own. The message is queued all the
         // same, with a question mark as its action, as the envelope test at the end spells out.
         VAL.CODE = "USD";
         VAL.NAAM = "Dollar";
         VAL.MUNT = "$";
       },
       "VAL", "Valuta USD", {"Currencies/Currency/Id = USD", "Currencies/Currency/Name = Dollar", "Currencies/Currency/Sign = $"}},
      {"MRK", 2,
       [] {
         MRK.NUMMER = 12;
         // The ampersand and the angle brackets have to be escaped in the message; the tree shows
         // them as plain characters again because it reads the parsed text.
         MRK.NAAM = "Caf\xC3\xA9 & Zn <BV>";
         // Just the file name is sent, whichever separator the path uses: this one loses its
         // folder at a backslash, and the group's image below at a forward slash.
         MRK.AFBEELDING = "Merken\\cafe.png";
       },
       "MRK", "Merk 12",
       {"Brands/Brand/Id = 12", "Brands/Brand/Name = Caf\xC3\xA9 & Zn <BV>", "Brands/Brand/Image = cafe.png"}},
      {"GRP", 2,
       [] {
         GRP.NUMMER = 7;
         GRP.NAAM = "Kunstmest";
         GRP.SOORT = "A";
         GRP.BTWCODE = 1;
         GRP.AFSPRAAKSTAFFEL = 2;
         GRP.AFSPRAAKKORTING = dec("5");
         GRP.AFBEELDING = "/data/groep.jpg";
         GRP.DATASHEET = "blad.pdf";
         // Group 7 was number 9 before, so the message ends with IdOld = 9.
         B2B::SAVEGROEP = 9;
       },
       "GRP", "Groep 7",
       {"Groups/Group/Id = 7", "Groups/Group/Name = Kunstmest", "Groups/Group/Type = A", "Groups/Group/VatId = 1",
        "Groups/Group/Graduation = 2", "Groups/Group/DiscountOrderline = 5.00", "Groups/Group/DiscountOrder = 0.00",
        "Groups/Group/Image = groep.jpg", "Groups/Group/Datesheet = blad.pdf", "Groups/Group/IdOld = 9"}},
      {"SC2", 1,
       [] {
         CAT.NUMMER = 1;  // another level's buffer is not read
         // The code SC2 selects this level's buffer, yet the message names the table CAT, as it
         // does for each of the category levels. The 1 left in CAT must therefore not show up as
         // the Id.
         SC2.NUMMER = 30;
         SC2.LINK = 20;
         SC2.OMSCHRIJVING = "Zaaizaad";
         SC2.OMSCHRIJVINGUITGEBREID = "Voor de akker";
         SC2.SORTERING = 2;
         SC2.NIVEAU = 2;
       },
       "CAT", "Productcategorie",
       {"Categories/Category/Id = 30", "Categories/Category/Link = 20", "Categories/Category/Description = Zaaizaad",
        "Categories/Category/DescriptionExtended = Voor de akker", "Categories/Category/SortOrder = 2",
        "Categories/Category/Level = 2"}},
      {"GRA", 2,
       [] {
         GRA.GERELATEERD = "HOOFD";
         GRA.ARTIKEL = "BIJ";
         GRA.VOLGORDE = 3;
         // Parent and child form one key. The parent is unchanged and the child went from OUD to
         // BIJ, and both old values are sent, so that the old link can be found by its complete
         // key.
         B2B::SAVEGERELATEERDPARENT = "HOOFD";
         B2B::SAVEGERELATEERDCHILD = "OUD";
       },
       "GRA", "Gerelateerd BIJ - HOOFD",
       {"RelatedProducts/Link/ParentId = HOOFD", "RelatedProducts/Link/ChildId = BIJ", "RelatedProducts/Link/Ranking = 3",
        "RelatedProducts/Link/ParentIdOld = HOOFD", "RelatedProducts/Link/ChildIdOld = OUD"}},
      {"TLC", 1,
       [] {
         TLC.CATEGORIE = 30;
         // The language opens the description of the queue row, which makes it DE Saatgut here.
         TLC.TAAL = "DE";
         TLC.OMSCHRIJVING = "Saatgut";
       },
       "TLC", "DE Saatgut",
       {"Descriptions/Category/CategoryId = 30", "Descriptions/Category/Language = DE",
        "Descriptions/Category/Description = Saatgut", "Descriptions/Category/DescriptionExtended = "}},
      {"TLA", 2,
       [] {
         // A text belongs to an article, so the article must count as being on the portal before
         // the text is queued. The link, price and stock cases below start in the same way.
         article_on_portal("A-1");
         TLA.ARTIKEL = "A-1";
         TLA.TAAL = "EN";
         TLA.OMSCHRIJVING = "Seed";
         TLA.EENHEID = "KG";
       },
       "TLA", "EN omschrijving A-1",
       {"Descriptions/Article/ArticleId = A-1", "Descriptions/Article/Language = EN", "Descriptions/Article/Keyword = ",
        "Descriptions/Article/Description = Seed", "Descriptions/Article/DescriptionExtended = ",
        "Descriptions/Article/ProductInfo = ", "Descriptions/Article/Unit = KG", "Descriptions/Article/DataSheet = "}},
      {"ACG", 1,
       [] {
         article_on_portal("A-1");
         ACG.ARTIKEL = "A-1";
         ACG.CATEGORIE = 30;
       },
       "ACG", "Koppeling artikel A-1", {"ArticleCategory/Link/ArticleId = A-1", "ArticleCategory/Link/CategoryId = 30"}},
      {"PRV", 2,
       [] {
         article_on_portal("A-1");
         PRV.ARTIKEL = "A-1";
         PRV.VALUTA = "EUR";
         PRV.PRIJS = dec("12.5");
         // Dates are sent as eight digits, year first, so 1 March 2026 becomes 20260301. The end
         // date is not set and comes out empty.
         PRV.ACTIEDATUMIN = rt::make_date(2026, 3, 1);
         PRV.STAFFELS = "J";
         // The second price step is filled, and the third and fourth are still sent with zeros:
         // the number of lines does not depend on how many steps are in use.
         PRV.STAFFEL2 = 10;
         PRV.PRIJS2 = dec("11");
       },
       "PRV", "Verkoopprijs A-1",
       {"Pricelist/Item/ArticleId = A-1", "Pricelist/Item/CurrencyId = EUR", "Pricelist/Item/Price = 12.50",
        "Pricelist/Item/Discount = 0.00", "Pricelist/Item/RetailPrice = 0.00", "Pricelist/Item/PromotionalPrice = 0.00",
        "Pricelist/Item/PromotionalStartDate = 20260301", "Pricelist/Item/PromotionalEndDate = ",
        "Pricelist/Item/Graduation = J", "Pricelist/Item/GraduationQuantity2 = 10", "Pricelist/Item/GraduationPrice2 = 11.00",
        "Pricelist/Item/GraduationDiscount2 = 0.00", "Pricelist/Item/GraduationQuantity3 = 0",
        "Pricelist/Item/GraduationPrice3 = 0.00", "Pricelist/Item/GraduationDiscount3 = 0.00",
        "Pricelist/Item/GraduationQuantity4 = 0", "Pricelist/Item/GraduationPrice4 = 0.00",
        "Pricelist/Item/GraduationDiscount4 = 0.00"}},
      {"PRA", 2,
       [] {
         article_on_portal("A-1");
         // A price agreement names an article as well as a customer, so both buffers are filled as
         // being on the portal.
         REL.NUMMER = 10;
         REL.ONLINEVORIG = 1;
         PRA.RELATIE = 10;
         PRA.ARTIKEL = "A-1";
         PRA.VALUTA = "EUR";
         PRA.KORTING = dec("7.5");
         // Four fields together form the old key. Just the article differs, A-0 against A-1, and
         // still all four old values are expected, the group's zero included.
         B2B::SAVEPRIJSAFRPAAKKEY = {.SAVERELATIE = 10, .SAVEGROEP = 0, .SAVEARTIKEL = "A-0", .SAVEVALUTA = "EUR"};
       },
       "PRA", "Prijs-/kortingsafspraak",
       {"PricelistConditional/Condition/ArticleId = A-1", "PricelistConditional/Condition/CurrencyId = EUR",
        "PricelistConditional/Condition/CustomerId = 10", "PricelistConditional/Condition/GroupId = 0",
        "PricelistConditional/Condition/Price = 0.00", "PricelistConditional/Condition/Discount = 7.50",
        "PricelistConditional/Condition/GraduationLevel = 0", "PricelistConditional/Condition/Graduation = ",
        "PricelistConditional/Condition/GraduationQuantity2 = 0", "PricelistConditional/Condition/GraduationPrice2 = 0.00",
        "PricelistConditional/Condition/GraduationDiscount2 = 0.00", "PricelistConditional/Condition/GraduationQuantity3 = 0",
        "PricelistConditional/Condition/GraduationPrice3 = 0.00", "PricelistConditional/Condition/GraduationDiscount3 = 0.00",
        "PricelistConditional/Condition/GraduationQuantity4 = 0", "PricelistConditional/Condition/GraduationPrice4 = 0.00",
        "PricelistConditional/Condition/GraduationDiscount4 = 0.00", "PricelistConditional/Condition/ArticleIdOld = A-0",
        "PricelistConditional/Condition/CurrencyIdOld = EUR", "PricelistConditional/Condition/CustomerIdOld = 10",
        "PricelistConditional/Condition/GroupIdold = 0"}},
      {"AFL", 3,
       [] {
         REL.NUMMER = 10;
         REL.ONLINEVORIG = 1;
         AFL.RELATIE = 10;
         AFL.NUMMER = 2;
         AFL.NAAM = "Loods";
         AFL.ADRES = "Dijk";
         AFL.HUISNUMMER = 4;
         AFL.POSTCODE = "1234AB";
         AFL.PLAATS = "Ee";
         AFL.LAND = "NL";
         // This case is a delete, and the old key travels with it as well: address 2 was address 1
         // before. The unchanged customer number is sent next to it as CustomerIdOld.
         B2B::SAVEADRESRELATIE = 10;
         B2B::SAVEADRESNUMMER = 1;
       },
       "AFL", "Afleveradres klant 10",
       {"Delivery/Address/CustomerId = 10", "Delivery/Address/IndexNumber = 2", "Delivery/Address/Name = Loods",
        "Delivery/Address/NameExtended = ", "Delivery/Address/Street = Dijk", "Delivery/Address/Number = 4",
        "Delivery/Address/Suffix = ", "Delivery/Address/Zip = 1234AB", "Delivery/Address/City = Ee",
        "Delivery/Address/CountryId = NL", "Delivery/Address/CustomerIdOld = 10", "Delivery/Address/IndexNumberOld = 1"}},
      {"REL", 2,
       [] {
         // The empty fields of this customer show the fallbacks: currency EUR, payment condition 2
         // and shipping method 3 are the administration's values that the fixture puts in GLO. The
         // country is set, the language is not, and the message has NL for both.
         REL.NUMMER = 10;
         REL.GROEP = 1;
         REL.NAAM = "Boer";
         REL.LAND = "NL";
         REL.KORTING = dec("2");
       },
       "REL", "Klant 10",
       {"Customers/Customer/Id = 10", "Customers/Customer/GroupId = 1", "Customers/Customer/Name = Boer",
        "Customers/Customer/NameExtended = ", "Customers/Customer/Street = ", "Customers/Customer/Number = 0",
        "Customers/Customer/Suffix = ", "Customers/Customer/Zip = ", "Customers/Customer/City = ",
        "Customers/Customer/PostalStreet = ", "Customers/Customer/PostalNumber = 0", "Customers/Customer/PostalSuffix = ",
        "Customers/Customer/PostalZip = ", "Customers/Customer/PostalCity = ", "Customers/Customer/CountryId = NL",
        // No language, currency, payment condition or shipping method of its own.
        "Customers/Customer/LanguageId = NL", "Customers/Customer/CurrencyId = EUR", "Customers/Customer/PaymentTermId = 2",
        "Customers/Customer/ShippingMethodId = 3", "Customers/Customer/NoShippingcost = 0",
        "Customers/Customer/DefaultDeliveryAddressId = 0", "Customers/Customer/DeliveryStop = 0",
        "Customers/Customer/Graduation = 0", "Customers/Customer/Discount = 2.00", "Customers/Customer/DiscountOrder = 0"}},
      {"VKO", 2,
       [] {
         VKO.NUMMER = 500;
         // The portal's own order number is what goes out as Id; the administration's number 500
         // follows separately as OrderNumber.
         VKO.ONLINE = 7001;
         VKO.RELATIE = 10;
         VKO.PERSOON = 5;
         VKO.VALUTA = "EUR";
         VKO.DATUM = rt::make_date(2026, 12, 24);
         VKO.REFERENTIE = "Kerst";
         VKO.STATUS = 2;
       },
       "VKO", "Verkooporder 500",
       {"Order/Header/Id = 7001", "Order/Header/OrderNumber = 500", "Order/Header/CustomerId = 10",
        "Order/Header/ContactId = 5", "Order/Header/CurrencyId = EUR", "Order/Header/PaymentTermId = 0",
        "Order/Header/OrderDate = 20261224", "Order/Header/DeliveryDate = ", "Order/Header/DeliveryAddress = 0",
        "Order/Header/ShippingMethodId = 0", "Order/Header/Discount = 0", "Order/Header/Reference = Kerst",
        "Order/Header/Status = 2", "Order/Header/OnHold = 0"}},
      {"REG", 2,
       [] {
         // The line takes its Id from the order in this buffer, so the order is filled too and its
         // number must match the one in the line.
         VKO.NUMMER = 500;
         VKO.ONLINE = 7001;
         REG.VERKOOPORDER = 500;
         REG.VERKOOPORDERREGEL = dec("2");
         REG.ARTIKEL = "A-1";
         REG.BESTELD = dec("3");
         REG.BEDRAG = dec("37.5");
         B2B::SAVEREGELNUMMER = dec("1");
       },
       "REG", "Verkooporder 500 regel 2",
       {"Order/Detail/Id = 7001", "Order/Detail/OrderNumber = 500", "Order/Detail/LineNumber = 2.00",
        "Order/Detail/ArticleId = A-1", "Order/Detail/Description = ", "Order/Detail/DescritionExtended = ",
        "Order/Detail/Unit = ", "Order/Detail/UnitPrice = 0.00", "Order/Detail/UnitPriceMethod = 0",
        "Order/Detail/QuantityOrdered = 3.00", "Order/Detail/QuantityDelivery = 0.00",
        "Order/Detail/QuantityBackorder = 0.00", "Order/Detail/QuantityDeliveredBefore = 0.00",
        "Order/Detail/Graduation = 0", "Order/Detail/Price = 0.00", "Order/Detail/Discount = 0.00",
        "Order/Detail/Amount = 37.50", "Order/Detail/Hide = 0", "Order/Detail/PackingListNumber = 0",
        "Order/Detail/LineNumberOld = 1.00"}},
      {"VRD", 2,
       [] {
         article_on_portal("A-1");
         VRD.ARTIKEL = "A-1";
         VRD.MAGAZIJN = 1;  // published, as stored
         // The portal is told what can still be sold: 10 in stock less 2.5 in sales orders gives
         // the expected 7.50.
         VRD.AANTAL = dec("10");
         VRD.VERKOPEN = dec("2.5");
       },
       "VRD", "Voorraad artikel A-1",
       {"Stock/Article/ArticleId = A-1", "Stock/Article/WarehouseId = 1", "Stock/Article/Quantity = 7.50"}},
      {"CONFIG", 2, [] {}, "CONFIG", "Configuratie instelling", {"Items/Config/Id = StockIndicator", "Items/Config/Value = Yes"}},
  };
  for (const auto& c : cases) {
    // Clearing comes before the fill, because the fill functions set just the fields that matter
    // to their case.
    clear_buffers();
    c.fill();
    // Rows pile up over the cases, so the test compares the count with the one before the call and
    // then looks at the last row, the queue being read in the order of its ID key.
    const std::size_t before = rows().size();
    // A setting has no table record behind it; its name and value travel in the call itself.
    if (std::string(c.code) == "CONFIG")
      B2BUPDATETABEL(c.code, static_cast<std::uint8_t>(c.action), "StockIndicator", "Yes");
    else
      B2BUPDATETABEL(c.code, static_cast<std::uint8_t>(c.action));
    const std::vector<testing::PortalRow> got = rows();
    ASSERT_EQ(got.size(), before + 1) << c.code;
    const testing::PortalRow& r = got.back();
    EXPECT_EQ(r.description, c.description) << c.code;
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.user, "jan");
    // The password and contact columns stay empty for these tables. The contact person test shows
    // when they are filled.
    EXPECT_EQ(r.password, "");
    EXPECT_EQ(r.contact, 0);
    EXPECT_EQ(element_tree(r.message), message_tree(c.table, portal_action_word(c.action), c.lines)) << c.code;
    EXPECT_EQ(r.message.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << c.code;
    // The queued text must not hold the portal login's password, of which this is a piece. The
    // Password element of the login is queued empty and filled by with_portal_password, covered at
    // the end.
    EXPECT_EQ(r.message.find("Geheim"), std::string::npos) << c.code;
  }
  EXPECT_EQ(shown(), std::vector<std::string>{});
}

// Queues the same article three times under different switches. The expected lines are a varying
// head plus a common tail, so a switch that touched a line other than its own would break the
// comparison.
TEST_P(PortalProducersTest, AnArticleLeavesOutWhatTheSettingsSwitchOff) {
  if (!ready()) return;
  const auto queue_article = [] {
    clear_buffers();
    ART.CODE = "A-1";
    ART.ZOEKCODE = "ZAAD";
    ART.OEM = "OEM-9";
    // The number is held as a floating-point value and must come out with its thirteen digits
    // intact, right-aligned in fourteen characters; hence the extra blank in the expected EAN
    // lines.
    ART.EAN = 8712345678901.0;
    ART.GROEP = 7;
    ART.MERK = 12;
    ART.OMSCHRIJVING = "Graszaad";
    // 1,200 characters go in and 1,000 are expected in the message.
    ART.OMSCHRIJVINGUITGEBREID = std::string(1200, 'x');
    ART.OMSCHRIJVINGUITGEBREIDWEB = 1;
    ART.EENHEID = "KG";
    ART.EENHEIDVERPAKKING = 25;
    ART.EENHEIDPRIJS = dec("1");
    ART.VOLUME = dec("0.5");
    ART.STATISTIEKCODE = 12099180.0;
    // As with the brands, folders are cut off: Artikelen and its backslash disappear here, and
    // /bladen/ from the data sheet below.
    ART.AFBEELDING1 = "Artikelen\\gras.png";
    ART.DATASHEET = "/bladen/gras.pdf";
    B2BUPDATETABEL("ART", 2);
  };
  const std::string a = "Articles/Article/";
  const std::vector<std::string> tail = {
      a + "GroupId = 7", a + "BrandId = 12", a + "Description = Graszaad", a + "DescriptionExtended = " + std::string(1000, 'x'),
      a + "ProductInfo = ", a + "Unit = KG", a + "PackingUnit = 25", a + "PriceUnit = 1.00", a + "PriceUnitCalc = 0",
      a + "PriceOnRequest = 0", a + "Waranty = 0", a + "Volume = 0.5000", a + "Weigt = 0.000000", a + "StatCode = 12099180",
      a + "HScode = 0", a + "FollowUpArticle = ", a + "FollowUpQuantity = 0", a + "StockArticle = 0", a + "TopArticle = 0",
      a + "Image1 = gras.png", a + "Image2 = ", a + "Image3 = ", a + "DataSheet = gras.pdf"};
  const struct {
    int no_oem, no_ean;
    std::vector<std::string> head;
  } cases[] = {
      {0, 0, {a + "Id = A-1", a + "Keyword = ZAAD", a + "OEM = OEM-9", a + "EAN =  8712345678901"}},
      {1, 0, {a + "Id = A-1", a + "Keyword = ZAAD", a + "EAN =  8712345678901"}},
      {0, 1, {a + "Id = A-1", a + "Keyword = ZAAD", a + "OEM = OEM-9"}},
  };
  for (const auto& c : cases) {
    // Both switches are set in each case, so no case inherits a value from the one before; the
    // fixture puts them back to 0 afterwards.
    B2B::NOOEM = static_cast<std::uint8_t>(c.no_oem);
    B2B::NOEAN = static_cast<std::uint8_t>(c.no_ean);
    queue_article();
    std::vector<std::string> lines = c.head;
    lines.insert(lines.end(), tail.begin(), tail.end());
    const testing::PortalRow r = rows().back();
    EXPECT_EQ(r.description, "Artikel A-1");
    EXPECT_EQ(element_tree(r.message), message_tree("ART", "Change", lines)) << c.no_oem << c.no_ean;
  }
}

// Collects the calls that must leave the queue empty: records without the field that makes them
// sendable, records the portal does not take, and an unknown code. The store holds an article and
// a warehouse that are both off the portal, so those refusals rest on stored flags.
TEST_P(PortalProducersTest, GuardsGatesAndChecksQueueNothing) {
  if (!ready()) return;
  // The price case for this code leaves the article buffer empty, so the refusal has to come from
  // the stored record.
  add<ARTIKEL>([](ARTIKEL& a) {
    a.CODE = "UIT";
    a.ONLINE = 0;
  });
  add<MAGAZIJN>([](MAGAZIJN& m) {
    m.NUMMER = 2;
    m.ONLINE = 0;
  });
  const struct {
    const char* what;
    const char* code;
    int action;
    std::function<void()> fill;
    // Defaults to no key, so these are calls for a single record rather than walks over a table.
    const char* key = "";
  } cases[] = {
      {"een adres zonder straat verwijderd", "AFL", 3, [] { AFL.RELATIE = 10; }},
      {"een groep zonder naam verwijderd", "GRP", 3, [] { GRP.NUMMER = 7; }},
      {"een koppeling zonder artikel verwijderd", "GRA", 3, [] { GRA.GERELATEERD = "HOOFD"; }},
      {"een orderregel van een order die niet van de portal kwam", "REG", 2,
       [] {
         VKO.NUMMER = 500;
         // A portal number of 0 marks an order that did not come from the portal, and its lines
         // are then not sent. Compare the 7001 in the earlier order cases.
         VKO.ONLINE = 0;
         REG.VERKOOPORDER = 500;
       }},
      {"een regel zonder order", "REG", 2, [] {}},
      {"een prijs van een artikel niet op de portal", "PRV", 2, [] { PRV.ARTIKEL = "UIT"; }},
      {"een prijs van een onbekend artikel", "PRV", 2, [] { PRV.ARTIKEL = "ONBEKEND"; }},
      {"voorraad van een magazijn dat niet gepubliceerd is", "VRD", 2,
       [] {
         article_on_portal("A-1");
         VRD.ARTIKEL = "A-1";
         // The article passes its check here, which leaves the warehouse as the reason for the
         // refusal.
         VRD.MAGAZIJN = 2;
       }},
      {"een groep van de soort C", "GRP", 2,
       [] {
         GRP.NUMMER = 7;
         GRP.NAAM = "Kosten";
         // The group of type A earlier on was queued; this one has a name as well, so the type
         // alone makes the difference.
         GRP.SOORT = "C";
       }},
      {"een inkoopconditie", "BTC", 2,
       [] {
         BTC.CODE = 1;
         // The sales flag is left at zero, which makes this a condition for purchases.
         BTC.OMSCHRIJVING = "Inkoop";
       }},
      {"een btw-code voor de inkoop", "BTW", 2,
       [] {
         BTW.CODE = 5;
         BTW.OMSCHRIJVING = "Inkoop";
         BTW.SOORT = "I";
       }},
      {"een instelling zonder naam", "CONFIG", 2, [] {}},
      {"een bestand dat er niet meer is", "BBS", 1,
       [] {
         BBS.NAAM = "weg.png";
         // The path leads nowhere. The file is passed over in silence: there is no row, and the
         // check at the end of the test expects no message either.
         BBS.BESTAND = "/bestaat/niet/weg.png";
       }},
      {"een code zonder tak", "XYZ", 1, [] {}},
  };
  for (const auto& c : cases) {
    clear_buffers();
    c.fill();
    B2BUPDATETABEL(c.code, static_cast<std::uint8_t>(c.action), c.key);
    // The queue must be empty after each case, so a row that slips through also fails the cases
    // after it; the first failure names the culprit.
    EXPECT_EQ(rows().size(), 0u) << c.what;
  }
  // With the switch off nothing at all, a setting and an order list included.
  B2B::DIRECTSYNC = 0;
  clear_buffers();
  // The VAT code is a valid sales code, so the switch is what keeps it out of the queue and not
  // one of the checks above.
  BTW.CODE = 2;
  BTW.SOORT = "V";
  VKO.NUMMER = 500;
  B2BUPDATETABEL("BTW", 1);
  B2BUPDATETABEL("CONFIG", 2, "StockIndicator", "Yes");
  B2BUPDATETABEL("PRE_SHOP_CART", 1);
  B2BUPDATETABEL("ART", 1, "ALL");
  // The calls for a whole customer or article obey the same switch as the calls for one table.
  B2BUPDATERELATIE(1);
  B2BUPDATEARTIKEL(1);
  EXPECT_EQ(rows().size(), 0u);
  EXPECT_EQ(shown(), std::vector<std::string>{});
}

// Articles A0000 to A0299, each with two prices; every sixth one is not on the portal.
void add_articles(int count) {
  for (int i = 0; i < count; ++i) {
    // Adding 10000 gives five digits, and the first is then replaced: 5 becomes 10005 and then
    // A0005. The fixed width makes the order of the texts equal to the order of the numbers.
    std::string code = std::to_string(10000 + i);
    code[0] = 'A';
    // Five of every six articles are on the portal. With a count of 300 that makes 250 on and 50
    // off, the numbers the split tests rely on.
    const bool on = i % 6 != 5;
    testing::PortalTest::add<ARTIKEL>([&](ARTIKEL& a) {
      a.CODE = code;
      a.OMSCHRIJVING = "Artikel " + code;
      a.ONLINE = on ? 1 : 0;
      a.ONLINEVORIG = on ? 1 : 0;
    });
    // Two prices per article give 600 records for 300 articles, of which 500 belong to articles on
    // the portal.
    for (const char* currency : {"EUR", "USD"})
      testing::PortalTest::add<PRIJSVERKOOP>([&](PRIJSVERKOOP& p) {
        p.ARTIKEL = code;
        p.VALUTA = currency;
        p.PRIJS = rt::Decimal(static_cast<long long>(i));
      });
  }
}

// A walk over each table: its description and its items in key order, only the records the
// portal takes, and no old key however the thread's values were left by a form.
TEST_P(PortalProducersTest, AWalkSendsTheTablesPortalRecordsInKeyOrderWithoutOldKeys) {
  if (!ready()) return;
  // Code 2 is stored before code 1, so the expected sequence of 1 and then 2 proves that the walk
  // follows the key and not the order of insertion. The countries below are stored in reverse for
  // the same reason.
  for (const int code : {2, 1})
    add<BTWCODE>([&](BTWCODE& b) {
      b.CODE = static_cast<std::uint8_t>(code);
      b.OMSCHRIJVING = "Code " + std::to_string(code);
      b.SOORT = "V";
    });
  add<BTWCODE>([](BTWCODE& b) {
    b.CODE = 3;
    b.SOORT = "I";  // purchases: not for the portal
  });
  add<BETALINGSCONDITIE>([](BETALINGSCONDITIE& b) {
    b.CODE = 1;
    b.OMSCHRIJVING = "Direct";
    b.BETAALWIJZE = "C";
    b.VERKOOP = 1;
  });
  // Without the sales flag this condition must be missing from the walk, just as the purchase VAT
  // code above is.
  add<BETALINGSCONDITIE>([](BETALINGSCONDITIE& b) { b.CODE = 2; });
  for (const char* code : {"NL", "BE"})
    add<LAND>([&](LAND& l) {
      l.CODE = code;
      l.NAAM = std::string("Land ") + code;
    });
  add<VALUTA>([](VALUTA& v) {
    v.CODE = "EUR";
    v.NAAM = "Euro";
    v.MUNT = "E";
  });
  add<MERK>([](MERK& m) {
    m.NUMMER = 4;
    m.NAAM = "Merk";
    m.AFBEELDING = "/m/merk.png";
  });
  add<VERZENDWIJZE>([](VERZENDWIJZE& v) {
    v.NUMMER = 1;
    v.OMSCHRIJVING = "Post";
    v.VERZENDKOSTEN = dec("6.95");
  });
  add<TAALCATEGORIE>([](TAALCATEGORIE& t) {
    t.CATEGORIE = 8;
    t.TAAL = "EN";
    t.OMSCHRIJVING = "Seed";
  });
  add<ARTIKELCATEGORIE>([](ARTIKELCATEGORIE& a) {
    a.ARTIKEL = "A-1";
    a.CATEGORIE = 8;
  });
  // B-1 is not stored as an article, so the walk over the links has to drop this one and keep the
  // link of A-1.
  add<ARTIKELCATEGORIE>([](ARTIKELCATEGORIE& a) {
    a.ARTIKEL = "B-1";
    a.CATEGORIE = 8;
  });
  add<GERELATEERDARTIKEL>([](GERELATEERDARTIKEL& g) {
    g.GERELATEERD = "A-1";
    g.ARTIKEL = "C-1";
    g.VOLGORDE = 1;
  });
  // This link hangs under another parent than the article named in the walk, so it must not come
  // along with the links of A-1.
  add<GERELATEERDARTIKEL>([](GERELATEERDARTIKEL& g) {
    g.GERELATEERD = "B-1";
    g.ARTIKEL = "C-1";
  });
  add<CATEGORIE>([](CATEGORIE& c) {
    c.NUMMER = 8;
    c.OMSCHRIJVING = "Zaad";
  });
  // The links of A-1 depend on this record: the walk takes a link when its article is on the
  // portal as stored.
  add<ARTIKEL>([](ARTIKEL& a) {
    a.CODE = "A-1";
    a.ONLINE = 1;
    a.ONLINEVORIG = 1;
  });
  const struct {
    const char* code;
    int action;
    // ALL walks the whole table. RR-ART keeps to the records of the article in the ART buffer,
    // which is why the loop sets that buffer for this key.
    const char* key;
    const char* description;
    std::vector<std::string> lines;
  } cases[] = {
      {"BTW", 1, "ALL", "BTW-codes",
       {"VatSales/Vat/Id = 1", "VatSales/Vat/Description = Code 1", "VatSales/Vat/Percentage = 0.00",
        "VatSales/Vat/Id = 2", "VatSales/Vat/Description = Code 2", "VatSales/Vat/Percentage = 0.00"}},
      {"BTC", 1, "ALL", "Betalingscondities",
       {"PaymentTerms/Term/Id = 1", "PaymentTerms/Term/Description = Direct", "PaymentTerms/Term/Type = C"}},
      {"LND", 1, "ALL", "Landen",
       {"Countries/Country/Id = BE", "Countries/Country/Name = Land BE", "Countries/Country/Id = NL",
        "Countries/Country/Name = Land NL"}},
      {"VAL", 3, "ALL", "Valutasoorten",
       {"Currencies/Currency/Id = EUR", "Currencies/Currency/Name = Euro", "Currencies/Currency/Sign = E"}},
      {"MRK", 1, "ALL", "Merken", {"Brands/Brand/Id = 4", "Brands/Brand/Name = Merk", "Brands/Brand/Image = merk.png"}},
      {"VZW", 1, "ALL", "Verzendwijzen",
       {"ShippingMethods/Method/Id = 1", "ShippingMethods/Method/Description = Post",
        "ShippingMethods/Method/Cost =       6.95", "ShippingMethods/Method/CostExpire =           ",
        "ShippingMethods/Method/VatId =    ", "ShippingMethods/Method/WebOption = 0"}},
      {"TLC", 1, "ALL", "Categorie omschrijvingen",
       {"Descriptions/Category/CategoryId = 8", "Descriptions/Category/Language = EN",
        "Descriptions/Category/Description = Seed", "Descriptions/Category/DescriptionExtended = "}},
      {"ACG", 1, "ALL", "Koppeling artikelen/categorieën",
       {"ArticleCategory/Link/ArticleId = A-1", "ArticleCategory/Link/CategoryId = 8"}},
      {"GRA", 3, "RR-ART", "Gerelateerde producten",
       {"RelatedProducts/Link/ParentId = A-1", "RelatedProducts/Link/ChildId = C-1", "RelatedProducts/Link/Ranking = 1"}},
      {"CAT", 1, "ALL", "Productcategorieën",
       {"Categories/Category/Id = 8", "Categories/Category/Link = 0", "Categories/Category/Description = Zaad",
        "Categories/Category/DescriptionExtended = ", "Categories/Category/SortOrder = 0", "Categories/Category/Level = 0"}},
  };
  for (const auto& c : cases) {
    clear_buffers();
    if (std::string(c.key) == "RR-ART") ART.CODE = "A-1";  // the article whose links go
    // What a form may have left: none of it is a changed key of a record of the walk.
    B2B::SAVEBTW = 9;
    // These values differ from the records' keys, so each would produce an old-key line if the
    // walk looked at them. The exact comparison of the trees rules such a line out.
    B2B::SAVEBETALINGSCONDITIE = 9;
    B2B::SAVELAND = "XX";
    B2B::SAVEVALUTA = "XXX";
    B2B::SAVEMERK = 9;
    B2B::SAVEVERZENDWIJZE = 9;
    B2B::SAVEGERELATEERDPARENT = "OUD";
    B2B::SAVEGERELATEERDCHILD = "OUD";
    const std::size_t before = rows().size();
    B2BUPDATETABEL(c.code, static_cast<std::uint8_t>(c.action), c.key);
    const std::vector<testing::PortalRow> got = rows();
    // A walk this small gives one row that holds all of its items, not one row per record.
    ASSERT_EQ(got.size(), before + 1) << c.code;
    EXPECT_EQ(got.back().description, c.description) << c.code;
    EXPECT_EQ(element_tree(got.back().message), message_tree(c.code, portal_action_word(c.action), c.lines)) << c.code;
  }
  EXPECT_EQ(shown(), std::vector<std::string>{});
}

// Checks both splitting limits with numbers that do not divide evenly: 250 articles at 100 per
// message and 500 prices at 200 per message, so that the last, partly filled message is covered
// too.
TEST_P(PortalProducersTest, AWalkSplitsAtAHundredArticlesAndTwoHundredPrices) {
  if (!ready()) return;
  add_articles(300);  // 250 on the portal
  clear_buffers();
  B2BUPDATETABEL("ART", 1, "ALL");
  const std::vector<testing::PortalRow> articles = rows();
  ASSERT_EQ(articles.size(), 3u);
  std::vector<int> per_row;
  for (const testing::PortalRow& r : articles) {
    EXPECT_EQ(r.description, "Artikelen");
    // Counts the Id lines, because each article in a message has exactly one, whatever its other
    // fields hold.
    per_row.push_back(static_cast<int>(std::ranges::count_if(element_tree(r.message), [](const std::string& l) {
      return l.starts_with(testing::body + "Articles/Article/Id = ");
    })));
  }
  // Each block of six codes gives five articles, so the first message runs from A0000 to A0118,
  // the second from A0120 to A0238 and the third, with the remaining 50, from A0240 to A0298.
  EXPECT_EQ(per_row, (std::vector<int>{100, 100, 50}));
  // In key order, and only those on the portal.
  EXPECT_NE(articles[0].message.find("<Id>A0000</Id>"), std::string::npos);
  // A0005 lies inside the range of the first message but is off the portal, since 5 is the sixth
  // of its block.
  EXPECT_EQ(articles[0].message.find("<Id>A0005</Id>"), std::string::npos);
  // A0298 is the last article on the portal, because 299 is again the sixth of its block. Finding
  // it shows that the remainder after the last full message is sent.
  EXPECT_NE(articles[2].message.find("<Id>A0298</Id>"), std::string::npos);

  // 500 prices of the articles on the portal: 200, 200, 100.
  clear_buffers();
  // The key is given in lower case on purpose: it has to work as ALL does.
  B2BUPDATETABEL("PRV", 1, "all");
  std::vector<testing::PortalRow> prices = rows();
  // The three article rows from the first half of the test are still at the front of the queue.
  prices.erase(prices.begin(), prices.begin() + 3);
  std::vector<int> price_rows;
  for (const testing::PortalRow& r : prices) {
    EXPECT_EQ(r.description, "Prijzen");
    price_rows.push_back(static_cast<int>(std::ranges::count_if(
        element_tree(r.message), [](const std::string& l) { return l.starts_with(testing::body + "Pricelist/Item/ArticleId = "); })));
  }
  EXPECT_EQ(price_rows, (std::vector<int>{200, 200, 100}));
}

TEST_P(PortalProducersTest, AWalkKeepsToItsFilterAndWarehouse) {
  if (!ready()) return;
  add_articles(6);  // A0005 is not on the portal
  add<MAGAZIJN>([](MAGAZIJN& m) {
    m.NUMMER = 1;
    m.ONLINE = 1;
  });
  add<MAGAZIJN>([](MAGAZIJN& m) {
    m.NUMMER = 2;
    m.ONLINE = 0;  // just switched off
  });
  // Gives four stock records: an article on the portal and one off it, each in a published and an
  // unpublished warehouse. Each stock walk below must pick out exactly one of them.
  for (const char* code : {"A0001", "A0005"})
    for (std::uint8_t w : {1, 2})
      add<VOORRAAD>([&](VOORRAAD& v) {
        v.ARTIKEL = code;
        v.MAGAZIJN = w;
        v.AANTAL = rt::Decimal(static_cast<long long>(w * 10));
      });
  const struct {
    const char* what;
    const char* code;
    int action;
    const char* key;
    // With 0 the walk covers the published warehouses. A number names one warehouse and takes its
    // stock even though that warehouse is off, which is needed to withdraw the stock after the
    // switch.
    std::uint8_t warehouse;
    std::function<void()> fill;
    std::vector<std::string> ids;  // the articles of the items, in order
    const char* description;
  } cases[] = {
      // The article's own walk does not look at its portal flag.
      {"prijzen van een artikel", "PRV", 1, "RR-ART", 0, [] { ART.CODE = "A0005"; },
       {"Pricelist/Item/ArticleId = A0005", "Pricelist/Item/ArticleId = A0005"}, "Prijzen"},
      {"voorraad van het uitgezette magazijn", "VRD", 3, "ALL", 2, [] {},
       {"Stock/Article/ArticleId = A0001", "Stock/Article/WarehouseId = 2"}, "Voorraad"},
      {"voorraad van de gepubliceerde magazijnen", "VRD", 1, "ALL", 0, [] {},
       {"Stock/Article/ArticleId = A0001", "Stock/Article/WarehouseId = 1"}, "Voorraad"},
  };
  for (const auto& c : cases) {
    clear_buffers();
    c.fill();
    const std::size_t before = rows().size();
    // The empty fourth argument is the value that a setting would carry; a walk has no use for it.
    B2BUPDATETABEL(c.code, static_cast<std::uint8_t>(c.action), c.key, {}, c.warehouse);
    const std::vector<testing::PortalRow> got = rows();
    ASSERT_EQ(got.size(), before + 1) << c.what;
    EXPECT_EQ(got.back().description, c.description) << c.what;
    std::vector<std::string> ids;
    // Reduces the tree to the article and warehouse numbers, so the case states which records were
    // chosen without repeating their amounts. Prices have no warehouse and therefore show two
    // article lines, one per currency.
    for (const std::string& l : element_tree(got.back().message))
      if (l.find("/ArticleId = ") != std::string::npos || l.find("/WarehouseId = ") != std::string::npos)
        ids.push_back(l.substr(testing::body.size()));
    EXPECT_EQ(ids, c.ids) << c.what;
  }
  // Without a key a price goes only for an article on the portal as stored.
  clear_buffers();
  // The buffer holds a price of an article that is off the portal, and this call must add nothing.
  // The next one, for A0004, must add a row.
  PRV.ARTIKEL = "A0005";
  B2BUPDATETABEL("PRV", 2);
  clear_buffers();
  PRV.ARTIKEL = "A0004";
  B2BUPDATETABEL("PRV", 2);
  EXPECT_EQ(rows().back().description, "Verkoopprijs A0004");
  // Three rows from the cases above and one for A0004 make four; a row for A0005 would make it
  // five.
  EXPECT_EQ(rows().size(), 4u);
}

// Covers the split by size, which comes on top of the split by number of records. The texts are
// stored first, with one article on the portal, and the other articles follow later, so the same
// walk is seen once with a single text and once with 900.
TEST_P(PortalProducersTest, AWalkOfLongTextsIsSplitBeforeItOutgrowsAMessage) {
  if (!ready()) return;
  // 900 texts of about 5,000 characters: more than one message can hold.
  for (int i = 0; i < 900; ++i)
    add<TAALARTIKEL>([&](TAALARTIKEL& t) {
      // Four digits after the letter keep the codes at one width, from A1000 to A1899.
      t.ARTIKEL = "A" + std::to_string(1000 + i);
      t.TAAL = "EN";
      t.OMSCHRIJVINGUITGEBREID = std::string(1000, 'o');
      t.PRODUCTINFORMATIE = std::string(4000, 'p');
    });
  // A text goes along when its article is on the portal, and at this point A1000 is the sole
  // article in the table.
  add<ARTIKEL>([](ARTIKEL& a) {
    a.CODE = "A1000";
    a.ONLINE = 1;
    a.ONLINEVORIG = 1;
  });
  clear_buffers();
  ART.CODE = "A1000";
  B2BUPDATETABEL("TLA", 1, "RR-ART");  // the one article's text
  clear_buffers();
  B2BUPDATETABEL("TLA", 1, "ALL");  // only the one on the portal
  // One row for the walk over the single article and one for the walk over the table; the 899
  // texts without an article add none.
  ASSERT_EQ(rows().size(), 2u);
  // With every article on the portal, the walk takes them all, in as many messages as needed.
  for (int i = 1; i < 900; ++i)
    add<ARTIKEL>([&](ARTIKEL& a) {
      a.CODE = "A" + std::to_string(1000 + i);
      a.ONLINE = 1;
      a.ONLINEVORIG = 1;
    });
  clear_buffers();
  B2BUPDATETABEL("TLA", 1, "ALL");
  std::vector<testing::PortalRow> got = rows();
  // Drops the two rows from the first half, so that what remains comes from the large walk.
  got.erase(got.begin(), got.begin() + 2);
  // Together the texts are some 4.5 million characters. The test asks for at least two messages
  // and leaves the exact number open, since that depends on the limit and on the markup around the
  // texts.
  ASSERT_GE(got.size(), 2u);
  std::size_t items = 0;
  for (const testing::PortalRow& r : got) {
    // The limit applies to the complete message, envelope included, and not just to the texts in
    // it.
    EXPECT_LE(r.message.size(), portal_message_limit);
    EXPECT_EQ(r.description, "Artikel omschrijvingen");
    items += static_cast<std::size_t>(std::ranges::count_if(element_tree(r.message), [](const std::string& l) {
      return l.starts_with(testing::body + "Descriptions/Article/ArticleId = ");
    }));
  }
  // The items are added up over the messages, so a text lost where one message ends and the next
  // begins would show here.
  EXPECT_EQ(items, 900u);
  EXPECT_EQ(shown(), std::vector<std::string>{});
}

// Runs the same contact person through the old and the newer portal version. The old one gets a
// real password in the message, kept in the queue row as well; the newer one gets a fixed word and
// the row keeps nothing.
TEST_P(PortalProducersTest, AContactPersonGetsAPasswordOrTheSignInWord) {
  if (!ready()) return;
  const auto fill = [] {
    clear_buffers();
    PER.NUMMER = 5;
    PER.RELATIE = 10;
    PER.NAAM = "Jansen";
    PER.VOORLETTERS = "J.";
    PER.TUSSENVOEGSEL = "de";
    PER.EMAILLOGIN = "jansen@example.nl";
    PER.ONLINEPRIJS = 1;
  };
  const struct {
    int version22;
    int action;
    const char* key;
    const char* description;
    // An empty text means that no Password line is expected at all, which is the case for a plain
    // change.
    const char* password;  // sent; "?" a new one of eight characters
    bool kept;             // in the row with the contact
  } cases[] = {
      {0, 1, "", "Aanmelden J. de Jansen", "?", true},
      {0, 1, "NPW", "Nieuw wachtwoord voor J. de Jansen", "?", true},
      {0, 3, "", "Afmelden J. de Jansen", "afmelden", true},
      {0, 2, "", "Bijwerken J. de Jansen", "", false},
      {1, 1, "", "Aanmelden J. de Jansen", "SignIn", false},
      {1, 3, "", "Afmelden J. de Jansen", "SignOut", false},
  };
  for (const auto& c : cases) {
    // Set for each case, because this switch decides between a generated password and the words
    // SignIn and SignOut.
    B2B::VERSIE22ACTIEF = static_cast<std::uint8_t>(c.version22);
    fill();
    B2BUPDATETABEL("PER", static_cast<std::uint8_t>(c.action), c.key);
    const testing::PortalRow r = rows().back();
    EXPECT_EQ(r.description, c.description);
    const std::vector<std::string> tree = element_tree(r.message);
    std::vector<std::string> lines = {"Contacts/Person/Id = 5",          "Contacts/Person/CustomerId = 10",
                                      "Contacts/Person/Lastname = Jansen", "Contacts/Person/Firstname = ",
                                      "Contacts/Person/Initials = J.",    "Contacts/Person/Middles = de",
                                      "Contacts/Person/Gender = ",        "Contacts/Person/Hold = No",
                                      "Contacts/Person/PriceInfo = Yes",  "Contacts/Person/Email = jansen@example.nl"};
    std::string sent;
    if (std::string(c.password) == "?") {
      // A generated password cannot be written out beforehand, so it is read from the last line of
      // the tree. This check makes sure that line is the password before it is cut up.
      ASSERT_EQ(tree.back().rfind(testing::body + "Contacts/Person/Password = ", 0), 0u) << c.description;
      // Adding 3 skips the blank, the equals sign and the blank that separate the path from the
      // value.
      sent = tree.back().substr(tree.back().find(" = ") + 3);
      EXPECT_EQ(sent.size(), 8u);
      // Each character must come from the password alphabet, so the check holds for whatever
      // password was drawn.
      EXPECT_TRUE(std::ranges::all_of(sent, [](char ch) { return account_password_alphabet.find(ch) != std::string::npos; }));
    } else {
      sent = c.password;
    }
    if (!sent.empty()) lines.push_back("Contacts/Person/Password = " + sent);
    EXPECT_EQ(tree, message_tree("PER", portal_action_word(c.action), lines)) << c.description;
    // The row must hold the very password that was sent, together with the contact's number. In
    // the other cases both columns stay empty.
    EXPECT_EQ(r.password, c.kept ? sent : "") << c.description;
    EXPECT_EQ(r.contact, c.kept ? 5 : 0) << c.description;
  }
  // The system user's password setting marks its row, which asks no mail.
  B2BUPDATETABEL("CONFIG", 2, "SystemUserPassword", "x");
  // The asterisk stands in the password column without a contact number, which sets this row apart
  // from one with a contact's password.
  EXPECT_EQ(rows().back().password, "*");
  EXPECT_EQ(rows().back().contact, 0);
}

TEST_P(PortalProducersTest, AnOrderListBecomesACartOfItsVisibleMainLines) {
  if (!ready()) return;
  const struct {
    const char* line;
    int hidden;
  } lines[] = {{"1", 0}, {"1.5", 0}, {"2", 1}, {"3", 0}};
  for (const auto& l : lines)
    add<REGEL>([&](REGEL& r) {
      r.VERKOOPORDER = 500;
      r.VERKOOPORDERREGEL = dec(l.line);
      r.ARTIKEL = std::string("A-") + l.line;
      r.BESTELD = dec("4");
      r.VERBERGEN = static_cast<std::uint8_t>(l.hidden);
    });
  clear_buffers();
  // The order is given through the buffer alone; no order record is stored in this test, just its
  // lines.
  VKO.NUMMER = 500;
  VKO.PERSOON = 5;
  VKO.REFERENTIE = "Wekelijks";
  B2BUPDATETABEL("PRE_SHOP_CART", 1);
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_EQ(rows()[0].description, "Bestellijst Wekelijks");
  // The line numbers keep their own values, 1 and 3, and are not renumbered after the gap. They
  // are sent without decimals, unlike the quantity 4.00.
  EXPECT_EQ(element_tree(rows()[0].message),
            message_tree("PRE_SHOP_CART", "Insert",
                         {"Cart/PersonId = 5", "Cart/Description = Wekelijks", "Item/LineNumber = 1", "Item/ArticleId = A-1",
                          "Item/Quantity = 4.00", "Item/LineNumber = 3", "Item/ArticleId = A-3", "Item/Quantity = 4.00"}));
  // An order whose lines are all hidden or sub-lines makes no cart.
  clear_buffers();
  VKO.NUMMER = 501;
  // A single sub-line leaves no item for the cart, so the count must stay at the one row of order
  // 500.
  add<REGEL>([&](REGEL& r) {
    r.VERKOOPORDER = 501;
    r.VERKOOPORDERREGEL = dec("1.5");
  });
  B2BUPDATETABEL("PRE_SHOP_CART", 1);
  EXPECT_EQ(rows().size(), 1u);
}

TEST_P(PortalProducersTest, AFileTravelsWholeInBase64) {
  if (!ready()) return;
  const std::filesystem::path file = folder_ / "logo.png";
  // The bytes are chosen to expose text handling: one above 127, a carriage return with a line
  // feed, a control character and then 5,000 more control characters. A conversion anywhere on the
  // way would change the Base64 text.
  const std::string content = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(5000, '\x01');
  // The stream is a temporary, so the file is written and closed at the end of this statement,
  // before the producer reads it.
  std::ofstream(file, std::ios::binary) << content;
  clear_buffers();
  BBS.NAAM = "logo.png";
  BBS.BESTAND = file.string();
  B2BUPDATETABEL("BBS", 1, "ALL");  // a key changes nothing here
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_EQ(rows()[0].description, "Bestand logo.png");
  EXPECT_EQ(element_tree(rows()[0].message),
            message_tree("BBS", "Insert",
                         {"File/ImageName = logo.png", "File/ImageType = png", "File/ImageBinary = " + rt::base64(content)}));
  // A file too large for one message is refused, by name.
  std::filesystem::resize_file(file, portal_file_limit() + 1);
  // The buffer still names the same file, which has grown to one byte over the limit. No row may
  // be added, and the user gets one message with the path in it.
  B2BUPDATETABEL("BBS", 2);
  EXPECT_EQ(rows().size(), 1u);
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_NE(shown()[0].find("Het bestand " + file.string() + " is te groot"), std::string::npos) << shown()[0];
}

// Checks the order of the rows in a set. On an insert the customer or article goes before the
// records that refer to it; on a delete it goes after them. The cases share one queue, so each one
// is compared with the rows added since the previous case.
TEST_P(PortalProducersTest, TheSetsOfACustomerAndAnArticleGoInTheOrderThePortalNeeds) {
  if (!ready()) return;
  add<RELATIE>([](RELATIE& r) {
    // Gives customer 10 one address and one agreement, so each part of the set has something to
    // send.
    r.NUMMER = 10;
    r.SOORT = "D";
    r.ONLINE = 1;
    r.ONLINEVORIG = 1;
  });
  add<AFLEVERADRES>([](AFLEVERADRES& a) {
    a.RELATIE = 10;
    a.NUMMER = 1;
    a.ADRES = "Dijk";
  });
  add<AFLEVERADRES>([](AFLEVERADRES& a) {
    a.RELATIE = 11;  // another customer's
    a.NUMMER = 1;
    a.ADRES = "Weg";
  });
  add<PRIJSAFSPRAAK>([](PRIJSAFSPRAAK& p) {
    p.RELATIE = 10;
    p.VALUTA = "EUR";
    p.GROEP = 3;
  });
  add<ARTIKEL>([](ARTIKEL& a) {
    a.CODE = "A-1";
    a.ONLINE = 1;
    a.ONLINEVORIG = 1;
  });
  add<ARTIKELCATEGORIE>([](ARTIKELCATEGORIE& a) {
    a.ARTIKEL = "A-1";
    a.CATEGORIE = 30;
  });
  add<PRIJSVERKOOP>([](PRIJSVERKOOP& p) {
    p.ARTIKEL = "A-1";
    p.VALUTA = "EUR";
  });
  add<TAALARTIKEL>([](TAALARTIKEL& t) {
    t.ARTIKEL = "A-1";
    t.TAAL = "EN";
  });
  const struct {
    std::function<void()> call;
    std::vector<std::string> descriptions;
  } cases[] = {
      {[] {
         clear_buffers();
         REL.NUMMER = 10;
         B2BUPDATERELATIE(1);
       },
       {"Klant 10", "Prijs-/kortingsafspraken", "Afleveradressen"}},
      {[] {
         clear_buffers();
         REL.NUMMER = 10;
         // The same three rows as for the insert, now with the customer last, after the records
         // that depend on it are gone.
         B2BUPDATERELATIE(3);
       },
       {"Prijs-/kortingsafspraken", "Afleveradressen", "Klant 10"}},
      {[] {
         clear_buffers();
         REL.NUMMER = 10;
         // A change of a customer queues nothing through this call, whereas the last case shows
         // that a change of an article queues the article itself.
         B2BUPDATERELATIE(2);
       },
       {}},
      {[] {
         clear_buffers();
         ART.CODE = "A-1";
         B2BUPDATEARTIKEL(1);
       },
       {"Artikel A-1", "Koppeling artikelen/categorieën", "Prijzen", "Artikel omschrijvingen"}},
      {[] {
         clear_buffers();
         ART.CODE = "A-1";
         B2BUPDATEARTIKEL(3);
       },
       {"Koppeling artikelen/categorieën", "Prijzen", "Artikel omschrijvingen", "Artikel A-1"}},
      {[] {
         clear_buffers();
         ART.CODE = "A-1";
         B2BUPDATEARTIKEL(2);
       },
       {"Artikel A-1"}},
  };
  std::size_t before = 0;
  for (const auto& c : cases) {
    c.call();
    std::vector<std::string> got = descriptions();
    // Drops the rows of the earlier cases; the sum in before grows by what this case added.
    got.erase(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(before));
    before += got.size();
    EXPECT_EQ(got, c.descriptions);
  }
  // The customer's addresses are its own, and a bulk delete carries them however the buffer
  // was left.
  const std::vector<testing::PortalRow> all = rows();
  // Row 2 holds the addresses from the insert and row 4 those from the delete, the second row of
  // the second case. Equal numbers of lines mean that the delete carries the address as completely
  // as the insert did.
  EXPECT_EQ(element_tree(all[2].message).size(), element_tree(all[4].message).size());
  EXPECT_EQ(all[2].message.find("Weg"), std::string::npos);
  EXPECT_NE(all[4].message.find("<Action>Delete</Action>"), std::string::npos);
}

TEST_P(PortalProducersTest, ASplitCallTellsItsFirstFailureAndHowManyFailed) {
  if (!ready()) return;
  add_articles(300);
  clear_buffers();
  // The 250 articles on the portal need three messages, so one failed write must still leave two
  // rows. The walk goes on after the failure instead of stopping.
  store_->fail_at(2);  // a write of one of the three rows
  B2BUPDATETABEL("ART", 1, "ALL");
  store_->fail_at(0);
  EXPECT_EQ(descriptions(), (std::vector<std::string>{"Artikelen", "Artikelen"}));
  // One message for the whole call, however many parts it was split into.
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].rfind("Fout: Bericht kan niet in wachtrij worden geplaatst. Fout: ", 0), 0u) << shown()[0];
  // The text ends with the count, 1 of 3, and the advice to repeat the action. The part in between
  // comes from the store, so the test looks just at the beginning, the ID and the end.
  EXPECT_TRUE(shown()[0].ends_with(
      ")|1 van de 3 berichten zijn niet in de wachtrij geplaatst.|U moet uw handeling opnieuw uitvoeren."))
      << shown()[0];
  EXPECT_NE(shown()[0].find(" (ID: "), std::string::npos) << shown()[0];
}

TEST(PortalEnvelopeTest, ActionsTablesAndTheSoapAction) {
  const struct {
    int action;
    // Numbers on either side of the range 1 to 3 give a question mark instead of failing.
    const char* word;
  } actions[] = {{1, "Insert"}, {2, "Change"}, {3, "Delete"}, {0, "?"}, {4, "?"}};
  for (const auto& a : actions) EXPECT_EQ(portal_action_word(a.action), a.word);
  for (const char* code : {"SC1", "SC2", "SC3", "CAT"}) EXPECT_EQ(portal_table_word(code), "CAT");
  EXPECT_EQ(portal_table_word("PRE_SHOP_CART"), "PRE_SHOP_CART");
  // The trailing blanks of the service name must go, and the double quotes are part of the result.
  EXPECT_EQ(portal_soap_action("portal   ", "Update"), "\"urn:portal/Update\"");
  // The login's password only, escaped; a contact's password further on stays as it is.
  EXPECT_EQ(with_portal_password("<b><User>u</User><Password></Password><x><Password>Ab1</Password></x></b>", "a&<b"),
            "<b><User>u</User><Password>a&amp;&lt;b</Password><x><Password>Ab1</Password></x></b>");
  // An empty element in its short form has to be filled as well, so the outcome does not depend on
  // how the message writes an empty password.
  EXPECT_EQ(with_portal_password("<b><Password/></b>", "p"), "<b><Password>p</Password></b>");
}

// Each test above runs once per store, with the store's name as the suffix of the test name.
INSTANTIATE_TEST_SUITE_P(Stores, PortalProducersTest, ::testing::Values("embedded", "postgres"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

}  // namespace
}  // namespace ovbase::connectors

namespace ovbase::connectors {
namespace {

// The file register with the portal's producers behind the change triggers, as in the program:
// a file registered or saved anew queues its message, an unchanged one nothing.
class PortalFileRegisterTest : public testing::PortalTest {
protected:
  void SetUp() override {
    // The base comes first because it makes the temporary folder in which both file folders are
    // created. It does so before it looks for a store, so the folder exists in either case.
    testing::PortalTest::SetUp();
    register_change_triggers();
    // From here on a change in a table reaches the portal's producers through the triggers; the
    // replaced producers are kept for TearDown.
    previous_ = set_sync_producers(std::make_shared<PortalProducers>());
    images_ = folder_ / "afbeeldingen";
    sheets_ = folder_ / "bladen";
    std::filesystem::create_directories(images_);
    std::filesystem::create_directories(sheets_);
    // A bare file name is looked up in one of these two folders, so they have to be set before the
    // first check of a file.
    GLO::MAPAFBEELDING = images_.string();
    GLO::MAPDATASHEET = sheets_.string();
  }
  void TearDown() override {
    // Runs before the base removes the store, so the producers are detached while the tables are
    // still there.
    set_sync_producers(previous_);
    GLO::MAPAFBEELDING = "";
    GLO::MAPDATASHEET = "";
    testing::PortalTest::TearDown();
  }
  static void write(const std::filesystem::path& p, const std::string& content) {
    std::ofstream(p, std::ios::binary) << content;
  }
  // The register's rows as name = path.
  static std::vector<std::string> register_rows() {
    // Reads through a buffer of its own, so that listing the register does not disturb the
    // thread's buffers.
    B2BBESTAND b;
    rt::FileManager f(b);
    std::vector<std::string> out;
    if (f.open() != rt::Severity::Benign) return out;
    f.set(&b.NaamKey);
    while (f.try_next() == rt::data::Status::Ok) out.push_back(b.NAAM.str() + " = " + b.BESTAND.str());
    f.close();
    return out;
  }
  std::shared_ptr<SyncProducers> previous_;
  std::filesystem::path images_, sheets_;
};

TEST_P(PortalFileRegisterTest, AFileIsQueuedWhenRegisteredAndAgainWhenSavedAnew) {
  if (!ready()) return;
  // Makes a path well beyond 81 characters, to prove that the register and the queue keep it
  // whole.
  const std::filesystem::path elsewhere = folder_ / ("een map met een heel lange naam die voorbij de eenentachtig tekens "
                                                     "van vroeger reikt");
  std::filesystem::create_directories(elsewhere);
  write(images_ / "logo.PNG", "logo");
  write(sheets_ / "blad.Pdf", "blad");
  // A decoy with the same name in the other folder: the message must contain the text blad, which
  // shows that a data sheet is looked up in the data sheet folder. The mixed case of the extension
  // must not matter.
  write(images_ / "blad.Pdf", "verkeerde map");
  write(elsewhere / "foto.jpg", "foto");
  B2BCHECKBESTAND("logo.PNG");
  B2BCHECKBESTAND("blad.Pdf");  // a data sheet, in its own folder
  B2BCHECKBESTAND((elsewhere / "foto.jpg").string());
  // A file that does not exist is left out of the register and out of the queue, without a
  // message.
  B2BCHECKBESTAND("nergens.png");
  B2BCHECKBESTAND("logo.PNG");  // unchanged
  // The register is read by name, so blad comes first here, while the queue below lists the files
  // in the order of the calls.
  EXPECT_EQ(register_rows(), (std::vector<std::string>{"blad.Pdf = " + (sheets_ / "blad.Pdf").string(),
                                                       "foto.jpg = " + (elsewhere / "foto.jpg").string(),
                                                       "logo.PNG = " + (images_ / "logo.PNG").string()}));
  EXPECT_EQ(descriptions(), (std::vector<std::string>{"Bestand logo.PNG", "Bestand blad.Pdf", "Bestand foto.jpg"}));
  EXPECT_NE(rows()[1].message.find("<ImageBinary>" + rt::base64("blad") + "</ImageBinary>"), std::string::npos);
  // Saved anew: a change of its time queues it again, with what it holds now.
  write(images_ / "logo.PNG", "nieuw logo");
  // The time is moved forward by five seconds because two writes shortly after each other can get
  // the same time stamp, and the file might then count as unchanged.
  std::filesystem::last_write_time(images_ / "logo.PNG",
                                   std::filesystem::last_write_time(images_ / "logo.PNG") + std::chrono::seconds(5));
  B2BCHECKBESTAND("logo.PNG");
  ASSERT_EQ(rows().size(), 4u);
  EXPECT_EQ(rows()[3].description, "Bestand logo.PNG");
  EXPECT_NE(rows()[3].message.find(rt::base64("nieuw logo")), std::string::npos);
  // The file was registered before, so its row is changed and not added, and the message says
  // Change.
  EXPECT_NE(rows()[3].message.find("<Action>Change</Action>"), std::string::npos);
  // Too large for one message: refused by name, and not registered.
  write(images_ / "groot.png", "");
  // Growing an empty file gives the size without writing the content; one byte over the limit is
  // enough for a refusal.
  std::filesystem::resize_file(images_ / "groot.png", portal_file_limit() + 1);
  B2BCHECKBESTAND("groot.png");
  EXPECT_EQ(register_rows().size(), 3u);
  EXPECT_EQ(rows().size(), 4u);
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_NE(shown()[0].find("Het bestand " + (images_ / "groot.png").string() + " is te groot"), std::string::npos);
}

TEST_P(PortalFileRegisterTest, ARecordSentOnItsOwnHandsItsFilesToTheRegister) {
  if (!ready()) return;
  write(images_ / "merk.png", "merk");
  write(images_ / "gras.png", "gras");
  write(sheets_ / "gras.pdf", "blad");
  clear_buffers();
  MRK.NUMMER = 12;
  MRK.NAAM = "Merk";
  MRK.AFBEELDING = "merk.png";
  // Queues the brand first and then, through the register, the image it names. The article below
  // does the same with an image and a data sheet.
  B2BUPDATETABEL("MRK", 2);
  clear_buffers();
  ART.CODE = "A-1";
  ART.AFBEELDING1 = "gras.png";
  ART.DATASHEET = "gras.pdf";
  B2BUPDATEARTIKEL(2);
  // A walk hands over nothing.
  MRK.AFBEELDING = "merk.png";
  // No brand is stored, so the walk has no record of its own to send. The image left in the buffer
  // must not be handed over either, which is why the expected list ends with the article's files.
  B2BUPDATETABEL("MRK", 1, "ALL");
  EXPECT_EQ(descriptions(), (std::vector<std::string>{"Merk 12", "Bestand merk.png", "Artikel A-1", "Bestand gras.png",
                                                      "Bestand gras.pdf"}));
}

// Changes stored records through the file manager without calling a producer directly, so the rows
// that appear must come from the change triggers.
TEST_P(PortalFileRegisterTest, ChangesOfTheTablesReachTheProducersAtTheCommit) {
  if (!ready()) return;
  B2B::DIRECTSYNC = 0;  // the records as they were before
  add<VERKOOPORDER>([](VERKOOPORDER& v) {
    v.NUMMER = 500;
    v.ONLINE = 7001;
  });
  add<REGEL>([](REGEL& r) {
    r.VERKOOPORDER = 500;
    r.VERKOOPORDERREGEL = dec("1");
    r.ARTIKEL = "A-1";
  });
  add<ARTIKEL>([](ARTIKEL& a) {
    a.CODE = "A-1";
    a.ONLINE = 1;
    a.ONLINEVORIG = 1;
  });
  add<VOORRAAD>([](VOORRAAD& v) {
    v.ARTIKEL = "A-1";
    v.MAGAZIJN = 3;
    v.AANTAL = dec("8");
  });
  add<MAGAZIJN>([](MAGAZIJN& m) {
    m.NUMMER = 3;
    m.ONLINE = 1;
    m.ONLINEVORIG = 1;
  });
  // The caller fills the key fields of the buffer first. The fetch then replaces the buffer with
  // the stored record, and set changes it between the fetch and the update; done earlier, the
  // change would be overwritten.
  const auto change = []<class T>(T& buffer, const rt::Key& key, const std::function<void()>& set) {
    rt::FileManager f(buffer);
    ASSERT_EQ(f.open(), rt::Severity::Benign);
    ASSERT_EQ(f.try_fetch(key), rt::data::Status::Ok);
    set();
    ASSERT_EQ(f.try_update(), rt::data::Status::Ok);
    f.close();
  };
  B2B::DIRECTSYNC = 1;
  clear_buffers();
  REG.VERKOOPORDER = 500;
  REG.VERKOOPORDERREGEL = dec("1");
  // The buffer of the order was cleared, so the portal number that makes this line sendable has to
  // come from the stored order 500.
  change(REG, REG.OrderKey, [] { REG.BESTELD = dec("6"); });
  // The warehouse taken off the portal withdraws its stock.
  clear_buffers();
  MAG.NUMMER = 3;
  // The flag goes from 1 to 0, and that switch is what queues a delete for the stock of warehouse
  // 3. The warehouse itself gets no message.
  change(MAG, MAG.NummerKey, [] { MAG.ONLINE = 0; });
  EXPECT_EQ(descriptions(), (std::vector<std::string>{"Verkooporder 500 regel 1", "Voorraad"}));
  // The new quantity must be in the message, not the one from before the update.
  EXPECT_NE(rows()[0].message.find("<QuantityOrdered>6.00</QuantityOrdered>"), std::string::npos) << rows()[0].message;
  EXPECT_NE(rows()[1].message.find("<Action>Delete</Action>"), std::string::npos);
  EXPECT_NE(rows()[1].message.find("<WarehouseId>3</WarehouseId>"), std::string::npos);
}

// A separate instantiation is needed, since this fixture is a class of its own and does not take
// over the stores chosen for the tests above.
INSTANTIATE_TEST_SUITE_P(Stores, PortalFileRegisterTest, ::testing::Values("embedded", "postgres"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

}  // namespace
}  // namespace ovbase::connectors
