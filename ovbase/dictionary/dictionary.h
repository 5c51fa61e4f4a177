#pragma once
// The whole data dictionary: every table of the system, registered once per process.

namespace ovbase {

// Adds all tables to rt::Dictionary; safe to call more than once and from any thread.
void register_all_tables();

}  // namespace ovbase
