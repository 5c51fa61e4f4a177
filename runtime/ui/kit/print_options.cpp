#include "runtime/ui/kit/print_options.h"

#include <optional>
#include <utility>

#include "runtime/ui/window.h"
#include "runtime/ui/window_manager.h"

namespace rt::ui {

namespace {

class PrintOptionsWindow final : public WindowManager {
public:
  PrintOptionsWindow(Window& w, const PrintOptionsDecl& d, const std::string& output, Response on_cancel)
      : WindowManager(w, d.procedure), d_(d), output_(output), on_cancel_(on_cancel) {
    choice_ = w.id_of("?Uitvoer");
    printer_picture_ = w.id_of("?PrinterPicture");
    sheet_picture_ = w.id_of("?ExcelPicture");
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
      return Next::Handled;
    }
    return WindowManager::take_accepted(e);
  }

  // The report runs inside the window, which stays open (and disabled) below its progress
  // window and preview.
  Next take_completed() override {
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
    window().hide(printer_picture_, output_ != output_printer);
    window().hide(sheet_picture_, output_ != output_sheet);
  }

  const PrintOptionsDecl& d_;
  const std::string& output_;
  Response on_cancel_;
  ControlId choice_ = 0, printer_picture_ = 0, sheet_picture_ = 0;
};

WindowSpec print_options_spec(const PrintOptionsDecl& d, std::string& output) {
  std::vector<ControlSpec> general(d.options_before);
  general.push_back(row({
      prompt(d.output_prompt),
      drop_list("?Uitvoer", bind(output), "Printer|#P|Excel|#E"),
      image("?PrinterPicture", "Icons\\print.ico"),
      image("?ExcelPicture", "Icons\\table_excel.ico").hidden(),
  }));
  for (const ControlSpec& option : d.options) general.push_back(option);

  WindowSpec spec{.caption = d.caption.empty() ? "Afdrukken " + d.plural : d.caption, .icon = "Icons\\print.ico"};
  spec.controls.push_back(sheet("?CurrentTab", {tab("Algemeen", std::move(general))}));
  spec.controls.push_back(row({
      button("?OK", "OK").default_button(),
      button("?Annuleren", "Annuleren"),
  }));
  return spec;
}

}  // namespace

Response run_print_options(const PrintOptionsDecl& d, const Call& call) {
  std::string output(output_printer);
  Window w(print_options_spec(d, output));
  PrintOptionsWindow m(w, d, output, call.request == Request::Select ? Response::Cancelled : Response::Completed);
  if (d.keep_position) m.set_settings(call.settings);
  std::optional<Resizer> resizer;
  if (d.resizable) resizer.emplace(m).set_strategy(w.id_of("?CurrentTab"), Grow::Both);
  return completed_or_cancelled(m.run());
}

}  // namespace rt::ui
