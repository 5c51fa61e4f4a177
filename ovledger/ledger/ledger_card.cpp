/*
 * Builds and runs three windows over the ledger lines of a book year: the card of one account,
 * that card beside the list of accounts, and the card of a cost centre. The procedures at the end
 * open the tables, settle a starting account or centre where one is needed, and hand a list
 * declaration to run_list. The callbacks of a declaration share one state object: controls and
 * tabs write it, the filter conditions read it, and a reload recomputes its figures. Both account
 * windows go through declare_card, so a change there shows in both. A selected line leads back to
 * its journal entry.
 */
#include "ovledger/ledger/ledger_card.h"

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/procedures.h"
#include "ovcodes/finance/kostenplaats.h"
#include "ovcodes/finance/schema.h"
#include "ovledger/ledger/entry_form.h"
#include "ovledger/ledger/journal_access.h"
#include "ovledger/ovledger.h"
#include "ovlogic/ledger.h"
#include "ovlogic/lookups.h"
#include "ovlogic/procedure_names.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "runtime/core/text.h"
#include "runtime/data/filter.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/table.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/list.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"

namespace ovledger {

namespace ledger_card_detail {

using rt::Decimal;
using rt::Filter;
using rt::data::Status;
using rt::ui::Align;
using rt::ui::ListControl;
using rt::ui::ListHandle;
using rt::ui::Request;
using rt::ui::Response;
using Op = rt::Filter::Op;

// Windows of other subsystems, called by name: each may come later than the cards.
constexpr std::string_view graph_window = ovlogic::procedures::WindowGrafiekOmzet;
constexpr std::string_view card_print = ovlogic::procedures::PresetGrootboekkaart;
constexpr std::string_view centre_print = ovlogic::procedures::PresetGrootboekKostenplaats;
// GETBEVOEGDHEID answers 0 for a granted right. Right 101 guards opening an entry from a line,
// right 2 the insert, change and delete buttons of the accounts list.
constexpr std::int16_t right_entries = 101, right_accounts = 2;

// The card's header sort by date pages through a key of its own: the account's lines of the
// year in date order, not every line of the account sorted anew for each page.
[[maybe_unused]] const std::string date_order = rt::declared_sort<GROOTBOEKJOURNAAL>({"BOEKJAAR", "REKENING", "DATUM"});

// The position of a text is its period number, with the whole year at 0: card_periods turns the
// tab index straight into periods, so the order must stay as it is.
const std::array<const char*, 13> tab_texts = {"Jaar", "&Jan", "&Feb", "&Mrt", "&Apr", "Me&i", "J&un",
                                               "Ju&l", "Au&g", "&Sep", "&Okt", "&Nov", "&Dec"};

bool entries_refused() { return Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), right_entries) != 0; }

// One object serves a whole window. Controls and amount columns are bound to its fields and the
// callbacks hold it by shared_ptr, which keeps it alive after the function that builds the list
// has returned.
struct CardState {
  std::int32_t account = 0;
  std::int16_t year = 0;
  PeriodRange periods;
  std::uint8_t foreign = 0;
  std::string currency;  // the account's, blank for the administration's
  std::string account_name;
  Decimal debit, credit;  // the row being built
  CardFigures figures;
  // The entries' buttons of the card's list: the list's own, or those of the second list of the
  // accounts window.
  const char* change_button = "?Wijzigen";
  const char* view_button = "?Raadplegen";
};

// The account's name and currency; a foreign view ends with an account without one.
void read_account(CardState& s) {
  // Account 0 means none chosen and skips the fetch. When nothing is found the buffer is cleared a
  // second time, because it still holds the number that was put there for the key.
  SCH.clear();
  SCH.NUMMER = s.account;
  const bool found = s.account != 0 && Access::SCHEMA->try_fetch(SCH.NummerKey) == Status::Ok;
  if (!found) SCH.clear();
  s.account_name = found ? rt::stripped(SCH.NAAM.str()) : "";
  s.currency = found ? rt::stripped(SCH.VALUTA.str()) : "";
  // The currency box is hidden for an account without a currency of its own, so a foreign view
  // left on here could not be switched off by the user.
  if (s.currency.empty()) s.foreign = 0;
}

