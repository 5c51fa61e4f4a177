// The administrations' list and form: who sees which administration in which mode, which
// buttons the request and the rights leave, what a new administration starts with and how its
// folder follows its number, the settings behind Alt+U, what storing refuses, and what a delete
// removes. The tests that write run on PostgreSQL as well.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ovadmin/ovadmin.h"
#include "ovadmin/session/password_hash.h"
#include "ovadmin/session/tests/session_fixture.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovlogic/windows.h"
#include "runtime/core/date.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/stores.h"
#include "runtime/ui/driver.h"
#include "tests/pg_test_server.h"

namespace ovadmin::testing {
namespace {

using rt::ui::Request;
using rt::ui::Response;
using rt::ui::testing::Driver;
using rt::ui::testing::Screen;
using Rows = std::vector<std::vector<std::string>>;

// The key that brings up the form's hidden settings tab.
constexpr rt::ui::Keystroke alt_u{rt::ui::letter('U'), rt::ui::modifier::Alt};

// On the embedded store, or (true) on the PostgreSQL test server.
class BasisWindows : public SessionTest, public ::testing::WithParamInterface<bool> {
protected:
  // The base fixture comes first, as it makes the embedded store that TearDown puts back. For
  // PostgreSQL both storages are then replaced and the starting records added again, because the
  // new store does not have them. Without a test server this returns early with pg_ and driver_
  // both null, so a test has to leave through SKIP_WITHOUT_STORE before it uses either.
  void SetUp() override {
    SessionTest::SetUp();
    if (GetParam()) {
      pg_ = rt::data::pg_test::make_store();
      if (!pg_) return;
      rt::data::set_store(rt::Storage::Local, pg_);
      rt::data::set_store(rt::Storage::Server, pg_);
      // The embedded store's world again.
      add_administration(1, "Testadministratie");
      add_fiscal_year(1, static_cast<std::int16_t>(rt::year_of(rt::today())));
      add_user("JAN", "Jan Jansen");
    }
    driver_ = std::make_unique<Driver>();
  }
  // Undoes SetUp in reverse: the driver goes while its stores are still installed, then the
  // embedded store returns to both storages before pg_ is released, so the base fixture cleans up
  // what it made itself. After an early return from SetUp the resets work on null pointers, which
  // does nothing.
  void TearDown() override {
    driver_.reset();
    rt::data::set_store(rt::Storage::Local, store_);
    rt::data::set_store(rt::Storage::Server, store_);
    pg_.reset();
    SessionTest::TearDown();
  }

  // Administrations 5 and 7 besides 1; 7 with a password. JAN may not open 5.
  void seed() {
    // Administration 7 is stored with the hash, not the text, so the password tests can match
    // "geheim" against it.
    std::string hash;
    ASSERT_TRUE(hash_password("geheim", hash));
    add_administration(5, "Geblokkeerd");
    add_administration(7, "Beveiligd", hash);
    add_user("PIET", "Piet Pieters");
    block_administration("JAN", 5);
    block_administration("PIET", 7);
  }

  // Inserts one setting through the shared record buffer BAV, whose earlier contents are lost. The
  // clear keeps fields of a previous record out of the new one, and the file is closed again so
  // that the windows under test open it themselves.
  void put_setting(std::int16_t administration, std::string_view key, std::string_view value) {
    rt::FileManager& file = *Access::BASISVAR;
    ASSERT_EQ(file.open(), rt::Severity::Benign);
    BAV.clear();
    BAV.NUMMER = administration;
    BAV.SLEUTEL = key;
    BAV.WAARDE = value;
    EXPECT_EQ(file.try_insert(), rt::data::Status::Ok);
    file.close();
  }

