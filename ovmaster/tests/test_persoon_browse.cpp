// The list of every relation's contact persons: its rows, its header sorts kept per user, its
// buttons by the rights and the rows, and printing from the selected person.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "ovlogic/windows.h"
#include "ovmaster/relations/persoon_browse.h"
#include "ovmaster/tests/persoon_world.h"
#include "runtime/core/settings_store.h"
#include "runtime/ui/control.h"
#include "runtime/ui/kit/list.h"

namespace ovmaster::testing {
namespace {

using ovcodes::testing::program_settings;
using rt::ui::testing::Screen;

constexpr const char* sort_section = "Ovrim27\\BrowsePersoon";

class PersoonBrowseTest : public PersoonTest {
protected:
  void SetUp() override {
    PersoonTest::SetUp();
    program_settings().remove(sort_section, "SortHeader_1");
  }
  void TearDown() override {
    program_settings().remove(sort_section, "SortHeader_1");
    PersoonTest::TearDown();
  }

  rt::ui::testing::Run<int> browse() {
    return driver_->start("BrowsePersoon", [] {
      BrowsePersoon();
      return int{GLOBALRESPONSE};
    });
  }

  static std::vector<std::string> column(const Screen& s, std::size_t c) {
    std::vector<std::string> out;
    for (const std::vector<std::string>& r : s.rows("?Browse")) out.push_back(strip(r.at(c)));
    return out;
  }
  using Names = std::vector<std::string>;

  // Each header, and again for the reverse; "m/v" does not sort.
  void expect_header_sorts(Screen& s) {
    const struct {
      int column;
      Names ascending;
    } sorts[] = {
        // The surname alone, without case; equal names in the order they were added.
        {0, {"Akker", "Berg J.A. van den", "de Wit", "jansen P.", "Jansen A."}},
        {1, {"Berg J.A. van den", "Jansen A.", "de Wit", "Akker", "jansen P."}},
        // The company's name, and within a company its persons as added.
        {6, {"Akker", "de Wit", "jansen P.", "Berg J.A. van den", "Jansen A."}},
        {7, {"Akker", "Berg J.A. van den", "Jansen A.", "jansen P.", "de Wit"}},
    };
    for (const auto& c : sorts) {
      SCOPED_TRACE(c.column);
      s.header_click("?Browse", c.column);
      EXPECT_EQ(column(s, 0), c.ascending);
      s.header_click("?Browse", c.column);
      EXPECT_EQ(column(s, 0), Names(c.ascending.rbegin(), c.ascending.rend()));
    }
    s.header_click("?Browse", 2);
    EXPECT_EQ(column(s, 0).front(), "de Wit") << "the function's reverse order stays";
  }
};

TEST_F(PersoonBrowseTest, ShowsEveryPersonWithCompanyAndFunctionStripedAndSortsByTheHeaders) {
  world();
  auto run = browse();
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Contactpersonen");
  EXPECT_EQ(s.snapshot()->icon, "Icons\\user_gray.ico");
  // Surname, initials and infix after single blanks; the persons in the order of their number.
  EXPECT_EQ(s.rows("?Browse").at(1),
            (std::vector<std::string>{"Berg J.A. van den", "Anna", "V", "Anna@example.nl", "0687654321", "",
                                      "Zuivelhandel Brood", "Directeur"}));
  const Names by_number = {"jansen P.", "Berg J.A. van den", "Akker", "Jansen A.", "de Wit"};
  EXPECT_EQ(column(s, 0), by_number);
  const rt::ui::ListData list = s.list("?Browse");
  for (std::size_t r = 0; r < list.rows.size(); ++r)
    for (const rt::ui::ListCell& cell : list.rows[r].cells)
      EXPECT_EQ(cell.colours.background, r % 2 == 1 ? rt::ui::stripe_colour : rt::ui::no_colour) << r;

  expect_header_sorts(s);

  // The locator works on the sorted column; the sort is kept for the user and restored.
  s.header_click("?Browse", 0);
  s.type("?Locator1", "J");
  EXPECT_EQ(strip(s.rows("?Browse").at(static_cast<std::size_t>(s.control("?Browse").list.selected)).at(0)), "jansen P.");
  s.press("?Sluiten");
  EXPECT_EQ(run.result(), 1);
  EXPECT_EQ(program_settings().get(sort_section, "SortHeader_1"), "1");

  auto again = browse();
  EXPECT_EQ(column(again.screen(), 0), (Names{"Akker", "Berg J.A. van den", "de Wit", "jansen P.", "Jansen A."}));
  again.screen().close();
}

TEST_F(PersoonBrowseTest, ButtonsFollowTheRightsAndTheRows) {
  const struct {
    bool rows;
    bool maintain, print;  // the rights granted
    bool insert, change, view, printing;  // enabled
  } cases[] = {
      // An empty list first, then the same list with its persons.
      {false, true, true, true, false, false, false},
      {false, false, false, false, false, false, false},
      {true, true, true, true, true, true, true},
      {true, false, true, false, false, true, true},
      {true, true, false, true, true, true, false},
  };
  bool seeded = false;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rows << c.maintain << c.print);
    if (c.rows && !seeded) {
      world();
      seeded = true;
    }
    GLO::USERBEVOEGDHEID[49] = c.maintain ? 0 : 1;
    GLO::USERBEVOEGDHEID[52] = c.print ? 0 : 1;
    auto run = browse();
    Screen s = run.screen();
    EXPECT_EQ(s.enabled("?Toevoegen"), c.insert);
    EXPECT_EQ(s.enabled("?Wijzigen"), c.change);
    EXPECT_EQ(s.enabled("?Verwijderen"), c.change);
    EXPECT_EQ(s.enabled("?Raadplegen"), c.view);
    EXPECT_EQ(s.enabled("?Afdrukken"), c.printing);
    for (const char* b : {"?Toevoegen", "?Wijzigen", "?Verwijderen", "?Raadplegen", "?Afdrukken", "?Sluiten"})
      EXPECT_FALSE(s.hidden(b)) << b;
    if (c.rows) {
      // Another row selected keeps them as they are.
      s.select_row("?Browse", 2);
      EXPECT_EQ(s.enabled("?Wijzigen"), c.change);
      EXPECT_EQ(s.enabled("?Afdrukken"), c.printing);
    }
    s.press("?Sluiten");
    EXPECT_EQ(run.result(), 1);
  }
}

