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

// `file` as a path under `folder` ("Foto's/appel.jpg", with forward slashes), or as it is when
// it lies outside the folder. The folder's names are compared without regard to case, whole
// names only, unless both spellings exist as different folders.
std::string relative_path(const std::filesystem::path& folder, const std::filesystem::path& file);
// The path `stored` names: under `folder` when it is relative.
std::filesystem::path stored_path(const std::filesystem::path& folder, const std::string& stored);

// A button that asks `choose` for a file (the full path, none when cancelled) and stores it
// in `field` relative to `folder`.
void add_file_picker(FormManager& form, ControlId button, FieldBase& field, std::filesystem::path folder,
                     std::function<std::optional<std::string>()> choose);

}  // namespace rt::ui
