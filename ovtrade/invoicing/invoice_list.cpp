/*
 * Builds and runs the list of sales invoices, or of periodic invoice templates when the mode is a
 * template's status. One ListState, shared by the callbacks of the list's declaration, carries the
 * tab, customer, territory and year from the controls to the row filter, and the icons and tips
 * from each row read to its cells. The filter looks its values up in that state, so a change there
 * counts from the next reading. Opening sets the state up and picks the first tab; after that the
 * tab routine, the button rule and the row display keep window and state in step. Inserting or
 * changing goes through the invoice form, which can hand the saved invoice on to be finalised.
 */
#include "ovtrade/invoicing/invoice_list.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/lookups.h"
#include "ovlogic/memo_systeem.h"
#include "ovlogic/party.h"
#include "ovlogic/procedure_names.h"
#include "ovlogic/relation_marks.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovpick/relatie.h"
#include "ovtrade/invoicing/invoice_list_sorts.h"
#include "ovtrade/invoicing/invoice_list_rights.h"
#include "ovtrade/invoicing/invoice_states.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/date.h"
#include "runtime/core/text.h"
#include "runtime/data/filter.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/table.h"
#include "runtime/data/view.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/list.h"
#include "runtime/ui/window.h"

namespace ovtrade::invoicing {

namespace invoice_list_detail {

using namespace list_rights;

using rt::Filter;
using rt::ui::Align;
using rt::ui::ListControl;
using rt::ui::ListHandle;
using Op = rt::Filter::Op;

// LEGENDA's kind of the sales invoices.
constexpr int legend_invoices = 2;

// The row's icons, numbered from 1 in `icons`.
constexpr int icon_cross = 1, icon_tick = 2, icon_incomplete = 3, icon_from_order = 4, icon_mail = 5,
              icon_first_flag = 6, icon_note = 12;
// An icon's number is its place here plus 1, which leaves 0 for no icon. The six flags fill 6 to
// 11 and must stay together in marker order, because row_display adds the marker to
// icon_first_flag. A file put in between shifts every number after it.
const std::vector<std::string> icons = {
    "~Icons\\cross.ico",       "~Icons\\tick.ico",        "~Icons\\pijl_links_rood.ico", "~Icons\\pijl_rechts_groen.ico",
    "~Icons\\email_go.ico",    "~Icons\\flag_purple.ico", "~Icons\\flag_blue.ico",       "~Icons\\flag_green.ico",
    "~Icons\\flag_yellow.ico", "~Icons\\flag_orange.ico", "~Icons\\flag_red.ico",        "~Icons\\note.ico"};

// This library's windows of these lists, called by name as well so that a test can stand in.
constexpr std::string_view to_invoice_window = ovlogic::procedures::PresetNogTeFactureren;
constexpr std::string_view copies_window = ovlogic::procedures::PresetKopieFactuur;
constexpr std::string_view periodic_window = ovlogic::procedures::PresetPeriodiekeFactuur;

// The columns, by place. The date and the amount take the room their widest text needs in the
// front end's font ("30-03-2026", "-12.345.678,90").
constexpr std::size_t col_status = 0, col_number = 3, col_date = 4, col_amount = 5, col_sign = 6, col_period = 7;
constexpr int date_width = 54, amount_width = 66;
// One width per column, in the order of the columns in invoice_list; the col_ constants index the
// same order. A column added there needs its width here, and the constants after it move up.
const std::vector<int> widths = {14, 14, 14, 40, date_width, amount_width, 10, 40, 40, 160, 82, 160, 160, 160};

// Starts from the common widths and sets to 0 the columns that say nothing on the tab. The column
// itself stays in the list, so places and sort orders are the same on each tab.
std::vector<int> widths_of(std::size_t tab) {
  std::vector<int> w = widths;
  if (tab == tab_history || tab == tab_periodic) w[col_status] = 0;
  if (tab == tab_open || tab == tab_periodic)
    for (std::size_t c : {col_number, col_date, col_amount, col_sign}) w[c] = 0;
  // The period is filled from the template statuses, which the other tabs filter out.
  if (tab != tab_periodic) w[col_period] = 0;
  return w;
}

// The declaration binds cells and controls to these fields by reference and its callbacks hold the
// shared pointer, so the state has to stay at one address for as long as the list runs.
struct ListState {
  std::uint8_t status = InvoiceStatus::open;  // LOC:Status: the first tab's, and a new invoice's
  bool periodic = false;
  std::size_t tab = tab_open;
  std::int32_t customer = 0;
  std::string customer_name;
  std::string territory;
  // A byte instead of a bool because the check box is bound to it: 0 is off. With the filter off
  // the year is 0 too.
  std::uint8_t year_filter = 0;
  std::int16_t year = 0;
  // The numbers of the year's first and last invoice: numbers follow the dates (the posting
  // never dates an invoice before the last one), so the year is a range on the number's key.
  std::int32_t year_low = 1, year_high = 0;
  // relation_mode leaves just the customer tab, for a list opened for one customer. own_only holds
  // the user to his own territory, whatever the tab.
  bool no_rights = false, relation_mode = false, own_only = false;
  // 0 when there is none; row_display then leaves the customer's name as it is.
  std::int32_t one_time_debtor = 0;
  Filter selection;
  // The row's cells.
  int status_icon = 0, flag_icon = 0, note_icon = 0;
  // blank is the text of the three icon columns, which show no more than their icon; it stays
  // empty.
  std::string status_tip, flag_tip, note_tip, period, blank;
};

// The numbers of the year's first and last numbered invoice, through the key on date and
// number; none (1 to 0) when the year has none.
void year_numbers(ListState& s) {
  // The empty range is set before anything can fail, so a year without invoices, or a store that
  // does not answer, leaves 1 to 0. The history then asks for numbers from 1 up to 0 and shows
  // nothing, where a range left from another year would show wrong rows.
  s.year_low = 1;
  s.year_high = 0;
  if (s.year == 0) return;
  // A view of its own, apart from the one the list pages through.
  rt::View v(*Access::VERKOOPFACTUUR);
  // In this order the first row has the year's lowest number and the last row its highest, so two
  // reads of one row are enough.
  v.order(Access::VERKOOPFACTUUR->def().find_key(invoice_book_sort()));
  v.filter(Filter::all({Filter::where(VKF.DATUM, Op::Ge, std::int64_t{rt::make_date(s.year, 1, 1)}),
                        Filter::where(VKF.DATUM, Op::Le, std::int64_t{rt::make_date(s.year, 12, 31)}),
                        Filter::where(VKF.NUMMER, Op::Gt, 0)}));
  if (v.open() != rt::data::Status::Ok) return;
  if (v.first(1) == rt::data::Status::Ok && v.size() > 0) {
    // Taken out before the jump to the last row, after which row 0 is another invoice.
    const std::int32_t low = static_cast<const VERKOOPFACTUUR&>(v.row(0)).NUMMER.value();
    // Both ends are set together once both reads have succeeded; a half-filled range would mix the
    // new low with the old high.
    if (v.last(1) == rt::data::Status::Ok && v.size() > 0) {
      s.year_low = low;
      s.year_high = static_cast<const VERKOOPFACTUUR&>(v.row(0)).NUMMER.value();
    }
  }
  v.close();
}

// The year box follows its check box: this year when it had none, none when unticked.
void year_rule(ListState& s) {
  // Unticking forgets the year: with 2019 chosen, unticking and ticking again gives the current
  // year. A year already there when the box is ticked is kept.
  if (s.year_filter == 0) s.year = 0;
  else if (s.year == 0) s.year = static_cast<std::int16_t>(rt::year_of(rt::today()));
  // Has to follow the change of the year, as the history filters on the year's days and on these
  // numbers at once.
  year_numbers(s);
}

// The filter is stored inside the state it reads, so it takes a plain pointer; a shared one would
// make the state own itself and never be released. The callbacks in the declaration keep the state
// alive instead.
Filter selection_of(ListState* s) {
  // Answers a test, not a result: the tab is compared when the filter is used, so one filter
  // serves all the tabs.
  const auto on = [s](std::size_t tab) { return [s, tab] { return s->tab == tab; }; };
  const auto year_day = [s](int month, int day) {
    return [s, month, day] { return Filter::Value(std::int64_t{rt::make_date(s->year, month, day)}); };
  };
  // Without a year the four year conditions drop out and the history runs over all numbered
  // invoices.
  const auto history_year = [s] { return s->tab == tab_history && s->year != 0; };
  const auto no_templates = [s] { return s->tab == tab_customer || s->tab == tab_territory; };
  // The conditions that apply at a given moment must all hold; the others are left out by their
  // only_if. On the customer tab, for example, that leaves the customer and the exclusion of
  // templates, plus the user's territory when he is held to it.
  return Filter::all({
      Filter::where(VKF.STATUS, Op::Eq, [s] { return Filter::Value(std::int64_t{s->status}); }).only_if(on(tab_open)),
      // The history holds numbered invoices only, of one year while the filter is on: a range
      // on the number's key, the year a range of days.
      Filter::where(VKF.NUMMER, Op::Gt, 0).only_if(on(tab_history)),
      Filter::where(VKF.DATUM, Op::Ge, year_day(1, 1)).only_if(history_year),
      Filter::where(VKF.DATUM, Op::Le, year_day(12, 31)).only_if(history_year),
      Filter::where(VKF.NUMMER, Op::Ge, [s] { return Filter::Value(std::int64_t{s->year_low}); }).only_if(history_year),
      Filter::where(VKF.NUMMER, Op::Le, [s] { return Filter::Value(std::int64_t{s->year_high}); }).only_if(history_year),
      Filter::where(VKF.RELATIE, Op::Eq, [s] { return Filter::Value(std::int64_t{s->customer}); })
          .only_if(on(tab_customer)),
      Filter::where(VKF.RAYON, Op::Eq, [s] { return Filter::Value(s->territory); }, true).only_if(on(tab_territory)),
      Filter::any({Filter::where(VKF.STATUS, Op::Lt, InvoiceStatus::templates_first),
                   Filter::where(VKF.STATUS, Op::Gt, InvoiceStatus::templates_last)})
          .only_if(no_templates),
      Filter::where(VKF.STATUS, Op::Ge, InvoiceStatus::templates_first).only_if(on(tab_periodic)),
      Filter::where(VKF.STATUS, Op::Le, InvoiceStatus::templates_last).only_if(on(tab_periodic)),
      // A user held to his own invoices sees those of his own territory on every tab.
      Filter::where(VKF.RAYON, Op::Eq, [] { return Filter::Value(ovlogic::own_region()); }, true).only_if([s] {
        return s->own_only;
      }),
  });
}

// Reads through REL's buffer and leaves it on this relation, or without one when the number is
// unknown; the answer is then empty.
std::string relation_name(std::int32_t number) {
  REL.clear();
  REL.NUMMER = number;
  return Access::RELATIE->try_fetch(REL.NummerKey) == rt::data::Status::Ok ? std::string(rt::rtrim(REL.NAAM.str()))
                                                                          : std::string();
}

// The whole text, apart from blanks around it, must be a number from 0 to 255; anything else
// counts as 0. So " 12 " gives 12, while "12a", "-1" and "300" give 0.
std::uint8_t mode_status(std::string_view mode) {
  std::string_view text = rt::rtrim(mode);
  // On text of blanks alone the search finds nothing and answers the largest size; the minimum
  // turns that into removing nothing.
  text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
  int value = 0;
  if (std::from_chars(text.data(), text.data() + text.size(), value).ptr != text.data() + text.size() || value < 0 ||
      value > 255)
    value = 0;
  return static_cast<std::uint8_t>(value);
}

// Set-up when the window opens: rights, settings, the territory and the relation. Answers the
// tab to open on.
std::size_t set_up(ListState& s, const std::string& relation) {
  // GETBEVOEGDHEID answers 0 for a user who has the right, here and in button_rule, so anything
  // else sets no_rights.
  s.no_rights = Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), right_invoices) != 0;
  const std::int16_t admin = GLO::ADMIN.load();
  s.one_time_debtor = static_cast<std::int32_t>(ovlogic::passing_relation(admin));
  s.year_filter = ovlogic::setting_integer(Ovlogic::GETBASISVAR(admin, "PresetBrowseJaarFilter"), 0, 1) != 0 ? 1 : 0;
  // The list opens on the financial year, not the calendar year; year_rule falls back on the
  // current year when that is 0.
  s.year = s.year_filter != 0 ? GLO::BOEKJAAR.load() : std::int16_t{0};
  year_rule(s);
  s.own_only = GLO::ALLEENEIGENORDERSFACTUREN.load() != 0;
  // For a user held to his own invoices this is the same territory the filter demands on every
  // tab; another one would leave the territory tab empty. The drop list is disabled for him for
  // that reason.
  s.territory = s.own_only ? ovlogic::own_region() : Ovlogic::GETRAYONVERKOPER();
  // Comes before the relation is looked at, so a list of templates ignores it.
  if (s.periodic) return tab_periodic;

