#pragma once
// The follow-up of a quote just sent (`OpvolgingOfferte`): one activity for the quote's
// customer, a task for a day or an appointment in the agenda, planned for a user who may change
// that agenda. Called on the quote print window's thread with the quote in VKO's buffer, the
// contact person in PER's and the activity cleared; only a new activity or one shown.

#include <string>

#include "runtime/core/date.h"

namespace rt::ui {
struct Call;
struct FormDecl;
}  // namespace rt::ui

namespace ovtrade::orders {

// The agenda slot of the signed-on user in minutes ("CrmIndeling", 30 by default).
int agenda_slot_minutes();

// The activity in ACT's buffer turned from a task into an appointment starting at `now` with a
// slot of `minutes`, or from an appointment back into a task.
void switch_task_or_appointment(rt::TimeNum now, int minutes);

rt::ui::FormDecl quote_follow_up_form(const rt::ui::Call& call);

}  // namespace ovtrade::orders

void OpvolgingOfferte();
