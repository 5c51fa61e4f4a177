/*
 * Builds a window from a declaration of print options, keeps its controls in step with the chosen
 * output and calls the report with that output. run_print_options settles the first output, has
 * print_options_spec bind the drop list to that string, fills the lists and runs
 * PrintOptionsWindow, which reads the same string by reference. init brings the controls into
 * their first state through the follow functions, and accepted events and keys call them again as
 * choices change. "OK" ends in take_completed, where the caller may hold the window open, the
 * output is kept and the report runs.
 */
#include "runtime/ui/kit/print_options.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "runtime/core/default_ini.h"
#include "runtime/ui/dialog.h"
#include "runtime/ui/kit/calendar.h"
#include "runtime/ui/window.h"
#include "runtime/ui/window_manager.h"

namespace rt::ui {

namespace {

// The choices as declared, or the two of every table's report.
std::vector<OutputChoice> output_choices(const PrintOptionsDecl& d) {
  if (!d.outputs.empty()) return d.outputs;
  return {{"Printer", std::string(output_printer), "?PrinterPicture", "Icons\\print.ico"},
          {"Excel", std::string(output_sheet), "?ExcelPicture", "Icons\\table_excel.ico"}};
}

bool among(const std::vector<std::string>& values, std::string_view value) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

// A name the window does not have gives 0 and is passed over, so a declaration may list a control
// that is not there.
void show_on(Window& w, const std::string& name, bool on) {
  if (const ControlId id = w.find(name)) w.hide(id, !on);
}

// The printer field, the recipient and its group as the output asks: a printer only where the
// output prints, an address only where it sends.
void follow_output_parts(Window& w, const PrintOptionsDecl& d, std::string_view output) {
  if (d.printer.printer != nullptr) {
    const bool prints = !among(d.printer.not_for, output);
    if (const ControlId prompt_id = w.find(d.printer.name + ":Prompt")) w.enable(prompt_id, prints);
    w.enable(w.id_of(d.printer.name), prints);
    if (d.printer.hide_button) w.hide(w.id_of(d.printer.button), !prints);
    else w.enable(w.id_of(d.printer.button), prints);
  }
  if (d.address.address != nullptr) {
    const bool sends = among(d.address.for_outputs, output);
    show_on(w, d.address.name + ":Prompt", sends);
    show_on(w, d.address.name, sends);
    for (const std::string& name : d.address.with) show_on(w, name, sends);
    // This also runs at opening: an address the caller filled in beforehand is cleared when the
    // first output does not send.
    if (!sends) d.address.address->clear();
    else if (d.address.address->empty() && !d.address.addresses.empty()) *d.address.address = d.address.addresses.front();
  }
}

// The group's prompt and list, usable only while its box is on.
void follow_group(Window& w, const GroupChoice& g) {
  if (g.on == nullptr) return;
  const bool on = *g.on != 0;
  w.enable(w.id_of(g.name + ":Prompt"), on);
  w.enable(w.id_of(g.name), on);
}

// The boxes and fields of filters that exclude each other; `changed` the one just switched
// (-1: none, as the window opens).
void follow_filters(Window& w, const std::vector<ExclusiveFilter>& filters, int changed) {
  // Values are emptied only on a switch by the user; at opening (-1) the caller's values stay and
  // just the states below are set.
  if (changed >= 0) {
    const ExclusiveFilter& f = filters[static_cast<std::size_t>(changed)];
    if (*f.on != 0) {
      for (std::size_t i = 0; i < filters.size(); ++i) {
        if (static_cast<int>(i) == changed || *filters[i].on == 0) continue;
        *filters[i].on = 0;
        if (filters[i].clear) filters[i].clear();
      }
    } else if (f.clear) {
      f.clear();
    }
  }
  // The ticked filter's own box has to stay enabled, or it could not be cleared again. With the
  // second of three ticked, boxes one and three are disabled; with none ticked, all three are
  // enabled.
  const ExclusiveFilter* on = nullptr;
  for (const ExclusiveFilter& f : filters)
    if (on == nullptr && *f.on != 0) on = &f;
  for (const ExclusiveFilter& f : filters) {
    w.enable(w.id_of(f.check), on == nullptr || on == &f);
    for (const std::string& name : f.with) w.enable(w.id_of(name), *f.on != 0);
  }
}

// The options the output forces on.
void follow_forced(Window& w, const std::vector<ForcedOption>& forced, std::string_view output) {
  for (const ForcedOption& f : forced) {
    const bool forces = f.output == output;
    // Without a variable the option is still disabled, just not ticked.
    if (forces && f.value != nullptr) *f.value = 1;
    w.enable(w.id_of(f.control), !forces);
  }
}

// Keeps references to the declaration and the output, so both must live until the window has run;
// run_print_options holds them on its stack or from its caller.
class PrintOptionsWindow final : public WindowManager {
public:
  PrintOptionsWindow(Window& w, const PrintOptionsDecl& d, const std::string& output, Response on_cancel)
      : WindowManager(w, d.procedure), d_(d), output_(output), on_cancel_(on_cancel), calendars_(*this) {
    choice_ = w.id_of("?Uitvoer");
    set_ok_control(w.id_of("?OK"));
    set_close_control(w.id_of("?Annuleren"), on_cancel);
  }