  // A relation that is no customer is as none.
  if (const auto debtor = ovlogic::debtor_named(relation)) {
    s.customer = debtor->first;
    s.customer_name = debtor->second;
    s.relation_mode = true;
    return tab_customer;
  }
  return tab_open;
}

// The selection window leaves the chosen relation in REL's buffer. When it is cancelled the state
// keeps the customer it had and the answer is false.
bool choose_customer(ListState& s) {
  if (ovlogic::call_window([] { SelectRelatie("K"); }, rt::ui::Request::Select) != rt::ui::Response::Completed)
    return false;
  s.customer = REL.NUMMER.value();
  s.customer_name = std::string(rt::rtrim(REL.NAAM.str()));
  return true;
}

// The user's right and the way the list was opened both count: a list opened to view offers no
// changes, even to a user with the right.
bool may_change(const ListState& s, const ListHandle& h) { return !s.no_rights && h.request() != rt::ui::Request::View; }

void tab_routine(ListState& s, ListHandle& h) {
  // Must come first: the filter and the rest of this routine go by the state's tab, not the
  // window's.
  s.tab = h.tab();
  rt::ui::Window& w = h.window();
  const rt::Record* row = h.selected_row();
  // A customer tab without a customer takes the one of the selected row, and asks the user when
  // there is no such row. If he cancels, the customer stays 0 and the tab asks again the next time
  // it is chosen.
  if (s.tab == tab_customer && s.customer == 0) {
    if (row != nullptr) {
      s.customer = static_cast<std::int32_t>(row->field(VKF.RELATIE.number()).get_int());
      s.customer_name = relation_name(s.customer);
    }
    if (s.customer == 0) choose_customer(s);
  }
  if (s.tab == tab_territory && rt::rtrim(s.territory).empty() && row != nullptr)
    s.territory = std::string(rt::rtrim(row->field(VKF.RAYON.number()).get_text()));
  const bool factuur = s.tab == tab_open || s.tab == tab_customer || s.tab == tab_territory;
  // The buttons are hidden per tab here; whether a visible one can be used is for button_rule.
  w.hide(w.id_of("?Button:Factuur"), !factuur || s.periodic);
  w.hide(w.id_of("?Button:Bulk"), s.tab != tab_open);
  w.hide(w.id_of("?Button:Lijst"), s.tab != tab_open);
  w.hide(w.id_of("?Button:KopieBulk"), s.tab != tab_history);
  w.hide(w.id_of("?Button:Factureren"), s.tab != tab_periodic);
  // Numbered invoices come from finalising, so none can be added on the history tab. Without the
  // right to change, the button is left as the list set it.
  if (may_change(s, h)) w.enable(w.id_of("?Toevoegen"), s.tab != tab_history && ovbase::has_procedure(invoice_form));
  w.display();
}

