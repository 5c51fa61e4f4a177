// The frame's small rules: the settings it reads, its caption, the reminders that are due.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals_session.h"
#include "ovrim/frame_settings.h"

namespace ovrim {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Answers from a map of "section|key" and notes every key asked for.
struct FakeIni {
  // The key is the section, a bar and the key name, matched exactly, so capitals and the blanks
  // that pad a user code count.
  std::map<std::string, std::string> values;
  std::vector<std::string> asked;
  // The reader holds a pointer to this object, so the FakeIni must outlive it; what it notes in
  // asked can be inspected after the call.
  SettingsReader reader() {
    return [this](std::string_view section, std::string_view key, std::string_view default_value) {
      const std::string k = std::string(section) + "|" + std::string(key);
      asked.push_back(k);
      auto it = values.find(k);
      // An absent key gives the caller's own default, so an empty map shows the defaults in the
      // code under test. A key stored with an empty value gives that empty text instead.
      return it == values.end() ? std::string(default_value) : it->second;
    };
  }
};

// A code is filled with blanks to eight characters: "JAN" gets five, "ABCDEFGH" none. The maps in
// the tests below must spell the same five blanks, or their values are not found and the defaults
// come back.
TEST(FrameSettings, UserSectionKeepsTheBlanksOfTheEightCharacterCode) {
  EXPECT_EQ(user_section("JAN"), "Gebruiker:JAN     ");
  EXPECT_EQ(user_section("ABCDEFGH"), "Gebruiker:ABCDEFGH");
}

TEST(FrameSettings, DefaultsOfTheWorkstationAndTheUser) {
  FakeIni ini;
  const WorkstationSettings ws = read_workstation_settings(ini.reader());
  EXPECT_EQ(ws.punt_is_komma, 1);
  EXPECT_EQ(ws.decimale_korting, 0);
  EXPECT_EQ(ws.realtime_sync_voorraad_index, 1);

  const UserFrameSettings u = read_user_frame_settings(ini.reader(), "JAN");
  EXPECT_FALSE(u.tabs);
  EXPECT_FALSE(u.scroll_bars);
  EXPECT_EQ(u.online_order_indicator + u.online_warning_indicator + u.woocommerce_order_indicator, 0);
  EXPECT_FALSE(read_crm_autostart(ini.reader(), "JAN"));
}

TEST(FrameSettings, TabPositionAndStyleAreReadOnlyWithTheTabBarOn) {
  FakeIni off;
  // A style is stored although the tab bar is off. The returned settings are ignored here, since
  // the proof lies in the keys that were asked for.
  off.values = {{"Gebruiker:JAN     |MDItabbladen", "0"}, {"Gebruiker:JAN     |MDItype", "K"}};
  read_user_frame_settings(off.reader(), "JAN");
  for (const std::string& k : off.asked) {
    EXPECT_EQ(k.find("MDIpositie"), std::string::npos);
    EXPECT_EQ(k.find("MDItype"), std::string::npos);
  }

  FakeIni on;
  // With the bar on, "O" puts the tabs at the bottom and "V" gives style 3.
  on.values = {{"Gebruiker:JAN     |MDItabbladen", "1"},
               {"Gebruiker:JAN     |MDIpositie", "O"},
               {"Gebruiker:JAN     |MDItype", "V"},
               {"Gebruiker:JAN     |WooCommerceOrderindicator", "1"}};
  const UserFrameSettings u = read_user_frame_settings(on.reader(), "JAN");
  EXPECT_TRUE(u.tabs);
  EXPECT_TRUE(u.tabs_at_bottom);
  EXPECT_EQ(u.tab_style, 3);
  EXPECT_EQ(u.woocommerce_order_indicator, 1);
}

TEST(FrameSettings, TabStyles) {
  // Only the capitals Z, K, V and B have a style of their own; another letter, an empty text and a
  // small z all give 0.
  const std::pair<const char*, int> cases[] = {{"Z", 1}, {"K", 2}, {"V", 3}, {"B", 4},
                                               {"S", 0}, {"", 0},  {"z", 0}};
  for (auto [letter, style] : cases) EXPECT_EQ(tab_style(letter), style) << letter;
}

// Numbers show the Dutch way, whatever their picture writes.
TEST(FrameSettings, CaptionNamesApplicationVersionAndDataServer) {
  EXPECT_EQ(frame_caption(true), "Ovrim 2,73c (IP)");
  EXPECT_EQ(frame_caption(false), "Ovrim 2,73c");
}

// The settings file's name must fit its 40 characters; a longer working folder is named by the
// file alone, relative to the working folder.
TEST(FrameSettings, SettingsFileNameFitsItsField) {
  // The first full name takes 21 characters and fits; the second would take 48, so only the file
  // name is left.
  EXPECT_EQ(settings_file_name("/srv/ovrim"), "/srv/ovrim/appset.ini");
  EXPECT_EQ(settings_file_name("/home/someone/.local/share/ovrim/work"), "appset.ini");
}

// A reminder is due when its date is today or earlier, its time of day has been reached and
// GEOPEND is not set. The two are not joined into one moment: yesterday's reminder for 15:00 is
// not due today at 14:59.
TEST(FrameSettings, RemindersAreDueByDateAndTimeSeparately) {
  const rt::DateNum today = rt::make_date(2026, 3, 10);
  auto at = [](int h, int m) { return rt::make_time(h, m, 0); };
  std::vector<ovbase::Reminder> queue(5);
  queue[0] = {.NUMMER = 1, .DATUM = today - 1, .TIJD = at(15, 0)};           // yesterday at three
  queue[1] = {.NUMMER = 2, .DATUM = today, .TIJD = at(9, 0)};                // this morning
  queue[2] = {.NUMMER = 3, .DATUM = today, .TIJD = at(9, 0), .GEOPEND = 1};  // its window is open
  queue[3] = {.NUMMER = 4, .DATUM = today + 1, .TIJD = at(8, 0)};            // tomorrow
  queue[4] = {.NUMMER = 5, .DATUM = today, .TIJD = at(16, 30)};              // later today

  EXPECT_THAT(due_reminders(queue, today, at(8, 59)), IsEmpty());
  EXPECT_THAT(due_reminders(queue, today, at(14, 59)), ElementsAre(2));
  // The time limit is inclusive. ElementsAre also checks the order, which is that of the queue: 1
  // comes before 2 although its time is later.
  EXPECT_THAT(due_reminders(queue, today, at(15, 0)), ElementsAre(1, 2));
  // Number 4 stays out although 8:00 has passed, because its date is tomorrow, and number 3
  // because its window is open.
  EXPECT_THAT(due_reminders(queue, today, at(23, 0)), ElementsAre(1, 2, 5));
}

}  // namespace
}  // namespace ovrim
