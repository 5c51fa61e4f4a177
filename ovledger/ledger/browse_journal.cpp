/*
 * Shows the journal entries of one journal and year in a list with period tabs, and starts the
 * windows that add, change, delete, copy, print and import them. BrowseDagboekJournaal opens the
 * tables, has the user pick a permitted journal and runs the declaration that journal_entries_list
 * builds from the DGB record left by that choice. One shared ListState ties the parts together:
 * controls and tabs write year, journal and period, the filter reads them, and row_values fills
 * the members the columns are bound to. The journal's kind decides columns, buttons and tabs, so
 * it is renewed before the layout.
 */
#include "ovledger/ledger/browse_journal.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/procedures.h"
#include "ovcodes/finance/dagboek.h"
#include "ovledger/ledger/copy_entry.h"
#include "ovledger/ledger/entry_form.h"
#include "ovledger/ledger/journal_access.h"
#include "ovledger/ledger/quick_entry.h"
#include "ovledger/ovledger.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/ledger.h"
#include "ovlogic/lookups.h"
#include "ovlogic/memo_systeem.h"
#include "ovlogic/periods.h"
#include "ovlogic/procedure_names.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "runtime/core/date.h"
#include "runtime/core/text.h"
#include "runtime/data/filter.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/list.h"
#include "runtime/ui/window.h"