// The button rule, after every reading and every change of the selected row.
void button_rule(const ListState& s, ListHandle& h) {
  rt::ui::Window& w = h.window();
  const bool rows = !h.empty();
  const bool form = ovbase::has_procedure(invoice_form);
  const rt::Record* row = h.selected_row();
  // Without a selected row an invoice counts as neither numbered nor blocked; the rules below
  // therefore test for rows as well.
  const bool numbered = row != nullptr && row->field(VKF.NUMMER.number()).get_int() != 0;
  const bool blocked = row != nullptr && row->field(VKF.BLOKKADE.number()).get_int() != 0;
  const bool may_finalise = Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), right_finalise) == 0;
  const rt::ui::ControlId view = w.id_of("?Raadplegen");
  if (!form) {
    for (const char* b : {"?Toevoegen", "?Wijzigen", "?Verwijderen", "?Raadplegen"}) w.disable(w.id_of(b));
  }
  // Copying depends on whether viewing is usable, so this has to come after the four buttons were
  // disabled for a missing form.
  w.enable(w.id_of("?Copy"), rows && w.usable(view) && !s.no_rights && ovbase::has_procedure(copy_invoice));
  w.enable(w.id_of("?Button:Memo"), rows);
  w.enable(w.id_of("?Button:Referentie"), rows && may_finalise && ovbase::has_procedure(reference_form));
  // An invoice that has its number is final and can be neither changed nor deleted. When the user
  // may not change anything, these buttons keep the state they had.
  if (rows && row != nullptr && may_change(s, h) && form) {
    w.enable(w.id_of("?Wijzigen"), !numbered);
    w.enable(w.id_of("?Verwijderen"), !numbered);
  }
  w.enable(w.id_of("?Button:Factuur"), rows && !numbered && !blocked && may_finalise && ovbase::has_procedure(finalise_window));
  // Looks at no single invoice, so a numbered or blocked row does not matter; it has a right of
  // its own, apart from finalising one invoice.
  w.enable(w.id_of("?Button:Bulk"),
           rows && Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), right_bulk) == 0 && ovbase::has_procedure(finalise_window));
  w.enable(w.id_of("?Button:Lijst"), rows && ovbase::has_procedure(to_invoice_window));
  w.enable(w.id_of("?Button:KopieBulk"), ovbase::has_procedure(copies_window));
  w.enable(w.id_of("?Button:Factureren"), ovbase::has_procedure(periodic_window));
}

