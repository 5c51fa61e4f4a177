#pragma once
// A file of the text store (a table of one record field per line, named by the thread's
// BST::EXPORT) written under a temporary name beside the name it is to have: a reader or a
// crash never meets half a file, and one that is not kept is removed. The thread's name of the
// file is given back as it was.

#include <filesystem>

#include "runtime/data/driver.h"

namespace rt {
class FileManager;
}

namespace ovlogic {

class TemporaryTextFile {
public:
  TemporaryTextFile(rt::FileManager& file, std::filesystem::path target);
  ~TemporaryTextFile();
  TemporaryTextFile(const TemporaryTextFile&) = delete;
  TemporaryTextFile& operator=(const TemporaryTextFile&) = delete;

  // Opens the store's file under its temporary name (BST::EXPORT names it meanwhile).
  rt::data::Status open();
  // Writes the record the caller put in the file's buffer.
  rt::data::Status insert();
  // Closes the file and gives it its name; false when that fails (the temporary file is then
  // removed when this goes).
  bool keep();

private:
  rt::FileManager& file_;
  std::filesystem::path target_;
  std::filesystem::path path_;
  bool open_ = false;
};

}  // namespace ovlogic
