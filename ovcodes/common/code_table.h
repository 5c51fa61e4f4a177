#pragma once
// The two windows every code table has, declared instead of written per table: the list that
// maintains the table and is its lookup for the other libraries (run_browse), and the form for
// one row (run_form). A table's procedures build their declaration on the calling thread, where
// the record buffer and the managers they name are that thread's, and run it:
//
//   void BrowseLand() { ovcodes::run_browse(ovcodes::land_browse()); }
//
// Both take their request from GLOBALREQUEST and answer in GLOBALRESPONSE (1 completed,
// 2 cancelled), as every caller of a list or a form expects:
// - the list: 0 maintains the table, 4 is a lookup (on 1 the table's record buffer holds the
//   chosen row), 6 only shows it. It calls its form with 1, 2, 3 or 6 and its print options
//   window from the print button, both on the same thread.
// - the form: 1 insert, 2 change, 3 delete (asked without showing the window), 6 view.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "runtime/core/errors.h"
#include "runtime/ui/control.h"

namespace rt {
class FieldBase;
class FileManager;
class Key;
class RelationManager;
}  // namespace rt

namespace rt::ui {
class Binding;
class Window;
}  // namespace rt::ui

namespace ovcodes {

// ------------------------------------------------------------------------------------------
// The list

struct BrowseColumn {
  std::string header;
  rt::FieldBase* field = nullptr;  // the table's field it shows, or:
  std::shared_ptr<rt::ui::Binding> value;  // a value the row hook computes (field left null)
  int width = 0;                   // dialog units
  std::string picture;             // empty: the field's own
  rt::ui::Align align = rt::ui::Align::Left;
  rt::ui::Align header_align = rt::ui::Align::Left;
  bool colours = true;    // striped
  bool resizable = true;
  // The header sort may sort by this column although no key holds its field: by the
  // upper-cased text of the field.
  bool sortable = false;
};

// One tab of the list: its sort order, with the incremental "Ga naar:" locator on the key's
// first field.
struct SortOrder {
  std::string tab;  // "Algemeen"
  const rt::Key* key = nullptr;
};

struct BrowseTips {
  std::string insert;  // "Een nieuw land toevoegen"
  std::string change;  // "Geselecteerde land wijzigen"
  std::string remove;  // "Geselecteerde land verwijderen"
  std::string view;    // "Geselecteerde land raadplegen"
  std::string select;  // "Kies het geselecteerde land"
  std::string print;   // "Landen afdrukken of exporteren (F5)"
};

struct CodeBrowse {
  std::string procedure;  // "BrowseLand": the error context, window position and sort key
  rt::FileManager* access = nullptr;
  rt::RelationManager* relate = nullptr;

  std::string caption;         // "Landen"
  std::string select_caption;  // "Selecteer een land"
  std::vector<BrowseColumn> columns;
  std::vector<SortOrder> orders;
  BrowseTips tips;
  std::string select_text = "Selecteren";  // the select button, spelled as the table has it
  rt::ui::Keystroke print_key;             // F5 where the table has it

  // The right whose refusal stops adding rows from the lookup (0: none).
  std::int16_t right = 0;

  // Tables with a Vervallen flag: rows whose flag is set stay out of the list until the check
  // box with this text is ticked, and then show a cross.
  rt::FieldBase* expired = nullptr;
  std::string expired_text;  // "Toon vervallen grootboekrekeningen"

  void (*update)() = nullptr;  // the form (UpdateLand)
  void (*print)() = nullptr;   // the print options window (PresetLand)

  // Hooks. Computes the row's derived columns from the buffers before the row is shown.
  std::function<void()> on_row;
  // A further filter on the buffers: false leaves the row out.
  std::function<bool()> filter;
};

// Runs the list on the calling thread, from GLOBALREQUEST to GLOBALRESPONSE.
void run_browse(const CodeBrowse& browse);

// ------------------------------------------------------------------------------------------
// The form

struct FormField {
  enum class Kind : std::uint8_t { Entry, Check, Spin, DropList };
  Kind kind = Kind::Entry;
  std::string prompt;  // "Code:"; a check box's own text
  rt::FieldBase* field = nullptr;
  int width = 0;        // entries: characters
  std::string picture;  // empty: the field's own
  int low = 0, high = 0;  // spin boxes
  std::string choices;  // drop lists: "Printer|#P|Excel|#E"
  std::string tooltip;
  bool history = false;         // Ctrl+H puts back the value of the last row saved
  bool read_only_in_view = false;  // view request: cannot be edited
};

struct FormTab {
  std::string text;  // "Algemeen"
  std::vector<FormField> fields;
};

struct FormCaptions {
  std::string view;    // "Land raadplegen"
  std::string insert;  // "Nieuw land toevoegen"
  std::string change;  // "Land wijzigen"
};

// The per-thread global that holds the key of the row whose change form is open (B2B::SAVELAND
// and its like), for the change triggers: filled before the user edits, emptied at closing.
struct SavedKey {
  std::function<void()> fill;
  std::function<void()> empty;
};
SavedKey saved_key(std::string& global, const rt::FieldBase& key);
SavedKey saved_key_number(std::function<void(std::int64_t)> set, const rt::FieldBase& key);
template <class T>
  requires std::is_integral_v<T>
SavedKey saved_key(T& global, const rt::FieldBase& key) {
  return saved_key_number([&global](std::int64_t v) { global = static_cast<T>(v); }, key);
}

struct CodeForm {
  std::string procedure;  // "UpdateLand"
  rt::FileManager* access = nullptr;
  rt::RelationManager* relate = nullptr;

  FormCaptions captions;
  std::vector<FormTab> tabs;
  SavedKey saved_key;

  // Hooks. Runs before a delete is asked; false refuses it (the hook tells the user why).
  std::function<bool()> delete_guard;
  // A table's own check of a field when it is accepted and again on "OK", after the
  // dictionary's: false refuses the value quietly.
  std::function<bool(const rt::FieldBase&)> field_check;
  // Just before the window is shown (pictures that follow settings).
  std::function<void(rt::ui::Window&)> before_show;
};

// Runs the form on the calling thread, from GLOBALREQUEST to GLOBALRESPONSE.
void run_form(const CodeForm& form);

// ------------------------------------------------------------------------------------------
// The declared code tables, for whoever walks them all.

struct CodeTable {
  const char* table;  // "LAND"
  CodeBrowse (*browse)();
  CodeForm (*form)();
};

const std::vector<CodeTable>& code_tables();

}  // namespace ovcodes
