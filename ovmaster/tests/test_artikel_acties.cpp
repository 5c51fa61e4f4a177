// The article form's actions on a small form of the article's own fields: Ctrl+W and the new
// code that every row naming the article follows in one save (or none does), the side windows
// per request, right and code, the flag, the language buttons and the pictures' folder.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/dictionary/sync_producers.h"
#include "ovbase/dictionary/sync_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/windows.h"
#include "ovmaster/articles/artikel_acties.h"
#include "ovmaster/articles/artikel_form.h"
#include "ovmaster/ovmaster.h"
#include "ovmaster/tests/artikel_acties_form.h"
#include "ovmaster/tests/ovmaster_fixture.h"
#include "runtime/data/relation_manager.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/qt/application.h"
#include "runtime/ui/kit/form.h"

namespace ovmaster::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::KeyCode;
using rt::ui::Request;
using rt::ui::testing::Screen;

std::string text(const rt::Record& r, const rt::FieldBase& f) {
  return std::string(r.field(f.number()).get_text());
}

class ArtikelActiesTest : public RelationTest {
protected:
  void SetUp() override {
    RelationTest::SetUp();
    if (on_data_server_ && !use_data_server()) GTEST_SKIP();
    insert(Access::GROEP, [] {
      GRP.NUMMER = 1;
      GRP.NAAM = "Drinkbakken";
      GRP.SOORT = "A";
    });
    for (const char* code : {"UK", "DE"})
      insert(Access::TAAL, [&] { TAL.CODE = code; });
  }
  void TearDown() override {
    for (int right : rights_refused_) GLO::USERBEVOEGDHEID[right] = 0;
    ovbase::set_procedure_finder(nullptr);
    GLO::MAPAFBEELDING = "";
    GLO::MAPDATASHEET = "";
    RelationTest::TearDown();
  }
  bool on_data_server_ = false;

  static void article(const char* code, std::function<void()> more = {}) {
    insert(Access::ARTIKEL, [&] {
      ART.CODE = code;
      ART.OMSCHRIJVING = std::string("Artikel ") + code;
      ART.GROEP = 1;
      ART.EENHEIDPRIJS = 1;
      if (more) more();
    });
  }

  // OUD with its rows under the dictionary's relations (a text, stock, its own composition and
  // a place in another's), and the rows outside them: another article's follow-up article and
  // the WooCommerce link.
  void seed_world() {
    article("OUD", [] { ART.VOORRAAD = 1; });
    article("X-1");
    article("P-1", [] { ART.SAMENGESTELDPRODUCT = 1; });
    article("VOLG", [] {
      ART.WEB = 1;
      ART.VERVOLGARTIKEL = "OUD";
      ART.VERVOLGAANTAL = 1;
    });
    for (auto [product, component] : {std::pair{"OUD", "X-1"}, std::pair{"P-1", "OUD"}}) {
      insert(Access::PRODUCT, [&] { PRD.ARTIKEL = product; });
      insert(Access::SAMENSTELLING, [&] {
        SAM.PRODUCT = product;
        SAM.ARTIKEL = component;
        SAM.REGEL = 1;
        SAM.AANTAL = 2;
      });
    }
    insert(Access::TAALARTIKEL, [] {
      TLA.ARTIKEL = "OUD";
      TLA.TAAL = "UK";
      TLA.OMSCHRIJVING = "Trough";
    });
    insert(Access::VOORRAAD, [] {
      VRD.ARTIKEL = "OUD";
      VRD.MAGAZIJN = 1;
    });
    insert(Access::WCKOPPELING, [] {
      WCK.ID = 77;
      WCK.ARTIKEL = "OUD";
    });
  }

  template <class Format>
  static void read_rows(rt::FileManager* file, std::vector<std::string>& out, Format format) {
    rt::View v(*file);
    ASSERT_EQ(v.open(), rt::data::Status::Ok);
    for (rt::data::Status st = v.first(100); st == rt::data::Status::Ok && v.size() > 0;) {
      for (int i = 0; i < v.size(); ++i) {
        const std::string row = format(v.row(i));
        if (!row.empty()) out.push_back(row);
      }
      if (v.size() < 100) break;
      st = v.after(v.position(v.size() - 1), 100);
    }
    v.close();
  }

