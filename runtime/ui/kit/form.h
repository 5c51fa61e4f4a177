#pragma once
// A form declared over one row of a table instead of written per table. The caller's procedure
// builds the declaration on its own thread and runs it with what the business hands over
// (rt::ui::Call): Request::Insert, Change, Delete (asked without showing the window) or View.
// The answer is Completed when the row was stored (or deleted), else Cancelled.
//
// Each member below is one capability; a new capability is a new member with a default that
// leaves the forms declared so far as they are.

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "runtime/core/errors.h"
#include "runtime/ui/form_manager.h"
#include "runtime/ui/kit/call.h"
#include "runtime/ui/kit/list.h"

namespace rt {
class FieldBase;
class FileManager;
class RelationManager;
}  // namespace rt

namespace rt::ui {

class Window;

struct FormField {
  enum class Kind : std::uint8_t { Entry, Check, Spin, DropList };
  Kind kind = Kind::Entry;
  std::string prompt;               // "Code:"; a check box's own text
  FieldBase* field = nullptr;       // the table's field it edits
  int width = 0;                    // entries: characters
  std::string picture;              // empty: the field's own
  int low = 0, high = 0;            // spin boxes
  std::string choices;              // drop lists: "Printer|#P|Excel|#E"
  std::string tooltip;
  bool history = false;             // Ctrl+H puts back the value of the last row saved
  bool read_only_in_view = false;   // view request: cannot be edited
};

struct FormTab {
  std::string text;  // "Algemeen"
  std::vector<FormField> fields;  // top to bottom
};

// Where the key of the row whose change form is open is kept for the change triggers, which
// tell a changed key from a new row by it: filled before the user edits, emptied at closing.
struct SavedKey {
  std::function<void()> fill;
  std::function<void()> empty;
};
// Kept as text in `global`, or as a number through `set`.
SavedKey saved_key(std::string& global, const FieldBase& key);
SavedKey saved_key_number(std::function<void(std::int64_t)> set, const FieldBase& key);
template <class T>
  requires std::is_integral_v<T>
SavedKey saved_key(T& global, const FieldBase& key) {
  return saved_key_number([&global](std::int64_t v) { global = static_cast<T>(v); }, key);
}

struct FormDecl {
  std::string procedure;  // "UpdateLand": the error context and the key of the kept position
  FileManager* access = nullptr;     // the table's file manager on the running thread
  RelationManager* relate = nullptr;  // its relation manager, which the form opens

  FormCaptions captions;  // per request, as the form manager shows them
  std::vector<FormTab> tabs;
  SavedKey saved_key;  // empty: the table's triggers need no saved key

  // The table's list: a unique key of text it sorts by, whose fields the form shows, is not
  // stored blank (the row would be missing from the list or sit there without a code).
  ListDecl (*list)() = nullptr;

  // Hooks. Runs before a delete is asked; false refuses it (the hook tells the user why).
  std::function<bool()> delete_guard;
  // A table's own check of a field when it is accepted and again on "OK", after the
  // dictionary's: false refuses the value quietly.
  std::function<bool(const FieldBase&)> field_check;
  // Just before the window is shown (pictures that follow settings).
  std::function<void(Window&)> before_show;
};

// Runs the form on the calling thread and gives its answer.
Response run_form(const FormDecl& form, const Call& call);

}  // namespace rt::ui