std::string_view period_of(std::uint8_t status) { return template_period_text(status); }

// Runs with the row and its joined records in the buffers and fills the cells the columns are
// bound to. The address added to a one-time debtor's name changes REL's buffer, which the name
// column shows, and is not written to the table.
void row_display(ListState& s) {
  const auto status = static_cast<std::uint8_t>(VKF.STATUS.value());
  // The one-time debtor's invoices are told apart by their delivery address.
  if (s.one_time_debtor != 0 && VKF.RELATIE.value() == s.one_time_debtor)
    REL.NAAM = std::string(rt::rtrim(REL.NAAM.str())) + " (" + std::string(rt::rtrim(AFL.NAAM.str())) + ")";
  const bool blocked = VKF.BLOKKADE.value() != 0, numbered = VKF.NUMMER.value() != 0;
  // The order's status comes with the page through the join; cleared where the order is gone.
  const bool from_order = VKF.VERKOOPORDER.value() != 0;
  // An order counts as complete from status 9 on; 8 is not enough. Without an order the buffer's
  // status is not looked at.
  const bool complete = from_order && VKO.STATUS.value() > 8;
  const bool by_mail = REL.EMAILFACTUUR.value() != 0;
  s.status_tip = std::string(invoice_status_text(status, from_order, complete, blocked, by_mail));
  // The first case that holds wins: a block hides everything else, a number comes before the
  // order, and the mail icon is left for invoices without an order.
  s.status_icon = blocked                  ? icon_cross
                  : numbered               ? icon_tick
                  : from_order && !complete ? icon_incomplete
                  : from_order             ? icon_from_order
                  : by_mail                ? icon_mail
                                           : 0;
  s.period = std::string(period_of(status));
  const std::int64_t marker = VKF.MARKER.value();
  // Checked before the marker is used as an index into LEGENDA and as an offset in the icons; a
  // marker out of range shows no flag.
  const bool flagged = marker >= 1 && marker <= invoice_marker_last;
  // Marker 1 gives icon 6, the first flag, and marker 3 gives 6 + 3 - 1 = 8.
  s.flag_icon = flagged ? icon_first_flag + static_cast<int>(marker) - 1 : 0;
  if (flagged) {
    const std::string legend = GLO::LEGENDA[legend_invoices][static_cast<int>(marker)].get();
    s.flag_tip = std::string(rt::rtrim(legend));
  } else {
    s.flag_tip.clear();
  }
  // The memo comes with the page through a join; an empty code means the invoice has none.
  const bool note = !rt::rtrim(MMS.CODE.str()).empty();
  s.note_icon = note ? icon_note : 0;
  s.note_tip = note ? rt::fit_string(MMS.MEMO.str(), 40) : "";
}

