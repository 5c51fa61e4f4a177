// Opening an administration: who may, its tables on the data server, its fiscal year, its
// file names, and what a refusal leaves.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ovadmin/ovadmin.h"
#include "ovadmin/session/administration_files.h"
#include "ovadmin/session/password_hash.h"
#include "ovadmin/session/remote_commands.h"
#include "ovadmin/session/tests/session_fixture.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/session_tables.h"
#include "runtime/core/date.h"
#include "runtime/core/thread.h"
#include "runtime/data/pg_driver.h"
#include "runtime/data/stores.h"
#include "runtime/data/table.h"
#include "runtime/ui/driver.h"

namespace ovadmin::testing {
namespace {

using rt::ui::testing::Driver;
using rt::ui::testing::Screen;

// Title and text are joined by ": ", the form in which shown() returns a message.
constexpr const char* refused = "Openen administratie: U heeft geen toegang tot de administratie.";
constexpr const char* no_connection =
    "Openen administratie: De door u gekozen administratie kan niet worden geopend, er is geen "
    "verbinding met de IP-server.";

class AdminOpen : public SessionTest {
protected:
  // The base setup only creates JAN. Signing on fills the user globals, which the tests of blocks
  // and rights depend on.
  void SetUp() override {
    SessionTest::SetUp();
    sign_on("JAN");
  }
  // Opens and waits for the settings load, as the frame does before it goes on.
  std::uint8_t open(std::int16_t number, std::string_view password = {}) {
    // The result is kept before the wait, so a test gets INITADMIN's own answer while the settings
    // thread has finished by the time it checks the globals.
    const std::uint8_t result = INITADMIN(number, password);
    wait_for_administration_settings();
    return result;
  }
  static std::string hashed(std::string_view password) {
    std::string stored;
    EXPECT_TRUE(hash_password(password, stored));
    return stored;
  }
};

TEST_F(AdminOpen, OpeningNamesEveryTableOfTheAdministrationAndMakesItsTables) {
  add_administration(12, "Twaalf");
  add_fiscal_year(12, static_cast<std::int16_t>(rt::year_of(rt::today())));

  ASSERT_EQ(open(12), 0);

  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(GLO::ADMIN.load(), 12);
  EXPECT_EQ(GLO::ADMINNAME.get(), "Twaalf");
  EXPECT_EQ(GLO::ADMINVALUTA.get(), "EUR");
  EXPECT_EQ(GLO::ADMINMUNT.get(), "€");
  // The number is padded to three digits and used twice: 12 gives the folder "\012\" and the table
  // name "REL012".
  EXPECT_EQ(BST::RELATIE.get(), "\\012\\REL012");
  EXPECT_EQ(BST::AANMANING.get(), "\\012\\AAN012");
  EXPECT_EQ(BST::TAALCATEGORIE.get(), "\\012\\TLC012");
  ASSERT_EQ(administration_tables().size(), 88u);
  for (const AdministrationTable& t : administration_tables()) {
    const rt::TableDef* def = rt::Dictionary::instance().find(t.label);
    ASSERT_NE(def, nullptr) << t.label;
    EXPECT_EQ(def->prefix(), t.prefix) << t.label;
    EXPECT_EQ(def->info.storage, rt::Storage::Server) << t.label;
    const std::string name = "\\012\\" + std::string(t.prefix) + "012";
    EXPECT_EQ(def->info.file_name(), name) << t.label;
    // The full name has to fit the field that holds it, so a longer prefix or folder part would
    // fail here.
    EXPECT_LE(static_cast<int>(name.size()), BST::max_length(def->label())) << t.label;
    EXPECT_EQ(remote_table_name(t.label), name) << t.label;
  }
  // The data server made the administration's tables in a place of its own.
  EXPECT_TRUE(std::filesystem::exists(folder() / "012"));
  // Zero shows that the table exists and opens; count returns -1 for one that cannot be opened.
  EXPECT_EQ(count("RELATIE"), 0);
}

TEST_F(AdminOpen, ABlockedUserIsRefusedWithOrWithoutTheAdministrationsPassword) {
  add_administration(7, "Zeven", hashed("Sesam"));
  add_fiscal_year(7, static_cast<std::int16_t>(rt::year_of(rt::today())));
  // Administration 1 has no password and 7 has one, so the two blocks cover both ways into an
  // opening.
  block_administration("JAN", 1);
  block_administration("JAN", 7);

  EXPECT_EQ(open(1), 1);  // no password: the block list is consulted
  EXPECT_EQ(open(7, "Sesam"), 1);  // the password given by the caller
  EXPECT_EQ(shown(), (std::vector<std::string>{refused, refused}));

  // The password typed in the password window does not get past the block either.
  Driver driver;
  // Runs under the driver because the empty password makes INITADMIN show its window and wait for
  // input.
  auto run = driver.start("INITADMIN", [] { return INITADMIN(7, ""); });
  auto window = run.screen();
  EXPECT_EQ(window.caption(), "Open administratie 7");
  window.type("?Wachtwoord", "Sesam");
  window.press("?OK");
  auto box = run.screen();
  EXPECT_EQ(box.message().title, "Openen administratie");
  EXPECT_EQ(box.message().text, "U heeft geen toegang tot de administratie.");
  box.answer(rt::MessageAnswer::Ok);
  EXPECT_EQ(run.result(), 1);
  // After three refusals no administration is open and no table name has been filled in.
  EXPECT_EQ(GLO::ADMIN.load(), 0);
  EXPECT_EQ(BST::RELATIE.get(), "");
}

TEST_F(AdminOpen, TheTypedPasswordOpensAnAdministrationThatDoesNotBlockTheUser) {
  add_administration(7, "Zeven", hashed("Sesam"));
  add_fiscal_year(7, static_cast<std::int16_t>(rt::year_of(rt::today())));
  add_user("PIET", "Piet Peters");
  block_administration("PIET", 7);  // someone else's block

  Driver driver;
  auto run = driver.start("INITADMIN", [] { return INITADMIN(7, ""); });
  auto window = run.screen();
  window.type("?Wachtwoord", "Sesam");
  window.press("?OK");
  EXPECT_EQ(run.result(), 0);
  wait_for_administration_settings();
  EXPECT_EQ(GLO::ADMIN.load(), 7);
}

TEST_F(AdminOpen, RefusalsTellWhyAndLeaveTheOpenAdministrationAsItWas) {
  // Administration 1 is opened first so that the checks at the end have a state that the refusals
  // must leave alone.
  ASSERT_EQ(open(1), 0);
  add_administration(5, "Vijf");
  // A fiscal year that cannot be made, a declined one, and numbers without an administration.
  GLO::BOEKINGSDATUM = rt::make_date(1999, 12, 31);
  // Each answer is scripted just before the opening that asks for it: Yes leads to an insert that
  // fails, No declines the year.
  answer(rt::MessageAnswer::Yes);
  EXPECT_EQ(open(5), 1);
  answer(rt::MessageAnswer::No);
  EXPECT_EQ(open(5), 1);
  // Number 6 has no record and 1000 has none either; both are expected to give the same message.
  EXPECT_EQ(open(6), 1);
  EXPECT_EQ(open(1000), 1);

  const std::vector<std::string> messages = shown();
  // Two messages for each attempt on 5, the question and then the reason, and one each for 6 and
  // 1000 make six.
  ASSERT_EQ(messages.size(), 6u) << ::testing::PrintToString(messages);
  EXPECT_EQ(messages[0],
            "Nieuw boekjaar: Er is nog niet eerder in dit boekjaar geboekt, wilt u dit boekjaar aanmaken?");
  EXPECT_NE(messages[1].find("2000"), std::string::npos) << messages[1];  // the insert's own reason
  EXPECT_EQ(messages[2], messages[0]);
  EXPECT_EQ(messages[3], "Openen administratie: Boekjaar niet aanwezig.");
  EXPECT_EQ(messages[4], "Openen administratie: U heeft een ongeldig administratie nummer opgegeven.");
  EXPECT_EQ(messages[5], messages[4]);

  // The one record is the fiscal year that SetUp made for administration 1.
  EXPECT_EQ(count("BASISJAAR"), 1);  // nothing half made
  EXPECT_EQ(GLO::ADMIN.load(), 1);
  EXPECT_EQ(GLO::ADMINNAME.get(), "Testadministratie");
  EXPECT_EQ(BST::RELATIE.get(), "\\001\\REL001");
  EXPECT_EQ(remote_table_name("Relatie"), "\\001\\REL001");
}

TEST_F(AdminOpen, AMissingFiscalYearIsAskedForOnceAndMadeInTheSameOpening) {
  add_administration(5, "Vijf");
  answer(rt::MessageAnswer::Yes);
  EXPECT_EQ(open(5), 0);
  EXPECT_EQ(shown().size(), 1u);
  // One year comes from SetUp for administration 1, the other has just been made for 5.
  EXPECT_EQ(count("BASISJAAR"), 2);
  EXPECT_EQ(GLO::ADMIN.load(), 5);
  EXPECT_EQ(open(5), 0);  // now there
  // Still the single question of the first opening: the second one finds the year and asks
  // nothing.
  EXPECT_EQ(shown().size(), 1u);
}

TEST_F(AdminOpen, TheDataServersOwnAnswerIsTheMessage) {
  add_administration(8, "Acht");
  add_fiscal_year(8, static_cast<std::int16_t>(rt::year_of(rt::today())));
  { std::ofstream(folder() / "008") << "geen map"; }  // its folder cannot be made

  EXPECT_EQ(open(8), 1);
  ASSERT_EQ(shown().size(), 1u);
  // Finding the text at position 0 is a test on the beginning only; what follows is the store's
  // own reason and may differ by platform.
  EXPECT_EQ(shown()[0].rfind("Openen administratie: Tabel Aanmaning van administratie 8 is niet aan te maken", 0), 0u)
      << shown()[0];
  EXPECT_EQ(GLO::ADMIN.load(), 0);
}

TEST_F(AdminOpen, WithoutTheDataServerThePreferencesOpenOnTheirIpServerTabForWhoMayChangeThem) {
  rt::data::PgConfig nowhere;
  nowhere.host = "127.0.0.1";
  nowhere.port = 1;  // nothing listens there
  nowhere.user = "ovrim";
  // Replaces the server store only; the local store stays the one made by SetUp.
  rt::data::set_store(rt::Storage::Server, std::make_shared<rt::data::PgStore>(nowhere));
  Driver driver;
  // The box is checked on its text alone, so the title and ": " are cut off the shared constant.
  const std::string no_connection_text = std::string(no_connection).substr(std::string("Openen administratie: ").size());

  auto granted = driver.start("Hoofdmenu", [] { return INITADMIN(1, ""); });
  Screen box = granted.screen();
  EXPECT_EQ(box.message().text, no_connection_text);
  box.answer(rt::MessageAnswer::Ok);
  EXPECT_EQ(granted.result(), 1);
  // On a thread of its own, in front the settings that did not reach the server.
  Screen preferences = driver.wait_for("Applicatie voorkeurinstellingen");
  EXPECT_EQ(preferences.value("?Sheet"), "3");
  EXPECT_EQ(preferences.value("?IPserver"), "");
  preferences.press("?Annuleren");
  // The preferences thread has to be gone before the second attempt, or the thread count at the
  // end would not tell the two apart.
  rt::join_all();

  // Level 1 on right 906 is what differs from the first attempt, where the level was 0. The second
  // sign-on loads it into the rights array.
  set_right("JAN", 906, 1);
  sign_on("JAN");
  auto refused_906 = driver.start("Hoofdmenu", [] { return INITADMIN(1, ""); });
  refused_906.screen().answer(rt::MessageAnswer::Ok);  // the next attempt tries the server again
  EXPECT_EQ(refused_906.result(), 1);
  rt::join_all();
  // Preferences would run on a thread of their own, so none alive, with no window answered, shows
  // that they did not open this time.
  EXPECT_EQ(rt::procedure_threads_alive(), 0);
  EXPECT_EQ(GLO::ADMIN.load(), 0);
}

}  // namespace
}  // namespace ovadmin::testing
