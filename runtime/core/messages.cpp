/*
 * Says which answers a kind of message box offers, and keeps the one process-wide service that
 * boxes are shown through, a recorder until another is installed. The recorder guards its list and
 * script with its own mutex; the installed pointer has g_service_mutex, which is held while the
 * pointer is swapped or copied and not while a box is open.
 */
#include "runtime/core/messages.h"
#include "runtime/core/fault.h"

#include <stdexcept>
#include <utility>

namespace rt {

bool offers(MessageButtons buttons, MessageAnswer answer) {
  switch (buttons) {
    case MessageButtons::Ok: return answer == MessageAnswer::Ok;
    case MessageButtons::YesNo: return answer == MessageAnswer::Yes || answer == MessageAnswer::No;
    case MessageButtons::YesNoCancel:
      return answer == MessageAnswer::Yes || answer == MessageAnswer::No ||
             answer == MessageAnswer::Cancel;
    case MessageButtons::OkCancel: return answer == MessageAnswer::Ok || answer == MessageAnswer::Cancel;
    case MessageButtons::RetryCancel:
      return answer == MessageAnswer::Retry || answer == MessageAnswer::Cancel;
    case MessageButtons::AbortRetryIgnore:
      return answer == MessageAnswer::Abort || answer == MessageAnswer::Retry ||
             answer == MessageAnswer::Ignore;
  }
  return false;
}

MessageService::~MessageService() = default;

MessageAnswer RecordingMessageService::show(const Message& message) {
  std::lock_guard lock(mutex_);
  // Recorded before the answer is chosen, so shown() also holds a message whose scripted answer
  // raises the fault.
  shown_.push_back(message);
  if (message.buttons == MessageButtons::Ok) return MessageAnswer::Ok;
  if (script_.empty()) return message.default_answer;
  MessageAnswer answer = script_.front();
  script_.pop_front();
  if (!offers(message.buttons, answer))
    rt::fault("scripted answer not offered by message box \"" + message.title + "\"");
  return answer;
}

void RecordingMessageService::script(MessageAnswer answer) {
  std::lock_guard lock(mutex_);
  script_.push_back(answer);
}

std::vector<Message> RecordingMessageService::shown() const {
  std::lock_guard lock(mutex_);
  return shown_;
}

namespace {

std::mutex g_service_mutex;
// Never destroyed: a thread still running while the process exits may yet show a message.
std::shared_ptr<MessageService>& installed_service() {
  static auto* service =
      new std::shared_ptr<MessageService>(std::make_shared<RecordingMessageService>());
  return *service;
}

}  // namespace

std::shared_ptr<MessageService> set_message_service(std::shared_ptr<MessageService> service) {
  if (!service) service = std::make_shared<RecordingMessageService>();
  std::lock_guard lock(g_service_mutex);
  // The old service goes back to the caller, so if that is the last reference, its destructor runs
  // after the mutex is released.
  return std::exchange(installed_service(), std::move(service));
}

std::shared_ptr<MessageService> message_service() {
  std::lock_guard lock(g_service_mutex);
  // The copy is made under the lock, as another thread may be replacing the pointer.
  return installed_service();
}

}  // namespace rt
