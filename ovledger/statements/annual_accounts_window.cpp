// "Jaarrekening balans" and "Jaarrekening resultaat": the year (and whether the year before is
// shown beside it), the periods, the workbook template and the cells of the company name and
// the year labels. "OK" checks the template and the cells, keeps the statement's four settings
// and fills the template; the window closes when that has run.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "ovbase/dictionary/globals.h"
#include "ovledger/ledger/reports_common.h"
#include "ovledger/ovledger.h"
#include "ovledger/statements/annual_accounts.h"
#include "ovlogic/lookups.h"
#include "ovlogic/mail_merge.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "runtime/core/text.h"
#include "runtime/office/workbook_template.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/dialog.h"
#include "runtime/ui/kit/settings_form.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"

namespace ovledger::statements {

namespace {

namespace ui = rt::ui;
namespace fs = std::filesystem;

// Collects one statement's choices in a settings form and passes them on to the run that fills the
// workbook. PresetJaarrekening loads the stored file and cells into one AnnualChoice, and
// annual_options binds the controls to its fields. The form's callbacks hold that same object by
// reference, so it must outlive the form. The check callback refuses bad input, save stores the
// four texts per administration and saved starts ProcessJaarrekening with the final values.
struct AnnualChoice {
  bool balance_sheet = true;
  std::int16_t year = 0;
  // Used as a flag: nonzero means the year before is shown, and it is reduced to 1 or 0 when
  // passed on.
  std::int32_t previous = 0;
  std::uint8_t from = 0, to = 12;
  std::string file, company_cell, year_cell, previous_cell;
  // Remembers that previous_year_rule itself made the box unavailable, so that a change between
  // two later years leaves the user's own tick alone.
  bool previous_disabled = false;
  std::int16_t lowest = 0;
};

// Gives each statement its own set of settings: the year cell of the balance is kept under
// "JaarrekeningBalansBJ". Loading and saving both build their keys here, so a changed text would
// no longer find the values stored before.
std::string setting_prefix(bool balance_sheet) {
  return balance_sheet ? "JaarrekeningBalans" : "JaarrekeningResultaat";
}

// The order counts: cell_of ties positions 0, 1 and 2 to the company, year and previous-year
// cells, and the rows of the form use the same positions.
constexpr const char* cell_fields[] = {"?LOC:CelNaam", "?LOC:CelBoekjaar", "?LOC:CelVorigBoekjaar"};

// Null means the control is no cell field, which is how on_accepted tells them apart. The check
// dereferences the result directly because it passes only names from cell_fields.
std::string* cell_of(AnnualChoice& v, std::string_view name) {
  if (name == cell_fields[0]) return &v.company_cell;
  if (name == cell_fields[1]) return &v.year_cell;
  if (name == cell_fields[2]) return &v.previous_cell;
  return nullptr;
}

// The year before can be shown only when the administration has it: at its lowest year the
// box is cleared and unavailable; a later year makes it available again, ticked.
void previous_year_rule(ui::Window& w, AnnualChoice& v) {
  const ui::ControlId box = w.id_of("?LOC:VorigBoekjaar");
  // With lowest year 2020, choosing 2020 clears and disables the box and 2021 then ticks it. If
  // the user unticks it and goes on to 2022, it stays unticked. A form opened on a later year also
  // starts unticked, as nothing was disabled yet.
  if (v.year <= v.lowest) {
    v.previous = 0;
    v.previous_disabled = true;
    w.disable(box);
  } else if (v.previous_disabled) {
    v.previous = 1;
    v.previous_disabled = false;
    w.enable(box);
  }
  w.display(box);
}

ui::ControlSpec cell_row(const char* prompt, const char* name, std::string& value, const char* tip) {
  return ui::row({ui::prompt(prompt, std::string(name) + ":Prompt"),
                  ui::entry(name, ui::bind(value), "@s4").width(30).tip(tip)});
}

// The bindings and callbacks refer to v itself, so the returned declaration may not be used after
// v is gone.
ui::SettingsFormDecl annual_options(AnnualChoice& v) {
  ui::SettingsFormDecl d{.procedure = "PresetJaarrekening",
                         .caption = std::string("Jaarrekening") + (v.balance_sheet ? " balans" : " resultaat")};
  d.ok_tip = "Begin met genereren van overzicht";
  // Keeps the upper bound of the year from falling below the lower one: with lowest 2020 and
  // highest 0 the range is 2020 to 2020.
  const int high = std::max(static_cast<int>(v.lowest), static_cast<int>(Ovlogic::GETBOEKJAARHOOG()));
  ui::ControlSpec from_prompt = ui::prompt("&Periode:", "?LOC:PeriodeVan:Prompt");
  ui::ControlSpec from_spin = reports::spin_of("?LOC:PeriodeVan", ui::bind(v.from), "@n02", 0, 12)
                                  .width(26)
                                  .tip("Geef hier de start periode op");
  ui::ControlSpec to_prompt = ui::prompt(v.balance_sheet ? "T/m &Periode:" : "t/m:", "?LOC:PeriodeTot:Prompt");
  ui::ControlSpec to_spin =
      reports::spin_of("?LOC:PeriodeTot", ui::bind(v.to), "@n02", 0, 12).width(26).tip("Geef hier de eind periode op");
  // A balance always runs from period 0: its first period is hidden and the last takes its place.
  ui::ControlSpec periods = v.balance_sheet ? ui::row({to_prompt, to_spin, from_prompt.hidden(), from_spin.hidden()})
                                            : ui::row({from_prompt, from_spin, to_prompt, to_spin});
  d.tabs = {ui::tab(
      "Algemeen",
      {
          ui::row({ui::image("?Image", "Icons\\information.ico"),
                   ui::string("?Uitleg1", "Met deze functie kunt u de saldi per grootboekrubriek exporteren naar")}),
          ui::string("?Uitleg2", "Microsoft Excel. U dient in Excel wel een werkblad te hebben"),
          ui::string("?Uitleg3", "aangemaakt waarop u de jaarrekening heeft gedefinieerd."),
          ui::row({ui::prompt("&Boekjaar:", "?LOC:Boekjaar:Prompt"),
                   reports::spin_of("?LOC:Boekjaar", ui::bind(v.year), "@n04", v.lowest, high)
                       .width(34)
                       .tip("Geef hier het boekjaar op"),
                   ui::check("?LOC:VorigBoekjaar", "Vorig boekjaar tonen", ui::bind(v.previous))}),
          periods,
          ui::row({ui::prompt("&Excel bestand:", "?LOC:Bestand:Prompt"),
                   ui::entry("?LOC:Bestand", ui::bind(v.file), "@s80").width(200),
                   ui::button("?LOC:BestandKiezen", "")
                       .icon("Icons\\folder.ico")
                       .tip("Selecteer een Microsoft Excel document")}),
          cell_row("Cel bedrijfsnaam:", cell_fields[0], v.company_cell,
                   "Geef hier de cel op waarin de bedrijfsnaam moet worden getoond"),
          cell_row("Cel boekjaar:", cell_fields[1], v.year_cell,
                   "Geef hier de cel op waarin de aanduiding van het huidige boekjaar moet worden getoond"),
          cell_row("Cel vorig boekjaar:", cell_fields[2], v.previous_cell,
                   "Geef hier de cel op waarin de aanduiding van het vorige boekjaar moet worden getoond"),
          ui::string("?Opmerking", "Opmerking! Controleer de uitvoer altijd met het resultaat uit het grootboek."),
      })};
  // The rule must also run at opening, because the year the form starts with may already be the
  // lowest one.
  d.on_open = [&v](ui::Window& w) {
    w.set_tooltip(w.id_of("?Annuleren"), "Annuleer deze actie");
    previous_year_rule(w, v);
  };
  d.on_accepted = [&v](ui::Window& w, const std::string& name) {
    if (name == "?LOC:Boekjaar") {
      previous_year_rule(w, v);
    } else if (name == "?LOC:PeriodeVan" || name == "?LOC:PeriodeTot") {
      // Both periods go in together whichever was edited, and the whole window is redrawn so that
      // both controls show the current values.
      reports::order_periods(w, v.from, v.to);
      w.display();
    } else if (name == "?LOC:BestandKiezen") {
      const std::optional<fs::path> chosen =
          ui::ask_open_file("Selecteer een Microsoft Excel document",
                            {{"Microsoft Excel document", "*.xlsx *.xltx *.xlsm *.xls"}}, ovlogic::template_folder());
      // Without a choice the file already entered is kept.
      if (chosen && !chosen->empty()) {
        v.file = chosen->string();
        w.display(w.id_of("?LOC:Bestand"));
      }
    } else if (std::string* cell = cell_of(v, name)) {
      std::string upper = rt::stripped(*cell);
      // Turns "b3" into "B3". The cast to unsigned char is needed because toupper is undefined for
      // negative char values.
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      *cell = upper;
      w.display(w.id_of(name));
    }
  };
  // Stops at the first problem and names the control it belongs to. The file must exist before its
  // contents are examined, and blank cells pass, since annual_cell_valid accepts them.
  d.check = [&v]() -> ui::Verdict {
    const std::string file = rt::stripped(v.file);
    // With an error code, is_regular_file reports a path it cannot reach as no file instead of
    // throwing.
    std::error_code ec;
    if (file.empty() || !fs::is_regular_file(fs::path(file), ec))
      return ui::refuse("?LOC:Bestand", "Het door u opgegeven bestand bestaat niet.");
    if (std::string problem = rt::office::workbook_template_problem(file); !problem.empty())
      return ui::refuse("?LOC:Bestand", std::move(problem));
    for (const char* name : cell_fields)
      if (!annual_cell_valid(*cell_of(v, name)))
        return ui::refuse(name, "De cel \"" + rt::stripped(*cell_of(v, name)) +
                                    "\" is geen geldige cel: geef een kolomletter (A tot en met Z) en een rijnummer "
                                    "(1 tot en met 99) op, zoals B3.");
    return ui::passed();
  };
  d.save = [&v]() -> ui::Verdict {
    const std::int16_t admin = GLO::ADMIN.load();
    const std::string prefix = setting_prefix(v.balance_sheet);
    // These suffixes must match the ones PresetJaarrekening reads back.
    const std::pair<const char*, const std::string*> keys[] = {
        {"Bestand", &v.file}, {"Naam", &v.company_cell}, {"BJ", &v.year_cell}, {"VBJ", &v.previous_cell}};
    // A nonzero result ends the loop, so the keys after it are not written and the run does not go
    // ahead.
    for (const auto& [key, value] : keys)
      if (Ovlogic::PUTBASISVAR(admin, prefix + key, rt::stripped(*value)) != 0) return ui::refuse({});
    return ui::passed();
  };
  d.saved = [&v] {
    // "V" stands for the whole profit and loss, 'W' accounts included. The balance passes period 0
    // whatever v.from holds, as its control is hidden.
    ProcessJaarrekening(v.balance_sheet ? "B" : "V", v.year, v.previous != 0 ? 1 : 0, v.balance_sheet ? 0 : v.from,
                        v.to, rt::stripped(v.file), v.company_cell, v.year_cell, v.previous_cell);
  };
  return d;
}

}  // namespace

}  // namespace ovledger::statements

