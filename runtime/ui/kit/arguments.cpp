/*
 * Turns the texts a caller by name passes into values of a procedure's parameter types, and checks
 * the type of what the procedure answers. The Arguments constructor tests the count first, then
 * converts each text by the type of the parameter at the same index. The typed readers go through
 * Arguments::at, which compares the type asked for with the declared one. Result guards its single
 * value in the same way, and one table serves both directions between result types and their
 * names.
 */
#include "runtime/ui/kit/arguments.h"

#include <limits>

#include "runtime/core/fault.h"

namespace rt::ui {

// The range is tested after each digit, so a long text stops early: "300" for [0, 255] goes 3, 30,
// 300 and gives 0. Blanks are skipped anywhere, so "1 2" reads as 12. A 0 can mean a real zero or
// a refused text; the caller cannot tell which.
std::int64_t number_argument(std::string_view text, std::int64_t low, std::int64_t high) {
  std::int64_t value = 0;
  bool negative = false, digits = false;
  for (char c : text) {
    if (c == ' ') continue;
    // Taken once and only ahead of the digits; a second minus, or one where `low` is 0, falls
    // through to the character test and gives 0.
    if (c == '-' && !digits && !negative && low < 0) {
      negative = true;
      continue;
    }
    if (c < '0' || c > '9') return 0;
    digits = true;
    value = value * 10 + (c - '0');
    // The sign counts in the test, so "-32768" fits a SHORT although 32768 does not.
    if ((negative ? -value : value) > high || (negative ? -value : value) < low) return 0;
  }
  return negative ? -value : value;
}

namespace {

struct Range {
  std::int64_t low, high;
};

Range range_of(ArgType type) {
  switch (type) {
    case ArgType::Long: return {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
    case ArgType::Short: return {std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()};
    case ArgType::Byte: return {0, 255};
    case ArgType::String:
    case ArgType::Real: break;
  }
  return {0, 0};
}

}  // namespace

// Counts back from the end and stops at the first required parameter, so an optional one ahead of
// it still counts as required.
std::size_t required_of(std::span<const Parameter> parameters) {
  std::size_t n = parameters.size();
  while (n > 0 && parameters[n - 1].optional) --n;
  return n;
}


// With one required parameter of three, a count of 4 gives "takes 1 to 3 arguments, not 4".
std::string count_fault(std::span<const Parameter> parameters, std::size_t count) {
  const std::size_t required = required_of(parameters);
  if (count <= parameters.size() && count >= required) return {};
  return "takes " + (required < parameters.size() ? std::to_string(required) + " to " : std::string()) +
         std::to_string(parameters.size()) + " arguments, not " + std::to_string(count);
}

Arguments::Arguments(std::span<const Parameter> parameters, std::span<const std::string> texts)
    : parameters_(parameters.begin(), parameters.end()) {
  // Comes before the loop, which indexes the parameters by the position of each text.
  if (const std::string wrong = count_fault(parameters, texts.size()); !wrong.empty()) rt::fault("a procedure that " + wrong);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    switch (const ArgType type = parameters[i].type) {
      case ArgType::String: values_.emplace_back(texts[i]); break;
      case ArgType::Real: values_.emplace_back(rt::Decimal::parse(texts[i]).value_or(rt::Decimal(0))); break;
      case ArgType::Long:
      case ArgType::Short:
      case ArgType::Byte: {
        const Range r = range_of(type);
        values_.emplace_back(number_argument(texts[i], r.low, r.high));
        break;
      }
    }
  }
}

// Null stands for a declared parameter the caller left off; the readers turn it into empty text or
// 0.
const std::variant<std::string, std::int64_t, rt::Decimal>* Arguments::at(std::size_t i, ArgType type) const {
  if (i >= parameters_.size() || parameters_[i].type != type)
    rt::fault("argument " + std::to_string(i + 1) + " is read as another type than its parameter's");
  return i < values_.size() ? &values_[i] : nullptr;
}

// The view points into the string kept here, so it must not outlive this object.
std::string_view Arguments::text(std::size_t i) const {
  const auto* v = at(i, ArgType::String);
  return v != nullptr ? std::string_view(std::get<std::string>(*v)) : std::string_view();
}

std::int32_t Arguments::long_at(std::size_t i) const {
  const auto* v = at(i, ArgType::Long);
  return v != nullptr ? static_cast<std::int32_t>(std::get<std::int64_t>(*v)) : 0;
}

std::int16_t Arguments::short_at(std::size_t i) const {
  const auto* v = at(i, ArgType::Short);
  return v != nullptr ? static_cast<std::int16_t>(std::get<std::int64_t>(*v)) : std::int16_t{0};
}

std::uint8_t Arguments::byte_at(std::size_t i) const {
  const auto* v = at(i, ArgType::Byte);
  return v != nullptr ? static_cast<std::uint8_t>(std::get<std::int64_t>(*v)) : std::uint8_t{0};
}

rt::Decimal Arguments::real_at(std::size_t i) const {
  const auto* v = at(i, ArgType::Real);
  return v != nullptr ? std::get<rt::Decimal>(*v) : rt::Decimal(0);
}

// An empty result has no type, which equals no ArgType, so reading it is a fault too.
const std::variant<std::string, std::int64_t, rt::Decimal>& Result::at(ArgType type) const {
  if (type_ != type)
    rt::fault("a result of " + std::string(type_ ? result_name(type_) : "nothing") + " is read as " +
              std::string(result_name(type)));
  return value_;
}

std::uint8_t Result::as_byte() const { return static_cast<std::uint8_t>(std::get<std::int64_t>(at(ArgType::Byte))); }
std::int16_t Result::as_short() const { return static_cast<std::int16_t>(std::get<std::int64_t>(at(ArgType::Short))); }
std::int32_t Result::as_long() const { return static_cast<std::int32_t>(std::get<std::int64_t>(at(ArgType::Long))); }
rt::Decimal Result::as_real() const { return std::get<rt::Decimal>(at(ArgType::Real)); }
std::string Result::as_text() const { return std::get<std::string>(at(ArgType::String)); }

namespace {

constexpr std::pair<ArgType, std::string_view> g_result_names[] = {
    {ArgType::Byte, "BYTE"}, {ArgType::Short, "SHORT"}, {ArgType::Long, "LONG"},
    {ArgType::Real, "REAL"}, {ArgType::String, "STRING"}};

}  // namespace

std::string_view result_name(std::optional<ArgType> type) {
  for (const auto& [t, name] : g_result_names)
    if (type == t) return name;
  return {};
}

std::optional<ArgType> result_type(std::string_view name) {
  for (const auto& [t, n] : g_result_names)
    if (n == name) return t;
  return std::nullopt;
}

std::string answer_fault(std::optional<ArgType> declared, const Result& answer) {
  if (answer.type() == declared) return {};
  const auto named = [](std::optional<ArgType> t) { return t ? std::string(result_name(t)) : std::string("nothing"); };
  return "a procedure that declares " + named(declared) + " answered " + named(answer.type());
}

}  // namespace rt::ui
