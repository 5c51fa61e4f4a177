#pragma once
// The file-name variables of the tables whose file is named at run time. The per-administration
// names are set together when an administration is opened and read by every thread when it
// opens a table, so they are shared values; EXPORT and DOSSIER are named by each thread for its
// own use.

#include <string>
#include <string_view>

#include "runtime/core/shared_value.h"

// The 88 tables with one file per administration.
#define OVBASE_ADMINISTRATION_TABLES(X) \
  X(AANMANING)\
  X(AANMANINGFACTUUR)\
  X(ACTIVITEIT)\
  X(ACTIVITEITSOORT)\
  X(ADRCODE)\
  X(AFLEVERADRES)\
  X(ARTIKEL)\
  X(ARTIKELCATEGORIE)\
  X(ARTIKELMUTATIEMAGAZIJNPRIJS)\
  X(B2BBESTAND)\
  X(B2BSYNCIN)\
  X(B2BSYNCOUT)\
  X(BETAALMODULE)\
  X(BETALINGSCONDITIE)\
  X(BOEKINGSREGEL)\
  X(BOEKINGSVOORSTEL)\
  X(BRANCHE)\
  X(BTWCODE)\
  X(CATEGORIE)\
  X(DAGBOEK)\
  X(DAGBOEKJOURNAAL)\
  X(DOSSIERINDEX)\
  X(FAVORIET)\
  X(FUNCTIE)\
  X(GERELATEERD)\
  X(GERELATEERDARTIKEL)\
  X(GROEP)\
  X(GROOTBOEKJOURNAAL)\
  X(INKOOPORDER)\
  X(INTERESSE)\
  X(IPHOLD)\
  X(KOSTENPLAATS)\
  X(KRINGLOOPWIJZERLEVERINGSBERICHT)\
  X(LAND)\
  X(LOGMAIL)\
  X(MAGAZIJN)\
  X(MEMOSYSTEEM)\
  X(MERK)\
  X(PERSOON)\
  X(PERSOONINTERESSE)\
  X(PRIJSAFSPRAAK)\
  X(PRIJSINKOOP)\
  X(PRIJSVERKOOP)\
  X(PRODUCT)\
  X(PROJECT)\
  X(RAYON)\
  X(REFERENTIEGROOTBOEKSCHEMA)\
  X(REGEL)\
  X(RELATIE)\
  X(RELATIEARTIKEL)\
  X(RELATIEBRANCHE)\
  X(REPARATIE)\
  X(REPARATIESTATUS)\
  X(RUBRIEK)\
  X(SAMENSTELLING)\
  X(SCHEMA)\
  X(SERIENUMMER)\
  X(STALDIER)\
  X(SYNC)\
  X(TAAL)\
  X(TAALARTIKEL)\
  X(TAALCATEGORIE)\
  X(TAALTEKST)\
  X(TEBOEKEN)\
  X(TEONTVANGENFACTUREN)\
  X(TIKKIE)\
  X(TRAJECT)\
  X(VALUTA)\
  X(VERKOOPAFROEPCONTRACT)\
  X(VERKOOPAFROEPREGEL)\
  X(VERKOOPDOEL)\
  X(VERKOOPFACTUUR)\
  X(VERKOOPFACTUURBTW)\
  X(VERKOOPORDER)\
  X(VERKOOPORDEREXTENSIE)\
  X(VERKOOPPAKBON)\
  X(VERZENDWIJZE)\
  X(VOERSOORT)\
  X(VOORRAAD)\
  X(VOORRAADSUB)\
  X(VOORSCHOTNOTA)\
  X(WCIN)\
  X(WCKOPPELING)\
  X(WCOUT)\
  X(WEBBESTAND)\
  X(WEBSYNCIN)\
  X(WEBSYNCOUT)\
  X(ZENDING)

namespace BST {

#define OVBASE_DECLARE_NAME(table) extern rt::SharedValue<std::string> table;
OVBASE_ADMINISTRATION_TABLES(OVBASE_DECLARE_NAME)
#undef OVBASE_DECLARE_NAME

// Per thread: the plain file of EXPORT and CLIEOP03, the dossier file, and the open-items work
// file, named per run: two windows gathering open items at once each keep their own.
extern thread_local std::string EXPORT;
extern thread_local std::string OPENPOSTEN;
extern thread_local std::string DOSSIER;

// The longest name a variable holds: 40 characters, 20 for TAALCATEGORIE, 80 for the two
// per-thread names.
int max_length(std::string_view table);

}  // namespace BST
