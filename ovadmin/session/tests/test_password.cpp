// The own-password window through the headless driver.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ovadmin/ovadmin.h"
#include "ovadmin/session/login_throttle.h"
#include "ovadmin/session/password_hash.h"
#include "ovadmin/session/tests/session_fixture.h"
#include "ovadmin/session/tests/still_clock.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/session_tables.h"
#include "runtime/data/file_manager.h"
#include "runtime/core/thread.h"
#include "runtime/ui/desktop.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/window_manager.h"

namespace ovadmin::testing {
namespace {

using namespace std::chrono_literals;
using rt::MessageAnswer;
using rt::ui::Request;
using rt::ui::Response;
using rt::ui::testing::Driver;
template <class R>
using ProcedureRun = rt::ui::testing::Run<R>;
using rt::ui::testing::Screen;

// The expected texts are the caption of the box, a colon and its message, joined as text_of() does
// it.
constexpr const char* mismatch =
    "Foutieve invoer: De verificatie van het wachtwoord is niet juist, u heeft mogelijk een typefout gemaakt.";
constexpr const char* compulsory = "Foutieve invoer: U bent verplicht een wachtwoord op te geven.";
constexpr const char* wrong_old = "Foutieve invoer: Het oude wachtwoord is niet juist.";
constexpr const char* changed = "Wijzigen eigen wachtwoord: Uw wachtwoord is gewijzigd.";
constexpr const char* removed = "Wijzigen eigen wachtwoord: Uw wachtwoord is verwijderd.";

// The controls that stay disabled until the old password is accepted; opened() requires them to
// change together.
const char* const opened_by_old[] = {"?LOC:WachtwoordNieuw", "?LOC:WachtwoordVerificatie", "?OK"};

// Gives each test a user PIET with the password "oud", stored as a hash, and a clock that records
// waits. The failure counts live outside the fixture, so they are cleared on both sides of a test.
class OwnPasswordTest : public SessionTest {
protected:
  void SetUp() override {
    // The base class comes first, since add_user() below needs the session's tables.
    SessionTest::SetUp();
    login_throttle().clear();
    set_password_clock(clock_);
    std::string stored;
    ASSERT_TRUE(hash_password("oud", stored));
    add_user("PIET", "Piet Peters", stored);
    driver_ = std::make_unique<Driver>();
  }
  void TearDown() override {
    // The driver goes first, while the clock and the session that its procedures use are still
    // there. After that the clock is taken back and the failures counted for PIET are dropped, so
    // that a later test neither records into this clock nor waits for them.
    driver_.reset();
    set_password_clock(nullptr);
    login_throttle().clear();
    SessionTest::TearDown();
  }

  // The form on a thread of its own for PIET, as the frame's menu calls it.
  ProcedureRun<Response> own_password(Request request = Request::Change) {
    // The row is fetched on the thread that shows the form, because the form works on the record
    // it finds there. GLOBALREQUEST carries the request in and GLOBALRESPONSE the outcome back.
    // `request` is captured by value because the thread goes on after this call has returned.
    return driver_->start("UpdateWachtwoord", [request] {
      rt::FileManager* users = Access::USERS;
      users->open();
      USR.clear();
      USR.CODE = "PIET";
      users->fetch(USR.CodeKey);
      GLOBALREQUEST = static_cast<std::uint8_t>(request);
      UPDATEWACHTWOORD();
      users->close();
      return static_cast<Response>(GLOBALRESPONSE);
    });
  }

  // Fetches the row anew on the test's own thread, so the result is what was saved and not what
  // the form holds in its record.
  static std::string stored() {
    rt::FileManager* users = Access::USERS;
    users->open();
    USR.clear();
    USR.CODE = "PIET";
    users->fetch(USR.CodeKey);
    std::string out = USR.WACHTWOORD.str();
    users->close();
    return out;
  }

  static bool opened(const Screen& s) {
    bool all = true, none = true;
    // An enabled control clears `none`, a disabled one clears `all`. With two enabled and one
    // disabled both end up false, which fails the expectation below.
    for (const char* name : opened_by_old) (s.enabled(name) ? none : all) = false;
    EXPECT_TRUE(all || none);
    return all;
  }

  static std::string text_of(const Screen& box) { return box.caption() + ": " + box.message().text; }

  // The run ends with the box that says what became of the password: its text.
  static std::string told(ProcedureRun<Response>& run) {
    Screen box = run.screen();
    // A form here instead of a box gives a text that matches none of the expected ones, so the
    // caller's comparison fails and says why.
    if (box.kind() != rt::ui::WindowKind::Message) return "no message";
    std::string text = text_of(box);
    // The procedure waits for this answer, so told() has to come before run.result().
    box.answer(MessageAnswer::Ok);
    return text;
  }

