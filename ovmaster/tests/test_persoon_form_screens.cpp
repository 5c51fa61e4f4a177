// The contact person form of the relation form as the Qt front end draws it, on Qt's offscreen
// platform, kept beside the test program for a person to look at.
#include <gtest/gtest.h>

#include <memory>

#include "ovmaster/tests/person_form_support.h"
#include "runtime/qt/application.h"

namespace ovmaster::testing {
namespace {

using rt::ui::Request;
using rt::ui::testing::Screen;

// Fills a small set of records through the person form fixture, opens the form to change person 1
// of relation 5, and keeps a picture of each tab it visits. The Qt application starts once the
// base fixture stands and is dropped before that fixture goes down. The pictures are saved, not
// compared with earlier ones.
class PersoonFormScreens : public PersonFormTest {
protected:
  void SetUp() override {
    PersonFormTest::SetUp();
    app_ = std::make_unique<rt::qt::Application>(rt::qt::Application::Options{.offscreen = true});
    app_->show();
  }
  void TearDown() override {
    app_.reset();
    PersonFormTest::TearDown();
  }
  void shot(const Screen& s, const char* file) {
    // An ASSERT leaves only this helper, so when the window does not settle its picture is skipped
    // and the test goes on to the next tab.
    ASSERT_TRUE(app_->settle());
    EXPECT_TRUE(app_->save_screenshot(s.ref().id(), file)) << file;
  }

  std::unique_ptr<rt::qt::Application> app_;
};

TEST_F(PersoonFormScreens, TheFormOfALoginHolder) {
  country("NL", "Nederland");
  relation(5, "Akkerbouw De Vries");
  interest(1, "Veevoer");
  interest(2, "Kunstmest");
  person({.number = 1, .relation = 5, .name = "Vries", .email = "jan@devries.nl", .login = "jan@devries.nl",
          .online = 1, .postcode = "1012 AB", .place = "Amsterdam"});
  link(1, 2);
  stored_row(Access::FUNCTIE, [] {
    FNC.CODE = 1;
    FNC.OMSCHRIJVING = "Bedrijfsleider";
  });
  auto run = relation_form(Request::Change, 1, 5, 1, 1, 1);
  Screen f = run.screen();
  f.type("?PER:VOORNAAM", "Jan");
  f.type("?PER:TUSSENVOEGSEL", "de");
  f.type("?PER:TELEFOON", "0512-123456");
  f.choose("?PER:FUNCTIE", "Bedrijfsleider");
  shot(f, "ovmaster_persoon_form.png");
  f.choose_tab("?CurrentTab", "&Privé");
  shot(f, "ovmaster_persoon_form_prive.png");
  f.choose_tab("?CurrentTab", "CRM");
  shot(f, "ovmaster_persoon_form_crm.png");
  f.choose_tab("?CurrentTab", "Onlinebestelsysteem");
  shot(f, "ovmaster_persoon_form_online.png");
  f.press("?Annuleren");
  // The form has typed input by now, so cancelling may ask a question first. It is answered only
  // when a message window is really there, and before the result is asked for.
  if (run.screen().kind() == rt::ui::WindowKind::Message) run.screen().answer(rt::MessageAnswer::Yes);
  run.result();
}

}  // namespace
}  // namespace ovmaster::testing
