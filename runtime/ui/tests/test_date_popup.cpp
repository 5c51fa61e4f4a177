// The month grid that pops up to choose a day: the keys that move its day, and a day picked by
// a click or by Enter, or none when it is dismissed.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "runtime/core/date.h"
#include "runtime/ui/date_popup.h"
#include "runtime/ui/driver.h"

namespace rt::ui {
namespace {

using testing::Driver;
using testing::DriverError;

TEST(MonthGrid, EachKeyMovesTheDayAsACalendarDoes) {
  struct Case {
    DateNum from;
    Keystroke key;
    std::optional<DateNum> to;
  };
  const DateNum end_of_march = make_date(2024, 3, 31);
  for (const Case& c : {
           Case{end_of_march, plain(KeyCode::Right), make_date(2024, 4, 1)},
           Case{make_date(2024, 1, 1), plain(KeyCode::Left), make_date(2023, 12, 31)},
           Case{end_of_march, plain(KeyCode::Up), make_date(2024, 3, 24)},
           Case{end_of_march, plain(KeyCode::Down), make_date(2024, 4, 7)},
           // A month back from the 31st lands on the last day of a leap February.
           Case{end_of_march, plain(KeyCode::PageUp), make_date(2024, 2, 29)},
           Case{make_date(2024, 12, 15), plain(KeyCode::PageDown), make_date(2025, 1, 15)},
           Case{make_date(2024, 2, 10), plain(KeyCode::Home), make_date(2024, 2, 1)},
           Case{make_date(2024, 2, 10), plain(KeyCode::End), make_date(2024, 2, 29)},
           // The grid goes no further than the days a date holds.
           Case{make_date(9999, 12, 31), plain(KeyCode::Right), make_date(9999, 12, 31)},
           // Keys that are no move of the day.
           Case{end_of_march, plain(KeyCode::Enter), std::nullopt},
           Case{end_of_march, ctrl(KeyCode::Right), std::nullopt},
           Case{end_of_march, plain(letter('A')), std::nullopt},
       }) {
    SCOPED_TRACE(key_name(c.key) + " from " + std::to_string(c.from));
    EXPECT_EQ(day_after_key(c.from, c.key), c.to);
  }
}

TEST(MonthGrid, ADayIsPickedByKeysOrAClickAndNoneWhenTheGridIsDismissed) {
  Driver d;
  const DateNum start = make_date(2026, 3, 31);
  {
    auto run = d.start("Kalender", [start] { return choose_date(start); });
    testing::Screen s = run.screen();
    EXPECT_EQ(s.kind(), WindowKind::Popup);
    EXPECT_EQ(s.control("?Maand").kind, ControlKind::MonthGrid);
    EXPECT_EQ(s.focus(), "?Maand");
    EXPECT_EQ(s.value("?Maand"), std::to_string(start));
    s.key(plain(KeyCode::PageUp));
    s.key(plain(KeyCode::Right));
    EXPECT_EQ(s.value("?Maand"), std::to_string(make_date(2026, 3, 1)));
    s.key(plain(KeyCode::Enter));
    EXPECT_EQ(run.result(), make_date(2026, 3, 1));
  }
  {
    auto run = d.start("Kalender", [start] { return choose_date(start); });
    testing::Screen s = run.screen();
    EXPECT_THROW(s.choose_day("?Maand", 0), DriverError);
    s.choose_day("?Maand", make_date(2026, 5, 12));
    EXPECT_EQ(run.result(), make_date(2026, 5, 12));
  }
  // No date to start from: today.
  for (const Keystroke dismiss : {plain(KeyCode::Escape), Keystroke{}}) {
    auto run = d.start("Kalender", [] { return choose_date(0); });
    testing::Screen s = run.screen();
    EXPECT_EQ(s.value("?Maand"), std::to_string(today()));
    if (dismiss) s.key(dismiss);
    else s.close();
    EXPECT_EQ(run.result(), std::nullopt);
  }
}

}  // namespace
}  // namespace rt::ui
