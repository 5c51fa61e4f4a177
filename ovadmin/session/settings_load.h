#pragma once
// The bookkeeping of the administration settings load that INITADMIN starts: the waiting
// itself is in ovadmin.h. Not part of the library's interface.

namespace ovadmin {

// A load is about to start (INITADMIN, before it starts the load's thread) or has started
// (OPENADMIN itself).
void mark_settings_loading();
// The load has ended, however it ended: whoever waits goes on.
void mark_settings_loaded();


}  // namespace ovadmin
