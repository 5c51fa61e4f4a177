/*
 * Lists the codes that each of the two import windows takes and turns a code into its import kind,
 * by calling the builder that belongs to it.
 */
#include "ovadmin/imports/import_kind.h"

namespace ovadmin::imports {

const std::vector<std::string>& first_window_kinds() {
  static const std::vector<std::string> kinds{"B", "R", "G", "A", "X", "L", "D", "C", "P"};
  return kinds;
}

const std::vector<std::string>& second_window_kinds() {
  static const std::vector<std::string> kinds{"TLA", "WEB", "PXO", "LOCATIE", "IBAN", "RLA", "CAT", "ACG", "RGS",
                                              "PRV", "PRI"};
  return kinds;
}

std::unique_ptr<ImportKind> import_kind(const std::string& code) {
  // One builder serves the three relation kinds and tells them apart by the letter.
  if (code == "D" || code == "C" || code == "P") return relation_kind(code.front());
  if (code == "R") return chart_kind();
  if (code == "B") return opening_balance_kind();
  if (code == "A") return article_kind();
  if (code == "X") return agreement_kind();
  if (code == "L") return price_list_kind();
  if (code == "G") return group_kind();
  // Whatever is not matched above, unknown codes included, is left to second_kind to answer.
  return second_kind(code);
}

}  // namespace ovadmin::imports
