// The CRM window's day and month apart from the window: the slots of each length, where an
// appointment lies, four side by side and no fifth, the month's day cells, the steps between
// months, the memo button's cut and what each kind of relation opens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovcontact/crm/agenda.h"
#include "ovcontact/tests/contact_fixture.h"

namespace ovcontact::testing {
namespace {

// Checks the calculations behind the CRM window by calling them directly, without opening a
// window. The slot tests fix how a day is divided and which slot a time falls in; the fill test
// then relies on both, storing activities and looking up their cells through slot_of. The month,
// memo and relation tests stand by themselves and need no store. Dates in the fill test are
// counted from this day.
const rt::DateNum day = rt::make_date(2026, 3, 12);

// Drops seconds and hundredths and pads both parts to two digits, so 9:05:30 gives "09:05".
std::string hhmm(rt::TimeNum t) {
  const rt::Hms h = rt::to_hms(t);
  return (h.hours < 10 ? "0" : "") + std::to_string(h.hours) + ":" + (h.minutes < 10 ? "0" : "") +
         std::to_string(h.minutes);
}

// A day has 1440 minutes and eight o'clock is minute 480, so slots of 30 minutes give 1440 / 30 =
// 48 rows with the morning at index 480 / 30 = 16, and the last starts at 23:30.
TEST(AgendaSlots, ADayOfSlotsOfEachLengthOpensAtEightInTheMorning) {
  struct Case {
    int minutes, rows, morning;
    const char* last;
  };
  for (const Case& c : {Case{60, 24, 8, "23:00"}, Case{30, 48, 16, "23:30"}, Case{15, 96, 32, "23:45"},
                        Case{10, 144, 48, "23:50"}, Case{5, 288, 96, "23:55"}}) {
    SCOPED_TRACE(c.minutes);
    const std::vector<AgendaSlot> slots = agenda_slots(c.minutes);
    ASSERT_EQ(static_cast<int>(slots.size()), c.rows);
    EXPECT_EQ(slots.front().start, rt::make_time(0, 0, 0));
    EXPECT_EQ(hhmm(slots.back().start), c.last);
    EXPECT_EQ(morning_slot(c.minutes), c.morning);
    EXPECT_EQ(hhmm(slots[static_cast<std::size_t>(c.morning)].start), "08:00");
    // Each slot ends a hundredth before the next starts; the last at the day's end.
    EXPECT_EQ(slots[0].end + 1, slots[1].start);
    EXPECT_EQ(slots.back().end, rt::make_time(23, 59, 59, 99));
  }
}

TEST(AgendaSlots, AnAppointmentLiesInTheSlotItStartsIn) {
  struct Case {
    rt::TimeNum start;
    int minutes;
    int slot;
  };
  // The slot is the minutes since midnight divided by the length, rounded down: 9:45 is 585 / 30 =
  // 19, and 9:29:59.99 is still in 18. Midnight is a real time and lies in slot 0; the value 0
  // means no time, which gives -1 and must not be used as an index.
  for (const Case& c : {Case{rt::make_time(9, 45, 0), 30, 19}, Case{rt::make_time(9, 29, 59, 99), 30, 18},
                        Case{rt::make_time(0, 0, 0), 60, 0}, Case{rt::make_time(23, 59, 0), 5, 287},
                        Case{0, 30, -1}}) {
    SCOPED_TRACE(c.start);
    EXPECT_EQ(slot_of(c.start, c.minutes), c.slot);
  }
}

// Needs stored relations and activities, unlike the other tests here, and has no parameter, so it
// runs once and not per store.
class AgendaFillTest : public ContactTest {
protected:
  void SetUp() override {
    ContactTest::SetUp();
    crm_world();
  }
};

TEST_F(AgendaFillTest, FourAppointmentsStandSideBySideAFifthIsLeftOutAndTasksAndOthersStayOut) {
  const rt::TimeNum nine = rt::make_time(9, 0, 0), ten = rt::make_time(10, 0, 0);
  // Two hours long and linked to a relation and a person, for the checks on the second line and on
  // the slot after its start.
  activity({.number = 1, .relation = 5, .person = 3, .start_date = day, .start = nine, .end = rt::make_time(11, 0, 0),
            .marker = 2, .subject = "Bezoek"});
  activity({.number = 2, .start_date = day, .start = ten, .end = rt::make_time(10, 30, 0), .done = 1, .subject = "Bellen"});
  activity({.number = 3, .start_date = day, .start = rt::make_time(10, 10, 0), .end = ten, .subject = "Mail"});
  activity({.number = 4, .start_date = day, .start = rt::make_time(10, 20, 0), .end = ten, .subject = "Offerte"});
  activity({.number = 5, .start_date = day, .start = rt::make_time(10, 25, 0), .end = ten, .subject = "Vijfde"});
  // Number 9 starts at 10:05 and is expected ahead of number 3 at 10:10, so the cells go by start
  // time and not by number or order of storing. Several ends lie before their start, which has no
  // influence on the placing.
  activity({.number = 9, .start_date = day, .start = rt::make_time(10, 5, 0), .end = ten, .subject = "Extra"});
  // These three must stay out for one reason each: no start time, another user, another day.
  activity({.number = 6, .start_date = day, .subject = "Taak zonder tijd"});
  activity({.number = 7, .user = "PIET", .start_date = day, .start = nine, .end = ten, .subject = "Van Piet"});
  activity({.number = 8, .start_date = day + 1, .start = nine, .end = ten, .subject = "Morgen"});

  struct Case {
    int minutes, in_use;
    std::vector<std::string> shown;  // "start cell subject"
  };
  // With slots of 60 or 30 minutes all five starts from 10:00 to 10:25 fall in one slot; "Vijfde"
  // is the latest and finds no cell left.
  const std::vector<std::string> four{"09:00 1 Bezoek", "10:00 1 Bellen", "10:00 2 Extra", "10:00 3 Mail",
                                      "10:00 4 Offerte"};
  // Slots of 5 minutes give each start a slot of its own, so one cell is in use and "Vijfde" does
  // appear.
  for (const Case& c : {Case{60, 4, four}, Case{30, 4, four},
                        Case{5, 1, {"09:00 1 Bezoek", "10:00 1 Bellen", "10:05 1 Extra", "10:10 1 Mail",
                                    "10:20 1 Offerte", "10:25 1 Vijfde"}}}) {
    SCOPED_TRACE(c.minutes);
    std::vector<AgendaSlot> slots = agenda_slots(c.minutes);
    // The return value is the largest number of cells filled in any one slot, which is what the
    // columns are shared out by; it is not the number of appointments.
    EXPECT_EQ(fill_agenda(slots, day, "JAN", c.minutes), c.in_use);
    std::vector<std::string> shown;
    for (const AgendaSlot& s : slots)
      for (std::size_t i = 0; i < s.cells.size(); ++i)
        if (!s.cells[i].subject.empty())
          shown.push_back(hhmm(s.start) + " " + std::to_string(i + 1) + " " + s.cells[i].subject);
    EXPECT_EQ(shown, c.shown);
    const AgendaCell& visit = slots[static_cast<std::size_t>(slot_of(nine, c.minutes))].cells[0];
    EXPECT_EQ(visit.marker, 2);
    EXPECT_EQ(visit.second_line, "Akkerbouw De Vries - Vries");
    EXPECT_EQ(visit.number, 1);
    EXPECT_EQ(visit.relation, 5);
    // "Bellen" is stored as done and, starting exactly at ten, takes the first cell there.
    EXPECT_EQ(slots[static_cast<std::size_t>(slot_of(ten, c.minutes))].cells[0].done, done_icon);
    // An appointment of two hours holds only the slot it starts in.
    EXPECT_TRUE(slots[static_cast<std::size_t>(slot_of(nine, c.minutes)) + 1].cells[0].subject.empty() ||
                c.minutes == 60);
  }
  // Filled again, every cell is emptied first.
  std::vector<AgendaSlot> slots = agenda_slots(30);
  // The same slots are filled twice, the second time for a day without activities: leftovers of
  // the first day would show as cells that differ from a default one. Even then the answer is 1
  // and not 0, so it can be divided by.
  fill_agenda(slots, day, "JAN", 30);
  EXPECT_EQ(fill_agenda(slots, day + 2, "JAN", 30), 1);
  for (const AgendaSlot& s : slots) EXPECT_EQ(s.cells, (std::array<AgendaCell, cells_per_slot>{}));
}

TEST(CellWidth, SharesTheListsWidthAmongTheCellsInUse) {
  // All three widths share the same 300 out of 334: 300 / 1, 300 / 3 = 100 and 300 / 4 = 75.
  EXPECT_EQ(cell_width(334, 1), 300);
  EXPECT_EQ(cell_width(334, 3), 100);
  EXPECT_EQ(cell_width(334, 4), 75);
}

TEST(MonthCells, ShowOnlyTheMonthsDaysFromItsWeekdayWithTheChosenDayMarked) {
  struct Case {
    rt::DateNum chosen;
    int first_cell;  // where day 1 stands (0-based), weeks from Sunday
    int days;
    const char* caption;
  };
  // The first cell is the weekday of day 1, counted from Sunday as 0: 1 March 2026 is a Sunday
  // (0), 1 February 2024 a Thursday (4), 1 August 2026 a Saturday (6). That last month reaches
  // cell 6 + 30 = 36, so five weeks of cells would not hold it.
  for (const Case& c : {Case{rt::make_date(2026, 3, 12), 0, 31, "Maart 2026"},
                        Case{rt::make_date(2026, 2, 28), 0, 28, "Februari 2026"},
                        Case{rt::make_date(2024, 2, 29), 4, 29, "Februari 2024"},
                        Case{rt::make_date(2026, 8, 1), 6, 31, "Augustus 2026"}}) {
    SCOPED_TRACE(c.caption);
    const auto cells = month_cells(c.chosen);
    EXPECT_EQ(month_caption(c.chosen), c.caption);
    int shown = 0, chosen = 0;
    for (std::size_t k = 0; k < cells.size(); ++k) {
      if (!cells[k].shown) continue;
      if (shown == 0) {
        EXPECT_EQ(static_cast<int>(k), c.first_cell);
      }
      // The counter goes up with each shown cell, so the days must run 1, 2, 3 in order; after the
      // loop it holds the month's length.
      EXPECT_EQ(cells[k].day, ++shown);
      if (cells[k].chosen) chosen = cells[k].day;
    }
    EXPECT_EQ(shown, c.days);
    EXPECT_EQ(chosen, rt::day_of(c.chosen));
  }
  // A week from Monday moves the first day one cell back.
  EXPECT_TRUE(month_cells(rt::make_date(2026, 3, 1), 1)[6].shown);
  // 1 March 2026 is a Sunday, so it goes from cell 0 to cell 6, the last of the first week, and
  // the six cells before it stay blank.
  EXPECT_FALSE(month_cells(rt::make_date(2026, 3, 1), 1)[5].shown);
}

TEST(MonthSteps, ADayPastTheTargetMonthsEndRunsOnIntoTheNextMonth) {
  struct Case {
    rt::DateNum from;
    int months;
    rt::DateNum to;
  };
  // The day number is kept and the surplus counted on: 31 January 2026 becomes 31 February, three
  // days past the 28th, so 3 March; in 2024, with 29 days, it is 2 March. A step back from 31
  // March therefore ends in March again. Twelve months from a leap day give 1 March, and December
  // and January carry the year along.
  for (const Case& c : {Case{rt::make_date(2026, 1, 31), 1, rt::make_date(2026, 3, 3)},
                        Case{rt::make_date(2024, 1, 31), 1, rt::make_date(2024, 3, 2)},
                        Case{rt::make_date(2026, 3, 31), -1, rt::make_date(2026, 3, 3)},
                        Case{rt::make_date(2026, 12, 15), 1, rt::make_date(2027, 1, 15)},
                        Case{rt::make_date(2026, 1, 15), -1, rt::make_date(2025, 12, 15)},
                        Case{rt::make_date(2024, 2, 29), 12, rt::make_date(2025, 3, 1)},
                        Case{rt::make_date(2026, 5, 9), -12, rt::make_date(2025, 5, 9)}}) {
    SCOPED_TRACE(c.from);
    EXPECT_EQ(step_months(c.from, c.months), c.to);
  }
}

TEST(MemoButton, ANoteOf25OrMoreIsCutAtItsLastBlankWithinThe24First) {
  struct Case {
    std::string note, shown;
  };
  // The first note has 25 characters, and the last blank among its first 24 is the 22nd, so 21
  // characters and the dots remain. One character fewer and it is shown whole. Without a blank
  // only the dots are left, and in the last case the blank is the 24th character itself, which
  // still counts, so the comma stays.
  for (const Case& c : {Case{"Bel na de oogst terug a.u", "Bel na de oogst terug..."},  // 25
                        Case{"Bel na de oogst terug au", "Bel na de oogst terug au"},    // 24
                        Case{"Kort", "Kort"}, Case{"Eenheelerglangwoordzonderspaties", "..."},
                        Case{"Betaalt altijd te laat, aanmanen", "Betaalt altijd te laat,..."}}) {
    SCOPED_TRACE(c.note);
    EXPECT_EQ(memo_button_text(c.note), c.shown);
  }
}

TEST(RelationViews, EachKindOpensItsOwnButtonsAndTabs) {
  // "X" stands for any kind that is not recognised.
  const RelationView d = relation_view("D"), p = relation_view("P"), c = relation_view("C"), x = relation_view("X");
  EXPECT_EQ(d.master, 46);
  EXPECT_EQ(c.master, 48);
  EXPECT_EQ(p.ledger, 0);
  EXPECT_EQ(c.price_list, 0);
  EXPECT_EQ(c.files, 66);
  EXPECT_EQ((std::vector<int>{d.invoices, d.orders, d.purchases}), (std::vector<int>{1, 1, 0}));
  EXPECT_EQ((std::vector<int>{p.invoices, p.orders, p.purchases}), (std::vector<int>{0, 1, 0}));
  EXPECT_EQ((std::vector<int>{c.invoices, c.orders, c.purchases}), (std::vector<int>{0, 0, 1}));
  EXPECT_FALSE(x.known);
  EXPECT_FALSE(x.word);
  // An unknown kind gives -1, distinct from the 0 that a known kind gives for something it does
  // not have, so a caller must not treat these fields as plain true or false.
  EXPECT_EQ((std::vector<int>{x.invoices, x.orders, x.purchases}), (std::vector<int>{-1, -1, -1}));
}

}  // namespace
}  // namespace ovcontact::testing
