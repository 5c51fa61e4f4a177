/*
 * Turns UTF-8 text into the small character set of bank payment files, one character at a time. A
 * character in the set is copied, one from U+00C0 to U+017F is looked up in two tables, and the
 * rest becomes a blank.
 */
#include "ovlogic/bank_text.h"

#include "runtime/core/text.h"

namespace ovlogic {

namespace {

// The base letters of U+00C0 .. U+017F, one character each; '*' marks a letter written with
// two (below) and ' ' a sign (× ÷).
constexpr std::string_view latin_1 = "AAAAAA*CEEEEIIIIDNOOOOO OUUUUY**aaaaaa*ceeeeiiiidnooooo ouuuuy*y";
constexpr std::string_view latin_extended =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi**JjKkkLlLlLlLlLlNnNnNnnNnOoOoOo**RrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUu"
    "WwYyYZzZzZzs";
// The tables are indexed by code point minus the start of their range, so a missing or extra
// character would shift the letters after it.
static_assert(latin_1.size() == 0x100 - 0xC0);
static_assert(latin_extended.size() == 0x180 - 0x100);

const char* ligature(char32_t c) {
  switch (c) {
    case 0xC6: return "AE";
    case 0xDE: return "TH";
    case 0xDF: return "ss";
    case 0xE6: return "ae";
    case 0xFE: return "th";
    case 0x132: return "IJ";
    case 0x133: return "ij";
    case 0x152: return "OE";
    case 0x153: return "oe";
    default: return " ";
  }
}

bool in_set(char32_t c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::u32string_view(U"/-?:().,'+ ").find(c) != std::u32string_view::npos;
}

}  // namespace

std::string bank_latin(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    // next_char moves `at` on, which is why the loop has no step of its own.
    const char32_t c = rt::next_char(utf8, at);
    if (in_set(c)) {
      out += static_cast<char>(c);
      continue;
    }
    char base = ' ';
    // Example: U+00EB is position 43 of latin_1, an "e".
    if (c >= 0xC0 && c < 0x100) base = latin_1[c - 0xC0];
    else if (c >= 0x100 && c < 0x180) base = latin_extended[c - 0x100];
    if (base == '*') out += ligature(c);
    else out += base;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace ovlogic
