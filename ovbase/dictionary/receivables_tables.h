#pragma once
// Receivables, payments and bookkeeping input: the open-items work layout, payment reminders
// with the invoices they cover, posting suggestions for bank statement lines, the payment
// condition of each web-shop payment module, goods received whose purchase invoice is still
// to come, and the inbox of documents waiting to be booked.

#include "runtime/data/table.h"

// A work layout with no permanent file: each use names a fresh file before opening it. Open
// items fill it per invoice; other lists use it as scratch for their own totals.
struct OPENPOSTEN : rt::Table<OPENPOSTEN> {
  static rt::TableInfo info();
  rt::Long RELATIE{this, "RELATIE"};
  rt::Str<40> NAAM{this, "NAAM"};
  rt::Str<20> ZOEKNAAM{this, "ZOEKNAAM"};
  rt::Str<14> ARTIKEL{this, "ARTIKEL"};
  rt::Long STUKNUMMER{this, "STUKNUMMER"};
  rt::Long ID{this, "ID"};
  rt::Long FACTUUR{this, "FACTUUR"};
  rt::Byte BETALINGSCONDITIE{this, "BETALINGSCONDITIE"};
  rt::Long DATUM{this, "DATUM"};  // a day number
  rt::Short DAGENOUD{this, "DAGENOUD"};
  rt::Long VERVALDATUM{this, "VERVALDATUM"};  // a day number
  rt::Short DAGENVERVALLEN{this, "DAGENVERVALLEN"};
  rt::Dec<11, 2> DEBET{this, "DEBET"};
  rt::Dec<11, 2> CREDIT{this, "CREDIT"};
  rt::Dec<11, 2> SALDO{this, "SALDO"};
  rt::Dec<11, 2> DEBETVV{this, "DEBETVV"};
  rt::Dec<11, 2> CREDITVV{this, "CREDITVV"};
  rt::Dec<11, 2> SALDOVV{this, "SALDOVV"};
  rt::Str<3> VALUTA{this, "VALUTA"};
  rt::Str<1> MUNT{this, "MUNT"};
  // Day numbers of the first to fourth reminder.
  rt::DimInt<rt::FieldType::Long, 4> DATUMAANMANING{this, "DATUMAANMANING"};
  rt::Dec<5, 2> BETALINGSKORTINGPERCENTAGE{this, "BETALINGSKORTINGPERCENTAGE"};
  rt::Date BETALINGSKORTINGVERVALDATUM{this, "BETALINGSKORTINGVERVALDATUM"};
  rt::Dec<9, 2> BETALINGSKORTINGSALDO{this, "BETALINGSKORTINGSALDO"};
  rt::Dec<9, 2> BETALINGSKORTINGSALDOVV{this, "BETALINGSKORTINGSALDOVV"};
  rt::Byte TAG{this, "TAG"};

