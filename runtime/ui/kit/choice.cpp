/*
 * Builds a window from a declared question and its buttons, runs it, and gives back one letter.
 * window_spec names the controls, and ChoiceWindow finds the buttons again by those names, so both
 * go through choice_button_name. The letter counts only when the run ends as Completed.
 */
#include "runtime/ui/kit/choice.h"

#include <utility>

#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"
#include "runtime/ui/window_manager.h"

namespace rt::ui {

namespace {

class ChoiceWindow final : public WindowManager {
 public:
  ChoiceWindow(Window& w, const ChoiceDecl& d) : WindowManager(w, d.procedure), d_(d) {
    // Kept in the order of the declared buttons, since take_accepted uses one index for both
    // lists.
    for (const ChoiceButton& b : d.buttons) ids_.push_back(w.id_of(choice_button_name(b)));
  }

  char answer() const { return answer_; }

  Next take_accepted(const Event& e) override {
    for (std::size_t i = 0; i < ids_.size(); ++i) {
      if (e.control != ids_[i]) continue;
      const char letter = d_.buttons[i].answer;
      // A button without a letter ends as Cancelled, so run_choice answers `closed` and not this
      // blank.
      if (letter == ' ') {
        set_response(Response::Cancelled);
        return take_close_event() == Next::Default ? Next::Close : Next::Handled;
      }
      answer_ = letter;
      set_response(Response::Completed);
      post_completed();
      return Next::Handled;
    }
    return WindowManager::take_accepted(e);
  }

 private:
  const ChoiceDecl& d_;
  std::vector<ControlId> ids_;
  char answer_ = ' ';
};

WindowSpec window_spec(const ChoiceDecl& d) {
  WindowSpec spec{.caption = d.caption, .icon = d.icon};
  std::vector<ControlSpec> question;
  for (std::size_t i = 0; i < d.lines.size(); ++i)
    question.push_back(string(i == 0 ? std::string("?Vraag") : "?Vraag" + std::to_string(i + 1), d.lines[i]));
  std::vector<ControlSpec> buttons;
  for (std::size_t i = 0; i < d.buttons.size(); ++i) {
    ControlSpec b = button(choice_button_name(d.buttons[i]), d.buttons[i].text);
    if (!d.buttons[i].tip.empty()) b.tip(d.buttons[i].tip);
    if (i == 0) b.default_button();
    buttons.push_back(std::move(b));
  }
  for (ControlSpec& q : question) spec.controls.push_back(std::move(q));
  spec.controls.push_back(row(std::move(buttons)));
  return spec;
}

}  // namespace

// Every "&" is dropped, so "&Betaal" gives "?Betaal". Texts that differ only in their "&" give the
// same name, so the buttons of one window need texts that differ otherwise.
std::string choice_button_name(const ChoiceButton& button) {
  std::string name = "?";
  for (char c : button.text)
    if (c != '&') name += c;
  return name;
}

char run_choice(const ChoiceDecl& d, const Call& call) {
  Window w(window_spec(d));
  // Keeps references to the window and the declaration, so both must outlive it.
  ChoiceWindow c(w, d);
  c.set_settings(call.settings);
  const Response r = c.run();
  return r == Response::Completed ? c.answer() : d.closed;
}

}  // namespace rt::ui
