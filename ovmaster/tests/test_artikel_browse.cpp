// The article list: its search (plain text, or with the extended search a pattern over code,
// description, search code and extended description, alike on both stores), the rights and
// rows its buttons need, the windows its buttons open with their requests, Enter in the search
// text, and the marks in front of each row.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/windows.h"
#include "ovmaster/articles/artikel_browse.h"
#include "ovmaster/tests/ovmaster_fixture.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/kit/list.h"

namespace ovmaster::testing {
namespace {

using rt::ui::testing::Screen;
using Codes = std::vector<std::string>;

// Columns: the expired cross, web shop, portal, flag, then the texts.
constexpr int col_cross = 0, col_web = 1, col_cart = 2, col_flag = 3, col_code = 4, col_groep = 8;

// What the windows the list opened were handed: which window, its request, the article.
std::mutex g_mutex;
std::vector<std::string> g_opened;

void note(const char* window, bool with_article = true) {
  const std::scoped_lock lock(g_mutex);
  g_opened.push_back(std::string(window) + " " + std::to_string(GLOBALREQUEST) +
                     (with_article ? " " + std::string(rt::rtrim(ART.CODE.str())) : std::string()));
}

// The article form stood in for by a small form over ARTIKEL that notes what it opened on.
void FormDouble() {
  note("form");
  rt::ui::FormDecl f;
  f.procedure = "UpdateArtikel";
  f.access = Access::ARTIKEL;
  f.relate = Relate::ARTIKEL;
  f.tabs = {{"Algemeen", {{.kind = rt::ui::FormField::Kind::Entry, .prompt = "Code:", .field = &ART.CODE},
                          {.kind = rt::ui::FormField::Kind::Entry, .prompt = "Omschrijving:", .field = &ART.OMSCHRIJVING}}}};
  ovlogic::run_form(f, Ovmaster::settings());
}
void CopyDouble() { note("kopie"); }
void WizardDouble() { note("wizard", false); }

struct Article {
  const char* code;
  const char* omschrijving;
  const char* zoekcode = "";
  const char* uitgebreid = "";
  const char* oem = "";
  int vervallen = 0, web = 0, online = 0, vlag = 0;
};

class ArtikelBrowseTest : public RelationTest {
protected:
  void SetUp() override {
    RelationTest::SetUp();
    ovtest::program_settings().remove("BrowseArtikel", "SortHeader_1");
  }
  void TearDown() override {
    ovtest::program_settings().remove("BrowseArtikel", "SortHeader_1");
    GLO::USERBEVOEGDHEID[43] = 0;
    GLO::ZOEKARTIKELUITGEBREID = 0;
    GLO::ZOEKARTIKELEXTRA = 0;
    for (int flag = 1; flag <= 6; ++flag) GLO::TEKSTFLAG[flag] = "";
    ovbase::set_procedure_finder(nullptr);
    {
      const std::scoped_lock lock(g_mutex);
      g_opened.clear();
    }
    RelationTest::TearDown();
  }

  void seed(std::initializer_list<Article> rows) {
    insert(Access::GROEP, [] {
      GRP.NUMMER = 1;
      GRP.SOORT = "A";
      GRP.NAAM = "Zuivel";
    });
    for (const Article& a : rows)
      insert(Access::ARTIKEL, [&] {
        ART.CODE = a.code;
        ART.OMSCHRIJVING = a.omschrijving;
        ART.ZOEKCODE = a.zoekcode;
        ART.OMSCHRIJVINGUITGEBREID = a.uitgebreid;
        ART.OEM = a.oem;
        ART.GROEP = 1;
        ART.VERVALLEN = a.vervallen;
        ART.WEB = a.web;
        ART.ONLINE = a.online;
        ART.VLAG = a.vlag;
      });
  }
  // The articles most searches are tried on.
  void seed_search() {
    seed({{"KAAS-1", "Goudse kaas jong", "zuivel"},
          {"KAAS-2", "Crème fraîche", "ZK-ROOM"},
          {"BOT-10", "Roomboter", "", "Ongezouten, uit Friese melk"},
          {"C3DE", "Eieren", "", "", "OEM-ALLEEN"},
          {"X(AB", "Haakjes"}});
  }