  rt::Key RelatieKey{this, "RelatieKey", {RELATIE, FACTUUR}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key Artikelkey{this, "Artikelkey", {ARTIKEL}, rt::key::DUP | rt::key::OPT};
  rt::Key BetalingsconditieKey{this, "BetalingsconditieKey", {BETALINGSCONDITIE},
                               rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local OPENPOSTEN OPP;

struct AANMANING : rt::Table<AANMANING> {
  static rt::TableInfo info();
  rt::Long ID{this, "ID"};
  rt::Long RELATIE{this, "RELATIE"};
  rt::Byte NUMMER{this, "NUMMER"};  // first to fourth reminder
  rt::Date DATUM{this, "DATUM"};
  rt::Date VERVALDATUM{this, "VERVALDATUM"};

  rt::Key IDKey{this, "IDKey", {ID}, rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT | rt::key::AUTO};
  rt::Key RelatieKey{this, "RelatieKey", {RELATIE}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local AANMANING AAN;

struct AANMANINGFACTUUR : rt::Table<AANMANINGFACTUUR> {
  static rt::TableInfo info();
  rt::Long ID{this, "ID"};
  rt::Long FACTUUR{this, "FACTUUR"};
  rt::Date FACTUURDATUM{this, "FACTUURDATUM"};
  rt::Dec<9, 2> SALDO{this, "SALDO"};  // open when the reminder was made

  rt::Key IDKey{this, "IDKey", {ID}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key FactuurKey{this, "FactuurKey", {FACTUUR}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local AANMANINGFACTUUR AAF;

// A bank line is matched on the counterparty's IBAN or on its payment reference; either may
// be blank, so both keys leave blanks out.
struct BOEKINGSVOORSTEL : rt::Table<BOEKINGSVOORSTEL> {
  static rt::TableInfo info();
  rt::Str<30> IBAN{this, "IBAN"};
  rt::Str<30> KENMERK{this, "KENMERK"};
  rt::Long RELATIE{this, "RELATIE"};
  rt::Long REKENING{this, "REKENING"};
  rt::Byte BTWCODE{this, "BTWCODE"};

  rt::Key IBANkey{this, "IBANkey", {IBAN}, rt::key::NOCASE | rt::key::OPT};
  rt::Key KenmerkKey{this, "KenmerkKey", {KENMERK}, rt::key::NOCASE | rt::key::OPT};
  rt::Key RelatieKey{this, "RelatieKey", {RELATIE}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key RekeningKey{this, "RekeningKey", {REKENING}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key BtwKey{this, "BtwKey", {BTWCODE}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local BOEKINGSVOORSTEL BKV;

struct BETAALMODULE : rt::Table<BETAALMODULE> {
  static rt::TableInfo info();
  rt::Str<20> MODULE{this, "MODULE"};
  rt::Byte BETALINGSCONDITIE{this, "BETALINGSCONDITIE"};

  rt::Key ModuleKey{this, "ModuleKey", {MODULE}, rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT};
  rt::Key BetalingsconditieKey{this, "BetalingsconditieKey", {BETALINGSCONDITIE},
                               rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local BETAALMODULE BTM;

// One row per purchase order, tied to the posting line that booked the receipt.
struct TEONTVANGENFACTUREN : rt::Table<TEONTVANGENFACTUREN> {
  static rt::TableInfo info();
  rt::Long INKOOPORDER{this, "INKOOPORDER"};
  rt::Long BOEKSTUK{this, "BOEKSTUK"};
  rt::Dec<5, 1> REGEL{this, "REGEL"};
  rt::Long RELATIE{this, "RELATIE"};
  rt::Long REKENING{this, "REKENING"};
  rt::Long PROJECT{this, "PROJECT"};
  rt::Dec<9, 2> GEBOEKT{this, "GEBOEKT"};  // excluding VAT

  rt::Key InkoopKey{this, "InkoopKey", {INKOOPORDER}, rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT};
  rt::Key BoekstukKey{this, "BoekstukKey", {BOEKSTUK, REGEL}, rt::key::NOCASE | rt::key::OPT};
  rt::Key RelatieKey{this, "RelatieKey", {RELATIE}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key RekeningKey{this, "RekeningKey", {REKENING}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key ProjectKey{this, "ProjectKey", {PROJECT}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local TEONTVANGENFACTUREN TOF;

struct TEBOEKEN : rt::Table<TEBOEKEN> {
  static rt::TableInfo info();
  rt::Long NUMMER{this, "NUMMER"};
  rt::Byte MARKER{this, "MARKER"};
  rt::Str<40> OMSCHRIJVING{this, "OMSCHRIJVING"};
  rt::Date DATUM{this, "DATUM"};
  rt::Time TIJD{this, "TIJD"};
  rt::Long USERID{this, "USERID"};  // the user the document waits for
  rt::Str<80> BESTAND{this, "BESTAND"};
  rt::Str<4> EXTENSIE{this, "EXTENSIE"};
  rt::Blob INHOUD{this, "INHOUD"};

  rt::Key NummerKey{this, "NummerKey", {NUMMER}, rt::key::PRIMARY | rt::key::OPT | rt::key::AUTO};
};
extern thread_local TEBOEKEN TBK;

// Adds the tables above to rt::Dictionary::instance().
void register_receivables_tables();
