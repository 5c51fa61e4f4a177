/*
 * Declares four document records, each a struct over rt::Table with its fields, its keys and a
 * static info() that supplies relations and rules. Rules, links and sorts find the members by the
 * text passed to them, so member and text must be renamed together with the info() functions.
 * Fields come first, because members are initialized in the order of declaration and the keys are
 * built from them. The extern buffers are thread_local: each thread fills and reads its own
 * record.
 */
#pragma once
// The document tables beside the sales cycle: sales call-off contracts with their contract
// lines, purchase orders and price requests, and workshop repairs. Purchase orders and repairs
// keep their lines in the shared line table REGEL.

#include "runtime/data/table.h"

// The head of a call-off contract. What is called off stands in VERKOOPAFROEPREGEL rows, which
// carry this NUMMER in their CONTACT field.
struct VERKOOPAFROEPCONTRACT : rt::Table<VERKOOPAFROEPCONTRACT> {
  static rt::TableInfo info();
  rt::Long NUMMER{this, "NUMMER"};
  rt::Str<3> VALUTA{this, "VALUTA"};
  rt::Long RELATIE{this, "RELATIE"};
  rt::Long PERSOON{this, "PERSOON"};
  rt::Long AFLEVERADRES{this, "AFLEVERADRES"};
  rt::Byte BETALINGSCONDITIE{this, "BETALINGSCONDITIE"};
  rt::Byte VERZENDWIJZE{this, "VERZENDWIJZE"};
  rt::Str<2> RAYON{this, "RAYON"};
  rt::Str<40> REFERENTIE{this, "REFERENTIE"};
  rt::Date DATUM{this, "DATUM"};
  rt::Date DATUMSTART{this, "DATUMSTART"};
  rt::Date DATUMEIND{this, "DATUMEIND"};
  rt::Byte VOORTGANGINDICATOR{this, "VOORTGANGINDICATOR"};
  rt::Byte AFGEDRUKT{this, "AFGEDRUKT"};
  // VERKOOPAFROEPCONTRACT::info() accepts only 0, 1, 2 and 9; the gap is deliberate to the check,
  // so a new status such as 3 has to be added there first.
  rt::Byte STATUS{this, "STATUS"};
  rt::Str<80> DOCUMENTNAAM{this, "DOCUMENTNAAM"};
  rt::Memo<2048> OPMERKINGINTERN{this, "OPMERKINGINTERN"};
  rt::Memo<2048> OPMERKINGEXTERN{this, "OPMERKINGEXTERN"};
  rt::Blob DOCUMENTIMAGE{this, "DOCUMENTIMAGE"};

