#pragma once
// Sending one mail through an SMTP server. The settings are the outgoing-mail settings as the
// program keeps them; the caller composes the message, the sender takes care of the envelope,
// the headers and the connection. A failure comes back as one Dutch text a user can read: a
// line that says what went wrong, and where the server or the library said more, that on a
// line of its own ("|" parts the lines, as in every message text). The password is never part
// of it, nor of anything logged.
//
//   rt::net::SmtpSettings s{.server = "mail.example.nl", .port = 587, .secure = "T", ...};
//   std::string error = rt::net::send_mail(s, {.recipient = "jan@example.nl", .subject = ...});
//   if (!error.empty()) ...show it...
//
// The certificate of a secure connection is checked against the system's trusted
// certificates (or `ca_file`) and must carry the server's name.

#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace rt::net {

struct SmtpSettings {
  std::string server;  // a host name or address
  int port = 0;        // 0: the usual port of the kind of connection (25, or 465 for "S")
  std::string user;    // empty: no login
  std::string password;
  std::string helo;    // the name this machine gives itself; empty: its host name
  // As stored: "S" a secure connection from the start, "T" made secure at once (STARTTLS),
  // anything else ("G", empty) plain. Only the first character counts, in either case.
  std::string secure;
  std::string sender_name;     // trailing blanks are not part of it
  std::string sender_address;
  // Trusted certificates (PEM) in place of the system's; empty: the system's.
  std::string ca_file;
  // A login over a plain connection sends the password as it is, so it is refused unless
  // this allows it; even then only for a server on this machine (localhost, 127.x, ::1).
  bool plain_login_here = false;
};

enum class SmtpSecurity { Plain, Tls, StartTls };
// What `secure` asks for.
SmtpSecurity security_of(std::string_view secure);

// A file that goes with a mail: the name the recipient sees and its bytes as they are.
struct MailAttachment {
  std::string name;          // without a folder: "Offerte4711.pdf"
  std::string content;
  std::string content_type;  // empty: by the name's extension (see content_type_of)
  // A picture the HTML body shows ("cid:" and this): its Content-ID, without angle brackets.
  std::string content_id;
};

struct MailMessage {
  std::string recipient;       // the address the mail goes to
  std::string recipient_name;  // shown before the address in To:; empty: none
  std::string subject;
  std::string text;            // the text body; lines end in "\n"
  std::vector<MailAttachment> attachments;  // in the order the recipient sees them
  // An HTML body, with or in place of the text (an empty text and an HTML body: the HTML
  // alone); empty: the text alone. `related` holds the pictures it shows by Content-ID.
  std::string html;
  std::vector<MailAttachment> related;
};

// An HTML body whose pictures in files beside it go with the mail: each "src" or
// "background" that names a file in `folder` (or beneath it; a backslash read as "/", "%20" as a
// blank) becomes "cid:" and a Content-ID, one per file. Addresses ("http:", "data:", "cid:"
// ...), paths from the root or climbing out with "..", and files that cannot be read stay as
// they are: the mail never carries a file from elsewhere.
struct EmbeddedHtml {
  std::string html;
  std::vector<MailAttachment> related;
};
EmbeddedHtml embed_images(std::string_view html, const std::filesystem::path& folder);

// The file `file` as an attachment under its own name; false (and `out` untouched) when it
// cannot be read.
bool attach_file(const std::filesystem::path& file, MailAttachment& out);

// The MIME type a file of that name is sent as: the common documents and pictures by their
// extension (in either case), anything else "application/octet-stream".
std::string content_type_of(std::string_view name);

// The headers and body as they go to the server, lines ending in CRLF; `date` is the Date
// header's value. The text goes as UTF-8 plain text, 7bit when it is all ASCII, else
// quoted-printable. An HTML body goes quoted-printable, after the text in a
// multipart/alternative where there is one, inside a multipart/related with its pictures
// (base64, by Content-ID) where it has any. With attachments the mail is multipart/mixed: the
// body first, then each file in base64 with its name (a name that is not ASCII in the RFC 2231
// form as well).
std::string compose_mail(const SmtpSettings& settings, const MailMessage& message,
                         std::string_view date);

// The Date header's value for now, as compose_mail takes it ("Thu, 17 Dec 2026 09:00:00 +0000").
std::string mail_date();

// Sends `message`; returns empty when the server took it, else the Dutch text of the failure.
// Blocks until the server answered, the connection failed or `cancel` (checked while waiting,
// from any thread) came true.
std::string send_mail(const SmtpSettings& settings, const MailMessage& message,
                      const std::atomic<bool>* cancel = nullptr);

// The text send_mail gives when `cancel` stopped it.
inline constexpr std::string_view cancelled_text = "U heeft het verzenden afgebroken.";

}  // namespace rt::net