// The entry of the selected line, opened to view or change when its journal is the user's.
Response open_entry_of_line(Request request) {
  // The general right is tested before any buffer is touched. The line's ID then finds the entry,
  // and VALIDATEDAGBOEK tests the right of that entry's journal, showing its own message on a
  // refusal; the other two ways out are silent.
  if (entries_refused()) return Response::Cancelled;
  DBJ.clear();
  DBJ.ID = GBJ.ID.value();
  if (Access::DAGBOEKJOURNAAL->try_fetch(DBJ.IDkey) != Status::Ok) return Response::Cancelled;
  if (VALIDATEDAGBOEK(static_cast<std::uint8_t>(DBJ.DAGBOEK.value())) != 0) return Response::Cancelled;
  // Copied out of the buffer first, so the form gets the period of this entry whatever happens to
  // DAGBOEKJOURNAAL while the window is being opened. A request other than Change opens the form
  // to view.
  const auto period = static_cast<std::uint8_t>(DBJ.PERIODE.value());
  return ovlogic::call_window([period] { UpdateDagboekJournaal(period, 0, 0); },
                             request == Request::Change ? Request::Change : Request::View);
}

// The "Jaar" tab shows the year; the currency box is there for an account kept in another
// currency; the entries' buttons need right 101 and a row.
void reset(CardState& s, ListHandle& h) {
  rt::ui::Window& w = h.window();
  // Replaces the fixed text of the first tab, for example by "&2024", at each reset, so the tab
  // follows the year box.
  if (const rt::ui::ControlId first = h.tab_control(0)) w.set_text(first, "&" + std::to_string(s.year));
  if (const rt::ui::ControlId box = w.find("?LOC:VREEMDEVALUTA")) {
    w.hide(box, s.currency.empty());
    if (!s.currency.empty()) w.set_text(box, "Toon in vreemde valuta (" + s.currency + ")");
  }
  // Both conditions matter: without a row there is no line whose entry could be opened, and
  // without the right open_entry_of_line would cancel without a word. The button names come from
  // the state, since the accounts window has two lists with such buttons.
  const bool open = !h.empty() && !entries_refused();
  for (const char* name : {s.change_button, s.view_button})
    if (const rt::ui::ControlId id = w.find(name)) w.enable(id, open);
}

// Debit and credit are worked out for each row and are no fields of the table, so both headers
// sort by the signed BEDRAG behind them. Either one gives the same order, also while foreign
// amounts are shown.
rt::ui::ColumnDecl amount_column(const char* header, Decimal& value) {
  return {.header = header, .value = rt::ui::bind(value), .width = 52, .picture = "@n13`2b", .align = Align::Right,
          .header_align = Align::Right, .sort_by = {&GBJ.BEDRAG}};
}

// The displays are bound to the fields of `f`, which must therefore live in the shared state and
// not in a local; a reload assigns new figures to the same object.
std::vector<ListControl> figure_controls(CardFigures& f, bool brought_forward) {
  std::vector<ListControl> c;
  const auto figure = [&c](const char* name, const char* text, Decimal& value, bool same_row) {
    c.push_back({.kind = ListControl::Kind::Display, .name = name, .text = text, .value = rt::ui::bind(value),
                 .picture = "@n-15`2", .same_row = same_row, .width = 60});
  };
  if (brought_forward) figure("?LOC:SALDOVORIG", "Saldo vorige periode(s):", f.brought_forward, false);
  // The debit total continues the row of the balance brought forward when that is shown, and
  // otherwise starts the row itself.
  figure("?LOC:DEBETTOTAAL", "Mutaties debet:", f.debit, brought_forward);
  figure("?LOC:CREDITTOTAAL", "Mutaties credit:", f.credit, true);
  figure("?LOC:SALDO", "Saldo:", f.balance, true);
  return c;
}

