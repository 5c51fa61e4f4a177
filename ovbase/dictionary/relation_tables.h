/*
 * Declares six tables as structs whose field and key objects describe the columns and indexes,
 * plus one record buffer per table for each thread. Each member hands `this` and its own name to
 * the rt::Table base, and the keys stand below the fields because their initialisers refer to
 * them. Rows are tied together by number: PERSOON, AFLEVERADRES and RELATIEBRANCHE carry the
 * number of a RELATIE, and PERSOONINTERESSE that of a PERSOON. A key without DUP refuses a second
 * row with the same value, and OPT keeps blank values out of the key. The tables become known to
 * the dictionary through register_relation_tables().
 */
#pragma once
// The business partners of an administration: relations (customers, suppliers, prospects),
// their contact persons and delivery addresses, the links to lines of business and interests,
// and the application-wide postcode ranges.

#include "runtime/data/table.h"

// Other tables refer to a row here by NUMMER, and their rules name this table and its NummerKey as
// strings, so renaming either one breaks lookups that the compiler does not check. Inside the
// struct the members AFLEVERADRES and POSTCODE hide the table types of the same names.
struct RELATIE : rt::Table<RELATIE> {
  static rt::TableInfo info();
  // Fields are numbered in the order they are declared, from NUMMER as 1 to VERVALLEN as 95.
  // Inserting or moving one in between shifts the number of every field below it.
  rt::Long NUMMER{this, "NUMMER"};
  // A GLN has thirteen digits, more than a 32-bit integer can hold. As a number it loses leading
  // zeros, so text output has to pad it back to thirteen.
  rt::Real GLN{this, "GLN"};
  rt::Str<1> SOORT{this, "SOORT"};
  rt::Short GROEP{this, "GROEP"};
  rt::Str<20> ZOEKNAAM{this, "ZOEKNAAM"};
  rt::Str<7> POSTCODESORTEER{this, "POSTCODESORTEER"};
  rt::Str<40> NAAM{this, "NAAM"};
  rt::Str<40> NAAMEXTRA{this, "NAAMEXTRA"};
  rt::Str<40> ADRES{this, "ADRES"};
  // Holds digits only, so an address such as 12a has to be split into 12 here and the letter in
  // TOEVOEGING.
  rt::Long HUISNUMMER{this, "HUISNUMMER"};
  rt::Str<10> TOEVOEGING{this, "TOEVOEGING"};
  rt::Str<7> POSTCODE{this, "POSTCODE"};
  rt::Str<40> PLAATS{this, "PLAATS"};
  rt::Str<40> ADRES2{this, "ADRES2"};
  rt::Long HUISNUMMER2{this, "HUISNUMMER2"};
  rt::Str<10> TOEVOEGING2{this, "TOEVOEGING2"};
  rt::Str<7> POSTCODE2{this, "POSTCODE2"};
  rt::Str<40> PLAATS2{this, "PLAATS2"};
  rt::Str<2> LAND{this, "LAND"};
  rt::Str<2> TAAL{this, "TAAL"};
  rt::Str<20> TELEFOON{this, "TELEFOON"};
  rt::Str<20> TELEFAX{this, "TELEFAX"};
  rt::Str<80> WEBSITE{this, "WEBSITE"};
  rt::Str<80> EMAIL{this, "EMAIL"};
  rt::Byte EMAILUITSLUITING{this, "EMAILUITSLUITING"};
  // Stored as a number, so a registration such as 01234567 is kept as 1234567 and has to be padded
  // to eight digits when shown.
  rt::Long KVK{this, "KVK"};
  rt::Str<14> BTWREGNR{this, "BTWREGNR"};
  rt::Str<20> ID{this, "ID"};
  rt::Str<10> BANK{this, "BANK"};
  rt::Str<30> IBAN{this, "IBAN"};
  rt::Str<11> BIC{this, "BIC"};
  // Thirty-five characters is the longest mandate reference that SEPA direct debits accept.
  rt::Str<35> INCASSOMANDAAT{this, "INCASSOMANDAAT"};
  rt::Date INCASSOMANDAATDATUM{this, "INCASSOMANDAATDATUM"};
  rt::Str<4> INCASSOSOORT{this, "INCASSOSOORT"};
  rt::Str<40> NAAMREKENINGHOUDER{this, "NAAMREKENINGHOUDER"};
  rt::Str<40> PLAATSREKENINGHOUDER{this, "PLAATSREKENINGHOUDER"};
  rt::Str<10> KLANTNUMMER{this, "KLANTNUMMER"};
  rt::Long REKENING{this, "REKENING"};
  rt::Short LEVERTIJD{this, "LEVERTIJD"};
  // Seven digits in all, two of them decimals, so the largest amount is 99999.99.
  rt::Dec<7, 2> ORDERKOSTEN{this, "ORDERKOSTEN"};
  rt::Dec<7, 2> ORDERKOSTENVERVALLEN{this, "ORDERKOSTENVERVALLEN"};
  rt::Dec<7, 2> VERZENDKOSTEN{this, "VERZENDKOSTEN"};
  rt::Dec<7, 2> VERZENDKOSTENVERVALLEN{this, "VERZENDKOSTENVERVALLEN"};
  rt::Str<3> VALUTA{this, "VALUTA"};
  rt::Str<2> RAYON{this, "RAYON"};
  rt::Byte GROOTTE{this, "GROOTTE"};
  rt::Byte BETALINGSCONDITIE{this, "BETALINGSCONDITIE"};
  rt::Byte VERZENDWIJZE{this, "VERZENDWIJZE"};
  // Delivery addresses are numbered per relation, so this value identifies an address only in
  // combination with this row's NUMMER.
  rt::Long AFLEVERADRES{this, "AFLEVERADRES"};
  rt::Byte MAGAZIJN{this, "MAGAZIJN"};
  rt::Long CONTACTPERSOON{this, "CONTACTPERSOON"};
  rt::Long CONTACTFACTUUR{this, "CONTACTFACTUUR"};
  rt::Long CONTACTPAKBON{this, "CONTACTPAKBON"};
  rt::Long CONTACTWEB{this, "CONTACTWEB"};
  rt::Long CONTACTINKOOP{this, "CONTACTINKOOP"};
  rt::Long CONTACTAANMANING{this, "CONTACTAANMANING"};
  rt::Byte KOPIEFACTUUR{this, "KOPIEFACTUUR"};
  rt::Byte KOPIEFACTUURDIGITAAL{this, "KOPIEFACTUURDIGITAAL"};
  rt::Byte LAYOUTFACTUUR{this, "LAYOUTFACTUUR"};
  rt::Byte KOPIEPAKBON{this, "KOPIEPAKBON"};
  rt::Byte KOPIEPAKBONDIGITAAL{this, "KOPIEPAKBONDIGITAAL"};
  rt::Byte LAYOUTPAKBON{this, "LAYOUTPAKBON"};
  rt::Byte KOPIERETOURBON{this, "KOPIERETOURBON"};
  rt::Dec<9, 2> KREDIETLIMIET{this, "KREDIETLIMIET"};
  rt::Byte LEVERINGSSTOP{this, "LEVERINGSSTOP"};
  rt::Byte GEENDEELLEVERING{this, "GEENDEELLEVERING"};
  rt::Byte GEENVERZENDKOSTEN{this, "GEENVERZENDKOSTEN"};
  rt::Byte GEENAANMANING{this, "GEENAANMANING"};
  rt::Byte VERZAMELFACTUUR{this, "VERZAMELFACTUUR"};
  rt::Byte STAFFEL{this, "STAFFEL"};
  rt::Dec<5, 2> KORTING{this, "KORTING"};
  rt::Byte KORTINGORDERFACTUUR{this, "KORTINGORDERFACTUUR"};
  rt::Byte SELECTIE_1{this, "SELECTIE_1"};
  rt::Byte SELECTIE_2{this, "SELECTIE_2"};
  rt::Byte SELECTIE_3{this, "SELECTIE_3"};
  rt::Byte SELECTIE_4{this, "SELECTIE_4"};
  rt::Byte SELECTIE_5{this, "SELECTIE_5"};
  rt::Byte LABEL{this, "LABEL"};
  rt::Byte EMAILAANMANING{this, "EMAILAANMANING"};
  rt::Byte EMAILFACTUUR{this, "EMAILFACTUUR"};
  rt::Byte EMAILOFFERTE{this, "EMAILOFFERTE"};
  rt::Byte EMAILBEVESTIGING{this, "EMAILBEVESTIGING"};
  rt::Byte EMAILPAKBON{this, "EMAILPAKBON"};
  rt::Byte LAYOUTBEVESTIGING{this, "LAYOUTBEVESTIGING"};
  rt::Byte LAYOUTOFFERTE{this, "LAYOUTOFFERTE"};
  rt::Byte LAYOUTINKOOP{this, "LAYOUTINKOOP"};
  rt::Byte LAYOUTAANVRAAG{this, "LAYOUTAANVRAAG"};
  rt::Long PRESTASHOPRELATIENUMMER{this, "PRESTASHOPRELATIENUMMER"};
  rt::Byte KRINGLOOPWIJZER{this, "KRINGLOOPWIJZER"};
  rt::Byte ARTIKELCODEKLANTTONEN{this, "ARTIKELCODEKLANTTONEN"};
  rt::Byte BETAALVERZOEKFACTUUR{this, "BETAALVERZOEKFACTUUR"};
  rt::Byte BETAALVERZOEKAANMANING{this, "BETAALVERZOEKAANMANING"};
  rt::Byte ONLINE{this, "ONLINE"};
  rt::Byte ONLINEVORIG{this, "ONLINEVORIG"};
  rt::Byte VERVALLEN{this, "VERVALLEN"};
  // Free notes. Declared after the numbered fields so that those keep their numbers 1 to 95.
  rt::Memo<4000> MEMO{this, "MEMO"};

