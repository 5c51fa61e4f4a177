#pragma once
// The settings that the session layer loads, shared by all threads: the workstation's, the
// data-server connection, outgoing mail, and the open administration's (including its web
// shop, ordering portal, store and EDI connections). Written at start-up, when an
// administration is opened and by the preference windows, while windows on other threads read
// them; hence atomics and ovbase::Text. The defaults that a settings load applies belong to
// that load: every value here starts blank or 0.
//
// Passwords and secrets among them are held in memory only and are never logged.

#include <atomic>
#include <cstdint>

#include "ovbase/dictionary/globals_types.h"

namespace CON {
// Folders and files are held at the length the file system allows (like SYSDIR), not cut to
// the 40 characters of a name.
extern ovbase::Text<254> VOORKEUREN;  // full path of the settings file
}

namespace GLO {

// Workstation.
extern ovbase::Text<254> SYSDIR;  // short form of the working folder
extern ovbase::Text<80> PRINTER;  // the current default printer
extern std::atomic<std::uint8_t> PDFENGINE;
extern ovbase::Text<40> PDFPRINTER;
extern ovbase::Text<254> PDFMAP;
extern ovbase::Text<254> MAPAFBEELDING;
extern ovbase::Text<254> MAPDATASHEET;
extern std::atomic<std::uint8_t> ZOEKARTIKELUITGEBREID;
extern std::atomic<std::uint8_t> ZOEKARTIKELEXTRA;
extern std::atomic<std::uint8_t> PUNTISCOMMA;  // the keypad's point types a decimal comma
extern std::atomic<std::uint8_t> DECIMALEKORTING;
extern std::atomic<std::uint8_t> REALTIMESYNCVOORRAADINDEX;

// The open administration: the own company.
extern ovbase::Text<40> AANGEVERNAAM;
extern ovbase::Text<40> AANGEVERADRES;
extern std::atomic<std::int32_t> AANGEVERHUISNUMMER;
extern ovbase::Text<10> AANGEVERTOEVOEGING;
extern ovbase::Text<7> AANGEVERPOSTCODE;
extern ovbase::Text<40> AANGEVERPLAATS;
extern ovbase::Text<2> AANGEVERLAND;
extern ovbase::Text<20> AANGEVERTELEFOON;  // all that its entry takes
extern ovbase::Text<80> AANGEVEREMAIL;
extern ovbase::Text<30> AANGEVERIBAN;
extern ovbase::Text<11> AANGEVERBIC;
extern std::atomic<std::int32_t> AANGEVERKVK;
extern std::atomic<std::int16_t> AANGEVERKVKLOCATIE;
extern ovbase::Text<15> AANGEVERFISCAALNUMMER;
extern ovbase::Text<15> AANGEVERBTWNUMMER;
extern ovbase::Text<15> AANGEVEROVMINERAL;
extern ovbase::Text<13> AANGEVERGLN;

// The open administration: defaults and checks.
extern std::atomic<std::uint8_t> BETALINGSCONDITIE;
extern std::atomic<std::uint8_t> VERZENDWIJZE;
extern std::atomic<std::uint8_t> MAGAZIJN;
extern std::atomic<std::uint8_t> AUTOFAVORIET;
extern std::atomic<std::uint8_t> INTRASTATFACTUUR;
extern ovbase::Text<1> INTRASTATCODE;               // "C" or "H"
extern ovbase::Text<1> VOORRAADCONTROLE;            // "G" none, "S" warn, "B" block
extern ovbase::Text<1> VOORRAADCONTROLENEGATIEF;    // the same codes
extern std::atomic<std::uint8_t> VOORRAADCONTROLEBACKORDERS;
extern std::atomic<std::uint8_t> VOORRAADSUBLOCATIES;
extern ovbase::Text<1> REMINDERVOORRAADINDEX;       // "N" never, "O" when older than the days
extern std::atomic<std::int16_t> REMINDERVOORRAADINDEXDAGEN;
extern ovbase::Text<1> REMINDERPRIJSAFSPRAAK;       // "N" never, "A" always, "O" when older
extern std::atomic<std::int16_t> REMINDERPRIJSAFSPRAAKDAGEN;
extern std::atomic<std::uint8_t> PRESETVERZAMELFACTUUR;
extern std::atomic<std::uint8_t> PAKBONREGELSVERVALLEN;
extern std::atomic<std::uint8_t> ORDERTOESLAG;  // percentage
extern std::atomic<std::uint8_t> ORDERTOESLAGTOESTAAN;
extern std::atomic<std::uint8_t> RESETVLAGFACTUUR;
extern std::atomic<std::uint8_t> RESETVLAGVERKOOPORDER;
extern std::atomic<std::uint8_t> RESETVLAGINKOOPORDER;
extern std::atomic<std::uint8_t> RESETVLAGREPARATIE;
extern std::atomic<std::uint8_t> FACTUURREFERENTIEGROOTBOEK;
extern std::atomic<std::uint8_t> DOSSIERORDER;
extern std::atomic<std::uint8_t> DOSSIERREPARATIE;
extern std::atomic<std::uint8_t> DOSSIERFACTUUR;
extern std::atomic<std::uint8_t> DOSSIERINKOOP;

// The open administration: documents attached to mail.
extern ovbase::Text<80> FLYERDOC;
extern std::atomic<std::uint8_t> FLYERFACTUUR;
extern std::atomic<std::uint8_t> FLYEROFFERTE;
extern std::atomic<std::uint8_t> FLYERBEVESTIGING;
extern std::atomic<std::uint8_t> FLYERPAKBON;
extern ovbase::Text<80> VOORWAARDENDOC;
extern ovbase::Text<80> VOORWAARDENDOCINKOOP;
extern std::atomic<std::uint8_t> VOORWAARDENFACTUUR;
extern std::atomic<std::uint8_t> VOORWAARDENOFFERTE;
extern std::atomic<std::uint8_t> VOORWAARDENBEVESTIGING;
extern std::atomic<std::uint8_t> VOORWAARDENHERINNERING;
extern std::atomic<std::uint8_t> VOORWAARDENINKOOP;
extern std::atomic<std::uint8_t> VOORWAARDENAANVRAAG;

// The open administration: texts of colours, flags, labels, markers and trajectory stages.
// LEGENDA[kind][colour]; kinds: 1 journal entries, 2 invoices, 3 sales orders, 4 purchase
// orders, 5 repairs.
extern ovbase::OneBased<ovbase::OneBased<ovbase::Text<20>, 6>, 5> LEGENDA;
extern ovbase::OneBased<ovbase::Text<20>, 6> TEKSTFLAG;
extern ovbase::OneBased<ovbase::Text<20>, 6> TEKSTLABEL;
extern ovbase::OneBased<ovbase::Text<20>, 6> TEKSTMARKER;
extern ovbase::OneBased<ovbase::Text<30>, 6> TEKSTTRAJECT;

// The open administration: outside services.
extern ovbase::Text<254> MAPWEBEXPORT;
extern std::atomic<std::uint8_t> TIKKIEACTIEF;
extern ovbase::Text<30> TIKKIEIBAN;
extern std::atomic<std::uint16_t> TIKKIEMAXAMOUNT;  // whole euros
extern std::atomic<std::uint8_t> TIKKIEEXPIRE;      // days
extern ovbase::Text<40> TIKKIEKEY;
extern ovbase::Text<40> TIKKIETOKEN;
extern ovbase::Text<50> TIKKIEURL;
extern ovbase::Text<40> SENDPARCELKEY;
extern ovbase::Text<40> SENDPARCELSECRET;
extern ovbase::Text<80> SENDPARCELURL;
extern ovbase::Text<30> GLSUSER;
extern ovbase::Text<20> GLSPASSWORD;
extern ovbase::Text<80> GLSLINK;
extern ovbase::Text<80> GLSMAP;
extern ovbase::Text<80> GLSPRINTER;
extern ovbase::Text<80> WEBSERVER;
extern ovbase::Text<20> WEBSERVICE;
extern ovbase::Text<10> WEBLICENTIE;
extern ovbase::Text<20> WEBGEBRUIKERSNAAM;
extern ovbase::Text<20> WEBWACHTWOORD;
// The code the shop asks before it wipes its data; sealed like the password.
extern ovbase::Text<20> WEBRESETCODE;
extern std::atomic<std::uint8_t> WEBSYNCOUTDIRECT;
extern std::atomic<std::uint8_t> WEBSYNCINDIRECT;
extern std::atomic<std::uint8_t> WEBSYNCOUTRETRY;
extern std::atomic<std::uint8_t> WEBMAGAZIJN;
extern ovbase::Text<1> WEBVOORRAADINFO;

}  // namespace GLO

