// Related articles: the two sides of the list, the head of a group kept in line with its rows
// however the window closes, a row moved to another group with that group's head in one
// transaction, and the replacement of a related article everywhere: every row or none, with
// each row's portal message carrying its old main and related article.
#include "ovmaster/articles/gerelateerd_artikel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/sync_producers.h"
#include "ovmaster/tests/ovmaster_fixture.h"
#include "runtime/data/file_manager.h"

namespace ovmaster::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::testing::Screen;
using Strings = std::vector<std::string>;

// The portal messages of related-article rows: "action main position related", and the old
// main and related article after a slash when the hand-over values were set.
class PortalCalls final : public ovbase::SyncProducers {
public:
  void B2BUPDATETABEL(std::string_view table, std::uint8_t action, std::string_view, std::string_view,
                      std::uint8_t) override {
    if (table != "GRA") return;
    std::string call = std::to_string(action) + " " + GRA.GERELATEERD.str() + " " + std::to_string(GRA.VOLGORDE.value()) +
                       " " + GRA.ARTIKEL.str();
    if (!B2B::SAVEGERELATEERDPARENT.empty() || !B2B::SAVEGERELATEERDCHILD.empty())
      call += " / " + B2B::SAVEGERELATEERDPARENT + " " + B2B::SAVEGERELATEERDCHILD;
    std::lock_guard lock(mutex_);
    calls_.push_back(call);
  }
  Strings taken() {
    std::lock_guard lock(mutex_);
    return std::exchange(calls_, {});
  }

private:
  std::mutex mutex_;
  Strings calls_;
};

class GerelateerdTest : public RelationTest, public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    RelationTest::SetUp();
    portal_ = std::make_shared<PortalCalls>();
    previous_ = ovbase::set_sync_producers(portal_);
    B2B::DIRECTSYNC = 1;
  }
  void TearDown() override {
    if (hook_ != 0) rt::remove_change_hooks(hook_);
    B2B::DIRECTSYNC = 0;
    ovbase::set_sync_producers(previous_);
    RelationTest::TearDown();
  }

  // Articles "code" described "Omschrijving code"; web-shop articles all but X1.
  bool seed(bool data_server = false) {
    if (data_server && !use_data_server()) return false;
    insert(Access::GROEP, [] {
      GRP.NUMMER = 1;
      GRP.SOORT = "A";
      GRP.NAAM = "Artikelen";
    });
    for (const char* code : {"A1", "B1", "B2", "B3", "C1", "D1", "N1", "X1"})
      insert(Access::ARTIKEL, [code] {
        ART.CODE = code;
        ART.OMSCHRIJVING = std::string("Omschrijving ") + code;
        ART.GROEP = 1;
        ART.WEB = std::string_view(code) != "X1";
      });
    return true;
  }

  // Rows written past the forms: main article, position, related article.
  void rows(std::initializer_list<std::tuple<const char*, int, const char*>> list) {
    for (auto [main, position, related] : list)
      insert(Access::GERELATEERDARTIKEL, [&] {
        GRA.GERELATEERD = main;
        GRA.VOLGORDE = position;
        GRA.ARTIKEL = related;
      });
  }
  void heads(std::initializer_list<const char*> list) {
    for (const char* h : list) insert(Access::GERELATEERD, [h] { GRL.ARTIKEL = h; });
  }

  // Every row as "main|position|related" in the order of the groups, and every head.
  static Strings stored_rows() {
    Strings out;
    rt::FileManager& f = *Access::GERELATEERDARTIKEL;
    EXPECT_EQ(f.open(), rt::Severity::Benign);
    f.set(&GRA.GerelateerdKey);
    while (f.try_next() == rt::data::Status::Ok)
      out.push_back(GRA.GERELATEERD.str() + "|" + std::to_string(GRA.VOLGORDE.value()) + "|" + GRA.ARTIKEL.str());
    f.close();
    return out;
  }
  static Strings stored_heads() {
    Strings out;
    rt::FileManager& f = *Access::GERELATEERD;
    EXPECT_EQ(f.open(), rt::Severity::Benign);
    f.set(&GRL.ArtikelKey);
    while (f.try_next() == rt::data::Status::Ok) out.push_back(GRL.ARTIKEL.str());
    f.close();
    return out;
  }

  rt::ui::testing::Run<int> window(const char* article = "A1") {
    return driver_->start("BrowseGerelateerdArtikel", [article] {
      GLOBALREQUEST = 0;
      BrowseGerelateerdArtikel(article, std::string("Omschrijving ") + article);
      return int{GLOBALRESPONSE};
    });
  }

  // The shown rows of the list, the columns of the side on display.
  static Strings shown(const Screen& s, bool main_side) {
    Strings out;
    for (const std::vector<std::string>& r : s.rows("?Browse"))
      out.push_back(strip(r[0]) + " " + (main_side ? r[1] + " " + r[2] : r[3] + " " + r[4]));
    return out;
  }

  std::shared_ptr<PortalCalls> portal_;
  std::shared_ptr<ovbase::SyncProducers> previous_;
  int hook_ = 0;
};