// The card half: the lines of the account, the tabs, the figures and the entries' buttons.
void declare_card(rt::ui::ListDecl& b, const std::shared_ptr<CardState>& state) {
  // The columns below bind to the state through this reference, so the state has to exist before
  // the list is declared and stay in place while the list runs.
  CardState& s = *state;
  b.access = Access::GROOTBOEKJOURNAAL;
  b.relate = Relate::GROOTBOEKJOURNAAL;
  b.rows_shown = 14;
  b.columns = {
      {.header = "Per", .field = &GBJ.PERIODE, .width = 17, .picture = "@n02", .align = Align::Right,
       .header_align = Align::Right},
      {.header = "Datum", .field = &GBJ.DATUM, .width = 50, .picture = "@d6-b", .align = Align::Right,
       .header_align = Align::Right, .sort_by = {&GBJ.DATUM}},
      {.header = "Stuknr.", .field = &DBJ.STUKNUMMER, .width = 40, .picture = "@n_8b", .align = Align::Right,
       .header_align = Align::Right, .sortable = true},
      {.header = "Dagboek", .field = &DGB.NAAM, .width = 98, .picture = "@s30", .sortable = true},
      {.header = "Omschrijving", .field = &GBJ.OMSCHRIJVING, .width = 124, .picture = "@s30", .sortable = true},
      amount_column("Debet", s.debit),
      amount_column("Credit", s.credit),
      {.header = "Kostenplaats", .field = &KST.NAAM, .width = 120, .picture = "@s30", .sortable = true},
      {.header = "Deb/cred", .field = &DBJ.RELATIE, .width = 38, .picture = "@n_8b", .align = Align::Right,
       .header_align = Align::Right, .sortable = true},
      {.header = "Naam", .field = &REL.NAAM, .width = 160, .picture = "@s40", .sortable = true},
  };
  // The entry, its journal and relation, and the cost centre come with the page.
  b.joins = {{.table = Access::DAGBOEKJOURNAAL, .key = &DBJ.IDkey, .fields = {"ID"}},
             {.table = Access::RELATIE, .key = &REL.NummerKey, .fields = {"RELATIE"}, .left = 1},
             {.table = Access::DAGBOEK, .key = &DGB.NummerKey, .fields = {"DAGBOEK"}, .left = 1},
             {.table = Access::KOSTENPLAATS, .key = &KST.NummerKey, .fields = {"KOSTENPLAATS"}}};
  // All thirteen tabs use the same key; they differ only in the period range that on_tab stores
  // and the conditions read.
  for (const char* text : tab_texts) b.orders.push_back({.tab = text, .key = &GBJ.BoekjaarRekeningKey, .locator = false});
  b.on_tab = [state](ListHandle& h) { state->periods = card_periods(h.tab()); };
  // The values are given as functions, not constants, so each takes the year, account and periods
  // as the state has them when it is called. A constant would keep the list on the values it was
  // declared with.
  b.conditions = Filter::all({
      Filter::where(GBJ.BOEKJAAR, Op::Eq, [state] { return Filter::Value(std::int64_t{state->year}); }),
      Filter::where(GBJ.REKENING, Op::Eq, [state] { return Filter::Value(std::int64_t{state->account}); }),
      Filter::where(GBJ.PERIODE, Op::Ge, [state] { return Filter::Value(std::int64_t{state->periods.first}); }),
      Filter::where(GBJ.PERIODE, Op::Le, [state] { return Filter::Value(std::int64_t{state->periods.last}); }),
  });
  // Works out the two amount columns from the line in the buffer; the columns are bound to these
  // two state fields and show what is left in them here.
  b.on_row = [state] {
    const CardAmounts a = card_amounts(GBJ.BEDRAG.value(), GBJ.BEDRAGVV.value(), state->foreign != 0);
    state->debit = a.debit;
    state->credit = a.credit;
  };
  // The account is read before the figures because read_account may switch the foreign view off.
  // In the other order, moving from an account in foreign currency to one without would total the
  // new account as foreign.
  b.on_reload = [state] {
    read_account(*state);
    state->figures = account_card_figures(state->year, state->account, state->periods, state->foreign != 0);
  };
  b.on_buttons = [state](ListHandle& h) { reset(*state, h); };
  // The line itself is never edited from the card: change and view both open the whole entry it
  // belongs to.
  b.form_call = [](Request request, ListHandle&) { return open_entry_of_line(request); };
  b.tips = {.change = "Journaalpost wijzigen", .view = "Journaalpost raadplegen"};
  b.adds_and_removes = false;
  b.print = false;
  b.keep_sort = false;
  b.close_text = "Sluiten";
  // The procedures are called by name and take their arguments as text, in a fixed order. The
  // print gets the first period of the tab: 3 on the March tab, 0 on the year tab. Each button
  // depends on has_procedure, so a window that is not there is not offered.
  b.actions = {
      {.name = "?BUTTON:GRAFIEK", .text = "Grafiek", .icon = "Icons\\chart_bar.ico", .tooltip = "Toon grafiek",
       .action = [state] { (void)ovbase::call_procedure(graph_window, {"", std::to_string(state->account), std::to_string(state->year)}); },
       .allowed = [] { return ovbase::has_procedure(graph_window); }},
      {.name = "?BUTTON:AFDRUKKEN", .text = "Afdrukken", .icon = "Icons\\print.ico",
       .tooltip = "Grootboekkaart afdrukken of exporteren (F5)",
       .action = [state] {
         (void)ovbase::call_procedure(card_print, {std::to_string(state->account), std::to_string(state->year),
                                   std::to_string(state->periods.first)});
       },
       .allowed = [] { return ovbase::has_procedure(card_print); }, .key = rt::ui::plain(rt::ui::KeyCode::F5)},
  };
}

