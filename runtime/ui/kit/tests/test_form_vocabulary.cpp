// The words a form is declared in: fields by named members, tabs by their names, and the call
// a form's factory is built with.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "runtime/ui/kit/form.h"
#include "runtime/ui/kit/registry.h"
#include "tests/form_kit.h"

namespace rt::ui::fixture {
namespace {

using Kind = FormField::Kind;

// All four builders get the same named members, so the rows differ only in the kind and in
// read_only_in_view, which is true for an entry and a lookup and false for a check box and a spin
// box.
TEST(FormVocabulary, BuildersKeepWhatIsNamedAndTakeARecordsDefaults) {
  PartyTables t;
  struct Case {
    FormField built;
    Kind kind;
    bool read_only_in_view;
  };
  // The order matters: the checks after the loop read the lookup's row as cases[3]. The fields
  // hold addresses inside t, which therefore has to be declared first and outlive them.
  const Case cases[] = {
      {entry({.prompt = "Naam:", .field = &t.PAR.NAAM, .width = 24, .picture = "@s24", .tooltip = "De naam"}),
       Kind::Entry, true},
      {check({.prompt = "Naam:", .field = &t.PAR.NAAM, .width = 24, .picture = "@s24", .tooltip = "De naam"}),
       Kind::Check, false},
      {spin({.prompt = "Naam:", .field = &t.PAR.NAAM, .width = 24, .picture = "@s24", .tooltip = "De naam"}),
       Kind::Spin, false},
      {lookup({.prompt = "Naam:", .field = &t.PAR.NAAM, .width = 24, .picture = "@s24", .tooltip = "De naam"},
              {.other = &t.grp, .blank_allowed = false}),
       Kind::Lookup, true},
  };
  for (const Case& c : cases) {
    const FormField& f = c.built;
    // A scoped enum has no stream output of its own, so the trace prints the kind as a number.
    SCOPED_TRACE(static_cast<int>(c.kind));
    EXPECT_EQ(f.kind, c.kind);
    EXPECT_EQ(f.prompt, "Naam:");
    EXPECT_EQ(f.field, &t.PAR.NAAM);
    EXPECT_EQ(f.width, 24);
    EXPECT_EQ(f.picture, "@s24");
    EXPECT_EQ(f.tooltip, "De naam");
    // No row sets history, so true here is what the builders fill in; the entry built after the
    // loop shows that an explicit false wins over it.
    EXPECT_TRUE(f.history);
    EXPECT_EQ(f.read_only_in_view, c.read_only_in_view);
  }
  EXPECT_EQ(cases[3].built.lookup.other, &t.grp);
  EXPECT_FALSE(cases[3].built.lookup.blank_allowed);
  // What a form says otherwise is kept.
  const FormField beside = entry({.field = &t.PAR.LAND, .history = false, .low = 1, .high = 9, .name = "?Land",
                                  .same_line = true, .new_column = true, .calendar = "SelectDatum"});
  EXPECT_FALSE(beside.history);
  EXPECT_TRUE(beside.new_column);
  EXPECT_EQ(beside.calendar, "SelectDatum");
  EXPECT_EQ(beside.low, 1);
  EXPECT_EQ(beside.high, 9);
  EXPECT_EQ(beside.name, "?Land");
  EXPECT_TRUE(beside.same_line);
}

TEST(FormVocabulary, TabsAreFoundByNameAndAMissingOneIsAFaultOfTheDeclaration) {
  FormDecl d;
  d.procedure = "UpdatePartij";
  d.tabs = {{.text = "&Algemeen", .name = "?TabAlgemeen"}, {.text = "Prijzen", .name = "?TabPrijzen"}};
  // The push has to go through a reference into d.tabs: on a copy, the list count checked next
  // would stay 0.
  tab_of(d, "?TabPrijzen").lists.push_back({.name = "?Regels"});
  EXPECT_EQ(d.tabs[1].lists.size(), 1u);
  // A caption is a text for the user, not a name; a renamed tab is not there.
  for (const char* missing : {"Prijzen", "?TabRegels", ""}) {
    try {
      tab_of(d, missing);
      // Reached only when tab_of returns instead of throwing. The failure is not fatal, so the
      // remaining names are still tried.
      ADD_FAILURE() << missing << " found";
    } catch (const std::logic_error& e) {
      // The text is searched for, not compared whole, so the message may say more around it. For
      // the empty name the search ends at "declares no tab ".
      EXPECT_NE(std::string(e.what()).find("UpdatePartij declares no tab " + std::string(missing)), std::string::npos)
          << e.what();
    }
  }
}

// The request is turned into the procedure's name, so a caller can read from the result which call
// arrived: View gives "Raadplegen", any other request "Wijzigen".
FormDecl form_of_request(const Call& call) {
  FormDecl d;
  d.procedure = call.request == Request::View ? "Raadplegen" : "Wijzigen";
  return d;
}
// Appends to the name made from the call, so View with "D" gives "RaadplegenD" only if both
// parameters came through.
FormDecl form_of_argument(const Call& call, std::string_view argument) {
  FormDecl d = form_of_request(call);
  d.procedure += std::string(argument);
  return d;
}
FormDecl form_without_call() { return {.procedure = "Vast"}; }

// The factories are called directly and no window is opened, so this needs neither driver nor
// store.
TEST(FormVocabulary, TheCallReachesTheFactoryOfADeclaredForm) {
  const DeclaredWindow with_call{.procedure = "UpdatePartij", .kind = DeclKind::Form, .form = form_of_request};
  const DeclaredWindow with_argument{.procedure = "UpdatePartij", .kind = DeclKind::Form,
                                     .form_with = form_of_argument};
  // The same member takes a factory without parameters; the call passed to it below is dropped,
  // and the name stays "Vast".
  const DeclaredWindow plain{.procedure = "UpdatePartij", .kind = DeclKind::Form, .form = form_without_call};
  const DeclaredWindow lambda{.procedure = "UpdatePartij", .kind = DeclKind::Form,
                              .form = [](const Call& c) { return form_of_request(c); }};
  EXPECT_EQ(with_call.form(Call{.request = Request::View}).procedure, "Raadplegen");
  EXPECT_EQ(with_call.form(Call{.request = Request::Change}).procedure, "Wijzigen");
  EXPECT_EQ(with_argument.form_with(Call{.request = Request::View}, "D").procedure, "RaadplegenD");
  EXPECT_EQ(plain.form(Call{.request = Request::View}).procedure, "Vast");
  EXPECT_EQ(lambda.form(Call{.request = Request::View}).procedure, "Raadplegen");
  // A factory that was not declared compares equal to null, which tells the two ways of declaring
  // a form apart.
  EXPECT_TRUE(with_call.form_with == nullptr);
  EXPECT_FALSE(with_call.form == nullptr);
}

}  // namespace
}  // namespace rt::ui::fixture