TEST_P(GerelateerdTest, BothSidesShowTheirRowsAndTheHeadFollowsTheRowsHoweverTheWindowCloses) {
  if (!seed(GetParam())) return;
  rows({{"A1", 1, "B1"}, {"A1", 2, "B2"}, {"C1", 4, "A1"}});
  // Closed with the close box, then with "Sluiten": a row added, then the last one deleted.
  for (const char* close : {"close box", "?Sluiten"}) {
    SCOPED_TRACE(close);
    const bool by_button = std::string_view(close) == "?Sluiten";
    auto run = window();
    Screen s = run.screen();
    EXPECT_EQ(s.caption(), "Gerelateerde artikelen aan A1 Omschrijving A1");
    if (!by_button) {
      EXPECT_EQ(shown(s, true), (Strings{"1 B1 Omschrijving B1", "2 B2 Omschrijving B2"}));
      s.press("?Toevoegen");
      Screen form = run.screen();
      EXPECT_EQ(form.caption(), "Een artikelrelatie toevoegen (bijartikel)");
      EXPECT_EQ(strip(form.value("?GRA:VOLGORDE")), "3");
      form.type("?GRA:ARTIKEL", "B3");
      form.press("?OK");
      EXPECT_EQ(shown(run.screen(), true),
                (Strings{"1 B1 Omschrijving B1", "2 B2 Omschrijving B2", "3 B3 Omschrijving B3"}));
      s.choose_tab("?CurrentTab", "Is bijartikel van");
      EXPECT_EQ(shown(s, false), Strings{"4 C1 Omschrijving C1"});
      std::vector<int> widths;
      for (const rt::ui::ListColumn& c : s.control("?Browse").list.columns) widths.push_back(c.width);
      EXPECT_EQ(widths, (std::vector<int>{28, 0, 0, 60, 160}));
      // Closed on the other side: the article's own group still counts.
      s.close();
      run.result();
      EXPECT_EQ(stored_heads(), Strings{"A1"});
    } else {
      EXPECT_TRUE(s.enabled("?Vervang"));
      for (int i = 0; i < 3; ++i) {
        s.select_row("?Browse", 0);
        s.press("?Verwijderen");
        run.screen().answer(MessageAnswer::Yes);
      }
      EXPECT_EQ(shown(run.screen(), true), Strings{});
      EXPECT_FALSE(s.enabled("?Vervang"));
      s.press("?Sluiten");
      EXPECT_EQ(run.result(), 1);
      // The article is related article of C1 still, whose group has no head: not this window's.
      EXPECT_EQ(stored_heads(), Strings{});
    }
  }
  EXPECT_EQ(stored_rows(), Strings{"C1|4|A1"});
}

