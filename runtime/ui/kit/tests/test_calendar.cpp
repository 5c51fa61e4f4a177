// The calendar buttons of windows declared control by control (a settings form, print options,
// a list's further controls): the day picked goes into its date as if typed, so the window's
// own hooks for the date run, and each button follows the state its date is left in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/core/date.h"
#include "runtime/ui/kit/calendar.h"
#include "runtime/ui/kit/settings_form.h"
#include "runtime/ui/kit/tests/kit_fixture.h"

namespace rt::ui::kit_testing {
namespace {

using fixture::CodeTableTest;
using testing::Screen;

// Each test opens a window through driver_, presses the button named after a date's entry with
// Kalender added, and answers the month grid, which comes up as a screen of its own. The picked
// day is then followed from the shown entry through the declaration's hooks. The bound dates are
// locals captured by reference, so the first test compares them only after run.result(), when the
// window's procedure has returned.
class KitCalendarTest : public CodeTableTest {
protected:
  Calls calls_;
};

TEST_F(KitCalendarTest, ASettingsFormTakesThePickedDayAsTypedAndItsCalendarsFollowTheirDates) {
  // The last day of a month, so that one step to the right must cross into the next: 31 March
  // becomes 1 April.
  DateNum date = make_date(2026, 3, 31);
  DateNum due = 0;
  int with_due = 0;
  std::vector<std::string> accepted;
  auto run = driver_->start("SettingsCode", [&, this] {
    SettingsFormDecl d{.procedure = "SettingsCode", .caption = "Instellingen"};
    d.tabs = {tab("Algemeen",
                  {with_calendar(row({prompt("Datum:", "?LOC:DATUM:Prompt"), entry("?LOC:DATUM", bind(date), "@d6-b")}),
                                 "Selecteer een datum"),
                   check("?LOC:METVERVAL", "Met vervaldatum", bind(with_due)),
                   row({entry("?LOC:VERVAL", bind(due), "@d6-b"), calendar_button("?LOC:VERVAL", "Selecteer een datum")})})};
    // Only the entry is hidden here; the checks on ?LOC:VERVALKalender show its button following
    // without being named.
    const auto follow_due = [&with_due](Window& w) { w.hide(w.id_of("?LOC:VERVAL"), with_due == 0); };
    d.on_open = follow_due;
    // The bound date already holds the new day when this runs, so the record reads 01-04-2026.
    // Running follow_due for each accepted control lets the check box show or hide the entry.
    d.on_accepted = [&](Window& w, const std::string& name) {
      accepted.push_back(name + " " + format_date("@d06-", name == "?LOC:VERVAL" ? due : date));
      follow_due(w);
    };
    return run_settings_form(d, recording_call(Request::None, settings_.get(), calls_));
  });
  Screen s = run.screen();
  EXPECT_EQ(s.tooltip("?LOC:DATUMKalender"), "Selecteer een datum");
  EXPECT_EQ(s.control("?LOC:DATUMKalender").icon, "Icons\\calendar.ico");
  EXPECT_TRUE(s.hidden("?LOC:VERVALKalender"));
  s.press("?LOC:DATUMKalender");
  Screen grid = run.screen();
  EXPECT_EQ(grid.value("?Maand"), std::to_string(make_date(2026, 3, 31)));
  grid.key(plain(KeyCode::Right));
  grid.key(plain(KeyCode::Enter));
  // The picture @d6-b pads a one-digit day with a blank, where @d06- in the record writes a zero.
  EXPECT_EQ(s.value("?LOC:DATUM"), " 1-04-2026");
  EXPECT_EQ(s.focus(), "?LOC:DATUM");
  // One record in all: opening the grid and moving through it accept nothing.
  EXPECT_EQ(accepted, std::vector<std::string>{"?LOC:DATUM 01-04-2026"});
  // The hook shows the second date: its calendar comes with it, and starts on today while the
  // date is empty.
  s.check("?LOC:METVERVAL", true);
  EXPECT_FALSE(s.hidden("?LOC:VERVALKalender"));
  s.press("?LOC:VERVALKalender");
  grid = run.screen();
  EXPECT_EQ(grid.value("?Maand"), std::to_string(today()));
  grid.choose_day("?Maand", make_date(2026, 5, 2));
  EXPECT_EQ(s.value("?LOC:VERVAL"), " 2-05-2026");
  // Hiding the date does not empty it: due still holds 2 May 2026 when the form is completed.
  s.check("?LOC:METVERVAL", false);
  EXPECT_TRUE(s.hidden("?LOC:VERVALKalender"));
  s.press("?OK");
  EXPECT_EQ(run.result(), Response::Completed);
  EXPECT_EQ(date, make_date(2026, 4, 1));
  EXPECT_EQ(due, make_date(2026, 5, 2));
}

TEST_F(KitCalendarTest, PrintOptionsShutACalendarWithItsDateAndADismissedOneChangesNothing) {
  DateNum from = make_date(2026, 1, 1);
  std::vector<std::string> reports;
  auto run = driver_->start("PresetCode", [&, this] {
    PrintOptionsDecl d{.procedure = "PresetCode", .plural = "codes"};
    d.options_before = {row({prompt("Tijdvak:"), entry("?LOC:Van", bind(from), "@d6-b"),
                             calendar_button("?LOC:Van", "Selecteer een datum")})};
    // A sheet takes every date: no period.
    d.on_output = [](Window& w, std::string_view output) { w.enable(w.id_of("?LOC:Van"), output != output_sheet); };
    d.report = [&](std::string_view output) { reports.push_back(std::string(output) + " " + format_date("@d06-", from)); };
    return run_print_options(d, recording_call(Request::None, settings_.get(), calls_));
  });
  Screen s = run.screen();
  s.press("?LOC:VanKalender");
  run.screen().key(plain(KeyCode::Escape));
  EXPECT_EQ(s.value("?LOC:Van"), " 1-01-2026");
  s.press("?LOC:VanKalender");
  run.screen().choose_day("?Maand", make_date(2026, 2, 14));
  EXPECT_EQ(s.value("?LOC:Van"), "14-02-2026");
  // Excel hands on_output the sheet output, which disables the entry alone; the button must be
  // greyed along with it.
  s.choose("?Uitvoer", "Excel");
  EXPECT_FALSE(s.enabled("?LOC:VanKalender"));
  s.choose("?Uitvoer", "Printer");
  EXPECT_TRUE(s.enabled("?LOC:VanKalender"));
  s.press("?OK");
  // The answer itself is not checked, but the call waits for the procedure to end, so reports is
  // complete before it is compared.
  run.result();
  EXPECT_EQ(reports, std::vector<std::string>{"P 14-02-2026"});
}

TEST_F(KitCalendarTest, AListsDateTakesThePickedDayAndReadsItsRowsAgain) {
  seed({{"A", "Mango", 0, 0}, {"B", "Appel", 0, 0}});
  DateNum date = make_date(2026, 6, 30);
  std::vector<DateNum> taken;
  auto run = driver_->start("BrowseCode", [&, this] {
    // The declaration points into these tables, so they must live until run_list returns.
    Tables t;
    ListDecl d = code_list(t);
    d.controls = {{.kind = ListControl::Kind::Entry, .name = "?LOC:Datum", .text = "Leverdatum:", .value = bind(date),
                   .picture = "@d6-b", .after = ListControl::After::Refill,
                   .accepted = [&] { taken.push_back(date); }, .calendar = "Selecteer een datum"}};
    return run_list(d, recording_call(Request::None, settings_.get(), calls_));
  });
  Screen s = run.screen();
  EXPECT_EQ(s.tooltip("?LOC:DatumKalender"), "Selecteer een datum");
  s.press("?LOC:DatumKalender");
  Screen grid = run.screen();
  // Page Down moves one month and keeps the day: 30 June becomes 30 July.
  grid.key(plain(KeyCode::PageDown));
  grid.key(plain(KeyCode::Enter));
  EXPECT_EQ(s.value("?LOC:Datum"), "30-07-2026");
  EXPECT_EQ(taken, std::vector<DateNum>{make_date(2026, 7, 30)});
  // Nothing in the declaration filters on the date, so both seeded rows must be there again after
  // the refill.
  EXPECT_EQ(s.rows("?Browse").size(), 2u);
  s.close();
  run.result();
}

}  // namespace
}  // namespace rt::ui::kit_testing
