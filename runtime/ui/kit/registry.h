#pragma once
// Every library's declared windows in one list, so that one walk can open each of them in
// every request it takes and check that what it names exists. A library registers its windows
// once, at its INIT; a library that adds a window adds its line there.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "runtime/core/decimal.h"

#include "runtime/ui/kit/arguments.h"
#include "runtime/ui/kit/document.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/kit/list.h"
#include "runtime/ui/kit/print_options.h"
#include "runtime/ui/kit/views.h"

namespace rt {
class FileManager;
class Record;
}  // namespace rt

namespace rt::ui {

enum class DeclKind : std::uint8_t {
  List,          // a ListDecl
  Form,          // a FormDecl
  Document,      // a DocumentDecl: a header form with its line grid
  PrintOptions,  // a PrintOptionsDecl
  Wizard,        // a wizard of pages
  Settings,      // a form of settings without a row of its own (preferences, the label window)
  Process,       // a process window: its choices, then a run over the rows (an import, a revaluation)
  ListWith,      // a list written by hand that shows what its argument names (BrowseKomtVoorIn)
  Window,        // any other window written by hand around the kit's managers
  Report,        // a report procedure, called with its callers' arguments (a ReportDecl)
  Views,         // a window of choices over views, without a row (a ViewsDecl: a graph)
};

// What the generic report walk needs to print a report over rows of its own making: the tables
// it reads, each filled with the rows 1 .. 3 made by field type; what makes such a row one the
// report takes (the lines of the current order, not yet on a slip); and the caller's buffers,
// made current once the rows are there (the order whose lines it prints).
struct ReportDecl {
  std::vector<rt::FileManager*> tables;
  std::function<void(const rt::FileManager& table, rt::Record& row, int i)> qualify;
  std::function<void()> current;
  // What its callers do before there are rows (name the work table they fill for it).
  std::function<void()> prepare;
  // The texts of those rows its output shows where it is about one of them (the article a
  // label is given); empty: those of every row, where it shows texts of its rows at all.
  std::vector<std::string> shows;
  // The message with which a run that made its output ends (a workbook opened on the desktop:
  // "Uw overzicht staat in Excel"); empty: a run that made its output ends without one.
  std::string tells;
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
  ArgumentProcedure run_with = nullptr;  // the procedure of one STRING, or:
  TypedProcedure run_typed = nullptr;    // the procedure with its arguments, each typed, or:
  ResultProcedure run_result = nullptr;  // that procedure where it answers its caller a result,
  // of this type (none: it answers nothing). Given together with run_result, never without it.
  std::optional<ArgType> result;
  // Beside run_typed or run_result, `run` or `run_with` may name the call a list makes of it on its row
  // (UpdateVerkoopDoelRayon), so that the walk finds the window the list opens.
  //
  // Its parameters: empty for `run`, one STRING for `run_with`, else as the procedure takes
  // them (they are held to the procedure table's count).
  std::vector<Parameter> parameters;
  std::vector<std::string> arguments;    // the arguments its callers pass run_with ("D", "C")
  // The argument lists its callers pass run_typed, each walked; empty: one with every
  // parameter that may not be left off blank or 0.
  std::vector<std::vector<std::string>> calls;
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
  // A document's, built with the call it runs with.
  DocumentDecl (*document)(const Call& call) = nullptr;
  // And those of a window that takes its arguments typed.
  ListDecl (*list_typed)(const Arguments& arguments) = nullptr;
  FormFactory<const Arguments&> form_typed;
  PrintOptionsDecl (*print_options_typed)(const Arguments& arguments) = nullptr;
  // A report's, built on the calling thread.
  ReportDecl (*report)() = nullptr;
  // A window of choices over views: the declaration built with the procedure's arguments.
  ViewsDecl (*views_typed)(const Arguments& arguments) = nullptr;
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
// shows; a form and a document add and show (a change and a delete need a row); a print options window
// prints and is looked up; a wizard adds; a settings form, a process and a list of its
// argument open without a request; a report takes none (its own walk runs it, over its rows).
std::vector<Request> requests_of(const DeclaredWindow& window);

// The parameters of the window's procedure (see DeclaredWindow::parameters).
std::vector<Parameter> parameters_of(const DeclaredWindow& window);

// The argument lists the walk opens the window with: its `calls`, else each of its `arguments`
// alone, else one list of blanks for what may not be left off.
std::vector<std::vector<std::string>> calls_of(const DeclaredWindow& window);

// What is wrong with what a document names, one line per fault: a header without a tab, a
// header field of another table, a grid without its tab, its lines' table or key, a header
// field of its key that is not the header's, a column that shows nothing of the lines or whose
// name is not its own, a look of a column it does not have.
std::vector<std::string> document_faults(const DocumentDecl& document);

// The procedures one name may run, as a registration gives them: the first that is given of
// `with_result`, `typed`, `with_text`, `plain` runs; `result` is what `with_result` answers.
struct Runnable {
  Procedure plain = nullptr;
  ArgumentProcedure with_text = nullptr;
  TypedProcedure typed = nullptr;
  ResultProcedure with_result = nullptr;
  std::optional<ArgType> result;
};

// Calls that procedure, of `parameters`, with `arguments`, each converted to its parameter's
// type, and answers its result (nothing for the ones without). A wrong number of arguments, and
// an answer of another type than the declared one, are faults.
Result run_with_arguments(const Runnable& procedure, std::span<const Parameter> parameters,
                          std::span<const std::string> arguments);

// The same for a registered window.
Result run_declared(const DeclaredWindow& window, std::span<const std::string> arguments);

// What is wrong with the window's result: empty when it declares a result type exactly when it
// gives a procedure that answers one, else one line.
std::string result_declaration_fault(const DeclaredWindow& window);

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
