/*
 * Declares the records of three price tables and the group table, each a struct over rt::Table
 * with its fields, its keys and a static info() for the rest of its description. Each field and
 * key is given its owner and its own name as text; rules and relations refer to it by that text,
 * so a rename must be carried through to the info() functions. Members are initialized in the
 * order they are declared, which is why the keys stand below the fields they are built from.
 */
#pragma once
// Prices of an administration: sales prices per article and currency, purchase prices per
// supplier, article and currency, customers' price agreements per article or article group,
// and the groups of relations and articles with their default accounts, VAT codes and terms.
//
// The three price tables share one scheme of quantity breaks: STAFFELS "G" none, "P" a price
// per level, "K" a discount per level; levels 2 to 4 start at STAFFEL2 to STAFFEL4.

#include "runtime/data/table.h"

// The primary ArtikelKey identifies a row by article and currency, so an article sold in two
// currencies has two rows, each with its own breaks and promotional price.
struct PRIJSVERKOOP : rt::Table<PRIJSVERKOOP> {
  static rt::TableInfo info();
  rt::Str<14> ARTIKEL{this, "ARTIKEL"};
  rt::Str<3> VALUTA{this, "VALUTA"};
  rt::Dec<11, 2> PRIJS{this, "PRIJS"};
  rt::Dec<5, 2> KORTING{this, "KORTING"};
  rt::Dec<11, 2> ADVIESPRIJS{this, "ADVIESPRIJS"};
  rt::Dec<11, 2> ACTIEPRIJS{this, "ACTIEPRIJS"};
  rt::Date ACTIEDATUMIN{this, "ACTIEDATUMIN"};
  rt::Date ACTIEDATUMUIT{this, "ACTIEDATUMUIT"};
  rt::Dec<11, 2> BODEMPRIJS{this, "BODEMPRIJS"};
  rt::Str<1> STAFFELS{this, "STAFFELS"};
  // The quantity at which level 2 starts. With STAFFEL2 to STAFFEL4 at 10, 50 and 100, a quantity
  // of 60 falls in level 3: PRIJS3 applies under scheme "P", KORTING3 under "K". Level 1 has no
  // starting quantity of its own and uses PRIJS and KORTING.
  rt::Long STAFFEL2{this, "STAFFEL2"};
  rt::Long STAFFEL3{this, "STAFFEL3"};
  rt::Long STAFFEL4{this, "STAFFEL4"};
  rt::Dec<11, 2> PRIJS2{this, "PRIJS2"};
  rt::Dec<11, 2> PRIJS3{this, "PRIJS3"};
  rt::Dec<11, 2> PRIJS4{this, "PRIJS4"};
  rt::Dec<5, 2> KORTING2{this, "KORTING2"};
  rt::Dec<5, 2> KORTING3{this, "KORTING3"};
  rt::Dec<5, 2> KORTING4{this, "KORTING4"};
  rt::Date MUTATIEDATUM{this, "MUTATIEDATUM"};

