#pragma once
// The test mail of the outgoing-mail settings: one fixed message to an address the user typed,
// sent with the settings given, from a small progress window "Verzenden e-mail" that starts
// sending at once. The preference windows pass the values on their screen, so what is tested
// is what the user sees, saved or not.
//
// Runs on the calling thread, modal over the caller's window; the mail itself goes out on a
// thread of its own, so the window keeps answering (its "Annuleren" stops the transfer). A
// failure is shown in a message and can be retried from the same window; nothing is stored.
// The window is the kit's process window (runtime/ui/kit/process_window.h), the one the
// documents' mail window (WindowSendMail) sends from; its controls are "?Progress", "?Status",
// "?Start" and "?Annuleren".

#include <string_view>

#include "runtime/net/smtp.h"

void SENDTESTMAIL(const rt::net::SmtpSettings& settings, std::string_view recipient);

namespace ovbase {

// The test message to `recipient`, as SENDTESTMAIL sends it.
rt::net::MailMessage test_mail(std::string_view recipient);

}  // namespace ovbase