  // The list's answer: the number of the administration chosen, or -1 when it was cancelled.
  rt::ui::testing::Run<std::int64_t> list(Request request) {
    // The list leaves the chosen record in BAS, so the number is read from there straight after
    // the window ends. The request is captured by value because list() may have returned before
    // the procedure is done with it.
    return driver_->start("BROWSEBASIS", [request] {
      return ovlogic::call_window(BROWSEBASIS, request) == Response::Completed ? BAS.NUMMER.value() : -1;
    });
  }
  // The form as the list calls it, on administration `number` (none for an insert).
  rt::ui::testing::Run<Response> form(Request request, std::int16_t number = 0) {
    // The form works on the record in BAS, so the record is fetched by number first, inside the
    // driven procedure and before the window is called. Closing the file leaves the buffer filled.
    // With number 0 the fetch is skipped and the form has to prime a new record itself.
    return driver_->start("UPDATEBASIS", [request, number] {
      if (number != 0) {
        rt::FileManager& file = *Access::BASIS;
        file.open();
        BAS.clear();
        BAS.NUMMER = number;
        file.try_fetch(BAS.NummerKey);
        file.close();
      }
      return ovlogic::call_window(UPDATEBASIS, request);
    });
  }

  // The stored administration `number`: name, folder and password as stored; empty when none.
  static std::vector<std::string> stored(std::int16_t number) {
    // Reads past the windows, straight from the file, and overwrites BAS. A file that does not
    // open gives one element with a text, so it cannot pass for an absent administration, which
    // gives an empty vector. Callers index the result: [0] is the name, [2] the password.
    rt::FileManager& file = *Access::BASIS;
    if (file.open() != rt::Severity::Benign) return {"niet te openen"};
    BAS.clear();
    BAS.NUMMER = number;
    std::vector<std::string> out;
    if (file.try_fetch(BAS.NummerKey) == rt::data::Status::Ok)
      out = {std::string(BAS.NAAM.str()), std::string(BAS.MAP.str()), std::string(BAS.WACHTWOORD.str())};
    file.close();
    return out;
  }

