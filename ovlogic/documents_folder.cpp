// The relations' document folders.
#include <filesystem>
#include <string>
#include <system_error>

#include "ovbase/dictionary/globals.h"
#include "ovlogic/basis_settings.h"
#include "ovlogic/documents.h"
#include "runtime/core/text.h"

namespace Ovlogic {

namespace {

// A stored folder as a path: "\" read as a separator, relative ones under the administration's
// folder. A folder that names ".." anywhere is not taken: a setting never leads the documents
// out of where it says.
std::filesystem::path documents_root() {
  const std::string setting = basis_setting("DocFolder");
  std::string stored(rt::rtrim(setting));
  for (char& c : stored)
    if (c == '\\') c = '/';
  std::filesystem::path folder(stored);
  bool climbs = false;
  for (const std::filesystem::path& part : folder)
    if (part == "..") climbs = true;
  if (stored.empty() || climbs) return std::filesystem::path(basis_admin_folder("Documenten"));
  if (folder.is_relative()) return std::filesystem::path(basis_admin_folder(stored));
  return folder;
}

}  // namespace

std::string GETDOCUMENTPATH(std::int32_t relation, std::uint8_t create) {
  std::filesystem::path folder = documents_root();
  if (basis_switch("DocFolderKlant")) folder /= std::to_string(relation);
  std::string text = folder.lexically_normal().string();
  while (text.size() > 1 && (text.back() == '/' || text.back() == '\\')) text.pop_back();
  if (create == 1) {
    std::error_code ignored;  // a folder that cannot be made shows as an empty one
    std::filesystem::create_directories(text, ignored);
  }
  return text;
}

}  // namespace Ovlogic
