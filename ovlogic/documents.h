#pragma once
// Pictures and documents that a form shows or opens by a name kept in a record (a group's
// picture, an article's datasheet), and numbers shown as short texts in lists.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/core/decimal.h"
#include "runtime/ui/control.h"

namespace rt::ui {
class Window;
}

namespace rt::report {
struct Control;
}

namespace Ovlogic {

// The file a stored name stands for: a full path as it stands (a drive letter, a leading
// separator), else the name under `folder`; "\" is read as "/". Empty for an empty name.
std::filesystem::path document_path(std::string_view folder, std::string_view file);

// Shows the picture `folder` plus `file` in the image box `control` of `window`; a file that
// does not exist (or an empty name) leaves the box empty. The box scales the picture: width
// and height are what the box keeps (0: its own), as the front end lays it out.
void TOONIMAGE(std::string_view folder, std::string_view file, rt::ui::Window& window, rt::ui::ControlId control,
               std::int16_t width, std::int16_t height);

// The same into an image control of a report, for the row about to print: shown with the
// picture where the file exists, hidden otherwise.
void TOONIMAGE(std::string_view folder, std::string_view file, rt::report::Control& control, std::int16_t width,
               std::int16_t height);

// Opens the document `folder` plus `file` (an empty folder: `file` is a full path) with the
// desktop's program for it; a file that does not exist, or that no program opens, is told to
// the user with its name. True when it was opened.
bool OPENDOCUMENT(std::string_view folder, std::string_view file);

// A number as a short text: a decimal comma, no grouping, at most four decimals (halves away
// from zero) and none that are superfluous, `suffix` appended ("12,5%"); 0 gives an empty text.
std::string DECIMAALNAARSTRING(const rt::Decimal& value, std::string_view suffix = {});

// The document folder of relation `relation`, without a separator at its end; created when
// missing and `create` is 1. (documents_folder.cpp)
std::string GETDOCUMENTPATH(std::int32_t relation, std::uint8_t create);

}  // namespace Ovlogic
