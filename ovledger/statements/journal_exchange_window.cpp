// "Importeren journaalposten" and "Exporteren journaalposten": the choices of the journal
// exchange and its runs. Both windows stay open after a run for the next file; the import
// runs the check of a file before it lets "OK" import it.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/procedures.h"
#include "ovledger/ledger/journal_access.h"
#include "ovledger/ovledger.h"
#include "ovledger/statements/journal_exchange.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/checks.h"
#include "ovlogic/lookups.h"
#include "ovlogic/procedure_names.h"
#include "ovlogic/table_access.h"
#include "ovlogic/windows.h"
#include "runtime/core/date.h"
#include "runtime/core/default_ini.h"
#include "runtime/core/ini.h"
#include "runtime/core/text.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/dialog.h"
#include "runtime/ui/kit/settings_form.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"

namespace ovledger::statements {

namespace {

namespace ui = rt::ui;
namespace fs = std::filesystem;

// The journals the user may use, for the drop lists: number, kind and name.
struct JournalChoice {
  // First character of the journal's stripped SOORT, or a blank when that is empty. Only 'O', a
  // balance journal, is treated differently in these windows.
  char kind = ' ';
  std::string name;
};

// Rows and choices are filled together and hold the same journals, so a number picked from the
// drop list is found in rows.
struct Journals {
  std::map<int, JournalChoice> rows;
  std::string choices;  // "Naam|#3|..."

