// The document layouts' list, header form and copy: which layouts a kind's lookup offers, the
// reminder layout the list makes, what a system layout refuses, the number a copy proposes and
// the rows it takes along, and the bands a change of orientation moves.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <random>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ovadmin/ovadmin.h"
#include "ovadmin/session/system_layouts.h"
#include "ovadmin/session/tests/session_fixture.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovlogic/layouts.h"
#include "ovlogic/windows.h"
#include "runtime/core/text.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/stores.h"
#include "runtime/data/tests/failing_store.h"
#include "runtime/ui/driver.h"
#include "tests/seed.h"

namespace ovadmin::testing {
namespace {

using rt::ui::Request;
using rt::ui::Response;
using rt::ui::testing::Driver;
using rt::ui::testing::Screen;
using Rows = std::vector<std::vector<std::string>>;

Rows trimmed(Rows rows) {
  for (auto& row : rows)
    for (std::string& cell : row) cell.erase(0, std::min(cell.find_first_not_of(' '), cell.size()));
  return rows;
}

class LayoutWindows : public SessionTest {
protected:
  void SetUp() override {
    SessionTest::SetUp();
    GLO::ADMIN = 1;
    driver_ = std::make_unique<Driver>();
    // Shared and own invoice layouts, one of another administration, one of another kind.
    layout(1, "R", "Rekeningoverzicht", 1);
    layout(9, "F", "Factuur", 1);
    layout(25, "F", "Factuur met logo", 0, 1);
    layout(30, "F", "Factuur Oost", 0, 3);
    layout(31, "O", "Offerte", 0);
    // Two bands of layout 25 and a control of the user's.
    control(25, 1, 0, 20);
    control(25, 9, 0, 0);
    control(25, 100, 2, 40);
  }
  void TearDown() override {
    driver_.reset();
    GLO::ADMIN = 0;
    SessionTest::TearDown();
  }

  static void write(rt::FileManager& file, const std::function<void()>& fill) {
    ASSERT_EQ(file.open(), rt::Severity::Benign);
    fill();
    EXPECT_EQ(file.try_insert(), rt::data::Status::Ok);
    file.close();
  }
  static void layout(std::uint8_t number, const char* kind, const char* name, std::uint8_t system,
                     std::int16_t administration = 0) {
    write(*Access::LAYOUT, [&] {
      LAY.clear();
      LAY.NUMMER = number;
      LAY.SOORT = kind;
      LAY.OMSCHRIJVING = name;
      LAY.SYSTEEM = system;
      LAY.ADMINISTRATIE = administration;
    });
  }
  static void control(std::uint8_t layout, std::uint16_t number, std::uint8_t type, std::int16_t y) {
    write(*Access::LAYOUTCONTROL, [&] {
      LYC.clear();
      LYC.LAYOUT = layout;
      LYC.CONTROL = number;
      LYC.TYPE = type;
      LYC.YPOS = y;
      LYC.BREEDTE = 380;
    });
  }
  // The rows of `layout`: control, type, y, width.
  static Rows controls(std::uint8_t layout) {
    Rows out;
    rt::FileManager& file = *Access::LAYOUTCONTROL;
    if (file.open() != rt::Severity::Benign) return {{"niet te openen"}};
    LYC.clear();
    LYC.LAYOUT = layout;
    file.set_from(LYC.LayoutKey);
    while (file.try_next() == rt::data::Status::Ok && LYC.LAYOUT == layout)
      out.push_back({std::to_string(LYC.CONTROL.value()), std::to_string(LYC.TYPE.value()),
                     std::to_string(LYC.YPOS.value()), std::to_string(LYC.BREEDTE.value())});
    file.close();
    return out;
  }
  // The stored layout: kind, description, system flag; empty when there is none.
  static std::vector<std::string> stored(std::uint8_t number) {
    rt::FileManager& file = *Access::LAYOUT;
    if (file.open() != rt::Severity::Benign) return {"niet te openen"};
    LAY.clear();
    LAY.NUMMER = number;
    std::vector<std::string> out;
    if (file.try_fetch(LAY.NummerKey) == rt::data::Status::Ok)
      out = {std::string(LAY.SOORT.str()), std::string(LAY.OMSCHRIJVING.str()), std::to_string(LAY.SYSTEEM.value())};
    file.close();
    return out;
  }

