// The delivery address lookup: one relation's addresses or, without a relation, every end
// user's; the expired ones on request; the columns of each mode; the maintenance buttons
// under right 45; and the lookup's answer to its caller.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovlogic/windows.h"
#include "ovpick/afleveradres.h"
#include "ovpick/tests/address_support.h"

namespace ovpick::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::Request;
using rt::ui::testing::Screen;
using Rows = std::vector<std::vector<std::string>>;

// Runs the delivery address lookup against five seeded addresses of relations 5 and 6, and
// compares the list, the buttons and the answer. Each test starts the lookup as a driver job that
// first fills the REL and AFL buffers, works its screens by control name, and then takes the
// result, which pairs GLOBALRESPONSE with the address left in the AFL buffer. The relation in REL
// decides whose addresses are listed, and the mode decides the columns and the form behind the
// buttons. Right 45 is a global, so a test sets it before starting the lookup.
class AfleveradresSelectTest : public AddressTest {
protected:
  void SetUp() override {
    AddressTest::SetUp();
    relation(5, "Akkerbouw De Vries");
    relation(6, "Handelshuis Smit");
    address({.relation = 5, .number = 1, .street = "Dorpsstraat", .house = 1, .addition = "A", .postcode = "6711 AA",
             .place = "Ede"});
    address({.relation = 5, .number = 2, .name = "Boerderij Zon", .name_extra = "achter de schuur", .street = "Veldweg",
             .house = 3, .postcode = "6712 BB", .place = "Lunteren", .end_user = 1});
    address({.relation = 5, .number = 3, .street = "Oude weg", .place = "Ede", .expired = 1});
    address({.relation = 6, .number = 1, .name = "Tuin Jansen", .street = "Laan", .house = 9, .place = "Putten",
             .end_user = 1});
    address({.relation = 6, .number = 2, .street = "Markt", .place = "Putten"});
  }
  void TearDown() override {
    // The rights outlive a test: a 1 left here would disable the maintenance buttons in the tests
    // that follow.
    GLO::USERBEVOEGDHEID[45] = 0;
    AddressTest::TearDown();
  }

  struct Outcome {
    int response = 0;
    std::string address;  // AFL:RELATIE/NUMMER afterwards
    friend bool operator==(const Outcome&, const Outcome&) = default;
    friend std::ostream& operator<<(std::ostream& o, const Outcome& x) { return o << x.response << " " << x.address; }
  };
  // The lookup of `mode` with relation `relation` in the RELATIE buffer and the address
  // `relation`/`number` (0: none) in the AFLEVERADRES buffer.
  rt::ui::testing::Run<Outcome> lookup(std::uint8_t mode, Request request, std::int32_t relation, std::int32_t number = 0) {
    // Captured by value, since the job can still be running after this method has returned and its
    // parameters are gone.
    return driver_->start("SelectAfleveradres", [=] {
      REL.clear();
      REL.NUMMER = relation;
      AFL.clear();
      // Without a relation the address buffer still names relation 6. The list must go by REL
      // alone, so this leftover may not narrow it to that relation's addresses.
      AFL.RELATIE = relation == 0 ? 6 : relation;
      AFL.NUMMER = number;
      ovlogic::set_request(request);
      SelectAfleveradres(mode);
      return Outcome{GLOBALRESPONSE, std::to_string(AFL.RELATIE.value()) + "/" + std::to_string(AFL.NUMMER.value())};
    });
  }
  // The cells shown, without the hidden ones, each without the blanks around it.
  static Rows shown(const Screen& s) {
    // Columns and cells run parallel, so the width of column i decides whether cell i counts. The
    // cross column has width 0 until expired addresses are shown, and then drops out here.
    const rt::ui::ListData list = s.list("?Browse");
    Rows out;
    for (const rt::ui::ListRow& row : list.rows) {
      std::vector<std::string> cells;
      for (std::size_t i = 0; i < row.cells.size(); ++i)
        if (list.columns[i].width != 0) cells.push_back(strip(row.cells[i].text));
      out.push_back(std::move(cells));
    }
    return out;
  }
};

