/*
 * Describes every table as a struct whose members are its fields and keys, each constructed with
 * the owning table and its own name. Members are initialised in declaration order and a key's
 * initialiser refers to fields, so fields stand above the keys built on them. The thread-local
 * object after each struct is that table's current record for the calling thread. An entry in
 * DAGBOEKJOURNAAL and its lines in GROOTBOEKJOURNAAL share an ID, and the lines carry the account,
 * relation, VAT code and cost centre that lead to the other tables.
 */
#pragma once
// The general ledger of an administration: the chart of accounts with its statement headings
// and the reference chart it maps to, the journals with their entries and posting lines, the
// year-end transfer rules, the VAT codes and the cost centres. Amounts on posting lines are
// signed: positive is debit, negative is credit.

#include "runtime/data/table.h"

// Inside the struct the fields RUBRIEK and RGS hide the table type and the record object of the
// same names, so code in a member would have to write ::RUBRIEK or ::RGS to reach those.
struct SCHEMA : rt::Table<SCHEMA> {
  static rt::TableInfo info();
  rt::Long NUMMER{this, "NUMMER"};
  rt::Str<30> NAAM{this, "NAAM"};
  rt::Str<1> SOORT{this, "SOORT"};  // B balance sheet, V loss, W profit
  rt::Short RUBRIEK{this, "RUBRIEK"};
  rt::Byte VERDICHTEN{this, "VERDICHTEN"};
  rt::Str<3> VALUTA{this, "VALUTA"};
  rt::Str<2> OB{this, "OB"};  // box of the VAT return the account feeds
  rt::Str<13> RGS{this, "RGS"};
  rt::Byte VERVALLEN{this, "VERVALLEN"};

