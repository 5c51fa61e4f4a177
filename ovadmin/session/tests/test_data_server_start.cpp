// The start on a PostgreSQL data server: the workstation's settings of the server are in effect
// at the next start; one that cannot reach it says why before the sign-on and offers the
// settings, and never shows or writes the server's password.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "ovadmin/ovadmin.h"
#include "ovadmin/session/data_server.h"
#include "ovadmin/session/tests/session_fixture.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/settings.h"
#include "runtime/core/ini.h"
#include "runtime/data/pg_driver.h"
#include "runtime/data/sqlite_driver.h"
#include "runtime/data/stores.h"
#include "runtime/ui/driver.h"
#include "tests/pg_test_server.h"

namespace ovadmin::testing {
namespace {

namespace pg_test = rt::data::pg_test;
using rt::MessageAnswer;
using rt::ui::testing::Driver;
using rt::ui::testing::Screen;
template <class R>
using ProcedureRun = rt::ui::testing::Run<R>;

constexpr std::string_view question =
    "\n\nWilt u de instellingen van de IP-server nu aanpassen? Met Nee sluit u het programma af.";

// Records of `table` in the embedded store of `folder`, or -1.
std::int64_t embedded_count(const std::filesystem::path& folder, const rt::TableDef& table) {
  rt::data::SqliteStore embedded(folder);
  std::unique_ptr<rt::data::TableStore> t;
  std::int64_t n = -1;
  if (embedded.connection().open(table, table.info.file_name(), false, t) == rt::data::Status::Ok) t->count(n);
  return n;
}

class DataServerStart : public SessionTest {
protected:
  void SetUp() override {
    SessionTest::SetUp();
    driver_ = std::make_unique<Driver>();
    std::string why;
    has_server_ = pg_test::server(server_, why);
    if (!has_server_) {
      why_ = why;
      return;
    }
    // The program reaches the role's own database, as a workstation does.
    server_.database = server_.user;
    schema_ = pg_test::fresh_schema();
    set_data_server_schema(schema_);
  }
  void TearDown() override {
    driver_.reset();
    SessionTest::TearDown();
    set_data_server_schema("ovrim");
    set_data_server_tls("", "");
    if (!schema_.empty()) pg_test::drop_schemas(schema_);
  }

  // False (and the test skipped) without the test server.
  bool server_there() {
    if (!has_server_) pg_test::skip_without_server(why_);
    if (has_server_ && server_.password.size() > static_cast<std::size_t>(IP::WACHTWOORD.length))
      ADD_FAILURE() << "the test server's password is longer than a workstation keeps (tools/pg.sh makes one that fits)";
    return has_server_ && !HasFailure();
  }

  // What the "IP-server" tab stores.
  void set_data_server(const rt::data::PgConfig& c) {
    put_appset("IPserver", c.host);
    put_appset("IPpoort", std::to_string(c.port));
    put_appset("IPgebruiker", c.user);
    ASSERT_EQ(Ovlogic::PUTCONFIGURATIE("IPpassword", c.password), 0);
  }

  // The program's start as the frame makes it, up to the sign-on.
  ProcedureRun<std::uint8_t> start() {
    return driver_->start("Hoofdmenu", [] {
      if (INITAPPLICATIE() != 0 || reach_data_server() != 0) return std::uint8_t{1};
      return AANMELDEN();
    });
  }

  // The first sign-on of an installation: ADMIN without a password chooses one.
  static void first_sign_on(ProcedureRun<std::uint8_t>& run) {
    Screen login = run.screen();
    ASSERT_EQ(login.caption(), "Aanmelden");
    login.type("?Gebruikerscode", "ADMIN");
    login.press("?OK");
    Screen form = run.screen();
    ASSERT_EQ(form.caption(), "Wijzigen eigen wachtwoord");
    form.type("?LOC:WachtwoordNieuw", "begin1");
    form.type("?LOC:WachtwoordVerificatie", "begin1");
    form.press("?OK");
  }

