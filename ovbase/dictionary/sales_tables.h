/*
 * Gives the sales documents their columns, indexes and per-thread record buffers, while each
 * info() adds the relations, checks and extra sort orders. Orders, packing slips and invoices are
 * headers only; a single REGEL row can carry the numbers of all three and so follows the goods
 * from one document to the next. Orders and packing slips are referred to by NUMMER, but an
 * invoice mostly by ID, since a provisional one has no number yet. A header that still has lines
 * cannot be deleted. register_sales_tables() adds the tables to the dictionary.
 */
#pragma once
// The sales side of the trading cycle: quotations and orders with their portal extension,
// packing slips, invoices with their VAT breakdown, the line table that every trading document
// shares, advance invoices, carrier shipments and payment requests.

#include "runtime/data/table.h"

// Header of a quotation or order. When NUMMER changes, the relations carry the new value to the
// extension, advance invoices, payment requests and web-shop rows, but the one to REGEL has
// on_update None and leaves the lines as they are.
struct VERKOOPORDER : rt::Table<VERKOOPORDER> {
  // The definition names fields and keys by string, and so do the definitions of related tables.
  // Rename a member here and those strings must change with it, as the compiler does not compare
  // them.
  static rt::TableInfo info();
  rt::Long NUMMER{this, "NUMMER"};
  rt::Date DATUM{this, "DATUM"};
  rt::Date LEVERDATUM{this, "LEVERDATUM"};
  rt::Long RELATIE{this, "RELATIE"};
  rt::Long PERSOON{this, "PERSOON"};
  rt::Str<3> VALUTA{this, "VALUTA"};
  rt::Str<2> RAYON{this, "RAYON"};
  rt::Long PROJECT{this, "PROJECT"};
  rt::Str<40> REFERENTIE{this, "REFERENTIE"};
  rt::Str<40> OPMERKING{this, "OPMERKING"};
  rt::Byte BETALINGSCONDITIE{this, "BETALINGSCONDITIE"};
  rt::Byte VERZENDWIJZE{this, "VERZENDWIJZE"};
  rt::Dec<7, 2> VERZENDKOSTEN{this, "VERZENDKOSTEN"};
  rt::Long AFLEVERADRES{this, "AFLEVERADRES"};
  // A whole percentage. The rule in info() sets only an upper limit of 100, whereas the line's own
  // KORTING has two decimals and is held between 0 and 100.
  rt::Short KORTING{this, "KORTING"};
  rt::Byte BLOKKADE{this, "BLOKKADE"};
  rt::Byte AFGEDRUKT{this, "AFGEDRUKT"};
  // Together with STATUS this decides whether the order is in the partial key on RAYON: it must be
  // 0 there, so setting it takes the order out of that index.
  rt::Byte SLUITEN{this, "SLUITEN"};
  rt::Byte KANS{this, "KANS"};
  // The accepted codes follow the order of the texts in the rule: 0 is 'Nee', 1 is 'Ja' and 2 is
  // 'Per order'.
  rt::Byte VERZAMELFACTUUR{this, "VERZAMELFACTUUR"};
  rt::Byte PRODUCTIEORDER{this, "PRODUCTIEORDER"};
  rt::Byte MARKER{this, "MARKER"};
  rt::Long ONLINE{this, "ONLINE"};
  // A processed order has 9. The partial key on RAYON tests for less than 9, so a new status for
  // open orders has to stay below that value.
  rt::Byte STATUS{this, "STATUS"};