// Takes the icon and tip by reference: the column reads them for each row after row_display has
// set them, so they must be fields of the state and not locals.
rt::ui::ColumnDecl icon_column(ListState& s, int& icon, std::string& tip) {
  return {.value = rt::ui::bind(s.blank), .width = 14, .resizable = false, .icon = rt::ui::bind(icon),
          .tooltip = rt::ui::bind(tip)};
}

std::vector<ListControl> tab_controls(const std::shared_ptr<ListState>& state, std::size_t tab) {
  ListState& s = *state;
  const auto refill = ListControl::After::Refill;
  switch (tab) {
    // Both controls bring the number range up to date when accepted, before the list is read
    // again. The spin box needs no more than year_numbers, since it can be used just while the
    // filter is on.
    case tab_history:
      return {{.kind = ListControl::Kind::Check, .name = "?LOC:FilterJaar", .text = "Toon facturen uit één jaar",
               .value = rt::ui::bind(s.year_filter), .after = refill, .accepted = [state] { year_rule(*state); }},
              {.kind = ListControl::Kind::Spin, .name = "?LOC:Jaar", .value = rt::ui::bind(s.year), .picture = "@n04b",
               .same_row = true, .after = refill, .accepted = [state] { year_numbers(*state); },
               .enabled = [state] { return state->year_filter != 0; }, .width = 30,
               .low = Ovlogic::GETBOEKJAARLAAG(), .high = Ovlogic::GETBOEKJAARHOOG()}};
    // The name is for display; the customer changes through the button, which sets number and name
    // together.
    case tab_customer:
      return {{.kind = ListControl::Kind::Display, .name = "?LOC:RelatieNaam", .text = "Klant:",
               .value = rt::ui::bind(s.customer_name), .picture = "@s40", .width = 160},
              {.kind = ListControl::Kind::Button, .name = "?Button:Klant", .tooltip = "Selecteer een klant (F7)",
               .icon = "Icons\\magnifier.ico", .same_row = true, .after = refill,
               .accepted = [state] { choose_customer(*state); }, .width = 20,
               .key = rt::ui::plain(rt::ui::KeyCode::F7)}};
    // The list shows the territories' names but puts the code into the state, which is what the
    // filter compares with the invoice.
    case tab_territory:
      return {{.kind = ListControl::Kind::DropList, .name = "?LOC:Rayon", .text = "Rayon:",
               .value = rt::ui::bind(s.territory), .tooltip = "Selecteer een rayon of verkoper", .after = refill,
               .enabled = [state] { return !state->own_only; }, .choice_text = &RAY.NAAM, .choice_value = &RAY.CODE,
               .width = 160}};
    default: return {};
  }
}