  rt::Key ArtikelKey{this, "ArtikelKey", {ARTIKEL, VALUTA}, rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT};
  // Needs DUP because many articles share a currency; ArtikelKey cannot serve a search by currency
  // alone, as VALUTA is only its second part.
  rt::Key ValutaKey{this, "ValutaKey", {VALUTA}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local PRIJSVERKOOP PRV;

// Differs from the sales prices in that the supplier is part of the identity: the same article and
// currency can occur once for each RELATIE.
struct PRIJSINKOOP : rt::Table<PRIJSINKOOP> {
  static rt::TableInfo info();
  rt::Str<14> ARTIKEL{this, "ARTIKEL"};
  rt::Str<3> VALUTA{this, "VALUTA"};
  rt::Long RELATIE{this, "RELATIE"};
  rt::Dec<11, 2> PRIJS{this, "PRIJS"};
  rt::Dec<5, 2> KORTING{this, "KORTING"};
  rt::Str<1> STAFFELS{this, "STAFFELS"};
  rt::Long STAFFEL2{this, "STAFFEL2"};
  rt::Long STAFFEL3{this, "STAFFEL3"};
  rt::Long STAFFEL4{this, "STAFFEL4"};
  rt::Dec<11, 2> PRIJS2{this, "PRIJS2"};
  rt::Dec<11, 2> PRIJS3{this, "PRIJS3"};
  rt::Dec<11, 2> PRIJS4{this, "PRIJS4"};
  rt::Dec<5, 2> KORTING2{this, "KORTING2"};
  rt::Dec<5, 2> KORTING3{this, "KORTING3"};
  rt::Dec<5, 2> KORTING4{this, "KORTING4"};
  rt::Dec<11, 2> ACTIEPRIJS{this, "ACTIEPRIJS"};
  rt::Date ACTIEDATUMIN{this, "ACTIEDATUMIN"};
  rt::Date ACTIEDATUMUIT{this, "ACTIEDATUMUIT"};
  rt::Str<14> BESTELCODE{this, "BESTELCODE"};
  rt::Str<40> BESTELOMSCHRIJVING{this, "BESTELOMSCHRIJVING"};
  // Field numbers follow the order of declaration: ARTIKEL is 1, STAFFELS 6, BESTELCODE 19 and
  // this memo 21. A field inserted higher up would shift the numbers after it.
  rt::Memo<400> BESTELOMSCHRIJVINGUITGEBREID{this, "BESTELOMSCHRIJVINGUITGEBREID"};  // field 21
  rt::Byte BESTELOMSCHRIJVINGUITGEBREIDORDER{this, "BESTELOMSCHRIJVINGUITGEBREIDORDER"};
  rt::Long BESTELAANTAL{this, "BESTELAANTAL"};
  rt::Str<3> BESTELEENHEID{this, "BESTELEENHEID"};
  rt::Long BESTELVERPAKKING{this, "BESTELVERPAKKING"};
  rt::Long BESTELVERHOUDING{this, "BESTELVERHOUDING"};
  rt::Short LEVERTIJD{this, "LEVERTIJD"};
  rt::Date MUTATIEDATUM{this, "MUTATIEDATUM"};

  // RELATIE leads, so the prices of one supplier lie together. ArtikelKey below serves the
  // opposite question, which suppliers have a price for an article.
  rt::Key RelatieKey{this, "RelatieKey", {RELATIE, ARTIKEL, VALUTA},
                     rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT};
  rt::Key ArtikelKey{this, "ArtikelKey", {ARTIKEL}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key ValutaKey{this, "ValutaKey", {VALUTA}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  // An order code is looked up within one supplier. DUP lets the code recur there, for instance on
  // the rows of one article in two currencies.
  rt::Key BestelCodeKey{this, "BestelCodeKey", {RELATIE, BESTELCODE}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local PRIJSINKOOP PRI;

struct PRIJSAFSPRAAK : rt::Table<PRIJSAFSPRAAK> {
  static rt::TableInfo info();
  rt::Long RELATIE{this, "RELATIE"};
  rt::Str<3> VALUTA{this, "VALUTA"};
  // Inside this struct the name GROEP means this field and hides the table type declared further
  // down; write ::GROEP where the type is meant.
  rt::Short GROEP{this, "GROEP"};      // for an agreement over an article group
  rt::Str<14> ARTIKEL{this, "ARTIKEL"};  // for an agreement over one article
  rt::Dec<9, 2> PRIJS{this, "PRIJS"};
  rt::Dec<5, 2> KORTING{this, "KORTING"};
  // A number, not to be confused with STAFFELS below, which holds the letter of the break scheme.
  rt::Byte STAFFEL{this, "STAFFEL"};
  rt::Real EAN{this, "EAN"};
  rt::Str<1> STAFFELS{this, "STAFFELS"};
  rt::Long STAFFEL2{this, "STAFFEL2"};
  rt::Long STAFFEL3{this, "STAFFEL3"};
  rt::Long STAFFEL4{this, "STAFFEL4"};
  rt::Dec<11, 2> PRIJS2{this, "PRIJS2"};
  rt::Dec<11, 2> PRIJS3{this, "PRIJS3"};
  rt::Dec<11, 2> PRIJS4{this, "PRIJS4"};
  rt::Dec<5, 2> KORTING2{this, "KORTING2"};
  rt::Dec<5, 2> KORTING3{this, "KORTING3"};
  rt::Dec<5, 2> KORTING4{this, "KORTING4"};
  rt::Date MUTATIEDATUM{this, "MUTATIEDATUM"};

  // ARTIKEL and GROEP are both part of the key, so one customer can have an agreement on a single
  // article and another on a whole group in the same currency.
  rt::Key RelatieKey{this, "RelatieKey", {RELATIE, VALUTA, ARTIKEL, GROEP},
                     rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT};
  // GROEP::info() names this key to find the agreements of a group when it is renumbered or
  // deleted, so GROEP has to stay its first part.
  rt::Key GroepKey{this, "GroepKey", {GROEP}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key ArtikelKey{this, "ArtikelKey", {ARTIKEL}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key ValutaKey{this, "ValutaKey", {VALUTA}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local PRIJSAFSPRAAK PRA;

struct GROEP : rt::Table<GROEP> {
  static rt::TableInfo info();
  // The number that price agreements, articles and relations store in their GROEP field; it has
  // the same type as PRIJSAFSPRAAK::GROEP and the two should change together.
  rt::Short NUMMER{this, "NUMMER"};
  rt::Str<30> NAAM{this, "NAAM"};
  rt::Str<1> SOORT{this, "SOORT"};  // "D" debtors, "C" creditors, "P" prospects, "A" articles
  rt::Long REKENING{this, "REKENING"};
  rt::Long REKENINGOPBRENGST{this, "REKENINGOPBRENGST"};
  rt::Long REKENINGKOSTEN{this, "REKENINGKOSTEN"};
  rt::Long REKENINGVOORSCHOTNOTA{this, "REKENINGVOORSCHOTNOTA"};
  rt::Byte BTWCODE{this, "BTWCODE"};
  rt::Byte BTWCODEINKOOP{this, "BTWCODEINKOOP"};
  // The group's default agreement terms start here. GROEP::info() limits this level to 0 .. 4 and
  // the two discounts below to 0 .. 100.
  rt::Byte AFSPRAAKSTAFFEL{this, "AFSPRAAKSTAFFEL"};
  rt::Dec<5, 2> AFSPRAAKKORTING{this, "AFSPRAAKKORTING"};
  rt::Dec<5, 2> AFSPRAAKFACTUURKORTING{this, "AFSPRAAKFACTUURKORTING"};
  rt::Byte INTRASTAT{this, "INTRASTAT"};
  rt::Long KLEUR{this, "KLEUR"};
  rt::Str<40> AFBEELDING{this, "AFBEELDING"};
  rt::Str<40> DATASHEET{this, "DATASHEET"};

  rt::Key NummerKey{this, "NummerKey", {NUMMER},
                    rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT | rt::key::AUTO};
  rt::Key RekeningKey{this, "RekeningKey", {REKENING}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key BtwKey{this, "BtwKey", {BTWCODE}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local GROEP GRP;

// Adds the tables above to rt::Dictionary::instance().
void register_price_tables();