  // Descending, so reading along the key gives the contract with the highest number first; AUTO
  // has the number assigned on insert.
  rt::Key NummerKey{this, "NummerKey", {rt::desc(NUMMER)},
                    rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT | rt::key::AUTO};
  // Groups contracts by status with the highest number first in each: numbers 7 and 9 of one
  // status come out as 9, 7.
  rt::Key StatusKey{this, "StatusKey", {STATUS, rt::desc(NUMMER)}, rt::key::DUP | rt::key::OPT};
  rt::Key ValutaKey{this, "ValutaKey", {VALUTA}, rt::key::DUP | rt::key::OPT};
  // The address is the second part, so the key serves both all contracts of a relation and those
  // for one of its addresses.
  rt::Key RelatieKey{this, "RelatieKey", {RELATIE, AFLEVERADRES}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key PersoonKey{this, "PersoonKey", {PERSOON}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key BetalingsconditieKey{this, "BetalingsconditieKey", {BETALINGSCONDITIE},
                               rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key VerendwijzeKey{this, "VerendwijzeKey", {VERZENDWIJZE}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key RayonKey{this, "RayonKey", {RAYON}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local VERKOOPAFROEPCONTRACT VAC;

// A line has two identities: ID, which order lines in REGEL refer to, and the pair of CONTACT and
// POSITIE, which places it within its contract.
struct VERKOOPAFROEPREGEL : rt::Table<VERKOOPAFROEPREGEL> {
  static rt::TableInfo info();
  // REGEL rows store this value in AFROEPCONTRACT, and VERKOOPAFROEPREGEL::info() forbids changing
  // it or deleting the line while such a row exists.
  rt::UShort ID{this, "ID"};
  rt::Long CONTACT{this, "CONTACT"};  // the contract number
  rt::Short POSITIE{this, "POSITIE"};
  rt::Str<14> ARTIKEL{this, "ARTIKEL"};
  rt::Str<40> OMSCHRIJVING{this, "OMSCHRIJVING"};
  rt::Long AANTAL{this, "AANTAL"};
  rt::Str<3> EENHEID{this, "EENHEID"};
  // Set to 1 by the prime function in VERKOOPAFROEPREGEL::info(), so it is not zero in a record
  // that function has handled.
  rt::Dec<7, 2> EENHEIDPRIJS{this, "EENHEIDPRIJS"};
  rt::Byte EENHEIDPRIJSVERMENIGVULDIGING{this, "EENHEIDPRIJSVERMENIGVULDIGING"};
  rt::Byte MAGAZIJN{this, "MAGAZIJN"};
  rt::Dec<9, 2> PRIJS{this, "PRIJS"};
  rt::Dec<5, 2> KORTING{this, "KORTING"};
  rt::Dec<9, 2> BEDRAG{this, "BEDRAG"};
  rt::Byte OMSCHRIJVINGUITGEBREIDFACTUUR{this, "OMSCHRIJVINGUITGEBREIDFACTUUR"};
  rt::Memo<1000> OMSCHRIJVINGUITGEBREID{this, "OMSCHRIJVINGUITGEBREID"};

  rt::Key IdKey{this, "IdKey", {ID}, rt::key::PRIMARY | rt::key::OPT | rt::key::AUTO};
  // POSITIE is numbered per contract.
  rt::Key ContractKey{this, "ContractKey", {CONTACT, POSITIE}, rt::key::OPT | rt::key::AUTO};
  // DUP because an article can stand in many contracts, and more than once in the same one.
  rt::Key ArtikelKey{this, "ArtikelKey", {ARTIKEL}, rt::key::DUP | rt::key::OPT};
  rt::Key MagazijnKey{this, "MagazijnKey", {MAGAZIJN}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local VERKOOPAFROEPREGEL VAR;

// Identified by ID, while NUMMER and VOLGNUMMER together form the number of the document. Lines
// and invoices still to be received link to ID.
struct INKOOPORDER : rt::Table<INKOOPORDER> {
  static rt::TableInfo info();
  rt::Long ID{this, "ID"};
  rt::Long NUMMER{this, "NUMMER"};
  rt::Byte VOLGNUMMER{this, "VOLGNUMMER"};
  rt::Date DATUM{this, "DATUM"};
  rt::Date LEVERDATUM{this, "LEVERDATUM"};
  rt::Long RELATIE{this, "RELATIE"};
  rt::Long PERSOON{this, "PERSOON"};
  rt::Long FACTUUR{this, "FACTUUR"};
  rt::Str<3> VALUTA{this, "VALUTA"};
  rt::Long PROJECT{this, "PROJECT"};
  rt::Str<40> REFERENTIE{this, "REFERENTIE"};
  rt::Str<40> OPMERKING{this, "OPMERKING"};
  rt::Str<20> BEVESTIGING{this, "BEVESTIGING"};
  rt::Byte BETALINGSCONDITIE{this, "BETALINGSCONDITIE"};
  rt::Byte VERZENDWIJZE{this, "VERZENDWIJZE"};
  rt::Byte DIRECTELEVERING{this, "DIRECTELEVERING"};
  // This field and AFNEMERADRES name the customer and address of a direct delivery; RELATIE above
  // is the supplier. They share AfleverKey.
  rt::Long AFNEMER{this, "AFNEMER"};
  rt::Long AFNEMERADRES{this, "AFNEMERADRES"};
  rt::Byte BLOKKADE{this, "BLOKKADE"};
  rt::Byte AFGEDRUKT{this, "AFGEDRUKT"};
  rt::Dec<11, 2> GEBOEKT{this, "GEBOEKT"};
  rt::Dec<9, 6> KOERS{this, "KOERS"};
  // Opens one of the purchase list's sorts and follows STATUS in another, both in
  // INKOOPORDER::info(); no key of this record contains it.
  rt::Byte MARKER{this, "MARKER"};
  rt::Byte STATUS{this, "STATUS"};

  // Both the ID and the purchase order number are numbered on insert.
  rt::Key IDkey{this, "IDkey", {ID}, rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT | rt::key::AUTO};
  // Exists beside NummerKey so that NUMMER can be numbered on its own. It allows duplicates
  // because the same number may return with another VOLGNUMMER.
  rt::Key AutoNumKey{this, "AutoNumKey", {NUMMER}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT | rt::key::AUTO};
  // Has no DUP flag: 1001 with sequence 0 and 1001 with sequence 1 can both exist, but a second
  // 1001 with sequence 1 cannot.
  rt::Key NummerKey{this, "NummerKey", {NUMMER, VOLGNUMMER}, rt::key::NOCASE | rt::key::OPT};
  // NUMMER runs downwards within a status; the upward order is a separate sort in
  // INKOOPORDER::info().
  rt::Key StatusKey{this, "StatusKey", {STATUS, rt::desc(NUMMER)}, rt::key::DUP | rt::key::OPT};
  // FACTUUR as second part keeps a supplier's orders for the same invoice together.
  rt::Key RelatieKey{this, "RelatieKey", {RELATIE, FACTUUR}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key PersoonKey{this, "PersoonKey", {PERSOON}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key ValutaKey{this, "ValutaKey", {VALUTA}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key ProjectKey{this, "ProjectKey", {PROJECT}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key BetalingsconditieKey{this, "BetalingsconditieKey", {BETALINGSCONDITIE},
                               rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key VerzendwijzeKey{this, "VerzendwijzeKey", {VERZENDWIJZE},
                          rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key AfleverKey{this, "AfleverKey", {AFNEMER, AFNEMERADRES}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local INKOOPORDER IKO;

// A workshop repair, identified by NUMMER, which its lines in REGEL store in their REPARATIE
// field. New fields belong below the ones that validation knows by number, as the note on the
// memos explains.
struct REPARATIE : rt::Table<REPARATIE> {
  static rt::TableInfo info();
  rt::Long NUMMER{this, "NUMMER"};
  rt::Date DATUM{this, "DATUM"};
  rt::Date DATUMIN{this, "DATUMIN"};
  rt::Date DATUMUIT{this, "DATUMUIT"};
  // The memos are numbered here, before RELATIE: validation knows RELATIE as field 8,
  // VALUTA as 11 and BETALINGSCONDITIE as 15.
  rt::Memo<400> OMSCHRIJVINGUITGEBREID{this, "OMSCHRIJVINGUITGEBREID"};
  rt::Memo<2000> KLACHT{this, "KLACHT"};
  rt::Memo<2000> INTERVENTIE{this, "INTERVENTIE"};
  // Field 8: four fields up to DATUMUIT and three memos come before it. Adding or moving a field
  // above this point would change that number.
  rt::Long RELATIE{this, "RELATIE"};
  rt::Long PERSOON{this, "PERSOON"};
  rt::Long AFLEVERADRES{this, "AFLEVERADRES"};
  rt::Str<3> VALUTA{this, "VALUTA"};
  rt::Long PROJECT{this, "PROJECT"};
  rt::Str<40> REFERENTIE{this, "REFERENTIE"};
  rt::Str<40> OPMERKING{this, "OPMERKING"};
  rt::Byte BETALINGSCONDITIE{this, "BETALINGSCONDITIE"};
  rt::Byte VERZENDWIJZE{this, "VERZENDWIJZE"};
  rt::Dec<7, 2> PRIJSOPGAAF{this, "PRIJSOPGAAF"};
  rt::Str<20> SERIENUMMER{this, "SERIENUMMER"};
  rt::Byte GARANTIE{this, "GARANTIE"};
  rt::Str<20> DOA{this, "DOA"};
  rt::Byte BALIEOPDRACHT{this, "BALIEOPDRACHT"};
  rt::Byte MARKER{this, "MARKER"};
  rt::Byte STATUS{this, "STATUS"};
  rt::Byte AFGEDRUKT{this, "AFGEDRUKT"};
  rt::Str<2> MEDEWERKER{this, "MEDEWERKER"};
  rt::Byte ACTIE{this, "ACTIE"};
  rt::Str<14> ARTIKEL{this, "ARTIKEL"};
  rt::Str<40> OMSCHRIJVING{this, "OMSCHRIJVING"};
  rt::Byte OMSCHRIJVINGTONEN{this, "OMSCHRIJVINGTONEN"};

  // The highest repair number comes first, as in the call-off contracts.
  rt::Key NummerKey{this, "NummerKey", {rt::desc(NUMMER)},
                    rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT | rt::key::AUTO};
  rt::Key StatusKey{this, "StatusKey", {STATUS, rt::desc(NUMMER)}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key RelatieKey{this, "RelatieKey", {RELATIE, AFLEVERADRES}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key PersoonKey{this, "PersoonKey", {PERSOON}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key ValutaKey{this, "ValutaKey", {VALUTA}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key ProjectKey{this, "ProjectKey", {PROJECT}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key BetalingsconditieKey{this, "BetalingsconditieKey", {BETALINGSCONDITIE},
                               rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key VerzendwijzeKey{this, "VerzendwijzeKey", {VERZENDWIJZE},
                          rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key ArtikelKey{this, "ArtikelKey", {ARTIKEL}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  // Finds earlier repairs of the same device; DUP is needed because one serial number can come in
  // more than once.
  rt::Key SerienummerKey{this, "SerienummerKey", {SERIENUMMER}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key ActieKey{this, "ActieKey", {ACTIE}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local REPARATIE REP;

// Adds the tables above to rt::Dictionary::instance().
void register_purchase_tables();