// The invoice form for `request`, then the finalise window for the saved invoice when the form
// asked for it ("Factureren").
rt::ui::Response form_call(ListState& s, rt::ui::Request request, ListHandle& h) {
  const ovbase::NamedProcedure form = ovbase::find_procedure(invoice_form);
  if (!form) return rt::ui::Response::Cancelled;
  if (request == rt::ui::Request::Insert) {
    // Nothing of the invoice the list read last.
    VKF.clear();
    // Gives the new invoice the list's own status: open in the ordinary list, the template status
    // the list was opened with in the periodic one.
    VKF.STATUS = s.status;
  }
  // Before the form opens, so that a request left by an earlier form is not carried out for this
  // invoice.
  ovlogic::clear_hand_off();
  ovlogic::set_request(request);
  form({std::to_string(s.status)});
  // Kept before the hand-off, which may open the finalise window and with it replace the last
  // response.
  const rt::ui::Response answer = ovlogic::last_response();
  // Relies on the form leaving the saved invoice in VKF's buffer, so the identifier has to be read
  // before the refill.
  ovlogic::carry_out_hand_off(finalise_window, VKF.ID.value());
  h.refill();
  return answer;
}

}  // namespace invoice_list_detail

// The status decides first: a final invoice needs no more, and a template gets no text. For an
// open one the order comes before the block and the block before the mail, so an invoice from a
// complete order that also goes by mail reads "Compleet".
std::string_view invoice_status_text(std::uint8_t status, bool from_order, bool order_complete, bool blocked,
                                     bool by_mail) {
  if (status == InvoiceStatus::final_) return "Gefactureerd";
  if (status != InvoiceStatus::open) return "";
  if (from_order) return order_complete ? "Compleet" : "Niet compleet";
  if (blocked) return "Geblokkeerd";
  if (by_mail) return "Factuur per e-mail";
  return "";
}

std::string_view template_period_text(std::uint8_t status) {
  switch (status) {
    case InvoiceStatus::weekly: return "Week";
    case InvoiceStatus::monthly: return "Maand";
    case InvoiceStatus::quarterly: return "Kwartaal";
    case InvoiceStatus::yearly: return "Jaar";
    default: return "";
  }
}

