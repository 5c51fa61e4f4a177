// A list of child rows on a tab of a declared form: its buttons' tips, the rows of the parent
// as stored (not as its key is being typed), and a form that only shows changes none of them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/data/open_guard.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/kit/form.h"
#include "tests/form_kit.h"

namespace rt::ui::fixture {
namespace {

using testing::Screen;

thread_local PartyTables* t_tables = nullptr;

// The lines' form: stores the new line as the list primed it.
void InsertRegel() {
  PartyTables& t = *t_tables;
  (void)t.rgl.prime_record();
  PrimeScope::apply(t.rgl);
  t.RGL.VOLG = 1;
  t.RGL.AANTAL = 5;
  (void)t.rgl.insert();
}

FormDecl party_with_lines(PartyTables& t) {
  FormDecl d;
  d.procedure = "UpdatePartij";
  d.access = &t.par;
  d.relate = &t.par_r;
  d.captions = {"Partij raadplegen", "Partij toevoegen", "Partij wijzigen"};
  d.tabs = {{.text = "Algemeen", .fields = {{.prompt = "Nummer:", .field = &t.PAR.NUMMER}}},
            {.text = "Regels",
             .lists = {{.name = "?Regels", .rows = &t.rgl, .relate = &t.rgl_r,
                        .columns = {{.header = "Volg", .field = &t.RGL.VOLG, .width = 20}},
                        .range = &t.RGL.PartijKey, .parent_fields = {&t.PAR.NUMMER}, .form = InsertRegel,
                        .tips = {.insert = "Regel toevoegen", .change = "Regel wijzigen", .remove = "Regel weg"}}}}};
  return d;
}

using FormChildTest = FormKitStoreTest;

// The party form of number 10 in `request`; its result: the lines stored of parties 10 and up,
// as "party|volg".
testing::Run<std::vector<std::string>> party(testing::Driver& driver, Request request) {
  return driver.start("UpdatePartij", [request] {
    PartyTables t;
    t_tables = &t;
    const OpenGuard open(t.par);
    const OpenGuard lines(t.rgl);
    t.PAR.NUMMER = 10;
    if (t.par.try_fetch(t.PAR.NummerKey) != data::Status::Ok) {
      t.PAR.clear();
      t.PAR.NUMMER = 10;
      (void)t.par.insert();
    }
    const FormDecl d = party_with_lines(t);
    Call call{.request = request, .call = [](Procedure p, Request) {
                p();
                return Response::Completed;
              }};
    (void)run_form(d, call);
    std::vector<std::string> out;
    t.rgl.set(&t.RGL.PartijKey);
    while (t.rgl.try_next() == data::Status::Ok)
      if (t.RGL.PARTIJ.get_int() >= 10) out.push_back(std::to_string(t.RGL.PARTIJ.get_int()) + "|" + std::to_string(t.RGL.VOLG.get_int()));
    return out;
  });
}

TEST_F(FormChildTest, ARowAddedFromTheListBelongsToTheParentAsStoredAndAViewAddsNone) {
  {
    auto r = party(*driver_, Request::Change);
    Screen f = r.screen();
    EXPECT_EQ(f.tooltip("?RegelsToevoegen"), "Regel toevoegen");
    EXPECT_EQ(f.tooltip("?RegelsVerwijderen"), "Regel weg");
    f.type("?PAR:NUMMER", "11");  // typed, not stored
    f.press("?RegelsToevoegen");
    EXPECT_EQ(f.rows("?Regels").size(), 1u) << "the stored party's lines";
    f.press("?Annuleren");
    if (Screen ask = r.screen(); ask.kind() == WindowKind::Message) ask.answer(MessageAnswer::Yes);
    EXPECT_EQ(r.result(), std::vector<std::string>{"10|1"});
  }
  auto view = party(*driver_, Request::View);
  Screen v = view.screen();
  for (const char* b : {"?RegelsToevoegen", "?RegelsWijzigen", "?RegelsVerwijderen"}) EXPECT_FALSE(v.enabled(b)) << b;
  v.select_row("?Regels", 0);
  EXPECT_FALSE(v.enabled("?RegelsWijzigen"));
  v.press("?OK");
  EXPECT_EQ(view.result(), std::vector<std::string>{"10|1"});
}

}  // namespace
}  // namespace rt::ui::fixture
