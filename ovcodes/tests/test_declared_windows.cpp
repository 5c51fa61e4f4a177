// Every declared window of the library: what it names exists and belongs to its table, and the
// windows open in each of their requests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovbase/dictionary/globals_session.h"
#include "ovcodes/ovcodes.h"
#include "ovcodes/tests/ovcodes_fixture.h"
#include "runtime/data/relation_manager.h"
#include "runtime/data/table.h"
#include "runtime/ui/kit/registry.h"

namespace ovcodes::testing {
namespace {

using DeclaredWindowsTest = CodeTableTest;
using rt::ui::DeclaredWindow;
using rt::ui::DeclKind;

// The library's declared windows, as its INIT registered them.
std::vector<DeclaredWindow> library_windows() {
  // Looks the library up by its registered name. When no entry is called "Ovcodes" the result is
  // an empty vector, which the test below turns into a failure instead of passing over zero
  // windows.
  for (const rt::ui::LibraryWindows& l : rt::ui::declared_windows())
    if (l.library == "Ovcodes") return l.windows;
  return {};
}

// The declared window exported as `procedure` is of `kind`.
bool declared_as(rt::ui::Procedure procedure, DeclKind kind) {
  // A declaration holds the name of an export while the caller holds a function pointer, so each
  // name is resolved through find_export and the addresses are compared. A null pointer matches
  // nothing: a list that names no form therefore counts as calling no declared form.
  for (const DeclaredWindow& w : library_windows())
    if (w.kind == kind && procedure != nullptr && Ovcodes::find_export(w.procedure) == procedure) return true;
  return false;
}

// What is wrong with a declaration, one line per fault.
std::vector<std::string> faults(const DeclaredWindow& w) {
  std::vector<std::string> out;
  // Each fault is prefixed with the name of the window's export, so the vector printed by a
  // failing comparison shows which window it came from.
  auto fault = [&](const std::string& what) { out.push_back(w.procedure + ": " + what); };
  if (Ovcodes::find_export(w.procedure) == nullptr) fault("is not exported");
  // Returns false just for a missing manager, because the callers go on to dereference `access`. A
  // relation manager that belongs to another file is recorded as a fault, but the result stays
  // true and the other checks still run.
  auto managers = [&](rt::FileManager* access, rt::RelationManager* relate) {
    if (access == nullptr || relate == nullptr) {
      fault("names no managers");
      return false;
    }
    if (&relate->file() != access) fault("its relation manager is not its file manager's");
    return true;
  };

  switch (w.kind) {
    case DeclKind::List: {
      const rt::ui::ListDecl b = w.list();
      if (!managers(b.access, b.relate)) return out;
      // Fields and keys point back to the record they are part of, so belonging to the table is
      // tested by address: the record must be the very buffer of the list's file manager, not
      // another one like it.
      const rt::Record& record = b.access->buffer();
      auto of_table = [&](const rt::FieldBase* field) { return field != nullptr && &field->record() == &record; };
      // Both targets must be declared in this library, and with the right kind: a print options
      // window named as the form would be a fault too.
      if (!declared_as(b.form, DeclKind::Form)) fault("calls no declared form");
      if (!declared_as(b.print_options, DeclKind::PrintOptions)) fault("does not print through its print options window");
      // `rfind(..., 0)` can match at position 0 alone, so this is a test for a prefix: the caption
      // for selecting must start with "Selecteer een ".
      if (b.caption.empty() || b.select_caption.rfind("Selecteer een ", 0) != 0) fault("captions");
      if (b.right <= 0) fault("asks no right");
      // A column gets its contents in one of two ways. With a field set, that field must belong to
      // the table; without one, the column must have a `value` of its own.
      for (const rt::ui::ColumnDecl& c : b.columns)
        if (c.field != nullptr ? !of_table(c.field) : c.value == nullptr)
          fault("column " + c.header + " shows nothing of the table");
      if (b.orders.empty()) fault("has no sort order");
      for (const rt::ui::SortOrder& o : b.orders)
        if (o.key == nullptr || &o.key->record() != &record) fault("sort order " + o.tab + " is no key of the table");
      // The expired flag is optional. It is checked against the table when the list names one.
      if (b.expired != nullptr && !of_table(b.expired)) fault("the expired flag is no field of the table");
      break;
    }
    case DeclKind::Form: {
      const rt::ui::FormDecl f = w.form();
      if (!managers(f.access, f.relate)) return out;
      const rt::Record& record = f.access->buffer();
      if (f.tabs.empty()) fault("has no tab");
      for (const rt::ui::FormTab& tab : f.tabs)
        for (const rt::ui::FormField& field : tab.fields)
          if (field.field == nullptr || &field.field->record() != &record)
            fault("field " + field.prompt + " is no field of the table");
      // `list` is a function that may be left out. When it is there it is called for its
      // declaration, and the form and its list must share the same file manager.
      if (f.list != nullptr && f.list().access != f.access) fault("its list shows another table");
      break;
    }
    case DeclKind::PrintOptions:
      // A print options window has no managers to check here; it needs a report that can be
      // called.
      if (!w.print_options().report) fault("runs no report");
      break;
  }
  return out;
}

TEST_F(DeclaredWindowsTest, EveryDeclarationNamesWhatExistsAndEveryWindowOpens) {
  const std::vector<DeclaredWindow> windows = library_windows();
  ASSERT_FALSE(windows.empty());
  for (const DeclaredWindow& w : windows) {
    SCOPED_TRACE(w.procedure);
    // The lambda holds `w` by reference, which is sound because result() is read within the same
    // turn of the loop, while `w` still exists.
    auto checked = driver_->start("Declaraties", [&w] { return faults(w); });
    // Comparing with an empty vector, not just testing empty(), makes a failure print the fault
    // lines themselves.
    EXPECT_EQ(checked.result(), std::vector<std::string>{});

    // Each request the window takes: it is built from the declaration and opens.
    void (*procedure)() = Ovcodes::find_export(w.procedure);
    // The missing export is already among the faults above; going on would call a null pointer.
    if (procedure == nullptr) continue;
    struct Case {
      int request;
      const char* control;  // what ends it; empty: the close box
      int response;
    };
    // Lists and forms end in response 2 when closed or cancelled, whatever the request. Print
    // options windows differ: cancelled under request 0 they give 1, and under request 4 they give
    // 2.
    std::vector<Case> cases;
    switch (w.kind) {
      case DeclKind::List: cases = {{0, "", 2}, {4, "", 2}, {6, "", 2}}; break;
      case DeclKind::Form: cases = {{1, "?Annuleren", 2}, {6, "?Annuleren", 2}}; break;
      case DeclKind::PrintOptions: cases = {{0, "?Annuleren", 1}, {4, "?Annuleren", 2}}; break;
    }
    for (const Case& c : cases) {
      // `procedure` and `c` are captured by value. The request is set inside the run, directly
      // before the call, and the response is read directly after it.
      auto run = driver_->start(w.procedure, [procedure, c] {
        GLOBALREQUEST = static_cast<std::uint8_t>(c.request);
        procedure();
        return int{GLOBALRESPONSE};
      });
      if (*c.control == '\0') run.screen().close();
      else run.screen().press(c.control);
      EXPECT_EQ(run.result(), c.response) << "request " << c.request;
    }
  }
}

}  // namespace
}  // namespace ovcodes::testing
