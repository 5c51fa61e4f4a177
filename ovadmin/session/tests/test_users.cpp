// The users' list and form through the headless driver: who is signed on, the rights as the
// form shows and stores them, the blocked administrations, the password, and the refusals.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ovadmin/ovadmin.h"
#include "ovadmin/session/administration_files.h"
#include "ovadmin/session/password_hash.h"
#include "ovadmin/session/tests/session_fixture.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovlogic/rights_table.h"
#include "runtime/core/thread.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/stores.h"
#include "runtime/data/tests/failing_store.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/window_manager.h"

namespace ovadmin::testing {
namespace {

using rt::data::Status;
using rt::ui::Request;
using rt::ui::Response;
using rt::ui::testing::Driver;
using rt::ui::testing::Screen;
// The handle that Driver::start returns: screen() gives the window on top and result() gives what
// the started lambda returned, which is of type R.
template <class R>
using ProcedureRun = rt::ui::testing::Run<R>;

// The control name of a right's check box, built from the right's number: box(200) gives
// "?Bevoegdheid200". The tests address the boxes through it so that they can loop over right
// numbers.
std::string box(int right) { return "?Bevoegdheid" + std::to_string(right); }

// The message box the procedure shows now, as "title: text", answered with `answer`.
std::string message_of(const ProcedureRun<Response>& run, rt::MessageAnswer answer = rt::MessageAnswer::Ok) {
  // Only the window on top is looked at. When that is not a message box, nothing is answered and
  // the returned text names the window, so the caller's comparison fails with a readable reason.
  Screen box = run.screen();
  if (box.kind() != rt::ui::WindowKind::Message) return "no message but " + box.caption();
  // Copied before the answer is given, so title and text are still at hand once the box has been
  // dealt with.
  const rt::Message m = box.message();
  box.answer(answer);
  return m.title + ": " + m.text;
}

// Every message box the procedure shows now, answered as its default says.
std::vector<std::string> messages_of(const ProcedureRun<Response>& run) {
  std::vector<std::string> out;
  // The top window is asked for again after each answer, because an answer may bring up the next
  // message. The loop ends at the first window that is not a message, usually the form underneath.
  for (Screen top = run.screen(); top.kind() == rt::ui::WindowKind::Message; top = run.screen()) {
    const rt::Message m = top.message();
    out.push_back(m.title + ": " + m.text);
    top.answer(m.default_answer);
  }
  return out;
}

// "Annuleren" on a form whose values changed, and "Ja" to giving them up.
void give_up(const ProcedureRun<Response>& run, Screen& form) {
  form.press("?Annuleren");
  // The question is answered only when it comes, so the helper also serves a form that closes at
  // once. Either way the procedure must report Cancelled.
  if (run.screen().kind() == rt::ui::WindowKind::Message) message_of(run, rt::MessageAnswer::Yes);
  EXPECT_EQ(run.result(), Response::Cancelled);
}

// Another workstation signed on as `code`: a thread of its own holds the user's sign-on row
// until the object goes.
class SignedOnElsewhere {
public:
  // Two threads shake hands here. The started thread reports through `signal` whether it got the
  // hold, waits for `leave`, and reports its end through `finished`. The constructor returns only
  // after the first report, so ok() is settled as soon as the object exists and a test can open
  // the list or form straight away.
  explicit SignedOnElsewhere(std::string code) {
    std::promise<bool> held;
    auto answer = held.get_future();
    // A promise can only be moved. Behind a shared pointer it can be captured by value, and
    // set_value can be called from a lambda that is not mutable.
    auto signal = std::make_shared<std::promise<bool>>(std::move(held));
    std::shared_future<void> leave = leave_.get_future().share();
    rt::start("Elders", [code, signal, leave, finished = finished_] {
      rt::FileManager& act = *Access::USERSACT;
      rt::OpenGuard open(act);
      USA.clear();
      USA.CODE = code;
      // The user may have a row already, from an earlier sign-on, or none at all. Both paths leave
      // the file positioned on his row, which the hold below takes its row number from.
      if (act.try_fetch(USA.Codekey) != Status::Ok) {
        USA.clear();
        USA.CODE = code;
        act.try_insert();
      }
      signal->set_value(act.table_store()->hold(act.position().row) == Status::Ok);
      // The thread stays here with the table open, so the hold lasts while the test does its work.
      leave.wait();
      finished->set_value();
    });
    ok_ = answer.get();
  }
  ~SignedOnElsewhere() {
    // The order matters: the thread reaches its last statement only after leave_ is set, so
    // waiting for finished_ first would block for good.
    leave_.set_value();
    finished_->get_future().wait();
  }
  bool ok() const { return ok_; }

private:
  std::promise<void> leave_;
  // Shared with the thread, which keeps its own copy, so the promise lives until the last of the
  // two has let go of it.
  std::shared_ptr<std::promise<void>> finished_ = std::make_shared<std::promise<void>>();
  bool ok_ = false;
};

// Drives BROWSEUSERS and UPDATEUSERS through one Driver per test and reads the tables directly to
// see what was stored. In the stored rights level 0 grants and level 1 refuses a right; for a
// restriction such as 216, level 1 means that it applies.
class UsersTest : public SessionTest {
protected:
  void SetUp() override {
    SessionTest::SetUp();
    // The users' table is related to the open administration's CRM activities.
    set_administration_file_names(1);
    driver_ = std::make_unique<Driver>();
  }
  void TearDown() override {
    // The reverse of SetUp: the driver goes while the session that its procedures use is still
    // there.
    driver_.reset();
    SessionTest::TearDown();
  }

