// The mail window driven as a user would, against a small SMTP server on the loopback address:
// what each route sends and in which order, the body as text or as HTML with its pictures, a
// refused attachment and a second try, the log; and the PDF hand-over.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/settings.h"
#include "ovprint/document_frame.h"
#include "ovprint/mail_window.h"
#include "ovprint/ovprint.h"
#include "ovprint/pdf_engine.h"
#include "ovprint/tests/order_world.h"
#include "runtime/data/open_guard.h"
#include "runtime/ui/driver.h"
#include "tests/recording_opener.h"
#include "tests/smtp_server.h"
#include "tests/temp_folder.h"
#include "tests/wait.h"

namespace ovprint::testing {
namespace {

namespace fs = std::filesystem;
using rt::MessageAnswer;
using rt::ui::testing::Driver;
using rt::ui::testing::Screen;

// A mail read back part by part: each leaf's headers and its body, decoded; nested multiparts
// opened in place.
struct MailPart {
  std::string headers, body;
};
std::string mail_unbase64(std::string_view in) {
  static const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  unsigned bits = 0;
  int count = 0;
  for (char c : in) {
    const auto at = digits.find(c);
    if (at == std::string::npos) continue;
    bits = bits << 6 | static_cast<unsigned>(at);
    if ((count += 6) >= 8) {
      count -= 8;
      out += static_cast<char>(bits >> count & 0xFF);
    }
  }
  return out;
}
std::string mail_unquote(std::string_view in) {
  std::string out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '=') out += in[i];
    else if (in.substr(i + 1, 2) == "\r\n") i += 2;
    else if (i + 2 < in.size()) out += static_cast<char>(std::stoi(std::string(in.substr(i + 1, 2)), nullptr, 16)), i += 2;
  }
  return out;
}
void mail_leaves(const std::string& entity, std::vector<MailPart>& out) {
  const auto split = entity.find("\r\n\r\n");
  const std::string headers = entity.substr(0, split);
  const std::string body = split == std::string::npos ? std::string() : entity.substr(split + 4);
  const auto b = headers.find("boundary=\"");
  if (b == std::string::npos || headers.find("multipart/") == std::string::npos) {
    MailPart p{headers, body};
    if (headers.find("Content-Transfer-Encoding: base64") != std::string::npos) p.body = mail_unbase64(body);
    if (headers.find("Content-Transfer-Encoding: quoted-printable") != std::string::npos) p.body = mail_unquote(body);
    out.push_back(std::move(p));
    return;
  }
  const std::string boundary = "--" + headers.substr(b + 10, headers.find('"', b + 10) - b - 10);
  for (auto at = body.find(boundary + "\r\n"); at != std::string::npos;) {
    const auto start = at + boundary.size() + 2;
    const auto next = body.find("\r\n" + boundary, start);
    if (next == std::string::npos) break;
    mail_leaves(body.substr(start, next - start), out);
    at = body.compare(next + 2, boundary.size() + 2, boundary + "--") == 0 ? std::string::npos : next + 2;
  }
}
std::vector<MailPart> mail_parts(const std::string& mail) {
  std::vector<MailPart> out;
  mail_leaves(mail, out);
  return out;
}
// The file names of the attachments, in order.
std::vector<std::string> attached_names(const std::vector<MailPart>& parts) {
  std::vector<std::string> out;
  for (const MailPart& p : parts) {
    const auto at = p.headers.find("Content-Disposition: attachment; filename=\"");
    if (at == std::string::npos) continue;
    const auto from = at + 43;
    out.push_back(p.headers.substr(from, p.headers.find('"', from) - from));
  }
  return out;
}