void PresetJaarrekening(std::string_view kind) {
  using namespace ovledger::statements;
  // Any kind other than "B" opens the profit and loss.
  const bool balance_sheet = rt::stripped(kind) == "B";
  ovlogic::run_window({}, Ovledger::settings(), [balance_sheet](const rt::ui::Call& call) {
    // Only the file and the three cells are remembered between runs; the periods start at 0 to 12
    // each time.
    AnnualChoice v;
    v.balance_sheet = balance_sheet;
    v.year = GLO::BOEKJAAR.load();
    v.lowest = Ovlogic::GETBOEKJAARLAAG();
    const std::int16_t admin = GLO::ADMIN.load();
    const std::string prefix = setting_prefix(balance_sheet);
    v.file = rt::stripped(Ovlogic::GETBASISVAR(admin, prefix + "Bestand"));
    v.company_cell = rt::stripped(Ovlogic::GETBASISVAR(admin, prefix + "Naam"));
    v.year_cell = rt::stripped(Ovlogic::GETBASISVAR(admin, prefix + "BJ"));
    v.previous_cell = rt::stripped(Ovlogic::GETBASISVAR(admin, prefix + "VBJ"));
    // Declared after v, so it is destroyed before the object its callbacks refer to.
    const rt::ui::SettingsFormDecl d = annual_options(v);
    return rt::ui::run_settings_form(d, call);
  });
}
