/*
 * Runs the CRM window: a calendar and a user's agenda and tasks beside one relation with its
 * persons, activities, documents and files. MainCRM fills a Crm with the stored choices, crm_spec
 * binds the controls to it and CrmWindow turns events into changes of that state. Handlers reread
 * the lists they affect and end in show_all, which fills the agenda if it is marked stale and
 * redraws. load_relation is the one way to change the current relation: it leaves the record in
 * the REL buffer, which later actions use. Lists are kept beside vectors of keys, so a selected
 * row is an index into both.
 */
#include "ovcontact/crm/main_crm.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/crm_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovbase/procedures.h"
#include "ovcontact/activities/activiteit_form.h"
#include "ovcontact/crm/agenda.h"
#include "ovcontact/ovcontact.h"
#include "ovlogic/address_label.h"
#include "ovlogic/agenda.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/mail_merge.h"
#include "ovlogic/memo_systeem.h"
#include "ovlogic/settings.h"
#include "ovlogic/shell_open.h"
#include "ovlogic/documents.h"
#include "ovmaster/relations/relatie_acties.h"
#include "ovlogic/windows.h"
#include "ovpick/relatie.h"
#include "runtime/core/ini.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/dialog.h"
#include "runtime/ui/popup.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"
#include "runtime/ui/window_manager.h"

namespace ovcontact {

namespace {

using rt::data::Status;
using rt::ui::ControlId;
using rt::ui::ControlSpec;
using rt::ui::Event;
using rt::ui::EventKind;
using rt::ui::ListCell;
using rt::ui::ListRow;
using rt::ui::Next;
using rt::ui::Request;
using rt::ui::Response;

// A page of the tasks and of a relation's activities: the rows a window shows at once.
constexpr int rows_read = 200;
constexpr const char* no_memo = "Herinnering";

// Day 0 means no date and gives an empty cell.
std::string text_of(rt::DateNum d) {
  return d == 0 ? std::string() : rt::format("@d6-", rt::Decimal(static_cast<long long>(d)));
}
// Time 0 means no time, as for a task; midnight itself is 1 and does get a text.
std::string text_of_time(rt::TimeNum t) {
  return t == 0 ? std::string() : rt::format("@t01", rt::Decimal(static_cast<long long>(t)));
}

// The empty text is tested on its own, because 0 lies within the range of several callers and must
// not be taken for a missing setting. Only the lower bound is checked here; the upper one is left
// to setting_integer.
int number_in(std::string_view text, int low, int high, int fallback) {
  const std::int64_t n = ovlogic::setting_integer(text, low, high);
  return text.empty() || n < low ? fallback : static_cast<int>(n);
}

// One row of the tasks or the activities: the activity's number and relation beside its cells.
struct ActivityRow {
  // Kept at the same index as the row shown, so that the selected row leads to its record and to
  // the right on it without another read.
  std::int32_t number = 0, relation = 0;
  std::uint8_t level = 0;  // the signed-on user's right on the agenda of the activity's user
};

// The window's state, shared by the bound controls and CrmWindow. The controls hold bindings to
// its fields, so it must outlive the window; MainCRM declares it first for that reason.
struct Crm {
  CrmChoices choices;
  // The tasks run from date_from to date, both included. A date_from of 0 brings in everything
  // earlier, which is what "Oud" does.
  rt::DateNum date = 0, date_from = 0;
  std::string owner;       // the agenda shown
  std::uint8_t level = 2;  // the signed-on user's right on it
  std::string month;
  std::string address;
  std::vector<AgendaSlot> slots;
  // The columns in use on the day shown, 1 to 4, as fill_agenda answered.
  int cells = 1;
  // The cell counts from 0 and is -1 when the time column was clicked: a slot is then selected but
  // no appointment.
  int slot = 0, cell = 0;  // the selected slot and cell
  int top = 0;             // the slot at the top of the grid's page
  // Set when the day, the owner, the slot size or an activity changes. fill does the read at the
  // next redraw and clears it, so moving the selection does not read the file.
  bool refill = true;
  std::vector<ActivityRow> tasks, activities;
  std::vector<std::int32_t> persons;  // the relation's contact persons shown, by number
  // The relation's invoices (by ID), orders and quotes (by number) and purchase orders (by ID).
  std::vector<std::int64_t> invoices, orders, purchases;
  std::string folder;                // the relation's document folder
  std::vector<std::string> files;    // its files shown
  // Texts, because the drop lists are bound to the code behind the "#" of their choices. The order
  // status also lives in choices as a number and is kept between sessions; the purchase status
  // starts at "0" each time.
  std::string order_status = "4", purchase_status = "0";
  std::vector<std::string> sharing;  // the colleagues of the sharing list, by code
  std::string minutes_choice = "30";
  std::string owner_choice;
};

// 0 nothing, 1 look, 2 change as well; the tests on level below rest on this order.
std::uint8_t level_on(const std::string& owner) { return Ovlogic::GETGEDEELDEAGENDA(owner); }

// Controls are told apart by name, so a name in crm_spec and its test here must match to the
// letter. The window and the state are both held by reference and belong to MainCRM.
class CrmWindow final : public rt::ui::WindowManager {
public:
  CrmWindow(rt::ui::Window& w, Crm& s) : WindowManager(w, "MainCRM"), s_(s) {}

  // build_slots has to run before show_all, because show_agenda clamps the selected slot to the
  // slots present and needs at least one. load_relation(false) gives no message if the relation
  // stored last time is gone; the window then opens without one.
  bool init() override {
    if (!WindowManager::init()) return false;
    load_relation(false);
    build_slots();
    show_all();
    return true;
  }

  // What is accepted here ends in one show_all, so the branches change state or reread lists but
  // need not redraw the agenda themselves. An unknown name goes to the base class and returns
  // before that.
  Next take_accepted(const Event& e) override {
    const std::string name = name_of(e.control);
    if (name == "?KALENDER") {
      // The calendar's value is the day number as text, the same form show_calendar puts in. Text
      // that is no number leaves day at 0, and nothing is chosen.
      rt::DateNum day = 0;
      std::from_chars(e.text.data(), e.text.data() + e.text.size(), day);
      if (day > 0) choose_day(day, true);
    } else if (name == "?VORIGJAAR") choose_day(step_months(s_.date, -12), false);
    else if (name == "?VORIGEMAAND") choose_day(step_months(s_.date, -1), false);
    else if (name == "?VANDAAG") choose_day(rt::today(), false);
    else if (name == "?VOLGENDEMAAND") choose_day(step_months(s_.date, 1), false);
    else if (name == "?VOLGENDJAAR") choose_day(step_months(s_.date, 12), false);
    else if (name == "?LOC:INDELING") {
      // The drop list has put its choice in minutes_choice; the number derived from it drives the
      // slots and is what gets stored. Another size means other slots, so the grid is built anew.
      s_.choices.minutes = number_in(s_.minutes_choice, 5, 60, 30);
      build_slots();
    } else if (name == "?LOC:GEBRUIKERNAAM") choose_owner();
    else if (name == "?AGENDADELEN") toggle_sharing();
    else if (name == "?BROWSE:AGENDA") agenda_action(cell_of_selection().subject.empty() ? Request::Insert : Request::Change);
    else if (name == "?AgendaRaadplegen") agenda_action(Request::View);
    else if (name == "?AgendaToevoegen") agenda_action(Request::Insert);
    else if (name == "?AgendaWijzigen") agenda_action(Request::Change);
    else if (name == "?AgendaVerwijderen") agenda_action(Request::Delete);
    else if (name == "?TakenToevoegen") task_action(Request::Insert, false);
    else if (name == "?TakenWijzigen" || name == "?BROWSE:TAKEN") task_action(Request::Change, false);
    else if (name == "?TakenVerwijderen") task_action(Request::Delete, false);
    else if (name == "?TakenRaadplegen") task_action(Request::View, false);
    else if (name == "?ActToevoegen") task_action(Request::Insert, true);
    else if (name == "?ActWijzigen" || name == "?BROWSE:ACTIVITEITEN") task_action(Request::Change, true);
    else if (name == "?ActVerwijderen") task_action(Request::Delete, true);
    else if (name == "?ActRaadplegen") task_action(Request::View, true);
    else if (name == "?LOC:OUD") {
      // Switching "Oud" off brings the start of the range back to the day shown, leaving that day
      // alone.
      s_.date_from = s_.choices.old != 0 ? 0 : s_.date;
      read_tasks();
    } else if (name == "?LOC:VOLTOOID") read_tasks();
    else if (name == "?LOC:VOLTOOID2") read_activities();
    else if (name == "?KLANT") choose_relation("K");
    else if (name == "?PROSPECT") choose_relation("P");
    else if (name == "?LEVERANCIER") choose_relation("L");
    else if (name == "?HERINNERING") {
      // The note may have been added, changed or emptied, so the relation is loaded again to
      // refresh the button's text and whether it is there.
      Ovlogic::UPDATEMEMOSYSTEEM("REL", s_.choices.relation);
      load_relation(false);
    } else if (name == "?STAMGEGEVENS") master_data();
    else if (name == "?WORD") letter();
    else if (name == "?PerToevoegen") person_action(Request::Insert);
    else if (name == "?PerWijzigen" || name == "?BROWSE:PERSOON") person_action(Request::Change);
    else if (name == "?PerVerwijderen") person_action(Request::Delete);
    else if (name == "?PerRaadplegen") person_action(Request::View);
    else if (name == "?PerEmail") mail_person();
    else if (name == "?LOC:FILTER") read_files();
    else if (name == "?BestandOpenen" || name == "?BROWSE:BESTANDEN") open_file();
    else if (name == "?LOC:ORDERSTATUS") {
      // The number is what read_documents filters on and what is stored for the next session; the
      // bound text serves the drop list alone.
      s_.choices.order_status = number_in(s_.order_status, 0, 9, 4);
      read_documents();
    } else if (name == "?LOC:INKOOPORDERSTATUS") read_documents();
    else if (document_button(name)) {
    }
    else if (name == "?PRIJSLIJST")
      (void)ovbase::start_procedure("BrowsePrijslijst", {rt::stripped(REL.VALUTA.str()), relation_text(), ""});
    else if (name == "?GROOTBOEKKAART") (void)ovbase::call_procedure("BrowseSubgrootboekkaart", {relation_text()});
    else if (name == "?OPENPOSTEN") (void)ovbase::start_procedure("BrowseOpenposten", {relation_text(), "", ""});
    else if (name == "?OMZETGRAFIEK") (void)ovbase::start_procedure("WindowGrafiekOmzet", {relation_text(), "", ""});
    else if (name == "?RELATIEHISTORIE") {
      // The kind comes from the REL buffer that load_relation filled. A debtor gets the articles
      // sold to him, a creditor those bought from him.
      if (REL.SOORT.str() == "D") (void)ovbase::start_procedure("BrowseArtikelVerkopen", {relation_text(), ""});
      else if (REL.SOORT.str() == "C") (void)ovbase::start_procedure("BrowseArtikelInkopen", {relation_text(), ""});
    }
    else return WindowManager::take_accepted(e);
    show_all();
    return Next::Handled;
  }