rt::ui::ListDecl invoice_list(std::string_view mode, std::string_view relation) {
  using namespace invoice_list_detail;
  (void)invoice_list_sorts();
  auto state = std::make_shared<ListState>();
  ListState& s = *state;
  s.status = mode_status(mode);
  s.periodic = InvoiceStatus::is_template(s.status);
  // A copy, because first_tab runs when the list opens and the caller's text need not exist by
  // then.
  const std::string relation_text(relation);

  rt::ui::ListDecl b;
  b.procedure = "BrowseVerkoopFactuur";
  b.access = Access::VERKOOPFACTUUR;
  b.relate = Relate::VERKOOPFACTUUR;
  b.caption = s.periodic ? "Periodieke facturen" : "Verkoopfacturen";
  b.icon = "Icons\\document_index.ico";
  b.select_caption = b.caption;
  b.select_icon = b.icon;
  b.icons = icons;
  b.band = 16247003;
  b.rows_shown = 16;
  const std::string number = "@n_8b";
  // The order is fixed by the col_ constants and widths. Most sorts end in the number, reversed,
  // so that among equal values the newest invoice comes first.
  b.columns = {
      icon_column(s, s.status_icon, s.status_tip),
      {.value = rt::ui::bind(s.blank), .width = 14, .resizable = false,
       .sort_by = {&VKF.MARKER, &VKF.RELATIE, &VKF.NUMMER}, .icon = rt::ui::bind(s.flag_icon),
       .tooltip = rt::ui::bind(s.flag_tip), .sort_reversed = {&VKF.NUMMER}},
      icon_column(s, s.note_icon, s.note_tip),
      {.header = "Factuur", .field = &VKF.NUMMER, .width = 40, .picture = number, .align = Align::Right,
       .header_align = Align::Right},
      {.header = "Datum", .field = &VKF.DATUM, .width = date_width, .picture = "@d6-b", .sort_by = {&VKF.DATUM, &VKF.NUMMER},
       .sort_reversed = {&VKF.NUMMER}},
      {.header = "Bedrag", .field = &VKF.TOTAALINCLUSIEF, .width = amount_width, .picture = "@n-14`2b", .align = Align::Right,
       .header_align = Align::Right, .sort_by = {&VKF.TOTAALINCLUSIEF, &VKF.NUMMER}, .sort_reversed = {&VKF.NUMMER}},
      {.field = &VKF.MUNT, .width = 10, .picture = "@s1"},
      {.header = "Periodiek", .value = rt::ui::bind(s.period), .width = 40, .picture = "@s8",
       .sort_by = {&VKF.STATUS, &VKF.RELATIE}},
      {.header = "Klant", .field = &VKF.RELATIE, .width = 40, .picture = number, .align = Align::Right,
       .header_align = Align::Right, .sort_by = {&VKF.RELATIE, &VKF.NUMMER}, .sort_reversed = {&VKF.NUMMER}},
      {.header = "Naam", .field = &REL.NAAM, .width = 160, .picture = "@s40", .sort_by = {&REL.NAAM, &VKF.NUMMER},
       .sort_reversed = {&VKF.NUMMER}},
      {.header = "Zoeknaam", .field = &REL.ZOEKNAAM, .width = 82, .picture = "@s20",
       .sort_by = {&REL.ZOEKNAAM, &VKF.NUMMER}, .sort_reversed = {&VKF.NUMMER}},
      {.header = "Referentie", .field = &VKF.REFERENTIE, .width = 160, .picture = "@s40", .sortable = true},
      {.header = "Opmerking", .field = &VKF.OPMERKING, .width = 160, .picture = "@s40", .sortable = true},
      {.header = "Rayon / verkoper", .field = &RAY.NAAM, .width = 160, .picture = "@s40",
       .sort_by = {&RAY.NAAM, &VKF.RELATIE, &VKF.NUMMER}, .sort_reversed = {&VKF.NUMMER}},
  };
  // The delivery address is joined on customer and address together, since row_display adds its
  // name for the one-time debtor. The memo is found by the fixed "VKF" with the invoice's
  // identifier, the same pair the note button passes on.
  b.joins = {{.table = Access::RELATIE, .key = &REL.NummerKey, .fields = {"RELATIE"}},
             {.table = Access::RAYON, .key = &RAY.CodeKey, .fields = {"RAYON"}},
             {.table = Access::AFLEVERADRES, .key = &AFL.RelatieKey, .fields = {"RELATIE", "AFLEVERADRES"}},
             // The order's status and the invoice's note come with the page, not a read per row.
             {.table = Access::VERKOOPORDER, .key = &VKO.NummerKey, .fields = {"VERKOOPORDER"}},
             {.table = Access::MEMOSYSTEEM, .key = &MMS.CodeKey, .fields = {"ID"}, .values = {std::string("VKF")}}};

  // The tabs shown follow from this: the templates have "Algemeen" alone, a list for one customer
  // "Klant" alone, and the ordinary list the first four.
  const auto ordinary = [state] { return !state->relation_mode && !state->periodic; };
  b.orders = {
      // The open invoices have status 0, which the status key (OPT, on the status alone) leaves
      // out: they are read in the order they were made, the store's index on status and
      // identifier (invoice_list_sorts) serving the tab's status.
      {.tab = "Proforma", .key = &VKF.IDkey, .tooltip = "Nog te factureren", .shown = ordinary, .locator = false},
      {.tab = "Historie", .key = &VKF.NummerKey, .tooltip = "Facturen historie weergeven", .shown = ordinary},
      {.tab = "Klant", .key = &VKF.RelatieKey, .tooltip = "Facturen weergeven per klant",
       .shown = [state] { return !state->periodic; }, .locator = false},
      {.tab = "Rayon/verkoper", .key = &VKF.RayonKey, .shown = ordinary, .locator = false},
      {.tab = "Algemeen", .key = &VKF.IDkey, .shown = [state] { return state->periodic; }, .locator = false},
  };
  // Widths and controls are fetched by place, so the orders above must stand in the order of the
  // tab_ constants; a tab moved there would get another tab's columns and controls.
  for (std::size_t i = 0; i < b.orders.size(); ++i) {
    b.orders[i].widths = widths_of(i);
    b.orders[i].controls = tab_controls(state, i);
  }

  b.tips = {.insert = "Nieuwe factuur aanmaken",
            .change = "Geselecteerde factuur wijzigen",
            .remove = "Geselecteerde factuur verwijderen",
            .view = "Geselecteerde factuur raadplegen"};
  b.print = false;
  b.close_text = "Sluiten";
  for (rt::ui::ListButton button : {rt::ui::ListButton::Insert, rt::ui::ListButton::Change, rt::ui::ListButton::Delete})
    b.button_rights.push_back({.button = button, .right = right_invoices, .shown_disabled = true});

  // Actions on the selected invoice ask for its row to be loaded first, as they read VKF's buffer
  // when pressed. The bulk actions pass "0" in place of an identifier and need no row.
  b.actions = {
      {.name = "?Copy", .text = "Kopiëren", .icon = "Icons\\page_white_copy.ico",
       .tooltip = "Geselecteerde factuur kopiëren",
       .action = [] { (void)ovbase::call_procedure(copy_invoice, {std::to_string(VKF.ID.value())}); }, .menu_text = "Kopiëren",
       .loads_row = true},
      {.name = "?Button:Memo", .text = "Notitie", .icon = "Icons\\note.ico", .tooltip = "Notitie bewerken",
       .action = [] { Ovlogic::UPDATEMEMOSYSTEEM("VKF", VKF.ID.value()); }, .menu_text = "Notitie",
       .loads_row = true},
      {.name = "?Button:Factuur", .text = "Factuur", .icon = "Icons\\printer.ico",
       .tooltip = "Geselecteerde factuur verwerken",
       .action = [] { (void)ovbase::call_procedure(finalise_window, {std::to_string(VKF.ID.value())}); }, .loads_row = true},
      {.name = "?Button:Bulk", .text = "Bulk", .icon = "Icons\\printer_stack.ico",
       .tooltip = "Alle facturen verwerken en afdrukken (uitgezonderd geblokkeerde facturen)",
       .action = [] { (void)ovbase::call_procedure(finalise_window, {"0"}); }},
      {.name = "?Button:Lijst", .text = "Lijst", .icon = "Icons\\report.ico",
       .tooltip = "Totaal overzicht nog te factureren (F5)",
       .action = [state] {
         // The report lists the invoices of the status this tab shows.
         VKF.STATUS = state->status;
         (void)ovbase::call_procedure(to_invoice_window, {});
       },
       .key = rt::ui::plain(rt::ui::KeyCode::F5)},
      {.name = "?Button:KopieBulk", .text = "Kopie (bulk)", .icon = "Icons\\printer_stack.ico",
       .tooltip = "Kopie facturen (bulk) afdrukken", .action = [] { (void)ovbase::call_procedure(copies_window, {"0"}); },
       .hidden = true},
      {.name = "?Button:Referentie", .text = "Referentie", .icon = "Icons\\page_white_edit.ico",
       .tooltip = "Referentie wijzigen",
       .action = [] {
         // The form gets no arguments: it learns from the request that it is to change, and the
         // invoice is the one loaded in the buffer. The request therefore has to be set right
         // before the call.
         ovlogic::set_request(rt::ui::Request::Change);
         (void)ovbase::call_procedure(reference_form, {});
       },
       .hidden = true, .show_key = rt::ui::ctrl(rt::ui::letter('R')), .loads_row = true},
      {.name = "?Button:Factureren", .text = "Factureren", .icon = "Icons\\printer.ico",
       .tooltip = "Periodieke facturen verwerken", .action = [] { (void)ovbase::call_procedure(periodic_window, {}); },
       .hidden = true},
  };

  state->selection = selection_of(state.get());
  b.conditions = state->selection;
  // Rights, settings and the customer are looked up when the list opens, not while the declaration
  // is built; the tab answered here is the one it starts on.
  b.first_tab = [state, relation_text] { return set_up(*state, relation_text); };
  b.on_tab = [state](ListHandle& h) { tab_routine(*state, h); };
  b.on_buttons = [state](ListHandle& h) { button_rule(*state, h); };
  b.on_row = [state] { row_display(*state); };
  b.form_call = [state](rt::ui::Request request, ListHandle& h) { return form_call(*state, request, h); };
  return b;
}

}  // namespace ovtrade::invoicing

void BrowseVerkoopFactuur(std::string_view mode, std::string_view relation) {
  // Holds the tables the joins, the drop list and the note need for as long as the list runs. When
  // one cannot be opened the procedure returns without showing a window.
  const rt::OpenGuard tables({Relate::AFLEVERADRES, Access::MEMOSYSTEEM, Access::RELATIE, Access::RAYON,
                              Access::VERKOOPORDER, Access::REGEL});
  if (!tables) return;
  ovlogic::run_list(ovtrade::invoicing::invoice_list(mode, relation), Ovtrade::settings());
}
