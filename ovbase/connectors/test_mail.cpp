// SENDTESTMAIL: the progress window of the test mail. The transfer runs on a worker; the
// window's timer moves the bar on while it waits (the server tells nothing of its progress) and
// looks whether the worker is done, and the worker wakes the window at once when it is.

#include "ovbase/connectors/test_mail.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <utility>

#include "runtime/core/messages.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"
#include "runtime/ui/window_manager.h"

namespace ovbase {

namespace {

namespace ui = rt::ui;
using ui::Next;

constexpr std::string_view title = "E-mail verzenden";
constexpr int tick = 25;          // hundredths of a second
constexpr int tick_ceiling = 90;  // the bar waits here for the server's answer

class TestMailWindow final : public ui::WindowManager {
public:
  TestMailWindow(ui::Window& w, rt::net::SmtpSettings settings, rt::net::MailMessage message)
      : WindowManager(w, "SendTestMail"),
        settings_(std::move(settings)),
        message_(std::move(message)),
        bar_(w.id_of("?Progress")),
        status_(w.id_of("?Status")),
        send_(w.id_of("?Send")) {
    set_cancel_control(w.id_of("?Cancel"));
  }

  bool sent() const { return sent_; }

  bool init() override {
    WindowManager::init();
    window().post({.kind = ui::EventKind::Accepted, .control = send_});
    return true;
  }

  void kill() override {
    if (sending_.valid()) {
      *cancel_ = true;
      WindowManager::kill();
      sending_.wait();
      return;
    }
    WindowManager::kill();
  }

  Next take_accepted(const ui::Event& e) override {
    if (e.control == send_) {
      start();
      return Next::Handled;
    }
    return WindowManager::take_accepted(e);
  }

  Next take_window_event(const ui::Event& e) override {
    if (e.kind == ui::EventKind::Timer && sending_.valid()) {
      if (sending_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) return finish();
      set_progress(std::min(progress_ + 1, tick_ceiling));
      return Next::Handled;
    }
    return WindowManager::take_window_event(e);
  }

  // "Annuleren" and the close box: while the mail is on its way only after the user agreed.
  Next take_close_event() override {
    if (sending_.valid()) {
      const rt::MessageAnswer a = rt::message_service()->show(
          {.title = std::string(title),
           .text = "De e-mail wordt nog verzonden.|Weet u zeker dat u wilt stoppen?",
           .icon = rt::MessageIcon::Question,
           .buttons = rt::MessageButtons::YesNo,
           .default_answer = rt::MessageAnswer::No});
      if (a != rt::MessageAnswer::Yes) return Next::Handled;
      *cancel_ = true;
    }
    window().set_text(status_, std::string(rt::net::cancelled_text));
    ready_to_send_again();
    return WindowManager::take_close_event();
  }

private:
  void start() {
    set_progress(0);
    window().disable(send_);
    window().set_text(status_, "Testbericht wordt verzonden");
    window().set_timer(tick);
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    sending_ = std::async(std::launch::async, [settings = settings_, message = message_, cancel = cancel_,
                                               wake = window().ref()] {
      std::string error = rt::net::send_mail(settings, message, cancel.get());
      wake.post({.kind = ui::EventKind::Timer});
      return error;
    });
  }

  Next finish() {
    const std::string error = sending_.get();
    if (error.empty()) {
      window().set_timer(0);
      set_progress(100);
      sent_ = true;
      post_completed();
      return Next::Close;
    }
    window().set_text(status_, "Verzenden mislukt, probeer opnieuw!");
    ready_to_send_again();
    rt::message_service()->show({.title = std::string(title),
                                 .text = "Verzenden van de e-mail mislukt.||" + error,
                                 .icon = rt::MessageIcon::Exclamation});
    return Next::Handled;
  }

  void ready_to_send_again() {
    window().set_text(send_, "Opnieuw");
    window().enable(send_);
    window().set_timer(0);
    set_progress(0);
  }

  void set_progress(int percent) {
    progress_ = percent;
    window().set_value(bar_, std::to_string(percent));
  }

  rt::net::SmtpSettings settings_;
  rt::net::MailMessage message_;
  ui::ControlId bar_, status_, send_;
  int progress_ = 0;
  std::shared_ptr<std::atomic<bool>> cancel_;
  std::future<std::string> sending_;
  bool sent_ = false;
};

}  // namespace

rt::net::MailMessage test_mail(std::string_view recipient) {
  return {.recipient = std::string(recipient),
          .recipient_name = std::string(recipient),
          .subject = "Ovrim testbericht",
          .text = "Dit testbericht is verzonden uit Ovrim"};
}

}  // namespace ovbase

void SENDTESTMAIL(const rt::net::SmtpSettings& settings, std::string_view recipient) {
  namespace ui = rt::ui;
  ui::WindowSpec spec{.caption = "Verzenden e-mail"};
  spec.controls = {
      ui::progress("?Progress", 0, 100),
      ui::string("?Status", "..."),
      ui::row({ui::button("?Send", "Verzenden").default_button(), ui::button("?Cancel", "Annuleren")}),
  };
  ui::Window w(std::move(spec));
  ovbase::TestMailWindow m(w, settings, ovbase::test_mail(recipient));
  m.run();
  if (m.sent())
    rt::message_service()->show({.title = std::string(ovbase::title), .text = "E-mail verzonden"});
}
