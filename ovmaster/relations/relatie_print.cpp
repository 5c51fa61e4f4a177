/*
 * Lets the user choose an output, filter and order for one kind of relation, and produces the
 * printed list or the Excel sheet; labels and letters are passed on to their own procedures.
 * relatie_preset builds the options window around one shared RelatieOptions, from which run_output
 * makes the call. ReportRelatie turns its arguments into a RelatieRun, and run_relatie sets up the
 * views, the page and the RelatieProcess that handles the rows. Layout and sheet columns read
 * RelatieTexts and the table buffers at the moment of output, so a row's texts must be filled
 * before its bands or cells are written.
 */
#include "ovmaster/relations/relatie_print.h"

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/addresses.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/icons.h"
#include "ovlogic/mail_merge.h"
#include "ovlogic/report_texts.h"
#include "ovlogic/relation_marks.h"
#include "ovlogic/settings.h"
#include "ovlogic/spreadsheet.h"
#include "ovlogic/windows.h"
#include "ovmaster/ovmaster.h"
#include "ovmaster/relations/relatie_etiketten.h"
#include "ovmaster/relations/relatie_mailmerge.h"
#include "runtime/core/date.h"
#include "runtime/core/ini.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/office/templates.h"
#include "runtime/report/print_job.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/dialog.h"
#include "runtime/ui/form_fields.h"
#include "runtime/ui/kit/print_options.h"
#include "runtime/ui/process_manager.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"

