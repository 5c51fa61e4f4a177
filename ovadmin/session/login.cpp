// AANMELDEN: the login window. It checks the user code and password against USERS, keeps one
// sign-on per user code by holding the user's USERSACT row for as long as the signing-on
// thread (the frame's) runs, and loads the user and the user's rights into the session's
// globals.

#include <array>
#include <chrono>
#include <climits>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <sodium.h>

#include "ovadmin/ovadmin.h"
#include "runtime/core/fault.h"
#include "ovadmin/session/login_throttle.h"
#include "ovadmin/session/password.h"
#include "ovadmin/session/password_hash.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovlogic/relation_marks.h"
#include "ovlogic/rights_table.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "runtime/core/date.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"
#include "runtime/ui/window.h"
#include "runtime/ui/window_manager.h"

namespace ovadmin {

namespace {

namespace ui = rt::ui;
using rt::FileManager;
using rt::Severity;
using rt::ui::Next;
using rt::data::Status;

constexpr std::string_view mismatch_text = "Uw gebruikerscode en wachtwoord komen niet overeen.";
constexpr std::string_view elsewhere_text = "U bent reeds aangemeld op een ander station.";
constexpr std::string_view no_session_text = "Er kan geen actieve ID worden aangemaakt.";

// The user a new installation starts with.
constexpr std::string_view first_user_code = "ADMIN";
constexpr std::string_view first_user_name = "Beheerder";

constexpr int first_right = 1;
constexpr int last_right = 999;
constexpr std::int16_t first_dossier_right = 520;
constexpr int dossier_rights = 5;

using Rights = std::array<std::uint8_t, last_right + 1>;  // [0] unused

// What became of an attempt: nothing to say (it may go on), a refusal to show, or a failure
// the file manager has already shown.
struct Refusal {
  std::string text;  // empty: already shown
};
using Outcome = std::optional<Refusal>;

// On an installation without users nobody could sign on: the first start makes the user
// ADMIN without a password and makes passwords compulsory, so that the first sign-on asks
// ADMIN for one. Two workstations starting at once make one ADMIN: the second finds it there.
void create_first_user_if_none() {
  FileManager& users = *Access::USERS;
  const rt::OpenGuard open(users, {.report = false});
  if (!open) return;  // the login's own open reports it
  std::int64_t count = -1;
  if (users.table_store()->count(count) == Status::Ok && count == 0) {
    rt::Transaction t({&users, Access::CONFIGURATIE});
    if (t.status() != Status::Ok) {
      users.report(FileManager::Operation::Insert, t.status());
    } else {
      if (sodium_init() < 0) rt::fault<std::runtime_error>("libsodium kan niet worden gestart");
      USR.clear();
      USR.CODE = first_user_code;
      USR.NAAM = first_user_name;
      USR.ID = 100000000 + static_cast<std::int64_t>(randombytes_uniform(900000000));
      const Status st = users.try_insert();
      if (st == Status::Ok) {
        // PUTCONFIGURATIE writes on this thread's connection to the same store: inside t.
        if (Ovlogic::PUTCONFIGURATIE("UserPasswordRequired", "1") == 0) {
          const Status committed = t.commit();
          if (committed == Status::Ok) GLO::VERPLICHTWACHTWOORD = 1;
          else users.report(FileManager::Operation::Insert, committed);
        }
      } else if (st != Status::DuplicateKey) {
        users.report(FileManager::Operation::Insert, st);
      }
    }
    USR.clear();
  }
}

// The rights of `code` as the rights table gives them; a right without a record has its level
// without a row (allowed, or not restricted), a number outside 1..999 is ignored. False when the table cannot be read (shown):
// nobody signs on with rights that could not be checked.
bool read_rights(std::string_view code, Rights& rights) {
  rights[0] = 0;
  for (int right = first_right; right <= last_right; ++right) rights[right] = ovlogic::level_without_row(right);
  FileManager& bev = *Access::USERSBEV;
  const rt::OpenGuard open(bev);
  if (!open) return false;
  USB.clear();
  USB.USER = code;
  USB.ACTIVITEIT = SHRT_MIN;
  bev.set_from(USB.UserKey);
  Status st;
  while ((st = bev.try_next()) == Status::Ok && rt::compare_nocase(USB.USER.str(), code) == 0) {
    const std::int64_t right = USB.ACTIVITEIT;
    if (right >= first_right && right <= last_right) rights[right] = static_cast<std::uint8_t>(USB.BEVOEGHEID.value());
  }
  const bool read = st == Status::Ok || st == Status::RecordNotAvailable;
  if (!read) bev.report(FileManager::Operation::Read, st);
  return read;
}

// Holds the user's USERSACT row, adding it the first time the user signs on. The hold is the
// store's, on this thread's connection: on the data server a session lock that the server lets
// go when the workstation's connection ends, on the embedded store a lock on the database's
// hold file that the system lets go when the program ends, however it ends. The table stays open on this
// thread for the rest of its life, so that nothing closing it lets the hold go.
Outcome take_session(std::string_view code) {
  FileManager& act = *Access::USERSACT;
  rt::OpenGuard open(act);
  if (!open) return Refusal{};
  Outcome outcome = Refusal{std::string(no_session_text)};
  // Two rounds: another workstation may add the row between our read and our insert.
  for (int round = 0; round < 2; ++round) {
    USA.clear();
    USA.CODE = code;
    Status st = act.try_fetch(USA.Codekey);
    if (st == Status::NoRecord) {
      USA.clear();
      USA.CODE = code;
      st = act.try_insert();
      if (st == Status::DuplicateKey) continue;
      if (st != Status::Ok) break;
    } else if (st != Status::Ok) {
      act.report(FileManager::Operation::Read, st);
      outcome = Refusal{};
      break;
    }
    st = act.table_store()->hold(act.position().row);
    if (st == Status::Ok) {
      open.keep_open();
      return std::nullopt;
    }
    if (st == Status::RecordLocked) {
      outcome = Refusal{std::string(elsewhere_text)};
    } else {
      act.report(FileManager::Operation::Read, st);
      outcome = Refusal{};
    }
    break;
  }
  return outcome;
}

rt::DateNum earliest_date() { return rt::make_date(2000, 1, 1); }
rt::DateNum latest_date() { return rt::make_date(2099, 12, 31); }

// What the login window's entries show.
struct LoginValues {
  std::string code;
  std::string password;
  rt::DateNum date = 0;
};

ui::WindowSpec login_window(LoginValues& v) {
  ui::WindowSpec spec{.caption = "Aanmelden", .icon = "Icons\\key.ico"};
  spec.controls = {
      ui::sheet("?Sheet",
                {ui::tab("Algemeen",
                         {ui::row({ui::prompt("Gebruikerscode:"),
                                   ui::entry("?Gebruikerscode", ui::bind(v.code), "@s8")
                                       .tip("Voer hier uw gebruikerscode in")}),
                          ui::row({ui::prompt("Wachtwoord:"),
                                   ui::entry("?Wachtwoord", ui::bind(v.password), "@s8").password()
                                       .tip("Voer hier uw wachtwoord in")}),
                          ui::row({ui::prompt("Boekingsdatum:"),
                                   ui::entry("?GLO:BOEKINGSDATUM", ui::bind(v.date), "@d6-b")
                                       .tip("Geef hier de datum op waarop u wilt boeken")
                                       .range(earliest_date(), latest_date())})})}),
      // Shown only while an attempt waits after failures.
      ui::string("?Wachten", "").hidden(),
      ui::row({ui::button("?OK", "OK").tip("Aanmelden bij de applicatie").default_button(),
               ui::button("?Annuleren", "Annuleren").tip("Aanmelden afbreken en applicatie afsluiten")}),
  };
  return spec;
}

class LoginWindow final : public ui::WindowManager {
public:
  LoginWindow(ui::Window& w, LoginValues& values)
      : WindowManager(w, "Aanmelden"), code(values.code), password(values.password), date(values.date) {
    code_entry_ = w.id_of("?Gebruikerscode");
    password_entry_ = w.id_of("?Wachtwoord");
    date_entry_ = w.id_of("?GLO:BOEKINGSDATUM");
    wait_line_ = w.id_of("?Wachten");
    ok_button_ = w.id_of("?OK");
    set_settings(Ovadmin::settings());
    set_ok_control(w.id_of("?OK"));
    set_cancel_control(w.id_of("?Annuleren"));
  }

