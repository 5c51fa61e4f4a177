/*
 * Works out the day grid, the month grid and what a relation's kind opens, without touching a
 * window. agenda_slots lays out the empty slots of a day; fill_agenda clears them and places one
 * user's appointments, with slot_of turning a start time into an index and relation_line supplying
 * a cell's second line. The slots and the fill must use the same number of minutes, or an
 * appointment lands in the wrong row. The other functions depend on nothing but their arguments,
 * so the window can call them at each redraw.
 */
#include "ovcontact/crm/agenda.h"

#include <algorithm>

#include "ovbase/dictionary/crm_tables.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/addresses.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"

namespace ovcontact {

namespace {

// Times are in hundredths of a second, so a minute is 60 × 100.
constexpr std::int64_t hundredths_per_minute = 6000;

// The name of `relation`, and of its person `person` after " - ", for an appointment's second
// line; the caller's RELATIE and PERSOON buffers stay as they were.
std::string relation_line(std::int32_t relation, std::int32_t person) {
  std::string line;
  if (relation != 0) {
    rt::FileManager& file = *Access::RELATIE;
    // The buffer and position belong to the caller, whose REL may hold the window's current
    // relation. The state is saved before the clear and put back after the read, whether the
    // record was found or not.
    const rt::OpenGuard open(file, {.report = false, .keep_position = true});
    const rt::FileManager::State before = file.save_state();
    REL.clear();
    REL.NUMMER = relation;
    if (open && file.try_fetch(REL.NummerKey) == rt::data::Status::Ok) line = std::string(rt::rtrim(REL.NAAM.str()));
    file.restore_state(before);
  }
  if (person != 0) {
    // The same save and restore for PERSOON. GETCONTACTPERSOON gets no argument and so depends on
    // the record just read, which is why the restore comes after it.
    rt::FileManager& file = *Access::PERSOON;
    const rt::OpenGuard open(file, {.report = false, .keep_position = true});
    const rt::FileManager::State before = file.save_state();
    PER.clear();
    PER.NUMMER = person;
    std::string name;
    if (open && file.try_fetch(PER.NummerKey) == rt::data::Status::Ok) name = Ovlogic::GETCONTACTPERSOON();
    file.restore_state(before);
    line += " - " + name;
  }
  return line;
}

}  // namespace

// Icon n is element n - 1 here: marker 1 is the first entry and done_icon, 7, the tick at the end.
// Changing the order changes what stored markers look like.
const std::vector<std::string> agenda_icons = {
    "Icons\\bullet_purple.ico", "Icons\\bullet_blue.ico",   "Icons\\bullet_green.ico", "Icons\\bullet_yellow.ico",
    "Icons\\bullet_orange.ico", "Icons\\bullet_red.ico",    "Icons\\tick.ico"};

// At 30 minutes there are 1440 / 30 = 48 slots. The one with k = 16 starts at 1 + 16 × 30 × 6000 =
// 2880001, which is 08:00, and ends at 3060000, one before the next slot's 3060001. A size of 0 or
// less becomes 30, which also keeps the division valid.
std::vector<AgendaSlot> agenda_slots(int minutes) {
  if (minutes <= 0) minutes = 30;
  const int rows = 1440 / minutes;
  std::vector<AgendaSlot> slots(static_cast<std::size_t>(rows));
  for (int k = 0; k < rows; ++k) {
    AgendaSlot& s = slots[static_cast<std::size_t>(k)];
    s.row = k + 1;
    // Times count from 1: midnight is 00:00:00.00.
    s.start = static_cast<rt::TimeNum>(1 + std::int64_t{k} * minutes * hundredths_per_minute);
    s.end = static_cast<rt::TimeNum>(std::int64_t{k + 1} * minutes * hundredths_per_minute);
  }
  return slots;
}

// The 1 that times count from is taken off before dividing, so that a start on a boundary falls in
// the slot it opens. 08:15 at 30 minutes is 2970001, and 2970000 / 180000 gives slot 16.
int slot_of(rt::TimeNum start, int minutes) {
  if (start <= 0 || minutes <= 0) return -1;
  const std::int64_t slot = (std::int64_t{start} - 1) / (minutes * hundredths_per_minute);
  return slot < 1440 / minutes ? static_cast<int>(slot) : -1;
}

// Slots per hour times eight: 16 at 30 minutes, 32 at 15. The division comes first, so this counts
// on sizes that divide an hour.
int morning_slot(int minutes) { return minutes > 0 ? 60 / minutes * 8 : 0; }

int fill_agenda(std::vector<AgendaSlot>& slots, rt::DateNum day, std::string_view user, int minutes) {
  // Emptied before the file is opened: if that fails, the day shows empty instead of keeping the
  // appointments of the day before it.
  for (AgendaSlot& s : slots) s.cells = {};
  // At least one column stays in use on an empty day, so there is a cell to select and a width to
  // divide by.
  int in_use = 1;
  rt::FileManager& file = *Access::ACTIVITEIT;
  const rt::OpenGuard open(file, {.report = false, .keep_position = true});
  if (!open) return in_use;
  const std::string owner(rt::rtrim(user));
  rt::View view(file);
  view.order(&ACT.DatumKey);
  // A start time above 0 leaves out the tasks, which have a date but no time and so no slot.
  view.filter(rt::Filter::all({rt::Filter::where(ACT.DATUMSTART, rt::Filter::Op::Eq, std::int64_t{day}),
                               rt::Filter::where(ACT.TIJDSTART, rt::Filter::Op::Gt, std::int64_t{0}),
                               rt::Filter::where(ACT.GEBRUIKER, rt::Filter::Op::Eq, owner, true)}));
  constexpr int page = 256;
  rt::data::Status st = view.first(page);
  while (st == rt::data::Status::Ok) {
    for (int i = 0; i < view.size(); ++i) {
      const auto& a = static_cast<const ACTIVITEIT&>(view.row(i));
      const int slot = slot_of(static_cast<rt::TimeNum>(a.TIJDSTART.get_int()), minutes);
      // Also catches an index beyond the caller's own vector, should that have been built with
      // another slot size.
      if (slot < 0 || slot >= static_cast<int>(slots.size())) continue;
      auto& cells = slots[static_cast<std::size_t>(slot)].cells;
      // An empty subject is the sign of a free cell, so cells fill from left to right in the order
      // the view gives the rows.
      const auto free = std::find_if(cells.begin(), cells.end(), [](const AgendaCell& c) { return c.subject.empty(); });
      if (free == cells.end()) continue;
      const int marker = static_cast<int>(a.MARKER.value());
      // A subject left empty still fills its cell.
      std::string subject(rt::rtrim(a.ONDERWERP.str()));
      if (subject.empty()) subject = " ";
      // The marker is used as an index into TEKSTMARKER, so its range is tested before the text is
      // looked up.
      const bool marked = marker >= 1 && marker <= 6;
      AgendaCell& cell = *free;
      cell.subject = subject;
      cell.marker = marked ? marker : 0;
      cell.marker_text = marked ? rt::stripped(GLO::TEKSTMARKER[marker].get()) : std::string();
      cell.second_line =
          relation_line(static_cast<std::int32_t>(a.RELATIE.value()), static_cast<std::int32_t>(a.PERSOON.value()));
      cell.done = a.VOLTOOID.value() != 0 ? done_icon : 0;
      cell.number = static_cast<std::int32_t>(a.NUMMER.value());
      cell.relation = static_cast<std::int32_t>(a.RELATIE.value());
      // Counts columns over the whole day: one slot with three appointments makes it 3, even if
      // the others hold one.
      in_use = std::max(in_use, static_cast<int>(free - cells.begin()) + 1);
    }
    // A page that is not full was the last one, which saves a read that would find nothing.
    if (view.size() < page) break;
    st = view.after(view.position(view.size() - 1), page);
  }
  return in_use;
}

// From the 334 that the agenda passes, 34 is taken off first: one cell gets 300, two get 150, four
// get 75.
int cell_width(int list_width, int cells) { return cells <= 0 ? 0 : (list_width - 24 - 10) / cells; }

// w is the number of blank cells before the 1st. May 2026 starts on a Friday, so with Sunday first
// w = 5: k = 6 shows day 1 and k = 36 day 31. The + 7 keeps the remainder from going negative, as
// with a month starting on Sunday (0) and Monday (1) as first column. Cells outside the month keep
// a day number but are not shown.
std::array<MonthCell, 42> month_cells(rt::DateNum chosen, int first_weekday) {
  const rt::Ymd d = rt::to_ymd(chosen);
  std::array<MonthCell, 42> cells{};
  if (d.year == 0) return cells;
  const int w = (rt::weekday_of(rt::make_date(d.year, d.month, 1)) - first_weekday + 7) % 7;
  const int n = rt::days_in_month(d.year, d.month);
  for (int k = 1; k <= 42; ++k) {
    const int day = k - w;
    MonthCell& c = cells[static_cast<std::size_t>(k - 1)];
    c.day = day;
    c.shown = day >= 1 && day <= n;
    c.chosen = c.shown && day == d.day;
  }
  return cells;
}

std::string month_caption(rt::DateNum day) {
  static constexpr const char* names[] = {"Januari", "Februari", "Maart",     "April",   "Mei",      "Juni",
                                          "Juli",    "Augustus", "September", "Oktober", "November", "December"};
  const rt::Ymd d = rt::to_ymd(day);
  if (d.year == 0) return {};
  return std::string(names[d.month - 1]) + " " + std::to_string(d.year);
}

// The month is passed on unadjusted, so December plus one asks make_date for month 13. A result of
// 0 is no date, and then the day stays where it was.
rt::DateNum step_months(rt::DateNum day, int months) {
  const rt::Ymd d = rt::to_ymd(day);
  if (d.year == 0) return day;
  const rt::DateNum next = rt::make_date(d.year, d.month + months, d.day);
  return next != 0 ? next : day;
}

// "Bellen over de nieuwe offerte van maart" is cut to its first 24 characters, "Bellen over de
// nieuwe of". The last blank there is at 21, giving "Bellen over de nieuwe...", so no word is
// broken off halfway.
std::string memo_button_text(std::string_view note) {
  const std::string text(rt::rtrim(note));
  if (text.size() < 25) return text;
  const std::size_t blank = text.substr(0, 24).find_last_of(' ');
  if (blank == std::string::npos) return "...";
  return text.substr(0, blank) + "...";
}

// Fields that a kind leaves out keep their defaults, and load_relation acts on those: right 0
// disables the button, an empty icon leaves the picture as it was and tab state -1 leaves the tab
// alone. A prospect thus has no ledger, open items, history or graph.
RelationView relation_view(std::string_view kind) {
  RelationView v;
  if (kind == "D") {
    v = {.known = true, .word = true, .master = 46, .master_icon = "Icons\\user_green.ico", .price_list = 65,
         .ledger = 161, .open_items = 162, .history = 214, .graph = 214, .files = 66,
         .open_items_icon = "Icons\\coins_green.ico", .history_icon = "Icons\\database_go.ico", .invoices = 1,
         .orders = 1, .purchases = 0};
  } else if (kind == "P") {
    v = {.known = true, .word = true, .master = 46, .master_icon = "Icons\\user_orange.ico", .price_list = 65,
         .files = 66, .history_icon = "Icons\\database_go.ico", .invoices = 0, .orders = 1, .purchases = 0};
  } else if (kind == "C") {
    // A creditor's files follow the right of every other kind's.
    v = {.known = true, .word = true, .master = 48, .master_icon = "Icons\\user_red.ico", .ledger = 181,
         .open_items = 182, .history = 310, .files = 66, .open_items_icon = "Icons\\coins_red.ico",
         .history_icon = "Icons\\database_get.ico", .invoices = 0, .orders = 0, .purchases = 1};
  }
  return v;
}

}  // namespace ovcontact
