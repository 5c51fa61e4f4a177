/*
 * Defines the shared global variables and the two functions that set them to their start values.
 * Two macro lists drive this: each is expanded once to define its variables and once to reset
 * them, so a name added to a list gets both. Process-wide variables are reset through the clear
 * overload that fits their type, per-thread variables by assigning an empty value. The four
 * variables without a namespace and the names in BST stand outside the two lists and are reset
 * separately.
 */
#include "ovbase/dictionary/globals.h"
#include "runtime/core/fault.h"

#include <stdexcept>
#include <string>

namespace {

// Every process-wide variable of the globals headers, once. The type of each comes from its
// declaration, so the definition, the start value and the declaration cannot drift apart; a
// declared variable missing here fails to link wherever it is used.
#define OVBASE_PROCESS_GLOBALS(X)                                                            \
  /* the signed-on user */                                                                   \
  X(GLO, USER) X(GLO, USERNAME) X(GLO, USEREMAIL) X(GLO, USERMAP) X(GLO, USERID)             \
  X(GLO, USERADMINISTRATIE) X(GLO, USERAFZENDER) X(GLO, USERBEVOEGDHEID)                     \
  X(GLO, ALLEENEIGENORDERSFACTUREN) X(GLO, USERDOSSIERTOEGANG)                               \
  X(GLO, USERSKIPVOORKEURPRINTER) X(GLO, REMINDERRELATIEVERKOOP)                             \
  X(GLO, REMINDERRELATIEINKOOP) X(GLO, SENDBYOUTLOOK) X(GLO, VERPLICHTWACHTWOORD)            \
  X(GLO, APPUSERS)                                                                           \
  /* the open administration and the working date */                                         \
  X(GLO, ADMIN) X(GLO, ADMINNAME) X(GLO, ADMINMAP) X(GLO, ADMINVALUTA) X(GLO, ADMINMUNT)     \
  X(GLO, BOEKINGSDATUM) X(GLO, BOEKJAAR) X(GLO, ADMINISTRATIE) X(GLO, WACHTTHREAD)           \
  /* shared lists */                                                                         \
  X(GLO, HERINNERING) X(GLO, TEMPFILEQUEUE) X(B2B, QUEUEDASHBOARD) X(B2B, QUEUEWINKELWAGEN)  \
  /* workstation */                                                                          \
  X(CON, VOORKEUREN) X(GLO, SYSDIR) X(GLO, PRINTER) X(GLO, PDFENGINE) X(GLO, PDFPRINTER)     \
  X(GLO, PDFMAP) X(GLO, MAPAFBEELDING) X(GLO, MAPDATASHEET) X(GLO, ZOEKARTIKELUITGEBREID)    \
  X(GLO, ZOEKARTIKELEXTRA) X(GLO, PUNTISCOMMA) X(GLO, DECIMALEKORTING)                       \
  X(GLO, REALTIMESYNCVOORRAADINDEX)                                                          \
  /* the own company */                                                                      \
  X(GLO, AANGEVERNAAM) X(GLO, AANGEVERADRES) X(GLO, AANGEVERHUISNUMMER)                      \
  X(GLO, AANGEVERTOEVOEGING) X(GLO, AANGEVERPOSTCODE) X(GLO, AANGEVERPLAATS)                 \
  X(GLO, AANGEVERLAND) X(GLO, AANGEVERTELEFOON) X(GLO, AANGEVEREMAIL) X(GLO, AANGEVERIBAN)   \
  X(GLO, AANGEVERBIC) X(GLO, AANGEVERKVK) X(GLO, AANGEVERKVKLOCATIE)                         \
  X(GLO, AANGEVERFISCAALNUMMER) X(GLO, AANGEVERBTWNUMMER) X(GLO, AANGEVEROVMINERAL)          \
  X(GLO, AANGEVERGLN)                                                                        \
  /* administration defaults and checks */                                                   \
  X(GLO, BETALINGSCONDITIE) X(GLO, VERZENDWIJZE) X(GLO, MAGAZIJN) X(GLO, AUTOFAVORIET)       \
  X(GLO, INTRASTATFACTUUR) X(GLO, INTRASTATCODE) X(GLO, VOORRAADCONTROLE)                    \
  X(GLO, VOORRAADCONTROLENEGATIEF) X(GLO, VOORRAADCONTROLEBACKORDERS)                        \
  X(GLO, VOORRAADSUBLOCATIES) X(GLO, REMINDERVOORRAADINDEX)                                  \
  X(GLO, REMINDERVOORRAADINDEXDAGEN) X(GLO, REMINDERPRIJSAFSPRAAK)                           \
  X(GLO, REMINDERPRIJSAFSPRAAKDAGEN) X(GLO, PRESETVERZAMELFACTUUR)                           \
  X(GLO, PAKBONREGELSVERVALLEN) X(GLO, ORDERTOESLAG) X(GLO, ORDERTOESLAGTOESTAAN)            \
  X(GLO, RESETVLAGFACTUUR) X(GLO, RESETVLAGVERKOOPORDER) X(GLO, RESETVLAGINKOOPORDER)        \
  X(GLO, RESETVLAGREPARATIE) X(GLO, FACTUURREFERENTIEGROOTBOEK) X(GLO, DOSSIERORDER)         \
  X(GLO, DOSSIERREPARATIE) X(GLO, DOSSIERFACTUUR) X(GLO, DOSSIERINKOOP)                      \
  /* documents attached to mail */                                                           \
  X(GLO, FLYERDOC) X(GLO, FLYERFACTUUR) X(GLO, FLYEROFFERTE) X(GLO, FLYERBEVESTIGING)        \
  X(GLO, FLYERPAKBON) X(GLO, VOORWAARDENDOC) X(GLO, VOORWAARDENDOCINKOOP)                    \
  X(GLO, VOORWAARDENFACTUUR) X(GLO, VOORWAARDENOFFERTE) X(GLO, VOORWAARDENBEVESTIGING)       \
  X(GLO, VOORWAARDENHERINNERING) X(GLO, VOORWAARDENINKOOP) X(GLO, VOORWAARDENAANVRAAG)       \
  /* texts of colours, flags, labels, markers and stages */                                  \
  X(GLO, LEGENDA) X(GLO, TEKSTFLAG) X(GLO, TEKSTLABEL) X(GLO, TEKSTMARKER)                   \
  X(GLO, TEKSTTRAJECT)                                                                       \
  /* outside services */                                                                     \
  X(GLO, MAPWEBEXPORT) X(GLO, TIKKIEACTIEF) X(GLO, TIKKIEIBAN) X(GLO, TIKKIEMAXAMOUNT)       \
  X(GLO, TIKKIEEXPIRE) X(GLO, TIKKIEKEY) X(GLO, TIKKIETOKEN) X(GLO, TIKKIEURL)               \
  X(GLO, SENDPARCELKEY) X(GLO, SENDPARCELSECRET) X(GLO, SENDPARCELURL) X(GLO, GLSUSER)       \
  X(GLO, GLSPASSWORD) X(GLO, GLSLINK) X(GLO, GLSMAP) X(GLO, GLSPRINTER) X(GLO, WEBSERVER)    \
  X(GLO, WEBSERVICE) X(GLO, WEBLICENTIE) X(GLO, WEBGEBRUIKERSNAAM) X(GLO, WEBWACHTWOORD)     \
  X(GLO, WEBRESETCODE) X(GLO, WEBSYNCOUTDIRECT) X(GLO, WEBSYNCINDIRECT) X(GLO, WEBSYNCOUTRETRY) \
  X(GLO, WEBMAGAZIJN) X(GLO, WEBVOORRAADINFO)                                                \
  /* the data server */                                                                      \
  X(IP, ENABLED) X(IP, SERVER) X(IP, POORT) X(IP, GEBRUIKER) X(IP, WACHTWOORD)               \
  X(IP, CONNECTSTRING) X(IP, FILESOPENED) X(IPDRV, OWNER)                                    \
  /* outgoing mail */                                                                        \
  X(SMTP, SERVER) X(SMTP, PORT) X(SMTP, USER) X(SMTP, PASSWORD) X(SMTP, SECURE)              \
  X(SMTP, HELO) X(SMTP, SENDERNAME) X(SMTP, SENDERDOMAIN) X(SMTP, SENDERADDRESS)             \
  X(SMTP, SUBJECT)                                                                           \
  /* electronic document exchange */                                                         \
  X(EDI, PORTAAL) X(EDI, PAKLIJST) X(EDI, PAKLIJSTGLN) X(EDI, MAPEXPORT) X(EDI, MAPIMPORT)   \
  /* the ordering portal */                                                                  \
  X(B2B, SERVER) X(B2B, SERVICE) X(B2B, ID) X(B2B, GEBRUIKERSNAAM) X(B2B, WACHTWOORD)        \
  X(B2B, DIRECTSYNC) X(B2B, POPINTERVAL) X(B2B, NOEAN) X(B2B, NOOEM) X(B2B, VERSIE22ACTIEF)  \
  X(B2B, NIEUWEORDERINDICATOR) X(B2B, MELDINGSINDICATOR) X(B2B, MELDINGORDERSBIJAFSLUITEN)   \
  /* the store */                                                                            \
  X(WC, URL) X(WC, KEY) X(WC, SECRET) X(WC, AUTH) X(WC, DIRECTSYNC) X(WC, SYNCOUT)           \
  X(WC, SYNCIN) X(WC, DELETEOUT) X(WC, DELETEIN) X(WC, MERKALSCATEGORIE) X(WC, MAGAZIJN)     \
  X(WC, GROEP) X(WC, VERZENDWIJZE) X(WC, AFBEELDINGLINK) X(WC, AFBEELDINGSYNC)               \
  X(WC, VOORRAADSYNC) X(WC, UITGEBREIDSYNC) X(WC, PRODUCTINFOSYNC) X(WC, NIEUWEORDERINDICATOR)

// Every per-thread variable of the globals headers, except the four without a group, which
// are defined below by hand.
#define OVBASE_THREAD_GLOBALS(X)                                                             \
  X(GLO, CONTROLQUEUE) X(GLO, OMZETQUEUE) X(GLO, TAGQUEUE) X(GLO, BIJLAGEQUEUE)              \
  X(GLO, STARTPROCESS) X(GLO, STARTCHANGE) X(GLO, GEWICHT) X(GLO, VOLUME)                    \
  X(GLO, WEBSYNCEXCLUDE) X(GLO, SAVEWEBARTIKEL) X(GLO, SAVEWEBRELATIE)                       \
  X(B2B, QUEUEAANMELDING) X(B2B, SAVEONLINE) X(B2B, SAVERELATIE) X(B2B, SAVEPERSOON)         \
  X(B2B, SAVEADRESRELATIE) X(B2B, SAVEADRESNUMMER) X(B2B, SAVEREGELNUMMER)                   \
  X(B2B, SAVEVERZENDWIJZE) X(B2B, SAVEBETALINGSCONDITIE) X(B2B, SAVEBTW) X(B2B, SAVEMERK)    \
  X(B2B, SAVEGROEP) X(B2B, SAVELAND) X(B2B, SAVEVALUTA) X(B2B, SAVEGERELATEERDPARENT)        \
  X(B2B, SAVEGERELATEERDCHILD) X(B2B, SAVEPRIJSAFRPAAKKEY) X(WC, SAVEAFBEELDING1)            \
  X(WC, SAVEAFBEELDING2) X(WC, SAVEAFBEELDING3)

template <int N>
void clear(ovbase::Text<N>& text) {
  text = "";
}
// T{} is 0 for numbers and flags. Each assignment is an atomic store of its own, so a thread
// reading several variables during a clear could see some old and some new values.
template <class T>
void clear(std::atomic<T>& value) {
  value = T{};
}
// Calls clear for each element, so an array of atomics ends in the overload above, once per
// element. The overloads for element types have to be declared before this template: the later
// lookup by argument type searches std or ovbase, not this unnamed namespace, and would not find
// one declared below.
template <class T, std::size_t N>
void clear(ovbase::OneBased<T, N>& array) {
  for (auto& element : array) clear(element);
}
template <class Row>
void clear(ovbase::SharedQueue<Row>& queue) {
  queue.clear();
}
// Written for shared strings alone; a SharedValue of another type has no overload here.
void clear(rt::SharedValue<std::string>& name) {
  name = std::string();
}

// The limits of the constant texts (CSTRING(n) holds n-1 characters); counted in bytes, which
// is never fewer than characters.
static_assert(CON::APPLICATIE.size() <= 5 && CON::VERSIEEXTENSIE.size() <= 1);
// All four texts fill their limit exactly: "Selecteer een datum" has 19 bytes, the two below it 21
// and the Excel text 31. One more letter in any of them stops the build.
static_assert(CON::SELECTDATE.size() <= 19 && CON::SELECTLAYOUT.size() <= 21 &&
              CON::SELECTPRINTER.size() <= 21 && CON::EXPORTEXCEL.size() <= 31);
static_assert(CON::AUTEURSRECHT.size() <= 255 && CON::COPYRIGHT.size() <= 64 &&
              CON::AUTEUR.size() <= 27);

}  // namespace

