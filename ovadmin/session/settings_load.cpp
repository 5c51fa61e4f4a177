// OPENADMIN: the open administration's settings from BASISVAR into the session's globals, the
// records every administration needs, the mends an administration of an earlier version takes
// once, the user's reminder list, and the signal that the load has ended.

#include "ovadmin/session/settings_load.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ovadmin/ovadmin.h"
#include "ovadmin/session/workstation_settings.h"
#include "ovbase/connectors/wc_producers.h"
#include "ovbase/dictionary/agri_tables.h"
#include "ovbase/dictionary/crm_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/basis_settings.h"
#include "ovlogic/checks.h"
#include "ovlogic/ledger.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "runtime/core/ini.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"

namespace ovadmin {

namespace {

// ------------------------------------------------------------------------------------------
// The completion signal.

struct LoadState {
  std::mutex mutex;
  std::condition_variable done;
  bool loading = false;
};

LoadState& load_state() {
  static LoadState s;
  return s;
}

// ------------------------------------------------------------------------------------------
// The settings: the catalogue says which key fills which global, with which default, in which
// step; the administration's rows are read once.

// What an absent key gives, from the rows already read where the default is another key.
std::string default_of(const Ovlogic::BasisSetting& s, const Ovlogic::BasisRows& rows) {
  if (s.fallback.kind != Ovlogic::BasisDefaultKind::OtherKey) return Ovlogic::basis_default(s);
  const Ovlogic::BasisSetting* other = Ovlogic::find_basis_setting(s.fallback.text);
  if (!other) return {};
  return rows.get(other->key, default_of(*other, rows));
}

std::string value_of(const Ovlogic::BasisSetting& s, const Ovlogic::BasisRows& rows) {
  return rows.has(s.key) ? rows.get(s.key) : default_of(s, rows);
}

// The settings the load reads in `step`, in the catalogue's order.
void load_step(int step, const Ovlogic::BasisRows& rows) {
  using When = Ovlogic::BasisLoadWhen;
  const bool own_server = !rows.get("SMTP:Server").empty();
  const std::string user_address = GLO::USEREMAIL.get();
  const bool user_sends = GLO::USERAFZENDER.load() == 1 && !user_address.empty();
  for (const Ovlogic::BasisSetting& s : Ovlogic::basis_settings()) {
    if (s.load_step != step || !s.global) continue;
    switch (s.load_when) {
      case When::Always:
        s.global.assign(value_of(s, rows));
        break;
      case When::UnlessUserSends:
        s.global.assign(user_sends ? user_address : value_of(s, rows));
        break;
      case When::OwnMailServer:
        if (own_server) s.global.assign(value_of(s, rows));
        break;
      case When::WithGLN:
        // Without a location number the documents are not exchanged: the defaults, not what
        // the administration opened before had.
        s.global.assign(GLO::AANGEVERGLN.get().empty() ? default_of(s, rows) : value_of(s, rows));
        break;
    }
  }
  // Switching from an administration with a mail server of its own back to one without puts
  // the workstation's server back.
  if (step == 3 && !own_server) load_workstation_mail_settings(rt::IniFile(appset_file()));
}

// 1. The administration's own currency exists.
void ensure_base_currency(const rt::OpenGuard& open) {
  rt::FileManager* file = Access::VALUTA;
  const std::string code = GLO::ADMINVALUTA.get();
  // A blank code names no currency; a record for it would only be in the way.
  if (!open.has(file) || code.empty()) return;
  VAL.clear();
  VAL.CODE = code;
  if (file->try_fetch(VAL.CodeKey) != rt::data::Status::NoRecord) return;
  VAL.clear();
  VAL.CODE = code;
  VAL.NAAM = code == "EUR" ? "Euro" : code == "USD" ? "US Dollar" : "Basis valuta";
  VAL.MUNT = GLO::ADMINMUNT.get();
  VAL.KOERS = 1;
  VAL.AFRONDING = rt::Decimal::from_scaled(1, 2);
  file->insert();
}

// 2. The system accounts the settings name exist.
void ensure_system_accounts(const Ovlogic::BasisRows& rows, const rt::OpenGuard& open) {
  rt::FileManager* file = Access::SCHEMA;
  if (!open.has(file)) return;
  struct Account {
    const char* key;
    const char* name;
    const char* kind;
  };
  for (const Account& a : {Account{"RekeningPeriode", "Periode tussenrekening", "B"},
                           Account{"RekeningSluit", "Systeem sluitrekening", "B"},
                           Account{"RekeningVerschillen", "Betalingsverschillen", "V"}}) {
    const std::int64_t number = ovlogic::setting_integer(rows.get(a.key), std::numeric_limits<std::int32_t>::min(),
                                                         std::numeric_limits<std::int32_t>::max());
    if (number == 0) continue;
    SCH.clear();
    SCH.NUMMER = number;
    if (file->try_fetch(SCH.NummerKey) != rt::data::Status::NoRecord) continue;
    SCH.clear();
    SCH.NUMMER = number;
    SCH.NAAM = a.name;
    SCH.SOORT = a.kind;
    file->try_insert();
  }
}

// 13. The signed-on user's reminders, rebuilt from the activities.
void rebuild_reminders(const rt::OpenGuard& open) {
  GLO::HERINNERING.clear();
  rt::FileManager* file = Access::ACTIVITEIT;
  if (!open.has(file)) return;
  const std::string user = GLO::USER.get();
  file->set(&ACT.HerinneringKey);
  while (file->next() == rt::Severity::Benign)
    if (rt::compare_nocase(ACT.GEBRUIKER.str(), user) == 0) Ovlogic::UPDATECRMQUEUE(1);
}

// 14. The repair statuses a new administration starts with.
void ensure_repair_statuses(const rt::OpenGuard& open) {
  rt::FileManager* file = Access::REPARATIESTATUS;
  if (!open.has(file)) return;
  std::int64_t records = -1;
  if (file->table_store()->count(records) != rt::data::Status::Ok || records != 0) return;
  // The four together or none, so that a second load does not find a table half filled.
  rt::Transaction tx({file});
  if (tx.status() != rt::data::Status::Ok) return;
  static constexpr std::array<const char*, 4> statuses = {
      "In behandeling", "Wacht op akkoord klant", "Wacht op onderdeel", "Bij leverancier"};
  for (std::size_t i = 0; i < statuses.size(); ++i) {
    RPS.clear();
    RPS.NUMMER = static_cast<std::int64_t>(i + 1);
    RPS.OMSCHRIJVING = statuses[i];
    if (file->try_insert() != rt::data::Status::Ok) return;
  }
  tx.commit();
}

// The administration's own mark that its sales entries were mended.
constexpr std::string_view sales_counter_lines_mended = "HerstelTegenboekingVerkoop";

// Once per administration, its tables brought up to date by now: the sales entries posted
// while the invoice posting wrote the debtor line last get it as their counter-booking, line 0,
// each entry in its own transaction. The user hears how many there were, if any. A journal
// that cannot be read, or an entry that cannot be written, leaves the mark unset, so the next
// opening tries again.
void mend_sales_counter_lines(std::int16_t admin, const Ovlogic::BasisRows& rows) {
  if (rows.has(sales_counter_lines_mended)) return;
  const std::optional<int> mended = ovlogic::mend_old_sales_counter_lines();
  if (!mended) return;
  Ovlogic::PUTBASISVAR(admin, sales_counter_lines_mended, "1");
  if (*mended == 0) return;
  ovlogic::tell({.title = "Administratie openen",
                 .text = "Bij " + std::to_string(*mended) +
                         (*mended == 1 ? " verkoopboeking" : " verkoopboekingen") +
                         " is de debiteurregel hersteld als tegenboeking (regel 0).",
                 .icon = rt::MessageIcon::Information,
                 .buttons = rt::MessageButtons::Ok});
}

// How the user knows a secret: where the preferences show it ("Logistiek, GLS: Password"), or
// its key.
std::string secret_name(std::string_view key) {
  const Ovlogic::BasisSetting* s = Ovlogic::find_basis_setting(key);
  if (!s || s->tab == Ovlogic::BasisTab::None || s->text.empty()) return std::string(key);
  std::string text;
  for (char ch : s->text)
    if (ch != '&') text += ch;
  while (!text.empty() && (text.back() == ':' || text.back() == ' ')) text.pop_back();
  std::string where(Ovlogic::basis_tab_text(s->tab));
  if (!s->group.empty()) where += ", " + s->group;
  return where + ": " + text;
}

// Secrets that this workstation cannot open read as empty; the user is asked for them again.
void tell_unreadable_secrets(const Ovlogic::BasisRows& rows) {
  if (rows.unreadable().empty()) return;
  // In the order the preferences show them.
  std::string names;
  for (const Ovlogic::BasisSetting& s : Ovlogic::basis_settings())
    for (const std::string& key : rows.unreadable())
      if (rt::compare_nocase(key, s.key) == 0) names += "\n- " + secret_name(key);
  ovlogic::tell(
      {.title = "Administratie openen",
       .text = "Deze werkplek kan de volgende wachtwoorden en sleutels van de administratie niet lezen:" + names +
               "\n\nHet sleutelbestand van de installatie (" + Ovlogic::installation_key_file().string() +
               ") ontbreekt op deze werkplek of hoort bij een andere installatie. Kopieer het van een andere "
               "werkplek, of geef ze opnieuw op onder Beheer, Administratie.",
       .icon = rt::MessageIcon::Exclamation,
       .buttons = rt::MessageButtons::Ok});
}

void run_settings_load() {
  const std::int16_t admin = GLO::ADMIN.load();
  const rt::OpenGuard open({Access::ACTIVITEIT, Access::BASIS, Access::VALUTA,
                            Access::REPARATIESTATUS, Access::SCHEMA, Access::BASISVAR});

  ensure_base_currency(open);
  const Ovlogic::BasisRows rows = Ovlogic::read_basis_rows(admin);
  ensure_system_accounts(rows, open);
  for (int step = 3; step <= 17; ++step) {
    load_step(step, rows);
    if (step == 12) {
      B2B::VERSIE22ACTIEF = 1;
      ovbase::connectors::WCCREATEAUTH();
    }
    if (step == 13) rebuild_reminders(open);
    if (step == 14) ensure_repair_statuses(open);
  }
  mend_sales_counter_lines(admin, rows);
  tell_unreadable_secrets(rows);
}

// Ends the load's bookkeeping however the load ends.
struct LoadMark {
  LoadMark() { mark_settings_loading(); }
  ~LoadMark() { mark_settings_loaded(); }
  LoadMark(const LoadMark&) = delete;
  LoadMark& operator=(const LoadMark&) = delete;
};

}  // namespace

void mark_settings_loading() {
  LoadState& s = load_state();
  std::lock_guard lock(s.mutex);
  s.loading = true;
}

void mark_settings_loaded() {
  LoadState& s = load_state();
  {
    std::lock_guard lock(s.mutex);
    s.loading = false;
  }
  s.done.notify_all();
}

bool administration_settings_ready() {
  LoadState& s = load_state();
  std::lock_guard lock(s.mutex);
  return !s.loading;
}

void wait_for_administration_settings() {
  LoadState& s = load_state();
  std::unique_lock lock(s.mutex);
  s.done.wait(lock, [&s] { return !s.loading; });
}

bool wait_for_administration_settings(std::chrono::milliseconds timeout) {
  LoadState& s = load_state();
  std::unique_lock lock(s.mutex);
  return s.done.wait_for(lock, timeout, [&s] { return !s.loading; });
}

}  // namespace ovadmin

void OPENADMIN() {
  const ovadmin::LoadMark mark;
  ovadmin::run_settings_load();
}
