// The information window through the headless driver, and the opening of web addresses.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ovadmin/ovadmin.h"
#include "ovadmin/session/shell_open.h"
#include "runtime/core/messages.h"
#include "runtime/ui/driver.h"

namespace ovadmin::testing {
namespace {

using rt::ui::testing::Driver;

// Stands in for the desktop. The target is recorded before the result is returned, so an attempt
// that fails is counted as well.
class Opened final : public ShellOpener {
public:
  explicit Opened(bool works = true) : works_(works) {}
  bool open(const std::string& target) override {
    targets.push_back(target);
    return works_;
  }
  std::vector<std::string> targets;

private:
  bool works_;
};

constexpr const char* not_set =
    "Website: Het adres van de website is in deze versie nog niet ingesteld. Vraag uw leverancier naar het adres.";

TEST(AppInfo, ShowsTheVersionSaysWhyTheWebsiteDoesNotOpenAndClosesWhenItLosesTheFocus) {
  auto opened = std::make_shared<Opened>();
  // The opener is shared by the whole process, so the earlier one is kept and put back at the end.
  auto previous = set_shell_opener(opened);
  Driver driver;
  auto run = driver.start("AppInfo", [] { APPINFO(); });
  auto w = run.screen();
  EXPECT_EQ(w.caption(), "Ovrim 2,73c build 2675");
  // The shipped address only stands for the supplier's: the button says so, opens nothing.
  w.press("?Website");
  auto box = run.screen();
  ASSERT_EQ(box.kind(), rt::ui::WindowKind::Message);
  EXPECT_EQ(box.caption() + ": " + box.message().text, not_set);
  box.answer(rt::MessageAnswer::Ok);
  EXPECT_TRUE(opened->targets.empty());
  // Answering the message leaves the information window open; only the loss of focus below closes
  // it.
  EXPECT_TRUE(w.open());

  w.ref().post({.kind = rt::ui::EventKind::LoseFocus});  // the user clicks elsewhere
  // Waits for APPINFO to return, after which the window must be gone.
  run.result();
  EXPECT_FALSE(w.open());
  set_shell_opener(previous);
}

TEST(OpenWebsite, OpensARealAddressAndOtherwiseSaysWhy) {
  struct Case {
    const char* address;
    bool opener_works;
    const char* said;  // empty: opened without a word
  } cases[] = {
      {"https://www.ovrim.nl/", true, ""},
      {"https://www.ovrim.nl/", false,
       "Website: De website https://www.ovrim.nl/ kan niet worden geopend: op deze werkplek is geen programma "
       "gevonden dat webadressen opent. Open het adres zelf in een webbrowser."},
      {"https://ovrim.example/", true, not_set},
      {"  ", true, not_set},
  };
  // Each case gets a new opener, so its list of targets starts empty.
  for (const Case& c : cases) {
    auto opened = std::make_shared<Opened>(c.opener_works);
    auto previous = set_shell_opener(opened);
    Driver driver;
    auto run = driver.start("Website", [&c] { return open_website(c.address); });
    std::string said;
    // A run that ended by itself showed no message, and then there is no screen to ask for.
    if (!run.ended()) {
      auto box = run.screen();
      said = box.caption() + ": " + box.message().text;
      box.answer(rt::MessageAnswer::Ok);
    }
    EXPECT_EQ(run.result(), *c.said == '\0') << c.address;
    EXPECT_EQ(said, c.said) << c.address;
    // The condition covers both tests before the question mark: example and blank addresses reach
    // the opener zero times, the others once, even when the opener then fails.
    EXPECT_EQ(opened->targets.size(), example_address(c.address) || *c.address == ' ' ? 0u : 1u) << c.address;
    set_shell_opener(previous);
  }
}

// The cases vary what surrounds the host: letter case, a port, a user name, a path and a query.
// "notexample.com" and "example.com.nl" show that merely containing a reserved name is not enough.
TEST(OpenWebsite, AddressesKeptForExamplesAreKnownByTheirHost) {
  const std::pair<const char*, bool> cases[] = {
      {"https://ovrim.example/", true},       {"http://www.EXAMPLE.org/pad", true},
      {"https://example.com", true},          {"https://shop.test:8080/", true},
      {"https://user@site.invalid", true},    {"https://www.ovrim.nl/", false},
      {"https://notexample.com/", false},     {"https://example.com.nl/", false},
      {"https://www.example.nl/?q=example.com", false},
  };
  for (auto [address, example] : cases) EXPECT_EQ(example_address(address), example) << address;
}

}  // namespace
}  // namespace ovadmin::testing
