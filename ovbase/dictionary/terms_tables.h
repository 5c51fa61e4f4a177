/*
 * Lays out the records of the three kinds of trading terms, with one buffer per thread for each.
 * Other tables refer to them by CODE or NUMMER, the field under the primary key, so those values
 * must be unique.
 */
#pragma once
// Trading terms: payment conditions, shipping methods and currencies.

#include "runtime/data/table.h"

struct BETALINGSCONDITIE : rt::Table<BETALINGSCONDITIE> {
  static rt::TableInfo info();
  rt::Byte CODE{this, "CODE"};
  rt::Str<40> OMSCHRIJVING{this, "OMSCHRIJVING"};
  rt::Byte TERMIJN{this, "TERMIJN"};
  rt::Str<1> BETAALWIJZE{this, "BETAALWIJZE"};
  rt::Byte INKOOP{this, "INKOOP"};
  rt::Byte VERKOOP{this, "VERKOOP"};
  // The type reaches 999.99, but the rule in info() stops at 100; 100.00 needs all five digits.
  rt::Dec<5, 2> KORTING{this, "KORTING"};
  rt::Byte KORTINGTERMIJN{this, "KORTINGTERMIJN"};
  rt::Memo<400> KORTINGOMSCHRIJVING{this, "KORTINGOMSCHRIJVING"};  // printed on the invoice

  rt::Key CodeKey{this, "CodeKey", {CODE},
                  rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT | rt::key::AUTO};
};
extern thread_local BETALINGSCONDITIE BTC;

struct VERZENDWIJZE : rt::Table<VERZENDWIJZE> {
  static rt::TableInfo info();
  rt::Byte NUMMER{this, "NUMMER"};
  rt::Str<40> OMSCHRIJVING{this, "OMSCHRIJVING"};
  rt::Dec<7, 2> VERZENDKOSTEN{this, "VERZENDKOSTEN"};
  rt::Dec<7, 2> VERZENDKOSTENVERVALLEN{this, "VERZENDKOSTENVERVALLEN"};
  rt::Byte VERZENDKOSTENHANDMATIG{this, "VERZENDKOSTENHANDMATIG"};
  rt::Short BTWCODE{this, "BTWCODE"};
  rt::Long REKENING{this, "REKENING"};
  rt::Byte WEB{this, "WEB"};
  rt::Byte ONLINE{this, "ONLINE"};
  rt::Byte VERVOERDER{this, "VERVOERDER"};

  rt::Key NummerKey{this, "NummerKey", {NUMMER},
                    rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT | rt::key::AUTO};
  // DUP, since several shipping methods can share one BTWCODE; OPT leaves out the methods that
  // have none.
  rt::Key BtwCodeKey{this, "BtwCodeKey", {BTWCODE}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key RekeningKey{this, "RekeningKey", {REKENING}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local VERZENDWIJZE VZW;

struct VALUTA : rt::Table<VALUTA> {
  static rt::TableInfo info();
  rt::Str<3> CODE{this, "CODE"};
  rt::Str<30> NAAM{this, "NAAM"};
  rt::Str<1> MUNT{this, "MUNT"};
  // Six of the nine digits are decimals, so the highest value is 999.999999.
  rt::Dec<9, 6> KOERS{this, "KOERS"};
  rt::Dec<7, 2> AFRONDING{this, "AFRONDING"};

  // No AUTO here, unlike the primary keys of the two tables above: the code is text, such as
  // "EUR", and not a number to count up.
  rt::Key CodeKey{this, "CodeKey", {CODE}, rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local VALUTA VAL;

void register_terms_tables();