  // AUTO lets the store hand out the next number when a row is added.
  rt::Key NummerKey{this, "NummerKey", {NUMMER},
                    rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT | rt::key::AUTO};
  // Has no DUP, so two relations cannot share a filled GLN, while any number of them may leave it
  // at 0.
  rt::Key GLNkey{this, "GLNkey", {GLN}, rt::key::NOCASE | rt::key::OPT};
  rt::Key GroepKey{this, "GroepKey", {GROEP}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key LandKey{this, "LandKey", {LAND}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key TaalKey{this, "TaalKey", {TAAL}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key RekeningKey{this, "RekeningKey", {REKENING}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key ValutaKey{this, "ValutaKey", {VALUTA}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key RayonKey{this, "RayonKey", {RAYON}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key BetalingsconditieKey{this, "BetalingsconditieKey", {BETALINGSCONDITIE},
                               rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key VerzendwijzeKey{this, "VerzendwijzeKey", {VERZENDWIJZE},
                          rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key MagazijnKey{this, "MagazijnKey", {MAGAZIJN}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  // NOCASE makes "Bakker" and "BAKKER" equal in this order, and DUP lets both rows exist, so a
  // search name may find several relations.
  rt::Key ZoekKey{this, "ZoekKey", {ZOEKNAAM}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key NaamKey{this, "NaamKey", {NAAM}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  // DUP allows several relations to use one bank account, so a lookup by IBAN must be ready for
  // more than one match.
  rt::Key IBANkey{this, "IBANkey", {IBAN}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
};
// Each thread has its own copy of this buffer. A record read on one thread is not visible on
// another, so pass the NUMMER across and read the row again there.
extern thread_local RELATIE REL;

// A person belongs to one relation through RELATIE, but is numbered across all relations, so
// NUMMER alone identifies the row.
struct PERSOON : rt::Table<PERSOON> {
  static rt::TableInfo info();
  rt::Long NUMMER{this, "NUMMER"};
  // Hides the struct RELATIE within this scope; code in this struct that needs the table type has
  // to write ::RELATIE.
  rt::Long RELATIE{this, "RELATIE"};
  rt::Str<30> NAAM{this, "NAAM"};
  rt::Str<20> VOORNAAM{this, "VOORNAAM"};
  rt::Str<10> VOORLETTERS{this, "VOORLETTERS"};
  rt::Str<10> TUSSENVOEGSEL{this, "TUSSENVOEGSEL"};
  rt::Str<1> GESLACHT{this, "GESLACHT"};
  rt::Str<1> TITEL{this, "TITEL"};
  rt::Byte FUNCTIE{this, "FUNCTIE"};
  rt::Str<20> TELEFOON{this, "TELEFOON"};
  rt::Str<20> TELEFOONPRIVE{this, "TELEFOONPRIVE"};
  rt::Str<20> MOBIEL{this, "MOBIEL"};
  rt::Str<80> EMAIL{this, "EMAIL"};
  // LOGINKEY compares this without regard to case, so a login that differs from an existing one
  // only in its capitals is refused as a duplicate.
  rt::Str<80> EMAILLOGIN{this, "EMAILLOGIN"};
  rt::Str<80> EMAILPRIVE{this, "EMAILPRIVE"};
  rt::Byte EMAILUITSLUITING{this, "EMAILUITSLUITING"};
  rt::Byte ONLINE{this, "ONLINE"};
  rt::Byte ONLINEHOLD{this, "ONLINEHOLD"};
  rt::Byte ONLINEPRIJS{this, "ONLINEPRIJS"};
  rt::Byte ONLINEVORIGE{this, "ONLINEVORIGE"};
  rt::Date GEBOORTEDATUM{this, "GEBOORTEDATUM"};
  rt::Str<40> ADRES{this, "ADRES"};
  rt::Str<7> POSTCODE{this, "POSTCODE"};
  rt::Str<30> PLAATS{this, "PLAATS"};
  rt::Str<2> LAND{this, "LAND"};

  rt::Key NummerKey{this, "NummerKey", {NUMMER}, rt::key::PRIMARY | rt::key::OPT | rt::key::AUTO};
  // Unlike LOGINKEY this one allows duplicates: colleagues may share a general mailbox, so an
  // e-mail address does not identify a person.
  rt::Key EmailKey{this, "EmailKey", {EMAIL}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  // A web-shop login may be blank for any number of persons, but a filled one is unique.
  rt::Key LOGINKEY{this, "LOGINKEY", {EMAILLOGIN}, rt::key::NOCASE | rt::key::OPT,
                   "Extra sleutel om unieke loginID te verifieren"};
  rt::Key RelatieKey{this, "RelatieKey", {RELATIE}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key LandKey{this, "LandKey", {LAND}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key FunctieKey{this, "FunctieKey", {FUNCTIE}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local PERSOON PER;

// An address has no number of its own outside its relation: references need both RELATIE and
// NUMMER, as in the RelatieKey of VERKOOPORDER.
struct AFLEVERADRES : rt::Table<AFLEVERADRES> {
  static rt::TableInfo info();
  rt::Long RELATIE{this, "RELATIE"};
  // Fill RELATIE before adding a row, because the next number is drawn within that relation. If
  // relation 10 has addresses 1 and 2, its next one is 3, while the first address of relation 11
  // is 1 again.
  rt::Long NUMMER{this, "NUMMER"};
  rt::Str<40> NAAM{this, "NAAM"};
  rt::Str<40> NAAMEXTRA{this, "NAAMEXTRA"};
  rt::Str<40> ADRES{this, "ADRES"};
  rt::Long HUISNUMMER{this, "HUISNUMMER"};
  rt::Str<10> TOEVOEGING{this, "TOEVOEGING"};
  rt::Str<7> POSTCODE{this, "POSTCODE"};
  rt::Str<40> PLAATS{this, "PLAATS"};
  rt::Str<2> LAND{this, "LAND"};
  rt::Long PERSOON{this, "PERSOON"};
  rt::Str<20> TELEFOON{this, "TELEFOON"};
  rt::Str<20> TELEFAX{this, "TELEFAX"};
  rt::Str<20> MOBIEL{this, "MOBIEL"};
  rt::Str<80> EMAIL{this, "EMAIL"};
  rt::Real GLN{this, "GLN"};
  rt::Byte EINDGEBRUIKER{this, "EINDGEBRUIKER"};
  rt::Byte VERVALLEN{this, "VERVALLEN"};

  // Numbers the addresses of each relation separately.
  rt::Key RelatieKey{this, "RelatieKey", {RELATIE, NUMMER},
                     rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT | rt::key::AUTO};
  rt::Key LandKey{this, "LandKey", {LAND}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key PersoonKey{this, "PersoonKey", {PERSOON}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local AFLEVERADRES AFL;

// Link table for a many-to-many relation, holding nothing but the two numbers.
struct RELATIEBRANCHE : rt::Table<RELATIEBRANCHE> {
  static rt::TableInfo info();
  rt::Long RELATIE{this, "RELATIE"};
  rt::Long BRANCHE{this, "BRANCHE"};

  // Unique on the pair, so a line of business can be linked to a relation once, yet a relation may
  // have many. Led by RELATIE, it also lists all links of one relation as one range.
  rt::Key RelatieKey{this, "RelatieKey", {RELATIE, BRANCHE}, rt::key::NOCASE | rt::key::OPT};
  // Serves the opposite direction, from a line of business to its relations, which RelatieKey
  // cannot do because BRANCHE is its second part.
  rt::Key BrancheKey{this, "BrancheKey", {BRANCHE}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local RELATIEBRANCHE RLB;

// Built like RELATIEBRANCHE, but the links hang on a person, so two contacts of the same relation
// can have different interests.
struct PERSOONINTERESSE : rt::Table<PERSOONINTERESSE> {
  static rt::TableInfo info();
  rt::Long PERSOON{this, "PERSOON"};
  rt::Long INTERESSE{this, "INTERESSE"};

  // Adding the same interest to a person twice fails on this key.
  rt::Key PersoonKey{this, "PersoonKey", {PERSOON, INTERESSE}, rt::key::NOCASE | rt::key::OPT};
  rt::Key InteresseKey{this, "InteresseKey", {INTERESSE}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local PERSOONINTERESSE PIN;

// Each row covers the codes from CODEVAN up to CODETOT within one country and gives their place.
struct POSTCODE : rt::Table<POSTCODE> {
  static rt::TableInfo info();
  rt::Str<2> LAND{this, "LAND"};
  // Numeric, so only the digits of a postcode take part: 1234 AB is looked up as 1234.
  rt::Long CODEVAN{this, "CODEVAN"};
  rt::Long CODETOT{this, "CODETOT"};
  rt::Str<30> PLAATS{this, "PLAATS"};

  // To find a code, take the row of the country with the highest CODEVAN not above it, then check
  // CODETOT. With ranges 1000 to 1099 and 1200 to 1299, code 1150 lands on the first row and
  // fails, as 1150 exceeds 1099. The key keeps starting codes unique but does not stop ranges from
  // overlapping.
  rt::Key CODEKEY{this, "CODEKEY", {LAND, CODEVAN}, rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT,
                  "Gesorteerd op postcode"};
};
extern thread_local POSTCODE PST;

// Adds the tables above to rt::Dictionary::instance().
void register_relation_tables();
