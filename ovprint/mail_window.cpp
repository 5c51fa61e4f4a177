// WindowSendMail: the mail of a document, by SMTP from the kit's process window, or as a draft
// for the desktop's mail program.

#include "ovprint/mail_window.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <iterator>
#include <mutex>
#include <utility>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/work_files.h"
#include "ovprint/document_frame.h"
#include "ovprint/ovprint.h"
#include "ovprint/plain_document.h"
#include "runtime/core/date.h"
#include "runtime/core/ini.h"
#include "runtime/core/messages.h"
#include "runtime/data/open_guard.h"
#include "runtime/office/desktop_open.h"
#include "runtime/ui/kit/process_window.h"

namespace ovprint {

namespace fs = std::filesystem;

namespace {

std::mutex g_sender_mutex;
MailSender g_sender;

MailSender mail_sender() {
  const std::lock_guard lock(g_sender_mutex);
  if (g_sender) return g_sender;
  return [](const rt::net::SmtpSettings& s, const rt::net::MailMessage& m, const std::atomic<bool>* stop) {
    return rt::net::send_mail(s, m, stop);
  };
}

// The body is HTML by its file's own suffix, not by whatever follows a dot in a folder's name.
bool html_file(const fs::path& file) {
  std::string suffix = file.extension().string();
  std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return suffix == ".htm" || suffix == ".html";
}

// The file's bytes; none for a file that cannot be read. A folder opens as a file and fails its
// first read, which the stream iterators would throw past every caller.
std::string file_bytes(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return {};
  std::ifstream in(file, std::ios::binary);
  std::string out;
  char piece[16384];
  while (in.read(piece, sizeof piece) || in.gcount() > 0) out.append(piece, static_cast<std::size_t>(in.gcount()));
  return out;
}

void mail_tell(std::string_view title, std::string text, rt::MessageIcon icon = rt::MessageIcon::Stop) {
  rt::message_service()->show({.title = std::string(title), .text = std::move(text), .icon = icon});
}

// The route the user works with, kept in the user's section of appset.ini.
void remember_route() {
  const std::string file = clip(CON::VOORKEUREN.get());
  if (file.empty()) return;
  rt::IniFile ini{fs::path(file)};
  (void)ini.put(ovlogic::user_section(GLO::USER.get()), "SendByOutlook", GLO::SENDBYOUTLOOK.load() != 0 ? "1" : "0");
}

// Logs a mail that went; a log that cannot be written is told, the mail still counts as sent.
void log_mail(std::string_view recipient) {
  bool logged = false;
  {
    const rt::OpenGuard use(Access::LOGMAIL, {.report = false, .keep_position = false});
    if (use) {
      LGM.clear();
      LGM.RELATIE = REL.NUMMER.value();
      LGM.EMAILADRES = recipient;
      LGM.ONDERWERP = clip(SMTP::SUBJECT.get());
      LGM.BIJLAGE = clip(BST::EXPORT);
      LGM.DATUM = rt::today();
      LGM.TIJD = rt::clock_time();
      LGM.GEBRUIKER = clip(GLO::USERNAME.get());
      logged = Access::LOGMAIL->try_insert() == rt::data::Status::Ok;
    }
  }
  if (!logged)
    mail_tell("Fout", "Bericht is verzonden aan: " + std::string(recipient) + "|Het logboek kan echter niet worden bijgewerkt.");
}

// The draft is a temporary file the mail program opens at once: written whole under a temporary
// name and then renamed, so that the program never meets half a mail and a failed write leaves
// nothing, but not forced to disk, which made a run of mailed documents wait on the disk twice
// for every one of them.
bool write_draft(const fs::path& file, std::string_view bytes) {
  fs::path partial = file;
  partial += ".part";
  std::error_code ec;
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (out) {
      fs::rename(partial, file, ec);
      if (!ec) return true;
    }
  }
  fs::remove(partial, ec);
  return false;
}

// The draft for the desktop's mail program: the mail as it would go out, marked unsent, in the
// user's temporary folder; the program opens it for the user to read over and send.
bool to_mail_program(std::string_view recipient, std::string_view body_file, std::string_view extra,
                     std::uint8_t terms, std::uint8_t flyer) {
  WindowMail mail = window_mail(recipient, fs::path(std::string(body_file)), window_mail_files(true, extra, terms, flyer));
  // The draft is read as headers: no line break may start one of its own.
  for (std::string_view field : {std::string_view(mail.message.recipient), std::string_view(mail.message.recipient_name),
                                 std::string_view(mail.message.subject)})
    if (field.find_first_of("\r\n") != std::string_view::npos)
      mail.refusal = "Een adres, naam of onderwerp van de e-mail bevat een regelovergang.";
  if (!mail.refusal.empty()) {
    mail_tell("Fout", mail.refusal);
    return false;
  }
  const std::string refused = ovprint::hand_to_mail_program(mail.message);
  if (refused.empty()) return true;
  mail_tell("Fout", refused);
  return false;
}

bool by_smtp(std::string_view recipient, std::string_view body_file, std::string_view extra, std::uint8_t terms,
             std::uint8_t flyer) {
  namespace ui = rt::ui;
  const std::string to(clip(recipient));
  ui::ProcessWindowDecl d{.procedure = "WindowSendMail",
                          .caption = "Verzenden e-mail",
                          .start_text = "Verzenden",
                          .again_text = "Opnieuw",
                          .start_at_once = true,
                          .tick = 25,
                          .ceiling = 90,
                          .busy_status = "Uw bericht wordt verzonden",
                          .failed_status = "Verzenden mislukt, probeer opnieuw!",
                          .stopped_status = "U heeft het verzenden afgebroken.",
                          .stop_title = "Email Sending",
                          .stop_question = "The email is still being sent.|Are you sure you want to quit?",
                          .failure_title = "Email Sending",
                          .failure_lead = "Email(s) Failed to Send"};
  // Read at each press, on this thread (the queue and the relation are this thread's): a file
  // put right after a refusal goes with the next try.
  d.prepare = [&](ui::Window&) -> ui::ProcessWork {
    WindowMail mail = window_mail(to, fs::path(std::string(body_file)), window_mail_files(false, extra, terms, flyer));
    if (!mail.refusal.empty()) return {.run = {}, .refusal = mail.refusal};
    return {.run = [settings = outgoing_mail_settings(), message = std::move(mail.message),
                    send = mail_sender()](const std::atomic<bool>& stop) { return send(settings, message, &stop); },
            .refusal = {}};
  };
  d.done = [&](ui::Window&) { log_mail(to); };
  return ui::run_process_window(d, {.settings = Ovprint::settings()}) == ui::Response::Completed;
}

}  // namespace

