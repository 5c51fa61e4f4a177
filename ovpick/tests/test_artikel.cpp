// The article lookup and the article filter that every article list shares: which articles
// each filter lets through, the lookup's protocol with its caller, the letters, the search
// and the extended search, the Enter in the search text, the second line and the flags.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/article_filter.h"
#include "ovpick/artikel.h"
#include "ovpick/ovpick.h"
#include "ovpick/tests/ovpick_fixture.h"
#include "runtime/core/ini.h"
#include "runtime/core/settings_store.h"
#include "runtime/data/relation_manager.h"
#include "runtime/data/view.h"

namespace ovpick::testing {
namespace {

using rt::ui::testing::Screen;
using Codes = std::vector<std::string>;

// Checks the article filter on its own through a view, and then the lookup built around it, with
// the same five articles and three groups. A test seeds the tables, sets the globals that steer
// searching, starts the lookup as a driver job and works its screen; the job hands back
// GLOBALRESPONSE with the code and description left in the ART buffer. Sorting and the second-line
// choice outlive a lookup in settings, so the fixture clears the first before each test and one
// test follows the second from one run to the next. Fields left out of an article are empty or 0.
struct Article {
  const char* code;
  const char* description;
  const char* search_code = "";
  int group = 0;
  int expired = 0;
  int stock = 0;
  int web = 0;
  const char* oem = "";
  const char* extended = "";
  int brand = 0;
  int flag = 0;
};

class ArtikelTest : public LookupTest {
protected:
  void seed_articles() {
    // Groups 1 and 2 are of kind A and the third of kind D, so that the group drop list has
    // something to leave out.
    for (auto [number, name, kind] : {std::tuple{1, "Fruit", "A"}, std::tuple{2, "Exoten", "A"},
                                      std::tuple{3, "Groothandel", "D"}})
      insert(Access::GROEP, [&] {
        GRP.NUMMER = number;
        GRP.NAAM = name;
        GRP.SOORT = kind;
      });
    // The articles differ so that a filter can be told apart by its result: BAN alone is expired,
    // APL-1 alone has stock, PR_2 alone is for the web and DRF alone has a brand. PR_2 also
    // carries a percent sign, an underscore and a quote in its texts, characters that mean
    // something in SQL and must be searched for literally.
    for (const Article& a : {
             Article{.code = "APL-1", .description = "Appel Elstar", .search_code = "FRUIT", .group = 1, .stock = 1},
             Article{.code = "BAN", .description = "Banaan", .group = 1, .expired = 1},
             Article{.code = "DRF", .description = "Druif wit", .group = 1, .extended = "Rijk aan\nABC-vitamines", .brand = 7,
                     .flag = 1},
             Article{.code = "PR_2", .description = "Peer 50%", .search_code = "O'NEIL", .group = 2, .web = 1,
                     .oem = "XOEM9", .flag = 6},
             Article{.code = "ZZ", .description = "Aardbei", .search_code = "BES", .group = 2}}) {
      insert(Access::ARTIKEL, [&] {
        ART.CODE = a.code;
        ART.OMSCHRIJVING = a.description;
        ART.ZOEKCODE = a.search_code;
        ART.GROEP = a.group;
        ART.VERVALLEN = a.expired;
        ART.VOORRAAD = a.stock;
        ART.WEB = a.web;
        ART.OEM = a.oem;
        ART.OMSCHRIJVINGUITGEBREID = a.extended;
        ART.MERK = a.brand;
        ART.VLAG = a.flag;
      });
    }
  }

  // A header sort is kept for the next lookup: each test opens in code order.
  void SetUp() override {
    LookupTest::SetUp();
    rt::SettingsStore* store = Ovpick::settings();
    // The lookup's entries stand in a section named after the store and the window. Each entry
    // found there is removed, so a sort left by an earlier test cannot change the opening order.
    const std::string section = store->name() + "\\SelectArtikel";
    for (const std::string& entry : rt::IniFile(store->file()).entries(section)) store->remove(section, entry);
  }