  // The list's answer: the number chosen, or -1.
  rt::ui::testing::Run<std::int64_t> list(Request request, std::string kind = {}) {
    return driver_->start("BrowseLayout", [request, kind] {
      return ovlogic::call_window([kind] { BrowseLayout(kind); }, request) == Response::Completed
                 ? static_cast<std::int64_t>(LAY.NUMMER.value())
                 : -1;
    });
  }

  std::unique_ptr<Driver> driver_;
};

TEST_F(LayoutWindows, AKindsLookupOffersTheSharedAndOwnLayoutsAndTheMenusListAllWithTheReminder) {
  {
    auto run = list(Request::None);
    Screen s = run.screen();
    EXPECT_EQ(s.caption(), "Variabele lay-outs");
    EXPECT_EQ(s.rows("?Browse"), (Rows{{"  1", "Rekeningoverzicht", "Rekeningoverzicht"},
                                       {"  2", "Aanmaning", "Aanmaning"},
                                       {"  9", "Factuur", "Factuur"},
                                       {" 25", "Factuur met logo", "Factuur"},
                                       {" 30", "Factuur Oost", "Factuur"},
                                       {" 31", "Offerte", "Offerte"}}));
    s.close();
    run.result();
  }
  // The reminder has its five bands and thirty controls; made once, then left as it is.
  const Rows reminder = controls(2);
  ASSERT_EQ(reminder.size(), 35u);
  EXPECT_EQ(reminder[34], (std::vector<std::string>{"35", "0", "630", "380"}));
  EXPECT_EQ(stored(2), (std::vector<std::string>{"M", "Aanmaning", "1"}));

  auto run = list(Request::Select, "F");
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Selecteer een lay-out");
  EXPECT_EQ(s.rows("?Browse"), (Rows{{"  9", "Factuur", "Factuur"}, {" 25", "Factuur met logo", "Factuur"}}));
  s.select_row("?Browse", 1);
  EXPECT_FALSE(s.enabled("?Kopieren"));
  EXPECT_FALSE(s.enabled("?Toevoegen"));
  s.press("?Selecteren");
  EXPECT_EQ(run.result(), 25);
  EXPECT_EQ(controls(2).size(), 35u);
}

TEST_F(LayoutWindows, ASystemLayoutIsNotDeleted) {
  auto run = list(Request::None);
  Screen s = run.screen();
  s.select_row("?Browse", 0);
  s.press("?Verwijderen");
  Screen box = run.screen();
  EXPECT_EQ(box.message().title, "Systeem lay-out");
  EXPECT_EQ(box.message().text, "U kunt een systeem lay-out niet verwijderen.");
  box.answer(rt::MessageAnswer::Ok);
  run.screen().close();
  run.result();
  EXPECT_EQ(stored(1), (std::vector<std::string>{"R", "Rekeningoverzicht", "1"}));
}

// The copy proposes the number after the highest the list has read and takes every row along;
// it needs a description.
TEST_F(LayoutWindows, ACopyTakesTheNextNumberAndEveryRow) {
  auto run = list(Request::None);
  Screen s = run.screen();
  s.select_row("?Browse", 3);  // 25
  s.press("?Kopieren");
  Screen copy = run.screen();
  EXPECT_EQ(copy.caption(), "Lay-out kopiëren");
  EXPECT_EQ(copy.text("?SAVENUMMER"), "25");
  EXPECT_EQ(copy.value("?LAY:NUMMER"), " 32");
  copy.press("?OK");
  EXPECT_TRUE(copy.open());
  EXPECT_EQ(copy.focus(), "?LAY:OMSCHRIJVING");
  copy.type("?LAY:OMSCHRIJVING", "Factuur zonder logo");
  copy.press("?OK");
  EXPECT_EQ(run.screen().caption(), "Variabele lay-outs");
  run.screen().close();
  run.result();
  EXPECT_EQ(stored(32), (std::vector<std::string>{"F", "Factuur zonder logo", "0"}));
  EXPECT_EQ(controls(32), controls(25));
}

// The proposal counts every layout of the table, not just those a kind's list shows: the
// invoices' list (9 and 25) proposes 32, past the offer 31; with layout 255 there is none.
TEST_F(LayoutWindows, ACopyProposesANumberNoOtherLayoutHas) {
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full);
    if (full) layout(255, "O", "Laatste", 0);
    auto run = list(Request::None, "F");
    Screen s = run.screen();
    s.select_row("?Browse", 0);
    s.press("?Kopieren");
    Screen next = run.screen();
    if (full) {
      EXPECT_EQ(next.message().title, "Lay-out kopiëren");
      EXPECT_NE(next.message().text.find("geen vrij lay-outnummer"), std::string::npos) << next.message().text;
      next.answer(rt::MessageAnswer::Ok);
    } else {
      EXPECT_EQ(next.value("?LAY:NUMMER"), " 32");
      next.close();
    }
    run.screen().close();
    run.result();
    EXPECT_TRUE(stored(32).empty());
  }
}

