// What a declared form can say, on small tables of its own: a record with a kind, a lookup into
// another table, child rows ranged on the record's key and a link table ticked from a list.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/data/open_guard.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/form_fields.h"
#include "tests/form_kit.h"

namespace rt::ui::fixture {
namespace {

using testing::Screen;

class FormKitTest : public FormKitStoreTest {
protected:
  // The form on a thread of its own, for the party with `nummer` (0: insert).
  testing::Run<Response> form(Request request, int nummer = 0, PartyOptions o = {}) {
    return driver_->start("UpdatePartij", [request, nummer, o] {
      PartyTables t;
      const OpenGuard open(t.par);
      if (nummer != 0) {
        t.PAR.NUMMER = nummer;
        if (t.par.fetch(t.PAR.NummerKey) != Severity::Benign) return Response::None;
      }
      return UpdatePartij(t, request, o);
    });
  }

  // The stored parties as "nummer|soort|naam|land|korting".
  std::vector<std::string> parties() {
    PartyTables t;
    std::vector<std::string> out;
    const OpenGuard open(t.par);
    t.par.set(&t.PAR.NummerKey);
    while (t.par.try_next() == data::Status::Ok)
      out.push_back(std::to_string(t.PAR.NUMMER.get_int()) + "|" + t.PAR.SOORT.str() + "|" + t.PAR.NAAM.str() + "|" +
                    t.PAR.LAND.str() + "|" + std::to_string(t.PAR.KORTING.get_int()));
    return out;
  }
  // The links as "partij:groep".
  std::vector<std::string> links() {
    PartyTables t;
    std::vector<std::string> out;
    const OpenGuard open(t.kop);
    t.kop.set(&t.KOP.PartijKey);
    while (t.kop.try_next() == data::Status::Ok)
      out.push_back(std::to_string(t.KOP.PARTIJ.get_int()) + ":" + t.KOP.GROEP.str());
    return out;
  }
  // The lines as "partij/volg=aantal".
  std::vector<std::string> lines() {
    PartyTables t;
    std::vector<std::string> out;
    const OpenGuard open(t.rgl);
    t.rgl.set(&t.RGL.PartijKey);
    while (t.rgl.try_next() == data::Status::Ok)
      out.push_back(std::to_string(t.RGL.PARTIJ.get_int()) + "/" + std::to_string(t.RGL.VOLG.get_int()) + "=" +
                    std::to_string(t.RGL.AANTAL.get_int()));
    return out;
  }
};

// A typed code the other table holds shows its name; one it does not hold opens the other
// table's list, whose choice fills the field and whose cancel keeps the focus there and stops
// OK. The button and the hot key open the same list.
TEST_F(FormKitTest, ALookupFieldFindsOpensItsListFillsFromItOrKeepsTheFocus) {
  struct Case {
    const char* typed;
    const char* opened_by;  // "": typing; else the button, or "F4"
    int choose;             // row chosen in the list; -1 cancels it
    const char* land;       // then stored, "" none (OK refused)
    const char* naam;
  };
  const Case cases[] = {
      {"nl", "", -1, "NL", "Nederland"},   // found, no list (the key ignores case)
      {"XX", "", 2, "NL", "Nederland"},    // not found: list, third row chosen
      {"XX", "", -1, "", ""},              // not found: list cancelled
      {"", "?LandZoek", 0, "BE", "België"},
      {"", "F4", 1, "DE", "Duitsland"},
  };
  int nummer = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " " + c.opened_by + " " + std::to_string(c.choose));
    auto run = form(Request::Insert);
    Screen f = run.screen();
    f.type("?PAR:NUMMER", std::to_string(++nummer));
    f.type("?PAR:KORTING", "1");
    if (*c.opened_by == 0) {
      f.type("?PAR:LAND", c.typed);
    } else if (std::string(c.opened_by) == "F4") {
      f.key("?PAR:LAND", plain(KeyCode::F4));
    } else {
      f.press(c.opened_by);
    }
    const bool listed = std::string(c.typed) != "nl";
    if (listed) {
      Screen list = run.screen();
      ASSERT_EQ(list.caption(), "Selecteer een land");
      if (c.choose >= 0) {
        list.open_row("?Browse", c.choose);
      } else {
        list.press("?Annuleren");
      }
    }
    EXPECT_EQ(run.screen().ref(), f.ref());
    EXPECT_EQ(f.text("?LandNaam"), c.naam);
    if (*c.land == 0) {
      EXPECT_EQ(f.focus(), "?PAR:LAND");
      EXPECT_EQ(f.text("?Melding"), "De waarde van Land moet voorkomen in het Landen bestand.");
      f.press("?OK");  // the value is looked up again: the list opens again
      Screen again = run.screen();
      ASSERT_EQ(again.caption(), "Selecteer een land");
      again.press("?Annuleren");
      EXPECT_TRUE(f.open());
      EXPECT_EQ(f.focus(), "?PAR:LAND");
      f.press("?Annuleren");
      run.screen().answer(MessageAnswer::Yes);
      EXPECT_EQ(run.result(), Response::Cancelled);
      continue;
    }
    EXPECT_EQ(f.value("?PAR:LAND"), c.land);
    f.press("?OK");
    EXPECT_EQ(run.result(), Response::Completed);
    EXPECT_EQ(parties().back(), std::to_string(nummer) + "|D||" + c.land + "|1");
  }
}

