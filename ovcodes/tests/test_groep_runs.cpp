// The article group's web tab: the category tree, read as it opens, and the runs over the
// group's articles for the web shop, the portal and the group's picture.
#include <gtest/gtest.h>


#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovcodes/tests/groep_fixture.h"
#include "ovcodes/trade/groep.h"
#include "ovcodes/trade/groep_categorie.h"
#include "runtime/data/file_manager.h"
#include "ovbase/dictionary/category_tables.h"
#include "tests/wait.h"

namespace ovcodes::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::testing::Screen;

using GroepRunTest = GroepTest;

// The articles whose code starts with `prefix`, as "code|web|online".
std::vector<std::string> only(const std::vector<std::string>& rows, const std::string& prefix) {
  std::vector<std::string> out;
  // With start 0, rfind can match only at the front, so prefix "A" keeps "A1|0|0" and the link
  // "A1:7" but drops "B9|1|0"; the order of the rows is kept.
  for (const std::string& r : rows)
    if (r.rfind(prefix, 0) == 0) out.push_back(r);
  return out;
}

TEST_F(GroepRunTest, TheWebShopRunLinksOrUnlinksEveryArticleOfTheGroupAndSetsTheWebFlag) { web_shop_cases(); }

TEST_F(GroepRunTest, OnTheDataServerTheWebShopRunDoesTheSame) {
  if (!use_data_server()) return;
  web_shop_cases();
}

}  // namespace

// Stands outside the unnamed namespace because a member function must be defined in a namespace
// that encloses its class. The cases run one after another on one store, so each has its own group
// and code prefix, and the recorded messages are compared once for all of them at the end.
void GroepTest::web_shop_cases() {
  const struct {
    const char* name;
    std::string prefix;
    int group;
    // With "T" the run adds the link to category 7, with "V" it removes it. An unpublish of 1
    // makes a removal clear the web flag too, but only for articles that had the link: C3 has none
    // and keeps its flag.
    const char* action;
    int unpublish;
    std::vector<Article> articles;
    // Links that exist before the run. A1 is linked already and so keeps its web flag at 0, and
    // B2's link to category 8 must survive the removal from 7.
    std::vector<std::pair<std::string, int>> linked;
    std::vector<std::string> after_articles, after_links;
  } cases[] = {
      {"adding, one linked already", "A", 11, "T", 0,
       {{"A1", 0}, {"A2", 1}, {"A3", 0}},
       {{"A1", 7}},
       {"A1|0|0", "A2|1|0", "A3|1|0"},
       {"A1:7", "A2:7", "A3:7"}},
      {"removing, the flag kept", "B", 12, "V", 0,
       {{"B1", 1}, {"B2", 0}},
       {{"B1", 7}, {"B2", 7}, {"B2", 8}},
       {"B1|1|0", "B2|0|0"},
       {"B2:8"}},
      {"removing and unpublishing the linked ones", "C", 13, "V", 1,
       {{"C1", 1}, {"C2", 1}, {"C3", 1}},
       {{"C1", 7}, {"C2", 7}},
       {"C1|0|0", "C2|0|0", "C3|1|0"},
       {}},
  };
  for (int group : {11, 12, 13, 99}) seed_group(group, "Groep", "A");
  // An article of another group is never touched.
  seed_articles(99, {{"A9", 0}, {"B9", 1}, {"C9", 1}});
  // Both start with a link to category 7, the one the removing runs take away, so these links stay
  // only if a run keeps to its own group.
  link("B9", 7);
  link("C9", 7);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Article& a : c.articles) seed_articles(c.group, {a});
    for (const auto& [article, category] : c.linked) link(article.c_str(), category);
    auto run = driver_->start("ProcessGroepCategorie", [&c] {
      ProcessGroepCategorie(static_cast<std::int16_t>(c.group), 7, c.action, static_cast<std::uint8_t>(c.unpublish));
      return 0;
    });
    // The result is taken before the tables are read, and within this pass of the loop, since the
    // run's lambda holds c by reference.
    run.result();
    std::vector<std::string> expected_articles = c.after_articles;
    expected_articles.push_back(c.prefix + "9|" + (c.prefix == "A" ? "0" : "1") + "|0");
    EXPECT_EQ(only(articles(), c.prefix), expected_articles);
    std::vector<std::string> expected_links = c.after_links;
    // Only B9 and C9 were linked beforehand; a link A9:7 would mean the adding run had reached
    // group 99.
    if (c.prefix != "A") expected_links.push_back(c.prefix + "9:7");
    EXPECT_EQ(only(links(), c.prefix), expected_links);
  }
  // The web shop and the store hear of each article whose flag changed, and of no other;
  // the portal of no article.
  EXPECT_EQ(recorder_->calls("WEB", "ARTIKEL"),
            (std::vector<std::string>{"WEB ARTIKEL A3 1", "WEB ARTIKEL C1 3", "WEB ARTIKEL C2 3"}));
  // The store gets the same three changes with the number before the code: 1 where the flag was
  // set (A3), 3 where it was cleared (C1, C2). A2 got its link but had its flag already, so it is
  // absent.
  EXPECT_EQ(recorder_->calls("WC", "ART"), (std::vector<std::string>{"WC ART 1 A3", "WC ART 3 C1", "WC ART 3 C2"}));
  EXPECT_EQ(recorder_->calls("B2B", "ARTIKEL"), std::vector<std::string>{});
}