// The print-once flag of an added control, from the header form's hidden tab: set and cleared
// by the user, a system control's left as it is; adding and deleting there are refused.
TEST_F(LayoutWindows, ThePrintOnceFlagOfAnAddedControl) {
  const auto system_of = [] {
    rt::FileManager& file = *Access::LAYOUTCONTROL;
    if (file.open() != rt::Severity::Benign) return -1;
    LYC.clear();
    LYC.LAYOUT = 25;
    LYC.CONTROL = 100;
    const int flag = file.try_fetch(LYC.LayoutKey) == rt::data::Status::Ok ? LYC.SYSTEM.value() : -1;
    file.close();
    return flag;
  };
  const struct {
    std::uint8_t system;
    bool box;
    int stored;
  } cases[] = {{0, true, 2}, {2, false, 0}, {1, false, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.system));
    rt::FileManager& file = *Access::LAYOUTCONTROL;
    ASSERT_EQ(file.open(), rt::Severity::Benign);
    LYC.clear();
    LYC.LAYOUT = 25;
    LYC.CONTROL = 100;
    ASSERT_EQ(file.try_fetch(LYC.LayoutKey), rt::data::Status::Ok);
    LYC.SYSTEM = c.system;
    ASSERT_EQ(file.try_update(), rt::data::Status::Ok);
    file.close();
    auto run = driver_->start("UpdateLayout", [] {
      rt::FileManager& layouts = *Access::LAYOUT;
      layouts.open();
      LAY.clear();
      LAY.NUMMER = 25;
      layouts.try_fetch(LAY.NummerKey);
      layouts.close();
      return ovlogic::call_window(UpdateLayout, Request::Change);
    });
    Screen s = run.screen();
    s.key(rt::ui::ctrl(rt::ui::letter('L')));
    EXPECT_FALSE(s.enabled("?BrowseControlsToevoegen"));
    EXPECT_FALSE(s.enabled("?BrowseControlsVerwijderen"));
    s.select_row("?BrowseControls", 0);
    s.press("?BrowseControlsWijzigen");
    Screen hand = run.screen();
    EXPECT_EQ(hand.caption(), "Wijzigen lay-out control");
    EXPECT_EQ(hand.value("?LOC:EenmaligHeader") == "1", c.system == 2);
    const bool changeable = c.system != 1;
    EXPECT_EQ(hand.enabled("?LOC:EenmaligHeader"), changeable);
    EXPECT_EQ(hand.enabled("?OK"), changeable);
    if (changeable) {
      hand.check("?LOC:EenmaligHeader", c.box);
      hand.press("?OK");
    } else {
      hand.close();
    }
    // Stored at once: cancelling the header form keeps it.
    EXPECT_EQ(run.screen().caption(), "Lay-out wijzigen");
    run.screen().close();
    run.result();
    EXPECT_EQ(system_of(), c.stored);
  }
  for (const auto& [request, text] : {std::pair{Request::Insert, "Met dit formulier kunt u geen item toevoegen"},
                                      std::pair{Request::Delete, "Met dit formulier kunt u geen item verwijderen"}}) {
    auto run = driver_->start("UpdateLayoutControlHand",
                              [request] { return ovlogic::call_window(UpdateLayoutControlHand, request); });
    Screen box = run.screen();
    EXPECT_EQ(box.message().text, text);
    box.answer(rt::MessageAnswer::Ok);
    EXPECT_EQ(run.result(), Response::Cancelled);
  }
}

