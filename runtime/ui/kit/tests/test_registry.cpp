// A registered window's arguments and result: the texts a caller passes reach the procedure as
// the types of its parameters, a call of another number of them is refused, and what the
// procedure answers comes back of the type it declares, read only as that type.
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

// A procedure per result type, each answering what its first argument gives.
Result answer_byte(const Arguments& a) { return Result::of_byte(a.byte_at(0)); }
Result answer_short(const Arguments& a) { return Result::of_short(a.short_at(0)); }
Result answer_long(const Arguments& a) { return Result::of_long(a.long_at(0)); }
Result answer_real(const Arguments& a) { return Result::of_real(a.real_at(0)); }
Result answer_text(const Arguments& a) { return Result::of_text(std::string(a.text(0))); }

TEST(RegisteredResult, EachTypeComesBackAsDeclaredAndIsReadOnlyAsThatType) {
  const struct {
    ResultProcedure run;
    ArgType type;
    std::string argument;
    std::string read;  // the value as the caller reads it
  } cases[] = {
      {answer_byte, ArgType::Byte, "255", "255"},      {answer_short, ArgType::Short, "-2024", "-2024"},
      {answer_long, ArgType::Long, "2147483647", "2147483647"}, {answer_real, ArgType::Real, "1.08", "1.08"},
      {answer_text, ArgType::String, "V123", "V123"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(result_name(c.type)));
    const DeclaredWindow w{.procedure = "BrowsePrijslijst", .kind = DeclKind::List, .run_result = c.run,
                           .result = c.type, .parameters = {{.type = c.type}}};
    EXPECT_EQ(result_declaration_fault(w), "");
    const Result r = run_declared(w, std::vector<std::string>{c.argument});
    ASSERT_EQ(r.type(), c.type);
    const auto read = [&](ArgType as) -> std::string {
      switch (as) {
        case ArgType::Byte: return std::to_string(r.as_byte());
        case ArgType::Short: return std::to_string(r.as_short());
        case ArgType::Long: return std::to_string(r.as_long());
        case ArgType::Real: return r.as_real().to_string();
        case ArgType::String: return r.as_text();
      }
      return {};
    };
    EXPECT_EQ(read(c.type), c.read);
    // A caller that expects another type is wrong, whatever the value would fit.
    for (ArgType other : {ArgType::Byte, ArgType::Short, ArgType::Long, ArgType::Real, ArgType::String})
      if (other != c.type) {
        EXPECT_THROW(read(other), std::logic_error) << result_name(other);
      }
    EXPECT_EQ(result_type(result_name(c.type)), c.type);
  }
}

TEST(RegisteredResult, AProcedureWithoutOneAnswersNothingThatCanBeRead) {
  const DeclaredWindow none{.procedure = "BrowseLand", .kind = DeclKind::List, .run = [] {}};
  const Result r = run_declared(none, std::vector<std::string>{});
  EXPECT_TRUE(r.empty());
  EXPECT_FALSE(r);
  EXPECT_THROW((void)r.as_long(), std::logic_error);
  EXPECT_THROW((void)r.as_text(), std::logic_error);
  EXPECT_EQ(result_type(""), std::nullopt);
  EXPECT_EQ(result_type("DATE"), std::nullopt);
}

TEST(RegisteredResult, AnAnswerOrADeclarationThatDiffersIsAFault) {
  // It declares a LONG but answers a BYTE: a fault of its registration, found at the call.
  const DeclaredWindow wrong{.procedure = "BrowsePrijslijst", .kind = DeclKind::List,
                             .run_result = [](const Arguments&) { return Result::of_byte(1); },
                             .result = ArgType::Long};
  EXPECT_THROW(run_declared(wrong, std::vector<std::string>{}), std::logic_error);
  EXPECT_EQ(answer_fault(ArgType::Long, Result::of_byte(1)), "a procedure that declares LONG answered BYTE");
  EXPECT_EQ(answer_fault(std::nullopt, Result()), "");
  // A result without its type, or a type without a procedure that answers it, is not registered.
  const DeclaredWindow untyped{.procedure = "ReportPaklijst", .kind = DeclKind::Window,
                              .run_result = [](const Arguments&) { return Result::of_byte(1); }};
  const DeclaredWindow unanswered{.procedure = "ReportPaklijst", .kind = DeclKind::Window, .run = [] {},
                                  .result = ArgType::Byte};
  EXPECT_EQ(result_declaration_fault(untyped), "answers a result of no declared type");
  EXPECT_EQ(result_declaration_fault(unanswered), "declares a result of BYTE but no procedure that answers it");
  EXPECT_THROW(register_windows("Kit result test", {untyped}), std::logic_error);
  EXPECT_THROW(register_windows("Kit result test", {unanswered}), std::logic_error);
  for (const LibraryWindows& l : declared_windows()) EXPECT_NE(l.library, "Kit result test");
}

}  // namespace
}  // namespace rt::ui::testing
