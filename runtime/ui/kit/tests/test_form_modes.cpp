// A form's mode that no one field holds (derived from a field and a check box of the form's
// own), and a delete the table carries out itself.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/core/settings_store.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/tests/kit_fixture.h"

namespace rt::ui::kit_testing {
namespace {

using fixture::CodeTableTest;
using testing::Screen;

// "V" while the row is expired, "G" while the form's own check box "Getal invullen" is ticked,
// else "-": the number is there only in "G", where it is required, the name (with the texts on
// its line) takes input only outside "V", and the tab "Extra" is gone in "V".
FormDecl mode_form(Tables& t, const std::function<bool()>& delete_record) {
  using Kind = FormField::Kind;
  auto with_number = std::make_shared<std::uint8_t>(0);
  FormDecl f;
  f.procedure = "UpdateCode";
  f.access = &t.access;
  f.relate = &t.relate;
  f.tabs = {{.text = "Algemeen",
             .fields = {{.kind = Kind::Entry, .prompt = "&Code:", .field = &t.TST.CODE},
                        {.kind = Kind::Entry, .prompt = "Naam:", .field = &t.TST.NAAM, .after = "(voluit)",
                         .after_text = [] { return std::string("zoals gedrukt"); }},
                        {.kind = Kind::Check, .prompt = "Vervallen", .field = &t.TST.VERVALLEN},
                        {.kind = Kind::Check, .prompt = "Getal invullen", .name = "?LOC:GETAL", .value = bind(*with_number)},
                        {.kind = Kind::Spin, .prompt = "Getal:", .field = &t.TST.GETAL, .low = 0, .high = 999}}},
            {.text = "Extra",
             .fields = {{.kind = Kind::Display, .prompt = "Opmerking:", .name = "?LOC:OPMERKING", .value = bind([] { return std::string("vrij"); }, nullptr)}},
             .name = "?TabExtra"}};
  f.on_open = [&t, with_number] { *with_number = t.TST.GETAL != 0 ? 1 : 0; };
  f.kind_of = [&t, with_number] { return std::string(t.TST.VERVALLEN != 0 ? "V" : *with_number != 0 ? "G" : "-"); };
  f.kind_controls = {"?TST:VERVALLEN", "?LOC:GETAL"};
  f.for_kinds = {{.control = "?TST:NAAM", .enabled = {"G", "-"}},
                 {.control = "?TST:GETAL", .shown = {"G"}, .required = {"G"}},
                 {.control = "?TabExtra", .shown = {"G", "-"}}};
  f.delete_record = delete_record;
  return f;
}

// The control that shows `text` (a prompt, a text after a field), as the window holds it.
Control with_text(const Screen& s, std::string_view text) {
  for (const Control& c : s.snapshot()->controls)
    if (c.text == text) return c;
  ADD_FAILURE() << "no control shows " << text;
  return {};
}

class KitFormModeTest : public CodeTableTest {
protected:
  testing::Run<Response> form(Request request, std::string code = {}, std::function<bool()> delete_record = {}) {
    return driver_->start("UpdateCode", [this, request, code, delete_record] {
      Tables t;
      t.access.open();
      if (!code.empty()) {
        t.TST.CODE = code;
        t.access.fetch(t.TST.CodeKey);
      }
      Calls calls;
      const Response r = run_form(mode_form(t, delete_record), recording_call(request, settings_.get(), calls));
      t.access.close();
      return r;
    });
  }
};

TEST_F(KitFormModeTest, TheModeDecidesWhatIsShownAndUsableLineByLineAtOpenAndOnEachChange) {
  seed({{"A1", "Appel", 7, 0}, {"B1", "Peer", 0, 0}});
  struct Case {
    const char* row;
    const char* tick;  // a control of the mode, ticked after opening (empty: none)
    bool name_enabled, number_shown, tab_shown;
  } cases[] = {
      {"A1", "", true, true, true},            // a number: "G" from the open hook
      {"B1", "", true, false, true},           // none: "-"
      {"B1", "?LOC:GETAL", true, true, true},  // the form's own box
      {"A1", "?TST:VERVALLEN", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.row) + " " + c.tick);
    auto run = form(Request::Change, c.row);
    Screen f = run.screen();
    if (*c.tick) f.check(c.tick, true);
    // The prompt and the texts after the field go with it.
    EXPECT_EQ(f.enabled("?TST:NAAM"), c.name_enabled);
    EXPECT_EQ(with_text(f, "Naam:").enabled, c.name_enabled);
    EXPECT_EQ(with_text(f, "(voluit)").enabled, c.name_enabled);
    EXPECT_EQ(f.control("?TST:NAAMTekst").enabled, c.name_enabled);
    EXPECT_EQ(f.hidden("?TST:GETAL"), !c.number_shown);
    EXPECT_EQ(with_text(f, "Getal:").hidden, !c.number_shown);
    EXPECT_EQ(f.hidden("?TabExtra"), !c.tab_shown);
    // What the mode does not name keeps what the window declares.
    EXPECT_TRUE(f.enabled("?TST:CODE"));
    EXPECT_FALSE(with_text(f, "&Code:").hidden);
    f.press("?Annuleren");
    if (std::string(c.tick) == "?TST:VERVALLEN") run.screen().answer(MessageAnswer::Yes);  // a change of the row
    run.result();
  }
}

TEST_F(KitFormModeTest, AModeThatRequiresAFieldKeepsTheFormOpenUntilItIsFilled) {
  seed({{"B1", "Peer", 0, 0}});
  auto run = form(Request::Change, "B1");
  Screen f = run.screen();
  f.check("?LOC:GETAL", true);
  f.press("?OK");
  Screen box = run.screen();
  EXPECT_EQ(box.message().text, "De waarde voor Getal moet worden ingevuld.");
  box.answer(MessageAnswer::Ok);
  EXPECT_EQ(f.focus(), "?TST:GETAL");
  f.type("?TST:GETAL", "12");
  f.press("?OK");
  EXPECT_EQ(run.result(), Response::Completed);
  EXPECT_EQ(stored(), std::vector<std::string>{"B1|Peer|12|0"});
}

TEST_F(KitFormModeTest, ADeleteOfTheTablesOwnTakesThePlaceOfTheStandardOne) {
  seed({{"A1", "Appel", 0, 0}});
  for (bool gone : {false, true}) {
    auto run = form(Request::Delete, "A1", [gone] { return gone; });
    // No question of the standard delete: the hook answers at once.
    EXPECT_EQ(run.result(), gone ? Response::Completed : Response::Cancelled);
  }
  EXPECT_EQ(stored().size(), 1u);  // the hook deleted nothing
}

TEST_F(KitFormModeTest, TheRecordIsReservedAroundTheWindowAndARuleOfTheRecordTurnsAChangeIntoAView) {
  seed({{"A1", "Appel", 0, 0}, {"V1", "Vervallen", 0, 1}});
  struct Log {
    std::mutex mutex;
    std::vector<std::string> lines;
    void add(std::string line) {
      const std::scoped_lock lock(mutex);
      lines.push_back(std::move(line));
    }
  };
  auto log = std::make_shared<Log>();
  const auto start = [this, log](Request request, std::string code, bool refuse) {
    return driver_->start("UpdateCode", [this, log, request, code, refuse] {
      Tables t;
      t.access.open();
      t.TST.CODE = code;
      t.access.fetch(t.TST.CodeKey);
      FormDecl d = mode_form(t, {});
      d.captions = {.view = "Raadplegen", .insert = "Toevoegen", .change = "Wijzigen"};
      d.reserve = [log, refuse] {
        log->add(refuse ? "refused" : "reserved");
        return !refuse;
      };
      d.release = [log] { log->add("released"); };
      d.view_only = [&t] { return t.TST.VERVALLEN != 0; };
      Calls calls;
      const Response r = run_form(d, recording_call(request, settings_.get(), calls));
      t.access.close();
      return r;
    });
  };
  {
    // Refused: no window, Cancelled, nothing to release.
    auto run = start(Request::Change, "A1", true);
    EXPECT_EQ(run.result(), Response::Cancelled);
  }
  {
    auto run = start(Request::Change, "A1", false);
    Screen f = run.screen();
    EXPECT_EQ(f.caption(), "Wijzigen");
    {
      const std::scoped_lock lock(log->mutex);
      EXPECT_EQ(log->lines, (std::vector<std::string>{"refused", "reserved"}));
    }
    f.press("?Annuleren");
    EXPECT_EQ(run.result(), Response::Cancelled);
  }
  {
    // The rule of the record: shown, not reserved, and a view's answer.
    auto run = start(Request::Change, "V1", false);
    Screen f = run.screen();
    EXPECT_EQ(f.caption(), "Raadplegen");
    EXPECT_TRUE(f.read_only("?TST:NAAM") || !f.enabled("?TST:NAAM"));
    f.press("?OK");
    EXPECT_EQ(run.result(), Response::Cancelled);
  }
  const std::scoped_lock lock(log->mutex);
  EXPECT_EQ(log->lines, (std::vector<std::string>{"refused", "reserved", "released"}));
}

}  // namespace
}  // namespace rt::ui::kit_testing
