/*
 * Turns a message into a window, waits on its events and maps the pressed button back to an
 * answer. The message's button set gives a list of answers, and that one list builds the buttons,
 * picks the selected one and resolves the press. Controls are found again by name, "?" plus the
 * caption, so building and lookup must form the name alike.
 */
#include "runtime/ui/message_box.h"

#include <algorithm>
#include <vector>

#include "runtime/ui/window.h"

namespace rt::ui {

// The caption is also part of the control's name in show_message ("?Ja"), so answers offered
// together need different captions.
std::string button_text(MessageAnswer answer) {
  switch (answer) {
    case MessageAnswer::Ok: return "OK";
    case MessageAnswer::Yes: return "Ja";
    case MessageAnswer::No: return "Nee";
    case MessageAnswer::Cancel: return "Annuleren";
    case MessageAnswer::Retry: return "Opnieuw";
    case MessageAnswer::Ignore: return "Negeren";
    case MessageAnswer::Abort: return "Afbreken";
  }
  return "OK";
}

std::string icon_file(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Stop: return "Icons\\stop.ico";
    case MessageIcon::Warning:
    case MessageIcon::Exclamation: return "Icons\\error.ico";
    case MessageIcon::Question: return "Icons\\help.ico";
    case MessageIcon::Information: return "Icons\\information.ico";
  }
  return {};
}

namespace {

// The order here is the order in which show_message adds the buttons to the row.
std::vector<MessageAnswer> answers(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::Ok: return {MessageAnswer::Ok};
    case MessageButtons::YesNo: return {MessageAnswer::Yes, MessageAnswer::No};
    case MessageButtons::YesNoCancel:
      return {MessageAnswer::Yes, MessageAnswer::No, MessageAnswer::Cancel};
    case MessageButtons::OkCancel: return {MessageAnswer::Ok, MessageAnswer::Cancel};
    case MessageButtons::RetryCancel: return {MessageAnswer::Retry, MessageAnswer::Cancel};
    case MessageButtons::AbortRetryIgnore:
      return {MessageAnswer::Abort, MessageAnswer::Retry, MessageAnswer::Ignore};
  }
  return {MessageAnswer::Ok};
}

// The order of the tests decides: YesNoCancel offers both No and Cancel, and closing it gives
// Cancel.
MessageAnswer answer_on_close(MessageButtons buttons) {
  if (offers(buttons, MessageAnswer::Cancel)) return MessageAnswer::Cancel;
  // Nothing is done that the user did not choose: closing stops the work.
  if (offers(buttons, MessageAnswer::Abort)) return MessageAnswer::Abort;
  if (offers(buttons, MessageAnswer::No)) return MessageAnswer::No;
  return MessageAnswer::Ok;
}

}  // namespace

MessageAnswer show_message(const Message& message) {
  const std::vector<MessageAnswer> offered = answers(message.buttons);
  std::string text = message.text;
  // A bar in the text marks a line break: "A|B" shows as two lines. Only this copy changes;
  // set_message below gets the message with its bars.
  std::replace(text.begin(), text.end(), '|', '\n');

  WindowSpec spec{.caption = message.title, .kind = WindowKind::Message};
  std::vector<ControlSpec> buttons;
  for (MessageAnswer a : offered) {
    ControlSpec b = button("?" + button_text(a), button_text(a));
    b.default_button(a == message.default_answer);
    buttons.push_back(std::move(b));
  }
  spec.controls = {image("?Icon", message.picture.empty() ? icon_file(message.icon) : message.picture),
                   string("?Text", std::move(text)),
                   row(std::move(buttons))};
  Window w(std::move(spec));
  w.set_message(message);
  for (MessageAnswer a : offered)
    if (a == message.default_answer) w.select(w.id_of("?" + button_text(a)));

  w.open();
  // Set before the loop because closing and Escape merely break out of it; only a matching button
  // replaces this answer.
  MessageAnswer answer = answer_on_close(message.buttons);
  for (;;) {
    Event e = w.wait_event();
    if (e.kind == EventKind::Accepted) {
      auto it = std::find_if(offered.begin(), offered.end(), [&](MessageAnswer a) {
        return w.find("?" + button_text(a)) == e.control;
      });
      // A press on a control that is no answer button leaves the loop waiting.
      if (it != offered.end()) {
        answer = *it;
        break;
      }
    }
    if (e.kind == EventKind::CloseRequest ||
        (e.kind == EventKind::Key && e.key == plain(KeyCode::Escape)))
      break;
  }
  w.close();
  return answer;
}

MessageAnswer WindowMessageService::show(const Message& message) { return show_message(message); }

}  // namespace rt::ui
