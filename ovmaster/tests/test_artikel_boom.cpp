// The web categories of the article form: the tree shows every category with a tick for the
// article's memberships, a level only where it belongs; a click files the article under a
// category or takes it out at once, kept after "Annuleren"; it writes nothing for a new
// article, after a changed code or in a view; a read error takes the Web tab, not the form.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/category_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovlogic/windows.h"
#include "ovmaster/articles/artikel_boom.h"
#include "ovmaster/articles/artikel_form.h"
#include "ovmaster/tests/ovmaster_fixture.h"
#include "runtime/core/text.h"
#include "runtime/data/driver.h"
#include "runtime/ui/kit/form.h"

namespace ovmaster::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::Request;
using rt::ui::testing::Screen;

// Drives the category tree through a two-tab article form, once on the embedded store and once on
// the data server. A test seeds the tables with world(), starts the form through form() and works
// it by Screen, then compares what the tree shows, read by shown(), with what is stored, read by
// memberships(). The stored rows are read while the form is still open, which is how a write at
// the click is told from one at closing. Forms are left through cancel(), save in the read error
// test, which ends with OK.
constexpr const char* tree = "?PRODUCTCATEGORIE";

// Builds the form with just enough around the tree: two entry fields, so that a test can change
// the code or the description, and a Web tab without fields of its own. That tab is in place
// before add_artikel_boom gets the form, and the state passed on is the one form() filled with the
// request and code.
rt::ui::FormDecl test_form(const std::shared_ptr<ArtikelFormState>& state) {
  rt::ui::FormDecl f;
  f.procedure = "UpdateArtikel";
  f.access = Access::ARTIKEL;
  f.relate = Relate::ARTIKEL;
  f.captions = {"Artikel raadplegen", "Artikel toevoegen", "Artikel wijzigen"};
  f.tabs.push_back({.text = "&Algemeen",
                    .fields = {{.prompt = "&Code:", .field = &ART.CODE}, {.prompt = "&Omschrijving:", .field = &ART.OMSCHRIJVING}}});
  f.tabs.push_back({.text = "&Web"});
  // Group 1 is the one world() inserts.
  f.prime = [] { ART.GROEP = 1; };
  add_artikel_boom(f, state);
  return f;
}

// The parameter picks the store: false is the embedded one, true the data server.
class ArtikelBoomTest : public RelationTest, public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    RelationTest::SetUp();
    // The server is asked for only when the parameter is true, so the embedded run does not depend
    // on it. A skip in SetUp also keeps the test's body from running.
    if (GetParam() && !use_data_server()) GTEST_SKIP();
  }

  // Two top categories, one with a branch two levels deep; a level-2 row hung straight under
  // a top category with the level of a third; one article filed under "Meststoffen".
  void world() {
    // The group goes in before the article that refers to it by number.
    insert(Access::GROEP, [] {
      GRP.NUMMER = 1;
      GRP.SOORT = "A";
      GRP.NAAM = "Artikelen";
    });
    insert(Access::ARTIKEL, [] {
      ART.CODE = "A1";
      ART.OMSCHRIJVING = "Kunstmest";
      ART.GROEP = 1;
      ART.WEB = 1;
    });
    struct Category {
      int nummer, link, sortering, niveau;
      const char* omschrijving;
    };
    // LINK holds the parent's NUMMER, 0 for a top category, and NIVEAU counts from 0. Korrels (4)
    // hangs under 3, which hangs under 1, so its level 2 fits. Row 5 hangs straight under 2, where
    // level 1 would fit, but has level 2; the tests therefore expect no child under Diervoeders.
    for (const Category& c : std::vector<Category>{{1, 0, 1, 0, "Meststoffen"},
                                                   {2, 0, 2, 0, "Diervoeders"},
                                                   {3, 1, 1, 1, "Kunstmest"},
                                                   {4, 3, 1, 2, "Korrels"},
                                                   {5, 2, 1, 2, "Verkeerd niveau"}})
      insert(Access::CATEGORIE, [&c] {
        CAT.NUMMER = c.nummer;
        CAT.LINK = c.link;
        CAT.SORTERING = c.sortering;
        CAT.NIVEAU = c.niveau;
        CAT.OMSCHRIJVING = c.omschrijving;
      });
    member("A1", 1);
  }
  void member(const char* code, int category) {
    insert(Access::ARTIKELCATEGORIE, [&] {
      ACG.ARTIKEL = code;
      ACG.CATEGORIE = category;
    });
  }
  // Reads the whole table and keeps the categories of one article, in the order the rows are read.
  // The code is trimmed before comparing, so trailing blanks in the field do not matter. The open
  // is checked with EXPECT, since gtest's ASSERT macros cannot be used in a function that returns
  // a value.
  std::vector<int> memberships(const char* code) {
    std::vector<int> out;
    EXPECT_EQ(Access::ARTIKELCATEGORIE->open(), rt::Severity::Benign);
    Access::ARTIKELCATEGORIE->set(nullptr);
    while (Access::ARTIKELCATEGORIE->try_next() == rt::data::Status::Ok)
      if (std::string(rt::rtrim(ACG.ARTIKEL.str())) == code) out.push_back(ACG.CATEGORIE.value());
    Access::ARTIKELCATEGORIE->close();
    return out;
  }

  // Starts the form on the driver and hands back the run, whose result is GLOBALRESPONSE. The
  // lambda holds its own copy of the code and a share of the state, so both are still there after
  // this function has returned.
  rt::ui::testing::Run<int> form(const char* code, Request request) {
    auto state = std::make_shared<ArtikelFormState>();
    state->request = request;
    state->code = code;
    return driver_->start("UpdateArtikel", [code = std::string(code), request, state] {
      Relate::ARTIKEL->open();
      ART.clear();
      ART.CODE = code;
      // An empty code stands for a new article: the record stays cleared and nothing is fetched.
      if (!code.empty()) Access::ARTIKEL->fetch(ART.CodeKey);
      ovlogic::set_request(request);
      ovlogic::run_form(test_form(state), nullptr);
      Relate::ARTIKEL->close();
      return static_cast<int>(GLOBALRESPONSE);
    });
  }

  // The tree's rows as "text icon level".
  static std::vector<std::string> shown(const Screen& f) {
    // "Kunstmest 2 1" is an unticked category at level 1: icon 1 is the tick, icon 2 the empty
    // box. Rows inside a collapsed branch are not in the list, so the row count also tells what is
    // open.
    std::vector<std::string> out;
    for (const rt::ui::ListRow& r : f.list(tree).rows)
      out.push_back(std::string(rt::rtrim(r.cells.at(0).text)) + " " + std::to_string(r.cells.at(0).icon) + " " +
                    std::to_string(r.level));
    return out;
  }

  // The form may close at once or ask first, so the end of the run is checked before a next screen
  // is asked for. A question is answered with Yes, which lets tests that typed something and tests
  // that did not share this.
  static void cancel(Screen f, rt::ui::testing::Run<int>& run) {
    f.press("?Annuleren");
    if (run.ended()) return;
    if (Screen ask = run.screen(); ask.kind() == rt::ui::WindowKind::Message) ask.answer(MessageAnswer::Yes);
  }
};

