#pragma once
// Base64 (RFC 4648, the standard alphabet, padded with '='), the one coding of bytes as text that
// every file, mail and web-service message of the program uses.
//
//   rt::base64(pdf)          one line, as an XML element carries a file
//   rt::base64_lines(block)  lines of 76 characters, each ending in CR LF (MIME), as a mail part
//                            and a web-shop upload block carry it
//   rt::from_base64(text)    the bytes back; line breaks and blanks between the groups are
//                            passed over, anything else that is no Base64 gives nullopt

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace rt {

std::string base64(std::string_view bytes);

// Appends the coding of `bytes` to `out`. Pieces of a multiple of three bytes may be coded one
// after the other into the same text: only the last piece is padded.
void append_base64(std::string& out, std::string_view bytes);

inline constexpr std::size_t base64_line_chars = 76;
std::string base64_lines(std::string_view bytes);

std::optional<std::string> from_base64(std::string_view text);

}  // namespace rt