class MailWindow : public OrderDocumentTest {
 protected:
  void SetUp() override {
    OrderDocumentTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (const char* name : {"Offerte4711.pdf", "gekozen.pdf", "extra.pdf", "voorwaarden.pdf", "inkoopvoorwaarden.pdf",
                             "folder.pdf"})
      std::ofstream(files_ / name) << "inhoud van " << name;
    GLO::VOORWAARDENDOC = (files_ / "voorwaarden.pdf").string();
    GLO::VOORWAARDENDOCINKOOP = (files_ / "inkoopvoorwaarden.pdf").string();
    GLO::FLYERDOC = (files_ / "folder.pdf").string();
    GLO::SENDBYOUTLOOK = 0;
    GLO::USERNAME = "Jan de Vries";
    SMTP::SERVER = "127.0.0.1";
    SMTP::SECURE = "G";
    SMTP::USER = "";
    SMTP::SENDERNAME = "Jansen Handel";
    SMTP::SENDERADDRESS = "info@jansen.nl";
    SMTP::SUBJECT = "Offerte 4711";
  }
  void TearDown() override {
    GLO::SENDBYOUTLOOK = 0;
    ovbase::set_procedure_finder(nullptr);
    OrderDocumentTest::TearDown();
  }

  // WindowSendMail on a thread of its own, as a document calls it: the document, the caller's
  // queue (one entry tagged, one not) and the relation in that thread's buffers. Its answer is
  // GLOBALRESPONSE.
  rt::ui::testing::Run<int> send(Driver& driver, std::string body, std::string extra, std::uint8_t terms,
                                 std::uint8_t flyer, std::string name = "Jansen, Handel") {
    return driver.start("WindowSendMail", [this, body, extra, terms, flyer, name] {
      ovbase::init_thread_managers(ovtest::program_errors());
      BST::EXPORT = (files_ / "Offerte4711.pdf").string() + "   ";
      GLO::BIJLAGEQUEUE = {{.TAG = 1, .TAGICON = 0, .BESTAND = (files_ / "gekozen.pdf").string()},
                           {.TAG = 0, .TAGICON = 0, .BESTAND = (files_ / "niet.pdf").string()}};
      REL.clear();
      REL.NUMMER = 102;
      REL.NAAM = name;
      WindowSendMail("piet@example.nl", body, extra, terms, flyer);
      const int answer = GLOBALRESPONSE;
      ovbase::kill_thread_managers();
      return answer;
    });
  }

  // The log's rows, newest first, as "relation|address|subject|attachment|user".
  static std::vector<std::string> log_rows() {
    std::vector<std::string> out;
    const rt::OpenGuard use(Access::LOGMAIL, {.report = true, .keep_position = false});
    Access::LOGMAIL->set(&LGM.DatumKey);
    while (Access::LOGMAIL->try_next() == rt::data::Status::Ok)
      out.push_back(std::to_string(LGM.RELATIE.value()) + "|" + clip(LGM.EMAILADRES.get_text()) + "|" +
                    clip(LGM.ONDERWERP.get_text()) + "|" + fs::path(clip(LGM.BIJLAGE.get_text())).filename().string() +
                    "|" + clip(LGM.GEBRUIKER.get_text()) + (LGM.DATUM.get_int() == rt::today() ? "" : "|other day"));
    return out;
  }

  ovtest::TempFolder temp_{"ovrim-mail"};
  fs::path files_ = temp_.path();
};

