// The declared form's fields that are not a table's field as it stands: a password entry over
// a field that keeps what a hash makes of it, a check box bound to a value the form's hooks
// keep and store in the save, and a figure the hooks compute beside a spin box of their own.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "runtime/ui/binding.h"
#include "runtime/ui/kit/tests/kit_fixture.h"

namespace rt::ui::kit_testing {
namespace {

using fixture::CodeTableTest;
using testing::Screen;

// The name keeps "#" and the password: a stand-in for a hash, which the test can read back.
bool fake_hash(std::string_view typed, std::string& stored) {
  stored = "#" + std::string(typed);
  return true;
}

// What the form's own value went through, read after the window's thread has ended.
struct Kept {
  int flag = 0;
  int accepted = 0;      // calls of the box's hook
  int saved_flag = -1;   // the flag the save wrote, -1: no save
};

FormDecl password_form(Tables& t, const std::shared_ptr<Kept>& kept) {
  using Kind = FormField::Kind;
  FormDecl f;
  f.procedure = "UpdateCode";
  f.access = &t.access;
  f.relate = &t.relate;
  f.captions = {"Code raadplegen", "Nieuwe code toevoegen", "Code wijzigen"};
  f.tabs = {{"Algemeen",
             {{.kind = Kind::Entry, .prompt = "Code:", .field = &t.TST.CODE},
              {.kind = Kind::Password, .prompt = "Wachtwoord:", .field = &t.TST.NAAM, .hash = fake_hash},
              {.kind = Kind::Check,
               .prompt = "Vlag",
               .name = "?Vlag",
               .value = bind(kept->flag),
               .accepted = [kept] { ++kept->accepted; },
               .heading = "Eigen waarden",
               .new_column = true}}}};
  f.save_pending = [kept] { return kept->flag != 0; };
  f.on_save = [kept] {
    kept->saved_flag = kept->flag;
    return true;
  };
  return f;
}

class KitFormValuesTest : public CodeTableTest {
protected:
  testing::Run<Kept> form(Request request, std::string code) {
    return driver_->start("UpdateCode", [this, request, code] {
      Tables t;
      auto kept = std::make_shared<Kept>();
      t.access.open();
      t.TST.CODE = code;
      t.access.fetch(t.TST.CodeKey);
      run_form(password_form(t, kept), recording_call(request, settings_.get(), calls_));
      t.access.close();
      return *kept;
    });
  }

  Calls calls_;
};

TEST_F(KitFormValuesTest, APasswordIsNeverShownAndKeptUntilEmptiedOrTypedOver) {
  struct Case {
    const char* what;
    const char* stored;
    const char* shown;
    const char* typed;  // null: left as it is
    const char* after;
  };
  const Case cases[] = {
      {"kept", "#oud", "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022", nullptr, "#oud"},
      {"the stand-in typed again", "#oud", "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022", "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022", "#oud"},
      {"emptied", "#oud", "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022", "", ""},
      {"typed over", "#oud", "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022", "nieuw", "#nieuw"},
      {"none, kept", "", "", nullptr, ""},
      {"none, given", "", "", "eerste", "#eerste"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    const std::string code = "P" + std::to_string(i);
    seed({{code.c_str(), c.stored, 0, 0}});
    auto run = form(Request::Change, code);
    Screen f = run.screen();
    EXPECT_EQ(f.value("?TST:NAAM"), c.shown);
    if (c.typed != nullptr) f.type("?TST:NAAM", c.typed);
    f.press("?OK");
    run.result();
    EXPECT_EQ(stored().at(i), code + "|" + c.after + "|0|0");
  }
}

TEST_F(KitFormValuesTest, ABoxOfTheFormsOwnValueRunsItsHookAndIsStoredInTheSave) {
  seed({{"A1", "", 0, 0}});
  auto run = form(Request::Change, "A1");
  Screen f = run.screen();
  EXPECT_EQ(f.value("?Vlag"), "0");
  f.check("?Vlag", true);
  EXPECT_EQ(f.value("?Vlag"), "1");
  f.press("?OK");
  const Kept kept = run.result();
  EXPECT_EQ(kept.flag, 1);
  EXPECT_GE(kept.accepted, 1);
  EXPECT_EQ(kept.saved_flag, 1);
}

// A figure the form works out from a field and a spin box of the form's own: the field's
// number times the factor, shown and never typed into.
struct Figure {
  int factor = 2;
  std::string product;
};

FormDecl figure_form(Tables& t, const std::shared_ptr<Figure>& figure) {
  using Kind = FormField::Kind;
  const auto again = [figure, &t] { figure->product = std::to_string(t.TST.GETAL.value() * figure->factor); };
  FormDecl f;
  f.procedure = "UpdateCode";
  f.access = &t.access;
  f.relate = &t.relate;
  f.tabs = {{"Algemeen",
             {{.kind = Kind::Entry, .prompt = "Code:", .field = &t.TST.CODE},
              {.kind = Kind::Entry, .prompt = "Getal:", .field = &t.TST.GETAL},
              {.kind = Kind::Spin, .prompt = "Factor:", .picture = "@n3", .low = 1, .high = 9, .name = "?Factor",
               .value = bind(figure->factor), .accepted = again},
              {.kind = Kind::Display, .prompt = "Product:", .name = "?Product", .value = bind(figure->product)}}}};
  f.on_open = again;
  f.on_accepted = [again](const FieldBase&) { again(); };
  return f;
}

TEST_F(KitFormValuesTest, AFigureFollowsTheValuesItIsWorkedOutFromAndTakesNoInput) {
  seed({{"F1", "", 4, 0}});
  auto run = driver_->start("UpdateCode", [this] {
    Tables t;
    auto figure = std::make_shared<Figure>();
    t.access.open();
    t.TST.CODE = "F1";
    t.access.fetch(t.TST.CodeKey);
    run_form(figure_form(t, figure), recording_call(Request::Change, settings_.get(), calls_));
    t.access.close();
    return figure->factor;
  });
  Screen f = run.screen();
  EXPECT_EQ(f.control("?Product").kind, ControlKind::String);
  EXPECT_EQ(f.text("?Product"), "8");
  f.type("?TST:GETAL", "5");
  EXPECT_EQ(f.text("?Product"), "10");
  EXPECT_EQ(f.control("?Factor").kind, ControlKind::Spin);
  f.type("?Factor", "3");
  EXPECT_EQ(f.text("?Product"), "15");
  f.press("?OK");
  EXPECT_EQ(run.result(), 3);
}

}  // namespace
}  // namespace rt::ui::kit_testing