// The control copy from the header form's list: under the target's next number, at least 100,
// with all else of the source; a layout without rows is none to copy into.
TEST_F(LayoutWindows, AControlIsCopiedUnderTheTargetsNextNumber) {
  const struct {
    const char* target;
    std::uint8_t layout;
    const char* number;  // the row made there; empty: the message and nothing written
  } cases[] = {{"25", 25, "101"}, {"2", 2, "100"}, {"9", 9, ""}, {"300", 9, ""}};
  add_reminder_layout();  // layout 2: rows 1 to 35 only
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    const Rows before = controls(c.layout);
    auto run = driver_->start("UpdateLayout", [] {
      rt::FileManager& layouts = *Access::LAYOUT;
      layouts.open();
      LAY.clear();
      LAY.NUMMER = 25;
      layouts.try_fetch(LAY.NummerKey);
      layouts.close();
      return ovlogic::call_window(UpdateLayout, Request::Change);
    });
    Screen s = run.screen();
    s.key(rt::ui::ctrl(rt::ui::letter('L')));
    s.select_row("?BrowseControls", 0);
    s.press("?BrowseControlsKopieren");
    Screen copy = run.screen();
    EXPECT_EQ(copy.caption(), "Kopieer lay-out control");
    EXPECT_EQ(rt::stripped(copy.value("?LYC:Layout")), "25");
    EXPECT_FALSE(copy.enabled("?LYC:Layout"));
    copy.type("?LOC:Nummer", c.target);
    copy.press("?OK");
    if (*c.number == 0) {
      Screen box = run.screen();
      EXPECT_EQ(box.message().title, "Fout");
      EXPECT_EQ(box.message().text, "De opgegeven lay-out bestaat niet.");
      box.answer(rt::MessageAnswer::Ok);
    }
    // Back on the header form, its list shows the copy made into its own layout.
    Screen form = run.screen();
    EXPECT_EQ(form.caption(), "Lay-out wijzigen");
    if (c.layout == 25) {
      EXPECT_EQ(trimmed(form.rows("?BrowseControls")), (Rows{{"100", "", "", ""}, {"101", "", "", ""}}));
    }
    form.close();
    run.result();
    Rows expected = before;
    if (*c.number != 0) expected.push_back({c.number, "2", "40", "380"});
    EXPECT_EQ(controls(c.layout), expected);
  }
}