  // A selection in the agenda or the tasks may also change the current relation, through
  // follow_relation. Selecting in the other lists named here just records the row.
  Next take_new_selection(const Event& e) override {
    const std::string name = name_of(e.control);
    if (name == "?BROWSE:AGENDA" && e.row >= 0) {
      // The list holds one page, so its row is counted from the slot at the top: row 3 with slot
      // 16 on top is slot 19.
      s_.slot = std::min(s_.top + e.row, static_cast<int>(s_.slots.size()) - 1);
      follow_relation(cell_of_selection().relation);
      show_all();
      return Next::Handled;
    }
    if (name == "?BROWSE:TAKEN" && e.row >= 0 && e.row < static_cast<int>(s_.tasks.size())) {
      // The selection is recorded before follow_relation, which may load another relation and so
      // refill the lists on the right.
      window().change(e.control).list.selected = e.row;
      follow_relation(s_.tasks[static_cast<std::size_t>(e.row)].relation);
      show_all();
      return Next::Handled;
    }
    if ((name == "?BROWSE:ACTIVITEITEN" || name == "?BROWSE:USERS:DELEN" || name == "?BROWSE:PERSOON" ||
         name == "?BROWSE:BESTANDEN") && e.row >= 0) {
      // The row must be stored here, because the actions and show_agenda's buttons read it back
      // from the list.
      window().change(e.control).list.selected = e.row;
      show_all();
      return Next::Handled;
    }
    return WindowManager::take_new_selection(e);
  }

  // The agenda's cells, scrolling and keys are handled here since its list shows just a page of
  // the slots and does not know the rest of the day.
  Next take_event(const Event& e) override {
    const std::string name = e.control != 0 ? name_of(e.control) : std::string();
    if (e.kind == EventKind::CellChanged && name == "?BROWSE:AGENDA") {
      // A click on a cell chooses it; the time column chooses none.
      s_.slot = std::min(s_.top + std::max(0, e.row), static_cast<int>(s_.slots.size()) - 1);
      // Column 0 is the time; columns 1 to 4 become cells 0 to 3.
      s_.cell = e.column >= 1 && e.column <= cells_per_slot ? e.column - 1 : -1;
      follow_relation(cell_of_selection().relation);
      show_all();
      return Next::Handled;
    }
    // scroll also serves as the test: it answers false for kinds of event that do not scroll,
    // which then go on to the checks below.
    if (name == "?BROWSE:AGENDA" && scroll(e)) {
      show_all();
      return Next::Handled;
    }
    if (e.kind == EventKind::Key && name == "?BROWSE:AGENDA") {
      // Left from the time column (-1) gives cell 0, and Right stops at the last column in use, so
      // the selection does not move into a hidden one.
      if (e.key == rt::ui::plain(rt::ui::KeyCode::Left)) s_.cell = std::max(0, s_.cell - 1);
      else if (e.key == rt::ui::plain(rt::ui::KeyCode::Right)) s_.cell = std::min(s_.cells - 1, s_.cell + 1);
      show_all();
      return Next::Handled;
    }
    if (e.kind == EventKind::ContextMenu && name == "?BROWSE:AGENDA") {
      agenda_menu();
      show_all();
      return Next::Handled;
    }
    if (e.kind == EventKind::ContextMenu && name == "?BROWSE:USERS:DELEN") {
      sharing_menu();
      show_all();
      return Next::Handled;
    }
    return WindowManager::take_event(e);
  }

private:
  std::string name_of(ControlId id) const { return window().control(id).name; }
  ControlId id(const char* name) const { return window().id_of(name); }

  // The grid shows a page of the day's slots: scrolling moves the selected slot, and the page
  // follows it.
  bool scroll(const Event& e) {
    // ScrollUp and ScrollDown change the slot alone; show_agenda then shifts the top just far
    // enough to keep it in view.
    const int last = static_cast<int>(s_.slots.size()) - 1;
    const int page = std::max(1, window().control(id("?BROWSE:AGENDA")).list.page_size);
    switch (e.kind) {
      case EventKind::ScrollUp: s_.slot = std::max(0, s_.slot - 1); break;
      case EventKind::ScrollDown: s_.slot = std::min(last, s_.slot + 1); break;
      case EventKind::PageUp:
        // Paging moves the top together with the slot, so the selection keeps its place on the
        // screen as long as neither meets an end of the day.
        s_.slot = std::max(0, s_.slot - page);
        s_.top = std::max(0, s_.top - page);
        break;
      case EventKind::PageDown:
        s_.slot = std::min(last, s_.slot + page);
        // With 48 slots and a page of 16, last is 47 and the top stops at 32, so the final page is
        // a full one.
        s_.top = std::min(std::max(0, last - page + 1), s_.top + page);
        break;
      case EventKind::ScrollTop: s_.slot = 0; break;
      case EventKind::ScrollBottom: s_.slot = last; break;
      // Nothing moves, but answering true leads to a redraw, and that one uses the new page size.
      case EventKind::Resize: break;
      default: return false;
    }
    return true;
  }

  // Answers an empty cell when there is no slot or the time column is selected, so callers can
  // test the subject without checking the indexes first. The reference points into the slots and
  // is good until they are filled or built again.
  const AgendaCell& cell_of_selection() const {
    static const AgendaCell none;
    if (s_.slot < 0 || s_.slot >= static_cast<int>(s_.slots.size()) || s_.cell < 0) return none;
    return s_.slots[static_cast<std::size_t>(s_.slot)].cells[static_cast<std::size_t>(s_.cell)];
  }

  // A day picked in the calendar also becomes the start of the tasks' range when "Oud" is off;
  // with "Oud" on the range keeps its open start.
  void choose_day(rt::DateNum day, bool from_grid) {
    if (day <= 0) return;
    s_.date = day;
    if (from_grid && s_.choices.old == 0) s_.date_from = day;
    // The agenda is merely marked here and read at the redraw, while the tasks are read at once.
    s_.refill = true;
    read_tasks();
    window().select(id("?SHEET:AGENDA"));
  }

  // Another size gives the slots other indexes, so the old selection would point at another time.
  // It is put back to 08:00, in the first cell.
  void build_slots() {
    s_.slots = agenda_slots(s_.choices.minutes);
    s_.slot = morning_slot(s_.choices.minutes);
    s_.top = s_.slot;
    s_.cell = 0;
    s_.refill = true;
  }

  // Called from show_agenda at each redraw; the flag limits the file read to those redraws where
  // the appointments may differ.
  void fill() {
    if (!s_.refill) return;
    s_.cells = fill_agenda(s_.slots, s_.date, s_.owner, s_.choices.minutes);
    s_.refill = false;
  }

  // The level goes with the owner and must change with it, because the buttons and agenda_action
  // decide by s_.level. An empty choice leaves the agenda shown as it is.
  void choose_owner() {
    const std::string code = s_.owner_choice;
    if (code.empty()) return;
    s_.owner = code;
    s_.level = level_on(code);
    s_.refill = true;
    read_tasks();
    window().select(id("?SHEET:AGENDA"));
  }

  // The relation the selected appointment or task is about becomes the current one, when the
  // user asked the window to follow.
  void follow_relation(std::int32_t relation) {
    // Relation 0 means the appointment is about nobody and must not clear the current relation.
    // The same relation again is skipped to save reading its lists anew.
    if (s_.choices.sync == 0 || relation == 0 || relation == s_.choices.relation) return;
    s_.choices.relation = relation;
    load_relation(false);
  }

  // The picker leaves its choice in the REL buffer. The number is copied out first, because
  // load_relation starts by clearing that buffer. Here an unusable choice does give a message.
  void choose_relation(const char* kind) {
    if (ovlogic::call_window([kind] { SelectRelatie(kind); }, Request::Select) != Response::Completed) return;
    s_.choices.relation = static_cast<std::int32_t>(REL.NUMMER.value());
    load_relation(true);
  }