  // The options follow the output the window opens with before it shows.
  bool init() override {
    // The declared parts come first and on_output after them, so the caller's hook has the last
    // word on a control both touch. The marked files are listed after the hook, which may have
    // changed them.
    follow_group(window(), d_.group);
    follow_filters(window(), d_.exclusive_filters, -1);
    follow_output_parts(window(), d_, output_);
    follow_forced(window(), d_.forced_options, output_);
    if (d_.on_output) d_.on_output(window(), output_);
    show_marked_files(window(), d_);
    return WindowManager::init();
  }

  // The calendars follow the states the hooks left their dates in.
  Next take_event(const Event& e) override {
    const Next next = take_any(e);
    calendars_.follow();
    return next;
  }

  Next take_any(const Event& e) {
    if (e.kind == EventKind::Key)
      for (const KeyedOption& k : d_.keyed_options) {
        if (!(k.key == e.key)) continue;
        const ControlId id = window().id_of(k.control);
        // Turns round the state the control has now. The first option declared for the key takes
        // it; follow_output comes after the switch, so that on_output sees the new state.
        window().enable(id, !window().control(id).enabled);
        follow_output();
        return Next::Handled;
      }
    if (d_.marked_files.files != nullptr && e.kind == EventKind::CellChanged &&
        e.control == window().find(d_.marked_files.name)) {
      std::vector<MarkedFile>& files = *d_.marked_files.files;
      // Column 0 is the mark. The flip is made in the caller's vector and the list is filled again
      // from it, so the vector stays the one place that holds the marks; a change in another
      // column is taken without effect.
      if (e.column == 0 && e.row >= 0 && e.row < static_cast<int>(files.size())) {
        files[static_cast<std::size_t>(e.row)].marked = !files[static_cast<std::size_t>(e.row)].marked;
        show_marked_files(window(), d_);
      }
      return Next::Handled;
    }
    return WindowManager::take_event(e);
  }

  Next take_accepted(const Event& e) override {
    if (d_.printer.printer != nullptr && e.control == window().find(d_.printer.button)) {
      // Leaving the dialog without a printer keeps the name already in the field.
      if (const auto chosen = ask_printer(d_.printer.title, *d_.printer.printer); chosen && !chosen->printer.empty()) {
        *d_.printer.printer = chosen->printer;
        window().display();
      }
      return Next::Handled;
    }
    if (d_.marked_files.files != nullptr && e.control == window().find(d_.marked_files.name)) {
      const std::vector<MarkedFile>& files = *d_.marked_files.files;
      if (d_.marked_files.open && e.row >= 0 && e.row < static_cast<int>(files.size()))
        d_.marked_files.open(files[static_cast<std::size_t>(e.row)].file);
      return Next::Handled;
    }
    // The pictures and options are worked out from output_, so the drop list must have written its
    // new value there before this event arrives. on_accepted comes last and finds the states
    // already set.
    if (e.control == choice_) {
      show_pictures();
      follow_output();
      accepted(e);
      return Next::Handled;
    }
    // The base class goes first, then the group and filters follow their boxes, and the caller's
    // hook at the end sees flags and values that agree. "OK" and "Annuleren" are kept from the
    // hook.
    const Next next = WindowManager::take_accepted(e);
    if (d_.group.on != nullptr && e.control == window().find(d_.group.check_name)) follow_group(window(), d_.group);
    for (std::size_t i = 0; i < d_.exclusive_filters.size(); ++i)
      if (e.control == window().find(d_.exclusive_filters[i].check)) {
        follow_filters(window(), d_.exclusive_filters, static_cast<int>(i));
        window().display();
      }
    if (next == Next::Default && e.control != ok_control() && e.control != cancel_control()) accepted(e);
    return next;
  }

  // The report runs inside the window, which stays open (and disabled) below its progress
  // window and preview.
  Next take_completed() override {
    // A refusal comes before anything is kept or printed; the window is shown again because the
    // hook may have changed its variables.
    if (d_.before_report && !d_.before_report(window(), output_)) {
      window().display();
      return Next::Handled;
    }
    // Kept before the report runs, so that a report that fails keeps the choice all the same.
    if (!d_.kept_output.empty()) (void)rt::default_ini().put("Uitvoer", d_.kept_output, output_);
    if (d_.report) d_.report(output_);
    window().display();
    if (d_.stays_open && d_.stays_open()) return Next::Handled;
    return WindowManager::take_completed();
  }

