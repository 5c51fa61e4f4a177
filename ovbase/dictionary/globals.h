#pragma once
// The global variables that the libraries and the program share. Include the group header you
// need (globals_session.h, globals_settings.h, globals_constants.h; the tables' file names are
// in bst.h); this header gives all of them and the two steps that set them to their start
// values.

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"

namespace ovbase {

// Sets the calling thread's own globals to their start values: texts blank, numbers 0, lists
// empty, the data-server channel fresh. Run on every thread before its procedure.
void reset_thread_globals();

// Sets every process-wide global (the tables' file names included) to its start value: texts
// blank, numbers and flags 0, lists empty. Run once when the library is loaded, before any
// other thread exists; constants are not variables and keep their values.
void clear_process_globals();

}  // namespace ovbase
