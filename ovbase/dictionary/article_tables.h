/*
 * Describes each table as a struct whose fields and keys attach to the record through this, and
 * gives it one buffer per thread. Rows refer to each other by value, an article code or a brand
 * number, and the keys without DUP hold the rules on what may occur only once. Some of these
 * buffers also feed the synchronisation producers: the change triggers put a written record in the
 * buffer while messages are built and then restore it.
 */
#pragma once
// The article master of an administration: the articles with their translations, composite
// products and their components, lists of related articles, brands, customers' own article
// codes and customers' favourite articles.

#include "runtime/data/table.h"

// Members are built in declaration order, so fields must stay above the keys that name them. The
// article-code columns of the other tables share the 14-character width of CODE, so a wider CODE
// means widening those too.
struct ARTIKEL : rt::Table<ARTIKEL> {
  static rt::TableInfo info();
  rt::Str<14> CODE{this, "CODE"};
  rt::Str<20> ZOEKCODE{this, "ZOEKCODE"};
  rt::Str<14> OEM{this, "OEM"};
  rt::Real EAN{this, "EAN"};
  rt::Real EANOMVERPAKKING{this, "EANOMVERPAKKING"};
  rt::Str<40> OMSCHRIJVING{this, "OMSCHRIJVING"};
  rt::Short GROEP{this, "GROEP"};
  rt::Str<3> EENHEID{this, "EENHEID"};
  rt::Dec<7, 2> EENHEIDPRIJS{this, "EENHEIDPRIJS"};
  rt::Byte EENHEIDPRIJSVERMENIGVULDIGING{this, "EENHEIDPRIJSVERMENIGVULDIGING"};
  rt::Long EENHEIDVERPAKKING{this, "EENHEIDVERPAKKING"};
  rt::Str<3> EENHEIDBULK{this, "EENHEIDBULK"};
  rt::Long EENHEIDVERPAKKINGBULK{this, "EENHEIDVERPAKKINGBULK"};
  rt::Byte PRIJSLIJST{this, "PRIJSLIJST"};
  rt::Short CATALOGUS{this, "CATALOGUS"};
  rt::Byte GARANTIE{this, "GARANTIE"};
  rt::Byte KEURING{this, "KEURING"};
  rt::Dec<9, 4> VOLUME{this, "VOLUME"};
  rt::Dec<13, 6> GEWICHT{this, "GEWICHT"};
  rt::Real STATISTIEKCODE{this, "STATISTIEKCODE"};
  rt::Real HSCODE{this, "HSCODE"};
  rt::Str<2> LAND{this, "LAND"};
  rt::Byte SAMENGESTELDPRODUCT{this, "SAMENGESTELDPRODUCT"};
  rt::Byte SAMENGESTELDVERDICHTEN{this, "SAMENGESTELDVERDICHTEN"};
  rt::Str<14> VERVOLGARTIKEL{this, "VERVOLGARTIKEL"};
  rt::Long VERVOLGAANTAL{this, "VERVOLGAANTAL"};
  rt::Str<14> VERVANGARTIKEL{this, "VERVANGARTIKEL"};
  rt::Byte VOORRAAD{this, "VOORRAAD"};
  rt::Long MINIMUMVOORRAAD{this, "MINIMUMVOORRAAD"};
  rt::Long MAXIMUMVOORRAAD{this, "MAXIMUMVOORRAAD"};
  rt::Dec<9, 2> MAGAZIJNPRIJS{this, "MAGAZIJNPRIJS"};
  rt::Dec<9, 2> MUTATIEPRIJS{this, "MUTATIEPRIJS"};
  rt::Long LEVERANCIER{this, "LEVERANCIER"};
  rt::Long MERK{this, "MERK"};
  // After an update the article trigger compares this with the web flag kept from
  // GLO::SAVEWEBARTIKEL: 1 before and 0 now queues a removal, 0 and 1 an addition, 1 and 1 a
  // change, 0 and 0 nothing.
  rt::Byte WEB{this, "WEB"};
  rt::Byte WEBVORIG{this, "WEBVORIG"};
  rt::Byte WEBTOP{this, "WEBTOP"};
  rt::Byte WEBLEVERTIJD{this, "WEBLEVERTIJD"};
  rt::Byte WEBPOA{this, "WEBPOA"};
  rt::Byte ONLINE{this, "ONLINE"};
  // The pre-write trigger saves this as the old portal flag and only then copies ONLINE into it;
  // in the reverse order old and new would be equal. Example: 1 here with ONLINE now 0 gives
  // portal action 3, a removal. Other code should change ONLINE and leave this field to the
  // trigger.
  rt::Byte ONLINEVORIG{this, "ONLINEVORIG"};
  rt::Byte OMSCHRIJVINGUITGEBREIDFACTUUR{this, "OMSCHRIJVINGUITGEBREIDFACTUUR"};
  rt::Byte OMSCHRIJVINGUITGEBREIDWEB{this, "OMSCHRIJVINGUITGEBREIDWEB"};
  rt::Str<80> AFBEELDING1{this, "AFBEELDING1"};
  rt::Str<80> AFBEELDING2{this, "AFBEELDING2"};
  rt::Str<80> AFBEELDING3{this, "AFBEELDING3"};
  rt::Str<80> DATASHEET{this, "DATASHEET"};
  rt::Byte GEENAUTOFAVORIET{this, "GEENAUTOFAVORIET"};
  rt::Byte VERVALLEN{this, "VERVALLEN"};
  rt::Byte VLAG{this, "VLAG"};
  rt::Dec<7, 3> STIKSTOF{this, "STIKSTOF"};
  rt::Dec<7, 3> FOSFAAT{this, "FOSFAAT"};
  rt::Short UREUM{this, "UREUM"};
  rt::Short NITRAAT{this, "NITRAAT"};
  rt::Short AMMONIUM{this, "AMMONIUM"};
  rt::Short CALCIUM{this, "CALCIUM"};
  rt::Short MAGNESIUM{this, "MAGNESIUM"};
  rt::Short NDF{this, "NDF"};
  rt::Short ZETMEEL{this, "ZETMEEL"};
  rt::Dec<5, 2> DROGESTOF{this, "DROGESTOF"};
  rt::Short VEM{this, "VEM"};
  rt::Short RAS{this, "RAS"};
  rt::Byte DIERVOEDERSOORT{this, "DIERVOEDERSOORT"};
  rt::Byte DIERVOEDERAANGIFTE{this, "DIERVOEDERAANGIFTE"};
  rt::Short VOERSOORT{this, "VOERSOORT"};
  rt::Byte PRODUCTVORM{this, "PRODUCTVORM"};
  rt::Short ADRCODE{this, "ADRCODE"};
  rt::Dec<7, 2> ADRINHOUD{this, "ADRINHOUD"};
  rt::Str<16> UFI{this, "UFI"};
  rt::Str<128> METATITEL{this, "METATITEL"};
  rt::Str<255> METAOMSCHRIJVING{this, "METAOMSCHRIJVING"};
  rt::Str<255> METATREFWOORD{this, "METATREFWOORD"};
  rt::Memo<1000> OMSCHRIJVINGUITGEBREID{this, "OMSCHRIJVINGUITGEBREID"};
  rt::Memo<4000> PRODUCTINFORMATIE{this, "PRODUCTINFORMATIE"};  // for the web shop
  rt::Memo<4000> MEMO{this, "MEMO"};                            // internal note

