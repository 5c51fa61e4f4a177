#pragma once
// The system module library: its entries and the session procedures the program and the other
// libraries call. Each is defined in the file of its own subject under ovadmin/session/.

#include <cstdint>
#include <string>
#include <string_view>

namespace rt {
class ErrorObject;
class SettingsStore;
}  // namespace rt

namespace Ovadmin {

// Run once per process; later calls return at once. Null keeps the library's own object.
void INIT(rt::ErrorObject* errors, rt::SettingsStore* settings);
void KILL();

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

// The own-password form; answers through GLOBALRESPONSE.
void UPDATEWACHTWOORD();
