// States that several values of the record decide, declared as one rule: asked at open and
// after any accepted field or button, the prompt of a control's row following it; and a lookup's own
// name text and button.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "runtime/data/open_guard.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/kit/form.h"
#include "tests/form_kit.h"

namespace rt::ui::fixture {
namespace {

using testing::Screen;

TEST_F(FormKitStoreTest, StatesFromSeveralValuesFollowEachAcceptedFieldWithTheirPrompts) {
  auto run = driver_->start("UpdatePartij", [] {
    PartyTables t;
    const OpenGuard open(t.par);
    t.PAR.NUMMER = 1;  // Jansen, a debtor with 5 % discount
    if (t.par.fetch(t.PAR.NummerKey) != Severity::Benign) return std::string();
    FormDecl d;
    d.procedure = "UpdatePartij";
    d.access = &t.par;
    d.relate = &t.par_r;
    d.tabs = {{.text = "Algemeen",
               .fields = {{.kind = FormField::Kind::DropList, .prompt = "Soort:", .field = &t.PAR.SOORT,
                           .choices = "Debiteur|#D|Crediteur|#C"},
                          {.prompt = "Korting:", .field = &t.PAR.KORTING},
                          {.prompt = "Land:", .field = &t.PAR.LAND},
                          {.prompt = "Groep:", .field = &t.PAR.GROEP},
                          // A button that changes the record: the states follow it.
                          {.kind = FormField::Kind::Button, .prompt = "Geen korting", .name = "?GeenKorting",
                           .accepted = [&t] { t.PAR.KORTING = 0; }}}}};
    // No country without a discount; a creditor with a discount needs a group, a debtor
    // cannot have one.
    d.control_states = [&t] {
      std::vector<std::pair<std::string, ControlState>> s;
      s.push_back({"?PAR:LAND", {.hidden = t.PAR.KORTING.get_int() == 0}});
      s.push_back({"?PAR:GROEP", {.disabled = t.PAR.SOORT.str() != "C", .required = t.PAR.KORTING.get_int() != 0}});
      return s;
    };
    if (run_form(d, Call{.request = Request::Change}) != Response::Completed) return std::string();
    return t.PAR.SOORT.str() + "|" + std::to_string(t.PAR.KORTING.get_int()) + "|" + t.PAR.GROEP.str();
  });
  Screen f = run.screen();
  // The prompt before a control: the one whose text the window shows left of it.
  auto prompt_of = [&f](const char* name) -> const Control& {
    const ControlId id = f.control(name).id;
    for (const Control& c : f.snapshot()->controls)
      if (c.id == id - 1) return c;
    throw testing::DriverError("no control before " + std::string(name));
  };
  // Land shown, its prompt shown, Groep enabled, its prompt enabled.
  using State = std::array<bool, 4>;
  auto state = [&] {
    return State{!f.hidden("?PAR:LAND"), !prompt_of("?PAR:LAND").hidden, f.enabled("?PAR:GROEP"),
                 prompt_of("?PAR:GROEP").enabled};
  };
  EXPECT_EQ(prompt_of("?PAR:LAND").text, "Land:");
  EXPECT_EQ(state(), (State{true, true, false, false})) << "at open, from the stored row";
  f.type("?PAR:KORTING", "0");
  EXPECT_EQ(state(), (State{false, false, false, false}));
  f.choose("?PAR:SOORT", "Crediteur");
  EXPECT_EQ(state(), (State{false, false, true, true}));
  f.type("?PAR:KORTING", "7");
  EXPECT_EQ(state(), (State{true, true, true, true}));
  f.press("?GeenKorting");
  EXPECT_EQ(state(), (State{false, false, true, true}));
  f.type("?PAR:KORTING", "7");
  // Required now, and blank: "OK" refuses.
  f.press("?OK");
  Screen box = run.screen();
  EXPECT_EQ(box.message().text, "De waarde voor Groep moet worden ingevuld.");
  box.answer(MessageAnswer::Ok);
  f.type("?PAR:GROEP", "FRUI");
  f.press("?OK");
  EXPECT_EQ(run.result(), "C|7|FRUI");
}

// A window key that changes what the rule answers (a control it reveals) applies the states again.
TEST_F(FormKitStoreTest, AWindowKeyAppliesTheStatesAgain) {
  auto run = driver_->start("UpdatePartij", [] {
    PartyTables t;
    const OpenGuard open(t.par);
    t.PAR.NUMMER = 1;
    if (t.par.fetch(t.PAR.NummerKey) != Severity::Benign) return;
    bool revealed = false;
    FormDecl d;
    d.procedure = "UpdatePartij";
    d.access = &t.par;
    d.relate = &t.par_r;
    d.tabs = {{.text = "Algemeen", .fields = {{.prompt = "Groep:", .field = &t.PAR.GROEP}}}};
    d.control_states = [&revealed] {
      return std::vector<std::pair<std::string, ControlState>>{{"?PAR:GROEP", {.hidden = !revealed}}};
    };
    d.hot_keys = {{.key = ctrl(letter('g')), .action = [&revealed] { revealed = true; }}};
    run_form(d, Call{.request = Request::Change});
  });
  Screen f = run.screen();
  EXPECT_TRUE(f.hidden("?PAR:GROEP"));
  f.key(ctrl(letter('g')));
  EXPECT_FALSE(f.hidden("?PAR:GROEP"));
  f.press("?Annuleren");
  run.result();
}

// A lookup field the rule shuts (a right refused, a value that may no longer change) shuts its
// button too, which would otherwise write the field; it opens again with the field.
TEST_F(FormKitStoreTest, ALookupFieldShutByTheRuleShutsItsButton) {
  auto run = driver_->start("UpdatePartij", [] {
    PartyTables t;
    const OpenGuard open(t.par);
    t.PAR.NUMMER = 1;
    if (t.par.fetch(t.PAR.NummerKey) != Severity::Benign) return;
    FormDecl d;
    d.procedure = "UpdatePartij";
    d.access = &t.par;
    d.relate = &t.par_r;
    d.tabs = {{.text = "Algemeen",
               .fields = {{.prompt = "Korting:", .field = &t.PAR.KORTING},
                          {.kind = FormField::Kind::Lookup, .prompt = "Land:", .field = &t.PAR.LAND,
                           .lookup = {.other = &t.lnx, .key = &t.LNX.CodeKey}}}}};
    d.control_states = [&t] {
      return std::vector<std::pair<std::string, ControlState>>{{"?PAR:LAND", {.disabled = t.PAR.KORTING.get_int() != 0}}};
    };
    run_form(d, Call{.request = Request::Change});
  });
  Screen f = run.screen();
  f.type("?PAR:KORTING", "5");
  EXPECT_FALSE(f.enabled("?PAR:LAND"));
  EXPECT_FALSE(f.enabled("?PAR:LANDZoek"));
  f.type("?PAR:KORTING", "0");
  EXPECT_TRUE(f.enabled("?PAR:LAND"));
  EXPECT_TRUE(f.enabled("?PAR:LANDZoek"));
  f.press("?Annuleren");
  run.screen().answer(MessageAnswer::Yes);
  run.result();
}

// A lookup whose name beside the entry is a text of the form's own, which follows the value
// however it changes, and whose button carries the table's tip and icon.
TEST_F(FormKitStoreTest, ALookupsOwnNameTextFollowsItsValueAndItsButtonTakesTipAndIcon) {
  auto run = driver_->start("UpdatePartij", [] {
    PartyTables t;
    const OpenGuard open(t.par);
    t.PAR.NUMMER = 1;
    if (t.par.fetch(t.PAR.NummerKey) != Severity::Benign) return std::string();
    FormDecl d;
    d.procedure = "UpdatePartij";
    d.access = &t.par;
    d.relate = &t.par_r;
    d.tabs = {{.text = "Algemeen",
               .fields = {{.prompt = "Korting:", .field = &t.PAR.KORTING},
                          {.kind = FormField::Kind::Lookup, .prompt = "Land:", .field = &t.PAR.LAND,
                           .lookup = {.other = &t.lnx, .key = &t.LNX.CodeKey,
                                      .name_text = [&t] { return t.PAR.LAND.str().empty() ? std::string() : "Land " + t.PAR.LAND.str(); },
                                      .button_tip = "Kies een land",
                                      .button_icon = "Icons\\magnifier.ico"}}}}};
    // A discount of 0 is for domestic partners only.
    d.on_accepted = [&t](const FieldBase& f) {
      if (&f == &t.PAR.KORTING && t.PAR.KORTING.get_int() == 0) t.PAR.LAND = "NL";
    };
    if (run_form(d, Call{.request = Request::Change}) != Response::Completed) return std::string();
    return t.PAR.LAND.str();
  });
  Screen f = run.screen();
  EXPECT_EQ(f.text("?PAR:LANDNaam"), "");
  EXPECT_EQ(f.control("?PAR:LANDZoek").tooltip, "Kies een land (F6)") << "the tooltip names the lookup key";
  EXPECT_EQ(f.control("?PAR:LANDZoek").icon, "Icons\\magnifier.ico");
  EXPECT_EQ(f.control("?PAR:LANDZoek").text, "");
  f.type("?PAR:KORTING", "0");
  EXPECT_EQ(f.text("?PAR:LANDNaam"), "Land NL");
  f.press("?OK");
  EXPECT_EQ(run.result(), "NL");
}


// A rule that names a control the form does not have (a control renamed or taken off) fails
// the form with the form's name and the name, at open or whenever the rule first gives it,
// instead of shutting nothing. A rule may name its control by the field, checked the same way.
TEST_F(FormKitStoreTest, ARuleNamingAControlTheFormDoesNotHaveIsAFaultOfTheDeclaration) {
  struct Case {
    const char* what;
    std::function<void(FormDecl&, PartyTables&)> rule;
    const char* typed_korting;  // typed before the fault is expected; null: at open
    std::string fault;          // empty: opens and works
  };
  const Case cases[] = {
      {"a state at open",
       [](FormDecl& d, PartyTables&) {
         d.control_states = [] { return std::vector<std::pair<std::string, ControlState>>{{"?PAR:LANDD", {.hidden = true}}}; };
       },
       nullptr, "UpdatePartij: a state rule names the control ?PAR:LANDD, which the window does not have"},
      {"a state only once a value asks for it",
       [](FormDecl& d, PartyTables& t) {
         d.control_states = [&t] {
           std::vector<std::pair<std::string, ControlState>> s;
           if (t.PAR.KORTING.get_int() == 0) s.push_back({"?PAR:GROEPP", {.disabled = true}});
           return s;
         };
       },
       "0", "UpdatePartij: a state rule names the control ?PAR:GROEPP, which the window does not have"},
      {"a state by a field the form does not show",
       [](FormDecl& d, PartyTables& t) {
         d.control_states = [&t] { return std::vector<std::pair<std::string, ControlState>>{{control_of(t.PAR.GROEP), {}}}; };
       },
       nullptr, "UpdatePartij: a state rule names the control ?PAR:GROEP, which the window does not have"},
      {"a control per kind",
       [](FormDecl& d, PartyTables& t) {
         d.kind = &t.PAR.SOORT;
         d.for_kinds = {{.control = "?TabPrijs", .shown = {"D"}}};
       },
       nullptr, "UpdatePartij: a rule per kind of record names the control ?TabPrijs, which the window does not have"},
      {"a right",
       [](FormDecl& d, PartyTables&) { d.rights = {{.control = "?PAR:KORTINGG", .right = 3}}; },
       nullptr, "UpdatePartij: a right names the control ?PAR:KORTINGG, which the window does not have"},
      {"a kind and a state named by their fields",
       [](FormDecl& d, PartyTables& t) {
         d.kind = &t.PAR.SOORT;
         d.for_kinds = {{.control = t.PAR.LAND, .shown = {"C"}}};
         d.control_states = [&t] { return std::vector<std::pair<std::string, ControlState>>{{control_of(t.PAR.KORTING), {.disabled = t.PAR.KORTING.get_int() == 7}}}; };
       },
       "7", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto run = driver_->start("UpdatePartij", [&c] {
      PartyTables t;
      const OpenGuard open(t.par);
      t.PAR.NUMMER = 1;  // a debtor
      if (t.par.fetch(t.PAR.NummerKey) != Severity::Benign) return std::string("not read");
      FormDecl d;
      d.procedure = "UpdatePartij";
      d.access = &t.par;
      d.relate = &t.par_r;
      d.tabs = {{.text = "Algemeen",
                 .fields = {{.kind = FormField::Kind::DropList, .prompt = "Soort:", .field = &t.PAR.SOORT,
                             .choices = "Debiteur|#D|Crediteur|#C"},
                            {.prompt = "Korting:", .field = &t.PAR.KORTING},
                            {.prompt = "Land:", .field = &t.PAR.LAND}}}};
      c.rule(d, t);
      try {
        run_form(d, Call{.request = Request::Change});
      } catch (const std::logic_error& e) {
        return std::string(e.what());
      }
      return std::string();
    });
    if (c.typed_korting != nullptr) {
      Screen f = run.screen();
      f.type("?PAR:KORTING", c.typed_korting);
      if (c.fault.empty()) {
        // By its field: the debtor's country is hidden, the discount shut once it is 7.
        EXPECT_TRUE(f.hidden("?PAR:LAND"));
        EXPECT_FALSE(f.enabled("?PAR:KORTING"));
        f.press("?Annuleren");
        run.screen().answer(MessageAnswer::Yes);
      }
    }
    const std::string result = run.result();
    EXPECT_EQ(result.substr(0, result.find('|')), c.fault);
  }
}

}  // namespace
}  // namespace rt::ui::fixture
