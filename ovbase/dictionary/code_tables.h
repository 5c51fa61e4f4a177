/*
 * Lays out the records and keys of nine master-data tables and declares one buffer of each per
 * thread. Fields and keys attach themselves to their table through the this pointer as they are
 * constructed, in order of declaration, so a key has to stand below the fields it lists. Key names
 * and code widths are shared with the relations in the source file: RAYON.CODE and
 * VERKOOPDOEL.RAYON are both two characters, and widening one means widening the other.
 */
#pragma once
// Classification, country, language and territory tables: lines of business, interests,
// job functions, countries, languages with their translated texts and category names,
// sales territories and sales targets.

#include "runtime/data/table.h"

struct BRANCHE : rt::Table<BRANCHE> {
  static rt::TableInfo info();
  rt::Long NUMMER{this, "NUMMER"};
  rt::Str<40> OMSCHRIJVING{this, "OMSCHRIJVING"};

  // Has no AUTO flag, unlike the keys of INTERESSE and FUNCTIE, so the number has to be filled in
  // before a record is added.
  rt::Key NummerKey{this, "NummerKey", {NUMMER}, rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local BRANCHE BRN;

struct INTERESSE : rt::Table<INTERESSE> {
  static rt::TableInfo info();
  rt::Long NUMMER{this, "NUMMER"};
  rt::Str<40> OMSCHRIJVING{this, "OMSCHRIJVING"};

  rt::Key NummerKey{this, "NummerKey", {NUMMER},
                    rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT | rt::key::AUTO};
};
extern thread_local INTERESSE INT;

struct FUNCTIE : rt::Table<FUNCTIE> {
  static rt::TableInfo info();
  rt::Byte CODE{this, "CODE"};
  rt::Str<30> OMSCHRIJVING{this, "OMSCHRIJVING"};

  rt::Key CodeKey{this, "CodeKey", {CODE},
                  rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT | rt::key::AUTO};
};
extern thread_local FUNCTIE FNC;

struct LAND : rt::Table<LAND> {
  static rt::TableInfo info();
  rt::Str<2> CODE{this, "CODE"};
  rt::Str<40> NAAM{this, "NAAM"};
  rt::Byte EU{this, "EU"};
  rt::Short CBS{this, "CBS"};

  // Not flagged PRIMARY, but without DUP it still admits each code once, and NOCASE makes nl and
  // NL the same code.
  rt::Key CodeKey{this, "CodeKey", {CODE}, rt::key::NOCASE | rt::key::OPT};
};
extern thread_local LAND LND;

struct TAAL : rt::Table<TAAL> {
  static rt::TableInfo info();
  rt::Str<2> CODE{this, "CODE"};
  rt::Str<20> OMSCHRIJVING{this, "OMSCHRIJVING"};

  rt::Key CodeKey{this, "CodeKey", {CODE}, rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local TAAL TAL;

struct TAALTEKST : rt::Table<TAALTEKST> {
  static rt::TableInfo info();
  // Inside this struct the name TAAL means this field and hides the table type, also in the key
  // below.
  rt::Str<2> TAAL{this, "TAAL"};
  rt::Str<20> SLEUTEL{this, "SLEUTEL"};
  rt::Byte GROOTTE{this, "GROOTTE"};
  rt::Str<255> TEKST{this, "TEKST"};

  // The language comes first, so the one key both keeps a SLEUTEL unique within its language and
  // lets the relation from TAAL find all texts of a language.
  rt::Key TaalKey{this, "TaalKey", {TAAL, SLEUTEL}, rt::key::NOCASE | rt::key::OPT};
};
extern thread_local TAALTEKST TLT;

struct TAALCATEGORIE : rt::Table<TAALCATEGORIE> {
  static rt::TableInfo info();
  rt::Short CATEGORIE{this, "CATEGORIE"};
  rt::Str<2> TAAL{this, "TAAL"};
  rt::Str<40> OMSCHRIJVING{this, "OMSCHRIJVING"};
  rt::Memo<400> OMSCHRIJVINGUITGEBREID{this, "OMSCHRIJVINGUITGEBREID"};

  rt::Key CategorieKey{this, "CategorieKey", {CATEGORIE, TAAL},
                       rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT};
  // CategorieKey starts with the category and cannot gather the rows of one language, which the
  // relation from TAAL needs. DUP is required because a language has a row for each translated
  // category.
  rt::Key TaalKey{this, "TaalKey", {TAAL}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local TAALCATEGORIE TLC;

struct RAYON : rt::Table<RAYON> {
  static rt::TableInfo info();
  rt::Str<2> CODE{this, "CODE"};
  rt::Str<40> NAAM{this, "NAAM"};
  // Five digits with two decimals could hold 999.99; the rule in info() narrows it to 0 through
  // 100, so 12.50 passes and 100.01 does not.
  rt::Dec<5, 2> PROVISIE{this, "PROVISIE"};
  rt::Byte VERVALLEN{this, "VERVALLEN"};

  rt::Key CodeKey{this, "CodeKey", {CODE}, rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local RAYON RAY;

struct VERKOOPDOEL : rt::Table<VERKOOPDOEL> {
  static rt::TableInfo info();
  rt::Short BOEKJAAR{this, "BOEKJAAR"};
  rt::Long RELATIE{this, "RELATIE"};
  rt::Str<2> RAYON{this, "RAYON"};
  rt::Str<2> LAND{this, "LAND"};
  rt::Long MERK{this, "MERK"};  // a brand number (MRK:NUMMER)
  rt::Short GROEP{this, "GROEP"};
  rt::DimInt<rt::FieldType::Long, 12> OMZET{this, "OMZET"};   // element 1 is January
  rt::DimInt<rt::FieldType::Long, 12> MARGE{this, "MARGE"};
  rt::Dec<5, 2> MARGEPROCENT{this, "MARGEPROCENT"};
  rt::Byte MARGEAUTOCALC{this, "MARGEAUTOCALC"};

  // One target per year and subject; the subject keys list the latest year first.
  rt::Key BOEKJAARKEY{this, "BOEKJAARKEY", {BOEKJAAR, RELATIE, RAYON, LAND, MERK, GROEP}, rt::key::OPT,
                      "Extra sleutel om duplicaten te voorkomen"};
  // DUP is needed because one RELATIE can have several targets in a year that differ in, say,
  // MERK; BOEKJAARKEY is what rejects a true duplicate.
  rt::Key RelatieKey{this, "RelatieKey", {RELATIE, rt::desc(BOEKJAAR)}, rt::key::DUP | rt::key::OPT};
  // RAYON::info names this key as the way to a region's targets, so it has to keep its name and
  // its leading field.
  rt::Key RayonKey{this, "RayonKey", {RAYON, rt::desc(BOEKJAAR)}, rt::key::DUP | rt::key::OPT};
  rt::Key LandKey{this, "LandKey", {LAND, rt::desc(BOEKJAAR)}, rt::key::DUP | rt::key::OPT};
  rt::Key MerkKey{this, "MerkKey", {MERK, rt::desc(BOEKJAAR)}, rt::key::DUP | rt::key::OPT};
  rt::Key GroepKey{this, "GroepKey", {GROEP, rt::desc(BOEKJAAR)}, rt::key::DUP | rt::key::OPT};
};
extern thread_local VERKOOPDOEL VKD;

void register_code_tables();
