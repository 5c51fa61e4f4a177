/*
 * Turns one row of texts and switches plus one set of record pointers into the list, form, print
 * options window and report of four number-and-description tables. data_of supplies the fixed
 * part, table_of the managers, fields and key, and the contact_ builders combine the two. Control
 * runs from a global procedure through a template to a builder, whose result goes to an ovlogic
 * runner. The windows are linked by procedures_of: the list declaration carries the form and print
 * options procedures, and the print options declaration carries the report procedure. The rows of
 * data_of must follow the order of the Contact enumerators.
 */
#include "ovcodes/general/contact.h"

#include <array>
#include <cstdint>
#include <string>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/crm_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovcodes/ovcodes.h"
#include "ovlogic/table_report.h"
#include "ovlogic/windows.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/kit/list.h"
#include "runtime/ui/kit/print_options.h"
#include "runtime/ui/window.h"

namespace ovcodes {

namespace {

using rt::ui::Align;
using Kind = rt::ui::FormField::Kind;

// What one of the four tables is, beside its record: texts, widths, pictures and switches.
struct ContactData {
  // The members must keep this order, because the rows in data_of name them with designated
  // initialisers, which C++ accepts only in declaration order. A row that leaves a member out gets
  // the default given here, so a changed default changes those rows as well.
  std::string noun;  // "Functie": Browse, Update, Preset and Report followed by it
  // The list.
  std::string caption, select_caption;
  std::int16_t right = 0;
  bool keep_sort = false;        // the header sort is saved under the list's name
  bool print_key = false;        // F5 presses "Afdrukken"
  bool print_in_select = false;  // "Afdrukken" in the lookup too
  // Only the Interesse row turns this off; the other three rely on the default.
  bool reread_after_print = true;  // the rows are read again after printing
  rt::ui::ListTips tips;
  std::string number_header;
  int number_width = 0;
  Align number_align = Align::Left;
  std::string number_picture;
  int text_width = 0;
  // Besides formatting the list and report columns, this text decides the width of the form's
  // entry: contact_form compares it with "@s40".
  std::string text_picture;
  // The form.
  rt::ui::FormCaptions captions;  // view, insert, change
  std::string number_prompt;
  bool number_spin = true;  // a spin box, else an entry
  // Branche has an entry instead of a spin box and leaves both at 0; contact_form copies them into
  // its field all the same.
  int low = 0, high = 0;    // the spin box's range
  std::string number_tooltip, text_tooltip;
  bool number_read_only_in_view = false;
  bool focus_on_number = false;  // else on the description
  bool form_keeps_placement = false;  // the form opens where the user left it
  // The print options window and the report.
  std::string plural;        // "functies"
  // Differs from report_title for two tables: Functie has "Functies" against "Functies
  // contactpersonen", and Activiteitsoort has "Activiteiten" against "Activiteitsoorten".
  std::string report_name;   // "Functies": the document's title
  std::string report_title;  // "Functies contactpersonen": the page's title line
  // Kept apart from number_width, which belongs to the list: Functie has 5 for the sheet and 28
  // for the list.
  int sheet_number_width = 0;
};

// The array is built once, on the first call, and lives until the program ends, so callers may
// keep the returned reference. It holds only constants shared by all threads; whatever belongs to
// one thread comes from table_of.
const ContactData& data_of(Contact c) {
  static const std::array<ContactData, 4> data = {
      ContactData{
          .noun = "Functie",
          .caption = "Functies contactpersonen",
          .select_caption = "Selecteer een functie",
          .right = 14,
          .keep_sort = true,
          .tips = {.insert = "Een nieuwe functie toevoegen",
                   .change = "Geselecteerde functie wijzigen",
                   .remove = "Geselecteerde functie verwijderen",
                   .view = "Geselecteerde functie raadplegen",
                   .select = "",
                   .print = "Afdrukken of exporteren"},
          .number_header = "Code",
          .number_width = 28,
          .number_picture = "@n2",
          .text_width = 120,
          .text_picture = "@s30",
          .captions = {"Functie raadplegen", "Een nieuwe functie toevoegen", "Functie wijzigen"},
          .number_prompt = "Code:",
          .low = 1,
          .high = 99,
          .number_tooltip = "Elke functie heeft een unieke code",
          .text_tooltip = "Geef hier de functie op",
          .plural = "functies",
          .report_name = "Functies",
          .report_title = "Functies contactpersonen",
          .sheet_number_width = 5,
      },
      ContactData{
          .noun = "Activiteitsoort",
          .caption = "Activiteitsoorten",
          .select_caption = "Selecteer een activiteit",
          .right = 15,
          .keep_sort = true,
          .print_key = true,
          .print_in_select = true,
          .tips = {.insert = "Een nieuwe activiteit toevoegen",
                   .change = "Geselecteerde activiteit wijzigen",
                   .remove = "Geselecteerde activiteit verwijderen",
                   .view = "Geselecteerde activiteit raadplegen",
                   .select = "Kies geselecteerde activiteit",
                   .print = "Afdrukken of exporteren (F5)"},
          .number_header = "Code",
          .number_width = 28,
          .number_align = Align::Right,
          .number_picture = "@n3",
          .text_width = 120,
          .text_picture = "@s30",
          .captions = {"Activiteit raadplegen", "Een nieuwe activiteit toevoegen", "Activiteit wijzigen"},
          .number_prompt = "Nummer:",
          .low = 0,
          .high = 255,  // no range of its own: what the field holds
          .number_tooltip = "Elke activiteit heeft een unieke code",
          .text_tooltip = "Geef hier omschrijving van de soort actie op",
          .number_read_only_in_view = true,
          .plural = "activiteitsoorten",
          .report_name = "Activiteiten",
          .report_title = "Activiteitsoorten",
          .sheet_number_width = 5,
      },
      ContactData{
          .noun = "Branche",
          .caption = "Branches",
          .select_caption = "Selecteer een branche",
          .right = 16,
          .tips = {.insert = "Een nieuwe branche aanmaken",
                   .change = "Geselecteerde branche wijzigen",
                   .remove = "Geselecteerde branche verwijderen",
                   .view = "Geselecteerde branche raadplegen",
                   .select = "Kies de geselecteerde branche",
                   .print = ""},
          .number_header = "Nummer",
          .number_width = 40,
          .number_align = Align::Right,
          .number_picture = "@n_6b",
          .text_width = 80,
          .text_picture = "@s40",
          .captions = {"Branche raadplegen", "Een nieuwe branche toevoegen", "Branche wijzigen"},
          .number_prompt = "Nummer:",
          .number_spin = false,
          .number_tooltip = "Elke branche heeft een unieke code (gebruik bijvoorkeur SBI)",
          .text_tooltip = "Geef hier naam (omschrijving) van de branche op",
          .number_read_only_in_view = true,
          .focus_on_number = true,
          .form_keeps_placement = true,
          .plural = "branches",
          .report_name = "Branches",
          .report_title = "Branches",
          .sheet_number_width = 6,
      },
      ContactData{
          .noun = "Interesse",
          .caption = "Interesses",
          .select_caption = "Selecteer een interesse",
          .right = 17,
          .print_key = true,
          .reread_after_print = false,
          .tips = {.insert = "Een nieuwe interesse aanmaken",
                   .change = "Geselecteerde interesse wijzigen",
                   .remove = "Geselecteerde interesse verwijderen",
                   .view = "Geselecteerde interesse raadplegen",
                   .select = "Kies de geselecteerde interesse",
                   .print = "Afdrukken of exporteren (F5)"},
          .number_header = "Nummer",
          .number_width = 40,
          .number_align = Align::Right,
          .number_picture = "@n_6b",
          .text_width = 160,
          .text_picture = "@s40",
          .captions = {"Interesse raadplegen", "Een nieuwe interesse toevoegen", "Interesse wijzigen"},
          .number_prompt = "Nummer:",
          .low = 0,
          .high = 999999,  // no range of its own: what the table's rule allows
          .number_tooltip = "Elke interesse heeft een unieke code",
          .text_tooltip = "Geef hier de omschrijving op",
          .form_keeps_placement = true,
          .plural = "interesses",
          .report_name = "Interesses",
          .report_title = "Interesses",
          .sheet_number_width = 6,
      },
  };
  // The enumerator's value is the index: Contact::Branche is 2 and so picks the third row.
  // Inserting or moving an enumerator therefore requires the same change in the rows, and a fifth
  // table also needs a larger array size.
  return data[static_cast<std::size_t>(c)];
}

// The table on the calling thread: its managers, its two fields and its number key.
struct ContactTable {
  rt::FileManager* access = nullptr;
  rt::RelationManager* relate = nullptr;
  rt::FieldBase* number = nullptr;
  rt::FieldBase* text = nullptr;
  const rt::Key* key = nullptr;
};

// Looks the pointers up again on each call instead of keeping them in a static like data_of,
// because the managers and buffers are those of the calling thread. A result must not be stored
// for use on another thread.
ContactTable table_of(Contact c) {
  switch (c) {
    case Contact::Functie: return {Access::FUNCTIE, Relate::FUNCTIE, &FNC.CODE, &FNC.OMSCHRIJVING, &FNC.CodeKey};
    case Contact::Activiteitsoort:
      return {Access::ACTIVITEITSOORT, Relate::ACTIVITEITSOORT, &ASR.NUMMER, &ASR.OMSCHRIJVING, &ASR.NummerKey};
    case Contact::Branche: return {Access::BRANCHE, Relate::BRANCHE, &BRN.NUMMER, &BRN.OMSCHRIJVING, &BRN.NummerKey};
    case Contact::Interesse:
      return {Access::INTERESSE, Relate::INTERESSE, &INT.NUMMER, &INT.OMSCHRIJVING, &INT.NummerKey};
  }
  // Reached only for a value outside the four enumerators; all pointers are then null. The switch
  // has no default label, which lets a compiler warn when a new enumerator has no case.
  return {};
}

// The table is a template argument here and in the three templates below, so the global procedures
// need no run-time selection of their own. The declaration is a temporary, built again for each
// call with the current thread's pointers.
template <Contact table>
void browse() {
  ovlogic::run_list(contact_browse(table), Ovcodes::settings());
}
template <Contact table>
void update() {
  ovlogic::run_form(contact_form(table), Ovcodes::settings());
}
template <Contact table>
void preset() {
  ovlogic::run_print_options(contact_preset(table), Ovcodes::settings());
}
template <Contact table>
void report(std::string_view output) {
  ovlogic::run_report(contact_report(table), output, Ovcodes::settings());
}

// The procedures one window of a table needs in order to open the next: the list uses form and
// print_options, and the print options window uses report.
struct Procedures {
  rt::ui::Procedure form, print_options;
  void (*report)(std::string_view);
};

// Names the global procedures and not the templates above, so a window opened from the list takes
// the same route as one opened directly. A new table needs a case here as well as in table_of.
Procedures procedures_of(Contact c) {
  switch (c) {
    case Contact::Functie: return {UpdateFunctie, PresetFunctie, ReportFunctie};
    case Contact::Activiteitsoort: return {UpdateActiviteitsoort, PresetActiviteitsoort, ReportActiviteitsoort};
    case Contact::Branche: return {UpdateBranche, PresetBranche, ReportBranche};
    case Contact::Interesse: return {UpdateInteresse, PresetInteresse, ReportInteresse};
  }
  return {};
}

}  // namespace

// Joins the texts of data_of with the pointers of table_of. The procedure name is put together
// from the noun, so Contact::Branche gives "BrowseBranche"; contact_form, contact_preset and
// contact_report do the same with their own prefix.
rt::ui::ListDecl contact_browse(Contact c) {
  const ContactData& d = data_of(c);
  const ContactTable t = table_of(c);
  rt::ui::ListDecl b;
  b.procedure = "Browse" + d.noun;
  b.access = t.access;
  b.relate = t.relate;
  b.caption = d.caption;
  b.select_caption = d.select_caption;
  b.columns = {
      {.header = d.number_header, .field = t.number, .width = d.number_width, .picture = d.number_picture,
       .align = d.number_align, .header_align = Align::Center},
      {.header = "Omschrijving", .field = t.text, .width = d.text_width, .picture = d.text_picture},
  };
  // The only sort order offered is the number key, the same key that orders the report.
  b.orders = {{"Algemeen", t.key}};
  b.tips = d.tips;
  // Set only for Activiteitsoort and Interesse, whose print tips mention F5; the other two keep
  // the value a new ListDecl starts with. The switch and the tip text have to be changed together.
  if (d.print_key) b.print_key = rt::ui::plain(rt::ui::KeyCode::F5);
  b.right = d.right;
  b.form = procedures_of(c).form;
  b.print_options = procedures_of(c).print_options;
  b.print_in_select = d.print_in_select;
  b.reread_after_print = d.reread_after_print;
  b.keep_sort = d.keep_sort;
  return b;
}

// Makes one tab with two fields, the number first. The number becomes a spin box or an entry
// according to number_spin, while the description is an entry for all four tables.
rt::ui::FormDecl contact_form(Contact c) {
  const ContactData& d = data_of(c);
  const ContactTable t = table_of(c);
  rt::ui::FormDecl f;
  f.procedure = "Update" + d.noun;
  f.access = t.access;
  f.relate = t.relate;
  f.captions = d.captions;
  // The number's range is the table's rule, which the form checks quietly when it is accepted.
  rt::ui::FormField number{.kind = d.number_spin ? Kind::Spin : Kind::Entry,
                           .prompt = d.number_prompt,
                           .field = t.number,
                           .width = 6,
                           .picture = d.number_picture,
                           .low = d.low,
                           .high = d.high,
                           .tooltip = d.number_tooltip,
                           .history = true,
                           .read_only_in_view = d.number_read_only_in_view};
  // The form shows this number with another picture than the list, which uses "@n3" from data_of.
  // A change of the picture in the data row therefore does not reach this form.
  if (c == Contact::Activiteitsoort) number.picture = "@n3b";
  // The width follows from the picture: Branche and Interesse have "@s40" and get 40, Functie and
  // Activiteitsoort have "@s30" and get 30. Any other picture also gives 30, so a new length needs
  // a change here too.
  rt::ui::FormField text = rt::ui::entry({.prompt = "Omschrijving:", .field = t.text,
                                          .width = d.text_picture == "@s40" ? 40 : 30, .tooltip = d.text_tooltip});
  f.tabs = {{"Algemeen", {number, text}}};
  // Captures the field pointer itself, not a reference to t, which is gone by the time the window
  // is shown. The control's id is put together as "?", the record's prefix, ":" and the field
  // name. Only Branche starts on the number; the other three start on the description.
  f.before_show = [focus = d.focus_on_number ? t.number : t.text](rt::ui::Window& w) {
    w.select(w.id_of("?" + std::string(focus->record().def().prefix()) + ":" + std::string(focus->name())));
  };
  // The list is built when this is called, not along with the form. The table is captured by
  // value, so the callback stays valid after contact_form has returned.
  f.list = [c] { return contact_browse(c); };
  f.keep_placement = d.form_keeps_placement;
  return f;
}

// Needs no table pointers, since the window only describes the choice and passes the output code
// to the report procedure, which looks up its own.
rt::ui::PrintOptionsDecl contact_preset(Contact c) {
  const ContactData& d = data_of(c);
  return rt::ui::PrintOptionsDecl{
      .procedure = "Preset" + d.noun,
      .plural = d.plural,
      .keep_position = true,
      .report = procedures_of(c).report,
  };
}

// Describes the same two fields twice: columns for the printed page and sheet for the spreadsheet.
// A change to one does not affect the other.
ovlogic::TableReport contact_report(Contact c) {
  const ContactData& d = data_of(c);
  const ContactTable t = table_of(c);
  // Local copies of the pointers, so that the sheet lambdas below can capture them by value and
  // outlive t.
  rt::FieldBase* number = t.number;
  rt::FieldBase* text = t.text;
  ovlogic::TableReport r;
  r.procedure = "Report" + d.noun;
  r.access = t.access;
  r.relate = t.relate;
  r.plural = d.plural;
  r.title = d.report_title;
  r.name = d.report_name;
  r.order = t.key;
  // The page does not use number_align from the data row: Activiteitsoort is aligned right in the
  // list but left here. Functie is also left, Branche and Interesse are right.
  const Align align = c == Contact::Functie || c == Contact::Activiteitsoort ? Align::Left : Align::Right;
  r.columns = {
      {.title = d.number_header, .value = rt::ui::bind(*number), .picture = c == Contact::Activiteitsoort ? "@n3" : d.number_picture,
       .width = 1000, .align = align},
      {.title = "Omschrijving", .value = rt::ui::bind(*text), .picture = d.text_picture, .width = 5000},
  };
  // The lambdas read the fields when called, so they give the row that is in the buffer at that
  // moment. The number goes out as plain digits without its picture: 7 becomes "7".
  r.sheet = {
      {.title = d.number_header, .width = d.sheet_number_width,
       .value = [number] { return std::to_string(number->get_int()); }},
      {.title = "Omschrijving", .width = 30, .value = [text] { return std::string(text->get_text()); }},
  };
  return r;
}

// Wrappers with the table fixed at compile time, so that each has the signature the registry
// expects. The list's argument is ignored, as these lists do not vary with it.
template <Contact table>
rt::ui::ListDecl contact_browse_of(std::string_view) {
  return contact_browse(table);
}
template <Contact table>
rt::ui::FormDecl contact_form_of() {
  return contact_form(table);
}
template <Contact table>
rt::ui::PrintOptionsDecl contact_preset_of() {
  return contact_preset(table);
}

// The header only declares these templates and their bodies are in this source file, so other
// sources can link to them only if they are instantiated here. The macro does that for the three
// wrappers of one table.
#define OVCODES_CONTACT_DECLARATIONS(table)                                    \
  template rt::ui::ListDecl contact_browse_of<table>(std::string_view);      \
  template rt::ui::FormDecl contact_form_of<table>();                        \
  template rt::ui::PrintOptionsDecl contact_preset_of<table>();
// One line for each enumerator. Without its line, a use of that table's wrappers in another source
// file would compile but fail to link.
OVCODES_CONTACT_DECLARATIONS(Contact::Functie)
OVCODES_CONTACT_DECLARATIONS(Contact::Activiteitsoort)
OVCODES_CONTACT_DECLARATIONS(Contact::Branche)
OVCODES_CONTACT_DECLARATIONS(Contact::Interesse)
#undef OVCODES_CONTACT_DECLARATIONS

}  // namespace ovcodes