  // Every row that names an article, by table.
  static std::set<std::string> world() {
    std::vector<std::string> rows;
    read_rows(Access::ARTIKEL, rows, [](const rt::Record& r) {
      return "ART " + text(r, ART.CODE) + ">" + text(r, ART.VERVOLGARTIKEL);
    });
    read_rows(Access::PRODUCT, rows, [](const rt::Record& r) { return "PRD " + text(r, PRD.ARTIKEL); });
    read_rows(Access::SAMENSTELLING, rows, [](const rt::Record& r) {
      return "SAM " + text(r, SAM.PRODUCT) + "/" + text(r, SAM.ARTIKEL);
    });
    read_rows(Access::TAALARTIKEL, rows, [](const rt::Record& r) {
      return "TLA " + text(r, TLA.ARTIKEL) + "/" + text(r, TLA.TAAL);
    });
    read_rows(Access::VOORRAAD, rows, [](const rt::Record& r) { return "VRD " + text(r, VRD.ARTIKEL); });
    read_rows(Access::WCKOPPELING, rows, [](const rt::Record& r) {
      return "WCK " + r.field(WCK.ID.number()).to_display() + " " + text(r, WCK.ARTIKEL);
    });
    return {rows.begin(), rows.end()};
  }

  // The form on a stored article (`code`) or a new one (blank), with `request`: the small form,
  // or with `whole` the article form itself.
  rt::ui::testing::Run<int> form(Request request, std::string code, bool whole = false) {
    return driver_->start("UpdateArtikel", [=] {
      Relate::ARTIKEL->open();
      ART.clear();
      if (!code.empty()) {
        ART.CODE = code;
        Access::ARTIKEL->fetch(ART.CodeKey);
      }
      auto state = std::make_shared<ArtikelFormState>();
      state->request = request;
      state->code = code;
      ovlogic::set_request(request);
      if (whole)
        UpdateArtikel();
      else
        ovlogic::run_form(small_form(state), Ovmaster::settings());
      const int response = GLOBALRESPONSE;
      Relate::ARTIKEL->close();
      return response;
    });
  }

  template <class Run>
  static void cancel(Run& run, Screen& f) {
    f.press("?Annuleren");
    if (!run.ended()) run.screen().answer(MessageAnswer::Yes);
    run.result();
  }

  static void ctrl_w(Screen& f) { f.key(rt::ui::ctrl(rt::ui::letter('w'))); }

  void refuse(int right) {
    GLO::USERBEVOEGDHEID[right] = 1;
    rights_refused_.push_back(right);
  }

  // The program's procedures of other subsystems, holding these names: each notes its call.
  void procedures(std::set<std::string> names) {
    ovbase::set_procedure_finder([this, names](std::string_view name) -> ovbase::NamedProcedure {
      if (!names.count(std::string(name))) return {};
      return [this, n = std::string(name)](const std::vector<std::string>& arguments) {
        std::string call = n + "(";
        for (std::size_t i = 0; i < arguments.size(); ++i) call += (i ? ",\"" : "\"") + arguments[i] + "\"";
        const std::lock_guard lock(mutex_);
        started_.push_back(call + ")");
        cv_.notify_all();
      };
    });
  }
  std::vector<std::string> started(std::size_t count) {
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, std::chrono::seconds(10), [&] { return started_.size() >= count; });
    return started_;
  }

  std::vector<int> rights_refused_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::string> started_;
};

// Notes the web shop's article messages.
class ShopMessages final : public ovbase::SyncProducers {
public:
  void WEBUPDATETABEL(std::string_view table, std::uint8_t action) override {
    if (table == "ART") note("WEB ART " + std::to_string(action) + " " + std::string(ART.CODE.get_text()));
  }
  void WEBUPDATEARTIKEL(std::string_view article, std::string_view action) override {
    note("WEBUPDATEARTIKEL " + std::string(article) + " " + std::string(action));
  }
  std::vector<std::string> take() {
    const std::lock_guard lock(mutex_);
    return std::exchange(calls_, {});
  }

private:
  void note(std::string call) {
    const std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }
  std::mutex mutex_;
  std::vector<std::string> calls_;
};

class ArtikelActiesStoresTest : public ArtikelActiesTest, public ::testing::WithParamInterface<bool> {
protected:
  ArtikelActiesStoresTest() { on_data_server_ = GetParam(); }
  void renames_everything(bool whole);
};