// `year` must be a field of the shared state, as the box writes to it directly. The lowest and
// highest year are asked once, when the list is declared. A change refills the list, and the
// conditions then pick up the new year.
ListControl year_spin(std::int16_t& year) {
  return {.kind = ListControl::Kind::Spin, .name = "?LOC:BOEKJAAR", .text = "&Boekjaar:", .value = rt::ui::bind(year),
          .picture = "@n04", .after = ListControl::After::Refill, .width = 30, .low = Ovlogic::GETBOEKJAARLAAG(),
          .high = Ovlogic::GETBOEKJAARHOOG()};
}

// The name has to match the one reset looks for, which hides the box or adds the currency to its
// text.
ListControl foreign_box(std::uint8_t& foreign) {
  return {.kind = ListControl::Kind::Check, .name = "?LOC:VREEMDEVALUTA", .text = "Toon in vreemde valuta",
          .value = rt::ui::bind(foreign), .same_row = true, .after = ListControl::After::Refill};
}

// The SCHEMA buffer carries the number both ways: the current account goes in before the lookup,
// the chosen one is read from it after. A cancelled lookup returns false and leaves the state as
// it was.
bool choose_account(CardState& s) {
  SCH.clear();
  SCH.NUMMER = s.account;
  if (ovlogic::call_window([] { BrowseSchema(); }, Request::Select) != Response::Completed) return false;
  s.account = static_cast<std::int32_t>(SCH.NUMMER.value());
  return true;
}

// Holds no period range and no currency choice: the cost centre card covers the whole year in the
// administration's currency.
struct CentreState {
  std::int16_t centre = 0;
  std::int16_t year = 0;
  Decimal debit, credit;
  CardFigures figures;
};

}  // namespace ledger_card_detail

// Tab 0 gives periods 0 to 12, so the year view includes period 0, where opening balances are
// kept. Tab 3 gives 3 to 3. A tab past 12 is held at 12.
PeriodRange card_periods(std::size_t tab) {
  const auto first = static_cast<std::uint8_t>(tab > 12 ? 12 : tab);
  return {.first = first, .last = first != 0 ? first : std::uint8_t{12}};
}

// The sign of the administration's amount picks the side, also when the foreign amount is shown.
// With amount 100 and foreign 110 the foreign view gives debit 110; with -50 and -55 it gives
// credit 55, as credits are shown without their minus. An amount of 0 falls on the credit side.
CardAmounts card_amounts(const rt::Decimal& amount, const rt::Decimal& foreign, bool show_foreign) {
  const rt::Decimal shown = show_foreign ? foreign : amount;
  const rt::Decimal zero(0);
  if (amount > zero) return {.debit = shown, .credit = zero};
  return {.debit = zero, .credit = shown < zero ? zero - shown : shown};
}