// The kind of record decides which controls show, which must be filled, and which the user's
// rights leave open; the states follow the kind as the user changes it.
TEST_F(FormKitTest, StatesFollowTheKindOfRecordAndTheUsersRights) {
  struct Case {
    const char* soort;
    bool naam_right;
    bool korting_hidden, korting_required, naam_enabled;
  };
  const Case cases[] = {
      {"Debiteur", true, false, true, true},
      {"Crediteur", true, true, false, true},
      {"Crediteur", false, true, false, false},
      {"Debiteur", false, false, true, true},  // the right counts for creditors only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.soort) + (c.naam_right ? " with" : " without") + " the right");
    auto run = form(Request::Insert, 0, {.naam_right = c.naam_right});
    Screen f = run.screen();
    f.choose("?PAR:SOORT", "Crediteur");
    f.choose("?PAR:SOORT", c.soort);
    EXPECT_EQ(f.hidden("?PAR:KORTING"), c.korting_hidden);
    EXPECT_EQ(f.enabled("?PAR:NAAM"), c.naam_enabled);
    f.type("?PAR:NUMMER", "20");
    f.press("?OK");
    if (c.korting_required) {
      // Blank, so OK says what is missing and the field takes the focus.
      Screen box = run.screen();
      EXPECT_EQ(box.message().text, "De waarde voor Korting moet worden ingevuld.");
      box.answer(MessageAnswer::Ok);
      EXPECT_EQ(f.focus(), "?PAR:KORTING");
      f.type("?PAR:KORTING", "3");
      f.press("?OK");
    }
    EXPECT_EQ(run.result(), Response::Completed);
    EXPECT_EQ(parties().back(), std::string("20|") + c.soort[0] + "|||" + (c.korting_required ? "3" : "0"));
    PartyTables t;
    const OpenGuard open(t.par);
    t.PAR.NUMMER = 20;
    ASSERT_EQ(t.par.fetch(t.PAR.NummerKey), Severity::Benign);
    ASSERT_EQ(t.par.delete_record(), Severity::Benign);
  }
}

// A rule that refuses a value quietly says why in the form; the text goes when the value is
// put right.
TEST_F(FormKitTest, AValueAQuietRuleRefusesShowsTheRulesTextInTheForm) {
  auto run = form(Request::Change, 1);
  Screen f = run.screen();
  f.type("?PAR:KORTING", "80");
  EXPECT_EQ(f.focus(), "?PAR:KORTING");
  EXPECT_EQ(run.screen().ref(), f.ref());
  EXPECT_EQ(f.text("?Melding"), "De waarde voor Korting moet tussen de waarde 0 .. 50 liggen.");
  f.type("?PAR:KORTING", "50");
  EXPECT_EQ(f.text("?Melding"), "");
  f.press("?OK");
  EXPECT_EQ(run.result(), Response::Completed);
  EXPECT_EQ(parties(), std::vector<std::string>{"1|D|Jansen||50"});
}

