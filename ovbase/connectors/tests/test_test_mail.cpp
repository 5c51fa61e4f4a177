// The test mail's window, driven as a user would, against a small SMTP server on the loopback
// address.
#include "ovbase/connectors/test_mail.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "runtime/ui/driver.h"
#include "tests/smtp_server.h"
#include "tests/temp_folder.h"
#include "tests/wait.h"

namespace ovbase {
namespace {

using ovtest::SmtpTestServer;
using rt::MessageAnswer;
using rt::ui::testing::Driver;
using rt::ui::testing::Screen;

class TestMailTest : public ::testing::Test {
protected:
  // The certificate is made once for the suite and its files lie in folder_, so the folder has to
  // stay until the last test that starts a server with cert_ is done. TearDownTestSuite removes
  // it.
  static void SetUpTestSuite() {
    folder_ = std::make_unique<ovtest::TempFolder>("ovrim-certs");
    cert_ = ovtest::make_test_certificate(folder_->path(), "server");
  }
  static void TearDownTestSuite() { folder_.reset(); }

  // ca_file is the certificate the StartTls server is started with, so the connection to localhost
  // can be verified. The blanks behind the sender name are input too: the From header in the first
  // test must come out without them.
  static rt::net::SmtpSettings settings(int port) {
    return {.server = "localhost", .port = port, .user = "jan", .password = "Geheim-1", .helo = "werkplek-3",
            .secure = "T", .sender_name = "Jansen Handel  ", .sender_address = "info@jansen.nl",
            .ca_file = cert_.cert.string()};
  }

  static inline std::unique_ptr<ovtest::TempFolder> folder_;
  static inline ovtest::TestCertificate cert_;
  Driver driver_;
};

TEST_F(TestMailTest, TheMailGoesOutAtOnceAndTheWindowSaysSo) {
  SmtpTestServer server(SmtpTestServer::Mode::StartTls, cert_, "jan:Geheim-1");
  auto run = driver_.start("SendTestMail", [&] { SENDTESTMAIL(settings(server.port()), "piet@example.nl"); });

  Screen box = driver_.wait_for("E-mail verzenden");
  EXPECT_EQ(box.message().text, "E-mail verzonden");
  EXPECT_EQ(box.message().icon, rt::MessageIcon::Information);
  box.answer(MessageAnswer::Ok);
  // The run has ended before the server's mails are read, so the count below cannot be taken while
  // the mail is still on its way.
  run.result();

  const auto mails = server.mails();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].login, "jan");
  EXPECT_EQ(mails[0].to, "piet@example.nl");
  EXPECT_EQ(mails[0].header("From"), "Jansen Handel <info@jansen.nl>");
  // SENDTESTMAIL is given only an address for the recipient, and that address also serves as the
  // display name, in quotes.
  EXPECT_EQ(mails[0].header("To"), "\"piet@example.nl\" <piet@example.nl>");
  EXPECT_EQ(mails[0].header("Subject"), "Ovrim testbericht");
  EXPECT_EQ(mails[0].header("Content-Transfer-Encoding"), "7bit");
  EXPECT_EQ(mails[0].body(), "Dit testbericht is verzonden uit Ovrim\r\n");
}

TEST_F(TestMailTest, AFailureIsShownAndOpnieuwSendsAgain) {
  // The server expects another password than settings() sends, so the connection succeeds and the
  // login is what fails.
  SmtpTestServer server(SmtpTestServer::Mode::StartTls, cert_, "jan:Nieuw-2");
  auto run = driver_.start("SendTestMail", [&] { SENDTESTMAIL(settings(server.port()), "piet@example.nl"); });

  Screen box = driver_.wait_for("E-mail verzenden");
  // rfind with position 0 is a starts-with test: what follows the refusal in the text is left
  // open.
  EXPECT_EQ(box.message().text.rfind("Verzenden van de e-mail mislukt.||De mailserver weigert de aanmelding", 0), 0u)
      << box.message().text;
  EXPECT_EQ(box.message().icon, rt::MessageIcon::Exclamation);
  box.answer(MessageAnswer::Ok);

  Screen w = run.screen();
  EXPECT_EQ(w.caption(), "Verzenden e-mail");
  EXPECT_EQ(w.text("?Status"), "Verzenden mislukt, probeer opnieuw!");
  EXPECT_EQ(w.text("?Start"), "Opnieuw");
  EXPECT_TRUE(w.enabled("?Start"));
  // A failed attempt puts the bar back to 0 and leaves the window open, with the start button
  // serving as the retry.
  EXPECT_EQ(w.value("?Progress"), "0");
  EXPECT_TRUE(server.mails().empty());

  // The password is put right on the server's side: the same settings now get through.
  server.set_login("jan:Geheim-1");
  w.press("?Start");
  Screen sent = driver_.wait_for("E-mail verzenden");
  EXPECT_EQ(sent.message().text, "E-mail verzonden");
  sent.answer(MessageAnswer::Ok);
  run.result();
  EXPECT_EQ(server.mails().size(), 1u);
}

TEST_F(TestMailTest, CancellingWhileSendingAsksFirstAndNoLetsItGoOn) {
  // This server takes the connection and never speaks, which holds the transfer open for as long
  // as the test needs. connected() makes sure the sending is under way before the window is
  // examined.
  ovtest::SilentServer silent;
  auto run = driver_.start("SendTestMail", [&] { SENDTESTMAIL(settings(silent.port()), "piet@example.nl"); });
  ASSERT_TRUE(silent.connected());
  Screen w = run.screen();
  EXPECT_EQ(w.text("?Status"), "Testbericht wordt verzonden");
  EXPECT_FALSE(w.enabled("?Start"));
  // The timer moves the bar while the server keeps silent.
  EXPECT_TRUE(ovtest::eventually([&] { return std::stoi(w.value("?Progress")) >= 2; }));

  w.press("?Annuleren");
  // The question is now the run's front screen, while w still refers to the window beneath it and
  // is used again after the No.
  Screen ask = run.screen();
  EXPECT_EQ(ask.message().text, "De e-mail wordt nog verzonden.|Weet u zeker dat u wilt stoppen?");
  ask.answer(MessageAnswer::No);
  EXPECT_EQ(run.screen().caption(), "Verzenden e-mail");
  EXPECT_EQ(w.text("?Status"), "Testbericht wordt verzonden");
  EXPECT_FALSE(w.enabled("?Start"));
  // Read after the No, so a higher value later proves the sending went on after the question.
  const int progress = std::stoi(w.value("?Progress"));
  EXPECT_TRUE(ovtest::eventually([&] { return std::stoi(w.value("?Progress")) > progress; }));

  w.close();
  // Closing the window leads to a question as the cancel button does, and Yes ends the run.
  run.screen().answer(MessageAnswer::Yes);
  run.result();  // the transfer stopped: the window is gone without a message
}

}  // namespace
}  // namespace ovbase