namespace ovmaster {

namespace {

namespace ui = rt::ui;

// ------------------------------------------------------------------------------------------
// The options window

// The window's choices; none of them is kept for the next time.
struct RelatieOptions {
  // One letter: "P" for prospects, "C" for creditors; anything else is headed as debtors.
  std::string soort;
  // "P" for the postal address, "B" for the visiting address.
  std::string adres = "P";
  // One of the codes in the sort list: U number, N name, Z search name, C postcode, P town.
  std::string sorteer = "N";
  // Must be a code that both the label list in relatie_preset and the branches of run_output know;
  // a code without a branch prints nothing.
  std::string etiket = "7160";
  std::string contact;  // "S": the contact persons too
  std::string bestand;
  // When set, it also clears the contact choice, see apply_output_rules.
  std::uint8_t verkort = 0;
  std::string labelprinter;
  // The filter tab edits this in place, and it goes unchanged to whichever output is run.
  RelatieKeuze keuze;
};

// The controls each output uses are enabled, the others disabled and their values cleared.
void apply_output_rules(ui::Window& w, RelatieOptions& o, std::string_view output) {
  const auto id = [&w](std::string_view name) { return w.id_of(name); };
  const auto enable = [&](std::initializer_list<std::string_view> names, bool on) {
    for (std::string_view name : names) w.enable(id(name), on);
  };
  // The letters are those of the outputs declared in relatie_preset. At most one of the four is
  // true.
  const bool printer = output == "P", labels = output == "T", sheet = output == "E", word = output == "W";

  enable({"?Etiket:Prompt", "?LOC:ETIKET"}, labels);
  enable({"?LOC:VERKORT"}, printer);
  // Must come before the contact rule at the end. Switching from a short printed list to Excel
  // clears this first, after which the contact box is enabled again.
  if (!printer) o.verkort = 0;
  // The list, the labels and the letters all use the address; only the sheet has both.
  enable({"?Adres:Prompt", "?LOC:ADRES"}, !sheet);
  enable({"?Bestand:Prompt", "?LOC:BESTAND", "?LookupBestand"}, word);
  // Switching away from Word drops the chosen template, so coming back to it means choosing again.
  if (!word) o.bestand.clear();

  // The sheet labels go through the ordinary print path; this one type needs a printer of its own.
  const bool label_printer = labels && o.etiket == "Dymo";
  enable({"?Labelprinter:Prompt", "?LOC:LABELPRINTER", "?LookupLabelprinter"}, label_printer);
  // The preference is read only while the field is blank, so a printer the user picked survives
  // later calls of these rules.
  if (label_printer && rt::rtrim(o.labelprinter).empty()) {
    std::error_code ec;
    const rt::IniFile appset{std::filesystem::path(CON::VOORKEUREN.get())};
    // With the error code, a current directory that cannot be determined yields an empty path
    // instead of an exception.
    o.labelprinter = ovlogic::read_appset(appset, "Labelprinter", std::filesystem::current_path(ec));
  } else if (!label_printer) {
    o.labelprinter.clear();
  }

  // The short list has no persons under its relations.
  if (o.verkort != 0) o.contact.clear();
  // Enabling depends on the short list alone: the sheet, the labels and the letters can include
  // contact persons as well.
  enable({"?LOC:CONTACTPERSOON"}, o.verkort == 0);
}

// The names of a table's rows as a drop list's choices, by name.
void rows_as_choices(ui::Window& w, std::string_view list, rt::FileManager& file, rt::FieldBase& text,
                     rt::FieldBase& value, const std::function<void(rt::View&)>& narrow = {}) {
  rt::View view(file);
  // Order parts count fields from 0 while number() starts at 1, hence the subtraction.
  view.order({{.field = text.number() - 1, .nocase = true}});
  // The narrowing has to be in place before the rows are loaded; without one the list offers the
  // whole table.
  if (narrow) narrow(view);
  ui::load_choices(w, w.id_of(list), view, text, value);
}

// Printer and sheet share one procedure, which tells them apart by the output letter. Labels pick
// their procedure by label type. An unknown output or label type falls through without doing
// anything.
void run_output(const RelatieOptions& o, std::string_view output) {
  const std::string_view soort = o.soort;
  if (output == "P" || output == "E") {
    ReportRelatie(soort, output, o.verkort, o.contact, o.sorteer, o.adres, o.keuze);
  } else if (output == "T") {
    if (o.etiket == "7160") ReportRelatieAveryL7160(soort, o.contact, o.sorteer, o.adres, o.keuze);
    else if (o.etiket == "7161") ReportRelatieAveryL7161(soort, o.contact, o.sorteer, o.adres, o.keuze);
    else if (o.etiket == "7162") ReportRelatieAveryL7162(soort, o.contact, o.sorteer, o.adres, o.keuze);
    else if (o.etiket == "7163") ReportRelatieAveryL7163(soort, o.contact, o.sorteer, o.adres, o.keuze);
    else if (o.etiket == "Dymo")
      ReportRelatieEtiket(soort, o.contact, o.sorteer, o.adres, o.keuze, o.labelprinter, 1);
  } else if (output == "W") {
    MailMergeRelatie(soort, o.contact, o.sorteer, o.adres, o.keuze, o.bestand);
  }
}

}  // namespace

// The options live in a shared pointer that the callbacks below copy, because they run long after
// this function has returned. The controls are bound to the same object, so what the user changes
// is what the callbacks read.
ui::PrintOptionsDecl relatie_preset(std::string_view kind, std::int16_t group) {
  auto o = std::make_shared<RelatieOptions>();
  // substr also accepts an empty kind, which leaves the letter empty and gives the debtors'
  // wording.
  o->soort = std::string(kind.substr(0, 1));
  // Preselects the group; 0 means no group, as the test in run_relatie shows.
  o->keuze.groep = group;
  using ui::bind;

  ui::PrintOptionsDecl d;
  d.procedure = "PresetRelatie";
  d.plural = o->soort == "P" ? "prospect stamgegevens"
             : o->soort == "C" ? "crediteuren stamgegevens"
                               : "debiteuren stamgegevens";
  d.general_tab = "&Algemeen";
  // The second value of each output is the letter that apply_output_rules, before_report and
  // run_output compare with; change them together.
  d.outputs = {{"Printer", "P", "?PrinterPicture", "Icons\\print.ico"},
               {"Etiketten", "T", "?PrinterPicture", "Icons\\print.ico"},
               {"Microsoft Excel", "E", "?ExcelPicture", "Icons\\table_excel.ico"},
               {"Microsoft Word", "W", "?WordPicture", "Icons\\export_word.ico"}};
  // In the choices each shown text is followed by its stored code after "#": picking "Postadres"
  // stores "P" in the option.
  d.options_before = {
      ui::row({ui::prompt("Adres:", "?Adres:Prompt"),
               ui::drop_list("?LOC:ADRES", bind(o->adres), "Bezoekadres|#B|Postadres|#P")
                   .tip("Kies het af te drukken adres")
                   .width(80)}),
      ui::row({ui::prompt("Sorteren op:"),
               ui::drop_list("?LOC:SORTEER", bind(o->sorteer), "Nummer|#U|Naam|#N|Zoeknaam|#Z|Postcode|#C|Plaats|#P")
                   .width(80)}),
  };
  const auto magnifier = [](std::string name) { return ui::button(std::move(name), "").icon("Icons\\magnifier.ico"); };
  // The control names here are the ones apply_output_rules enables and disables and on_accepted
  // listens to; a renamed control must be renamed there too.
  d.options = {
      ui::row({ui::prompt("Etiket:", "?Etiket:Prompt"),
               ui::drop_list("?LOC:ETIKET", bind(o->etiket),
                             "Avery L7160|#7160|Avery L7161|#7161|Avery L7162|#7162|Avery L7163|#7163|"
                             "Dymo 89x36mm|#Dymo")
                   .tip("Selecteer het type etiket")
                   .width(80)}),
      ui::check("?LOC:CONTACTPERSOON", "Contactpersoon vermelden", bind(o->contact)).values("S", ""),
      ui::row({ui::prompt("Bestand:", "?Bestand:Prompt"),
               ui::entry("?LOC:BESTAND", bind(o->bestand), "@s80")
                   .tip("Geef hier het document op wat u wilt samenvoegen (mailmerge)")
                   .width(40),
               magnifier("?LookupBestand").tip("Selecteer het document wat u wilt samenvoegen (mailmerge)")}),
      ui::check("?LOC:VERKORT", "&Verkorte lijst afdrukken", bind(o->verkort)),
      ui::row({ui::prompt("Labelprinter:", "?Labelprinter:Prompt"),
               ui::entry("?LOC:LABELPRINTER", bind(o->labelprinter), "@s40")
                   .tip("Geef hier de labelprinter op")
                   .width(40),
               magnifier("?LookupLabelprinter").tip(std::string(CON::SELECTPRINTER))}),
  };
  std::vector<ui::ControlSpec> selecties;
  // Control names count from 1 while the array counts from 0: selectie[0] belongs to
  // ?LOC:SELECTIE_1. before_show builds the same names to put captions on the boxes.
  for (std::size_t i = 0; i < o->keuze.selectie.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    selecties.push_back(ui::check("?LOC:SELECTIE_" + n, "Selectie " + n, bind(o->keuze.selectie[i])));
  }
  // The three drop lists start without choices; before_show fills them from their tables.
  d.tabs = {ui::tab("&Filter", {
      ui::row({ui::prompt("Groep:"),
               ui::drop_list("?LOC:GROEP", bind(o->keuze.groep), "").tip("Selecteer een groep").striped().width(120)}),
      ui::row({ui::prompt("Land:"),
               ui::drop_list("?LOC:LAND", bind(o->keuze.land), "").tip("Selecteer een land").striped().width(120)}),
      ui::row({ui::prompt("Rayon/verkoper:", "?Rayon:Prompt"),
               ui::drop_list("?LOC:RAYON", bind(o->keuze.rayon), "")
                   .tip("Selecteer een rayon of verkoper")
                   .striped()
                   .width(120)}),
      ui::group("Selectie variabelen", std::move(selecties)),
      ui::row({ui::button("?Label", "Label").tip("Filter op label")}),
  })};

  // Fills the lists, applies the user's region, names the selections and then sets the controls
  // for the printer output.
  d.before_show = [o](ui::Window& w) {
    // Groups belong to a kind, so debtors are offered debtor groups only. Countries and regions
    // below are not narrowed.
    rows_as_choices(w, "?LOC:GROEP", *Access::GROEP, GRP.NAAM, GRP.NUMMER, [soort = o->soort](rt::View& v) {
      v.filter(rt::Filter::where(GRP.SOORT, rt::Filter::Op::Eq, soort));
    });
    rows_as_choices(w, "?LOC:LAND", *Access::LAND, LND.NAAM, LND.CODE);
    rows_as_choices(w, "?LOC:RAYON", *Access::RAYON, RAY.NAAM, RAY.CODE);
    // A user who sees only his own orders and invoices prints only the debtors and prospects
    // of his own region; creditors are everyone's.
    if (o->soort != "C" && ovlogic::held_to_own_region()) {
      // The region is set in the options themselves, so the filter applies it although the
      // disabled list can no longer be changed.
      o->keuze.rayon = ovlogic::own_region();
      w.disable(w.id_of("?Rayon:Prompt"));
      w.disable(w.id_of("?LOC:RAYON"));
    }
    // A selection the administration has not named keeps its number, as on the relation form:
    // a box without a caption says nothing about what it filters.
    for (std::size_t i = 0; i < o->keuze.selectie.size(); ++i) {
      const std::string n = std::to_string(i + 1);
      // The setting is looked up per administration under the control's number, for example
      // "Selectie_3" for the third box.
      const std::string caption = Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "Selectie_" + n);
      if (!rt::rtrim(caption).empty()) w.set_text(w.id_of("?LOC:SELECTIE_" + n), caption);
    }
    // Without this call the controls of the other outputs would stay enabled until the user first
    // changed something.
    apply_output_rules(w, *o, "P");
  };

