// A registered window's arguments: the texts a caller passes reach the procedure as the types of
// its parameters, and a call of another number of them is refused.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/ui/kit/registry.h"

namespace rt::ui::testing {
namespace {

// What the window below was last called with, each argument as its type read it.
thread_local std::vector<std::string> t_received;

TEST(RegisteredArguments, EachTextReachesTheWindowAsItsParametersType) {
  const DeclaredWindow w{
      .procedure = "UpdateRelatiePersoon",
      .kind = DeclKind::Form,
      .run_typed = [](const Arguments& a) {
        t_received = {std::string(a.text(0)), std::to_string(a.long_at(1)), std::to_string(a.short_at(2)),
                      std::to_string(a.byte_at(3)), a.real_at(4).to_string(), std::string(a.text(5))};
      },
      .parameters = {{}, {.type = ArgType::Long}, {.type = ArgType::Short}, {.type = ArgType::Byte},
                     {.type = ArgType::Real}, {.optional = true}},
  };
  const struct {
    std::vector<std::string> call;
    std::vector<std::string> received;
  } cases[] = {
      {{"D", "-12", "2024", "1", "1.08", "UK"}, {"D", "-12", "2024", "1", "1.08", "UK"}},
      // What is no number of the type, or out of its range, is 0; the optional one left off is blank.
      {{"", " 7 ", "40000", "256", "x", }, {"", "7", "0", "0", "0", ""}},
      {{"C", "2147483648", "-3", "-1", "-0.5"}, {"C", "0", "-3", "0", "-0.5", ""}},
  };
  for (const auto& c : cases) {
    t_received.clear();
    run_declared(w, c.call);
    EXPECT_EQ(t_received, c.received);
  }
  EXPECT_EQ(calls_of(w), (std::vector<std::vector<std::string>>{{"", "0", "0", "0", "0"}}));
  // One too few and one too many are faults of the caller; nothing runs.
  t_received.clear();
  EXPECT_THROW(run_declared(w, std::vector<std::string>{"D", "1", "2", "3"}), std::logic_error);
  EXPECT_THROW(run_declared(w, std::vector<std::string>(7, "1")), std::logic_error);
  EXPECT_EQ(t_received, std::vector<std::string>{});
  EXPECT_EQ(count_fault(w.parameters, 4), "takes 5 to 6 arguments, not 4");
}

TEST(RegisteredArguments, AWindowThatReadsAnArgumentAsAnotherTypeIsAFault) {
  const DeclaredWindow w{.procedure = "SelectPersoon",
                         .kind = DeclKind::List,
                         .run_typed = [](const Arguments& a) { (void)a.text(0); },
                         .parameters = {{.type = ArgType::Long}}};
  EXPECT_THROW(run_declared(w, std::vector<std::string>{"12"}), std::logic_error);
}

TEST(RegisteredArguments, AWindowOfOneTextOrNoneTakesThatMany) {
  thread_local std::string t_text;
  const DeclaredWindow one{.procedure = "BrowseGroep", .kind = DeclKind::List,
                           .run_with = [](std::string_view kind) { t_text = kind; }, .arguments = {"D", "C"}};
  run_declared(one, std::vector<std::string>{"C"});
  EXPECT_EQ(t_text, "C");
  EXPECT_EQ(calls_of(one), (std::vector<std::vector<std::string>>{{"D"}, {"C"}}));
  EXPECT_THROW(run_declared(one, std::vector<std::string>{}), std::logic_error);
  const DeclaredWindow none{.procedure = "BrowseLand", .kind = DeclKind::List, .run = [] { t_text = "land"; }};
  run_declared(none, std::vector<std::string>{});
  EXPECT_EQ(t_text, "land");
  EXPECT_EQ(calls_of(none), (std::vector<std::vector<std::string>>{{}}));
  EXPECT_THROW(run_declared(none, std::vector<std::string>{"D"}), std::logic_error);
}

}  // namespace
}  // namespace rt::ui::testing
