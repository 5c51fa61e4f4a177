// SENDTESTMAIL: the test mail, sent from the kit's process window that the documents' mail
// window uses too: the transfer runs on a worker while the window keeps answering.

#include "ovbase/connectors/test_mail.h"

#include <atomic>
#include <string>

#include "runtime/core/messages.h"
#include "runtime/ui/kit/process_window.h"

namespace ovbase {

namespace {

constexpr std::string_view title = "E-mail verzenden";

}  // namespace

rt::net::MailMessage test_mail(std::string_view recipient) {
  // The address serves as the display name too, since the caller passes nothing else about the
  // recipient.
  return {.recipient = std::string(recipient),
          .recipient_name = std::string(recipient),
          .subject = "Ovrim testbericht",
          .text = "Dit testbericht is verzonden uit Ovrim"};
}

}  // namespace ovbase

void SENDTESTMAIL(const rt::net::SmtpSettings& settings, std::string_view recipient) {
  namespace ui = rt::ui;
  ui::ProcessWindowDecl d{.procedure = "SendTestMail",
                          .caption = "Verzenden e-mail",
                          .start_text = "Verzenden",
                          .again_text = "Opnieuw",
                          .start_at_once = true,
                          .tick = 25,
                          .ceiling = 90,
                          .busy_status = "Testbericht wordt verzonden",
                          .failed_status = "Verzenden mislukt, probeer opnieuw!",
                          .stopped_status = std::string(rt::net::cancelled_text),
                          .stop_title = std::string(ovbase::title),
                          .stop_question = "De e-mail wordt nog verzonden.|Weet u zeker dat u wilt stoppen?",
                          .failure_title = std::string(ovbase::title),
                          .failure_lead = "Verzenden van de e-mail mislukt."};
  // Capturing by reference holds here because run_process_window returns before the settings and
  // the recipient go out of scope.
  d.prepare = [&](ui::Window&) {
    // The work gets its own copy of the settings and a message built beforehand, so the worker
    // does not read the caller's recipient view or settings while the window is open.
    return ui::ProcessWork{.run = [settings, message = ovbase::test_mail(recipient)](const std::atomic<bool>& stop) {
                             // The stop flag goes along into the transfer, which is how a stop in
                             // the window reaches a mail already under way.
                             return rt::net::send_mail(settings, message, &stop);
                           },
                           .refusal = {}};
  };
  // The confirmation follows a completed run alone; after a stop or a window closed on a failure
  // the procedure returns without a further message.
  if (ui::run_process_window(d, {}) == ui::Response::Completed)
    rt::message_service()->show({.title = std::string(ovbase::title), .text = "E-mail verzonden"});
}
