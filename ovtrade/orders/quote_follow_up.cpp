/*
 * Plans or shows one follow-up activity for the quote in the VKO buffer. OpvolgingOfferte lets
 * only an insert or a view through and runs the form that quote_follow_up_form declares. The form
 * works directly on the ACT buffer, so VKO and PER must hold the quote and the contact person
 * before the call. A start time of 0 makes the activity a task, another value an appointment, and
 * the switch button flips between the two. The form's callbacks share one FollowUp, whose window
 * is known from before_show on.
 */
#include "ovtrade/orders/quote_follow_up.h"

#include <memory>
#include <string>

#include "ovbase/dictionary/crm_tables.h"
#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovlogic/agenda.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/icons.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "runtime/ui/kit/refused_request.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/ini.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/filter.h"
#include "runtime/data/view.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/window.h"

namespace ovtrade::orders {

namespace {

using rt::ui::Request;

constexpr const char* switch_button = "?BUTTON:AGENDAOFTAAK";
constexpr const char* marker_button = "?BUTTON:MARKEER";
constexpr const char* trajectory_list = "?TRJ:Onderwerp";

// What the form's callbacks share, kept alive by the shared pointer that they copy. The window
// stays null until before_show, and the code that draws on it returns early until then.
struct FollowUp {
  rt::ui::Window* window = nullptr;
  // Not a field of the record: before_show derives it from ACT.TRAJECT, so an activity that has a
  // trajectory number opens with the box ticked.
  std::uint8_t in_trajectory = 0;  // "Taak opnemen in traject"
  // This value stands only until quote_follow_up_form reads the user's setting, which happens
  // before a button can use it.
  int slot = 30;
};

// The switch reads what it turns the activity into.
void show_task_or_appointment(FollowUp& st) {
  if (st.window == nullptr) return;
  rt::ui::Window& w = *st.window;
  const rt::ui::ControlId id = w.id_of(switch_button);
  // No separate field tells a task from an appointment. The start time decides, here and in
  // switch_task_or_appointment, so both tests have to stay alike.
  const bool appointment = ACT.TIJDSTART.get_int() != 0;
  w.change(id).text = appointment ? "Taak" : "Agenda";
  w.change(id).tooltip = appointment ? "Afspraak omzetten in taak" : "Taak inplannen op tijd";
  // A time is entered only while it is set, with the prompt before it.
  for (const auto& [name, set] : {std::pair{"?ACT:TIJDSTART", ACT.TIJDSTART.get_int() != 0},
                                  std::pair{"?ACT:TIJDEIND", ACT.TIJDEIND.get_int() != 0}}) {
    const rt::ui::ControlId entry = w.id_of(name);
    w.enable(entry, set);
    // Relies on a prompt having the id just before its entry. The kind is checked because another
    // control may stand there, and entry > 1 keeps the id looked up at 1 or higher.
    if (entry > 1 && w.control(entry - 1).kind == rt::ui::ControlKind::Prompt) w.enable(entry - 1, set);
  }
  w.display();
}

}  // namespace

int agenda_slot_minutes() {
  const rt::IniFile ini(CON::VOORKEUREN.get());
  // Read each time a form is built, so a changed setting counts from the next form on. The bound
  // of 1440 minutes is one full day.
  return static_cast<int>(ovlogic::setting_integer(ovlogic::read_user_setting(ini, GLO::USER.get(), "CrmIndeling"), 0, 1440));
}

void switch_task_or_appointment(rt::TimeNum now, int minutes) {
  // Both times are cleared together, since show_task_or_appointment enables each entry by its own
  // value: an end time left behind would keep its entry open on a task.
  if (ACT.TIJDSTART.get_int() != 0) {
    ACT.TIJDSTART = 0;
    ACT.TIJDEIND = 0;
    return;
  }
  ACT.TIJDSTART = now;
  ACT.TIJDEIND = ovlogic::appointment_end(now, minutes);
}

rt::ui::FormDecl quote_follow_up_form(const rt::ui::Call& call) {
  using Kind = rt::ui::FormField::Kind;
  auto st = std::make_shared<FollowUp>();
  st->slot = agenda_slot_minutes();
  const bool view = call.request == Request::View;
  const std::string caption = "Opvolging offerte " + std::to_string(VKO.NUMMER.value());

  rt::ui::FormDecl f;
  f.procedure = "OpvolgingOfferte";
  f.access = Access::ACTIVITEIT;
  f.relate = Relate::ACTIVITEIT;
  f.captions = {.view = caption, .insert = caption, .change = caption};
  f.tabs = {{"Algemeen",
             {
                 rt::ui::entry({.prompt = "&Onderwerp:", .field = &ACT.ONDERWERP, .width = 40,
                                .tooltip = "Geef hier het onderwerp op"}),
                 // Only the users whose agenda the signed-on user may change.
                 {.kind = Kind::DropList, .prompt = "Gebruiker:", .field = &ACT.GEBRUIKER,
                  .tooltip = "Selecteer een gebruiker", .choice_text = &USR.NAAM, .choice_value = &USR.CODE,
                  .choice_filter = [](rt::View& v) {
                    v.filter([] { return Ovlogic::GETGEDEELDEAGENDA(USR.CODE.str()) > 1; });
                  },
                  .name = "?USR:Naam"},
                 {.kind = Kind::DropList, .prompt = "&Activiteit:", .field = &ACT.SOORT,
                  .tooltip = "Selecteer een activiteit", .choice_text = &ASR.OMSCHRIJVING,
                  .choice_value = &ASR.NUMMER, .name = "?ASR:Omschrijving"},
                 {.kind = Kind::Date, .prompt = "Datum:", .field = &ACT.DATUMSTART,
                  .tooltip = "Geef hier de startdatum op", .history = true, .read_only_in_view = true,
                  .calendar = std::string(CON::SELECTDATE)},
                 rt::ui::entry({.prompt = "Van:", .field = &ACT.TIJDSTART, .width = 8, .picture = "@t4",
                                .tooltip = "Geef hier de begintijd op"}),
                 rt::ui::entry({.prompt = "tot:", .field = &ACT.TIJDEIND, .width = 8, .picture = "@t4",
                                .same_line = true}),
                 {.kind = Kind::Check, .prompt = "Taak opnemen in traject", .name = "?LOC:TRAJECT",
                  .value = rt::ui::bind(st->in_trajectory),
                  .accepted = [st] {
                    // Unticking clears the number as well; the list is then disabled, and the old
                    // trajectory would otherwise stay in the record unseen.
                    if (st->in_trajectory == 0) ACT.TRAJECT = 0;
                  }},
                 // The customer's open trajectories.
                 {.kind = Kind::DropList, .prompt = "Traject:", .field = &ACT.TRAJECT, .choice_text = &TRJ.ONDERWERP,
                  .choice_value = &TRJ.NUMMER,
                  .choice_filter = [](rt::View& v) {
                    // An activity that has no customer yet (0) falls back to the quote's customer.
                    const std::int64_t customer = ACT.RELATIE.value() != 0 ? ACT.RELATIE.value() : VKO.RELATIE.value();
                    v.filter(rt::Filter::all({rt::Filter::where(TRJ.RELATIE, rt::Filter::Op::Eq, customer),
                                              rt::Filter::where(TRJ.STATUS, rt::Filter::Op::Eq, 0)}));
                  },
                  .name = trajectory_list},
             }}};
  // Both buttons write to ACT themselves instead of through a bound entry, so each declares that
  // it changes the record.
  f.buttons = {
      {.name = marker_button, .text = "Markeer", .action = [st] {
         if (st->window == nullptr) return;
         rt::ui::Window& w = *st->window;
         ACT.MARKER = Ovlogic::GETICON(static_cast<std::uint8_t>(ACT.MARKER.value() + 100), "B", w, w.id_of(marker_button));
         w.display();
       }, .changes_record = true},
      {.name = switch_button, .text = "Agenda", .action = [st] {
         // The clock is read at the press, not when the form opens. The switch has to come first,
         // because the display follows the times it has just set.
         switch_task_or_appointment(rt::clock_time(), st->slot);
         show_task_or_appointment(*st);
       }, .changes_record = true},
  };
  // Sets no times, so a new activity that starts from a cleared buffer opens as a task.
  f.prime = [] {
    ACT.GEBRUIKER = GLO::USER.get();
    ACT.RELATIE = VKO.RELATIE.value();
    ACT.PERSOON = PER.NUMMER.value();
    ACT.ONDERWERP = "Opvolging offerte " + std::to_string(VKO.NUMMER.value());
    ACT.DATUMSTART = rt::today();
    ACT.SOORT = ovlogic::setting_integer(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "OfferteActiviteit"), 0, 255);
  };
  f.control_states = [st, view] {
    // In a view the trajectory list stays disabled even when the box is ticked.
    std::vector<std::pair<std::string, rt::ui::ControlState>> states = {
        {trajectory_list, {.disabled = view || st->in_trajectory == 0}},
    };
    if (view)
      for (const char* name : {"?USR:Naam", "?ASR:Omschrijving"})
        states.push_back({name, {.disabled = true}});
    return states;
  };
  f.before_show = [st](rt::ui::Window& w) {
    // Has to come before show_task_or_appointment, which does nothing while the window is null.
    st->window = &w;
    st->in_trajectory = ACT.TRAJECT.value() != 0 ? 1 : 0;
    w.set_icon("Icons\\calendar.ico");
    show_task_or_appointment(*st);
    w.select(w.id_of("?ASR:Omschrijving"));
  };
  return f;
}

}  // namespace ovtrade::orders

void OpvolgingOfferte() {
  const rt::ui::Call call = ovlogic::take_call(Ovtrade::settings());
  // A follow-up is planned or shown, never changed or removed here.
  if (call.request != rt::ui::Request::Insert && call.request != rt::ui::Request::View) {
    const rt::OpenGuard open(*Access::ACTIVITEIT, {.report = false, .keep_position = true});
    (void)rt::ui::refused_request(*Access::ACTIVITEIT, call.request);
    // No form runs on this path, so the response is set by hand and the caller sees a cancel.
    ovlogic::set_response(rt::ui::Response::Cancelled);
    return;
  }
  ovlogic::run_form(ovtrade::orders::quote_follow_up_form(call), call);
}
