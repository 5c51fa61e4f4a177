#pragma once
// The program's life: start-up, the frame, shut-down. The program owns the two objects every
// library borrows for the whole session (the error object and the settings store), brings the
// libraries up in a fixed order, runs the frame until the user closes it, and shuts the
// libraries down in the same order.

#include <functional>
#include <string_view>
#include <vector>

#include "ovrim/commands.h"

namespace rt {
class ErrorObject;
class SettingsStore;
namespace data {
struct UpgradeProgress;
}
}  // namespace rt

namespace ovrim {

// A library's two entries. Each acts only on its first call in the process and calls the
// entries of the libraries it uses itself, so a library comes up at the first call that
// reaches it, from the program or from another library.
struct LibraryEntries {
  std::string_view name;  // "Ovbase"
  void (*init)(rt::ErrorObject* errors, rt::SettingsStore* settings) = nullptr;
  void (*kill)() = nullptr;
};

struct Program {
  rt::ErrorObject& errors;
  rt::SettingsStore& settings;
  // In the order of their INIT calls, which is also the order of their KILL calls. A library
  // whose entries are null is not part of the program yet and is passed over.
  std::vector<LibraryEntries> libraries;
  // The frame: returns when it has closed.
  std::function<void()> frame;
};

// Start-up, the frame, shut-down, on the calling thread. A table that the program brings up
// to date as it opens (after an update of the program, on a large administration a matter of
// minutes) shows the upgrade's progress meanwhile (show_upgrade_progress).
void run_program(const Program& program);

// The progress window of an upgrade, on the upgrading thread: opened by its first report,
// gone after its last.
void show_upgrade_progress(const rt::data::UpgradeProgress& progress);

// The libraries the program links, in the order the program calls them: Ovbase, Ovmaster,
// Ovadmin, Ovlogic, Ovledger, Ovrepair, Ovshop, Ovcontact, Ovcodes, Ovtrade, Ovmineral,
// Ovdossier, Ovfreight; with null entries for those not built yet.
std::vector<LibraryEntries> program_libraries();

// The procedures the program's frame can reach, by the names its commands give.
ProcedureTable program_procedures();

// The procedure a library's window calls by name (the relation form's print options): the
// table's first, then whatever a library exports under that name in any case, called with every
// argument after their number is checked (a fault when it is wrong); empty for a procedure the
// program does not have yet. A name that no procedure of the program has is a fault.
Procedure program_procedure(const ProcedureTable& table, std::string_view name);

}  // namespace ovrim
