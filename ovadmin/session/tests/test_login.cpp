// The login window through the headless driver: refusals, the growing wait after failures, the
// one sign-on per user code (on the embedded store and on the data server), the first start of
// an installation and passwords that an older version kept in the clear.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ovadmin/ovadmin.h"
#include "ovadmin/session/login_throttle.h"
#include "ovadmin/session/password_hash.h"
#include "ovadmin/session/tests/session_fixture.h"
#include "ovadmin/session/tests/still_clock.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovlogic/settings.h"
#include "runtime/core/date.h"
#include "runtime/core/messages.h"
#include "runtime/core/picture.h"
#include "runtime/core/thread.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/sqlite_driver.h"
#include "runtime/data/stores.h"
#include "runtime/ui/desktop.h"
#include "runtime/ui/driver.h"
#include "tests/pg_test_server.h"

namespace ovadmin::testing {
namespace {

using namespace std::chrono_literals;
using rt::MessageAnswer;
using rt::ui::testing::Driver;
template <class R>
using ProcedureRun = rt::ui::testing::Run<R>;
using rt::ui::testing::Screen;

constexpr const char* mismatch = "Aanmelden mislukt: Uw gebruikerscode en wachtwoord komen niet overeen.";
constexpr const char* elsewhere = "Aanmelden mislukt: U bent reeds aangemeld op een ander station.";

std::string hashed(std::string_view password) {
  std::string stored;
  EXPECT_TRUE(hash_password(password, stored));
  return stored;
}

// What the users table holds for `code` as its password.
std::string stored_password(std::string_view code) {
  rt::FileManager* users = Access::USERS;
  if (users->open() != rt::Severity::Benign) return "?";
  USR.clear();
  USR.CODE = code;
  std::string out = users->try_fetch(USR.CodeKey) == rt::data::Status::Ok ? USR.WACHTWOORD.str() : "?";
  users->close();
  return out;
}

class LoginTest : public SessionTest {
protected:
  void SetUp() override {
    SessionTest::SetUp();
    login_throttle().clear();
    set_password_clock(clock_);
    driver_ = std::make_unique<Driver>();
  }
  void TearDown() override {
    driver_.reset();
    set_password_clock(nullptr);
    login_throttle().clear();
    SessionTest::TearDown();
  }

  // The login on a thread of its own, as the frame runs it. With `stay`, the thread goes on
  // after a sign-on with a box standing for the frame, so that it keeps its session until the
  // box is answered.
  ProcedureRun<std::uint8_t> login(bool stay = false) {
    return driver_->start("Aanmelden", [stay] {
      const std::uint8_t r = AANMELDEN();
      if (stay && r == 0) rt::message_service()->show({.title = "Hoofdmenu", .text = "aangemeld"});
      return r;
    });
  }

  // Types the code and password and presses OK.
  static void attempt(ProcedureRun<std::uint8_t>& run, std::string_view code, std::string_view password) {
    Screen s = run.screen();
    s.type("?Gebruikerscode", code);
    s.type("?Wachtwoord", password);
    s.press("?OK");
  }
  // The same when a refusal is expected: its box.
  static Screen refused(ProcedureRun<std::uint8_t>& run, std::string_view code, std::string_view password) {
    attempt(run, code, password);
    return run.screen();
  }

  static std::string text_of(const Screen& box) { return box.caption() + ": " + box.message().text; }