// Ctrl+W opens the code; on "OK" the article and every row that names it go to the new code
// together, the follow-up article of a web article with a web-shop change (not an addition).
void ArtikelActiesStoresTest::renames_everything(bool whole) {
  seed_world();
  const std::set<std::string> before = world();
  for (const char* row : {"ART VOLG>OUD", "PRD OUD", "SAM OUD/X-1", "SAM P-1/OUD", "TLA OUD/UK", "VRD OUD", "WCK 77 OUD"})
    ASSERT_TRUE(before.count(row)) << row;
  auto shop = std::make_shared<ShopMessages>();
  const std::shared_ptr<ovbase::SyncProducers> previous = ovbase::set_sync_producers(shop);
  GLO::WEBSYNCOUTDIRECT = 1;

  auto run = form(Request::Change, "OUD", whole);
  Screen f = run.screen();
  EXPECT_FALSE(f.enabled("?ART:CODE"));
  ctrl_w(f);
  EXPECT_TRUE(f.enabled("?ART:CODE"));
  EXPECT_EQ(f.focus(), "?ART:CODE");
  f.type("?ART:CODE", "NIEUW");
  f.press("?OK");
  EXPECT_EQ(run.result(), 1);
  GLO::WEBSYNCOUTDIRECT = 0;
  ovbase::set_sync_producers(previous);

  std::set<std::string> expected;
  for (std::string row : before) {
    for (std::size_t at = row.find("OUD"); at != std::string::npos; at = row.find("OUD"))
      row.replace(at, 3, "NIEUW");
    expected.insert(row);
  }
  EXPECT_EQ(world(), expected);
  EXPECT_EQ(shop->take(), std::vector<std::string>{"WEB ART 2 VOLG"});
}

TEST_P(ArtikelActiesStoresTest, ANewCodeIsTakenByEveryRowThatNamesTheArticle) { renames_everything(false); }
TEST_P(ArtikelActiesStoresTest, TheArticleFormRenamesAsWell) { renames_everything(true); }

INSTANTIATE_TEST_SUITE_P(Stores, ArtikelActiesStoresTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "PostgreSql" : "Sqlite"; });

// A code another article has is refused before anything is written; a row that cannot follow
// half-way (the new code's WooCommerce link is taken) rolls every row back to the old code.
TEST_F(ArtikelActiesTest, ARefusedOrFailedNewCodeLeavesEverythingUnderTheOldOne) {
  seed_world();
  insert(Access::WCKOPPELING, [] {
    WCK.ID = 78;
    WCK.ARTIKEL = "NIEUW";
  });
  const std::set<std::string> before = world();

  auto run = form(Request::Change, "OUD");
  Screen f = run.screen();
  ctrl_w(f);
  f.type("?ART:CODE", "p-1");
  f.press("?OK");
  Screen box = run.screen();
  EXPECT_EQ(box.message().text, "Artikelcode p-1 is al in gebruik.");
  box.answer(MessageAnswer::Ok);
  EXPECT_EQ(f.focus(), "?ART:CODE");
  EXPECT_EQ(world(), before);

  f.type("?ART:CODE", "NIEUW");
  f.press("?OK");
  box = run.screen();
  EXPECT_EQ(box.message().title, "Fout");
  EXPECT_NE(box.message().text.find("WooCommerce"), std::string::npos) << box.message().text;
  box.answer(MessageAnswer::Ok);
  EXPECT_EQ(run.screen().ref(), f.ref());
  EXPECT_EQ(world(), before);
  cancel(run, f);
  EXPECT_EQ(world(), before);
}

// An article that is or was on the web shop or the portal keeps its code; a second Ctrl+W
// locks an opened code again.
TEST_F(ArtikelActiesTest, CtrlWIsRefusedForAWebArticleAndTogglesOtherwise) {
  const struct {
    const char* code;
    int web, online;
    const char* untick;  // the check box cleared before Ctrl+W: the flag of the last save stays
  } cases[] = {
      {"W1", 1, 0, nullptr},
      {"W2", 0, 1, nullptr},
      {"W3", 1, 0, "?ART:WEB"},
      {"W4", 0, 1, "?ART:ONLINE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    article(c.code, [&] {
      ART.WEB = c.web;
      ART.ONLINE = c.online;
    });
    auto run = form(Request::Change, c.code);
    Screen f = run.screen();
    if (c.untick != nullptr) f.check(c.untick, false);
    ctrl_w(f);
    Screen box = run.screen();
    EXPECT_EQ(box.message().title, "Webartikel");
    EXPECT_EQ(box.message().text, "U kunt de artikelcode niet wijzigen als het artikel in de webshop staat.");
    EXPECT_EQ(box.message().icon, rt::MessageIcon::Stop);
    box.answer(MessageAnswer::Ok);
    EXPECT_FALSE(f.enabled("?ART:CODE"));
    cancel(run, f);
  }
  article("GEWOON");
  auto run = form(Request::Change, "GEWOON");
  Screen f = run.screen();
  ctrl_w(f);
  EXPECT_TRUE(f.enabled("?ART:CODE"));
  ctrl_w(f);
  EXPECT_FALSE(f.enabled("?ART:CODE"));
  cancel(run, f);
}