  // Reacts to the lookup buttons and to the three controls that other controls depend on. A
  // cancelled file or printer dialog returns nothing, and the earlier value is then kept.
  d.on_accepted = [o](ui::Window& w, std::string_view control, std::string_view output) {
    if (control == "?LookupBestand") {
      const auto chosen = ui::ask_open_file(
          "Selecteer document",
          {{"Microsoft Word documenten", "*.doc *.docx"}, {"OpenDocument tekstdocumenten", "*.odt"}},
          ovlogic::template_folder());
      if (chosen) o->bestand = chosen->string();
    } else if (control == "?LookupLabelprinter") {
      const auto chosen = ui::ask_printer("Selecteer een labelprinter", o->labelprinter);
      if (chosen) o->labelprinter = chosen->printer;
    } else if (control == "?Label") {
      // The current label goes in raised by 100, and the return value is stored as it comes. The
      // sum is cast to eight bits, which leaves room for labels up to 155.
      o->keuze.label = Ovlogic::GETICON(static_cast<std::uint8_t>(o->keuze.label + 100), "L", w, w.id_of("?Label"));
    } else if (control == "?Uitvoer" || control == "?LOC:ETIKET" || control == "?LOC:VERKORT") {
      // The output, the label type and the short list box each decide which other controls make
      // sense.
      apply_output_rules(w, *o, output);
    }
  };

  // A letter needs its template: without one the user is taken to the entry; a file named there
  // that cannot serve (not there, not a letter, with merge fields the data has not) is told, and
  // the window stays open for another.
  d.before_report = [o](ui::Window& w, std::string_view output) {
    // The other outputs use no template and need no check.
    if (output != "W") return true;
    const std::string bestand(rt::rtrim(o->bestand));
    // An empty name gives an empty problem text, so there are three results: a usable file lets
    // the run go on, an empty entry only moves the focus, and an unusable file is told before the
    // focus moves.
    const std::string problem =
        bestand.empty() ? std::string() : rt::office::template_problem(bestand, ovlogic::merge_field_names());
    if (!bestand.empty() && problem.empty()) return true;
    if (!problem.empty()) ovlogic::tell_failure(problem);
    w.select(w.id_of("?LOC:BESTAND"));
    return false;
  };
  // Passes the options as they are at that moment, after before_report has let the output through.
  d.report = [o](std::string_view output) { run_output(*o, output); };
  return d;
}

}  // namespace ovmaster

