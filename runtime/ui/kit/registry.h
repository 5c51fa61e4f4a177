#pragma once
// Every library's declared windows in one list, so that one walk can open each of them in every
// request it takes and check that what it names exists. A library registers its windows once,
// at its INIT; the program's frame and the tests read them here.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/ui/kit/form.h"
#include "runtime/ui/kit/list.h"
#include "runtime/ui/kit/print_options.h"

namespace rt::ui {

enum class DeclKind : std::uint8_t { List, Form, PrintOptions };

// One declared window: the procedure the library exports for it, and the factory that builds
// its declaration on the calling thread (the one its kind names; the others stay null).
struct DeclaredWindow {
  std::string procedure;  // "BrowseLand"
  DeclKind kind = DeclKind::List;
  ListDecl (*list)() = nullptr;
  FormDecl (*form)() = nullptr;
  PrintOptionsDecl (*print_options)() = nullptr;
};

struct LibraryWindows {
  std::string library;  // "Ovcodes"
  std::vector<DeclaredWindow> windows;
};

// Registers the declared windows of `library`; registering a library again replaces its list.
void register_windows(std::string_view library, std::vector<DeclaredWindow> windows);

// Every library's registered windows, in the order the libraries registered.
std::vector<LibraryWindows> declared_windows();

}  // namespace rt::ui