TEST_P(GerelateerdTest, ALeftoverHeadOfAnArticleThatIsMainArticleOfNothingGoes) {
  if (!seed(GetParam())) return;
  rows({{"C1", 1, "A1"}});
  heads({"A1", "C1"});
  // Started by name with the code and the description.
  auto run = driver_->start("BROWSEGERELATEERDARTIKEL", [] {
    GLOBALREQUEST = 0;
    (*Ovmaster::find_export("BrowseGerelateerdArtikel"))({"A1", "Omschrijving A1"});
    return 0;
  });
  EXPECT_EQ(run.screen().caption(), "Gerelateerde artikelen aan A1 Omschrijving A1");
  run.screen().close();
  run.result();
  EXPECT_EQ(stored_heads(), Strings{"C1"});
}

TEST_P(GerelateerdTest, AViewOpensNoFormAtAll) {
  if (!seed(GetParam())) return;
  rows({{"A1", 1, "B1"}});
  auto run = driver_->start("BrowseGerelateerdArtikel", [] {
    GLOBALREQUEST = 6;
    BrowseGerelateerdArtikel("A1", "Omschrijving A1");
    return 0;
  });
  Screen s = run.screen();
  s.select_row("?Browse", 0);
  for (const char* button : {"?Toevoegen", "?Wijzigen", "?Verwijderen"}) EXPECT_FALSE(s.enabled(button)) << button;
  EXPECT_TRUE(s.hidden("?Raadplegen"));
  s.open_row("?Browse", 0);
  EXPECT_EQ(run.screen().caption(), "Gerelateerde artikelen aan A1 Omschrijving A1");
  s.close();
  run.result();
}

TEST_P(GerelateerdTest, AnotherMainArticleMovesTheRowToTheEndOfItsGroupWithItsNewHeadInOneWrite) {
  if (!seed(GetParam())) return;
  rows({{"C1", 1, "A1"}, {"C1", 2, "B1"}, {"D1", 1, "B2"}, {"D1", 5, "B3"}});
  heads({"C1"});
  for (bool head_refused : {true, false}) {
    SCOPED_TRACE(head_refused);
    if (head_refused)
      // The new head's write fails: a code its column cannot hold.
      hook_ = rt::add_change_hooks("GERELATEERD", {.before = [](rt::FileManager&, rt::Change change) {
        if (change == rt::Change::Insert) GRL.ARTIKEL = "\xF0\x9F\x98\x80";
      }});
    auto run = window();
    Screen s = run.screen();
    s.choose_tab("?CurrentTab", "Is bijartikel van");
    s.select_row("?Browse", 0);
    s.press("?Wijzigen");
    Screen form = run.screen();
    EXPECT_EQ(form.caption(), "Een artikelrelatie wijzigen (hoofdartikel)");
    form.type("?GRA:GERELATEERD", "D1");
    form.press("?OK");
    if (head_refused) {
      Screen box = run.screen();
      EXPECT_EQ(box.caption(), "Item niet aangemaakt");
      EXPECT_NE(box.message().text.find("GERELATEERD"), std::string::npos) << box.message().text;
      box.answer(MessageAnswer::Ok);
      EXPECT_EQ(run.screen().caption(), "Een artikelrelatie wijzigen (hoofdartikel)");
      run.screen().press("?Annuleren");
      run.screen().answer(MessageAnswer::Yes);  // the typed main article given up
      rt::remove_change_hooks(hook_);
      hook_ = 0;
      EXPECT_EQ(stored_rows(), (Strings{"C1|1|A1", "C1|2|B1", "D1|1|B2", "D1|5|B3"}));
      EXPECT_EQ(stored_heads(), Strings{"C1"});
      EXPECT_EQ(portal_->taken(), Strings{});
    } else {
      EXPECT_EQ(shown(run.screen(), false), Strings{"6 D1 Omschrijving D1"});
      EXPECT_EQ(stored_rows(), (Strings{"C1|2|B1", "D1|1|B2", "D1|5|B3", "D1|6|A1"}));
      EXPECT_EQ(stored_heads(), (Strings{"C1", "D1"}));
      EXPECT_EQ(portal_->taken(), Strings{"2 D1 6 A1 / C1 A1"});
    }
    s.close();
    run.result();
  }
}

