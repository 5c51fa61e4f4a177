#pragma once
// The print options window a list opens from its print button ("Afdrukken landen"): the user
// chooses where the report goes, "Printer" or "Excel", and "OK" runs the report with that
// choice on the same thread. The choice is not kept unless the window names its entry
// (kept_output): without one it opens with "Printer" every time.
//
// It answers Completed however it closes, after "OK" and "Annuleren" alike: the list that
// opened it does not look. Only a window opened with Request::Select answers Cancelled for
// "Annuleren".
//
// Each member below is one capability; a new capability is a new member with a default that
// leaves the windows declared so far as they are.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/ui/kit/call.h"
#include "runtime/ui/spec.h"

namespace rt::ui {

class Window;

// The output choices as the report takes them.
inline constexpr std::string_view output_printer = "P";
inline constexpr std::string_view output_sheet = "E";
inline constexpr std::string_view output_mail = "M";

// One choice of output, with the picture that stands beside the choice while it is chosen
// (several choices may share one picture, named alike).
struct OutputChoice {
  std::string text;     // "Microsoft Word"
  std::string value;    // "W", what the report is called with
  std::string picture;  // the image control ("?WordPicture")
  std::string icon;     // its file ("Icons\\export_word.ico")
};

// The printer the report goes to: a field with a button beside it that opens the printer
// dialog. The field keeps the name; the caller makes it the print device for the report.
struct PrinterField {
  std::string* printer = nullptr;  // null: no printer field
  std::string prompt = "&Printer:";
  std::string name = "?LOC:PRINTER";
  std::string button = "?BUTTON:PRINTER";
  std::string title = "Selecteer een printer";  // the dialog's title and the button's tooltip
  // Outputs that print nowhere (a sheet, a mail): the field is disabled and the button hidden,
  // or disabled where the window keeps it in sight.
  std::vector<std::string> not_for;
  bool hide_button = true;
};

// A drop list of rows read when the window opens (the layouts of one kind), bound to the
// number the report is called with. A number that is not among the rows stays as it is.
struct RowChoice {
  std::shared_ptr<Binding> value;  // null: no such list
  std::function<std::vector<Choice>()> rows;
  std::string prompt = "&Layout:";
  std::string name = "?LAY:Omschrijving";
  std::string tip;
  int width = 120;
};

// The recipient of the outputs that send (a mail): a combo over the known addresses, shown
// only for those outputs together with the controls named in `with`. Leaving such an output
// clears the address; coming to it with none takes the first known one.
struct AddressCombo {
  std::string* address = nullptr;  // null: no address
  std::vector<std::string> addresses;
  std::string prompt = "&E-mailadres:";
  std::string name = "?LOC:EMAIL";
  std::string tip = "Geef hier het e-mailadres op";
  std::vector<std::string> for_outputs = {std::string(output_mail)};
  std::vector<std::string> with;  // further controls (and tabs) of the same group
};

// A file the user may send along or leave out.
struct MarkedFile {
  bool marked = false;
  std::string file;
};

// A tab listing files with a mark each: a click in column 1 flips the mark, opening a row
// (Enter, a double click) in column 2 opens the file.
struct MarkedFiles {
  std::vector<MarkedFile>* files = nullptr;  // null: no such tab
  std::string tab = "Datasheets";
  std::string tab_name = "?TabBijlagen";
  std::string name = "?BIJLAGEQUEUE";
  std::function<void(const std::string& file)> open;
};

// An option that a key switches between disabled and enabled; after each switch the output
// hook runs, so that it may clear what the disabled option held.
struct KeyedOption {
  Keystroke key;
  std::string control;
};

// One group out of several (an article group) or all of them: a check box, off when the window
// opens, that enables a prompt and a drop list of the groups, read when the window opens. The
// report takes the group only while the box is on (chosen_group); switching the box off keeps
// the group chosen for when it is switched on again.
struct GroupChoice {
  std::uint8_t* on = nullptr;      // null: no group choice
  std::int16_t* group = nullptr;   // the group number the list sets
  std::function<std::vector<Choice>()> rows;
  std::string check = "Slechts één artikelgroep afdrukken";
  std::string check_name = "?LOC:FilterGroep";
  std::string prompt = "&Groep:";
  std::string name = "?LOC:Groep";
  std::string tip = "Selecteer een artikelgroep";
  int width = 120;
  // Where it stands: before the option of this index of `options_before`; beyond their end,
  // after them, just above the output choice.
  std::size_t before = std::numeric_limits<std::size_t>::max();
};

// The group the report is to take: the one chosen while the box is on, else 0 (all groups).
std::int16_t chosen_group(const GroupChoice& choice);

// One of filters that exclude each other ("Slechts één klant afdrukken" beside "Slechts één
// rayon of verkoper afdrukken"): a check box the declaration places among its options, bound to
// `on`, that makes the controls `with` usable (its field, the field's prompt and lookup
// button). Ticking it switches the others off, empties their values and disables their boxes;
// clearing it empties its own value and enables the others' boxes again.
struct ExclusiveFilter {
  std::uint8_t* on = nullptr;
  std::string check;               // the box's control
  std::vector<std::string> with;   // usable only while the box is on
  std::function<void()> clear;     // empties the filter's value
};

// An option that one output forces on: while `output` is chosen the box `control` is ticked
// (`value` 1) and disabled; another output enables it again and leaves it as it is.
struct ForcedOption {
  std::string output;
  std::uint8_t* value = nullptr;
  std::string control;
};

struct PrintOptionsDecl {
  std::string procedure;  // "PresetLand": the error context and the key of the kept position
  std::string plural;     // "landen": the caption reads "Afdrukken landen"
  // The window opens where the user left it last time.
  bool keep_position = false;
  // The report, called with the output choice.
  std::function<void(std::string_view output)> report;
  // A table's further options, on the tab "Algemeen" below the output choice, bound to
  // variables that outlive the window (the table's procedure's locals, which the report reads).
  std::vector<ControlSpec> options;
  // The user may resize the window; its tab grows with it.
  bool resizable = false;
  // Further options above the output choice, on the same tab (a selection and an order that
  // come before "Uitvoer naar:"), bound as `options` are.
  std::vector<ControlSpec> options_before;
  // The output choice's prompt, with its accelerator where the window has one.
  std::string output_prompt = "Uitvoer naar:";