// The data server.
namespace IP {
extern std::atomic<std::uint8_t> ENABLED;
extern ovbase::Text<20> SERVER;
extern std::atomic<std::int16_t> POORT;
extern ovbase::Text<20> GEBRUIKER;
extern ovbase::Text<20> WACHTWOORD;
extern ovbase::Text<80> CONNECTSTRING;
extern std::atomic<std::uint8_t> FILESOPENED;
}  // namespace IP

namespace IPDRV {
extern ovbase::Text<250> OWNER;  // owner string of every table: a copy of IP::CONNECTSTRING
}

// Outgoing mail.
namespace SMTP {
extern ovbase::Text<80> SERVER;
extern std::atomic<std::int16_t> PORT;
extern ovbase::Text<40> USER;
extern ovbase::Text<20> PASSWORD;
extern ovbase::Text<1> SECURE;  // "G" none, "S" SSL, "T" TLS
extern ovbase::Text<40> HELO;
extern ovbase::Text<40> SENDERNAME;
extern ovbase::Text<40> SENDERDOMAIN;
extern ovbase::Text<40> SENDERADDRESS;
extern ovbase::Text<40> SUBJECT;  // of the next mail
}  // namespace SMTP

// Electronic document exchange.
namespace EDI {
extern ovbase::Text<1> PORTAAL;  // "T" Transus; blank none
extern std::atomic<std::uint8_t> PAKLIJST;
extern std::atomic<double> PAKLIJSTGLN;
extern ovbase::Text<40> MAPEXPORT;
extern ovbase::Text<40> MAPIMPORT;
}  // namespace EDI

