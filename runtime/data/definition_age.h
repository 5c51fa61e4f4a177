#pragma once
// Which of two definitions of one table is the newer: the one a store keeps with the table
// (table_definition, as the program that last changed it wrote it) or the one a program
// opens it with. A program brings an older table up to its own definition and never takes a
// newer one back: two versions of the program side by side during an update would otherwise
// undo each other's changes (a key made unique dropped again, rows written without a column).

#include <string>
#include <string_view>

namespace rt::data {

// The form of the sort columns that table_definition names; a newer form has a higher number,
// and a table in an older form has its sort columns filled again.
inline constexpr std::string_view sort_form = "dutch-2";
// The word of a stored definition that names its sort form; empty when it names none.
std::string_view sort_form_of(std::string_view definition);

enum class DefinitionAge {
  Same,    // the same text: nothing to do
  Older,   // the stored one is older: the opener brings the table to its own
  Other,   // same version, another text: another build of the program, refused and left alone
  Newer,   // a newer program changed the table: the opener must leave it alone
};
// The stored definition measured against the opener's (`wanted`). A definition without a
// version (stored before versions were kept) is version 0.
DefinitionAge stored_age(std::string_view stored, std::string_view wanted);

// The version of a definition's table (its first word, "v3"); 0 when it has none.
long definition_version(std::string_view definition);

// The refusal of a program whose definition of `table` is older than the stored one.
std::string newer_definition_text(std::string_view table);

// The refusal of a program whose definition of `table` has the stored one's version but
// differs from it: a build that changed the table without raising its version. Neither
// definition is the newer, so neither may change the table (a unique key would come and go
// with whichever opened it last).
std::string other_definition_text(std::string_view table);

}  // namespace rt::data
