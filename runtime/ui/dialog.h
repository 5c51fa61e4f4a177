#pragma once
// The file, colour and printer dialogs as windows of the model. A procedure asks on its own
// thread and waits, as for a message box; the front end shows the dialog of its platform (the
// Qt layer: Qt's own dialogs, in Dutch), the headless driver answers it as a test says.
//
// The window (WindowKind::Dialog) carries the request in its controls, so that a front end that
// knows no dialogs can still show it as a plain window to type the answer into:
//   ?Soort     hidden: "open", "save", "colour" or "printer"
//   ?Map       files: the folder it starts in
//   ?Bestand   files: the file suggested; the answer: the file chosen
//   ?Filter    files: a drop list of the filters, text "PDF-bestanden (*.pdf)", value "*.pdf"
//   ?Extensie  hidden; save: what a name that does not end in it gets ("pdf")
//   ?Kleur     colour: the colour it starts from, and the answer, as a number 0x00BBGGRR
//   ?Printer   printer: the printer chosen now, and the answer
//   ?Van ?Tot  printer: the pages to print, 0 0 for all; ?Tot's high bound is the page count
//   ?Aantal    printer: the number of copies
//   ?OK        the answer stands in the controls above
//   ?Annuleren (or closing the window) cancels
// A front end answers by posting the answer's controls' Accepted events and then ?OK's, all
// together (WindowRef::post_all).

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "runtime/ui/control.h"

namespace rt::ui {

struct WindowSnapshot;

enum class DialogKind : std::uint8_t { OpenFile, SaveFile, Colour, Printer };

struct FileFilter {
  std::string text;      // "PDF-bestanden"
  std::string patterns;  // "*.pdf", several with a blank between: "*.csv *.txt"
  friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

struct DialogRequest {
  DialogKind kind = DialogKind::OpenFile;
  std::string title;
  // Files.
  std::vector<FileFilter> filters;
  std::string folder;
  std::string file;
  std::string extension;  // save: without the dot; a name that does not end in it gets it
  // Colours.
  Colour colour = no_colour;
  // Printers.
  std::string printer;
  int pages = 0;  // the document's pages, for a range to print; 0: no range offered
  friend bool operator==(const DialogRequest&, const DialogRequest&) = default;
};

struct DialogAnswer {
  bool chosen = false;  // false: cancelled
  std::string file;
  Colour colour = no_colour;
  std::string printer;
  int from = 0, to = 0;  // pages; 0 0: all
  int copies = 1;
  friend bool operator==(const DialogAnswer&, const DialogAnswer&) = default;
};

// Shows the dialog as a modal window on the calling thread and waits for the answer.
DialogAnswer show_dialog(const DialogRequest& request);

// What a dialog window asks, read back from its snapshot; nullopt for a window that is no
// dialog.
std::optional<DialogRequest> dialog_request(const WindowSnapshot& s);

// The filter's text as the dialogs show it: "PDF-bestanden (*.pdf)".
std::string filter_text(const FileFilter& f);

// The usual questions; nullopt when the user cancelled.
std::optional<std::filesystem::path> ask_open_file(std::string title, std::vector<FileFilter> filters,
                                                   std::string folder = {});
std::optional<std::filesystem::path> ask_save_file(std::string title, std::vector<FileFilter> filters,
                                                   std::string suggested, std::string extension = {},
                                                   std::string folder = {});
std::optional<Colour> ask_colour(std::string title, Colour start = no_colour);
// The printer, and the pages (where the document's count is given) and copies.
std::optional<DialogAnswer> ask_printer(std::string title, std::string current = {}, int pages = 0);

}  // namespace rt::ui