// Builds a fresh declaration on each call, so the window opens with the default choices and the
// given group.
void PresetRelatie(std::string_view kind, std::int16_t group) {
  ovlogic::run_print_options(ovmaster::relatie_preset(kind, group), Ovmaster::settings());
}

// ------------------------------------------------------------------------------------------
// The list and its sheet

namespace ovmaster {

namespace {

namespace report = rt::report;

// The page's texts, read when the report opens, and the row's derived lines.
struct RelatieTexts {
  // Must be filled before relatie_layout is called, which also uses it for the document's
  // properties.
  std::string title;
  std::string identification;
  rt::DateNum date = 0;
  rt::TimeNum time = 0;
  std::string footer;
  std::string company;
  // An empty land or rayon also hides its prompt in the page header; for the group the chosen
  // number decides.
  std::string groep, land, rayon;  // the chosen filter rows: code and name
  // Refilled for each relation by take_record, before anything of that relation is printed.
  std::string bezoek, post;        // the row's address lines
  std::string persoon;             // the person's name
  std::string kvk;                 // the chamber of commerce number, blank for 0
};

// Where the page's columns start (thousandths of an inch from the left margin).
constexpr int col_naam = 50, col_nummer = 2450, col_bezoek = 3250, col_post = 5250, col_land = 7200;
// The detail bands' label and value columns under them.
constexpr int label_a = 250, value_a = 800, label_b = 3250, value_b = 3900, label_c = 5250, value_c = 6100;

// The layout holds bindings to the texts and not their contents, so the texts object has to
// outlive the report. The three flags show or hide the filter lines in the header.
report::Report relatie_layout(RelatieTexts& t, bool groep, bool land, bool rayon) {
  using namespace report;
  using ui::bind;
  // Bands are appended in the order in which a relation prints them: its main lines, the extra
  // details, then its persons.
  Report r;
  r.font = Font{.family = "Arial", .size = 9};
  r.info = DocumentInfo{.title = t.title,
                        .subject = t.title,
                        .author = GLO::USERNAME.get(),
                        .keywords = {},
                        .creator = std::string(CON::APPLICATIE),
                        .producer = std::string(CON::APPLICATIE)};
  // Positions at the right edge are taken from this width, so they follow when the page's body
  // width changes.
  const int width = r.page.body_width();
  // Sets the detail lines one point below the report's 9. size() works on the control taken by
  // value, so the result is moved out instead of copied.
  const auto small = [](Control c) { return std::move(c.size(8)); };

  // A prompt and its value get the same hide flag, so that neither shows without the other. The
  // column titles use the same start positions as the RELATIE band.
  r.header = band("HEADER", 1180, {
      value(bind(t.title), "", {0, 0, 4500, 0}).named("?Titel").size(14).bold(),
      value(bind(t.identification), "", {0, 320, 5000, 0}).named("?Administratie"),
      value(bind(t.date), "@d06-", {width - 2200, 0, 1200, 0}).named("?Datum"),
      value(bind(t.time), "@t7", {width - 900, 0, 900, 0}).named("?Tijd").right(),
      page_number("@n~blad: ~_9", {width - 2200, 320, 2200, 0}).named("?Blad"),
      text("Groep:", {0, 600, 550, 0}).named("?GroepPrompt").bold().hide(!groep),
      value(bind(t.groep), "", {560, 600, 1900, 0}).named("?Groep").hide(!groep),
      text("Land:", {col_bezoek - 700, 600, 450, 0}).named("?LandPrompt").bold().hide(!land),
      value(bind(t.land), "", {col_bezoek - 240, 600, 1900, 0}).named("?Land").hide(!land),
      text("Rayon:", {col_post - 300, 600, 550, 0}).named("?RayonPrompt").bold().hide(!rayon),
      value(bind(t.rayon), "", {col_post + 260, 600, 1900, 0}).named("?Rayon").hide(!rayon),
      box({0, 880, width, 260}).named("?Kolommen"),
      text("Naam", {col_naam, 920, 2300, 0}).bold(),
      text("Nummer", {col_nummer, 920, 650, 0}).bold().right(),
      text("Bezoekadres", {col_bezoek, 920, 1900, 0}).bold(),
      text("Postadres", {col_post, 920, 1900, 0}).bold(),
      text("Land", {col_land, 920, 280, 0}).bold(),
  });

  // The left half holds the name and number, the rest two addresses side by side, with street line
  // above postcode and town.
  Band relatie = band("RELATIE", 440, {
      field(REL.NAAM, "", {col_naam, 40, 2350, 0}).bold(),
      field(REL.NUMMER, "@n_9", {col_nummer, 40, 650, 0}).right(),
      value(bind(t.bezoek), "", {col_bezoek, 40, 1950, 0}),
      value(bind(t.post), "", {col_post, 40, 1900, 0}),
      field(REL.LAND, "", {col_land, 40, 280, 0}),
      field(REL.NAAMEXTRA, "", {col_naam, 240, 2350, 0}),
      field(REL.POSTCODE, "", {col_bezoek, 240, 560, 0}),
      field(REL.PLAATS, "", {col_bezoek + 580, 240, 1370, 0}),
      field(REL.POSTCODE2, "", {col_post, 240, 560, 0}),
      field(REL.PLAATS2, "", {col_post + 580, 240, 1370, 0}),
  });
  // On request means that the band appears when take_record prints it by name. The names given to
  // band() and to print() must therefore be the same.
  r.bands.push_back(std::move(relatie.on_request()));

  // Left out of the short list. Apart from the chamber of commerce number, the values come
  // straight from the REL buffer.
  Band extra = band("EXTRA", 400, {
      small(text("Tel:", {label_a, 0, 540, 0})), small(field(REL.TELEFOON, "", {value_a, 0, 2400, 0})),
      small(text("Fax:", {label_b, 0, 640, 0})), small(field(REL.TELEFAX, "", {value_b, 0, 1300, 0})),
      small(text("BTW reg.nr.:", {label_c, 0, 840, 0})), small(field(REL.BTWREGNR, "", {value_c, 0, 1380, 0})),
      small(text("E-mail:", {label_a, 180, 540, 0})), small(field(REL.EMAIL, "", {value_a, 180, 2400, 0})),
      small(text("Website:", {label_b, 180, 640, 0})), small(field(REL.WEBSITE, "", {value_b, 180, 1300, 0})),
      small(text("K.v.K.:", {label_c, 180, 840, 0})), small(value(bind(t.kvk), "", {value_c, 180, 1380, 0})),
  });
  r.bands.push_back(std::move(extra.on_request()));

  // Printed once for each contact person. each_person fills the name and the PER and FNC buffers
  // first.
  Band persoon = band("PERSOON", 400, {
      small(value(bind(t.persoon), "", {label_a, 0, 2900, 0}).italic()),
      small(text("Tel:", {label_b, 0, 640, 0})), small(field(PER.TELEFOON, "", {value_b, 0, 1300, 0})),
      small(text("Mobiel:", {label_c, 0, 840, 0})), small(field(PER.MOBIEL, "", {value_c, 0, 1380, 0})),
      small(text("Functie:", {label_a, 180, 540, 0})), small(field(FNC.OMSCHRIJVING, "", {value_a, 180, 2400, 0})),
      small(text("E-mail:", {label_b, 180, 640, 0})), small(field(PER.EMAIL, "", {value_b, 180, 3580, 0})),
  });
  r.bands.push_back(std::move(persoon.on_request()));

  // The company sits at the left and the footer text ends at the right margin: its box is 4500
  // wide and starts at width - 4500.
  r.footer = band("FOOTER", 320, {
      line(0, 60, width, 60),
      value(bind(t.company), "", {0, 120, 3500, 0}).named("?Bedrijf").size(8),
      value(bind(t.footer), "", {width - 4500, 120, 4500, 0}).named("?Voettekst").size(8).right(),
  });
  return r;
}

// A column of the sheet: its title, width and format, and the cell's text from the buffers.
struct RelatieColumn {
  const char* title;
  int width;
  // "@" is Excel's text format: a telephone number such as 0123456 keeps its leading zero instead
  // of becoming a number.
  const char* format;
  // Called when the cell is written, so it sees the record that is in the buffers at that moment.
  std::function<std::string()> value;
};

std::string text_of(const rt::FieldBase& f) { return std::string(f.to_display()); }

// The order of the vector is the order of the columns in the sheet. Some cells refer to the texts
// object, so it must live as long as the columns do.
std::vector<RelatieColumn> sheet_columns(const RelatieTexts& t, bool debiteur, bool contact) {
  // Captures the field by reference, so the cell follows the record buffer and does not freeze the
  // value it had when the columns were made.
  const auto of = [](const rt::FieldBase& f) { return [&f] { return text_of(f); }; };
  // The payment, delivery, group and region columns read other tables' buffers, which the joins in
  // run_relatie fill for each relation.
  std::vector<RelatieColumn> c = {
      {"Nummer", 9, "", of(REL.NUMMER)},
      {"Naam", 30, "", [] { return REL.NAAM.str() + " " + REL.NAAMEXTRA.str(); }},
      {"Zoeknaam", 14, "", of(REL.ZOEKNAAM)},
      {"Bezoekadres", 28, "", [&t] { return t.bezoek; }},
      {"Postcode", 10, "", of(REL.POSTCODE)},
      {"Plaats", 28, "", of(REL.PLAATS)},
      {"Postadres", 28, "", [&t] { return t.post; }},
      {"Postcode", 10, "", of(REL.POSTCODE2)},
      {"Plaats", 28, "", of(REL.PLAATS2)},
      {"Land", 4, "", of(REL.LAND)},
      {"Telefoon", 18, "@", of(REL.TELEFOON)},
      {"Telefax", 18, "@", of(REL.TELEFAX)},
      {"E-mail", 40, "", of(REL.EMAIL)},
      {"Website", 40, "", of(REL.WEBSITE)},
      {"K.v.K.", 16, "@", [&t] { return t.kvk; }},
      {"BTW-nummer", 16, "@", of(REL.BTWREGNR)},
      {"Banknummer", 16, "", of(REL.BANK)},
      {"IBAN", 22, "", of(REL.IBAN)},
      {"BIC", 12, "", of(REL.BIC)},
      {"Betalingsconditie", 30, "", of(BTC.OMSCHRIJVING)},
      {"Leveringsconditie", 30, "", of(VZW.OMSCHRIJVING)},
      {"Groep", 28, "", of(GRP.NAAM)},
      {"Rayon/verkoper", 28, "", of(RAY.NAAM)},
  };
  // Appended only when persons are wanted. For a relation without persons these cells are blank,
  // because take_record clears what they read.
  if (contact) {
    c.push_back({"Contactpersoon", 30, "", [&t] { return t.persoon; }});
    c.push_back({"E-mail", 40, "", of(PER.EMAIL)});
    c.push_back({"Mobiel", 18, "@", of(PER.MOBIEL)});
  }
  if (debiteur) {
    // The field records an exception, so the answer is turned round: 0 means that reminders are
    // sent and gives "Ja".
    c.push_back({"Aanmanen", 10, "", [] { return std::string(REL.GEENAANMANING.value() == 0 ? "Ja" : "Nee"); }});
    c.push_back(
        {"Verzendkosten", 14, "", [] { return std::string(REL.GEENVERZENDKOSTEN.value() == 0 ? "Auto" : "Nee"); }});
    // Here the field states the stop itself, so a value other than 0 gives "Ja".
    c.push_back({"Leveringstop", 12, "", [] { return std::string(REL.LEVERINGSSTOP.value() != 0 ? "Ja" : "Nee"); }});
  }
  return c;
}

// What a run prints: the kind, the options and the filter as ReportRelatie takes them.
struct RelatieRun {
  // Also decides the window's caption, the page title and whether the sheet gets the debtor
  // columns.
  std::string soort;
  bool sheet = false;
  bool verkort = false;
  bool contact = false;
  // A space stands for no choice; progress_key then finds no key.
  char sort = 'N';
  char adres = 'P';
  // A copy, so the run does not depend on the caller's filter object.
  RelatieKeuze keuze;
};

// Receives the relations one by one with their joined tables loaded, and sends each to the print
// job or to the sheet. The persons are read through a second view within the handling of one
// relation.
class RelatieProcess final : public ui::ProcessManager {
public:
  // Keeps references to the view of persons, the run and the texts, which the caller must keep
  // alive until the process is done. The job is null for a sheet.
  RelatieProcess(ui::Window& w, rt::View& view, rt::View& persons, const RelatieRun& run, RelatieTexts& texts,
                 report::PrintJob* job, std::int32_t ole)
      : ProcessManager(w, "ReportRelatie", view, *Access::RELATIE), persons_(persons), run_(run), t_(texts),
        job_(job), ole_(ole), columns_(sheet_columns(texts, run.soort == "D", run.contact)) {}

