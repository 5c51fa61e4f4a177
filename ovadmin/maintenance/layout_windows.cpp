// The document layouts' windows: the list, which makes the reminder layout when it is missing
// each time it opens, the header form, the layout copy, and on the header form's added controls
// their print-once flag and their copy into another layout.

#include "ovadmin/maintenance/layout_windows.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ovadmin/ovadmin.h"
#include "ovadmin/session/system_layouts.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovlogic/layouts.h"
#include "ovlogic/windows.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/filter.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/status.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/settings_form.h"
#include "runtime/ui/spec.h"

namespace ovadmin {

namespace {

using Kind = rt::ui::FormField::Kind;
using Op = rt::Filter::Op;
using rt::ui::Request;

// The layout number is narrowed to one byte wherever rows are copied or turned, so 255 is the
// largest that survives the cast.
constexpr std::int64_t highest_layout = 255;

// What the list keeps while it is open: the kind column's text of the row shown.
struct ListState {
  std::string kind_text;
};

// A system layout stays: the list refuses its delete before the form asks.
bool deletable() {
  if (LAY.SYSTEEM == 0) return true;
  ovlogic::tell({.title = "Systeem lay-out",
                 .text = "U kunt een systeem lay-out niet verwijderen.",
                 .icon = rt::MessageIcon::Exclamation});
  return false;
}

}  // namespace

// Builds the list's declaration only; BrowseLayout runs it. The kind may come padded with blanks,
// and a kind of blanks alone counts as empty and sets no filter.
rt::ui::ListDecl layout_browse(std::string_view kind) {
  const std::string letter(rt::rtrim(kind));
  // Read once while the list is being built and captured by value below, so the copy action keeps
  // to the request the list was opened with.
  const bool selecting = static_cast<Request>(GLOBALREQUEST) == Request::Select;
  // Shared, because the declaration outlives this function: the column is bound to the text inside
  // it, and the copy held by on_row keeps that text alive.
  auto state = std::make_shared<ListState>();

  rt::ui::ListDecl b;
  b.procedure = "BrowseLayout";
  b.access = Access::LAYOUT;
  b.relate = Relate::LAYOUT;
  b.caption = "Variabele lay-outs";
  b.icon = "Icons\\document_layout.ico";
  b.select_caption = "Selecteer een lay-out";
  b.on_row = [state] {
    state->kind_text = std::string(ovlogic::layout_kind_text(rt::rtrim(LAY.SOORT.str())));
  };
  // The kind column shows the text that on_row made from the row in the buffer, but sorts on the
  // stored letter in SOORT, as the text itself is in no field.
  b.columns = {
      {.header = "Nr.", .field = &LAY.NUMMER, .width = 24, .picture = "@n3", .align = rt::ui::Align::Right},
      {.header = "Omschrijving", .field = &LAY.OMSCHRIJVING, .width = 160, .sortable = true},
      {.header = "Soort", .value = rt::ui::bind(state->kind_text), .width = 80, .sort_by = {&LAY.SOORT}},
  };
  b.orders = {{"Algemeen", &LAY.NummerKey}};
  b.tips = {
      .insert = "Een nieuwe lay-out toevoegen",
      .change = "Geselecteerde lay-out wijzigen",
      .remove = "Geselecteerde lay-out verwijderen",
      .view = "Geselecteerde lay-out raadplegen",
      .select = "Kies de geselecteerde lay-out",
  };
  // A kind: the layouts of that kind that every administration shares or that belong to the
  // open one.
  if (!letter.empty())
    b.conditions = rt::Filter::all({
        rt::Filter::where(LAY.SOORT, Op::Eq, letter, true),
        rt::Filter::any({rt::Filter::where(LAY.ADMINISTRATIE, Op::Eq, 0),
                         rt::Filter::where(LAY.ADMINISTRATIE, Op::Eq, static_cast<std::int64_t>(GLO::ADMIN.load()))}),
    });
  b.form = UpdateLayout;
  // A lookup chooses among the layouts there are; it makes none.
  b.insert_disabled = selecting;
  b.print = false;
  b.hide_unoffered = true;
  b.actions = {
      // A new layout with all rows of the selected one, under the number after the highest
      // of the whole table: a filtered list's highest would collide with a layout of another
      // kind or administration.
      {.name = "?Kopieren", .text = "Kopiëren", .icon = "Icons\\page_white_copy.ico",
       .tooltip = "Geselecteerde lay-out kopiëren",
       .action = [] {
         // Three outcomes: a negative number ends the action without a further message, 0 means
         // that no number is free above the highest, and any other number is proposed for the
         // copy.
         const int number = ovlogic::next_layout_number();
         if (number < 0) return;
         if (number == 0) {
           ovlogic::tell({.title = "Lay-out kopiëren",
                          .text = "Er is geen vrij lay-outnummer boven het hoogste (255) meer. Verwijder eerst een "
                                  "lay-out die u niet meer gebruikt.",
                          .icon = rt::MessageIcon::Exclamation});
           return;
         }
         // The number is captured by value for the window to come. layout_copy_form clones LAY
         // while it is being built, so the selected layout must be in that buffer at this moment,
         // which is what loads_row below asks for.
         ovlogic::call_window([n = static_cast<std::uint8_t>(number)] { UpdateLayoutDupliceren(n); },
                              Request::Insert);
       },
       .needs_rows = true, .menu_text = selecting ? std::string() : std::string("Kopiëren"),
       .allowed = [selecting] { return !selecting; }, .loads_row = true},
  };
  return b;
}

rt::ui::FormDecl layout_form() {
  struct State {
    // Not a field of the layout: it mirrors whether ADMINISTRATIE is filled, is set in on_open,
    // and only steers the administration drop list.
    std::uint8_t exclusive = 0;  // LOC:Exclusief
    // The orientation before any edit, kept so that on_save can tell whether the layout was really
    // turned.
    std::uint8_t landscape_at_open = 0;
  };
  auto state = std::make_shared<State>();
  const bool view = static_cast<Request>(GLOBALREQUEST) == Request::View;

  // The layout's band rows, changed in place; and the controls users added (numbers from 100),
  // only shown: the windows that change them belong to the designer.
  rt::ui::FormChild bands;
  bands.name = "?BrowseBanden";
  bands.rows = Access::LAYOUTCONTROL;
  bands.relate = Relate::LAYOUTCONTROL;
  bands.columns = {
      {.header = "Omschrijving", .field = &LYC.OMSCHRIJVING, .width = 90},
      {.header = "Xpos", .field = &LYC.XPOS, .width = 36, .align = rt::ui::Align::Right},
      {.header = "Ypos", .field = &LYC.YPOS, .width = 36, .align = rt::ui::Align::Right},
      {.header = "Hoogte", .field = &LYC.HOOGTE, .width = 36, .align = rt::ui::Align::Right},
      {.header = "Breedte", .field = &LYC.BREEDTE, .width = 36, .align = rt::ui::Align::Right},
  };
  bands.range = &LYC.LayoutKey;
  // Ties the child rows to the layout in the form: only rows whose LayoutKey starts with this
  // number are shown.
  bands.parent_fields = {&LAY.NUMMER};
  bands.filter = [] { return LYC.TYPE == 0; };
  // On a View request no column is made editable, so the band rows can be read but not changed in
  // place.
  if (!view) bands.editable = {1, 2, 3, 4};
  rt::ui::FormChild added;
  added.name = "?BrowseControls";
  added.rows = Access::LAYOUTCONTROL;
  added.relate = Relate::LAYOUTCONTROL;
  added.columns = {
      {.header = "Nr.", .field = &LYC.CONTROL, .width = 24, .align = rt::ui::Align::Right},
      {.header = "Omschrijving", .field = &LYC.OMSCHRIJVING, .width = 90},
      {.header = "Opmaak", .field = &LYC.TEKST, .width = 120, .picture = "@s40"},
      {.header = "Database", .field = &LYC.DATABASEVELD, .width = 90},
  };
  added.range = &LYC.LayoutKey;
  added.parent_fields = {&LAY.NUMMER};
  // The same limit as in control_copy_window, which numbers a copy from 100 up. A copied control
  // would be missing from this list if the two limits drifted apart.
  added.filter = [] { return LYC.CONTROL > 99; };
  // Its change sets the print-once flag of the control; adding and deleting are the designer's.
  added.form = UpdateLayoutControlHand;
  // Agrees with refused_requests in layout_control_form, which turns down Insert and Delete.
  // Offering those buttons here would only lead to a refusal.
  added.offered = [](Request button, Request) { return button == Request::Change; };
  // The selected control into another layout, or again into this one.
  added.buttons = {{.name = "?BrowseControlsKopieren", .text = "Kopiëren",
                    .tooltip = "Geselecteerde control naar een lay-out kopiëren",
                    .action = [] { ovlogic::call_window(CopyLayoutControl, Request::None); },
                    .needs_rows = true, .menu_text = "Kopiëren",
                    .usable = [](Request form) { return form != Request::View; }}};

  rt::ui::FormDecl f;
  f.procedure = "UpdateLayout";
  f.access = Access::LAYOUT;
  f.relate = Relate::LAYOUT;
  f.captions = {"Lay-out raadplegen", "Een nieuwe lay-out aanmaken", "Lay-out wijzigen"};
  f.tabs = {{"Algemeen",
             {
                 rt::ui::spin({.prompt = "&Nummer:", .field = &LAY.NUMMER, .picture = "@n3",
                               .tooltip = "Elke lay-out heeft een uniek nummer", .low = 1,
                               .high = static_cast<int>(highest_layout)}),
                 rt::ui::entry({.prompt = "&Omschrijving:", .field = &LAY.OMSCHRIJVING, .width = 40,
                                .tooltip = "Geef hier een korte omschrijving van de lay-out"}),
                 {.kind = Kind::DropList, .prompt = "&Soort:", .field = &LAY.SOORT,
                  .choices = ovlogic::layout_kind_choices(), .tooltip = "Geef hier type", .history = true,
                  .read_only_in_view = true},
                 rt::ui::entry({.prompt = "&Document:", .field = &LAY.DOCUMENT, .width = 20,
                                .tooltip = "Geef hier de naam van het document op"}),
                 rt::ui::check({.prompt = "Systeem lay-out", .field = &LAY.SYSTEEM,
                                .tooltip = "Een systeem layout kan niet worden gewijzigd"}),
                 rt::ui::check({.prompt = "Liggend afdrukken (landscape)", .field = &LAY.LANDSCAPE}),
                 {.kind = Kind::Check, .prompt = "Koppel lay-out exclusief aan één administratie",
                  .name = "?LOC:Exclusief", .value = rt::ui::bind(state->exclusive),
                  .accepted = [state] {
                    // Clearing the box returns the layout to all administrations at once. Ticking
                    // it stores nothing by itself; it only makes control_states enable the drop
                    // list where the administration is chosen.
                    if (state->exclusive == 0) LAY.ADMINISTRATIE = 0;
                  }},
                 {.kind = Kind::DropList, .prompt = "&Administratie:", .field = &LAY.ADMINISTRATIE,
                  .read_only_in_view = true, .choice_text = &BAS.NAAM, .choice_value = &BAS.NUMMER},
             }},
            // Both behind a key of their own, for whoever knows the rows underneath.
            {.text = "Banden", .lists = {bands}, .name = "?TabBanden", .shown_by = rt::ui::ctrl(rt::ui::letter('B'))},
            {.text = "Layout controls", .lists = {added}, .name = "?TabControls",
             .shown_by = rt::ui::ctrl(rt::ui::letter('L'))}};
  // Starting values for a new layout. The number is only raised, never lowered: 0 or 7 becomes the
  // first user number, while 31 stays as it is.
  f.prime = [] {
    LAY.SOORT = "F";
    LAY.FONT = "Arial";
    LAY.FONTSIZE = 9;
    if (LAY.NUMMER < ovlogic::first_user_layout) LAY.NUMMER = ovlogic::first_user_layout;
  };
  f.on_open = [state] {
    // An ADMINISTRATIE of 3 opens with the box ticked, and 0, the value for a shared layout, with
    // the box empty.
    state->exclusive = LAY.ADMINISTRATIE != 0 ? 1 : 0;
    state->landscape_at_open = LAY.LANDSCAPE.value();
  };
  // The system box is disabled in every case, so the form shows the flag but gives no way to set
  // or clear it. The number is locked only for system layouts, and the administration is open only
  // while the exclusive box is ticked.
  f.control_states = [state] {
    const rt::ui::ControlState off{.disabled = true};
    const rt::ui::ControlState on{};
    return std::vector<std::pair<std::string, rt::ui::ControlState>>{
        {"?LAY:SYSTEEM", off},
        {"?LAY:NUMMER", LAY.SYSTEEM != 0 ? rt::ui::ControlState{.disabled = true,
                                                                 .why = "Het nummer van een systeem lay-out ligt vast."}
                                          : on},
        {"?LAY:ADMINISTRATIE", state->exclusive != 0 ? on : off},
    };
  };
  // Numbers below 20 belong to the system layouts.
  f.field_rule = [](const rt::FieldBase& field) -> std::string {
    // An empty text means accepted. The rule looks at the number field alone, recognised by its
    // address, and exempts system layouts because their numbers lie below the user range. An own
    // layout with number 19 gets the message, one with 20 does not.
    if (&field != &LAY.NUMMER || LAY.SYSTEEM != 0 || LAY.NUMMER >= ovlogic::first_user_layout) return {};
    return "Een eigen lay-out heeft een nummer van " + std::to_string(ovlogic::first_user_layout) + " tot en met " +
           std::to_string(highest_layout) + ".";
  };
  // A layout turned to or from landscape takes its bands along.
  f.on_save = [state] {
    // Compares with the state at opening, not with the last click, so ticking the box and clearing
    // it again leaves the bands alone. The result of turning the bands is the result of the save.
    if (LAY.LANDSCAPE.value() == state->landscape_at_open) return true;
    return ovlogic::turn_layout_bands(static_cast<std::uint8_t>(LAY.NUMMER.value()), LAY.LANDSCAPE != 0);
  };
  f.delete_guard = deletable;
  f.list = [] { return layout_browse(); };
  return f;
}

// Must be called while LAY still holds the layout to copy. If the text is empty, no number or too
// large for an int, from_chars leaves the proposal at 0, which the prime step below raises to the
// first user number.
rt::ui::FormDecl layout_copy_form(std::string_view number_text) {
  int proposed = 0;
  std::from_chars(number_text.data(), number_text.data() + number_text.size(), proposed);
  struct State {
    // A copy of the whole record, needed because the form uses LAY itself for the new layout and
    // the original would be lost there.
    std::unique_ptr<rt::Record> source;
    std::string number, description, document;  // the source's, shown under "Origineel"
  };
  auto st = std::make_shared<State>();
  st->source = LAY.clone();
  // Own texts instead of bindings to LAY, so that the "Origineel" part keeps showing the source
  // while the fields under "Kopie" change the buffer.
  st->number = std::to_string(LAY.NUMMER.value());
  st->description = std::string(rt::rtrim(LAY.OMSCHRIJVING.str()));
  st->document = std::string(rt::rtrim(LAY.DOCUMENT.str()));

  rt::ui::FormDecl f;
  f.procedure = "UpdateLayoutDupliceren";
  f.access = Access::LAYOUT;
  f.relate = Relate::LAYOUT;
  f.captions = {"Lay-out kopiëren", "Lay-out kopiëren", "Lay-out kopiëren"};
  f.tabs = {{"Algemeen",
             {
                 {.kind = Kind::Display, .prompt = "Nummer:", .name = "?SAVENUMMER", .value = rt::ui::bind(st->number),
                  .heading = "Origineel"},
                 {.kind = Kind::Display, .prompt = "Omschrijving:", .name = "?SAVEOMSCHRIJVING",
                  .value = rt::ui::bind(st->description)},
                 {.kind = Kind::Display, .prompt = "Document:", .name = "?SAVEDOCUMENT",
                  .value = rt::ui::bind(st->document)},
                 {.kind = Kind::Spin, .prompt = "&Nummer:", .field = &LAY.NUMMER, .picture = "@n3",
                  .low = ovlogic::first_user_layout, .high = static_cast<int>(highest_layout),
                  .tooltip = "Elke layout heeft een uniek nummer", .heading = "Kopie"},
                 rt::ui::entry({.prompt = "&Omschrijving:", .field = &LAY.OMSCHRIJVING, .width = 40,
                                .tooltip = "Geef hier een korte omschrijving van de layout", .history = false}),
                 rt::ui::entry({.prompt = "&Document:", .field = &LAY.DOCUMENT, .width = 20, .history = false}),
             }}};
  // The order matters: copy_from fills every field, the number and system flag included, so the
  // fields that must differ are set after it. Set before it, they would be overwritten with the
  // source's values.
  f.prime = [st, proposed] {
    // The copy keeps the source's kind, document name, typeface, orientation and administration.
    LAY.copy_from(*st->source);
    // A proposal of 0 becomes the first user number; a proposal of 31 stays 31.
    LAY.NUMMER = std::max(proposed, ovlogic::first_user_layout);
    // Left blank so that the user has to name the copy: before_store refuses a blank description.
    LAY.OMSCHRIJVING = "";
    // The copy of a system layout is an ordinary one, with a number that can be changed and a
    // delete that deletable() lets through.
    LAY.SYSTEEM = 0;
  };
  f.before_store = [] {
    // Keeps the number within what on_save can narrow to one byte without changing it. The first
    // failing check decides which control is named; the description is looked at only when the
    // number is right.
    if (LAY.NUMMER < ovlogic::first_user_layout || LAY.NUMMER > highest_layout) return rt::ui::refuse("?LAY:NUMMER");
    if (LAY.OMSCHRIJVING.is_blank()) return rt::ui::refuse("?LAY:OMSCHRIJVING");
    return rt::ui::passed();
  };
  // Every row of the source under the new number, in the same transaction as the layout.
  f.on_save = [st] {
    // The old number comes from the clone, since LAY.NUMMER already holds the number of the copy.
    const auto from = static_cast<std::uint8_t>(static_cast<const LAYOUT&>(*st->source).NUMMER.value());
    const auto to = static_cast<std::uint8_t>(LAY.NUMMER.value());
    rt::FileManager& rows = *Access::LAYOUTCONTROL;
    // When the rows cannot be opened the save fails, so that no layout is kept without its rows.
    const rt::OpenGuard use(&rows, {.report = true, .keep_position = true});
    if (!use) return false;
    // All rows are read into memory before the first one is written. Reading and inserting share
    // the LYC buffer, so an insert halfway through would replace the very row whose LAYOUT the
    // loop tests.
    std::vector<std::unique_ptr<rt::Record>> copies;
    // Clearing first leaves the rest of the key empty, so that reading starts at the first row of
    // the source layout. The loop ends at the first row of another layout or when no next row can
    // be read.
    LYC.clear();
    LYC.LAYOUT = from;
    rows.set_from(LYC.LayoutKey);
    while (rows.try_next() == rt::data::Status::Ok && LYC.LAYOUT == from) copies.push_back(LYC.clone());
    for (const auto& row : copies) {
      // Only the layout number changes; the control numbers, positions and texts go over as they
      // were in the source.
      LYC.copy_from(*row);
      LYC.LAYOUT = to;
      const rt::data::Status s = rows.try_insert();
      if (s == rt::data::Status::Ok) continue;
      ovlogic::tell({.title = "Fout",
                     .text = std::to_string(static_cast<int>(s)) + " " +
                             std::string(rt::data::status_text(s)) + "\nKopiëren mislukt, probeer opnieuw.",
                     .icon = rt::MessageIcon::Stop});
      // One failed row ends the copying and fails the whole save, after the message with the
      // status code and its text.
      return false;
    }
    return true;
  };
  f.before_show = [](rt::ui::Window& w) { w.set_icon("Icons\\copy.ico"); };
  return f;
}

rt::ui::FormDecl layout_control_form() {
  // LOC:EenmaligHeader: the box of the flag, set when the control prints once (LYC:SYSTEM 2).
  auto once = std::make_shared<std::uint8_t>(0);
  rt::ui::FormDecl f;
  f.procedure = "UpdateLayoutControlHand";
  f.access = Access::LAYOUTCONTROL;
  f.relate = Relate::LAYOUTCONTROL;
  f.captions = {"Form LayoutControl", "Form LayoutControl", "Wijzigen lay-out control"};
  f.tabs = {{"&1) General",
             {
                 {.kind = Kind::Check, .prompt = "Eenmalig afdrukken in header", .name = "?LOC:EenmaligHeader",
                  .value = rt::ui::bind(*once)},
             }}};
  f.ok_tip = "Gegevens opslaan en scherm sluiten";
  // SYSTEM holds three cases in one field: 2 ticks the box, while 0 and 1 both leave it empty. The
  // box alone therefore cannot tell a system control from an ordinary one.
  f.on_open = [once] { *once = LYC.SYSTEM == 2 ? 1 : 0; };
  // A system control's flag is the system's: neither the box nor "OK" change it.
  f.control_states = [] {
    const rt::ui::ControlState state =
        LYC.SYSTEM == 1 ? rt::ui::ControlState{.disabled = true, .why = "Een systeem control wordt altijd afgedrukt."}
                        : rt::ui::ControlState{};
    return std::vector<std::pair<std::string, rt::ui::ControlState>>{{"?LOC:EenmaligHeader", state}, {"?OK", state}};
  };
  f.before_store = [once] {
    // The test protects the value 1: a system control opens with an empty box, and writing that
    // back would turn its 1 into 0. For other controls the box decides between 2 and 0.
    if (LYC.SYSTEM != 1) LYC.SYSTEM = *once != 0 ? 2 : 0;
    return rt::ui::passed();
  };
  // Holds for every caller, not just for the list of added controls, which offers only the change.
  f.refused_requests = {Request::Insert, Request::Delete};
  return f;
}

namespace {

// What the control copy shows and keeps: the source row as it was, and the layout it goes to.
struct ControlCopy {
  std::unique_ptr<rt::Record> source = LYC.clone();
  std::int32_t from = LYC.LAYOUT.value();
  std::string text = std::string(rt::rtrim(LYC.TEKST.str()));
  // Starts at 0, which is no layout number, so pressing OK without filling it in ends in the
  // message that the layout does not exist.
  std::int32_t target = 0;  // LOC:Nummer
};

// The bindings and the save step refer to v itself, so v has to live until the window has closed;
// CopyLayoutControl holds it as a local around the run.
rt::ui::SettingsFormDecl control_copy_window(ControlCopy& v) {
  namespace ui = rt::ui;
  ui::SettingsFormDecl d{.procedure = "CopyLayoutControl", .caption = "Kopieer lay-out control"};
  d.ok_tip = "Control naar de opgegeven lay-out kopiëren";
  d.tabs = {ui::tab("Algemeen",
                    {
                        ui::row({ui::prompt("Van lay-out:", "?LYC:Layout:Prompt"),
                                 ui::entry("?LYC:Layout", ui::bind(v.from), "@n3").width(24).disabled()}),
                        ui::row({ui::prompt("Opmaak:", "?LYC:Tekst:Prompt"),
                                 ui::entry("?LYC:Tekst", ui::bind(v.text), "@s40").width(160).disabled()}),
                        ui::row({ui::prompt("Naar lay-out:", "?LOC:Nummer:Prompt"),
                                 ui::entry("?LOC:Nummer", ui::bind(v.target), "@n3").width(24)}),
                    })};
  d.tables = {Access::LAYOUTCONTROL};
  d.save = [&v]() -> ui::Verdict {
    // Shows the message only. Each caller returns its own verdict, since one failure closes the
    // window and the other does not.
    const auto fail = [](std::string text) {
      ovlogic::tell({.title = "Fout", .text = std::move(text), .icon = rt::MessageIcon::Stop});
    };
    // The target's highest control: a layout without rows is no layout to copy into.
    std::optional<int> highest;
    // Checked before the cast to one byte, which would otherwise turn 300 into 44 and copy the
    // control into a layout nobody asked for.
    if (v.target >= 1 && v.target <= highest_layout) {
      rt::FileManager& rows = *Access::LAYOUTCONTROL;
      LYC.clear();
      LYC.LAYOUT = static_cast<std::uint8_t>(v.target);
      rows.set_from(LYC.LayoutKey);
      // Goes through all rows of the target, bands included, and keeps the largest control number.
      // The optional stays empty when there is no row at all, which sets that case apart from a
      // highest number of 0.
      while (rows.try_next() == rt::data::Status::Ok && LYC.LAYOUT.value() == v.target)
        highest = std::max(highest.value_or(0), static_cast<int>(LYC.CONTROL.value()));
    }
    if (!highest) {
      fail("De opgegeven lay-out bestaat niet.");
      return ui::passed();  // nothing written; the window closes as after a copy
    }
    // A target whose highest control is 12 gives 100, and one with 104 gives 105. The lower limit
    // keeps the copy among the added controls, which the layout form shows from 100.
    const int number = std::max(*highest + 1, 100);
    // The search above left another row in LYC, so the source is put back first and the two key
    // values are set after it.
    LYC.copy_from(*v.source);
    LYC.LAYOUT = static_cast<std::uint8_t>(v.target);
    LYC.CONTROL = static_cast<std::uint16_t>(number);
    // The limit is tested before the insert runs: 65536 does not fit the control number and would
    // have been stored as 0 by the cast above.
    if (number > 0xFFFF || Access::LAYOUTCONTROL->try_insert() != rt::data::Status::Ok) {
      fail("De control kon niet worden gekopieerd.");
      // Unlike the missing layout above, a failed insert is refused on the number field, so the
      // user can enter another target.
      return ui::refuse("?LOC:Nummer");
    }
    return ui::passed();
  };
  return d;
}

}  // namespace

}  // namespace ovadmin

