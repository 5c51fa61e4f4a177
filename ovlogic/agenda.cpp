#include "ovlogic/agenda.h"

#include <algorithm>
#include <string>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovlogic/table_access.h"
#include "runtime/core/text.h"

namespace Ovlogic {

std::uint8_t GETGEDEELDEAGENDA(std::string_view user) {
  constexpr std::uint8_t change = 2;
  const std::string owner(rt::rtrim(user));
  const std::string me = GLO::USER.get();
  if (rt::compare_nocase(owner, me) == 0) return change;
  std::uint8_t level = 0;
  ovlogic::read_row(
      Access::USERSAGN, USG, &USERSAGN::UserKey,
      [&](USERSAGN& r) {
        r.USERPRIMARY = owner;
        r.USERFOREIGN = me;
      },
      [&](const USERSAGN& r) { level = static_cast<std::uint8_t>(std::min<std::int64_t>(r.MUTATIE.value(), change)); });
  return level;
}

}  // namespace Ovlogic

namespace ovlogic {

rt::TimeNum appointment_end(rt::TimeNum start, int minutes) {
  // The activities' end time takes no later time than 23:59:00, so an appointment made late in
  // the evening ends there rather than being refused when stored.
  constexpr std::int64_t last_of_day = 8634001;  // 23:59:00.00
  const std::int64_t end = static_cast<std::int64_t>(start) + std::int64_t{minutes} * 6000 - 1;
  return static_cast<rt::TimeNum>(std::min(end, last_of_day));
}

}  // namespace ovlogic