  void TearDown() override {
    // These globals outlive the test. Left on, the search switches would widen later searches, and
    // VOORKEUREN would still name a settings file of this test.
    GLO::ZOEKARTIKELUITGEBREID = 0;
    GLO::ZOEKARTIKELEXTRA = 0;
    CON::VOORKEUREN = "";
    LookupTest::TearDown();
  }

  // The filter's table of cases, read through a view in code order.
  void filter_cases() {
    seed_articles();
    // A case names just the arguments that differ from their defaults; with all defaults the
    // filter drops the expired BAN and nothing else.
    struct Case {
      std::uint8_t expired = 0;
      std::int16_t group = 0;
      std::int32_t brand = 0;
      std::string search;
      std::uint8_t stock = 0, web = 0, extra = 0, extended = 0;
      Codes codes;
    };
    // Without switches a search looks in the description and the search code, whatever the case of
    // the letters. The extra switch adds the code and the OEM text, the extended one the extended
    // description, and neither stands in for the other: "xoem" finds PR_2 with extra but nothing
    // with extended. The group name is not searched, so "fruit" finds APL-1 by its search code but
    // not DRF, which is in the group Fruit.
    const std::vector<Case> cases = {
        {.codes = {"APL-1", "DRF", "PR_2", "ZZ"}},
        {.expired = 1, .codes = {"APL-1", "BAN", "DRF", "PR_2", "ZZ"}},
        {.group = 1, .codes = {"APL-1", "DRF"}},
        {.expired = 1, .group = 1, .codes = {"APL-1", "BAN", "DRF"}},
        {.brand = 7, .codes = {"DRF"}},
        {.search = "elstar   ", .codes = {"APL-1"}},  // trailing blanks of the entry do not count
        {.search = "fruit", .codes = {"APL-1"}},       // the search code
        {.search = "   ", .codes = {"APL-1", "DRF", "PR_2", "ZZ"}},
        {.search = "50%", .codes = {"PR_2"}},
        {.search = "%", .codes = {"PR_2"}},  // no wildcard
        {.search = "o'neil", .codes = {"PR_2"}},
        {.search = "_", .codes = {}},
        {.search = "_", .extra = 1, .codes = {"PR_2"}},  // the code
        {.search = "xoem", .codes = {}},
        {.search = "xoem", .extra = 1, .codes = {"PR_2"}},
        {.search = "abc", .codes = {}},
        {.search = "abc", .extended = 1, .codes = {"DRF"}},  // the extended description
        {.search = "xoem", .extended = 1, .codes = {}},
        {.group = 2, .search = "a", .codes = {"ZZ"}},
        {.stock = 1, .codes = {"APL-1"}},
        {.web = 1, .codes = {"PR_2"}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "expired " << int{c.expired} << " group " << c.group << " brand " << c.brand
                                        << " search \"" << c.search << "\" stock " << int{c.stock} << " web "
                                        << int{c.web} << " extra " << int{c.extra} << " extended " << int{c.extended});
      // The two search switches are not arguments of SETARTIKELFILTER, so they must be set before
      // the filter is built.
      GLO::ZOEKARTIKELEXTRA = c.extra;
      GLO::ZOEKARTIKELUITGEBREID = c.extended;
      ASSERT_EQ(Relate::ARTIKEL->open(), rt::Severity::Benign);
      {
        rt::View v(*Access::ARTIKEL);
        v.order(&ART.CodeKey);
        v.filter(Ovlogic::SETARTIKELFILTER(c.expired, c.group, c.brand, c.search, c.stock, c.web));
        ASSERT_EQ(v.open(), rt::data::Status::Ok);
        Codes got;
        // A page of 50 holds all five articles. When no first page comes back the list stays
        // empty, which is what the cases without codes expect.
        if (v.first(50) == rt::data::Status::Ok)
          for (int i = 0; i < v.size(); ++i) got.push_back(strip(v.row(i).field(ART.CODE.number()).get_text()));
        v.close();
        EXPECT_EQ(got, c.codes);
      }
      Relate::ARTIKEL->close();
    }
  }

