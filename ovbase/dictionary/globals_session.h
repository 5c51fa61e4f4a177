#pragma once
// The session's globals: the signed-on user and the open administration, shared by all threads,
// and the values that a window hands to the window it calls, which live on one thread.
//
// Process-wide values are written at sign-on and when an administration is opened while windows
// on other threads read them: numbers and flags are atomics, texts are ovbase::Text, lists are
// ovbase::SharedQueue. Per-thread values are plain and start blank on every thread
// (ovbase::reset_thread_globals).

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals_types.h"
#include "runtime/core/date.h"
#include "runtime/core/decimal.h"

namespace ovbase {

// Rows of the lists below; the fields keep the names of the list's columns.
struct AppUser {
  std::string CODE;  // STRING(8)
  std::string NAAM;  // STRING(30)
  std::int32_t ID = 0;
};
struct Reminder {
  std::int32_t NUMMER = 0;  // activity
  std::string ONDERWERP;    // STRING(40)
  rt::TimeNum TIJDSTART = 0;
  rt::DateNum DATUMSTART = 0;
  rt::DateNum DATUM = 0;  // moment of the reminder
  rt::TimeNum TIJD = 0;
  std::uint8_t GEOPEND = 0;  // 1 = already shown
};
struct PortalDay {
  std::string DDATE, NHOME, NLOGIN, NVIEWS, NORDER;  // STRING(10) each
  std::string NDETAIL;                               // STRING(20)
};
struct CartLine {
  std::int32_t PERSONID = 0;
  std::string ARTICLEID;  // STRING(14)
  std::string QUANTITY;   // STRING(11)
};
struct TempFile {
  std::string BESTAND;  // STRING(255)
};
struct HiddenControl {
  std::int32_t CONTROL = 0;
};
struct Turnover {
  std::string SLEUTEL;                              // STRING(14)
  OneBased<OneBased<rt::Decimal, 12>, 3> OMZET;     // DECIMAL(11,2), [year][month]
  OneBased<OneBased<rt::Decimal, 12>, 3> KOSTPRIJS;  // DECIMAL(11,2), [year][month]
};
struct TaggedRow {
  std::int32_t RELATIETAG = 0;  // relation number
  std::int32_t PERSOONTAG = 0;  // contact-person number
};
struct PortalSignIn {
  std::int32_t PERSONID = 0;
  std::string TIMESTAMP;  // STRING(14)
  rt::DateNum DATUM = 0;
  rt::TimeNum TIJD = 0;
};
struct Attachment {
  std::uint8_t TAG = 0;  // 1 = chosen
  std::int32_t TAGICON = 0;
  std::string BESTAND;  // STRING(255), full path
};
// The key of a price agreement as it was before a change.
struct PriceAgreementKey {
  std::int32_t SAVERELATIE = 0;
  std::int16_t SAVEGROEP = 0;
  std::string SAVEARTIKEL;  // STRING(14)
  std::string SAVEVALUTA;   // STRING(3)
};
// The keep-alive state of the thread's command channel to the data server.
struct ServerChannel {
  std::int32_t KEEPALIVETIMER = 0;
  std::int32_t KEEPALIVELAST = 0;
};

// Done flags of worker threads are indexed by thread number. The runtime reuses a number once
// its thread has ended, so numbers stay as small as the count of threads running at once; a
// number above this throws std::out_of_range rather than touching another thread's flag.
inline constexpr std::size_t max_worker_threads = 1024;

}  // namespace ovbase

// Per thread: what a window hands to the form or list it calls on the same thread (as named
// values through ovlogic/windows.h).
extern thread_local std::uint8_t GLOBALREQUEST;   // 1 insert, 2 change, 3 delete, 4 select, 6 view
extern thread_local std::uint8_t GLOBALRESPONSE;  // 1 completed, 2 cancelled
extern thread_local std::int32_t VCRREQUEST;      // move to the next or previous record
extern thread_local ovbase::ServerChannel IPx;

