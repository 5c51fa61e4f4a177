#include "ovcontact/activities/mail_link.h"

#include <array>

namespace ovcontact {

namespace {

bool unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

std::string escaped(unsigned char c) {
  constexpr std::array<char, 16> hex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                        '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
  return {'%', hex[c >> 4], hex[c & 15]};
}

// Each character of `text` as the link carries it, in order; `keep` passes unescaped.
template <class Keep>
void encode_into(std::string& out, std::string_view text, Keep keep, std::size_t limit) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::string piece;
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;  // the "\n" gives the pair
    if (c == '\n' || c == '\r') piece = "%0D%0A";
    else if (keep(c)) piece.assign(1, static_cast<char>(c));
    else piece = escaped(c);
    if (out.size() + piece.size() > limit) return;
    out += piece;
  }
}

}  // namespace

std::string mail_link(std::string_view address, std::string_view subject, std::string_view body,
                      std::size_t limit) {
  constexpr std::size_t unlimited = static_cast<std::size_t>(-1);
  std::string link = "mailto:";
  // An address keeps its "@"; whatever else is not plainly part of one is escaped.
  encode_into(link, address, [](unsigned char c) { return unreserved(c) || c == '@'; }, unlimited);
  link += "?subject=";
  encode_into(link, subject, unreserved, unlimited);
  link += "&body=";
  encode_into(link, body, unreserved, limit);
  return link;
}

}  // namespace ovcontact