MailSender set_mail_sender(MailSender sender) {
  const std::lock_guard lock(g_sender_mutex);
  return std::exchange(g_sender, std::move(sender));
}

std::vector<fs::path> window_mail_files(bool mail_program, std::string_view extra, std::uint8_t terms,
                                        std::uint8_t flyer) {
  const fs::path document(clip(BST::EXPORT));
  if (!mail_program)
    return mail_attachments(document, {.recipient = {}, .body_setting = {}, .extra = std::string(extra), .terms = terms,
                                       .flyer = flyer});
  // The mail program's order: the extra file last.
  std::vector<fs::path> files = mail_attachments(document, {.recipient = {}, .body_setting = {}, .extra = {},
                                                            .terms = terms, .flyer = flyer});
  if (const std::string e = clip(extra); !e.empty()) files.emplace_back(e);
  return files;
}

std::string hand_to_mail_program(const rt::net::MailMessage& message) {
  const std::string draft =
      "X-Unsent: 1\r\n" + rt::net::compose_mail(outgoing_mail_settings(), message, rt::net::mail_date());
  const fs::path file = fs::path(Ovlogic::GETTEMPFOLDER()) /
                        ("Email" + std::to_string(std::chrono::system_clock::now().time_since_epoch().count()) + ".eml");
  if (!write_draft(file, draft) || !rt::office::open_document(file))
    return "Er kan geen e-mail worden verstuurd via het e-mailprogramma.";
  return {};
}

WindowMail window_mail(std::string_view recipient, const fs::path& body_file, const std::vector<fs::path>& files) {
  WindowMail out;
  rt::net::MailMessage& m = out.message;
  m.recipient = clip(recipient);
  m.recipient_name = clip(REL.NAAM.get_text());
  m.subject = clip(SMTP::SUBJECT.get());
  // A body file that is missing gives an empty body.
  std::string body = body_file.empty() ? std::string() : file_bytes(body_file);
  if (html_file(body_file)) {
    // A template may name its pictures "cid:logo.png": the file beside it is meant.
    for (auto at = body.find("cid:"); at != std::string::npos; at = body.find("cid:", at)) body.erase(at, 4);
    rt::net::EmbeddedHtml html = rt::net::embed_images(body, body_file.parent_path());
    m.html = std::move(html.html);
    m.related = std::move(html.related);
  } else {
    m.text = std::move(body);
  }
  for (const fs::path& f : files) {
    rt::net::MailAttachment a;
    if (!rt::net::attach_file(f, a)) {
      out.refusal = "De bijlage " + f.string() + " kan niet worden gelezen; de e-mail is niet verzonden.";
      out.message = {};
      return out;
    }
    m.attachments.push_back(std::move(a));
  }
  return out;
}

}  // namespace ovprint

void WindowSendMail(std::string_view recipient, std::string_view body_file, std::string_view extra,
                    std::uint8_t terms, std::uint8_t flyer) {
  GLOBALREQUEST = 0;
  GLOBALRESPONSE = 0;
  const bool mail_program = GLO::SENDBYOUTLOOK.load() != 0;
  const bool went = mail_program ? ovprint::to_mail_program(recipient, body_file, extra, terms, flyer)
                                 : ovprint::by_smtp(recipient, body_file, extra, terms, flyer);
  ovprint::remember_route();
  GLOBALRESPONSE = went ? 1 : 2;
}
