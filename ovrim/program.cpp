#include "ovrim/program.h"

#include "ovbase/dictionary/globals_settings.h"

namespace ovrim {

void run_program(const Program& program) {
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
}

}  // namespace ovrim
