#pragma once
// The table managers of every table on the calling thread: `Access::RELATIE`, the file manager
// of RELATIE, and `Relate::RELATIE`, its relation manager. Each thread has its own pair per
// table, made when the thread starts and gone when it ends; the references are null on a
// thread whose managers have not been made (or are gone). Other libraries use these; they
// never make managers of their own.
//
// To use a manager, include runtime/data/relation_manager.h (the classes) and the header of
// the table's record object (REL in ovbase/dictionary/relation_tables.h).

namespace rt {
class ErrorObject;
class FileManager;
class RelationManager;
}  // namespace rt

// Every table of the dictionary as (label, prefix), the prefix being the name of the thread's
// record object. One list, so that nothing per table is written out by hand.
#define OVBASE_TABLES(X) \
  X(AANMANING, AAN) \
  X(AANMANINGFACTUUR, AAF) \
  X(ACTIVITEIT, ACT) \
  X(ACTIVITEITSOORT, ASR) \
  X(ADRCODE, ADR) \
  X(AFLEVERADRES, AFL) \
  X(ARTIKEL, ART) \
  X(ARTIKELCATEGORIE, ACG) \
  X(ARTIKELMUTATIEMAGAZIJNPRIJS, AMM) \
  X(B2BBESTAND, BBS) \
  X(B2BSYNCIN, BSI) \
  X(B2BSYNCOUT, BSO) \
  X(BASIS, BAS) \
  X(BASISJAAR, BAJ) \
  X(BASISVAR, BAV) \
  X(BETAALMODULE, BTM) \
  X(BETALINGSCONDITIE, BTC) \
  X(BOEKINGSREGEL, BKR) \
  X(BOEKINGSVOORSTEL, BKV) \
  X(BRANCHE, BRN) \
  X(BTWCODE, BTW) \
  X(CATEGORIE, CAT) \
  X(CLIEOP03, CLI) \
  X(CONFIGURATIE, CFG) \
  X(DAGBOEK, DGB) \
  X(DAGBOEKJOURNAAL, DBJ) \
  X(DOSSIER, DSS) \
  X(DOSSIERINDEX, DSI) \
  X(EXPORT, EXP) \
  X(FAVORIET, FAV) \
  X(FUNCTIE, FNC) \
  X(GERELATEERD, GRL) \
  X(GERELATEERDARTIKEL, GRA) \
  X(GROEP, GRP) \
  X(GROOTBOEKJOURNAAL, GBJ) \
  X(INKOOPORDER, IKO) \
  X(INTERESSE, INT) \
  X(IPHOLD, IPH) \
  X(KOSTENPLAATS, KST) \
  X(KRINGLOOPWIJZERLEVERINGSBERICHT, KLB) \
  X(LAND, LND) \
  X(LAYOUT, LAY) \
  X(LAYOUTCONTROL, LYC) \
  X(LOGMAIL, LGM) \
  X(MAGAZIJN, MAG) \
  X(MEMOSYSTEEM, MMS) \
  X(MERK, MRK) \
  X(OPENPOSTEN, OPP) \
  X(PERSOON, PER) \
  X(PERSOONINTERESSE, PIN) \
  X(POSTCODE, PST) \
  X(PRIJSAFSPRAAK, PRA) \
  X(PRIJSINKOOP, PRI) \
  X(PRIJSVERKOOP, PRV) \
  X(PRODUCT, PRD) \
  X(PROJECT, PRJ) \
  X(RAYON, RAY) \
  X(REFERENTIEGROOTBOEKSCHEMA, RGS) \
  X(REGEL, REG) \
  X(RELATIE, REL) \
  X(RELATIEARTIKEL, RLA) \
  X(RELATIEBRANCHE, RLB) \
  X(REPARATIE, REP) \
  X(REPARATIESTATUS, RPS) \
  X(RUBRIEK, RUB) \
  X(SAMENSTELLING, SAM) \
  X(SCHEMA, SCH) \
  X(SERIENUMMER, SER) \
  X(STALDIER, STL) \
  X(SUBCATEGORIE1, SC1) \
  X(SUBCATEGORIE2, SC2) \
  X(SUBCATEGORIE3, SC3) \
  X(SYNC, SNC) \
  X(TAAL, TAL) \
  X(TAALARTIKEL, TLA) \
  X(TAALCATEGORIE, TLC) \
  X(TAALTEKST, TLT) \
  X(TEBOEKEN, TBK) \
  X(TEONTVANGENFACTUREN, TOF) \
  X(TIKKIE, TIK) \
  X(TRAJECT, TRJ) \
  X(USERS, USR) \
  X(USERSACT, USA) \
  X(USERSAGN, USG) \
  X(USERSBEV, USB) \
  X(USERSBLK, USK) \
  X(USERSTMP, UST) \
  X(VALUTA, VAL) \
  X(VERKOOPAFROEPCONTRACT, VAC) \
  X(VERKOOPAFROEPREGEL, VAR) \
  X(VERKOOPDOEL, VKD) \
  X(VERKOOPFACTUUR, VKF) \
  X(VERKOOPFACTUURBTW, VKB) \
  X(VERKOOPORDER, VKO) \
  X(VERKOOPORDEREXTENSIE, VKE) \
  X(VERKOOPPAKBON, VKP) \
  X(VERZENDWIJZE, VZW) \
  X(VOERSOORT, VRS) \
  X(VOORRAAD, VRD) \
  X(VOORRAADSUB, VRL) \
  X(VOORSCHOTNOTA, VSN) \
  X(WCIN, WCI) \
  X(WCKOPPELING, WCK) \
  X(WCOUT, WCO) \
  X(WEBBESTAND, WBB) \
  X(WEBSYNCIN, WSI) \
  X(WEBSYNCOUT, WSO) \
  X(ZENDING, ZND)

namespace Access {
#define OVBASE_DECLARE_ACCESS(label, prefix) extern thread_local rt::FileManager* label;
OVBASE_TABLES(OVBASE_DECLARE_ACCESS)
#undef OVBASE_DECLARE_ACCESS
}  // namespace Access

namespace Relate {
#define OVBASE_DECLARE_RELATE(label, prefix) extern thread_local rt::RelationManager* label;
OVBASE_TABLES(OVBASE_DECLARE_RELATE)
#undef OVBASE_DECLARE_RELATE
}  // namespace Relate

namespace ovbase {

// Makes the calling thread's managers of every table: each file manager works on the thread's
// record object and reports through `errors`; each relation manager wraps its table's file
// manager. Nothing is opened and no relation is looked at: a thread pays for a table only when
// it uses it. Does nothing on a thread whose managers exist.
void init_thread_managers(rt::ErrorObject& errors);

// Destroys the calling thread's managers (closing any table still open) and sets every
// reference back to null. Does nothing on a thread without managers.
void kill_thread_managers();

// Points every file manager of the calling thread at `errors`.
void set_thread_errors(rt::ErrorObject& errors);

// Whether the calling thread's managers exist.
bool thread_managers_ready();

}  // namespace ovbase
