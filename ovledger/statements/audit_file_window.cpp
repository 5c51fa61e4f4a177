// "Auditfile (financieel)": the year, the company data the file states, the file's name and the
// choice of cost centres; "OK" writes the file and the window stays open for another year.

#include <filesystem>
#include <string>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/globals.h"
#include "ovledger/ovledger.h"
#include "ovledger/statements/audit_file.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/lookups.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "runtime/core/text.h"
#include "runtime/core/ini.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/settings_form.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"

namespace ovledger::statements {

namespace {

namespace ui = rt::ui;
namespace fs = std::filesystem;

// Collects the choices for an audit file run and starts it. One struct holds what the controls
// edit: it is filled from the session globals, bound by reference into the form's declaration and
// read again by the callbacks. Saving the company data and pressing OK both copy the company
// fields back to the globals. OK then puts the file name in BST::EXPORT and calls ProcessAudit,
// which takes its target from there. The struct must outlive the form, because the controls and
// callbacks refer to it and hold no copy.
struct AuditChoice {
  std::int32_t year = 0;
  std::string name, address, postcode, place, fiscal, vat, file;
  std::int32_t cost_centres = 0;
};

// Passes the working directory as the fallback for "ExportFolder". It is read with an error code,
// so a failure gives an empty path and no exception. Without a preferences file name there is no
// ini file to open, and the setting's default is used.
std::string export_folder() {
  std::error_code ec;
  const fs::path working = fs::current_path(ec);
  if (CON::VOORKEUREN.get().empty()) return ovlogic::setting_default(ovlogic::appset_setting("ExportFolder"), working);
  return rt::stripped(ovlogic::read_appset(rt::IniFile(CON::VOORKEUREN.get()), "ExportFolder", working));
}

// For administration 7 and year 2023 the name ends in 007_2023.XAF.
std::string file_for(std::int32_t year) { return audit_file_name(export_folder(), GLO::ADMIN.load(), year); }

// The window's company fields are the session's declarant data.
void take_company(const AuditChoice& v) {
  // Changes the session's globals and stores nothing itself; OK therefore uses edited company data
  // that was never saved.
  GLO::AANGEVERNAAM = v.name;
  GLO::AANGEVERADRES = v.address;
  GLO::AANGEVERPOSTCODE = v.postcode;
  GLO::AANGEVERPLAATS = v.place;
  GLO::AANGEVERFISCAALNUMMER = v.fiscal;
  GLO::AANGEVERBTWNUMMER = v.vat;
}

void save_company(const AuditChoice& v) {
  // Any answer but Yes leaves the globals and the stored values as they were; the edits stay in
  // the form.
  if (!ovlogic::ask({.title = "Bevestiging",
                     .text = "Weet u zeker dat u deze gegevens wilt opslaan?",
                     .icon = rt::MessageIcon::Question,
                     .buttons = rt::MessageButtons::YesNo,
                     .default_answer = rt::MessageAnswer::Yes}))
    return;
  take_company(v);
  const std::int16_t admin = GLO::ADMIN.load();
  // The pairs point into `v`, so no text is copied; they are used up before the function returns.
  const std::pair<const char*, const std::string*> keys[] = {
      {"AangeverNaam", &v.name},     {"AangeverAdres", &v.address},         {"AangeverPostcode", &v.postcode},
      {"AangeverPlaats", &v.place},  {"AangeverFiscaalnummer", &v.fiscal}, {"AangeverBTWnummer", &v.vat},
  };
  // Trailing blanks go off here, whereas take_company hands the globals the text as it was typed.
  for (const auto& [key, value] : keys) Ovlogic::PUTBASISVAR(admin, key, rt::rtrimmed(*value));
}

// The prompt's control name is derived from the entry's: "?GLO:AANGEVERNAAM" gives
// "?GLO:AANGEVERNAAM:Prompt". `tip` may be empty, which sets none, but not null, since its first
// character is read.
ui::ControlSpec field(const char* prompt, const char* name, std::string& value, const char* picture, const char* tip) {
  ui::ControlSpec entry = ui::entry(name, ui::bind(value), picture);
  if (*tip != '\0') entry.tip(tip);
  return ui::row({ui::prompt(prompt, std::string(name) + ":Prompt"), entry});
}

ui::SettingsFormDecl audit_options(AuditChoice& v) {
  ui::SettingsFormDecl d{.procedure = "PresetAudit", .caption = "Auditfile (financieel)"};
  d.ok_tip = "Auditfile aanmaken";
  // Also the floor for the upper bound, so the range cannot turn round: a low of 2020 with a high
  // of 0 gives 2020 to 2020.
  const int low = Ovlogic::GETBOEKJAARLAAG();
  d.tabs = {ui::tab(
      "Algemeen",
      {
          ui::row({ui::image("?Image", "Icons\\information.ico"),
                   ui::string("?Uitleg1", "Met deze functie kunt u een auditfile aanmaken die voldoet aan")}),
          ui::string("?Uitleg2", "de eisen van de Nederlandse belastingdienst."),
          ui::row({ui::prompt("&Boekjaar:", "?LOC:BOEKJAAR:Prompt"),
                   ui::ControlSpec(ui::ControlKind::Spin, "?LOC:BOEKJAAR")
                       .bind(ui::bind(v.year))
                       .picture("@n04")
                       .range(low, std::max(low, static_cast<int>(Ovlogic::GETBOEKJAARHOOG())))
                       .width(34)}),
          field("Bedrijfs&naam:", "?GLO:AANGEVERNAAM", v.name, "@s40", "Geef hier de naam van de aangever op"),
          field("&Adres:", "?GLO:AANGEVERADRES", v.address, "@s40", "Geef hier het adres van de aangever op"),
          ui::row({ui::prompt("&Postcode + plaats:", "?GLO:AANGEVERPOSTCODE:Prompt"),
                   ui::entry("?GLO:AANGEVERPOSTCODE", ui::bind(v.postcode), "@K<<<# ^^KB"),
                   ui::entry("?GLO:AANGEVERPLAATS", ui::bind(v.place), "@s40")
                       .tip("Geef hier de postcode en plaatsnaam van de aangever op ")}),
          field("&Fiscaalnummer:", "?GLO:AANGEVERFISCAALNUMMER", v.fiscal, "@s15", ""),
          field("&BTW-nummer:", "?GLO:AANGEVERBTWNUMMER", v.vat, "@s15", ""),
          ui::row({ui::prompt("&Exportbestand:", "?BST:EXPORT:Prompt"),
                   ui::entry("?BST:EXPORT", ui::bind(v.file), "@s80").tip("Geef hier de naam van het exportbestand op"),
                   ui::button("?BUTTONOPSLAAN", "").icon("Icons\\database_save.ico").tip("Bewaar uw bedrijfsgegevens")}),
          ui::check("?LOC:KOSTENPLAATS", "Kostenplaatsen exporteren", ui::bind(v.cost_centres))
              .tip("Kostenplaats informatie en mutaties exporteren naar de XML auditfile"),
      })};
  d.on_accepted = [&v](ui::Window& w, const std::string& name) {
    if (name == "?LOC:BOEKJAAR") {
      // A new year replaces the whole file name, including one typed by hand; the window is then
      // redrawn to show it.
      v.file = file_for(v.year);
      w.display();
    } else if (name == "?BUTTONOPSLAAN") {
      save_company(v);
    }
  };
  // "OK" runs the file and keeps the window: the check never lets it close.
  d.check = [&v] {
    // The trimmed name serves both the existence test and the export. A path that cannot be
    // examined counts as not existing, so no question is asked.
    const std::string file = rt::rtrimmed(v.file);
    std::error_code ec;
    if (!file.empty() && fs::exists(fs::path(file), ec) &&
        !ovlogic::ask({.title = "Bevestig overschrijven",
                       .text = "Wilt u het bestaande exportbestand overschrijven?",
                       .icon = rt::MessageIcon::Question,
                       .buttons = rt::MessageButtons::YesNo,
                       .default_answer = rt::MessageAnswer::No}))
      return ui::refuse({});
    // The old file is replaced only by a complete new one, so it is not removed first.
    take_company(v);
    // Must be set before the call below, which has no parameter for the file name.
    BST::EXPORT = file;
    // ProcessAudit returns nothing and tells the user itself what stopped it, so success and
    // failure both continue to the same refusal.
    ProcessAudit(static_cast<std::int16_t>(v.year), v.cost_centres != 0 ? 1 : 0);
    return ui::refuse({});
  };
  return d;
}

}  // namespace

}  // namespace ovledger::statements

void PresetAudit() {
  using namespace ovledger::statements;
  ovlogic::run_window({}, Ovledger::settings(), [](const rt::ui::Call& call) {
    AuditChoice v;
    // Starts at the year before the current one: 2024 in GLO::BOEKJAAR proposes 2023.
    v.year = GLO::BOEKJAAR.load() - 1;
    v.name = GLO::AANGEVERNAAM.get();
    v.address = GLO::AANGEVERADRES.get();
    v.postcode = GLO::AANGEVERPOSTCODE.get();
    v.place = GLO::AANGEVERPLAATS.get();
    v.fiscal = GLO::AANGEVERFISCAALNUMMER.get();
    v.vat = GLO::AANGEVERBTWNUMMER.get();
    // Needs `v.year` filled first, as the name is built from it.
    v.file = file_for(v.year);
    // `d` refers to `v`, so `v` is declared first and both last until the form has returned.
    const rt::ui::SettingsFormDecl d = audit_options(v);
    return rt::ui::run_settings_form(d, call);
  });
}