  // Collects the journals in number order, then keeps those that pass the check. If the file
  // cannot be opened the result is empty: the windows still open, but with no journal to choose.
  static Journals read() {
    Journals out;
    rt::FileManager& file = ovlogic::manager_of(Access::DAGBOEK, DGB);
    const rt::OpenGuard use(file, ovlogic::use_silent);
    if (!use) return out;
    rt::View v(file);
    v.order(&DGB.NummerKey);
    std::map<int, JournalChoice> all;
    (void)ovlogic::each_row<DAGBOEK>(v, [&](const DAGBOEK& r) {
      const std::string kind = rt::stripped(std::string(r.SOORT.str()));
      all[r.NUMMER.value()] = {.kind = kind.empty() ? ' ' : kind.front(), .name = rt::stripped(std::string(r.NAAM.str()))};
    });
    // The check reads the journal again: after the view, not inside it.
    for (auto& [number, row] : all) {
      // Any result other than 0 leaves the journal out of both the list and the rows, so later
      // lookups treat it as unknown.
      if (VALIDATEDAGBOEK(static_cast<std::uint8_t>(number), 1) != 0) continue;
      if (!out.choices.empty()) out.choices += "|";
      // A journal without a name is shown by its number. Journal 20 named Bank and a nameless 30
      // give "Bank|#20|30|#30". The name has to be read here, before the row is moved into rows
      // below.
      out.choices += (row.name.empty() ? std::to_string(number) : row.name) + "|#" + std::to_string(number);
      out.rows.emplace(number, std::move(row));
    }
    return out;
  }
  // An unknown number, such as 0 while nothing is chosen, gives a blank. Callers comparing with
  // 'O' then handle it as an ordinary journal with periods 1 to 12.
  char kind(int number) const {
    const auto it = rows.find(number);
    return it == rows.end() ? ' ' : it->second.kind;
  }
};

int booking_month() { return rt::month_of(GLO::BOEKINGSDATUM.load()); }

// Names the prompt after its control with ":Prompt" added. show_named and enable_named find the
// prompt by that name, so a row built otherwise must follow the same rule.
ui::ControlSpec exchange_row(const char* prompt, const std::string& name, ui::ControlSpec control) {
  return ui::row({ui::prompt(prompt, name + ":Prompt"), std::move(control)});
}

// Binds the caller's variable by reference, so it must outlive the form. The upper limit is raised
// to the lower one if the highest year lies below it, which keeps the range valid.
ui::ControlSpec year_spin(std::int32_t& year) {
  const int low = Ovlogic::GETBOEKJAARLAAG();
  return exchange_row("&Boekjaar:", "?LOC:BOEKJAAR",
                  ui::ControlSpec(ui::ControlKind::Spin, "?LOC:BOEKJAAR")
                      .bind(ui::bind(year))
                      .picture("@n04")
                      .range(low, std::max(low, static_cast<int>(Ovlogic::GETBOEKJAARHOOG())))
                      .width(34));
}

// The range starts at 0 because a balance journal takes period 0; for other journals the import's
// "OK" refuses it.
ui::ControlSpec period_spin(const char* prompt, const char* name, std::int32_t& period, const char* tip) {
  return exchange_row(prompt, name,
                  ui::ControlSpec(ui::ControlKind::Spin, name)
                      .bind(ui::bind(period))
                      .picture("@n02")
                      .range(0, 12)
                      .width(24)
                      .tip(tip));
}

// The control itself must exist, while the prompt is optional: the check button and the overwrite
// box have none and are simply shown or hidden alone.
void show_named(ui::Window& w, const std::string& name, bool on) {
  w.hide(w.id_of(name), !on);
  if (const ui::ControlId prompt = w.find(name + ":Prompt")) w.hide(prompt, !on);
}
void enable_named(ui::Window& w, const std::string& name, bool on) {
  w.enable(w.id_of(name), on);
  if (const ui::ControlId prompt = w.find(name + ":Prompt")) w.enable(prompt, on);
}

// A blank name or a folder counts as no file. The error code keeps a path that cannot be examined
// from throwing, so that too gives false.
bool exchange_file_exists(const std::string& name) {
  std::error_code ec;
  const std::string path = rt::stripped(name);
  return !path.empty() && fs::is_regular_file(fs::path(path), ec);
}

// ------------------------------------------------------------------------------------------
// The import

struct ImportChoice {
  // The numbers are 32 bits wide for the bindings of the controls and are narrowed only where a
  // run is started.
  std::int32_t year = 0, period = 0, journal = 0, overwrite = 0;
  std::string format = "P", file;
  Journals journals;
  // Formats "P" and "I" go through ProcessImporterenJournaalposten and have a check beforehand.
  // "T" goes to a procedure of its own, which needs a journal and a period from the window
  // instead.
  bool exchange_file() const { return format != "T"; }
};

// Two sections of the ini file with the same key in each: one keeps the last format, the other the
// last journal.
constexpr const char* import_section_format = "FormaatImporteren";
constexpr const char* import_section_journal = "DagboekImporteren";
constexpr const char* import_key = "Journaalposten";

// Without a preferences file the setting's default is used. The working folder serves as the
// fallback for both ways, and the error code keeps a failure to read it from throwing.
std::string exchange_import_folder() {
  std::error_code ec;
  const fs::path working = fs::current_path(ec);
  if (CON::VOORKEUREN.get().empty()) return ovlogic::setting_default(ovlogic::appset_setting("ImportFolder"), working);
  return rt::stripped(ovlogic::read_appset(rt::IniFile(CON::VOORKEUREN.get()), "ImportFolder", working));
}

// Which controls the format shows; the overwrite choice goes with every change.
void import_layout(ui::Window& w, ImportChoice& v) {
  const bool exchange = v.exchange_file();
  show_named(w, "?LOC:DAGBOEK", !exchange);
  show_named(w, "?LOC:PERIODE", !exchange);
  show_named(w, "?BUTTON:CONTROLE", exchange);
  show_named(w, "?LOC:OVERSCHRIJVEN", exchange);
  // Consent to overwrite belongs to the year, format and file that were checked. Once one of these
  // changes it must be withdrawn, or the next import could replace entries nobody was asked about.
  v.overwrite = 0;
  // Set after show_named, which only shows or hides the button. It can be pressed only when the
  // named file is there to be checked.
  w.enable(w.id_of("?BUTTON:CONTROLE"), exchange && exchange_file_exists(v.file));
  w.display();
}

// A balance journal books period 0 only.
void import_period(ui::Window& w, ImportChoice& v) {
  const bool balance = v.journals.kind(v.journal) == 'O';
  if (balance) v.period = 0;
  else if (v.period == 0) v.period = booking_month();
  enable_named(w, "?LOC:PERIODE", !balance);
  w.display(w.id_of("?LOC:PERIODE"));
}

void remember_import(const ImportChoice& v) {
  rt::IniFile& ini = rt::default_ini();
  (void)ini.put(import_section_format, import_key, v.format);
  // With no journal chosen the stored number is left alone, so the choice of an earlier import is
  // not lost.
  if (v.journal != 0) (void)ini.put(import_section_journal, import_key, std::to_string(v.journal));
}

// The check of the file: passed, or passed with existing document numbers the user agreed to
// overwrite.
bool check_import(ui::Window& w, ImportChoice& v) {
  // The run takes the file name from BST::EXPORT and not as an argument, so it has to be set
  // before the call.
  BST::EXPORT = rt::stripped(v.file);
  v.overwrite = 0;
  // The check runs with overwrite 0, so that document numbers the year already has are reported as
  // result 1 and the user can be asked.
  const std::uint8_t result =
      ProcessImporterenJournaalposten(static_cast<std::int16_t>(v.year), 0, v.format, "T");
  bool passed = result == 0;
  // Result 0 passes without a question and 2 fails without one. For result 1 the answer decides:
  // yes sets the overwrite flag that "OK" later passes on, no leaves the check failed.
  if (result == 1 &&
      ovlogic::ask({.title = "Journaalposten overschrijven",
                    .text = "Er zijn bestaande stuknummers gevonden, wilt u deze journaalposten overschrijven?",
                    .icon = rt::MessageIcon::Question})) {
    v.overwrite = 1;
    passed = true;
  }
  // Redraws the window, so that the overwrite box shows the flag just set or cleared.
  w.display();
  return passed;
}

ui::Verdict refuse_input(const char* field, const char* text) {
  ovlogic::tell({.title = "Ongeldige invoer", .text = text, .icon = rt::MessageIcon::Stop});
  return ui::refuse(field);
}

// The callbacks and bindings refer to the caller's choice, so it must live until the form has
// finished. The journal list is passed while the form is built and has to be read before that.
ui::SettingsFormDecl import_options(ImportChoice& v) {
  ui::SettingsFormDecl d{.procedure = "PresetImporterenJournaalposten", .caption = "Importeren journaalposten"};
  d.ok_tip = "Journaalposten importeren";
  // The overwrite box starts disabled because check_import sets it after the user's consent; it
  // shows the state and is not meant to be ticked by hand.
  d.tabs = {ui::tab(
      "Algemeen",
      {
          year_spin(v.year),
          exchange_row("&Formaat:", "?LOC:FORMAAT",
                   ui::drop_list("?LOC:FORMAAT", ui::bind(v.format), "Ovrim|#P|Insphire|#I|TwinField|#T")
                       .width(80)
                       .tip("Bepaal het bestandsformaat dat u wilt importeren")),
          ui::row({ui::prompt("&Bestand:", "?BST:EXPORT:Prompt"),
                   ui::entry("?BST:EXPORT", ui::bind(v.file), "@s80")
                       .tip("Geef hier de naam van het te importeren bestand op"),
                   ui::button("?LookupFile", "")
                       .icon("Icons\\magnifier.ico")
                       .tip("Selecteer het te importeren bestand")}),
          ui::row({ui::check("?LOC:OVERSCHRIJVEN", "Bestaande journaalpost overschrijven", ui::bind(v.overwrite))
                       .disabled(),
                   ui::button("?BUTTON:CONTROLE", "Bestandscontrole")
                       .tip("Controleer het te importeren bestand")
                       .disabled()}),
          period_spin("&Periode:", "?LOC:PERIODE", v.period, "Geef hier de boekingsperiode op"),
          exchange_row("&Dagboek:", "?LOC:DAGBOEK",
                   ui::drop_list("?LOC:DAGBOEK", ui::bind(v.journal), v.journals.choices)
                       .width(120)
                       .tip("Geef hier de naam van het dagboek op")),
      })};
  // The layout goes by the format and the period by the journal. Both have to be applied once at
  // the start, since the stored choices may already call for other controls than the declared
  // ones.
  d.on_open = [&v](ui::Window& w) {
    import_layout(w, v);
    import_period(w, v);
  };
  d.on_accepted = [&v](ui::Window& w, const std::string& name) {
    if (name == "?LookupFile") {
      std::string folder = exchange_import_folder();
      if (const auto file = ui::ask_open_file("Selecteer een bestand", {{"Alle bestanden", "*.*"}}, folder)) {
        // The chosen path goes into the bound variable directly, so the entry shows it only after
        // the redraw.
        v.file = file->string();
        w.display();
      }
      import_layout(w, v);
    } else if (name == "?LOC:FORMAAT" || name == "?LOC:BOEKJAAR" || name == "?BST:EXPORT") {
      // A typed file name may have come to exist or not, and an earlier consent no longer holds,
      // so the layout is worked out again.
      import_layout(w, v);
    } else if (name == "?LOC:DAGBOEK") {
      import_period(w, v);
    }
  };
  // Ties the check button to check_import and names the fields that its result depends on. For
  // format "T" the gate does not apply, because that format has no check in this window.
  d.gate = ui::CheckGate{.button = "?BUTTON:CONTROLE",
                         .watched = {"?LOC:BOEKJAAR", "?LOC:FORMAAT", "?BST:EXPORT"},
                         .run = [&v](ui::Window& w) { return check_import(w, v); },
                         .applies = [&v] { return v.exchange_file(); }};
  // "OK" runs the import and keeps the window: the check never lets it close.
  d.check = [&v] {
    const auto year = static_cast<std::int16_t>(v.year);
    if (v.exchange_file()) {
      BST::EXPORT = rt::stripped(v.file);
      (void)ProcessImporterenJournaalposten(year, static_cast<std::uint8_t>(v.overwrite), v.format, "P");
      // The consent counts for one run. The window stays open, and without this reset the next
      // file would start with the flag of the previous one.
      v.overwrite = 0;
    } else {
      // Format "T" has no check beforehand, so its input is tested here: a journal, a period
      // unless it is a balance journal, and a file name. The first one lacking is reported and its
      // field named in the refusal.
      const bool balance = v.journals.kind(v.journal) == 'O';
      if (v.journal == 0) return refuse_input("?LOC:DAGBOEK", "U heeft geen dagboek opgegeven.");
      if (!balance && v.period == 0) return refuse_input("?LOC:PERIODE", "U heeft geen boekingsperiode opgegeven.");
      if (rt::stripped(v.file).empty()) return refuse_input("?BST:EXPORT", "U heeft geen importbestand opgegeven.");
      BST::EXPORT = rt::stripped(v.file);
      (void)ovbase::call_procedure(ovlogic::procedures::PROCESSIMPORTERENJOURNAALPOSTENTWINFIELD,
                                   {std::to_string(v.journal), std::to_string(v.year), std::to_string(v.period)});
    }
    // Reached after either kind of run, whatever its result, but not when the input was refused
    // above.
    remember_import(v);
    return ui::refuse({});
  };
  return d;
}

// ------------------------------------------------------------------------------------------
// The export

struct ExportChoice {
  // Both periods and the journal start at 0. export_name_rule replaces the periods on opening, and
  // "OK" refuses a journal that is still 0.
  std::int32_t year = 0, from = 0, to = 0, journal = 0;
  std::string format = "P", file;
  Journals journals;
};

std::string exchange_export_folder() {
  std::error_code ec;
  const fs::path working = fs::current_path(ec);
  if (CON::VOORKEUREN.get().empty()) return ovlogic::setting_default(ovlogic::appset_setting("ExportFolder"), working);
  return rt::stripped(ovlogic::read_appset(rt::IniFile(CON::VOORKEUREN.get()), "ExportFolder", working));
}

// Pads a period so that the file name keeps a fixed number of digits: 3 gives "03" and 12 gives
// "12".
std::string two_digits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// The periods a journal takes, and the file name they give: the journal's name, the year and
// both periods.
void export_name_rule(ui::Window& w, ExportChoice& v) {
  const bool balance = v.journals.kind(v.journal) == 'O';
  if (balance) {
    v.from = 0;
    v.to = 0;
  } else {
    // The order matters: the first period is brought within 1 to 12 before it serves as the lower
    // limit of the second, as std::clamp needs a lower limit no higher than the upper. Opened in
    // March, 0 and 0 become 3 and 3; 8 and 6 become 8 and 8.
    if (v.from == 0) v.from = booking_month();
    v.from = std::clamp(v.from, 1, 12);
    v.to = std::clamp(v.to, v.from, 12);
  }
  for (const char* name : {"?LOC:PERIODEVAN", "?LOC:PERIODETOT"}) enable_named(w, name, !balance);
  // The spins are declared from 1, so a balance journal needs the limit lowered to 0. For the
  // others the last period cannot be turned below the first.
  w.change(w.id_of("?LOC:PERIODEVAN")).low = balance ? 0 : 1;
  w.change(w.id_of("?LOC:PERIODETOT")).low = balance ? 0 : v.from;
  const auto it = v.journals.rows.find(v.journal);
  const std::string journal = it == v.journals.rows.end() ? std::string() : it->second.name;
  // Journal Verkoop, year 2024 and periods 1 to 3 give "Verkoop20240103.txt" in the export folder.
  // With no journal chosen the name starts at the year.
  v.file = (fs::path(exchange_export_folder()) /
            (journal + std::to_string(v.year) + two_digits(v.from) + two_digits(v.to) + ".txt"))
               .string();
  w.display();
}

ui::SettingsFormDecl export_options(ExportChoice& v) {
  ui::SettingsFormDecl d{.procedure = "PresetExporterenJournaalposten", .caption = "Exporteren journaalposten"};
  d.ok_tip = "Journaalposten exporteren";
  d.tabs = {ui::tab(
      "Algemeen",
      {
          year_spin(v.year),
          ui::row({ui::prompt("&Periode:", "?LOC:PERIODEVAN:Prompt"),
                   ui::ControlSpec(ui::ControlKind::Spin, "?LOC:PERIODEVAN")
                       .bind(ui::bind(v.from))
                       .picture("@n02")
                       .range(1, 12)
                       .width(24)
                       .tip("Bepaal het tijdvak in periodes"),
                   ui::prompt("t/m:", "?LOC:PERIODETOT:Prompt"),
                   ui::ControlSpec(ui::ControlKind::Spin, "?LOC:PERIODETOT")
                       .bind(ui::bind(v.to))
                       .picture("@n02")
                       .range(1, 12)
                       .width(24)
                       .tip("Bepaal het tijdvak in periodes")}),
          exchange_row("&Formaat:", "?LOC:FORMAAT",
                   ui::drop_list("?LOC:FORMAAT", ui::bind(v.format), "Ovrim|#P")
                       .width(80)
                       .tip("Geef hier aan voor welk pakket u de journaalposten wilt exporteren")),
          exchange_row("&Uitvoerbestand:", "?BST:EXPORT",
                   ui::entry("?BST:EXPORT", ui::bind(v.file), "@s80")
                       .tip("Geef hier de naam op van het bestand waarin de journaalposten moeten worden geplaatst")),
          exchange_row("&Dagboek:", "?LOC:DAGBOEK",
                   ui::drop_list("?LOC:DAGBOEK", ui::bind(v.journal), v.journals.choices)
                       .width(120)
                       .tip("Selecteer een dagboek")),
      })};
  d.on_open = [&v](ui::Window& w) { export_name_rule(w, v); };
  d.on_accepted = [&v](ui::Window& w, const std::string& name) {
    // The file entry is left out so that a typed name stays. Accepting any other control builds
    // the name again and replaces what was typed.
    if (name != "?BST:EXPORT") export_name_rule(w, v);
  };
  // "OK" writes the file and keeps the window: the check never lets it close.
  d.check = [&v] {
    // Looks the number up in the rows instead of testing for 0, so a journal the user may not use
    // is refused as well.
    if (v.journals.rows.find(v.journal) == v.journals.rows.end()) {
      Ovlogic::FOUTIEVEINVOER("U bent verplicht een (geldig) dagboek op te geven.");
      return ui::refuse("?LOC:DAGBOEK");
    }
    const std::string file = rt::stripped(v.file);
    std::error_code ec;
    // The old file is deleted only after a yes, as the second condition is not evaluated
    // otherwise. A no or a failed deletion stops here, before the export starts. Because the old
    // file goes first, a run that breaks off does not leave it behind looking like the new result.
    if (exchange_file_exists(file)) {
      if (!ovlogic::ask({.title = "Overschrijven bestand",
                         .text = "Het opgegeven bestand bestaat al, wilt u dit overschrijven?",
                         .icon = rt::MessageIcon::Question}) ||
          !fs::remove(fs::path(file), ec))
        return ui::refuse("?BST:EXPORT");
    }
    // Set before the call, which reads the target name from here.
    BST::EXPORT = file;
    ProcessExporterenJournaalposten(static_cast<std::int16_t>(v.year), static_cast<std::uint8_t>(v.journal),
                                    static_cast<std::uint8_t>(v.from), static_cast<std::uint8_t>(v.to), v.format);
    // Refuses without naming a field, which is what keeps the window open after a completed run.
    return ui::refuse({});
  };
  return d;
}

}  // namespace

}  // namespace ovledger::statements

