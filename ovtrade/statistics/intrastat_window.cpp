// "Aangifte ICL intrastat CBS": the declaration's choices, kept as settings of the
// administration, and its run.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/globals.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/lookups.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovtrade/ovtrade.h"
#include "ovtrade/statistics/intrastat.h"
#include "runtime/core/date.h"
#include "runtime/core/ini.h"
#include "runtime/core/text.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/settings_form.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"

namespace ovtrade::statistics {

namespace {

namespace ui = rt::ui;
namespace fs = std::filesystem;

// The state of one opening of the window. The controls are bound to these members, so the object
// must outlive the form.
struct IntrastatChoice {
  // The name is kept in a global and the file name is worked out anew at each opening; the other
  // texts are stored per administration.
  std::string name, telephone, vat_number, format, trade, file;
  // Year, month, whole year and inform are not stored and start afresh each time. The numbers are
  // narrowed to small types when the run is called.
  std::int32_t year = 0, month = 0, whole_year = 0, transport = 0, inform = 1, transaction = 12;
};

// The names under which the settings are stored, used for reading and storing alike. Another text
// here would no longer find the values already kept.
constexpr const char* key_vat = "BTWnummer";
constexpr const char* key_telephone = "TelefoonIntrastat";
constexpr const char* key_format = "AangifteIntrastat";
constexpr const char* key_transport = "VervoerIntrastat";
constexpr const char* key_trade = "HandelIntrastat";
constexpr const char* key_transaction = "TransactieIntrastat";

// Without a preferences file the setting's default applies, otherwise what the file says. The
// working folder is handed along in both cases; if it cannot be determined it is an empty path,
// not an exception.
std::string intrastat_folder() {
  std::error_code ec;
  const fs::path working = fs::current_path(ec);
  if (CON::VOORKEUREN.get().empty()) return ovlogic::setting_default(ovlogic::appset_setting("ExportFolder"), working);
  return rt::stripped(ovlogic::read_appset(rt::IniFile(CON::VOORKEUREN.get()), "ExportFolder", working));
}

IntrastatChoice read_choice() {
  IntrastatChoice v;
  const std::int16_t admin = GLO::ADMIN.load();
  v.name = rt::rtrimmed(GLO::AANGEVERNAAM.get());
  v.vat_number = Ovlogic::GETBASISVAR(admin, key_vat);
  v.telephone = Ovlogic::GETBASISVAR(admin, key_telephone);
  v.format = rt::stripped(Ovlogic::GETBASISVAR(admin, key_format));
  // atoi makes 0 of a text that is no number, and 0 is none of the modes in the window's list.
  v.transport = std::atoi(Ovlogic::GETBASISVAR(admin, key_transport, "0").c_str());
  v.trade = rt::stripped(Ovlogic::GETBASISVAR(admin, key_trade, "I"));
  v.transaction = std::atoi(Ovlogic::GETBASISVAR(admin, key_transaction, "12").c_str());
  // The month before this one.
  const rt::DateNum today = rt::today();
  // A day before the first of this month, so the year follows by itself: on 15 January 2024 this
  // is 31 December 2023, which gives month 12 of 2023.
  const rt::DateNum before = rt::first_day_of_month(today) - 1;
  v.year = rt::year_of(before);
  v.month = rt::month_of(before);
  v.file = (fs::path(intrastat_folder()) / "IntrastatAangifte.CBS").string();
  return v;
}

// Counterpart of read_choice, with the same keys; a setting added to one has to be added to the
// other.
void store_choice(const IntrastatChoice& v) {
  const std::int16_t admin = GLO::ADMIN.load();
  Ovlogic::PUTBASISVAR(admin, key_vat, rt::rtrimmed(v.vat_number));
  Ovlogic::PUTBASISVAR(admin, key_telephone, rt::rtrimmed(v.telephone));
  Ovlogic::PUTBASISVAR(admin, key_format, v.format);
  Ovlogic::PUTBASISVAR(admin, key_transport, std::to_string(v.transport));
  Ovlogic::PUTBASISVAR(admin, key_trade, v.trade);
  Ovlogic::PUTBASISVAR(admin, key_transaction, std::to_string(v.transaction));
}

// Hides or shows a control together with its prompt. A check box carries its own text and has no
// prompt, so that lookup may find nothing.
void show_with_prompt(ui::Window& w, const std::string& name, bool on) {
  w.hide(w.id_of(name), !on);
  if (const ui::ControlId prompt = w.find(name + ":Prompt")) w.hide(prompt, !on);
}

// The sheet has no file and says nothing per line; it asks the trade and transaction kinds.
void intrastat_layout(ui::Window& w, IntrastatChoice& v) {
  const bool sheet = v.format == "E";
  show_with_prompt(w, "?BST:EXPORT", !sheet);
  show_with_prompt(w, "?LOC:Boodschap", !sheet);
  // The box is hidden for a sheet but its value would still reach the run, hence the reset. Going
  // back to a text format leaves it off until it is ticked again.
  if (sheet) v.inform = 0;
  show_with_prompt(w, "?LOC:IntraExtraHandel", sheet);
  show_with_prompt(w, "?LOC:Transactie", sheet);
  show_with_prompt(w, "?LOC:Maand", v.whole_year == 0);
  w.display();
}

// The ":Prompt" suffix is what show_with_prompt searches for; the two must agree.
ui::ControlSpec labelled(const char* prompt, const std::string& name, ui::ControlSpec control) {
  return ui::row({ui::prompt(prompt, name + ":Prompt"), std::move(control)});
}

// The bindings and the callbacks refer to `v` itself and hold no copy, so `v` must live as long as
// the declaration is in use.
ui::SettingsFormDecl intrastat_options(IntrastatChoice& v) {
  ui::SettingsFormDecl d{.procedure = "PresetIntrastatICL", .caption = "Aangifte ICL intrastat CBS"};
  d.ok_tip = "Aangifte exporteren";
  // The administration's fiscal years bound the year; one without any leaves it free.
  int low = Ovlogic::GETBOEKJAARLAAG();
  // The upper year is never below the lower one, so the range of the year control cannot be
  // reversed.
  int high = std::max(low, static_cast<int>(Ovlogic::GETBOEKJAARHOOG()));
  if (low <= 0) {
    low = 1801;
    high = 9999;
  }
  // In the lists the part after "#" is the value that reaches the bound member: choosing "Web"
  // sets the format to "W". ProcessIntrastat tests for "E" and "W" and treats another format as
  // the older one.
  d.tabs = {ui::tab(
      "Algemeen",
      {
          labelled("&Aangever:", "?GLO:AANGEVERNAAM",
                   ui::entry("?GLO:AANGEVERNAAM", ui::bind(v.name), "@s40").tip("Naam van de aangever")),
          labelled("&Telefoon:", "?LOC:Telefoon",
                   ui::entry("?LOC:Telefoon", ui::bind(v.telephone), "@s15")
                       .tip("Telefoonnummer van de aangever")),
          labelled("&BTW-nummer:", "?LOC:BTWnummer",
                   ui::entry("?LOC:BTWnummer", ui::bind(v.vat_number), "@s12").tip("Uw eigen BTW-nummer")),
          labelled("&Jaar:", "?LOC:Jaar",
                   ui::ControlSpec(ui::ControlKind::Spin, "?LOC:Jaar")
                       .bind(ui::bind(v.year))
                       .picture("@n04")
                       .range(low, high)
                       .width(34)),
          labelled("&Maand:", "?LOC:Maand",
                   ui::ControlSpec(ui::ControlKind::Spin, "?LOC:Maand")
                       .bind(ui::bind(v.month))
                       .picture("@n02")
                       .range(1, 12)
                       .width(24)),
          ui::check("?LOC:Jaaraangifte", "Aangifte over geheel jaar", ui::bind(v.whole_year)),
          labelled("&Vervoer:", "?LOC:Vervoer",
                   ui::drop_list("?LOC:Vervoer", ui::bind(v.transport),
                                 "Zeevaart|#1|Spoorvervoer|#2|Wegvervoer|#3|Luchtvaart|#4|Postzendingen|#5|"
                                 "Pijpleiding|#7|Binnenvaart|#8")
                       .width(100)
                       .tip("Selecteer de vervoerswijze")),
          labelled("&Formaat:", "?LOC:Formaat",
                   ui::drop_list("?LOC:Formaat", ui::bind(v.format), "Iris|#I|Web|#W|IDEP+ (Excel)|#E")
                       .width(100)
                       .tip("Selecteer het formaat van de aangifte")),
          labelled("&Handel:", "?LOC:IntraExtraHandel",
                   ui::drop_list("?LOC:IntraExtraHandel", ui::bind(v.trade), "Intrahandel|#I|Extrahandel|#E")
                       .width(100)),
          labelled("T&ransactie:", "?LOC:Transactie",
                   ui::drop_list("?LOC:Transactie", ui::bind(v.transaction),
                                 "Afstandverkopen|#12|Overbrenging eigen goederen|#31|Financiele lease|#33|"
                                 "Ruilhandel|#34|Loonverdeling|#41|Reparatiezendingen|#60|Doorvoer|#71")
                       .width(140)
                       .tip("Selecteer de soort transactie")),
          ui::check("?LOC:Boodschap", "Informeer tijdens export", ui::bind(v.inform))
              .tip("Meld elke regel die niet kan worden geëxporteerd"),
          labelled("&Uitvoerbestand:", "?BST:EXPORT",
                   ui::entry("?BST:EXPORT", ui::bind(v.file), "@s80")
                       .tip("Geef hier de naam op van het bestand voor de aangifte")),
      })};
  // The stored format may already be the sheet, so the layout is set on opening as well as after a
  // change.
  d.on_open = [&v](ui::Window& w) { intrastat_layout(w, v); };
  // Only the format and the whole-year box decide which controls show; other changes need no new
  // layout.
  d.on_accepted = [&v](ui::Window& w, const std::string& name) {
    if (name == "?LOC:Formaat" || name == "?LOC:Jaaraangifte") intrastat_layout(w, v);
  };
  // Clears the way for the file, runs the declaration and then stores the choices. Each refusal
  // returns before the run, so the choices are not stored either.
  d.check = [&v] {
    const std::string file = rt::stripped(v.file);
    if (v.format != "E") {
      std::error_code ec;
      // An empty name passes here without a question; ProcessIntrastat reports it.
      if (!file.empty() && fs::exists(fs::path(file), ec)) {
        if (!ovlogic::ask({.title = "Bevestiging",
                           .text = "Het bestand bestaat al, wilt u dit overschrijven?",
                           .icon = rt::MessageIcon::Question,
                           .buttons = rt::MessageButtons::YesNo,
                           .default_answer = rt::MessageAnswer::Yes}))
          return ui::refuse("?Annuleren");
        // The old file goes before the run starts, so it is not there any more even if the run is
        // cancelled or fails.
        if (!fs::remove(fs::path(file), ec) || ec) {
          ovlogic::tell({.title = "Fout",
                         .text = "Het bestand kon niet worden verwijderd.|Fout: " + std::to_string(ec.value()) + " " +
                                 ec.message(),
                         .icon = rt::MessageIcon::Stop});
          return ui::refuse("?Annuleren");
        }
      }
    }
    // Name and target travel through globals, not parameters, so both must be set before
    // ProcessIntrastat is called.
    GLO::AANGEVERNAAM = rt::rtrimmed(v.name);
    BST::EXPORT = file;
    ProcessIntrastat(v.telephone, v.vat_number, static_cast<std::int16_t>(v.year), static_cast<std::uint8_t>(v.month),
                     static_cast<std::uint8_t>(v.whole_year), static_cast<std::uint8_t>(v.transport),
                     static_cast<std::uint8_t>(v.inform), v.format, v.trade, static_cast<std::uint8_t>(v.transaction));
    // Kept whatever the run made of them: the next declaration starts from these.
    store_choice(v);
    // ProcessIntrastat returns nothing and tells its own errors, so the form is passed after a
    // failed run too.
    return ui::passed();
  };
  return d;
}

}  // namespace

}  // namespace ovtrade::statistics

void PresetIntrastatICL() {
  using namespace ovtrade::statistics;
  ovlogic::run_window({}, Ovtrade::settings(), [](const rt::ui::Call& call) {
    // Lives in this call, around run_settings_form, and is declared before `d`, which refers to
    // it.
    IntrastatChoice v = read_choice();
    const rt::ui::SettingsFormDecl d = intrastat_options(v);
    return rt::ui::run_settings_form(d, call);
  });
}