  // The close box and Esc end the window as "Annuleren" does.
  Next take_close_event() override {
    // An answer that is already set stands; only a window closed without one gets the answer of
    // "Annuleren".
    if (response() == Response::None) set_response(on_cancel_);
    return WindowManager::take_close_event();
  }

private:
  // Repeats the steps of init that depend on the output; the group and filters do not, so they are
  // left alone. The display at the end shows variables the steps or the hook changed.
  void follow_output() {
    follow_output_parts(window(), d_, output_);
    follow_forced(window(), d_.forced_options, output_);
    if (d_.on_output) d_.on_output(window(), output_);
    show_marked_files(window(), d_);
    window().display();
  }

  void show_pictures() {
    const std::vector<OutputChoice> choices = output_choices(d_);
    for (const OutputChoice& c : choices) {
      bool shown = false;
      // Choices may share one image, so it is shown if any of them is chosen. With "W" and "L"
      // both on "?WordPicture" and output "L", the turn of "W" finds "L" as well and keeps it in
      // sight; comparing only c.value would hide it there.
      for (const OutputChoice& other : choices) shown = shown || (other.picture == c.picture && other.value == output_);
      window().hide(window().id_of(c.picture), !shown);
    }
  }

  void accepted(const Event& e) {
    if (!d_.on_accepted) return;
    d_.on_accepted(window(), window().control(e.control).name, output_);
    show_marked_files(window(), d_);
    window().display();
  }

