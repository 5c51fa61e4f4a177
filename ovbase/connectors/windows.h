#pragma once
// The connectors' windows as the program calls them by name: the web shop's posting windows
// (the sender of one queued message, the checks, the order fetch and the resets) and the
// entries without a window beside them.

namespace ovbase::connectors {

// Registers them under "Ovbase" for the generic walk and the callers by name.
void register_windows();

}  // namespace ovbase::connectors
