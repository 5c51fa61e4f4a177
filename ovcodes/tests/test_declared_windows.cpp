// Every declared code-table window of the library: what it names exists and belongs to its
// table, and the windows open in each of their requests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovbase/dictionary/globals_session.h"
#include "ovcodes/common/code_table.h"
#include "ovcodes/ovcodes.h"
#include "ovcodes/tests/ovcodes_fixture.h"
#include "runtime/data/relation_manager.h"
#include "runtime/data/table.h"

namespace ovcodes::testing {
namespace {

using DeclaredWindowsTest = CodeTableTest;

// What is wrong with a table's declarations, one line per fault.
std::vector<std::string> faults(const CodeTable& t) {
  std::vector<std::string> out;
  auto fault = [&](const std::string& what) { out.push_back(std::string(t.table) + ": " + what); };
  const CodeBrowse b = t.browse();
  const CodeForm f = t.form();

  for (const auto& [procedure, access, relate] :
       {std::tuple{b.procedure, b.access, b.relate}, std::tuple{f.procedure, f.access, f.relate}}) {
    if (Ovcodes::find_export(procedure) == nullptr) fault(procedure + " is not exported");
    if (access == nullptr || relate == nullptr) {
      fault(procedure + " names no managers");
      return out;
    }
    if (access->label() != t.table) fault(procedure + " works on " + std::string(access->label()));
    if (&relate->file() != access) fault(procedure + "'s relation manager is not its file manager's");
  }
  const rt::Record& record = b.access->buffer();
  auto of_table = [&](const rt::FieldBase* field) { return field != nullptr && &field->record() == &record; };

  if (b.update == nullptr || b.update != Ovcodes::find_export(f.procedure))
    fault(b.procedure + " does not call " + f.procedure);
  if (b.print == nullptr || b.print != Ovcodes::find_export("Preset" + b.procedure.substr(6)))
    fault(b.procedure + " does not print through its print options window");
  if (b.caption.empty() || b.select_caption.rfind("Selecteer een ", 0) != 0) fault("captions of " + b.procedure);
  if (b.right <= 0) fault(b.procedure + " asks no right");
  for (const BrowseColumn& c : b.columns)
    if (c.field != nullptr ? !of_table(c.field) : c.value == nullptr)
      fault("column " + c.header + " shows nothing of the table");
  if (b.orders.empty()) fault(b.procedure + " has no sort order");
  for (const SortOrder& o : b.orders)
    if (o.key == nullptr || &o.key->record() != &record) fault("sort order " + o.tab + " is no key of the table");
  if (b.expired != nullptr && !of_table(b.expired)) fault("the expired flag is no field of the table");

  if (f.tabs.empty()) fault(f.procedure + " has no tab");
  for (const FormTab& tab : f.tabs)
    for (const FormField& field : tab.fields)
      if (!of_table(field.field)) fault("field " + field.prompt + " is no field of the table");
  return out;
}

TEST_F(DeclaredWindowsTest, EveryDeclarationNamesWhatExistsAndEveryWindowOpens) {
  ASSERT_FALSE(code_tables().empty());
  for (const CodeTable& t : code_tables()) {
    SCOPED_TRACE(t.table);
    auto checked = driver_->start("Declaraties", [&t] { return faults(t); });
    EXPECT_EQ(checked.result(), std::vector<std::string>{});

    // Each request the windows take: they are built from the declaration and open.
    for (int request : {0, 4, 6}) {
      auto run = driver_->start("Lijst", [&t, request] {
        GLOBALREQUEST = static_cast<std::uint8_t>(request);
        run_browse(t.browse());
        return int{GLOBALRESPONSE};
      });
      run.screen().close();
      EXPECT_EQ(run.result(), 2) << "request " << request;
    }
    for (int request : {1, 6}) {
      auto run = driver_->start("Formulier", [&t, request] {
        GLOBALREQUEST = static_cast<std::uint8_t>(request);
        run_form(t.form());
        return int{GLOBALRESPONSE};
      });
      run.screen().press("?Annuleren");
      EXPECT_EQ(run.result(), 2) << "request " << request;
    }
  }
}

}  // namespace
}  // namespace ovcodes::testing
