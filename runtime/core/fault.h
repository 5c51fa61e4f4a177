#pragma once
// Faults of the program: a caller broke a rule that no user can break (a name that is no
// control, a record of another table, a call from the wrong thread). They are thrown, not
// returned, and carry the file and line of the throw so that the report points at the code.
//
// Every fault goes through fault(): a function rather than a macro, because a defaulted
// std::source_location argument takes the caller's file and line just as __FILE__ and __LINE__
// would, while staying an ordinary, namespaced and type-checked call.

#include <source_location>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rt {

// Where a fault was thrown. Each exception that fault() throws is one of these besides the
// standard exception it is, so callers keep catching what they caught.
class Fault {
public:
  explicit Fault(const std::source_location& where) : file_(where.file_name()), line_(where.line()) {}
  virtual ~Fault() = default;

  // The source file as a path within the project ("runtime/core/errors.cpp"), or as the
  // compiler named it when it lies outside.
  std::string_view file() const;
  unsigned line() const { return line_; }

private:
  const char* file_;
  unsigned line_;
};

template <class E>
class FaultOf final : public E, public Fault {
public:
  FaultOf(const std::string& what, const std::source_location& where) : E(what), Fault(where) {}
};

// Throws a fault of the program: an E with `what`, carrying the caller's file and line. E is
// the standard exception that says what went wrong (std::out_of_range for an index or a name
// that is not there, std::runtime_error for a library that cannot start).
template <class E = std::logic_error>
[[noreturn]] void fault(const std::string& what,
                        const std::source_location& where = std::source_location::current()) {
  throw FaultOf<E>(what, where);
}

// The text of an exception for a report: its what(), and for a fault the place it was thrown
// on a line of its own ("|Plaats: runtime/core/errors.cpp, regel 190").
std::string describe_exception(const std::exception& e);

}  // namespace rt
