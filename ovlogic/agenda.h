#pragma once
// Who may see and change whose agenda.

#include <cstdint>
#include <string_view>

#include "runtime/core/date.h"

namespace Ovlogic {

// The signed-on user's level on `user`'s agenda: 0 none, 1 view, 2 change. His own agenda is 2;
// another's is what that user granted him in USERSAGN (none without a row), at most 2.
std::uint8_t GETGEDEELDEAGENDA(std::string_view user);

}  // namespace Ovlogic

namespace ovlogic {

// The end of an appointment of `minutes` that starts at `start`: the last hundredth of a second
// of its slot (14:05:12.00 and 30 minutes end at 14:35:11.99). An appointment never runs into
// the next day: where it would end after 23:59:00, the last time an activity takes, it ends then.
rt::TimeNum appointment_end(rt::TimeNum start, int minutes);

}  // namespace ovlogic