  // The current relation with its address, its memo and what its kind opens.
  void load_relation(bool tell) {
    rt::ui::Window& w = window();
    // Cleared first, so that without a relation, or when the read fails, the buffer does not hold
    // the previous one: the actions below take the kind and the currency from REL.
    REL.clear();
    if (s_.choices.relation != 0) {
      const rt::OpenGuard open(*Access::RELATIE);
      REL.NUMMER = s_.choices.relation;
      if (Access::RELATIE->try_fetch(REL.NummerKey) != Status::Ok) REL.clear();
    }
    // A record that was not found leaves SOORT empty, which relation_view does not know. A missing
    // relation and one of a foreign kind therefore take the same path and end as no relation.
    const RelationView v = relation_view(rt::rtrim(REL.SOORT.str()));
    if (!v.known && s_.choices.relation != 0) {
      if (tell)
        ovlogic::tell({.title = "Fout", .text = "U heeft een ongeldig relatienummer opgegeven.",
                       .icon = rt::MessageIcon::Exclamation});
      // From here on 0 stands for no relation: what follows empties the address and the lists and
      // disables the buttons.
      s_.choices.relation = 0;
    }
    s_.address.clear();
    if (s_.choices.relation != 0) {
      s_.address = Ovlogic::GETADRESLABEL(s_.choices.relation, "T", 0, "");
      std::string group;
      {
        const rt::OpenGuard open(*Access::GROEP, {.report = false});
        GRP.clear();
        GRP.NUMMER = REL.GROEP.value();
        if (open && Access::GROEP->try_fetch(GRP.NummerKey) == Status::Ok) group = rt::stripped(GRP.NAAM.str());
      }
      // Three parts under the address label: the relation's number, the group's number and the
      // group's name, which stays empty when the group cannot be read.
      s_.address += "\nKlantnr. " + std::to_string(REL.NUMMER.value()) + "\nGroepnr. " +
                    std::to_string(REL.GROEP.value()) + " " + group;
    }
    // The memo button carries the note's start, and is there only with a note.
    std::string memo;
    if (s_.choices.relation != 0) {
      const rt::OpenGuard open(*Access::MEMOSYSTEEM, {.report = false});
      MMS.clear();
      MMS.CODE = "REL";
      MMS.ID = s_.choices.relation;
      if (open && Access::MEMOSYSTEEM->try_fetch(MMS.CodeKey) == Status::Ok) memo = MMS.MEMO.str();
    }
    const ControlId memo_button = id("?HERINNERING");
    // A note of nothing but blanks counts as no note and hides the button.
    w.hide(memo_button, rt::rtrim(memo).empty());
    w.change(memo_button).text = memo.empty() ? std::string(no_memo) : memo_button_text(memo);
    // GETBEVOEGDHEID answers 0 when the user has the right. Right 0 is relation_view's sign that
    // the kind lacks the function, so it is refused before the user is asked about.
    const auto allowed = [](std::int16_t right) { return right != 0 && Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), right) == 0; };
    w.enable(id("?STAMGEGEVENS"), s_.choices.relation != 0 && allowed(v.master));
    // An empty icon, as for no relation, leaves the last picture on the button, which is disabled
    // by then.
    if (!v.master_icon.empty()) w.change(id("?STAMGEGEVENS")).icon = v.master_icon;
    w.enable(id("?TabBestanden"), s_.choices.relation != 0 && allowed(v.files));
    const bool any = s_.choices.relation != 0;
    w.enable(id("?WORD"), any && v.word);
    w.enable(id("?PRIJSLIJST"), any && allowed(v.price_list));
    w.enable(id("?GROOTBOEKKAART"), any && allowed(v.ledger));
    w.enable(id("?OPENPOSTEN"), any && allowed(v.open_items));
    w.enable(id("?OMZETGRAFIEK"), any && allowed(v.graph));
    w.enable(id("?RELATIEHISTORIE"), any && allowed(v.history));
    if (!v.open_items_icon.empty()) w.change(id("?OPENPOSTEN")).icon = v.open_items_icon;
    if (!v.history_icon.empty()) w.change(id("?RELATIEHISTORIE")).icon = v.history_icon;
    // State -1 leaves the tab as it was. Tabs are hidden or shown here but not enabled, so a tab
    // that MainCRM disabled for want of a right stays disabled whatever the relation's kind.
    const auto tab = [&w, this](const char* name, int state) {
      if (state >= 0) w.hide(id(name), state == 0);
    };
    tab("?TabFacturen", v.invoices);
    tab("?TabOrders", v.orders);
    tab("?TabAanvragen", v.purchases);
    // The four lists that depend on the relation are read last, after the number has been settled
    // above. With number 0 the persons, documents and files come out empty.
    read_activities();
    read_persons();
    read_documents();
    read_files();
  }

  std::string relation_text() const { return std::to_string(s_.choices.relation); }

  // The files of the relation's document folder that pass the filter, by name.
  void read_files() {
    s_.files.clear();
    std::vector<ListRow> rows;
    // Kept in the state, because open_file needs the folder together with the name. Without a
    // relation both are emptied, so no file of the previous one can be opened.
    s_.folder = s_.choices.relation != 0 ? Ovlogic::GETDOCUMENTPATH(s_.choices.relation, 0) : std::string();
    if (!s_.folder.empty()) {
      std::vector<ovmaster::DocumentEntry> entries =
          ovmaster::list_documents(std::filesystem::path(s_.folder), s_.choices.filter.empty() ? 'A' : s_.choices.filter[0]);
      // Sorted before the loop, so that the rows shown and the names in s_.files get the same
      // order.
      ovmaster::sort_documents(entries, 1);
      for (const ovmaster::DocumentEntry& e : entries) {
        // The entry's time is in seconds since midnight: 30600 gives 8 hours, 510 % 60 = 30
        // minutes and 0 seconds, so 08:30.
        const rt::TimeNum time = rt::make_time(e.seconds / 3600, e.seconds / 60 % 60, e.seconds % 60);
        rows.push_back({.cells = {{.text = e.name}, {.text = text_of(e.date)}, {.text = text_of_time(time)}}});
        s_.files.push_back(e.name);
      }
    }
    put_rows("?BROWSE:BESTANDEN", std::move(rows));
    window().enable(id("?BestandOpenen"), !s_.files.empty());
  }

  void open_file() {
    // The list answers -1 when it has no row, so both ends are checked before the index is used.
    const int selected = window().control(id("?BROWSE:BESTANDEN")).list.selected;
    if (selected < 0 || selected >= static_cast<int>(s_.files.size())) return;
    (void)ovlogic::open_folder_document(s_.folder, s_.files[static_cast<std::size_t>(selected)]);
  }

  // The note of a row: whether MEMOSYSTEEM holds one.
  static bool has_note(const char* code, std::int64_t id) {
    // Called for each row while a document list is being built, so the MEMOSYSTEEM buffer and
    // position are put back afterwards. If the file cannot be opened, the row simply shows no
    // note.
    const rt::OpenGuard open(*Access::MEMOSYSTEEM, {.report = false, .keep_position = true});
    if (!open) return false;
    const rt::FileManager::State before = Access::MEMOSYSTEEM->save_state();
    MMS.clear();
    MMS.CODE = code;
    MMS.ID = id;
    const bool found = Access::MEMOSYSTEEM->try_fetch(MMS.CodeKey) == Status::Ok;
    Access::MEMOSYSTEEM->restore_state(before);
    return found;
  }

  // The relation's invoices, its orders or quotes of the status chosen and its purchase orders.
  void read_documents() {
    const std::int64_t relation = s_.choices.relation;
    // An amount of zero is shown as an empty cell.
    const auto amount = [](const rt::Decimal& d) { return d == rt::Decimal(0) ? std::string() : rt::format("@n-15`2", d); };
    std::vector<ListRow> rows;
    s_.invoices.clear();
    if (relation != 0) {
      const rt::OpenGuard open(*Access::VERKOOPFACTUUR, {.report = false, .keep_position = true});
      rt::View view(*Access::VERKOOPFACTUUR);
      // The relation's key brings its rows together, and one page of at most rows_read is taken;
      // further rows are not shown.
      view.order(&VKF.RelatieKey);
      view.filter(rt::Filter::where(VKF.RELATIE, rt::Filter::Op::Eq, relation));
      if (open && view.first(rows_read) == Status::Ok)
        for (int i = 0; i < view.size(); ++i) {
          const auto& f = static_cast<const VERKOOPFACTUUR&>(view.row(i));
          // An invoice that has no number yet is shown as "Proforma". Icon 1 is the note in the
          // list that documents_tab builds.
          rows.push_back({.cells = {{.text = f.NUMMER.value() == 0 ? std::string("Proforma") : std::to_string(f.NUMMER.value()),
                                     .icon = has_note("VKF", f.ID.value()) ? 1 : 0},
                                    {.text = text_of(static_cast<rt::DateNum>(f.DATUM.get_int()))},
                                    {.text = amount(f.TOTAALINCLUSIEF.value())},
                                    {.text = rt::stripped(f.REFERENTIE.str())}}});
          // The ID and not the number is kept, because proformas all carry number 0 and could not
          // be told apart by it.
          s_.invoices.push_back(f.ID.value());
        }
    }
    put_rows("?BROWSE:VERKOOPFACTUUR", std::move(rows));
    // The vector was moved from just above, which leaves its contents unspecified; clearing it
    // makes it fit for the next list.
    rows.clear();
    s_.orders.clear();
    if (relation != 0) {
      const rt::OpenGuard open(*Access::VERKOOPORDER, {.report = false, .keep_position = true});
      rt::View view(*Access::VERKOOPORDER);
      view.order(&VKO.RelatieKey);
      // The status comes from the stored choice, so the tab opens on what the user looked at last
      // time.
      view.filter(rt::Filter::all({rt::Filter::where(VKO.RELATIE, rt::Filter::Op::Eq, relation),
                                   rt::Filter::where(VKO.STATUS, rt::Filter::Op::Eq, std::int64_t{s_.choices.order_status})}));
      if (open && view.first(rows_read) == Status::Ok)
        for (int i = 0; i < view.size(); ++i) {
          const auto& o = static_cast<const VERKOOPORDER&>(view.row(i));
          // One icon to a row: the cross of a closed order goes before the note, so has_note is
          // asked for open orders only.
          const int icon = o.SLUITEN.value() != 0 ? 2 : has_note("VKO", o.NUMMER.value()) ? 1 : 0;
          rows.push_back({.cells = {{.text = std::to_string(o.NUMMER.value()), .icon = icon},
                                    {.text = text_of(static_cast<rt::DateNum>(o.DATUM.get_int()))},
                                    {.text = text_of(static_cast<rt::DateNum>(o.LEVERDATUM.get_int()))},
                                    {.text = rt::stripped(o.REFERENTIE.str())},
                                    {.text = rt::stripped(o.OPMERKING.str())}}});
          s_.orders.push_back(o.NUMMER.value());
        }
    }
    put_rows("?BROWSE:VERKOOPORDER", std::move(rows));
    rows.clear();
    s_.purchases.clear();
    if (relation != 0) {
      const rt::OpenGuard open(*Access::INKOOPORDER, {.report = false, .keep_position = true});
      rt::View view(*Access::INKOOPORDER);
      view.order(&IKO.RelatieKey);
      // The status here is parsed from the drop list's text at each read, with 0 as the fallback;
      // no number of it is kept.
      view.filter(rt::Filter::all({rt::Filter::where(IKO.RELATIE, rt::Filter::Op::Eq, relation),
                                   rt::Filter::where(IKO.STATUS, rt::Filter::Op::Eq,
                                                     std::int64_t{number_in(s_.purchase_status, 0, 9, 0)})}));
      if (open && view.first(rows_read) == Status::Ok)
        for (int i = 0; i < view.size(); ++i) {
          const auto& p = static_cast<const INKOOPORDER&>(view.row(i));
          std::string number = std::to_string(p.NUMMER.value());
          const auto sequence = static_cast<int>(p.VOLGNUMMER.value());
          // The sequence is written with at least two digits: order 123 with sequence 4 becomes
          // "123-04", with sequence 12 "123-12".
          number += sequence < 10 ? "-0" + std::to_string(sequence) : "-" + std::to_string(sequence);
          rows.push_back({.cells = {{.text = number, .icon = has_note("IKO", p.ID.value()) ? 1 : 0},
                                    {.text = text_of(static_cast<rt::DateNum>(p.DATUM.get_int()))},
                                    {.text = text_of(static_cast<rt::DateNum>(p.LEVERDATUM.get_int()))},
                                    {.text = rt::stripped(p.REFERENTIE.str())},
                                    {.text = rt::stripped(p.BEVESTIGING.str())}}});
          s_.purchases.push_back(p.ID.value());
        }
    }
    put_rows("?BROWSE:INKOOPORDER", std::move(rows));
  }