// Ticks in the link list wait for OK and are written with the record; cancelling writes none,
// and a step of the save that fails takes the record and the ticks back with it.
TEST_F(FormKitTest, LinkTicksAreWrittenWithTheRecordOrNotAtAll) {
  const std::vector<std::string> before{"1:FRUI"};
  {
    auto run = form(Request::Change, 1);
    Screen f = run.screen();
    EXPECT_EQ(f.rows("?Groepen"), (std::vector<std::vector<std::string>>{{"1", "FRUI"}, {"0", "GROE"}, {"0", "ZUIV"}}));
    f.edit_cell("?Groepen", 1, 0, "1");
    f.edit_cell("?Groepen", 0, 0, "0");
    EXPECT_EQ(f.rows("?Groepen")[1][0], "1");
    EXPECT_EQ(links(), before);  // nothing written yet
    f.press("?Annuleren");
    Screen box = run.screen();
    EXPECT_EQ(box.caption(), "Wijzigingen niet opslaan!");
    box.answer(MessageAnswer::Yes);
    EXPECT_EQ(run.result(), Response::Cancelled);
    EXPECT_EQ(links(), before);
  }
  {
    auto run = form(Request::Change, 1, {.save_hook_fails = true});
    Screen f = run.screen();
    f.type("?PAR:NAAM", "Pietersen");
    f.edit_cell("?Groepen", 2, 0, "1");
    f.press("?OK");
    EXPECT_TRUE(f.open());
    EXPECT_EQ(parties(), std::vector<std::string>{"1|D|Jansen||5"});
    EXPECT_EQ(links(), before);
    f.press("?Annuleren");
    run.screen().answer(MessageAnswer::Yes);
    EXPECT_EQ(run.result(), Response::Cancelled);
  }
  auto run = form(Request::Change, 1);
  Screen f = run.screen();
  f.edit_cell("?Groepen", 2, 0, "1");
  f.edit_cell("?Groepen", 0, 0, "0");
  f.edit_cell("?Groepen", 1, 0, "1");
  f.edit_cell("?Groepen", 1, 0, "0");  // back as stored
  f.press("?OK");
  EXPECT_EQ(run.result(), Response::Completed);
  EXPECT_EQ(links(), std::vector<std::string>{"1:ZUIV"});
}

// Save-and-stay stores a new record and goes on changing it: its child rows appear, ranged on
// its key, and are edited in place; what save-and-stay stored stays stored when the form is
// cancelled afterwards.
TEST_F(FormKitTest, SaveAndStayKeepsTheFormOnTheStoredRecordWithItsChildRows) {
  auto run = form(Request::Insert);
  Screen f = run.screen();
  EXPECT_FALSE(f.enabled("?Regels"));
  // Text the entry's picture does not take stays there, and the line under the fields says so.
  f.type("?PAR:NUMMER", "zeven");
  EXPECT_EQ(f.text("?Melding"), "De waarde \"zeven\" past niet bij Nummer.");
  f.type("?PAR:NUMMER", "7");
  EXPECT_EQ(f.text("?Melding"), "");
  f.type("?PAR:KORTING", "2");
  f.press("?Opslaan");
  EXPECT_TRUE(f.open());
  EXPECT_EQ(f.caption(), "Partij wijzigen");
  EXPECT_EQ(parties().back(), "7|D|||2");
  ASSERT_TRUE(f.enabled("?Regels"));
  EXPECT_EQ(f.rows("?Regels"), (std::vector<std::vector<std::string>>{{"1", " 70"}}));

  struct Refused {
    const char* typed;
    const char* says;
  };
  for (const Refused& r : {Refused{"100", "De waarde voor Aantal moet tussen de waarde 0 .. 99 liggen."},  // the rule
                           Refused{"abc", "De waarde \"abc\" kan hier niet worden ingevuld."}}) {        // the picture
    f.edit_cell("?Regels", 0, 1, r.typed);
    EXPECT_EQ(f.text("?Melding"), r.says);
    EXPECT_EQ(f.rows("?Regels")[0][1], " 70");
  }
  f.edit_cell("?Regels", 0, 1, "75");
  EXPECT_EQ(f.rows("?Regels")[0][1], " 75");
  EXPECT_EQ(f.text("?Melding"), "");
  EXPECT_EQ(lines(), (std::vector<std::string>{"1/1=10", "1/2=20", "7/1=75", "8/1=80"}));

  // The child's form adds a line of this party: it starts with the party's key.
  f.press("?RegelToevoegen");
  Screen line = run.screen();
  ASSERT_EQ(line.caption(), "Regel toevoegen");
  line.type("?RGL:VOLG", "2");
  line.type("?RGL:AANTAL", "5");
  line.press("?OK");
  EXPECT_EQ(f.rows("?Regels"), (std::vector<std::vector<std::string>>{{"1", " 75"}, {"2", "  5"}}));
  EXPECT_EQ(lines(), (std::vector<std::string>{"1/1=10", "1/2=20", "7/1=75", "7/2=5", "8/1=80"}));

  f.type("?PAR:NAAM", "Klaassen");
  f.press("?Opslaan");
  EXPECT_EQ(parties().back(), "7|D|Klaassen||2");
  f.type("?PAR:NAAM", "Niet bewaard");
  f.press("?Annuleren");
  run.screen().answer(MessageAnswer::Yes);
  EXPECT_EQ(run.result(), Response::Completed);
  EXPECT_EQ(parties().back(), "7|D|Klaassen||2");
}

