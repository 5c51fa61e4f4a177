#include "runtime/ui/kit/refused_request.h"

#include <algorithm>

#include "runtime/core/errors.h"

namespace rt::ui {

bool refused_request(FileManager& file, Request request, std::span<const Request> refused) {
  if (std::find(refused.begin(), refused.end(), request) == refused.end()) return false;
  // The error object's own numbers of the three refusals.
  int number = 0;
  switch (request) {
    case Request::Insert: number = 25; break;
    case Request::Change: number = 44; break;
    case Request::Delete: number = 14; break;
    default: return false;
  }
  ErrorObject& errors = file.errors();
  (void)errors.show_as(number, errors.message_text(number));
  return true;
}

}  // namespace rt::ui