  // A button of a documents tab: the document's form on the selected row (a new one for the
  // relation), and the processing it asks for on closing.
  bool document_button(const std::string& name) {
    // Ties a tab's button prefix to its list and to the right needed for adding, changing or
    // deleting. The prefixes must match those crm_spec gives to documents_tab, and the order fixes
    // t: 0 invoices, 1 orders, 2 purchase orders, as the keys, the note codes and read_document
    // expect.
    struct Tab {
      const char* prefix;
      const char* list;
      std::int16_t change_right;
    };
    static constexpr Tab tabs[] = {{"?Fac", "?BROWSE:VERKOOPFACTUUR", 202}, {"?Ord", "?BROWSE:VERKOOPORDER", 251},
                                   {"?Ink", "?BROWSE:INKOOPORDER", 302}};
    for (std::size_t t = 0; t < std::size(tabs); ++t) {
      const std::string prefix = tabs[t].prefix;
      if (!name.starts_with(prefix)) continue;
      // What is left after the prefix is the action: "?FacWijzigen" gives "Wijzigen". An action
      // that is not known answers false, so that take_accepted tries its remaining names.
      const std::string action = name.substr(prefix.size());
      const std::vector<std::int64_t>& keys = t == 0 ? s_.invoices : t == 1 ? s_.orders : s_.purchases;
      const int selected = window().control(id(tabs[t].list)).list.selected;
      const bool has_row = selected >= 0 && selected < static_cast<int>(keys.size());
      // Taken by row from the vector that read_documents filled along with the list: an ID for
      // invoices and purchase orders, a number for orders.
      const std::int64_t key = has_row ? keys[static_cast<std::size_t>(selected)] : 0;
      static constexpr const char* codes[] = {"VKF", "VKO", "IKO"};
      if (action == "Notitie") {
        if (has_row) Ovlogic::UPDATEMEMOSYSTEEM(codes[t], static_cast<std::int32_t>(key));
        // Read again so that the note's icon appears or goes.
        read_documents();
        return true;
      }
      Request r = Request::None;
      if (action == "Toevoegen") r = Request::Insert;
      else if (action == "Wijzigen") r = Request::Change;
      else if (action == "Verwijderen") r = Request::Delete;
      else if (action == "Raadplegen") r = Request::View;
      else return false;
      // True means the button was recognised, not that something was done: a missing row, a
      // missing right and a failed read all end here without a form.
      if (r != Request::Insert && !has_row) return true;
      // Looking needs no right here beyond the one on the tab, which MainCRM tests before the
      // window opens.
      if (r != Request::View && Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), tabs[t].change_right) != 0) return true;
      // The record the form takes: read by its key, or a new one of the relation.
      if (!read_document(t, r == Request::Insert ? 0 : key)) return true;
      // What an earlier form left to be processed is cleared first, so that it is not carried out
      // for this document.
      ovlogic::clear_hand_off();
      ovlogic::set_request(r);
      // The forms take their record from the buffer that read_document filled, so nothing may read
      // these files in between. The order form is also told whether the list stands on status 0,
      // the quotes.
      if (t == 0) (void)ovbase::call_procedure("UpdateVerkoopFactuur", {"0"});
      else if (t == 1) (void)ovbase::call_procedure("UpdateVerkoopOrder", {s_.choices.order_status == 0 ? "1" : "0"});
      else (void)ovbase::call_procedure("UpdateInkoopOrder", {});
      // The key is taken from the buffer after the form has closed, not from `key`, which is 0 for
      // a new document. Purchase orders have no processing here, so what their form left is
      // dropped.
      if (t == 0) ovlogic::carry_out_hand_off("PresetVerkoopFactuur", VKF.ID.value());
      else if (t == 1) ovlogic::carry_out_hand_off("PresetVerkoopOrder", VKO.NUMMER.value());
      else ovlogic::clear_hand_off();
      read_documents();
      return true;
    }
    return false;
  }

  // The document of tab `t` with `key` in its buffer (0: a new one for the relation).
  bool read_document(std::size_t t, std::int64_t key) {
    // For a new document the buffer is cleared and given just the relation, with no read.
    // Otherwise the key goes into the field that the list kept: the ID for invoices and purchase
    // orders, the number for orders. False means the record could not be read, and the caller then
    // opens no form.
    const std::int64_t relation = s_.choices.relation;
    if (t == 0) {
      const rt::OpenGuard open(*Access::VERKOOPFACTUUR);
      VKF.clear();
      if (key == 0) {
        VKF.RELATIE = relation;
        return true;
      }
      VKF.ID = key;
      return open && Access::VERKOOPFACTUUR->try_fetch(VKF.IDkey) == Status::Ok;
    }
    if (t == 1) {
      const rt::OpenGuard open(*Access::VERKOOPORDER);
      VKO.clear();
      if (key == 0) {
        VKO.RELATIE = relation;
        return true;
      }
      VKO.NUMMER = key;
      return open && Access::VERKOOPORDER->try_fetch(VKO.NummerKey) == Status::Ok;
    }
    const rt::OpenGuard open(*Access::INKOOPORDER);
    IKO.clear();
    if (key == 0) {
      IKO.RELATIE = relation;
      return true;
    }
    IKO.ID = key;
    return open && Access::INKOOPORDER->try_fetch(IKO.IDkey) == Status::Ok;
  }

  // The selected contact person read into the PERSOON buffer.
  bool read_person() {
    const int selected = window().control(id("?BROWSE:PERSOON")).list.selected;
    if (selected < 0 || selected >= static_cast<int>(s_.persons.size())) return false;
    const rt::OpenGuard open(*Access::PERSOON);
    PER.clear();
    // Read by number again instead of using the listed row, so the caller works on the record as
    // it is now and fails if it has since been removed.
    PER.NUMMER = s_.persons[static_cast<std::size_t>(selected)];
    return open && Access::PERSOON->try_fetch(PER.NummerKey) == Status::Ok;
  }

  // The persons' form, for a person of the current relation; a new one gets that relation.
  void person_action(Request r) {
    if (s_.choices.relation == 0) return;
    // The same right 49 decides in read_persons whether the buttons are enabled. It is tested here
    // too, because accepting a row of the list also leads here without a button.
    if (r != Request::View && Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), 49) != 0) return;
    if (r == Request::Insert) PER.clear();
    else if (!read_person()) return;
    // The request is set right before the call, after the returns above, so that a refused action
    // leaves none behind.
    ovlogic::set_request(r);
    (void)ovbase::call_procedure("UpdatePersoon", {relation_text()});
    // Read again whatever the form answered; it costs one page and keeps the list and its keys in
    // step.
    read_persons();
  }

  void mail_person() {
    if (!read_person()) return;
    const std::string address = rt::stripped(PER.EMAIL.str());
    if (!address.empty()) (void)ovbase::call_procedure("ShellOpenBestand", {"0", "mailto:" + address});
  }

  // Without a relation, or if the file will not open, the list is still emptied, so the previous
  // relation's persons do not stay on the screen.
  void read_persons() {
    s_.persons.clear();
    std::vector<ListRow> rows;
    if (s_.choices.relation != 0) {
      const rt::OpenGuard open(*Access::PERSOON, {.report = false, .keep_position = true});
      if (open) {
        rt::View view(*Access::PERSOON);
        view.order(&PER.RelatieKey);
        view.filter(rt::Filter::where(PER.RELATIE, rt::Filter::Op::Eq, std::int64_t{s_.choices.relation}));
        if (view.first(rows_read) == Status::Ok)
          for (int i = 0; i < view.size(); ++i) {
            const auto& p = static_cast<const PERSOON&>(view.row(i));
            std::string name = rt::stripped(p.NAAM.str()) + " " + rt::stripped(p.VOORLETTERS.str()) + " " +
                               rt::stripped(p.TUSSENVOEGSEL.str());
            rows.push_back({.cells = {{.text = rt::stripped(name)}, {.text = rt::stripped(p.VOORNAAM.str())},
                                      {.text = rt::stripped(p.EMAIL.str())}, {.text = rt::stripped(p.MOBIEL.str())}}});
            s_.persons.push_back(static_cast<std::int32_t>(p.NUMMER.value()));
          }
      }
    }
    put_rows("?BROWSE:PERSOON", std::move(rows));
    // Adding needs the relation and the right, changing and deleting a person as well. Looking and
    // mailing need just a person, which implies a relation.
    const bool may = s_.choices.relation != 0 && Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), 49) == 0;
    window().enable(id("?PerToevoegen"), may);
    window().enable(id("?PerWijzigen"), may && !s_.persons.empty());
    window().enable(id("?PerVerwijderen"), may && !s_.persons.empty());
    window().enable(id("?PerRaadplegen"), !s_.persons.empty());
    window().enable(id("?PerEmail"), !s_.persons.empty());
  }

  // A letter to the current relation from a template of the template folder.
  void letter() {
    // A cancelled file dialog gives no path and ends the action before anything is read.
    if (s_.choices.relation == 0) return;
    const std::optional<std::filesystem::path> chosen = rt::ui::ask_open_file(
        "Selecteer een bestand", {{"Word documenten", "*.doc *.docx"}}, ovlogic::template_folder());
    if (!chosen || chosen->empty()) return;
    // The letter takes the relation from its buffer.
    load_relation(false);
    (void)Ovlogic::SINGLEMAILMERGEWORD(chosen->string(), 0);
  }

  void master_data() {
    if (s_.choices.relation == 0) return;
    // Debtors and prospects share one right for changing, creditors have another. Without it the
    // same form opens to look at the record, not to change it.
    const bool debtor_like = REL.SOORT.str() == "D" || REL.SOORT.str() == "P";
    const bool change = Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), debtor_like ? 45 : 47) == 0;
    const std::string kind(rt::rtrim(REL.SOORT.str()));
    ovlogic::set_request(change ? Request::Change : Request::View);
    (void)ovbase::call_procedure("UpdateRelatie", {kind});
    // The form may have changed the name, the address, the group or the kind, on which the buttons
    // and tabs depend.
    load_relation(false);
  }

  // The activity in the ACTIVITEIT buffer for a change, delete or view: read again by number.
  bool read_activity(std::int32_t number) {
    const rt::OpenGuard open(*Access::ACTIVITEIT);
    // Cleared first, so that no field of an activity handled before is left if the read fails.
    ACT.clear();
    ACT.NUMMER = number;
    return open && Access::ACTIVITEIT->try_fetch(ACT.NummerKey) == Status::Ok;
  }

  // The same entry serves the buttons, the context menu and accepting a cell, so the conditions
  // are checked here and not left to disabled buttons. Looking needs a filled cell, adding needs
  // level 2, changing and deleting need both.
  void agenda_action(Request r) {
    const AgendaCell& cell = cell_of_selection();
    const bool filled = !cell.subject.empty();
    if (r == Request::View && !filled) return;
    if (r != Request::View && s_.level < 2) return;
    if ((r == Request::Change || r == Request::Delete) && !filled) return;
    if (r == Request::Insert) ACT.clear();
    else if (!read_activity(cell.number)) return;
    // The start of the selected slot goes along as the proposed time: slot 16 of a 30-minute day
    // is 08:00. With no valid slot it is 0, no time.
    const rt::TimeNum start =
        s_.slot >= 0 && s_.slot < static_cast<int>(s_.slots.size()) ? s_.slots[static_cast<std::size_t>(s_.slot)].start : 0;
    // Copies of the state as it is when the form opens, handed to the lambda.
    const std::string owner = s_.owner;
    const rt::DateNum date = s_.date;
    const int minutes = s_.choices.minutes;
    // Only a completed form leads to a reread. The same activity can be in the agenda, the tasks
    // and the relation's list, so all three are refreshed.
    if (ovlogic::call_window([&] { UpdateActiviteit(owner, 0, date, start, minutes); }, r) == Response::Completed) {
      s_.refill = true;
      read_tasks();
      read_activities();
    }
    window().select(id("?BROWSE:AGENDA"));
  }

  // Serves two lists. `of_relation` chooses the relation's activities, which may belong to several
  // users; otherwise it is the tasks of the owner shown.
  void task_action(Request r, bool of_relation) {
    const ControlId list = id(of_relation ? "?BROWSE:ACTIVITEITEN" : "?BROWSE:TAKEN");
    const std::vector<ActivityRow>& rows = of_relation ? s_.activities : s_.tasks;
    const int selected = window().control(list).list.selected;
    const bool on_row = selected >= 0 && selected < static_cast<int>(rows.size());
    // In the relation's list the right follows the user of the selected activity, with 0 when
    // there is no row. A new activity goes into the shown owner's agenda, and a task is already in
    // it, so there his level counts.
    const std::uint8_t level =
        of_relation && r != Request::Insert ? (on_row ? rows[static_cast<std::size_t>(selected)].level : 0) : s_.level;
    // Level 1 is enough to look; the other requests need 2.
    if (r == Request::View ? level < 1 : level < 2) return;
    if (r == Request::Insert) {
      ACT.clear();
      if (of_relation) ACT.RELATIE = s_.choices.relation;
    } else {
      if (selected < 0 || selected >= static_cast<int>(rows.size())) return;
      if (!read_activity(rows[static_cast<std::size_t>(selected)].number)) return;
    }
    const std::string owner = s_.owner;
    const rt::DateNum date = s_.date;
    const int minutes = s_.choices.minutes;
    // From the relation's list the activity is proposed at the present time; from the tasks with
    // 0, no time, which keeps it out of the agenda's slots.
    const rt::TimeNum start = of_relation ? rt::clock_time() : 0;
    // A record added from the relation's list is the relation's.
    const std::int32_t relation = s_.choices.relation;
    if (ovlogic::call_window(
            [&] {
              if (of_relation && r == Request::Insert) ACT.RELATIE = relation;
              UpdateActiviteit(owner, 0, date, start, minutes);
            },
            r) == Response::Completed) {
      // The same three lists as after an agenda action are refreshed, for the same activity may
      // show in each.
      s_.refill = true;
      read_tasks();
      read_activities();
    }
  }

  void agenda_menu() {
    const ButtonStates b = agenda_buttons();
    const int chosen = rt::ui::popup({{"Raadplegen", b.view}, {"Toevoegen", b.insert}, {"Wijzigen", b.change},
                                      {"Verwijderen", b.remove}});
    // The menu answers the position chosen, counted from 1, so this order must follow that of the
    // entries above. Another answer, as on cancelling, does nothing.
    static constexpr Request requests[] = {Request::View, Request::Insert, Request::Change, Request::Delete};
    if (chosen >= 1 && chosen <= 4) agenda_action(requests[chosen - 1]);
  }

  struct ButtonStates {
    bool view = false, insert = false, change = false, remove = false;
  };
  // Looking does not test the level, because owner_choices offers no agenda of level 0. These
  // states serve the buttons and the context menu, so both allow the same.
  ButtonStates agenda_buttons() const {
    const bool filled = !cell_of_selection().subject.empty();
    const bool may = s_.level >= 2;
    return {.view = filled, .insert = may, .change = filled && may, .remove = filled && may};
  }

  void toggle_sharing() {
    const ControlId list = id("?BROWSE:USERS:DELEN");
    // Read before the switch. The colleagues are read each time the list appears and not when it
    // is put away.
    const bool hidden = window().control(list).hidden;
    window().hide(list, !hidden);
    if (hidden) {
      read_sharing();
      window().select(list);
    }
  }

  // The colleagues, each with what he may do with the signed-on user's agenda.
  void read_sharing() {
    s_.sharing.clear();
    std::vector<ListRow> rows;
    const std::string me = rt::stripped(GLO::USER.get());
    const rt::OpenGuard users(*Access::USERS);
    if (!users) return;
    rt::View view(*Access::USERS);
    view.order(&USR.CodeKey);
    rt::data::Status st = view.first(rows_read);
    for (int i = 0; st == Status::Ok && i < view.size(); ++i) {
      const auto& u = static_cast<const USERS&>(view.row(i));
      const std::string code = rt::stripped(u.CODE.str());
      // The user himself is left out, compared without regard to case: he needs no grant on his
      // own agenda.
      if (rt::compare_nocase(code, me) == 0) continue;
      int level = 0;
      {
        // No record means no grant, so level stays 0 and the colleague is listed with the cross.
        const rt::OpenGuard open(*Access::USERSAGN, {.report = false});
        USG.clear();
        USG.USERPRIMARY = me;
        USG.USERFOREIGN = code;
        if (open && Access::USERSAGN->try_fetch(USG.UserKey) == Status::Ok) level = static_cast<int>(USG.MUTATIE.value());
      }
      // Filled along with the rows, so that sharing_menu finds the code of the selected colleague
      // by the row's index.
      s_.sharing.push_back(code);
      // Icons count from 1 in the order crm_spec gives them: cross for nothing, tick for changing,
      // equal sign for looking. Level 0 is thus icon 1, level 1 icon 3 and level 2 icon 2.
      rows.push_back({.cells = {ListCell{.text = rt::stripped(u.NAAM.str()), .icon = level >= 2 ? 2 : level == 1 ? 3 : 1}}});
    }
    rt::ui::ListData& list = window().change(id("?BROWSE:USERS:DELEN")).list;
    const int selected = list.selected;
    list.rows = std::move(rows);
    // The row chosen stays selected after a grant is changed; if it no longer exists the first one
    // is taken, or none in an empty list.
    list.selected = selected < static_cast<int>(list.rows.size()) ? selected : (list.rows.empty() ? -1 : 0);
    list.at_top = list.at_bottom = true;
  }

  // What a colleague may do with the signed-on user's agenda: a grant is written, changed or
  // taken back to none, never deleted, and "Niet toestaan" never writes a new row.
  void sharing_menu() {
    const ControlId list = id("?BROWSE:USERS:DELEN");
    const int selected = window().control(list).list.selected;
    if (selected < 0 || selected >= static_cast<int>(s_.sharing.size())) return;
    const int chosen = rt::ui::popup({{"Niet toestaan"}, {"Raadplegen"}, {"Muteren"}});
    if (chosen < 1 || chosen > 3) return;
    // The menu counts from 1 and the levels from 0: "Niet toestaan" is 0, "Raadplegen" 1 and
    // "Muteren" 2.
    const std::uint8_t level = static_cast<std::uint8_t>(chosen - 1);
    const rt::OpenGuard open(*Relate::USERSAGN);
    if (!open) return;
    USG.clear();
    USG.USERPRIMARY = rt::stripped(GLO::USER.get());
    USG.USERFOREIGN = s_.sharing[static_cast<std::size_t>(selected)];
    if (Access::USERSAGN->try_fetch(USG.UserKey) == Status::Ok) {
      USG.MUTATIE = level;
      (void)Relate::USERSAGN->update();
    } else if (level != 0) {
      // The key fields are set again after the failed read, so that the new record is built on a
      // cleared buffer with nothing left in its other fields.
      USG.clear();
      USG.USERPRIMARY = rt::stripped(GLO::USER.get());
      USG.USERFOREIGN = s_.sharing[static_cast<std::size_t>(selected)];
      USG.MUTATIE = level;
      (void)Access::USERSAGN->insert();
    }
    read_sharing();
    window().select(list);
  }

  // The rows of `filter` in the order of `key`, a page of them.
  std::vector<ListRow> activity_rows(const rt::Filter& filter, const rt::Key& key, std::vector<ActivityRow>& keys,
                                     bool with_user) {
    // `keys` is the vector of the list being filled. It is emptied at once, so that an early
    // return leaves no keys without rows.
    keys.clear();
    std::vector<ListRow> rows;
    const rt::OpenGuard open(*Access::ACTIVITEIT, {.report = false, .keep_position = true});
    if (!open) return rows;
    rt::View view(*Access::ACTIVITEIT);
    view.order(&key);
    view.filter(filter);
    if (view.first(rows_read) != Status::Ok) return rows;
    // Each user's name and the signed-on user's right on his agenda, read once per list.
    std::map<std::string, std::pair<std::string, std::uint8_t>> names;
    for (int i = 0; i < view.size(); ++i) {
      const auto& a = static_cast<const ACTIVITEIT&>(view.row(i));
      const int marker = static_cast<int>(a.MARKER.value());
      const bool marked = marker >= 1 && marker <= 6;
      ListRow row;
      // The cells follow the columns of crm_spec: date with the marker's icon, time, subject, the
      // done tick and, for the relation's list, the user. A marker outside 1 to 6 gets no icon and
      // is not used as an index for its text.
      row.cells.push_back({.text = text_of(static_cast<rt::DateNum>(a.DATUMSTART.get_int())), .icon = marked ? marker : 0,
                           .tooltip = marked ? rt::stripped(GLO::TEKSTMARKER[marker].get()) : std::string()});
      row.cells.push_back({.text = text_of_time(static_cast<rt::TimeNum>(a.TIJDSTART.get_int()))});
      row.cells.push_back({.text = rt::stripped(a.ONDERWERP.str())});
      row.cells.push_back({.icon = a.VOLTOOID.value() != 0 ? done_icon : 0});
      const std::string user = rt::stripped(a.GEBRUIKER.str());
      auto known = names.find(user);
      // A page of 200 activities of three users takes three lookups of name and right, not 200.
      if (known == names.end()) known = names.emplace(user, user_of(user)).first;
      if (with_user) row.cells.push_back({.text = known->second.first});
      rows.push_back(std::move(row));
      keys.push_back({static_cast<std::int32_t>(a.NUMMER.value()), static_cast<std::int32_t>(a.RELATIE.value()),
                      known->second.second});
    }
    return rows;
  }

  // The name and the level on the agenda of `code`. An unknown user gives an empty name; the USERS
  // buffer is put back as it was.
  static std::pair<std::string, std::uint8_t> user_of(const std::string& code) {
    std::string name;
    const rt::OpenGuard open(*Access::USERS, {.report = false, .keep_position = true});
    if (open) {
      const rt::FileManager::State before = Access::USERS->save_state();
      USR.clear();
      USR.CODE = code;
      if (Access::USERS->try_fetch(USR.CodeKey) == Status::Ok) name = rt::stripped(USR.NAAM.str());
      Access::USERS->restore_state(before);
    }
    return {name, Ovlogic::GETGEDEELDEAGENDA(code)};
  }

  // Replaces the rows of a list and keeps the selection near its place: -1 becomes the first row,
  // a row past the new end the last, and an empty list gets -1. With 5 rows left, a selection of 7
  // becomes 4.
  void put_rows(const char* name, std::vector<ListRow> rows) {
    rt::ui::ListData& list = window().change(id(name)).list;
    const int selected = list.selected;
    list.rows = std::move(rows);
    list.selected = list.rows.empty() ? -1 : std::clamp(selected, 0, static_cast<int>(list.rows.size()) - 1);
    // The rows given are all the list will get, so it has nothing to fetch by scrolling.
    list.at_top = list.at_bottom = true;
  }

  void read_tasks() {
    // The time is not filtered on, so appointments are listed here beside the tasks. The date key
    // carries the range; with date_from 0 it starts at the first activity there is.
    std::vector<rt::Filter> parts{rt::Filter::where(ACT.GEBRUIKER, rt::Filter::Op::Eq, s_.owner, true),
                                  rt::Filter::where(ACT.DATUMSTART, rt::Filter::Op::Ge, std::int64_t{s_.date_from}),
                                  rt::Filter::where(ACT.DATUMSTART, rt::Filter::Op::Le, std::int64_t{s_.date})};
    // "Voltooid" off leaves the activities that are still open.
    if (s_.choices.done == 0) parts.push_back(rt::Filter::where(ACT.VOLTOOID, rt::Filter::Op::Eq, 0));
    put_rows("?BROWSE:TAKEN", activity_rows(rt::Filter::all(std::move(parts)), ACT.DatumKey, s_.tasks, false));
  }

  // The current relation's activities; without a relation those that have none.
  void read_activities() {
    std::vector<rt::Filter> parts{
        rt::Filter::where(ACT.RELATIE, rt::Filter::Op::Eq, std::int64_t{s_.choices.relation})};
    // done2 belongs to the relation's list and is separate from the tasks' choice, so the two
    // lists can differ in showing completed activities.
    if (s_.choices.done2 == 0) parts.push_back(rt::Filter::where(ACT.VOLTOOID, rt::Filter::Op::Eq, 0));
    put_rows("?BROWSE:ACTIVITEITEN", activity_rows(rt::Filter::all(std::move(parts)),
                                   // The relation's key holds no row without a relation.
                                   s_.choices.relation != 0 ? ACT.RelatieKey : ACT.DatumKey, s_.activities, true));
  }

  // The caption reaches the screen through its binding to s_.month, the chosen day as the grid's
  // value. take_accepted reads a picked day back in the same form.
  void show_calendar() {
    rt::ui::Window& w = window();
    s_.month = month_caption(s_.date);
    w.set_value(id("?KALENDER"), std::to_string(s_.date));
  }

  void show_agenda() {
    // First of all, since the cells in use, the widths and the buttons below depend on what was
    // read.
    fill();
    rt::ui::Window& w = window();
    const ControlId grid = id("?BROWSE:AGENDA");
    rt::ui::ListData& list = w.change(grid).list;
    const int total = static_cast<int>(s_.slots.size());
    const int page = std::max(1, list.page_size);
    // Clamping needs at least one slot, which agenda_slots gives for the sizes that can be chosen
    // here.
    s_.slot = std::clamp(s_.slot, 0, total - 1);
    if (s_.slot < s_.top) s_.top = s_.slot;
    // The top moves no further than needed to show the selected slot: with a page of 16, top 16
    // and slot 40, the top becomes 25 and slot 40 the last row.
    if (s_.slot >= s_.top + page) s_.top = s_.slot - page + 1;
    // Keeps a full page at the end of the day, also after the window has grown. A page longer than
    // the day starts at 0.
    s_.top = std::clamp(s_.top, 0, std::max(0, total - page));
    std::vector<ListRow> rows;
    for (int k = s_.top; k < std::min(total, s_.top + page); ++k) {
      const AgendaSlot& slot = s_.slots[static_cast<std::size_t>(k)];
      ListRow row;
      row.cells.push_back({.text = text_of_time(slot.start)});
      for (const AgendaCell& c : slot.cells)
        row.cells.push_back({.text = c.subject, .second_line = c.second_line, .icon = c.marker, .tooltip = c.marker_text});
      rows.push_back(std::move(row));
    }
    list.rows = std::move(rows);
    // The list knows just the page, so the selection is given relative to its top and
    // take_new_selection adds the top again. The fields below tell it how much of the day lies
    // above and in total.
    list.selected = s_.slot - s_.top;
    list.at_top = s_.top == 0;
    list.at_bottom = s_.top + page >= total;
    list.rows_before = s_.top;
    list.rows_total = total;
    // The cells in use share the grid's width; those not in use are hidden.
    const int width = cell_width(list.columns.size() > 1 ? 334 : 0, s_.cells);
    for (std::size_t c = 1; c < list.columns.size(); ++c)
      list.columns[c].width = static_cast<int>(c) <= s_.cells ? width : 0;
    // Worked out after the fill, because a new day can make the selected cell empty or filled.
    const ButtonStates b = agenda_buttons();
    w.enable(id("?AgendaRaadplegen"), b.view);
    w.enable(id("?AgendaToevoegen"), b.insert);
    w.enable(id("?AgendaWijzigen"), b.change);
    w.enable(id("?AgendaVerwijderen"), b.remove);
    // "?ActToevoegen" is among these because a new activity goes into the shown owner's agenda, as
    // task_action has it.
    for (const char* name : {"?TakenToevoegen", "?TakenWijzigen", "?TakenVerwijderen", "?ActToevoegen"})
      w.enable(id(name), s_.level >= 2);
    // A relation's activity is changed as far as the agenda of its user is shared.
    const int act = w.control(id("?BROWSE:ACTIVITEITEN")).list.selected;
    // The same rule as in task_action: no row means level 0, which disables the three buttons.
    const std::uint8_t row_level =
        act >= 0 && act < static_cast<int>(s_.activities.size()) ? s_.activities[static_cast<std::size_t>(act)].level : 0;
    w.enable(id("?ActWijzigen"), row_level >= 2);
    w.enable(id("?ActVerwijderen"), row_level >= 2);
    w.enable(id("?ActRaadplegen"), row_level >= 1);
  }

  // The calendar goes first, so the caption is up to date when display draws the bound controls.
  void show_all() {
    show_calendar();
    show_agenda();
    window().display();
  }

  Crm& s_;
};

