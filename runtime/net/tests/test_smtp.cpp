// The SMTP sender against a small server on the loopback address: what arrives, over each kind
// of connection, and what the user reads when it goes wrong.
#include "runtime/net/smtp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/smtp_server.h"
#include "tests/temp_folder.h"

namespace rt::net {
namespace {

using ovtest::SmtpTestServer;
using Mode = SmtpTestServer::Mode;

TEST(SmtpSecurity, TheFirstCharacterCountsInEitherCase) {
  // Blanks in front are skipped, as " T" shows. Whatever is not an S or a T, an empty or unknown
  // value included, means a plain connection; the refusal of a plain login in send_mail is what
  // guards the password then.
  const struct {
    const char* stored;
    SmtpSecurity expected;
  } cases[] = {
      {"S", SmtpSecurity::Tls},      {"s", SmtpSecurity::Tls},   {"T", SmtpSecurity::StartTls},
      {"t", SmtpSecurity::StartTls}, {"G", SmtpSecurity::Plain}, {"", SmtpSecurity::Plain},
      {"X", SmtpSecurity::Plain},    {" T", SmtpSecurity::StartTls},
  };
  for (const auto& c : cases) EXPECT_EQ(security_of(c.stored), c.expected) << '"' << c.stored << '"';
}

TEST(ComposeMail, HeadersAsTheyGoOut) {
  const struct {
    const char* sender_name;
    const char* subject;
    const char* text;
    // Checked as whole lines, in any order. The long subject needs two entries, because a folded
    // header continues on a line that begins with a blank.
    std::vector<const char*> lines;  // each must stand in the mail as a line of its own
  } cases[] = {
      {"Jansen Handel   ", "Ovrim testbericht", "Dit testbericht is verzonden uit Ovrim",
       {"From: Jansen Handel <info@jansen.nl>", "To: \"piet@example.nl\" <piet@example.nl>",
        "Subject: Ovrim testbericht", "Content-Transfer-Encoding: 7bit",
        "Content-Type: text/plain; charset=UTF-8", "Dit testbericht is verzonden uit Ovrim"}},
      // A blank name still stands before the address.
      {"   ", "x", "x", {"From:  <info@jansen.nl>"}},
      // A comma would part two addresses.
      {"Jansen, Handel", "x", "x", {"From: \"Jansen, Handel\" <info@jansen.nl>"}},
      {"Zoë Bakker", "Prijs €", "één\ntwee",
       {"From: =?UTF-8?B?Wm/DqyBCYWtrZXI=?= <info@jansen.nl>", "Subject: =?UTF-8?B?UHJpanMg4oKs?=",
        "Content-Transfer-Encoding: quoted-printable", "=C3=A9=C3=A9n", "twee"}},
      // A long subject goes in words of a line each; the euro sign's three bytes stay together.
      {"x", "Prijslijst 2027 voor alle afnemers: prijzen € per stuk", "x",
       {"Subject: =?UTF-8?B?UHJpanNsaWpzdCAyMDI3IHZvb3IgYWxsZSBhZm5lbWVyczogcHJpanplbiA=?=",
        " =?UTF-8?B?4oKsIHBlciBzdHVr?="}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sender_name);
    const SmtpSettings s{.sender_name = c.sender_name, .sender_address = "info@jansen.nl "};
    // The date is handed in and not taken from the clock, so the text of the mail can be compared
    // literally.
    const std::string mail = compose_mail(
        s, {.recipient = "piet@example.nl", .recipient_name = "piet@example.nl", .subject = c.subject, .text = c.text},
        "Mon, 14 Dec 2026 09:00:00 +0000");
    // The date has to be the very first line, which is why it is checked apart: the search below
    // wants a CRLF in front of each line.
    EXPECT_EQ(mail.rfind("Date: Mon, 14 Dec 2026 09:00:00 +0000\r\n", 0), 0u) << mail;
    // The CRLF on both sides makes this a match of a whole line. It also bears out the folding of
    // the long subject: the 44 bytes before the euro sign take 60 base64 digits, 72 with the 12
    // characters around them. With its three bytes it would be 64 digits and 76 characters, one
    // more than the 75 an encoded word may have.
    for (const char* line : c.lines) EXPECT_NE(mail.find(std::string("\r\n") + line + "\r\n"), std::string::npos) << line << "\n" << mail;
    std::size_t bare = 0;
    // Adds one for each LF without a CR before it. The test on i == 0 keeps mail[i - 1] from
    // reaching before the start.
    for (std::size_t i = 0; i < mail.size(); ++i) bare += mail[i] == '\n' && (i == 0 || mail[i - 1] != '\r');
    EXPECT_EQ(bare, 0u) << "every line ends in CRLF";
  }
}

// A multipart mail read back: each part's headers (as one text) and its body, decoded when
// it is base64.
struct Part {
  // The headers stop before the blank line that ends them. The body has lost the CRLF before the
  // next delimiter, since that belongs to the delimiter.
  std::string headers, body;
};
// Each digit adds six bits, and as soon as eight are there a byte is taken off. "UEs=" goes so: U
// and E give 12 bits, the upper 8 are 80, P, and 4 remain; s makes them 10, the upper 8 are 75, K,
// and the last 2 are dropped.
std::string unbase64(std::string_view in) {
  static const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  unsigned bits = 0;
  int count = 0;
  for (char c : in) {
    const auto at = digits.find(c);
    if (at == std::string::npos) continue;  // line ends and padding
    // The bits already used are not cleared. They move up and fall off the unsigned value, which
    // does no harm: at most the lowest 12 are still needed, and the mask below cuts off the rest.
    bits = bits << 6 | static_cast<unsigned>(at);
    if ((count += 6) >= 8) {
      count -= 8;
      out += static_cast<char>(bits >> count & 0xFF);
    }
  }
  return out;
}
// Cuts at the first boundary named in the text, which is that of the outermost multipart. A
// multipart inside it stays whole in the body of its part, for parts_within to open. A mail
// without a boundary gives an empty list.
std::vector<Part> parts_of(const std::string& mail) {
  const auto b = mail.find("boundary=\"");
  if (b == std::string::npos) return {};
  // The 10 is the length of boundary=" up to and including the quote. In the body each delimiter
  // is the boundary with two hyphens before it.
  const std::string boundary = "--" + mail.substr(b + 10, mail.find('"', b + 10) - b - 10);
  std::vector<Part> out;
  for (auto at = mail.find(boundary + "\r\n"); at != std::string::npos;) {
    const auto start = at + boundary.size() + 2;
    // The search includes the CRLF in front of the delimiter, so that a body ends without it.
    const auto next = mail.find("\r\n" + boundary, start);
    // Without a closing delimiter the last part is left out, and the number of parts the tests
    // expect no longer fits.
    if (next == std::string::npos) break;
    const std::string part = mail.substr(start, next - start);
    const auto split = part.find("\r\n\r\n");
    Part p{part.substr(0, split), part.substr(split + 4)};
    if (p.headers.find("base64") != std::string::npos) p.body = unbase64(p.body);
    out.push_back(std::move(p));
    // Two hyphens after the boundary mark the closing delimiter and end the loop. Otherwise next +
    // 2 steps over the CRLF, and the delimiter just found opens the following part.
    at = mail.compare(next + 2, boundary.size() + 2, boundary + "--") == 0 ? std::string::npos : next + 2;
  }
  return out;
}

// Bytes of every value, more than one base64 line's worth.
std::string binary_content() {
  std::string s;
  // Since 7 and 256 share no factor, the first 256 steps give each byte value once: zero bytes, CR
  // and LF are among them. The 300 bytes become 400 base64 digits, which do not fit on one line of
  // a mail.
  for (int i = 0; i < 300; ++i) s += static_cast<char>(i * 7 % 256);
  return s;
}

TEST(ComposeMail, AttachmentsGoAsBase64PartsAfterTheText) {
  const std::string pdf = binary_content();
  // The first two files leave their type empty and get it from the extension; the third brings its
  // own, which must win over .bin. That third file is also empty, and still has to become a part.
  const MailMessage m{.recipient = "piet@example.nl",
                      .subject = "Offerte 4711",
                      .text = "Geachte heer,\nHierbij de offerte.",
                      .attachments = {{.name = "Offerte4711.pdf", .content = pdf, .content_type = {}},
                                      {.name = "Productblad Zoë.docx", .content = "PK", .content_type = {}},
                                      {.name = "data.bin", .content = "", .content_type = "text/x-eigen"}}};
  const std::string mail = compose_mail({.sender_address = "info@jansen.nl"}, m, "Mon, 14 Dec 2026 09:00:00 +0000");
  EXPECT_NE(mail.find("\r\nContent-Type: multipart/mixed; boundary="), std::string::npos) << mail;
  const std::vector<Part> parts = parts_of(mail);
  // The text and three files. The ASSERT guards the fixed indexes below.
  ASSERT_EQ(parts.size(), 4u) << mail;
  EXPECT_NE(parts[0].headers.find("text/plain; charset=UTF-8"), std::string::npos);
  EXPECT_EQ(parts[0].body, "Geachte heer,\r\nHierbij de offerte.");  // the last CRLF is the delimiter's
  EXPECT_NE(parts[1].headers.find("Content-Type: application/pdf; name=\"Offerte4711.pdf\""), std::string::npos);
  EXPECT_NE(parts[1].headers.find("Content-Disposition: attachment; filename=\"Offerte4711.pdf\""), std::string::npos);
  EXPECT_EQ(parts[1].body, pdf);
  // A name with an accent: a readable stand-in, and the name itself in the RFC 2231 form.
  EXPECT_NE(parts[2].headers.find("filename=\"Productblad Zo__.docx\""), std::string::npos) << parts[2].headers;
  EXPECT_NE(parts[2].headers.find("filename*=UTF-8''Productblad%20Zo%C3%AB.docx"), std::string::npos);
  EXPECT_NE(parts[2].headers.find("wordprocessingml.document"), std::string::npos);
  EXPECT_EQ(parts[2].body, "PK");
  EXPECT_NE(parts[3].headers.find("Content-Type: text/x-eigen;"), std::string::npos);
  // The loop steps from CRLF to CRLF, with end set inside it. Should the mail not finish with a
  // CRLF, the ASSERT stops the test before end + 2 is computed from npos. 998 is the length that
  // RFC 5322 allows a line without its CRLF.
  for (std::size_t at = 0, end; at < mail.size(); at = end + 2) {
    end = mail.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);
    EXPECT_LE(end - at, 998u) << "a line of the mail is too long";
  }
  // A text that holds the boundary itself gets another one.
  MailMessage tricky = m;
  tricky.text = "--=_ovrim_part_0\n";
  // The text would itself pass for a delimiter line if that boundary were kept. Four parts show
  // that the text was not cut there.
  EXPECT_EQ(parts_of(compose_mail({.sender_address = "a@b.nl"}, tricky, "x")).size(), 4u);
}

TEST(ComposeMail, TheTypeOfAFileFollowsItsExtension) {
  // Capitals in the extension make no difference. A name without an extension, and an extension
  // that is not known, both give the general type for bytes.
  EXPECT_EQ(content_type_of("a.PDF"), "application/pdf");
  EXPECT_EQ(content_type_of("lijst.xlsx"), "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
  EXPECT_EQ(content_type_of("foto.jpeg"), "image/jpeg");
  EXPECT_EQ(content_type_of("zonder"), "application/octet-stream");
  EXPECT_EQ(content_type_of("a.exe"), "application/octet-stream");
}

// A quoted-printable body read back.
std::string unquote(std::string_view in) {
  std::string out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    // Outside an escape a character stands for itself.
    if (in[i] != '=') {
      out += in[i];
    } else if (in.substr(i + 1, 2) == "\r\n") {
      // With the loop's own step this skips three characters, the equals sign and the CRLF, so the
      // two halves of the line join without a break.
      i += 2;  // a soft line break
    } else if (i + 2 < in.size()) {
      // Two hexadecimal digits make one byte: =3D is 61, the equals sign. The three bytes of a
      // euro sign come back from three escapes in a row.
      out += static_cast<char>(std::stoi(std::string(in.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    }
  }
  return out;
}
// The headers and body of a part again have the form of a mail, so parts_of can read them. The
// headers come first, which makes the inner multipart's own boundary the one it finds.
std::vector<Part> parts_within(const Part& p) { return parts_of(p.headers + "\r\n\r\n" + p.body); }

TEST(ComposeMail, AnHtmlBodyTravelsWithItsPicturesBeforeTheAttachments) {
  const std::string png = binary_content();
  // Holds both things quoted-printable must escape: equals signs, in the text and in the tag, and
  // the bytes of the euro sign.
  const std::string html = "<html><body><p>Geachte heer, \xE2\x82\xAC 10 = tien</p><img src=\"cid:image1@ovrim\"></body></html>\n";
  MailMessage m{.recipient = "piet@example.nl", .subject = "Factuur", .text = {},
                .attachments = {{.name = "Factuur1.pdf", .content = "%PDF", .content_type = {}, .content_id = {}}},
                .html = html,
                .related = {{.name = "logo.png", .content = png, .content_type = {}, .content_id = "image1@ovrim"}}};
  const std::string mail = compose_mail({.sender_address = "info@jansen.nl"}, m, "x");
  const std::vector<Part> outer = parts_of(mail);
  // The nesting is the point here: the HTML and its picture are together one part, and the PDF is
  // the other. With the text left empty there is no plain alternative between them.
  ASSERT_EQ(outer.size(), 2u) << mail;
  EXPECT_NE(outer[1].headers.find("filename=\"Factuur1.pdf\""), std::string::npos);
  ASSERT_NE(outer[0].headers.find("Content-Type: multipart/related;"), std::string::npos) << outer[0].headers;
  const std::vector<Part> related = parts_within(outer[0]);
  ASSERT_EQ(related.size(), 2u);
  EXPECT_NE(related[0].headers.find("Content-Type: text/html; charset=UTF-8"), std::string::npos);
  EXPECT_NE(related[0].headers.find("Content-Transfer-Encoding: quoted-printable"), std::string::npos);
  EXPECT_EQ(unquote(related[0].body), "<html><body><p>Geachte heer, \xE2\x82\xAC 10 = tien</p><img src=\"cid:image1@ovrim\"></body></html>");  // the last CRLF is the delimiter's
  EXPECT_NE(related[1].headers.find("Content-Type: image/png; name=\"logo.png\""), std::string::npos);
  // The page refers to cid:image1@ovrim, while the header has the same name between angle
  // brackets. If the two differ, the mail reader cannot find the picture.
  EXPECT_NE(related[1].headers.find("Content-ID: <image1@ovrim>"), std::string::npos);
  // Inline, so that the picture is shown where the page refers to it and is not offered as a
  // separate file.
  EXPECT_NE(related[1].headers.find("Content-Disposition: inline;"), std::string::npos);
  EXPECT_EQ(related[1].body, png);

  // A text beside the HTML: the two as alternatives, the text first; without pictures or
  // files nothing else is around them.
  m.text = "Geachte heer,";
  // The message is used again. With pictures and files gone, only the choice between text and HTML
  // is left to wrap.
  m.related.clear();
  m.attachments.clear();
  const std::string both = compose_mail({.sender_address = "info@jansen.nl"}, m, "x");
  EXPECT_NE(both.find("\r\nContent-Type: multipart/alternative; boundary="), std::string::npos) << both;
  const std::vector<Part> alternatives = parts_of(both);
  ASSERT_EQ(alternatives.size(), 2u);
  // The order carries meaning: in a multipart/alternative the last form a reader can show is the
  // preferred one, so the HTML has to come after the text.
  EXPECT_NE(alternatives[0].headers.find("text/plain"), std::string::npos);
  EXPECT_NE(alternatives[1].headers.find("text/html"), std::string::npos);
  // A picture whose Content-ID could end its header is refused before connecting.
  m.related = {{.name = "a.png", .content = "x", .content_type = {}, .content_id = "a>\r\nBcc: x@y.nl"}};
  EXPECT_EQ(send_mail({.server = "localhost", .sender_address = "info@jansen.nl"}, m),
            "Een afbeelding in de tekst van de e-mail is ongeldig.");
}

// What a mail reader needs whatever the text: quoted-printable lines of at most 76 characters,
// also where a line's last blank is written out; a subject of bytes that are no UTF-8 still
// ends; a Content-ID of other than printable ASCII is refused like one that could end its header.
TEST(ComposeMail, LinesStayShortAndStrangeTextsEnd) {
  // A blank at the end of a line is written as =20 and a tab as =09. After 74 letters that makes
  // 77 characters, one too many, although the line itself is only 75 long. The é is there to bring
  // on quoted-printable.
  for (const std::string& text : {std::string(74, 'a') + " \nvolgende r\xc3\xa9gel", std::string(74, 'b') + "\t\n\xc3\xa9"}) {
    const std::string mail = compose_mail({.sender_address = "info@jansen.nl"},
                                          {.recipient = "piet@example.nl", .subject = "x", .text = text}, "x");
    // Goes over the header lines too, not just the body, so this mail must keep to the 76
    // throughout.
    for (std::size_t at = 0, end = 0; (end = mail.find("\r\n", at)) != std::string::npos; at = end + 2)
      EXPECT_LE(end - at, 76u) << mail.substr(at, end - at);
  }
  // The byte 80 can only continue a UTF-8 character, never begin one. A split that looks for the
  // start of a character therefore finds none in these 100 bytes, and must still move on.
  const std::string mail = compose_mail({.sender_address = "info@jansen.nl"},
                                        {.recipient = "piet@example.nl", .subject = std::string(100, '\x80')}, "x");
  EXPECT_NE(mail.find("Subject: =?UTF-8?B?"), std::string::npos);
  MailMessage m{.recipient = "piet@example.nl", .subject = "x", .html = "<img src=\"cid:\xc3\xa9\">"};
  m.related = {{.name = "a.png", .content = "x", .content_type = {}, .content_id = "\xc3\xa9"}};
  EXPECT_EQ(send_mail({.server = "localhost", .sender_address = "info@jansen.nl"}, m),
            "Een afbeelding in de tekst van de e-mail is ongeldig.");
}

TEST(AttachFile, AFolderIsNoFile) {
  const ovtest::TempFolder folder("ovrim-attach");
  // The name is filled in beforehand to show that a failed call does not touch the attachment.
  MailAttachment a{.name = "blijft", .content = {}, .content_type = {}, .content_id = {}};
  EXPECT_FALSE(attach_file(folder.path(), a));
  EXPECT_EQ(a.name, "blijft");
}

TEST(EmbedImages, PicturesBesideTheBodyGoAlongAndNothingFromElsewhere) {
  const ovtest::TempFolder folder("ovrim-embed");
  // Made first, because a file stream does not create the folder its file is in.
  std::filesystem::create_directories(folder / "img");
  for (const char* name : {"logo.png", "img/voet.gif", "met spatie.jpg"}) std::ofstream(folder / name) << name;
  // Really exists, one level above the folder. The cases with ../ therefore fail because the path
  // climbs out, and not because there is nothing to find.
  std::ofstream(folder.path().parent_path() / "buiten.png") << "buiten";
  const struct {
    const char* html;
    const char* expected;
    // The order is that of first use in the HTML, and only the last part of the path is kept:
    // img/voet.gif goes as voet.gif.
    std::vector<const char*> files;  // the names of the pictures that go along, in order
  } cases[] = {
      {"<img src=\"logo.png\"><IMG SRC='img/voet.gif'>", "<img src=\"cid:image1@ovrim\"><IMG SRC='cid:image2@ovrim'>",
       {"logo.png", "voet.gif"}},
      // One file shown twice goes once; a backslash and an escaped blank name files too.
      {"<img src=logo.png><td background = \"logo.png\"><img src=\"met%20spatie.jpg\"><img src=\"img\\voet.gif\">",
       "<img src=cid:image1@ovrim><td background = \"cid:image1@ovrim\"><img src=\"cid:image2@ovrim\"><img "
       "src=\"cid:image3@ovrim\">",
       {"logo.png", "met spatie.jpg", "voet.gif"}},
      // Addresses, the root, climbing out, missing files and other attributes stay as written.
      {"<img src=\"http://x.nl/a.png\"><img src=\"data:image/png;base64,AA\"><img src=\"/etc/passwd\">"
       "<img src=\"../buiten.png\"><img src=\"img/../../buiten.png\"><img src=\"weg.png\"><img data-src=\"logo.png\">"
       "<img src=\"C:\\logo.png\">",
       nullptr, {}},
      {"<p>src=</p><img src=\"logo.png", nullptr, {}},
      // A folder is no picture (reading one ended the program); one file under two spellings goes once.
      {"<img src=\".\"><img src=\"img\"><img src=\"img/./voet.gif\"><img src=\"img//voet.gif\">",
       "<img src=\".\"><img src=\"img\"><img src=\"cid:image1@ovrim\"><img src=\"cid:image1@ovrim\">", {"voet.gif"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.html);
    const EmbeddedHtml e = embed_images(c.html, folder.path());
    // A null expected text means that the HTML must come back exactly as it was. That covers a
    // src= outside a tag and an attribute whose quote is never closed as well.
    EXPECT_EQ(e.html, c.expected ? c.expected : c.html);
    ASSERT_EQ(e.related.size(), c.files.size());
    for (std::size_t i = 0; i < c.files.size(); ++i) {
      EXPECT_EQ(e.related[i].name, c.files[i]);
      // The numbers start at 1 and follow the list, so they match the cid: references put into the
      // HTML. A picture used twice keeps its first number and does not take a new one.
      EXPECT_EQ(e.related[i].content_id, "image" + std::to_string(i + 1) + "@ovrim");
    }
  }
  // This file lies outside the temporary folder, so the folder's own clean-up does not reach it.
  std::filesystem::remove(folder.path().parent_path() / "buiten.png");
}

// Gives the sending tests one set of certificates and a pair of settings and message that work as
// they are. A test changes only what it is about, so a failure points to that change.
class SmtpSendTest : public ::testing::Test {
protected:
  // Runs once for the whole suite, so the certificates are not made anew for each test. The first
  // two differ in authority only; the third bears a name at which the test server is not reached.
  static void SetUpTestSuite() {
    folder_ = std::make_unique<ovtest::TempFolder>("ovrim-certs");
    server_cert_ = ovtest::make_test_certificate(folder_->path(), "server");
    other_cert_ = ovtest::make_test_certificate(folder_->path(), "other");
    elsewhere_cert_ = ovtest::make_test_certificate(folder_->path(), "elsewhere", "elders.example");
  }
  // Removes the folder after the last test of the suite, and not somewhere during the end of the
  // program.
  static void TearDownTestSuite() { folder_.reset(); }

  static SmtpSettings settings(int port, std::string secure) {
    // The login over a plain connection is allowed here, since otherwise every test with "G" and a
    // user would be refused before it reached its server.
    return {.server = "localhost", .port = port, .user = "jan", .password = "Geheim-1", .helo = "werkplek-3",
            .secure = std::move(secure), .sender_name = "Jansen Handel", .sender_address = "info@jansen.nl",
            .ca_file = server_cert_.cert.string(), .plain_login_here = true};
  }
  static MailMessage message() {
    return {.recipient = "piet@example.nl", .recipient_name = "Piet", .subject = "Proef", .text = "Hallo Piet"};
  }

  // Static, because the suite's set-up has no test object to work on, and a pointer, because the
  // folder must come and go at set moments.
  static inline std::unique_ptr<ovtest::TempFolder> folder_;
  static inline ovtest::TestCertificate server_cert_, other_cert_, elsewhere_cert_;
};

TEST_F(SmtpSendTest, EachKindOfConnectionDeliversTheMailWithItsLogin) {
  const struct {
    Mode mode;
    const char* secure;
  } cases[] = {
      {Mode::Plain, "G"}, {Mode::Plain, ""}, {Mode::Tls, "S"}, {Mode::Tls, "s"}, {Mode::StartTls, "T"}, {Mode::StartTls, "t"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("secure \"") + c.secure + "\"");
    // A new server for each row, so its list starts empty. It is given the one login it should
    // accept.
    SmtpTestServer server(c.mode, server_cert_, "jan:Geheim-1");
    ASSERT_EQ(send_mail(settings(server.port(), c.secure), message()), "");
    // Kept in a variable of its own, so that the reference to the first mail below stays valid.
    const std::vector<ovtest::ReceivedMail> mails = server.mails();
    ASSERT_EQ(mails.size(), 1u);
    const ovtest::ReceivedMail& m = mails[0];
    EXPECT_EQ(m.helo, "werkplek-3");
    EXPECT_EQ(m.login, "jan");
    EXPECT_EQ(m.from, "info@jansen.nl");
    EXPECT_EQ(m.to, "piet@example.nl");
    EXPECT_EQ(m.header("From"), "Jansen Handel <info@jansen.nl>");
    EXPECT_EQ(m.header("To"), "Piet <piet@example.nl>");
    EXPECT_EQ(m.header("Subject"), "Proef");
    // The message has no line end after its text; the one seen here is added on the way.
    EXPECT_EQ(m.body(), "Hallo Piet\r\n");
  }
}

TEST_F(SmtpSendTest, AttachmentsArriveWithTheMailAndAnUnreadableFileIsNotAttached) {
  ovtest::TempFolder files("ovrim-attach");
  const std::string pdf = binary_content();
  // Written in binary mode and closed at the end of the statement, so attach_file finds all 300
  // bytes unchanged.
  std::ofstream(files.path() / "Offerte4711.pdf", std::ios::binary) << pdf;
  MailMessage m = message();
  MailAttachment a;
  ASSERT_TRUE(attach_file(files.path() / "Offerte4711.pdf", a));
  EXPECT_EQ(a.name, "Offerte4711.pdf");
  m.attachments.push_back(a);
  m.attachments.push_back({.name = "voorwaarden.txt", .content = "Artikel 1\n", .content_type = {}});
  // The same attachment is passed again on purpose: after a failure it must still describe the
  // file read before.
  EXPECT_FALSE(attach_file(files.path() / "weg.pdf", a));
  EXPECT_EQ(a.name, "Offerte4711.pdf") << "left as it was";

  SmtpTestServer server(Mode::StartTls, server_cert_, "jan:Geheim-1");
  ASSERT_EQ(send_mail(settings(server.port(), "T"), m), "");
  const std::vector<ovtest::ReceivedMail> mails = server.mails();
  ASSERT_EQ(mails.size(), 1u);
  const std::vector<Part> parts = parts_of(mails[0].content);
  ASSERT_EQ(parts.size(), 3u) << mails[0].content;
  EXPECT_EQ(parts[0].body, "Hallo Piet");
  EXPECT_EQ(parts[1].body, pdf);
  // The single LF arrives as it was, because a file travels as bytes. In the text of a mail it
  // would have become a CRLF.
  EXPECT_EQ(parts[2].body, "Artikel 1\n");

  // The name is written into the headers of its part, where this line break would start a header
  // of its own.
  m.attachments[1].name = "twee\r\nBcc: x@y.nl";
  EXPECT_EQ(send_mail(settings(server.port(), "T"), m), "De naam van een bijlage van de e-mail is ongeldig.");
  // Still the one mail from before: the refused message was not delivered in part or without its
  // attachment.
  EXPECT_EQ(server.mails().size(), 1u);
}

// A login over a plain connection would send the password readable by anyone on the way: it
// is refused before connecting, unless the administration allows it and the server is this
// machine.
TEST_F(SmtpSendTest, APlainLoginIsRefusedUnlessAllowedForAServerOnThisMachine) {
  const struct {
    const char* server;
    // Being allowed is not enough: the server must be this machine too. 127.0.0.1.example.nl only
    // begins like the loopback address and is refused, while LOCALHOST counts despite its
    // capitals.
    bool allowed;
    const char* error;  // empty: sent
  } cases[] = {
      {"localhost", false, "Aanmelden bij de mailserver zonder beveiligde verbinding stuurt het wachtwoord"},
      {"mail.example.nl", true, "Aanmelden zonder beveiligde verbinding mag alleen bij een mailserver op deze "
                                "computer, niet bij mail.example.nl."},
      {"127.0.0.1.example.nl", true, "Aanmelden zonder beveiligde verbinding mag alleen"},
      {"LOCALHOST", true, ""},
      {"127.0.0.1", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.server);
    if (*c.error == '\0') {
      SmtpTestServer server(Mode::Plain, server_cert_, "jan:Geheim-1");
      SmtpSettings s = settings(server.port(), "G");
      s.server = c.server;
      EXPECT_EQ(send_mail(s, message()), "");
      ASSERT_EQ(server.mails().size(), 1u);
      EXPECT_EQ(server.mails()[0].login, "jan");
      continue;
    }
    // A server that never answers: a refusal that came too late would hang on it.
    ovtest::SilentServer silent;
    // Has the port of the silent server, so a connection made too early to this machine would be
    // seen there.
    SmtpSettings s = settings(silent.port(), "G");
    s.server = c.server;
    s.plain_login_here = c.allowed;
    const std::string error = send_mail(s, message());
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    // The advice follows after the bar whichever of the two reasons led to the refusal.
    EXPECT_NE(error.find("|Kies als beveiligingsniveau SSL of TLS."), std::string::npos) << error;
    // Allows 50 ms for a connection that is still on its way, and expects none.
    EXPECT_FALSE(silent.connected(std::chrono::milliseconds(50)));
  }
}

TEST_F(SmtpSendTest, WithoutAUserNoLoginIsTried) {
  SmtpTestServer server(Mode::Plain, server_cert_);
  SmtpSettings s = settings(server.port(), "G");
  // Blanks alone count as no user. The password is still filled in, so it is the user that decides
  // whether a login is tried.
  s.user = "  ";
  ASSERT_EQ(send_mail(s, message()), "");
  ASSERT_EQ(server.mails().size(), 1u);
  EXPECT_EQ(server.mails()[0].login, "");
}

// Each failure says in Dutch what went wrong, never shows the password, and once the cause is
// gone the same call gets through.
TEST_F(SmtpSendTest, FailuresSayWhatWentWrongAndARetryGetsThrough) {
  const struct {
    const char* what;
    Mode mode;
    const char* secure;
    // The first makes the settings wrong, the second puts them right for the second attempt. An
    // empty function tests as false and skips that attempt; one that does nothing, as in "nobody
    // listening", does not.
    std::function<void(SmtpSettings&)> spoil, mend;  // mend: empty where the server is at fault
    const char* lead;
    // Only the row about another name sets this. That row also trusts the certificate shown, so
    // the name is the one thing left to refuse.
    const ovtest::TestCertificate* shown = &server_cert_;  // what the server shows
  } cases[] = {
      {"wrong password", Mode::StartTls, "T", [](SmtpSettings& s) { s.password = "Fout-wachtwoord"; },
       [](SmtpSettings& s) { s.password = "Geheim-1"; },
       "De mailserver weigert de aanmelding: controleer de gebruiker en het wachtwoord."},
      {"no login where the server asks one", Mode::Plain, "G", [](SmtpSettings& s) { s.user = ""; },
       [](SmtpSettings& s) { s.user = "jan"; },
       "De mailserver vraagt om een aanmelding: geef de gebruiker en het wachtwoord op."},
      {"untrusted certificate from the start", Mode::Tls, "S",
       [](SmtpSettings& s) { s.ca_file = other_cert_.cert.string(); },
       [](SmtpSettings& s) { s.ca_file = server_cert_.cert.string(); }, "Het certificaat van de mailserver"},
      {"untrusted certificate after STARTTLS", Mode::StartTls, "t",
       [](SmtpSettings& s) { s.ca_file = other_cert_.cert.string(); },
       [](SmtpSettings& s) { s.ca_file = server_cert_.cert.string(); }, "Het certificaat van de mailserver"},
      {"certificate of another name", Mode::Tls, "S", [](SmtpSettings& s) { s.ca_file = elsewhere_cert_.cert.string(); },
       {}, "Het certificaat van de mailserver localhost", &elsewhere_cert_},
      {"no STARTTLS offered", Mode::Plain, "T", [](SmtpSettings&) {},
       [](SmtpSettings& s) { s.secure = "G"; }, "De mailserver biedt geen beveiligde verbinding aan (STARTTLS)."},
      {"nobody listening", Mode::Plain, "G", [](SmtpSettings& s) { s.port = 1; },
       [](SmtpSettings&) {}, "Er is geen verbinding met de mailserver localhost op poort 1."},
      {"no server named", Mode::Plain, "G", [](SmtpSettings& s) { s.server = " "; },
       [](SmtpSettings& s) { s.server = "localhost"; }, "Er is geen mailserver (SMTP-server) opgegeven."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SmtpTestServer server(c.mode, *c.shown, "jan:Geheim-1");
    SmtpSettings s = settings(server.port(), c.secure);
    c.spoil(s);
    const std::string error = send_mail(s, message());
    EXPECT_EQ(error.rfind(c.lead, 0), 0u) << error;
    // Part of the right password is searched for, and below it the whole of the wrong one, because
    // the first row sends the wrong one and the others the right one.
    EXPECT_EQ(error.find("Geheim"), std::string::npos) << error;
    EXPECT_EQ(error.find("Fout-wachtwoord"), std::string::npos) << error;
    // A send that failed must not have delivered the mail after all, for instance over a plain
    // connection when STARTTLS was not offered.
    EXPECT_TRUE(server.mails().empty());

    if (!c.mend) continue;
    c.mend(s);
    // The row cannot know the port, which differs with each server, so its mend leaves port 1 in
    // place and the real one is filled in here.
    if (s.port == 1) s.port = server.port();
    EXPECT_EQ(send_mail(s, message()), "");
    // One and not two: the failed attempt left nothing behind on the same server.
    EXPECT_EQ(server.mails().size(), 1u);
  }
}

TEST_F(SmtpSendTest, AServerThatSaysNothingCanBeCancelledFromAnotherThread) {
  ovtest::SilentServer silent;
  // Outlives the future declared after it, whose destructor waits for the sending thread, so the
  // thread never reads a flag that is gone.
  std::atomic<bool> cancel{false};
  auto sending = std::async(std::launch::async, [&] { return send_mail(settings(silent.port(), "G"), message(), &cancel); });
  // The sender has to be waiting for the server's greeting before the flag is set; otherwise the
  // cancel could come before there was a connection to give up.
  ASSERT_TRUE(silent.connected());
  cancel = true;
  ASSERT_EQ(sending.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(sending.get(), cancelled_text);
}

TEST_F(SmtpSendTest, BadAddressesAreRefusedBeforeConnecting) {
  // Each address needs something on both sides of the @, so @example.nl and info@ are both
  // refused. A blank or comma could make one address into two, and a line break could add a
  // recipient in a header of its own.
  const struct {
    const char* sender;
    const char* recipient;
    const char* error;
  } cases[] = {
      {"info@jansen.nl", "piet@example.nl>\r\nBcc: <iedereen@example.nl",
       "Een adres, naam of onderwerp van de e-mail bevat een regelovergang."},
      {"info@jansen.nl", "  ", "Er is geen e-mailadres opgegeven om naar te verzenden."},
      {"", "piet@example.nl", "Er is geen e-mailadres van de afzender opgegeven."},
      {"info@jansen.nl", "piet", "Het e-mailadres piet is ongeldig."},
      {"info@jansen.nl", "@example.nl", "Het e-mailadres @example.nl is ongeldig."},
      {"info@jansen.nl", "piet jansen@example.nl", "Het e-mailadres piet jansen@example.nl is ongeldig."},
      {"info@jansen.nl", "piet@example.nl,jan@example.nl", "Het e-mailadres piet@example.nl,jan@example.nl is ongeldig."},
      {"info@", "piet@example.nl", "Het e-mailadres van de afzender (info@) is ongeldig."},
  };
  ovtest::SilentServer silent;  // never reached: a test that did would wait for its time-out
  for (const auto& c : cases) {
    SmtpSettings s = settings(silent.port(), "G");
    s.sender_address = c.sender;
    MailMessage m = message();
    m.recipient = c.recipient;
    // The whole text is compared, since it has to say whether the sender's address or the
    // recipient's is meant.
    EXPECT_EQ(send_mail(s, m), c.error) << c.recipient;
  }
}

}  // namespace
}  // namespace rt::net