  // Null in the SQLite run, and in the PostgreSQL run when there is no test server.
  std::shared_ptr<rt::data::Store> pg_;
  std::unique_ptr<Driver> driver_;
};

// A macro because the return has to leave the test body itself; from a helper function it would
// leave just the helper. The SQLite run passes through, as GetParam() is false there.
#define SKIP_WITHOUT_STORE() \
  if (GetParam() && !pg_) return

TEST_P(BasisWindows, ABlockedAdministrationStaysOutInEveryModeAndTheRequestDecidesTitleAndButtons) {
  SKIP_WITHOUT_STORE();
  seed();
  sign_on("JAN");
  struct Case {
    Request request;
    const char* caption;
    const char* icon;
    // Toevoegen, Wijzigen, Verwijderen, Raadplegen, Selecteren: "" hidden, "-" shown disabled,
    // "+" usable once a row is selected.
    std::vector<std::string> buttons;
  };
  // Selecting drops changing and deleting but keeps adding; viewing leaves nothing but Raadplegen.
  const std::vector<Case> cases = {
      {Request::None, "Basisgegevens administratie", "", {"+", "+", "+", "+", ""}},
      {Request::Select, "Selecteer een administratie", "Icons\\folder_database.ico", {"+", "", "", "+", "+"}},
      {Request::View, "Basisgegevens administratie", "", {"", "", "", "+", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.request));
    auto run = list(c.request);
    Screen s = run.screen();
    EXPECT_EQ(s.caption(), c.caption);
    if (*c.icon != '\0') {
      EXPECT_EQ(s.snapshot()->icon, c.icon);
    }
    // JAN's block keeps 5 out. The block on 7 is PIET's, so 7 is still listed here.
    EXPECT_EQ(s.rows("?Browse"), (Rows{{"", "001", "Testadministratie"}, {"", "007", "Beveiligd"}}));
    const auto data = s.list("?Browse");
    // Icon 0 is none and 1 is the first of data.icons: the lock stands beside 7, which has a
    // password, and not beside 1.
    EXPECT_EQ(data.rows[0].cells[0].icon, 0);
    EXPECT_EQ(data.rows[1].cells[0].icon, 1);
    EXPECT_EQ(data.icons, std::vector<std::string>{"Icons\\lock.ico"});
    // Rows count from 0, so row 1 is administration 007; that is why Selecteren must answer 7
    // further on. The selection has to come before the button checks, since "+" means usable with
    // a row selected.
    s.select_row("?Browse", 1);
    const std::vector<std::string> names = {"?Toevoegen", "?Wijzigen", "?Verwijderen", "?Raadplegen", "?Selecteren"};
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::string want = c.buttons[i];
      // An empty entry must be hidden and also disabled: with "" the first check expects true and
      // the second false.
      EXPECT_EQ(s.hidden(names[i]), want.empty()) << names[i];
      EXPECT_EQ(s.enabled(names[i]), want == "+") << names[i];
    }
    EXPECT_TRUE(s.hidden("?Afdrukken"));
    if (c.request == Request::Select) {
      s.press("?Selecteren");
      EXPECT_EQ(run.result(), 7);
    } else {
      s.close();
      run.result();
    }
  }
  // The header sort is kept per user under the procedure's name.
  {
    auto run = list(Request::None);
    Screen s = run.screen();
    // In name order "Beveiligd" comes before "Testadministratie", so the two rows trade places.
    // Column 2 of the click is kept in the settings as "3".
    s.header_click("?Browse", 2);
    EXPECT_EQ(s.rows("?Browse"), (Rows{{"", "007", "Beveiligd"}, {"", "001", "Testadministratie"}}));
    // Gives the window a position worth keeping, so that its absence from the settings below means
    // something. The form's test does the same resize and expects the opposite.
    s.resize({.x = 40, .y = 30, .width = 420, .height = 300});
    s.close();
    run.result();
    EXPECT_EQ(program_settings().get("Ovrim27\\BrowseBasis", "SortHeader_1"), "3");
    EXPECT_FALSE(program_settings().fetch_window("BrowseBasis")) << "the list keeps no position";
    // The kept sort would otherwise turn the rows around for a later list, such as the one of the
    // PostgreSQL run.
    program_settings().remove("Ovrim27\\BrowseBasis", "SortHeader_1");
  }
  // Another user is blocked from another administration.
  sign_on("PIET");
  // The mirror image of JAN's list: 7 is gone and 5 is there. Closing without a choice gives -1.
  auto run = list(Request::Select);
  Screen s = run.screen();
  EXPECT_EQ(s.rows("?Browse"), (Rows{{"", "001", "Testadministratie"}, {"", "005", "Geblokkeerd"}}));
  s.close();
  EXPECT_EQ(run.result(), -1);
}

TEST_P(BasisWindows, RightsHideOrDisableTheirButtons) {
  SKIP_WITHOUT_STORE();
  struct Case {
    std::int16_t refused;
    Request request;
    const char* button;
    bool hidden;
  };
  // Refusing 901 leaves its button visible but disabled, for None and Select alike; refusing 902
  // or 903 hides the button.
  const std::vector<Case> cases = {
      {901, Request::None, "?Toevoegen", false},   {901, Request::Select, "?Toevoegen", false},
      {902, Request::None, "?Wijzigen", true},     {903, Request::None, "?Verwijderen", true},
  };
  // One user for each right, R901 to R903, so a case shows the effect of a single refusal.
  for (std::int16_t right : {901, 902, 903}) {
    add_user("R" + std::to_string(right), "Beperkt");
    set_right("R" + std::to_string(right), right, 1);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button + std::string(" ") + std::to_string(static_cast<int>(c.request)));
    sign_on("R" + std::to_string(c.refused));
    auto run = list(c.request);
    Screen s = run.screen();
    // With a row selected, a disabled button can be blamed on the right and not on an empty
    // selection; Raadplegen being usable confirms it.
    s.select_row("?Browse", 0);
    EXPECT_EQ(s.hidden(c.button), c.hidden);
    EXPECT_FALSE(s.enabled(c.button));
    EXPECT_TRUE(s.enabled("?Raadplegen"));
    // Nor does its key open the form.
    const rt::ui::Keystroke key = c.button == std::string("?Toevoegen")   ? rt::ui::plain(rt::ui::KeyCode::Insert)
                                  : c.button == std::string("?Wijzigen") ? rt::ui::ctrl(rt::ui::KeyCode::Enter)
                                                                         : rt::ui::plain(rt::ui::KeyCode::Delete);
    s.key("?Browse", key);
    // run.screen() gives the window now in front. Had the key opened a form, its caption would
    // differ from the list's.
    EXPECT_EQ(run.screen().caption(), s.caption());
    s.close();
    run.result();
  }
}

