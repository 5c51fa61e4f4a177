#include "runtime/ui/kit/process_window.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <utility>

#include "runtime/core/messages.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"
#include "runtime/ui/window_manager.h"

namespace rt::ui {

namespace {

class ProcessWindow final : public WindowManager {
 public:
  ProcessWindow(Window& w, const ProcessWindowDecl& d)
      : WindowManager(w, d.procedure),
        d_(d),
        bar_(w.id_of("?Progress")),
        status_(w.id_of("?Status")),
        start_(w.id_of("?Start")) {
    set_cancel_control(w.id_of("?Annuleren"));
  }

  bool init() override {
    if (!WindowManager::init()) return false;
    if (d_.start_at_once) window().post({.kind = EventKind::Accepted, .control = start_});
    return true;
  }

  void kill() override {
    step_ = nullptr;
    if (working_.valid()) {
      *stop_ = true;
      working_.wait();
    }
    WindowManager::kill();
  }

  Next take_accepted(const Event& e) override {
    if (e.control == start_) {
      if (!busy()) start();
      return Next::Handled;
    }
    return WindowManager::take_accepted(e);
  }

  Next take_window_event(const Event& e) override {
    if (e.kind == EventKind::Timer && step_) return next_step();
    if (e.kind == EventKind::Timer && working_.valid()) {
      if (working_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) return finish();
      set_progress(std::min(progress_ + 1, d_.ceiling));
      return Next::Handled;
    }
    return WindowManager::take_window_event(e);
  }

  Next take_close_event() override {
    if (busy() && !d_.stop_question.empty()) {
      const MessageAnswer a = message_service()->show({.title = d_.stop_title,
                                                       .text = d_.stop_question,
                                                       .icon = MessageIcon::Question,
                                                       .buttons = MessageButtons::YesNo,
                                                       .default_answer = MessageAnswer::No});
      if (a != MessageAnswer::Yes) return Next::Handled;
    }
    if (busy()) {
      if (stop_) *stop_ = true;
      step_ = nullptr;  // the step asked for next is not taken
    }
    window().set_text(status_, d_.stopped_status);
    ready_again();
    return WindowManager::take_close_event();
  }

 private:
  bool busy() const { return working_.valid() || static_cast<bool>(step_); }

  void start() {
    ProcessWork work = d_.prepare ? d_.prepare(window()) : ProcessWork{};
    if (!work.run && !work.step) {
      failed(work.refusal);
      return;
    }
    set_progress(0);
    window().disable(start_);
    window().set_text(status_, d_.busy_status);
    if (work.step) {
      // Each step asks for the next behind what the user did meanwhile.
      step_ = std::move(work.step);
      steps_ = work.steps;
      done_steps_ = 0;
      window().post({.kind = EventKind::Timer});
      return;
    }
    window().set_timer(d_.tick);
    stop_ = std::make_shared<std::atomic<bool>>(false);
    working_ = std::async(std::launch::async, [run = std::move(work.run), stop = stop_, wake = window().ref()] {
      std::string error = run(*stop);
      wake.post({.kind = EventKind::Timer});
      return error;
    });
  }

  Next next_step() {
    std::string error;
    const bool more = step_(error);
    ++done_steps_;
    if (error.empty() && more) {
      set_progress(steps_ > 0 ? std::min(done_steps_ * 100 / steps_, 99) : std::min(progress_ + 1, d_.ceiling));
      window().post({.kind = EventKind::Timer});
      return Next::Handled;
    }
    step_ = nullptr;
    return finish(error);
  }

  Next finish() { return finish(working_.get()); }

  Next finish(const std::string& error) {
    if (!error.empty()) {
      if (!d_.ask_again) {
        failed(error);
        return Next::Handled;
      }
      window().set_text(status_, d_.failed_status);
      ready_again();
      if (message_service()->show({.title = d_.failure_title,
                                   .text = failure_text(error),
                                   .icon = MessageIcon::Question,
                                   .buttons = MessageButtons::YesNo,
                                   .default_answer = MessageAnswer::Yes}) != MessageAnswer::Yes) {
        post_cancelled();
        return Next::Close;
      }
      start();
      return Next::Handled;
    }
    window().set_timer(0);
    set_progress(100);
    if (d_.done) d_.done(window());
    post_completed();
    return Next::Close;
  }

  void failed(const std::string& error) {
    window().set_text(status_, d_.failed_status);
    ready_again();
    message_service()->show({.title = d_.failure_title,
                             .text = failure_text(error),
                             .icon = MessageIcon::Exclamation});
  }

  std::string failure_text(const std::string& error) const {
    return d_.failure_lead.empty() ? error : d_.failure_lead + "||" + error;
  }

  void ready_again() {
    window().set_text(start_, d_.again_text);
    window().enable(start_);
    window().set_timer(0);
    set_progress(0);
  }

  void set_progress(int percent) {
    progress_ = percent;
    window().set_value(bar_, std::to_string(percent));
  }

  const ProcessWindowDecl& d_;
  ControlId bar_, status_, start_;
  int progress_ = 0;
  std::shared_ptr<std::atomic<bool>> stop_;
  std::future<std::string> working_;
  std::function<bool(std::string&)> step_;
  int steps_ = 0, done_steps_ = 0;
};

}  // namespace

Response run_process_window(const ProcessWindowDecl& d, const Call& call) {
  WindowSpec spec{.caption = d.caption};
  if (!d.prompt.empty()) spec.controls.push_back(row({prompt(d.prompt), string("?Onderwerp", d.prompt_text).width(120)}));
  spec.controls.insert(spec.controls.end(), {
      progress("?Progress", 0, 100),
      string("?Status", std::string(60, ' ')),
      row({button("?Start", d.start_text).default_button(), button("?Annuleren", "Annuleren")}),
  });
  Window w(std::move(spec));
  ProcessWindow m(w, d);
  m.set_settings(call.settings);
  return completed_or_cancelled(m.run());
}

}  // namespace rt::ui
