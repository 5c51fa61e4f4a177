#pragma once
// Message boxes as a service: the error object and the procedures ask for a box through this
// interface, and whoever owns the screen (the window layer, the headless test driver) shows it.
// Until a front end installs its own service, a recorder stands in that shows nothing.

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace rt {

enum class MessageIcon { Stop, Warning, Question, Information, Exclamation };
enum class MessageButtons { Ok, YesNo, YesNoCancel, OkCancel, RetryCancel, AbortRetryIgnore };
// The button the user chose.
enum class MessageAnswer { Ok, Yes, No, Cancel, Retry, Ignore, Abort };

struct Message {
  std::string title;
  std::string text;  // a '|' starts a new line; the service breaks the lines, not the caller
  MessageIcon icon = MessageIcon::Information;
  MessageButtons buttons = MessageButtons::Ok;
  MessageAnswer default_answer = MessageAnswer::Ok;
  // A picture of the program's icons shown in place of the standard icon ("~Icons\\tick.ico":
  // a run that did all it had to); `icon` still says what kind of message it is. Empty: the
  // standard icon.
  std::string picture;

  friend bool operator==(const Message&, const Message&) = default;
};

// Whether a box with these buttons can give this answer.
bool offers(MessageButtons buttons, MessageAnswer answer);

// Called from any thread; each call blocks its caller until the box is answered.
class MessageService {
public:
  virtual ~MessageService();
  virtual MessageAnswer show(const Message& message) = 0;
};

// Keeps every message it is shown and answers from a script, for tests and for a process
// without a screen. A box with only an OK button answers OK and leaves the script alone (there
// is nothing to choose); any other box takes the oldest scripted answer, or its default answer
// when the script is empty. A scripted answer that the box does not offer is a fault of the test
// and throws std::logic_error.
class RecordingMessageService final : public MessageService {
public:
  MessageAnswer show(const Message& message) override;

  void script(MessageAnswer answer);
  std::vector<Message> shown() const;

private:
  mutable std::mutex mutex_;
  std::vector<Message> shown_;
  std::deque<MessageAnswer> script_;
};

// The process-wide service. Installing null puts a fresh recorder in place. Returns the service
// that was installed before, so a test can put it back.
std::shared_ptr<MessageService> set_message_service(std::shared_ptr<MessageService> service);
// The service to show through; the shared pointer keeps it alive while a box is open, even if
// another thread installs a new one meanwhile.
std::shared_ptr<MessageService> message_service();

}  // namespace rt