// A new child row's form proposes the next number within its parent, not within the blank
// parent of a cleared record: party 1 holds lines 1 and 2, party 7 line 1, and a new party none.
TEST_F(FormKitTest, AChildRowIsNumberedWithinItsParent) {
  struct Case {
    int party;  // 0: a new party, saved and kept open
    const char* proposed;  // as the entry's picture shows it
    const char* stored;
  };
  for (const Case& c : {Case{1, " 3", "1/3=4"}, Case{0, " 1", "9/1=4"}, Case{1, " 4", "1/4=4"}}) {
    SCOPED_TRACE(c.party);
    auto run = form(c.party == 0 ? Request::Insert : Request::Change, c.party);
    Screen f = run.screen();
    if (c.party == 0) {
      f.type("?PAR:NUMMER", "9");
      f.type("?PAR:KORTING", "2");
      f.press("?Opslaan");
    }
    f.press("?RegelToevoegen");
    Screen line = run.screen();
    ASSERT_EQ(line.caption(), "Regel toevoegen");
    EXPECT_EQ(line.value("?RGL:VOLG"), c.proposed);
    line.type("?RGL:AANTAL", "4");
    line.press("?OK");
    f.press("?OK");
    EXPECT_EQ(run.result(), Response::Completed);
    const std::vector<std::string> stored = lines();
    EXPECT_NE(std::find(stored.begin(), stored.end(), c.stored), stored.end());
  }
}

// The procedure's hooks run at open, on a field and on a new selection; its buttons and hot
// keys run its actions; the colour button, the file picker and a drop list filled from a
// filtered table fill their fields.
TEST_F(FormKitTest, HooksButtonsAndPickers) {
  auto run = form(Request::Change, 1, {.hooks = true, .folder = folder_});
  Screen f = run.screen();
  EXPECT_EQ(f.text("?Melding"), "Partij 1");
  std::vector<std::string> choices;
  for (const Choice& c : f.control("?PAR:GROEP").choices) choices.push_back(c.text);
  EXPECT_EQ(choices, (std::vector<std::string>{"FRUI", "ZUIV"}));
  f.choose("?PAR:GROEP", "ZUIV");

  f.type("?PAR:NAAM", "X");
  EXPECT_EQ(f.focus(), "?PAR:NAAM");
  EXPECT_EQ(f.text("?Melding"), "Een naam van een letter is te kort.");
  f.type("?PAR:NAAM", "Xander");
  EXPECT_EQ(f.text("?Melding"), "");

  f.select_row("?Groepen", 2);
  EXPECT_EQ(f.text("?Melding"), "Groep ZUIV");
  f.key(ctrl(letter('K')));
  EXPECT_EQ(f.value("?PAR:KORTING"), "10");
  f.type("?PAR:LAND", "be");
  f.press("?Wis");
  EXPECT_EQ(f.value("?PAR:LAND"), "");

  EXPECT_EQ(f.value("?Kleur"), "0");
  f.press("?Kleur");
  EXPECT_EQ(f.value("?Kleur"), "255");
  f.press("?Kleur");  // the chooser cancelled: the colour stays
  EXPECT_EQ(f.value("?Kleur"), "255");
  f.press("?FotoKies");
  EXPECT_EQ(f.value("?Foto"), (folder_ / "Foto's" / "appel.jpg").string());
  f.press("?OK");
  EXPECT_EQ(run.result(), Response::Completed);

  PartyTables t;
  const OpenGuard open(t.par);
  t.PAR.NUMMER = 1;
  ASSERT_EQ(t.par.fetch(t.PAR.NummerKey), Severity::Benign);
  EXPECT_EQ(t.PAR.NAAM.str(), "Xander");
  EXPECT_EQ(t.PAR.KORTING.get_int(), 10);
  EXPECT_EQ(t.PAR.KLEUR.get_int(), 255);
  EXPECT_EQ(t.PAR.FOTO.str(), "Foto's/appel.jpg");
  EXPECT_EQ(t.PAR.GROEP.str(), "ZUIV");
}