  rt::ui::testing::Run<int> browse(int request = 0) {
    return driver_->start("BrowseArtikel", [request] {
      GLOBALREQUEST = static_cast<std::uint8_t>(request);
      run_artikel_browse({.form = FormDouble, .copy = CopyDouble, .wizard = WizardDouble});
      return static_cast<int>(GLOBALRESPONSE);
    });
  }
  static Codes codes(const Screen& s) {
    Codes out;
    for (const auto& r : s.rows("?Browse")) out.push_back(r[col_code]);
    return out;
  }
  static std::vector<std::string> opened() {
    const std::scoped_lock lock(g_mutex);
    return std::exchange(g_opened, {});
  }

  // Each search of the table as the list finds it, the workstation's extended search as given.
  void search_cases() {
    seed_search();
    struct Case {
      int extended;
      std::string text;
      Codes codes;
    };
    const std::vector<Case> cases = {
        {0, "kaas", {"KAAS-1"}},                       // the description, whatever the case
        {0, "KAAS JONG", {"KAAS-1"}},
        {0, "zk-room", {"KAAS-2"}},                    // the search code
        {0, "CRÈME", {"KAAS-2"}},                      // accented capitals alike
        {0, "creme", {}},                              // but an accent is no other letter
        {0, "friese", {}},                             // the extended description: only extended
        {0, "^goud", {}},                              // no pattern: the text as it stands
        {0, "oem-alleen", {}},
        {1, "friese melk", {"BOT-10"}},                // found in the extended description alone
        {1, "FRIESE", {"BOT-10"}},
        {1, "^goud.*jong$", {"KAAS-1"}},               // a pattern
        {1, "boter|eieren", {"BOT-10", "C3DE"}},
        {1, "c.de", {"C3DE"}},                         // in the code
        {1, "^zk-", {"KAAS-2"}},
        {1, "cr.me", {"KAAS-2"}},                      // a dot is one letter, accented or not
        {1, "x(ab", {"X(AB"}},                         // no valid pattern: the text as it stands
        {1, "oem-alleen", {}},                         // the extended search looks in its four fields only
        {1, "", {"BOT-10", "C3DE", "KAAS-1", "KAAS-2", "X(AB"}},
    };
    for (const int extended : {0, 1}) {
      GLO::ZOEKARTIKELUITGEBREID = static_cast<std::uint8_t>(extended);
      auto run = browse();
      Screen s = run.screen();
      for (const Case& c : cases) {
        if (c.extended != extended) continue;
        SCOPED_TRACE("extended " + std::to_string(extended) + " \"" + c.text + "\"");
        s.type("?LOC:Zoekstring", c.text);
        EXPECT_EQ(codes(s), c.codes);
      }
      s.close();
      run.result();
    }
  }
};

TEST_F(ArtikelBrowseTest, SearchesAsTextOrAsAPattern) { search_cases(); }

TEST_F(ArtikelBrowseTest, SearchesAlikeOnTheDataServer) {
  if (!use_data_server()) GTEST_SKIP() << "no PostgreSQL test server";
  search_cases();
}

// Right 43 refused keeps the changing buttons off, however the rows change; an empty list
// leaves nothing to copy, print or label; the labels' window of the sales library is asked by
// name and keeps its button off while it is not there.
TEST_F(ArtikelBrowseTest, RightsAndRowsDecideTheButtons) {
  seed({{"A1", "Appel"}});
  std::atomic<int> labels{0};
  struct Case {
    bool refused, labels_there;
  };
  for (const Case c : {Case{false, false}, Case{true, true}, Case{false, true}}) {
    SCOPED_TRACE(std::to_string(c.refused) + " " + std::to_string(c.labels_there));
    GLO::USERBEVOEGDHEID[43] = c.refused ? 1 : 0;
    ovbase::set_procedure_finder([&labels, c](std::string_view name) -> ovbase::NamedProcedure {
      if (!c.labels_there || name != "PresetArtikelEtiket") return {};
      return [&labels](const std::vector<std::string>& arguments) {
        if (arguments == std::vector<std::string>{"A1"}) ++labels;
      };
    });
    auto run = browse();
    Screen s = run.screen();
    EXPECT_EQ(s.caption(), "Artikelen");
    for (const char* b : {"?Toevoegen", "?Wijzigen", "?Verwijderen", "?Kopieren", "?Wizard"})
      EXPECT_EQ(s.enabled(b), !c.refused) << b;
    EXPECT_TRUE(s.enabled("?Raadplegen"));
    EXPECT_TRUE(s.enabled("?AfdrukkenLijst"));
    EXPECT_EQ(s.enabled("?Label"), c.labels_there);
    if (c.labels_there) {
      s.press("?Label");
      EXPECT_EQ(labels.exchange(0), 1);
    }
    s.type("?LOC:Zoekstring", "geen treffer");
    EXPECT_EQ(codes(s), Codes{});
    for (const char* b : {"?Kopieren", "?Wizard", "?AfdrukkenLijst", "?Label"}) EXPECT_FALSE(s.enabled(b)) << b;
    EXPECT_EQ(s.enabled("?Toevoegen"), !c.refused);
    s.press("?BUTTON:Wis");
    EXPECT_EQ(codes(s), Codes{"A1"});
    EXPECT_EQ(s.enabled("?Kopieren"), !c.refused);
    s.press("?Sluiten");
    EXPECT_EQ(run.result(), 1);
  }
}

// Enter in the search text searches and opens nothing; the buttons then open their windows on
// the list's thread with their requests and, but for a new one, the selected article.
TEST_F(ArtikelBrowseTest, EachButtonOpensItsWindowAndEnterInTheSearchOpensNone) {
  seed({{"A1", "Appel"}, {"B2", "Banaan"}});
  auto run = browse();
  Screen s = run.screen();
  s.type("?LOC:Zoekstring", "b");
  s.key("?LOC:Zoekstring", rt::ui::plain(rt::ui::KeyCode::Enter));
  EXPECT_EQ(codes(s), Codes{"B2"});
  EXPECT_EQ(opened(), std::vector<std::string>{});
  s.press("?Wijzigen");
  run.screen().close();
  s.press("?BUTTON:Wis");
  s.select_row("?Browse", 0);
  s.press("?Kopieren");
  s.press("?Wizard");
  s.press("?Raadplegen");
  run.screen().close();
  EXPECT_EQ(opened(), (std::vector<std::string>{"form 2 B2", "kopie 1 A1", "wizard 1", "form 6 A1"}));
  s.close();
  run.result();
}

// Opened only to view, the list opens no form at all.
TEST_F(ArtikelBrowseTest, OpenedToViewItOpensNoForm) {
  seed({{"A1", "Appel"}});
  auto run = browse(6);
  Screen s = run.screen();
  EXPECT_FALSE(s.enabled("?Toevoegen"));
  s.press("?Raadplegen");
  s.open_row("?Browse", 0);
  EXPECT_EQ(opened(), std::vector<std::string>{});
  s.close();
  run.result();
}

TEST_F(ArtikelBrowseTest, RowsShowTheirMarksWithTips) {
  GLO::TEKSTFLAG[4] = "Geel";
  seed({{"A1", "Appel", "", "", "", 0, 1, 0, 4}, {"B2", "Bes", "", "", "", 1, 0, 1, 7}, {"C3", "Citroen"}});
  auto run = browse();
  Screen s = run.screen();
  rt::ui::ListData list = s.list("?Browse");
  EXPECT_EQ(list.columns[col_cross].width, 0);
  ASSERT_EQ(list.rows.size(), 2u);
  auto icon = [&list](int row, int col) {
    const int n = list.rows[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(col)].icon;
    return n == 0 ? std::string() : list.icons[static_cast<std::size_t>(n - 1)];
  };
  EXPECT_EQ(icon(0, col_web), "Icons\\world.ico");
  EXPECT_EQ(icon(0, col_flag), "Icons\\flag_yellow.ico");
  EXPECT_EQ(list.rows[0].cells[col_flag].tooltip, "Geel");
  EXPECT_EQ(list.rows[0].cells[col_groep].text, "Zuivel");
  EXPECT_EQ(icon(1, col_flag), "");  // C3: no flag
  // The web shop's column sorts its articles first, in code order; clicked again, the others.
  auto codes_now = [&s] { return codes(s); };
  s.header_click("?Browse", col_web);
  EXPECT_EQ(codes_now(), (Codes{"A1", "C3"}));
  s.header_click("?Browse", col_web);
  EXPECT_EQ(codes_now(), (Codes{"C3", "A1"}));
  s.check("?ToonVervallen", true);
  list = s.list("?Browse");
  EXPECT_EQ(list.columns[col_cross].width, 14);
  ASSERT_EQ(list.rows.size(), 3u);
  EXPECT_EQ(icon(1, col_cross), "Icons\\cross.ico");
  EXPECT_EQ(list.rows[1].cells[col_cross].tooltip, "Vervallen");
  EXPECT_EQ(icon(1, col_cart), "Icons\\cart.ico");
  EXPECT_EQ(icon(1, col_flag), "");  // flag 7 is none of the six
  s.close();
  run.result();
}

}  // namespace
}  // namespace ovmaster::testing