TEST_P(BasisWindows, ANewAdministrationIsPrimedAsTheWizardPrimesItAndItsFolderFollowsTheNumber) {
  SKIP_WITHOUT_STORE();
  seed();
  sign_on("JAN");
  auto run = form(Request::Insert);
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Een nieuwe administratie aanmaken");
  // Numbers 1, 5 and 7 are taken, so the lowest free one is 2; one above the highest would have
  // been 8. The folder takes the same three digits.
  EXPECT_EQ(s.value("?BAS:NUMMER"), "002");
  EXPECT_EQ(s.value("?BAS:MAP"), (folder() / "002").string());
  EXPECT_EQ(s.value("?BAS:VALUTA"), "EUR");
  EXPECT_EQ(s.value("?BAS:MUNT"), "€");
  EXPECT_TRUE(s.hidden("?TabBrowse"));
  for (const auto& [field, tip] : std::vector<std::pair<std::string, std::string>>{
           {"?BAS:NUMMER", "Voer hier het unieke administratienummer in"},
           {"?BAS:NAAM", "Voer hier de naam van de te voeren administratie in"},
           {"?BAS:MAP", "Geef hier aan in welke map de bestanden worden geplaatst"},
           {"?BAS:WACHTWOORD", "Geef een wachtwoord op als u deze administratie wilt beveiligen"},
           {"?BAS:VALUTA", "Geef hier de basisvaluta op"},
           {"?BAS:MUNT", "Geef hier de munt aan"},
           {"?OK", "Gegevens opslaan en venster sluiten"}})
    EXPECT_EQ(s.tooltip(field), tip) << field;

  // 7 is taken, yet typing it is accepted and the folder follows; a taken number is refused on
  // storing.
  s.type("?BAS:NUMMER", "7");
  EXPECT_EQ(s.value("?BAS:MAP"), (folder() / "007").string());
  s.type("?BAS:NUMMER", "8");
  EXPECT_EQ(s.value("?BAS:MAP"), (folder() / "008").string());
  const std::string elsewhere = (folder() / "elders").string();
  // A folder typed by hand ends the link with the number: entering 8 again does not bring back the
  // folder "008".
  s.type("?BAS:MAP", elsewhere);
  s.type("?BAS:NUMMER", "8");
  EXPECT_EQ(s.value("?BAS:MAP"), elsewhere);

  s.type("?BAS:NAAM", "Handel BV");
  s.resize({.x = 40, .y = 30, .width = 420, .height = 300});
  s.press("?OK");
  EXPECT_EQ(run.result(), Response::Completed);
  // The typed folder is stored, not the one derived from number 8, and the password left empty is
  // stored as empty.
  EXPECT_EQ(stored(8), (std::vector<std::string>{"Handel BV", elsewhere, ""}));
  EXPECT_TRUE(program_settings().fetch_window("UpdateBasis")) << "the form keeps its position";
  // Removes the position just proved to be kept, so the next form opens without it.
  program_settings().remove("UpdateBasis", "Position");
  // Nothing in the test made this folder, so storing the administration did.
  EXPECT_TRUE(std::filesystem::is_directory(elsewhere));
  EXPECT_EQ(shown(), std::vector<std::string>{});
}

TEST_P(BasisWindows, AltUShowsTheSettingsOfTheShownAdministrationOnlyAndNothingThere) {
  SKIP_WITHOUT_STORE();
  seed();
  // Put in another order than the rows expected below, which are sorted by key. Administration 1
  // has the same key with the value "4", which must not turn up in the list of 7.
  put_setting(7, "PositiesSchema", "6");
  put_setting(7, "EersteFactuur", "400000");
  put_setting(7, "Betalingsconditie", "14");
  put_setting(1, "PositiesSchema", "4");
  sign_on("JAN");
  for (Request request : {Request::Change, Request::View}) {
    SCOPED_TRACE(static_cast<int>(request));
    auto run = form(request, 7);
    Screen s = run.screen();
    EXPECT_EQ(s.caption(), request == Request::View ? "Basisgegevens administratie raadplegen"
                                                    : "Basisgegevens administratie wijzigen");
    // Checked before the keystroke as well, so that Alt+U is shown to be what reveals the tab.
    EXPECT_TRUE(s.hidden("?TabBrowse"));
    s.key(alt_u);
    EXPECT_FALSE(s.hidden("?TabBrowse"));
    EXPECT_EQ(s.value("?CurrentTab"), "1");
    EXPECT_EQ(s.rows("?BrowseInstellingen"),
              (Rows{{"Betalingsconditie", "14"}, {"EersteFactuur", "400000"}, {"PositiesSchema", "6"}}));
    // Two small letters find "EersteFactuur", row 1 counting from 0, so the locator looks at the
    // start of the key and ignores case.
    s.type("?BrowseInstellingenLocator", "ee");
    EXPECT_EQ(s.selected("?BrowseInstellingen"), 1);
    EXPECT_EQ(s.read_only("?BAS:NAAM"), request == Request::View);
    // Without this check a window with no controls would pass the loop below with nothing tested.
    EXPECT_FALSE(s.snapshot()->controls.empty());
    for (const rt::ui::Control& c : s.snapshot()->controls)
      EXPECT_EQ(c.name.find("?BrowseInstellingenToevoegen"), std::string::npos);
    s.press("?Annuleren");
    run.result();
  }
}

