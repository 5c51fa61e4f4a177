#pragma once
// Settings files of the "[section]" / "entry=value" kind, such as the workstation's
// "appset.ini". Section and entry names compare without regard to case (the NOCASE folding
// of text.h), values lose their surrounding blanks, lines starting with ';' or '#' are
// comments. Entries before the first section belong to none and cannot be read.
//
// A section name may end in blanks that are part of it as the program builds it (a user's
// section, "Gebruiker:" and the 8-character code): they are written in its header, shown by
// sections(), and not compared, so either spelling finds the section.
//
// Every change is written to the file at once, keeping all other lines as they stand and the
// spelling of existing section and entry names; the file is replaced as a whole, so a crash
// leaves either the old or the new file. Each change first rereads the file, so changes that
// other objects or programs made in between are kept. Reads see changes made through any
// object in this process and, by the file's time stamp, those of other programs.
//
// Files are read as UTF-8, or as code page 1252 when they are not valid UTF-8, and written
// as UTF-8 (a byte order mark and CR LF line ends are kept when the file had them).
//
// One object may be shared by several threads.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// One entry to set (IniFile::put_all).
struct IniEntry {
  std::string section;
  std::string entry;
  std::string value;
};

class IniFile {
public:
  // A missing file reads as empty and is created by the first change.
  explicit IniFile(std::filesystem::path path);
  ~IniFile();
  IniFile(const IniFile&) = delete;
  IniFile& operator=(const IniFile&) = delete;

  const std::filesystem::path& path() const;

  // The value of the entry, or `default_value` when the section or entry is missing.
  std::string get(std::string_view section, std::string_view entry,
                  std::string_view default_value = {}) const;

  // Sets the entry and writes the file; a new entry goes after the last entry of its section,
  // a new section at the end of the file. False when nothing changed because the file could
  // not be read or written, or because a name or the value cannot stand in such a file
  // (an empty name, a line break, ']' in a section name, '=' in an entry name, an entry name
  // starting with ';', '#' or '[').
  bool put(std::string_view section, std::string_view entry, std::string_view value);

  // Sets every entry, in order, as put does, and writes the file once: a reader, another
  // program or a crash sees all of them or none. False, and nothing written, when one of them
  // cannot stand in such a file or the file cannot be read or written.
  bool put_all(const std::vector<IniEntry>& entries);

  // Removes the entry (every copy of it in the section) and writes the file. True when the
  // entry is gone afterwards, also when there was none.
  bool remove(std::string_view section, std::string_view entry);

  // Names as first spelled in the file, each once, in file order.
  std::vector<std::string> sections() const;
  std::vector<std::string> entries(std::string_view section) const;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace rt