  ProcedureRun<Response> list() {
    // Request and response travel through globals, so both are handled inside the lambda, directly
    // around the call of the procedure.
    return driver_->start("BrowseUsers", [] {
      GLOBALREQUEST = 0;
      BROWSEUSERS();
      return static_cast<Response>(GLOBALRESPONSE);
    });
  }

  // The form for `code` (none: a new user), as the list calls it.
  ProcedureRun<Response> form(Request request, std::string code = {}) {
    return driver_->start("UpdateUsers", [request, code] {
      // The form works on the record in the USR buffer, so the buffer is filled before the call
      // and the table stays open around it. Without a code the buffer stays cleared, as an insert
      // expects.
      rt::FileManager& users = *Access::USERS;
      rt::OpenGuard open(users);
      USR.clear();
      if (!code.empty()) {
        USR.CODE = code;
        users.try_fetch(USR.CodeKey);
      }
      GLOBALREQUEST = static_cast<std::uint8_t>(request);
      UPDATEUSERS();
      return static_cast<Response>(GLOBALRESPONSE);
    });
  }

  // The stored rights of `code`, by right number.
  static std::map<int, int> rights_of(const std::string& code) {
    std::map<int, int> out;
    rt::FileManager& bev = *Access::USERSBEV;
    rt::OpenGuard open(bev);
    // Reads the whole table and keeps the rows of one user. The map holds one level per right, so
    // its size is the number of distinct rights stored for him.
    bev.set();
    while (bev.try_next() == Status::Ok)
      if (USB.USER.str() == code) out[static_cast<int>(USB.ACTIVITEIT.value())] = static_cast<int>(USB.BEVOEGHEID.value());
    return out;
  }

  static std::string stored_password(const std::string& code) {
    rt::FileManager& users = *Access::USERS;
    rt::OpenGuard open(users);
    USR.clear();
    USR.CODE = code;
    // "?" tells an unknown user apart from a user whose password is empty.
    return users.try_fetch(USR.CodeKey) == Status::Ok ? USR.WACHTWOORD.str() : "?";
  }

