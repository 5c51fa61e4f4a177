#pragma once
// The import frame's window: a file read as a table (delimited, fixed width or .xlsx), its
// header row linked to the kind's targets, a preview of its rows, the trial run with its report
// and the store of the whole file as one batch.

#include <filesystem>
#include <string_view>

namespace ovadmin::imports {

// The next import window started on this thread opens on `file` without the warning and the
// file dialog: for a caller that chose the file already (the walk over every window, a test).
void open_next_on(const std::filesystem::path& file);

// open_next_on a small file of a header and one line, written for the walk over every window.
void open_next_on_walk_file();

// The window of `kind` on `file`, as the procedures open it after the warning and the dialog.
void run_import_window(std::string_view kind, const std::filesystem::path& file);

}  // namespace ovadmin::imports

// The first and the second set of import kinds: the warning, the file dialog in the import
// folder, then the window of the kind.
void ImporterenBestand(std::string_view kind);
void ImporterenBestand2(std::string_view kind);

// The relations with a domestic bank number and no IBAN, in a sheet opened by the desktop's
// spreadsheet program: "Relatie", "Banknummer", and "IBAN" and "BIC" to be filled in.
void ProcessBankNummers();
