/*
 * Turns stored folder and file names into paths, and shows or opens the files they lead to.
 * Pictures and documents both go through document_path, so a stored name is resolved in the same
 * way for each. DECIMAALNAARSTRING stands apart and only formats numbers.
 */
#include "ovlogic/documents.h"

#include <cstdio>

#include "ovlogic/checks.h"
#include "runtime/office/desktop_open.h"
#include "runtime/report/report.h"
#include "runtime/ui/window.h"

namespace Ovlogic {

namespace {

std::string forward_slashes(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

// Returns a view into the caller's text, valid only as long as that text is.
std::string_view clipped(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

std::filesystem::path document_path(std::string_view folder, std::string_view file) {
  const std::string name = forward_slashes(clipped(file));
  if (name.empty()) return {};
  // The length is tested before name[1] is read. Any colon in second place counts as a drive
  // letter.
  const bool full = name.front() == '/' || (name.size() > 1 && name[1] == ':');
  if (full || clipped(folder).empty()) return std::filesystem::path(name);
  return std::filesystem::path(forward_slashes(clipped(folder))) / name;
}

namespace {

// The picture's file where it exists, else empty: a box shows nothing for a name that finds none.
std::string shown_picture_file(std::string_view folder, std::string_view file) {
  const std::filesystem::path path = document_path(folder, file);
  std::error_code ec;
  // The error_code overload does not throw on a file system error; such a file counts as absent.
  return !path.empty() && std::filesystem::is_regular_file(path, ec) ? path.string() : std::string();
}

}  // namespace

void TOONIMAGE(std::string_view folder, std::string_view file, rt::ui::Window& window, rt::ui::ControlId control,
               std::int16_t, std::int16_t) {
  window.set_value(control, shown_picture_file(folder, file));
}

void TOONIMAGE(std::string_view folder, std::string_view file, rt::report::Control& control, std::int16_t,
               std::int16_t) {
  control.file = shown_picture_file(folder, file);
  // Set for each row both ways, so a control hidden for one row appears again when the next has a
  // picture.
  control.hidden = control.file.empty();
}

bool OPENDOCUMENT(std::string_view folder, std::string_view file) {
  const std::filesystem::path path = document_path(folder, file);
  std::error_code ec;
  // An empty path gets the same message as a missing file, with no name in it.
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
    FOUTIEVEINVOER("Het document " + path.string() + " bestaat niet.");
    return false;
  }
  if (!rt::office::open_document(path)) {
    FOUTIEVEINVOER("Het document " + path.string() + " kan niet worden geopend.");
    return false;
  }
  return true;
}

std::string DECIMAALNAARSTRING(const rt::Decimal& value, std::string_view suffix) {
  const rt::Decimal rounded = value.round(4);
  // Tested after rounding, so 0.00004 also gives an empty text, without the suffix.
  if (rounded.is_zero()) return {};
  std::string s = rounded.normalized().to_string();
  for (char& c : s)
    if (c == '.') c = ',';
  return s + std::string(suffix);
}

}  // namespace Ovlogic