  std::unique_ptr<Driver> driver_;
};

TEST_F(UsersTest, TheListShowsWhoIsSignedOnWithoutHoldingAnyone) {
  sign_on("JAN");
  add_user("KEES", "Kees Klaassen");   // never signed on
  add_user("KLAAS", "Klaas Vaak");     // signed on once, closed the program since
  add_user("PIET", "Piet Peters");     // signed on at another workstation now
  {
    // KLAAS gets a sign-on row that nobody holds, as a closed program leaves it. The list must
    // therefore go by the hold and not by the presence of the row.
    rt::FileManager& act = *Access::USERSACT;
    rt::OpenGuard open(act);
    USA.clear();
    USA.CODE = "KLAAS";
    ASSERT_EQ(act.try_insert(), Status::Ok);
  }
  SignedOnElsewhere piet("PIET");
  ASSERT_TRUE(piet.ok());

  auto run = list();
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Applicatie gebruikers") << s.message().text;
  // KEES has no sign-on row and KLAAS has one without a hold, and both show "Nee". PIET's row is
  // held by the other thread and JAN is the user of this session, so they show "Ja".
  EXPECT_EQ(s.rows("?Browse"), (std::vector<std::vector<std::string>>{{"JAN", "Jan Jansen", "Ja"},
                                                                     {"KEES", "Kees Klaassen", "Nee"},
                                                                     {"KLAAS", "Klaas Vaak", "Nee"},
                                                                     {"PIET", "Piet Peters", "Ja"}}));
  // KLAAS signs on while the list is open: the list held nothing of his.
  {
    // This takes a hold on the row inserted above. It succeeds only if the list, in finding out
    // who is signed on, did not keep a hold on that row itself.
    SignedOnElsewhere klaas("KLAAS");
    EXPECT_TRUE(klaas.ok());
  }
  s.close();
  run.result();
}

TEST_F(UsersTest, RightsStartAsTheLoginGrantsThemAndOnlyANewUserStartsRefused) {
  sign_on("JAN");
  add_user("PIET", "Piet Peters");
  struct Case {
    const char* what;
    Request request;
    const char* code;
    bool administrations;
  };
  for (const Case& c : {Case{"stored user without rows", Request::Change, "PIET", true},
                        Case{"new user", Request::Insert, "", false}}) {
    SCOPED_TRACE(c.what);
    auto run = form(c.request, c.code);
    Screen f = run.screen();
    EXPECT_EQ(f.caption(), c.request == Request::Insert ? "Een nieuwe gebruiker aanmaken" : "Gebruiker gegevens wijzigen");
    EXPECT_EQ(f.enabled("?USR:CODE"), c.request == Request::Insert);
    for (const ovlogic::RightBox& r : ovlogic::right_boxes()) {
      // Some entries of the table have no check box on the form, so there is no control to ask
      // for.
      if (!r.box) continue;
      // A stored user has every right but no restriction ticked; a new one only his own figures.
      const std::uint8_t level = c.request == Request::Insert ? 1 : ovlogic::level_without_row(r.number);
      // A level is not the same as a tick: level 1 leaves the right 213 unticked but ticks the
      // restriction 216. right_ticked makes that translation for the expected value.
      EXPECT_EQ(f.value(box(r.number)), ovlogic::right_ticked(r, level) ? "1" : "0") << r.number;
    }
    EXPECT_EQ(f.text(box(107)), "Balans / verlies && winst");
    EXPECT_EQ(f.text(box(404)), "Inzage financiële waarde");
    EXPECT_EQ(f.tooltip(box(216)), "Gebruikerscode moet gelijk zijn aan rayon/verkoper");
    EXPECT_EQ(f.enabled("?Toggle"), c.administrations);
    // Every administration is listed, usable once the user is stored.
    f.choose_tab("?CurrentTab", "Beheer");
    EXPECT_EQ(f.enabled("?Administraties"), c.administrations);
    ASSERT_EQ(f.rows("?Administraties").size(), 1u);
    const rt::ui::ListCell cell = f.list("?Administraties").rows.at(0).cells.at(0);
    // cell.icon counts from one, so icon 1 is icons.at(0). For a cell without an icon the index
    // would be out of range and at() would throw.
    EXPECT_EQ(f.list("?Administraties").icons.at(cell.icon - 1), "Icons\\tick.ico");
    f.press("?Annuleren");
    run.result();
  }
  // Both forms showed a full set of rights and were cancelled, so showing the starting values must
  // not write them.
  EXPECT_EQ(count("USERSBEV"), 0);
}

TEST_F(UsersTest, VerkoopOffAndOnIsStoredWithEveryRightInOneSave) {
  sign_on("JAN");
  add_user("PIET", "Piet Peters");
  auto run = form(Request::Change, "PIET");
  Screen f = run.screen();
  // The sender box only with an address.
  EXPECT_FALSE(f.enabled("?USR:AFZENDER"));
  f.type("?USR:EMAIL", "piet@example.nl");
  EXPECT_TRUE(f.enabled("?USR:AFZENDER"));
  f.check("?USR:AFZENDER", true);
  // Emptying the address does more than disable the sender box: it also takes out the tick set a
  // moment ago, so no sender remains without an address.
  f.type("?USR:EMAIL", "");
  EXPECT_FALSE(f.enabled("?USR:AFZENDER"));
  EXPECT_EQ(f.value("?USR:AFZENDER"), "0");
  // Right 200 governs the other sales rights. Turning it off clears and disables them. Turning it
  // on again does not bring back the former state but a cautious one: 213 was ticked and 216 was
  // not when the form opened, and afterwards it is the other way round.
  f.check(box(200), false);
  EXPECT_FALSE(f.enabled(box(201)));
  EXPECT_EQ(f.value(box(201)), "0");
  f.check(box(200), true);
  EXPECT_TRUE(f.enabled(box(201)));
  EXPECT_EQ(f.value(box(213)), "0");  // refused
  EXPECT_EQ(f.value(box(216)), "1");  // own figures only
  EXPECT_EQ(f.value(box(257)), "0");
  EXPECT_EQ(f.value(box(222)), "0");
  // Right 43 governs 60 but not 44, so 44 stays usable here and is stored as granted below.
  f.check(box(43), false);
  EXPECT_FALSE(f.enabled(box(60)));
  EXPECT_TRUE(f.enabled(box(44)));
  f.press("?OK");
  EXPECT_EQ(run.result(), Response::Completed);

  const std::map<int, int> stored = rights_of("PIET");
  // The save writes a row for each stored right, not only for the boxes that were touched. PIET
  // had no rows before, so the count must equal the whole table of stored rights.
  EXPECT_EQ(stored.size(), ovlogic::stored_rights().size());
  // The pairs are right and level. 200, 201 and 44 end up granted; 213, 222, 257 and 43 with 60,
  // 62 and 64 are refused; 216 applies as a restriction; 900, 112 and 299 were not touched. at()
  // throws when a row is absent, so presence is checked too.
  for (auto [right, level] : {std::pair{200, 0}, {201, 0}, {213, 1}, {216, 1}, {222, 1}, {257, 1}, {43, 1},
                              {60, 1}, {62, 1}, {64, 1}, {44, 0}, {900, 0}, {112, 0}, {299, 0}})
    EXPECT_EQ(stored.at(right), level) << right;
}

TEST_F(UsersTest, AFailingRightsWriteLeavesNeitherTheUserNorAnyRight) {
  sign_on("JAN");
  // The failing store wraps the fixture's own store and takes its place for both storages, so the
  // save runs through it and the data remain where count() finds them.
  auto failing = std::make_shared<rt::data::testing::FailingStore>(store_);
  rt::data::set_store(rt::Storage::Local, failing);
  rt::data::set_store(rt::Storage::Server, failing);
  auto run = form(Request::Insert);
  Screen f = run.screen();
  f.type("?USR:CODE", "NIEUW");
  f.type("?USR:NAAM", "Nieuwe gebruiker");
  // The user's insert, the first and the last right, and one between.
  for (int at : {1, 2, 130, 260, 261}) {
    SCOPED_TRACE(at);
    failing->fail_at(at);
    f.press("?OK");
    EXPECT_FALSE(messages_of(run).empty());
    // Proves that the save got as far as the chosen position. If a save came to need fewer writes,
    // a position past its end would show up here instead of passing unnoticed.
    EXPECT_TRUE(failing->failed());
    // The next round presses "?OK" on this same form, so going on without it makes no sense.
    ASSERT_TRUE(f.open());
    // The one user left is JAN. The new user's insert has to be undone together with the rights,
    // also when it succeeded and a later write failed.
    EXPECT_EQ(count("USERS"), 1);
    EXPECT_EQ(count("USERSBEV"), 0);
  }
  // Position 0 turns the failing off. The same form then saves with the same code, which shows
  // that the failed attempts left no row behind to collide with.
  failing->fail_at(0);
  f.press("?OK");
  EXPECT_EQ(run.result(), Response::Completed);
  EXPECT_EQ(count("USERS"), 2);
  EXPECT_EQ(rights_of("NIEUW").size(), ovlogic::stored_rights().size());
}

TEST_F(UsersTest, ToggleBlocksAndFreesAnAdministrationAtOnce) {
  sign_on("JAN");
  add_user("PIET", "Piet Peters");
  auto run = form(Request::Change, "PIET");
  Screen f = run.screen();
  f.choose_tab("?CurrentTab", "Beheer");
  ASSERT_EQ(f.rows("?Administraties").size(), 1u);
  f.select_row("?Administraties", 0);
  f.press("?Toggle");
  // Counted while the form is still open, so it is the button that writes the block and not "?OK".
  EXPECT_EQ(count("USERSBLK"), 1);
  rt::ui::ListCell cell = f.list("?Administraties").rows.at(0).cells.at(0);
  EXPECT_EQ(cell.tooltip, "Gebruiker heeft geen toegang tot deze administratie");
  EXPECT_EQ(f.list("?Administraties").icons.at(cell.icon - 1), "Icons\\cross.ico");
  f.press("?Toggle");
  EXPECT_EQ(count("USERSBLK"), 0);
  // The cell is a copy of what the list showed, so it has to be read again after the second press.
  cell = f.list("?Administraties").rows.at(0).cells.at(0);
  EXPECT_EQ(cell.tooltip, "Gebruiker heeft toegang tot deze administratie");
  EXPECT_EQ(f.list("?Administraties").icons.at(cell.icon - 1), "Icons\\tick.ico");
  f.press("?Annuleren");
  run.result();
}

TEST_F(UsersTest, ThePasswordIsNeverShownAndKeptUntilTypedOver) {
  sign_on("JAN");
  std::string hash;
  ASSERT_TRUE(hash_password("geheim", hash));
  add_user("PIET", "Piet Peters", hash);
  struct Case {
    const char* what;
    const char* typed;  // null: untouched
    const char* matches;
  };
  // The cases build on each other: "geheim" survives the first save, "nieuw" replaces it in the
  // second, and the third starts from "nieuw" and empties it.
  for (const Case& c : {Case{"untouched", nullptr, "geheim"}, Case{"typed over", "nieuw", "nieuw"},
                        Case{"emptied", "", ""}}) {
    SCOPED_TRACE(c.what);
    auto run = form(Request::Change, "PIET");
    Screen f = run.screen();
    EXPECT_EQ(f.value("?USR:WACHTWOORD").find('$'), std::string::npos);
    if (c.typed != nullptr) f.type("?USR:WACHTWOORD", c.typed);
    // The name changes in each case, so there is something to save even when the password field is
    // left alone.
    f.type("?USR:NAAM", std::string("Piet ") + c.what);
    f.press("?OK");
    EXPECT_EQ(run.result(), Response::Completed);
    const std::string stored = stored_password("PIET");
    // An emptied field must be stored as empty and not as the hash of an empty text. Anything else
    // must be a hash, so "nieuw" stored as typed would not pass.
    EXPECT_EQ(stored.empty(), std::string(c.matches).empty());
    EXPECT_NE(match_password(stored, c.matches), PasswordMatch::No);
    if (!stored.empty()) {
      EXPECT_TRUE(is_password_hash(stored));
    }
  }
}

TEST_F(UsersTest, DeletingAUserTakesHisRightsAndBlocksAlong) {
  sign_on("JAN");
  add_user("KLAAS", "Klaas Vaak");
  set_right("KLAAS", 200, 1);
  // JAN's right is there as a counterpart: the delete must take the rows of KLAAS only, so exactly
  // this one remains.
  set_right("JAN", 200, 1);
  block_administration("KLAAS", 1);
  // A delete brings up the question straight away, without the form before it.
  auto run = form(Request::Delete, "KLAAS");
  EXPECT_EQ(message_of(run, rt::MessageAnswer::Yes),
            "Bevestig verwijderen: Weet u zeker dat u het geselecteerde record wilt verwijderen?");
  EXPECT_EQ(run.result(), Response::Completed);
  EXPECT_EQ(count("USERS"), 1);
  EXPECT_EQ(count("USERSBEV"), 1);  // JAN's
  EXPECT_EQ(count("USERSBLK"), 0);
}

TEST_F(UsersTest, RefusalsStoreNothing) {
  sign_on("JAN");
  add_user("KLAAS", "Klaas Vaak");
  add_user("PIET", "Piet Peters");
  SignedOnElsewhere piet("PIET");
  ASSERT_TRUE(piet.ok());
  const std::string keeps =
      "Gebruikers: Er moet ten minste één gebruiker overblijven met de rechten \"Beheer\" en \"Gebruikers\".";
  // Makes the action for one code: it starts the delete, returns the message that comes, and
  // expects the procedure to end as Cancelled. The code is kept as a pointer, which is fine for
  // the string literals used here.
  auto deleting = [this](const char* code) {
    return [this, code] {
      auto run = form(Request::Delete, code);
      const std::string message = message_of(run);
      EXPECT_EQ(run.result(), Response::Cancelled);
      return message;
    };
  };
  struct Case {
    const char* what;
    std::function<void()> setup;
    std::function<std::string()> act;  // the message it meets
    std::string message;
  };
  // The cases share one database and their setups add up, so their order counts. After the fourth
  // setup only JAN has both 900 and 904. The last setup adds BAAS, who has every right for want of
  // rows, and takes 904 from JAN, which leaves BAAS as the only manager.
  const Case cases[] = {
      {"a blank code", nullptr,
       [this] {
         auto run = form(Request::Insert);
         Screen f = run.screen();
         f.type("?USR:NAAM", "Zonder code");
         f.press("?OK");
         const std::string message = message_of(run);
         EXPECT_TRUE(f.open());
         give_up(run, f);
         return message;
       },
       "Fout: De waarde voor Code moet worden ingevuld."},
      {"deleting oneself", nullptr, deleting("JAN"),
       "Gebruikers: U kunt de gebruiker waarmee u bent aangemeld niet verwijderen."},
      {"deleting a user signed on elsewhere", nullptr, deleting("PIET"),
       "Gebruikers: Gebruiker PIET is aangemeld op een ander station en kan nu niet worden verwijderd."},
      {"refusing the last manager his rights",
       [this] {
         set_right("KLAAS", 904, 1);
         set_right("PIET", 900, 1);
       },
       [this] {
         auto run = form(Request::Change, "JAN");
         Screen f = run.screen();
         f.check(box(904), false);
         f.press("?OK");
         const std::string message = message_of(run);
         EXPECT_TRUE(f.open());
         give_up(run, f);
         return message;
       },
       keeps},
      {"deleting the last manager",
       [this] {
         add_user("BAAS", "De baas");
         set_right("JAN", 904, 1);
       },
       deleting("BAAS"), keeps},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.setup) c.setup();
    // Counted after the setup, so the rows that the setup itself adds are not taken for something
    // the refused action stored.
    const std::int64_t users = count("USERS"), rights = count("USERSBEV");
    EXPECT_EQ(c.act(), c.message);
    EXPECT_EQ(count("USERS"), users);
    EXPECT_EQ(count("USERSBEV"), rights);
  }
}

}  // namespace
}  // namespace ovadmin::testing
