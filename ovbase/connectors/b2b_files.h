#pragma once
// The register of the files handed to the B2B ordering portal (B2BBESTAND): an image or data
// sheet is registered, or refreshed when it was saved again, under its name with the full path
// it was found at and its last change (local time, to the second). The register's change
// triggers then queue the "BBS" message, which carries the whole file in Base64.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/core/date.h"

namespace ovbase::connectors {

// The largest file whose Base64 fits in one message to the portal, with room for its envelope.
std::uintmax_t portal_file_limit();
// "Het bestand <path> is te groot ...": the refusal of a file beyond that.
std::string portal_file_too_large_text(std::string_view path);

// A file's last change as the register keeps it: local date and time to the second.
struct FileStamp {
  rt::DateNum date = 0;
  rt::TimeNum time = 0;
};
std::optional<FileStamp> file_stamp(const std::filesystem::path& path);

// Where a file named in a record is looked for: data sheets (".pdf" in any capitals) in
// GLO:MAPDATASHEET, other files in GLO:MAPAFBEELDING, and else under the name as given (a full
// path); nullopt when it is in neither place.
std::optional<std::filesystem::path> portal_file_path(std::string_view name);

// Registers or refreshes the file (a name or a full path). A file found nowhere, or unchanged
// since it was registered, changes nothing; one too large for a message is refused with a
// message that names it.
void B2BCHECKBESTAND(std::string_view file);

}  // namespace ovbase::connectors
