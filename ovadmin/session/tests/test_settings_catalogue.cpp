// The administration's settings through the catalogue, on the embedded store and on the data
// server: every key stored and loaded as stored, a fresh administration's defaults, and the
// secrets, which the table keeps enciphered and a workstation without the installation's key
// cannot read.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ovadmin/ovadmin.h"
#include "ovadmin/session/data_server.h"
#include "ovadmin/session/tests/session_fixture.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovlogic/basis_settings.h"
#include "ovlogic/settings.h"
#include "runtime/core/date.h"
#include "runtime/core/text.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/pg_driver.h"
#include "runtime/data/stores.h"

namespace ovadmin::testing {
namespace {

using Ovlogic::BasisSetting;
using Ovlogic::BasisType;

constexpr std::int16_t admin = 2;

// A value of the setting's type that is not its default: texts as long as the setting keeps
// (each key's own), numbers at the top of what the window allows.
std::string non_default(const BasisSetting& s, std::size_t index) {
  const std::string fallback = Ovlogic::basis_default(s, admin);
  if (!s.type.choices.empty()) {
    for (auto it = s.type.choices.rbegin(); it != s.type.choices.rend(); ++it)
      if (it->letter != fallback) return it->letter;
  }
  if (s.type.type == BasisType::String) {
    std::string v = s.key;
    while (rt::char_count(v) < static_cast<std::size_t>(s.type.width)) v += std::to_string(v.size() % 10);
    return rt::fit_string(v, s.type.width);
  }
  if (s.type.is_switch) return fallback == "1" ? "0" : "1";
  std::int64_t v = s.high() - static_cast<std::int64_t>(index % 5);
  if (std::to_string(v) == fallback) --v;
  return std::to_string(v);
}

// The default as the global holds it: numbers from their text, texts cut to the global.
std::string as_global_holds(const BasisSetting& s, const std::string& text) {
  if (s.global.type == BasisType::String) {
    const std::string cut = rt::fit_string(text, s.global.width);
    return std::string(rt::rtrim(cut));
  }
  if (s.global.type == BasisType::Real) return Ovlogic::basis_real_text(ovlogic::setting_real(text));
  return std::to_string(ovlogic::setting_integer(text, INT64_MIN, INT64_MAX));
}

// Run once on the embedded store and once on the data server.
class SettingsCatalogue : public SessionTest, public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    SessionTest::SetUp();
    if (GetParam()) {
      if (!use_data_server()) return;
      add_user("JAN", "Jan Jansen");
    }
    add_administration(admin, "Tweede");
    add_fiscal_year(admin, static_cast<std::int16_t>(rt::year_of(rt::today())));
    sign_on("JAN");
  }
  void open() {
    ASSERT_EQ(INITADMIN(admin, ""), 0);
    wait_for_administration_settings();
  }
  // The stored values as the table holds them, past GETBASISVAR.
  static std::map<std::string, std::string> raw_rows() {
    std::map<std::string, std::string> rows;
    rt::FileManager file(BAV);
    EXPECT_EQ(file.open(), rt::Severity::Benign);
    file.set(&BAV.NummerKey);
    while (file.next() == rt::Severity::Benign)
      if (BAV.NUMMER.value() == admin) rows[BAV.SLEUTEL.str()] = BAV.WAARDE.str();
    file.close();
    return rows;
  }

  std::string schema_;
};

TEST_P(SettingsCatalogue, EveryKeyStoredComesBackAndFillsItsGlobalAsStoredWithTheSecretsEnciphered) {
  std::map<std::string, std::string> stored;
  std::size_t i = 0;
  for (const BasisSetting& s : Ovlogic::basis_settings()) {
    stored[s.key] = non_default(s, i++);
    ASSERT_EQ(Ovlogic::PUTBASISVAR(admin, s.key, stored[s.key]), 0) << s.key;
  }
  open();
  EXPECT_TRUE(shown().empty()) << ::testing::PrintToString(shown());

  for (const BasisSetting& s : Ovlogic::basis_settings()) {
    EXPECT_EQ(Ovlogic::GETBASISVAR(admin, s.key), stored[s.key]) << s.key;
    EXPECT_EQ(Ovlogic::basis_setting(s.key), stored[s.key]) << s.key;
    if (s.load_step != 0 && s.global) {
      EXPECT_EQ(s.global.read(), stored[s.key]) << s.key << " in " << s.global.name;
    }
  }
  EXPECT_EQ(GLO::AANGEVERTELEFOON.get(), "AangeverTelefoon6789");  // all twenty characters

  // No secret stands in the table as it was given.
  const std::map<std::string, std::string> raw = raw_rows();
  for (const BasisSetting& s : Ovlogic::basis_settings()) {
    if (!s.secret) continue;
    const auto it = raw.find(s.key);
    ASSERT_NE(it, raw.end()) << s.key;
    EXPECT_TRUE(it->second.starts_with("~~")) << s.key << ": " << it->second;
    for (const auto& [key, value] : raw) EXPECT_EQ(value.find(stored[s.key]), std::string::npos) << s.key << " in " << key;
  }
}

