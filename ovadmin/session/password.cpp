// UPDATEWACHTWOORD: the signed-on user changes the password of the own user record. The form
// works on the USERS record buffer its caller fetched; only the hash of the new password is
// stored.

#include "ovadmin/session/password.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <sodium.h>

#include "ovadmin/ovadmin.h"
#include "ovadmin/session/login_throttle.h"
#include "ovadmin/session/password_hash.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovlogic/checks.h"
#include "ovlogic/windows.h"
#include "runtime/core/errors.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/relation_manager.h"
#include "runtime/ui/form_manager.h"
#include "runtime/ui/window.h"

namespace ovadmin {

bool set_user_password(USERS& user, std::string_view password) {
  std::string stored;
  if (!hash_password(password, stored)) return false;
  if (rt::char_count(stored) > static_cast<std::size_t>(user.WACHTWOORD.size())) return false;
  user.WACHTWOORD = stored;
  sodium_memzero(stored.data(), stored.size());
  return true;
}

namespace {

namespace ui = rt::ui;
using rt::Severity;
using rt::ui::Next;

constexpr std::string_view mismatch_text =
    "De verificatie van het wachtwoord is niet juist, u heeft mogelijk een typefout gemaakt.";
constexpr std::string_view compulsory_text = "U bent verplicht een wachtwoord op te geven.";
constexpr std::string_view not_stored_text = "Het wachtwoord kan niet worden opgeslagen.";
constexpr std::string_view wrong_old_text = "Het oude wachtwoord is niet juist.";
constexpr std::string_view changed_text = "Uw wachtwoord is gewijzigd.";
constexpr std::string_view removed_text = "Uw wachtwoord is verwijderd.";

struct PasswordValues {
  std::string old_password;
  std::string new_password;
  std::string verification;

  ~PasswordValues() {
    for (std::string* s : {&old_password, &new_password, &verification}) sodium_memzero(s->data(), s->size());
  }
};

ui::WindowSpec password_window(PasswordValues& v) {
  ui::WindowSpec spec{.caption = "Wijzigen eigen wachtwoord", .icon = "Icons\\change_password.ico"};
  spec.controls = {
      ui::string("?Uitleg1", "Met deze optie kunt u uw wachtwoord wijzigen. Voer eerst"),
      ui::string("?Uitleg2", "uw oude wachtwoord in en vervolgens tweemaal het"),
      ui::string("?Uitleg3", "nieuwe wachtwoord."),
      ui::row({ui::prompt("Oude wachtwoord:", "?LOC:WachtwoordOud:Prompt"),
               ui::entry("?LOC:WachtwoordOud", ui::bind(v.old_password), "@s8").password()
                   .tip("Voer hier uw huidige wachtwoord in")}),
      ui::row({ui::prompt("Nieuwe wachtwoord:", "?LOC:WachtwoordNieuw:Prompt").disabled(),
               ui::entry("?LOC:WachtwoordNieuw", ui::bind(v.new_password), "@s8").password()
                   .tip("Voer hier uw nieuwe wachtwoord in")
                   .disabled()}),
      ui::row({ui::prompt("Verificatie:", "?LOC:WachtwoordVerificatie:Prompt").disabled(),
               ui::entry("?LOC:WachtwoordVerificatie", ui::bind(v.verification), "@s8").password().disabled()}),
      ui::row({ui::button("?OK", "OK").default_button().disabled(), ui::button("?Annuleren", "Annuleren")}),
  };
  return spec;
}

// Where the form was called from: the menu, or the sign-on of a user who must choose one.
enum class Caller : std::uint8_t { Menu, SignOn };

class PasswordForm final : public ui::FormManager {
public:
  PasswordForm(ui::Window& w, ui::Request request, PasswordValues& values, Caller caller)
      : FormManager(w, "UpdateWachtwoord", *Access::USERS, *Relate::USERS, request), v_(values), caller_(caller) {
    old_entry_ = w.id_of("?LOC:WachtwoordOud");
    new_entry_ = w.id_of("?LOC:WachtwoordNieuw");
    for (const char* name : {"?LOC:WachtwoordNieuw:Prompt", "?LOC:WachtwoordNieuw",
                             "?LOC:WachtwoordVerificatie:Prompt", "?LOC:WachtwoordVerificatie", "?OK"})
      opened_by_old_.push_back(w.id_of(name));
    set_settings(Ovadmin::settings());
    set_captions({"Wijzigen eigen wachtwoord", "", "Wijzigen eigen wachtwoord"});
    set_ok_control(w.id_of("?OK"));
    set_cancel_control(w.id_of("?Annuleren"));
  }

  bool init() override {
    if (request() == ui::Request::Change && rt::rtrim(USR.WACHTWOORD.str()).empty()) explain_first_password();
    const bool opened = FormManager::init();
    if (opened && request() == ui::Request::Change) check_old_password();
    return opened;
  }

  Next take_accepted(const ui::Event& e) override {
    const Next s = FormManager::take_accepted(e);
    if (s == Next::Default && e.control == old_entry_) check_old_password();
    return s;
  }

