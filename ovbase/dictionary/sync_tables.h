#pragma once
// The exchange with the web shop, the B2B ordering portal and the WooCommerce store: the
// out-queues of messages to send, the in-queues of orders fetched, the links of local records
// to the store's identifiers, the files already handed over, and the portal connector's run
// times.
//
// STATUS of a queue row: 0 done, 1 to 5 waiting (each failed attempt adds 1), 6 or more given
// up after STATUS - 1 attempts.

#include "runtime/data/table.h"

struct WEBSYNCOUT : rt::Table<WEBSYNCOUT> {
  static rt::TableInfo info();
  rt::Long ID{this, "ID"};
  rt::Str<8> USER{this, "USER"};
  rt::Str<40> OMSCHRIJVING{this, "OMSCHRIJVING"};
  rt::Long CONTACTPERSOON{this, "CONTACTPERSOON"};  // account messages only
  rt::Str<8> WACHTWOORD{this, "WACHTWOORD"};        // account messages only
  rt::Date DATUM{this, "DATUM"};
  rt::Time TIJD{this, "TIJD"};
  rt::Byte STATUS{this, "STATUS"};
  rt::Blob BERICHT{this, "BERICHT"};
  rt::Blob ANTWOORD{this, "ANTWOORD"};
  // Whose row: 0 the web shop's message, 1 a feed-year declaration (whose status tells the
  // service's verdict); the web shop's runs and lists pass the declarations over.
  rt::Byte SOORT{this, "SOORT"};

  rt::Key IDkey{this, "IDkey", {ID}, rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT | rt::key::AUTO};
};
extern thread_local WEBSYNCOUT WSO;

struct B2BSYNCOUT : rt::Table<B2BSYNCOUT> {
  static rt::TableInfo info();
  rt::Long ID{this, "ID"};
  rt::Str<8> USER{this, "USER"};
  rt::Str<40> OMSCHRIJVING{this, "OMSCHRIJVING"};
  rt::Long CONTACTPERSOON{this, "CONTACTPERSOON"};
  rt::Str<8> WACHTWOORD{this, "WACHTWOORD"};
  rt::Date DATUM{this, "DATUM"};
  rt::Time TIJD{this, "TIJD"};
  rt::Byte STATUS{this, "STATUS"};
  rt::Blob BERICHT{this, "BERICHT"};
  rt::Blob ANTWOORD{this, "ANTWOORD"};

  rt::Key IDkey{this, "IDkey", {ID}, rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT | rt::key::AUTO};
};
extern thread_local B2BSYNCOUT BSO;

struct WCOUT : rt::Table<WCOUT> {
  static rt::TableInfo info();
  rt::Long NUMMER{this, "NUMMER"};
  rt::Str<8> USER{this, "USER"};
  rt::Str<40> OMSCHRIJVING{this, "OMSCHRIJVING"};
  rt::Str<3> TABEL{this, "TABEL"};  // prefix of the table concerned
  rt::Byte ACTIE{this, "ACTIE"};    // 1 insert, 2 change, 3 delete
  rt::Long ID{this, "ID"};          // the store's identifier, when known
  rt::Str<14> OVRIMID{this, "OVRIMID"};
  rt::Date DATUM{this, "DATUM"};
  rt::Time TIJD{this, "TIJD"};
  rt::Byte STATUS{this, "STATUS"};
  rt::Blob BERICHT{this, "BERICHT"};
  rt::Blob ANTWOORD{this, "ANTWOORD"};

  rt::Key NummerKey{this, "NummerKey", {NUMMER},
                    rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT | rt::key::AUTO};
};
extern thread_local WCOUT WCO;

struct WEBSYNCIN : rt::Table<WEBSYNCIN> {
  static rt::TableInfo info();
  rt::Long ID{this, "ID"};
  rt::Str<8> USER{this, "USER"};
  rt::Str<40> OMSCHRIJVING{this, "OMSCHRIJVING"};
  rt::Date DATUM{this, "DATUM"};
  rt::Time TIJD{this, "TIJD"};
  rt::Long VERKOOPORDER{this, "VERKOOPORDER"};  // 0 until imported
  rt::Byte STATUS{this, "STATUS"};
  rt::Blob BERICHT{this, "BERICHT"};
  rt::Blob ANTWOORD{this, "ANTWOORD"};