TEST_F(AfleveradresSelectTest, OneRelationsAddressesInEachModeAndTheExpiredOnRequest) {
  struct Case {
    std::uint8_t mode;
    const char* caption;
    std::vector<std::string> headers;
    Rows rows;
  };
  for (const Case& c : {
           // The same two addresses in both modes: mode 0 puts the name and its extra line
           // together in the last column, while mode 1 opens with the name and leaves the extra
           // line out. Address 5/3 is expired and so is absent from both.
           Case{0, "Selecteer een afleveradres", {"Adres", "Postcode", "Plaats", "Afwijkende naam"},
                Rows{{"Dorpsstraat 1 A", "6711 AA", "Ede", ""},
                     {"Veldweg 3", "6712 BB", "Lunteren", "Boerderij Zon achter de schuur"}}},
           Case{1, "Selecteer een eenmalige debiteur", {"Naam", "Adres", "Postcode", "Plaats"},
                Rows{{"", "Dorpsstraat 1 A", "6711 AA", "Ede"}, {"Boerderij Zon", "Veldweg 3", "6712 BB", "Lunteren"}}},
       }) {
    SCOPED_TRACE(c.caption);
    auto run = lookup(c.mode, Request::Select, 5);
    Screen s = run.screen();
    EXPECT_EQ(s.caption(), c.caption);
    std::vector<std::string> headers;
    for (const rt::ui::ListColumn& col : s.list("?Browse").columns)
      if (col.width != 0) headers.push_back(col.header);
    EXPECT_EQ(headers, c.headers);
    EXPECT_EQ(shown(s), c.rows);
    EXPECT_TRUE(s.hidden("?Raadplegen"));
    EXPECT_EQ(s.tooltip("?Toevoegen"), "Een nieuw adres toevoegen");
    EXPECT_EQ(s.tooltip("?Selecteren"), "Kies het geselecteerde afleveradres");

    s.check("?ToonVervallen", true);
    const rt::ui::ListData list = s.list("?Browse");
    ASSERT_EQ(list.rows.size(), 3u);
    // The cross column opens up together with the expired row 5/3. Cell icons count from 1, so
    // icon 1 is icons[0]; the tooltip belongs to the expired row and stays empty on 5/2.
    EXPECT_EQ(list.columns[0].width, 14);
    EXPECT_EQ(list.rows[2].cells[0].icon, 1);
    EXPECT_EQ(list.icons[0], "Icons\\cross.ico");
    EXPECT_EQ(list.rows[2].cells[0].tooltip, "Vervallen");
    EXPECT_EQ(list.rows[1].cells[0].tooltip, "");
    s.check("?ToonVervallen", false);
    EXPECT_EQ(s.list("?Browse").columns[0].width, 0);
    EXPECT_EQ(s.list("?Browse").rows.size(), 2u);
    s.close();
    EXPECT_EQ(run.result().response, 2);
  }
}

TEST_F(AfleveradresSelectTest, ALookupOpensOnTheHandedAddressAndAnswersTheChosenOneOrNone) {
  auto run = lookup(0, Request::Select, 5, 2);
  Screen s = run.screen();
  // Rows count from 0: of 5/1 and 5/2, the handed number 2 is row 1.
  EXPECT_EQ(s.selected("?Browse"), 1);
  s.select_row("?Browse", 0);
  s.press("?Selecteren");
  EXPECT_EQ(run.result(), (Outcome{1, "5/1"}));

  struct Case {
    Request request;
    int response;
  };
  // Closing without a choice answers by request: 2 for Select, 1 for View.
  for (const Case& c : {Case{Request::Select, 2}, Case{Request::View, 1}}) {
    auto closed = lookup(0, c.request, 5, 0);
    Screen l = closed.screen();
    EXPECT_EQ(l.selected("?Browse"), 0);  // no number: the first row
    // Moving the bar to 5/2 must not reach the caller, who still finds number 0 after closing.
    l.select_row("?Browse", 1);
    EXPECT_EQ(l.tooltip("?Sluiten"), "Venster sluiten");
    l.press("?Sluiten");
    // Left alone: the caller's buffer as it was.
    EXPECT_EQ(closed.result(), (Outcome{c.response, "5/0"}));
  }
}