  rt::Key NummerKey{this, "NummerKey", {NUMMER}, rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT};
  // Duplicates are allowed because several accounts can stand under one statement heading.
  rt::Key RubriekKey{this, "RubriekKey", {RUBRIEK}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key ValutaKey{this, "ValutaKey", {VALUTA}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  // Has no NOCASE, just like CodeKey of the reference chart, so both sides of the mapping treat
  // upper and lower case alike.
  rt::Key RGSkey{this, "RGSkey", {RGS}, rt::key::DUP | rt::key::OPT};
};
// Each thread has its own copy: a record filled on one thread is not seen on another, and a
// pointer to the object must not be used after its thread ends.
extern thread_local SCHEMA SCH;

struct RUBRIEK : rt::Table<RUBRIEK> {
  static rt::TableInfo info();
  rt::Short NUMMER{this, "NUMMER"};
  rt::Str<30> NAAM{this, "NAAM"};
  // Cells of the statement spreadsheet that receive the heading's name and balances.
  rt::Str<4> CELNAAM{this, "CELNAAM"};
  // Four characters hold a cell such as AB12, but AB123 is too long.
  rt::Str<4> CELSALDO{this, "CELSALDO"};
  rt::Str<4> CELVORIGBOEKJAAR{this, "CELVORIGBOEKJAAR"};

  rt::Key NummerKey{this, "NummerKey", {NUMMER}, rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local RUBRIEK RUB;

// CODE, OMSLAGCODE and the RGS field of an account are all 13 characters wide; widen them
// together, or a code may no longer fit where it is referred to.
struct REFERENTIEGROOTBOEKSCHEMA : rt::Table<REFERENTIEGROOTBOEKSCHEMA> {
  static rt::TableInfo info();
  rt::Str<13> CODE{this, "CODE"};
  rt::Str<10> NUMMER{this, "NUMMER"};
  rt::Str<255> OMSCHRIJVING{this, "OMSCHRIJVING"};
  rt::Str<1> DC{this, "DC"};
  rt::Byte NIVEAU{this, "NIVEAU"};
  rt::Str<13> OMSLAGCODE{this, "OMSLAGCODE"};  // code to use when the balance changes side

  rt::Key CodeKey{this, "CodeKey", {CODE}, rt::key::PRIMARY | rt::key::OPT};
  // Without DUP the number identifies a record just as CODE does, although CODE is the primary
  // key.
  rt::Key NummerKey{this, "NummerKey", {NUMMER}, rt::key::NOCASE | rt::key::OPT};
};
extern thread_local REFERENTIEGROOTBOEKSCHEMA RGS;

struct DAGBOEK : rt::Table<DAGBOEK> {
  static rt::TableInfo info();
  // A byte leaves room for 256 different values, and DAGBOEK in the journal entries has the same
  // type, so the two must change together.
  rt::Byte NUMMER{this, "NUMMER"};
  rt::Str<30> NAAM{this, "NAAM"};
  rt::Str<1> SOORT{this, "SOORT"};
  rt::Long REKENING{this, "REKENING"};
  rt::Str<10> BANKREKENING{this, "BANKREKENING"};
  rt::Str<30> IBAN{this, "IBAN"};
  rt::Str<1> FORMAAT{this, "FORMAAT"};
  rt::Byte VERVALLEN{this, "VERVALLEN"};

  rt::Key NummerKey{this, "NummerKey", {NUMMER},
                    rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT | rt::key::AUTO};
  rt::Key RekeningKey{this, "RekeningKey", {REKENING}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local DAGBOEK DGB;

// The head of one journal entry. ID ties it to its posting lines, while year, journal and document
// number together form a second unique key.
struct DAGBOEKJOURNAAL : rt::Table<DAGBOEKJOURNAAL> {
  static rt::TableInfo info();
  rt::Long ID{this, "ID"};
  rt::Short BOEKJAAR{this, "BOEKJAAR"};
  rt::Byte DAGBOEK{this, "DAGBOEK"};
  rt::Long STUKNUMMER{this, "STUKNUMMER"};
  rt::Str<3> VALUTA{this, "VALUTA"};
  // Nine digits of which six are decimals, so the largest value is 999.999999.
  rt::Dec<9, 6> KOERS{this, "KOERS"};
  rt::Date DATUM{this, "DATUM"};
  rt::Byte PERIODE{this, "PERIODE"};
  rt::Date VERVALDATUM{this, "VERVALDATUM"};
  rt::Long REKENING{this, "REKENING"};
  rt::Long RELATIE{this, "RELATIE"};
  rt::Byte BETALINGSCONDITIE{this, "BETALINGSCONDITIE"};
  rt::Long PROJECT{this, "PROJECT"};
  rt::Str<30> OMSCHRIJVING{this, "OMSCHRIJVING"};
  rt::Long FACTUUR{this, "FACTUUR"};
  rt::Byte INVOERCONTROLE{this, "INVOERCONTROLE"};
  rt::Dec<11, 2> BEGINSALDO{this, "BEGINSALDO"};
  rt::Dec<11, 2> EINDSALDO{this, "EINDSALDO"};
  rt::Str<1> OPDRACHT{this, "OPDRACHT"};  // B credit transfer, I direct debit
  rt::Short OPDRACHTBATCH{this, "OPDRACHTBATCH"};
  rt::Byte MARKER{this, "MARKER"};
  rt::Byte STATUS{this, "STATUS"};  // 0 ordinary, 8 year-end result, 9 opening balance

  rt::Key IDkey{this, "IDkey", {ID}, rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT | rt::key::AUTO};
  // Document numbers run per financial year and journal.
  rt::Key BoekjaarKey{this, "BoekjaarKey", {BOEKJAAR, DAGBOEK, STUKNUMMER}, rt::key::OPT | rt::key::AUTO};
  rt::Key DagboekKey{this, "DagboekKey", {DAGBOEK}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key RekeningKey{this, "RekeningKey", {REKENING}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key RelatieKey{this, "RelatieKey", {RELATIE}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key ValutaKey{this, "ValutaKey", {VALUTA}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key BetalingsconditieKey{this, "BetalingsconditieKey", {BETALINGSCONDITIE},
                               rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key ProjectKey{this, "ProjectKey", {PROJECT}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local DAGBOEKJOURNAAL DBJ;

// One posting line. Year, date and period are also fields of the entry, but the keys below use the
// line's own copies: a line whose year differs from its entry's is found under the line's year.
struct GROOTBOEKJOURNAAL : rt::Table<GROOTBOEKJOURNAAL> {
  static rt::TableInfo info();
  rt::Long ID{this, "ID"};
  rt::Dec<5, 1> REGEL{this, "REGEL"};
  rt::Short BOEKJAAR{this, "BOEKJAAR"};
  rt::Date DATUM{this, "DATUM"};
  rt::Byte PERIODE{this, "PERIODE"};
  rt::Long REKENING{this, "REKENING"};
  rt::Long RELATIE{this, "RELATIE"};
  rt::Str<30> OMSCHRIJVING{this, "OMSCHRIJVING"};
  rt::Dec<11, 2> BEDRAG{this, "BEDRAG"};
  rt::Dec<11, 2> BEDRAGVV{this, "BEDRAGVV"};  // in the entry's foreign currency
  rt::Byte BTWCODE{this, "BTWCODE"};
  rt::Dec<11, 2> BTWBEDRAG{this, "BTWBEDRAG"};
  rt::Byte BTWINCLUSIEF{this, "BTWINCLUSIEF"};
  rt::Long FACTUUR{this, "FACTUUR"};
  rt::Short KOSTENPLAATS{this, "KOSTENPLAATS"};
  rt::Long ORGID{this, "ORGID"};
  rt::Long ORGFACTUUR{this, "ORGFACTUUR"};

  // Lines are numbered per entry.
  rt::Key IDkey{this, "IDkey", {ID, REGEL}, rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT | rt::key::AUTO};
  // Year and account come first, so the lines of one account in one year lie together, ordered by
  // period. Reading a range of periods needs both leading values set.
  rt::Key BoekjaarRekeningKey{this, "BoekjaarRekeningKey", {BOEKJAAR, REKENING, PERIODE},
                              rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  // Keeps the lines of one invoice together by date, but only within a financial year; an invoice
  // with lines in two years is found in two places.
  rt::Key BoekjaarRelatieKey{this, "BoekjaarRelatieKey", {BOEKJAAR, RELATIE, FACTUUR, DATUM},
                             rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key RekeningKey{this, "RekeningKey", {REKENING}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key RelatieKey{this, "RelatieKey", {RELATIE}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key KostenplaatsKey{this, "KostenplaatsKey", {KOSTENPLAATS}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key BtwKey{this, "BtwKey", {BTWCODE}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local GROOTBOEKJOURNAAL GBJ;

struct BOEKINGSREGEL : rt::Table<BOEKINGSREGEL> {
  static rt::TableInfo info();
  rt::Long REKENINGVAN{this, "REKENINGVAN"};
  rt::Long REKENINGNAAR{this, "REKENINGNAAR"};

  // Each source account can have one rule, as the key has no DUP, while several source accounts
  // may share a destination.
  rt::Key RekeningKey{this, "RekeningKey", {REKENINGVAN}, rt::key::NOCASE | rt::key::OPT};
};
extern thread_local BOEKINGSREGEL BKR;

struct BTWCODE : rt::Table<BTWCODE> {
  static rt::TableInfo info();
  // Declared first, so the record fields are numbered one higher than their place in the
  // record: CODE is field 2, SOORT 4, VERLEGDPERCENTAGE 10.
  rt::Memo<180> VERLEGDOMSCHRIJVING{this, "VERLEGDOMSCHRIJVING"};
  // Moving the memo below the fields would make this field 1 instead of 2 and shift the others
  // too, so code that uses field numbers depends on this order.
  rt::Byte CODE{this, "CODE"};
  rt::Str<30> OMSCHRIJVING{this, "OMSCHRIJVING"};
  rt::Str<1> SOORT{this, "SOORT"};  // I purchase, V sales
  // Takes two decimals, up to 999.99, whereas VERLEGDPERCENTAGE is a byte and takes whole
  // percentages only.
  rt::Dec<5, 2> PERCENTAGE{this, "PERCENTAGE"};
  rt::Long REKENING{this, "REKENING"};
  rt::Long REKENINGKORTING{this, "REKENINGKORTING"};
  rt::Byte ONBELAST{this, "ONBELAST"};
  rt::Byte VERLEGD{this, "VERLEGD"};
  rt::Byte VERLEGDPERCENTAGE{this, "VERLEGDPERCENTAGE"};  // share for the blocked G-account
  rt::Byte FICTIEF{this, "FICTIEF"};
  rt::Long FICTIEFREKENINGAFDRACHT{this, "FICTIEFREKENINGAFDRACHT"};
  rt::Long FICTIEFREKENINGVORDERING{this, "FICTIEFREKENINGVORDERING"};

  rt::Key CodeKey{this, "CodeKey", {CODE}, rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT | rt::key::AUTO};
  // Several VAT codes may post to the same account, hence DUP.
  rt::Key RekeningKey{this, "RekeningKey", {REKENING}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local BTWCODE BTW;

struct KOSTENPLAATS : rt::Table<KOSTENPLAATS> {
  static rt::TableInfo info();
  // Has the same type as KOSTENPLAATS on the posting lines, which refers to it.
  rt::Short NUMMER{this, "NUMMER"};
  rt::Str<30> NAAM{this, "NAAM"};
  // Same digits and decimals as BEDRAG on the posting lines, so the two compare to the cent.
  rt::Dec<11, 2> BUDGET{this, "BUDGET"};
  rt::Byte VERVALLEN{this, "VERVALLEN"};

  rt::Key NummerKey{this, "NummerKey", {NUMMER},
                    rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT | rt::key::AUTO};
};
extern thread_local KOSTENPLAATS KST;

// Adds the tables above to rt::Dictionary::instance().
void register_ledger_tables();
