#pragma once
// Names of temporary and work files: unique across the threads of this process and across the
// users of the data server, so that no two runs ever share a file.

#include <cstdint>
#include <string>
#include <string_view>

namespace Ovlogic {

// With `ip_enabled` nonzero: the name of a new work table on the data server, at most 40
// characters, "\" + administration (3 digits) + "\T" + user id + a number of this process;
// a name whose table is left over from an earlier run is skipped.
// With 0: the path of a new, empty local text file in GETTEMPFOLDER(), "OV" + number + ".txt",
// at most 80 characters when the folder allows; recorded in the user's temporary files so that
// leftovers can be removed. The caller removes the file when done.
std::string GETTEMPFILENAME(std::uint8_t ip_enabled);

// The folder for temporary files, ending with the folder separator: the user's own folder
// (`GLO::USERMAP`) when it is set, short enough for a temporary file name and can be made;
// else the workstation's "TempFolder" setting; else the working folder's "Temp". Made when
// missing.
std::string GETTEMPFOLDER();

// Whether GETTEMPFOLDER can take `folder` as the user's own: short enough for the names of
// temporary files in it, and there (made when missing). An empty name cannot.
bool temp_folder_usable(std::string_view folder);

// Names the calling thread's dossier file for `dossier` (`BST::DOSSIER`):
// "\" + administration (3 digits) + "\DSS" + dossier (7 digits), on the data server.
void GETDOSSIERFILENAME(std::int32_t dossier);

}  // namespace Ovlogic

namespace ovlogic {

// The next number of this process's temporary and work file names ("OV" + number). The first
// is drawn at random, so that the names a run tries do not start among those earlier runs left
// in a shared folder that was never cleaned: a thousand of those left no free name to try.
std::uint64_t temporary_file_number();

}  // namespace ovlogic