// The side windows of other subsystems start with the stored code, each only where it exists,
// its right allows it and the article is stored under the code the form shows.
TEST_F(ArtikelActiesTest, SideWindowsFollowRequestRightPresenceAndCode) {
  seed_world();
  procedures({"BrowseArtikelHistorieVerkopen", "BrowseVoorraadInfo", "BrowseArtikelkaart"});
  {
    auto run = form(Request::Change, "OUD");
    Screen f = run.screen();
    EXPECT_TRUE(f.enabled("?BUTTON:HISTORIE:VERKOPEN"));
    EXPECT_FALSE(f.enabled("?BUTTON:HISTORIE:INKOPEN"));  // not in this program
    EXPECT_EQ(f.tooltip("?BUTTON:VOORRAAD"), "Toon actuele voorraadinformatie (F4)");
    EXPECT_FALSE(f.hidden("?BUTTON:KOMTVOORIN"));  // OUD is a component of P-1
    f.key(rt::ui::plain(KeyCode::F3));
    f.key(rt::ui::shift(KeyCode::F4));
    // Each on a thread of its own: in either order.
    const std::vector<std::string> calls = started(2);
    EXPECT_EQ(std::set<std::string>(calls.begin(), calls.end()),
              (std::set<std::string>{"BrowseArtikelHistorieVerkopen(\"OUD\")", "BrowseArtikelkaart(\"OUD\",\"\")"}));
    // Not a stock article: no stock buttons.
    f.check("?ART:VOORRAAD", false);
    EXPECT_TRUE(f.hidden("?BUTTON:VOORRAAD"));
    EXPECT_TRUE(f.hidden("?BUTTON:ARTIKELKAART"));
    f.check("?ART:VOORRAAD", true);
    // A code not stored yet: nothing is keyed by it.
    ctrl_w(f);
    f.type("?ART:CODE", "NIEUW");
    for (const char* button : {"?BUTTON:HISTORIE:VERKOPEN", "?BUTTON:VOORRAAD", "?BUTTON:ARTIKELKAART",
                               "?BUTTON:KOMTVOORIN", "?PRODUCTGERELATEERD", "?TaalUK"})
      EXPECT_FALSE(f.enabled(button)) << button;
    cancel(run, f);
  }
  refuse(205);
  refuse(401);
  for (Request request : {Request::Change, Request::Insert}) {
    auto run = form(request, request == Request::Insert ? "" : "P-1");
    Screen f = run.screen();
    for (const char* button : {"?BUTTON:HISTORIE:VERKOPEN", "?BUTTON:VOORRAAD", "?BUTTON:ARTIKELKAART"})
      EXPECT_FALSE(f.enabled(button)) << button;
    EXPECT_TRUE(f.hidden("?BUTTON:KOMTVOORIN"));
    EXPECT_EQ(f.enabled("?BUTTON:SAMENGESTELDPRODUCT"), request == Request::Change);  // P-1 is composed
    cancel(run, f);
  }
}

