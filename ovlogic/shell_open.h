#pragma once
// What a window may hand the desktop to open for a target a field holds (a web site, a mail
// link, a carrier's label file), the one rule for every library's opener: a field may hold what
// was typed or imported, and the desktop would start whatever program it has for it.

#include <string>
#include <string_view>

namespace ovlogic {

// What may go to the desktop for `target`: the full path of a file inside the carrier label
// folder (GLO:GLSMAP) or beneath it, else an http, https or mailto link (a host name such as
// "www.voorbeeld.nl" gets "http://"), trimmed and cut at 255 characters. Empty: nothing may be
// opened (another scheme, a path elsewhere, a link out of the folder, nothing).
std::string shell_target(std::string_view target);

// Whether `name` is a document by its extension, in any case (PDF, word processor, spreadsheet,
// text, picture and mail files): what a relation's document folder may open with the desktop's
// program. A program, a script or a link of any other kind is not, whatever the folder holds.
bool is_document_file(std::string_view name);

// Opens the document `name` of `folder` with the desktop's program (Ovlogic OPENDOCUMENT); a file
// that is no document is refused, named, and not opened. False when nothing was opened.
bool open_folder_document(std::string_view folder, std::string_view name);

// Opens what shell_target allows through the desktop's opener (rt::office), without waiting;
// false when nothing was opened.
bool shell_open(std::string_view target);

}  // namespace ovlogic