  // The change triggers tell article writes apart by the first key of the table definition, so
  // flags saved before a write are found again by CODE when its messages are handed on.
  rt::Key CodeKey{this, "CodeKey", {CODE}, rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT};
  rt::Key GroepKey{this, "GroepKey", {GROEP}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key LeverancierKey{this, "LeverancierKey", {LEVERANCIER}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key MerkKey{this, "MerkKey", {MERK}, rt::key::DUP | rt::key::OPT};
  // Has no DUP, unlike OemKey and ZoekKey, so a scanned code leads to one article at most.
  rt::Key EanKey{this, "EanKey", {EAN}, rt::key::NOCASE | rt::key::OPT};
  rt::Key EANomverpakkingKey{this, "EANomverpakkingKey", {EANOMVERPAKKING}, rt::key::NOCASE | rt::key::OPT};
  rt::Key OemKey{this, "OemKey", {OEM}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key ZoekKey{this, "ZoekKey", {ZOEKCODE}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key OmschrijvingKey{this, "OmschrijvingKey", {OMSCHRIJVING}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key VoersoortKey{this, "VoersoortKey", {VOERSOORT}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key AdrKey{this, "AdrKey", {ADRCODE}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key LandKey{this, "LandKey", {LAND}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local ARTIKEL ART;

// Inside this struct the field ARTIKEL hides the table type of that name, which must be written
// ::ARTIKEL there. The same goes for other tables with a field named after a table.
struct TAALARTIKEL : rt::Table<TAALARTIKEL> {
  static rt::TableInfo info();
  rt::Str<14> ARTIKEL{this, "ARTIKEL"};
  rt::Str<2> TAAL{this, "TAAL"};
  rt::Str<20> ZOEKCODE{this, "ZOEKCODE"};
  rt::Str<40> OMSCHRIJVING{this, "OMSCHRIJVING"};
  rt::Str<3> EENHEID{this, "EENHEID"};
  rt::Str<80> DATASHEET{this, "DATASHEET"};
  rt::Memo<1000> OMSCHRIJVINGUITGEBREID{this, "OMSCHRIJVINGUITGEBREID"};
  rt::Memo<4000> PRODUCTINFORMATIE{this, "PRODUCTINFORMATIE"};

  rt::Key ArtikelKey{this, "ArtikelKey", {ARTIKEL, TAAL}, rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT};
  rt::Key TaalKey{this, "TaalKey", {TAAL}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local TAALARTIKEL TLA;

// Carries nothing but the code, so the presence of a row is the information. The components are
// the SAMENSTELLING rows with this code in PRODUCT.
struct PRODUCT : rt::Table<PRODUCT> {
  static rt::TableInfo info();
  rt::Str<14> ARTIKEL{this, "ARTIKEL"};

  rt::Key ArtikelKey{this, "ArtikelKey", {ARTIKEL}, rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local PRODUCT PRD;

struct SAMENSTELLING : rt::Table<SAMENSTELLING> {
  static rt::TableInfo info();
  rt::Str<14> PRODUCT{this, "PRODUCT"};
  rt::Str<14> ARTIKEL{this, "ARTIKEL"};
  rt::Byte REGEL{this, "REGEL"};
  rt::Dec<7, 2> AANTAL{this, "AANTAL"};

  rt::Key ProductKey{this, "ProductKey", {PRODUCT, REGEL},
                     rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT | rt::key::AUTO};
  // A component occurs at most once in one product.
  rt::Key ArtikelKey{this, "ArtikelKey", {ARTIKEL, PRODUCT}, rt::key::NOCASE | rt::key::OPT};
};
extern thread_local SAMENSTELLING SAM;

struct GERELATEERD : rt::Table<GERELATEERD> {
  static rt::TableInfo info();
  rt::Str<14> ARTIKEL{this, "ARTIKEL"};

  rt::Key ArtikelKey{this, "ArtikelKey", {ARTIKEL}, rt::key::NOCASE | rt::key::OPT};
};
extern thread_local GERELATEERD GRL;

struct GERELATEERDARTIKEL : rt::Table<GERELATEERDARTIKEL> {
  static rt::TableInfo info();
  rt::Str<14> GERELATEERD{this, "GERELATEERD"};
  rt::Byte VOLGORDE{this, "VOLGORDE"};
  rt::Str<14> ARTIKEL{this, "ARTIKEL"};

  // The triggers keep the old main and related article of a row under this key from before the
  // write until the hand-on, so several rows changed in one transaction each get their own old
  // values back.
  rt::Key GerelateerdKey{this, "GerelateerdKey", {GERELATEERD, VOLGORDE},
                         rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT | rt::key::AUTO};
  rt::Key ArtikelKey{this, "ArtikelKey", {ARTIKEL}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local GERELATEERDARTIKEL GRA;

// ARTIKEL.MERK holds NUMMER. A new brand is queued for the web shop alone; a change or deletion
// also goes to the portal, and to WooCommerce while WC::MERKALSCATEGORIE is not 0.
struct MERK : rt::Table<MERK> {
  static rt::TableInfo info();
  rt::Long NUMMER{this, "NUMMER"};
  rt::Str<40> NAAM{this, "NAAM"};
  rt::Str<80> AFBEELDING{this, "AFBEELDING"};

  rt::Key NummerKey{this, "NummerKey", {NUMMER},
                    rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT | rt::key::AUTO};
};
extern thread_local MERK MRK;

struct RELATIEARTIKEL : rt::Table<RELATIEARTIKEL> {
  static rt::TableInfo info();
  rt::Long RELATIE{this, "RELATIE"};
  rt::Str<14> ARTIKEL{this, "ARTIKEL"};
  rt::Str<14> ARTIKELRELATIE{this, "ARTIKELRELATIE"};  // the customer's own code

  // One code per customer and article.
  rt::Key RelatieKey{this, "RelatieKey", {RELATIE, ARTIKEL}, rt::key::OPT};
  // RelatieKey starts with the customer and cannot search on an article alone; this key can, and
  // needs DUP because many customers may have a code for the same article.
  rt::Key ArtikelKey{this, "ArtikelKey", {ARTIKEL}, rt::key::DUP | rt::key::OPT};
};
extern thread_local RELATIEARTIKEL RLA;

struct FAVORIET : rt::Table<FAVORIET> {
  static rt::TableInfo info();
  rt::Long RELATIE{this, "RELATIE"};
  rt::Str<14> ARTIKEL{this, "ARTIKEL"};
  // Inserting a row with 2 queues nothing for the web shop. Changing 1 to 2 queues action 3, a
  // removal; changing it back to 1 queues action 2.
  rt::Byte STATUS{this, "STATUS"};  // 1 favourite, 2 rejected

  // One judgement per customer and article.
  rt::Key RelatieKey{this, "RelatieKey", {RELATIE, ARTIKEL}, rt::key::NOCASE | rt::key::OPT};
  rt::Key ArtikelKey{this, "ArtikelKey", {ARTIKEL}, rt::key::DUP | rt::key::OPT};
};
extern thread_local FAVORIET FAV;

// Adds the tables above to rt::Dictionary::instance().
void register_article_tables();
