/*
 * Defines the file-name variables, expanding the shared ones from the table list so that
 * declarations and definitions cannot drift apart.
 */
#include "ovbase/dictionary/bst.h"

namespace BST {

#define OVBASE_DEFINE_NAME(table) rt::SharedValue<std::string> table;
OVBASE_ADMINISTRATION_TABLES(OVBASE_DEFINE_NAME)
#undef OVBASE_DEFINE_NAME

thread_local std::string EXPORT;
thread_local std::string OPENPOSTEN;
thread_local std::string DOSSIER;

// An unknown name is not rejected: like OPENPOSTEN, it gets 40.
int max_length(std::string_view table) {
  if (table == "TAALCATEGORIE") return 20;
  if (table == "EXPORT" || table == "DOSSIER") return 80;
  return 40;
}

}  // namespace BST