// Each route's order: by SMTP the extra file before the terms and the flyer; with terms 2 the
// purchase terms; the name with a comma quoted in To; the mail logged once it went.
TEST_P(MailWindow, SmtpSendsAsItOpensInTheRoutesOrderAndLogsTheMail) {
  ovtest::SmtpTestServer server(ovtest::SmtpTestServer::Mode::Plain, {});
  SMTP::PORT = static_cast<std::int16_t>(server.port());
  const fs::path body = files_ / "tekst.txt";
  std::ofstream(body) << "Geachte heer,\nHierbij de offerte.";
  Driver driver;
  auto run = send(driver, body.string(), (files_ / "extra.pdf").string(), 2, 1);
  EXPECT_EQ(run.result(), 1);
  const std::vector<ovtest::ReceivedMail> mails = server.mails();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].header("To"), "\"Jansen, Handel\" <piet@example.nl>");
  EXPECT_EQ(mails[0].header("From"), "Jansen Handel <info@jansen.nl>");
  EXPECT_EQ(mails[0].header("Subject"), "Offerte 4711");
  const std::vector<MailPart> parts = mail_parts(mails[0].content);
  ASSERT_FALSE(parts.empty());
  EXPECT_NE(parts[0].headers.find("text/plain"), std::string::npos);
  EXPECT_EQ(parts[0].body, "Geachte heer,\r\nHierbij de offerte.");
  EXPECT_EQ(attached_names(parts), (std::vector<std::string>{"Offerte4711.pdf", "gekozen.pdf", "extra.pdf",
                                                             "inkoopvoorwaarden.pdf", "folder.pdf"}));
  EXPECT_EQ(log_rows(), std::vector<std::string>{"102|piet@example.nl|Offerte 4711|Offerte4711.pdf|Jan de Vries"});
  EXPECT_TRUE(shown().empty());
}

// The body is HTML by its own suffix, whatever dot a folder has: its pictures beside it (a
// "cid:" in the template taken out first) go along by Content-ID; a .txt in a folder called
// "x.htm" is text.
TEST_P(MailWindow, AnHtmlBodyGoesWithItsPicturesAndTheSuffixDecides) {
  ovtest::SmtpTestServer server(ovtest::SmtpTestServer::Mode::Plain, {});
  SMTP::PORT = static_cast<std::int16_t>(server.port());
  fs::create_directories(files_ / "sjabloon.v2" / "img");
  fs::create_directories(files_ / "oud.htm");
  std::ofstream(files_ / "sjabloon.v2" / "logo.png") << "PNG-logo";
  std::ofstream(files_ / "sjabloon.v2" / "img" / "voet.gif") << "GIF-voet";
  std::ofstream(files_ / "sjabloon.v2" / "Factuur.HTML")
      << "<html><body><img src=\"cid:logo.png\"><p>Geachte heer,</p><img src='img/voet.gif'>"
         "<img src=\"http://example.nl/x.png\"></body></html>";
  std::ofstream(files_ / "oud.htm" / "tekst.txt") << "<b>geen html</b>";
  Driver driver;
  EXPECT_EQ(send(driver, (files_ / "sjabloon.v2" / "Factuur.HTML").string(), "", 0, 0).result(), 1);
  EXPECT_EQ(send(driver, (files_ / "oud.htm" / "tekst.txt").string(), "", 0, 0).result(), 1);
  const std::vector<ovtest::ReceivedMail> mails = server.mails();
  ASSERT_EQ(mails.size(), 2u);

  const std::vector<MailPart> html = mail_parts(mails[0].content);
  ASSERT_EQ(html.size(), 5u) << mails[0].content;
  EXPECT_NE(html[0].headers.find("Content-Type: text/html"), std::string::npos);
  EXPECT_EQ(html[0].body, "<html><body><img src=\"cid:image1@ovrim\"><p>Geachte heer,</p><img src='cid:image2@ovrim'>"
                          "<img src=\"http://example.nl/x.png\"></body></html>");
  EXPECT_NE(html[1].headers.find("Content-ID: <image1@ovrim>"), std::string::npos);
  EXPECT_EQ(html[1].body, "PNG-logo");
  EXPECT_NE(html[2].headers.find("Content-ID: <image2@ovrim>"), std::string::npos);
  EXPECT_EQ(html[2].body, "GIF-voet");
  EXPECT_EQ(attached_names(html), (std::vector<std::string>{"Offerte4711.pdf", "gekozen.pdf"}));

  const std::vector<MailPart> text = mail_parts(mails[1].content);
  ASSERT_EQ(text.size(), 3u);
  EXPECT_NE(text[0].headers.find("text/plain"), std::string::npos);
  EXPECT_EQ(text[0].body, "<b>geen html</b>");
}

