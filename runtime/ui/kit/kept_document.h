#pragma once
// A document kept inside a record: its bytes in a BLOB field and its file name, without
// folder, in a text field beside it (a contract's signed copy). The form takes a file the user
// chooses into the record, and opens a copy of what the record keeps: never the file it came
// from, which may have moved or changed, and never over a file that is there already.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {
class FieldBase;
}

namespace rt::ui {

// Asks for a file with the file dialog (titled `title`, one filter "Alle bestanden") and takes
// its bytes into `bytes` and its name without folder into `name`. False, the record unchanged,
// when no file was chosen or it cannot be read.
bool keep_document_from_file(FieldBase& bytes, FieldBase& name, std::string_view title);

// The copies a form wrote for opening, each in a folder of its own made under `base` for it
// alone (the user's temporary folder), so that a name never meets another file; the folders
// and their copies go when the holder does (the form closes).
class DocumentCopies {
public:
  explicit DocumentCopies(std::filesystem::path base) : base_(std::move(base)) {}
  ~DocumentCopies();
  DocumentCopies(const DocumentCopies&) = delete;
  DocumentCopies& operator=(const DocumentCopies&) = delete;

  // The copy of `bytes` under the name `name` (its folder part dropped; a name of no file gives
  // "document"), or nullopt when it could not be written.
  std::optional<std::filesystem::path> write(std::string_view name, std::string_view bytes);

private:
  std::filesystem::path base_;
  std::vector<std::filesystem::path> folders_;
};

}  // namespace rt::ui