// The flag button lets the user choose a flag and shows it; the language buttons open the
// text of their language, for a change where there is one; a language TAAL lacks is off.
TEST_F(ArtikelActiesTest, TheFlagAndTheLanguageButtons) {
  seed_world();
  auto run = form(Request::Change, "OUD");
  Screen f = run.screen();
  EXPECT_EQ(f.tooltip("?ART:VLAG"), "Markeer artikel met een vlag");
  f.press("?ART:VLAG");
  Screen picker = run.screen();
  EXPECT_EQ(picker.caption(), "Kies een kleur");
  picker.select_row("?Kleuren", 3);
  picker.press("?Kiezen");
  EXPECT_NE(f.control("?ART:VLAG").icon, "");

  EXPECT_FALSE(f.enabled("?TaalFR"));
  EXPECT_EQ(f.tooltip("?TaalUK"), "Omschrijving in het engels");
  for (auto [button, caption] : {std::pair{"?TaalUK", "Omschrijving wijzigen"},
                                 std::pair{"?TaalDE", "Een nieuwe omschrijving toevoegen"}}) {
    f.press(button);
    Screen text = run.screen();
    EXPECT_EQ(text.caption(), caption);
    EXPECT_FALSE(text.enabled("?TLA:TAAL"));
    text.press("?Annuleren");
    if (run.screen().ref() != f.ref()) run.screen().answer(MessageAnswer::Yes);
  }
  f.press("?OK");
  EXPECT_EQ(run.result(), 1);
  rt::OpenGuard open(*Access::ARTIKEL);
  ART.CODE = "OUD";
  ASSERT_EQ(Access::ARTIKEL->fetch(ART.CodeKey), rt::Severity::Benign);
  EXPECT_EQ(ART.VLAG.value(), 3);
}

// A picture chosen in the picture folder is stored below it; "Open PDF document" is there only with a datasheet.
TEST_F(ArtikelActiesTest, PicturesAreStoredBelowTheirFolder) {
  seed_world();
  const std::filesystem::path pictures = folder_ / "Afbeeldingen";
  std::filesystem::create_directories(pictures / "Bakken");
  GLO::MAPAFBEELDING = pictures.string();
  auto run = form(Request::Change, "OUD");
  Screen f = run.screen();
  EXPECT_TRUE(f.hidden("?OpenPDF"));
  f.press("?ART:AFBEELDING2Kies");
  Screen d = run.screen();
  EXPECT_EQ(d.dialog().title, "Selecteer een afbeelding");
  EXPECT_EQ(d.dialog().filters.front().text, "Afbeeldingen");
  d.answer(rt::ui::DialogAnswer{.chosen = true, .file = (pictures / "Bakken" / "bak.png").string()});
  EXPECT_EQ(strip(f.value("?ART:AFBEELDING2")), "Bakken/bak.png");
  f.type("?ART:DATASHEET", "bak.pdf");
  EXPECT_FALSE(f.hidden("?OpenPDF"));
  cancel(run, f);
}

// The command buttons and the picture tab as the Qt front end draws them (offscreen), kept
// beside the test program for a person to look at.
TEST_F(ArtikelActiesTest, Screens) {
  seed_world();
  procedures({"BrowseArtikelHistorieVerkopen", "BrowseArtikelHistorieInkopen", "BrowseVoorraadInfo",
              "BrowseArtikelkaart"});
  const std::filesystem::path pictures = folder_ / "Afbeeldingen";
  std::filesystem::create_directories(pictures);
  GLO::MAPAFBEELDING = pictures.string();
  {
    // A small picture: a blue field with a white bar.
    std::ofstream ppm(pictures / "bak.ppm", std::ios::binary);
    ppm << "P6\n96 64\n255\n";
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 96; ++x) {
        const bool bar = y > 26 && y < 38 && x > 10 && x < 86;
        ppm.put(static_cast<char>(bar ? 255 : 40)).put(static_cast<char>(bar ? 255 : 90)).put(static_cast<char>(bar ? 255 : 170));
      }
  }
  {
    rt::OpenGuard open(*Access::ARTIKEL);
    ART.CODE = "OUD";
    ASSERT_EQ(Access::ARTIKEL->fetch(ART.CodeKey), rt::Severity::Benign);
    ART.VLAG = 2;
    ART.AFBEELDING1 = "bak.ppm";
    ART.DATASHEET = "bak.pdf";
    ASSERT_EQ(Access::ARTIKEL->update(), rt::Severity::Benign);
  }
  rt::qt::Application app(rt::qt::Application::Options{.offscreen = true});
  app.show();
  auto run = form(Request::Change, "OUD");
  Screen f = run.screen();
  ASSERT_TRUE(app.settle());
  EXPECT_TRUE(app.save_screenshot(f.ref().id(), "ovmaster_artikel_acties.png"));
  f.choose_tab("?CurrentTab", "Af&beeldingen");
  ASSERT_TRUE(app.settle());
  EXPECT_TRUE(app.save_screenshot(f.ref().id(), "ovmaster_artikel_afbeeldingen.png"));
  cancel(run, f);
}

}  // namespace
}  // namespace ovmaster::testing