// For X(GLO, USERID) this yields decltype(GLO::USERID) GLO::USERID; and so takes the type
// std::atomic<std::int32_t> from the extern declaration. A name without a declaration in the
// headers does not compile.
#define OVBASE_DEFINE_PROCESS(ns, name) decltype(ns::name) ns::name;
OVBASE_PROCESS_GLOBALS(OVBASE_DEFINE_PROCESS)
#undef OVBASE_DEFINE_PROCESS

#define OVBASE_DEFINE_THREAD(ns, name) thread_local decltype(ns::name) ns::name;
OVBASE_THREAD_GLOBALS(OVBASE_DEFINE_THREAD)
#undef OVBASE_DEFINE_THREAD

thread_local std::uint8_t GLOBALREQUEST;
// These variables have no namespace to pass to the X(ns, name) lists. Another one like them needs
// its own definition here and its own line in reset_thread_globals.
thread_local std::uint8_t GLOBALRESPONSE;
thread_local std::int32_t VCRREQUEST;
thread_local ovbase::ServerChannel IPx;

namespace ovbase {

namespace detail {
// Reports the index as the caller gave it, counted from 1 and signed, so 0 and negative numbers
// show up unchanged: n = 0 with size 12 gives "element 0 outside 1..12".
void throw_bad_index(int n, std::size_t size) {
  rt::fault<std::out_of_range>("element " + std::to_string(n) + " outside 1.." + std::to_string(size));
}
}  // namespace detail

// Touches only the copies of the thread that runs it; one thread cannot reset another's. Values
// left by earlier work on the same thread, such as attachments in BIJLAGEQUEUE, are dropped here.
void reset_thread_globals() {
#define OVBASE_RESET_THREAD(ns, name) ns::name = {};
  // Each entry becomes a plain assignment such as WC::SAVEAFBEELDING1 = {}; no clear overload is
  // involved, because these variables belong to one thread and need no atomic or shared type.
  OVBASE_THREAD_GLOBALS(OVBASE_RESET_THREAD)
#undef OVBASE_RESET_THREAD
  GLOBALREQUEST = 0;
  GLOBALRESPONSE = 0;
  VCRREQUEST = 0;
  IPx = {};
  // The three per-thread file names are declared with the other table names in BST, not in the
  // list above, so they are cleared by hand. After this the DOSSIER table has an empty file name
  // on this thread until BST::DOSSIER is set again.
  BST::EXPORT.clear();
  BST::DOSSIER.clear();
  BST::OPENPOSTEN.clear();
}

// Runs through the process list and then through the administration tables' file names in BST. The
// variables are cleared one after another with no lock around the whole, which is why it belongs
// before the start of other threads.
void clear_process_globals() {
// The compiler picks the overload by the variable's type. The name is looked up from ovbase
// outward, so a function called clear declared in ovbase itself would hide the overloads above.
#define OVBASE_CLEAR_PROCESS(ns, name) clear(ns::name);
  // X(GLO, ADMIN), for instance, becomes clear(GLO::ADMIN) and stores 0, the value for no open
  // administration. CON::VOORKEUREN is in the list too: it is a variable, although it shares its
  // namespace with the constants.
  OVBASE_PROCESS_GLOBALS(OVBASE_CLEAR_PROCESS)
#undef OVBASE_CLEAR_PROCESS
#define OVBASE_CLEAR_NAME(table) clear(BST::table);
  OVBASE_ADMINISTRATION_TABLES(OVBASE_CLEAR_NAME)
#undef OVBASE_CLEAR_NAME
}

}  // namespace ovbase