// The ordering portal.
namespace B2B {
extern ovbase::Text<100> SERVER;
extern ovbase::Text<40> SERVICE;
extern ovbase::Text<40> ID;
extern ovbase::Text<20> GEBRUIKERSNAAM;
extern ovbase::Text<20> WACHTWOORD;
extern std::atomic<std::uint8_t> DIRECTSYNC;
extern std::atomic<std::uint8_t> POPINTERVAL;
extern std::atomic<std::uint8_t> NOEAN;
extern std::atomic<std::uint8_t> NOOEM;
extern std::atomic<std::uint8_t> VERSIE22ACTIEF;
// The user's indicator switches in the frame.
extern std::atomic<std::uint8_t> NIEUWEORDERINDICATOR;
extern std::atomic<std::uint8_t> MELDINGSINDICATOR;
extern std::atomic<std::uint8_t> MELDINGORDERSBIJAFSLUITEN;
}  // namespace B2B

// The WooCommerce store.
namespace WC {
extern ovbase::Text<50> URL;
extern ovbase::Text<50> KEY;
extern ovbase::Text<50> SECRET;
extern ovbase::Text<200> AUTH;  // basic authorisation header value
extern std::atomic<std::uint8_t> DIRECTSYNC;
extern std::atomic<std::uint8_t> SYNCOUT;
extern std::atomic<std::uint8_t> SYNCIN;
extern std::atomic<std::int16_t> DELETEOUT;  // days
extern std::atomic<std::int16_t> DELETEIN;   // days
extern std::atomic<std::uint8_t> MERKALSCATEGORIE;
extern std::atomic<std::uint8_t> MAGAZIJN;
extern std::atomic<std::int16_t> GROEP;
extern std::atomic<std::uint8_t> VERZENDWIJZE;
extern ovbase::Text<255> AFBEELDINGLINK;
extern std::atomic<std::uint8_t> AFBEELDINGSYNC;
extern std::atomic<std::uint8_t> VOORRAADSYNC;
extern std::atomic<std::uint8_t> UITGEBREIDSYNC;
extern std::atomic<std::uint8_t> PRODUCTINFOSYNC;
extern std::atomic<std::uint8_t> NIEUWEORDERINDICATOR;  // the user's indicator switch
}  // namespace WC