// A record that is only shown takes no input from the form's choosers, buttons or ticks.
TEST_F(FormKitTest, AViewedRecordTakesNothingFromChoosersOrTicks) {
  auto run = form(Request::View, 1, {.folder = folder_});
  Screen f = run.screen();
  for (const char* name : {"?Kleur", "?FotoKies", "?LandZoek", "?Opslaan"}) EXPECT_FALSE(f.enabled(name)) << name;
  EXPECT_TRUE(f.read_only("?PAR:LAND"));
  f.edit_cell("?Groepen", 1, 0, "1");
  EXPECT_EQ(f.rows("?Groepen")[1][0], "0");
  f.press("?OK");
  EXPECT_EQ(run.result(), Response::Cancelled);
  EXPECT_EQ(links(), std::vector<std::string>{"1:FRUI"});
}

TEST(FormFields, APathUnderTheFolderIsStoredRelativeToIt) {
  const struct {
    const char* folder;
    const char* file;
    const char* stored;
  } cases[] = {
      {"/data/admin", "/data/admin/Foto's/appel.jpg", "Foto's/appel.jpg"},
      {"/data/admin/", "/data/admin/./a/../b.png", "b.png"},
      {"/data/admin", "/data/admin/Groep\\sub\\c.jpg", "Groep/sub/c.jpg"},
      {"\\data\\admin", "/data/admin/d.jpg", "d.jpg"},
      // Outside the folder: nothing to store.
      {"/data/admin", "/elders/b.png", ""},
      {"/data/admin", "/data/administratie/b.png", ""},
      {"/data/admin", "/data/admin/../admin2/e.jpg", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(relative_path(c.folder, c.file), c.stored) << c.file;
    if (*c.stored == '\0') continue;
    // A backslash separates as a slash does.
    std::string file = c.file;
    std::replace(file.begin(), file.end(), '\\', '/');
    EXPECT_EQ(stored_path(c.folder, c.stored).lexically_normal(), std::filesystem::path(file).lexically_normal());
  }
}

// A stored value (typed, imported, from an older version) names a file inside the folder or
// none: an image shows nothing for it and the entry refuses it.
TEST(FormFields, AStoredPathThatLeavesTheFolderIsRefused) {
  const struct {
    const char* stored;
    bool inside;
  } cases[] = {
      {"appel.jpg", true},       {"Foto's/appel.jpg", true},  {"a/../b.png", true},       {"", true},
      {"../b.png", false},       {"a/../../b.png", false},    {"/etc/passwd", false},     {"C:\\Windows\\win.ini", false},
      {"C:b.png", false},        {"\\\\server\\deel\\b.png", false}, {"a\\..\\..\\b.png", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(inside_folder("/data/admin", c.stored), c.inside);
    EXPECT_EQ(stored_path("/data/admin", c.stored).empty(), !c.inside);
    EXPECT_EQ(outside_folder_refusal("/data/admin", c.stored).empty(), c.inside);
  }
  EXPECT_EQ(outside_folder_refusal("/data/admin", "../b.png"),
            "Het bestand ../b.png staat niet in de map /data/admin. Geef een bestand in die map op, zonder de map ervoor.");
  // Without a folder there is nothing to leave.
  EXPECT_TRUE(inside_folder("", "/elders/b.png"));
}

// The folder setting may be spelt in another case than the path the dialog gives; two folders
// that the file system keeps apart stay apart.
TEST(FormFields, TheFolderMatchesWithoutRegardToCase) {
  EXPECT_EQ(relative_path("/data/Afbeeldingen", "/DATA/afbeeldingen/Trekker/a.jpg"), "Trekker/a.jpg");
  EXPECT_EQ(relative_path("/data/Afbeeldingen", "/data/afbeeldingenoud/a.jpg"), "");

  const std::filesystem::path root = std::filesystem::path(::testing::TempDir()) /
      ("ovrim_case_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::filesystem::create_directories(root / "Foto");
  std::filesystem::create_directories(root / "foto");
  const bool apart = !std::filesystem::equivalent(root / "Foto", root / "foto");
  EXPECT_EQ(relative_path(root / "Foto", root / "foto" / "b.png"),
            apart ? std::string() : std::string("b.png"));
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace rt::ui::fixture
