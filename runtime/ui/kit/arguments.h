#pragma once
// The arguments a window procedure takes, typed as its callers by name pass them. Apart from
// the registry so that what only calls procedures (a library's exports) need not see the
// declarations of every window.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "runtime/core/decimal.h"

namespace rt::ui {

// A window procedure without parameters, as a declaration names the form or print options
// window its list calls.
using Procedure = void (*)();
// A window procedure that takes one text argument, as the menus pass it (BrowseGroep("D")).
using ArgumentProcedure = void (*)(std::string_view argument);

// The type of one parameter of a procedure.
enum class ArgType : std::uint8_t { String, Long, Short, Byte, Real };

struct Parameter {
  ArgType type = ArgType::String;
  // A caller may leave it off; only the last parameters are.
  bool optional = false;
};

// The number the text's digits give (blanks ignored, a leading minus where `low` is below 0),
// within [low, high]; 0 when there are no digits, other characters, or too many for the range.
std::int64_t number_argument(std::string_view text, std::int64_t low, std::int64_t high);

// The arguments of one call of a procedure, each of its parameter's type. A caller by name
// passes texts; they become their parameters' types here, once for every procedure: a number as
// number_argument reads it for the type's range, a REAL as a decimal (0 when it is none).
class Arguments {
 public:
  Arguments() = default;
  // A fault of the caller when the number of texts is more than the parameters or fewer than
  // those it may not leave off.
  Arguments(std::span<const Parameter> parameters, std::span<const std::string> texts);

  // How many the caller passed.
  std::size_t size() const { return values_.size(); }

  // The argument at `i` as its parameter's type; one left off is empty or 0. Reading it as
  // another type than its parameter's is a fault of the procedure's registration.
  std::string_view text(std::size_t i) const;
  std::int32_t long_at(std::size_t i) const;
  std::int16_t short_at(std::size_t i) const;
  std::uint8_t byte_at(std::size_t i) const;
  rt::Decimal real_at(std::size_t i) const;

 private:
  const std::variant<std::string, std::int64_t, rt::Decimal>* at(std::size_t i, ArgType type) const;

  std::vector<Parameter> parameters_;
  std::vector<std::variant<std::string, std::int64_t, rt::Decimal>> values_;
};

// How many of `parameters` a caller may not leave off.
std::size_t required_of(std::span<const Parameter> parameters);

// What is wrong with calling with `count` arguments a procedure of `parameters`: empty when
// nothing is, else one line.
std::string count_fault(std::span<const Parameter> parameters, std::size_t count);

// A procedure that takes its arguments typed.
using TypedProcedure = void (*)(const Arguments& arguments);

}  // namespace rt::ui