  // Ends in a space because the window's caption, such as "debiteuren", follows it.
  std::string caption_prefix() override { return run_.sheet ? "Exporteren " : "Afdrukken "; }

  // Fills the derived texts first and then writes the relation, since the bands and cells read
  // those texts.
  ui::Next take_record() override {
    const auto line = [](const rt::FieldBase& street, const rt::FieldBase& number, const rt::FieldBase& addition) {
      return rt::fit_string(Ovlogic::FORMATADRESREGEL(street.get_text(), static_cast<std::int32_t>(number.get_int()),
                                                      addition.get_text()),
                            50);
    };
    // Street, number and addition become one line fitted to 50 characters; the postal address
    // below goes the same way.
    t_.bezoek = line(REL.ADRES, REL.HUISNUMMER, REL.TOEVOEGING);
    t_.post = line(REL.ADRES2, REL.HUISNUMMER2, REL.TOEVOEGING2);
    t_.kvk = REL.KVK.value() == 0 ? std::string() : std::to_string(REL.KVK.value());
    // Clears what the previous relation left behind. Otherwise its last contact person could
    // appear with a relation that has none.
    PER.clear();
    FNC.clear();
    t_.persoon.clear();
    if (run_.sheet) {
      // One row per person where they are asked for, one for a relation without any.
      bool any = false;
      // With three contact persons the relation takes three rows, its own columns repeated. With
      // none, or when persons are not asked for, it takes a single row.
      if (run_.contact) any = each_person([this] { write_row(); });
      if (!any) {
        // The search for persons works in the same buffer and sets its relation number, so it is
        // cleared again before the row without a person is written.
        PER.clear();
        t_.persoon.clear();
        write_row();
      }
      // A sheet past its last row is told once and not saved: reading on would be for nothing.
      if (ovlogic::sheet_too_long(ole_)) return ui::Next::Close;
    } else {
      // The relation's band comes first, then the details unless the list is short, and the
      // persons last, so that they stand under their relation.
      job_->print("RELATIE");
      if (!run_.verkort) job_->print("EXTRA");
      if (run_.contact) each_person([this] { job_->print("PERSOON"); });
    }
    return ui::Next::Default;
  }

