// A text after a field that follows the buffers: it is read again at every display, so it
// changes with the value it describes, and stands on the field's own line.
#include <gtest/gtest.h>

#include <string>

#include "runtime/ui/kit/tests/kit_fixture.h"

namespace rt::ui::kit_testing {
namespace {

using fixture::CodeTableTest;
using testing::Screen;

class KitFormAfterTextTest : public CodeTableTest {};

TEST_F(KitFormAfterTextTest, TheTextAfterAFieldFollowsTheRecordOnTheFieldsLine) {
  Calls calls;
  auto run = driver_->start("UpdateCode", [this, &calls] {
    using Kind = FormField::Kind;
    Tables t;
    FormDecl f;
    f.procedure = "UpdateCode";
    f.access = &t.access;
    f.relate = &t.relate;
    f.captions = {"Code", "Nieuwe code", "Code wijzigen"};
    f.tabs = {{"Algemeen",
               {{.kind = Kind::Entry, .prompt = "Code:", .field = &t.TST.CODE},
                {.kind = Kind::Entry, .prompt = "Getal:", .field = &t.TST.GETAL,
                 .after_text = [&t] { return t.TST.GETAL > 100 ? std::string("veel") : std::string("weinig"); }}}}};
    t.access.open();
    const Response r = run_form(f, recording_call(Request::Insert, settings_.get(), calls));
    t.access.close();
    return r;
  });
  Screen s = run.screen();
  EXPECT_EQ(s.text("?TST:GETALTekst"), "weinig");
  s.type("?TST:GETAL", "500");
  EXPECT_EQ(s.text("?TST:GETALTekst"), "veel");
  s.type("?TST:GETAL", "7");
  EXPECT_EQ(s.text("?TST:GETALTekst"), "weinig");
  const auto snap = s.snapshot();
  EXPECT_EQ(snap->find("?TST:GETALTekst")->parent, snap->find("?TST:GETAL")->parent);
  s.press("?Annuleren");
  Screen question = run.screen();
  if (question.kind() == WindowKind::Message) question.answer(MessageAnswer::Yes);
  EXPECT_EQ(run.result(), Response::Cancelled);
}

}  // namespace
}  // namespace rt::ui::kit_testing