TEST_P(ArtikelBoomTest, AClickFilesTheArticleAtOnceAndACancelKeepsIt) {
  world();
  auto run = form("A1", Request::Change);
  Screen f = run.screen();
  EXPECT_EQ(shown(f), (std::vector<std::string>{"Meststoffen 1 0", "Diervoeders 2 0"}))
      << "ticked where filed; a level-3 row straight under a top category is not shown";
  EXPECT_EQ(f.list(tree).rows[0].expander, rt::ui::Expander::Collapsed);
  EXPECT_EQ(f.list(tree).rows[1].expander, rt::ui::Expander::None) << "no child of its level: nothing to open";

  // Opening row 0 puts Kunstmest at row 1 and moves Diervoeders to row 2, so the row 1 used below
  // is category 3.
  f.expander(tree, 0, true);
  ASSERT_EQ(shown(f), (std::vector<std::string>{"Meststoffen 1 0", "Kunstmest 2 1", "Diervoeders 2 0"}));
  f.select_row(tree, 1);
  EXPECT_EQ(memberships("A1"), (std::vector<int>{1})) << "selecting is no click";
  // open_row stands for the click: category 3 joins the stored 1, giving {1, 3}.
  f.open_row(tree, 1);
  EXPECT_EQ(memberships("A1"), (std::vector<int>{1, 3}));
  EXPECT_EQ(shown(f), (std::vector<std::string>{"Meststoffen 1 0", "Kunstmest 1 1", "Diervoeders 2 0"}))
      << "ticked, its branch still open";
  f.open_row(tree, 0);
  EXPECT_EQ(memberships("A1"), (std::vector<int>{3})) << "a click on a tick takes it away";

  // Expanding also brings up Korrels, two levels down, which opening the first branch alone did
  // not show.
  f.press("?PRODUCTCATEGORIEPlus");
  EXPECT_EQ(shown(f), (std::vector<std::string>{"Meststoffen 2 0", "Kunstmest 1 1", "Korrels 2 2", "Diervoeders 2 0"}));
  f.press("?PRODUCTCATEGORIEMin");
  EXPECT_EQ(shown(f).size(), 2u);
  cancel(f, run);
  EXPECT_EQ(memberships("A1"), (std::vector<int>{3})) << "\"Annuleren\" undoes no click";
}

