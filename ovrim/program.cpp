#include "ovrim/program.h"

#include <memory>
#include <string>

#include "ovbase/dictionary/globals_settings.h"
#include "runtime/data/schema_upgrade.h"
#include "runtime/ui/process_manager.h"

namespace ovrim {

void show_upgrade_progress(const rt::data::UpgradeProgress& progress) {
  // One upgrade at a time on a thread: its tables are opened one by one.
  thread_local std::unique_ptr<rt::ui::WorkProgress> shown;
  if (!shown)
    shown = std::make_unique<rt::ui::WorkProgress>(
        "Bijwerken", "Tabel " + std::string(progress.table) + " wordt bijgewerkt voor deze versie van het programma");
  shown->report(progress.done, progress.total);
  if (progress.finished) shown.reset();
}

void run_program(const Program& program) {
  rt::data::set_upgrade_observer(show_upgrade_progress);

  // The connection string is still blank here; the application initialisation builds it and
  // copies it again before the first table on the data server is opened.
  IPDRV::OWNER = IP::CONNECTSTRING;

  // The program's icon is the frame's; the Dutch conventions (dates, decimal comma) are the
  // runtime's own, so there is no locale file to load.
  for (const LibraryEntries& library : program.libraries)
    if (library.init) library.init(&program.errors, &program.settings);

  program.frame();

  // The settings store writes every change at once: nothing is left to write at shut-down.
  for (const LibraryEntries& library : program.libraries)
    if (library.kill) library.kill();
  rt::data::set_upgrade_observer(nullptr);
}

}  // namespace ovrim