// Without totals the debit and credit keep their initial values. On the year tab nothing is
// brought forward, since period 0 already lies inside its range; on the March tab the balance of
// periods 0 to 2 is.
CardFigures account_card_figures(std::int16_t year, std::int32_t account, PeriodRange periods, bool foreign) {
  CardFigures f;
  if (const std::optional<ovlogic::CardTotals> t = ovlogic::account_card_totals(year, account, periods.first, periods.last, foreign)) {
    f.debit = t->debit;
    f.credit = t->credit;
  }
  // A month tab brings the balance of the periods before it forward, in the shown currency.
  if (periods.first == periods.last && periods.first != 0)
    f.brought_forward = Ovlogic::GETGROOTBOEKSALDO(year, account, 0, static_cast<std::uint8_t>(periods.first - 1),
                                                   foreign ? 2 : 0);
  // Debit adds and credit subtracts, so a credit balance is negative: 500 brought forward with 200
  // debit and 300 credit leaves 400, and with 900 credit it leaves -200.
  f.balance = f.brought_forward + f.debit - f.credit;
  return f;
}

// Each call makes a state of its own. The name and figures are not filled here but by on_reload,
// so the list can be declared for account 0 or an unknown number.
rt::ui::ListDecl ledger_card_list(std::int32_t account) {
  using namespace ledger_card_detail;
  auto state = std::make_shared<CardState>();
  CardState& s = *state;
  s.account = account;
  // A copy of the session's book year: the year box changes this card only and leaves the global
  // as it is.
  s.year = GLO::BOEKJAAR.load();
  rt::ui::ListDecl b;
  b.procedure = "BrowseGrootboekkaart";
  b.caption = "Grootboekkaart";
  b.select_caption = b.caption;
  b.icon = "Icons\\book_open.ico";
  b.keep_placement = false;
  declare_card(b, state);
  b.controls = {
      {.kind = ListControl::Kind::Entry, .name = "?LOC:REKENING", .text = "&Rekening:", .value = rt::ui::bind(s.account),
       .picture = Ovlogic::SETSCHEMANUMMERSTRING(), .tooltip = "Voer hier een geldige grootboekrekening in",
       .after = ListControl::After::Refill, .width = 50},
      {.kind = ListControl::Kind::Button, .name = "?BUTTON:SCHEMA", .tooltip = "Selecteer een grootboekrekening (F6)",
       .icon = "Icons\\magnifier.ico", .same_row = true, .after = ListControl::After::Refill,
       .accepted = [state] { choose_account(*state); }, .width = 14, .key = rt::ui::plain(rt::ui::KeyCode::F6)},
      {.kind = ListControl::Kind::Display, .name = "?SCH:NAAM", .value = rt::ui::bind(s.account_name), .same_row = true,
       .width = 140},
      year_spin(s.year),
      foreign_box(s.foreign),
  };
  // Added after the assignment above, which would throw away anything pushed earlier. The bindings
  // point into the shared state, so moving the controls out of the temporary vector does not
  // disturb them.
  for (ListControl& c : figure_controls(s.figures, true)) b.controls.push_back(std::move(c));
  return b;
}

