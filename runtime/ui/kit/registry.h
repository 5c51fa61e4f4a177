#pragma once
// Every library's declared windows in one list, so that one walk can open each of them in
// every request it takes and check that what it names exists. A library registers its windows
// once, at its INIT; a library that adds a window adds its line there.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/ui/kit/form.h"
#include "runtime/ui/kit/list.h"
#include "runtime/ui/kit/print_options.h"

namespace rt::ui {

enum class DeclKind : std::uint8_t {
  List,          // a ListDecl
  Form,          // a FormDecl
  PrintOptions,  // a PrintOptionsDecl
  Wizard,        // a wizard of pages
  Settings,      // a form of settings without a row of its own (preferences, the label window)
  Process,       // a process window: its choices, then a run over the rows (an import, a revaluation)
  ListWith,      // a list written by hand that shows what its argument names (BrowseKomtVoorIn)
  Window,        // any other window written by hand around the kit's managers
};

// One declared window.
struct DeclaredWindow {
  std::string procedure;  // "BrowseLand", as the library exports it
  DeclKind kind = DeclKind::List;
  Procedure run = nullptr;               // the procedure, where it takes no argument, or:
  ArgumentProcedure run_with = nullptr;  // the procedure with its text argument
  std::vector<std::string> arguments;    // the arguments its callers pass run_with ("D", "C")
  // The requests it takes; empty: its kind's (requests_of).
  std::vector<Request> requests;
  // What its callers do first on the calling thread (fill the buffer with the row it shows).
  Procedure before = nullptr;
  // The declaration, built on the calling thread (the factory its kind names; the others
  // stay null). A list's factory takes the procedure's argument.
  ListDecl (*list)(std::string_view argument) = nullptr;
  FormDecl (*form)() = nullptr;
  PrintOptionsDecl (*print_options)() = nullptr;
  // The factories of a form and a print options window that take the procedure's argument
  // (UpdateGroep("A")), in place of the two above.
  FormDecl (*form_with)(std::string_view argument) = nullptr;
  PrintOptionsDecl (*print_options_with)(std::string_view argument) = nullptr;
};

struct LibraryWindows {
  std::string library;  // "Ovcodes"
  std::vector<DeclaredWindow> windows;
};

// Registers the declared windows of `library`; registering a library again replaces its list.
void register_windows(std::string_view library, std::vector<DeclaredWindow> windows);

// Every library's registered windows, in the order the libraries registered.
std::vector<LibraryWindows> declared_windows();

// The requests a window takes: its own list, else its kind's: a list maintains, looks up and
// shows; a form adds and shows (a change and a delete need a row); a print options window
// prints and is looked up; a wizard adds; a settings form, a process and a list of its
// argument open without a request.
std::vector<Request> requests_of(const DeclaredWindow& window);

// Calls the window's procedure with `argument` (ignored by one that takes none).
void run_declared(const DeclaredWindow& window, std::string_view argument);

}  // namespace rt::ui
