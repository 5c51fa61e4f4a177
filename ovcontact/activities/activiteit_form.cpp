/*
 * Builds and runs the entry form of an activity, in a full version and a shorter one for
 * follow-ups. One builder makes both; its callbacks share one ActivityState through a shared
 * pointer and work directly on the record buffers. A start time of 0 is what makes an activity a
 * task, and the button, the minutes and the end time follow from it. A new record is primed,
 * opening seeds the state, an accepted field adjusts those that depend on it, and the reminder
 * queue and the mail come only after the record is stored.
 */
#include "ovcontact/activities/activiteit_form.h"

#include <charconv>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/crm_tables.h"
#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovbase/procedures.h"
#include "ovcontact/activities/activiteit_document.h"
#include "ovcontact/activities/mail_link.h"
#include "ovcontact/ovcontact.h"
#include "ovlogic/address_label.h"
#include "ovlogic/addresses.h"
#include "ovlogic/agenda.h"
#include "ovlogic/checks.h"
#include "ovlogic/icons.h"
#include "ovlogic/shell_open.h"
#include "ovlogic/windows.h"
#include "ovpick/relatie.h"
#include "runtime/core/date.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/window.h"

namespace ovcontact {

namespace {

using Kind = rt::ui::FormField::Kind;
using rt::ui::ControlState;
using rt::ui::Request;
using rt::data::Status;

// The last moment of a day an activity takes: 23:59.
constexpr rt::TimeNum last_time_of_day = 8634001;
constexpr std::string_view no_marker = "Icons\\flag_white.ico";

// What the form keeps beside the record while it runs.
struct ActivityState {
  bool follow_up = false;
  Request request = Request::None;
  ActivityCall call;       // the caller's values for a new activity
  std::string address;     // the linked relation's address label
  // True while the fifteen-minute proposal is still to be made; reminder_rule spends it, so it is
  // made at most once per opening of the form.
  bool first_reminder = false;
  rt::DateNum last_date = 0;  // the start as it was after the last change, for the end to follow
  rt::TimeNum last_time = 0;
  // Set in before_show and null until then, which is why the helpers that touch the window test it
  // first.
  rt::ui::Window* window = nullptr;
};

bool viewing(const ActivityState& s) { return s.request == Request::View; }

// The relation the activity links to, read into the RELATIE buffer; none leaves it cleared.
void load_relation(ActivityState& s, bool read) {
  // With `read` false the RELATIE buffer stays as the caller left it and only the address label is
  // made anew; the follow-up form opens that way.
  if (read) {
    REL.clear();
    if (ACT.RELATIE.value() != 0) {
      const rt::OpenGuard open(*Access::RELATIE);
      REL.NUMMER = ACT.RELATIE.value();
      // A failed fetch clears the buffer again, because the number was already put in it for the
      // lookup and would otherwise pass for a relation that was found.
      if (Access::RELATIE->try_fetch(REL.NummerKey) != Status::Ok) REL.clear();
    }
  }
  s.address = ACT.RELATIE.value() != 0
                  ? Ovlogic::GETADRESLABEL(static_cast<std::int32_t>(ACT.RELATIE.value()), "T", 0, "")
                  : std::string();
  if (s.window != nullptr) s.window->display();
}

// The activity's kind, read into the ACTIVITEITSOORT buffer; none leaves it cleared.
void read_kind() {
  ASR.clear();
  if (ACT.SOORT.value() == 0) return;
  const rt::OpenGuard open(*Access::ACTIVITEITSOORT);
  ASR.NUMMER = ACT.SOORT.value();
  if (Access::ACTIVITEITSOORT->try_fetch(ASR.NummerKey) != Status::Ok) ASR.clear();
}

// The marker's ball on "Markeer"; none shows the white flag.
void show_marker(ActivityState& s) {
  if (s.window == nullptr) return;
  rt::ui::Window& w = *s.window;
  const rt::ui::ControlId id = w.id_of("?BUTTON:MARKER");
  // GETICON sets the picture itself when it knows the marker; only its answer 0 leaves the flag to
  // be set here. The marker in the record is not changed.
  if (Ovlogic::GETICON(static_cast<std::uint8_t>(ACT.MARKER.value()), "B", w, id) == 0)
    w.change(id).icon = std::string(no_marker);
}

// Minutes ahead of the start are asked only of an appointment with a reminder; the first time
// one is shown on an activity that had none, it proposes a quarter of an hour.
void reminder_rule(ActivityState& s) {
  if (ACT.HERINNERING.value() != 0 && ACT.TIJDSTART.get_int() != 0) {
    // Ticking the reminder on an appointment that had none gives 15. Unticking it sets the minutes
    // to 0, and ticking it again leaves them at 0, since the proposal has been spent.
    if (s.first_reminder) {
      ACT.MINUTEN = 15;
      s.first_reminder = false;
    }
  } else {
    ACT.MINUTEN = 0;
  }
}

// An end that the start moved past the day's last minute stays on that minute.
rt::TimeNum within_day(std::int64_t time) {
  // Zero or less becomes 0, the value that means no time, so an end shifted back past midnight is
  // dropped rather than kept as a negative number.
  if (time <= 0) return 0;
  return static_cast<rt::TimeNum>(time > last_time_of_day ? last_time_of_day : time);
}

// The end follows the start: a start moved moves the end as far, and an end before the start
// becomes the start.
void keep_end_in_step(ActivityState& s, const rt::FieldBase& field) {
  // The fields are told apart by address, so this works only with the ACT members themselves. With
  // the last start on day 100 and the end on day 101, a start moved to 103 shifts the end by 3 to
  // 104.
  if (&field == &ACT.DATUMSTART) {
    const std::int64_t start = ACT.DATUMSTART.get_int();
    if (ACT.DATUMEIND.get_int() != 0 && s.last_date != 0) ACT.DATUMEIND.set_int(ACT.DATUMEIND.get_int() + start - s.last_date);
    if (ACT.DATUMEIND.get_int() < start) ACT.DATUMEIND.set_int(start);
  } else if (&field == &ACT.DATUMEIND) {
    // An end changed by hand never moves the start; it is only pulled up to it when it lies before
    // it.
    if (ACT.DATUMEIND.get_int() < ACT.DATUMSTART.get_int()) ACT.DATUMEIND.set_int(ACT.DATUMSTART.get_int());
  } else if (&field == &ACT.TIJDSTART) {
    const std::int64_t start = ACT.TIJDSTART.get_int();
    // The shift needs an end, an old start and a new one. If one of them is 0 there is no distance
    // to keep, as when a task gets its first time.
    if (ACT.TIJDEIND.get_int() != 0 && s.last_time != 0 && start != 0)
      ACT.TIJDEIND = within_day(ACT.TIJDEIND.get_int() + start - s.last_time);
    // Clock times are compared only when both dates are equal: an appointment over several days
    // may well end at an earlier hour than it began.
    if (ACT.TIJDEIND.get_int() < start && ACT.DATUMSTART.get_int() == ACT.DATUMEIND.get_int())
      ACT.TIJDEIND.set_int(start);
  } else if (&field == &ACT.TIJDEIND) {
    if (ACT.TIJDEIND.get_int() < ACT.TIJDSTART.get_int() && ACT.DATUMSTART.get_int() == ACT.DATUMEIND.get_int())
      ACT.TIJDEIND.set_int(ACT.TIJDSTART.get_int());
  } else {
    return;
  }
  // Remembered only after the end was shifted, since the shift is measured against the old values.
  // A field that is not one of the four returns earlier and leaves them alone.
  s.last_date = static_cast<rt::DateNum>(ACT.DATUMSTART.get_int());
  s.last_time = static_cast<rt::TimeNum>(ACT.TIJDSTART.get_int());
}

void show_task_button(ActivityState& s);

// "Taak" turns an appointment into a task; "Agenda" plans a task at the caller's start (or now)
// for the caller's length.
void toggle_task(ActivityState& s) {
  if (ACT.TIJDSTART.get_int() != 0) {
    ACT.TIJDSTART = 0;
    ACT.TIJDEIND = 0;
  } else {
    // The caller's start counts only in the full form and only when there is one; a follow-up is
    // planned at the present time.
    const rt::TimeNum start = !s.follow_up && s.call.start != 0 ? s.call.start : rt::clock_time();
    ACT.TIJDSTART = start;
    ACT.TIJDEIND = ovlogic::appointment_end(start, s.call.minutes);
  }
  // The times were set by code and not typed, so keep_end_in_step has not seen them. Without this
  // the next typed start would move the end by a distance measured from the old start.
  s.last_time = static_cast<rt::TimeNum>(ACT.TIJDSTART.get_int());
  if (!s.follow_up) reminder_rule(s);
  show_task_button(s);
  if (s.window != nullptr) s.window->display();
}

// Links the relation the user picks of kind `kind` ("K", "P", "L"); its default contact comes
// along where it has one.
void choose_relation(ActivityState& s, const char* kind) {
  // The picker leaves its choice in the RELATIE buffer. Number and default contact must be copied
  // to the activity before load_relation, which clears that buffer and reads it again by the
  // activity's number.
  if (ovlogic::call_window([kind] { SelectRelatie(kind); }, Request::Select) != rt::ui::Response::Completed) return;
  ACT.RELATIE = REL.NUMMER.value();
  if (REL.CONTACTPERSOON.value() != 0) ACT.PERSOON = REL.CONTACTPERSOON.value();
  load_relation(s, true);
}

// "Wis": the person first, the relation with it when there is no person.
void unlink(ActivityState& s) {
  // One press takes off one link: with a person set the relation stays, and a second press removes
  // the relation too.
  if (ACT.PERSOON.value() != 0) {
    ACT.PERSOON = 0;
  } else {
    ACT.RELATIE = 0;
    ACT.PERSOON = 0;
  }
  load_relation(s, true);
}

// The queue of reminders follows the stored activity: renewed or removed where it has an
// entry, added where it has none and wants one.
void update_reminder_queue() {
  // The queue is searched by the activity's number, so this must run after storing, when a new
  // activity has one. An activity without an entry and without a reminder causes no call at all.
  const std::int32_t number = static_cast<std::int32_t>(ACT.NUMMER.value());
  bool queued = false;
  for (const ovbase::Reminder& r : GLO::HERINNERING.rows())
    if (r.NUMMER == number) queued = true;
  if (queued) Ovlogic::UPDATECRMQUEUE(ACT.HERINNERING.value() != 0 ? 2 : 3);
  else if (ACT.HERINNERING.value() != 0) Ovlogic::UPDATECRMQUEUE(1);
}

// A new activity in a colleague's agenda: he may be told by mail, from the user's own mail
// program.
void offer_notification() {
  const std::string owner(rt::rtrim(ACT.GEBRUIKER.str()));
  // Nothing is offered for an activity without a user or in the user's own agenda; the codes are
  // compared without regard to case and trailing spaces.
  if (owner.empty() || rt::compare_nocase(owner, rt::stripped(GLO::USER.get())) == 0) return;
  std::string name, email;
  {
    const rt::OpenGuard open(*Access::USERS);
    // The USERS buffer also serves the form's user list, so its state is saved before the lookup
    // and put back after it. Name and address are copied out in between, because the restore
    // overwrites them.
    const rt::FileManager::State before = Access::USERS->save_state();
    USR.clear();
    USR.CODE = owner;
    if (Access::USERS->try_fetch(USR.CodeKey) == Status::Ok) {
      name = std::string(rt::rtrim(USR.NAAM.str()));
      email = std::string(rt::rtrim(USR.EMAIL.str()));
    }
    Access::USERS->restore_state(before);
  }
  // Also the way out when the user was not found, as the address then stays empty.
  if (email.empty()) return;
  if (!ovlogic::ask({.title = "Kennisgeving",
                     .text = "Wilt u " + name + " een kennisgevingbericht sturen?",
                     .icon = rt::MessageIcon::Exclamation}))
    return;
  const std::string subject = "Kennisgeving " + std::string(CON::APPLICATIE) + " CRM";
  ovlogic::shell_open(mail_link(email, subject,
                                notification_body(static_cast<rt::DateNum>(ACT.DATUMSTART.get_int()),
                                                  static_cast<rt::TimeNum>(ACT.TIJDSTART.get_int()),
                                                  ACT.ONDERWERP.str(), REL.NAAM.str())));
}

// Derived from the record and the request alone, with nothing remembered between calls, so a state
// cannot lag behind the fields it depends on.
std::vector<std::pair<std::string, ControlState>> control_states(const ActivityState& s) {
  const bool task = ACT.TIJDSTART.get_int() == 0;
  const bool v = viewing(s);
  std::vector<std::pair<std::string, ControlState>> states = {
      {rt::ui::control_of(ACT.TIJDSTART), {.disabled = task}},
      {rt::ui::control_of(ACT.TIJDEIND), {.disabled = ACT.TIJDEIND.get_int() == 0}},
      {rt::ui::control_of(ACT.MINUTEN), {.hidden = ACT.HERINNERING.value() == 0 || task}},
  };
  if (!s.follow_up) {
    // The chance shows only for an activity that belongs to a TRAJECT, and can be filled in only
    // once the activity is completed.
    states.push_back({rt::ui::control_of(ACT.KANS),
                      {.hidden = ACT.TRAJECT.value() == 0, .disabled = ACT.VOLTOOID.value() == 0}});
    // A new activity has no chain of its own yet to look into or plan from.
    states.push_back({"?BUTTON:HISTORIE", {.hidden = s.request == Request::Insert}});
    states.push_back({"?BUTTON:OPVOLGING", {.hidden = s.request == Request::Insert, .disabled = v}});
  }
  return states;
}

// The agenda/task button says what it turns the activity into.
void show_task_button(ActivityState& s) {
  if (s.window == nullptr) return;
  rt::ui::Control& c = s.window->change(s.window->id_of("?BUTTON:AGENDA"));
  const bool appointment = ACT.TIJDSTART.get_int() != 0;
  c.text = appointment ? "Taak" : "Agenda";
  c.tooltip = appointment ? "Afspraak omzetten in taak" : "Taak inplannen op tijd";
}

// The name given here is the key by which the rights, the control states and before_show find the
// button again; a renamed button has to be renamed there as well.
rt::ui::FormField button(const char* name, const char* text, const char* tip, std::function<void()> action,
                         bool same_line = false) {
  return {.kind = Kind::Button, .prompt = text, .width = 12, .tooltip = tip, .name = name,
          .accepted = std::move(action), .same_line = same_line};
}

// The callbacks hold `st` by value and so keep the state alive after this function returns. The
// address display is bound to a member of that same state, so the state must not be replaced by a
// copy.
rt::ui::FormDecl build(const std::shared_ptr<ActivityState>& st) {
  ActivityState& s = *st;
  const bool follow_up = s.follow_up;
  rt::ui::FormDecl f;
  f.procedure = follow_up ? "UpdateActiviteitVervolg" : "UpdateActiviteit";
  f.access = Access::ACTIVITEIT;
  f.relate = Relate::ACTIVITEIT;
  if (follow_up) f.captions = {"Vervolg actie plannen", "Vervolg actie plannen", "Vervolg actie plannen"};
  else f.captions = {"Raadplegen taak of afspraak", "Toevoegen taak of afspraak", "Wijzigen taak of afspraak"};
  // A follow-up is always a new record, so the form declines to change or delete one.
  if (follow_up) f.refused_requests = {Request::Change, Request::Delete};

  std::vector<rt::ui::FormField> g;
  g.push_back({.kind = Kind::Display, .prompt = "", .name = "?ADRESLABEL", .value = rt::ui::bind(s.address)});
  if (!follow_up) {
    g.push_back(button("?BUTTON:KLANT", "Klant", "Selecteer een klant", [st] { choose_relation(*st, "K"); }));
    g.push_back(button("?BUTTON:PROSPECT", "Prospect", "Selecteer een prospect", [st] { choose_relation(*st, "P"); },
                       true));
    g.push_back(button("?BUTTON:LEVERANCIER", "Leverancier", "Selecteer een leverancier",
                       [st] { choose_relation(*st, "L"); }, true));
    g.push_back(button("?BUTTON:WIS", "Wis", "Ontkoppel activiteit van klant/prospect", [st] { unlink(*st); }, true));
  }
  // The contacts offered are those of the linked relation, read from the record each time the
  // filter runs. The relation's number serves as the key of the list's contents, so picking or
  // unlinking a relation calls for another list.
  g.push_back({.kind = Kind::DropList, .prompt = "Contactpersoon:", .field = &ACT.PERSOON, .width = 30,
               .read_only_in_view = true, .choice_value = &PER.NUMMER,
               .choice_filter =
                   [](rt::View& v) {
                     v.clear_filter();
                     v.order(&PER.RelatieKey);
                     v.filter(0, "RELATIE", rt::data::Condition::Op::Eq, std::int64_t{ACT.RELATIE.value()});
                   },
               .name = "?LOC:CONTACTPERSOON",
               .choice_text_of =
                   [](const rt::Record& row) {
                     return rt::fit_string(Ovlogic::contact_name(static_cast<const PERSOON&>(row)), 60);
                   },
               .choices_follow = [] { return std::to_string(ACT.RELATIE.value()); }});
  g.push_back(rt::ui::entry({.prompt = "&Onderwerp:", .field = &ACT.ONDERWERP, .width = 40,
                             .tooltip = "Geef hier het onderwerp op"}));
  g.push_back({.kind = Kind::DropList, .prompt = "&Activiteit:", .field = &ACT.SOORT,
               .width = 30, .history = true, .read_only_in_view = true, .choice_text = &ASR.OMSCHRIJVING,
               .choice_value = &ASR.NUMMER});
  g.push_back({.kind = Kind::Button, .prompt = "Markeer", .width = 12, .name = "?BUTTON:MARKER",
               .accepted =
                   [st] {
                     if (st->window == nullptr) return;
                     rt::ui::Window& w = *st->window;
                     const rt::ui::ControlId id = w.id_of("?BUTTON:MARKER");
                     // Unlike in show_marker, the answer of GETICON is stored as the new marker
                     // here. For 0 the white flag is again set by hand.
                     ACT.MARKER = Ovlogic::GETICON(static_cast<std::uint8_t>(ACT.MARKER.value() + 100), "B", w, id);
                     if (ACT.MARKER.value() == 0) w.change(id).icon = std::string(no_marker);
                   },
               .same_line = true, .icon = std::string(no_marker)});
  // Only the users whose agenda the signed-on user may change; a view shows whoever it is.
  const bool every_user = !follow_up && viewing(s);
  // A level of 2 or more is what the history list also asks before it allows a change, so both
  // places draw the same line. Whether the filter applies is fixed when the form is built.
  g.push_back({.kind = Kind::DropList, .prompt = "&Gebruiker:", .field = &ACT.GEBRUIKER, .width = 30,
               .tooltip = "Selecteer een gebruiker", .read_only_in_view = true, .choice_text = &USR.NAAM,
               .choice_value = &USR.CODE,
               .choice_filter =
                   [every_user](rt::View& v) {
                     v.clear_filter();
                     if (!every_user) v.filter([] { return Ovlogic::GETGEDEELDEAGENDA(USR.CODE.str()) >= 2; });
                   }});
  g.push_back({.kind = Kind::Date, .prompt = "&Begintijd:", .field = &ACT.DATUMSTART, .width = 10,
               .picture = "@d6-b", .tooltip = "Geef hier de startdatum op", .history = true,
               .read_only_in_view = true, .calendar = std::string(CON::SELECTDATE)});
  g.push_back({.kind = Kind::Entry, .prompt = "", .field = &ACT.TIJDSTART, .width = 5, .picture = "@t1b",
               .tooltip = "Geef hier de begintijd op", .history = true, .read_only_in_view = true,
               .same_line = true});
  g.push_back(button("?BUTTON:AGENDA", "Agenda", "Taak inplannen op tijd", [st] { toggle_task(*st); }, true));
  g.push_back({.kind = Kind::Date, .prompt = "&Eindtijd:", .field = &ACT.DATUMEIND, .width = 10,
               .picture = "@d6-b", .tooltip = "Geef hier de einddatum op", .history = true,
               .read_only_in_view = true, .calendar = std::string(CON::SELECTDATE)});
  g.push_back({.kind = Kind::Entry, .prompt = "", .field = &ACT.TIJDEIND, .width = 5, .picture = "@t1b",
               .tooltip = "Geef hier de eindtijd op", .history = true, .read_only_in_view = true,
               .same_line = true});
  if (!follow_up) {
    g.push_back({.kind = Kind::Memo, .prompt = "&Notitie:", .field = &ACT.NOTITIE, .width = 40,
                 .tooltip = "Hier kunt u een notitie plaatsen", .history = true, .read_only_in_view = true,
                 .lines = 6});
    g.push_back(rt::ui::check({.prompt = "Voltooid", .field = &ACT.VOLTOOID, .tooltip = "Geef aan dat de taak klaar is"}));
    // The percent sign in the prompt: a text after the field would stay when the chance is hidden.
    g.push_back({.kind = Kind::Entry, .prompt = "&Kans (%):", .field = &ACT.KANS, .width = 5, .picture = "@n3b",
                 .tooltip = "Geef hier de scoringskans op", .history = true, .read_only_in_view = true});
  }
  if (!follow_up) {
    // The letter is made from the activity as it stands on the screen, stored or not.
    rt::ui::FormField letter = button("?BUTTON:DOCUMENT", "Document", "Exporteer verslag naar Microsoft Word",
                                      [] { activity_document(); }, true);
    letter.icon = "Icons\\word.ico";
    g.push_back(std::move(letter));
  }
  g.push_back(rt::ui::check({.prompt = follow_up ? "Herinnering:" : "Herinnering", .field = &ACT.HERINNERING}));
  g.push_back({.kind = Kind::Entry, .prompt = "", .field = &ACT.MINUTEN, .width = 5, .picture = "@n4b",
               .tooltip = "Herinner mij x minuten voor aanvang", .history = true, .read_only_in_view = true,
               .same_line = true});
  if (!follow_up) {
    // Procedures started by name take their arguments as text; the receiving side turns the
    // numbers back.
    g.push_back(button("?BUTTON:HISTORIE", "Historie", "Historie raadplegen", [] {
      ovbase::start_procedure("BrowseActiviteitHistorie", {std::to_string(ACT.BINDING.value())});
    }));
    g.push_back(button("?BUTTON:OPVOLGING", "Opvolging", "Opvolging inplannen", [st] {
      // Only the number goes along, and the follow-up reads the stored record by it: what was
      // typed here but not yet saved does not reach the follow-up.
      ovbase::start_procedure("PresetActiviteitUpdateVervolg",
                              {std::to_string(ACT.NUMMER.value()), std::to_string(st->call.minutes)});
    }, true));
    // These two lines count back from the end of the list, so the history and follow-up buttons
    // must stay the last two added. In a view before_show still disables the follow-up button,
    // which leaves the history usable.
    g.back().in_view = true;
    g[g.size() - 2].in_view = true;
  }
  f.tabs.push_back({.text = "Algemeen", .fields = std::move(g)});

  f.prime = [st] {
    if (st->follow_up) {
      // The follow-up's own values came through the call: see activiteit_vervolg_form.
      return;
    }
    ACT.GEBRUIKER = st->call.user;
    ACT.DATUMSTART = st->call.date;
    ACT.DATUMEIND = st->call.date;
    ACT.TIJDSTART = st->call.start;
    // Without a start there is no end either; the length is then kept in the state for when the
    // task is given a time.
    ACT.TIJDEIND = st->call.start != 0 ? ovlogic::appointment_end(st->call.start, st->call.minutes) : 0;
    // A chain's first activity carries its own number, given when it is stored.
    ACT.BINDING = st->call.binding;
  };
  f.on_open = [st] {
    // Must come before reminder_rule, which reads it. An activity that already has a reminder gets
    // false here, so its own minutes are not replaced by the proposal.
    st->first_reminder = ACT.HERINNERING.value() == 0;
    if (!st->follow_up) reminder_rule(*st);
    if (ACT.VOLTOOID.value() == 0 && !st->follow_up) ACT.KANS = 0;
    // The starting point for the first shift: without it the first change of the start would leave
    // the end where it was, unless that lay before the start.
    st->last_date = static_cast<rt::DateNum>(ACT.DATUMSTART.get_int());
    st->last_time = static_cast<rt::TimeNum>(ACT.TIJDSTART.get_int());
    load_relation(*st, !st->follow_up);
    read_kind();
    show_marker(*st);
    show_task_button(*st);
  };
  f.before_show = [st](rt::ui::Window& w) {
    st->window = &w;
    if (!viewing(*st)) return;
    // The list names buttons that the follow-up form does not have; `find` answers 0 for those and
    // they are passed over.
    for (const char* name : {"?BUTTON:KLANT", "?BUTTON:PROSPECT", "?BUTTON:LEVERANCIER", "?BUTTON:WIS",
                             "?BUTTON:MARKER", "?BUTTON:AGENDA", "?BUTTON:OPVOLGING", "?BUTTON:DOCUMENT"})
      if (const rt::ui::ControlId id = w.find(name); id != 0) w.disable(id);
  };
  f.rights = {{.control = "?BUTTON:KLANT", .right = 46}, {.control = "?BUTTON:PROSPECT", .right = 46},
              {.control = "?BUTTON:LEVERANCIER", .right = 48}};
  // The three buttons these rights belong to are not built in a follow-up.
  if (follow_up) f.rights.clear();
  f.control_states = [st] { return control_states(*st); };
  f.on_user_accepted = [st](const rt::FieldBase& field) {
    ActivityState& a = *st;
    // Comes first, so that the rules below see the adjusted times. It ignores fields other than
    // the two dates and the two times.
    keep_end_in_step(a, field);
    if (&field == &ACT.SOORT) {
      read_kind();
      // The kind's description becomes the subject only while that is blank, so a typed subject
      // survives a change of kind. read_kind has to run first to fill the description.
      if (rt::rtrim(ACT.ONDERWERP.str()).empty()) ACT.ONDERWERP = std::string(rt::rtrim(ASR.OMSCHRIJVING.str()));
    } else if (&field == &ACT.HERINNERING) {
      reminder_rule(a);
    } else if (&field == &ACT.VOLTOOID) {
      if (ACT.VOLTOOID.value() == 0) ACT.KANS = 0;
    } else if (&field == &ACT.TIJDSTART) {
      // Typing or clearing the start turns a task into an appointment or back just as the button
      // does, so the minutes and the button text must follow.
      reminder_rule(a);
      show_task_button(a);
    }
    if (a.window != nullptr) a.window->display();
  };
  // A new chain's first activity takes its own number, in the transaction that stores it.
  f.on_save = [] {
    // The record is written a second time because its number exists only once it is stored:
    // activity 812 stored with BINDING 0 gets BINDING 812. A failed update returns false.
    if (ACT.BINDING.value() != 0) return true;
    ACT.BINDING = ACT.NUMMER.value();
    return Access::ACTIVITEIT->update() == rt::Severity::Benign;
  };
  // Only what is stored is reminded of or told to a colleague.
  f.after_saved = [st] {
    update_reminder_queue();
    if (!st->follow_up && st->request == Request::Insert) offer_notification();
  };
  return f;
}

}  // namespace

std::string notification_body(rt::DateNum date, rt::TimeNum start, std::string_view subject,
                              std::string_view relation) {
  // A start of 0 makes it a task, and the date is then left out of the text altogether.
  std::string moment = "Taak";
  if (start != 0)
    moment = "Afspraak " + rt::format("@d6-", rt::Decimal(static_cast<long long>(date))) + " " +
             rt::format("@t01", rt::Decimal(static_cast<long long>(start)));
  return moment + "\nOnderwerp: " + std::string(rt::rtrim(subject)) + "\nRelatie: " + std::string(rt::rtrim(relation));
}

rt::ui::FormDecl activiteit_form(const ActivityCall& call, int request) {
  auto st = std::make_shared<ActivityState>();
  st->call = call;
  st->request = static_cast<Request>(request);
  return build(st);
}

rt::ui::FormDecl activiteit_vervolg_form(const FollowUpCall& call, int request) {
  auto st = std::make_shared<ActivityState>();
  st->follow_up = true;
  // The request is also kept in the state, because the layout, the control states and the offer of
  // a mail depend on it.
  st->request = static_cast<Request>(request);
  // A follow-up planned without a length becomes a five-minute appointment when timed.
  st->call = {.user = call.user, .binding = call.binding, .date = call.date, .start = 0,
              .minutes = call.minutes == 0 ? 5 : call.minutes};
  rt::ui::FormDecl f = build(st);
  // Replaces the primer of `build`, which does nothing for a follow-up. The call is captured by
  // value, as the reference may be gone when the form runs. No times are set, so from a cleared
  // record the follow-up begins as a task.
  f.prime = [call] {
    ACT.TRAJECT = call.trajectory;
    ACT.BINDING = call.binding;
    ACT.RELATIE = call.relation;
    ACT.PERSOON = call.person;
    ACT.GEBRUIKER = call.user;
    ACT.DATUMSTART = call.date;
    ACT.DATUMEIND = call.date;
  };
  return f;
}

}  // namespace ovcontact

