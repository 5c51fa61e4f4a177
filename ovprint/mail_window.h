#pragma once
// The mail window: one document mailed with what goes with it. The caller sets SMTP:SUBJECT,
// writes the document (BST:EXPORT) and tags the attachments it chose in GLO:BIJLAGEQUEUE.
//
// By SMTP the window "Verzenden e-mail" sends as it opens, from a worker, so that it keeps
// answering; a failure can be sent again with "Opnieuw", and every mail that went is logged in
// LOGMAIL. With GLO:SENDBYOUTLOOK the mail goes to the desktop's mail program as a draft (an
// .eml file the program opens, for the user to read over and send); nothing is logged then.
// Either way the body is the file `body_file`: HTML when its name ends in ".htm" or ".html",
// with the pictures it shows from files beside it going along; else text. A file that is
// missing gives an empty body; an attachment that cannot be read stops the mail, named.
//
// Runs on the caller's thread; the answer is in GLOBALRESPONSE: 1 sent (or handed to the mail
// program), 2 not.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/net/smtp.h"

void WindowSendMail(std::string_view recipient, std::string_view body_file, std::string_view extra,
                    std::uint8_t terms, std::uint8_t flyer);

namespace ovprint {

// What sends the window's mails: rt::net::send_mail unless a test put a recording one in its
// place. Installs `sender` (null: send_mail again) and gives the one it replaced.
using MailSender = std::function<std::string(const rt::net::SmtpSettings&, const rt::net::MailMessage&,
                                             const std::atomic<bool>* stop)>;
MailSender set_mail_sender(MailSender sender);

// The files the window sends, in order, each without its trailing blanks: BST:EXPORT, the tagged
// GLO:BIJLAGEQUEUE entries, then by SMTP `extra`, the terms (GLO:VOORWAARDENDOCINKOOP for terms
// 2, else GLO:VOORWAARDENDOC) and the flyer; for the mail program the terms, the flyer and
// `extra` last.
std::vector<std::filesystem::path> window_mail_files(bool mail_program, std::string_view extra, std::uint8_t terms,
                                                     std::uint8_t flyer);

// The mail to `recipient` (named REL:NAAM), subject SMTP:SUBJECT, with the body of `body_file`
// and the files; `refusal` names the first file that cannot be read (the message is then empty).
struct WindowMail {
  rt::net::MailMessage message;
  std::string refusal;
};
// The one hand-over of a mail to the desktop's mail program: the mail as it would go out,
// marked unsent, as an .eml file in the user's temporary folder, which the program opens for
// the user to read over and send. Empty, or the message to tell (title "Fout") when the draft
// could not be written or opened.
std::string hand_to_mail_program(const rt::net::MailMessage& message);

WindowMail window_mail(std::string_view recipient, const std::filesystem::path& body_file,
                       const std::vector<std::filesystem::path>& files);

}  // namespace ovprint
