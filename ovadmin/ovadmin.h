#pragma once
// The system module library: its entries and the session procedures the program and the other
// libraries call. Each is defined in the file of its own subject under ovadmin/session/.

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ovbase/library_life.h"
#include "ovbase/procedures.h"

namespace rt {
class ErrorObject;
class SettingsStore;
}  // namespace rt

namespace rt::ui {
enum class Response : int;
}

namespace Ovadmin {

// Run once per process; later calls return at once. Null keeps the library's own object.
void INIT(rt::ErrorObject* errors, rt::SettingsStore* settings);
void KILL();

// The libraries it uses, in the order its INIT starts them (KILL stops them in the reverse).
std::span<const ovbase::Library* const> uses();
inline constexpr ovbase::Library library{.name = "Ovadmin", .init = INIT, .kill = KILL, .uses = uses};

// The objects the library's windows report through and keep their places in: the ones INIT
// adopted, else the root library's.
rt::ErrorObject* errors();
rt::SettingsStore* settings();

}  // namespace Ovadmin

// Application initialisation from the workstation's INI file and the configuration table:
// 0 = the program may go on.
std::uint8_t INITAPPLICATIE();

// The login window: 0 = signed on, 1 = closed without signing on.
std::uint8_t AANMELDEN();

// Opens administration `number` (the password typed or stored for it, may be empty): 0 = open
// and its settings load started, 1 = not opened (the user has been told why).
std::uint8_t INITADMIN(std::int16_t number, std::string_view password);

// The administration's settings load, started on a thread of its own by INITADMIN.
void OPENADMIN();

// The administration password window: 0 when the user typed `password`.
std::uint8_t AANMELDENADMINISTRATIE(std::string_view password);

// The application information window.
void APPINFO();

// The administration preferences window: the open administration's settings and the closing
// of its booking periods, stored on "OK".
void UPDATEVOORKEURENADMINISTRATIE();

// The own-password form; answers through GLOBALRESPONSE.
void UPDATEWACHTWOORD();

// The new-administration wizard, called with GLOBALREQUEST 1: stores the administration, opens
// it and fills it with the base data of the chosen chart. GLOBALRESPONSE 1 when it is the
// session's open administration now.
void WIZARDBASIS();

// The administrations' list: maintenance, or with GLOBALREQUEST 4 the choice of one (on
// GLOBALRESPONSE 1 the BASIS record buffer holds the chosen administration).
void BROWSEBASIS();
// The form of one administration, called by its list with the request in GLOBALREQUEST.
void UPDATEBASIS();

// Fills the open administration with the base data of chart kind `kind` (E, O, 4 or 6) from
// "Defaults.txt" in the working folder, behind a progress window.
void PROCESSBASIS(std::string_view kind);

// The installation's users: the list, the form (request in GLOBALREQUEST, answer in
// GLOBALRESPONSE), and blocking or freeing administration `administration` for `user` at once.
void BROWSEUSERS();
void UPDATEUSERS();
void UPDATEUSERSBLK(std::string_view user, std::int16_t administration);

// The document layouts: the list (a kind letter, or empty for all; with GLOBALREQUEST 4 the
// choice of one, left in the LAYOUT buffer), the header form (request in GLOBALREQUEST), and
// the copy of the layout in the buffer under the number proposed; the print-once flag of the
// added control in the LAYOUTCONTROL buffer (a change only).
void BrowseLayout(std::string_view kind);
void UpdateLayout();
void UpdateLayoutDupliceren(std::uint8_t number);
void UpdateLayoutControlHand();
// The added control in the LAYOUTCONTROL buffer copied into another layout under its next
// number (at least 100); the buffer holds the source row again afterwards.
void CopyLayoutControl();

// The signed-on user's own preferences (the frame's "Voorkeuren" of Bestand) and the
// workstation's (its "Voorkeuren" of Beheer). Both change nothing unless "OK" is pressed.
void UPDATEVOORKEURENGEBRUIKER();
void UPDATEVOORKEURENAPPLICATIE();

namespace ovadmin {

// The application preferences opened on the tab of that text ("IP-server"; empty: the first),
// on the calling thread: Completed when "OK" stored the values, else Cancelled.
rt::ui::Response run_application_preferences(std::string_view tab);
// The user preferences on the calling thread, answered the same way.
rt::ui::Response run_user_preferences();

// The settings load that INITADMIN starts runs on a thread of its own while the caller goes
// on. Whoever reads the open administration's settings (the frame before it enables the
// administration's windows, a window that starts at once) waits for it first; until then the
// settings may be half those of the previous administration.
//
// False from the moment INITADMIN starts a load until that load has ended.
bool administration_settings_ready();
// Returns when no load is running (at once when none is).
void wait_for_administration_settings();
// The same with a limit: false when the load was still running after `timeout`.
bool wait_for_administration_settings(std::chrono::milliseconds timeout);

// A procedure of another library that this library's windows call by name (a lookup list, an
// action): ovbase's table of procedures by name (ovbase/procedures.h).
using NamedProcedure = ovbase::NamedProcedure;

}  // namespace ovadmin
