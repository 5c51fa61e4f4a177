#pragma once
// What the frame's menu items and toolbar buttons do. Two tables:
//  - frame_commands(): every command of the frame, by control name, with the procedure it
//    starts and the arguments it passes (fixed by the menu's design);
//  - a ProcedureTable: the procedures the program can reach, by name. A library that comes
//    into the program adds its procedures there, one line each; a command whose procedure is
//    not in it stays disabled.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ovbase/procedures.h"

namespace ovrim {

// The text parameters a started procedure receives (at most three).
using Arguments = std::vector<std::string>;
// A procedure as the frame calls it: with its arguments, on whichever thread it is given; it
// answers its result to a caller that reads one.
using Procedure = ovbase::NamedProcedure;
// Procedures by name, upper case as the menus name them ("BROWSELAND").
using ProcedureTable = std::map<std::string, Procedure, std::less<>>;

// One argument of a command: a fixed text, or the booking date in force at the click, as a
// day number.
struct CommandArgument {
  std::string text;
  bool booking_date = false;
};

enum class CommandKind : unsigned char {
  Start,                 // starts `procedure` on a thread of its own with the arguments
  Confirm,               // asks first (the bank-number export); on Yes as Start
  Calculator,            // the desktop's calculator
  PrinterSetup,          // the printer dialog, on the frame's thread
  ChangePassword,        // UPDATEWACHTWOORD on the frame's thread, for the signed-on user
  SelectAdministration,  // the switch of administration, on the frame's thread
  CreateAdministration,  // WIZARDBASIS on the frame's thread
  OnlineWarning,         // DISPLAYMELDINGONLINE on the frame's thread, then its indicator
  Exit,                  // closes the frame
  Standard,              // the front end's own action: clipboard, window arrangement
  Navigate,              // a navigation command for the window the user works in (navigation_buttons)
};

struct Command {
  std::string_view control;  // "?STAMLANDEN"
  CommandKind kind = CommandKind::Start;
  std::string_view procedure;  // what it needs in the procedure table; empty for none
  std::vector<CommandArgument> arguments;
};

// Every command of the frame's menus and toolbar.
const std::vector<Command>& frame_commands();
// The command of a control; null when the control has none (menus, separators).
const Command* find_command(std::string_view control);

// The texts a command passes, with the booking date as it is now.
Arguments command_arguments(const Command& command);

// Whether the program can carry the command out: its procedure is in the table (commands
// without one are the frame's own and always can).
bool command_available(const Command& command, const ProcedureTable& procedures);

}  // namespace ovrim
