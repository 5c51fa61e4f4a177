// A library's list of the libraries it uses: its INIT starts them in the list's order, its KILL
// stops them in the reverse, and a list in which a library comes before one it uses is a fault.
#include "ovbase/library_life.h"
#include "ovbase/procedures.h"

#include <gtest/gtest.h>

#include <functional>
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

// A library's INIT and KILL from its parts: the first INIT starts the libraries it uses,
// registers its windows and exports them with its procedures without one; the first KILL stops
// what it started; a second of either changes nothing.
TEST(LibraryLife, TheFirstInitStartsRegistersAndExportsAndTheFirstKillStops) {
  g_log.clear();
  static constexpr const ovbase::Library* uses[] = {&a, &b};
  static constexpr ovbase::LibraryParts parts{
      .name = "Ovtest",
      .uses = uses,
      .register_windows = [] {
        g_log.emplace_back("windows");
        rt::ui::register_windows("Ovtest", {{.procedure = "BrowseNone", .run = [] {}}});
      },
      .windowless = [] { return std::vector<ovbase::Export>{{.name = "REPORTNONE", .procedure = [] {}}}; }};
  ovbase::LibraryLife life;
  EXPECT_EQ(life.find_export("BrowseNone"), nullptr);
  life.init(parts, nullptr, nullptr);
  life.init(parts, nullptr, nullptr);
  EXPECT_EQ(g_log, (std::vector<std::string>{"A+", "B+", "windows"}));
  std::vector<std::string> names;
  for (const ovbase::Export& e : life.exports()) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"BROWSENONE", "REPORTNONE"}));
  EXPECT_NE(life.find_export("reportnone"), nullptr);

  g_log.clear();
  life.kill(parts);
  life.kill(parts);
  EXPECT_EQ(g_log, (std::vector<std::string>{"B-", "A-"}));
  rt::ui::register_windows("Ovtest", {});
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

// A window or a procedure without one that answers a result hands it to its caller by name,
// through the export and through the finder the program installs; a caller that finds nothing,
// or calls a procedure without a result, gets nothing.
TEST(LibraryExports, AnswerTheirResultToACallerByName) {
  using rt::ui::ArgType;
  using rt::ui::Result;
  rt::ui::register_windows(
      "Ovtest", {{.procedure = "BrowsePrijslijst",
                  .run_result = [](const rt::ui::Arguments& a) {
                    return Result::of_long(a.text(2) == "O" ? 4711 : 0);
                  },
                  .result = ArgType::Long,
                  .parameters = {{}, {}, {}}},
                 {.procedure = "BrowseNone", .run = [] {}}});
  const std::vector<ovbase::Export> exports = ovbase::exports_of(
      "Ovtest", {{.name = "GETVELDNAAMARTIKEL",
                  .parameters = {{.type = ArgType::Byte}},
                  .with_result = [](const rt::ui::Arguments& a) {
                    return Result::of_text(a.byte_at(0) == 1 ? "ArtikelCode" : "");
                  },
                  .result = ArgType::String}});
  const ovbase::Export* prices = ovbase::find_export(exports, "BROWSEPRIJSLIJST");
  ASSERT_NE(prices, nullptr);
  EXPECT_EQ(prices->result, ArgType::Long);
  EXPECT_EQ((*prices)({"", "D", "O"}).as_long(), 4711);
  EXPECT_EQ((*ovbase::find_export(exports, "GetVeldnaamArtikel"))({"1"}).as_text(), "ArtikelCode");
  EXPECT_TRUE((*ovbase::find_export(exports, "BrowseNone"))().empty());

  // Through the finder, as a library calls another it does not link.
  ovbase::set_procedure_finder([&](std::string_view name) -> ovbase::NamedProcedure {
    const ovbase::Export* e = ovbase::find_export(exports, name);
    if (e == nullptr) return {};
    return [e](const std::vector<std::string>& arguments) { return (*e)(arguments); };
  });
  EXPECT_TRUE(ovbase::has_procedure("browseprijslijst"));
  EXPECT_FALSE(ovbase::has_procedure("BrowseNotThere"));
  EXPECT_EQ(ovbase::find_procedure("BrowsePrijslijst")({"", "D", "V"}).as_long(), 0);
  EXPECT_EQ(ovbase::call_procedure("BrowsePrijslijst", {"", "D", "O"}).as_long(), 4711);
  EXPECT_TRUE(ovbase::call_procedure("BrowseNotThere", {}).empty());
  EXPECT_THROW((void)ovbase::call_procedure("BrowsePrijslijst", {"", "D", "O"}).as_byte(), std::logic_error);
  // A caller that drops the result, and a finder's procedure that answers nothing, still do.
  const ovbase::NamedProcedure quiet = [](const std::vector<std::string>&) {};
  EXPECT_TRUE(quiet({}).empty());
  EXPECT_FALSE(ovbase::NamedProcedure(std::function<void(const std::vector<std::string>&)>()));
  ovbase::set_procedure_finder(nullptr);
  EXPECT_FALSE(ovbase::has_procedure("BrowsePrijslijst"));
  rt::ui::register_windows("Ovtest", {});
}

}  // namespace
