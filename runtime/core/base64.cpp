/*
 * Codes bytes as Base64 text and reads such text back. Coding takes three bytes at a time as one
 * 24-bit number and cuts it into four 6-bit digits; whole strings and line-broken text both go
 * through append_base64. Reading runs the other way in a single pass, gathering digits into a
 * group and giving nullopt at the first character that breaks the rules.
 */
#include "runtime/core/base64.h"

namespace rt {

namespace {

constexpr char base64_digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

void append_base64(std::string& out, std::string_view bytes) {
  // Read as unsigned, so that a byte above 127 cannot spread sign bits over its neighbours in v.
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  out.reserve(out.size() + (n + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= n; i += 3) {
    const unsigned v = (unsigned{in[i]} << 16) | (unsigned{in[i + 1]} << 8) | unsigned{in[i + 2]};
    out += {base64_digits[(v >> 18) & 63], base64_digits[(v >> 12) & 63], base64_digits[(v >> 6) & 63],
            base64_digits[v & 63]};
  }
  // One byte left over gives two digits and "==", two bytes give three digits and "="; the missing
  // low bits are zero, so the single byte 'A' (65) becomes "QQ==".
  if (i < n) {
    const bool two = i + 1 < n;
    const unsigned v = (unsigned{in[i]} << 16) | (two ? unsigned{in[i + 1]} << 8 : 0u);
    out += {base64_digits[(v >> 18) & 63], base64_digits[(v >> 12) & 63], two ? base64_digits[(v >> 6) & 63] : '=',
            '='};
  }
}

std::string base64(std::string_view bytes) {
  std::string out;
  append_base64(out, bytes);
  return out;
}

std::string base64_lines(std::string_view bytes) {
  // 76 characters hold 57 bytes, a multiple of three, so no line but the last can need padding.
  constexpr std::size_t bytes_per_line = base64_line_chars / 4 * 3;
  std::string out;
  out.reserve((bytes.size() + bytes_per_line - 1) / bytes_per_line * (base64_line_chars + 2));
  for (std::size_t at = 0; at < bytes.size(); at += bytes_per_line) {
    append_base64(out, bytes.substr(at, bytes_per_line));
    out += "\r\n";
  }
  return out;
}

std::optional<std::string> from_base64(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  unsigned group = 0;  // the digits of the group being read
  int digits = 0;
  int padding = 0;     // '=' seen: only more '=' and blanks may follow, up to the group's end
  for (const char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    if (c == '=') {
      // "xx==" or "xxx=": never more than two, never before the second digit of a group.
      if (digits + padding < 2 || digits + padding >= 4) return std::nullopt;
      ++padding;
      if (digits + padding == 4) {
        // Two digits hold 12 bits and three hold 18; the spare low 4 or 2 bits are dropped.
        if (digits == 2) out += static_cast<char>(group >> 4);
        else out += {static_cast<char>(group >> 10), static_cast<char>((group >> 2) & 0xFF)};
      }
      continue;
    }
    if (padding > 0) return std::nullopt;
    const int v = base64_value(c);
    if (v < 0) return std::nullopt;
    group = (group << 6) | static_cast<unsigned>(v);
    if (++digits == 4) {
      out += {static_cast<char>(group >> 16), static_cast<char>((group >> 8) & 0xFF), static_cast<char>(group & 0xFF)};
      group = 0;
      digits = 0;
    }
  }
  // A cut group is no Base64; a padded group closes the text.
  if (padding > 0 ? digits + padding != 4 : digits != 0) return std::nullopt;
  return out;
}

}  // namespace rt
