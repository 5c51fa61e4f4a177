// The rights of the user form as data, and the rules by which one box changes others.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ovlogic/rights_table.h"

namespace ovlogic {
namespace {

TEST(RightsTable, EveryBoxIsStoredOnceOnATabOfTheForm) {
  const std::vector<std::int16_t> stored = stored_rights();
  // A fixed count, so adding or removing a stored right has to be a deliberate change here too.
  EXPECT_EQ(stored.size(), 259u);
  std::set<int> seen;
  for (const RightBox& r : right_boxes()) {
    SCOPED_TRACE(r.number);
    EXPECT_TRUE(seen.insert(r.number).second) << "twice";
    EXPECT_TRUE(is_stored_right(r.number));
    EXPECT_NE(std::find(right_tabs().begin(), right_tabs().end(), r.tab), right_tabs().end());
    EXPECT_FALSE(r.text.empty());
  }
  // Rules refer to boxes by number only; a number missing from the table would leave a rule
  // without a box to act on.
  for (const GroupRule& g : group_rules()) EXPECT_NE(find_right(g.group), nullptr) << g.group;
  for (const DependencyRule& d : dependency_rules()) EXPECT_NE(find_right(d.box), nullptr) << d.box;
  EXPECT_TRUE(find_right(216)->inverted);
  // 112 is in the table but has no box of its own. It still follows its group: switching off 100
  // below brings it to level 1.
  EXPECT_FALSE(find_right(112)->box);
  EXPECT_FALSE(is_stored_right(113));
  EXPECT_FALSE(is_stored_right(0));
}

// One session in the form: the starting levels, the boxes changed, and what must hold afterwards.
// Level 0 grants an ordinary right and 1 refuses it. A level and whether its box can be used are
// checked apart, because a rule may change one without the other.
struct Case {
  const char* what;
  bool new_user;
  std::vector<std::pair<int, std::uint8_t>> changes;  // boxes the user changes, in order
  std::vector<std::pair<int, std::uint8_t>> levels;   // levels afterwards
  std::vector<int> disabled, enabled;                 // boxes afterwards
  // Whether the choice of administrations can be used; it is false for a new user and while Beheer
  // (900) is off.
  bool administrations = true;
};

TEST(RightsTable, RulesOfGroupsAndDependencies) {
  // Switching a group off and on is not always a way back. After Verkoop, 201 returns to 0 but 213
  // stays at 1; after Beheer, 903 stays at 1; after Dashboard, all four of its rights do.
  // Unticking 43 refuses and disables 60, 62 and 64, and ticking it again only makes them usable,
  // still at level 1.
  const Case cases[] = {
      // A stored user without rows has what the login grants him: everything, restricted nowhere.
      {"stored user without rows", false, {},
       {{1, 0}, {100, 0}, {216, 0}, {222, 1}, {257, 1}, {900, 0}, {903, 0}, {904, 0}, {999, 0}},
       {44, 46, 48, 50, 61, 63, 65, 414},
       {43, 60, 213, 406, 405, 257, 901}},
      {"new user", true, {},
       {{1, 1}, {200, 1}, {213, 1}, {216, 1}, {257, 1}, {903, 1}, {904, 1}},
       {2, 66, 101, 184, 201, 257, 901, 912, 995},
       {1, 100, 200, 900, 999},
       false},
      {"Verkoop off and on", false, {{200, 1}, {200, 0}},
       {{200, 0}, {201, 0}, {213, 1}, {216, 1}, {222, 1}, {257, 1}, {229, 0}},
       {},
       {201, 213, 216, 222, 250, 257}},
      {"Verkoop off", false, {{200, 1}},
       {{201, 1}, {216, 1}, {257, 1}, {224, 1}},
       {201, 216, 224, 229, 250, 257},
       {200}},
      {"Orders off: own orders stays usable", false, {{250, 1}},
       {{251, 1}, {256, 1}, {257, 1}},
       {251, 256},
       {250, 257}},
      {"Verkoopdoelen off and on: own targets keep their level", false, {{220, 1}, {220, 0}},
       {{221, 0}, {222, 1}, {223, 0}, {224, 0}},
       {},
       {221, 222}},
      {"Beheer off", false, {{900, 1}}, {{901, 1}, {912, 1}}, {901, 904, 912}, {900}, false},
      {"Beheer off and on", false, {{900, 1}, {900, 0}},
       {{901, 0}, {902, 0}, {903, 1}, {904, 0}, {912, 0}},
       {},
       {901, 903, 912}},
      {"Dashboard off", false, {{999, 1}}, {{995, 1}, {998, 1}}, {995, 996, 997, 998}, {999}},
      {"Dashboard off and on keeps the levels", false, {{999, 1}, {999, 0}},
       {{995, 1}, {996, 1}, {997, 1}, {998, 1}},
       {},
       {995, 996, 997, 998}},
      {"Artikelen unticked", false, {{43, 1}},
       {{60, 1}, {62, 1}, {64, 1}, {44, 0}},
       {60, 62, 64},
       {44, 61, 63, 65}},
      {"Artikelen unticked and ticked", false, {{43, 1}, {43, 0}},
       {{44, 0}, {60, 1}, {62, 1}, {64, 1}},
       {44},
       {60, 61, 62, 63, 64, 65}},
      {"Stamgegevens off and on", false, {{1, 1}, {1, 0}},
       {{2, 0}, {44, 0}, {66, 0}},
       {44, 46, 48, 61, 63, 65},
       {2, 43, 45, 60, 66}},
      {"Facturen verwerken unticked", false, {{203, 1}}, {{213, 1}}, {213}, {203}},
      {"Muteren unticked", false, {{403, 1}}, {{406, 1}, {414, 0}}, {406}, {414}},
      {"Inzage financiele waarde unticked", false, {{404, 1}}, {{405, 1}}, {405}, {}},
      {"Grootboek off refuses the journals too", false, {{100, 1}},
       {{101, 1}, {112, 1}, {150, 1}, {184, 1}},
       {101, 111, 150, 166, 184},
       {100, 999}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The order follows the form: starting levels, then the rules applied once at opening, then
    // the user's changes one by one. Each change works on the levels left by the one before, so
    // off and on must be two separate steps.
    RightLevels levels = initial_levels(c.new_user);
    apply_rules_at_open(levels);
    for (auto [number, level] : c.changes) change_right(levels, number, level);
    for (auto [number, level] : c.levels) EXPECT_EQ(levels[number], level) << "level of " << number;
    for (int n : c.disabled) EXPECT_FALSE(right_box_enabled(levels, n)) << "box " << n;
    for (int n : c.enabled) EXPECT_TRUE(right_box_enabled(levels, n)) << "box " << n;
    EXPECT_EQ(administrations_enabled(levels), c.administrations);
  }
}

// A right without a row is granted, and a restriction to the user's own figures, targets or
// orders without a row restricts nobody: its box is empty, for a stored user as at sign-on.
TEST(RightsTable, ARightWithoutARowIsGrantedAndARestrictionWithoutARowRestrictsNobody) {
  // Taken before the rules at opening, so these are the bare starting levels of a stored user.
  const RightLevels stored = initial_levels(false);
  for (int granted : {1, 45, 256, 903}) {
    EXPECT_EQ(level_without_row(granted), 0) << granted;
    EXPECT_EQ(stored[granted], 0) << granted;
  }
  // An empty box is not the same level for all three: 216 is inverted and stands at 0, while 222
  // and 257 stand at 1. The test therefore asks whether the box is ticked instead of comparing
  // with one fixed level.
  for (int restriction : {216, 222, 257}) {
    EXPECT_FALSE(right_ticked(*find_right(restriction), level_without_row(restriction))) << restriction;
    EXPECT_EQ(stored[restriction], level_without_row(restriction)) << restriction;
  }
}

// For an ordinary right a tick means level 0; for an inverted one such as 216 it means level 1,
// since there the tick switches a restriction on.
TEST(RightsTable, BoxesAreTickedWhenAllowedExceptOwnFigures) {
  const RightBox& plain = *find_right(201);
  const RightBox& own = *find_right(216);
  EXPECT_TRUE(right_ticked(plain, 0));
  EXPECT_FALSE(right_ticked(plain, 1));
  EXPECT_FALSE(right_ticked(own, 0));
  EXPECT_TRUE(right_ticked(own, 1));
  // The way back from tick to level must mirror the reading above, or saving a form unchanged
  // would turn rights around.
  EXPECT_EQ(right_level(plain, true), 0);
  EXPECT_EQ(right_level(own, true), 1);
}

}  // namespace
}  // namespace ovlogic
