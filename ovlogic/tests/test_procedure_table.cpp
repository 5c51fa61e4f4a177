// The table of every procedure: a call by name is held to its name, its number of arguments and
// the type of its result.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "ovlogic/procedure_table.h"
#include "runtime/core/text.h"

namespace ovlogic::testing {
namespace {

// call_fault answers an empty string for a call it accepts and otherwise the reason, so each case
// compares only emptiness and prints the reason on failure. Case is ignored in the name
// (BROWSELAND passes), but a longer name such as BrowseLandX does not pass as its prefix.
TEST(ProcedureTable, ACallByNameIsHeldToTheNameAndTheNumberOfArguments) {
  const struct {
    std::string_view name;
    std::size_t count;
    bool sound;
  } cases[] = {
      {"BrowseLand", 0, true},      {"BROWSELAND", 0, true},       {"browseland", 1, false},
      {"BrowseLandX", 0, false},    {"", 0, false},                {"BrowseGroep", 1, true},
      {"BrowseGroep", 0, false},    {"ReportGroep", 2, true},      {"UpdateVerkoopDoel", 2, true},
      {"UpdateVerkoopDoel", 1, false},
      // An argument that callers may leave off.
      {"BrowseSchema", 0, true},    {"BrowseSchema", 1, true},     {"BrowseSchema", 2, false},
      {"ReportArtikel", 6, true},   {"ReportArtikel", 1, false},   {"Ovbase:INIT", 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " with " + std::to_string(c.count));
    EXPECT_EQ(call_fault(c.name, c.count).empty(), c.sound) << call_fault(c.name, c.count);
  }
  // The message gives the accepted range and the count that was passed: one argument that may be
  // left off makes 0 to 1, and 2 falls outside it.
  EXPECT_EQ(call_fault("BrowseSchema", 2), "BrowseSchema takes 0 to 1 arguments, not 2");
}

TEST(ProcedureTable, AProcedureAnswersTheResultItsInterfaceGives) {
  using rt::ui::ArgType;
  const struct {
    std::string_view name;
    std::optional<ArgType> result;
  } cases[] = {
      {"BrowsePrijslijst", ArgType::Long}, {"ReportPaklijst", ArgType::Byte},  {"WCSEND", ArgType::Short},
      {"GETMAGAZIJNPRIJS", ArgType::Real}, {"GETVELDNAAMARTIKEL", ArgType::String},
      {"PROCESSVERKOOPORDER", ArgType::Long},
      // None: a window that answers through the request protocol, and one that returns nothing.
      {"BrowseLand", std::nullopt},        {"PresetVerkoopFactuur", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    // Asserted, not expected: the next line dereferences the entry, so an unknown name has to end
    // the test here.
    ASSERT_NE(find_procedure_entry(c.name), nullptr);
    EXPECT_EQ(find_procedure_entry(c.name)->result, c.result);
    EXPECT_EQ(result_fault(c.name, c.result), "");
  }
  // A missing result is a value to compare like the others: it clashes with LONG in one direction
  // and with BYTE in the other. An unknown name is reported as such, even when the caller expects
  // no result.
  EXPECT_EQ(result_fault("BrowsePrijslijst", std::nullopt), "BrowsePrijslijst answers nothing, but the procedure answers LONG");
  EXPECT_EQ(result_fault("BrowseLand", ArgType::Byte), "BrowseLand answers BYTE, but the procedure answers nothing");
  EXPECT_EQ(result_fault("BrowseLandX", std::nullopt), "no procedure is named BrowseLandX");
}

TEST(ProcedureTable, EachNameOnceInOneOfTheProgramsLibraries) {
  const std::set<std::string> libraries = {"Ovrim",   "Ovbase",  "Ovadmin",  "Ovlogic", "Ovledger",
                                           "Ovrepair", "Ovshop", "Ovcontact", "Ovcodes", "Ovtrade",
                                           "Ovmineral", "Ovdossier", "Ovfreight", "Ovpick", "Ovmaster",
                                           "Ovprint"};
  std::set<std::string> names;
  for (const ProcedureEntry& e : procedure_table()) {
    SCOPED_TRACE(e.name);
    // Names are folded to upper case first because calls ignore case; two entries differing only
    // in case would claim the same call. The insert answers false in second for such a duplicate.
    EXPECT_TRUE(names.insert(rt::upper(e.name)).second);
    EXPECT_TRUE(libraries.contains(e.library)) << e.library;
    // Arguments that may be left off are counted within the total, so they can never exceed it.
    EXPECT_LE(e.optional, e.arguments);
  }
  EXPECT_NE(find_procedure_entry("BrowseRelatie"), nullptr);
  EXPECT_EQ(find_procedure_entry("BrowseRelatie")->library, "Ovmaster");
}

}  // namespace
}  // namespace ovlogic::testing
