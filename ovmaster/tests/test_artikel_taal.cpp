// The text of an article in one language: opened from the form's flag buttons (language fixed)
// and from its language list (language chosen), the units in capitals, the datasheet stored
// relative to its folder, and a view that saves nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovlogic/settings.h"
#include "ovmaster/articles/artikel_taal.h"
#include "ovmaster/tests/ovmaster_fixture.h"
#include "runtime/data/relation_manager.h"
#include "runtime/data/view.h"
#include "runtime/ui/form_manager.h"

namespace ovmaster::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::testing::Screen;

class ArtikelTaalTest : public RelationTest {
protected:
  void SetUp() override {
    RelationTest::SetUp();
    if (on_data_server_ && !use_data_server()) GTEST_SKIP();
    for (auto [code, name] : {std::pair{"UK", "Engels"}, std::pair{"DE", "Duits"}}) {
      insert(Access::TAAL, [&] {
        TAL.CODE = code;
        TAL.OMSCHRIJVING = name;
      });
    }
  }
  void TearDown() override {
    GLO::MAPDATASHEET = "";
    RelationTest::TearDown();
  }
  bool on_data_server_ = false;

  // UpdateArtikelTaal with `request` on the row of `article` and `language` (change, view) or
  // on a new row that the language list primed with the article (`primed`).
  rt::ui::testing::Run<int> form(int request, std::string article, std::string language, std::string primed = {}) {
    return driver_->start("UpdateArtikelTaal", [=] {
      Relate::TAALARTIKEL->open();
      TLA.clear();
      if (request != 1) {
        TLA.ARTIKEL = article;
        TLA.TAAL = language;
        Access::TAALARTIKEL->fetch(TLA.ArtikelKey);
      }
      ART.CODE = primed;
      const rt::ui::PrimeScope list(*Access::TAALARTIKEL, {{&TLA.ARTIKEL, &ART.CODE}});
      GLOBALREQUEST = static_cast<std::uint8_t>(request);
      if (primed.empty())
        UpdateArtikelTaal(article, language);
      else
        UpdateArtikelTaal();
      const int response = GLOBALRESPONSE;
      Relate::TAALARTIKEL->close();
      return response;
    });
  }

  // The stored texts as "article|language|description|unit|datasheet".
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    rt::View v(*Access::TAALARTIKEL);
    v.order(&TLA.ArtikelKey);
    EXPECT_EQ(v.open(), rt::data::Status::Ok);
    v.first(50);
    for (int i = 0; i < v.size(); ++i) {
      const auto& r = static_cast<const TAALARTIKEL&>(v.row(i));
      out.push_back(r.ARTIKEL.str() + "|" + r.TAAL.str() + "|" + r.OMSCHRIJVING.str() + "|" + r.EENHEID.str() + "|" +
                    r.DATASHEET.str());
    }
    v.close();
    return out;
  }
};

// On either store.
class ArtikelTaalStoresTest : public ArtikelTaalTest, public ::testing::WithParamInterface<bool> {
protected:
  ArtikelTaalStoresTest() { on_data_server_ = GetParam(); }
};

// A flag button's language is fixed: the user starts on the description; saving adds the
// row, which the next press changes. Units go to capitals with "CAPSeenheid".
TEST_P(ArtikelTaalStoresTest, AFixedLanguageIsAddedOnceAndChangedAfterwards) {
  ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "CAPSeenheid", "1"), 0);
  {
    auto run = form(1, "A-100", "UK");
    Screen f = run.screen();
    EXPECT_EQ(f.caption(), "Een nieuwe omschrijving toevoegen");
    EXPECT_EQ(f.snapshot()->icon, "Icons\\bricks.ico");
    EXPECT_EQ(strip(f.value("?TLA:TAAL")), "UK");
    EXPECT_FALSE(f.enabled("?TLA:TAAL"));
    EXPECT_FALSE(f.enabled("?TLA:TAALZoek"));
    EXPECT_EQ(f.focus(), "?TLA:OMSCHRIJVING");
    EXPECT_FALSE(f.enabled("?OpenDatasheet"));
    f.type("?TLA:OMSCHRIJVING", "Drinking trough");
    f.type("?TLA:EENHEID", "stk");
    EXPECT_EQ(strip(f.value("?TLA:EENHEID")), "STK");
    f.press("?OK");
    EXPECT_EQ(run.result(), 1);
  }
  EXPECT_EQ(texts(), std::vector<std::string>{"A-100|UK|Drinking trough|STK|"});
  {
    auto run = form(2, "A-100", "UK");
    Screen f = run.screen();
    EXPECT_EQ(f.caption(), "Omschrijving wijzigen");
    f.type("?TLA:OMSCHRIJVING", "Water trough");
    f.press("?OK");
    EXPECT_EQ(run.result(), 1);
  }
  EXPECT_EQ(texts(), std::vector<std::string>{"A-100|UK|Water trough|STK|"});
}

