#include "tests/temp_folder.h"

#include <atomic>
#include <cstddef>
#include <random>
#include <string>
#include <system_error>

#include <unistd.h>

namespace ovtest {

namespace {

// Neither the process id nor a clock: test programs run side by side, and a random name that
// collides is simply drawn again. Six letters or digits, as mkdtemp makes them: paths of the
// test folders end up in the program's fixed-width fields, which hold 40 characters. Lower
// case only, for file systems that ignore case.
std::string random_suffix() {
  static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  static thread_local std::mt19937 rng{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
  std::string text(6, ' ');
  for (char& c : text) c = letters[pick(rng)];
  return text;
}

}  // namespace

std::filesystem::path make_temp_folder(std::string_view prefix) {
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int tries = 0; tries < 100; ++tries) {
    std::filesystem::path candidate = base / (std::string(prefix) + "-" + random_suffix());
    // create_directory answers false when the folder was there already: another's.
    if (std::filesystem::create_directory(candidate)) return candidate;
  }
  throw std::filesystem::filesystem_error("no free name for a temporary folder", base,
                                          std::make_error_code(std::errc::file_exists));
}

std::filesystem::path program_subfolder() {
  static const TempFolder root("ovrim-tests");
  static std::atomic<int> next{0};
  std::filesystem::path folder = root / std::to_string(next++);
  std::filesystem::create_directory(folder);
  return folder;
}

TempFolder::TempFolder(std::string_view prefix) : path_(make_temp_folder(prefix)), owner_(::getpid()) {}

TempFolder::~TempFolder() {
  if (::getpid() != owner_) return;
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace ovtest