  // A window whose choices go to several kinds of output (a list, labels, a letter), each
  // kind asking for other options. The output choices in place of "Printer" and "Excel"; the
  // window opens with the first. Empty: those two.
  std::vector<OutputChoice> outputs;
  // The first tab's text, and further tabs after it (tab(...)), bound as `options` are.
  std::string general_tab = "Algemeen";
  std::vector<ControlSpec> tabs;
  // Hooks on the open window. Before it shows (captions, choices read from tables, states
  // that follow the caller's arguments); after any control other than "OK" and "Annuleren" was
  // accepted, the output choice included, with the output chosen then (states and values that
  // follow the choice; the window shows its variables again afterwards); on "OK" before the
  // report: false keeps the window open, the hook having shown the user where to look.
  std::function<void(Window& window)> before_show;
  std::function<void(Window& window, std::string_view control, std::string_view output)> on_accepted;
  std::function<bool(Window& window, std::string_view output)> before_report;

  // The caption in place of "Afdrukken " and the plural (empty: that one).
  std::string caption;
  // Options that belong to one output: called when the window opens and each time the output
  // choice changes, with the new choice; it enables, disables and clears the options (their
  // variables), and the window then shows the variables again.
  std::function<void(Window& window, std::string_view output)> on_output;

  // The output the window opens with, asked as it opens (none, or an empty answer: the first
  // choice), so that it may follow the caller's record.
  std::function<std::string()> first_output;
  // Above the output choice: the printer and a list of rows (the layouts).
  PrinterField printer;
  RowChoice row_choice;
  // Below it: the recipient; a further tab with files to send along.
  AddressCombo address;
  MarkedFiles marked_files;
  std::vector<KeyedOption> keyed_options;

  // One group or all (GroupChoice), among the options before the output choice.
  GroupChoice group;
  // The output kept in the runtime's default settings file, section "Uitvoer", under this
  // entry (the report's key): the window opens with it, a kept value that is not among the
  // choices giving the first, and "OK" keeps the choice before the report runs. first_output,
  // where it answers, comes before it. Empty: the output is not kept.
  std::string kept_output;

  // Filters that exclude each other, and options an output forces (see above).
  std::vector<ExclusiveFilter> exclusive_filters;
  std::vector<ForcedOption> forced_options;
  // Asked after each "OK" once the report ran: true leaves the window open for another run with
  // other choices, so that only "Annuleren" (or the close box) ends it. Empty: "OK" ends it.
  std::function<bool()> stays_open;
};

// Runs the window on the calling thread and gives its answer.
Response run_print_options(const PrintOptionsDecl& options, const Call& call);

// Shows the declared marked files again after a hook changed them (read them anew).
void show_marked_files(Window& window, const PrintOptionsDecl& options);

}  // namespace rt::ui