void UpdateActiviteit(std::string_view user, std::int32_t binding, rt::DateNum date, rt::TimeNum start,
                      std::int32_t minutes) {
  const rt::ui::Call call = ovlogic::take_call(Ovcontact::settings());
  // Kept because the buffer need not hold the deleted activity any longer when the form returns.
  // UPDATECRMQUEUE is given only an action, so the number is put back before the entry is removed.
  const std::int64_t number = ACT.NUMMER.value();
  ovlogic::run_form(ovcontact::activiteit_form({.user = std::string(user), .binding = binding, .date = date,
                                                .start = start, .minutes = minutes},
                                               static_cast<int>(call.request)),
                    call);
  // A deleted activity is reminded of no more.
  if (call.request == rt::ui::Request::Delete && ovlogic::last_response() == rt::ui::Response::Completed) {
    ACT.NUMMER = number;
    Ovlogic::UPDATECRMQUEUE(3);
  }
}

void UpdateActiviteitVervolg(std::int32_t trajectory, std::int32_t binding, std::int32_t relation,
                             std::int32_t person, std::string_view user, rt::DateNum date, std::int32_t minutes) {
  const rt::ui::Call call = ovlogic::take_call(Ovcontact::settings());
  ovlogic::run_form(ovcontact::activiteit_vervolg_form({.trajectory = trajectory, .binding = binding,
                                                        .relation = relation, .person = person,
                                                        .user = std::string(user), .date = date, .minutes = minutes},
                                                       static_cast<int>(call.request)),
                    call);
}

