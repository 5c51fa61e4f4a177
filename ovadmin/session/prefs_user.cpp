// UPDATEVOORKEURENGEBRUIKER: the signed-on user's own preferences. The window edits copies:
// the settings file's section of the user, the user's temporary folder (USR:MAP) and the
// session values change together on "OK", and not at all on "Annuleren".

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ovadmin/ovadmin.h"
#include "ovadmin/session/prefs_folders.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/windows.h"
#include "ovlogic/work_files.h"
#include "runtime/core/ini.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/data/file_manager.h"
#include "runtime/ui/kit/settings_form.h"
#include "runtime/ui/window.h"

namespace ovadmin {

namespace {

namespace ui = rt::ui;
using ovlogic::SettingEntry;
using ovlogic::SettingWriter;

// The entry's name, which also gives the prompt its name (with ":Prompt" added) and tells a
// refusal which control it is about.
constexpr std::string_view folder_control = "?GLO:USERMAP";

// The window's copies: one per entry of the user's section that it writes, and the folder.
struct UserPrefs {
  // Map nodes stay where they are when others are added, so the references handed to ui::bind
  // remain valid. std::less<> lets find take a string_view without making a string of it first.
  std::map<std::string, std::string, std::less<>> values;
  std::string folder;

  // The key must be one that read_user_prefs put in. Unlike the map's own operator[], this adds
  // nothing for an unknown key: find would give end(), which may not be dereferenced.
  std::string& operator[](std::string_view key) { return values.find(key)->second; }
};

// The switches the window reads from the file; the others show the session's values.
bool read_from_file(const SettingEntry& e) { return e.current == nullptr; }

UserPrefs read_user_prefs() {
  UserPrefs p;
  const rt::IniFile ini(CON::VOORKEUREN.get());
  for (const SettingEntry& e : ovlogic::user_settings()) {
    // store_user_prefs filters on the same writer, which is why its lookups there always find a
    // value.
    if (e.writer != SettingWriter::User) continue;
    // An entry with a current function starts from what the session holds now, even if the file
    // says otherwise; without one, the value comes from the file. emplace keeps the first value if
    // a key came twice.
    p.values.emplace(std::string(e.key), read_from_file(e)
                                             ? ovlogic::read_user_setting(ini, GLO::USER.get(), e.key)
                                             : e.current());
  }
  p.folder = GLO::USERMAP.get();
  return p;
}

// The control is named after the key: "MDItabbladen" becomes "?MDItabbladen", the name on_accepted
// compares with. The key must be in p already.
ui::ControlSpec switch_box(UserPrefs& p, std::string_view key, std::string text) {
  return ui::check("?" + std::string(key), std::move(text), ui::bind(p[key]));
}

// The tab style and position only mean something with the tabs on.
void follow_tabs(ui::Window& w, UserPrefs& p) {
  // Values are text, and only exactly "1" counts as on; with "0" or an empty value both lists and
  // their prompts are disabled.
  const bool tabs = p["MDItabbladen"] == "1";
  for (const char* name : {"?MDItype:Prompt", "?MDItype", "?MDIpositie:Prompt", "?MDIpositie"})
    w.enable(w.id_of(name), tabs);
}

bool store_user_prefs(const UserPrefs& p) {
  // The entries are gathered first and handed over in a single put_all, so there is one result for
  // the whole section.
  std::vector<rt::IniEntry> entries;
  const std::string section = ovlogic::user_section(GLO::USER.get());
  for (const SettingEntry& e : ovlogic::user_settings())
    if (e.writer == SettingWriter::User)
      entries.push_back({section, std::string(e.key), p.values.find(e.key)->second});
  return rt::IniFile(CON::VOORKEUREN.get()).put_all(entries);
}

}  // namespace

rt::ui::Response run_user_preferences() {
  // The bindings and the callbacks below refer to this one object, so it has to outlive the form;
  // it does, because the form runs before this function returns.
  UserPrefs p = read_user_prefs();

  ui::SettingsFormDecl d{
      .procedure = "UpdateVoorkeurenGebruiker", .caption = "Voorkeuren", .icon = "Icons\\preferences.ico"};
  d.tabs = {ui::tab(
      "Algemeen",
      {switch_box(p, "MDItabbladen", "MDI tabbladen tonen"),
       ui::row({ui::prompt("Soort:", "?MDItype:Prompt"),
                ui::drop_list("?MDItype", ui::bind(p["MDItype"]),
                              "Standaard|#S|Zwart/wit|#Z|Kleur|#K|Vierkant|#V|Blok|#B")}),
       ui::row({ui::prompt("Positie:", "?MDIpositie:Prompt"),
                ui::drop_list("?MDIpositie", ui::bind(p["MDIpositie"]), "Boven|#B|Onder|#O")}),
       switch_box(p, "MDIscrollbars", "MDI schuifbalken activeren"),
       switch_box(p, "SkipPrinterOmleiding", "Printwerk niet omleiden naar (netwerk) voorkeur printers"),
       switch_box(p, "ReminderPopupVerkoop", "Klant herinnering als popup (factuur/order)"),
       switch_box(p, "ReminderPopupInkoop", "leverancier herinnering als popup (order)"),
       switch_box(p, "CRMautostart", "CRM automatisch openen"),
       switch_box(p, "OnlineOrderindicator", "Indicator nieuwe online orders activeren"),
       switch_box(p, "OnlineMeldingindicator", "Meldingen onlinebestelsysteem activeren"),
       switch_box(p, "WooCommerceOrderindicator", "Indicator nieuwe WooCommerce orders activeren"),
       ui::row({ui::prompt("Map tijdelijke bestanden:", std::string(folder_control) + ":Prompt"),
                ui::entry(std::string(folder_control), ui::bind(p.folder), "@s80")
                    .tip("Map waar tijdelijke bestanden worden aangemaakt/opgeslagen")})})};
  // Sets the lists right for the values just read; after that only accepting the tabs switch can
  // change them.
  d.on_open = [&p](ui::Window& w) { follow_tabs(w, p); };
  d.on_accepted = [&p](ui::Window& w, const std::string& name) {
    if (name == "?MDItabbladen") follow_tabs(w, p);
  };
  // An empty folder leaves the temporary files to the workstation's folder.
  d.check = [&p]() -> ui::Verdict {
    // Trailing blanks are dropped first, so a field of only spaces passes as empty without the
    // folder being tested.
    const std::string folder(rt::rtrim(p.folder));
    if (folder.empty() || Ovlogic::temp_folder_usable(folder)) return ui::passed();
    return ui::refuse(std::string(folder_control), unusable_temp_folder_text(folder));
  };
  d.tables = {Access::USERS};
  d.save = [&p]() -> ui::Verdict {
    // The code has to be in the record before the fetch, which looks it up through CodeKey.
    USR.CODE = GLO::USER.get();
    // A user without a record keeps only the settings file's part.
    if (Access::USERS->try_fetch(USR.CodeKey) == rt::data::Status::Ok) {
      USR.MAP = p.folder;
      // Returning here keeps the settings file untouched when the user's record cannot be updated;
      // the file is written last.
      if (Access::USERS->update() != rt::Severity::Benign) return ui::refuse(std::string(folder_control));
    }
    if (!store_user_prefs(p)) return ui::refuse({}, settings_file_refusal());
    return ui::passed();
  };
  d.saved = [&p] {
    // Only now does the session take over the new values. An entry without a load function is
    // skipped: its value is in the file alone.
    for (const SettingEntry& e : ovlogic::user_settings())
      if (e.writer == SettingWriter::User && e.load != nullptr) e.load(p[e.key]);
    GLO::USERMAP = p.folder;
    ovlogic::tell({.title = "Activeren",
                   .text = "U moet Ovrim opnieuw starten om de wijzigingen te activeren.",
                   .icon = rt::MessageIcon::Information});
  };

  // Stays Cancelled if run_window never gets to call the function below.
  rt::ui::Response response = rt::ui::Response::Cancelled;
  ovlogic::run_window({Access::USERS}, Ovadmin::settings(), [&](const rt::ui::Call& call) {
    response = ui::run_settings_form(d, call);
    return response;
  });
  return response;
}

}  // namespace ovadmin

void UPDATEVOORKEURENGEBRUIKER() { ovadmin::run_user_preferences(); }
