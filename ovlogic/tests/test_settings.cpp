#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovlogic/adopted.h"
#include "ovlogic/library.h"
#include "ovlogic/secrets.h"
#include "ovlogic/settings.h"
#include "ovlogic/table_access.h"
#include "ovlogic/tests/ovlogic_fixture.h"
#include "runtime/core/errors.h"
#include "runtime/core/settings_store.h"
#include "tests/temp_folder.h"

namespace ovlogic::testing {
namespace {

using namespace Ovlogic;

TEST(OvlogicLibrary, OnlyTheFirstInitAdoptsItsObjects) {
  rt::ErrorObject other_errors;
  rt::SettingsStore other_settings("Ander", ovtest::program_subfolder());
  Ovlogic::INIT(&other_errors, &other_settings);
  Ovlogic::INIT(nullptr, nullptr);
  EXPECT_EQ(adopted_errors(), &program_errors());
  EXPECT_EQ(adopted_settings(), &program_settings());
  std::filesystem::remove_all(other_settings.file().parent_path());
}

using Settings = OvlogicTest;

TEST_F(Settings, KeysMatchInAnySpellingPerAdministrationAndCutToThirtyCharacters) {
  EXPECT_EQ(PUTBASISVAR(1, "DagboekVerkopen", "V1"), 0);
  EXPECT_EQ(PUTBASISVAR(1, "DAGBOEKVERKOPEN", "V2"), 0);  // the same setting, replaced
  EXPECT_EQ(PUTBASISVAR(2, "DagboekVerkopen", "W"), 0);
  EXPECT_EQ(PUTBASISVAR(1, "ControleVrijeVoorraadBackorders", "1"), 0);  // 31 characters

  struct Case {
    std::int16_t admin;
    const char* key;
    const char* expected;
  };
  for (const Case& c : {Case{1, "dagboekverkopen", "V2"}, Case{2, "DagboekVerkopen", "W"},
                        Case{1, "ControleVrijeVoorraadBackorder", "1"},
                        Case{1, "controlevrijevoorraadbackorderS", "1"}})
    EXPECT_EQ(GETBASISVAR(c.admin, c.key), c.expected) << c.admin << " " << c.key;
  EXPECT_EQ(count(basisvar_file()), 3);
  EXPECT_TRUE(shown().empty());
}

TEST_F(Settings, AbsentKeyGivesTheDefaultAndDeletingRemovesOnlyThatSetting) {
  EXPECT_EQ(GETBASISVAR(1, "LaatsteKoers2024USD"), "");
  EXPECT_EQ(GETBASISVAR(1, "LaatsteKoers2024USD", "1,0"), "1,0");

  PUTBASISVAR(1, "BalanspostID2023", "7");
  PUTBASISVAR(1, "ResultaatpostID2023", "8");
  DELBASISVAR(1, "balanspostid2023");
  DELBASISVAR(1, "BestaatNiet");  // no error
  EXPECT_EQ(GETBASISVAR(1, "BalanspostID2023", "weg"), "weg");
  EXPECT_EQ(GETBASISVAR(1, "ResultaatpostID2023"), "8");
  EXPECT_TRUE(shown().empty());
}

TEST_F(Settings, CallsLeaveTheCallersBufferAndReadingPositionAsTheyWere) {
  for (const char* key : {"A", "B", "C"}) PUTBASISVAR(1, key, key);
  rt::FileManager& file = basisvar_file();
  ASSERT_EQ(file.open(), rt::Severity::Benign);
  file.set(&BAV.NummerKey);
  ASSERT_EQ(file.next(), rt::Severity::Benign);
  ASSERT_EQ(BAV.SLEUTEL.str(), "A");
  BAV.WAARDE = "changed, not yet written";

  EXPECT_EQ(GETBASISVAR(1, "C"), "C");
  PUTBASISVAR(1, "D", "D");
  EXPECT_EQ(BAV.SLEUTEL.str(), "A");
  EXPECT_EQ(BAV.WAARDE.str(), "changed, not yet written");
  ASSERT_EQ(file.next(), rt::Severity::Benign);
  EXPECT_EQ(BAV.SLEUTEL.str(), "B");
  file.close();
}

std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every byte the store wrote below the data folder (database, journal and WAL files).
std::string everything_stored(const std::filesystem::path& folder) {
  std::string all;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) all += file_bytes(entry.path());
  return all;
}

TEST_F(Settings, PasswordsComeBackAsGivenButNeverStandInTheClearOnDisk) {
  ASSERT_EQ(PUTCONFIGURATIE("SMTPpassword", "Geheim-Wachtwoord-1"), 0);
  ASSERT_EQ(PUTCONFIGURATIE("IPpassword", "Zeer€Geheim"), 0);
  ASSERT_EQ(PUTCONFIGURATIE("UserPasswordRequired", "1"), 0);
  ASSERT_EQ(PUTBASISVAR(1, "Proefwaarde", "ZichtbaarOpSchijf"), 0);

  EXPECT_EQ(GETCONFIGURATIE("smtppassword"), "Geheim-Wachtwoord-1");
  EXPECT_EQ(GETCONFIGURATIE("IPpassword"), "Zeer€Geheim");
  EXPECT_EQ(GETCONFIGURATIE("UserPasswordRequired"), "1");
  EXPECT_EQ(GETCONFIGURATIE("Onbekend"), "");

  const std::string disk = everything_stored(folder_);
  ASSERT_NE(disk.find("ZichtbaarOpSchijf"), std::string::npos);  // the search does find values
  EXPECT_EQ(disk.find("Geheim-Wachtwoord-1"), std::string::npos);
  EXPECT_EQ(disk.find("Zeer€Geheim"), std::string::npos);

#ifndef _WIN32  // there the user's profile folder keeps it private
  const auto perms = std::filesystem::status(secret_key_file()).permissions();
  EXPECT_EQ(perms & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
#endif
  EXPECT_TRUE(shown().empty());
}

TEST_F(Settings, PasswordTooLongToProtectIsRefusedAndTheStoredOneKept) {
  ASSERT_EQ(PUTCONFIGURATIE("SMTPpassword", "kort"), 0);
  const std::string longest(max_secret_length, 'x');
  EXPECT_EQ(PUTCONFIGURATIE("SMTPpassword", longest + "y"), 1);
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0], "Configuratie: Het wachtwoord is te lang: hoogstens 24 tekens.");
  EXPECT_EQ(GETCONFIGURATIE("SMTPpassword"), "kort");

