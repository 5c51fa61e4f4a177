#pragma once
// The mail link that opens a new message in the desktop's mail program: "mailto:" with the
// address, the subject and the body, every part percent-encoded as RFC 6068 asks, so that an
// "&", "#", "%" or "?" in a subject or a name cannot end a part or start another.

#include <cstddef>
#include <string>
#include <string_view>

namespace ovcontact {

// Line breaks of the body ("\n", "\r\n") become "%0D%0A". Where the link would be longer than
// `limit` characters (what the desktop's opener takes), the body is cut before the escape
// that would pass it, never inside one.
std::string mail_link(std::string_view address, std::string_view subject, std::string_view body,
                      std::size_t limit = 255);

}  // namespace ovcontact
