#pragma once
// What every library does when the program loads and starts it, written once: its own error
// object and settings store from load to unload, the caller's objects adopted by the first
// INIT after a load, INIT and KILL once per load, the views of its procedures that a thread
// leaves open closed at that thread's end; and the table of the procedures it exports by name.
//
// The load and unload run on the program's first thread while no other thread runs; INIT and
// KILL on the program's thread at start-up and shut-down; errors() and settings() on any thread.

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/ui/kit/arguments.h"

namespace rt {
class ErrorObject;
class SettingsStore;
}  // namespace rt

namespace ovbase {

// A library as the libraries that use it name it: its entries and the libraries it uses in turn.
// Each library declares the libraries it uses once, as a list of these (the same list its CMake
// target links); its INIT starts them in that order and its KILL stops them in the reverse.
struct Library {
  std::string_view name;  // "Ovlogic"
  void (*init)(rt::ErrorObject* errors, rt::SettingsStore* settings) = nullptr;
  void (*kill)() = nullptr;
  // The libraries it uses; null: none.
  std::span<const Library* const> (*uses)() = nullptr;
};

// What is wrong with the order of a library's list: empty when each library in it comes after
// every library of the list that it uses, directly or through others, and no library uses
// itself; else one line that names the two.
std::string dependency_order_fault(std::span<const Library* const> uses);

// INIT and KILL of a library's list: the order checked (a fault of the program when it is
// wrong), then each started in the list's order with the two objects as they came; stopped in
// the reverse order.
void start_libraries(std::span<const Library* const> uses, rt::ErrorObject* errors, rt::SettingsStore* settings);
void stop_libraries(std::span<const Library* const> uses);

struct Export;

// What a library with windows is made of, as its INIT and KILL need it: declared once in its
// <library>.cpp, so that the steps of INIT and KILL are written once, here.
struct LibraryParts {
  std::string_view name;                     // "Ovcodes": its exports are named after it
  std::span<const std::string_view> tables;  // the tables it uses, handed the error object
  std::span<const Library* const> uses;      // started in this order, stopped in the reverse
  void (*register_windows)() = nullptr;
  // Its procedures without a window of their own, exported beside its windows; null: none.
  std::vector<Export> (*windowless)() = nullptr;
};

class LibraryLife {
public:
  LibraryLife();
  ~LibraryLife();
  LibraryLife(const LibraryLife&) = delete;
  LibraryLife& operator=(const LibraryLife&) = delete;

  // Makes the library's own error object and settings store ("Ovrim27"), points the library's
  // references at them, copies the data server's connection string into the driver's owner
  // string, and closes at each thread's end the views the thread left open. A second load
  // before unload does nothing.
  void load();
  // Closes what the first thread left open, stops the thread-end step and disposes of the own
  // objects; INIT and KILL may run again after the next load.
  void unload();

  // The first call after load (or ever, without a load) answers true: it adopts `errors` and
  // `settings` where they are given and hands the error object the library then has to the
  // calling thread's file managers of `tables` (by label; a table without one is skipped).
  // Later calls answer false and change nothing.
  bool first_init(rt::ErrorObject* errors, rt::SettingsStore* settings, std::span<const std::string_view> tables);
  // The first call after load answers true, later ones false.
  bool first_kill();

  // A library's INIT and KILL: the first INIT after a load (first_init) starts the libraries it
  // uses with the two objects as they came, registers its windows and keeps its exports; the
  // first KILL stops the libraries it uses. Later calls do nothing.
  void init(const LibraryParts& parts, rt::ErrorObject* errors, rt::SettingsStore* settings);
  void kill(const LibraryParts& parts);
  // What the first INIT exported (exports_of): its windows and its procedures without one.
  std::span<const Export> exports() const;
  // The export of that name (compared without case), or null.
  const Export* find_export(std::string_view name) const;

  // The first INIT's objects where it gave them, else the library's own; null outside
  // load .. unload unless INIT gave them.
  rt::ErrorObject* errors() const { return errors_.load(); }
  rt::SettingsStore* settings() const { return settings_.load(); }
  // What the library's windows report through and keep their places in: the above, else the
  // root library's objects (a library never loaded nor started with objects).
  rt::ErrorObject* errors_or_root() const;
  rt::SettingsStore* settings_or_root() const;

private:
  bool loaded_ = false;
  int thread_hooks_ = 0;
  std::unique_ptr<rt::ErrorObject> own_errors_;
  std::unique_ptr<rt::SettingsStore> own_settings_;
  std::atomic<rt::ErrorObject*> errors_{nullptr};
  std::atomic<rt::SettingsStore*> settings_{nullptr};
  std::atomic<bool> init_done_{false};
  std::atomic<bool> kill_done_{false};
  std::vector<Export> exports_;
};

// Numeric arguments as the exported-name callers pass them, as text: the digits (blanks
// ignored, a leading minus for LONG), 0 when there are none, others, or too many for the type.
std::uint8_t byte_argument(std::string_view text);
std::int32_t long_argument(std::string_view text);

// A procedure a library exports, by its exported name (the procedure's name in capitals): a
// window it registered, or one of its procedures without a window of its own.
struct Export {
  std::string name;  // "BROWSELAND"
  // Its parameters (none for `procedure`, one STRING for `with_text` unless given).
  std::vector<rt::ui::Parameter> parameters;
  rt::ui::Procedure procedure = nullptr;          // it takes none, or
  rt::ui::ArgumentProcedure with_text = nullptr;  // one STRING, or
  rt::ui::TypedProcedure typed = nullptr;         // its arguments, each typed, or
  rt::ui::ResultProcedure with_result = nullptr;  // those, and it answers a result
  std::optional<rt::ui::ArgType> result;          // of this type.

  // Calls it with the texts a caller by name passes, each converted to its parameter's type,
  // and answers its result (nothing for a procedure without one); a wrong number of arguments
  // is a fault of the caller.
  rt::ui::Result operator()(std::span<const std::string> arguments) const;
  rt::ui::Result operator()(std::initializer_list<std::string> arguments = {}) const {
    return (*this)(std::span<const std::string>(arguments.begin(), arguments.size()));
  }
};

// A library's exports: every window it registered (rt::ui::register_windows), under its name in
// capitals with the window's parameters, then `windowless`, its procedures without a window.
std::vector<Export> exports_of(std::string_view library, std::vector<Export> windowless);

// The procedure of that name in `table` (compared without case), or null.
const Export* find_export(std::span<const Export> table, std::string_view name);

}  // namespace ovbase
