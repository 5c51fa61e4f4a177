#pragma once
// Image and datasheet files linked to articles by their names (the article code, a suffix and
// the extension) in the image and datasheet folders of the workstation.

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace ovadmin::imports {

// The files of a folder, found by name without regard to case.
class FolderFiles {
public:
  explicit FolderFiles(const std::filesystem::path& folder);
  // The file's name as the disk has it; nullopt when the folder has none of that name.
  std::optional<std::string> named(std::string_view name) const;

private:
  std::map<std::string, std::string> files_;  // upper-cased name -> name
};

// The name to store for an article's link, nullopt to keep `stored`: the file stem.extension
// when the folder has it and it is not the stored name already (case aside); with `reset`, an
// empty name for a stored one found neither as given nor in the folder.
std::optional<std::string> linked_name(const FolderFiles& folder, std::string_view stem, std::string_view extension,
                                       std::string_view stored, bool reset);

struct ImageLinks {
  std::array<bool, 3> image{};
  std::array<std::string, 3> suffix;
  std::string extension = "jpg";
  bool pdf = false;
  std::string pdf_suffix;
  bool reset = false;
};
// The run over every article in code order, in its progress window.
void link_images(const ImageLinks& links);

}  // namespace ovadmin::imports

// The options window, and the run it starts (also exported, with the options as arguments).
void PresetAfbeeldingenKoppelen();
void ProcessAfbeeldingenKoppelen(std::uint8_t image1, std::string_view suffix1, std::uint8_t image2,
                                 std::string_view suffix2, std::uint8_t image3, std::string_view suffix3,
                                 std::string_view extension, std::uint8_t pdf, std::string_view pdf_suffix,
                                 std::uint8_t reset);
