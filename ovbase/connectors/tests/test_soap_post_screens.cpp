// The posting window of the connectors' SOAP calls as the Qt front end draws it, on Qt's
// offscreen platform, while the service has not answered yet. The screenshot is kept beside
// the test program.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ovbase/connectors/soap_post.h"
#include "runtime/qt/application.h"
#include "runtime/ui/driver.h"
#include "tests/wait.h"

namespace ovbase::connectors {
namespace {

TEST(SoapPostScreens, TheWindowWhileTheServiceIsAsked) {
  std::atomic<bool> asked = false, answer = false;
  const SoapSender before = set_soap_sender([&](const rt::net::HttpPost&, const std::atomic<bool>* cancel) {
    asked = true;
    while (!answer && !(cancel && *cancel)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return rt::net::HttpReply{.status = 200, .body = "<ok/>"};
  });
  rt::ui::testing::Driver driver;
  rt::qt::Application app(rt::qt::Application::Options{.offscreen = true});
  app.show();
  SoapAnswer got;
  auto run = driver.start("WebSoapExport", [&] {
    got = post_soap({.procedure = "WebSoapExport", .caption = "Verzenden", .prompt = "SOAP bericht:", .shown = "1042",
                     .url = "http://127.0.0.1:9/ws", .envelope = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><x/>"});
  });
  rt::ui::testing::Screen w = run.screen();
  ASSERT_TRUE(ovtest::eventually([&] { return asked.load(); }));
  ASSERT_TRUE(app.settle());
  EXPECT_TRUE(app.save_screenshot(w.ref().id(), "ovbase_soap_post.png"));
  answer = true;
  run.result();
  EXPECT_EQ(got.outcome, SoapAnswer::Outcome::Answered);
  EXPECT_EQ(got.body, "<ok/>");
  set_soap_sender(before);
}

}  // namespace
}  // namespace ovbase::connectors