// Starts from the schema browse and replaces what differs, then hangs the card on it as a detail
// list. The two lists meet only in the state: the selection writes the account there and the
// card's conditions read it.
rt::ui::ListDecl ledger_accounts_list() {
  using namespace ledger_card_detail;
  auto state = std::make_shared<CardState>();
  CardState& s = *state;
  s.year = GLO::BOEKJAAR.load();
  // The accounts list has change and view buttons too, so the entry buttons of the card go by
  // other names here. With the default names, reset would enable or disable the buttons of the
  // accounts by the rows of the card.
  s.change_button = "?Wijzigen2";
  s.view_button = "?Raadplegen2";
  rt::ui::ListDecl b = ovcodes::schema_browse();
  b.procedure = "BrowseGrootboekkaartMulti";
  b.caption = "Grootboekkaart";
  b.icon = "Icons\\book_open.ico";
  b.expired_text = "Toon vervallen rekeningen";
  b.columns = {
      {.header = "Nr.", .field = &SCH.NUMMER, .width = 40, .picture = Ovlogic::SETSCHEMANUMMERSTRING(),
       .sort_by = {&SCH.NUMMER}},
      {.header = "Naam", .field = &SCH.NAAM, .width = 180, .picture = "@s30", .sort_by = {&SCH.NAAM}},
      {.header = "OB", .field = &SCH.OB, .width = 14, .picture = "@s2", .align = Align::Center,
       .header_align = Align::Center, .resizable = false, .sortable = true},
  };
  // The joins and row callback that came with the schema browse are dropped together with its
  // columns; the new columns need only fields of SCHEMA itself.
  b.joins.clear();
  b.on_row = nullptr;
  b.rows_shown = 14;
  b.print_key = {};  // F5 prints the card, as on the card itself
  b.reread_after_print = true;
  b.tips = {.insert = "Een nieuwe grootboekrekening aanmaken",
            .change = "Geselecteerde grootboekrekening wijzigen",
            .remove = "Geselecteerde grootboekrekening verwijderen",
            .view = "Geselecteerde grootboekrekening raadplegen",
            .print = "Rekeningschema afdrukken of exporteren"};
  b.view_button = false;
  b.close_text = "Sluiten";
  for (const rt::ui::ListButton button : {rt::ui::ListButton::Insert, rt::ui::ListButton::Change, rt::ui::ListButton::Delete})
    b.button_rights.push_back({.button = button, .right = right_accounts, .shown_disabled = true});

  // The card of the selected account beside the accounts, for the year, tab and currency view
  // chosen there, which stay as the selection moves.
  auto card = std::make_shared<rt::ui::ListDecl>();
  card->procedure = b.procedure;
  declare_card(*card, state);
  // No account box or lookup here, unlike the single card: the selected row decides the account.
  card->controls = {year_spin(s.year), foreign_box(s.foreign)};
  for (ListControl& c : figure_controls(s.figures, true)) card->controls.push_back(std::move(c));
  // An empty accounts list gives account 0, for which read_account leaves the name and currency
  // blank and turns the foreign view off.
  b.detail = rt::ui::ListDetail{
      .list = card, .follow = [state](bool has_row) {
        state->account = has_row ? static_cast<std::int32_t>(SCH.NUMMER.value()) : 0;
      }};
  return b;
}

