#pragma once
// Message boxes as windows of the model: the error object's and the procedures' messages
// become modal message windows on the calling thread, with their icon, their text and Dutch
// buttons, answered through the front end (or the headless driver) like any other window.

#include <memory>
#include <string>

#include "runtime/core/messages.h"

namespace rt::ui {

// "OK", "Ja", "Nee", "Annuleren", "Opnieuw", "Negeren", "Afbreken".
std::string button_text(MessageAnswer answer);
// The icon file a front end shows for the message's icon.
std::string icon_file(MessageIcon icon);

// Shows the message as a modal window on the calling thread and waits for the answer. Closing
// the box answers Cancel where it offers Cancel, Abort where it offers Abort, otherwise No
// where it offers No, otherwise OK.
MessageAnswer show_message(const Message& message);

// The message service of a program with a screen: every message becomes a message window.
class WindowMessageService final : public MessageService {
public:
  MessageAnswer show(const Message& message) override;
};

}  // namespace rt::ui
