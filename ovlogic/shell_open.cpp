/*
 * Decides what text from a field or folder may open on the desktop: a target is tried as a label
 * file first and as a link second, while a folder document is judged by its extension alone.
 */
#include "ovlogic/shell_open.h"

#include <filesystem>

#include "ovbase/dictionary/globals_settings.h"
#include "ovlogic/checks.h"
#include "ovlogic/documents.h"
#include "runtime/core/text.h"
#include "runtime/office/desktop_open.h"

namespace ovlogic {

namespace {

std::filesystem::path label_file(std::string_view target) {
  return rt::office::file_within(target, GLO::GLSMAP.get());
}

}  // namespace

std::string shell_target(std::string_view target) {
  if (const std::filesystem::path file = label_file(target); !file.empty()) return file.string();
  return rt::office::link_target(target);
}

bool is_document_file(std::string_view name) {
  static constexpr std::string_view documents[] = {
      ".pdf", ".doc", ".docx", ".docm", ".dot", ".dotx", ".odt", ".ott", ".rtf", ".txt", ".csv", ".xls",
      ".xlsx", ".xlsm", ".xltx", ".ods", ".ots", ".ppt", ".pptx", ".odp", ".xml", ".jpg", ".jpeg", ".png",
      ".gif", ".bmp", ".tif", ".tiff", ".msg", ".eml"};
  const std::string lowered = rt::lower(rt::rtrim(name));
  // The last dot decides: "Brief.PDF " gives ".pdf" and passes, "brief.pdf.exe" gives ".exe" and
  // is refused.
  const std::size_t dot = lowered.rfind('.');
  if (dot == std::string::npos) return false;
  // Cutting a view rather than the string keeps `ext` pointing into `lowered`; a substr of the
  // string itself would be a temporary that leaves it dangling.
  const std::string_view ext = std::string_view(lowered).substr(dot);
  for (std::string_view d : documents)
    if (ext == d) return true;
  return false;
}

bool open_folder_document(std::string_view folder, std::string_view name) {
  if (!is_document_file(name)) {
    Ovlogic::FOUTIEVEINVOER("Het bestand " + std::string(rt::rtrim(name)) +
                            " is geen document en wordt daarom niet geopend.");
    return false;
  }
  return Ovlogic::OPENDOCUMENT(folder, name);
}

bool shell_open(std::string_view target) {
  // A label file settles the outcome: if opening it fails, the target is not tried again as a
  // link.
  if (const std::filesystem::path file = label_file(target); !file.empty()) return rt::office::open_document(file);
  const std::string link = rt::office::link_target(target);
  return !link.empty() && rt::office::open_address(link);
}

}  // namespace ovlogic
