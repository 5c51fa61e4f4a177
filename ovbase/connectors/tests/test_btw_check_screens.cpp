// The VAT-number check's window as the Qt front end draws it, on Qt's offscreen platform, with a
// valid answer from a stand-in for the service. The screenshot is kept beside the test program.
#include <gtest/gtest.h>

#include <string>

#include "ovbase/connectors/btw_check.h"
#include "ovbase/dictionary/globals_settings.h"
#include "runtime/core/ini.h"
#include "runtime/qt/application.h"
#include "runtime/ui/driver.h"
#include "tests/http_server.h"
#include "tests/temp_folder.h"
#include "tests/wait.h"

namespace ovbase {
namespace {

using ovtest::HttpTestServer;

TEST(VatCheckScreens, AValidAnswer) {
  HttpTestServer service([](const HttpTestServer::Request&) {
    return HttpTestServer::response(
        200, "text/xml",
        "<env:Envelope xmlns:env=\"http://schemas.xmlsoap.org/soap/envelope/\"><env:Body>"
        "<ns2:checkVatResponse xmlns:ns2=\"" + std::string(vies_types_namespace) + "\">"
        "<ns2:countryCode>NL</ns2:countryCode><ns2:vatNumber>004495445B01</ns2:vatNumber>"
        "<ns2:requestDate>2026-12-14+01:00</ns2:requestDate><ns2:valid>true</ns2:valid>"
        "<ns2:name>Handelsonderneming De Vries B.V.</ns2:name>"
        "<ns2:address>Kanaalweg 00012\n8601AB SNEEK</ns2:address></ns2:checkVatResponse></env:Body></env:Envelope>");
  });
  ovtest::TempFolder folder("ovrim-vies");
  CON::VOORKEUREN = (folder.path() / "appset.ini").string();
  ASSERT_TRUE(rt::IniFile(CON::VOORKEUREN.get()).put("AppSet", "VIESadres", service.url()));

  rt::ui::testing::Driver driver;
  rt::qt::Application app(rt::qt::Application::Options{.offscreen = true});
  app.show();
  auto run = driver.start("CheckBTWnummer", [] { CheckBTWnummer("NL", "004495445B01"); });
  rt::ui::testing::Screen w = run.screen();
  ASSERT_TRUE(ovtest::eventually([&] { return w.text("?Status") == "Geldig"; }));
  ASSERT_TRUE(app.settle());
  EXPECT_TRUE(app.save_screenshot(w.ref().id(), "ovbase_btw_check.png"));
  w.press("?Sluiten");
  run.result();
  CON::VOORKEUREN = "";
}

}  // namespace
}  // namespace ovbase
