#pragma once
// The form of one activity (an appointment with its times, or a task without), and the form that
// plans a follow-up of one. Both take GLOBALREQUEST and, for a change, delete or view, the
// activity in the thread's ACTIVITEIT buffer, and answer in GLOBALRESPONSE.

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/core/date.h"

namespace rt::ui {
struct FormDecl;
}

namespace ovcontact {

// What the caller hands the form of a new activity: whose agenda, the chain it joins (0: its
// own), its day, its start (0: a task) and the length of an appointment in minutes.
struct ActivityCall {
  std::string user;
  std::int32_t binding = 0;
  rt::DateNum date = 0;
  rt::TimeNum start = 0;
  std::int32_t minutes = 0;
};

// What a follow-up takes from the activity it follows, and the length of an appointment.
struct FollowUpCall {
  std::int32_t trajectory = 0;
  std::int32_t binding = 0;
  std::int32_t relation = 0;
  std::int32_t person = 0;
  std::string user;
  rt::DateNum date = 0;
  std::int32_t minutes = 0;
};

rt::ui::FormDecl activiteit_form(const ActivityCall& call, int request);
rt::ui::FormDecl activiteit_vervolg_form(const FollowUpCall& call, int request);

// The body of the notification mail of a new activity: the moment ("Afspraak dd-mm-yyyy hh:mm"
// or "Taak"), the subject and the relation's name, a line each.
std::string notification_body(rt::DateNum date, rt::TimeNum start, std::string_view subject,
                              std::string_view relation);

}  // namespace ovcontact

// user, binding, date, start time (0: a task), duration in minutes.
void UpdateActiviteit(std::string_view user, std::int32_t binding, rt::DateNum date, rt::TimeNum start,
                      std::int32_t minutes);
// The follow-up of the stored activity `number` (as text), an appointment of `minutes` long.
void PresetActiviteitUpdateVervolg(std::string_view number, std::string_view minutes);
void UpdateActiviteitVervolg(std::int32_t trajectory, std::int32_t binding, std::int32_t relation,
                             std::int32_t person, std::string_view user, rt::DateNum date, std::int32_t minutes);
