#include "ovlogic/shell_open.h"

#include <filesystem>

#include "ovbase/dictionary/globals_settings.h"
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

bool shell_open(std::string_view target) {
  if (const std::filesystem::path file = label_file(target); !file.empty()) return rt::office::open_document(file);
  const std::string link = rt::office::link_target(target);
  return !link.empty() && rt::office::open_address(link);
}

}  // namespace ovlogic
