/*
 * Builds a JSON text piece by piece in out_. Each value passes through begin, which writes the
 * comma and the name its place calls for, using levels_, the stack of objects and arrays still
 * open. The caller opens, fills and closes in order; names are used in objects and ignored
 * elsewhere.
 */
#include "runtime/net/json_writer.h"

#include <cctype>
#include <cstdio>

namespace rt::net {

namespace {

// JSON's number grammar: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool json_number(std::string_view s) {
  std::size_t i = 0;
  // Passes over a run of digits and fails when there is none, which rejects "1." and "2e".
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) != 0) ++i;
    return i > from;
  };
  if (i < s.size() && s[i] == '-') ++i;
  // After a leading zero no further digit is taken, so "012" stops at index 1 and fails the last
  // test.
  if (i < s.size() && s[i] == '0')
    ++i;
  else if (!digits())
    return false;
  if (i < s.size() && s[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (!digits()) return false;
  }
  // Anything left over makes it no number, such as the comma in "1,5".
  return i == s.size();
}

}  // namespace

std::string JsonWriter::quoted(std::string_view value) {
  std::string out;
  out.reserve(value.size() + 2);
  out += '"';
  for (const char c : value) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // Without the cast, bytes from 0x80 up would be negative where char is signed and be
        // escaped; as it is, UTF-8 text passes unchanged.
        if (static_cast<unsigned char>(c) < 0x20) {
          char u[8];
          std::snprintf(u, sizeof u, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
          out += u;
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

// Must run before the value is written and before a new level is pushed, since the comma and name
// belong to the enclosing level.
void JsonWriter::begin(std::string_view name) {
  if (!levels_.empty()) {
    if (!levels_.back().empty) out_ += ',';
    levels_.back().empty = false;
    if (!levels_.back().array) {
      out_ += quoted(name);
      out_ += ':';
    }
  }
}

JsonWriter& JsonWriter::open_object(std::string_view name) {
  begin(name);
  out_ += '{';
  levels_.push_back({.array = false});
  return *this;
}

JsonWriter& JsonWriter::open_array(std::string_view name) {
  begin(name);
  out_ += '[';
  levels_.push_back({.array = true});
  return *this;
}

JsonWriter& JsonWriter::close() {
  // One close too many is ignored.
  if (levels_.empty()) return *this;
  out_ += levels_.back().array ? ']' : '}';
  levels_.pop_back();
  return *this;
}

JsonWriter& JsonWriter::text(std::string_view name, std::string_view value) {
  begin(name);
  out_ += quoted(value);
  return *this;
}

JsonWriter& JsonWriter::number(std::string_view name, std::string_view value) {
  begin(name);
  // A text outside JSON's grammar, the empty one included, is written as 0, which keeps the
  // document readable but hides the bad value from the caller.
  out_ += json_number(value) ? std::string(value) : std::string("0");
  return *this;
}

JsonWriter& JsonWriter::boolean(std::string_view name, bool value) {
  begin(name);
  out_ += value ? "true" : "false";
  return *this;
}

}  // namespace rt::net
