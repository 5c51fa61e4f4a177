// The relations' document folders: where the setting puts them, and that a setting never leads
// them out of where it says.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ovbase/dictionary/globals.h"
#include "ovlogic/documents.h"
#include "ovlogic/settings.h"
#include "ovlogic/tests/ovlogic_fixture.h"

namespace ovlogic::testing {
namespace {

using namespace Ovlogic;

// Gives each test an administration folder of its own, "001" under the fixture's folder_, and
// names it in the global ADMINMAP, where the lookup of a document folder starts.
class DocumentFolderTest : public OvlogicTest {
protected:
  void SetUp() override {
    OvlogicTest::SetUp();
    admin_ = folder_ / "001";
    GLO::ADMINMAP = admin_.string();
    // Reads the global back, because a shortened path would make the expected paths below differ
    // for a reason outside the settings.
    ASSERT_EQ(GLO::ADMINMAP.get(), admin_.string()) << "the administration's folder must fit its global";
  }
  void TearDown() override {
    GLO::ADMINMAP = "";
    OvlogicTest::TearDown();
  }
  std::filesystem::path admin_;
};

TEST_F(DocumentFolderTest, TheSettingPlacesTheFolderAndNeverClimbsOut) {
  const std::string elsewhere = (folder_ / "Archief").string();
  struct Case {
    std::string folder;  // "DocFolder"; empty: none stored
    const char* per_relation;
    std::filesystem::path expected;
  };
  // With "1" the relation's number is added as a last folder. A relative setting is placed under
  // the administration's folder, an absolute one stands as given. A setting that climbs with ".."
  // is dropped whole, so the path falls back to "Documenten", and 42 is still added.
  const Case cases[] = {
      {"", "0", admin_ / "Documenten"},
      {"", "1", admin_ / "Documenten" / "42"},
      {elsewhere + "/", "1", folder_ / "Archief" / "42"},
      {"Brieven\\2026", "0", admin_ / "Brieven" / "2026"},
      {"..\\..\\etc", "0", admin_ / "Documenten"},
      {elsewhere + "/../../etc", "1", admin_ / "Documenten" / "42"},
  };
  for (const Case& c : cases) {
    // Both settings are written for each case, since those of the case before would otherwise
    // still hold.
    ASSERT_EQ(PUTBASISVAR(1, "DocFolder", c.folder), 0);
    ASSERT_EQ(PUTBASISVAR(1, "DocFolderKlant", c.per_relation), 0);
    EXPECT_EQ(Ovlogic::GETDOCUMENTPATH(42, 0), c.expected.string()) << c.folder << " " << c.per_relation;
  }
}

TEST_F(DocumentFolderTest, TheFolderIsMadeOnlyWhenAsked) {
  ASSERT_EQ(PUTBASISVAR(1, "DocFolderKlant", "1"), 0);
  const std::filesystem::path expected = admin_ / "Documenten" / "7";
  EXPECT_EQ(Ovlogic::GETDOCUMENTPATH(7, 0), expected.string());
  EXPECT_FALSE(std::filesystem::exists(expected));
  // After this call "Documenten" exists as well, which the file written below needs.
  EXPECT_EQ(Ovlogic::GETDOCUMENTPATH(7, 1), expected.string());
  EXPECT_TRUE(std::filesystem::is_directory(expected));
  // A folder that cannot be made is still named: its list shows empty.
  std::ofstream(admin_ / "Documenten" / "8") << "a file in the way";
  EXPECT_EQ(Ovlogic::GETDOCUMENTPATH(8, 1), (admin_ / "Documenten" / "8").string());
}

}  // namespace
}  // namespace ovlogic::testing
