// A library's list of the libraries it uses: its INIT starts them in the list's order, its KILL
// stops them in the reverse, and a list in which a library comes before one it uses is a fault.
#include "ovbase/library_life.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "runtime/ui/kit/registry.h"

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

// A library's exports follow from its registered windows and its few procedures without a
// window; a caller by name hands each every argument as its parameter's type, and no other
// number of them.
TEST(LibraryExports, FollowFromTheRegisteredWindowsAndTakeEveryArgumentTyped) {
  static std::vector<std::string> calls;
  calls.clear();
  using rt::ui::ArgType;
  rt::ui::register_windows(
      "Ovtest", {{.procedure = "BrowseNone", .run = [] { calls.emplace_back("none"); }},
                 {.procedure = "BrowseText", .run_with = [](std::string_view t) { calls.push_back("text " + std::string(t)); }},
                 {.procedure = "UpdateNumber",
                  .run_typed = [](const rt::ui::Arguments& a) {
                    calls.push_back("number " + std::to_string(a.short_at(0)) + " " + std::string(a.text(1)));
                  },
                  .parameters = {{.type = ArgType::Short}, {}}}});
  const std::vector<ovbase::Export> exports = ovbase::exports_of(
      "Ovtest", {{.name = "REPORTBYTE", .parameters = {{.type = ArgType::Byte}},
                  .typed = [](const rt::ui::Arguments& a) { calls.push_back("byte " + std::to_string(a.byte_at(0))); }}});
  std::vector<std::string> names;
  for (const ovbase::Export& e : exports) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"BROWSENONE", "BROWSETEXT", "UPDATENUMBER", "REPORTBYTE"}));

  (*ovbase::find_export(exports, "browsenone"))();
  (*ovbase::find_export(exports, "BrowseText"))({"D"});
  (*ovbase::find_export(exports, "UpdateNumber"))({"2026", "RAY"});
  (*ovbase::find_export(exports, "ReportByte"))({"300"});
  EXPECT_EQ(calls, (std::vector<std::string>{"none", "text D", "number 2026 RAY", "byte 0"}));
  EXPECT_THROW((*ovbase::find_export(exports, "UpdateNumber"))({"2026"}), std::logic_error);
  EXPECT_THROW((*ovbase::find_export(exports, "BrowseNone"))({"D"}), std::logic_error);
  rt::ui::register_windows("Ovtest", {});
}

}  // namespace