// Follows the plan of the account card with its own state: one tab for the whole year, lines of
// all accounts for one cost centre, and the account number and name as columns.
rt::ui::ListDecl cost_centre_card_list(std::int16_t centre) {
  using namespace ledger_card_detail;
  auto state = std::make_shared<CentreState>();
  CentreState& s = *state;
  s.centre = centre;
  s.year = GLO::BOEKJAAR.load();
  rt::ui::ListDecl b;
  b.procedure = "BrowseGrootboekKostenplaats";
  b.caption = "Kostenplaats";
  b.select_caption = b.caption;
  b.icon = "Icons\\book_open.ico";
  b.access = Access::GROOTBOEKJOURNAAL;
  b.relate = Relate::GROOTBOEKJOURNAAL;
  b.rows_shown = 14;
  b.columns = {
      {.header = "Per", .field = &GBJ.PERIODE, .width = 16, .picture = "@n02", .align = Align::Right,
       .header_align = Align::Right, .sortable = true},
      {.header = "Datum", .field = &GBJ.DATUM, .width = 50, .picture = "@d6-b", .align = Align::Right,
       .header_align = Align::Right, .sort_by = {&GBJ.DATUM}},
      {.header = "Stuknr.", .field = &DBJ.STUKNUMMER, .width = 40, .picture = "@n_10b", .align = Align::Right,
       .header_align = Align::Right, .sortable = true},
      {.header = "Dagboek", .field = &DGB.NAAM, .width = 80, .picture = "@s30", .sortable = true},
      {.header = "Omschrijving", .field = &GBJ.OMSCHRIJVING, .width = 129, .picture = "@s30", .sortable = true},
      {.header = "Debet", .value = rt::ui::bind(s.debit), .width = 52, .picture = "@n13`2b", .align = Align::Right,
       .header_align = Align::Right},
      {.header = "Credit", .value = rt::ui::bind(s.credit), .width = 52, .picture = "@n13`2b", .align = Align::Right,
       .header_align = Align::Right},
      {.header = "Rekening", .field = &GBJ.REKENING, .width = 40, .picture = Ovlogic::SETSCHEMANUMMERSTRING(),
       .sort_by = {&GBJ.REKENING}},
      {.header = "Naam", .field = &SCH.NAAM, .width = 120, .picture = "@s30", .sortable = true},
  };
  b.joins = {{.table = Access::SCHEMA, .key = &SCH.NummerKey, .fields = {"REKENING"}},
             {.table = Access::DAGBOEKJOURNAAL, .key = &DBJ.IDkey, .fields = {"ID"}},
             {.table = Access::DAGBOEK, .key = &DGB.NummerKey, .fields = {"DAGBOEK"}, .left = 2}};
  b.orders = {{.tab = "Algemeen", .key = &GBJ.KostenplaatsKey, .locator = false}};
  b.conditions = Filter::all({
      Filter::where(GBJ.KOSTENPLAATS, Op::Eq, [state] { return Filter::Value(std::int64_t{state->centre}); }),
      Filter::where(GBJ.BOEKJAAR, Op::Eq, [state] { return Filter::Value(std::int64_t{state->year}); }),
  });
  b.on_row = [state] {
    // The last argument is fixed at false, so BEDRAGVV plays no part: the lines come from
    // different accounts, and only the administration's amounts can be added up together.
    const CardAmounts a = card_amounts(GBJ.BEDRAG.value(), GBJ.BEDRAGVV.value(), false);
    state->debit = a.debit;
    state->credit = a.credit;
  };
  // Builds the figures in a fresh object and assigns it whole, so nothing of the previous centre
  // or year remains when there are no totals. Nothing is brought forward, hence the balance is
  // debit less credit.
  b.on_reload = [state] {
    CardFigures f;
    if (const std::optional<ovlogic::CardTotals> t = ovlogic::cost_centre_card_totals(state->centre, state->year)) {
      f.debit = t->debit;
      f.credit = t->credit;
    }
    f.balance = f.debit - f.credit;
    state->figures = f;
  };
  b.on_buttons = [](ListHandle& h) {
    rt::ui::Window& w = h.window();
    const bool open = !h.empty() && !entries_refused();
    for (const char* name : {"?Wijzigen", "?Raadplegen"})
      if (const rt::ui::ControlId id = w.find(name)) w.enable(id, open);
  };
  b.form_call = [](Request request, ListHandle&) { return open_entry_of_line(request); };
  b.tips = {.change = "Journaalpost wijzigen", .view = "Journaalpost raadplegen"};
  b.adds_and_removes = false;
  b.print = false;
  b.keep_sort = false;
  b.close_text = "Sluiten";
  // Looks the name up anew whenever the display asks for it, and overwrites the KOSTENPLAATS
  // buffer in doing so. Centre 0 and an unknown number give an empty text.
  const auto centre_name = [state] {
    KST.clear();
    KST.NUMMER = state->centre;
    return state->centre != 0 && Access::KOSTENPLAATS->try_fetch(KST.NummerKey) == Status::Ok ? rt::stripped(KST.NAAM.str())
                                                                                              : std::string();
  };
  b.controls = {
      {.kind = ListControl::Kind::Entry, .name = "?LOC:KOSTENPLAATS", .text = "&Kostenplaats:",
       .value = rt::ui::bind(s.centre), .picture = "@n4b", .tooltip = "Geef hier een geldige kostenplaats op",
       .after = ListControl::After::Refill, .width = 24},
      {.kind = ListControl::Kind::Button, .name = "?CALLLOOKUP:KOSTENPLAATS", .tooltip = "Selecteer een kostenplaats",
       .icon = "Icons\\magnifier.ico", .same_row = true, .after = ListControl::After::Refill,
       .accepted =
           [state] {
             // The current centre goes into the buffer before the lookup and the chosen one is
             // taken from it only on Completed; after a cancel the buffer may hold something else,
             // and the state keeps its centre.
             KST.clear();
             KST.NUMMER = state->centre;
             if (ovlogic::call_window([] { BrowseKostenplaats(); }, Request::Select) == Response::Completed)
               state->centre = static_cast<std::int16_t>(KST.NUMMER.value());
           },
       .width = 14},
      // A typed cost centre shows its name as well as one chosen in the lookup.
      {.kind = ListControl::Kind::Display, .name = "?KST:NAAM", .value = rt::ui::bind(centre_name, nullptr),
       .same_row = true, .width = 140},
      year_spin(s.year),
  };
  for (ListControl& c : figure_controls(s.figures, false)) b.controls.push_back(std::move(c));
  b.actions = {
      {.name = "?BUTTON:AFDRUKKEN", .text = "Afdrukken", .icon = "Icons\\print.ico",
       .tooltip = "Kostenplaatskaart afdrukken of exporteren",
       .action = [state] { (void)ovbase::call_procedure(centre_print, {std::to_string(state->centre), std::to_string(state->year)}); },
       .needs_rows = true, .menu_text = "Afdrukken", .allowed = [] { return ovbase::has_procedure(centre_print); }},
  };
  return b;
}

}  // namespace ovledger