namespace ovledger {

namespace browse_journal_detail {

using rt::Decimal;
using rt::Filter;
using rt::ui::Align;
using rt::ui::ListControl;
using rt::ui::ListHandle;
using rt::ui::Request;
using rt::ui::Response;
using Op = rt::Filter::Op;

// The windows of other subsystems it opens, called by name: each may come later than the list.
constexpr std::string_view print_window = ovlogic::procedures::PresetDagboekJournaal;
constexpr std::string_view import_window = ovlogic::procedures::ImporterenDagafschriftCAMT;
constexpr std::string_view received_2017 = ovlogic::procedures::SelectOntvangenFactuur2017;
constexpr std::string_view received_before = ovlogic::procedures::SelectOntvangenFactuur;

// The list's icons, numbered from 1.
const std::vector<std::string> list_icons = {
    "~Icons\\exclamation.ico", "~Icons\\flag_blue.ico",   "~Icons\\flag_green.ico", "~Icons\\flag_orange.ico",
    "~Icons\\flag_purple.ico", "~Icons\\flag_red.ico",    "~Icons\\flag_yellow.ico", "~Icons\\note.ico"};
// Places in list_icons counted from 1, so 0 is free to mean no icon. Reordering that list means
// changing these two and the numbers in journal_marker_icon.
constexpr int icon_warning = 1, icon_note = 8;
constexpr int legend_entries = 1;

// The place in this array is the period number: 0 is the whole year, 3 is March. The tabs are
// built in this order, which lets the tab index and the period stand for each other.
const std::array<const char*, 13> tab_texts = {"Jaar", "Jan", "Feb", "Mrt", "Apr", "Mei", "Jun",
                                               "Jul",  "Aug", "Sep", "Okt", "Nov", "Dec"};

// Lives as long as the list declaration, whose callbacks share its ownership. Columns, controls
// and the filter refer to its members directly, so it must not be copied or replaced while the
// list runs.
struct ListState {
  std::int16_t year = 0;
  std::uint8_t journal = 0;
  std::uint8_t period = 0;
  char kind = ' ';
  bool stock_financial = false;  // "InkoopVoorraadFinancieel" is "M"
  std::int32_t received = 0;     // the received invoice handed to the next new entry
  bool quick = false;            // the next new entry is booked quickly
  // The row being built.
  Decimal debit, credit, difference;
  // An icon of 0 shows none. These are overwritten row by row in row_values, which therefore has
  // to set them on both outcomes, or a row would show the mark of the one before it.
  int marker_icon = 0, note_icon = 0, difference_icon = 0;
  std::string marker_tip, note_tip, blank;
};

char kind_of(std::uint8_t journal) { return ovlogic::journal_kind(journal); }

// Asked both when Kopiëren is offered and when its button is enabled, so that the two cannot
// disagree.
bool copies(char kind) { return kind == 'I' || kind == 'M' || kind == 'O'; }

// The columns each kind of journal shows, by place: the relation, name to invoice, and the
// statement balances.
void apply_layout(ListState& s, rt::ui::Window& w) {
  const rt::ui::ControlId list = w.find("?Browse");
  if (list == 0) return;
  std::vector<rt::ui::ListColumn>& c = w.change(list).list.columns;
  // The places below run up to 13, and the widths are written without a bounds check, so a shorter
  // column list is left untouched.
  if (c.size() < 14) return;
  const auto widths = [&c](std::size_t from, std::vector<int> values) {
    for (std::size_t i = 0; i < values.size(); ++i) c[from + i].width = values[i];
  };
  const bool trade = s.kind == 'V' || s.kind == 'I';
  const bool statement = s.kind == 'K' || s.kind == 'B';
  // Both branches write the same places, 4 to 9, because the window keeps the widths of the
  // previously chosen journal. A width set in one branch alone would linger after a switch.
  if (trade) {
    c[4].header = s.kind == 'V' ? "Debiteur" : "Crediteur";
    c[4].width = 40;
    widths(5, {140, 50, 50, 21, 40});
  } else {
    // A telebanking entry's relation and amounts say nothing of the entry as a whole either.
    c[4].width = 0;
    widths(5, {0, 0, 0, 0, 0});
  }
  // Beginsaldo, Eindsaldo and T-boeking, at places 11 to 13.
  widths(11, statement ? std::vector<int>{60, 60, 60} : std::vector<int>{0, 0, 0});
  const auto show = [&w](const char* name, bool on) {
    if (const rt::ui::ControlId id = w.find(name)) w.hide(id, !on);
  };
  // These three buttons are declared hidden and become visible here, by name, so a renamed control
  // silently stays hidden.
  show("?Snelboeken", s.kind == 'I');
  show("?OntvangenFacturen", s.kind == 'I');
  show("?Importeren", s.kind == 'B');
}

// The values are given as functions over the state, so a changed year, journal or tab counts
// without rebuilding the filter. With period 0 the last condition drops out and the whole year
// shows. The pointer is not owning: the caller keeps the state alive.
Filter selection_of(ListState* s) {
  return Filter::all({
      Filter::where(DBJ.BOEKJAAR, Op::Eq, [s] { return Filter::Value(std::int64_t{s->year}); }),
      Filter::where(DBJ.DAGBOEK, Op::Eq, [s] { return Filter::Value(std::int64_t{s->journal}); }),
      Filter::where(DBJ.PERIODE, Op::Eq, [s] { return Filter::Value(std::int64_t{s->period}); }).only_if([s] {
        return s->period != 0;
      }),
  });
}

void row_values(ListState& s) {
  // Line 0 comes with the row; a missing one is a cleared record, which counts as 0.
  const Decimal amount = GBJ.BEDRAG.value();
  const Decimal foreign = GBJ.BEDRAGVV.value();
  s.debit = Decimal(0);
  s.credit = Decimal(0);
  if (s.kind == 'I' || s.kind == 'V') {
    // Both currency codes are stripped before comparing, as trailing blanks would otherwise make
    // equal codes differ. An entry without a currency counts as one in the administration's own.
    const std::string currency = rt::stripped(DBJ.VALUTA.str());
    const JournalRowAmounts a =
        journal_row_amounts(amount, foreign, !currency.empty() && currency != rt::stripped(GLO::ADMINVALUTA.get()));
    s.debit = a.debit;
    s.credit = a.credit;
  }
  s.difference = Decimal(0);
  s.difference_icon = 0;
  // Only entries with this field set have their balances compared; for others the zero and the
  // empty icon set just above remain.
  if (DBJ.INVOERCONTROLE.value() != 0) {
    s.difference = DBJ.EINDSALDO.value() - DBJ.BEGINSALDO.value();
    if (counter_booking_differs(DBJ.BEGINSALDO.value(), DBJ.EINDSALDO.value(), amount, foreign))
      s.difference_icon = icon_warning;
  }
  // The joined note counts only if it carries both this code and this entry's ID, so a record that
  // does not belong to the row gives no icon.
  const bool note = rt::stripped(MMS.CODE.str()) == "DBJ" && MMS.ID.value() == DBJ.ID.value();
  s.note_icon = note ? icon_note : 0;
  s.note_tip = note ? rt::fit_string(MMS.MEMO.str(), 40) : "";
  const std::int64_t marker = DBJ.MARKER.value();
  s.marker_icon = journal_marker_icon(marker);
  // The marker serves as an array index only after its icon proved to be non-zero, which limits it
  // to 1 to 6. Testing the marker itself would let other values reach the array.
  s.marker_tip = s.marker_icon != 0 ? rt::stripped(GLO::LEGENDA[legend_entries][static_cast<int>(marker)].get()) : "";
}

// A new header of the shown year and journal; the entry form (or the quick booking) numbers it.
void prime_header(const ListState& s) {
  // Cleared first, since the buffer still holds the row selected in the list, and its ID and
  // amounts must not pass into a new entry.
  DBJ.clear();
  DBJ.BOEKJAAR = s.year;
  DBJ.DAGBOEK = s.journal;
}

// Both the list's own insert and the two special buttons come through here. The quick flag and the
// received invoice are meant for one entry, so they are reset whatever the answer, and a cancelled
// window leaves nothing behind for the next insert.
Response insert_entry(ListState& s) {
  prime_header(s);
  DGB.clear();
  // The forms take no journal number as an argument; the journal goes along in the header and in
  // this record, which is set to the list's journal again as other windows may have moved it.
  DGB.NUMMER = s.journal;
  (void)Access::DAGBOEK->try_fetch(DGB.NummerKey);
  Response answer = Response::Cancelled;
  if (s.quick) {
    // Reset before the call, so the flag is down already while the window runs.
    s.quick = false;
    answer = ovlogic::call_window([&s] { InsertDagboekJournaal(s.period); }, Request::Insert);
  } else {
    const std::int32_t received = s.received;
    answer = ovlogic::call_window([&s, received] { UpdateDagboekJournaal(s.period, received, 0); }, Request::Insert);
  }
  s.received = 0;
  return answer;
}

Response form_call(ListState& s, Request request) {
  if (request == Request::Insert) return insert_entry(s);
  // Collected before the form runs: they depend on the ID, period and status of the entry, and
  // after a delete the buffer can no longer be relied on for those.
  const std::vector<std::string> keys =
      request == Request::Delete
          ? year_end_keys_of(static_cast<std::int32_t>(DBJ.ID.value()), s.year,
                             static_cast<std::uint8_t>(DBJ.PERIODE.value()), static_cast<std::uint8_t>(DBJ.STATUS.value()))
          : std::vector<std::string>{};
  const Response answer = ovlogic::call_window([&s] { UpdateDagboekJournaal(s.period, 0, 0); }, request);
  s.received = 0;
  // Only a completed delete takes the year-end run's marks of the entry with it.
  if (request == Request::Delete && answer == Response::Completed)
    for (const std::string& key : keys) Ovlogic::DELBASISVAR(GLO::ADMIN.load(), key);
  return answer;
}

void quick_booking(ListState& s, ListHandle& h) {
  // A closed period books nothing, and says nothing.
  if (Ovlogic::CHECKBOEKINGSPERIODE(s.year, s.period, 1) != 0) return;
  // The flag steers insert_entry to the quick window. The insert happens outside the list's own
  // form call, so the list has to be refilled here, and only when something was booked.
  s.quick = true;
  if (insert_entry(s) == Response::Completed) h.refill();
}

void received_invoices(ListState& s, ListHandle& h) {
  const std::string_view window = s.year > 2016 && s.stock_financial ? received_2017 : received_before;
  if (!ovbase::has_procedure(window)) return;
  // Emptied beforehand, because the queue is how the selection window hands back several invoices,
  // and tags left from an earlier use would be taken for a choice.
  GLO::TAGQUEUE.clear();
  ovlogic::set_request(Request::Select);
  (void)ovbase::call_procedure(window, {});
  if (ovlogic::last_response() != Response::Completed) return;
  // Without tags the choice is the single current IKO record, passed by its ID. With tags the
  // number is -1, and the queue itself holds the choice.
  s.received = GLO::TAGQUEUE.empty() ? static_cast<std::int32_t>(IKO.ID.value()) : -1;
  if (insert_entry(s) == Response::Completed) h.refill();
}

// The tab the list opens on: a booking date in March gives 3, the tab Mrt. Kind O has no month
// tabs and starts at 0.
std::uint8_t first_period(const ListState& s) {
  if (s.kind == 'O') return 0;
  return static_cast<std::uint8_t>(rt::month_of(GLO::BOEKINGSDATUM.load()));
}

}  // namespace browse_journal_detail

// Splits a signed amount over two columns, neither of which is ever negative: -121.00 gives debit
// 0 and credit 121.00. A foreign entry shows its foreign amount, so 100.00 with 110.00 foreign
// gives debit 110.00. Zero counts as debit.
JournalRowAmounts journal_row_amounts(const rt::Decimal& amount, const rt::Decimal& foreign, bool foreign_entry) {
  const rt::Decimal shown = foreign_entry ? foreign : amount;
  if (shown < rt::Decimal(0)) return {.debit = rt::Decimal(0), .credit = rt::Decimal(0) - shown};
  return {.debit = shown, .credit = rt::Decimal(0)};
}

bool counter_booking_differs(const rt::Decimal& begin, const rt::Decimal& end, const rt::Decimal& counter,
                             const rt::Decimal& counter_foreign) {
  const rt::Decimal booked = counter_foreign.is_zero() ? counter : counter_foreign;
  return booked != end - begin;
}

// The marker numbers do not follow the order of the icon files, so they are mapped one by one:
// marker 4 is yellow, and the yellow flag stands seventh in list_icons. Anything outside 1 to 6
// gives 0, which row_values also relies on to guard its tooltip lookup.
int journal_marker_icon(std::int64_t marker) {
  // 1 purple, 2 blue, 3 green, 4 yellow, 5 orange, 6 red, by their places in the icons.
  switch (marker) {
    case 1: return 5;
    case 2: return 2;
    case 3: return 3;
    case 4: return 7;
    case 5: return 4;
    case 6: return 6;
    default: return 0;
  }
}

// Names the stored settings that point at this entry as a year-end posting, without removing them.
// An entry of 2025 with status 8 gives ResultaatpostID2025, BalanspostID2025 and
// BalanspostConcept2025; an opening entry gives the last two; an ordinary entry gives none.
std::vector<std::string> year_end_keys_of(std::int32_t id, std::int16_t year, std::uint8_t period, std::uint8_t status) {
  const std::string y = std::to_string(year);
  const bool result_posting = status == 8;
  bool opening = false;
  // Period 0 alone does not make an opening entry: its ID must also be the one stored for that
  // year. Other periods skip the lookup.
  if (period == 0) {
    const std::string stored = Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "BalanspostID" + y);
    opening = !stored.empty() && ovlogic::setting_integer(stored, 0, 2147483647) == id;
  }
  std::vector<std::string> keys;
  if (result_posting) keys.push_back("ResultaatpostID" + y);
  // The opening keys go with the result posting too, so deleting that entry clears the marks of
  // both.
  if (result_posting || opening) {
    keys.push_back("BalanspostID" + y);
    keys.push_back("BalanspostConcept" + y);
  }
  return keys;
}

