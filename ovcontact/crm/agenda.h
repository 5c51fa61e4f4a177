#pragma once
// What the CRM window shows of a day and a month, apart from the window: the day's slots with up
// to four appointments side by side, the month's 42 day cells, the steps between months and
// years, the memo button's text and what a relation's kind opens of the window.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/date.h"

namespace ovcontact {

// Appointments side by side in one slot at most.
inline constexpr int cells_per_slot = 4;
// The icons of the agenda, the tasks and the activities, by number: the six markers, then the
// done tick.
inline constexpr int done_icon = 7;
extern const std::vector<std::string> agenda_icons;

struct AgendaCell {
  std::string subject;      // empty: the cell is free
  int marker = 0;           // icon 0 none, 1 to 6
  std::string marker_text;  // the administration's name of the marker
  std::string second_line;  // the relation, and its contact person after " - "
  int done = 0;             // done_icon when completed
  std::int32_t number = 0;  // the activity
  std::int32_t relation = 0;
  friend bool operator==(const AgendaCell&, const AgendaCell&) = default;
};

struct AgendaSlot {
  int row = 0;  // from 1
  rt::TimeNum start = 0, end = 0;
  std::array<AgendaCell, cells_per_slot> cells;
};

// The slots of a day of `minutes` each (60, 30, 15, 10 or 5): slot k starts (k - 1) × minutes
// after midnight and ends a hundredth of a second before the next.
std::vector<AgendaSlot> agenda_slots(int minutes);
// The slot (0-based) an appointment starting at `start` lies in; -1 for a task or a start past
// the last slot.
int slot_of(rt::TimeNum start, int minutes);
// The slot that the list shows at its top when it opens: 08:00.
int morning_slot(int minutes);

// Fills the slots with the appointments of `user` on `day`, each in the first free cell of the
// slot it starts in (a fifth one in a slot is not shown): read through the date key from the
// day's first activity to its last, nothing more. Answers the cells in use, 1 to 4. The
// caller's buffers of RELATIE and PERSOON are left as found.
int fill_agenda(std::vector<AgendaSlot>& slots, rt::DateNum day, std::string_view user, int minutes);

// The width of each cell's column in a list `list_width` wide with `cells` in use.
int cell_width(int list_width, int cells);

// One day cell of the month calendar: the day it shows, whether it is shown at all (only the
// month's own days are), and whether it is the chosen day.
struct MonthCell {
  int day = 0;
  bool shown = false;
  bool chosen = false;
  friend bool operator==(const MonthCell&, const MonthCell&) = default;
};
// The 42 cells of `chosen`'s month in six rows of seven, the first column `first_weekday`
// (0 Sunday).
std::array<MonthCell, 42> month_cells(rt::DateNum chosen, int first_weekday = 0);
// "Maart 2026".
std::string month_caption(rt::DateNum day);
// The same day `months` months on (back when negative); a day past the target month's end runs
// on into the month after it (31 January and one month: 2 or 3 March).
rt::DateNum step_months(rt::DateNum day, int months);

// The memo button's text: the whole note under 25 characters, else its start up to the last
// blank within the first 24 followed by "...", only "..." without such a blank.
std::string memo_button_text(std::string_view note);

// What the current relation's kind opens of the window: its buttons (each still subject to its
// right) and tabs. Kinds: "D" debtor, "P" prospect, "C" creditor; anything else opens nothing.
struct RelationView {
  bool known = false;          // a kind the window has
  bool word = false;           // the letter button
  std::int16_t master = 0;     // the right the master data needs; 0: disabled
  std::string master_icon;
  std::int16_t price_list = 0, ledger = 0, open_items = 0, history = 0, graph = 0, files = 0;
  std::string open_items_icon, history_icon;
  // The tabs: -1 as they are, 0 hidden, 1 shown.
  int invoices = -1, orders = -1, purchases = -1;
};
RelationView relation_view(std::string_view kind);

}  // namespace ovcontact