// An attachment that cannot be read stops the mail, named; once it is there "Opnieuw" sends.
// A server's refusal is told and, cancelled then, nothing is logged.
TEST_P(MailWindow, ARefusedAttachmentIsNamedAndOpnieuwSendsOnceItIsThere) {
  ovtest::SmtpTestServer server(ovtest::SmtpTestServer::Mode::Plain, {});
  SMTP::PORT = static_cast<std::int16_t>(server.port());
  const fs::path late = files_ / "later.pdf";
  {
    Driver driver;
    auto run = send(driver, "", late.string(), 0, 0);
    Screen box = driver.wait_for("Email Sending");
    EXPECT_EQ(box.message().text, "Email(s) Failed to Send||De bijlage " + late.string() +
                                      " kan niet worden gelezen; de e-mail is niet verzonden.");
    box.answer(MessageAnswer::Ok);
    Screen w = run.screen();
    EXPECT_EQ(w.caption(), "Verzenden e-mail");
    EXPECT_EQ(w.text("?Status"), "Verzenden mislukt, probeer opnieuw!");
    EXPECT_EQ(w.text("?Start"), "Opnieuw");
    EXPECT_TRUE(server.mails().empty());
    std::ofstream(late) << "later";
    w.press("?Start");
    EXPECT_EQ(run.result(), 1);
  }
  ASSERT_EQ(server.mails().size(), 1u);
  EXPECT_EQ(attached_names(mail_parts(server.mails()[0].content)),
            (std::vector<std::string>{"Offerte4711.pdf", "gekozen.pdf", "later.pdf"}));
  EXPECT_EQ(log_rows().size(), 1u);

  // The server asks for a login the settings do not give: told, and "Annuleren" logs nothing.
  server.set_login("jan:Geheim-1");
  {
    Driver driver;
    auto run = send(driver, "", "", 0, 0);
    Screen box = driver.wait_for("Email Sending");
    EXPECT_EQ(box.message().text.rfind("Email(s) Failed to Send||De mailserver vraagt om een aanmelding", 0), 0u)
        << box.message().text;
    box.answer(MessageAnswer::Ok);
    run.screen().press("?Annuleren");
    EXPECT_EQ(run.result(), 2);
  }
  EXPECT_EQ(server.mails().size(), 1u);
  EXPECT_EQ(log_rows().size(), 1u);
}

// With the mail program the mail becomes a draft marked unsent that the desktop opens, the
// extra file last; nothing is logged. A desktop that cannot open it is told.
TEST_P(MailWindow, TheMailProgramGetsAnUnsentDraftWithTheExtraFileLast) {
  GLO::SENDBYOUTLOOK = 1;
  const auto opener = std::make_shared<ovtest::RecordingOpener>();
  const auto previous = rt::office::set_document_opener(opener);
  std::ofstream(files_ / "tekst.txt") << "Geachte heer,";
  {
    Driver driver;
    EXPECT_EQ(send(driver, (files_ / "tekst.txt").string(), (files_ / "extra.pdf").string(), 1, 1).result(), 1);
  }
  const std::vector<fs::path> opened = opener->opened();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].extension(), ".eml");
  std::ifstream in(opened[0], std::ios::binary);
  const std::string draft{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(draft.rfind("X-Unsent: 1\r\n", 0), 0u);
  EXPECT_NE(draft.find("\r\nTo: \"Jansen, Handel\" <piet@example.nl>\r\n"), std::string::npos);
  const std::vector<MailPart> parts = mail_parts(draft.substr(draft.find("\r\n") + 2));
  ASSERT_FALSE(parts.empty());
  EXPECT_EQ(parts[0].body, "Geachte heer,");
  EXPECT_EQ(attached_names(parts), (std::vector<std::string>{"Offerte4711.pdf", "gekozen.pdf", "voorwaarden.pdf",
                                                             "folder.pdf", "extra.pdf"}));
  EXPECT_TRUE(log_rows().empty());

  // A name that would start a header of its own in the draft is refused.
  {
    Driver driver;
    auto run = send(driver, "", "", 0, 0, "Jansen\r\nBcc: x@y.nl");
    Screen box = driver.wait_for("Fout");
    EXPECT_EQ(box.message().text, "Een adres, naam of onderwerp van de e-mail bevat een regelovergang.");
    box.answer(MessageAnswer::Ok);
    EXPECT_EQ(run.result(), 2);
  }
  EXPECT_EQ(opener->opened().size(), 1u);

  opener->answer = false;
  {
    Driver driver;
    auto run = send(driver, "", "", 0, 0);
    Screen box = driver.wait_for("Fout");
    EXPECT_EQ(box.message().text, "Er kan geen e-mail worden verstuurd via het e-mailprogramma.");
    box.answer(MessageAnswer::Ok);
    EXPECT_EQ(run.result(), 2);
  }
  rt::office::set_document_opener(previous);
}