  // Descending, so reading from the start gives the newest order first: 1003, 1002, 1001.
  rt::Key NummerKey{this, "NummerKey", {rt::desc(NUMMER)},
                    rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT | rt::key::AUTO};
  rt::Key DatumKey{this, "DatumKey", {rt::desc(DATUM)}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key StatusKey{this, "StatusKey", {STATUS, rt::desc(NUMMER)}, rt::key::DUP | rt::key::OPT};
  // The address number follows RELATIE because addresses are numbered per relation; address 2 of
  // one customer is unrelated to address 2 of another.
  rt::Key RelatieKey{this, "RelatieKey", {RELATIE, AFLEVERADRES}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key PersoonKey{this, "PersoonKey", {PERSOON}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key ValutaKey{this, "ValutaKey", {VALUTA}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key RayonKey{this, "RayonKey", {RAYON}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key ProjectKey{this, "ProjectKey", {PROJECT}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key BetalingsconditieKey{this, "BetalingsconditieKey", {BETALINGSCONDITIE},
                               rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key VerzendwijzeKey{this, "VerzendwijzeKey", {VERZENDWIJZE},
                          rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key ReferentieKey{this, "ReferentieKey", {REFERENTIE}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local VERKOOPORDER VKO;

// Holds portal messages beside the order so that the header stays small. Rows go when their order
// is deleted.
struct VERKOOPORDEREXTENSIE : rt::Table<VERKOOPORDEREXTENSIE> {
  static rt::TableInfo info();
  rt::Long VERKOOPORDER{this, "VERKOOPORDER"};
  rt::Long BERICHTID{this, "BERICHTID"};
  // Two byte values under one field name, not a two-byte number.
  rt::DimInt<rt::FieldType::Byte, 2> BERICHTINDICATOR{this, "BERICHTINDICATOR"};
  rt::Memo<16384> BERICHT{this, "BERICHT"};

  // Allows duplicates, so an order can have more than one extension row and a reader should not
  // stop at the first.
  rt::Key VerkoopOrderKey{this, "VerkoopOrderKey", {VERKOOPORDER}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key BerichtIDKey{this, "BerichtIDKey", {BERICHTID}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local VERKOOPORDEREXTENSIE VKE;

// Deleting a slip is refused while REGEL rows still carry its number.
struct VERKOOPPAKBON : rt::Table<VERKOOPPAKBON> {
  static rt::TableInfo info();
  rt::Long NUMMER{this, "NUMMER"};
  rt::Date DATUM{this, "DATUM"};
  rt::Date LEVERDATUM{this, "LEVERDATUM"};
  rt::Long RELATIE{this, "RELATIE"};
  rt::Long PERSOON{this, "PERSOON"};
  rt::Long AFLEVERADRES{this, "AFLEVERADRES"};
  rt::Byte VERZENDWIJZE{this, "VERZENDWIJZE"};
  rt::Long PROJECT{this, "PROJECT"};
  rt::Str<40> REFERENTIE{this, "REFERENTIE"};
  rt::Str<40> OPMERKING{this, "OPMERKING"};
  rt::Dec<7, 3> VOLUME{this, "VOLUME"};
  rt::Long GEWICHT{this, "GEWICHT"};
  rt::Short COLLI{this, "COLLI"};
  rt::Str<20> PAKKETNUMMER{this, "PAKKETNUMMER"};

  // The lines and shipments are linked with on_update None, so neither follows if a slip is given
  // another number.
  rt::Key NummerKey{this, "NummerKey", {rt::desc(NUMMER)},
                    rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT | rt::key::AUTO};
  rt::Key RelatieKey{this, "RelatieKey", {RELATIE}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key PersoonKey{this, "PersoonKey", {PERSOON}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key VerzendKey{this, "VerzendKey", {VERZENDWIJZE}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key ProjectKey{this, "ProjectKey", {PROJECT}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local VERKOOPPAKBON VKP;

// An invoice starts out provisional, with NUMMER and STATUS at 0, and is known by ID throughout.
// Its VAT rows and advance invoices are deleted with it, but lines block the deletion.
struct VERKOOPFACTUUR : rt::Table<VERKOOPFACTUUR> {
  static rt::TableInfo info();
  // This is the value that REGEL, VERKOOPFACTUURBTW and VOORSCHOTNOTA store. Filling their invoice
  // field with NUMMER would tie them to whatever invoice has that ID.
  rt::Long ID{this, "ID"};
  rt::Long NUMMER{this, "NUMMER"};
  rt::Date DATUM{this, "DATUM"};
  rt::Date VERVALDATUM{this, "VERVALDATUM"};
  rt::Long RELATIE{this, "RELATIE"};
  rt::Str<3> VALUTA{this, "VALUTA"};
  rt::Str<1> MUNT{this, "MUNT"};
  rt::Dec<9, 6> KOERS{this, "KOERS"};
  rt::Str<2> RAYON{this, "RAYON"};
  rt::Long PROJECT{this, "PROJECT"};
  rt::Str<40> REFERENTIE{this, "REFERENTIE"};
  rt::Str<40> OPMERKING{this, "OPMERKING"};
  rt::Byte BETALINGSCONDITIE{this, "BETALINGSCONDITIE"};
  rt::Byte VERZENDWIJZE{this, "VERZENDWIJZE"};
  rt::Byte BLOKKADE{this, "BLOKKADE"};
  rt::Dec<11, 2> SUBTOTAAL{this, "SUBTOTAAL"};
  rt::Short KORTING{this, "KORTING"};
  rt::Long AFLEVERADRES{this, "AFLEVERADRES"};
  rt::Dec<7, 2> VERZENDKOSTEN{this, "VERZENDKOSTEN"};
  rt::Dec<11, 2> TOTAALEXCLUSIEF{this, "TOTAALEXCLUSIEF"};
  rt::Dec<11, 2> TOTAALINCLUSIEF{this, "TOTAALINCLUSIEF"};
  rt::Dec<11, 2> KREDIETTOESLAG{this, "KREDIETTOESLAG"};
  rt::Dec<5, 2> BETALINGSKORTING{this, "BETALINGSKORTING"};
  rt::Byte BETALINGSKORTINGTERMIJN{this, "BETALINGSKORTINGTERMIJN"};
  // No key, sort or relation covers this field: deleting the order does not touch it, and finding
  // invoices by it has no index to use.
  rt::Long VERKOOPORDER{this, "VERKOOPORDER"};
  rt::Byte MARKER{this, "MARKER"};
  rt::Byte STATUS{this, "STATUS"};

  rt::Key IDkey{this, "IDkey", {ID}, rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT | rt::key::AUTO};
  // STATUS 0 counts as blank, so provisional invoices are absent here. The sorts that begin with
  // STATUS in info() do include them.
  rt::Key StatusKey{this, "StatusKey", {STATUS}, rt::key::DUP | rt::key::OPT};
  // Unique among numbered invoices only. Provisional ones all have 0 and stay out, which lets many
  // of them exist side by side.
  rt::Key NummerKey{this, "NummerKey", {rt::desc(NUMMER)}, rt::key::NOCASE | rt::key::OPT};
  rt::Key DatumKey{this, "DatumKey", {rt::desc(DATUM)}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key RelatieKey{this, "RelatieKey", {RELATIE, AFLEVERADRES}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key ValutaKey{this, "ValutaKey", {VALUTA}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key RayonKey{this, "RayonKey", {RAYON}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key ProjectKey{this, "ProjectKey", {PROJECT}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key BetalingsconditieKey{this, "BetalingsconditieKey", {BETALINGSCONDITIE},
                               rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key VerzendwijzeKey{this, "VerzendwijzeKey", {VERZENDWIJZE},
                          rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local VERKOOPFACTUUR VKF;

// Splits an invoice by VAT code and keeps the percentage next to the amounts, so the row can be
// read without looking up the code.
struct VERKOOPFACTUURBTW : rt::Table<VERKOOPFACTUURBTW> {
  static rt::TableInfo info();
  rt::Long FACTUUR{this, "FACTUUR"};
  rt::Byte BTWCODE{this, "BTWCODE"};
  rt::Dec<5, 2> PERCENTAGE{this, "PERCENTAGE"};
  rt::Dec<9, 2> BEDRAG{this, "BEDRAG"};
  rt::Dec<9, 2> BEDRAGBTW{this, "BEDRAGBTW"};
  rt::Long REKENING{this, "REKENING"};
  rt::Byte VERLEGD{this, "VERLEGD"};

  // One row per code and invoice: amounts for a code already present must be added to that row, as
  // a second one is refused.
  rt::Key FactuurKey{this, "FactuurKey", {FACTUUR, BTWCODE}, rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT};
  rt::Key BtwKey{this, "BtwKey", {BTWCODE}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key RekeningfKey{this, "RekeningfKey", {REKENING}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local VERKOOPFACTUURBTW VKB;

// Every trading document keeps its lines here; which document a row belongs to follows from
// which document fields are filled (the others are 0, and all keys leave blank rows out).
struct REGEL : rt::Table<REGEL> {
  // Each sort, partial key and carried set records in .since the table version that introduced it.
  // The version is now 3, so a further one follows the pattern with version 4 and .since = 4.
  static rt::TableInfo info();
  rt::Long VERKOOPORDER{this, "VERKOOPORDER"};
  rt::Dec<5, 2> VERKOOPORDERREGEL{this, "VERKOOPORDERREGEL"};
  // 0 until the line is on a packing slip; the sort on VERKOOPPAKBON and ARTIKEL finds an
  // article's open lines by that value.
  rt::Long VERKOOPPAKBON{this, "VERKOOPPAKBON"};
  rt::Dec<5, 2> VERKOOPPAKBONREGEL{this, "VERKOOPPAKBONREGEL"};
  rt::Long VERKOOPFACTUUR{this, "VERKOOPFACTUUR"};
  rt::Long INKOOPID{this, "INKOOPID"};
  rt::Dec<5, 2> INKOOPREGEL{this, "INKOOPREGEL"};
  rt::Long REPARATIE{this, "REPARATIE"};
  rt::Dec<5, 2> REPARATIEREGEL{this, "REPARATIEREGEL"};
  rt::Str<14> ARTIKEL{this, "ARTIKEL"};
  rt::Str<40> OMSCHRIJVING{this, "OMSCHRIJVING"};
  rt::Str<3> EENHEID{this, "EENHEID"};
  // Primed to 1 by info(), so a new line does not begin with 0 here.
  rt::Dec<7, 2> EENHEIDPRIJS{this, "EENHEIDPRIJS"};
  rt::Byte EENHEIDPRIJSVERMENIGVULDIGING{this, "EENHEIDPRIJSVERMENIGVULDIGING"};
  rt::Dec<9, 2> BESTELD{this, "BESTELD"};
  rt::Dec<9, 2> BACKORDER{this, "BACKORDER"};
  rt::Dec<9, 2> GELEVERD{this, "GELEVERD"};
  rt::Dec<9, 2> REEDSGELEVERD{this, "REEDSGELEVERD"};
  rt::Byte STAFFEL{this, "STAFFEL"};
  rt::Dec<9, 2> PRIJS{this, "PRIJS"};
  rt::Dec<5, 2> KORTING{this, "KORTING"};
  rt::Dec<9, 2> BEDRAG{this, "BEDRAG"};
  rt::Byte BTWCODE{this, "BTWCODE"};
  rt::Byte MAGAZIJN{this, "MAGAZIJN"};
  // Stays 0 until the line has moved stock. The partial key for stock claims holds just the rows
  // with 0, so filling the date drops the line from the claims.
  rt::Date MAGAZIJNDATUM{this, "MAGAZIJNDATUM"};
  rt::Dec<9, 2> MAGAZIJNPRIJS{this, "MAGAZIJNPRIJS"};
  rt::Long REKENING{this, "REKENING"};
  rt::Date LEVERDATUM{this, "LEVERDATUM"};
  rt::Byte VERBERGEN{this, "VERBERGEN"};
  rt::UShort AFROEPCONTRACT{this, "AFROEPCONTRACT"};
  rt::Dec<9, 2> AANTALKG{this, "AANTALKG"};
  rt::Dec<7, 3> STIKSTOF{this, "STIKSTOF"};
  rt::Dec<7, 3> FOSFAAT{this, "FOSFAAT"};
  rt::Short UREUM{this, "UREUM"};
  rt::Short NITRAAT{this, "NITRAAT"};
  rt::Short AMMONIUM{this, "AMMONIUM"};
  rt::Short CALCIUM{this, "CALCIUM"};
  rt::Short MAGNESIUM{this, "MAGNESIUM"};
  rt::Short NDF{this, "NDF"};
  rt::Short ZETMEEL{this, "ZETMEEL"};
  rt::Dec<5, 2> DROGESTOF{this, "DROGESTOF"};
  rt::Short VEM{this, "VEM"};
  rt::Short RAS{this, "RAS"};
  rt::Byte STALDIER{this, "STALDIER"};
  rt::Byte OMSCHRIJVINGUITGEBREIDFACTUUR{this, "OMSCHRIJVINGUITGEBREIDFACTUUR"};
  rt::Memo<1000> OMSCHRIJVINGUITGEBREID{this, "OMSCHRIJVINGUITGEBREID"};

  // Unique, so two lines of one order cannot have the same line number.
  rt::Key OrderKey{this, "OrderKey", {VERKOOPORDER, VERKOOPORDERREGEL}, rt::key::NOCASE | rt::key::OPT};
  // Slips run newest first and their lines upward: with slips 12 and 15 on an invoice, the lines
  // of 15 precede those of 12, and lines without a slip come last. The key is unique, so lines
  // without a slip still need different VERKOOPPAKBONREGEL values within an invoice.
  rt::Key FactuurKey{this, "FactuurKey", {VERKOOPFACTUUR, rt::desc(VERKOOPPAKBON), VERKOOPPAKBONREGEL},
                     rt::key::NOCASE | rt::key::OPT};
  // Tolerates a repeated line number on a slip, but two such lines cannot be on the same invoice,
  // because FactuurKey would then see equal values.
  rt::Key PakbonKey{this, "PakbonKey", {VERKOOPPAKBON, VERKOOPPAKBONREGEL},
                    rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key InkoopKey{this, "InkoopKey", {INKOOPID, INKOOPREGEL}, rt::key::NOCASE | rt::key::OPT};
  rt::Key ReparatieKey{this, "ReparatieKey", {REPARATIE, REPARATIEREGEL}, rt::key::NOCASE | rt::key::OPT};
  rt::Key ArtikelKey{this, "ArtikelKey", {ARTIKEL}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key MagazijnKey{this, "MagazijnKey", {MAGAZIJN, ARTIKEL}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key RekeningKey{this, "RekeningKey", {REKENING}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key BtwCodeKey{this, "BtwCodeKey", {BTWCODE}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key StaldierKey{this, "StaldierKey", {STALDIER}, rt::key::DUP | rt::key::OPT};
  // info() adds BESTELD, REEDSGELEVERD, GELEVERD and VERKOOPPAKBON to this index so that a
  // contract's balance can be summed without reading the rows. A balance that needs another field
  // has to have it added there too.
  rt::Key AfroepKey{this, "AfroepKey", {AFROEPCONTRACT}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local REGEL REG;

// Ties an advance to both its order and its invoice, and the rules demand that both exist. The
// order cannot be deleted while the advance is there; deleting the invoice removes it.
struct VOORSCHOTNOTA : rt::Table<VOORSCHOTNOTA> {
  static rt::TableInfo info();
  rt::Long VERKOOPORDER{this, "VERKOOPORDER"};
  rt::Long VERKOOPFACTUUR{this, "VERKOOPFACTUUR"};
  rt::Dec<11, 2> HOOFDSOM{this, "HOOFDSOM"};
  rt::Byte PERCENTAGE{this, "PERCENTAGE"};
  rt::Dec<11, 2> VOORSCHOT{this, "VOORSCHOT"};

  rt::Key VerkoopOrderKey{this, "VerkoopOrderKey", {VERKOOPORDER}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  // Without DUP an invoice can belong to one advance at most, while VerkoopOrderKey lets an order
  // have several.
  rt::Key VerkoopFactuurKey{this, "VerkoopFactuurKey", {VERKOOPFACTUUR}, rt::key::NOCASE | rt::key::OPT};
};
extern thread_local VOORSCHOTNOTA VSN;

// Carries its own copy of name and address, so a shipment can still be read after its packing slip
// has been deleted.
struct ZENDING : rt::Table<ZENDING> {
  static rt::TableInfo info();
  rt::Long PAKBON{this, "PAKBON"};
  rt::Long REPARATIE{this, "REPARATIE"};
  rt::Date DATUM{this, "DATUM"};
  rt::Str<40> NAAM{this, "NAAM"};
  rt::Str<40> STRAAT{this, "STRAAT"};
  rt::Long HUISNUMMER{this, "HUISNUMMER"};
  rt::Str<10> TOEVOEGING{this, "TOEVOEGING"};
  rt::Str<8> POSTCODE{this, "POSTCODE"};
  rt::Str<40> PLAATS{this, "PLAATS"};
  rt::Str<2> LAND{this, "LAND"};
  rt::Byte VERVOERDER{this, "VERVOERDER"};
  rt::Str<1> SOORT{this, "SOORT"};
  rt::Str<2> TYPE{this, "TYPE"};
  rt::Byte STATUS{this, "STATUS"};
  rt::Short GEWICHT{this, "GEWICHT"};
  rt::Str<10> MESSAGEID{this, "MESSAGEID"};
  rt::Str<30> TRACKINGID{this, "TRACKINGID"};
  rt::Memo<255> TRACKINGURL{this, "TRACKINGURL"};
  rt::Memo<255> LINKPDF{this, "LINKPDF"};

  // Several shipments may belong to one slip. PAKBON keeps its value when the slip goes, so a
  // lookup of the slip can come up empty.
  rt::Key PakbonKey{this, "PakbonKey", {PAKBON}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key ReparatieKey{this, "ReparatieKey", {REPARATIE}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key DatumKey{this, "DatumKey", {rt::desc(DATUM)}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key TrackIdkey{this, "TrackIdkey", {TRACKINGID}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key StatusKey{this, "StatusKey", {STATUS}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local ZENDING ZND;

// A request can concern an order, an invoice or a reminder, each with its own field and key.
struct TIKKIE : rt::Table<TIKKIE> {
  static rt::TableInfo info();
  rt::Long RELATIE{this, "RELATIE"};
  rt::Long FACTUUR{this, "FACTUUR"};
  // Set back to blank when the order is deleted, so the request itself survives and drops out of
  // OrderKey.
  rt::Long ORDER{this, "ORDER"};
  rt::Long AANMANING{this, "AANMANING"};
  rt::Str<35> REFERENTIE{this, "REFERENTIE"};
  rt::Dec<9, 2> BEDRAG{this, "BEDRAG"};
  rt::Dec<9, 2> BETAALD{this, "BETAALD"};
  rt::Byte AANTALBETALINGEN{this, "AANTALBETALINGEN"};
  rt::Str<40> PAYMENTREQUESTTOKEN{this, "PAYMENTREQUESTTOKEN"};
  rt::Date DATUMAANMAAK{this, "DATUMAANMAAK"};
  rt::Date DATUMVERVAL{this, "DATUMVERVAL"};
  rt::Str<80> URL{this, "URL"};
  rt::Byte STATUS{this, "STATUS"};
  rt::Memo<16384> VERZONDEN{this, "VERZONDEN"};
  rt::Memo<16384> ONTVANGEN{this, "ONTVANGEN"};

  rt::Key RelatieKey{this, "RelatieKey", {RELATIE}, rt::key::DUP | rt::key::OPT};
  rt::Key FactuurKey{this, "FactuurKey", {FACTUUR}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key OrderKey{this, "OrderKey", {ORDER}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key AanmaningKey{this, "AanmaningKey", {AANMANING}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  // A filled token leads to exactly one request; rows without a token are left out and do not
  // clash.
  rt::Key TokenKey{this, "TokenKey", {PAYMENTREQUESTTOKEN}, rt::key::NOCASE | rt::key::OPT};
  rt::Key StatusKey{this, "StatusKey", {STATUS}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local TIKKIE TIK;

// Adds the tables above to rt::Dictionary::instance().
void register_sales_tables();