namespace GLO {

// The signed-on user (process).
extern ovbase::Text<8> USER;
extern ovbase::Text<30> USERNAME;
extern ovbase::Text<80> USEREMAIL;
extern ovbase::Text<80> USERMAP;
extern std::atomic<std::int32_t> USERID;
extern std::atomic<std::int16_t> USERADMINISTRATIE;  // 999 when it no longer exists
extern std::atomic<std::uint8_t> USERAFZENDER;
// Element n is the level of right n: 0 allowed, 1 refused.
extern ovbase::OneBased<std::atomic<std::uint8_t>, 999> USERBEVOEGDHEID;
extern std::atomic<std::uint8_t> ALLEENEIGENORDERSFACTUREN;
extern std::atomic<std::uint8_t> USERDOSSIERTOEGANG;  // one bit per dossier right 520..524
extern std::atomic<std::uint8_t> USERSKIPVOORKEURPRINTER;
extern std::atomic<std::uint8_t> REMINDERRELATIEVERKOOP;
extern std::atomic<std::uint8_t> REMINDERRELATIEINKOOP;
extern std::atomic<std::uint8_t> SENDBYOUTLOOK;
extern std::atomic<std::uint8_t> VERPLICHTWACHTWOORD;
extern ovbase::SharedQueue<ovbase::AppUser> APPUSERS;

// The open administration and the working date (process).
extern std::atomic<std::int16_t> ADMIN;  // 0 when none is open
extern ovbase::Text<30> ADMINNAME;
extern ovbase::Text<30> ADMINMAP;
extern ovbase::Text<3> ADMINVALUTA;
extern ovbase::Text<1> ADMINMUNT;
extern std::atomic<rt::DateNum> BOEKINGSDATUM;
extern std::atomic<std::int16_t> BOEKJAAR;
extern std::atomic<std::int16_t> ADMINISTRATIE;
// Set to 1 by a worker thread as its last act; polled by the window that started it.
extern ovbase::OneBased<std::atomic<std::uint8_t>, ovbase::max_worker_threads> WACHTTHREAD;

// Lists shared by several windows (process).
extern ovbase::SharedQueue<ovbase::Reminder> HERINNERING;
extern ovbase::SharedQueue<ovbase::TempFile> TEMPFILEQUEUE;

// Per thread: lists and values handed between a form and its list.
extern thread_local std::vector<ovbase::HiddenControl> CONTROLQUEUE;
extern thread_local std::vector<ovbase::Turnover> OMZETQUEUE;
extern thread_local std::vector<ovbase::TaggedRow> TAGQUEUE;
extern thread_local std::vector<ovbase::Attachment> BIJLAGEQUEUE;  // for the next mail
extern thread_local std::uint8_t STARTPROCESS;
extern thread_local std::int32_t STARTCHANGE;
extern thread_local rt::Decimal GEWICHT;  // DECIMAL(9,3)
extern thread_local rt::Decimal VOLUME;   // DECIMAL(7,3)
extern thread_local std::uint8_t WEBSYNCEXCLUDE;
extern thread_local std::uint8_t SAVEWEBARTIKEL;
extern thread_local std::int32_t SAVEWEBRELATIE;

}  // namespace GLO

namespace B2B {

// Ordering-portal lists (process).
extern ovbase::SharedQueue<ovbase::PortalDay> QUEUEDASHBOARD;
extern ovbase::SharedQueue<ovbase::CartLine> QUEUEWINKELWAGEN;

// Per thread: portal sign-ins, and the values of the record being written as they were before,
// so that the portal's messages can tell a change of key from a new record.
extern thread_local std::vector<ovbase::PortalSignIn> QUEUEAANMELDING;
extern thread_local std::uint8_t SAVEONLINE;
extern thread_local std::int32_t SAVERELATIE;  // 0 when no relation form is open
extern thread_local std::int32_t SAVEPERSOON;  // 0 when no contact-person form is open
extern thread_local std::int32_t SAVEADRESRELATIE;
extern thread_local std::int32_t SAVEADRESNUMMER;
extern thread_local rt::Decimal SAVEREGELNUMMER;  // DECIMAL(5,2)
extern thread_local std::uint8_t SAVEVERZENDWIJZE;
extern thread_local std::uint8_t SAVEBETALINGSCONDITIE;
extern thread_local std::uint8_t SAVEBTW;
extern thread_local std::int32_t SAVEMERK;
extern thread_local std::int16_t SAVEGROEP;
extern thread_local std::string SAVELAND;                // STRING(2)
extern thread_local std::string SAVEVALUTA;              // STRING(3)
extern thread_local std::string SAVEGERELATEERDPARENT;   // STRING(14)
extern thread_local std::string SAVEGERELATEERDCHILD;    // STRING(14)
extern thread_local ovbase::PriceAgreementKey SAVEPRIJSAFRPAAKKEY;

}  // namespace B2B

namespace WC {

// Per thread: the product images of the article being changed, as they were before.
extern thread_local std::string SAVEAFBEELDING1;  // STRING(80)
extern thread_local std::string SAVEAFBEELDING2;
extern thread_local std::string SAVEAFBEELDING3;

}  // namespace WC