void BrowseLayout(std::string_view kind) {
  // Comes before the list is built and run, so that a reminder layout made just now is already
  // among the rows shown.
  ovadmin::add_reminder_layout();
  ovlogic::run_list(ovadmin::layout_browse(kind), Ovadmin::settings());
}

void UpdateLayout() { ovlogic::run_form(ovadmin::layout_form(), Ovadmin::settings()); }

// The number travels as text because layout_copy_form takes it so. Building that form also clones
// LAY, so the caller must have the source layout in the buffer.
void UpdateLayoutDupliceren(std::uint8_t number) {
  ovlogic::run_form(ovadmin::layout_copy_form(std::to_string(number)), Ovadmin::settings());
}

void UpdateLayoutControlHand() { ovlogic::run_form(ovadmin::layout_control_form(), Ovadmin::settings()); }

void CopyLayoutControl() {
  ovlogic::run_window({Relate::LAYOUTCONTROL}, Ovadmin::settings(), [](const rt::ui::Call& call) {
    // Made before the window runs, while LYC holds the control selected in the layout form. The
    // same clone serves afterwards to restore the buffer, whether or not a copy was made.
    ovadmin::ControlCopy v;
    const rt::ui::Response answer = rt::ui::run_settings_form(ovadmin::control_copy_window(v), call);
    // The caller's buffer holds the source row again.
    LYC.copy_from(*v.source);
    return answer;
  });
}
