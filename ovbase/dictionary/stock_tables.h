/*
 * Lays out the fields and keys of five stock tables as C++ types, each with one buffer per thread.
 * Every field and key gets the record's this pointer and its own name as text, the name by which
 * relations and rules refer to it. Members are built in the order they are declared and keys take
 * fields as arguments, so a field must stand above the keys that use it.
 */
#pragma once
// Stock of an administration: the warehouses, each article's stock per warehouse with its
// extra storage locations, the history of applied warehouse-price changes and the serial
// numbers of articles bought and sold.

#include "runtime/data/table.h"

struct MAGAZIJN : rt::Table<MAGAZIJN> {
  static rt::TableInfo info();
  rt::Byte NUMMER{this, "NUMMER"};
  rt::Str<30> NAAM{this, "NAAM"};
  rt::Byte REGULIER{this, "REGULIER"};
  rt::Byte ONLINE{this, "ONLINE"};
  rt::Byte ONLINEVORIG{this, "ONLINEVORIG"};

  // Without DUP a number can occur only once; OPT keeps a row whose NUMMER is still 0 out of the
  // key.
  rt::Key NummerKey{this, "NummerKey", {NUMMER},
                    rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT | rt::key::AUTO};
};
extern thread_local MAGAZIJN MAG;

struct VOORRAAD : rt::Table<VOORRAAD> {
  static rt::TableInfo info();
  rt::Str<14> ARTIKEL{this, "ARTIKEL"};
  // Inside this type the name MAGAZIJN means this field and hides the table type of that name.
  rt::Byte MAGAZIJN{this, "MAGAZIJN"};
  rt::Str<12> LOCATIE{this, "LOCATIE"};
  rt::Byte TELLIJST{this, "TELLIJST"};
  rt::Dec<11, 2> AANTAL{this, "AANTAL"};
  rt::Dec<11, 2> VERKOPEN{this, "VERKOPEN"};
  rt::Dec<11, 2> VERKOPENBACKORDER{this, "VERKOPENBACKORDER"};
  rt::Dec<11, 2> INKOPEN{this, "INKOPEN"};

  // One stock row per article and warehouse.
  rt::Key ArtikelKey{this, "ArtikelKey", {ARTIKEL, MAGAZIJN}, rt::key::NOCASE | rt::key::OPT};
  // MAGAZIJN::info() names this key to find the stock rows of a warehouse. DUP, since many
  // articles share one warehouse.
  rt::Key MagazijnKey{this, "MagazijnKey", {MAGAZIJN}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local VOORRAAD VRD;

struct VOORRAADSUB : rt::Table<VOORRAADSUB> {
  static rt::TableInfo info();
  rt::Str<14> ARTIKEL{this, "ARTIKEL"};
  rt::Byte MAGAZIJN{this, "MAGAZIJN"};
  rt::Str<12> LOCATIE{this, "LOCATIE"};

  // DUP, unlike the key of the same name in VOORRAAD: an article with two extra locations in
  // warehouse 2 has two rows here and one there.
  rt::Key ArtikelKey{this, "ArtikelKey", {ARTIKEL, MAGAZIJN}, rt::key::DUP | rt::key::OPT};
};
extern thread_local VOORRAADSUB VRL;

struct ARTIKELMUTATIEMAGAZIJNPRIJS : rt::Table<ARTIKELMUTATIEMAGAZIJNPRIJS> {
  static rt::TableInfo info();
  rt::Str<14> ARTIKEL{this, "ARTIKEL"};
  rt::Date DATUM{this, "DATUM"};
  rt::Time TIJD{this, "TIJD"};
  rt::Dec<9, 2> MAGAZIJNPRIJSOUD{this, "MAGAZIJNPRIJSOUD"};
  rt::Dec<9, 2> MAGAZIJNPRIJSNIEUW{this, "MAGAZIJNPRIJSNIEUW"};

  // Date and time keep the changes of one article apart: changes at 09:00 and 14:00 give two rows,
  // but a second one with the same DATUM and TIJD is a duplicate.
  rt::Key ArtikelKey{this, "ArtikelKey", {ARTIKEL, DATUM, TIJD}, rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local ARTIKELMUTATIEMAGAZIJNPRIJS AMM;

struct SERIENUMMER : rt::Table<SERIENUMMER> {
  static rt::TableInfo info();
  rt::Str<20> NUMMER{this, "NUMMER"};
  rt::Long INKOOPORDER{this, "INKOOPORDER"};
  rt::Dec<5, 2> INKOOPREGEL{this, "INKOOPREGEL"};
  rt::Byte INKOOPGARANTIE{this, "INKOOPGARANTIE"};
  rt::Date INKOOPGARANTIEDATUM{this, "INKOOPGARANTIEDATUM"};
  rt::Long VERKOOPORDER{this, "VERKOOPORDER"};
  rt::Dec<5, 2> VERKOOPREGEL{this, "VERKOOPREGEL"};
  rt::Byte VERKOOPGARANTIE{this, "VERKOOPGARANTIE"};
  rt::Date VERKOOPGARANTIEDATUM{this, "VERKOOPGARANTIEDATUM"};
  rt::Date REPARATIEGARANTIEDATUM{this, "REPARATIEGARANTIEDATUM"};

  // Not OPT: a blank serial number is a value like any other and still unique.
  rt::Key NummerKey{this, "NummerKey", {NUMMER}, rt::key::PRIMARY | rt::key::NOCASE};
  // DUP, since one order line can cover several units: three units give three serial numbers with
  // the same order and line.
  rt::Key InkoopKey{this, "InkoopKey", {INKOOPORDER, INKOOPREGEL}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key VerkoopKey{this, "VerkoopKey", {VERKOOPORDER, VERKOOPREGEL}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local SERIENUMMER SER;

// Adds the tables above to rt::Dictionary::instance().
void register_stock_tables();