TEST_F(PersoonBrowseTest, TooltipsNameTheContactPerson) {
  auto run = browse();
  Screen s = run.screen();
  EXPECT_EQ(s.tooltip("?Toevoegen"), "Een nieuwe contactpersoon toevoegen");
  EXPECT_EQ(s.tooltip("?Wijzigen"), "Geselecteerde contactpersoon wijzigen");
  EXPECT_EQ(s.tooltip("?Verwijderen"), "Geselecteerde contactpersoon verwijderen");
  EXPECT_EQ(s.tooltip("?Raadplegen"), "Geselecteerde contactpersoon raadplegen");
  EXPECT_EQ(s.tooltip("?Afdrukken"), "Contactpersonen afdrukken of exporteren (F5)");
  EXPECT_EQ(s.tooltip("?Sluiten"), "Venster sluiten");
  s.close();
}

// The same sorts read from the data server, through the indexes the sorts declared there.
class PersoonBrowseOnDataServer : public PersoonBrowseTest {
protected:
  PersoonBrowseOnDataServer() { on_data_server_ = true; }
};

TEST_F(PersoonBrowseOnDataServer, SortsByEveryHeaderAsOnTheEmbeddedStore) {
  world();
  auto run = browse();
  Screen s = run.screen();
  expect_header_sorts(s);
  s.press("?Sluiten");
  EXPECT_EQ(run.result(), 1);
}

// What the print options window found in the buffer.
std::atomic<std::int64_t> printed_person{-1};

TEST_F(PersoonBrowseTest, PrintingStartsFromTheSelectedPerson) {
  world();
  auto run = driver_->start("BrowsePersoon", [] {
    rt::ui::ListDecl d = persoon_browse();
    d.print_options = [] { printed_person = PER.NUMMER.value(); };
    ovlogic::run_list(d, Ovmaster::settings());
    return 0;
  });
  Screen s = run.screen();
  s.select_row("?Browse", 3);
  s.press("?Afdrukken");
  EXPECT_EQ(printed_person.load(), 4);
  s.select_row("?Browse", 1);
  s.key("?Browse", rt::ui::plain(rt::ui::KeyCode::F5));
  EXPECT_EQ(printed_person.load(), 2);
  s.close();
  run.result();

  // The real options window opens over the list.
  auto real = browse();
  real.screen().press("?Afdrukken");
  Screen preset = driver_->wait_for("Afdrukken contactpersonen");
  preset.press("?Annuleren");
  real.screen().press("?Sluiten");
  EXPECT_EQ(real.result(), 1);
}

}  // namespace
}  // namespace ovmaster::testing