TEST_P(GerelateerdTest, TheReplacementChangesEveryRowOrNoneAndEachMessageCarriesItsOldKeys) {
  if (!seed(GetParam())) return;
  rows({{"A1", 1, "B1"}, {"A1", 2, "B2"}, {"C1", 1, "B1"}, {"D1", 3, "B1"}});
  const Strings before = stored_rows();
  auto replace = [this](const char* to) {
    return driver_->start("Vervang", [to] {
      const Replacement r = replace_related("B1", to);
      return std::to_string(r.count) + " " + r.refusal;
    }).result();
  };
  // Refused before any row changes; then a write refused half-way (the second row's).
  EXPECT_EQ(replace("ZZ"), "0 gevonden");
  EXPECT_EQ(replace("X1"), "0 online beschikbaar");
  auto writes = std::make_shared<int>(0);
  hook_ = rt::add_change_hooks("GERELATEERDARTIKEL", {.before = [writes](rt::FileManager&, rt::Change change) {
    if (change == rt::Change::Update && ++*writes == 2) GRA.VOLGORDE = 300;
  }});
  const std::string failed = replace("N1");
  EXPECT_EQ(failed.rfind("0 (volledig) bijgewerkt|De relatie met hoofdartikel C1 (nr. 1) kan niet worden gewijzigd", 0), 0u)
      << failed;
  EXPECT_NE(failed.find("|Er is niets gewijzigd."), std::string::npos) << failed;
  rt::remove_change_hooks(hook_);
  hook_ = 0;
  EXPECT_EQ(stored_rows(), before);
  EXPECT_EQ(portal_->taken(), Strings{});

  // Through the window from the list: every relation of B1, each message with its own old main.
  auto run = window();
  Screen s = run.screen();
  s.select_row("?Browse", 0);
  s.press("?Vervang");
  Screen w = run.screen();
  EXPECT_EQ(w.caption(), "Vervang artikel B1 Omschrijving B1");
  EXPECT_EQ(w.text("?Tekst2"), "het (bij)artikel B1 vervangen door het artikel dat u hieronder opgeeft.");
  EXPECT_TRUE(w.hidden("?Resultaat"));
  w.type("?LOC:Nieuw", "N1");
  EXPECT_EQ(w.text("?Omschrijving"), "Omschrijving N1");
  w.press("?OK");
  EXPECT_EQ(w.text("?Resultaat"), "Er zijn 3 gerelateerde artikelen vervangen.");
  EXPECT_TRUE(w.hidden("?OK"));
  EXPECT_FALSE(w.enabled("?LOC:Nieuw"));
  EXPECT_EQ(w.text("?Annuleren"), "Klaar");
  w.press("?Annuleren");
  EXPECT_EQ(shown(run.screen(), true), (Strings{"1 N1 Omschrijving N1", "2 B2 Omschrijving B2"}));
  s.close();
  run.result();
  EXPECT_EQ(stored_rows(), (Strings{"A1|1|N1", "A1|2|B2", "C1|1|N1", "D1|3|N1"}));
  Strings messages = portal_->taken();
  std::sort(messages.begin(), messages.end());
  EXPECT_EQ(messages, (Strings{"2 A1 1 N1 / A1 B1", "2 C1 1 N1 / C1 B1", "2 D1 3 N1 / D1 B1"}));
}

INSTANTIATE_TEST_SUITE_P(Stores, GerelateerdTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "PostgreSQL" : "SQLite"; });

}  // namespace
}  // namespace ovmaster::testing