// Expects the DGB record to hold the chosen journal, and the session's year and booking date to be
// set, as the starting state is read from them once.
rt::ui::ListDecl journal_entries_list() {
  using namespace browse_journal_detail;
  // The callbacks below capture this pointer by value and so keep the state alive after this
  // function returns. The plain references in the bindings and the raw pointer in the filter
  // depend on that.
  auto state = std::make_shared<ListState>();
  ListState& s = *state;
  s.year = GLO::BOEKJAAR.load();
  s.journal = static_cast<std::uint8_t>(DGB.NUMMER.value());
  s.kind = kind_of(s.journal);
  s.stock_financial = rt::stripped(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "InkoopVoorraadFinancieel")) == "M";
  // Comes after the kind, which first_period looks at.
  s.period = first_period(s);

  rt::ui::ListDecl b;
  b.procedure = "BrowseDagboekJournaal";
  b.access = Access::DAGBOEKJOURNAAL;
  b.relate = Relate::DAGBOEKJOURNAAL;
  b.caption = "Journaalposten";
  b.select_caption = b.caption;
  b.icon = "Icons\\balance.ico";
  b.icons = list_icons;
  b.rows_shown = 16;
  // Makes a column whose cell is an icon with a tooltip. Both are bound to state members, so what
  // row_values writes is what the row shows.
  const auto icon_column = [](int& icon, std::string& tip, std::string& blank) {
    return rt::ui::ColumnDecl{.value = rt::ui::bind(blank), .width = 14, .align = Align::Right, .resizable = false,
                              .icon = rt::ui::bind(icon), .tooltip = rt::ui::bind(tip)};
  };
  // apply_layout addresses these by place, so inserting or moving a column means adjusting its
  // numbers. The widths and the header of the relation column are starting values that it
  // overwrites per kind.
  b.columns = {
      icon_column(s.marker_icon, s.marker_tip, s.blank),
      icon_column(s.note_icon, s.note_tip, s.blank),
      {.header = "Stuknr.", .field = &DBJ.STUKNUMMER, .width = 40, .picture = "@n_8b", .align = Align::Right,
       .header_align = Align::Center},
      {.header = "Datum", .field = &DBJ.DATUM, .width = 50, .picture = "@d6-b", .align = Align::Right,
       .header_align = Align::Center, .sort_by = {&DBJ.DATUM, &DBJ.STUKNUMMER}},
      {.header = "Debiteur", .field = &DBJ.RELATIE, .width = 40, .picture = "@n_8b", .align = Align::Right,
       .header_align = Align::Center, .sort_by = {&DBJ.RELATIE, &DBJ.STUKNUMMER}},
      {.header = "Naam", .field = &REL.NAAM, .width = 140, .picture = "@s40", .sortable = true},
      {.header = "Debet", .value = rt::ui::bind(s.debit), .width = 50, .picture = "@n13`2b", .align = Align::Right,
       .header_align = Align::Center},
      {.header = "Credit", .value = rt::ui::bind(s.credit), .width = 50, .picture = "@n13`2b", .align = Align::Right,
       .header_align = Align::Center},
      {.header = "", .field = &DBJ.VALUTA, .width = 21, .picture = "@s3"},
      {.header = "Factuur", .field = &DBJ.FACTUUR, .width = 44, .picture = "@n_10b", .align = Align::Right,
       .header_align = Align::Center, .sort_by = {&DBJ.FACTUUR, &DBJ.STUKNUMMER}},
      {.header = "Omschrijving", .field = &DBJ.OMSCHRIJVING, .width = 120, .picture = "@s30", .sortable = true},
      {.header = "Beginsaldo", .field = &DBJ.BEGINSALDO, .width = 0, .picture = "@n-14`2", .align = Align::Right,
       .header_align = Align::Center},
      {.header = "Eindsaldo", .field = &DBJ.EINDSALDO, .width = 0, .picture = "@n-14`2", .align = Align::Right,
       .header_align = Align::Center},
      {.header = "T-boeking", .value = rt::ui::bind(s.difference), .width = 60, .picture = "@n-14`2",
       .icon = rt::ui::bind(s.difference_icon)},
  };
  // The relation, the note and line 0 (the counter booking, whose amounts the row shows) come
  // with the page, in the page's one read.
  b.joins = {{.table = Access::RELATIE, .key = &REL.NummerKey, .fields = {"RELATIE"}},
             {.table = Access::MEMOSYSTEEM, .key = &MMS.CodeKey, .fields = {"ID"}, .values = {std::string("DBJ")}},
             {.table = Access::GROOTBOEKJOURNAAL, .key = &GBJ.IDkey, .fields = {"ID"}, .after = {std::int64_t{0}}}};
  // The period tabs filter the entries of the year; their order stays the document number's.
  for (std::size_t i = 0; i < tab_texts.size(); ++i)
    b.orders.push_back({.tab = tab_texts[i], .key = &DBJ.BoekjaarKey,
                        .shown = i == 0 ? std::function<bool()>() : std::function<bool()>([state] {
                          // Kind O keeps just the first tab, whose empty function stands for no
                          // condition.
                          return state->kind != 'O';
                        }),
                        .locator = false});
  b.first_tab = [state] { return static_cast<std::size_t>(state->period); };
  b.on_tab = [state](ListHandle& h) {
    // The state must be set from the tab before the rows are read, as the filter takes its period
    // from there. For kind O it is held at 0.
    state->period = state->kind == 'O' ? 0 : static_cast<std::uint8_t>(h.tab());
    apply_layout(*state, h.window());
  };
  b.conditions = selection_of(state.get());
  b.on_row = [state] { row_values(*state); };
  b.before_show = [state](rt::ui::Window& w) { apply_layout(*state, w); };

  // Runs after a change of journal or year. The kind is derived anew first, since the layout
  // follows it, and the period returns to 0 for kind O, or a hidden month tab would go on
  // filtering the entries.
  const auto after_choice = [state](rt::ui::Window& w) {
    state->kind = kind_of(state->journal);
    if (state->kind == 'O') state->period = 0;
    apply_layout(*state, w);
  };
  b.controls = {
      {.kind = ListControl::Kind::DropList, .name = "?DGB:NAAM", .value = rt::ui::bind(s.journal),
       .tooltip = "Selecteer een dagboek", .after = ListControl::After::Refill, .choice_text = &DGB.NAAM,
       .choice_value = &DGB.NUMMER,
       .choice_filter =
           [](rt::View& v) {
             v.filter(Filter::where(DGB.VERVALLEN, Op::Eq, 0));
             // The journals this user may work in, quietly.
             v.filter(std::function<bool()>([] {
               // A journal without a kind is looked up as a blank. A kind that yields no right is
               // left out, as is one for which the user's check returns anything but 0.
               const std::string kind = rt::stripped(DGB.SOORT.str());
               const std::int16_t right = ovlogic::journal_right(kind.empty() ? ' ' : kind[0]);
               return right != 0 && Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), right) == 0;
             }));
           },
       .width = 120, .changed = after_choice},
      {.kind = ListControl::Kind::Spin, .name = "?LOC:BOEKJAAR", .value = rt::ui::bind(s.year), .picture = "@n04",
       .same_row = true, .after = ListControl::After::Refill, .width = 30, .changed = after_choice,
       .low = Ovlogic::GETBOEKJAARLAAG(), .high = Ovlogic::GETBOEKJAARHOOG()},
  };

  b.tips = {.insert = "Een nieuwe journaalpost toevoegen",
            .change = "Geselecteerde journaalpost wijzigen",
            .remove = "Geselecteerde journaalpost verwijderen",
            .view = "Geselecteerde journaalpost raadplegen"};
  b.print = false;
  b.close_text = "Sluiten";
  b.form_call = [state](Request request, ListHandle&) { return form_call(*state, request); };
  b.actions = {
      {.name = "?Kopieren", .text = "Kopiëren", .icon = "Icons\\copy.ico",
       .tooltip = "Geselecteerde journaalpost kopiëren",
       .action = [] { CopyDagboekjournaal(static_cast<std::int32_t>(DBJ.ID.value())); }, .needs_rows = true,
       .menu_text = "Kopiëren", .allowed = [state] { return copies(state->kind); }, .loads_row = true},
      {.name = "?Notitie", .text = "Notitie", .icon = "Icons\\note.ico", .tooltip = "Notitie bewerken",
       .action = [] { Ovlogic::UPDATEMEMOSYSTEEM("DBJ", static_cast<std::int32_t>(DBJ.ID.value())); },
       .needs_rows = true, .menu_text = "Notitie", .loads_row = true},
      {.name = "?Button:Afdrukken", .text = "Afdrukken", .icon = "Icons\\print.ico",
       .tooltip = "Dagboekjournaal afdrukken of exporteren (F5)",
       .action = [state] {
         // The print window receives year and period as text but not the journal, so that goes
         // along as the current DGB record. It is loaded again from the state because the
         // drop-down list reads the same table.
         DGB.clear();
         DGB.NUMMER = state->journal;
         (void)Access::DAGBOEK->try_fetch(DGB.NummerKey);
         (void)ovbase::call_procedure(print_window, {std::to_string(state->year), std::to_string(state->period)});
       },
       .needs_rows = true, .menu_text = "Afdrukken", .allowed = [] { return ovbase::has_procedure(print_window); },
       .key = rt::ui::plain(rt::ui::KeyCode::F5)},
      {.name = "?Snelboeken", .text = "Snelboeken", .icon = "Icons\\wizard.ico",
       .tooltip = "Snelle invoer voor enkelvoudige facturen",
       .with_list = [state](ListHandle& h) { quick_booking(*state, h); }, .hidden = true, .menu_text = "Snelboeken"},
      {.name = "?Importeren", .text = "Importeren", .icon = "Icons\\inbox_download.ico",
       .tooltip = "Bankmutaties inlezen",
       .action = [state] {
         (void)ovbase::call_procedure(import_window, {std::to_string(state->journal), std::to_string(state->year),
                                      std::to_string(state->period)});
       },
       .hidden = true, .menu_text = "Importeren", .allowed = [] { return ovbase::has_procedure(import_window); }},
      {.name = "?OntvangenFacturen", .text = "Ontvangen facturen", .icon = "Icons\\door_in.ico",
       .tooltip = "Kies een nog te ontvangen factuur van een inkooporder",
       .with_list = [state](ListHandle& h) { received_invoices(*state, h); }, .hidden = true, .menu_text = "Orders",
       .allowed = [state] {
         // The same test as in received_invoices, which picks the window to call. If they drifted
         // apart, the button could be offered for a window that is not there.
         return ovbase::has_procedure(state->year > 2016 && state->stock_financial ? received_2017 : received_before);
       }},
  };
  // Kopiëren only where the journal's kind copies, and as Wijzigen can.
  b.on_buttons = [state](ListHandle& h) {
    rt::ui::Window& w = h.window();
    // Wijzigen is looked up for its state, so Kopiëren follows whatever disabled it. If that
    // button is absent, copying is disabled too.
    const rt::ui::ControlId change = w.find("?Wijzigen");
    const bool can_change = change != 0 && w.usable(change);
    if (const rt::ui::ControlId copy = w.find("?Kopieren"))
      w.enable(copy, copies(state->kind) && !h.empty() && can_change);
  };
  return b;
}

}  // namespace ovledger

void BrowseDagboekJournaal() {
  GLOBALREQUEST = 0;
  GLOBALRESPONSE = 0;
  // Held until the function returns, so the tables stay open during the choice of a journal and
  // the whole run of the list. If they cannot be opened, no window appears.
  const rt::OpenGuard tables({Relate::DAGBOEKJOURNAAL, Relate::GROOTBOEKJOURNAAL, Relate::DAGBOEK, Access::RELATIE,
                              Access::MEMOSYSTEEM, Access::INKOOPORDER});
  if (!tables) return;
  // A journal first, until one is allowed or the choice is given up.
  for (;;) {
    if (ovlogic::call_window([] { BrowseDagboek(); }, rt::ui::Request::Select) != rt::ui::Response::Completed) return;
    // An answer of 0 accepts the journal; any other goes back to the choice. The loop leaves the
    // accepted journal in DGB, where journal_entries_list picks it up, so nothing may touch that
    // record in between.
    if (VALIDATEDAGBOEK(static_cast<std::uint8_t>(DGB.NUMMER.value()), 0) == 0) break;
  }
  ovlogic::run_list(ovledger::journal_entries_list(), Ovledger::settings());
}
