// The catalogue of the workstation's settings: section names, defaults and how settings texts
// read as numbers.

#include "ovlogic/app_settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "runtime/core/ini.h"
#include "runtime/core/platform.h"

namespace {

namespace fs = std::filesystem;

// Checks how a workstation setting is found and read: the section name built from a user code, the
// value in the settings file or else the catalogue's default, and the number a settings text
// stands for. The readers are tried on a small settings file in a temporary folder, the other
// functions directly on texts.
TEST(AppSettings, UserSectionIsTheCodeAsItsEightCharacterField) {
  const std::pair<const char*, const char*> cases[] = {
      {"JAN", "Gebruiker:JAN     "},
      {"ABCDEFGH", "Gebruiker:ABCDEFGH"},
      {"ABCDEFGHIJ", "Gebruiker:ABCDEFGH"},
      {"", "Gebruiker:        "},
  };
  for (auto [user, section] : cases) EXPECT_EQ(ovlogic::user_section(user), section) << user;
}

TEST(AppSettings, ReadersGetTheFilesValueElseTheCataloguesDefault) {
  const fs::path dir = rt::temp_dir() / ("ovrim-appset-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  // Section and key are written in another case than the catalogue's, so the lookups below also
  // prove that case is ignored. The user's section carries JAN padded to eight characters; without
  // those five blanks the reader would not find it.
  std::ofstream(dir / "appset.ini") << "[appset]\nexportfolder=/srv/export\nIPpoort=6543\n"
                                       "[Gebruiker:JAN     ]\nMDItype=K\n";
  const rt::IniFile ini(dir / "appset.ini");
  const fs::path work = "/opt/ovrim";
  struct Case {
    const char* key;
    std::string expected;
  };
  // Folder defaults are built from the work folder, so ImportFolder becomes /opt/ovrim/Import.
  // IPpoort is in the file and gives 6543; its default, 5432, is asked for separately below.
  const Case appset[] = {
      {"ExportFolder", "/srv/export"},
      {"ImportFolder", (work / "Import").string()},
      {"TempFolder", (work / "Temp").string()},
      {"PDFengineFolder", ""},
      {"EigenLandcode", "NL"},
      {"PuntAlsKomma", "1"},
      {"PaklijstInfo", "M"},
      {"SMTPport", "25"},
      {"SMTPsecure", "G"},
      {"IPpoort", "6543"},
      {"SMTPSubjectAfmelden", "Afmelding bij onze webshop"},
  };
  for (const Case& c : appset) EXPECT_EQ(ovlogic::read_appset(ini, c.key, work), c.expected) << c.key;
  EXPECT_EQ(ovlogic::setting_default(ovlogic::appset_setting("IPpoort"), work), "5432");

  EXPECT_EQ(ovlogic::read_user_setting(ini, "JAN", "MDItype"), "K");
  // The window offers "V" where the program's start takes an absent style as the standard one.
  EXPECT_EQ(ovlogic::read_user_setting(ini, "PIET", "MDItype"), "V");
  EXPECT_EQ(ovlogic::user_setting("MDItype").start_default, "S");
  EXPECT_EQ(ovlogic::read_user_setting(ini, "PIET", "CrmIndeling"), "30");
  fs::remove_all(dir);
}

TEST(AppSettings, SettingsTextsReadAsNumbers) {
  struct Case {
    const char* text;
    std::int64_t expected;
  };
  // Reading skips leading blanks, accepts a plus sign and stops at the first character that is no
  // digit, so 12abc gives 12. The result is held between the two bounds: -3 becomes 0, and a
  // number too long for 64 bits becomes 32767.
  const Case cases[] = {{"1", 1}, {" 587", 587}, {"+2", 2}, {"-3", 0}, {"12abc", 12},
                        {"", 0},  {"x", 0},      {"99999999999999999999999", INT16_MAX}};
  for (const Case& c : cases) EXPECT_EQ(ovlogic::setting_integer(c.text, 0, INT16_MAX), c.expected) << c.text;
}

}  // namespace
