/*
 * Holds the registry of code tables, built once on the first call to code_tables.
 */
#include "ovcodes/common/code_table.h"
#include "ovcodes/trade/land.h"

namespace ovcodes {

const std::vector<CodeTable>& code_tables() {
  static const std::vector<CodeTable> tables = {
      {"LAND", land_browse, land_form},
  };
  return tables;
}

}  // namespace ovcodes
