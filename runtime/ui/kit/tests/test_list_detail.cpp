// A declared list with a second list beside it that follows its selected row: the documents with
// the lines of the selected one, the second list's tabs, controls, buttons and form, and the
// figure its reload hook keeps.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "runtime/core/text.h"
#include "runtime/data/sqlite_driver.h"
#include "runtime/data/stores.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/kit/tests/document_fixture.h"
#include "runtime/ui/kit/tests/kit_fixture.h"
#include "tests/temp_folder.h"

namespace rt::ui {
namespace {

using kit_testing::Calls;
using testing::Screen;

// What the second list keeps: the document it follows, whether it shows the first lines only,
// and the count its reload hook takes.
struct Following {
  // Set by the follow hook from the selected document's number; 0 means no row is selected.
  std::int64_t document = 0;
  // Written by both the tab hook and the bound check box, so whichever acted last decides which
  // lines show.
  std::uint8_t first_only = 0;
  std::int64_t reloads = 0;
  std::string lines;
};

// Each test gets its own store in a temporary folder, holding the seeded document 1 and the
// document 2 added here. Tests start the window with documents() and read calls_ and reloads_ once
// the run has ended.
class KitListDetailTest : public ::testing::Test {
protected:
  void SetUp() override {
    document_testing::register_document_tables();
    folder_ = ovtest::make_temp_folder("ovrim-list-detail");
    // The store must be in place before the seeding and inserts below, which write to it.
    data::set_store(Storage::Server, std::make_shared<data::SqliteStore>(folder_));
    driver_ = std::make_unique<testing::Driver>();
    document_testing::seed_document();
    document_testing::Tables t;
    const OpenGuard open({t.dkp, t.drg});
    // Document 2 gets a single line, KERS, so moving the selection visibly changes the second
    // list's rows.
    t.DKP.NUMMER = 2;
    t.DKP.STATUS = "L";
    t.DKP.KLANT = "Pietersen";
    ASSERT_EQ(t.dkp.insert(), Severity::Benign);
    t.DRG.DOC = 2;
    t.DRG.VOLG = 1;
    t.DRG.ARTIKEL = "KERS";
    t.DRG.AANTAL = 3;
    ASSERT_EQ(t.drg.insert(), Severity::Benign);
  }
  void TearDown() override {
    // Torn down in reverse: the driver goes before the store, and the store before the folder
    // holding its data.
    driver_.reset();
    data::set_store(Storage::Server, nullptr);
    // With an error code, a folder that can't be removed doesn't throw out of the teardown.
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  testing::Run<Response> documents() {
    return driver_->start("BrowseDocumenten", [this] {
      // The declarations point into these tables and several hooks hold them by reference, so they
      // must outlive run_list below.
      document_testing::Tables t;
      auto f = std::make_shared<Following>();
      ListDecl d;
      d.procedure = "BrowseDocumenten";
      d.access = &t.dkp;
      d.relate = &t.dkp_r;
      d.caption = "Documenten";
      d.columns = {{.header = "Nr.", .field = &t.DKP.NUMMER, .width = 30},
                   {.header = "Klant", .field = &t.DKP.KLANT, .width = 80}};
      d.orders = {{"Algemeen", &t.DKP.NummerKey}};
      auto lines = std::make_shared<ListDecl>();
      lines->access = &t.drg;
      lines->relate = &t.drg_r;
      lines->columns = {{.header = "Volg", .field = &t.DRG.VOLG, .width = 20},
                        {.header = "Artikel", .field = &t.DRG.ARTIKEL, .width = 60}};
      lines->orders = {{.tab = "Alle", .key = &t.DRG.VolgKey, .locator = false},
                       {.tab = "Eerste", .key = &t.DRG.VolgKey, .locator = false}};
      // Read when the procedure runs, so a test sets one_order_ before it calls documents().
      if (one_order_) lines->orders.resize(1);
      // Both tabs sort by the same key; only this flag tells them apart. Tab 1, "Eerste", sets it
      // and tab 0 clears it.
      lines->on_tab = [f](ListHandle& h) { f->first_only = h.tab() == 1 ? 1 : 0; };
      // The document number and the flag are looked up through f rather than fixed at declaration.
      // With document 1 and the flag set, DOC = 1 and VOLG = 1 leave just APPEL.
      lines->conditions = Filter::all({
          Filter::where(t.DRG.DOC, Filter::Op::Eq, [f] { return Filter::Value(f->document); }),
          Filter::where(t.DRG.VOLG, Filter::Op::Eq, 1).only_if([f] { return f->first_only != 0; }),
      });
      lines->on_reload = [f] {
        ++f->reloads;
        f->lines = "document " + std::to_string(f->document);
      };
      // Stands in for a form: it logs the request's number and the article in the buffer, then
      // reports completion as if the row had been changed.
      lines->form_call = [this, &t](Request r, ListHandle&) {
        calls_.add("regel " + std::to_string(static_cast<int>(r)) + " " + std::string(t.DRG.ARTIKEL.get_text()));
        return Response::Completed;
      };
      lines->controls = {{.kind = ListControl::Kind::Display, .name = "?Regels", .value = bind(f->lines)},
                         {.kind = ListControl::Kind::Check, .name = "?EersteRegel", .text = "Eerste regel",
                          .value = bind(f->first_only), .after = ListControl::After::Refill}};
      lines->actions = {{.name = "?Levering", .text = "Levering",
                         .action = [this, f] { calls_.add("levering " + std::to_string(f->document)); }}};
      // Copies the number out of the first list's buffer, which is how the selection reaches the
      // second list's filter, reload text and button.
      d.detail = ListDetail{.list = lines, .follow = [f, &t](bool has_row) {
                              f->document = has_row ? t.DKP.NUMMER.get_int() : 0;
                            }};
      d.form = kit_testing::CodeForm;
      const Response answer = run_list(d, kit_testing::recording_call(Request::None, nullptr, calls_));
      // The count lives in f, which belongs to the procedure, so it is copied to the fixture after
      // the list closes.
      reloads_ = f->reloads;
      return answer;
    });
  }

  static std::string shown(const Screen& s, std::string_view name) {
    const std::string text = s.text(name);
    return std::string(rtrim(text));
  }
  // Cell 1 is the Artikel column, cell 0 being Volg; trailing blanks are cut so the texts compare
  // equal.
  static std::vector<std::string> articles(const Screen& s) {
    std::vector<std::string> out;
    for (const std::vector<std::string>& row : s.rows("?Browse2")) out.push_back(std::string(rtrim(row.at(1))));
    return out;
  }

  std::filesystem::path folder_;
  std::unique_ptr<testing::Driver> driver_;
  Calls calls_;
  std::int64_t reloads_ = 0;
  bool one_order_ = false;
};

TEST_F(KitListDetailTest, TheSecondListFollowsTheSelectedRowKeepingItsTabAndControls) {
  auto run = documents();
  Screen s = run.screen();
  EXPECT_EQ(articles(s), (std::vector<std::string>{"APPEL", "PEER"}));
  EXPECT_EQ(shown(s, "?Regels"), "document 1");
  s.select_row("?Browse", 1);
  EXPECT_EQ(articles(s), (std::vector<std::string>{"KERS"}));
  EXPECT_EQ(shown(s, "?Regels"), "document 2");
  // The second list's tab and check box choose its rows; the first list keeps its own.
  s.select_row("?Browse", 0);
  s.choose_tab("?CurrentTab2", "Eerste");
  EXPECT_EQ(articles(s), (std::vector<std::string>{"APPEL"}));
  // Unticking clears the flag the tab had set, so both lines return although "Eerste" is still the
  // chosen tab.
  s.check("?EersteRegel", false);
  EXPECT_EQ(articles(s), (std::vector<std::string>{"APPEL", "PEER"}));
  s.check("?EersteRegel", true);
  s.select_row("?Browse", 1);
  // The flag is still set here, and KERS shows because its VOLG is 1.
  EXPECT_EQ(articles(s), (std::vector<std::string>{"KERS"}));
  EXPECT_EQ(s.rows("?Browse").size(), 2U);
  // Its buttons act on its own row; its form's change reads it again.
  s.select_row("?Browse2", 0);
  s.press("?Wijzigen2");
  s.press("?Levering");
  s.close();
  // Wait for the procedure to end before checking: reloads_ is only filled in after run_list
  // returns.
  run.result();
  EXPECT_EQ(calls_.taken(), (std::vector<std::string>{"regel 2 KERS", "levering 2"}));
  // A lower bound, so additional reads don't fail the test.
  EXPECT_GE(reloads_, 6);
}

// The second list's tabs choose its sort order: with one order there is nothing to choose and
// no empty sheet shows, its rows read all the same.
TEST_F(KitListDetailTest, TheSecondListShowsItsTabsOnlyWithOrdersToChooseFrom) {
  for (const bool one : {false, true}) {
    SCOPED_TRACE(one ? "one order" : "two orders");
    one_order_ = one;
    auto run = documents();
    Screen s = run.screen();
    EXPECT_EQ(s.hidden("?CurrentTab2"), one);
    EXPECT_EQ(articles(s), (std::vector<std::string>{"APPEL", "PEER"}));
    s.close();
    run.result();
  }
}

TEST_F(KitListDetailTest, AnEmptyFirstListLeavesTheSecondEmpty) {
  {
    // This scope ends the guard's hold on the tables before the list starts.
    document_testing::Tables t;
    const OpenGuard open({t.dkp, t.drg});
    for (int n : {1, 2}) {
      t.DKP.NUMMER = n;
      // The record is fetched by its key first, so that the delete acts on that document.
      ASSERT_EQ(t.dkp.try_fetch(t.DKP.NummerKey), data::Status::Ok);
      ASSERT_EQ(t.dkp.delete_record(), Severity::Benign);
    }
  }
  auto run = documents();
  Screen s = run.screen();
  EXPECT_TRUE(s.rows("?Browse").empty());
  EXPECT_TRUE(s.rows("?Browse2").empty());
  // Without a row the follow hook stores 0, and the reload hook still runs and puts that number in
  // its text.
  EXPECT_EQ(shown(s, "?Regels"), "document 0");
  EXPECT_FALSE(s.enabled("?Wijzigen2"));
  s.close();
  run.result();
}

}  // namespace
}  // namespace rt::ui
