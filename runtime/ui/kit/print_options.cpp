#include "runtime/ui/kit/print_options.h"

#include <algorithm>
#include <optional>
#include <utility>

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

class PrintOptionsWindow final : public WindowManager {
public:
  PrintOptionsWindow(Window& w, const PrintOptionsDecl& d, const std::string& output, Response on_cancel)
      : WindowManager(w, d.procedure), d_(d), output_(output), on_cancel_(on_cancel) {
    choice_ = w.id_of("?Uitvoer");
    set_ok_control(w.id_of("?OK"));
    set_close_control(w.id_of("?Annuleren"), on_cancel);
  }

  // The options follow the output the window opens with before it shows.
  bool init() override {
    if (d_.on_output) d_.on_output(window(), output_);
    return WindowManager::init();
  }

  Next take_accepted(const Event& e) override {
    if (e.control == choice_) {
      show_pictures();
      follow_output();
      accepted(e);
      return Next::Handled;
    }
    const Next next = WindowManager::take_accepted(e);
    if (next == Next::Default && e.control != ok_control() && e.control != cancel_control()) accepted(e);
    return next;
  }

  // The report runs inside the window, which stays open (and disabled) below its progress
  // window and preview.
  Next take_completed() override {
    if (d_.before_report && !d_.before_report(window(), output_)) {
      window().display();
      return Next::Handled;
    }
    if (d_.report) d_.report(output_);
    window().display();
    return WindowManager::take_completed();
  }

  // The close box and Esc end the window as "Annuleren" does.
  Next take_close_event() override {
    if (response() == Response::None) set_response(on_cancel_);
    return WindowManager::take_close_event();
  }

private:
  void follow_output() {
    if (!d_.on_output) return;
    d_.on_output(window(), output_);
    window().display();
  }

  void show_pictures() {
    const std::vector<OutputChoice> choices = output_choices(d_);
    for (const OutputChoice& c : choices) {
      bool shown = false;
      for (const OutputChoice& other : choices) shown = shown || (other.picture == c.picture && other.value == output_);
      window().hide(window().id_of(c.picture), !shown);
    }
  }

  void accepted(const Event& e) {
    if (!d_.on_accepted) return;
    d_.on_accepted(window(), window().control(e.control).name, output_);
    window().display();
  }

  const PrintOptionsDecl& d_;
  const std::string& output_;
  Response on_cancel_;
  ControlId choice_ = 0;
};

WindowSpec print_options_spec(const PrintOptionsDecl& d, std::string& output) {
  std::vector<ControlSpec> general(d.options_before);
  const std::vector<OutputChoice> choices = output_choices(d);
  std::string texts;
  for (const OutputChoice& c : choices) texts += (texts.empty() ? "" : "|") + c.text + "|#" + c.value;
  std::vector<ControlSpec> output_row = {prompt(d.output_prompt), drop_list("?Uitvoer", bind(output), texts)};
  std::vector<std::string> pictures;
  for (const OutputChoice& c : choices) {
    if (std::find(pictures.begin(), pictures.end(), c.picture) != pictures.end()) continue;
    pictures.push_back(c.picture);
    bool shown = false;
    for (const OutputChoice& other : choices) shown = shown || (other.picture == c.picture && other.value == output);
    output_row.push_back(image(c.picture, c.icon).hidden(!shown));
  }
  general.push_back(row(std::move(output_row)));
  for (const ControlSpec& option : d.options) general.push_back(option);

  WindowSpec spec{.caption = d.caption.empty() ? "Afdrukken " + d.plural : d.caption, .icon = "Icons\\print.ico"};
  std::vector<ControlSpec> tabs = {tab(d.general_tab, std::move(general))};
  for (const ControlSpec& more : d.tabs) tabs.push_back(more);
  spec.controls.push_back(sheet("?CurrentTab", std::move(tabs)));
  spec.controls.push_back(row({
      button("?OK", "OK").default_button(),
      button("?Annuleren", "Annuleren"),
  }));
  return spec;
}

}  // namespace

Response run_print_options(const PrintOptionsDecl& d, const Call& call) {
  std::string output = d.outputs.empty() ? std::string(output_printer) : d.outputs.front().value;
  Window w(print_options_spec(d, output));
  if (d.before_show) d.before_show(w);
  PrintOptionsWindow m(w, d, output, call.request == Request::Select ? Response::Cancelled : Response::Completed);
  if (d.keep_position) m.set_settings(call.settings);
  std::optional<Resizer> resizer;
  if (d.resizable) resizer.emplace(m).set_strategy(w.id_of("?CurrentTab"), Grow::Both);
  return completed_or_cancelled(m.run());
}

}  // namespace rt::ui
