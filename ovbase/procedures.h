#pragma once
// The procedures of other libraries by name. A library may call a window of a library it does
// not link (a side window of a later subsystem, a lookup list): the program installs a finder
// over its table of procedures, and a caller asks it by name. A procedure that is not there
// (yet) comes back empty, and the caller leaves its button off.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ovbase {

// A procedure with the text arguments its callers pass; it runs on the caller's thread.
using NamedProcedure = std::function<void(const std::vector<std::string>& arguments)>;

// Installed by the program over its procedure table (tests install their own); null removes it.
void set_procedure_finder(std::function<NamedProcedure(std::string_view name)> finder);
// Whether a finder is installed.
bool has_procedure_finder();
// The procedure of that name; empty when no finder is installed or it has none.
NamedProcedure find_procedure(std::string_view name);

// Starts the procedure of that name on a thread of its own with its arguments and goes on at
// once; false (and nothing started) when there is none.
bool start_procedure(std::string_view name, std::vector<std::string> arguments);

}  // namespace ovbase
