#pragma once
// The frame `Hoofdmenu`: the main window of the session. It initialises the application, signs
// the user on, opens the user's administration, starts every other window on a thread of its
// own, switches its commands by right, polls the web-order indicators and the CRM reminders
// once a minute, and stores the user's last administration when it closes.
//
// What the frame calls of the other libraries comes in through FrameServices, so that each
// library is wired in one place (program_wiring.cpp) as it joins the program, and so that tests
// can stand in for the session layer. A service that is null is not in the program yet: the
// frame leaves out what depends on it (an indicator is not checked, a command stays disabled).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ovrim/commands.h"

namespace rt {
class SettingsStore;
}

namespace ovrim {

struct FrameServices {
  // The session layer. Required.
  std::function<std::uint8_t()> init_applicatie;                           // INITAPPLICATIE
  std::function<std::uint8_t()> aanmelden;                                 // AANMELDEN
  std::function<std::uint8_t(std::int16_t, std::string_view)> init_admin;  // INITADMIN
  // After INITAPPLICATIE, before any table is opened: 0 when the data server that holds the
  // installation's tables can be reached (having offered to correct its settings), else the
  // program ends. Null: nothing to check.
  std::function<std::uint8_t()> reach_data_server;
  // Returns once the settings load that INITADMIN started has ended.
  std::function<void()> wait_for_administration_settings;

  // The business-rule library.
  std::function<std::uint8_t(std::string_view user, std::int16_t right)> bevoegdheid;  // GETBEVOEGDHEID
  std::function<std::string(std::int16_t year)> basis_id;                              // GETBASISID

  // The web shop, portal and WooCommerce indicators (nonzero: show the button).
  std::function<std::uint8_t()> check_online_orders;       // CHECKONLINEORDERS
  std::function<std::uint8_t()> check_melding_online;      // CHECKMELDINGONLINE
  std::function<std::uint8_t()> check_woocommerce_orders;  // CHECKWOOCOMMERCEORDERS
  // Asks whether waiting nutrient-cycle messages should be sent now; nonzero for yes.
  std::function<std::uint8_t()> unsent_nutrient_messages;  // NOGTEVERZENDENKRINGLOOPWIJZERBERICHTEN
  // Registers or (mode 3, empty name) removes the user's temporary files.
  std::function<void(std::string_view file, std::uint8_t mode)> add_remove_temp_file;  // ADDREMOVETEMPFILE

  // The desktop: the default printer's name, the printer dialog (the newly chosen default
  // printer, nullopt when cancelled), the calculator.
  std::function<std::string()> default_printer;
  std::function<std::optional<std::string>()> printer_dialog;
  // Whether the workstation has a printer at all: without one the printer set-up says so
  // rather than showing nothing. Null counts as yes.
  std::function<bool()> printer_installed;
  std::function<void()> calculator;

  // The procedures the commands start or call, by name (commands.h).
  ProcedureTable procedures;
  // Starts a procedure on a thread of its own; rt::start when null.
  std::function<void(std::string name, Procedure procedure, Arguments arguments)> start;
  // Where the frame keeps its position and size; none when null.
  rt::SettingsStore* settings = nullptr;
};

// Runs the frame on the calling thread until it closes; its completion code is left in
// GLOBALRESPONSE.
void run_frame(const FrameServices& services);

}  // namespace ovrim

// The program's frame, with the libraries the program has.
void Hoofdmenu();
