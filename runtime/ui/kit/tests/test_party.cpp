// The party block of a document header, over the form kit's lines: a line's party takes its
// defaults once per party put in, a refused one is emptied and takes the focus, the condition
// is checked on a change and after the defaults, and the party that stands for passing
// customers has its button shown and pressed at once.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/data/open_guard.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/kit/party.h"
#include "tests/form_kit.h"

namespace rt::ui::fixture {
namespace {

using testing::Screen;

// A number as the form shows it, without the picture's padding.
std::string shown(const Screen& f, const char* name) {
  const std::string v = f.value(name);
  return v.substr(std::min(v.size(), v.find_first_not_of(' ')));
}

// "Annuleren" on a changed line, and yes to the question.
void give_up(testing::Run<std::string>& run, Screen& f) {
  f.press("?Annuleren");
  Screen box = run.screen();
  ASSERT_EQ(box.kind(), WindowKind::Message);
  box.answer(MessageAnswer::Yes);
}

// A line of party 1 as a document: PARTIJ its relation, VOLG its condition, AANTAL what the
// party brings (ten times its number; party 3 brings condition 3, which the check refuses).
// Party 9 does not fit, party 7 stands for passing customers; `new_line` opens as a new one.
auto line_form(testing::Driver& driver, bool new_line, std::int64_t relation = 1) {
  return driver.start("UpdateRegel", [new_line, relation] {
    PartyTables t;
    const OpenGuard open(t.rgl);
    t.RGL.PARTIJ = 1;
    t.RGL.VOLG = 1;
    if (t.rgl.fetch(t.RGL.PartijKey) != Severity::Benign) return std::string();
    t.RGL.PARTIJ = relation;
    std::vector<std::string> log;
    FormDecl d;
    d.procedure = "UpdateRegel";
    d.access = &t.rgl;
    d.relate = &t.rgl_r;
    d.tabs = {{.text = "Algemeen",
               .fields = {{.prompt = "Partij:", .field = &t.RGL.PARTIJ},
                          {.prompt = "Conditie:", .field = &t.RGL.VOLG},
                          {.prompt = "Aantal:", .field = &t.RGL.AANTAL},
                          {.kind = FormField::Kind::Button, .prompt = "Passant", .name = "?Passant",
                           .accepted = [&log] { log.push_back("passant gekozen"); }}}}};
    d.on_user_accepted = [&log, &t](const FieldBase& f) {
      if (&f == &t.RGL.PARTIJ) log.push_back("form sees " + std::to_string(t.RGL.AANTAL.get_int()));
    };
    PartyBlock b;
    b.relation = &t.RGL.PARTIJ;
    b.is_new = [new_line] { return new_line; };
    b.fits = [&t] { return t.RGL.PARTIJ.get_int() == 9 ? std::string("Geen partij") : std::string(); };
    b.take = [&t, &log] {
      t.RGL.AANTAL = t.RGL.PARTIJ.get_int() * 10;
      if (t.RGL.PARTIJ.get_int() == 3) t.RGL.VOLG = 3;
      log.push_back("take " + std::to_string(t.RGL.PARTIJ.get_int()));
    };
    b.condition = &t.RGL.VOLG;
    b.check_condition = [&t] { return t.RGL.VOLG.get_int() == 3 ? std::string("Ongeldig") : std::string(); };
    b.tell = [&log](std::string_view m) { log.push_back("told " + std::string(m)); };
    b.passing = [] { return std::int64_t{7}; };
    b.choose_address = "?Passant";
    b.opened = [&log](bool taken) { log.push_back(taken ? "opened, taken" : "opened"); };
    add_party_block(d, std::move(b));
    (void)run_form(d, Call{.request = Request::Change});
    std::string out;
    for (const std::string& l : log) out += l + "\n";
    return out;
  });
}

TEST_F(FormKitStoreTest, ARelationPutInTakesItsDefaultsOnceAndARefusedOneIsEmptied) {
  auto run = line_form(*driver_, false);
  Screen f = run.screen();
  EXPECT_TRUE(f.hidden("?Passant"));
  // The stored party keeps the line's own values.
  EXPECT_EQ(shown(f, "?RGL:AANTAL"), "10");
  f.type("?RGL:PARTIJ", "8");
  EXPECT_EQ(shown(f, "?RGL:AANTAL"), "80");
  f.type("?RGL:AANTAL", "5");
  f.type("?RGL:PARTIJ", "8");
  EXPECT_EQ(shown(f, "?RGL:AANTAL"), "5");
  f.type("?RGL:PARTIJ", "9");
  EXPECT_EQ(shown(f, "?RGL:PARTIJ"), "0");
  EXPECT_EQ(f.focus(), "?RGL:PARTIJ");
  EXPECT_EQ(shown(f, "?RGL:AANTAL"), "5");
  // A condition put in is checked; one the defaults bring as well.
  f.type("?RGL:VOLG", "3");
  EXPECT_EQ(shown(f, "?RGL:VOLG"), "0");
  EXPECT_EQ(f.focus(), "?RGL:VOLG");
  f.type("?RGL:PARTIJ", "3");
  EXPECT_EQ(shown(f, "?RGL:AANTAL"), "30");
  EXPECT_EQ(shown(f, "?RGL:VOLG"), "0");
  give_up(run, f);
  EXPECT_EQ(run.result(), "opened\n"
                          "take 8\nform sees 80\n"
                          "form sees 5\n"
                          "told Geen partij\nform sees 5\n"
                          "told Ongeldig\n"
                          "take 3\ntold Ongeldig\nform sees 30\n");
}

TEST_F(FormKitStoreTest, ANewDocumentTakesItsRelationAtOpenAndThePassingOneAsksForItsCustomer) {
  auto run = line_form(*driver_, true, 7);
  Screen f = run.screen();
  EXPECT_EQ(shown(f, "?RGL:AANTAL"), "70");
  EXPECT_FALSE(f.hidden("?Passant"));
  f.type("?RGL:PARTIJ", "8");
  EXPECT_TRUE(f.hidden("?Passant"));
  give_up(run, f);
  EXPECT_EQ(run.result(), "take 7\nopened, taken\npassant gekozen\ntake 8\nform sees 80\n");
}

}  // namespace
}  // namespace rt::ui::fixture