  // Lets run_relatie skip the closing call on a workbook when no row was ever written.
  bool sheet_started() const { return rows_ > 0; }

private:
  // The relation's persons, in turn in the buffers (and their function); whether there was one.
  bool each_person(const std::function<void()>& each) {
    // The range takes its value from the buffer, so the number must be set before range(1), which
    // fixes the first field of the view's key.
    PER.RELATIE = REL.NUMMER.value();
    persons_.range(1);
    bool any = false;
    constexpr int page = 64;
    // Reads pages of 64: 130 persons come as 64, 64 and 2. With exactly 64 a second read is
    // needed, and its empty page ends the loop.
    rt::data::Status s = persons_.first(page);
    while (s == rt::data::Status::Ok && persons_.size() > 0) {
      for (int i = 0; i < persons_.size(); ++i) {
        // Puts the person, with the joined function, into the buffers that the callback reads.
        persons_.load(i);
        t_.persoon = rt::fit_string(Ovlogic::GETCONTACTPERSOON(), 60);
        each();
        any = true;
      }
      // A page that is not full is the last one, which saves a read that would find nothing.
      if (persons_.size() < page) break;
      // Continues behind the last row of this page; starting elsewhere would repeat or skip
      // persons.
      s = persons_.after(persons_.position(persons_.size() - 1), page);
    }
    return any;
  }

