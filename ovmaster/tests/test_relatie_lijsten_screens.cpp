// The contact persons of a debtor as the Qt front end draws them, offscreen, with the icons of
// their roles. The picture is kept beside the test program.
#include <gtest/gtest.h>

#include <string>

#include "ovbase/dictionary/code_tables.h"
#include "ovcodes/tests/screens_support.h"
#include "ovmaster/tests/relatie_form_fixture.h"

namespace ovmaster::testing {
namespace {

using rt::ui::Request;
using rt::ui::testing::Screen;

using RelatieLijstenScreens = ovcodes::testing::ScreensOn<RelatieFormTest>;

// The test passes once the form settles and the picture is saved; no pixels are compared, so a
// changed layout has to be judged by eye.
TEST_F(RelatieLijstenScreens, TheContactPersonsWithTheirRoles) {
  seed_codes();
  // These codes are the ones the persons below carry in PER.FUNCTIE, so each person has a function
  // with a description.
  for (auto [code, name] : {std::pair{1, "Directeur"}, std::pair{2, "Inkoper"}, std::pair{3, "Administratie"}})
    insert(Access::FUNCTIE, [code, name] {
      FNC.CODE = code;
      FNC.OMSCHRIJVING = name;
    });
  // The role fields hold person numbers, spread unevenly on purpose of the picture: person 1 has
  // one role, person 3 has two (invoice and reminder fields), and person 2 has three.
  add_relation(1042, "D", "Jansen Groothandel B.V.", [] {
    REL.CONTACTPERSOON = 1;
    REL.CONTACTFACTUUR = 3;
    REL.CONTACTAANMANING = 3;
    REL.CONTACTINKOOP = 2;
    REL.CONTACTPAKBON = 2;
    REL.CONTACTWEB = 2;
  });
  struct Person {
    int number;
    const char* naam;
    const char* voorletters;
    const char* tussenvoegsel;
    const char* voornaam;
    int functie;
    const char* mobiel;
    const char* email;
    int online;
  };
  // The rows differ where the list can show it: Vries has no mobile number, and only Bakker has
  // ONLINE set to 1.
  for (const Person& p : {Person{1, "Jansen", "H.", "", "Hendrik", 1, "06-12345678", "hendrik@jansen.nl", 0},
                          Person{2, "Bakker", "A.M.", "de", "Anna", 2, "06-23456789", "inkoop@jansen.nl", 1},
                          Person{3, "Vries", "P.", "de", "Pieter", 3, "", "administratie@jansen.nl", 0}})
    insert(Access::PERSOON, [&p] {
      PER.NUMMER = p.number;
      PER.RELATIE = 1042;
      PER.NAAM = p.naam;
      PER.VOORLETTERS = p.voorletters;
      PER.TUSSENVOEGSEL = p.tussenvoegsel;
      PER.VOORNAAM = p.voornaam;
      PER.FUNCTIE = p.functie;
      PER.MOBIEL = p.mobiel;
      PER.EMAIL = p.email;
      PER.ONLINE = p.online;
      PER.GESLACHT = "M";
      PER.TITEL = "D";
    });
  // The form opens on the stored relation 1042, so the relation and its persons must be inserted
  // before this.
  auto run = form(Request::Change, "D", 1042);
  Screen s = run.screen();
  s.choose_tab("?CurrentTab", "Contactpersonen");
  s.select_row("?BROWSE:PERSOON", 1);
  ASSERT_TRUE(app_->settle());
  // EXPECT rather than ASSERT: when saving fails, the test still goes on to close the form.
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovmaster_relatie_contactpersonen.png"));
  s.press("?Annuleren");
  run.result();
}

}  // namespace
}  // namespace ovmaster::testing
