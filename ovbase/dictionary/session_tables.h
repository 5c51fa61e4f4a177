#pragma once
// The installation's session and administration tables.

#include "runtime/data/table.h"

struct BASIS : rt::Table<BASIS> {
  static rt::TableInfo info();
  rt::Short NUMMER{this, "NUMMER"};
  rt::Str<30> NAAM{this, "NAAM"};
  rt::Str<30> MAP{this, "MAP"};
  rt::Str<8> WACHTWOORD{this, "WACHTWOORD"};
  rt::Str<3> VALUTA{this, "VALUTA"};
  rt::Str<1> MUNT{this, "MUNT"};
  rt::Str<5> INIT{this, "INIT"};

  rt::Key NummerKey{this, "NummerKey", {NUMMER}, rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local BASIS BAS;

struct BASISJAAR : rt::Table<BASISJAAR> {
  static rt::TableInfo info();
  rt::Short NUMMER{this, "NUMMER"};
  rt::Short JAAR{this, "JAAR"};
  rt::DimInt<rt::FieldType::Byte, 13> PERIODEGESLOTEN{this, "PERIODEGESLOTEN"};

  rt::Key BoekjaarKey{this, "BoekjaarKey", {NUMMER, JAAR}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local BASISJAAR BAJ;
