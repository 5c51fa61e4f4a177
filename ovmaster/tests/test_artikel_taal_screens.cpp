// The text of an article in one language as the Qt front end draws it, on Qt's offscreen
// platform, kept beside the test program for a person to look at.
#include <gtest/gtest.h>

#include <memory>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovmaster/articles/artikel_taal.h"
#include "ovmaster/tests/ovmaster_fixture.h"
#include "runtime/data/relation_manager.h"
#include "runtime/qt/application.h"

namespace ovmaster::testing {
namespace {

using rt::ui::testing::Screen;

// Steers the form through the test driver while a Qt application is up, so that the session under
// test is also the one drawn. The test stores a language and a text, opens the form on that row,
// saves its picture and cancels. No pixels are compared: the picture step fails only when settling
// or saving does.
class ArtikelTaalScreens : public RelationTest {
protected:
  void SetUp() override {
    RelationTest::SetUp();
    app_ = std::make_unique<rt::qt::Application>(rt::qt::Application::Options{.offscreen = true});
    app_->show();
  }
  void TearDown() override {
    // Reverse order of SetUp: the application goes before the base fixture is torn down.
    app_.reset();
    RelationTest::TearDown();
  }
  void shot(const Screen& s, const char* file) {
    // A failed ASSERT leaves only this helper, so the caller still goes on to cancel the form.
    ASSERT_TRUE(app_->settle());
    EXPECT_TRUE(app_->save_screenshot(s.ref().id(), file)) << file;
  }

  std::unique_ptr<rt::qt::Application> app_;
};

TEST_F(ArtikelTaalScreens, TheEnglishTextOfAnArticle) {
  insert(Access::TAAL, [] {
    TAL.CODE = "UK";
    TAL.OMSCHRIJVING = "Engels";
  });
  insert(Access::TAALARTIKEL, [] {
    TLA.ARTIKEL = "DB-200";
    TLA.TAAL = "UK";
    TLA.OMSCHRIJVING = "Drinking trough 200 l, galvanised";
    TLA.EENHEID = "pcs";
    TLA.ZOEKCODE = "TROUGH";
    TLA.OMSCHRIJVINGUITGEBREID = "Hot-dip galvanised steel trough with float valve and drain plug.";
    TLA.PRODUCTINFORMATIE = "Suitable for cattle and horses. Capacity 200 litres, length 150 cm.";
    TLA.DATASHEET = "Drinkbakken/db-200-en.pdf";
  });
  auto run = driver_->start("UpdateArtikelTaal", [] {
    Relate::TAALARTIKEL->open();
    TLA.ARTIKEL = "DB-200";
    TLA.TAAL = "UK";
    // Looks the row up by the two key fields set just above; request 2 then opens it for change.
    Access::TAALARTIKEL->fetch(TLA.ArtikelKey);
    GLOBALREQUEST = 2;
    UpdateArtikelTaal("DB-200", "UK");
    Relate::TAALARTIKEL->close();
    return 0;
  });
  Screen f = run.screen();
  shot(f, "ovmaster_artikel_taal.png");
  // The form must be closed before the result is collected, as the procedure returns only
  // afterwards.
  f.press("?Annuleren");
  run.result();
}

}  // namespace
}  // namespace ovmaster::testing