TEST_P(SettingsCatalogue, AFreshAdministrationGetsTheDefaultsWhateverTheAdministrationBeforeHad) {
  std::size_t i = 0;
  for (const BasisSetting& s : Ovlogic::basis_settings())
    if (s.global) s.global.assign(non_default(s, i++));
  GLO::ADMINMAP = (folder() / "002").string();  // what INITADMIN sets from the record, too
  open();
  EXPECT_TRUE(shown().empty()) << ::testing::PrintToString(shown());

  for (const BasisSetting& s : Ovlogic::basis_settings()) {
    // The mail server of an administration without one of its own is the workstation's.
    if (s.load_step == 0 || !s.global || s.load_when == Ovlogic::BasisLoadWhen::OwnMailServer) continue;
    EXPECT_EQ(s.global.read(), as_global_holds(s, Ovlogic::basis_default(s, admin))) << s.key << " in " << s.global.name;
  }
  // The edge cases of a new administration, named.
  EXPECT_EQ(GLO::LEGENDA[1][1].get(), "Paars");
  EXPECT_EQ(GLO::TEKSTMARKER[6].get(), "Rood");
  EXPECT_EQ(GLO::TEKSTTRAJECT[3].get(), "");
  EXPECT_EQ(GLO::WEBMAGAZIJN.load(), 0);
  EXPECT_EQ(WC::MAGAZIJN.load(), 0);
  EXPECT_EQ(GLO::VOORWAARDENDOCINKOOP.get(), "");
  EXPECT_EQ(GLO::AANGEVERLAND.get(), "NL");
  EXPECT_EQ(GLO::REMINDERVOORRAADINDEXDAGEN.load(), 7);
  EXPECT_EQ(EDI::PORTAAL.get(), "");
  EXPECT_EQ(SMTP::SERVER.get(), "");
  EXPECT_EQ(SMTP::PORT.load(), 25);
}

TEST_P(SettingsCatalogue, AWorkstationWithoutTheInstallationsKeyAsksForTheSecretsAndCannotOverwriteThem) {
  ASSERT_EQ(Ovlogic::PUTBASISVAR(admin, "SMTP:Server", "smtp.eigen.nl"), 0);
  ASSERT_EQ(Ovlogic::PUTBASISVAR(admin, "SMTP:Password", "post-geheim"), 0);
  ASSERT_EQ(Ovlogic::PUTBASISVAR(admin, "TikkieKey", "tikkie-sleutel"), 0);
  const std::filesystem::path key = Ovlogic::installation_key_file();
  ASSERT_EQ(key, folder() / "installatie.key");
#ifndef _WIN32  // there the user's profile folder keeps it private
  EXPECT_EQ(std::filesystem::status(key).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
#endif

  // Another workstation: its own working folder, without the key file.
  const std::filesystem::path other = folder() / "werkplek2";
  std::filesystem::create_directories(other);
  CON::VOORKEUREN = (other / "appset.ini").string();
  open();
  EXPECT_EQ(SMTP::SERVER.get(), "smtp.eigen.nl");
  EXPECT_EQ(SMTP::PASSWORD.get(), "");
  EXPECT_EQ(GLO::TIKKIEKEY.get(), "");
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0],
            "Administratie openen: Deze werkplek kan de volgende wachtwoorden en sleutels van de administratie niet "
            "lezen:\n- Telebankieren, Tikkie voor bedrijven: API Key\n"
            "- Extra, Afwijkende mailserver voor deze administratie: Wachtwoord\n\n"
            "Het sleutelbestand van de installatie (" + (other / "installatie.key").string() +
                ") ontbreekt op deze werkplek of hoort bij een andere installatie. Kopieer het van een andere "
                "werkplek, of geef ze opnieuw op onder Beheer, Administratie.");

  // It makes no key of its own, which the other workstations could not read.
  EXPECT_EQ(Ovlogic::PUTBASISVAR(admin, "TikkieKey", "andere-sleutel"), 1);
  ASSERT_EQ(shown().size(), 2u);
  EXPECT_TRUE(shown()[1].starts_with("Instellingen: Het wachtwoord of de sleutel kan niet bewaard worden: deze "
                                     "werkplek mist het sleutelbestand van de installatie"))
      << shown()[1];
  EXPECT_FALSE(std::filesystem::exists(other / "installatie.key"));
  EXPECT_EQ(Ovlogic::GETBASISVAR(admin, "SMTP:Server"), "smtp.eigen.nl");  // the rest reads as ever

  // With the key copied it reads them.
  std::filesystem::copy_file(key, other / "installatie.key");
  open();
  EXPECT_EQ(SMTP::PASSWORD.get(), "post-geheim");
  EXPECT_EQ(GLO::TIKKIEKEY.get(), "tikkie-sleutel");
  EXPECT_EQ(shown().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Stores, SettingsCatalogue, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "DataServer" : "Embedded";
                         });

}  // namespace
}  // namespace ovadmin::testing
