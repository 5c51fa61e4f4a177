#pragma once
// Every library's declared windows in one list, so that one walk can open each of them in
// every request it takes and check that what it names exists. A library registers its windows
// once, at its INIT; a library that adds a window adds its line there.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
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

// The factory of a form's declaration, built with the call the form runs with (its request and
// the rights) and the procedure's arguments `Args`. A declaration that depends on neither the
// request nor the rights may leave the call out.
template <class... Args>
class FormFactory {
 public:
  FormFactory() = default;
  FormFactory(std::nullptr_t) {}
  FormFactory(FormDecl (*f)(const Call&, Args...)) : with_call_(f) {}
  FormFactory(FormDecl (*f)(Args...)) : plain_(f) {}
  // A lambda without captures, as either.
  template <class F>
    requires std::is_class_v<F> && std::convertible_to<F, FormDecl (*)(const Call&, Args...)>
  FormFactory(F f) : with_call_(f) {}
  template <class F>
    requires std::is_class_v<F> && std::convertible_to<F, FormDecl (*)(Args...)>
  FormFactory(F f) : plain_(f) {}

  FormDecl operator()(const Call& call, Args... args) const {
    return with_call_ != nullptr ? with_call_(call, args...) : plain_(args...);
  }
  bool operator==(std::nullptr_t) const { return with_call_ == nullptr && plain_ == nullptr; }

 private:
  FormDecl (*with_call_)(const Call&, Args...) = nullptr;
  FormDecl (*plain_)(Args...) = nullptr;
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
  FormFactory<> form;
  PrintOptionsDecl (*print_options)() = nullptr;
  // The factories of a form and a print options window that take the procedure's argument
  // (UpdateGroep("A")), in place of the two above.
  FormFactory<std::string_view> form_with;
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

// The registered window of that procedure (case-blind), if any.
std::optional<DeclaredWindow> declared_window(std::string_view procedure);

// How a form looks up a row of a table, once per table: a field that the dictionary relates to
// the table opens this list in select mode and shows this column of the row beside it, unless
// the form says otherwise (form.h, resolved_lookup). The library that declares the list says it.
struct TableLookup {
  std::string table;     // "LAND"
  std::string list;      // a registered list ("BrowseLand")
  std::string argument;  // what a list that takes an argument is called with ("" for BrowseSchema)
  std::string name;      // the table's description column ("NAAM"); empty: none shown
};

// Registers the table lookups of `library`; registering a library again replaces its list.
void register_lookups(std::string_view library, std::vector<TableLookup> lookups);

// The lookup registered for the table (case-blind), if any, and every one registered.
std::optional<TableLookup> table_lookup(std::string_view table);
std::vector<TableLookup> table_lookups();

}  // namespace rt::ui