void PresetActiviteitUpdateVervolg(std::string_view number, std::string_view minutes) {
  const auto as_number = [](std::string_view text) {
    std::int32_t n = 0;
    text = rt::rtrim(text);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    // from_chars does not skip leading spaces, hence the trimming. Text that does not begin with a
    // number leaves `n` at 0.
    std::from_chars(text.data(), text.data() + text.size(), n);
    return n;
  };
  const rt::OpenGuard open(*Access::ACTIVITEIT);
  ACT.clear();
  ACT.NUMMER = as_number(number);
  // The follow-up is planned from the activity as stored; one gone leaves empty values.
  if (!open || Access::ACTIVITEIT->try_fetch(ACT.NummerKey) != rt::data::Status::Ok) ACT.clear();
  // A copy, since the buffer is cleared below for the new record. The day proposed is the one
  // after the start of the activity being followed.
  const ovcontact::FollowUpCall from{.trajectory = static_cast<std::int32_t>(ACT.TRAJECT.value()),
                                     .binding = static_cast<std::int32_t>(ACT.BINDING.value()),
                                     .relation = static_cast<std::int32_t>(ACT.RELATIE.value()),
                                     .person = static_cast<std::int32_t>(ACT.PERSOON.value()),
                                     .user = std::string(rt::rtrim(ACT.GEBRUIKER.str())),
                                     .date = static_cast<rt::DateNum>(ACT.DATUMSTART.get_int() + 1),
                                     .minutes = as_number(minutes)};
  ACT.clear();
  // Set right before the call, because UpdateActiviteitVervolg begins by taking the request that
  // stands.
  ovlogic::set_request(rt::ui::Request::Insert);
  UpdateActiviteitVervolg(from.trajectory, from.binding, from.relation, from.person, from.user, from.date,
                          from.minutes);
}
