// The list of each table's definition mark at each of its versions (table_fingerprints.txt):
// a table changed without a raised version would meet stores of the same version with
// another definition, which the stores refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "ovbase/dictionary/dictionary.h"
#include "runtime/data/read_check.h"
#include "runtime/data/table.h"

namespace {

// The folder is compiled in, so the list is found whatever the working directory of the test run
// is.
const std::string list_file = std::string(OVBASE_DICTIONARY_DIR) + "/table_fingerprints.txt";
constexpr const char* regenerate =
    "OVRIM_WRITE_FINGERPRINTS=1 build/ovbase/ovbase_tests --gtest_filter='TableFingerprints.*'";

using Listed = std::map<std::pair<std::string, long>, std::string>;  // (table, version) -> mark

// A list that cannot be opened gives an empty map, and then every table counts as unlisted. Should
// a table and version occur twice, the last line wins.
Listed read_list() {
  Listed listed;
  std::ifstream in(list_file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string table, version, mark;
    words >> table >> version >> mark;
    // The version is written as v and a number: "v3" is stored under 3. A line whose second word
    // has another form is skipped.
    if (version.size() > 1 && version[0] == 'v') listed[{table, std::stol(version.substr(1))}] = mark;
  }
  return listed;
}

// Rewrites the whole file, so the map passed in must hold the old marks as well as the new. The
// map's order sorts by table and then by version as a number, which puts v10 after v9.
void write_list(const Listed& listed) {
  std::ofstream out(list_file, std::ios::trunc);
  out << "# The mark of each table's definition (fields and keys) at each version of it, written by\n"
         "# " << regenerate << "\n"
         "# A mark already listed is never written again: a table changed at its listed version\n"
         "# needs a raised version (TableInfo::version, and `since` on a key it adds).\n";
  for (const auto& [at, mark] : listed) out << at.first << " v" << at.second << ' ' << mark << '\n';
}

}  // namespace

TEST(TableFingerprints, EveryTableKeepsItsDefinitionAtItsVersion) {
  ovbase::register_all_tables();
  Listed listed = read_list();
  // Being set is enough; the value of the variable is not looked at.
  const bool write = std::getenv("OVRIM_WRITE_FINGERPRINTS") != nullptr;
  bool added = false;
  for (const rt::TableDef* def : rt::Dictionary::instance().tables()) {
    const std::string table(def->label());
    const long version = def->info.version;
    const std::string mark = rt::data::definition_fingerprint(*def);
    // Goes through all listed versions of the table, since a higher one may exist beside the
    // current one.
    for (const auto& [at, known] : listed)
      if (at.first == table && at.second > version)
        ADD_FAILURE() << "table " << table << " is at version " << version << " but the list knows version "
                      << at.second << ": a table's version never goes back";
    const auto it = listed.find({table, version});
    if (it == listed.end()) {
      // Writing fills gaps and nothing else. A mark that differs from a listed one still fails
      // below in this mode, so regenerating cannot hide a changed definition.
      if (write) {
        listed[{table, version}] = mark;
        added = true;
      } else {
        ADD_FAILURE() << "table " << table << " version " << version << " has no mark in " << list_file
                      << "; add it with: " << regenerate;
      }
    } else if (it->second != mark) {
      ADD_FAILURE() << "table " << table << " changed its fields or keys at version " << version
                    << ", which the list knows as another definition: raise TableInfo::version of " << table
                    << " in ovbase/dictionary (and `since` of a key it adds), then add the new version's mark with: "
                    << regenerate;
    }
  }
  // Without a new mark the file is left untouched.
  if (added) write_list(listed);
}