TEST_P(BasisWindows, StoringRefusesATakenNumberAndAnUnusableFolderAndKeepsTheForm) {
  SKIP_WITHOUT_STORE();
  sign_on("JAN");
  { std::ofstream(folder() / "in-de-weg") << "een bestand"; }
  auto run = form(Request::Insert);
  Screen s = run.screen();
  s.type("?BAS:NAAM", "Handel BV");
  // A plain file already has this name, so no folder can be made there.
  s.type("?BAS:MAP", (folder() / "in-de-weg").string());
  s.press("?OK");
  Screen box = run.screen();
  EXPECT_EQ(box.message().title, "Foutieve invoer");
  EXPECT_EQ(box.message().text,
            "De map " + (folder() / "in-de-weg").string() + " kan niet worden aangemaakt of er kan niet in worden geschreven");
  box.answer(rt::MessageAnswer::Ok);
  // After the refusal the cursor is back in the field at fault, and the count shows nothing was
  // stored.
  EXPECT_EQ(s.focus(), "?BAS:MAP");
  EXPECT_EQ(count("BASIS"), 1);

  s.type("?BAS:MAP", (folder() / "goed").string());
  s.type("?BAS:NUMMER", "1");
  // Typed again after the number, so the folder is good whatever the change of number did to it
  // and the number is the one thing left to refuse.
  s.type("?BAS:MAP", (folder() / "goed").string());
  s.press("?OK");
  box = run.screen();
  EXPECT_EQ(box.message().text, "Er bestaat al een administratie met nummer 1.");
  box.answer(rt::MessageAnswer::Ok);
  EXPECT_TRUE(s.open());
  EXPECT_EQ(count("BASIS"), 1);
  // The refused insert must not have replaced the record that holds number 1.
  EXPECT_EQ(stored(1)[0], "Testadministratie");

  // A number out of range is reported in the form's own message line while typing, not in a box as
  // for the refusals on OK.
  s.type("?BAS:NUMMER", "0");
  EXPECT_NE(s.text("?Melding").find("1 .. 999"), std::string::npos) << s.text("?Melding");
  s.type("?BAS:NUMMER", "3");
  s.type("?BAS:MAP", (folder() / "goed").string());
  s.press("?OK");
  EXPECT_EQ(run.result(), Response::Completed);
  EXPECT_EQ(stored(3)[0], "Handel BV");

  // A stored administration keeps its number: its tables are named after it.
  run = form(Request::Change, 3);
  s = run.screen();
  s.type("?BAS:NUMMER", "4");
  EXPECT_EQ(s.text("?Melding"),
            "Het nummer van een bestaande administratie kan niet worden gewijzigd: haar bestanden horen bij dit nummer.");
  // OK with the changed number leaves the form open; putting 3 back is enough to let the same form
  // store.
  s.press("?OK");
  EXPECT_TRUE(s.open());
  s.type("?BAS:NUMMER", "3");
  s.press("?OK");
  EXPECT_EQ(run.result(), Response::Completed);
  EXPECT_EQ(stored(3)[0], "Handel BV");
  EXPECT_TRUE(stored(4).empty());
}