// A document's mail reaches the window through the program's table of procedures, with the
// body file the administration's setting names: the invoice's HTML text goes as HTML.
TEST_P(MailWindow, ADocumentsMailReachesTheWindowWithTheBodyItsSettingNames) {
  ovtest::SmtpTestServer server(ovtest::SmtpTestServer::Mode::Plain, {});
  SMTP::PORT = static_cast<std::int16_t>(server.port());
  std::ofstream(files_ / "factuur.htm") << "<p>Uw factuur</p>";
  ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "DocFactuur", (files_ / "factuur.htm").string()), 0);
  ovbase::set_procedure_finder([](std::string_view name) -> ovbase::NamedProcedure {
    const ovbase::Export* e = Ovprint::find_export(name);
    if (e == nullptr) return nullptr;
    return [e](const std::vector<std::string>& a) { return (*e)(a); };
  });
  Driver driver;
  auto run = driver.start("ReportVerkoopFactuur", [this] {
    ovbase::init_thread_managers(ovtest::program_errors());
    REL.clear();
    REL.NUMMER = 102;
    REL.NAAM = "Klant";
    GLO::BIJLAGEQUEUE.clear();
    const DocumentOutcome o =
        send_document_mail(files_ / "Offerte4711.pdf", {.recipient = "piet@example.nl", .body_setting = "DocFactuur",
                                                        .extra = {}, .terms = 0, .flyer = 0});
    ovbase::kill_thread_managers();
    return static_cast<int>(o);
  });
  EXPECT_EQ(run.result(), static_cast<int>(DocumentOutcome::Mailed));
  ASSERT_EQ(server.mails().size(), 1u);
  const std::vector<MailPart> parts = mail_parts(server.mails()[0].content);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_NE(parts[0].headers.find("text/html"), std::string::npos);
  EXPECT_EQ(parts[0].body, "<p>Uw factuur</p>");
  EXPECT_EQ(log_rows().size(), 1u);

  // A mail the user gave up on is no mailed document.
  server.set_login("jan:Geheim-1");
  auto refused = driver.start("ReportVerkoopFactuur", [this] {
    ovbase::init_thread_managers(ovtest::program_errors());
    const DocumentOutcome o = send_document_mail(files_ / "Offerte4711.pdf",
                                                 {.recipient = "piet@example.nl", .body_setting = "DocFactuur",
                                                  .extra = {}, .terms = 0, .flyer = 0});
    ovbase::kill_thread_managers();
    return static_cast<int>(o);
  });
  driver.wait_for("Email Sending").answer(MessageAnswer::Ok);
  refused.screen().press("?Annuleren");
  EXPECT_EQ(refused.result(), static_cast<int>(DocumentOutcome::Cancelled));
  EXPECT_EQ(log_rows().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Drivers, MailWindow, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "PostgreSQL" : "SQLite"; });