// The tree's popup, by the right mouse button or the menu key, does what "+" and "-" do; in a
// view, where those are off, its items are greyed.
TEST_P(ArtikelBoomTest, ThePopupOfTheTreeExpandsAndCollapsesAllOfIt) {
  world();
  auto run = form("A1", Request::Change);
  Screen f = run.screen();
  EXPECT_EQ(f.tooltip("?PRODUCTCATEGORIEPlus"), "Alles uitvouwen");
  EXPECT_EQ(f.tooltip("?PRODUCTCATEGORIEMin"), "Alles inklappen");
  f.context_menu(tree, 1);
  Screen menu = run.screen();
  ASSERT_EQ(menu.kind(), rt::ui::WindowKind::Popup);
  EXPECT_EQ(menu.items(), (std::vector<std::string>{"Alles uitvouwen", "Alles inklappen"}));
  menu.choose_item("Alles uitvouwen");
  EXPECT_EQ(shown(f), (std::vector<std::string>{"Meststoffen 1 0", "Kunstmest 2 1", "Korrels 2 2", "Diervoeders 2 0"}));
  // The second way in, by the menu key, must bring up the same popup as the mouse did.
  f.key(tree, rt::ui::plain(rt::ui::KeyCode::ContextMenu));
  run.screen().choose_item("Alles inklappen");
  EXPECT_EQ(shown(f), (std::vector<std::string>{"Meststoffen 1 0", "Diervoeders 2 0"}));
  EXPECT_EQ(memberships("A1"), (std::vector<int>{1})) << "the menu ticks nothing";
  cancel(f, run);

  auto view = form("A1", Request::View);
  Screen v = view.screen();
  v.context_menu(tree);
  // Choosing a greyed item makes the driver throw. The popup is still up after that, so it is
  // closed before the form is used again.
  EXPECT_THROW(view.screen().choose_item("Alles uitvouwen"), rt::ui::testing::DriverError);
  view.screen().close();
  EXPECT_EQ(shown(v).size(), 2u);
  cancel(v, view);
}

TEST_P(ArtikelBoomTest, NoWriteForANewArticleAChangedCodeOrAView) {
  world();
  struct Case {
    const char* code;
    Request request;
    const char* typed;  // typed over the code first (Ctrl+W); null: nothing
    const char* message;
  };
  // The first case opens on no article, the second on A1 and then types another code over it, the
  // third changes nothing and relies on the request alone.
  for (const Case& c : std::vector<Case>{
           {"", Request::Insert, "N1", "Sla het nieuwe artikel eerst op; daarna kunt u de productcategorieën aanvinken."},
           {"A1", Request::Change, "A9",
            "De artikelcode is gewijzigd; sla het artikel eerst op voordat u de productcategorieën wijzigt."},
           {"A1", Request::View, nullptr,
            "Het artikel wordt alleen geraadpleegd; de productcategorieën kunnen niet worden gewijzigd."},
       }) {
    SCOPED_TRACE(c.message);
    auto run = form(c.code, c.request);
    Screen f = run.screen();
    if (c.typed != nullptr) f.type("?ART:CODE", c.typed);
    // Row 1 is Diervoeders, category 2, where A1 is not filed; a write that slipped through would
    // show as an extra membership.
    f.open_row(tree, 1);
    Screen told = run.screen();
    ASSERT_EQ(told.kind(), rt::ui::WindowKind::Message);
    EXPECT_EQ(told.message().text, c.message);
    told.answer(MessageAnswer::Ok);
    EXPECT_EQ(memberships("A1"), (std::vector<int>{1}));
    // The typed codes are looked up as well, since a membership could also have been stored under
    // the code on the screen.
    EXPECT_TRUE(memberships("A9").empty());
    EXPECT_TRUE(memberships("N1").empty());
    EXPECT_EQ(f.enabled("?PRODUCTCATEGORIEPlus"), c.request != Request::View);
    cancel(f, run);
  }
}

TEST_P(ArtikelBoomTest, AReadErrorTakesTheWebTabWithAMessageAndTheFormStays) {
  world();
  auto run = form("A1", Request::Change);
  Screen f = run.screen();
  // The tree has been read once without trouble here, so the error below can only come from
  // reading it again.
  ASSERT_EQ(shown(f).size(), 2u);
  // The memberships' table goes from under the open form; "+" reads it again.
  rt::data::Connection* c = Access::ARTIKELCATEGORIE->connection();
  // ASSERT ends the test here on a null connection, before the next line uses it.
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->remove(ACG.def(), Access::ARTIKELCATEGORIE->file_name()), rt::data::Status::Ok);
  f.press("?PRODUCTCATEGORIEPlus");
  Screen told = run.screen();
  ASSERT_EQ(told.kind(), rt::ui::WindowKind::Message);
  EXPECT_NE(told.message().text.find("productcategorieën"), std::string::npos) << told.message().text;
  told.answer(MessageAnswer::Ok);
  f = run.screen();
  EXPECT_FALSE(f.enabled("?TabWeb"));
  // Changing a field and pressing OK shows that the rest of the form still works and saves after
  // the tab is gone.
  f.type("?ART:OMSCHRIJVING", "Kunstmest korrel");
  f.press("?OK");
  EXPECT_EQ(run.result(), 1) << "the article is stored as ever";
}

// The names end up as, for example,
// Stores/ArtikelBoomTest.ThePopupOfTheTreeExpandsAndCollapsesAllOfIt/Embedded, so one store can be
// picked with a filter. gtest wants these suffixes unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Stores, ArtikelBoomTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "DataServer" : "Embedded"; });

}  // namespace
}  // namespace ovmaster::testing