// The users whose agenda the signed-on user may see, as the owner list offers them.
std::string owner_choices() {
  // Called while the window's description is built, so users and grants are those of that moment.
  // If the file cannot be read, the list is empty.
  std::string choices;
  const rt::OpenGuard open(*Access::USERS, {.report = false});
  if (!open) return choices;
  rt::View view(*Access::USERS);
  view.order(&USR.CodeKey);
  if (view.first(rows_read) != Status::Ok) return choices;
  for (int i = 0; i < view.size(); ++i) {
    const auto& u = static_cast<const USERS&>(view.row(i));
    const std::string code = rt::stripped(u.CODE.str());
    if (Ovlogic::GETGEDEELDEAGENDA(code) == 0) continue;
    std::string name = rt::stripped(u.NAAM.str());
    // A "|" separates the entries of a drop list, so one inside a name would split it in two.
    std::replace(name.begin(), name.end(), '|', ' ');
    // Name and code in turn, the code marked by "#": "Gebruiker 1|#U1|Gebruiker 2|#U2". The code
    // is what ends up in owner_choice.
    choices += (choices.empty() ? "" : "|") + name + "|#" + code;
  }
  return choices;
}

// The relation's document folder: its files by the filter chosen, opened with the desktop's
// program.
rt::ui::ControlSpec files_tab(Crm& s) {
  using namespace rt::ui;
  // The columns are bound to s.month, yet their cells do not come from it: put_rows gives the list
  // finished rows. The same goes for the other lists of the window.
  ControlSpec t = tab("Bestanden", {
      row({prompt("Filter:"), drop_list("?LOC:FILTER", bind(s.choices.filter),
                                        "Alle bestanden|#A|PDF bestanden|#P|Word documenten|#W|Excel werkbladen|#X")}),
      list("?BROWSE:BESTANDEN", {column("Bestand", bind(s.month), 160), column("Datum", bind(s.month), 50),
                                 column("Tijd", bind(s.month), 30)},
           8),
      row({button("?BestandOpenen", "Openen").icon("Icons\\file_manager.ico").tip("Geselecteerde bestand openen")}),
  });
  // Named so that load_relation can enable the tab by the relation's kind and the user's right.
  t.control.name = "?TabBestanden";
  return t;
}