namespace {

// Another user changes the second article while the run is at it: its write fails, the run
// stops with the message, the first article keeps its link and flag and the second and third
// have neither (the failed article's link goes back with its flag).
TEST_F(GroepRunTest, AFailedArticleWriteStopsTheRunAndKeepsWhatWasDoneBefore) {
  seed_group(5, "Fruit", "A");
  seed_articles(5, {{"X1", 0}, {"X2", 0}, {"X3", 0}});
  const int hook = rt::add_change_hooks("ARTIKELCATEGORIE", {.before = [](rt::FileManager&, rt::Change change) {
    // The link of X2 is inserted after the run has read the article and before it writes the flag,
    // so a change made at this point makes the row differ from what the run read.
    if (change != rt::Change::Insert || ACG.ARTIKEL.str() != "X2") return;
    // A copy is changed and not ART itself, because ART is the record the run is still working
    // with.
    std::unique_ptr<rt::Record> other = ART.clone();
    static_cast<ARTIKEL&>(*other).OMSCHRIJVING = "Door een ander gewijzigd";
    // Writes straight to the table store at the row the run stands on, the way a change from
    // elsewhere would reach the table.
    Access::ARTIKEL->table_store()->update(Access::ARTIKEL->position().row, *other, nullptr);
  }});
  auto run = driver_->start("ProcessGroepCategorie", [] {
    ProcessGroepCategorie(5, 7, "T", 0);
    return 0;
  });
  // The progress window shows between its cycles; the message comes with the failed write.
  ASSERT_TRUE(ovtest::eventually([&] { return run.ended() || run.screen().kind() == rt::ui::WindowKind::Message; }));
  ASSERT_FALSE(run.ended()) << "the run went through";
  Screen box = run.screen();
  EXPECT_EQ(box.caption(), "Item niet gewijzigd");
  EXPECT_NE(box.message().text.find("Process:View"), std::string::npos) << box.message().text;
  box.answer(MessageAnswer::Ok);
  run.result();
  // The hook is registered for the table and not for this test, so it is taken away before later
  // tests insert links.
  rt::remove_change_hooks(hook);
  EXPECT_EQ(links(), std::vector<std::string>{"X1:7"});
  EXPECT_EQ(articles(), (std::vector<std::string>{"X1|1|0", "X2|0|0", "X3|0|0"}));
  EXPECT_EQ(recorder_->calls("WEB", "ARTIKEL"), std::vector<std::string>{"WEB ARTIKEL X1 1"});
}

TEST_F(GroepRunTest, ThePortalRunsLinkWithoutTouchingTheOnlineFlagAndKeepComposedAndSucceededArticlesOffline) {
  seed_group(5, "Portaal", "A");
  // One article for each rule: P1 is composed, P2 has a successor, P3 is plain and P4 is online
  // from the start.
  seed_articles(5, {{.code = "P1", .composed = 1}, {.code = "P2", .successor = "P3"}, {.code = "P3"},
                    {.code = "P4", .online = 1}});
  auto step = [&](std::int16_t category, const char* action) {
    auto run = driver_->start("ProcessGroepCategorieB2B", [=] {
      ProcessGroepCategorieB2B(5, category, action);
      return 0;
    });
    run.result();
  };
  // With a category the run changes links only: all four get one, P1 and P2 too, and no online
  // flag moves.
  step(4, "T");
  EXPECT_EQ(links(), (std::vector<std::string>{"P1:4", "P2:4", "P3:4", "P4:4"}));
  EXPECT_EQ(articles(), (std::vector<std::string>{"P1|0|0", "P2|0|0", "P3|0|0", "P4|0|1"}));
  // With category 0 the run works on the online flag and not on links. Only P3 changes: P1 and P2
  // are held back and P4 was online already, so a single message goes out.
  step(0, "T");
  EXPECT_EQ(articles(), (std::vector<std::string>{"P1|0|0", "P2|0|0", "P3|0|1", "P4|0|1"}));
  EXPECT_EQ(recorder_->calls("B2B", "ARTIKEL"), std::vector<std::string>{"B2B ARTIKEL 1 P3"});
  step(0, "G");
  EXPECT_EQ(articles(), (std::vector<std::string>{"P1|0|0", "P2|0|0", "P3|0|1", "P4|0|1"}));
  step(4, "V");
  EXPECT_EQ(links(), std::vector<std::string>{});
  // Removing clears the flag whoever set it: P4 was online before the first step and goes offline
  // together with P3.
  step(0, "V");
  EXPECT_EQ(articles(), (std::vector<std::string>{"P1|0|0", "P2|0|0", "P3|0|0", "P4|0|0"}));
  EXPECT_EQ(recorder_->calls("B2B", "ARTIKEL"),
            (std::vector<std::string>{"B2B ARTIKEL 1 P3", "B2B ARTIKEL 3 P3", "B2B ARTIKEL 3 P4"}));
  EXPECT_EQ(recorder_->calls("WEB", "ARTIKEL"), std::vector<std::string>{});
}

TEST_F(GroepRunTest, TheGroupPictureRunSendsOnlyWebArticlesThatLackAPictureOrDatasheet) {
  // Group 5 has a picture. Group 6, seeded with a name and a kind only, and number 77, which is
  // not seeded, must send nothing, although K1 by itself would qualify.
  insert(Access::GROEP, [] {
    GRP.NUMMER = 5;
    GRP.NAAM = "Fruit";
    GRP.SOORT = "A";
    GRP.AFBEELDING = "fruit.jpg";
  });
  seed_group(6, "Kaal", "A");
  // F3 has a datasheet but no picture and is still sent: lacking one of the two is enough. F6
  // lacks both but is not on the web.
  seed_articles(5, {{.code = "F1", .web = 1},
                    {.code = "F2", .web = 1, .picture = "f2.jpg", .datasheet = "f2.pdf"},
                    {.code = "F3", .web = 1, .datasheet = "f3.pdf"},
                    {.code = "F4", .web = 1, .picture = "f4.jpg", .datasheet = "f4.pdf"},
                    {.code = "F5", .web = 1},
                    {.code = "F6", .web = 0}});
  seed_articles(6, {{.code = "K1", .web = 1}});
  for (const char* group : {"5", "6", "77"}) {
    auto run = driver_->start("ProcessGroepAfbeelding", [group] {
      ProcessGroepAfbeelding(group);
      return 0;
    });
    run.result();
  }
  EXPECT_EQ(recorder_->calls("WEB", "ART"), (std::vector<std::string>{"WEB ART 2 F1", "WEB ART 2 F3", "WEB ART 2 F5"}));
}

// The tree's rows as "text icon" with an indent of two blanks per level.
std::vector<std::string> tree(const Screen& f) {
  std::vector<std::string> out;
  const rt::ui::ListData l = f.list("?Boom");
  // A row "Appels" at level 2 with icon 2 becomes "    Appels 2". In the trees below the root has
  // icon 0, a ticked category 1 and an unticked one 2.
  for (const rt::ui::ListRow& r : l.rows)
    out.push_back(std::string(static_cast<std::size_t>(r.level) * 2, ' ') + r.cells[0].text + " " +
                  std::to_string(r.cells[0].icon));
  return out;
}

TEST_F(GroepRunTest, TheTreeOpensANodeAtATimeTicksOneCategoryAndARunClearsTheTick) {
  seed_group(5, "Fruit", "A");
  seed_articles(5, {{.code = "F1"}});
  seed_category(1, 0, 0, "Fruit", 1);
  seed_category(2, 0, 0, "Groente", 2);
  seed_category(3, 1, 1, "Appels", 1);
  seed_category(4, 3, 2, "Elstar", 1);
  auto run = start_group(UpdateGroep, "A", 2, 5);
  Screen f = run.screen();
  ASSERT_EQ(f.caption(), "Groep wijzigen");
  f.choose_tab("?CurrentTab", "Web / online bestelsysteem");
  EXPECT_EQ(tree(f), (std::vector<std::string>{"Productcategorieën 0", "  Fruit 2", "  Groente 2"}));
  EXPECT_FALSE(f.enabled("?StartWeb"));
  f.expander("?Boom", 1, true);
  EXPECT_EQ(tree(f), (std::vector<std::string>{"Productcategorieën 0", "  Fruit 2", "    Appels 2", "  Groente 2"}));

  // A click ticks, the next one on the same category unticks; the root is no category.
  f.select_row("?Boom", 2);
  EXPECT_EQ(tree(f), (std::vector<std::string>{"Productcategorieën 0", "  Fruit 2", "    Appels 1", "  Groente 2"}));
  EXPECT_TRUE(f.enabled("?StartWeb"));
  // The portal's button needs an action chosen as well as a tick; it comes on only after the
  // choice further down.
  EXPECT_FALSE(f.enabled("?StartB2B"));
  f.select_row("?Boom", 2);
  EXPECT_EQ(tree(f)[2], "    Appels 2");
  EXPECT_FALSE(f.enabled("?StartWeb"));
  f.select_row("?Boom", 0);
  EXPECT_FALSE(f.enabled("?StartWeb"));

  f.press("?BoomPlus");
  EXPECT_EQ(tree(f), (std::vector<std::string>{"Productcategorieën 0", "  Fruit 2", "    Appels 2", "      Elstar 2",
                                               "  Groente 2"}));
  f.press("?BoomMin");
  EXPECT_EQ(tree(f), (std::vector<std::string>{"Productcategorieën 0", "  Fruit 2", "  Groente 2"}));

  // A run clears the tick and both category buttons.
  f.select_row("?Boom", 2);
  // With the tree closed row 2 is Groente, category 2, and no longer Appels, which is why the link
  // expected below is F1:2.
  f.choose("?LOC:ProductCategorieActieB2B", "Toevoegen");
  EXPECT_TRUE(f.enabled("?StartB2B"));
  f.press("?StartWeb");
  Screen ask = run.screen();
  EXPECT_EQ(ask.caption(), "Bevestiging");
  EXPECT_EQ(ask.message().text, "Weet u zeker dat u de gekozen selectie wilt uitvoeren?");
  ask.answer(MessageAnswer::Yes);
  // The progress window goes when the run has ended.
  ASSERT_TRUE(ovtest::eventually([&] { return run.screen().caption() == "Groep wijzigen"; }));
  f = run.screen();
  EXPECT_EQ(tree(f), (std::vector<std::string>{"Productcategorieën 0", "  Fruit 2", "  Groente 2"}));
  EXPECT_FALSE(f.enabled("?StartWeb"));
  EXPECT_FALSE(f.enabled("?StartB2B"));
  EXPECT_EQ(links(), std::vector<std::string>{"F1:2"});
  EXPECT_EQ(articles(), std::vector<std::string>{"F1|1|0"});
  f.press("?Annuleren");
  // Cancelling may end the form at once or put a question first; only a form that is still open is
  // answered.
  if (!run.ended()) run.screen().answer(MessageAnswer::Yes);
  run.result();
}

TEST_F(GroepRunTest, SaveAndStayStoresANewGroupAndSendsItsPictureFromItsOwnThread) {
  seed_ledger();
  seed_group(2, "Ander", "A");
  // The new group is number 3.
  seed_articles(3, {{.code = "N1", .web = 1}});
  // N2 lacks a picture too, but belongs to group 2, so a message for it would mean the run went
  // past the new group.
  seed_articles(2, {{.code = "N2", .web = 1}});
  seed_category(1, 0, 0, "Fruit", 1);
  auto run = start_group(UpdateGroep, "A", 1);
  Screen f = run.screen();
  // A group not stored yet has no articles to run over.
  f.select_row("?Boom", 1);
  EXPECT_EQ(tree(f)[1], "  Fruit 1");
  EXPECT_FALSE(f.enabled("?StartWeb"));
  f.type("?GRP:NAAM", "Nieuw");
  f.type("?GRP:REKENING", "1000");
  f.type("?GRP:REKENINGOPBRENGST", "8000");
  f.type("?GRP:REKENINGKOSTEN", "4000");
  f.type("?GRP:BTWCODE", "1");
  f.type("?GRP:BTWCODEINKOOP", "2");
  f.type("?GRP:DATASHEET", "nieuw.pdf");
  f.press("?GroepsafbeeldingKoppelen");
  // The button stores the group and keeps the form open, now as a change of a stored group. The
  // tick made before storing still counts, so the web button comes on.
  EXPECT_EQ(f.caption(), "Groep wijzigen");
  EXPECT_TRUE(f.enabled("?StartWeb"));
  EXPECT_EQ(groups(), (std::vector<std::string>{"2|Ander|A|0|0|0.00|0|", "3|Nieuw|A|1000|1|0.00|0|"}));
  // The run has a thread of its own; wait for its message, with a limit.
  ASSERT_TRUE(ovtest::eventually([&] { return !recorder_->calls("WEB", "ART").empty(); }));
  EXPECT_EQ(recorder_->calls("WEB", "ART"), std::vector<std::string>{"WEB ART 2 N1"});
  f.press("?Annuleren");
  if (!run.ended()) run.screen().answer(MessageAnswer::Yes);
  // The form is cancelled, yet the result is 1: the group had been stored by then.
  EXPECT_EQ(run.result(), 1);
}

}  // namespace
}  // namespace ovcodes::testing