  Next take_completed() override {
    if (request() != ui::Request::Change) return FormManager::take_completed();
    if (!old_confirmed_) return Next::Handled;
    if (compulsory() && rt::rtrim(v_.new_password).empty()) return refuse_close();
    if (rt::rtrim(v_.new_password) != rt::rtrim(v_.verification)) {
      Ovlogic::FOUTIEVEINVOER(mismatch_text);
      v_.new_password.clear();
      v_.verification.clear();
      window().display();
      window().select(new_entry_);
      return Next::Handled;
    }
    if (!set_user_password(USR, v_.new_password)) {
      Ovlogic::FOUTIEVEINVOER(not_stored_text);
      return Next::Handled;
    }
    const bool removed = rt::rtrim(v_.new_password).empty();
    const Next next = FormManager::take_completed();
    // From the menu the user is told that it worked; at the sign-on the program going on says so.
    if (next == Next::Close && response() == ui::Response::Completed && caller_ == Caller::Menu)
      ovlogic::tell({.title = "Wijzigen eigen wachtwoord",
                     .text = std::string(removed ? removed_text : changed_text),
                     .icon = rt::MessageIcon::Information});
    return next;
  }

private:
  static bool compulsory() { return GLO::VERPLICHTWACHTWOORD != 0; }

  Next refuse_close() {
    Ovlogic::FOUTIEVEINVOER(compulsory_text);
    window().select(new_entry_);
    return Next::Handled;
  }

  // A user without a password has no old one to type: the old-password entry goes, and the
  // text says what to do instead. At the sign-on, cancelling gives up the sign-on.
  void explain_first_password() {
    ui::Window& w = window();
    for (const char* name : {"?LOC:WachtwoordOud:Prompt", "?LOC:WachtwoordOud"}) w.hide(w.id_of(name));
    w.set_text(w.id_of("?Uitleg1"), "U heeft nog geen wachtwoord. Kies een wachtwoord van");
    w.set_text(w.id_of("?Uitleg2"), "ten hoogste acht tekens en voer het tweemaal in.");
    const ui::ControlId third = w.id_of("?Uitleg3");
    if (caller_ == Caller::SignOn) {
      w.set_text(third, "Met Annuleren breekt u het aanmelden af.");
      w.set_tooltip(w.id_of("?Annuleren"), "Aanmelden afbreken en applicatie afsluiten");
    } else {
      w.hide(third);
    }
  }

  // The new password can be typed once the old one is confirmed. A user without a password
  // confirms it by leaving the old-password entry empty. Wrong guesses are slowed down as at
  // the login: the signed-on user's screen may be left unattended.
  void check_old_password() {
    const std::string code = USR.CODE.str();
    const bool typed = !rt::rtrim(v_.old_password).empty();
    if (typed)
      wait_for_password_check(code, [this](std::chrono::milliseconds wait) {
        window().set_busy(wait.count() > 0);
        window().publish();
      });
    const bool confirmed = match_password(USR.WACHTWOORD.str(), v_.old_password) != PasswordMatch::No;
    if (typed) note_password_check(code, confirmed);
    old_confirmed_ = confirmed;
    for (ui::ControlId id : opened_by_old_) window().enable(id, confirmed);
    if (confirmed) {
      window().select(new_entry_);
    } else if (typed) {
      // Said at once: otherwise the user is left wondering why the new entries stay closed.
      Ovlogic::FOUTIEVEINVOER(wrong_old_text);
      sodium_memzero(v_.old_password.data(), v_.old_password.size());
      v_.old_password.clear();
      window().display(old_entry_);
      window().select(old_entry_);
    }
  }

  PasswordValues& v_;
  Caller caller_;
  ui::ControlId old_entry_ = 0, new_entry_ = 0;
  std::vector<ui::ControlId> opened_by_old_;
  bool old_confirmed_ = false;
};

void run_password_form(Caller caller) {
  rt::FileManager& users = *Access::USERS;
  ovlogic::run_window({users}, nullptr, [&users, caller](const ui::Call& call) {
    rt::ErrorObject errors;
    if (call.request == ui::Request::Insert) {
      errors.throw_message(25);
      return ui::Response::Cancelled;
    }
    if (call.request == ui::Request::Delete) {
      errors.throw_message(14);
      return ui::Response::Cancelled;
    }
    // The caller fetched the user; a buffer that was filled otherwise is read again by its code.
    if (!users.position() && users.fetch(USR.CodeKey) != Severity::Benign) return ui::Response::Cancelled;
    PasswordValues values;
    ui::Window w(password_window(values));
    PasswordForm form(w, call.request == ui::Request::Change ? ui::Request::Change : ui::Request::View, values,
                      caller);
    return form.run();
  });
}

}  // namespace

bool choose_password_at_sign_on() {
  return ovlogic::call_window([] { run_password_form(Caller::SignOn); }, ui::Request::Change) ==
         ui::Response::Completed;
}

}  // namespace ovadmin

void UPDATEWACHTWOORD() { ovadmin::run_password_form(ovadmin::Caller::Menu); }
