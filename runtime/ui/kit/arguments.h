#pragma once
// The arguments a window procedure takes, typed as its callers by name pass them. Apart from
// the registry so that what only calls procedures (a library's exports) need not see the
// declarations of every window.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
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

// What a procedure answers the caller that called it by name: nothing, or one value of the type
// its registration declares. The caller reads it as the type it expects; reading a value of
// another type, or one that is not there, is a fault of the caller (it expects what the
// procedure does not answer), never a silent 0.
class Result {
 public:
  // Nothing: the procedure answers nothing, or the caller found no procedure.
  Result() = default;
  static Result of_byte(std::uint8_t value) { return Result(ArgType::Byte, std::int64_t{value}); }
  static Result of_short(std::int16_t value) { return Result(ArgType::Short, std::int64_t{value}); }
  static Result of_long(std::int32_t value) { return Result(ArgType::Long, std::int64_t{value}); }
  static Result of_real(rt::Decimal value) { return Result(ArgType::Real, value); }
  static Result of_text(std::string value) { return Result(ArgType::String, std::move(value)); }

  // The type of its value; none when it holds nothing.
  std::optional<ArgType> type() const { return type_; }
  bool empty() const { return !type_.has_value(); }
  explicit operator bool() const { return type_.has_value(); }

  std::uint8_t as_byte() const;
  std::int16_t as_short() const;
  std::int32_t as_long() const;
  rt::Decimal as_real() const;
  std::string as_text() const;

 private:
  Result(ArgType type, std::variant<std::string, std::int64_t, rt::Decimal> value) : type_(type), value_(std::move(value)) {}
  const std::variant<std::string, std::int64_t, rt::Decimal>& at(ArgType type) const;

  std::optional<ArgType> type_;
  std::variant<std::string, std::int64_t, rt::Decimal> value_;
};

// A procedure that takes its arguments typed and answers a result.
using ResultProcedure = Result (*)(const Arguments& arguments);

// The name of a result's type as the procedure table writes it ("LONG"), "" for none; and back
// (nullopt for "" or a name that is none of them).
std::string_view result_name(std::optional<ArgType> type);
std::optional<ArgType> result_type(std::string_view name);

// What is wrong with `answer` from a procedure that declares a result of `declared`: empty when
// it is of that type (or both are none), else one line.
std::string answer_fault(std::optional<ArgType> declared, const Result& answer);

}  // namespace rt::ui