TEST_P(BasisWindows, TheStoredPasswordIsNeverShownAndStaysGoesOrIsReplaced) {
  SKIP_WITHOUT_STORE();
  seed();
  sign_on("JAN");
  // Element 2 is the password as stored, here the hash that seed() made.
  const std::string before = stored(7)[2];
  struct Case {
    const char* typed;  // null: left alone
    const char* matches;
  };
  // The cases build on one another in the same record: "geheim" is left alone, then replaced by
  // "nieuw", then emptied. The check after the loop needs the empty one to be last.
  for (const Case& c : {Case{nullptr, "geheim"}, Case{"nieuw", "nieuw"}, Case{"", ""}}) {
    SCOPED_TRACE(c.typed ? c.typed : "left alone");
    auto run = form(Request::Change, 7);
    Screen s = run.screen();
    const std::string shown_value = s.value("?BAS:WACHTWOORD");
    EXPECT_TRUE(s.control("?BAS:WACHTWOORD").password);
    // A part of the hash's own text, looked for so that not even a shortened or decorated hash
    // shows in the field.
    EXPECT_EQ(shown_value.find("argon"), std::string::npos);
    EXPECT_NE(shown_value, before);
    if (c.typed) s.type("?BAS:WACHTWOORD", c.typed);
    s.press("?OK");
    EXPECT_EQ(run.result(), Response::Completed);
    const std::string now = stored(7)[2];
    if (*c.matches == '\0') {
      EXPECT_EQ(now, "");
    } else {
      EXPECT_TRUE(is_password_hash(now)) << now;
      EXPECT_EQ(match_password(now, c.matches), PasswordMatch::Yes);
    }
    if (!c.typed) {
      // Equal to the letter: hashing the password again, or hashing what the field shows in its
      // place, would give another text.
      EXPECT_EQ(now, before);
    }
  }
  // No password shows as none.
  auto run = form(Request::Change, 7);
  Screen s = run.screen();
  EXPECT_EQ(s.value("?BAS:WACHTWOORD"), "");
  s.press("?Annuleren");
  run.result();
}

TEST_P(BasisWindows, DeletingRemovesTheRecordsTheRelationsTakeButNoFilesAndNotTheOpenAdministration) {
  SKIP_WITHOUT_STORE();
  seed();
  // One setting for 7 and one for 1, so the counts after the delete tell a removal by
  // administration from one that empties the table.
  put_setting(7, "PositiesSchema", "6");
  put_setting(1, "PositiesSchema", "4");
  add_fiscal_year(7, 2026);
  const std::filesystem::path files = folder() / "007";
  std::filesystem::create_directories(files);
  { std::ofstream(files / "REL007") << "gegevens"; }
  sign_on("JAN");
  // Makes 1 the open administration, which the second delete below must refuse.
  GLO::ADMIN = 1;

  auto run = form(Request::Delete, 7);
  Screen box = run.screen();
  EXPECT_EQ(box.message().text,
            "Weet u zeker dat u het geselecteerde record wilt verwijderen?|Daarmee worden ook verwijderd: 1 boekjaar.");
  box.answer(rt::MessageAnswer::Yes);
  EXPECT_EQ(run.result(), Response::Completed);
  EXPECT_TRUE(stored(7).empty());
  // Three administrations less one leaves 1 and 5. The settings and fiscal years each go from two
  // records to one, those of administration 1.
  EXPECT_EQ(count("BASIS"), 2);
  EXPECT_EQ(count("BASISVAR"), 1);
  EXPECT_EQ(count("BASISJAAR"), 1);
  EXPECT_EQ(count("USERSBLK"), 1);  // JAN's block of 5 stays
  // The delete takes records alone; the folder of 7 and what is in it stay on disk.
  EXPECT_TRUE(std::filesystem::exists(files / "REL007"));

  run = form(Request::Delete, 1);
  // The first box is already the refusal, so the question whether to delete is not asked for the
  // open administration.
  box = run.screen();
  EXPECT_EQ(box.message().title, "Verwijderen administratie");
  EXPECT_EQ(box.message().text, "De geopende administratie kan niet worden verwijderd.");
  box.answer(rt::MessageAnswer::Ok);
  EXPECT_EQ(run.result(), Response::Cancelled);
  EXPECT_EQ(stored(1)[0], "Testadministratie");
}

// Each test runs twice, with false for the embedded store and true for PostgreSQL. The function
// names the runs, and GoogleTest wants letters and digits there.
INSTANTIATE_TEST_SUITE_P(Stores, BasisWindows, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "PostgreSQL" : "SQLite"; });

}  // namespace
}  // namespace ovadmin::testing
