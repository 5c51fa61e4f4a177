#pragma once
// The name of every procedure of the table (procedure_table.tsv) as a constant, for the code
// that calls one by name: a name the table does not hold is no constant, so a misspelt or
// removed procedure stops the build instead of leaving its button off without a word.

#include <string_view>

namespace ovlogic::procedures {

#include "ovlogic/procedure_names.inc"

}  // namespace ovlogic::procedures
