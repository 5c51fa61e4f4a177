#pragma once
// Controls of a form that take their values from elsewhere than the keyboard: drop lists
// filled from a table, a colour button, a file picker that stores a path relative to a folder.
// The choosers (a colour dialog, a file dialog) are the caller's: this only joins them to the
// form's fields.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "runtime/ui/form_manager.h"

namespace rt {
class FieldBase;
class Record;
class View;
}  // namespace rt

namespace rt::ui {

// The choices of a drop list or combo: the rows of `view` in its order, filtered as the view
// is, each showing its `text` field and storing its `value` field (fields of the view's primary
// table). The view is opened and closed here; the buffers are left as they were.
void load_choices(Window& window, ControlId id, View& view, const FieldBase& text, const FieldBase& value);
// The same with each row's text computed from the row.
void load_choices(Window& window, ControlId id, View& view, const std::function<std::string(const Record&)>& text,
                  const FieldBase& value);

// A colour button bound to `field` (a colour number): pressing it offers `choose` the colour
// the field holds; a colour chosen goes into the field and shows on the button.
void add_colour_button(FormManager& form, ControlId button, FieldBase& field,
                       std::function<std::optional<Colour>(Colour current)> choose);

// `file` as a path under `folder` ("Foto's/appel.jpg", with forward slashes); empty when it
// lies outside the folder (as it is when there is no folder). The folder's names are compared
// without regard to case, whole names only, unless both spellings exist as different folders.
std::string relative_path(const std::filesystem::path& folder, const std::filesystem::path& file);
// Whether the stored path `stored` stays inside `folder`: relative, and no ".." leads out of
// it. With no folder any path does. A file field keeps its files in its folder, so that a
// value typed or imported cannot show or open a file elsewhere on the machine.
bool inside_folder(const std::filesystem::path& folder, const std::string& stored);
// Why `stored` cannot be a file field's value (Dutch, for the user); empty when it can.
std::string outside_folder_refusal(const std::filesystem::path& folder, const std::string& stored);
// The path `stored` names under `folder`; empty when it leaves the folder.
std::filesystem::path stored_path(const std::filesystem::path& folder, const std::string& stored);

// A button that asks `choose` for a file (the full path, none when cancelled) and stores it
// in `field` relative to `folder`; a file outside the folder is refused with a message.
void add_file_picker(FormManager& form, ControlId button, FieldBase& field, std::filesystem::path folder,
                     std::function<std::optional<std::string>()> choose);

}  // namespace rt::ui