// With a number given, the card opens on it directly; a blank argument asks for the account first,
// and cancelling that opens nothing. Text that is no number becomes 0 through atol, which gives a
// card without an account.
void BrowseGrootboekkaart(std::string_view account) {
  using namespace ovledger::ledger_card_detail;
  // Opened before the lookup and held until the list closes, because the lookup, the joins and the
  // totals all run inside this scope.
  const rt::OpenGuard tables({Relate::GROOTBOEKJOURNAAL, Relate::DAGBOEKJOURNAAL, Access::RELATIE, Relate::DAGBOEK,
                              Relate::KOSTENPLAATS, Relate::SCHEMA});
  if (!tables) return;
  CardState start;
  const std::string typed = rt::stripped(account);
  if (!typed.empty()) {
    start.account = static_cast<std::int32_t>(std::atol(typed.c_str()));
  } else if (!choose_account(start)) {
    return;
  }
  // Set after the lookup, so the card starts with both at 0 whatever the lookup left in them.
  GLOBALREQUEST = 0;
  GLOBALRESPONSE = 0;
  ovlogic::run_list(ovledger::ledger_card_list(start.account), Ovledger::settings());
}

// Needs no starting account: the selected row of the accounts list supplies it once the window is
// open.
void BrowseGrootboekkaartMulti() {
  GLOBALREQUEST = 0;
  GLOBALRESPONSE = 0;
  const rt::OpenGuard tables({Relate::SCHEMA, Relate::GROOTBOEKJOURNAAL, Relate::DAGBOEKJOURNAAL, Access::RELATIE,
                              Relate::DAGBOEK, Relate::KOSTENPLAATS});
  if (!tables) return;
  ovlogic::run_list(ovledger::ledger_accounts_list(), Ovledger::settings());
}

void BrowseGrootboekKostenplaats(std::string_view) {
  const rt::OpenGuard tables({Relate::GROOTBOEKJOURNAAL, Relate::DAGBOEKJOURNAAL, Relate::DAGBOEK, Relate::SCHEMA,
                              Relate::KOSTENPLAATS});
  if (!tables) return;
  // The card always starts with the cost centre's choice.
  if (ovlogic::call_window([] { BrowseKostenplaats(); }, rt::ui::Request::Select) != rt::ui::Response::Completed) return;
  // Taken from the buffer at once, since the name display of the card clears and refills
  // KOSTENPLAATS.
  const auto centre = static_cast<std::int16_t>(KST.NUMMER.value());
  GLOBALREQUEST = 0;
  GLOBALRESPONSE = 0;
  ovlogic::run_list(ovledger::cost_centre_card_list(centre), Ovledger::settings());
}
