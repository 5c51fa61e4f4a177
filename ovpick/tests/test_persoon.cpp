// The contact person lookup: one relation's persons, their names as shown and sorted, and the
// lookup protocol.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovpick/persoon.h"
#include "ovpick/tests/ovpick_fixture.h"
#include "runtime/data/relation_manager.h"

namespace ovpick::testing {
namespace {

using ovcodes::testing::program_settings;
using rt::ui::testing::Screen;

// Checks how a contact person's name is put together and how the lookup window answers its caller.
// The name test calls persoon_naam directly. For the others the fixture stores persons of two
// relations, and its lookup() sets the buffer and the request, starts the window through the
// driver and returns the response with the person number left in the buffer. A test works the
// screen first and reads run.result() once a choice or a close has ended the window.
TEST(PersoonNaam, SurnameInitialsAndInfixAfterOneBlankEach) {
  const struct {
    const char* surname;
    const char* initials;
    const char* infix;
    // In the last case the surname and initials leave no room for the whole infix: "ten" falls
    // away, and no blank is left after "van der".
    const char* shown;
  } cases[] = {
      {"Berg", "J.A.", "van den", "Berg J.A. van den"},
      {"Berg", "", "van den", "Berg  van den"},  // no initials: two blanks
      {"Jansen", "P.", "", "Jansen P."},
      {"Jansen", "", "", "Jansen"},
      {"Aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "A.B.C.D.E.", "van der ten", "Aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa A.B.C.D.E. van der"},
  };
  for (const auto& c : cases) EXPECT_EQ(persoon_naam(c.surname, c.initials, c.infix), c.shown) << c.surname;
}

// In these tests response is 1 after a choice and 2 after a close; nummer is what PER.NUMMER holds
// afterwards.
struct Answer {
  int response = 0;
  std::int64_t nummer = 0;
  friend bool operator==(const Answer&, const Answer&) = default;
};

class PersoonSelectTest : public LookupTest {
protected:
  void SetUp() override {
    LookupTest::SetUp();
    // A header sort kept from an earlier run would change the order in which the list first opens.
    program_settings().remove("SelectPersoon", "SortHeader_1");
    const struct {
      int nummer, relatie;
      const char *naam, *voorletters, *geslacht;
    } persons[] = {{1, 10, "jansen", "P.", "M"}, {2, 10, "Bakker", "", "V"}, {3, 20, "Zwart", "K.", "M"},
                   {4, 10, "Jansen", "A.", "V"}, {5, 10, "Akker", "B.", "A"}};
    for (const auto& p : persons) {
      insert(Access::PERSOON, [&] {
        PER.NUMMER = p.nummer;
        PER.RELATIE = p.relatie;
        PER.NAAM = p.naam;
        PER.VOORLETTERS = p.voorletters;
        PER.GESLACHT = p.geslacht;
        PER.TITEL = "D";
      });
    }
  }

  // `typed` stands in the buffer before the call, so a closed window can be seen to leave it
  // alone.
  rt::ui::testing::Run<Answer> lookup(std::int32_t relation, int typed = 0) {
    return driver_->start("SelectPersoon", [relation, typed] {
      Relate::PERSOON->open();
      PER.clear();
      PER.NUMMER = typed;
      GLOBALREQUEST = 4;
      SelectPersoon(relation);
      Answer a{GLOBALRESPONSE, PER.NUMMER.value()};
      EXPECT_EQ(GLOBALREQUEST, 0);
      Relate::PERSOON->close();
      return a;
    });
  }
  static std::vector<std::string> names(const Screen& s) {
    std::vector<std::string> out;
    for (const std::vector<std::string>& r : s.rows("?Browse")) out.push_back(r[0]);
    return out;
  }
};

TEST_F(PersoonSelectTest, ListsTheRelationsPersonsSortsTheNameWithoutCaseAndNotTheSex) {
  auto run = lookup(10);
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Selecteer een contactpersoon");
  EXPECT_EQ(s.snapshot()->icon, "Icons\\user_gray.ico");
  EXPECT_EQ(s.tooltip("?Selecteren"), "Kies de geselecteerde contactpersoon");
  for (const char* hidden : {"?Toevoegen", "?Wijzigen", "?Verwijderen", "?Raadplegen"}) EXPECT_TRUE(s.hidden(hidden));
  // The key holds the relation only: its persons in the order they were added.
  EXPECT_EQ(names(s), (std::vector<std::string>{"jansen P.", "Bakker", "Jansen A.", "Akker B."}));
  s.header_click("?Browse", 0);
  // "jansen" and "Jansen" count as equal, so person 1 stays before person 4 although "A." would
  // sort before "P.".
  EXPECT_EQ(names(s), (std::vector<std::string>{"Akker B.", "Bakker", "jansen P.", "Jansen A."}));
  // Descending through the dictionary's name key read backwards: the equal names too.
  s.header_click("?Browse", 0);
  EXPECT_EQ(names(s), (std::vector<std::string>{"Jansen A.", "jansen P.", "Bakker", "Akker B."}));
  s.header_click("?Browse", 2);  // m/v
  // The sex column does not sort, so the descending order by name stays and row 3 is still "Akker
  // B.", person 5.
  EXPECT_EQ(names(s).front(), "Jansen A.");
  s.select_row("?Browse", 3);
  s.press("?Selecteren");
  EXPECT_EQ(run.result(), (Answer{1, 5}));
}

TEST_F(PersoonSelectTest, ClosingLeavesTheCallersPersonAndRelationZeroListsNobody) {
  {
    auto run = lookup(20, 4);
    Screen s = run.screen();
    EXPECT_EQ(names(s), (std::vector<std::string>{"Zwart K."}));
    s.close();
    // Person 4 belongs to relation 10 and is not in this list, yet stays in the buffer.
    EXPECT_EQ(run.result(), (Answer{2, 4}));
  }
  auto run = lookup(0);
  Screen s = run.screen();
  EXPECT_TRUE(names(s).empty());
  s.close();
  EXPECT_EQ(run.result(), (Answer{2, 0}));
}

}  // namespace
}  // namespace ovpick::testing