// The PDF hand-over: the engine is never chosen; a file dropped late is moved at a later try,
// over a target already there; after five tries the user is asked, and No stops the wait.
class PdfHandOver : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = set_pdf_retry_interval(std::chrono::milliseconds(20));
    GLO::PDFMAP = (temp_.path() / "pdf").string();
    fs::create_directories(temp_.path() / "pdf");
    target_ = temp_.path() / "Factuur7.pdf";
  }
  void TearDown() override { set_pdf_retry_interval(previous_); }

  rt::ui::testing::Run<int> replace(Driver& driver, std::string name) {
    return driver.start("REPLACEPDF", [this, name] {
      BST::EXPORT = target_.string();
      return int{REPLACEPDF(name)};
    });
  }
  static std::string text_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::chrono::milliseconds previous_{};
  ovtest::TempFolder temp_{"ovrim-pdf"};
  fs::path target_;
};

TEST_F(PdfHandOver, TheEngineIsNeverChosenAndALateFileReplacesTheTarget) {
  GLO::PDFENGINE = 1;
  EXPECT_EQ(CHECKPDFENGINE(), 0);
  GLO::PDFENGINE = 0;

  std::ofstream(target_) << "oud";
  Driver driver;
  auto run = replace(driver, "Factuur 7   ");
  EXPECT_EQ(run.screen().caption(), "PDF");
  std::ofstream(temp_.path() / "pdf" / "Factuur 7.pdf") << "nieuw";
  EXPECT_EQ(run.result(), 0);
  EXPECT_EQ(text_of(target_), "nieuw");
  EXPECT_FALSE(fs::exists(temp_.path() / "pdf" / "Factuur 7.pdf"));

  // Already there: moved at once, no window.
  std::ofstream(temp_.path() / "pdf" / "Factuur 8.pdf") << "acht";
  EXPECT_EQ(replace(driver, "Factuur 8").result(), 0);
  EXPECT_EQ(text_of(target_), "acht");
}

TEST_F(PdfHandOver, AfterFiveTriesTheUserIsAskedAndNoStopsTheWait) {
  Driver driver;
  auto run = replace(driver, "Nooit");
  Screen ask = driver.wait_for("Bevestiging");
  EXPECT_EQ(ask.message().text, "PDF (nog) niet gereed, wilt u wachten?");
  ask.answer(MessageAnswer::Yes);
  Screen again = driver.wait_for("Bevestiging");
  again.answer(MessageAnswer::No);
  EXPECT_EQ(run.result(), 1);
  EXPECT_FALSE(fs::exists(target_));
}

TEST_F(PdfHandOver, ANameThatLeavesThePdfFolderIsRefused) {
  std::ofstream(temp_.path() / "elders.pdf") << "elders";
  for (const char* name : {"../elders", "sub/x", "", ".."}) {
    SCOPED_TRACE(name);
    Driver driver;
    auto run = replace(driver, name);
    Screen box = driver.wait_for("PDF");
    EXPECT_EQ(box.message().icon, rt::MessageIcon::Stop);
    box.answer(MessageAnswer::Ok);
    EXPECT_EQ(run.result(), 1);
  }
  EXPECT_TRUE(fs::exists(temp_.path() / "elders.pdf"));
  EXPECT_FALSE(fs::exists(target_));
}

// A body file that is a folder (a setting pointing one level short) gives an empty body, as a
// missing one does; reading it ended the program.
TEST(WindowMailBody, AFolderGivesAnEmptyBody) {
  const ovtest::TempFolder folder("ovrim-body");
  std::filesystem::create_directories(folder / "brief.htm");
  const WindowMail mail = window_mail("piet@example.nl", folder / "brief.htm", {});
  EXPECT_TRUE(mail.refusal.empty());
  EXPECT_TRUE(mail.message.html.empty() && mail.message.text.empty() && mail.message.related.empty());
}

}  // namespace
}  // namespace ovprint::testing