// Each write of a layout copy and of a control copy failed in turn: the rows as they were, the
// failure told, and the copy not answered as done.
TEST_F(LayoutWindows, AFailedCopyWritesNothing) {
  const Rows layout25 = controls(25);
  const auto messages_of = [](Screen& top, auto& run) {
    std::vector<std::string> told;
    for (Screen s = top; s.kind() == rt::ui::WindowKind::Message; s = run.screen()) {
      told.push_back(s.message().text);
      s.answer(rt::MessageAnswer::Ok);
    }
    return told;
  };
  for (int at = 1;; ++at) {
    SCOPED_TRACE(at);
    ASSERT_LT(at, 10);
    auto failing = std::make_shared<rt::data::testing::FailingStore>(store_);
    rt::data::set_store(rt::Storage::Local, failing);
    rt::data::set_store(rt::Storage::Server, failing);
    failing->fail_at(at);
    auto run = driver_->start("UpdateLayoutDupliceren", [] {
      rt::FileManager& layouts = *Access::LAYOUT;
      layouts.open();
      LAY.clear();
      LAY.NUMMER = 25;
      layouts.try_fetch(LAY.NummerKey);
      layouts.close();
      return ovlogic::call_window([] { UpdateLayoutDupliceren(32); }, Request::Insert);
    });
    Screen copy = run.screen();
    copy.type("?LAY:OMSCHRIJVING", "Kopie");
    copy.press("?OK");
    const bool failed = failing->failed();
    if (failed) {
      Screen next = run.screen();
      ASSERT_EQ(next.kind(), rt::ui::WindowKind::Message);
      EXPECT_NE(next.message().text, "");
      next.answer(rt::MessageAnswer::Ok);
      // One message; the window stays for another try, or, when the commit broke, is gone.
      if (!run.ended()) {
        Screen still = run.screen();
        EXPECT_EQ(still.caption(), "Lay-out kopiëren");
        still.close();
        if (!run.ended())
          if (Screen ask = run.screen(); ask.kind() == rt::ui::WindowKind::Message) ask.answer(rt::MessageAnswer::Yes);
      }
    }
    const Response answer = run.result();
    rt::data::set_store(rt::Storage::Local, store_);
    rt::data::set_store(rt::Storage::Server, store_);
    if (!failed) {
      EXPECT_EQ(answer, Response::Completed);
      EXPECT_EQ(controls(32), layout25);
      break;
    }
    EXPECT_EQ(answer, Response::Cancelled);
    EXPECT_TRUE(stored(32).empty());
    EXPECT_TRUE(controls(32).empty());
  }

  // The control copy's one insert.
  auto failing = std::make_shared<rt::data::testing::FailingStore>(store_);
  rt::data::set_store(rt::Storage::Local, failing);
  rt::data::set_store(rt::Storage::Server, failing);
  failing->fail_at(1);
  auto run = driver_->start("CopyLayoutControl", [] {
    rt::FileManager& rows = *Access::LAYOUTCONTROL;
    rows.open();
    LYC.clear();
    LYC.LAYOUT = 25;
    LYC.CONTROL = 100;
    rows.try_fetch(LYC.LayoutKey);
    rows.close();
    const Response answer = ovlogic::call_window(CopyLayoutControl, Request::None);
    // The caller's buffer holds the source again.
    return answer == Response::Cancelled && LYC.LAYOUT.value() == 25 && LYC.CONTROL.value() == 100 ? 1 : 0;
  });
  Screen copy = run.screen();
  copy.type("?LOC:Nummer", "25");
  copy.press("?OK");
  Screen next = run.screen();
  const std::vector<std::string> told = messages_of(next, run);
  EXPECT_TRUE(failing->failed());
  EXPECT_EQ(told, std::vector<std::string>{"De control kon niet worden gekopieerd."});
  run.screen().close();
  if (!run.ended())
    if (Screen ask = run.screen(); ask.kind() == rt::ui::WindowKind::Message) ask.answer(rt::MessageAnswer::Yes);
  EXPECT_EQ(run.result(), 1);
  rt::data::set_store(rt::Storage::Local, store_);
  rt::data::set_store(rt::Storage::Server, store_);
  EXPECT_EQ(controls(25), layout25);
}

// An item as text, for a difference a person can read.
std::string item_text(const ovlogic::DesignItem& i) {
  return std::to_string(i.number) + " k" + std::to_string(i.kind) + " " + std::to_string(i.x) + "," +
         std::to_string(i.y) + " " + std::to_string(i.width) + "x" + std::to_string(i.height) + " '" + i.text + "' " +
         i.font + " " + std::to_string(i.size) + (i.bold ? " b" : "") + (i.italic ? " i" : "") + " c" +
         std::to_string(i.colour) + " '" + i.align + "'" + (i.transparent ? " t" : "") + (i.hidden ? " h" : "") + " s" +
         std::to_string(i.system) + " '" + i.field + "'";
}
std::vector<std::string> items_text(const std::vector<ovlogic::DesignItem>& items) {
  std::vector<std::string> out;
  for (const auto& i : items) out.push_back(item_text(i));
  return out;
}

// Layout `number` (40: a reminder) with the system reminder's rows 1 to 35 in its five bands.
void reminder_copy(std::uint8_t number = 40) {
  rt::FileManager& file = *Access::LAYOUTCONTROL;
  ASSERT_EQ(file.open(), rt::Severity::Benign);
  std::uint16_t control = 0;
  for (const ovlogic::LayoutRowSeed& row : ovlogic::reminder_layout_rows()) {
    LYC.clear();
    LYC.LAYOUT = number;
    LYC.CONTROL = ++control;
    LYC.SYSTEM = 1;
    LYC.BAND = row.band;
    LYC.TYPE = row.type;
    LYC.XPOS = row.x;
    LYC.YPOS = row.y;
    LYC.HOOGTE = row.height;
    LYC.BREEDTE = row.width;
    LYC.TEKST = row.text;
    LYC.UITLIJNING = row.align;
    LYC.TRANSPARANT = row.transparent;
    LYC.OMSCHRIJVING = row.description;
    LYC.FONTSIZE = row.font_size;
    LYC.FONTBOLD = row.bold;
    LYC.FONTCOLOR = row.colour;
    LYC.HIDE = row.hidden;
    LYC.BANDEDITORHOOGTE = row.band_editor_height;
    ASSERT_EQ(file.try_insert(), rt::data::Status::Ok);
  }
  file.close();
}

