#pragma once
// The article wizard's world: article groups, suppliers and a debtor, two currencies, and
// the wizard started as its callers start it.

#include <cstdint>
#include <string>
#include <vector>

#include "ovpick/tests/ovpick_fixture.h"
#include "runtime/ui/driver.h"

namespace ovpick::testing {

class ArtikelWizardTest : public LookupTest {
protected:
  void SetUp() override;
  void TearDown() override;

  // Groups 1 "Bevestiging" and 2 "Gereedschap" (articles), 9 "Leveranciers" (creditors);
  // relations 100 "Van Dijk" (creditor, discount 5), 101 "Acme" (creditor in USD), 200
  // "Boer Jansen" (debtor); currencies EUR (step 0,01) and USD (rate 0,9, step 0,05).
  void seed();

  // The wizard on a thread of its own, called with `request`; its answer and the code in the
  // thread's article buffer afterwards.
  struct Outcome {
    int response = 0;
    std::string code;
    friend bool operator==(const Outcome&, const Outcome&) = default;
  };
  rt::ui::testing::Run<Outcome> start_wizard(int request = 1);

  // Page 1 filled in for code `code` and "Volgende" pressed.
  static void fill_first_page(rt::ui::testing::Screen& s, const std::string& code);
  static int page(const rt::ui::testing::Screen& s) { return std::stoi(s.value("?CurrentTab")) + 1; }
  // Answers the message box the last action showed with OK; "title: text", empty when none.
  template <class Run>
  static std::string told(Run& run) {
    rt::ui::testing::Screen box = run.screen();
    if (box.kind() != rt::ui::WindowKind::Message) return {};
    std::string text = box.caption() + ": " + box.message().text;
    box.answer(rt::MessageAnswer::Ok);
    return text;
  }

  // The stored rows as text, read on the test's thread.
  std::vector<std::string> articles();    // "code|description|group|stock|min|max|warehouse|supplier"
  std::vector<std::string> sales();       // "article|currency|price|promotion|from|to|breaks"
  std::vector<std::string> purchases();   // "article|supplier|currency|price|order code|breaks"
};

}  // namespace ovpick::testing