  // Shared with the password code through set_password_clock(); the tests read the recorded waits
  // from it.
  std::shared_ptr<StillClock> clock_ = std::make_shared<StillClock>();
  std::unique_ptr<Driver> driver_;
};

TEST_F(OwnPasswordTest, TheOldPasswordOpensTheNewEntriesWhichMustAgree) {
  // Atomic because the form's thread writes it during the wait while the test's thread reads it.
  std::atomic<bool> busy_while_waiting = false;
  clock_->set_while_waiting(
      [&] { busy_while_waiting = rt::ui::active_window(rt::thread_number()).snapshot()->busy; });
  auto run = own_password();
  Screen f = run.screen();
  EXPECT_EQ(f.caption(), "Wijzigen eigen wachtwoord");
  EXPECT_EQ(f.tooltip("?LOC:WachtwoordNieuw"), "Voer hier uw nieuwe wachtwoord in");
  EXPECT_FALSE(opened(f));
  // A wrong guess is said at once and typed anew.
  for (const char* guess : {"fout", "Oud"}) {
    // Typing is enough to have the old password checked, without OK. "Oud" differs from "oud" only
    // in its capital, so case counts.
    f.type("?LOC:WachtwoordOud", guess);
    Screen box = run.screen();
    ASSERT_EQ(box.kind(), rt::ui::WindowKind::Message) << guess;
    EXPECT_EQ(text_of(box), wrong_old);
    box.answer(MessageAnswer::Ok);
    EXPECT_FALSE(opened(f));
    EXPECT_EQ(f.value("?LOC:WachtwoordOud"), "");
    EXPECT_EQ(f.focus(), "?LOC:WachtwoordOud");
  }
  // The second guess waited for the first one's failure, with a busy cursor meanwhile.
  EXPECT_EQ(clock_->waits(), std::vector<std::chrono::milliseconds>{1000ms});
  EXPECT_TRUE(busy_while_waiting);
  EXPECT_FALSE(f.snapshot()->busy);
  // Two failures stand against PIET by now; a wait for this check falls after the comparison above
  // and does not disturb it.
  f.type("?LOC:WachtwoordOud", "oud");
  EXPECT_TRUE(opened(f));
  EXPECT_EQ(f.focus(), "?LOC:WachtwoordNieuw");

  f.type("?LOC:WachtwoordNieuw", "nieuw1");
  f.type("?LOC:WachtwoordVerificatie", "nieuw2");
  f.press("?OK");
  Screen box = run.screen();
  EXPECT_EQ(text_of(box), mismatch);
  box.answer(MessageAnswer::Ok);
  // After a mismatch both entries are empty and the first has the focus, so the pair is typed anew
  // while the form stays open.
  EXPECT_EQ(f.value("?LOC:WachtwoordNieuw"), "");
  EXPECT_EQ(f.value("?LOC:WachtwoordVerificatie"), "");
  EXPECT_EQ(f.focus(), "?LOC:WachtwoordNieuw");

  f.type("?LOC:WachtwoordNieuw", "123456789");  // eight characters at most
  EXPECT_EQ(f.value("?LOC:WachtwoordNieuw"), "12345678");
  // Agrees with the first entry only because the ninth character was dropped on typing; had it
  // been kept until saving, this would be a mismatch.
  f.type("?LOC:WachtwoordVerificatie", "12345678");
  f.press("?OK");
  EXPECT_EQ(told(run), changed);
  EXPECT_EQ(run.result(), Response::Completed);
  EXPECT_TRUE(is_password_hash(stored()));
  EXPECT_EQ(match_password(stored(), "12345678"), PasswordMatch::Yes);
}

TEST_F(OwnPasswordTest, WithoutCompulsoryPasswordsEmptyNewEntriesRemoveThePassword) {
  auto run = own_password();
  Screen f = run.screen();
  // The old password is still needed to get this far. Both new entries are left empty, so they
  // agree.
  f.type("?LOC:WachtwoordOud", "oud");
  f.press("?OK");
  EXPECT_EQ(told(run), removed);
  EXPECT_EQ(run.result(), Response::Completed);
  // No password is stored as an empty text, not as the hash of one.
  EXPECT_EQ(stored(), "");
}

TEST_F(OwnPasswordTest, CompulsoryPasswordsRefuseAnEmptyNewOneButTheFormCanBeLeft) {
  // Set before the form's thread starts. The steps up to OK are those of the test before, so this
  // setting alone turns the removal into a refusal.
  GLO::VERPLICHTWACHTWOORD = 1;
  auto run = own_password();
  Screen f = run.screen();
  f.type("?LOC:WachtwoordOud", "oud");
  f.press("?OK");
  Screen box = run.screen();
  EXPECT_EQ(text_of(box), compulsory);
  box.answer(MessageAnswer::Ok);
  EXPECT_EQ(f.focus(), "?LOC:WachtwoordNieuw");
  // Leaving keeps the password the user has; nobody is shut in a form to keep a rule that
  // the old password already meets.
  f.type("?LOC:WachtwoordNieuw", "a");
  f.press("?Annuleren");
  EXPECT_EQ(run.result(), Response::Cancelled);
  EXPECT_EQ(match_password(stored(), "oud"), PasswordMatch::Yes);
}

TEST_F(OwnPasswordTest, AUserWithoutAPasswordIsNotAskedForAnOldOne) {
  // The order counts: the first case leaves by cancelling and keeps the password, the second takes
  // it away before opening the form.
  struct Case {
    bool has_password;
    const char* explanation;
  } cases[] = {
      {true, "Met deze optie kunt u uw wachtwoord wijzigen. Voer eerst uw oude wachtwoord in en vervolgens tweemaal "
             "het nieuwe wachtwoord."},
      {false, "U heeft nog geen wachtwoord. Kies een wachtwoord van ten hoogste acht tekens en voer het tweemaal in."},
  };
  for (const Case& c : cases) {
    if (!c.has_password) {
      rt::FileManager* users = Access::USERS;
      users->open();
      USR.clear();
      USR.CODE = "PIET";
      // Fetched before the change, so that the update writes PIET's row back with only the
      // password emptied.
      users->fetch(USR.CodeKey);
      USR.WACHTWOORD = "";
      ASSERT_EQ(users->update(), rt::Severity::Benign);
      users->close();
    }
    auto run = own_password();
    Screen f = run.screen();
    EXPECT_EQ(f.hidden("?LOC:WachtwoordOud"), !c.has_password) << c.has_password;
    EXPECT_EQ(f.hidden("?LOC:WachtwoordOud:Prompt"), !c.has_password) << c.has_password;
    // Without an old password to check, the new entries are open from the start.
    EXPECT_EQ(opened(f), !c.has_password) << c.has_password;
    std::string explanation = f.text("?Uitleg1") + " " + f.text("?Uitleg2");
    // The text is spread over up to three lines; the third is added only when it is shown, so a
    // hidden one cannot spoil the comparison.
    if (!f.hidden("?Uitleg3")) explanation += " " + f.text("?Uitleg3");
    EXPECT_EQ(explanation, c.explanation);
    EXPECT_EQ(f.tooltip("?Annuleren"), "") << c.has_password;  // from the menu: only the form ends
    if (c.has_password) {
      f.press("?Annuleren");
      EXPECT_EQ(run.result(), Response::Cancelled);
      continue;
    }
    f.type("?LOC:WachtwoordNieuw", "eerste");
    f.type("?LOC:WachtwoordVerificatie", "eerste");
    f.press("?OK");
    EXPECT_EQ(told(run), changed);
    EXPECT_EQ(run.result(), Response::Completed);
  }
  EXPECT_EQ(match_password(stored(), "eerste"), PasswordMatch::Yes);
}

TEST_F(OwnPasswordTest, AddingAndDeletingAreRefusedAndViewingChangesNothing) {
  const std::pair<Request, const char*> refused[] = {
      {Request::Insert, "Ongeldige actie: Met dit formulier kunt u geen item toevoegen"},
      {Request::Delete, "Ongeldige actie: Met dit formulier kunt u geen item verwijderen"}};
  for (auto [request, text] : refused) {
    auto run = own_password(request);
    // The box is the first screen of the run: the request is refused before any form appears, and
    // the run ends as cancelled once the box is answered.
    Screen box = run.screen();
    EXPECT_EQ(text_of(box), text);
    box.answer(MessageAnswer::Ok);
    EXPECT_EQ(run.result(), Response::Cancelled);
  }
  auto run = own_password(Request::View);
  Screen f = run.screen();
  EXPECT_TRUE(f.read_only("?LOC:WachtwoordOud"));
  f.press("?Annuleren");
  EXPECT_EQ(run.result(), Response::Cancelled);
  // Checked after all three runs, so it also shows that the refused insert and delete left PIET's
  // row and password alone.
  EXPECT_EQ(match_password(stored(), "oud"), PasswordMatch::Yes);
}

}  // namespace
}  // namespace ovadmin::testing
