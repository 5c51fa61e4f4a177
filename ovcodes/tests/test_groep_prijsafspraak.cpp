// A customer's agreement over an article group: the rules that shape the row, the checks
// before it is stored, the customer lookup, and the form as the group form calls it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovcodes/tests/ovcodes_fixture.h"
#include "ovcodes/trade/groep_prijsafspraak.h"
#include "ovpick/relatie.h"
#include "runtime/core/date.h"
#include "runtime/core/picture.h"
#include "runtime/data/relation_manager.h"
#include "runtime/ui/form_manager.h"

namespace ovcodes::testing {
namespace {

using rt::MessageAnswer;
using ovlogic::AgreementShape;
using rt::ui::testing::Screen;

// The number of the article group that seed_world() stores and that form() works in. The refusal
// test uses 6 as the number of a group that is not stored.
constexpr int group = 5;

// Fixture for agreements on one article group. form() plays the part of the group form by
// preparing the GRP and PRA buffers before it calls the agreement form, and stored() afterwards
// reads the table back as text. The buffers are shared with the code under test, so whatever a
// step leaves in PRA or GRP is what the next one starts from unless it clears them.
class AgreementTest : public CodeTableTest {
protected:
  void SetUp() override {
    CodeTableTest::SetUp();
    // A skip in the base set-up only returns from that function, so it has to be noticed here as
    // well; otherwise the seeding would run for a test that is being skipped.
    if (::testing::Test::IsSkipped()) return;
    seed_world();
  }

  // A stored article group, a customer, a prospect and a supplier.
  void seed_world() {
    // ASSERT returns from the function it stands in, which therefore has to be void. The rows are
    // inserted straight into the table store, so each manager is opened before and closed after.
    ASSERT_EQ(Access::GROEP->open(), rt::Severity::Benign);
    GRP.clear();
    GRP.NUMMER = group;
    GRP.NAAM = "Kunstmest";
    GRP.SOORT = "A";
    rt::data::RowId id = 0;
    ASSERT_EQ(Access::GROEP->table_store()->insert(GRP, id), rt::data::Status::Ok);
    Access::GROEP->close();
    ASSERT_EQ(Access::RELATIE->open(), rt::Severity::Benign);
    // Two debtors, so that the lookup has something to choose from, and one prospect and one
    // supplier that it must leave out and the checks must refuse.
    for (const auto& [nummer, soort, naam] : {std::tuple{10, "D", "Bakker Veevoer"}, std::tuple{20, "P", "Prospect BV"},
                                              std::tuple{30, "C", "Leverancier BV"}, std::tuple{40, "D", "Boer Jansen"}}) {
      // The buffer is reused for each relation; clearing it keeps values of the previous one out
      // of the next row.
      REL.clear();
      REL.NUMMER = nummer;
      REL.SOORT = soort;
      REL.NAAM = naam;
      ASSERT_EQ(Access::RELATIE->table_store()->insert(REL, id), rt::data::Status::Ok);
    }
    Access::RELATIE->close();
  }

  // The stored agreements as "relation|discount|level|mode|q2|q3|q4|d2|d3|d4".
  std::vector<std::string> stored() {
    std::vector<std::string> out;
    rt::FileManager& file = *Access::PRIJSAFSPRAAK;
    if (file.open() != rt::Severity::Benign) return out;
    // Positions before the first row in the order of the key. Each try_next() then loads a row
    // into PRA, where row() reads it, so calling this overwrites what PRA held.
    file.set(&PRA.RelatieKey);
    while (file.try_next() == rt::data::Status::Ok) out.push_back(row());
    file.close();
    return out;
  }

  // Formats whatever PRA holds at the moment, as displayed: a discount of 5 gives "5.00" and a
  // quantity of 10 gives "10".
  static std::string row() {
    std::string s = PRA.RELATIE.to_display();
    for (const rt::FieldBase* f : std::initializer_list<const rt::FieldBase*>{
             &PRA.KORTING, &PRA.STAFFEL, &PRA.STAFFELS, &PRA.STAFFEL2, &PRA.STAFFEL3, &PRA.STAFFEL4, &PRA.KORTING2,
             &PRA.KORTING3, &PRA.KORTING4})
      s += "|" + f->to_display();
    return s;
  }

