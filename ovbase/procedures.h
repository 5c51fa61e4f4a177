#pragma once
// The procedures of other libraries by name. A library may call a window of a library it does
// not link (a side window of a later subsystem, a lookup list): the program installs a finder
// over its table of procedures, and a caller asks it by name. A procedure that is not there
// (yet) comes back empty, and the caller leaves its button off.

#include <concepts>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "runtime/ui/kit/arguments.h"

namespace ovbase {

// A procedure with the text arguments its callers pass; it runs on the caller's thread and
// answers its result, which the caller reads as the type it expects (as_long() ...) or leaves.
// Made from a callable that answers a result, or from one that answers nothing.
class NamedProcedure {
 public:
  NamedProcedure() = default;
  NamedProcedure(std::nullptr_t) {}
  template <class F>
    requires(!std::same_as<std::remove_cvref_t<F>, NamedProcedure>) &&
            std::invocable<const F&, const std::vector<std::string>&>
  NamedProcedure(F f) {
    // An empty std::function or a null pointer stays empty, so that the caller sees none.
    if constexpr (std::is_pointer_v<F> || requires { typename F::result_type; })
      if (!static_cast<bool>(f)) return;
    if constexpr (std::is_void_v<std::invoke_result_t<const F&, const std::vector<std::string>&>>)
      run_ = [f = std::move(f)](const std::vector<std::string>& arguments) {
        f(arguments);
        return rt::ui::Result();
      };
    else
      run_ = std::move(f);
  }

  explicit operator bool() const { return static_cast<bool>(run_); }
  rt::ui::Result operator()(const std::vector<std::string>& arguments) const { return run_(arguments); }

 private:
  std::function<rt::ui::Result(const std::vector<std::string>&)> run_;
};

// Installed by the program over its procedure table (tests install their own); null removes it.
void set_procedure_finder(std::function<NamedProcedure(std::string_view name)> finder);
// Whether a finder is installed.
bool has_procedure_finder();
// The procedure of that name; empty when no finder is installed or it has none.
NamedProcedure find_procedure(std::string_view name);

// Whether the procedure of that name is there: a button or menu line that calls it by name is
// offered only then.
bool has_procedure(std::string_view name);

// Calls the procedure of that name on the calling thread and answers its result; nothing when
// there is no such procedure.
rt::ui::Result call_procedure(std::string_view name, const std::vector<std::string>& arguments);

// Starts the procedure of that name on a thread of its own with its arguments and goes on at
// once; false (and nothing started) when there is none.
bool start_procedure(std::string_view name, std::vector<std::string> arguments);

}  // namespace ovbase
