// A list of a table's rows on a tab of a settings form: its buttons call the rows' form, which
// writes at once, so "Annuleren" keeps what it wrote; "OK" is off while that tab is shown; a
// window that only shows changes no row; and what only a form's record gives is refused.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/core/fault.h"
#include "runtime/ui/kit/settings_form.h"
#include "runtime/ui/kit/tests/kit_fixture.h"

namespace rt::ui::kit_testing {
namespace {

using fixture::CodeTableTest;
using testing::Screen;

SettingsFormDecl with_code_list(Tables& t, int& flag) {
  SettingsFormDecl d{.procedure = "SettingsCodes", .caption = "Instellingen"};
  d.tabs = {tab("Algemeen", {check("?LOC:VLAG", "Vlag", bind(flag))}), tab("&Regels", {})};
  d.lists = {{.tab = "Regels",
              .list = {.name = "?Regels", .rows = &t.access, .relate = &t.relate,
                       .columns = {{.header = "Code", .field = &t.TST.CODE, .width = 30},
                                   {.header = "Lengte", .value = bind([&t] {
                                      return std::to_string(rt::rtrim(t.TST.NAAM.str()).size());
                                    }, nullptr), .width = 30}},
                       .order = &t.TST.CodeKey, .form = CodeForm,
                       .tips = {.insert = "Regel toevoegen", .change = "Regel wijzigen", .remove = "Regel weg"}}}};
  d.without_ok = {"Regels"};
  return d;
}

class KitSettingsListTest : public CodeTableTest {
protected:
  // The window with `request`; the form called by the list notes its request and, asked to
  // insert, stores the code "C" at once.
  testing::Run<Response> window(Request request, int& flag, std::string start_tab = {}) {
    return driver_->start("SettingsCodes", [this, request, &flag, start_tab] {
      Tables t;
      SettingsFormDecl d = with_code_list(t, flag);
      d.start_tab = start_tab;
      Call call = recording_call(request, settings_.get(), calls_);
      call.call = [this, &t](Procedure p, Request r) {
        calls_.add(std::string(p == &CodeForm ? "form " : "other ") + std::to_string(static_cast<int>(r)));
        if (r != Request::Insert) return Response::Cancelled;
        t.TST.clear();
        t.TST.CODE = "C";
        t.TST.NAAM = "Citroen";
        return t.access.insert() == Severity::Benign ? Response::Completed : Response::Cancelled;
      };
      return run_settings_form(d, call);
    });
  }
  Calls calls_;
};

TEST_F(KitSettingsListTest, TheListsButtonsCallItsFormAndOkIsOffOnItsTab) {
  seed({{"A", "Appel", 1, 0}, {"B", "Banaan", 2, 0}});
  int flag = 0;
  auto run = window(Request::None, flag);
  Screen s = run.screen();
  EXPECT_TRUE(s.enabled("?OK"));
  s.choose_tab("?Sheet", "Regels");
  EXPECT_FALSE(s.enabled("?OK"));
  const std::vector<std::vector<std::string>> rows = s.rows("?Regels");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"A", "5"}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{"B", "6"}));
  // Every second row on the lists' stripe.
  const ListData list = s.list("?Regels");
  EXPECT_NE(list.rows[0].cells[0].colours, list.rows[1].cells[0].colours);
  EXPECT_EQ(s.tooltip("?RegelsToevoegen"), "Regel toevoegen");
  EXPECT_EQ(s.tooltip("?RegelsVerwijderen"), "Regel weg");
  s.select_row("?Regels", 1);
  s.press("?RegelsWijzigen");
  s.press("?RegelsVerwijderen");
  s.press("?RegelsToevoegen");
  EXPECT_EQ(calls_.taken(), (std::vector<std::string>{"form 2", "form 3", "form 1"}));
  EXPECT_EQ(s.rows("?Regels").size(), 3u) << "read again after the form stored a row";
  s.choose_tab("?Sheet", "Algemeen");
  EXPECT_TRUE(s.enabled("?OK"));
  // The row the form wrote stays when the window is cancelled.
  s.check("?LOC:VLAG", true);
  s.press("?Annuleren");
  EXPECT_EQ(run.result(), Response::Cancelled);
  EXPECT_EQ(stored(), (std::vector<std::string>{"A|Appel|1|0", "B|Banaan|2|0", "C|Citroen|0|0"}));
}

TEST_F(KitSettingsListTest, OkIsOffFromTheStartWhenTheWindowOpensOnSuchATab) {
  int flag = 0;
  auto run = window(Request::None, flag, "Regels");
  Screen s = run.screen();
  EXPECT_FALSE(s.enabled("?OK"));
  s.choose_tab("?Sheet", "Algemeen");
  EXPECT_TRUE(s.enabled("?OK"));
  s.press("?OK");
  EXPECT_EQ(run.result(), Response::Completed);
}

TEST_F(KitSettingsListTest, AWindowThatOnlyShowsChangesNoRow) {
  seed({{"A", "Appel", 1, 0}});
  int flag = 0;
  auto run = window(Request::View, flag);
  Screen s = run.screen();
  s.choose_tab("?Sheet", "Regels");
  s.select_row("?Regels", 0);
  for (const char* b : {"?RegelsToevoegen", "?RegelsWijzigen", "?RegelsVerwijderen"}) EXPECT_FALSE(s.enabled(b)) << b;
  s.press("?Annuleren");
  EXPECT_EQ(run.result(), Response::Cancelled);
  EXPECT_TRUE(calls_.taken().empty());
}

TEST_F(KitSettingsListTest, AListThatNeedsAFormsRecordIsAFaultOfTheDeclaration) {
  Tables t;
  int flag = 0;
  const auto faults = [&](auto change) {
    SettingsFormDecl d = with_code_list(t, flag);
    change(d);
    try {
      (void)run_settings_form(d, Call{});
    } catch (const std::logic_error& f) {
      return std::string(f.what());
    }
    return std::string();
  };
  EXPECT_NE(faults([&](SettingsFormDecl& d) { d.lists[0].list.range = &t.TST.CodeKey; }).find("?Regels"), std::string::npos);
  EXPECT_NE(faults([&](SettingsFormDecl& d) { d.lists[0].list.in_place = true; }).find("?Regels"), std::string::npos);
  EXPECT_NE(faults([&](SettingsFormDecl& d) { d.lists[0].tab = "Elders"; }).find("Elders"), std::string::npos);
}

}  // namespace
}  // namespace rt::ui::kit_testing
