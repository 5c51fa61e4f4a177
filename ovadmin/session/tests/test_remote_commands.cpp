// Requests to the data server take administration numbers and the scheme's file names only.

#include <gtest/gtest.h>

#include <string>

#include "ovadmin/session/remote_commands.h"
#include "ovadmin/session/tests/session_fixture.h"

namespace ovadmin::testing {
namespace {

using RemoteCommands = SessionTest;

// Sends requests through remote_execute as a client would and compares the answer text. A file
// name passes when its folder and file number agree, the number is a real one above zero, and the
// letters belong to the table, so \007\REL007 passes and \007\REL008 does not.
TEST_F(RemoteCommands, OnlyNumbersAndTheSchemesNamesReachTheDataServer) {
  struct Case {
    const char* procedure;
    std::string first, second;
    // An unknown procedure gets an empty answer, not an error text.
    const char* answer;
  };
  const Case cases[] = {
      {"IPCHNAME", "Relatie", "\\007\\REL007", "OK"},
      {"IPCHNAME", "relatie", "\\012\\REL012", "OK"},
      {"IPCHNAME", "Relatie", "\\007\\REL008", "Ongeldige bestandsnaam"},
      {"IPCHNAME", "Relatie", "\\007\\ART007", "Ongeldige bestandsnaam"},
      {"IPCHNAME", "Relatie", "\\0x7\\REL0x7", "Ongeldige bestandsnaam"},
      {"IPCHNAME", "Relatie", "\\000\\REL000", "Ongeldige bestandsnaam"},
      {"IPCHNAME", "Relatie", "x\"; DROP TABLE basis; --", "Ongeldige bestandsnaam"},
      {"IPCHNAME", "Basis", "BASIS", "Onbekende tabel"},
      {"RemoteCheckDir", "7; DROP SCHEMA ovrim", "", "Ongeldig administratienummer: 7; DROP SCHEMA ovrim"},
      {"RemoteCheckDir", "1000", "", "Ongeldig administratienummer: 1000"},
      {"RemoteCheckDir", "", "", "Ongeldig administratienummer: "},
      {"Onbekend", "7", "", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(remote_execute(c.procedure, {c.first, c.second}), c.answer) << c.procedure << " " << c.first;
  // The last valid mapping of a table stands.
  EXPECT_EQ(remote_table_name("RELATIE"), "\\012\\REL012");
  // Called directly, the answer is cut to twenty characters. That it concerns the file name shows
  // that "Relatie" was recognised despite its capital and trailing blanks.
  EXPECT_EQ(remote_map_table("Relatie  ", "\\007\\REL008"), "Ongeldige bestandsna");
}

}  // namespace
}  // namespace ovadmin::testing
