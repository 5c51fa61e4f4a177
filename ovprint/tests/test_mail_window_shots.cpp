// The mail window as the Qt front end draws it, on Qt's offscreen platform: while the mail is on
// its way, and after the server refused it. The screenshots are kept beside the test program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovcodes/tests/screens_support.h"
#include "ovprint/mail_window.h"
#include "ovprint/tests/order_world.h"
#include "tests/smtp_server.h"
#include "tests/temp_folder.h"
#include "tests/wait.h"

namespace ovprint::testing {
namespace {

namespace fs = std::filesystem;
using rt::MessageAnswer;
using rt::ui::testing::Screen;

// Runs the mail window twice against a local server and keeps a picture of each state. Each block
// starts its own server, puts that server's port in the SMTP settings and only then calls send(),
// which opens the window through a driver and hands back the run. The first server takes the
// connection and leaves the mail hanging; the second one's refusal brings up a message. Both runs
// end through the cancel button with answer 2.
class MailWindowShots : public ovcodes::testing::ScreensOn<OrderDocumentTest> {
 protected:
  auto send(rt::ui::testing::Driver& driver) {
    return driver.start("WindowSendMail", [this] {
      ovbase::init_thread_managers(ovtest::program_errors());
      BST::EXPORT = (temp_.path() / "Offerte4711.pdf").string();
      GLO::BIJLAGEQUEUE.clear();
      REL.clear();
      REL.NUMMER = 102;
      REL.NAAM = "Boer Jansen";
      WindowSendMail("inkoop@boerjansen.nl", "", "", 0, 0);
      // Taken before the managers of this thread are shut down, and handed back as the run's
      // result.
      const int answer = GLOBALRESPONSE;
      ovbase::kill_thread_managers();
      return answer;
    });
  }
  ovtest::TempFolder temp_{"ovrim-mailshots"};
};

TEST_P(MailWindowShots, SendingAndAfterAFailure) {
  std::ofstream(temp_.path() / "Offerte4711.pdf") << "%PDF";
  GLO::SENDBYOUTLOOK = 0;
  SMTP::SERVER = "127.0.0.1";
  SMTP::SECURE = "G";
  SMTP::USER = "";
  SMTP::SENDERADDRESS = "info@jansen.nl";
  SMTP::SUBJECT = "Offerte 4711";
  {
    ovtest::SilentServer silent;
    // The setting holds 16 signed bits, so a port above 32767 is stored as a negative number:
    // 50000 becomes -15536.
    SMTP::PORT = static_cast<std::int16_t>(silent.port());
    rt::ui::testing::Driver driver;
    auto run = send(driver);
    ASSERT_TRUE(silent.connected());
    Screen w = run.screen();
    // The picture waits until the progress has reached 4, so that it shows a mail under way and
    // not a window just opened.
    EXPECT_TRUE(ovtest::eventually([&] { return std::stoi(w.value("?Progress")) >= 4; }));
    settle();
    EXPECT_TRUE(app_->save_screenshot(w.ref().id(), "ovprint_mail_verzenden.png"));
    w.press("?Annuleren");
    // Cancelling during sending asks for confirmation first; after the failure below, the same
    // button closes the window at once.
    run.screen().answer(MessageAnswer::Yes);
    EXPECT_EQ(run.result(), 2);
  }
  {
    ovtest::SmtpTestServer server(ovtest::SmtpTestServer::Mode::Plain, {}, "jan:Geheim-1");
    SMTP::PORT = static_cast<std::int16_t>(server.port());
    rt::ui::testing::Driver driver;
    auto run = send(driver);
    // The message has to be answered before the mail window itself can be read and pressed again.
    driver.wait_for("Email Sending").answer(MessageAnswer::Ok);
    Screen w = run.screen();
    EXPECT_EQ(w.text("?Start"), "Opnieuw");
    settle();
    EXPECT_TRUE(app_->save_screenshot(w.ref().id(), "ovprint_mail_mislukt.png"));
    w.press("?Annuleren");
    EXPECT_EQ(run.result(), 2);
  }
}

INSTANTIATE_TEST_SUITE_P(Embedded, MailWindowShots, ::testing::Values(false));

}  // namespace
}  // namespace ovprint::testing