// Random adds (in a band, held in the page), moves, hides, removals and property edits, each
// round stored: reopened, the canvas is what was stored, and no row below 100 ever goes.
TEST_F(LayoutWindows, TheDesignersCanvasComesBackAsItWasStored) {
  layout(40, "M", "Aanmaning kort", 0);
  reminder_copy();
  std::mt19937 random(ovtest::test_seed(20261226));
  const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  std::optional<ovlogic::LayoutDesign> design = ovlogic::open_layout_design(40, "M", "Arial", 9);
  ASSERT_TRUE(design);
  ASSERT_EQ(design->bands.size(), 5u);
  ASSERT_EQ(design->items.size(), 30u);
  // The bands one under the other: strip, area, strip; band 3 at its editor height.
  EXPECT_EQ(design->bands[1].strip, design->bands[0].top + 200);
  EXPECT_EQ(design->bands[2].height, 10);
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    for (int step = 0; step < 8; ++step) {
      auto& items = design->items;
      const ovlogic::DesignBand& band = design->bands[static_cast<std::size_t>(pick(0, 4))];
      switch (pick(0, 4)) {
        case 0: {  // a new text or text box
          ovlogic::DesignItem i{.number = design->next_number(), .kind = pick(0, 1) ? 2 : 17};
          i.width = pick(0, 1) ? 0 : pick(10, 150);
          i.x = pick(0, 380 - i.width);
          i.y = band.top + pick(0, band.height);
          i.text = "Tekst " + std::to_string(i.number);
          i.font = "Arial";
          i.size = 9;
          items.push_back(i);
          break;
        }
        case 1: {  // moved within the page, into a band
          ovlogic::DesignItem& i = items[static_cast<std::size_t>(pick(0, static_cast<int>(items.size()) - 1))];
          i.x = pick(0, std::max(0, 380 - i.width));
          i.y = band.top + pick(0, band.height);
          break;
        }
        case 2:
          items[static_cast<std::size_t>(pick(0, static_cast<int>(items.size()) - 1))].hidden ^= true;
          break;
        case 3: {  // a user's control removed
          const auto it = std::find_if(items.begin(), items.end(), [](const auto& i) { return i.system == 0; });
          if (it != items.end()) items.erase(it);
          break;
        }
        default: {  // properties
          ovlogic::DesignItem& i = items[static_cast<std::size_t>(pick(0, static_cast<int>(items.size()) - 1))];
          i.bold = pick(0, 1) != 0;
          i.italic = pick(0, 1) != 0;
          i.size = pick(0, 1) ? 9 : 14;
          i.font = pick(0, 1) ? "Arial" : "Courier New";
          i.colour = pick(0, 1) ? 0 : 0x0000C0;
          i.align = std::string(std::array<const char*, 4>{"", "L", "R", "C"}[static_cast<std::size_t>(pick(0, 3))]);
          break;
        }
      }
    }
    ASSERT_TRUE(ovlogic::store_layout_design(*design));
    const std::optional<ovlogic::LayoutDesign> again = ovlogic::open_layout_design(40, "M", "Arial", 9);
    ASSERT_TRUE(again);
    auto sorted = design->items;
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
    EXPECT_EQ(items_text(again->items), items_text(sorted));
    const Rows rows = controls(40);
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const auto& r) { return std::stoi(r[0]) < 100; }), 35);
    design = again;
  }
}

