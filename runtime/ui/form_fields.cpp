#include "runtime/ui/form_fields.h"

#include "runtime/core/text.h"
#include "runtime/data/field.h"
#include "runtime/data/view.h"
#include "runtime/ui/message_box.h"

#include <algorithm>

namespace rt::ui {

void load_choices(Window& window, ControlId id, View& view, const FieldBase& text, const FieldBase& value) {
  load_choices(window, id, view, [n = text.number()](const Record& row) {
    const FieldBase& shown = row.field(n);
    return shown.storage() == StorageClass::Text ? std::string(shown.get_text()) : shown.to_display();
  }, value);
}

void load_choices(Window& window, ControlId id, View& view, const std::function<std::string(const Record&)>& text,
                  const FieldBase& value) {
  std::vector<Choice> choices;
  if (view.open() == data::Status::Ok) {
    constexpr int page = 200;
    data::Status st = view.first(page);
    while (st == data::Status::Ok && view.size() > 0) {
      for (int i = 0; i < view.size(); ++i) {
        const Record& row = view.row(i);
        const FieldBase& stored = row.field(value.number());
        choices.push_back({text(row),
                           stored.storage() == StorageClass::Text ? std::string(stored.get_text()) : stored.to_display()});
      }
      if (view.size() < page) break;
      st = view.after(view.position(view.size() - 1), page);
    }
    view.close();
  }
  if (window.control(id).choices != choices) window.change(id).choices = std::move(choices);
  window.display(id);
}

void add_colour_button(FormManager& form, ControlId button, FieldBase& field,
                       std::function<std::optional<Colour>(Colour)> choose) {
  form.window().bind(button, bind(field));
  form.add_button(button, [&form, &field, choose = std::move(choose)] {
    if (std::optional<Colour> c = choose(static_cast<Colour>(field.get_int()))) {
      field.set_int(*c);
      form.window().display();
    }
  }, true);
}

namespace {

// Names kept by workstations of either kind of system: a backslash separates as a slash does.
std::filesystem::path portable(const std::filesystem::path& p) {
  std::string s = p.generic_string();
  std::replace(s.begin(), s.end(), '\\', '/');
  return std::filesystem::path(s);
}

// The path with its links resolved as far as it exists, so that a folder reached through a
// link still holds its files.
std::filesystem::path canonical_as_far_as_it_exists(const std::filesystem::path& p) {
  std::error_code ec;
  std::filesystem::path out = std::filesystem::weakly_canonical(p, ec);
  return ec ? p.lexically_normal() : out.lexically_normal();
}

}  // namespace

std::string relative_path(const std::filesystem::path& folder, const std::filesystem::path& file) {
  const std::filesystem::path base = canonical_as_far_as_it_exists(portable(folder));
  const std::filesystem::path full = canonical_as_far_as_it_exists(portable(file));
  const std::filesystem::path rel = full.lexically_relative(base);
  if (!rel.empty() && *rel.begin() != "..") return rel.generic_string();
  // The folder as the setting spells it may differ in case from the path the dialog gives.
  // Whole names only, so "admin" never takes in "administratie"; where both exist and the file
  // system keeps them apart, they are two folders.
  std::vector<std::filesystem::path> folder_parts, file_parts;
  for (const std::filesystem::path& part : base)
    if (!part.empty()) folder_parts.push_back(part);
  for (const std::filesystem::path& part : full)
    if (!part.empty()) file_parts.push_back(part);
  if (folder_parts.empty()) return full.generic_string();
  if (file_parts.size() <= folder_parts.size()) return {};
  std::filesystem::path prefix;
  for (std::size_t i = 0; i < folder_parts.size(); ++i) {
    if (lower(folder_parts[i].generic_string()) != lower(file_parts[i].generic_string())) return {};
    prefix /= file_parts[i];
  }
  std::error_code ec;
  if (std::filesystem::exists(base, ec) && std::filesystem::exists(prefix, ec) &&
      !std::filesystem::equivalent(base, prefix, ec))
    return {};
  std::filesystem::path rest;
  for (std::size_t i = folder_parts.size(); i < file_parts.size(); ++i) rest /= file_parts[i];
  return rest.generic_string();
}

bool inside_folder(const std::filesystem::path& folder, const std::string& stored) {
  if (folder.empty()) return true;
  const std::filesystem::path p = portable(stored);
  // "C:" or "//server" counts as leaving, relative or not.
  if (!p.is_relative() || p.has_root_name() || p.has_root_directory()) return false;
  if (stored.size() >= 2 && stored[1] == ':') return false;
  const std::filesystem::path normal = p.lexically_normal();
  return normal.empty() || *normal.begin() != "..";
}

std::string outside_folder_refusal(const std::filesystem::path& folder, const std::string& stored) {
  if (inside_folder(folder, stored)) return {};
  return "Het bestand " + stored + " staat niet in de map " + portable(folder).generic_string() +
         ". Geef een bestand in die map op, zonder de map ervoor.";
}

std::filesystem::path stored_path(const std::filesystem::path& folder, const std::string& stored) {
  if (!inside_folder(folder, stored)) return {};
  return portable(folder) / portable(stored);
}

void add_file_picker(FormManager& form, ControlId button, FieldBase& field, std::filesystem::path folder,
                     std::function<std::optional<std::string>()> choose) {
  form.add_button(button, [&form, &field, folder = std::move(folder), choose = std::move(choose)] {
    if (std::optional<std::string> file = choose()) {
      const std::string stored = relative_path(folder, *file);
      if (stored.empty()) {
        show_message({.title = "Foutieve invoer",
                      .text = "Het bestand " + portable(*file).generic_string() + " staat niet in de map " +
                              portable(folder).generic_string() + ". Kies een bestand in die map.",
                      .icon = MessageIcon::Exclamation});
        return;
      }
      // A name cut short would name another file: the field keeps what it had.
      if (field.size() > 0 && static_cast<int>(stored.size()) > field.size()) {
        show_message({.title = "Foutieve invoer",
                      .text = "De naam van het bestand is te lang (ten hoogste " + std::to_string(field.size()) +
                              " tekens): " + stored,
                      .icon = MessageIcon::Exclamation});
        return;
      }
      field.set_text(stored);
      // A chosen file counts as a value typed in: the states that follow the field follow it.
      form.apply_states();
      form.window().display();
    }
  }, true);
}

}  // namespace rt::ui
