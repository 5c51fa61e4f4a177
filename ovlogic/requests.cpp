/*
 * Passes requests and responses between windows by converting the two global numbers to and from
 * their enum types.
 */
#include "ovlogic/requests.h"

#include <cstdint>

#include "ovbase/dictionary/globals_session.h"

namespace ovlogic {

rt::ui::Request take_request() {
  // Read before the clearing below, which would otherwise lose the caller's request.
  const auto request = static_cast<rt::ui::Request>(GLOBALREQUEST);
  GLOBALREQUEST = 0;
  GLOBALRESPONSE = 0;
  return request;
}

void set_request(rt::ui::Request request) { GLOBALREQUEST = static_cast<std::uint8_t>(request); }

void set_response(rt::ui::Response response) { GLOBALRESPONSE = static_cast<std::uint8_t>(response); }

rt::ui::Response last_response() { return static_cast<rt::ui::Response>(GLOBALRESPONSE); }

}  // namespace ovlogic
