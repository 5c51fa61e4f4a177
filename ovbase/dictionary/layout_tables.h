#pragma once
// Tables that serve many subsystems at once: the document layouts and their controls, the
// free notes attached to any record, the log of e-mail sent to relations, and the two
// plain-file tables through which text and fixed-record files are written and read.

#include "runtime/data/table.h"

struct LAYOUT : rt::Table<LAYOUT> {
  static rt::TableInfo info();
  rt::Byte NUMMER{this, "NUMMER"};
  rt::Str<40> OMSCHRIJVING{this, "OMSCHRIJVING"};
  rt::Str<1> SOORT{this, "SOORT"};
  rt::Str<20> DOCUMENT{this, "DOCUMENT"};
  rt::Byte SYSTEEM{this, "SYSTEEM"};
  rt::Str<20> FONT{this, "FONT"};
  rt::Byte FONTSIZE{this, "FONTSIZE"};
  rt::Short FONTSTYLE{this, "FONTSTYLE"};
  rt::Byte LANDSCAPE{this, "LANDSCAPE"};
  rt::Short ADMINISTRATIE{this, "ADMINISTRATIE"};

  rt::Key NummerKey{this, "NummerKey", {NUMMER},
                    rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT | rt::key::AUTO};
};
extern thread_local LAYOUT LAY;

struct LAYOUTCONTROL : rt::Table<LAYOUTCONTROL> {
  static rt::TableInfo info();
  rt::Byte LAYOUT{this, "LAYOUT"};
  rt::Byte BAND{this, "BAND"};
  rt::UShort BANDEDITORHOOGTE{this, "BANDEDITORHOOGTE"};
  rt::UShort CONTROL{this, "CONTROL"};
  rt::Str<20> OMSCHRIJVING{this, "OMSCHRIJVING"};
  rt::Byte TYPE{this, "TYPE"};
  rt::Str<20> DATABASEVELD{this, "DATABASEVELD"};
  rt::Short XPOS{this, "XPOS"};
  rt::Short YPOS{this, "YPOS"};
  rt::UShort HOOGTE{this, "HOOGTE"};
  rt::UShort BREEDTE{this, "BREEDTE"};
  rt::Str<200> TEKST{this, "TEKST"};
  rt::Str<30> FONT{this, "FONT"};
  rt::Byte FONTSIZE{this, "FONTSIZE"};
  rt::Byte FONTBOLD{this, "FONTBOLD"};
  rt::Byte FONTITALIC{this, "FONTITALIC"};
  rt::Long FONTCOLOR{this, "FONTCOLOR"};
  rt::Str<1> UITLIJNING{this, "UITLIJNING"};
  rt::Byte TRANSPARANT{this, "TRANSPARANT"};
  rt::Byte HIDE{this, "HIDE"};
  rt::Byte SYSTEM{this, "SYSTEM"};

  rt::Key LayoutKey{this, "LayoutKey", {LAYOUT, CONTROL}, rt::key::NOCASE | rt::key::OPT};
};
extern thread_local LAYOUTCONTROL LYC;

struct MEMOSYSTEEM : rt::Table<MEMOSYSTEEM> {
  static rt::TableInfo info();
  rt::Str<3> CODE{this, "CODE"};
  rt::Long ID{this, "ID"};
  rt::Date DATUM{this, "DATUM"};
  rt::Memo<1000> MEMO{this, "MEMO"};

  rt::Key CodeKey{this, "CodeKey", {CODE, ID}, rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local MEMOSYSTEEM MMS;

struct LOGMAIL : rt::Table<LOGMAIL> {
  static rt::TableInfo info();
  rt::Long RELATIE{this, "RELATIE"};
  rt::Str<40> EMAILADRES{this, "EMAILADRES"};
  rt::Str<40> ONDERWERP{this, "ONDERWERP"};
  rt::Str<80> BIJLAGE{this, "BIJLAGE"};
  rt::Date DATUM{this, "DATUM"};
  rt::Time TIJD{this, "TIJD"};
  rt::Str<30> GEBRUIKER{this, "GEBRUIKER"};

  // Both keys list the newest message first.
  rt::Key RelatieKey{this, "RelatieKey", {RELATIE, rt::desc(DATUM), rt::desc(TIJD)},
                     rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key DatumKey{this, "DatumKey", {rt::desc(DATUM), rt::desc(TIJD)},
                   rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local LOGMAIL LGM;

// One line of a text file, named per use by the thread's BST::EXPORT.
struct EXPORT : rt::Table<EXPORT> {
  static rt::TableInfo info();
  rt::Str<1024> DATARECORD{this, "DATARECORD"};
};
extern thread_local EXPORT EXP;

// One 52-byte record of a bank payment file: 50 characters and the line end, written without
// any further separator. Shares BST::EXPORT with EXPORT.
struct CLIEOP03 : rt::Table<CLIEOP03> {
  static rt::TableInfo info();
  rt::Str<52> DATA{this, "DATA"};
};
extern thread_local CLIEOP03 CLI;

// Adds the tables above to rt::Dictionary::instance().
void register_layout_tables();
