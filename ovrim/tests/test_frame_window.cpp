// The frame's declaration against everything that names its controls: the commands, the
// rights routine, the administration's menus, and the procedures the program wires in.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ovrim/commands.h"
#include "ovrim/frame_window.h"
#include "ovrim/program.h"
#include "ovrim/rights.h"
#include "runtime/core/text.h"
#include "runtime/ui/window.h"

namespace ovrim {
namespace {

std::set<std::string> names_of(const rt::ui::WindowSpec& spec, bool commands_only) {
  std::set<std::string> out;
  rt::ui::Window w(spec);
  for (const rt::ui::Control& c : w.controls()) {
    if (c.name.empty()) continue;
    const bool command = c.kind == rt::ui::ControlKind::MenuItem || c.kind == rt::ui::ControlKind::Button;
    if (!commands_only || command) out.insert(rt::fold_nocase(c.name));
  }
  return out;
}

// Records the names the rights routine sets or reads.
struct Names final : FrameControls {
  std::set<std::string> seen;
  void enable(std::string_view control, bool) override { seen.insert(rt::fold_nocase(control)); }
  bool enabled(std::string_view control) const override {
    const_cast<Names*>(this)->seen.insert(rt::fold_nocase(control));
    return true;
  }
};

TEST(FrameWindow, EveryNamedControlExistsAndEveryItemHasItsCommand) {
  const std::set<std::string> all = names_of(frame_window_spec(), false);
  const std::set<std::string> items = names_of(frame_window_spec(), true);

  std::set<std::string> commands;
  for (const Command& c : frame_commands()) {
    EXPECT_TRUE(commands.insert(rt::fold_nocase(c.control)).second) << "twice: " << c.control;
    EXPECT_LE(c.arguments.size(), 3u) << c.control;
  }
  EXPECT_EQ(commands, items);

  for (bool refused : {false, true}) {
    Names names;
    RightsContext context;
    context.denied = [refused](int) { return refused; };
    apply_frame_rights(names, context);
    for (const std::string& n : names.seen) EXPECT_TRUE(all.contains(n)) << n;
  }
  for (std::string_view n : administration_menus()) EXPECT_TRUE(all.contains(rt::fold_nocase(n))) << n;
  for (std::string_view n : administration_buttons()) EXPECT_TRUE(all.contains(rt::fold_nocase(n))) << n;
  EXPECT_EQ(administration_buttons().size(), 14u);
}

// The six navigation buttons stand on the toolbar, switched off until a window takes them, and
// the frame carries out nothing of its own for them.
TEST(FrameWindow, TheNavigationButtonsStartSwitchedOff) {
  rt::ui::Window w(frame_window_spec());
  ASSERT_EQ(navigation_buttons().size(), 6u);
  for (std::string_view name : navigation_buttons()) {
    const rt::ui::ControlId id = w.find(name);
    ASSERT_NE(id, 0) << name;
    EXPECT_EQ(w.control(id).kind, rt::ui::ControlKind::Button) << name;
    EXPECT_FALSE(w.control(id).enabled) << name;
    EXPECT_FALSE(w.control(id).tooltip.empty()) << name;
    const Command* c = find_command(name);
    ASSERT_NE(c, nullptr) << name;
    EXPECT_EQ(c->kind, CommandKind::Navigate) << name;
  }
}

// A procedure wired under a name no command uses would never be reached: a misspelling.
TEST(FrameWindow, ProgramWiresOnlyProceduresTheFrameReaches) {
  std::set<std::string> reached = {"HERINNERINGCRM", "MAINCRM", "KRINGLOOPWIJZER"};
  for (const Command& c : frame_commands())
    if (!c.procedure.empty()) reached.insert(std::string(c.procedure));
  const ProcedureTable procedures = program_procedures();
  for (const auto& [name, procedure] : procedures) EXPECT_TRUE(reached.contains(name)) << name;
  EXPECT_TRUE(procedures.contains("BROWSELAND"));
  EXPECT_TRUE(procedures.contains("APPINFO"));
}

// What the web shop's console calls by name of the root library: its entries without a window,
// in any capitals.
TEST(FrameWindow, TheRootLibrarysWebShopEntriesAreFoundByName) {
  const ProcedureTable procedures = program_procedures();
  for (const char* name : {"WEBSERVERRESETCACHE", "GetVoorraadWeb"})
    EXPECT_TRUE(static_cast<bool>(program_procedure(procedures, name))) << name;
  // An entry that does nothing, and answers nothing.
  EXPECT_TRUE(program_procedure(procedures, "GETVOORRAADWEB")({"ART-1"}).empty());
}

}  // namespace
}  // namespace ovrim