  bool init() override {
    date = rt::today();
    accepted_date_ = date;
    GLO::BOEKINGSDATUM = date;
    return WindowManager::init();
  }

  Next take_accepted(const ui::Event& e) override {
    if (e.control == date_entry_) {
      if (date < earliest_date() || date > latest_date()) {
        date = accepted_date_;
        window().display(date_entry_);
        window().select(date_entry_);
        return Next::Handled;
      }
      accepted_date_ = date;
      GLO::BOEKINGSDATUM = date;
      return Next::Default;
    }
    return WindowManager::take_accepted(e);
  }

  Next take_completed() override {
    if (window().control(date_entry_).invalid) {
      window().select(date_entry_);
      return Next::Handled;
    }
    const std::string entered(rt::rtrim(code));
    if (entered.empty()) {
      window().select(code_entry_);
      return Next::Handled;
    }
    bool in_the_clear = false;
    Rights rights{};
    Outcome refused = check_password(entered, in_the_clear);
    if (!refused && !read_rights(USR.CODE.str(), rights)) refused = Refusal{};
    if (!refused) refused = take_session(USR.CODE.str());
    if (refused) {
      if (!refused->text.empty())
        ovlogic::tell({.title = "Aanmelden mislukt",
                       .text = refused->text,
                       .icon = rt::MessageIcon::Stop});
      sodium_memzero(password.data(), password.size());
      password.clear();
      window().display();
      // Most failures are a mistyped password: the code is kept and the password typed anew.
      window().select(password_entry_);
      return Next::Handled;
    }
    if (in_the_clear) replace_password_in_the_clear();
    // A user who must have a password and has none chooses one now; giving that up gives up
    // the sign-on, and the program ends as it does when the login is cancelled.
    if (GLO::VERPLICHTWACHTWOORD != 0 && rt::rtrim(password).empty() && !choose_password_at_sign_on()) {
      post_cancelled();
      return Next::Handled;
    }
    sign_on(rights);
    return WindowManager::take_completed();
  }

private:
  // Reads the user into the USERS buffer and checks the password; refuses an unknown code
  // and a wrong password alike, after the same wait and in about the same time.
  Outcome check_password(const std::string& entered, bool& in_the_clear) {
    wait_for_password_check(entered, [this](std::chrono::milliseconds wait) { show_wait(wait); });
    FileManager& users = *Access::USERS;
    USR.clear();
    USR.CODE = entered;
    const Status st = users.try_fetch(USR.CodeKey);
    if (st != Status::Ok && st != Status::NoRecord) {
      users.report(FileManager::Operation::Read, st);
      return Refusal{};
    }
    const PasswordMatch match =
        st == Status::Ok ? match_password(USR.WACHTWOORD.str(), password) : PasswordMatch::No;
    if (st != Status::Ok) spend_password_check(password);
    note_password_check(entered, match != PasswordMatch::No);
    if (match == PasswordMatch::No) return Refusal{std::string(mismatch_text)};
    in_the_clear = match == PasswordMatch::YesInTheClear;
    return std::nullopt;
  }

