// A library's list of the libraries it uses: its INIT starts them in the list's order, its KILL
// stops them in the reverse, and a list in which a library comes before one it uses is a fault.
#include "ovbase/library_life.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_log;

// Four small libraries: C uses B, B uses A, D uses nothing; E uses itself through F.
extern const ovbase::Library a, b, c, d, e, f;
constexpr const ovbase::Library* uses_b[] = {&a};
constexpr const ovbase::Library* uses_c[] = {&b};
constexpr const ovbase::Library* uses_e[] = {&f};
constexpr const ovbase::Library* uses_f[] = {&e};
constexpr ovbase::Library a{.name = "A",
                            .init = [](rt::ErrorObject*, rt::SettingsStore*) { g_log.emplace_back("A+"); },
                            .kill = [] { g_log.emplace_back("A-"); }};
constexpr ovbase::Library b{.name = "B",
                            .init = [](rt::ErrorObject*, rt::SettingsStore*) { g_log.emplace_back("B+"); },
                            .kill = [] { g_log.emplace_back("B-"); },
                            .uses = [] { return std::span<const ovbase::Library* const>(uses_b); }};
constexpr ovbase::Library c{.name = "C",
                            .init = [](rt::ErrorObject*, rt::SettingsStore*) { g_log.emplace_back("C+"); },
                            .kill = [] { g_log.emplace_back("C-"); },
                            .uses = [] { return std::span<const ovbase::Library* const>(uses_c); }};
constexpr ovbase::Library d{.name = "D"};
constexpr ovbase::Library e{.name = "E", .uses = [] { return std::span<const ovbase::Library* const>(uses_e); }};
constexpr ovbase::Library f{.name = "F", .uses = [] { return std::span<const ovbase::Library* const>(uses_f); }};

TEST(LibraryUses, AListIsInOrderWhenEachLibraryComesAfterThoseItUses) {
  const struct {
    std::vector<const ovbase::Library*> list;
    std::string fault;
  } cases[] = {
      {{}, ""},
      {{&a, &b, &c}, ""},
      {{&a, &c}, ""},  // C uses A through B, which is not in the list
      {{&d, &a, &b}, ""},
      {{&b, &a}, "B comes before A, which it uses"},
      {{&c, &d, &a}, "C comes before A, which it uses"},
      {{&e, &d}, "E uses itself"},
  };
  for (const auto& k : cases) {
    std::string names;
    for (const ovbase::Library* l : k.list) names += l->name;
    SCOPED_TRACE(names);
    EXPECT_EQ(ovbase::dependency_order_fault(k.list), k.fault);
  }
}

TEST(LibraryUses, StartedInTheListsOrderStoppedInTheReverseAndAWrongOrderStartsNothing) {
  g_log.clear();
  const ovbase::Library* list[] = {&a, &d, &b, &c};
  ovbase::start_libraries(list, nullptr, nullptr);
  ovbase::stop_libraries(list);
  EXPECT_EQ(g_log, (std::vector<std::string>{"A+", "B+", "C+", "C-", "B-", "A-"}));

  g_log.clear();
  const ovbase::Library* wrong[] = {&c, &b};
  EXPECT_THROW(ovbase::start_libraries(wrong, nullptr, nullptr), std::logic_error);
  EXPECT_EQ(g_log, std::vector<std::string>{});
}

// A caller by name passes every argument as text: a procedure that takes a number before its
// text gets both, one of one text the first.
TEST(LibraryExports, ACallByNameHandsTheExportEveryArgumentItTakes) {
  static std::vector<std::string> calls;
  calls.clear();
  constexpr ovbase::Export exports[] = {
      {.name = "NONE", .procedure = [] { calls.emplace_back("none"); }},
      {.name = "TEXT", .with_argument = [](std::string_view t) { calls.push_back("text " + std::string(t)); }},
      {.name = "NUMBER", .with_number = [](std::int64_t n, std::string_view t) {
         calls.push_back("number " + std::to_string(n) + " " + std::string(t));
       }}};
  const std::vector<std::string> two = {"2026", "RAY"};
  for (const ovbase::Export& e : exports) e(two);
  for (const ovbase::Export& e : exports) e(std::vector<std::string>{});
  EXPECT_EQ(calls, (std::vector<std::string>{"none", "text 2026", "number 2026 RAY", "none", "text ", "number 0 "}));
}

}  // namespace
