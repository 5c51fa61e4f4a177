#pragma once
// Every procedure the program has or will have, by name: the library that holds it, the
// number of arguments it takes and the type of its result. A name that a menu, a form's button or a list calls by name is
// one of these, and a call by name across libraries passes as many arguments as the procedure
// takes; the walk of the declared windows and the menu's test hold every caller to it.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "runtime/ui/kit/registry.h"

namespace ovlogic {

struct ProcedureEntry {
  std::string name;     // "BrowseGroep", "Ovbase:INIT"
  std::string library;  // "Ovcodes"
  std::size_t arguments = 0;
  // How many of the last arguments a caller may leave off (BrowseSchema's account kind).
  std::size_t optional = 0;
  // The type of what it answers its caller; none when it answers nothing.
  std::optional<rt::ui::ArgType> result;
};

// The whole table, in the order of its data file.
std::span<const ProcedureEntry> procedure_table();

// The procedure of that name (compared without case), or null.
const ProcedureEntry* find_procedure_entry(std::string_view name);

// What is wrong with calling `name` with `count` arguments: empty when nothing is, else one
// line (no such procedure, or the numbers that differ).
std::string call_fault(std::string_view name, std::size_t count);

// What is wrong with `result` as the type of what `name` answers: empty when the table gives
// it that result (or none for none), else one line.
std::string result_fault(std::string_view name, std::optional<rt::ui::ArgType> result);

// What is wrong with `parameters` as the parameters of `name`: empty when the procedure takes
// as many as there are, and as many of the last ones may be left off; else one line.
std::string parameters_fault(std::string_view name, std::span<const rt::ui::Parameter> parameters);

}  // namespace ovlogic
