// The workstation's settings at start-up and the choice of the data server.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "ovadmin/ovadmin.h"
#include "ovadmin/session/data_server.h"
#include "ovadmin/session/tests/session_fixture.h"
#include "ovbase/dictionary/globals.h"
#include "ovlogic/settings.h"
#include "runtime/core/errors.h"
#include "runtime/data/stores.h"
#include "runtime/net/http.h"

namespace ovadmin::testing {
namespace {

using ApplicationInit = SessionTest;

// Asks the store that is installed at the moment of the call, so it says something about the
// choice of INITAPPLICATIE once that has run.
std::string local_driver() { return std::string(rt::data::store(rt::Storage::Local)->driver_name()); }

TEST_F(ApplicationInit, WithoutSettingsFileTheDefaultsHoldAndTheDataStaysInTheWorkingFolder) {
  // Removing a file that is not there is no error for std::filesystem, so this holds whether or
  // not the fixture wrote one.
  std::filesystem::remove(folder() / "appset.ini");
  // These two go in through PUTCONFIGURATIE, not appset.ini, so they outlast the removal above:
  // the required password and the SMTP password below are checked against them while the other
  // settings fall back to defaults.
  Ovlogic::PUTCONFIGURATIE("UserPasswordRequired", "1");
  Ovlogic::PUTCONFIGURATIE("SMTPpassword", "post-geheim");

  EXPECT_EQ(INITAPPLICATIE(), 0);

  EXPECT_EQ(GLO::VERPLICHTWACHTWOORD.load(), 1);
  EXPECT_EQ(GLO::SYSDIR.get(), folder().string());
  // The global is expected to hold 40 characters, so the expected path is cut likewise. A working
  // folder of 35 characters plus "/Afbeeldingen" makes 48, of which the first 40 remain; a shorter
  // path passes through substr whole.
  EXPECT_EQ(GLO::MAPAFBEELDING.get(), (folder() / "Afbeeldingen").string().substr(0, 40));
  EXPECT_EQ(GLO::MAPDATASHEET.get(), (folder() / "Datasheets").string().substr(0, 40));
  EXPECT_EQ(GLO::PDFENGINE.load(), 0);
  EXPECT_EQ(GLO::PDFPRINTER.get(), "");
  EXPECT_EQ(SMTP::SERVER.get(), "");
  EXPECT_EQ(SMTP::PORT.load(), 25);
  EXPECT_EQ(SMTP::SECURE.get(), "G");
  EXPECT_EQ(SMTP::PASSWORD.get(), "post-geheim");
  EXPECT_EQ(IP::ENABLED.load(), 1);
  EXPECT_EQ(IP::SERVER.get(), "");
  EXPECT_EQ(IP::POORT.load(), 5432);  // PostgreSQL's own
  EXPECT_EQ(IP::CONNECTSTRING.get(), "");
  EXPECT_EQ(IPDRV::OWNER.get(), "");
  // The embedded store in the working folder holds what was there before.
  EXPECT_EQ(local_driver(), "sqlite");
  // Compares the pointers: without a data server both storages are one and the same store, not two
  // stores on the same driver.
  EXPECT_EQ(rt::data::store(rt::Storage::Server), rt::data::store(rt::Storage::Local));
  EXPECT_EQ(count("BASIS"), 1);
  EXPECT_EQ(count("USERS"), 1);
  EXPECT_TRUE(shown().empty());
}

// The web services' trace goes to the connector log only where the workstation asks for it.
TEST_F(ApplicationInit, TheConnectorTraceIsOffUnlessTheWorkstationSwitchesItOn) {
  // The table pins down how odd values read: "2" switches the trace on like "1", while the word
  // "ja" leaves it off like "0".
  const struct {
    const char* value;  // null: not in the file
    bool on;
  } cases[] = {{nullptr, false}, {"0", false}, {"1", true}, {"ja", false}, {"2", true}};
  for (const auto& c : cases) {
    // Starting without the file makes the null case a truly absent key, wherever it stands in the
    // table.
    std::filesystem::remove(folder() / "appset.ini");
    if (c.value != nullptr) put_appset("ConnectorTrace", c.value);
    // Set to the opposite of what is expected, so the start has to act in both directions: for "1"
    // the trace begins off, for "0" it begins on.
    rt::net::set_http_trace(!c.on);
    EXPECT_EQ(INITAPPLICATIE(), 0);
    EXPECT_EQ(rt::net::http_trace(), c.on) << (c.value ? c.value : "(geen)");
  }
  // The last case leaves the trace on; later tests in the same process must not inherit that.
  rt::net::set_http_trace(false);
}

TEST_F(ApplicationInit, EntriesOfTheSectionInAnySpellingAreReadAndCutToTheirGlobals) {
  put_appset("ImageFolder", "/srv/beelden");
  // The section is spelled in capitals here and "smtpuser" below in small letters; both must still
  // reach their globals.
  put_appset("PDFengine", "1", "APPSET");
  put_appset("PDFengineName", "PDF-printer");
  put_appset("ZoekArtikelExtra", "1");
  put_appset("SMTPserver", "smtp.example.nl");
  put_appset("SMTPport", "587");
  put_appset("SMTPsecure", "T");
  put_appset("smtpuser", "boekhouding");

  EXPECT_EQ(INITAPPLICATIE(), 0);

  EXPECT_EQ(GLO::MAPAFBEELDING.get(), "/srv/beelden");
  // No entry was put for the datasheets, so their default has to survive beside an image folder
  // that was set.
  EXPECT_EQ(GLO::MAPDATASHEET.get(), (folder() / "Datasheets").string().substr(0, 40));
  EXPECT_EQ(GLO::PDFENGINE.load(), 1);
  EXPECT_EQ(GLO::PDFPRINTER.get(), "PDF-printer");
  EXPECT_EQ(GLO::ZOEKARTIKELEXTRA.load(), 1);
  EXPECT_EQ(GLO::ZOEKARTIKELUITGEBREID.load(), 0);
  EXPECT_EQ(SMTP::SERVER.get(), "smtp.example.nl");
  EXPECT_EQ(SMTP::PORT.load(), 587);
  EXPECT_EQ(SMTP::SECURE.get(), "T");
  EXPECT_EQ(SMTP::USER.get(), "boekhouding");
  EXPECT_EQ(SMTP::HELO.get(), "");
}

TEST_F(ApplicationInit, DataServerSettingsChooseThePostgresServerAndKeepTheConfigurationLocal) {
  put_appset("IPserver", "db.kantoor.example.nl-extra");  // 27 characters: 20 are kept
  put_appset("IPpoort", "5433");
  put_appset("IPgebruiker", "ovrim");
  ASSERT_EQ(Ovlogic::PUTCONFIGURATIE("IPpassword", "Zeer-Geheim-42"), 0);

  // The start succeeds without a reachable server: the store is chosen from the settings, and the
  // checks below look at its configuration, not at a connection.
  EXPECT_EQ(INITAPPLICATIE(), 0);

  EXPECT_EQ(IP::SERVER.get(), "db.kantoor.example.n");
  EXPECT_EQ(IP::POORT.load(), 5433);
  // The cast gives null for another kind of store, so the ASSERT after it guards the calls through
  // split.
  auto split = std::dynamic_pointer_cast<WorkstationSplitStore>(rt::data::store(rt::Storage::Server));
  ASSERT_NE(split, nullptr);
  EXPECT_EQ(rt::data::store(rt::Storage::Local), split);
  // The split store reports the driver of its shared side; the workstation's side is still the
  // embedded store.
  EXPECT_EQ(split->driver_name(), "postgres");
  EXPECT_EQ(split->workstation()->driver_name(), "sqlite");
  auto pg = std::dynamic_pointer_cast<rt::data::PgStore>(split->shared());
  ASSERT_NE(pg, nullptr);
  // The host handed to the driver is the one cut to 20 characters, the same text as IP::SERVER.
  EXPECT_EQ(pg->config().host, "db.kantoor.example.n");
  EXPECT_EQ(pg->config().port, 5433);
  EXPECT_EQ(pg->config().user, "ovrim");
  // No database was set; its name is that of the user.
  EXPECT_EQ(pg->config().database, "ovrim");
  EXPECT_EQ(pg->config().password, "Zeer-Geheim-42");
  // Where the data is, without the password.
  EXPECT_EQ(IP::CONNECTSTRING.get(), "ovrim@db.kantoor.example.n:5433/ovrim");
  EXPECT_EQ(IPDRV::OWNER.get(), IP::CONNECTSTRING.get());
  // The password that reaches the server stays readable on the workstation.
  EXPECT_EQ(Ovlogic::GETCONFIGURATIE("IPpassword"), "Zeer-Geheim-42");
}

TEST_F(ApplicationInit, ThePasswordOfTheDataServerIsInNoTextShownStoredOrWritten) {
  const std::string password = "Zeer-Geheim-42";
  put_appset("IPserver", "127.0.0.1");
  put_appset("IPpoort", "1");  // nothing listens there: every use fails and says why
  put_appset("IPgebruiker", "ovrim");
  ASSERT_EQ(Ovlogic::PUTCONFIGURATIE("IPpassword", password), 0);

  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  // The start itself still gives 0 with nothing listening; the failure comes with INITADMIN, which
  // gives 1.
  EXPECT_EQ(INITAPPLICATIE(), 0);
  GLO::USER = "JAN";
  EXPECT_EQ(INITADMIN(1, ""), 1);
  // Fetching the captured text also ends the capture, so it comes before the checks, whose own
  // failure reports must reach the console.
  const std::string written =
      ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();

  ASSERT_EQ(shown().size(), 1u);  // the failure was told, once
  for (const std::string& text : shown()) EXPECT_EQ(text.find(password), std::string::npos) << text;
  EXPECT_EQ(written.find(password), std::string::npos) << written;
  EXPECT_EQ(IP::CONNECTSTRING.get().find(password), std::string::npos);
  EXPECT_EQ(IPDRV::OWNER.get().find(password), std::string::npos);
  // PUTCONFIGURATIE stored the password on this workstation, so the search takes in the embedded
  // store's files as well as appset.ini. They are read as binary, since the plain bytes could
  // stand anywhere in a database page.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder())) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find(password), std::string::npos) << entry.path();
  }
}

}  // namespace
}  // namespace ovadmin::testing
