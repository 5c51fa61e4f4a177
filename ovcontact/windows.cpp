#include "ovcontact/windows.h"

#include <string>

#include "ovcontact/activities/activiteit_form.h"
#include "ovcontact/activities/activiteit_historie.h"
#include "ovcontact/crm/main_crm.h"
#include "runtime/ui/kit/registry.h"

namespace ovcontact {

namespace {

using rt::ui::ArgType;
using rt::ui::Arguments;
using rt::ui::Call;
using rt::ui::DeclKind;
using rt::ui::Request;

// The activity form's five arguments: whose agenda, the chain, the day, the start, the length.
ActivityCall activity_call(const Arguments& a) {
  return {.user = std::string(a.text(0)), .binding = a.long_at(1), .date = a.long_at(2), .start = a.long_at(3),
          .minutes = a.long_at(4)};
}

FollowUpCall follow_up_call(const Arguments& a) {
  return {.trajectory = a.long_at(0), .binding = a.long_at(1), .relation = a.long_at(2), .person = a.long_at(3),
          .user = std::string(a.text(4)), .date = a.long_at(5), .minutes = a.long_at(6)};
}

}  // namespace

void register_windows() {
  constexpr rt::ui::Parameter text{}, number{.type = ArgType::Long};
  rt::ui::register_windows("Ovcontact", {
      // The daily window: calendar, agenda, tasks and the current relation.
      {.procedure = "MainCRM", .kind = DeclKind::Window, .run = MainCRM, .requests = {Request::None}},
      // A delete asks before anything shows: the walk adds, changes and views. Callers give a
      // task (no start) or an appointment of a slot's length.
      {.procedure = "UpdateActiviteit", .kind = DeclKind::Form,
       .run_typed = [](const Arguments& a) {
         UpdateActiviteit(a.text(0), a.long_at(1), a.long_at(2), a.long_at(3), a.long_at(4));
       },
       .parameters = {text, number, number, number, number},
       .calls = {{"JAN", "0", "80000", "0", "30"}, {"JAN", "0", "80000", "5040001", "30"}},
       .requests = {Request::Insert, Request::Change, Request::View},
       .form_typed = [](const Call& call, const Arguments& a) {
         return activiteit_form(activity_call(a), static_cast<int>(call.request));
       }},
      // Only a new follow-up or a look at one.
      {.procedure = "UpdateActiviteitVervolg", .kind = DeclKind::Form,
       .run_typed = [](const Arguments& a) {
         UpdateActiviteitVervolg(a.long_at(0), a.long_at(1), a.long_at(2), a.long_at(3), a.text(4), a.long_at(5),
                                 a.long_at(6));
       },
       .parameters = {number, number, number, number, text, number, number},
       .calls = {{"0", "1", "0", "0", "JAN", "80001", "0"}},
       .requests = {Request::Insert, Request::View},
       .form_typed = [](const Call& call, const Arguments& a) {
         return activiteit_vervolg_form(follow_up_call(a), static_cast<int>(call.request));
       }},
      // The chain's number, as the activity form passes it.
      {.procedure = "BrowseActiviteitHistorie", .kind = DeclKind::List, .run_with = BrowseActiviteitHistorie,
       .arguments = {"1"}, .list = activiteit_historie},
  });
}

}  // namespace ovcontact
