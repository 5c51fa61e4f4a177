/*
 * Answers whether a fiscal year exists and whether one of its periods is closed, from the year's
 * BASISJAAR row. The questions that need the table go through read_year, which hands the row to a
 * callback; when no row is read the callback does not run and the caller's preset answer, open,
 * stands.
 */
#include "ovlogic/periods.h"

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovlogic/adopted.h"
#include "ovlogic/table_access.h"
#include "runtime/core/errors.h"
#include "runtime/core/messages.h"

namespace ovlogic {

namespace {

// Prefers the manager in Access::BASISJAAR; otherwise one per thread is made at first need and
// kept for later calls.
rt::FileManager& years_file() {
  if (rt::FileManager* thread_manager = Access::BASISJAAR) return *thread_manager;
  thread_local rt::FileManager own(BAJ);
  if (rt::ErrorObject* errors = adopted_errors()) own.set_errors(*errors);
  return own;
}

// The closed marks of `year`, element 1 the opening balance and 2 to 13 the months; none
// when the administration has no such year or it cannot be read.
template <class Take>
bool read_year(std::int16_t year, Take take) {
  // `take` gets the manager's own buffer, which the next read overwrites, so it must copy out what
  // it wants to keep.
  rt::FileManager& file = years_file();
  const rt::OpenGuard use(file, use_silent);
  if (!use) return false;
  auto& baj = static_cast<BASISJAAR&>(file.buffer());
  baj.clear();
  baj.NUMMER = GLO::ADMIN.load();
  baj.JAAR = year;
  if (file.try_fetch(baj.BoekjaarKey) != rt::data::Status::Ok) return false;
  take(baj);
  return true;
}

}  // namespace

bool fiscal_year_exists(std::int16_t year) {
  return read_year(year, [](const BASISJAAR&) {});
}

PeriodState period_state(std::int16_t year, std::uint8_t period) {
  PeriodState out;
  read_year(year, [&](const BASISJAAR& baj) { out = period_state(&baj, period); });
  return out;
}

PeriodState period_state(const BASISJAAR* year_row, std::uint8_t period) {
  if (year_row == nullptr) return {};
  // Period 0 reads element 1, period 12 element 13. The test on 12 comes first and keeps the index
  // within the row; a higher period counts as open.
  return {.year_exists = true, .closed = period <= 12 && year_row->PERIODEGESLOTEN[period + 1] != 0};
}

rt::DateNum warranty_end(rt::DateNum from, int months) {
  // The month may pass 12 here: November plus 3 hands make_date month 14, which becomes February
  // of the next year.
  return rt::make_date(rt::year_of(from), rt::month_of(from) + months, rt::day_of(from));
}

}  // namespace ovlogic

namespace Ovlogic {

std::uint8_t CHECKBOEKINGSPERIODE(std::int16_t year, std::uint8_t period, std::uint8_t mode) {
  bool closed = false;
  if (period <= 12)
    ovlogic::read_year(year, [&](const BASISJAAR& baj) { closed = baj.PERIODEGESLOTEN[period + 1] != 0; });
  if (closed && mode != 0)
    rt::message_service()->show({.title = "Boekingsperiode gesloten!",
                                      .text = "De opgegeven datum valt binnen een afgesloten periode.",
                                      .icon = rt::MessageIcon::Exclamation,
                                      .buttons = rt::MessageButtons::Ok});
  return closed ? 1 : 0;
}

}  // namespace Ovlogic
