#pragma once
// Agricultural, dangerous-goods and workshop code tables: livestock categories, feed types,
// the queue of nutrient-cycle delivery messages, dangerous-goods codes and repair statuses.

#include "runtime/data/table.h"

struct STALDIER : rt::Table<STALDIER> {
  static rt::TableInfo info();
  rt::Byte CODE{this, "CODE"};
  rt::Str<30> SOORT{this, "SOORT"};
  rt::Byte GRAAS{this, "GRAAS"};  // 0 stable animal, 1 grazing animal

  rt::Key CodeKey{this, "CodeKey", {CODE}, rt::key::PRIMARY | rt::key::OPT};
};
extern thread_local STALDIER STL;

struct VOERSOORT : rt::Table<VOERSOORT> {
  static rt::TableInfo info();
  rt::Short CODE{this, "CODE"};
  rt::Str<40> OMSCHRIJIVNG{this, "OMSCHRIJIVNG"};  // spelled so in the stored files

  rt::Key CodeKey{this, "CodeKey", {CODE}, rt::key::PRIMARY | rt::key::OPT};
};
extern thread_local VOERSOORT VRS;

struct KRINGLOOPWIJZERLEVERINGSBERICHT : rt::Table<KRINGLOOPWIJZERLEVERINGSBERICHT> {
  static rt::TableInfo info();
  rt::Long ID{this, "ID"};
  rt::Long FACTUUR{this, "FACTUUR"};
  rt::Date DATUM{this, "DATUM"};
  rt::Byte STATUS{this, "STATUS"};  // 0 to be sent, 1 sent, 2 rejected, 3 data incomplete
  rt::Str<20> NUMMER{this, "NUMMER"};
  rt::Blob BERICHT{this, "BERICHT"};
  rt::Blob ANTWOORD{this, "ANTWOORD"};

  rt::Key IDkey{this, "IDkey", {ID}, rt::key::PRIMARY | rt::key::OPT | rt::key::AUTO};
  rt::Key FactuurKey{this, "FactuurKey", {FACTUUR}, rt::key::DUP | rt::key::OPT};
  rt::Key StatusKey{this, "StatusKey", {STATUS}, rt::key::DUP | rt::key::OPT};
};
extern thread_local KRINGLOOPWIJZERLEVERINGSBERICHT KLB;

struct ADRCODE : rt::Table<ADRCODE> {
  static rt::TableInfo info();
  rt::Short CODE{this, "CODE"};
  rt::Str<40> OMSCHRIJVING{this, "OMSCHRIJVING"};
  rt::Memo<400> INFO{this, "INFO"};  // numbered here: CATEGORIE is field 4, MAXIMUM 6
  rt::Byte CATEGORIE{this, "CATEGORIE"};
  rt::Dec<3, 1> KLASSE{this, "KLASSE"};
  rt::Short MAXIMUM{this, "MAXIMUM"};

  rt::Key CodeKey{this, "CodeKey", {CODE}, rt::key::PRIMARY | rt::key::OPT | rt::key::AUTO};
};
extern thread_local ADRCODE ADR;

struct REPARATIESTATUS : rt::Table<REPARATIESTATUS> {
  static rt::TableInfo info();
  rt::Byte NUMMER{this, "NUMMER"};
  rt::Str<30> OMSCHRIJVING{this, "OMSCHRIJVING"};

  rt::Key NummerKey{this, "NummerKey", {NUMMER},
                    rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT | rt::key::AUTO};
};
extern thread_local REPARATIESTATUS RPS;

void register_agri_tables();