TEST_F(AfleveradresSelectTest, WithoutARelationEveryEndUsersAddressInRelationOrderFoundByRelationNumber) {
  // Added last but listed first, because the order is by relation number: 4, 5, 6. Addresses 5/1
  // and 6/2 are no end user's and stay out.
  address({.relation = 4, .number = 8, .name = "Hoeve Oost", .street = "Brink", .house = 2, .place = "Barneveld", .end_user = 1});
  address({.relation = 6, .number = 3, .street = "Dijk", .place = "Putten", .end_user = 1, .expired = 1});
  auto run = lookup(1, Request::Select, 0);
  Screen s = run.screen();
  EXPECT_EQ(shown(s), (Rows{{"Hoeve Oost", "Brink 2", "", "Barneveld"},
                            {"Boerderij Zon", "Veldweg 3", "6712 BB", "Lunteren"},
                            {"Tuin Jansen", "Laan 9", "", "Putten"}}));
  // The locator takes a relation number: 6 goes to the first address of relation 6, row 2. With
  // the expired 6/3 shown as well, the list has four rows.
  s.type("?Locator1", "6");
  EXPECT_EQ(s.selected("?Browse"), 2);
  s.check("?ToonVervallen", true);
  EXPECT_EQ(shown(s).size(), 4u);
  s.close();
  EXPECT_EQ(run.result().response, 2);
}

TEST_F(AfleveradresSelectTest, TheButtonsKeepTheRelationsAddressesThroughTheFormOfTheSameMode) {
  auto run = lookup(1, Request::Select, 5);
  Screen s = run.screen();
  s.press("?Toevoegen");
  // The form opens within the same run, so the run hands it out as its current screen; the list in
  // s is used again once the form has closed.
  Screen f = run.screen();
  EXPECT_EQ(f.caption(), "Een nieuwe eenmalige debiteur invoeren");
  f.type("?AFL:NAAM", "K. Visser");
  f.type("?AFL:ADRES", "Havenweg");
  f.press("?OK");
  // 5/1, 5/2 and the new address; 5/3 is still hidden as expired.
  EXPECT_EQ(shown(s).size(), 3u);

  s.select_row("?Browse", 0);
  s.press("?Wijzigen");
  Screen change = run.screen();
  EXPECT_EQ(change.caption(), "Eenmalige debiteur wijzigen");
  change.type("?AFL:NAAM", "H. de Boer");
  change.press("?OK");
  // Row 1 is 5/2, which goes only after the question that follows is answered with Yes.
  s.select_row("?Browse", 1);
  s.press("?Verwijderen");
  run.screen().answer(MessageAnswer::Yes);
  s.close();
  run.result();
  const std::vector<std::string> stored = addresses();
  // Five seeded, one added and one deleted leaves five: 5/1, 5/3, 5/4, 6/1 and 6/2. The new
  // address got number 4, so the hidden 5/3 counts when a number is given out.
  ASSERT_EQ(stored.size(), 5u);
  EXPECT_EQ(stored[0], "5/1 H. de Boer|Dorpsstraat 1 A|6711 AA Ede|NL|0|0");
  EXPECT_EQ(stored[1], "5/3 |Oude weg 0 | Ede|NL|0|0");
  // Fifteen characters reach just past the bar to the H of Havenweg; the remainder of the new
  // record is not compared.
  EXPECT_EQ(stored[2].substr(0, 15), "5/4 K. Visser|H");
}

TEST_F(AfleveradresSelectTest, WithoutRight45OnlyChoosing) {
  // A 1 takes the right away; with 0, as in the other tests, the buttons work.
  GLO::USERBEVOEGDHEID[45] = 1;
  auto run = lookup(0, Request::Select, 5);
  Screen s = run.screen();
  for (const char* b : {"?Toevoegen", "?Wijzigen", "?Verwijderen"}) {
    // The buttons stay in sight but are disabled.
    EXPECT_FALSE(s.hidden(b)) << b;
    EXPECT_FALSE(s.enabled(b)) << b;
  }
  // Opening a row still chooses it, even without the maintenance right: row 1 is 5/2.
  s.open_row("?Browse", 1);
  EXPECT_EQ(run.result(), (Outcome{1, "5/2"}));
}

}  // namespace
}  // namespace ovpick::testing
