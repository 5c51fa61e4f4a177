#pragma once
// Small checks and helpers that many windows call: whether a folder is usable, the notice of
// a wrong entry, and the signed-on user's CRM reminder list.

#include <cstdint>
#include <string_view>

namespace Ovlogic {

// Whether `folder` can hold the program's files: 0 when it exists (made, with the folders
// above it, when `create` is 1) and a file can be written in it; nonzero when not, and for an
// empty name. Silent.
std::uint8_t CHECKDIR(std::string_view folder, std::uint8_t create);

// Tells the user that an entry is wrong ("Foutieve invoer", exclamation, OK) and returns when
// it has been read.
void FOUTIEVEINVOER(std::string_view message);

// Keeps the process-wide reminder list GLO::HERINNERING in step with the activity in the
// calling thread's ACTIVITEIT buffer. Mode 1 adds its reminder (or renews the one there is),
// mode 2 renews it keeping whether it has been shown, mode 3 removes it. An activity has a
// reminder when its reminder switch is on, it is not completed and it is the signed-on
// user's; the reminder falls its minutes before the activity starts (at midnight when it has
// no start time). Modes 1 and 2 remove the reminder of an activity that no longer has one.
void UPDATECRMQUEUE(std::uint8_t mode);

}  // namespace Ovlogic