// A tab of the relation's documents: a status choice (where it has one), the list and its
// buttons, named after `prefix` ("?FacToevoegen").
rt::ui::ControlSpec documents_tab(const char* name, const char* text, const char* list_name, const std::string& prefix,
                                  std::vector<rt::ui::ColumnSpec> columns, std::optional<rt::ui::ControlSpec> status,
                                  const char* insert_tip) {
  using namespace rt::ui;
  std::vector<ControlSpec> children;
  if (status) children.push_back(row({prompt("Status:"), std::move(*status)}));
  ControlSpec l = list(list_name, std::move(columns), 8);
  // Icon 1 is the note and icon 2 the cross, the numbers that read_documents puts in the first
  // column.
  l.icons({"Icons\\note.ico", "Icons\\cross.ico"});
  children.push_back(std::move(l));
  // The words after the prefix are the actions document_button compares with, so the two must
  // change together.
  children.push_back(row({button("?" + prefix + "Raadplegen", "Raadplegen"), button("?" + prefix + "Toevoegen", "Toevoegen").tip(insert_tip),
                          button("?" + prefix + "Wijzigen", "Wijzigen"), button("?" + prefix + "Verwijderen", "Verwijderen"),
                          button("?" + prefix + "Notitie", "Notitie").icon("Icons\\note.ico").tip("Notitie bewerken")}));
  ControlSpec t = tab(text, std::move(children));
  t.control.name = name;
  return t;
}