  // The sheet starts with the first row, so that a run without rows makes none.
  void write_row() {
    // The first call makes the title row and counts it as row 1. The increment below then puts the
    // first relation in row 2.
    if (rows_ == 0) {
      Ovlogic::EXCELWERKBLAD(ole_, 1, 1);
      std::int32_t column = 0;
      // Columns are numbered from 1, so the counter is raised before it is used. The cells below
      // count in the same way and so land under their titles.
      for (const RelatieColumn& c : columns_) Ovlogic::EXCELKOLOM(ole_, ++column, c.title, c.width, c.format);
      rows_ = 1;
    }
    ++rows_;
    std::int32_t column = 0;
    for (const RelatieColumn& c : columns_) Ovlogic::EXCELCEL(ole_, rows_, ++column, c.value());
  }

  rt::View& persons_;
  const RelatieRun& run_;
  RelatieTexts& t_;
  // Null when the run writes a sheet; take_record uses it only in the printing branch.
  report::PrintJob* job_;
  // Identifies the run's workbook in the Excel calls.
  std::int32_t ole_;
  // Built once from the kind and the contact choice, and used for both the titles and the cells.
  std::vector<RelatieColumn> columns_;
  std::int32_t rows_ = 0;  // the sheet's rows so far, its title row counted
};

// The chosen filter row's code and name for the page header (blank when none is chosen).
template <class Fill>
std::string chosen_row(rt::FileManager& file, const rt::Key& key, Fill fill, const rt::FieldBase& code,
                       const rt::FieldBase& naam) {
  // A table that cannot be opened gives a blank text without a message, and the run goes on.
  const rt::OpenGuard guard(file, {.report = false, .keep_position = true});
  if (!guard) return {};
  // Empties the record first, so that the key holds nothing but what fill() sets.
  file.buffer().clear();
  fill();
  // A code without a row is shown on its own, for example "NL" instead of "NL" with the country's
  // name, so the header still tells which filter was used.
  if (file.try_fetch(key) != rt::data::Status::Ok) return text_of(code);
  return text_of(code) + " " + text_of(naam);
}

// Covers the orders by name, search name and number. For postcode, town or no choice there is no
// key here, and the rows are counted beforehand.
const rt::Key* progress_key(char sort) {
  switch (sort) {
    case 'N': return &REL.NaamKey;
    case 'Z': return &REL.ZoekKey;
    case 'U': return &REL.NummerKey;
    default: return nullptr;
  }
}

// Runs the whole job inside one window. The objects are declared in order of dependence: texts
// before the page, the page before the print job, and all of them before the process that refers
// to them.
void run_relatie(const RelatieRun& run) {
  ovlogic::run_window(
      {Relate::RELATIE, Access::PERSOON, Access::FUNCTIE, Access::BETALINGSCONDITIE, Access::VERZENDWIJZE,
       Access::GROEP, Access::LAND, Access::RAYON},
      Ovmaster::settings(), [&run](const ui::Call&) {
        // "Afdrukken debiteuren", "Exporteren prospects".
        ui::WindowSpec spec = ui::progress_window_spec(run.soort == "P"   ? "prospects"
                                                       : run.soort == "C" ? "crediteuren"
                                                                          : "debiteuren",
                                                       "Afdrukken annuleren");
        // Its number names the run's workbook, so that no other report on the thread writes in it.
        spec.controls.push_back(ui::ControlSpec(ui::ControlKind::Group, "?Werkblad").hidden());
        ui::Window w(std::move(spec));
        // Can be asked for once the window exists, since the window gives the control its number.
        const auto ole = static_cast<std::int32_t>(w.id_of("?Werkblad"));

        RelatieTexts texts;
        // Set before relatie_layout reads it below.
        texts.title = run.soort == "P" ? "Prospects" : run.soort == "C" ? "Crediteuren" : "Debiteuren";
        const RelatieKeuze& k = run.keuze;
        // Filter rows are looked up only where a choice was made; 0 or a blank code leaves the
        // text empty.
        if (k.groep != 0)
          texts.groep = chosen_row(*Access::GROEP, GRP.NummerKey, [&] { GRP.NUMMER = k.groep; }, GRP.NUMMER, GRP.NAAM);
        if (!rt::rtrim(k.land).empty())
          texts.land = chosen_row(*Access::LAND, LND.CodeKey, [&] { LND.CODE = k.land; }, LND.CODE, LND.NAAM);
        if (!rt::rtrim(k.rayon).empty())
          texts.rayon = chosen_row(*Access::RAYON, RAY.CodeKey, [&] { RAY.CODE = k.rayon; }, RAY.CODE, RAY.NAAM);

        // The relations of the kind that the filter passes, in the chosen order: all of it the
        // store's work, so that only the rows printed are read.
        rt::View view(*Access::RELATIE);
        // These joins fill the sheet's columns for terms, delivery, group and region along with
        // each relation. The country is not joined, because just its code is shown.
        view.join(*Access::BETALINGSCONDITIE, BTC.CodeKey, {"BETALINGSCONDITIE"});
        view.join(*Access::VERZENDWIJZE, VZW.NummerKey, {"VERZENDWIJZE"});
        view.join(*Access::GROEP, GRP.NummerKey, {"GROEP"});
        view.join(*Access::RAYON, RAY.CodeKey, {"RAYON"});
        // The address choice takes part because postcode and town exist for both addresses.
        // Without a matching key the relations come in number order.
        if (const rt::KeyDef* key = relatie_print_key(run.sort, run.adres)) view.order(key);
        else view.order(&REL.NummerKey);
        // The kind is compared without case and combined with the user's filter; a relation has to
        // meet both.
        view.filter(rt::Filter::all({rt::Filter::where(REL.SOORT, rt::Filter::Op::Eq, run.soort, true),
                                     relatie_keuze_conditions(run.keuze)}));

        // A view of its own, ordered by relation, which each_person needs for its range.
        rt::View persons(*Access::PERSOON);
        persons.join(*Access::FUNCTIE, FNC.CodeKey, {"FUNCTIE"});
        persons.order(&PER.RelatieKey);
        const bool with_persons = run.contact;
        // Opened before the print job, so that a failure here leaves no job to cancel. Every
        // return after this point has to close the view again.
        if (with_persons && persons.open() != rt::data::Status::Ok) return ui::Response::Cancelled;

        // The flags are fixed here, so the filter texts must have been looked up already.
        report::Report page = relatie_layout(texts, k.groep != 0, !texts.land.empty(), !texts.rayon.empty());
        std::optional<report::PrintJob> job;
        // A sheet run leaves the job empty, and the process is then given a null pointer.
        if (!run.sheet) {
          job.emplace(page, report::Output{.to = report::Destination::Preview, .settings = Ovmaster::settings()});
          if (!job->open()) {
            // This early return passes by the close after process.run(), so the view is closed
            // here.
            if (with_persons) persons.close();
            return ui::Response::Cancelled;
          }
          // These texts appear on the printed page and in none of the sheet's columns, so a sheet
          // run leaves them empty.
          texts.identification = Ovlogic::GETBASISID(0);
          texts.date = rt::today();
          texts.time = rt::clock_time();
          texts.footer = Ovlogic::GETPRINTSTRINGREPORTFOOTER();
          texts.company = GLO::AANGEVERNAAM.get();
        }

        // Everything passed by reference is local to this function and outlives the process, which
        // is declared after it.
        RelatieProcess process(w, view, persons, run, texts, job ? &*job : nullptr, ole);
        // Where a key of its own holds the order's field, the progress follows its value;
        // otherwise the rows are counted first, which reads them twice.
        if (const rt::Key* key = progress_key(run.sort)) process.set_progress_key(*key);
        process.set_timer(ui::ProcessManager::default_timer);
        process.set_status("");
        const ui::Response response = process.run();
        // Closed before the output is finished, because no more persons are read from here on.
        if (with_persons) persons.close();

        // A sheet is completed if it was started; a run without rows has made none and leaves
        // nothing behind.
        if (run.sheet) {
          // Also after a cancel: the rows written so far stay.
          if (process.sheet_started()) Ovlogic::EXCELWERKBLAD(ole, 255);
        } else if (process.outcome() == ui::ProcessManager::Outcome::Completed ||
                   process.outcome() == ui::ProcessManager::Outcome::NoRecords) {
          // A run that found no relations is finished too, not cancelled. The cancel below is for
          // the remaining outcomes, such as the user breaking off.
          job->finish();  // the preview, until the user closes it
        } else {
          job->cancel();
        }
        return ovlogic::completed_or_cancelled(response);
      });
}

}  // namespace

}  // namespace ovmaster

// Turns the text arguments into a RelatieRun. It owns copies of the kind and the filter, so
// nothing in it points back to the caller's strings.
void ReportRelatie(std::string_view kind, std::string_view output, std::uint8_t verkort, std::string_view contact,
                   std::string_view sort, std::string_view adres, const ovmaster::RelatieKeuze& keuze) {
  ovmaster::RelatieRun run;
  run.soort = std::string(kind.substr(0, 1));
  // The sheet's letter selects the sheet; any other output value prints.
  run.sheet = output == rt::ui::output_sheet;
  run.verkort = verkort != 0;
  // Any text that is not blank asks for the contact persons; the options window sends "S".
  run.contact = !rt::rtrim(contact).empty();
  // An empty choice becomes a space, because front() on an empty text is not allowed.
  run.sort = sort.empty() ? ' ' : sort.front();
  run.adres = adres.empty() ? ' ' : adres.front();
  run.keuze = keuze;
  ovmaster::run_relatie(run);
}