  const PrintOptionsDecl& d_;
  const std::string& output_;
  Response on_cancel_;
  ControlId choice_ = 0;
  CalendarButtons calendars_;
};

WindowSpec print_options_spec(const PrintOptionsDecl& d, std::string& output) {
  std::vector<ControlSpec> general(d.options_before);
  if (const GroupChoice& g = d.group; g.on != nullptr && g.group != nullptr) {
    // An index past the end is held to the size: with three options the default puts the group
    // after the third, while 1 puts it before the second.
    const auto at = general.begin() + static_cast<std::ptrdiff_t>(std::min(g.before, general.size()));
    general.insert(at, {check(g.check_name, g.check, bind(*g.on)),
                        row({prompt(g.prompt, g.name + ":Prompt"),
                             drop_list(g.name, bind(*g.group), "").tip(g.tip).striped().width(g.width)})});
  }
  const std::vector<OutputChoice> choices = output_choices(d);
  std::string texts;
  // Each choice gives its text and then its value after "#": the two standard ones become
  // "Printer|#P|Excel|#E".
  for (const OutputChoice& c : choices) texts += (texts.empty() ? "" : "|") + c.text + "|#" + c.value;
  std::vector<ControlSpec> output_row = {prompt(d.output_prompt, "?Uitvoer:Prompt"), drop_list("?Uitvoer", bind(output), texts)};
  std::vector<std::string> pictures;
  for (const OutputChoice& c : choices) {
    // One image for each picture name, since follow-up calls find the image by that name.
    if (std::find(pictures.begin(), pictures.end(), c.picture) != pictures.end()) continue;
    pictures.push_back(c.picture);
    bool shown = false;
    for (const OutputChoice& other : choices) shown = shown || (other.picture == c.picture && other.value == output);
    output_row.push_back(image(c.picture, c.icon).hidden(!shown));
  }
  // The order of these additions is the order on the tab: printer, row list, output, address,
  // further options.
  if (d.printer.printer != nullptr)
    general.push_back(row({prompt(d.printer.prompt, d.printer.name + ":Prompt"),
                           entry(d.printer.name, bind(*d.printer.printer), "@s80").width(40),
                           button(d.printer.button, "").icon("Icons\\magnifier.ico").tip(d.printer.title).width(14)}));
  if (d.row_choice.value)
    general.push_back(row({prompt(d.row_choice.prompt, d.row_choice.name + ":Prompt"),
                           drop_list(d.row_choice.name, d.row_choice.value, "")
                               .tip(d.row_choice.tip)
                               .striped()
                               .width(d.row_choice.width)}));
  general.push_back(row(std::move(output_row)));
  // Starts hidden; follow_output_parts shows it in init when the first output sends.
  if (d.address.address != nullptr)
    general.push_back(row({prompt(d.address.prompt, d.address.name + ":Prompt").hidden(),
                           drop_combo(d.address.name, bind(*d.address.address), "")
                               .tip(d.address.tip)
                               .width(120)
                               .hidden()}));
  for (const ControlSpec& option : d.options) general.push_back(option);

  WindowSpec spec{.caption = d.caption.empty() ? "Afdrukken " + d.plural : d.caption, .icon = "Icons\\print.ico"};
  std::vector<ControlSpec> tabs = {tab(d.general_tab, std::move(general))};
  for (const ControlSpec& more : d.tabs) tabs.push_back(more);
  if (d.marked_files.files != nullptr) {
    // The bindings give nothing and take nothing: show_marked_files writes the cells itself.
    ColumnSpec mark = column("", bind([] { return std::string(); }, nullptr), 14);
    mark.look.check = true;
    mark.look.align = Align::Center;
    // A row's number is used as the index into the caller's files, so sorting the list would mark
    // or open the wrong one.
    mark.source.sortable = false;
    ColumnSpec file = column("Bestand", bind([] { return std::string(); }, nullptr), 200);
    file.source.sortable = false;
    ControlSpec files = list(d.marked_files.name, {mark, file}, 10);
    ControlSpec t = tab(d.marked_files.tab, {std::move(files)});
    t.control.name = d.marked_files.tab_name;
    tabs.push_back(std::move(t));
  }
  for (const KeyedOption& k : d.keyed_options) spec.keys.push_back(k.key);
  spec.controls.push_back(sheet("?CurrentTab", std::move(tabs)));
  spec.controls.push_back(row({
      button("?OK", "OK").default_button(),
      button("?Annuleren", "Annuleren"),
  }));
  return spec;
}

}  // namespace

void show_marked_files(Window& w, const PrintOptionsDecl& d) {
  if (d.marked_files.files == nullptr) return;
  const ControlId id = w.find(d.marked_files.name);
  if (id == 0) return;
  ListData& list = w.change(id).list;
  list.rows.clear();
  for (const MarkedFile& f : *d.marked_files.files)
    list.rows.push_back(ListRow{.cells = {ListCell{.text = f.marked ? "1" : "0"}, ListCell{.text = f.file}}});
  // All files are loaded at once, so the list stands at its top and bottom together and has no
  // rows outside it.
  list.at_top = list.at_bottom = true;
  list.rows_before = 0;
  list.rows_total = static_cast<int>(list.rows.size());
  // A selection still within the rows is kept. Row 4 of five, after a refill with three, goes to
  // row 0; with no rows left it becomes -1.
  if (list.selected >= static_cast<int>(list.rows.size())) list.selected = list.rows.empty() ? -1 : 0;
}

std::int16_t chosen_group(const GroupChoice& g) {
  if (g.on == nullptr || g.group == nullptr || *g.on == 0) return 0;
  return *g.group;
}

Response run_print_options(const PrintOptionsDecl& d, const Call& call) {
  // Starts from the first choice; a kept output replaces it only if it is among the choices, and a
  // non-empty answer of first_output replaces either, without that test.
  std::string output = d.outputs.empty() ? std::string(output_printer) : d.outputs.front().value;
  if (!d.kept_output.empty()) {
    const std::string kept = rt::default_ini().get("Uitvoer", d.kept_output, output);
    for (const OutputChoice& c : output_choices(d))
      if (c.value == kept) output = kept;
  }
  if (d.first_output)
    if (std::string first = d.first_output(); !first.empty()) output = std::move(first);
  Window w(print_options_spec(d, output));
  // The lists were built without choices, so their rows go in here, before before_show can look at
  // them.
  if (d.row_choice.value && d.row_choice.rows) w.change(w.id_of(d.row_choice.name)).choices = d.row_choice.rows();
  if (d.group.on != nullptr && d.group.group != nullptr && d.group.rows)
    w.change(w.id_of(d.group.name)).choices = d.group.rows();
  if (d.address.address != nullptr) {
    std::vector<Choice>& known = w.change(w.id_of(d.address.name)).choices;
    for (const std::string& a : d.address.addresses) known.push_back({a, a});
  }
  // Runs before init, so flags and values set here are followed there, but a state it gives to a
  // control that the follow functions handle is set again by them.
  if (d.before_show) d.before_show(w);
  PrintOptionsWindow m(w, d, output, call.request == Request::Select ? Response::Cancelled : Response::Completed);
  if (d.keep_position) m.set_settings(call.settings);
  // Made only for a resizable window, and declared outside the condition so that it lasts until
  // the run has ended.
  std::optional<Resizer> resizer;
  if (d.resizable) resizer.emplace(m).set_strategy(w.id_of("?CurrentTab"), Grow::Both);
  return completed_or_cancelled(m.run());
}

}  // namespace rt::ui