// Describes the window in three columns: calendar, agenda with tasks, and relation. The bindings
// point into `s`, which must therefore stay in place while the window exists.
rt::ui::WindowSpec crm_spec(Crm& s) {
  using namespace rt::ui;
  const auto button_with = [](const char* name, const char* text, const char* tip) {
    return button(name, text).tip(tip);
  };
  WindowSpec spec{.caption = "CRM", .icon = "Icons\\calendar.ico", .resizable = true};
  // Asked for so that take_event gets them and can move between the cells of a slot.
  spec.keys = {plain(KeyCode::Left), plain(KeyCode::Right)};

  ControlSpec calendar = group("", {
      string("?MAAND", bind(s.month)),
      month_grid("?KALENDER", s.date),
      row({button_with("?VORIGJAAR", "<<", "Vorig jaar"), button_with("?VORIGEMAAND", "<", "Vorige maand"),
           button_with("?VANDAAG", "Vandaag", "Vandaag"), button_with("?VOLGENDEMAAND", ">", "Volgende maand"),
           button_with("?VOLGENDJAAR", ">>", "Volgend jaar")}),
      drop_list("?LOC:GEBRUIKERNAAM", bind(s.owner_choice), owner_choices()).tip("Selecteer een gebruiker"),
      button("?AGENDADELEN", "Agenda delen").icon("Icons\\group.ico").tip("Agenda delen met andere personen"),
      list("?BROWSE:USERS:DELEN", {column("Agenda delen met", bind(s.owner), 100)}, 6)
          .icons({"Icons\\cross.ico", "Icons\\tick.ico", "Icons\\equal.ico"})
          .hidden(),
  });

  std::vector<ColumnSpec> agenda_columns{column("Tijd", bind(s.month), 28)};
  // The first cell starts at the 300 that cell_width gives for one column, the others hidden at 0;
  // show_agenda sets the widths again at each redraw.
  for (int c = 0; c < cells_per_slot; ++c) agenda_columns.push_back(column("Onderwerp", bind(s.month), c == 0 ? 300 : 0));
  ControlSpec agenda = list("?BROWSE:AGENDA", std::move(agenda_columns), 16);
  agenda.icons(agenda_icons);
  ControlSpec tasks = list("?BROWSE:TAKEN", {column("Datum", bind(s.month), 50), column("Tijd", bind(s.month), 28),
                                              column("Onderwerp", bind(s.month), 200), column("", bind(s.month), 12)},
                           16);
  tasks.icons(agenda_icons);
  ControlSpec days = sheet("?SHEET:AGENDA", {
      tab("Agenda", {row({prompt("Indeling:"),
                          drop_list("?LOC:INDELING", bind(s.minutes_choice),
                                    "60 minuten|#60|30 minuten|#30|15 minuten|#15|10 minuten|#10|5 minuten|#5")
                              .tip("Wijzig agenda indeling")}),
                     std::move(agenda),
                     row({button_with("?AgendaRaadplegen", "Raadplegen", "Geselecteerde afspraak raadplegen"),
                          button_with("?AgendaToevoegen", "Toevoegen", "Een nieuwe afspraak toevoegen"),
                          button_with("?AgendaWijzigen", "Wijzigen", "Geselecteerde afspraak wijzigen"),
                          button_with("?AgendaVerwijderen", "Verwijderen", "Geselecteerde afspraak verwijderen")})}),
      tab("Taken", {std::move(tasks),
                    row({check("?LOC:OUD", "Oud", bind(s.choices.old)).tip("Toon oudere taken"),
                         check("?LOC:VOLTOOID", "Voltooid", bind(s.choices.done)).tip("Toon voltooide taken"),
                         check("?LOC:RELATIESYNC", "Auto", bind(s.choices.sync))
                             .tip("Synchroniseer klant info op basis van geselecteerde taak of afspraak")}),
                    row({button_with("?TakenRaadplegen", "Raadplegen", "Geselecteerde taak raadplegen"),
                         button_with("?TakenToevoegen", "Toevoegen", "Een nieuwe taak toevoegen"),
                         button_with("?TakenWijzigen", "Wijzigen", "Geselecteerde taak wijzigen"),
                         button_with("?TakenVerwijderen", "Verwijderen", "Geselecteerde taak verwijderen")})}),
  });

  // Five columns against the four of the tasks: the last one is the user's name, which
  // activity_rows adds when `with_user` is set.
  ControlSpec activities = list("?BROWSE:ACTIVITEITEN", {column("Datum", bind(s.month), 50),
                                                          column("Tijd", bind(s.month), 28),
                                                          column("Onderwerp", bind(s.month), 160),
                                                          column("", bind(s.month), 12),
                                                          column("Gebruiker", bind(s.month), 80)},
                                10);
  activities.icons(agenda_icons);
  ControlSpec relation = group("", {
      row({button("?KLANT", "").icon("Icons\\user_green.ico").tip("Selecteer een klant"),
           button("?PROSPECT", "").icon("Icons\\user_orange.ico").tip("Selecteer een prospect"),
           button("?LEVERANCIER", "").icon("Icons\\user_red.ico").tip("Selecteer een leverancier"),
           button("?STAMGEGEVENS", "").icon("Icons\\user_green.ico").tip("Wijzigen/raadplegen stamgegevens"),
           button("?WORD", "").icon("Icons\\word.ico")
               .tip("Open Microsoft Word document en plaats de n.a.w. gegevens in het document"),
           button("?PRIJSLIJST", "").icon("Icons\\money_euro.ico").tip("Toon conditionele prijslijst"),
           button("?GROOTBOEKKAART", "").icon("Icons\\application_view_detail.ico").tip("Toon grootboekkaart"),
           button("?OPENPOSTEN", "").icon("Icons\\coins_green.ico").tip("Toon openstaande posten"),
           button("?OMZETGRAFIEK", "").icon("Icons\\chart_bar.ico").tip("Toon omzetgrafiek"),
           button("?RELATIEHISTORIE", "").icon("Icons\\database_go.ico").tip("Toon historie"),
           button("?HERINNERING", no_memo).icon("Icons\\bell.ico")}),
      string("?ADRESLABEL", bind(s.address)).lines(7),
      sheet("?SHEET:PERSOON",
            {tab("Contactpersonen",
                 {list("?BROWSE:PERSOON", {column("Contactpersoon", bind(s.month), 120), column("Voornaam", bind(s.month), 60),
                                           column("Emailadres", bind(s.month), 100), column("Mobiel", bind(s.month), 60)},
                       5),
                  row({button_with("?PerRaadplegen", "Raadplegen", "Geselecteerde contactpersoon raadplegen"),
                       button_with("?PerToevoegen", "Toevoegen", "Een nieuwe contactpersoon toevoegen"),
                       button_with("?PerWijzigen", "Wijzigen", "Geselecteerde contactpersoon wijzigen"),
                       button_with("?PerVerwijderen", "Verwijderen", "Geselecteerde contactpersoon verwijderen"),
                       button("?PerEmail", "E-mail").icon("Icons\\email_go.ico")
                           .tip("Verstuur een e-mail aan de geselecteerde persoon")})})}),
      sheet("?CURRENTTAB", {
          tab("Activiteiten", {std::move(activities),
                               check("?LOC:VOLTOOID2", "Voltooid", bind(s.choices.done2)).tip("Toon voltooide activiteiten"),
                               row({button_with("?ActRaadplegen", "Raadplegen", "Geselecteerde activiteit raadplegen"),
                                    button_with("?ActToevoegen", "Toevoegen", "Een nieuwe activiteit toevoegen"),
                                    button_with("?ActWijzigen", "Wijzigen", "Geselecteerde activiteit wijzigen"),
                                    button_with("?ActVerwijderen", "Verwijderen", "Geselecteerde activiteit verwijderen")})}),
          files_tab(s),
          documents_tab("?TabFacturen", "Facturen", "?BROWSE:VERKOOPFACTUUR", "Fac",
                        {column("Nummer", bind(s.month), 50), column("Datum", bind(s.month), 50),
                         column("Bedrag", bind(s.month), 60), column("Referentie", bind(s.month), 100)},
                        {}, "Een nieuwe factuur aanmaken"),
          documents_tab("?TabOrders", "Orders/offertes", "?BROWSE:VERKOOPORDER", "Ord",
                        {column("Nummer", bind(s.month), 40), column("Datum", bind(s.month), 50),
                         column("Leverdatum", bind(s.month), 50), column("Referentie", bind(s.month), 80),
                         column("Opmerking", bind(s.month), 80)},
                        drop_list("?LOC:ORDERSTATUS", bind(s.order_status),
                                  "Offertes|#0|Orders|#4|Backorders|#5|Historie|#9"),
                        "Een nieuwe order/offerte aanmaken"),
          documents_tab("?TabAanvragen", "Orders/aanvragen", "?BROWSE:INKOOPORDER", "Ink",
                        {column("Nummer", bind(s.month), 50), column("Datum", bind(s.month), 50),
                         column("Leverdatum", bind(s.month), 50), column("Referentie", bind(s.month), 80),
                         column("Bevestiging", bind(s.month), 80)},
                        drop_list("?LOC:INKOOPORDERSTATUS", bind(s.purchase_status),
                                  "Aanvragen|#0|Orders|#2|Te ontvangen|#4|Historie|#9"),
                        "Een nieuwe order/aanvraag aanmaken"),
      }),
  });
  spec.controls.push_back(row({std::move(calendar), std::move(days), std::move(relation)}));
  spec.controls.push_back(button("?Sluiten", "Sluiten").tip("Venster sluiten"));
  return spec;
}

}  // namespace