  struct Outcome {
    int response = 0;
    std::string code;
    std::string description;
    friend bool operator==(const Outcome&, const Outcome&) = default;
  };
  // The lookup as a caller starts it: a code typed and not found left in the buffer.
  rt::ui::testing::Run<Outcome> lookup(std::string argument = {}, std::string typed = {}) {
    // The arguments are copied into the job, which can outlast this call. Clearing ART first means
    // that the answer's description is empty unless the lookup itself filled it.
    return driver_->start("SelectArtikel", [argument, typed] {
      ART.clear();
      ART.CODE = typed;
      GLOBALREQUEST = 4;
      SelectArtikel(argument);
      return Outcome{GLOBALRESPONSE, ART.CODE.str(), ART.OMSCHRIJVING.str()};
    });
  }

  static Codes codes(const Screen& s) {
    Codes out;
    // Cells 0 and 1 hold the cross and the flag icon; the code comes third.
    for (const auto& row : s.rows("?Browse")) out.push_back(row[2]);
    return out;
  }
};

TEST_F(ArtikelTest, TheFilterLetsThroughWhatItsArgumentsAsk) { filter_cases(); }

TEST_F(ArtikelTest, TheFilterLetsThroughWhatItsArgumentsAskOnTheDataServer) {
  // Without a data server the test ends here and counts as passed, having checked nothing.
  if (!use_data_server()) return;
  filter_cases();
}

TEST_F(ArtikelTest, TheSecondLineIsTheExtendedDescriptionOnOneLineWhileSwitchedOn) {
  // The line is cut at 255 characters, not bytes. The accented letter is character 255 but takes
  // bytes 255 and 256, so a cut by bytes would split it; only "yz" may fall off.
  const std::string long_text = std::string(254, 'x') + "\xC3\xA9" + "yz";  // 257 characters, 258 bytes
  struct Case {
    std::uint8_t show;
    std::string memo;
    std::string line;
  };
  // A line break of two characters becomes a single blank and the tab at the end disappears. Only
  // 1 switches the line on: 2 counts as off, just like 0.
  for (const Case& c : {Case{1, "Rijk aan\r\nvitamines\t", "Rijk aan vitamines"}, Case{0, "Rijk aan", ""},
                        Case{2, "Rijk aan", ""}, Case{1, "", ""},
                        Case{1, long_text, std::string(254, 'x') + "\xC3\xA9"}}) {
    SCOPED_TRACE(int{c.show});
    Ovlogic::ExtendedDescriptionLine line;
    // The text is taken from the ART buffer, so it is put there before the line is made.
    ART.OMSCHRIJVINGUITGEBREID = c.memo;
    Ovlogic::TOONUITGEBREIDEOMSCHRIJVINGINBROWSE(line, c.show);
    EXPECT_EQ(line.shown(), c.show == 1);
    EXPECT_EQ(line.binding()->show(nullptr), c.line);
  }
}

TEST_F(ArtikelTest, TheLetterIsTheCapitalAloneAndFlagsMapToTheirIcons) {
  // Blanks after the letter are ignored, but a blank before it, a small letter or a second letter
  // gives no letter at all.
  for (auto [argument, letter] : {std::pair{"V", "V"}, std::pair{"W  ", "W"}, std::pair{"v", ""},
                                  std::pair{"VW", ""}, std::pair{"", ""}, std::pair{" V", ""}})
    EXPECT_EQ(artikel_letter(argument), letter) << argument;
  // Purple, blue, green, yellow, orange, red in the icon table of the cross and six flags.
  const std::vector<int> icons{0, 5, 2, 3, 7, 4, 6, 0};
  for (int flag = 0; flag <= 7; ++flag) EXPECT_EQ(artikel_flag_icon(flag), icons[flag]) << flag;
}

TEST_F(ArtikelTest, OpensAtTheTypedCodeAndAnswersTheChosenArticleOrNothing) {
  seed_articles();
  {
    auto run = lookup({}, "c");  // a code typed that no article has
    Screen s = run.screen();
    EXPECT_EQ(s.caption(), "Selecteer een artikel");
    ASSERT_EQ(codes(s), (Codes{"APL-1", "DRF", "PR_2", "ZZ"}));
    // "c" falls after the hidden BAN and before DRF, so the bar stands on DRF, row 1.
    EXPECT_EQ(s.selected("?Browse"), 1);  // the nearest code
    EXPECT_FALSE(s.enabled("?WisZoeken"));
    EXPECT_FALSE(s.enabled("?WisGroep"));
    for (const char* hidden : {"?Toevoegen", "?Wijzigen", "?Verwijderen", "?Raadplegen", "?Afdrukken"})
      EXPECT_TRUE(s.hidden(hidden)) << hidden;
    s.press("?Sluiten");  // "Annuleren"
    // Cancelling leaves the typed code in the buffer as it was, with no description filled in.
    EXPECT_EQ(run.result(), (Outcome{2, "c", ""}));
  }
  {
    auto run = lookup();
    Screen s = run.screen();
    EXPECT_EQ(s.selected("?Browse"), 0);
    s.select_row("?Browse", 2);
    s.press("?Selecteren");
    EXPECT_EQ(run.result(), (Outcome{1, "PR_2", "Peer 50%"}));
  }
  {
    // Opening a row chooses it just as the select button does; row 1 is DRF because BAN is not
    // shown.
    auto run = lookup();
    run.screen().open_row("?Browse", 1);
    EXPECT_EQ(run.result(), (Outcome{1, "DRF", "Druif wit"}));
  }
}

TEST_F(ArtikelTest, TheLettersKeepToStockOrWebArticles) {
  seed_articles();
  // The small "w" is no letter to the lookup, so the list stays whole rather than narrowing to web
  // articles.
  for (auto [argument, expected] : {std::pair{"V", Codes{"APL-1"}}, std::pair{"W", Codes{"PR_2"}},
                                    std::pair{"w", Codes{"APL-1", "DRF", "PR_2", "ZZ"}}}) {
    auto run = lookup(argument);
    Screen s = run.screen();
    EXPECT_EQ(codes(s), expected) << argument;
    s.close();
    EXPECT_EQ(run.result().response, 2);
  }
}

// The search text completed with Enter refills the list and chooses nothing: Enter presses no
// button of the lookup (its select button is not the default one); a click then chooses.
TEST_F(ArtikelTest, TheSearchRefillsTheListAndItsEnterChoosesNothing) {
  seed_articles();
  auto run = lookup();
  Screen s = run.screen();
  EXPECT_FALSE(s.control("?Selecteren").default_button);
  s.type("?LOC:Zoekstring", "50%");
  EXPECT_EQ(codes(s), Codes{"PR_2"});
  // The lookup is still open after the Enter, and the focus has moved on to the list.
  EXPECT_FALSE(run.ended());
  EXPECT_EQ(s.focus(), "?Browse");
  EXPECT_TRUE(s.enabled("?WisZoeken"));
  s.type("?LOC:Zoekstring", "o'neil");
  // The button gives the same search as the Enter; the quote in the text must not break the
  // filter.
  s.press("?Zoeken");
  EXPECT_EQ(codes(s), Codes{"PR_2"});
  s.press("?WisZoeken");
  EXPECT_EQ(s.value("?LOC:Zoekstring"), "");
  EXPECT_EQ(codes(s).size(), 4u);
  EXPECT_FALSE(s.enabled("?WisZoeken"));

  // The group drop list offers article groups only.
  std::vector<std::string> groups;
  // Groothandel, the group of kind D, has to be missing here.
  for (const auto& c : s.control("?LOC:Groep").choices) groups.push_back(c.text);
  EXPECT_EQ(groups, (std::vector<std::string>{"Fruit", "Exoten"}));
  s.choose("?LOC:Groep", "Exoten");
  EXPECT_EQ(codes(s), (Codes{"PR_2", "ZZ"}));
  EXPECT_TRUE(s.enabled("?WisGroep"));
  s.press("?WisGroep");
  EXPECT_EQ(codes(s).size(), 4u);
  EXPECT_FALSE(s.enabled("?WisGroep"));

  // The search and the group were both cleared, so this search runs over all groups. It leaves ZZ
  // alone, found by its description Aardbei, and row 0 is then that article.
  s.type("?LOC:Zoekstring", "aardbei");
  s.select_row("?Browse", 0);
  s.press("?Selecteren");
  EXPECT_EQ(run.result(), (Outcome{1, "ZZ", "Aardbei"}));
}

TEST_F(ArtikelTest, TheExtendedSearchFindsTheTextInTheExtendedDescription) {
  seed_articles();
  for (int extended : {0, 1}) {
    // Set before the lookup starts, and the lookup is closed again before the next pass changes
    // it. The same "abc" finds DRF only with the switch on.
    GLO::ZOEKARTIKELUITGEBREID = extended;
    auto run = lookup();
    Screen s = run.screen();
    s.type("?LOC:Zoekstring", "abc");
    EXPECT_EQ(codes(s), extended ? Codes{"DRF"} : Codes{}) << extended;
    s.close();
    run.result();
  }
}

TEST_F(ArtikelTest, ExpiredArticlesShowWithTheirCrossAndFlagsWithTheirTexts) {
  seed_articles();
  // The tooltip of a flag is the text at its number in TEKSTFLAG: DRF has flag 1 and PR_2 flag 6.
  // The texts are set before the lookup opens.
  GLO::TEKSTFLAG[1] = "Aanbieding";
  GLO::TEKSTFLAG[6] = "Uitlopend";
  auto run = lookup();
  Screen s = run.screen();
  rt::ui::ListData l = s.list("?Browse");
  EXPECT_EQ(l.columns[0].width, 0);
  // Icons in a cell count from 1, so icon 5 is icons[4].
  EXPECT_EQ(l.rows[1].cells[1].icon, 5);  // DRF, flag 1: purple
  EXPECT_EQ(l.icons[4], "Icons\\flag_purple.ico");
  EXPECT_EQ(l.rows[1].cells[1].tooltip, "Aanbieding");
  EXPECT_EQ(l.rows[2].cells[1].icon, 6);
  EXPECT_EQ(l.rows[2].cells[1].tooltip, "Uitlopend");
  EXPECT_EQ(l.rows[0].cells[1].icon, 0);
  EXPECT_EQ(l.rows[0].cells[1].tooltip, "");
  EXPECT_EQ(s.tooltip("?ToonVervallen"), "Vervallen artikelen tonen");

  s.check("?ToonVervallen", true);
  l = s.list("?Browse");
  EXPECT_EQ(l.columns[0].width, 14);
  ASSERT_EQ(codes(s), (Codes{"APL-1", "BAN", "DRF", "PR_2", "ZZ"}));
  // BAN now stands between APL-1 and DRF, so row 1, which was DRF, is the expired one and carries
  // the cross.
  EXPECT_EQ(l.rows[1].cells[0].icon, 1);
  EXPECT_EQ(l.rows[1].cells[0].tooltip, "Vervallen");
  EXPECT_EQ(l.rows[0].cells[0].tooltip, "");
  s.close();
  run.result();
  // TearDown leaves the flag texts alone, so they are emptied here.
  GLO::TEKSTFLAG[1] = "";
  GLO::TEKSTFLAG[6] = "";
}

TEST_F(ArtikelTest, TheHeaderSortsByTheDescription) {
  seed_articles();
  auto run = lookup();
  Screen s = run.screen();
  // Column 4 is the description. The first click sorts upwards, Aardbei before Appel, Druif and
  // Peer, and the second click turns the order round.
  s.header_click("?Browse", 4);
  EXPECT_EQ(codes(s), (Codes{"ZZ", "APL-1", "DRF", "PR_2"}));
  s.header_click("?Browse", 4);
  EXPECT_EQ(codes(s), (Codes{"PR_2", "DRF", "APL-1", "ZZ"}));
  s.close();
  run.result();
}

// The choice of the second line is the user's, kept in the settings file for the next lookup.
TEST_F(ArtikelTest, TheExtendedDescriptionShowsOnASecondLineAsTheUserLastChose) {
  seed_articles();
  // The settings file lies in the fixture's folder and does not exist yet as far as this test is
  // concerned: the first lookup must open with the choice off.
  const std::filesystem::path file = folder_ / "voorkeuren.ini";
  CON::VOORKEUREN = file.string();
  auto second_lines = [](const Screen& s) {
    std::vector<std::string> out;
    for (const auto& row : s.list("?Browse").rows) out.push_back(row.cells[4].second_line);
    return out;
  };
  {
    auto run = lookup();
    Screen s = run.screen();
    EXPECT_EQ(s.value("?LOC:ToonUitgebreideOmschrijving"), "0");
    EXPECT_EQ(second_lines(s), (std::vector<std::string>(4)));
    s.select_row("?Browse", 2);
    s.check("?LOC:ToonUitgebreideOmschrijving", true);
    // Of the four rows only DRF has an extended description; its line break shows as a blank.
    EXPECT_EQ(second_lines(s), (std::vector<std::string>{"", "Rijk aan ABC-vitamines", "", ""}));
    EXPECT_EQ(s.selected("?Browse"), 2);  // redrawn where it stood
    s.press("?Sluiten");
    run.result();
  }
  // Read after the run has given its result, when the lookup is done. The choice is kept under the
  // section of user JAN.
  EXPECT_EQ(rt::IniFile(file).get(ovlogic::user_section("JAN"), "ToonUitgebreideOmschrijving"), "1");
  {
    auto run = lookup();
    Screen s = run.screen();
    EXPECT_EQ(s.value("?LOC:ToonUitgebreideOmschrijving"), "1");
    EXPECT_EQ(second_lines(s)[1], "Rijk aan ABC-vitamines");
    // Switching off empties the line at once and is stored as "0", so the entry stays in the file.
    s.check("?LOC:ToonUitgebreideOmschrijving", false);
    EXPECT_EQ(second_lines(s)[1], "");
    s.close();
    run.result();
  }
  EXPECT_EQ(rt::IniFile(file).get(ovlogic::user_section("JAN"), "ToonUitgebreideOmschrijving"), "0");
}

TEST_F(ArtikelTest, TheLookupWorksOnTheDataServer) {
  if (!use_data_server()) return;
  seed_articles();
  GLO::ZOEKARTIKELUITGEBREID = 1;
  auto run = lookup({}, "Q");
  Screen s = run.screen();
  // "Q" falls between PR_2 and ZZ, so the bar goes to ZZ, row 3.
  EXPECT_EQ(s.selected("?Browse"), 3);
  s.type("?LOC:Zoekstring", "ABC");
  EXPECT_EQ(codes(s), Codes{"DRF"});
  // The search must be cleared before sorting, or DRF would be the only row left to sort.
  s.press("?WisZoeken");
  s.header_click("?Browse", 4);
  EXPECT_EQ(codes(s), (Codes{"ZZ", "APL-1", "DRF", "PR_2"}));
  // After the sort by description row 0 is ZZ, so the answer shows that the choice follows the
  // order on the screen and not the code order.
  s.select_row("?Browse", 0);
  s.press("?Selecteren");
  EXPECT_EQ(run.result(), (Outcome{1, "ZZ", "Aardbei"}));
}

}  // namespace
}  // namespace ovpick::testing