void PresetImporterenJournaalposten() {
  using namespace ovledger::statements;
  ovlogic::run_window({Relate::DAGBOEK}, Ovledger::settings(), [](const rt::ui::Call& call) {
    ImportChoice v;
    v.year = GLO::BOEKJAAR.load();
    v.period = booking_month();
    // Read before import_options, which copies the list into the drop list, and before the stored
    // journal is looked up in it.
    v.journals = Journals::read();
    rt::IniFile& ini = rt::default_ini();
    v.format = ini.get(import_section_format, import_key, "P");
    // Any stored value other than the three known formats falls back to "P", so the drop list has
    // a matching choice.
    if (v.format != "I" && v.format != "T") v.format = "P";
    // The journal of the last import, while the user may still use it.
    const int last = std::atoi(ini.get(import_section_journal, import_key, "0").c_str());
    // Text that is not a number reads as 0, and a journal missing from the list is ignored; in
    // both cases the window opens with no journal chosen.
    if (v.journals.rows.contains(last)) v.journal = last;
    // The form refers to v, so both are kept in this function until run_settings_form returns.
    const rt::ui::SettingsFormDecl d = import_options(v);
    return rt::ui::run_settings_form(d, call);
  });
}

void PresetExporterenJournaalposten() {
  using namespace ovledger::statements;
  // The export starts from the current fiscal year and stores no choices for the next time; the
  // periods and the file name are filled when the form opens.
  ovlogic::run_window({Relate::DAGBOEK}, Ovledger::settings(), [](const rt::ui::Call& call) {
    ExportChoice v;
    v.year = GLO::BOEKJAAR.load();
    v.journals = Journals::read();
    const rt::ui::SettingsFormDecl d = export_options(v);
    return rt::ui::run_settings_form(d, call);
  });
}
