// A date's calendar button: its month grid starts on the date the field holds, the day picked
// goes into the field as if typed, and the button is shut wherever the field is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/core/date.h"
#include "runtime/ui/kit/tests/kit_fixture.h"

namespace rt::ui::kit_testing {
namespace {

using fixture::CodeTableTest;
using testing::Screen;

class KitFormCalendarTest : public CodeTableTest {
protected:
  // The form of code `code` with a date of its own beside the record; `taken` gets the date
  // each time the field takes a value.
  testing::Run<Response> form(Request request, std::string code, DateNum& date, std::vector<DateNum>& taken) {
    return driver_->start("UpdateCode", [this, request, code, &date, &taken] {
      using Kind = FormField::Kind;
      Tables t;
      FormDecl f;
      f.procedure = "UpdateCode";
      f.access = &t.access;
      f.relate = &t.relate;
      f.captions = {"Code raadplegen", "Nieuwe code toevoegen", "Code wijzigen"};
      f.tabs = {{"Algemeen",
                 {{.kind = Kind::Entry, .prompt = "Code:", .field = &t.TST.CODE},
                  {.kind = Kind::Entry, .prompt = "Naam:", .field = &t.TST.NAAM},
                  {.kind = Kind::Entry, .prompt = "Datum:", .picture = "@d6-b", .name = "?LOC:DATUM",
                   .value = bind(date), .accepted = [&date, &taken] { taken.push_back(date); },
                   .calendar = "Selecteer een datum"}}}};
      // A name starting with "Dicht" shuts the date.
      f.control_states = [&t]() -> std::vector<std::pair<std::string, ControlState>> {
        return {{"?LOC:DATUM", {.disabled = t.TST.NAAM.str().starts_with("Dicht")}}};
      };
      t.access.open();
      t.TST.CODE = code;
      t.access.fetch(t.TST.CodeKey);
      const Response r = run_form(f, recording_call(request, settings_.get(), calls_));
      t.access.close();
      return r;
    });
  }
  Calls calls_;
};

TEST_F(KitFormCalendarTest, TheDayPickedGoesIntoTheDateAsTypedAndTheButtonIsShutWithTheField) {
  seed({{"A1", "Appel", 7, 0}});
  DateNum date = make_date(2026, 3, 31);
  std::vector<DateNum> taken;
  {
    auto run = form(Request::Change, "A1", date, taken);
    Screen f = run.screen();
    EXPECT_EQ(f.tooltip("?LOC:DATUMKalender"), "Selecteer een datum");
    EXPECT_EQ(f.control("?LOC:DATUMKalender").icon, "Icons\\calendar.ico");
    // By the keys: a month back from the 31st, then Enter.
    f.press("?LOC:DATUMKalender");
    Screen grid = run.screen();
    EXPECT_EQ(grid.kind(), WindowKind::Popup);
    EXPECT_EQ(grid.value("?Maand"), std::to_string(make_date(2026, 3, 31)));
    grid.key(plain(KeyCode::PageUp));
    grid.key(plain(KeyCode::Enter));
    EXPECT_EQ(f.value("?LOC:DATUM"), "28-02-2026");
    EXPECT_EQ(f.focus(), "?LOC:DATUM");
    EXPECT_EQ(taken, std::vector<DateNum>{make_date(2026, 2, 28)});
    // By a click, starting on the date the field holds now.
    f.press("?LOC:DATUMKalender");
    grid = run.screen();
    EXPECT_EQ(grid.value("?Maand"), std::to_string(make_date(2026, 2, 28)));
    grid.choose_day("?Maand", make_date(2026, 4, 15));
    EXPECT_EQ(f.value("?LOC:DATUM"), "15-04-2026");
    // Dismissed, it leaves the date as it was.
    f.press("?LOC:DATUMKalender");
    run.screen().key(plain(KeyCode::Escape));
    EXPECT_EQ(f.value("?LOC:DATUM"), "15-04-2026");
    EXPECT_EQ(taken.size(), 2U);
    // The field shut, its calendar is shut too.
    f.type("?TST:NAAM", "Dicht");
    EXPECT_FALSE(f.enabled("?LOC:DATUM"));
    EXPECT_FALSE(f.enabled("?LOC:DATUMKalender"));
    f.type("?TST:NAAM", "Open");
    EXPECT_TRUE(f.enabled("?LOC:DATUMKalender"));
    f.press("?OK");
    EXPECT_EQ(run.result(), Response::Completed);
  }
  EXPECT_EQ(date, make_date(2026, 4, 15));
  // A record only shown: the calendar would write what may not change.
  auto run = form(Request::View, "A1", date, taken);
  Screen f = run.screen();
  EXPECT_FALSE(f.enabled("?LOC:DATUMKalender"));
  f.press("?OK");
  run.result();
}

}  // namespace
}  // namespace rt::ui::kit_testing