  std::unique_ptr<Driver> driver_;
  rt::data::PgConfig server_;
  bool has_server_ = false;
  std::string why_, schema_;
};

TEST_F(DataServerStart, TheServersSettingsTakeTheNextStartThereAndLeaveTheEmbeddedStoreAsItWas) {
  if (!server_there()) return;
  set_data_server(server_);

  auto run = start();
  first_sign_on(run);
  ASSERT_EQ(run.result(), 0);
  EXPECT_EQ(GLO::USER.get(), "ADMIN");

  // The installation's tables were made on the server, the first user in them...
  pg_test::RawConnection raw;
  ASSERT_TRUE(raw.ok());
  const std::string has_table =
      "SELECT count(*) FROM information_schema.tables WHERE table_schema = $1 AND table_name = $2";
  for (const char* table : {"users", "usersact", "usersbev"})
    EXPECT_EQ(raw.text(has_table, {schema_, table}), "1") << table;
  EXPECT_EQ(raw.text("SELECT count(*) FROM \"" + schema_ + "\".users"), "1");
  // ... and the workstation's own configuration stayed with it.
  EXPECT_EQ(raw.text(has_table, {schema_, "config"}), "0");
  // The embedded store keeps its one user and administration; nobody signed on there. Its
  // data is not carried over.
  EXPECT_EQ(embedded_count(folder(), USERS::definition()), 1);
  EXPECT_LE(embedded_count(folder(), USERSACT::definition()), 0);
  EXPECT_EQ(embedded_count(folder(), BASIS::definition()), 1);
}

TEST_F(DataServerStart, ASettingThatDoesNotReachTheServerIsToldBeforeTheSignOnWithoutThePassword) {
  if (!server_there()) return;
  const std::string password = server_.password;
  rt::data::PgConfig wrong_password = server_;
  wrong_password.password = "Fout-Wachtwoord-7";
  rt::data::PgConfig wrong_port = server_;
  wrong_port.port = 1;  // nothing listens there
  rt::data::PgConfig port_too_high = server_;
  port_too_high.port = 54321;  // a port the settings cannot keep
  auto unreached = [](const rt::data::PgConfig& c, std::string_view reason) {
    return "Er is geen verbinding met de IP-server " + c.host + " op poort " + std::to_string(c.port) + ": " +
           std::string(reason) + ".";
  };
  const struct {
    rt::data::PgConfig settings;
    std::string told;
  } cases[] = {
      {wrong_password, unreached(wrong_password, "de server weigert de gebruikersnaam of het wachtwoord")},
      {wrong_port, unreached(wrong_port, "op deze poort luistert geen server (de verbinding is geweigerd)")},
      {port_too_high, "Er is geen verbinding met de IP-server " + server_.host +
                          ": de poort in de instellingen moet een getal van 1 tot en met 32767 zijn."},
  };
  for (const auto& c : cases) {
    set_data_server(c.settings);
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    auto run = start();
    Screen box = run.screen();
    const std::string text = box.message().text;
    box.answer(MessageAnswer::No);
    const std::uint8_t result = run.result();
    const std::string written =
        ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(box.caption(), "Verbinding met de IP-server");
    EXPECT_EQ(text, c.told + std::string(question));
    EXPECT_EQ(result, 1) << "No ends the program";
    for (const std::string& secret : {password, c.settings.password}) {
      EXPECT_EQ(text.find(secret), std::string::npos);
      EXPECT_EQ(written.find(secret), std::string::npos) << written;
    }
    rt::join_all();
  }
}

TEST_F(DataServerStart, TheIpServerTabFilledInAndOkGoOnToTheSignOnOnTheServerAndAnnulerenEndsTheStart) {
  if (!server_there()) return;
  rt::data::PgConfig wrong = server_;
  wrong.port = 1;
  wrong.password.clear();
  set_data_server(wrong);

  // The preferences open on their tab of the data server; Annuleren there ends the program and
  // leaves the settings as they were.
  auto cancelled = start();
  cancelled.screen().answer(MessageAnswer::Yes);
  Screen preferences = cancelled.screen();
  ASSERT_EQ(preferences.caption(), "Applicatie voorkeurinstellingen");
  EXPECT_EQ(preferences.value("?Sheet"), "3");
  EXPECT_EQ(preferences.value("?IPpoort"), "1");
  preferences.type("?IPpoort", std::to_string(server_.port));
  preferences.press("?Annuleren");
  EXPECT_EQ(cancelled.result(), 1);
  EXPECT_EQ(rt::IniFile(folder() / "appset.ini").get("AppSet", "IPpoort"), "1");
  rt::join_all();

  // The port and the password put right and OK: the same start goes on to the sign-on, on the
  // server.
  auto corrected = start();
  corrected.screen().answer(MessageAnswer::Yes);
  preferences = corrected.screen();
  preferences.type("?IPpoort", std::to_string(server_.port));
  preferences.type("?IPpassword", server_.password);
  preferences.press("?OK");
  first_sign_on(corrected);
  ASSERT_EQ(corrected.result(), 0);
  EXPECT_EQ(IP::POORT.load(), server_.port);
  EXPECT_EQ(Ovlogic::GETCONFIGURATIE("IPpassword"), server_.password);
  pg_test::RawConnection raw;
  EXPECT_EQ(raw.text("SELECT count(*) FROM \"" + schema_ + "\".users"), "1");
}

// The tab's protection: the default shown as it is; "verify-full" without the server's
// certificate, or with one that is not there, is refused on OK with the field named; with it
// the start goes on to the sign-on over TLS, the server checked. A certificate that does not
// belong to the server is told before the sign-on.
TEST_F(DataServerStart, TheIpServerTabAsksForTlsAndTheCertificateThatChecksTheServer) {
  if (!server_there()) return;
  const char* certificate = std::getenv("OVRIM_TEST_PG_CERT");
  if (!certificate || !*certificate) {
    pg_test::skip_without_server("OVRIM_TEST_PG_CERT is not set: the test server has no certificate (tools/pg.sh)");
    return;
  }
  rt::data::PgConfig wrong = server_;
  wrong.port = 1;
  set_data_server(wrong);
  auto run = start();
  run.screen().answer(MessageAnswer::Yes);
  Screen preferences = run.screen();
  EXPECT_EQ(preferences.value("?IPbeveiliging"), "require");
  EXPECT_EQ(preferences.value("?IPcertificaat"), "");
  preferences.type("?IPpoort", std::to_string(server_.port));
  preferences.choose("?IPbeveiliging", "Versleuteld (TLS) vereist, certificaat van de server controleren");
  const std::string missing = (folder() / "geen.crt").string();
  const struct {
    std::string certificate;
    std::string told;
  } refusals[] = {
      {"", "Geef bij \"Certificaat\" het bestand met het certificaat van de server op"},
      {missing, "Het certificaat " + missing + " is niet gevonden."},
  };
  for (const auto& r : refusals) {
    preferences.type("?IPcertificaat", r.certificate);
    preferences.press("?OK");
    Screen box = run.screen();
    EXPECT_NE(box.message().text.find(r.told), std::string::npos) << box.message().text;
    box.answer(MessageAnswer::Ok);
    EXPECT_EQ(preferences.focus(), "?IPcertificaat");
  }
  // Another file than the server's certificate: the server cannot be checked, and the start
  // says so.
  std::filesystem::copy_file(std::filesystem::path(certificate), folder() / "server.crt");
  const std::string own = (folder() / "eigen.crt").string();
  {
    std::ofstream other(own);
    other << "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n";
  }
  preferences.type("?IPcertificaat", own);
  preferences.press("?OK");
  Screen told = run.screen();
  EXPECT_EQ(told.caption(), "Verbinding met de IP-server");
  EXPECT_NE(told.message().text.find("certificaat van de server is niet te lezen"), std::string::npos)
      << told.message().text;
  told.answer(MessageAnswer::Yes);
  preferences = run.screen();
  EXPECT_EQ(preferences.value("?IPbeveiliging"), "verify-full");
  preferences.type("?IPcertificaat", (folder() / "server.crt").string());
  preferences.press("?OK");
  first_sign_on(run);
  ASSERT_EQ(run.result(), 0);
  const rt::IniFile stored(folder() / "appset.ini");
  EXPECT_EQ(stored.get("AppSet", "IPbeveiliging"), "verify-full");
  EXPECT_EQ(stored.get("AppSet", "IPcertificaat"), (folder() / "server.crt").string());
  EXPECT_EQ(data_server_config().sslmode, "verify-full");
  pg_test::RawConnection raw;
  EXPECT_EQ(raw.text("SELECT bool_and(s.ssl)::text FROM pg_stat_ssl s JOIN pg_stat_activity a ON a.pid = s.pid "
                     "WHERE a.application_name LIKE $1",
                     {"ovrim " + schema_ + "%"}),
            "true");
}

// TLS is asked for unless the settings switch it off; a certificate named beside it also says
// whose server it must be, so the server is checked.
TEST_F(DataServerStart, TheConnectionAsksForTlsAndChecksTheServerWhoseCertificateIsNamed) {
  const struct {
    const char *mode, *certificate, *asked;
  } cases[] = {
      {"require", "", "require"},
      {"require", "/etc/ovrim/server.crt", "verify-full"},
      {"verify-full", "/etc/ovrim/server.crt", "verify-full"},
      {"prefer", "/etc/ovrim/server.crt", "prefer"},
  };
  for (const auto& c : cases) {
    set_data_server_tls(c.mode, c.certificate);
    EXPECT_EQ(data_server_config().sslmode, c.asked) << c.mode << " " << c.certificate;
    EXPECT_EQ(data_server_config().server_certificate, c.certificate);
  }
  EXPECT_EQ(ovlogic::appset_setting("IPbeveiliging").default_value, rt::data::pg_sslmodes[0]);
}

TEST_F(DataServerStart, WithoutADataServerTheStartGoesStraightToTheSignOn) {
  auto run = start();
  Screen login = run.screen();
  EXPECT_EQ(login.caption(), "Aanmelden");
  login.press("?Annuleren");
  EXPECT_EQ(run.result(), 1);
}

}  // namespace
}  // namespace ovadmin::testing
