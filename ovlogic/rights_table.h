#pragma once
// The users' rights as data: every right the user form shows, by tab, with its box; the right
// numbers the form reads and writes; and the rules by which one box changes the others. The
// form is built from these tables, and GETBEVOEGDHEID answers for the same numbers.
//
// A level is 0 (allowed) or 1 (refused). A box is ticked at level 0, except an inverted one
// (216, a restriction to the user's own figures), which is ticked at level 1.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace ovlogic {

struct RightBox {
  std::int16_t number = 0;
  std::string_view tab;      // "Financieel"
  std::string_view text;     // the box's text ("&&" shows one ampersand)
  std::string_view tip;      // empty: none
  bool box = true;           // false: stored with its neighbours, without a box
  bool inverted = false;     // ticked at level 1
  std::string_view heading;  // a caption over the boxes from this one on ("Rollen")
};

struct RightRange {
  std::int16_t first = 0, last = 0;
  bool contains(int number) const { return number >= first && number <= last; }
};

// A group right and its members. Refused (changed to 1), `refused` get level 1 and the boxes of
// `disabled` stay disabled while it is refused; allowed again (changed to 0), `allowed` get 0,
// then `allowed_refused` get 1.
struct GroupRule {
  std::int16_t group = 0;
  std::vector<RightRange> refused;
  std::vector<RightRange> disabled;
  std::vector<RightRange> allowed;
  std::vector<std::int16_t> allowed_refused;
  bool administrations = false;  // the list of administrations is disabled too while refused
};

// A box that governs others. Ticked (level 0): `ticked_allowed` get 0 and the boxes of
// `ticked_disabled` are disabled; not ticked: `unticked_refused` get 1 and the boxes of
// `unticked_disabled` are disabled.
struct DependencyRule {
  std::int16_t box = 0;
  std::vector<std::int16_t> ticked_allowed;
  std::vector<std::int16_t> ticked_disabled;
  std::vector<std::int16_t> unticked_refused;
  std::vector<std::int16_t> unticked_disabled;
};

inline constexpr int highest_right = 999;
// A user's levels, by right number ([0] unused).
using RightLevels = std::array<std::uint8_t, highest_right + 1>;

// The tabs of rights of the user form, in screen order.
const std::vector<std::string_view>& right_tabs();
// The rights the form knows, tab by tab in screen order.
const std::vector<RightBox>& right_boxes();
// The right `number`, or null when the form has none of that number.
const RightBox* find_right(int number);

// The numbers the user form reads and writes, boxes or not.
const std::vector<RightRange>& stored_right_ranges();
std::vector<std::int16_t> stored_rights();
bool is_stored_right(int number);

const std::vector<GroupRule>& group_rules();
const std::vector<DependencyRule>& dependency_rules();

// The level of `number` for a user whose rights table has no row for it. A right is granted
// (0); a restriction to the user's own figures, targets or orders and invoices (216, 222, 257)
// holds only a user whose box was ticked, so without a row its box is empty. The first user of
// a new installation, who has no rows, is therefore restricted nowhere.
std::uint8_t level_without_row(int number);

// The levels a user's form starts with: a stored user's rights without a row count as the
// login reads them (level_without_row); a new user starts with every right refused.
RightLevels initial_levels(bool new_user);
// The rules applied once to the levels the form has read, before it shows them.
void apply_rules_at_open(RightLevels& levels);
// The user changed the box of `number` to `level`: that level, and what the rules change with it.
void change_right(RightLevels& levels, int number, std::uint8_t level);
// Whether the box of `number` can be used with these levels.
bool right_box_enabled(const RightLevels& levels, int number);
// Whether the list of administrations can be used with these levels.
bool administrations_enabled(const RightLevels& levels);

// Whether the box of `right` shows ticked at `level`, and the level a box stores.
bool right_ticked(const RightBox& right, std::uint8_t level);
std::uint8_t right_level(const RightBox& right, bool ticked);

}  // namespace ovlogic