// How a control's row is stored: the band its Y lies in, a strip between bands keeping what
// it had, the layout's typeface and size left empty, a colour of 1 as 0; and a template copy
// into a layout that has rows but no control 1 refuses the numbers it has.
TEST_F(LayoutWindows, TheDesignerStoresEachControlAsItsRowsRulesSay) {
  layout(40, "M", "Aanmaning kort", 0);
  reminder_copy();
  std::optional<ovlogic::LayoutDesign> design = ovlogic::open_layout_design(40, "M", "Arial", 9);
  ASSERT_TRUE(design);
  EXPECT_EQ(design->next_number(), 100);  // the highest is 35
  EXPECT_EQ(design->next_number(), 101);
  const int band2 = design->bands[1].top, strip3 = design->bands[2].strip;
  const struct {
    int y;
    const char* font;
    int size;
    std::int32_t colour;
    std::vector<std::string> row;  // band, y, font, size, colour
  } cases[] = {
      {band2 + 5, "Arial", 9, 1, {"2", "5", "", "0", "0"}},
      {band2, "Courier New", 12, 0x00C000, {"2", "0", "Courier New", "12", "49152"}},
      {strip3 + 2, "Arial", 9, 0, {"1", "0", "", "0", "0"}},  // on a strip: a new row's band 0 becomes 1
  };
  design->items.clear();  // only the added controls; the rows below 100 stay as they are
  int number = 100;
  for (const auto& c : cases)
    design->items.push_back({.number = number++, .kind = 2, .x = 10, .y = c.y, .text = "T", .font = c.font,
                             .size = c.size, .colour = c.colour});
  ASSERT_TRUE(ovlogic::store_layout_design(*design));
  rt::FileManager& file = *Access::LAYOUTCONTROL;
  ASSERT_EQ(file.open(), rt::Severity::Benign);
  number = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.y);
    LYC.clear();
    LYC.LAYOUT = 40;
    LYC.CONTROL = static_cast<std::uint16_t>(number++);
    ASSERT_EQ(file.try_fetch(LYC.LayoutKey), rt::data::Status::Ok);
    EXPECT_EQ((std::vector<std::string>{std::to_string(LYC.BAND.value()), std::to_string(LYC.YPOS.value()),
                                        std::string(rt::rtrim(LYC.FONT.str())), std::to_string(LYC.FONTSIZE.value()),
                                        std::to_string(LYC.FONTCOLOR.value())}),
              c.row);
  }
  file.close();
  EXPECT_EQ(controls(40).size(), 38u);  // the 35 rows below 100 kept though the canvas left them out

  // Rows, but no control 1: the template's other numbers refused one by one, control 1 copied.
  reminder_copy(5);
  layout(42, "O", "Offerte", 0);
  control(42, 2, 2, 0);
  control(42, 3, 2, 0);
  auto run = driver_->start("UpdateLayoutControl", [] {
    const auto d = ovlogic::open_layout_design(42, "O", "Arial", 9);
    return d ? static_cast<int>(d->items.size()) : -1;
  });
  std::vector<std::string> told;
  while (!run.ended()) {
    Screen box = run.screen();
    told.push_back(box.message().text);
    box.answer(rt::MessageAnswer::Ok);
  }
  EXPECT_EQ(run.result(), 30);
  EXPECT_EQ(told, std::vector<std::string>(2, "Control kan niet op layout worden geplaatst"));
  EXPECT_EQ(controls(42).size(), 35u);
}