  rt::Key IDkey{this, "IDkey", {ID}, rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT | rt::key::AUTO};
  rt::Key StatusKey{this, "StatusKey", {STATUS}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local WEBSYNCIN WSI;

struct B2BSYNCIN : rt::Table<B2BSYNCIN> {
  static rt::TableInfo info();
  rt::Long ID{this, "ID"};
  rt::Str<8> USER{this, "USER"};
  rt::Str<40> OMSCHRIJVING{this, "OMSCHRIJVING"};
  rt::Date DATUM{this, "DATUM"};
  rt::Time TIJD{this, "TIJD"};
  rt::Byte STATUS{this, "STATUS"};
  rt::Byte WAARSCHUWING{this, "WAARSCHUWING"};
  rt::Memo<16384> LOG{this, "LOG"};  // the import log
  rt::Blob BERICHT{this, "BERICHT"};
  rt::Blob ANTWOORD{this, "ANTWOORD"};

  rt::Key IDkey{this, "IDkey", {ID}, rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT | rt::key::AUTO};
  rt::Key StatusKey{this, "StatusKey", {STATUS}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local B2BSYNCIN BSI;

struct WCIN : rt::Table<WCIN> {
  static rt::TableInfo info();
  rt::Long ID{this, "ID"};  // the store's identifier of the order
  rt::Long NUMMER{this, "NUMMER"};
  rt::Str<40> NAAM{this, "NAAM"};
  rt::Date DATUM{this, "DATUM"};
  rt::Time TIJD{this, "TIJD"};
  rt::Byte STATUS{this, "STATUS"};
  rt::Long ORDER{this, "ORDER"};  // 0 until imported
  rt::Dec<9, 2> TOTAAL{this, "TOTAAL"};
  rt::Blob INHOUD{this, "INHOUD"};

  // An order of the store is received once, and a sales order is made from at most one.
  rt::Key IDkey{this, "IDkey", {ID}, rt::key::OPT};
  rt::Key StatusKey{this, "StatusKey", {STATUS}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key OrderKey{this, "OrderKey", {ORDER}, rt::key::NOCASE | rt::key::OPT};
};
extern thread_local WCIN WCI;

// One of the local fields is filled in each row; a local record has at most one link.
struct WCKOPPELING : rt::Table<WCKOPPELING> {
  static rt::TableInfo info();
  rt::Long ID{this, "ID"};
  rt::Str<14> ARTIKEL{this, "ARTIKEL"};
  rt::Short CATEGORIE{this, "CATEGORIE"};  // any level, and a brand sent as a category
  rt::Byte BTW{this, "BTW"};
  rt::Long MERK{this, "MERK"};
  rt::Long RELATIE{this, "RELATIE"};
  rt::Long ORDER{this, "ORDER"};

  rt::Key IDkey{this, "IDkey", {ID}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key ArtikelKey{this, "ArtikelKey", {ARTIKEL}, rt::key::NOCASE | rt::key::OPT};
  rt::Key CategorieKey{this, "CategorieKey", {CATEGORIE}, rt::key::NOCASE | rt::key::OPT};
  rt::Key BTWkey{this, "BTWkey", {BTW}, rt::key::NOCASE | rt::key::OPT};
  rt::Key MerkKey{this, "MerkKey", {MERK}, rt::key::NOCASE | rt::key::OPT};
  rt::Key RelatieKey{this, "RelatieKey", {RELATIE}, rt::key::NOCASE | rt::key::OPT};
  rt::Key OrderKey{this, "OrderKey", {ORDER}, rt::key::NOCASE | rt::key::OPT};
};
extern thread_local WCKOPPELING WCK;

struct SYNC : rt::Table<SYNC> {
  static rt::TableInfo info();
  rt::Str<3> TYPE{this, "TYPE"};  // "PXO": the portal connector
  rt::Long LAATSTEUIT{this, "LAATSTEUIT"};
  rt::Date DATUMSTARTUIT{this, "DATUMSTARTUIT"};
  rt::Time TIJDSTARTUIT{this, "TIJDSTARTUIT"};
  rt::Date DATUMSTARTIN{this, "DATUMSTARTIN"};
  rt::Time TIJDSTARTIN{this, "TIJDSTARTIN"};
  rt::Byte ACTIEF{this, "ACTIEF"};

  rt::Key TypeKey{this, "TypeKey", {TYPE}, rt::key::OPT};
};
extern thread_local SYNC SNC;

struct WEBBESTAND : rt::Table<WEBBESTAND> {
  static rt::TableInfo info();
  rt::Str<80> NAAM{this, "NAAM"};
  rt::Date DATUM{this, "DATUM"};
  rt::Time TIJD{this, "TIJD"};

  rt::Key NaamKey{this, "NaamKey", {NAAM}, rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local WEBBESTAND WBB;

struct B2BBESTAND : rt::Table<B2BBESTAND> {
  static rt::TableInfo info();
  rt::Str<40> NAAM{this, "NAAM"};
  rt::Str<81> BESTAND{this, "BESTAND"};
  rt::Date DATUM{this, "DATUM"};  // the file's own date and time when registered
  rt::Time TIJD{this, "TIJD"};

  rt::Key NaamKey{this, "NaamKey", {NAAM}, rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local B2BBESTAND BBS;

// Adds the tables above to rt::Dictionary::instance().
void register_sync_tables();
