/*
 * Declares each table as a struct whose fields and keys attach themselves to the record through
 * the this pointer and a name. C++ constructs members in the order of their declaration, so a key
 * has to stand below the fields it lists, and moving a field changes its number. Records refer to
 * each other by plain numbers such as NUMMER, DOSSIER and DOCUMENTID; info() of each table states
 * which links and rules apply to them.
 */
#pragma once
// Customer relationship management and dossiers: activities and their kinds, trajectories,
// projects or dossiers, the index of a dossier's documents and the documents' contents.

#include "runtime/data/table.h"

struct ACTIVITEIT : rt::Table<ACTIVITEIT> {
  static rt::TableInfo info();
  rt::Long NUMMER{this, "NUMMER"};
  rt::Long BINDING{this, "BINDING"};
  rt::Long TRAJECT{this, "TRAJECT"};
  rt::Date DATUMSTART{this, "DATUMSTART"};
  rt::Date DATUMEIND{this, "DATUMEIND"};
  rt::Time TIJDSTART{this, "TIJDSTART"};
  rt::Time TIJDEIND{this, "TIJDEIND"};
  rt::Byte HERINNERING{this, "HERINNERING"};
  rt::Short MINUTEN{this, "MINUTEN"};
  rt::Str<8> GEBRUIKER{this, "GEBRUIKER"};
  rt::Long RELATIE{this, "RELATIE"};
  rt::Long PERSOON{this, "PERSOON"};
  // Holds ACTIVITEITSOORT.NUMMER and has the same type; if one is widened, the other has to
  // follow.
  rt::Byte SOORT{this, "SOORT"};
  rt::Str<40> ONDERWERP{this, "ONDERWERP"};
  rt::Memo<4000> NOTITIE{this, "NOTITIE"};  // numbered here: MARKER is field 16, KANS 17
  rt::Byte MARKER{this, "MARKER"};
  rt::Byte KANS{this, "KANS"};
  rt::Byte VOLTOOID{this, "VOLTOOID"};

  rt::Key NummerKey{this, "NummerKey", {NUMMER},
                    rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT | rt::key::AUTO};
  rt::Key BindingKey{this, "BindingKey", {BINDING}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key TrajectKey{this, "TrajectKey", {TRAJECT}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key GebruikerKey{this, "GebruikerKey", {GEBRUIKER}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key RelatieKey{this, "RelatieKey", {RELATIE}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key PersoonKey{this, "PersoonKey", {PERSOON}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key SoortKey{this, "SoortKey", {SOORT}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  // Two components: activities sort by start date and, within one date, by start time.
  rt::Key DatumKey{this, "DatumKey", {DATUMSTART, TIJDSTART}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key HerinneringKey{this, "HerinneringKey", {HERINNERING},
                         rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local ACTIVITEIT ACT;

struct ACTIVITEITSOORT : rt::Table<ACTIVITEITSOORT> {
  static rt::TableInfo info();
  rt::Byte NUMMER{this, "NUMMER"};
  rt::Str<30> OMSCHRIJVING{this, "OMSCHRIJVING"};

  rt::Key NummerKey{this, "NummerKey", {NUMMER},
                    rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT | rt::key::AUTO};
};
extern thread_local ACTIVITEITSOORT ASR;

struct TRAJECT : rt::Table<TRAJECT> {
  static rt::TableInfo info();
  rt::Long NUMMER{this, "NUMMER"};
  rt::Str<2> RAYON{this, "RAYON"};
  rt::Long RELATIE{this, "RELATIE"};
  rt::Date DATUMSTART{this, "DATUMSTART"};
  rt::Date DATUMEIND{this, "DATUMEIND"};
  rt::Str<40> ONDERWERP{this, "ONDERWERP"};
  rt::Str<1> SOORT{this, "SOORT"};
  rt::Byte MARKER{this, "MARKER"};
  // Limited to 0 to 3 by the rule in info(); the 0 of a blank record means 'Open'.
  rt::Byte STATUS{this, "STATUS"};

  rt::Key NummerKey{this, "NummerKey", {NUMMER},
                    rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT | rt::key::AUTO};
  rt::Key RelatieKey{this, "RelatieKey", {RELATIE}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  rt::Key RayonKey{this, "RayonKey", {RAYON}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
};
extern thread_local TRAJECT TRJ;

// The business records link to DOSSIER; PROJECT is 0 for a dossier without a project number,
// which keeps it out of ProjectKey.
struct PROJECT : rt::Table<PROJECT> {
  static rt::TableInfo info();
  rt::Long DOSSIER{this, "DOSSIER"};
  // The field has the same name as its struct. C++ allows that only while the struct declares no
  // constructor of its own, so adding one here stops the build.
  rt::Long PROJECT{this, "PROJECT"};
  rt::Long RELATIE{this, "RELATIE"};
  rt::Str<40> NAAM{this, "NAAM"};
  rt::Long USERID{this, "USERID"};
  rt::Byte TOEGANG{this, "TOEGANG"};  // department bits: 1, 2, 4, 8, 16
  rt::Byte ARCHIEF{this, "ARCHIEF"};

  // Without DUP a dossier number occurs once, so the DOSSIER number stored in orders, invoices and
  // index records leads to a single record.
  rt::Key DossierKey{this, "DossierKey", {DOSSIER}, rt::key::NOCASE | rt::key::OPT | rt::key::AUTO};
  rt::Key ProjectKey{this, "ProjectKey", {PROJECT}, rt::key::NOCASE | rt::key::OPT | rt::key::AUTO};
  rt::Key RelatieKey{this, "RelatieKey", {RELATIE}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
  // Leaves out NOCASE, unlike the other keys of this table, so names that differ only in upper and
  // lower case are different key values.
  rt::Key NaamKey{this, "NaamKey", {NAAM}, rt::key::DUP | rt::key::OPT};
};
extern thread_local PROJECT PRJ;

struct DOSSIERINDEX : rt::Table<DOSSIERINDEX> {
  static rt::TableInfo info();
  rt::Long DOSSIER{this, "DOSSIER"};
  rt::Str<80> NAAM{this, "NAAM"};
  rt::Str<4> EXTENSIE{this, "EXTENSIE"};
  rt::Date DATUM{this, "DATUM"};
  rt::Time TIJD{this, "TIJD"};
  rt::Long USERID{this, "USERID"};
  rt::Byte TOEGANG{this, "TOEGANG"};
  rt::Long DOCUMENTID{this, "DOCUMENTID"};

  // DUP is needed because one dossier can hold many documents, each with its own index record.
  rt::Key DossierKey{this, "DossierKey", {DOSSIER}, rt::key::DUP | rt::key::OPT};
  // The document number is handed out here by AUTO. It is unique across all dossiers, since they
  // share this one index, and DOSSIER stores the contents under the same number.
  rt::Key DocumentKey{this, "DocumentKey", {DOCUMENTID}, rt::key::OPT | rt::key::AUTO};
};
extern thread_local DOSSIERINDEX DSI;

// One file per dossier, named through the thread's BST::DOSSIER.
struct DOSSIER : rt::Table<DOSSIER> {
  static rt::TableInfo info();
  rt::Long DOCUMENTID{this, "DOCUMENTID"};
  rt::Blob INHOUD{this, "INHOUD"};

  // Has no AUTO: the number comes from the index record, so that record's DOCUMENTID has to be
  // known before the contents are stored.
  rt::Key DocumentKey{this, "DocumentKey", {DOCUMENTID}, rt::key::OPT};
};
extern thread_local DOSSIER DSS;

void register_crm_tables();
