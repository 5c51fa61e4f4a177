#pragma once
// The web-shop category tree of an administration and the filing of articles under it.
//
// One file holds the categories of every level. It is opened under four names, CATEGORIE for
// the top level and SUBCATEGORIE1 to SUBCATEGORIE3 for the levels below, so that each level
// has its own buffer and position and a browse of one level can run beside a browse of
// another on the same thread.

#include "runtime/data/table.h"

// The record of the category file, shared by the four names that open it.
template <class T>
struct CategoryRecord : rt::Table<T> {
  rt::Short NUMMER{this, "NUMMER"};
  rt::Short LINK{this, "LINK"};  // the category one level higher; 0 at the top
  rt::Str<40> OMSCHRIJVING{this, "OMSCHRIJVING"};
  rt::Short SORTERING{this, "SORTERING"};  // position among the categories of one LINK
  rt::Byte NIVEAU{this, "NIVEAU"};         // 0 top level, 1 to 3 below it
  rt::Str<40> AFBEELDING{this, "AFBEELDING"};
  rt::Str<128> METATITEL{this, "METATITEL"};
  rt::Str<255> METAOMSCHRIJVING{this, "METAOMSCHRIJVING"};
  rt::Str<255> METATREFWOORD{this, "METATREFWOORD"};
  rt::Memo<400> OMSCHRIJVINGUITGEBREID{this, "OMSCHRIJVINGUITGEBREID"};

  rt::Key NummerKey{this, "NummerKey", {NUMMER},
                    rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT | rt::key::AUTO};
  rt::Key LinkKey{this, "LinkKey", {LINK, SORTERING},
                  rt::key::DUP | rt::key::NOCASE | rt::key::OPT | rt::key::AUTO};
};

struct CATEGORIE : CategoryRecord<CATEGORIE> {
  static rt::TableInfo info();
};
extern thread_local CATEGORIE CAT;

struct SUBCATEGORIE1 : CategoryRecord<SUBCATEGORIE1> {
  static rt::TableInfo info();
};
extern thread_local SUBCATEGORIE1 SC1;

struct SUBCATEGORIE2 : CategoryRecord<SUBCATEGORIE2> {
  static rt::TableInfo info();
};
extern thread_local SUBCATEGORIE2 SC2;

struct SUBCATEGORIE3 : CategoryRecord<SUBCATEGORIE3> {
  static rt::TableInfo info();
};
extern thread_local SUBCATEGORIE3 SC3;

struct ARTIKELCATEGORIE : rt::Table<ARTIKELCATEGORIE> {
  static rt::TableInfo info();
  rt::Str<14> ARTIKEL{this, "ARTIKEL"};
  rt::Short CATEGORIE{this, "CATEGORIE"};  // of any level

  // An article is filed at most once under one category.
  rt::Key ArtikelKey{this, "ArtikelKey", {ARTIKEL, CATEGORIE}, rt::key::NOCASE | rt::key::OPT};
  rt::Key CategorieKey{this, "CategorieKey", {CATEGORIE}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local ARTIKELCATEGORIE ACG;

// Adds the tables above to rt::Dictionary::instance().
void register_category_tables();
