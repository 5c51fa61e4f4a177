// What the program knows of its libraries, checked against each other: the libraries each one
// declares that it uses against the links of its build target, and the names the menu's
// commands call against the table of every procedure.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "ovadmin/ovadmin.h"
#include "ovadmin/session/tests/session_fixture.h"
#include "ovbase/ovbase.h"
#include "ovcodes/ovcodes.h"
#include "ovcontact/ovcontact.h"
#include "ovledger/ovledger.h"
#include "ovlogic/library.h"
#include "ovlogic/procedure_table.h"
#include "ovmaster/ovmaster.h"
#include "ovpick/ovpick.h"
#include "ovprint/ovprint.h"
#include "ovrepair/ovrepair.h"
#include "ovrim/commands.h"
#include "ovrim/program.h"
#include "ovrim/tests/program_libraries.h"
#include "ovtrade/ovtrade.h"
#include "ovbase/dictionary/dictionary.h"
#include "runtime/core/text.h"
#include "runtime/data/read_check.h"
#include "runtime/data/table.h"
#include "runtime/ui/kit/registry.h"

namespace ovrim::testing {
namespace {

constexpr const ovbase::Library* g_libraries[] = {&Ovbase::library,  &Ovlogic::library,  &Ovpick::library,
                                                  &Ovprint::library, &Ovcodes::library, &Ovtrade::library,
                                                  &Ovmaster::library, &Ovadmin::library, &Ovledger::library,
                                                  &Ovcontact::library, &Ovrepair::library};

// The libraries of the program that the build target of `library` links ("ovlogic" ...).
std::set<std::string> linked_libraries(const std::string& library) {
  std::ifstream in(std::string(OVRIM_SOURCE_DIR) + "/" + library + "/CMakeLists.txt");
  std::stringstream text;
  text << in.rdbuf();
  const std::string cmake = text.str();
  std::smatch m;
  const std::regex target("ovrim_library\\(\\s*" + library + "\\s+SOURCES[^)]*?\\sLINK\\s+([^)]*)\\)");
  if (!std::regex_search(cmake, m, target)) return {"(no target " + library + ")"};
  std::set<std::string> out;
  std::istringstream links(m[1].str());
  for (std::string link; links >> link;)
    for (const ovbase::Library* l : g_libraries)
      if (rt::lower(l->name) == link) out.insert(link);
  return out;
}

TEST(Libraries, EachUsesTheLibrariesItsTargetLinksInAnOrderThatStartsAUsedOneFirst) {
  for (const ovbase::Library* l : g_libraries) {
    SCOPED_TRACE(std::string(l->name));
    std::set<std::string> declared;
    if (l->uses != nullptr)
      for (const ovbase::Library* used : l->uses()) declared.insert(rt::lower(used->name));
    EXPECT_EQ(declared, linked_libraries(rt::lower(l->name)));
    if (l->uses != nullptr) {
      EXPECT_EQ(ovbase::dependency_order_fault(l->uses()), "");
    }
  }
}

// With every library linked, each table is as the dictionary alone declares it: its mark is
// the one that the dictionary's list holds for its version (which the dictionary's own tests,
// linked with no other library, check), so no library brings a key of its own to a table.
// A key declared in a library would fail sooner: the dictionary refuses its table.
TEST(Libraries, NoLibraryChangesATableOfTheDictionary) {
  ASSERT_NO_THROW(ovbase::register_all_tables());
  std::ifstream in(std::string(OVRIM_SOURCE_DIR) + "/ovbase/dictionary/table_fingerprints.txt");
  std::set<std::string> listed;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') listed.insert(line);
  ASSERT_FALSE(listed.empty());
  for (const rt::TableDef* def : rt::Dictionary::instance().tables()) {
    const std::string line = std::string(def->label()) + " v" + std::to_string(def->info.version) + " " +
                             rt::data::definition_fingerprint(*def);
    EXPECT_TRUE(listed.contains(line)) << line << ": another definition than the dictionary's own";
  }
}

TEST(Libraries, EveryCommandOfTheFrameNamesAProcedureWithItsArguments) {
  for (const Command& c : frame_commands()) {
    if (c.procedure.empty()) continue;
    SCOPED_TRACE(std::string(c.control));
    EXPECT_EQ(ovlogic::call_fault(c.procedure, c.arguments.size()), "");
  }
}

// The libraries that export their procedures by name, with their tables.
struct ExportingLibrary {
  std::string_view name;
  std::span<const ovbase::Export> (*exports)();
};
constexpr ExportingLibrary g_exporting[] = {
    {"Ovpick", Ovpick::exports}, {"Ovcodes", Ovcodes::exports}, {"Ovtrade", Ovtrade::exports},
    {"Ovmaster", Ovmaster::exports}, {"Ovledger", Ovledger::exports}, {"Ovcontact", Ovcontact::exports},
    {"Ovrepair", Ovrepair::exports}};

class LibraryExportsTest : public ovadmin::testing::SessionTest {
protected:
  void SetUp() override {
    SessionTest::SetUp();
    start_program_libraries();
  }
};

TEST_F(LibraryExportsTest, EachRegisteredWindowIsExportedWithItsParametersAndEachExportIsOfItsLibrary) {
  for (const rt::ui::LibraryWindows& l : rt::ui::declared_windows()) {
    for (const rt::ui::DeclaredWindow& w : l.windows) {
      SCOPED_TRACE(l.library + ": " + w.procedure);
      const ovlogic::ProcedureEntry* entry = ovlogic::find_procedure_entry(w.procedure);
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(entry->library, l.library);
    }
  }
  for (const ExportingLibrary& library : g_exporting) {
    std::vector<rt::ui::DeclaredWindow> registered;
    for (const rt::ui::LibraryWindows& l : rt::ui::declared_windows())
      if (l.library == library.name) registered = l.windows;
    EXPECT_FALSE(registered.empty()) << library.name;
    // Registry to exports: the window is there under its name, runs the registry's procedure
    // and takes the window's parameters.
    for (const rt::ui::DeclaredWindow& w : registered) {
      SCOPED_TRACE(w.procedure);
      const ovbase::Export* e = ovbase::find_export(library.exports(), w.procedure);
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->with_result, w.run_result);
      EXPECT_EQ(e->result, w.result);
      if (w.run_result != nullptr) {
        EXPECT_EQ(e->typed, nullptr);
      } else if (w.run_typed != nullptr) {
        EXPECT_EQ(e->typed, w.run_typed);
      } else if (w.run_with != nullptr) {
        EXPECT_EQ(e->with_text, w.run_with);
      } else {
        EXPECT_EQ(e->procedure, w.run);
      }
      EXPECT_EQ(e->parameters.size(), rt::ui::parameters_of(w).size());
    }
    // Exports to registry: each is a procedure of its library whose parameters the table
    // counts, and a registered window or one of the library's few without a window, once.
    std::set<std::string> names;
    for (const ovbase::Export& e : library.exports()) {
      SCOPED_TRACE(e.name);
      const ovlogic::ProcedureEntry* entry = ovlogic::find_procedure_entry(e.name);
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(entry->library, library.name);
      const std::vector<rt::ui::Parameter> one_text{rt::ui::Parameter{}};
      EXPECT_EQ(ovlogic::parameters_fault(e.name, e.with_text != nullptr && e.parameters.empty() ? one_text : e.parameters),
                "");
      EXPECT_EQ(ovlogic::result_fault(e.name, e.with_result != nullptr ? e.result : std::nullopt), "");
      const bool is_registered = std::any_of(registered.begin(), registered.end(), [&](const rt::ui::DeclaredWindow& w) {
        return rt::upper(w.procedure) == e.name;
      });
      const bool windowless = e.name.starts_with("REPORT") || e.name.starts_with("PROCESS") ||
                              e.name.starts_with("EXPORT") || e.name.starts_with("SHELL") || e.name.starts_with("EXCEL") ||
                              e.name == "UPDATEGERELATEERDARTIKEL" || e.name == "PRESETVERKOOPNAARINKOOPORDER" ||
                              e.name == "VALIDATEDAGBOEK" || e.name == "CONTROLEDUBBELEBOEKING" ||
                              e.name == "UPDATEPRIJSVERKOOPBULK" || e.name == "UPDATEPRIJSAFSPRAKENBULK" ||
                              e.name == "ZENDINGAFMELDEN" || e.name == "GETMAGAZIJNPRIJS" || e.name == "GETSALDOOBRUBRIEK" ||
                              e.name == "GETSEPACREDITORIDENTIFIER" || e.name == "DISPLAYTIKKIESTATUS" ||
                              e.name == "UPDATEOPENPOSTEN" || e.name == "PRESETACTIVITEITUPDATEVERVOLG";
      EXPECT_TRUE(is_registered || windowless) << e.name << " is exported but not registered";
      EXPECT_TRUE(names.insert(e.name).second) << e.name << " is exported twice";
    }
  }
}

// A command of the menu or the toolbar that starts a window the program has starts one its
// library registered, so that the walk has opened it.
TEST_F(LibraryExportsTest, EveryCommandOfALibraryInTheProgramStartsARegisteredWindow) {
  const std::vector<rt::ui::LibraryWindows> libraries = rt::ui::declared_windows();
  const ProcedureTable procedures = program_procedures();
  for (const Command& c : frame_commands()) {
    const ovlogic::ProcedureEntry* entry = c.procedure.empty() ? nullptr : ovlogic::find_procedure_entry(c.procedure);
    if (entry == nullptr || !command_available(c, procedures)) continue;
    const auto library = std::find_if(libraries.begin(), libraries.end(),
                                      [&](const rt::ui::LibraryWindows& l) { return l.library == entry->library; });
    if (library == libraries.end()) continue;
    SCOPED_TRACE(std::string(c.control));
    EXPECT_TRUE(std::any_of(library->windows.begin(), library->windows.end(), [&](const rt::ui::DeclaredWindow& w) {
      return rt::upper(w.procedure) == rt::upper(c.procedure);
    })) << c.procedure << " is not registered by " << entry->library;
  }
}

// A library's window that calls another by name finds the frame's commands, every export and
// the system library's windows, in the case the caller spells it, once the libraries are up
// (their exports follow from what they registered); a procedure still to come is not there, a
// name that is no procedure and a call with a wrong number of arguments are faults.
TEST_F(LibraryExportsTest, ProgramProceduresFindTheFramesCommandsAndTheLibrariesExportsByName) {
  const ProcedureTable table = program_procedures();
  for (const char* name : {"BROWSERELATIE", "PresetRelatieArtikel", "PresetRelatieAfspraken",
                           "PresetRelatieInkoopprijzen", "ReportProducten", "ReportPaklijst",
                           "ProcessVoorraadIndexeren", "PROCESSVOORRAADINDEXEREN", "WCUPDATETABEL", "WCSEND",
                           "WCGETORDERS", "WCCREATEAUTH", "WCSYNC"})
    EXPECT_TRUE(program_procedure(table, name)) << name;
  EXPECT_FALSE(program_procedure(table, "PRESETPROCESSREPARATIE"));
  EXPECT_THROW((void)program_procedure(table, "GeenProcedure"), std::logic_error);
  EXPECT_THROW(program_procedure(table, "PresetRelatieArtikel")({}), std::logic_error);
  EXPECT_THROW(program_procedure(table, "BROWSERELATIE")({"D", "C"}), std::logic_error);
  EXPECT_THROW(program_procedure(table, "ProcessVoorraadIndexeren")({""}), std::logic_error);
}

// What a procedure answers comes back to its caller by name, of the type its Interfaces give:
// order processing answers the invoice it used, 0 for an order that is not there (after its
// message), and a caller that expects another type is wrong.
TEST_F(LibraryExportsTest, AProcedureCalledByNameAnswersItsResult) {
  const ProcedureTable table = program_procedures();
  const Procedure process = program_procedure(table, "ProcessVerkoopOrder");
  ASSERT_TRUE(process);
  const rt::ui::Result invoice = process({"999", "500", "82529", "0", "0", "0", "1", ""});
  ASSERT_EQ(invoice.type(), rt::ui::ArgType::Long);
  EXPECT_EQ(invoice.as_long(), 0);
  EXPECT_THROW((void)invoice.as_byte(), std::logic_error);
  EXPECT_FALSE(shown().empty());
  // The warehouse price on a date: an article without history keeps its price, in cents.
  const Procedure price = program_procedure(table, "GetMagazijnprijs");
  ASSERT_TRUE(price);
  const rt::ui::Result on_date = price({"GEENHISTORIE", "12.345", "82529"});
  ASSERT_EQ(on_date.type(), rt::ui::ArgType::Real);
  EXPECT_EQ(on_date.as_real(), *rt::Decimal::parse("12.35"));
  // The WooCommerce sender answers a SHORT: 0 for a queue row that is not there.
  const rt::ui::Result sent = program_procedure(table, "WCSEND")({"999"});
  ASSERT_EQ(sent.type(), rt::ui::ArgType::Short);
  EXPECT_EQ(sent.as_short(), 0);
}

}  // namespace
}  // namespace ovrim::testing
