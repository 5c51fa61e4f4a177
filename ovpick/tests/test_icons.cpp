// The coloured labels, flags and markers: each kind's icon per colour on the caller's button,
// and the pick of a colour from "Geen" and the administration's six texts.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "ovbase/dictionary/globals.h"
#include "ovlogic/icons.h"
#include "ovpick/tests/ovpick_fixture.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"

namespace ovpick::testing {
namespace {

using rt::ui::testing::Screen;

// GETICON on a window with one button, on a thread of its own: the answer and the button's icon.
using Shown = std::pair<int, std::string>;

class IconTest : public LookupTest {
protected:
  rt::ui::testing::Run<Shown> geticon(int value, std::string kind) {
    return driver_->start("Knop", [value, kind] {
      rt::ui::WindowSpec spec{.caption = "Knop"};
      spec.controls = {rt::ui::button("?Label", "Label")};
      rt::ui::Window w(std::move(spec));
      const rt::ui::ControlId button = w.id_of("?Label");
      const int answer = Ovlogic::GETICON(static_cast<std::uint8_t>(value), kind, w, button);
      return Shown{answer, w.control(button).icon};
    });
  }
};

TEST_F(IconTest, EachKindShowsItsOwnPictureOfTheColour) {
  const struct {
    int value;
    const char* kind;
    Shown shown;
  } cases[] = {
      {1, "L", {1, "Icons\\tag_purple.ico"}}, {6, "L", {6, "Icons\\tag_red.ico"}},
      {4, "F", {4, "Icons\\flag_yellow.ico"}}, {2, "B", {2, "Icons\\bolblauw.ico"}},
      {3, "VKO", {3, "Icons\\bolgroen.ico"}}, {5, "REP", {5, "Icons\\boloranje.ico"}},
      {0, "L", {0, ""}}, {9, "L", {0, ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(geticon(c.value, c.kind).result(), c.shown) << c.kind << c.value;
}

TEST_F(IconTest, APickOffersNoneAndTheSixTextsAndACancelKeepsTheColour) {
  GLO::TEKSTLABEL[2] = "Goede klant";
  GLO::LEGENDA[3][2] = "Spoed";
  {
    auto run = geticon(102, "L");
    Screen s = run.screen();
    const rt::ui::ListData list = s.list("?Kleuren");
    ASSERT_EQ(list.rows.size(), 7u);
    EXPECT_EQ(list.rows[0].cells[0].text, "Geen");
    EXPECT_EQ(list.rows[2].cells[0].text, "Goede klant");
    EXPECT_EQ(list.icons[static_cast<std::size_t>(list.rows[2].cells[0].icon - 1)], "Icons\\tag_blue.ico");
    EXPECT_EQ(list.selected, 2);  // the colour it started from
    s.select_row("?Kleuren", 6);
    s.press("?Kiezen");
    EXPECT_EQ(run.result(), (Shown{6, "Icons\\tag_red.ico"}));
  }
  {
    auto run = geticon(103, "VKO");
    Screen s = run.screen();
    EXPECT_EQ(s.list("?Kleuren").rows[2].cells[0].text, "Spoed");
    s.open_row("?Kleuren", 0);  // "Geen"
    EXPECT_EQ(run.result(), (Shown{0, ""}));
  }
  auto run = geticon(104, "F");
  Screen s = run.screen();
  s.select_row("?Kleuren", 1);
  s.press("?Annuleren");
  EXPECT_EQ(run.result(), (Shown{4, "Icons\\flag_yellow.ico"}));
}

}  // namespace
}  // namespace ovpick::testing