// Without a preferences file the defaults of CrmChoices stand. Each value that is read has its own
// range and fallback, so a damaged setting costs that one choice and not the rest.
CrmChoices read_crm_choices() {
  CrmChoices c;
  const std::string file = CON::VOORKEUREN.get();
  if (file.empty()) return c;
  const rt::IniFile ini{std::filesystem::path(file)};
  const std::string user = GLO::USER.get();
  const auto get = [&](const char* key) { return ovlogic::read_user_setting(ini, user, key); };
  c.relation = number_in(get("CrmRelatie"), 0, 2147483647, 0);
  const int minutes = number_in(get("CrmIndeling"), 5, 60, 30);
  // The range alone would let through 20 or 45, which the drop list does not offer; such a size
  // becomes 30.
  c.minutes = minutes == 60 || minutes == 30 || minutes == 15 || minutes == 10 || minutes == 5 ? minutes : 30;
  c.sync = static_cast<std::uint8_t>(number_in(get("CrmRelSync"), 0, 1, 1));
  c.done = static_cast<std::uint8_t>(number_in(get("CrmVoltooid"), 0, 1, 1));
  c.old = static_cast<std::uint8_t>(number_in(get("CrmOud"), 0, 1, 0));
  c.done2 = static_cast<std::uint8_t>(number_in(get("CrmVoltooid2"), 0, 1, 1));
  const std::string filter = rt::stripped(get("CrmFilter"));
  // A filter other than P, W or X, also an empty one, becomes "A", all files.
  c.filter = filter == "P" || filter == "W" || filter == "X" ? filter : "A";
  c.order_status = number_in(get("CrmOrder"), 0, 9, 4);
  c.sort = number_in(get("CrmSorteer"), 0, 9, 1);
  return c;
}

// Writes the same keys that read_crm_choices reads, under the user's own section, so a choice
// added to one must be added to the other.
void keep_crm_choices(const CrmChoices& c) {
  const std::string file = CON::VOORKEUREN.get();
  if (file.empty()) return;
  rt::IniFile ini{std::filesystem::path(file)};
  const std::string section = ovlogic::user_section(GLO::USER.get());
  ini.put(section, "CrmRelatie", std::to_string(c.relation));
  ini.put(section, "CrmIndeling", std::to_string(c.minutes));
  ini.put(section, "CrmRelSync", std::to_string(c.sync));
  ini.put(section, "CrmVoltooid", std::to_string(c.done));
  ini.put(section, "CrmOud", std::to_string(c.old));
  ini.put(section, "CrmVoltooid2", std::to_string(c.done2));
  ini.put(section, "CrmFilter", c.filter);
  ini.put(section, "CrmOrder", std::to_string(c.order_status));
  ini.put(section, "CrmSorteer", std::to_string(c.sort));
}

}  // namespace ovcontact

// Sets up the state, builds the window on it, applies the rights and runs it. The order s, w, m
// matters: the window is bound to the state and the manager refers to both, and they are destroyed
// in reverse.
void MainCRM() {
  ovlogic::run_window({Relate::ACTIVITEIT, Relate::USERS}, Ovcontact::settings(), [](const rt::ui::Call&) {
    ovcontact::Crm s;
    s.choices = ovcontact::read_crm_choices();
    s.date = rt::today();
    // The same rule as when "Oud" is switched in the window: 0 for all earlier tasks, else the day
    // shown.
    s.date_from = s.choices.old != 0 ? 0 : s.date;
    s.owner = rt::stripped(GLO::USER.get());
    s.owner_choice = s.owner;
    // The window opens on the user's own agenda, where he may do everything; choose_owner sets the
    // level for a colleague's.
    s.level = 2;
    // The drop lists are bound to texts, so the stored numbers are copied into them before the
    // window is built.
    s.minutes_choice = std::to_string(s.choices.minutes);
    s.order_status = std::to_string(s.choices.order_status);
    rt::ui::Window w(ovcontact::crm_spec(s));
    ovcontact::CrmWindow m(w, s);
    m.set_close_control(w.id_of("?Sluiten"), rt::ui::Response::Completed);
    // Choosing customers and prospects, and suppliers, each need their right.
    if (Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), 46) != 0) {
      // load_relation does not enable these buttons again, so what is disabled here before the run
      // lasts as long as the window.
      w.disable(w.id_of("?KLANT"));
      w.disable(w.id_of("?PROSPECT"));
    }
    if (Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), 48) != 0) w.disable(w.id_of("?LEVERANCIER"));
    // The contact persons are there only with their right.
    if (Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), 50) != 0) w.hide(w.id_of("?SHEET:PERSOON"));
    // The documents' tabs each need their right.
    for (const auto& [right, tab] : {std::pair{201, "?TabFacturen"}, std::pair{250, "?TabOrders"}, std::pair{300, "?TabAanvragen"}})
      if (Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), static_cast<std::int16_t>(right)) != 0) w.disable(w.id_of(tab));
    rt::ui::Resizer resizer(m);
    // The agenda takes up the space when the window is made larger; its Resize event then redraws
    // it with a longer page.
    resizer.set_strategy(w.id_of("?BROWSE:AGENDA"), rt::ui::Grow::Both);
    const rt::ui::Response r = m.run();
    // Stored however the window was closed, since the choices are habits of the user and not data
    // to confirm.
    ovcontact::keep_crm_choices(s.choices);
    return rt::ui::completed_or_cancelled(r);
  });
}
