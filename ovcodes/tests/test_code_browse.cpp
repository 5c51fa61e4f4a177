// What the countries do not have: a second sort order and a Vervallen flag, on a small table of
// the tests' own declared the way the library declares its code tables.
#include <gtest/gtest.h>

#include <mutex>

#include "ovcodes/ovcodes.h"
#include "ovcodes/tests/ovcodes_fixture.h"
#include "ovlogic/windows.h"
#include "runtime/core/settings_store.h"
#include "runtime/data/relation_manager.h"
#include "runtime/data/table.h"
#include "runtime/ui/kit/list.h"

namespace ovcodes::testing {
namespace {

using rt::ui::testing::Screen;
using Rows = std::vector<std::vector<std::string>>;

// CODE is the primary key. Both keys ignore case, so codes that differ only in case clash, and a
// locator may be typed in lower case.
struct TESTCODE : rt::Table<TESTCODE> {
  static rt::TableInfo info() {
    return {.label = "TESTCODE", .prefix = "TST", .display_name = "Testcode",
            .file_name = [] { return std::string("\\001\\TST001"); }};
  }
  rt::Str<4> CODE{this, "CODE"};
  rt::Str<20> NAAM{this, "NAAM"};
  rt::Byte VERVALLEN{this, "VERVALLEN"};
  rt::Key CodeKey{this, "CodeKey", {CODE}, rt::key::PRIMARY | rt::key::NOCASE};
  // CODE as second component puts rows with the same name in code order, and DUP accepts equal
  // entries.
  rt::Key NaamKey{this, "NaamKey", {NAAM, CODE}, rt::key::DUP | rt::key::NOCASE};
};

// The member order matters: access is built on TST and relate on access, so each must be declared
// after the one it uses.
struct Tables {
  TESTCODE TST;
  rt::FileManager access{TST};
  rt::RelationManager relate{access};
};

// The returned declaration holds pointers into t, so t has to outlive the list that runs on it.
rt::ui::ListDecl test_browse(Tables& t) {
  rt::ui::ListDecl b;
  b.procedure = "BrowseTest";
  b.access = &t.access;
  b.relate = &t.relate;
  b.caption = "Testcodes";
  b.columns = {{.header = "Code", .field = &t.TST.CODE, .width = 28},
               {.header = "Naam", .field = &t.TST.NAAM, .width = 100}};
  b.orders = {{"Algemeen", &t.TST.CodeKey}, {"Naam", &t.TST.NaamKey}};
  b.expired = &t.TST.VERVALLEN;
  b.expired_text = "Toon vervallen testcodes";
  return b;
}

class CodeBrowseTest : public CodeTableTest {
protected:
  void SetUp() override {
    // SetUp runs for every test, but the dictionary lasts as long as the process, so the
    // definition is added only once.
    static std::once_flag once;
    std::call_once(once, [] { rt::Dictionary::instance().add(TESTCODE::definition()); });
    CodeTableTest::SetUp();
    Tables t;
    ASSERT_EQ(t.access.open(), rt::Severity::Benign);
    // By code the unexpired rows read A, C, D, and by name D, A, C, so the rows show which order
    // is in force. Expired B falls between A and C, not at an end.
    for (auto [code, naam, expired] :
         {std::tuple{"A", "Mango", 0}, {"B", "Appel", 1}, {"C", "Peer", 0}, {"D", "Banaan", 0}}) {
      t.TST.CODE = code;
      t.TST.NAAM = naam;
      t.TST.VERVALLEN = expired;
      ASSERT_EQ(t.access.insert(), rt::Severity::Benign);
    }
    t.access.close();
  }

  rt::ui::testing::Run<void> browse() {
    return driver_->start("BrowseTest", [] {
      Tables t;
      ovlogic::run_list(test_browse(t), Ovcodes::settings());
    });
  }
};

TEST_F(CodeBrowseTest, AnotherTabClearsTheHeaderSort) {
  auto run = browse();
  Screen s = run.screen();
  EXPECT_EQ(s.control("?CurrentTab").kind, rt::ui::ControlKind::Sheet);
  // The first click sorts ascending and the second turns it round. The code is column 1 here,
  // because the list puts a column for the expired mark in front of the declared ones.
  s.header_click("?Browse", 1);
  s.header_click("?Browse", 1);  // code, descending
  EXPECT_EQ(s.rows("?Browse"), (Rows{{"", "D", "Banaan"}, {"", "C", "Peer"}, {"", "A", "Mango"}}));
  EXPECT_EQ(s.list("?Browse").columns[1].sort, -1);
  s.choose_tab("?CurrentTab", "Naam");
  EXPECT_EQ(s.list("?Browse").columns[1].sort, 0);
  // This is NaamKey's order: Banaan, Mango, Peer.
  EXPECT_EQ(s.rows("?Browse"), (Rows{{"", "D", "Banaan"}, {"", "A", "Mango"}, {"", "C", "Peer"}}));
  // The second tab has its own locator. A lower-case "p" finds Peer, at index 2.
  s.type("?Locator2", "p");
  EXPECT_EQ(s.selected("?Browse"), 2);
  s.close();
  run.result();
  // The sort cleared by the tab must not be saved on closing either, or the next opening would
  // bring it back.
  EXPECT_EQ(program_settings().get("Ovrim27\\BrowseTest", "SortHeader_1"), "");
}

TEST_F(CodeBrowseTest, ExpiredRowsShowWithTheirCrossOnlyWhileTheBoxIsTicked) {
  auto run = browse();
  Screen s = run.screen();
  EXPECT_EQ(s.text("?ToonVervallen"), "Toon vervallen testcodes");
  EXPECT_EQ(s.rows("?Browse"), (Rows{{"", "A", "Mango"}, {"", "C", "Peer"}, {"", "D", "Banaan"}}));
  EXPECT_EQ(s.list("?Browse").columns[0].width, 0);

  s.check("?ToonVervallen", true);
  rt::ui::ListData list = s.list("?Browse");
  EXPECT_EQ(list.columns[0].width, 14);
  EXPECT_EQ(list.icons, std::vector<std::string>{"Icons\\cross.ico"});
  ASSERT_EQ(list.rows.size(), 4u);
  EXPECT_EQ(list.rows[1].cells[1].text, "B");
  // Icon numbers count from 1 into the list's icons, and 0 means no icon, as on row A below.
  EXPECT_EQ(list.rows[1].cells[0].icon, 1);
  EXPECT_EQ(list.rows[1].cells[0].tooltip, "Vervallen");
  EXPECT_EQ(list.rows[0].cells[0].icon, 0);
  EXPECT_EQ(list.rows[0].cells[0].tooltip, "");
  EXPECT_EQ(s.focus(), "?Browse");

  s.check("?ToonVervallen", false);
  EXPECT_EQ(s.rows("?Browse").size(), 3u);
  EXPECT_EQ(s.list("?Browse").columns[0].width, 0);
  s.close();
  run.result();
}

}  // namespace
}  // namespace ovcodes::testing
