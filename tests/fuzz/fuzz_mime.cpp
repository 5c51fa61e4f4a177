// A mail composed of any subject, names, text, HTML, pictures and attachments that send_mail
// takes (the fields of the input), read back part by part: every part where its kind puts it,
// each header readable as plain ASCII and back to what was given, every body back to its bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/text.h"
#include "runtime/net/smtp.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Turns one fuzz input into a mail, has compose_mail write it, and reads the result back with the
// strict readers of fuzz_support.h. Input that breaks the rules for names, subject or content ids
// ends the run early without a check. The rest is split into leaves by read_mime, the subject and
// recipient are read from the raw mail, and the leaves are then taken strictly in order: text,
// HTML, its pictures, attachments. The small readers at the top undo the header forms, so each
// comparison is against the value given.
bool has_line_break(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }
bool is_ascii(std::string_view s) {
  for (const char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// A name as a header shows it: as it stands, in quotes, or in encoded words.
std::string read_name(const std::string& shown_name, std::string_view given) {
  // The fallback text is plain ASCII and so can never equal a name that is not, which makes the
  // caller's comparison fail and show the header.
  if (!is_ascii(given)) return ovfuzz::unencode_words(shown_name).value_or("(no encoded words: " + shown_name + ")");
  if (shown_name.empty() || shown_name[0] != '"') return shown_name;
  std::string out;
  // Runs between the outer quotes; a backslash is dropped and the character after it kept, so
  // "a\"b" in its quotes gives a"b.
  for (std::size_t i = 1; i + 1 < shown_name.size(); ++i) {
    if (shown_name[i] == '\\') ++i;
    out += shown_name[i];
  }
  return out;
}

// The file name a part gives: RFC 2231's form where there is one, else the quoted one.
std::string read_file_name(const std::string& header, std::string_view given) {
  if (is_ascii(given)) return ovfuzz::parameter(header, "filename").value_or("(none)");
  const auto encoded = ovfuzz::parameter(header, "filename*");
  if (!encoded || encoded->rfind("UTF-8''", 0) != 0) return "(none)";
  std::string out;
  // Starts after the 7 characters of UTF-8''. Each % with two digits behind it becomes one byte,
  // so %C3%A9 gives the two bytes of one character.
  for (std::size_t i = 7; i < encoded->size(); ++i) {
    if ((*encoded)[i] == '%' && i + 2 < encoded->size()) {
      out += static_cast<char>(std::stoi(encoded->substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += (*encoded)[i];
    }
  }
  return out;
}

// What an ASCII file name is expected to come back as: control characters and DEL are dropped, so
// a tab between a and b leaves "ab". The unsigned cast keeps bytes from 0x80 up.
std::string printable(std::string_view name) {
  std::string out;
  for (const char c : name)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ovfuzz::Fields input(data, size);
  rt::net::SmtpSettings settings{.server = "127.0.0.1", .sender_name = input.text(4), .sender_address = "ons@example.nl"};
  rt::net::MailMessage m{.recipient = "klant@example.nl", .recipient_name = input.text(1), .subject = input.text(0),
                         .text = input.text(2), .attachments = {}, .html = input.text(3), .related = {}};
  // The low two bits give the number of attachments and the next two that of pictures, 0 to 3
  // each. The byte '5' (0x35) gives one of each: the attachment from fields 6 and 7, the picture
  // from 8, 9 and 10.
  const unsigned counts = input.number(5);
  std::size_t field = 6;
  for (unsigned n = 0; n < (counts & 3u); ++n, field += 2)
    m.attachments.push_back({.name = input.text(field), .content = input.text(field + 1), .content_type = {}, .content_id = {}});
  for (unsigned n = 0; n < (counts >> 2 & 3u); ++n, field += 3)
    m.related.push_back({.name = input.text(field), .content = input.text(field + 1), .content_type = {},
                         .content_id = input.text(field + 2)});
  // What send_mail refuses never reaches the composer.
  for (std::string_view s : {std::string_view(settings.sender_name), std::string_view(m.recipient_name),
                             std::string_view(m.subject)})
    if (has_line_break(s)) return 0;
  for (const auto& a : m.attachments)
    if (has_line_break(a.name) || rt::stripped(a.name).empty()) return 0;
  // The content id test holds whether char is signed or not: a byte from 0x80 up is either
  // negative, so below the blank, or above 0x7F.
  for (const auto& a : m.related)
    if (has_line_break(a.name) || rt::stripped(a.name).empty() || a.content_id.empty() ||
        std::any_of(a.content_id.begin(), a.content_id.end(),
                    [](char c) { return c <= ' ' || c >= 0x7F || c == '<' || c == '>'; }))
      return 0;

  const std::string mail = rt::net::compose_mail(settings, m, "Thu, 17 Dec 2026 09:00:00 +0000");
  std::vector<ovfuzz::MimeLeaf> leaves;
  std::string why;
  // The detail is only built once the condition has failed, so it shows the reason read_mime has
  // just put in why.
  OVFUZZ_CHECK(ovfuzz::read_mime(mail, leaves, why), why + "\n" + ovfuzz::shown(mail.substr(0, 4000)));

  // The subject and the recipient's name, from the message's own headers.
  const std::string subject_header = [&] {
    // The value starts 11 characters on, the length of the line break and "Subject: ", and runs to
    // the MIME-Version header, which must therefore come right after it.
    const auto at = mail.find("\r\nSubject: ");
    std::string v = mail.substr(at + 11, mail.find("\r\nMIME-Version:") - at - 11);
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (v.compare(i, 2, "\r\n") == 0) i += 1;  // a fold: the blank after it stays
      else out += v[i];
    }
    return out;
  }();
  // Blanks left by folds between encoded words do no harm, as unencode_words skips them.
  const std::string subject_read = is_ascii(m.subject) ? subject_header
                                                       : ovfuzz::unencode_words(subject_header).value_or("(unreadable)");
  OVFUZZ_CHECK(subject_read == m.subject,
               "subject " + ovfuzz::shown(m.subject) + " read back as " + ovfuzz::shown(subject_read));
  const auto header_value = [&](std::string_view name) {
    // Folded lines joined, the blank that starts each kept.
    std::size_t at = mail.find("\r\n" + std::string(name) + ": ") + name.size() + 4;
    std::string out;
    for (;;) {
      const std::size_t end = mail.find("\r\n", at);
      out += mail.substr(at, end - at);
      // Only a line that starts with a blank continues the value; moving to end + 2 keeps that
      // blank.
      if (mail[end + 2] != ' ') return out;
      at = end + 2;
    }
  };
  const std::string to = header_value("To");
  if (!rt::stripped(m.recipient_name).empty()) {
    // Searches from the end because the name itself may hold " <".
    const std::string shown_name = to.substr(0, to.rfind(" <"));
    const std::string read = read_name(shown_name, rt::stripped(m.recipient_name));
    OVFUZZ_CHECK(read == rt::stripped(m.recipient_name),
                 "recipient " + ovfuzz::shown(m.recipient_name) + " read back as " + ovfuzz::shown(read));
  }

  // The leaves in the order the composer promises.
  std::size_t at = 0;
  // Each call uses up one leaf, so the order of the calls below is itself part of the check.
  const auto next = [&](const char* what) -> const ovfuzz::MimeLeaf& {
    OVFUZZ_CHECK(at < leaves.size(), std::string("no part for ") + what);
    return leaves[at++];
  };
  // A mail with neither text nor HTML must still have a text part; only HTML without text goes
  // without one.
  if (m.html.empty() || !m.text.empty()) {
    const ovfuzz::MimeLeaf& t = next("the text");
    OVFUZZ_CHECK(t.header("content-type") == "text/plain; charset=UTF-8", t.header("content-type"));
    std::string expected = ovfuzz::crlf_text(m.text);
    // Empty text, or text of nothing but CRs, which crlf_text drops, is expected as one bare line
    // end.
    if (expected.empty()) expected = "\r\n";
    OVFUZZ_CHECK(t.body == expected, "text " + ovfuzz::shown(m.text) + " read back as " + ovfuzz::shown(t.body));
  }
  if (!m.html.empty()) {
    const ovfuzz::MimeLeaf& h = next("the HTML");
    OVFUZZ_CHECK(h.header("content-type") == "text/html; charset=UTF-8", h.header("content-type"));
    OVFUZZ_CHECK(h.body == ovfuzz::crlf_text(m.html),
                 "HTML " + ovfuzz::shown(m.html) + " read back as " + ovfuzz::shown(h.body));
    // Pictures are expected only along with HTML. Without it, a picture part would upset the
    // attachments' order or the final count.
    for (const auto& r : m.related) {
      const ovfuzz::MimeLeaf& p = next("a picture");
      OVFUZZ_CHECK(p.header("content-id") == "<" + r.content_id + ">", p.header("content-id"));
      OVFUZZ_CHECK(p.body == r.content, "picture " + ovfuzz::shown(r.name));
      const std::string name = read_file_name(p.header("content-disposition"), r.name);
      // Control characters are lost only from ASCII names; any other name must come back whole,
      // since the percent form can carry every byte.
      OVFUZZ_CHECK(name == (is_ascii(r.name) ? printable(r.name) : r.name),
                   "picture " + ovfuzz::shown(r.name) + " named " + ovfuzz::shown(name));
    }
  }
  for (const auto& a : m.attachments) {
    const ovfuzz::MimeLeaf& p = next("an attachment");
    OVFUZZ_CHECK(p.header("content-disposition").rfind("attachment;", 0) == 0, p.header("content-disposition"));
    OVFUZZ_CHECK(p.body == a.content, "attachment " + ovfuzz::shown(a.name));
    const std::string name = read_file_name(p.header("content-disposition"), a.name);
    OVFUZZ_CHECK(name == (is_ascii(a.name) ? printable(a.name) : a.name),
                 "attachment " + ovfuzz::shown(a.name) + " named " + ovfuzz::shown(name));
  }
  // Catches parts left over after all expected ones were taken.
  OVFUZZ_CHECK(at == leaves.size(), "parts the message does not have: " + std::to_string(leaves.size() - at));
  return 0;
}