  // The form on a thread of its own, as the group form's agreements tab calls it: a new row
  // of the group, or the stored one of `relation`.
  rt::ui::testing::Run<int> form(int request, int relation = 0) {
    return driver_->start("UpdateGroepPrijsAfspraak", [request, relation] {
      // The order matters. The tables are opened first, then the group number is placed in GRP,
      // and a stored agreement is fetched by relation and group before the form starts, since the
      // form works on the row in the buffer.
      Relate::PRIJSAFSPRAAK->open();
      GRP.NUMMER = group;
      PRA.clear();
      if (relation != 0) {
        PRA.RELATIE = relation;
        PRA.GROEP = group;
        Access::PRIJSAFSPRAAK->fetch(PRA.RelatieKey);
      }
      // Ties the agreement's group to the current group for as long as `prime` exists, so a new
      // row gets group 5 without the user entering it. It must stay alive until the form has
      // returned.
      const rt::ui::PrimeScope prime(*Access::PRIJSAFSPRAAK, {{&PRA.GROEP, &GRP.NUMMER}});
      GLOBALREQUEST = static_cast<std::uint8_t>(request);
      UpdateGroepPrijsAfspraak();
      Relate::PRIJSAFSPRAAK->close();
      return static_cast<int>(GLOBALRESPONSE);
    });
  }
};

// Whether the user sees the control: it and everything it sits in are shown.
bool shown(const Screen& s, std::string_view name) {
  // The snapshot is kept in a local because the control pointers lead into it. The walk goes from
  // the control to its parent and on upwards: a hidden tab or group hides what is in it, even
  // though the control's own flag is not set.
  const auto snap = s.snapshot();
  for (const rt::ui::Control* c = snap->find(name); c != nullptr; c = snap->control(c->parent))
    if (c->hidden) return false;
  return true;
}

// Works on the PRA buffer alone, so it needs neither the fixture nor an opened table.
TEST(AgreementRules, TheShapeZeroesWhatItLeavesUnused) {
  struct Case {
    const char* what;
    AgreementShape in;
    int korting, staffel, s2, s3, s4, k2, k3, k4;
    // Afterwards: the shape's breaks, and the row.
    const char* staffels;
    int korting_after, staffel_after, s2_after, s3_after, s4_after, k2_after, k3_after, k4_after;
  };
  // The first letter of the shape is "K" for a discount and "S" for a break level; the second
  // tells whether there are breaks. In the first case "S" with "J" turns the breaks to "N", clears
  // the discount of 12 and raises level 0 to 1. With "K" and "J" a quantity of 0 ends the series:
  // for 10, 0, 30 the 10 and its discount 5 stay, while 30, 6 and 7 become 0.
  const Case cases[] = {
      {"break level on a discount with breaks", {"S", "J"}, 12, 0, 10, 20, 30, 5, 6, 7,
       "N", 0, 1, 0, 0, 0, 0, 0, 0},
      {"break level keeps its level", {"S", "N"}, 0, 3, 0, 0, 0, 0, 0, 0, "N", 0, 3, 0, 0, 0, 0, 0, 0},
      {"discount drops a level", {"K", "N"}, 8, 2, 0, 0, 0, 0, 0, 0, "N", 8, 0, 0, 0, 0, 0, 0, 0},
      {"no breaks: quantities and break discounts go", {"K", "N"}, 8, 0, 10, 20, 30, 5, 6, 7,
       "N", 8, 0, 0, 0, 0, 0, 0, 0},
      {"second quantity 0: everything after it goes", {"K", "J"}, 8, 0, 0, 20, 30, 5, 6, 7,
       "J", 8, 0, 0, 0, 0, 0, 0, 0},
      {"second 10, third 0: the fourth and its discount go", {"K", "J"}, 8, 0, 10, 0, 30, 5, 6, 7,
       "J", 8, 0, 10, 0, 0, 5, 0, 0},
      {"all four breaks stay", {"K", "J"}, 8, 0, 10, 20, 30, 5, 6, 7, "J", 8, 0, 10, 20, 30, 5, 6, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PRA.clear();
    PRA.KORTING = c.korting;
    PRA.STAFFEL = c.staffel;
    PRA.STAFFEL2 = c.s2;
    PRA.STAFFEL3 = c.s3;
    PRA.STAFFEL4 = c.s4;
    PRA.KORTING2 = c.k2;
    PRA.KORTING3 = c.k3;
    PRA.KORTING4 = c.k4;
    // A copy, because the rules change the shape as well as the row.
    AgreementShape shape = c.in;
    ovlogic::apply_agreement_rules(shape);
    EXPECT_EQ(shape.staffels, c.staffels);
    // The discounts are decimals and do not fit in a vector of integers, so each is compared here
    // and goes in as 1 for equal. That is why the expected vector has a 1 in those four places.
    const std::vector<std::int64_t> after{PRA.KORTING.value() == rt::Decimal(c.korting_after) ? 1 : 0,
                                          PRA.STAFFEL.value(),  PRA.STAFFEL2.value(), PRA.STAFFEL3.value(),
                                          PRA.STAFFEL4.value(), PRA.KORTING2.value() == rt::Decimal(c.k2_after),
                                          PRA.KORTING3.value() == rt::Decimal(c.k3_after),
                                          PRA.KORTING4.value() == rt::Decimal(c.k4_after)};
    EXPECT_EQ(after, (std::vector<std::int64_t>{1, c.staffel_after, c.s2_after, c.s3_after, c.s4_after, 1, 1, 1}));
  }
}

TEST_F(AgreementTest, ARowIsRefusedWithoutADebtorOrWithAnOddDiscountOrFallingBreaks) {
  struct Case {
    const char* what;
    int relation, group_of_row;
    int korting, s2, s3, s4;
    const char* staffels;
    ovlogic::AgreementFault fault;
  };
  // An empty fault means that the row is accepted. Breaks must rise strictly, so 10 after 10 is
  // refused just as 15 after 20 is, and with "N" the falling 10 and 5 are not looked at. A
  // discount of exactly 100 is still allowed, and 101 is not.
  const Case cases[] = {
      {"a debtor with rising breaks", 10, group, 10, 10, 20, 30, "J", {}},
      {"no customer", 0, group, 10, 0, 0, 0, "N", {"U heeft geen klant opgegeven.", "?PRA:RELATIE"}},
      {"a prospect", 20, group, 10, 0, 0, 0, "N", {"U heeft een ongeldige klant opgegeven.", "?PRA:RELATIE"}},
      {"a supplier", 30, group, 10, 0, 0, 0, "N", {"U heeft een ongeldige klant opgegeven.", "?PRA:RELATIE"}},
      {"no such relation", 99, group, 10, 0, 0, 0, "N", {"U heeft een ongeldige klant opgegeven.", "?PRA:RELATIE"}},
      {"a discount over 100", 10, group, 101, 0, 0, 0, "N",
       {"De korting moet tussen 0 en 100 liggen.", "?PRA:KORTING"}},
      {"a negative discount", 10, group, -1, 0, 0, 0, "N", {"De korting moet tussen 0 en 100 liggen.", "?PRA:KORTING"}},
      {"100 exactly", 10, group, 100, 0, 0, 0, "N", {}},
      {"a third break at the second's quantity", 10, group, 10, 10, 10, 0, "J",
       {"Staffel 3 moet bij een groter aantal beginnen dan staffel 2.", "?PRA:STAFFEL3"}},
      {"a fourth break below the third", 10, group, 10, 10, 20, 15, "J",
       {"Staffel 4 moet bij een groter aantal beginnen dan staffel 3.", "?PRA:STAFFEL4"}},
      {"breaks not in use are not compared", 10, group, 10, 10, 5, 0, "N", {}},
      {"a group that is not stored", 10, 6, 10, 0, 0, 0, "N",
       {"Sla eerst de groep op; daarna kunt u er afspraken bij maken.", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The check is called without a form, so the test opens what it needs itself. The relations
    // are opened separately because the customer's kind has to be looked up.
    Relate::PRIJSAFSPRAAK->open();
    Access::RELATIE->open();
    PRA.clear();
    PRA.RELATIE = c.relation;
    PRA.GROEP = c.group_of_row;
    PRA.KORTING = c.korting;
    PRA.STAFFEL2 = c.s2;
    PRA.STAFFEL3 = c.s3;
    PRA.STAFFEL4 = c.s4;
    const ovlogic::AgreementFault fault = group_agreement_fault({"K", c.staffels});
    EXPECT_EQ(fault.message, c.fault.message);
    // `control` names the field the message is about. It is empty for a group that is not stored,
    // as no field of this form could put that right.
    EXPECT_EQ(fault.control, c.fault.control);
    Access::RELATIE->close();
    Relate::PRIJSAFSPRAAK->close();
  }
}

TEST_F(AgreementTest, ANewDiscountWithBreaksIsStoredAsKAndDatedThenTurnedIntoABreakLevel) {
  auto run = form(1);
  Screen f = run.screen();
  EXPECT_EQ(f.caption(), "Nieuwe korting- of staffelafspraak aanmaken");
  EXPECT_FALSE(shown(f, "?PRA:MUTATIEDATUM"));
  EXPECT_EQ(f.tooltip("?PRA:RELATIEZoek"), "Selecteer een klant (F6)");
  EXPECT_EQ(f.value("?LOC:Staffels"), "N");
  EXPECT_FALSE(shown(f, "?PRA:STAFFEL2"));
  EXPECT_FALSE(f.enabled("?PRA:STAFFEL"));

  // The customer from the lookup, which offers debtors only.
  f.press("?PRA:RELATIEZoek");
  Screen pick = run.screen();
  EXPECT_EQ(pick.caption(), "Selecteer een klant");
  const auto rows = pick.rows("?Browse");
  // Stops the test here if the count differs, since the rows are indexed right after.
  ASSERT_EQ(rows.size(), 2u);
  // After the expired cross, the label tag and the number.
  EXPECT_EQ(rows[0][3], "Bakker Veevoer");
  EXPECT_EQ(rows[1][3], "Boer Jansen");
  // Rows count from 0, so this picks relation 40, the number found in the stored row below.
  pick.select_row("?Browse", 1);
  pick.press("?Selecteren");
  EXPECT_EQ(f.text("?PRA:RELATIENaam"), "Boer Jansen");

  f.type("?PRA:KORTING", "5");
  f.choose("?LOC:Staffels", "Ja");
  struct State {
    const char* control;
    bool enabled;
  };
  // Checks two things apart: once breaks are chosen all these fields are visible, but a field that
  // cannot be filled in yet is disabled.
  auto states = [&f](std::initializer_list<State> want) {
    for (const State& s : want) {
      EXPECT_TRUE(shown(f, s.control)) << s.control;
      EXPECT_EQ(f.enabled(s.control), s.enabled) << s.control;
    }
  };
  // Only the second quantity can be filled in while it is 0.
  states({{"?PRA:STAFFEL2", true}, {"?PRA:STAFFEL3", false}, {"?PRA:STAFFEL4", false},
          {"?PRA:KORTING2", false}, {"?PRA:KORTING3", false}, {"?PRA:KORTING4", false}});
  // Each quantity opens its own discount and the next quantity. With 10 entered, the second
  // discount and the third quantity become available, while everything beyond them waits for the
  // third.
  f.type("?PRA:STAFFEL2", "10");
  states({{"?PRA:STAFFEL3", true}, {"?PRA:KORTING2", true}, {"?PRA:STAFFEL4", false}, {"?PRA:KORTING3", false}});
  f.type("?PRA:KORTING2", "7");
  f.type("?PRA:STAFFEL3", "50");
  f.type("?PRA:KORTING3", "9");
  f.press("?OK");
  EXPECT_EQ(run.result(), 1);
  // The breaks are "J" on the form but "K" in the stored row, and a row without breaks is stored
  // as "G". The fourth quantity and discount were not filled in and stay 0.
  EXPECT_EQ(stored(), std::vector<std::string>{"40|5.00|0|K|10|50|0|7.00|9.00|0.00"});

  auto change = form(2, 40);
  Screen g = change.screen();
  EXPECT_EQ(g.caption(), "Korting- of staffelafspraak wijzigen");
  EXPECT_TRUE(shown(g, "?PRA:MUTATIEDATUM"));
  EXPECT_FALSE(g.enabled("?PRA:MUTATIEDATUM"));
  // The form does not offer the date for entry. It was filled in when the row was stored, so it
  // must read today in the same picture.
  EXPECT_EQ(g.value("?PRA:MUTATIEDATUM"), rt::Picture::parse("@d6-")->format_date(rt::today()));
  EXPECT_EQ(g.value("?LOC:Staffels"), "J");
  // Choosing a break level takes the breaks back to "N" and locks that choice, hides the
  // quantities and disables the discount.
  g.choose("?LOC:Soort", " &Staffel:");
  EXPECT_EQ(g.value("?LOC:Staffels"), "N");
  EXPECT_FALSE(g.enabled("?LOC:Staffels"));
  EXPECT_FALSE(g.enabled("?PRA:KORTING"));
  EXPECT_FALSE(shown(g, "?PRA:STAFFEL2"));
  g.press("?OK");
  EXPECT_EQ(change.result(), 1);
  // The quantities and discounts of the earlier version are gone, and the level is 1 although none
  // was typed, by the same rule that the shape test shows.
  EXPECT_EQ(stored(), std::vector<std::string>{"40|0.00|1|G|0|0|0|0.00|0.00|0.00"});
}

TEST_F(AgreementTest, AProspectIsRefusedAtOnceAndOkStoresNothingWithoutACustomer) {
  auto run = form(1);
  Screen f = run.screen();
  f.type("?PRA:RELATIE", "20");
  Screen box = run.screen();
  EXPECT_EQ(box.message().text, "U heeft een ongeldige klant opgegeven.");
  box.answer(MessageAnswer::Ok);
  // The refused number is wiped, so the field holds nothing but blanks. That is why "OK" next
  // complains about a missing customer and not about an invalid one.
  EXPECT_EQ(f.value("?PRA:RELATIE").find_first_not_of(' '), std::string::npos);
  EXPECT_EQ(f.focus(), "?PRA:RELATIE");
  f.press("?OK");
  Screen refused = run.screen();
  EXPECT_EQ(refused.caption(), "Fout");
  EXPECT_EQ(refused.message().text, "U heeft geen klant opgegeven.");
  refused.answer(MessageAnswer::Ok);
  // A refusal at "OK" keeps the form open, so the same run can go on with another number.
  EXPECT_TRUE(f.open());
  // A number that does not exist opens the lookup; cancelled, the focus stays on the customer.
  f.type("?PRA:RELATIE", "99");
  Screen pick = run.screen();
  EXPECT_EQ(pick.caption(), "Selecteer een klant");
  pick.close();
  EXPECT_EQ(f.focus(), "?PRA:RELATIE");
  f.type("?PRA:RELATIE", "10");
  EXPECT_EQ(f.text("?PRA:RELATIENaam"), "Bakker Veevoer");
  f.press("?OK");
  EXPECT_EQ(run.result(), 1);
  // The discount was left at 0, and that is accepted: an agreement does not need a discount or a
  // level to be stored.
  EXPECT_EQ(stored(), std::vector<std::string>{"10|0.00|0|G|0|0|0|0.00|0.00|0.00"});
}

TEST_F(AgreementTest, ViewingLocksTheCustomerAndTheChoices) {
  Relate::PRIJSAFSPRAAK->open();
  PRA.clear();
  PRA.RELATIE = 10;
  PRA.GROEP = group;
  // A level without a discount makes the form show "S" as its kind of agreement, which is checked
  // below.
  PRA.STAFFEL = 2;
  PRA.STAFFELS = "G";
  ASSERT_EQ(Access::PRIJSAFSPRAAK->insert(), rt::Severity::Benign);
  Relate::PRIJSAFSPRAAK->close();

  auto run = form(6, 10);
  Screen f = run.screen();
  EXPECT_EQ(f.caption(), "Korting- of staffelafspraak raadplegen");
  EXPECT_TRUE(f.read_only("?PRA:RELATIE"));
  EXPECT_FALSE(f.enabled("?PRA:RELATIEZoek"));
  EXPECT_FALSE(f.enabled("?LOC:Soort"));
  EXPECT_FALSE(f.enabled("?LOC:Staffels"));
  EXPECT_EQ(f.value("?LOC:Soort"), "S");
  EXPECT_EQ(f.text("?PRA:RELATIENaam"), "Bakker Veevoer");
  f.press("?OK");
  // Viewing changes nothing, so even "OK" ends in response 2 and not in the 1 of a stored row.
  EXPECT_EQ(run.result(), 2);
}

TEST_F(AgreementTest, TheCustomerLookupAsksTheStoreForItsKindOnly) {
  // Request 4 opens the list as a lookup. The name is taken from REL inside the run, right after
  // the lookup returns, because that buffer is how the chosen relation is passed back.
  auto run = driver_->start("SelectRelatie", [] {
    GLOBALREQUEST = 4;
    SelectRelatie("K");
    return std::pair<int, std::string>(GLOBALRESPONSE, REL.NAAM.str());
  });
  Screen s = run.screen();
  EXPECT_EQ(s.rows("?Browse").size(), 2u);
  // As a lookup the list offers no changing, deleting or viewing; adding remains possible.
  for (const char* hidden : {"?Wijzigen", "?Verwijderen", "?Raadplegen"})
    EXPECT_TRUE(s.hidden(hidden)) << hidden;
  EXPECT_TRUE(s.enabled("?Toevoegen"));  // "Nieuw": a customer through the entry wizard
  s.select_row("?Browse", 0);
  s.press("?Selecteren");
  EXPECT_EQ(run.result(), (std::pair<int, std::string>{1, "Bakker Veevoer"}));
  // The lookup is asked for "K", while the relations are stored as "D". This translation is what
  // makes the two debtors appear above.
  EXPECT_EQ(ovpick::relation_kind("K"), "D");
}

}  // namespace
}  // namespace ovcodes::testing
