// The frame toolbar's navigation commands: pressed on the frame, each reaches the window the
// user works in, and the buttons are switched on only while that window can take them.

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/ui/navigation.h"
#include "runtime/ui/tree_list.h"
#include "tests/code_table.h"

namespace rt::ui::fixture {
namespace {

using testing::Screen;

constexpr std::array<const char*, 6> buttons = {"?Eerste", "?PaginaOmhoog", "?Vorige",
                                                "?Volgende", "?PaginaOmlaag", "?Laatste"};

// A frame with the six buttons, as the program's frame carries them.
Response Frame() {
  WindowSpec spec{.caption = "Ovrim", .resizable = true, .kind = WindowKind::Frame};
  std::vector<ControlSpec> tools;
  for (const char* b : buttons) tools.push_back(button(b, {}).disabled());
  spec.controls = {toolbar("?Toolbar", std::move(tools)), button("?Sluiten", "Sluiten").hidden()};
  Window w(std::move(spec));
  WindowManager m(w, "Frame");
  m.set_close_control(w.id_of("?Sluiten"), Response::Completed);
  std::array<ControlId, 6> ids{};
  for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = w.id_of(buttons[i]);
  FrameNavigation navigation(m, ids);
  return m.run();
}

// A window that takes no navigation: one field and its buttons.
Response Plain() {
  std::string text;
  Window w(WindowSpec{.caption = "Notitie", .controls = {entry("?Tekst", bind(text), "@s20"), button("?OK", "OK")}});
  WindowManager m(w, "Plain");
  m.set_ok_control(w.id_of("?OK"));
  return m.run();
}

bool all_enabled(const Screen& frame, bool on) {
  for (const char* b : buttons)
    if (frame.enabled(b) != on) return false;
  return true;
}

class NavigationTest : public CodeTableTest {
protected:
  // Presses a frame button and waits until the window it went to has taken it.
  void press(Screen& frame, int button, int child_thread) {
    driver_->wait_idle(frame.ref().thread());  // it has heard of the window reopened meanwhile
    frame.press(buttons[static_cast<std::size_t>(button)]);
    driver_->wait_idle(child_thread);
  }
  // The frame once it has heard of what changed on the desktop.
  Screen settled(const testing::Run<Response>& frame) {
    driver_->wait_idle(frame.thread());
    return frame.screen();
  }
};

TEST_F(NavigationTest, TheFrameScrollsTheActiveListAndIsOffWhileAFormOrABoxStandsOverIt) {
  seed({{"A01", "a", 0, 0}, {"A02", "a", 0, 0}, {"A03", "a", 0, 0}, {"A04", "a", 0, 0}, {"A05", "a", 0, 0},
        {"A06", "a", 0, 0}, {"A07", "a", 0, 0}, {"A08", "a", 0, 0}, {"A09", "a", 0, 0}});
  auto frame = driver_->start("Frame", [] { return Frame(); });
  EXPECT_TRUE(all_enabled(settled(frame), false)) << "nothing open to navigate";

  auto list = browse();
  Screen s = list.screen();
  s.resize_list("?Browse", 3);
  Screen f = settled(frame);
  EXPECT_TRUE(all_enabled(f, true));

  struct Step {
    int button;
    const char* first;  // the page's first row
    const char* selected;
  };
  const Step steps[] = {
      {5, "A07", "A09"},  // last
      {0, "A01", "A01"},  // first
      {3, "A01", "A02"},  // next row
      {4, "A04", "A05"},  // a page down, the selection keeps its place on the page
      {2, "A04", "A04"},  // previous row
      {1, "A01", "A01"},  // a page up
  };
  for (const Step& step : steps) {
    press(f, step.button, list.thread());
    const ListData l = s.list("?Browse");
    ASSERT_FALSE(l.rows.empty());
    EXPECT_EQ(l.rows.front().cells[1].text, step.first) << buttons[static_cast<std::size_t>(step.button)];
    ASSERT_GE(l.selected, 0);
    EXPECT_EQ(l.rows[static_cast<std::size_t>(l.selected)].cells[1].text, step.selected)
        << buttons[static_cast<std::size_t>(step.button)];
  }

  // The form over the list takes no navigation, and the list below it takes no input.
  s.press("?Toevoegen");
  Screen form = list.screen();
  EXPECT_EQ(form.caption(), "Nieuwe code toevoegen");
  EXPECT_TRUE(all_enabled(settled(frame), false));
  form.press("?Annuleren");
  EXPECT_TRUE(all_enabled(settled(frame), true));

  // Another window becomes the active one and back.
  auto plain = driver_->start("Plain", [] { return Plain(); });
  EXPECT_TRUE(all_enabled(settled(frame), false));
  s.activate();
  EXPECT_TRUE(all_enabled(settled(frame), true));
  plain.screen().activate();
  EXPECT_TRUE(all_enabled(settled(frame), false));
  plain.screen().press("?OK");
  plain.result();
  EXPECT_TRUE(all_enabled(settled(frame), true)) << "the list is the active one again once the other closed";

  s.close();
  list.result();
  EXPECT_TRUE(all_enabled(settled(frame), false));
  frame.screen().close();
  frame.result();
}

// A form opened from its list takes the commands as "save and show the next row": OK's save,
// then the list moves and opens the form again there. A save that fails keeps the form on its
// row; a form not opened by a list takes no navigation.
TEST_F(NavigationTest, AFormFromItsListSavesAndMovesToTheNextRow) {
  seed({{"A01", "a", 1, 0}, {"A02", "b", 2, 0}, {"A03", "c", 3, 0}, {"A04", "d", 4, 0}});
  auto frame = driver_->start("Frame", [] { return Frame(); });
  auto list = browse();
  Screen s = list.screen();
  s.select_row("?Browse", 1);
  s.press("?Wijzigen");
  Screen form = list.screen();
  ASSERT_EQ(form.value("?TST:CODE"), "A02");
  EXPECT_TRUE(all_enabled(settled(frame), true)) << "the form takes them";
  Screen f = frame.screen();

  form.type("?TST:NAAM", "bb");
  press(f, 3, list.thread());  // next
  form = list.screen();
  EXPECT_EQ(form.caption(), "Code wijzigen");
  EXPECT_EQ(form.value("?TST:CODE"), "A03");
  press(f, 5, list.thread());  // last
  form = list.screen();
  EXPECT_EQ(form.value("?TST:CODE"), "A04");
  press(f, 3, list.thread());  // nothing after the last row: the form stays on it
  form = list.screen();
  EXPECT_EQ(form.caption(), "Code wijzigen");
  EXPECT_EQ(form.value("?TST:CODE"), "A04");

  // A key that exists already: the save is refused, the form stays with what was typed, and
  // the list does not move.
  form.type("?TST:CODE", "A01");
  driver_->wait_idle(f.ref().thread());
  f.press(buttons[1]);  // a page up
  Screen box = list.screen();
  ASSERT_EQ(box.kind(), WindowKind::Message);
  EXPECT_EQ(box.caption(), "Geen unieke waarde");
  box.answer(MessageAnswer::Ok);
  box = list.screen();  // the write's retry question: Annuleren goes back to the form
  ASSERT_EQ(box.caption(), "Item niet gewijzigd");
  box.answer(MessageAnswer::Cancel);
  form = list.screen();
  EXPECT_EQ(form.caption(), "Code wijzigen");
  EXPECT_EQ(form.value("?TST:CODE"), "A01");
  form.press("?Annuleren");
  if (list.screen().kind() == WindowKind::Message) list.screen().answer(MessageAnswer::Yes);
  EXPECT_EQ(list.screen().caption(), "Codes");
  EXPECT_EQ(stored(), (std::vector<std::string>{"A01|a|1|0", "A02|bb|2|0", "A03|c|3|0", "A04|d|4|0"}));

  // Viewing moves as well, and still writes nothing.
  s.select_row("?Browse", 0);
  s.press("?Raadplegen");
  press(f, 3, list.thread());
  form = list.screen();
  EXPECT_EQ(form.caption(), "Code raadplegen");
  EXPECT_EQ(form.value("?TST:CODE"), "A02");
  form.press("?OK");
  s.close();
  list.result();

  // Called on its own, the form has no list to move through.
  auto alone = driver_->start("UpdateCode", [this] {
    Tables t;
    t.TST.CODE = "A03";
    t.relate.open();
    EXPECT_EQ(t.access.try_fetch(t.TST.CodeKey), data::Status::Ok);
    t.relate.close();
    return UpdateCode(t, Request::Change, settings_.get());
  });
  EXPECT_EQ(alone.screen().value("?TST:CODE"), "A03");
  EXPECT_TRUE(all_enabled(settled(frame), false));
  alone.screen().press("?Annuleren");
  alone.result();
  frame.screen().close();
  frame.result();
}

// The category tree: the six commands move through it as if it were fully expanded.
const std::map<std::string, std::vector<std::string>> categories = {
    {"", {"Dier", "Plant"}},
    {"Dier", {"Dier/Rund", "Dier/Varken"}},
    {"Dier/Rund", {"Dier/Rund/Kalf"}},
    {"Plant", {"Plant/Graan"}},
};

Response BrowseTree() {
  std::string unused;
  Window w(WindowSpec{.caption = "Categorieën", .controls = {list("?Tree", {column("Categorie", bind(unused), 120)}),
                                                            button("?Sluiten", "Sluiten")}});
  WindowManager m(w, "BrowseTree");
  m.set_close_control(w.id_of("?Sluiten"), Response::Completed);
  TreeList tree(m, w.id_of("?Tree"), [](const TreeList::Node* parent) {
    std::vector<TreeList::Node> out;
    for (const std::string& child : categories.at(parent ? parent->id : "")) {
      const std::string text = child.substr(child.rfind('/') + 1);
      out.push_back({child, {text}, 0, {}, !categories.contains(child)});
    }
    return out;
  });
  return m.run();
}

std::string selected_node(const Screen& s) {
  const ListData l = s.list("?Tree");
  return l.selected < 0 ? std::string() : l.rows[static_cast<std::size_t>(l.selected)].cells[0].text;
}

TEST_F(NavigationTest, TheTreeTakesTheSixCommandsAsMovesThroughItsNodes) {
  auto frame = driver_->start("Frame", [] { return Frame(); });
  auto tree = driver_->start("BrowseTree", [] { return BrowseTree(); });
  Screen t = tree.screen();
  Screen f = settled(frame);
  ASSERT_TRUE(all_enabled(f, true));
  struct Step {
    int button;
    const char* selected;
  };
  const Step steps[] = {
      {3, "Rund"},    // next row: Dier opens on the way
      {3, "Kalf"},    // and Rund
      {1, "Kalf"},    // no node before it on its level
      {5, "Varken"},  // the next node one level up
      {0, "Dier"},    // the previous node one level up
      {4, "Plant"},   // the next node on the same level
      {2, "Varken"},  // the previous row
  };
  for (const Step& step : steps) {
    press(f, step.button, tree.thread());
    EXPECT_EQ(selected_node(t), step.selected) << buttons[static_cast<std::size_t>(step.button)];
  }
  t.press("?Sluiten");
  tree.result();
  frame.screen().close();
  frame.result();
}

// What each event reached, by control: a window that takes every scroll event itself.
struct Taken {
  std::mutex mutex;
  std::vector<std::pair<EventKind, ControlId>> events;
};

struct Recorder : WindowManager {
  Recorder(Window& w, Taken& t) : WindowManager(w, "Recorder"), taken(t) {}
  Taken& taken;
  Next take_event(const Event& e) override {
    if (e.kind >= EventKind::ScrollUp && e.kind <= EventKind::ScrollBottom) {
      std::lock_guard lock(taken.mutex);
      taken.events.emplace_back(e.kind, e.control);
      return Next::Handled;
    }
    return WindowManager::take_event(e);
  }
};

// A form with two lists that take the commands: the list with the focus goes first, then the
// window itself where it takes them, then its first usable list.
TEST_F(NavigationTest, TheFocusedListGoesBeforeTheWindowAndTheWindowBeforeItsOtherLists) {
  struct Case {
    const char* what;
    bool record_navigation;
    bool first_hidden;
    const char* focus;
    const char* target;  // empty: the window itself
  };
  const Case cases[] = {
      {"focus in a field, the window takes them", true, false, "?Veld", ""},
      {"focus in a list", true, false, "?Tweede", "?Tweede"},
      {"focus in a field, the window does not", false, false, "?Veld", "?Eerste"},
      {"the first list hidden", false, true, "?Veld", "?Tweede"},
  };
  for (const Case& c : cases) {
    Taken taken;
    auto run = driver_->start("Recorder", [&c, &taken] {
      std::string field, cell;
      Window w(WindowSpec{.caption = "Formulier",
                          .controls = {entry("?Veld", bind(field), "@s10"),
                                       list("?Eerste", {column("A", bind(cell), 40)}),
                                       list("?Tweede", {column("B", bind(cell), 40)}), button("?OK", "OK")}});
      for (const char* l : {"?Eerste", "?Tweede"}) w.change(w.id_of(l)).list.navigable = true;
      if (c.first_hidden) w.hide(w.id_of("?Eerste"));
      w.set_record_navigation(c.record_navigation);
      Recorder m(w, taken);
      m.set_ok_control(w.id_of("?OK"));
      return m.run();
    });
    Screen s = run.screen();
    s.focus(c.focus);
    ASSERT_TRUE(navigate(Navigation::Next)) << c.what;
    driver_->wait_idle(run.thread());
    const ControlId want = *c.target ? s.control(c.target).id : 0;
    {
      std::lock_guard lock(taken.mutex);
      EXPECT_EQ(taken.events, (std::vector<std::pair<EventKind, ControlId>>{{EventKind::ScrollDown, want}}))
          << c.what;
    }
    s.press("?OK");
    run.result();
  }
  EXPECT_FALSE(navigate(Navigation::Next)) << "nothing open";
}

}  // namespace
}  // namespace rt::ui::fixture