  // One sign-on per user code: a second one is refused while the first session lasts, and
  // allowed once the first has ended.
  void one_session_per_code() {
    add_user("PIET", "Piet Peters", hashed("geheim"));
    auto first = login(true);
    attempt(first, "PIET", "geheim");
    Screen frame = first.screen();
    ASSERT_EQ(frame.message().title, "Hoofdmenu");
    EXPECT_EQ(count("USERSACT"), 1);

    auto second = login();
    Screen box = refused(second, "piet", "geheim");
    EXPECT_EQ(text_of(box), elsewhere);
    box.answer(MessageAnswer::Ok);
    second.screen().press("?Annuleren");
    EXPECT_EQ(second.result(), 1);

    frame.answer(MessageAnswer::Ok);  // the session ends with its thread
    EXPECT_EQ(first.result(), 0);
    rt::join_all();

    auto third = login();
    // The data server lets a closed connection's locks go a moment after it has closed.
    for (int tries = 0; tries < 100; ++tries) {
      attempt(third, "PIET", "geheim");
      if (third.ended()) break;
      third.screen().answer(MessageAnswer::Ok);
      std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(third.result(), 0);
    EXPECT_EQ(count("USERSACT"), 1);
  }

  std::shared_ptr<StillClock> clock_ = std::make_shared<StillClock>();
  std::unique_ptr<Driver> driver_;
};

TEST_F(LoginTest, AnUnknownCodeAndAWrongPasswordGetTheSameRefusalKeepTheCodeAndAskThePasswordAgain) {
  add_user("PIET", "Piet Peters", hashed("geheim"));
  auto run = login();
  Screen w = run.screen();
  EXPECT_EQ(w.caption(), "Aanmelden");

  w.press("?OK");  // no code: only the focus moves
  EXPECT_EQ(run.screen().ref(), w.ref());
  EXPECT_EQ(w.focus(), "?Gebruikerscode");

  for (auto [code, password] : {std::pair{"PIET", "Geheim"}, {"KLAAS", "geheim"}, {"JAN", "x"}}) {
    Screen box = refused(run, code, password);
    ASSERT_EQ(box.kind(), rt::ui::WindowKind::Message) << code;
    EXPECT_EQ(text_of(box), mismatch) << code;
    EXPECT_EQ(box.message().icon, rt::MessageIcon::Stop);
    box.answer(MessageAnswer::Ok);
    EXPECT_EQ(w.value("?Wachtwoord"), "") << code;
    EXPECT_EQ(w.value("?Gebruikerscode"), code);
    EXPECT_EQ(w.focus(), "?Wachtwoord") << "the password is typed anew, not the code";
  }
  EXPECT_EQ(GLO::USER.get(), "");
  w.press("?Annuleren");
  EXPECT_EQ(run.result(), 1);
}

TEST(LoginThrottle, TheWaitDoublesWithEachFailureOfACodeUpToHalfAMinute) {
  const std::pair<int, std::chrono::milliseconds> cases[] = {
      {0, 0ms}, {1, 1000ms}, {2, 2000ms}, {3, 4000ms}, {5, 16000ms}, {6, 30000ms}, {1000, 30000ms}};
  for (auto [failures, delay] : cases) EXPECT_EQ(LoginThrottle::delay_after(failures), delay) << failures;

  LoginThrottle t;
  const auto t0 = LoginThrottle::Clock::now();
  t.failed("jan", t0);
  t.failed("JAN ", t0 + 100ms);
  EXPECT_EQ(t.wait_before("Jan", t0 + 100ms), 2000ms);
  EXPECT_EQ(t.wait_before("Jan", t0 + 1600ms), 500ms);
  EXPECT_EQ(t.wait_before("Jan", t0 + 2100ms), 0ms);
  EXPECT_EQ(t.wait_before("PIET", t0 + 100ms), 0ms);
  t.succeeded("jan");
  EXPECT_EQ(t.wait_before("JAN", t0 + 100ms), 0ms);
}

TEST_F(LoginTest, EveryFailedAttemptOfACodeMakesItsNextAttemptWaitLongerUntilOneSucceeds) {
  add_user("PIET", "Piet Peters", hashed("geheim"));
  // What the login window shows while an attempt waits.
  struct Seen {
    bool busy, ok_enabled, line_hidden;
    std::string line;
  };
  std::mutex seen_mutex;
  std::vector<Seen> seen;
  clock_->set_while_waiting([&] {
    const auto s = rt::ui::active_window(rt::thread_number()).snapshot();
    std::lock_guard lock(seen_mutex);
    seen.push_back({s->busy, s->find("?OK")->enabled, s->find("?Wachten")->hidden, s->find("?Wachten")->text});
  });
  auto run = login();
  for (const char* password : {"a", "b", "c"}) refused(run, "piet", password).answer(MessageAnswer::Ok);
  {
    std::lock_guard lock(seen_mutex);
    ASSERT_EQ(seen.size(), 2u);
    for (const Seen& during : seen) {
      EXPECT_TRUE(during.busy);
      EXPECT_FALSE(during.ok_enabled);
      EXPECT_FALSE(during.line_hidden);
    }
    EXPECT_EQ(seen[0].line, "Even geduld: na een mislukte poging wacht het aanmelden 1 seconde.");
    EXPECT_EQ(seen[1].line, "Even geduld: na een mislukte poging wacht het aanmelden 2 seconden.");
  }
  // Once the wait is over the window is as before.
  const auto after = run.screen().snapshot();
  EXPECT_FALSE(after->busy);
  EXPECT_TRUE(after->find("?OK")->enabled);
  EXPECT_TRUE(after->find("?Wachten")->hidden);
  refused(run, "KLAAS", "x").answer(MessageAnswer::Ok);  // another code has its own count
  attempt(run, "PIET", "geheim");
  EXPECT_EQ(run.result(), 0);

  // Before the second, third and fourth check of PIET; none after its success.
  EXPECT_EQ(clock_->waits(), (std::vector<std::chrono::milliseconds>{1000ms, 2000ms, 4000ms}));
  EXPECT_EQ(login_throttle().wait_before("PIET", clock_->now()), 0ms);
}

TEST_F(LoginTest, SigningOnLoadsTheUserTheRightsAndTheWorkingDate) {
  add_user("PIET", "Piet Peters", hashed("geheim"), 7);
  set_right("PIET", 12, 1);
  set_right("PIET", 520, 1);
  set_right("PIET", 522, 1);
  set_right("PIET", 1000, 1);  // no such right: ignored
  set_right("JAN", 13, 1);     // another user's

  auto run = login();
  Screen w = run.screen();
  EXPECT_EQ(w.value("?GLO:BOEKINGSDATUM"), rt::Picture::parse("@d6-b")->format_date(rt::today()));
  w.type("?GLO:BOEKINGSDATUM", "31-12-1999");  // before the first working date allowed
  EXPECT_EQ(w.focus(), "?GLO:BOEKINGSDATUM");
  EXPECT_EQ(GLO::BOEKINGSDATUM.load(), rt::today());
  w.type("?GLO:BOEKINGSDATUM", "15-03-2024");
  attempt(run, "piet", "geheim");
  ASSERT_EQ(run.result(), 0);

  EXPECT_EQ(GLO::USER.get(), "PIET");
  EXPECT_EQ(GLO::USERNAME.get(), "Piet Peters");
  EXPECT_EQ(GLO::USERADMINISTRATIE.load(), 7);
  EXPECT_EQ(GLO::BOEKINGSDATUM.load(), rt::make_date(2024, 3, 15));
  EXPECT_EQ(GLO::BOEKJAAR.load(), 2024);
  EXPECT_EQ(GLO::USERBEVOEGDHEID[12].load(), 1);
  EXPECT_EQ(GLO::USERBEVOEGDHEID[13].load(), 0);
  EXPECT_EQ(GLO::USERBEVOEGDHEID[520].load(), 1);
  // Dossier rights 520..524 as bits, set where the right is not refused.
  EXPECT_EQ(GLO::USERDOSSIERTOEGANG.load(), 2 + 8 + 16);
  // PIET's rights say nothing of "Alleen eigen orders / facturen": he sees every relation.
  EXPECT_EQ(GLO::ALLEENEIGENORDERSFACTUREN.load(), 0);
  EXPECT_EQ(GLO::USERBEVOEGDHEID[257].load(), 1);
  std::vector<std::string> users;
  for (const auto& u : GLO::APPUSERS.rows()) users.push_back(u.CODE + "|" + u.NAAM);
  EXPECT_EQ(users, (std::vector<std::string>{"JAN|Jan Jansen", "PIET|Piet Peters"}));
}

// Only a user whose rights tick "Alleen eigen orders / facturen" (right 257 at level 0) is held
// to his own orders, invoices and region.
TEST_F(LoginTest, OnlyATickedOwnOrdersRightHoldsTheUserToHisOwnRegion) {
  struct Case {
    const char* code;
    int level;  // of right 257; -1: no row
    std::uint8_t held;
  };
  for (const Case& c : {Case{"KEES", -1, 0}, Case{"JOOP", 0, 1}, Case{"KLAAS", 1, 0}}) {
    SCOPED_TRACE(c.code);
    add_user(c.code, c.code, hashed("geheim"));
    if (c.level >= 0) set_right(c.code, 257, static_cast<std::uint8_t>(c.level));
    auto run = login();
    attempt(run, c.code, "geheim");
    ASSERT_EQ(run.result(), 0);
    EXPECT_EQ(GLO::ALLEENEIGENORDERSFACTUREN.load(), c.held);
    rt::join_all();
  }
}

TEST_F(LoginTest, OneSignOnPerUserCodeOnTheEmbeddedStore) { one_session_per_code(); }

TEST_F(LoginTest, OneSignOnPerUserCodeAcrossWorkstationsOfTheDataServer) {
  // Each thread has a connection of its own to the server, as each workstation has.
  std::shared_ptr<rt::data::Store> server = rt::data::pg_test::make_store();
  if (!server) return;
  rt::data::set_store(rt::Storage::Local, server);
  one_session_per_code();
  rt::data::set_store(rt::Storage::Local, store_);
}

TEST_F(LoginTest, TheFirstStartMakesAdminWhoMustChooseAPasswordAtTheFirstSignOnOrGiveItUp) {
  rt::data::set_store(rt::Storage::Local, std::make_shared<rt::data::SqliteStore>(folder() / "nieuw"));
  // Giving the new password up, by the button or the close box, gives the sign-on up: the
  // program ends as after a cancelled login, and nothing is stored.
  for (bool close_box : {false, true}) {
    auto run = login();
    attempt(run, "admin", "");
    Screen form = run.screen();
    ASSERT_EQ(form.caption(), "Wijzigen eigen wachtwoord");
    // No password yet: nothing old to type, and the text says what to do instead.
    EXPECT_TRUE(form.hidden("?LOC:WachtwoordOud"));
    EXPECT_TRUE(form.hidden("?LOC:WachtwoordOud:Prompt"));
    EXPECT_EQ(form.text("?Uitleg1") + " " + form.text("?Uitleg2") + " " + form.text("?Uitleg3"),
              "U heeft nog geen wachtwoord. Kies een wachtwoord van ten hoogste acht tekens en voer het tweemaal in. "
              "Met Annuleren breekt u het aanmelden af.");
    EXPECT_EQ(form.tooltip("?Annuleren"), "Aanmelden afbreken en applicatie afsluiten");
    EXPECT_TRUE(form.enabled("?LOC:WachtwoordNieuw"));
    EXPECT_EQ(form.focus(), "?LOC:WachtwoordNieuw");
    form.type("?LOC:WachtwoordNieuw", "half");
    if (close_box) form.close();
    else form.press("?Annuleren");
    EXPECT_EQ(run.result(), 1) << close_box;
    EXPECT_EQ(GLO::USER.get(), "") << close_box;
    EXPECT_EQ(stored_password("ADMIN"), "") << close_box;
    rt::join_all();
  }

  auto run = login();
  attempt(run, "admin", "");
  Screen form = run.screen();
  form.press("?OK");
  Screen box = run.screen();
  EXPECT_EQ(text_of(box), "Foutieve invoer: U bent verplicht een wachtwoord op te geven.");
  box.answer(MessageAnswer::Ok);
  EXPECT_EQ(form.focus(), "?LOC:WachtwoordNieuw");
  form.type("?LOC:WachtwoordNieuw", "begin1");
  form.type("?LOC:WachtwoordVerificatie", "begin1");
  form.press("?OK");
  ASSERT_EQ(run.result(), 0);

  EXPECT_EQ(GLO::USER.get(), "ADMIN");
  EXPECT_EQ(GLO::ALLEENEIGENORDERSFACTUREN.load(), 0) << "the first user sees every relation";
  EXPECT_EQ(GLO::VERPLICHTWACHTWOORD.load(), 1);
  EXPECT_EQ(Ovlogic::GETCONFIGURATIE("UserPasswordRequired"), "1");
  const std::string stored = stored_password("ADMIN");
  EXPECT_TRUE(is_password_hash(stored)) << stored;
  EXPECT_EQ(match_password(stored, "begin1"), PasswordMatch::Yes);
  rt::join_all();

  auto again = login();  // with a password, the next sign-on goes straight through
  attempt(again, "ADMIN", "begin1");
  EXPECT_EQ(again.result(), 0);
  EXPECT_EQ(count("USERS"), 1);
  rt::data::set_store(rt::Storage::Local, store_);
}

TEST_F(LoginTest, APasswordKeptInTheClearLetsItsUserInAndIsThenReplacedByItsHash) {
  add_user("PIET", "Piet Peters", "oud");
  auto wrong_case = login();
  refused(wrong_case, "PIET", "OUD").answer(MessageAnswer::Ok);
  EXPECT_EQ(stored_password("PIET"), "oud");
  attempt(wrong_case, "PIET", "oud");
  ASSERT_EQ(wrong_case.result(), 0);

  const std::string stored = stored_password("PIET");
  EXPECT_TRUE(is_password_hash(stored)) << stored;
  EXPECT_EQ(match_password(stored, "oud"), PasswordMatch::Yes);
  EXPECT_EQ(match_password(stored, "OUD"), PasswordMatch::No);
}

}  // namespace
}  // namespace ovadmin::testing
