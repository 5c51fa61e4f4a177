#pragma once
// Temporary folders for tests, made with the standard library alone so that they work on every
// system the program runs on.

#include <filesystem>
#include <string_view>

namespace ovtest {

// A new empty folder below the system's temporary folder, named "<prefix>-<random>". The
// caller removes it.
std::filesystem::path make_temp_folder(std::string_view prefix);

// A new empty folder below the test program's own temporary folder, which goes, with all that
// is below it, when the program ends: for tests that leave their folder behind on purpose, or
// cannot tell when the last user of it is gone.
std::filesystem::path program_subfolder();

// A temporary folder that goes, with what is in it, when this object goes, in the process that
// made it: a forked child that ends through exit() leaves its parent's folders alone.
class TempFolder {
public:
  explicit TempFolder(std::string_view prefix = "ovrim-test");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

private:
  std::filesystem::path path_;
  long owner_;
};

}  // namespace ovtest