// Each write of a store, and of a template copy, failed in turn: the rows as they were, one
// message.
TEST_F(LayoutWindows, AFailedStoreOrTemplateCopyLeavesTheRows) {
  layout(40, "M", "Aanmaning kort", 0);
  reminder_copy();
  std::optional<ovlogic::LayoutDesign> design = ovlogic::open_layout_design(40, "M", "Arial", 9);
  ASSERT_TRUE(design);
  design->items.push_back({.number = design->next_number(), .kind = 2, .x = 10, .y = 30, .text = "Nieuw"});
  design->items.front().x = 77;
  const Rows before = controls(40);
  for (int at = 1;; ++at) {
    SCOPED_TRACE(at);
    ASSERT_LT(at, 40);
    auto failing = std::make_shared<rt::data::testing::FailingStore>(store_);
    rt::data::set_store(rt::Storage::Local, failing);
    rt::data::set_store(rt::Storage::Server, failing);
    failing->fail_at(at);
    auto run = driver_->start("UpdateLayoutControl", [&design] { return ovlogic::store_layout_design(*design); });
    std::vector<std::string> told;
    while (!run.ended()) {
      Screen box = run.screen();
      ASSERT_EQ(box.kind(), rt::ui::WindowKind::Message);
      told.push_back(box.message().text);
      box.answer(rt::MessageAnswer::Ok);
    }
    const bool stored = run.result();
    rt::data::set_store(rt::Storage::Local, store_);
    rt::data::set_store(rt::Storage::Server, store_);
    if (!failing->failed()) {
      EXPECT_TRUE(stored);
      EXPECT_TRUE(told.empty());
      EXPECT_EQ(controls(40).size(), before.size() + 1);
      break;
    }
    EXPECT_FALSE(stored);
    EXPECT_EQ(controls(40), before);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("Er is niets gewijzigd."), std::string::npos) << told[0];
  }

  // A new invoice layout takes its template's rows (layout 9's) whole, or none of them.
  reminder_copy(9);
  layout(41, "F", "Factuur nieuw", 0);
  for (int at = 1;; ++at) {
    SCOPED_TRACE(at);
    ASSERT_LT(at, 40);
    auto failing = std::make_shared<rt::data::testing::FailingStore>(store_);
    rt::data::set_store(rt::Storage::Local, failing);
    rt::data::set_store(rt::Storage::Server, failing);
    failing->fail_at(at);
    auto run = driver_->start("UpdateLayoutControl", [] {
      const std::optional<ovlogic::LayoutDesign> d = ovlogic::open_layout_design(41, "F", "Arial", 9);
      return d ? static_cast<int>(d->items.size()) : -1;
    });
    std::vector<std::string> told;
    while (!run.ended()) {
      Screen box = run.screen();
      ASSERT_EQ(box.kind(), rt::ui::WindowKind::Message);
      told.push_back(box.message().text);
      box.answer(rt::MessageAnswer::Ok);
    }
    const int items = run.result();
    rt::data::set_store(rt::Storage::Local, store_);
    rt::data::set_store(rt::Storage::Server, store_);
    if (!failing->failed()) {
      EXPECT_TRUE(told.empty());
      EXPECT_EQ(items, 30);
      EXPECT_EQ(controls(41), controls(9));
      break;
    }
    EXPECT_EQ(items, 0);  // an empty page
    EXPECT_TRUE(controls(41).empty());
    EXPECT_EQ(told.size(), 1u);
  }
}

// To landscape the bands take the wider page and the last band moves up; back to portrait
// undoes it.
TEST_F(LayoutWindows, TurningALayoutMovesItsBands) {
  const Rows portrait = controls(25);
  for (const bool landscape : {true, false}) {
    SCOPED_TRACE(landscape);
    auto run = driver_->start("UpdateLayout", [] {
      rt::FileManager& file = *Access::LAYOUT;
      file.open();
      LAY.clear();
      LAY.NUMMER = 25;
      file.try_fetch(LAY.NummerKey);
      file.close();
      return ovlogic::call_window(UpdateLayout, Request::Change);
    });
    Screen s = run.screen();
    EXPECT_EQ(s.caption(), "Lay-out wijzigen");
    if (landscape) {  // the bands and the added controls behind their keys
      EXPECT_TRUE(s.hidden("?TabBanden"));
      s.key(rt::ui::ctrl(rt::ui::letter('B')));
      s.key(rt::ui::ctrl(rt::ui::letter('L')));
      EXPECT_EQ(trimmed(s.rows("?BrowseBanden")), (Rows{{"", "0", "20", "0", "380"}, {"", "0", "0", "0", "380"}}));
      EXPECT_EQ(trimmed(s.rows("?BrowseControls")), (Rows{{"100", "", "", ""}}));
    }
    s.check("?LAY:LANDSCAPE", landscape);
    s.press("?OK");
    EXPECT_EQ(run.result(), Response::Completed);
    if (landscape)
      EXPECT_EQ(controls(25), (Rows{{"1", "0", "20", "570"}, {"9", "0", "-190", "570"}, {"100", "2", "40", "380"}}));
    else
      EXPECT_EQ(controls(25), portrait);
  }
}

}  // namespace
}  // namespace ovadmin::testing