  // The wait after failed attempts can last half a minute: the window says that it waits, and
  // takes no second OK meanwhile.
  void show_wait(std::chrono::milliseconds wait) {
    ui::Window& w = window();
    const bool waiting = wait.count() > 0;
    if (waiting) {
      const auto seconds = std::chrono::ceil<std::chrono::seconds>(wait).count();
      w.set_text(wait_line_, "Even geduld: na een mislukte poging wacht het aanmelden " + std::to_string(seconds) +
                                 (seconds == 1 ? " seconde." : " seconden."));
    }
    w.hide(wait_line_, !waiting);
    w.enable(ok_button_, !waiting);
    w.set_busy(waiting);
    w.publish();
  }

  // A password an older version stored in the clear has let its user in; from now on only its
  // hash is kept. Should the write fail, the next sign-on tries again.
  void replace_password_in_the_clear() {
    FileManager& users = *Access::USERS;
    FileManager::State before = users.save_state();
    if (!set_user_password(USR, password) || users.try_update() != Status::Ok) users.restore_state(before);
  }

  void sign_on(const Rights& rights) {
    GLO::BOEKINGSDATUM = date;
    GLO::USER = USR.CODE.str();
    GLO::USERID = static_cast<std::int32_t>(USR.ID.value());
    GLO::USERNAME = USR.NAAM.str();
    GLO::USERADMINISTRATIE = static_cast<std::int16_t>(USR.ADMINISTRATIE.value());
    GLO::USEREMAIL = USR.EMAIL.str();
    GLO::USERAFZENDER = static_cast<std::uint8_t>(USR.AFZENDER.value());
    GLO::USERMAP = USR.MAP.str();
    GLO::BOEKJAAR = static_cast<std::int16_t>(rt::year_of(date));

    for (int right = first_right; right <= last_right; ++right) GLO::USERBEVOEGDHEID[right] = rights[right];
    const std::string user = GLO::USER.get();
    std::uint8_t dossiers = 0;
    for (int k = 0; k < dossier_rights; ++k)
      if (Ovlogic::GETBEVOEGDHEID(user, static_cast<std::int16_t>(first_dossier_right + k)) != 1)
        dossiers = static_cast<std::uint8_t>(dossiers | (1 << k));
    GLO::USERDOSSIERTOEGANG = dossiers;
    GLO::ALLEENEIGENORDERSFACTUREN = ovlogic::held_to_own_region() ? 1 : 0;

    fill_app_users();
  }

  static void fill_app_users() {
    FileManager& users = *Access::USERS;
    FileManager::State before = users.save_state();
    GLO::APPUSERS.clear();
    users.set();
    while (users.try_next() == Status::Ok)
      GLO::APPUSERS.add({USR.CODE.str(), USR.NAAM.str(), static_cast<std::int32_t>(USR.ID.value())});
    users.restore_state(before);
  }

  std::string& code;
  std::string& password;
  rt::DateNum& date;
  ui::ControlId code_entry_ = 0, password_entry_ = 0, date_entry_ = 0, wait_line_ = 0, ok_button_ = 0;
  rt::DateNum accepted_date_ = 0;
};

}  // namespace

}  // namespace ovadmin

std::uint8_t AANMELDEN() {
  using namespace ovadmin;
  create_first_user_if_none();
  ui::Response response = ui::Response::Cancelled;
  ovlogic::run_window({Access::USERS}, nullptr, [&response](const ui::Call&) {
    LoginValues values;
    ui::Window w(login_window(values));
    LoginWindow m(w, values);
    response = m.run();
    sodium_memzero(values.password.data(), values.password.size());
    return response;
  });
  return response == ui::Response::Completed ? 0 : 1;
}