  ASSERT_EQ(PUTCONFIGURATIE("SMTPpassword", longest), 0);
  EXPECT_EQ(GETCONFIGURATIE("SMTPpassword"), longest);
}

using Rights = OvlogicTest;

TEST_F(Rights, SignedOnUserFromTheLoadedLevelsOthersFromTheRightsTable) {
  rt::FileManager users(USR);  // the rights table checks that the user exists through it
  ASSERT_EQ(users.open(), rt::Severity::Benign);
  for (const char* code : {"JAN", "PIET"}) {
    USR.clear();
    USR.CODE = code;
    ASSERT_EQ(users.insert(), rt::Severity::Benign);
  }
  rt::FileManager& rights = usersbev_file();
  ASSERT_EQ(rights.open(), rt::Severity::Benign);
  struct Row {
    const char* user;
    std::int16_t right;
    std::uint8_t level;
  };
  for (const Row& r : {Row{"JAN", 13, 1}, Row{"PIET", 12, 1}, Row{"PIET", 403, 2}, Row{"PIET", 257, 0}}) {
    USB.clear();
    USB.USER = r.user;
    USB.ACTIVITEIT = r.right;
    USB.BEVOEGHEID = r.level;
    ASSERT_EQ(rights.insert(), rt::Severity::Benign);
  }
  rights.close();
  users.close();
  GLO::USERBEVOEGDHEID[12] = 1;  // as sign-on loaded them; 13 stays 0 whatever the table says

  struct Case {
    const char* user;
    std::int16_t right;
    std::uint8_t expected;
  };
  for (const Case& c : {Case{"JAN", 12, 1}, Case{"jan", 12, 1}, Case{"JAN", 13, 0},
                        Case{"PIET", 12, 1}, Case{"piet", 403, 2}, Case{"PIET", 13, 0},
                        Case{"KEES", 12, 0}, Case{"JAN", 0, 0}, Case{"PIET", 1000, 0},
                        // a restriction without a row restricts nobody
                        Case{"KEES", 257, 1}, Case{"PIET", 257, 0},
                        Case{"PIET", -1, 0}})
    EXPECT_EQ(GETBEVOEGDHEID(c.user, c.right), c.expected) << c.user << " " << c.right;
}

}  // namespace
}  // namespace ovlogic::testing