INSTANTIATE_TEST_SUITE_P(Stores, ArtikelTaalStoresTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "PostgreSql" : "Sqlite"; });

// From the language list the language is typed; one that TAAL does not hold opens the
// language lookup, and cancelling it keeps the form open on the entry.
TEST_F(ArtikelTaalTest, AnUnknownLanguageOpensTheLookupAndACancelKeepsTheForm) {
  auto run = form(1, "", "", "A-100");
  Screen f = run.screen();
  EXPECT_TRUE(f.enabled("?TLA:TAAL"));
  EXPECT_EQ(f.focus(), "?TLA:TAAL");
  f.type("?TLA:TAAL", "XX");
  Screen lookup = run.screen();
  ASSERT_NE(lookup.ref(), f.ref());
  lookup.close();
  EXPECT_EQ(run.screen().ref(), f.ref());
  EXPECT_EQ(f.focus(), "?TLA:TAAL");
  f.type("?TLA:TAAL", "de");
  EXPECT_EQ(strip(f.value("?TLA:TAAL")), "DE");
  f.type("?TLA:OMSCHRIJVING", "Tränke");
  f.press("?OK");
  EXPECT_EQ(run.result(), 1);
  EXPECT_EQ(texts(), std::vector<std::string>{"A-100|DE|Tränke||"});
}

// A datasheet inside the folder is stored below it; one elsewhere, or a name too long for the
// field, is refused with a message and never cut. "Open PDF datasheet" follows the field.
TEST_F(ArtikelTaalTest, TheDatasheetIsStoredRelativeToItsFolderAndNeverCut) {
  const std::filesystem::path sheets = folder_ / "Datasheets";
  std::filesystem::create_directories(sheets / "Drinkbakken");
  GLO::MAPDATASHEET = sheets.string();
  const std::string outside = (folder_ / "elders" / "bak.pdf").string();
  const std::string too_long = (sheets / std::string(80, 'x')).string() + ".pdf";
  const struct {
    std::string chosen;
    std::string stored;  // empty: refused
  } cases[] = {
      {(sheets / "Drinkbakken" / "bak.pdf").string(), "Drinkbakken/bak.pdf"},
      {outside, ""},
      {too_long, ""},
  };
  auto run = form(1, "A-100", "UK");
  Screen f = run.screen();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    const std::string before = strip(f.value("?TLA:DATASHEET"));
    f.press("?TLA:DATASHEETKies");
    Screen d = run.screen();
    EXPECT_EQ(d.dialog().title, "Selecteer een PDF document");
    EXPECT_EQ(d.dialog().folder, sheets.string());
    d.answer(rt::ui::DialogAnswer{.chosen = true, .file = c.chosen});
    if (c.stored.empty()) {
      Screen box = run.screen();
      EXPECT_EQ(box.caption(), "Foutieve invoer");
      box.answer(MessageAnswer::Ok);
      EXPECT_EQ(strip(f.value("?TLA:DATASHEET")), before);
    } else {
      EXPECT_EQ(strip(f.value("?TLA:DATASHEET")), c.stored);
      EXPECT_TRUE(f.enabled("?OpenDatasheet"));
    }
  }
  f.press("?OK");
  EXPECT_EQ(run.result(), 1);
  EXPECT_EQ(texts().at(0), "A-100|UK|||" + cases[0].stored);
}

// A view changes nothing: its entries are read-only, the lookups off, and OK only closes.
TEST_F(ArtikelTaalTest, AViewSavesNothing) {
  insert(Access::TAALARTIKEL, [] {
    TLA.ARTIKEL = "A-100";
    TLA.TAAL = "UK";
    TLA.OMSCHRIJVING = "Trough";
    TLA.DATASHEET = "bak.pdf";
  });
  auto run = form(6, "A-100", "UK");
  Screen f = run.screen();
  EXPECT_EQ(f.caption(), "Omschrijving raadplegen");
  for (const char* entry : {"?TLA:TAAL", "?TLA:OMSCHRIJVING", "?TLA:EENHEID", "?TLA:ZOEKCODE", "?TLA:DATASHEET"})
    EXPECT_TRUE(f.read_only(entry)) << entry;
  for (const char* button : {"?TLA:TAALZoek", "?TLA:DATASHEETKies", "?OpenDatasheet"})
    EXPECT_FALSE(f.enabled(button)) << button;
  f.press("?OK");
  EXPECT_EQ(run.result(), 2);
  EXPECT_EQ(texts(), std::vector<std::string>{"A-100|UK|Trough||bak.pdf"});
}

}  // namespace
}  // namespace ovmaster::testing
