// What a form offers beyond editing its record: buttons whose action changes nothing of it,
// and values the form keeps itself that are declared so, stay usable in a view, and a list of link ticks over another table's rows takes the ticks of
// a record that is still being entered, written with it.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "runtime/data/open_guard.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/kit/form.h"
#include "tests/form_kit.h"

namespace rt::ui::fixture {
namespace {

using testing::Screen;

std::atomic<int> g_shown{0};  // presses of the button that only shows something
std::atomic<int> g_marked{0};
std::string g_folder, g_kept;  // values the form keeps itself: one open in a view, one not

FormDecl party_form(PartyTables& t, bool ticks_in_insert) {
  FormDecl d;
  d.procedure = "UpdatePartij";
  d.access = &t.par;
  d.relate = &t.par_r;
  d.captions = {"Partij raadplegen", "Partij toevoegen", "Partij wijzigen"};
  d.tabs = {{.text = "Algemeen",
             .fields = {{.prompt = "Nummer:", .field = &t.PAR.NUMMER},
                        {.prompt = "Naam:", .field = &t.PAR.NAAM},
                        {.kind = FormField::Kind::Button, .width = 14, .name = "?Toon", .accepted = [] { ++g_shown; },
                         .same_line = true, .icon = "Icons\\email_go.ico", .in_view = true},
                        {.kind = FormField::Kind::Button, .prompt = "Markeer", .name = "?Markeer",
                         .accepted = [] { ++g_marked; }},
                        {.prompt = "Map:", .width = 20, .picture = "@s40", .name = "?LOC:MAP",
                         .value = bind(g_folder), .in_view = true},
                        {.prompt = "Vast:", .width = 20, .picture = "@s40", .name = "?LOC:VAST", .value = bind(g_kept)}}},
            {.text = "Groepen",
             .lists = {{.name = "?Groepen", .rows = &t.grp, .relate = &t.grp_r,
                        .columns = {{.header = "Groep", .field = &t.GRP.CODE, .width = 30}},
                        .order = &t.GRP.CodeKey, .ticks = group_ticks(t), .in_insert = ticks_in_insert}}}};
  d.ok_tip = "Gegevens opslaan";
  return d;
}

class FormViewAndInsertTest : public FormKitStoreTest {
protected:
  testing::Run<Response> form(Request request, bool ticks_in_insert) {
    return driver_->start("UpdatePartij", [=] {
      PartyTables t;
      const OpenGuard open(t.par);
      if (request != Request::Insert) {
        t.PAR.NUMMER = 1;
        if (t.par.fetch(t.PAR.NummerKey) != Severity::Benign) return Response::None;
      }
      return run_form(party_form(t, ticks_in_insert), Call{.request = request});
    });
  }
  static bool linked(int party, const char* group) {
    PartyTables t;
    const OpenGuard open(t.kop);
    t.KOP.PARTIJ = party;
    t.KOP.GROEP = group;
    return t.kop.try_fetch(t.KOP.PartijKey) == data::Status::Ok;
  }
};

TEST_F(FormViewAndInsertTest, AButtonThatChangesNothingWorksInAViewWhereTheOthersAreOff) {
  g_shown = 0;
  auto run = form(Request::View, false);
  Screen f = run.screen();
  EXPECT_EQ(f.control("?Toon").icon, "Icons\\email_go.ico");
  EXPECT_EQ(f.tooltip("?OK"), "Gegevens opslaan");
  EXPECT_FALSE(f.enabled("?Markeer"));
  ASSERT_TRUE(f.enabled("?Toon"));
  f.press("?Toon");
  EXPECT_EQ(g_shown, 1);
  f.press("?OK");
  EXPECT_EQ(run.result(), Response::Cancelled);
}

TEST_F(FormViewAndInsertTest, AValueTheFormKeepsDeclaredSoIsTypedInAViewWhereTheRecordIsNot) {
  g_folder = "C:\\Import";
  g_kept = "vast";
  auto run = form(Request::View, false);
  Screen f = run.screen();
  EXPECT_TRUE(f.read_only("?PAR:NAAM"));
  EXPECT_TRUE(f.read_only("?LOC:VAST"));
  ASSERT_FALSE(f.read_only("?LOC:MAP"));
  f.type("?LOC:MAP", "/srv/import");
  f.press("?OK");
  EXPECT_EQ(run.result(), Response::Cancelled);
  EXPECT_EQ(g_folder, "/srv/import");
  EXPECT_EQ(g_kept, "vast");
}

TEST_F(FormViewAndInsertTest, ANewRecordsTicksAreWrittenWithItAndCancelledWithIt) {
  {
    // Without the member the list waits for a stored record, as before, and says so.
    auto run = form(Request::Insert, false);
    EXPECT_FALSE(run.screen().enabled("?Groepen"));
    EXPECT_EQ(run.screen().tooltip("?GroepenGroep"), "Beschikbaar zodra het nieuwe item is opgeslagen.");
    run.screen().press("?Annuleren");
    EXPECT_EQ(run.result(), Response::Cancelled);
  }
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Annuleren");
    auto run = form(Request::Insert, true);
    Screen f = run.screen();
    ASSERT_TRUE(f.enabled("?Groepen"));
    EXPECT_EQ(f.tooltip("?GroepenGroep"), "");
    f.type("?PAR:NUMMER", "30");
    f.type("?PAR:NAAM", "Nieuw");
    f.edit_cell("?Groepen", 2, 0, "1");
    EXPECT_EQ(f.rows("?Groepen")[2][0], "1");
    if (ok) {
      f.press("?OK");
      EXPECT_EQ(run.result(), Response::Completed);
    } else {
      f.press("?Annuleren");
      run.screen().answer(MessageAnswer::Yes);
      EXPECT_EQ(run.result(), Response::Cancelled);
    }
    EXPECT_EQ(linked(30, "ZUIV"), ok);
  }
}

}  // namespace
}  // namespace rt::ui::fixture