using ovcodes::Contact;

// The global procedures from here on only choose the template argument; all differences between
// the tables lie in the data.
void BrowseFunctie() { ovcodes::browse<Contact::Functie>(); }
void BrowseActiviteitsoort() { ovcodes::browse<Contact::Activiteitsoort>(); }
void BrowseBranche() { ovcodes::browse<Contact::Branche>(); }
void BrowseInteresse() { ovcodes::browse<Contact::Interesse>(); }

// The list declarations reach these through procedures_of, as the form behind insert, change,
// delete and view.
void UpdateFunctie() { ovcodes::update<Contact::Functie>(); }
void UpdateActiviteitsoort() { ovcodes::update<Contact::Activiteitsoort>(); }
void UpdateBranche() { ovcodes::update<Contact::Branche>(); }
void UpdateInteresse() { ovcodes::update<Contact::Interesse>(); }

// The list declarations carry these as print_options; the window they open leads to the matching
// report procedure below.
void PresetFunctie() { ovcodes::preset<Contact::Functie>(); }
void PresetActiviteitsoort() { ovcodes::preset<Contact::Activiteitsoort>(); }
void PresetBranche() { ovcodes::preset<Contact::Branche>(); }
void PresetInteresse() { ovcodes::preset<Contact::Interesse>(); }

// Called directly or as the report callback of the print options window; the output code is passed
// on untouched.
void ReportFunctie(std::string_view output) { ovcodes::report<Contact::Functie>(output); }
void ReportActiviteitsoort(std::string_view output) { ovcodes::report<Contact::Activiteitsoort>(output); }
void ReportBranche(std::string_view output) { ovcodes::report<Contact::Branche>(output); }
void ReportInteresse(std::string_view output) { ovcodes::report<Contact::Interesse>(output); }
