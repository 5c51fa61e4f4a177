/*
 * Shows the open items of the debtors, the creditors or one relation, and in tag mode lets the
 * user tick them and book the ticks into a journal entry. BrowseOpenposten settles the date,
 * open_items_browse builds a BrowseState and a list declaration around it, and a worker fills a
 * work table while the list waits. The declaration's callbacks share that state and act on the row
 * in the OPP buffer; a tick is written to the table and the totals are read back from it. Booking
 * reads the ticked rows again and hands them to book_items.
 */
#include "ovtrade/accounts/open_items_browse.h"

#include <charconv>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/checks.h"
#include "ovlogic/discounts.h"
#include "ovlogic/lookups.h"
#include "ovlogic/memo_systeem.h"
#include "ovlogic/open_items.h"
#include "ovlogic/procedure_names.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovtrade/accounts/open_items_booking.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/filter.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/ticks.h"
#include "runtime/ui/window.h"

namespace ovtrade::accounts {

namespace {

namespace ui = rt::ui;
using rt::Decimal;
using rt::Filter;
using rt::data::Status;
using ListControl = ui::ListControl;

constexpr rt::OpenGuard::Options quietly{.report = false, .keep_position = true};
// Red, as 00BBGGRR.
constexpr rt::ui::Colour overdue_colour = 0x0000FF;

std::string day_of(rt::DateNum d) { return d == 0 ? std::string() : rt::format_date("@d06-", d); }

// An amount as the texts show it, without the blanks that align it.
std::string amount_text(const Decimal& d) { return rt::stripped(rt::format("@n-14`2", d)); }

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What one opening of the window keeps: the worker and its table, what the arguments chose, the
// totals and the booking's choices.
struct BrowseState {
  std::string who;  // the first argument: "D", "C" or a relation's number
  rt::DateNum date = 0;
  OpenItemsMode mode;
  bool one_relation = false;
  std::int32_t relation = 0;
  char kind = 'D';             // the items' side: a debtor's or a creditor's
  std::string memo_kind = "DVF";
  // Stays empty when the currency is the administration's own or the relation has none; the check
  // box is then hidden.
  std::string relation_currency;  // a relation's own foreign currency, which the check box shows
  bool show_foreign = false;
  // The codes of the payment conditions that collect by direct debit.
  std::set<std::int64_t> direct_debit;
  // The entry the ticked items go into, as the caller's buffer held it.
  EntryHeader entry;

  Decimal total{0}, selected{0}, to_book{0}, difference{0};
  bool book_difference = false;
  std::int32_t account = 0;
  // The Display controls bind to these texts, so a changed amount shows only after show_totals has
  // formatted it.
  std::string total_text, selected_text, difference_text;

  // The row's cells.
  std::uint8_t discount = 0;
  std::string discount_tip;

  std::unique_ptr<ovlogic::OpenItemsWorker> worker;
  std::string caller_table;  // the work table the thread named before this window

  // The caller's thread names its own table again; the worker is told to leave off and is
  // waited for before its table goes.
  ~BrowseState() {
    BST::OPENPOSTEN = caller_table;
    worker.reset();
  }
};

Decimal balance_of(const BrowseState& s, const OPENPOSTEN& row) {
  return s.mode.currency.empty() ? row.SALDO.value() : row.SALDOVV.value();
}

// Whether an item of the table passes the window's filters beyond its currency.
bool passes(const BrowseState& s, const OPENPOSTEN& row) {
  // This mode goes by the condition on the sales invoice, the other one by the condition on the
  // item itself. An item whose invoice cannot be read is left out.
  if (s.mode.direct_debit_only) {
    rt::FileManager& invoices = *Access::VERKOOPFACTUUR;
    const rt::OpenGuard use(invoices, quietly);
    if (!use) return false;
    // The check runs from the row filter and the totals walk, so VKF is put back afterwards; the
    // condition is copied out before that.
    const std::unique_ptr<rt::Record> keep = VKF.clone();
    VKF.clear();
    VKF.NUMMER = row.FACTUUR.value();
    const bool found = invoices.try_fetch(VKF.NummerKey) == Status::Ok;
    const std::int64_t condition = VKF.BETALINGSCONDITIE.value();
    VKF.copy_from(*keep);
    return found && s.direct_debit.contains(condition);
  }
  if (s.mode.no_direct_debit) return !s.direct_debit.contains(row.BETALINGSCONDITIE.value());
  return true;
}

// The items of the window's currency: one code, or every code where it shows the
// administration's.
Filter currency_filter(const std::shared_ptr<BrowseState>& s) {
  // The bounds are lambdas, so they read the currency when called and follow the check box without
  // a new filter. For USD both ends are USD; with no currency the upper end is three 0x7F
  // characters, which come after letters and digits in byte order.
  return Filter::all({Filter::where(OPP.VALUTA, Filter::Op::Ge, [s] { return Filter::Value(s->mode.currency); }),
                      Filter::where(OPP.VALUTA, Filter::Op::Le, [s] {
                        return Filter::Value(s->mode.currency.empty() ? std::string("\x7f\x7f\x7f") : s->mode.currency);
                      })});
}

// Reads the codes once per opening; passes then tests set membership instead of fetching the
// condition for each item. A table that does not open gives an empty set, with which the
// direct-debit-only mode shows nothing and the opposite mode hides nothing.
std::set<std::int64_t> direct_debit_conditions() {
  std::set<std::int64_t> codes;
  rt::FileManager& conditions = *Access::BETALINGSCONDITIE;
  const rt::OpenGuard use(conditions, quietly);
  if (!use) return codes;
  rt::View v(conditions);
  v.filter(0, "BETAALWIJZE", rt::data::Condition::Op::Eq, std::string("I"));
  for (Status st = v.first(256); st == Status::Ok;) {
    for (int i = 0; i < v.size(); ++i) codes.insert(static_cast<const BETALINGSCONDITIE&>(v.row(i)).CODE.value());
    // A page shorter than 256 is the last. After exactly 256 rows one more read is made, which
    // ends the loop by its status or by its size.
    if (v.size() < 256) break;
    st = v.after(v.position(v.size() - 1), 256);
  }
  return codes;
}

// Has to follow a change of total, selected or to_book, since the difference and the texts derive
// from them. With 100 to book and 80 ticked the difference shows 20; with 0 to book it shows 0.
void show_totals(BrowseState& s) {
  s.difference = booking_difference(s.to_book, s.selected);
  s.total_text = amount_text(s.total);
  s.selected_text = amount_text(s.selected);
  s.difference_text = amount_text(s.difference);
}

// The totals over the rows the list shows: the store's own sums where the filters are the
// store's; a walk where an item's invoice decides.
void reload_totals(const std::shared_ptr<BrowseState>& state) {
  BrowseState& s = *state;
  // Zeroed before the table is opened, so a failed open shows 0 rather than the sums of an earlier
  // load.
  s.total = Decimal(0);
  s.selected = Decimal(0);
  rt::FileManager& items = *Access::OPENPOSTEN;
  const rt::OpenGuard use(items, quietly);
  if (use) {
    rt::View v(items);
    v.filter(currency_filter(state));
    const rt::FieldBase& summed = s.mode.currency.empty() ? static_cast<rt::FieldBase&>(OPP.SALDO) : OPP.SALDOVV;
    const int field = summed.number() - 1, tag = OPP.TAG.number() - 1;
    const std::vector<rt::data::SumFigure> figures = {
        {.first = {field}},
        {.first = {field}, .when = {{.field = tag, .op = rt::data::Condition::Op::Ne, .value = std::int64_t{0}}}}};
    std::vector<std::int64_t> scaled;
    // The sum comes last in the condition, so it is not attempted when passes has to judge each
    // item; a sum that fails falls through to the walk.
    if (!s.mode.direct_debit_only && !s.mode.no_direct_debit && v.sum_figures(figures, scaled) == Status::Ok) {
      // The store returns whole hundredths: 12345 becomes 123.45.
      s.total = Decimal::from_scaled(scaled[0], 2);
      s.selected = Decimal::from_scaled(scaled[1], 2);
    } else {
      v.order(&OPP.RelatieKey);
      for (Status st = v.first(2048); st == Status::Ok;) {
        for (int i = 0; i < v.size(); ++i) {
          const auto& row = static_cast<const OPENPOSTEN&>(v.row(i));
          if (!passes(s, row)) continue;
          s.total += balance_of(s, row);
          if (row.TAG.value() != 0) s.selected += balance_of(s, row);
        }
        if (v.size() < 2048) break;
        st = v.after(v.position(v.size() - 1), 2048);
      }
    }
  }
  show_totals(s);
}

// The ticked items the list shows, in relation and invoice order: the ones "Geselecteerd" sums.
std::vector<TickedItem> ticked_items(const std::shared_ptr<BrowseState>& state) {
  std::vector<TickedItem> out;
  rt::FileManager& items = *Access::OPENPOSTEN;
  const rt::OpenGuard use(items, quietly);
  if (!use) return out;
  rt::View v(items);
  v.order(&OPP.RelatieKey);
  v.filter(currency_filter(state));
  v.filter(0, "TAG", rt::data::Condition::Op::Ne, std::int64_t{0});
  for (Status st = v.first(2048); st == Status::Ok;) {
    for (int i = 0; i < v.size(); ++i) {
      const auto& row = static_cast<const OPENPOSTEN&>(v.row(i));
      // Ticks on rows the filters hide stay in the table but are not booked, just as they are left
      // out of the selected sum.
      if (!passes(*state, row)) continue;
      out.push_back({.relation = static_cast<std::int32_t>(row.RELATIE.value()),
                     .invoice = static_cast<std::int32_t>(row.FACTUUR.value()),
                     .balance = row.SALDO.value(),
                     .balance_foreign = row.SALDOVV.value()});
    }
    if (v.size() < 2048) break;
    st = v.after(v.position(v.size() - 1), 2048);
  }
  return out;
}

// Fetches the sales invoice of the current item and leaves it in VKF while the update procedure
// runs, with the file held open by the guard until that returns. A file that does not open gives
// the same message as an invoice that is not found.
void show_invoice() {
  rt::FileManager& invoices = *Access::VERKOOPFACTUUR;
  const rt::OpenGuard use(invoices, {.report = false, .keep_position = true});
  VKF.clear();
  VKF.NUMMER = OPP.FACTUUR.value();
  if (!use || invoices.try_fetch(VKF.NummerKey) != Status::Ok) {
    ovlogic::tell({.title = "Fout", .text = "Verkoopfactuur niet gevonden", .icon = rt::MessageIcon::Question});
    return;
  }
  GLOBALREQUEST = 6;
  ovbase::call_procedure(ovlogic::procedures::UpdateVerkoopFactuur, {"0"});
}

// The account typed for a difference: 0 is taken, a number the chart lacks opens the chart to
// pick one; a cancelled pick leaves the focus on the entry.
bool pick_account(BrowseState& s) {
  // The typed number goes into SCH before the chart window opens, and the picked one is read from
  // the same buffer. A cancelled pick leaves s.account as typed.
  SCH.clear();
  SCH.NUMMER = s.account;
  const ui::Response r = ovlogic::call_window(
      [] { ovbase::call_procedure(ovlogic::procedures::BrowseSchema, {""}); }, ui::Request::Select);
  if (r != ui::Response::Completed) return false;
  s.account = static_cast<std::int32_t>(SCH.NUMMER.value());
  return true;
}

// Account 0 passes here because a difference may not arise; booking_lines refuses it once a
// difference line is needed.
void account_accepted(BrowseState& s, ui::ListHandle& h) {
  if (s.account == 0) return;
  rt::FileManager& chart = *Access::SCHEMA;
  {
    // The guard lives in this inner block so that it is released before pick_account opens the
    // chart window.
    const rt::OpenGuard use(chart, quietly);
    SCH.clear();
    SCH.NUMMER = s.account;
    if (use && chart.try_fetch(SCH.NummerKey) == Status::Ok) return;
  }
  if (!pick_account(s)) h.window().select(h.window().id_of("?LOC:REKENING"));
}

// Books the ticked items into the caller's entry: refused, it says why once and the window
// stays open with its ticks; booked, the window closes.
void book(const std::shared_ptr<BrowseState>& s, ui::ListHandle& h) {
  BookingChoice choice{.currency = s->mode.currency, .to_book = s->to_book, .difference_line = s->book_difference,
                       .account = s->account};
  // The ticks are read from the table at this moment, not from the list on screen. With nothing
  // ticked and nothing to book the result is an empty success, and the window closes.
  const auto booked = book_items(ticked_items(s), choice, s->entry);
  if (!booked) {
    ovlogic::tell({.title = "Fout", .text = booked.message, .icon = rt::MessageIcon::Stop});
    return;
  }
  h.window().post_close();
}

// Finds the column by its header text, so the header given in columns() must stay "Saldo VV" or
// begin with "Saldo in "; with another header a currency switch would leave the column as it was.
// Width 0 hides it while the administration's currency is shown.
void set_foreign_column(const BrowseState& s, ui::Window& w) {
  ui::Control& list = w.change(w.id_of("?Browse"));
  // The balance in the items' currency is the column after the due days.
  for (ui::ListColumn& c : list.list.columns)
    if (c.header.starts_with("Saldo in ") || c.header == "Saldo VV") {
      c.width = s.mode.currency.empty() ? 0 : ui::column_width(52, c.picture);
      c.header = s.mode.currency.empty() ? std::string("Saldo VV") : "Saldo in " + s.mode.currency;
    }
}

// The relation of a numeric first argument: its side, memo kind and currency.
void read_relation(BrowseState& s, std::string& caption) {
  rt::FileManager& relations = *Access::RELATIE;
  const rt::OpenGuard use(relations, quietly);
  REL.clear();
  REL.NUMMER = s.relation;
  const bool found = use && relations.try_fetch(REL.NummerKey) == Status::Ok;
  if (found) caption += " " + rt::stripped(REL.NAAM.str());
  caption += " per " + day_of(s.date);
  // A relation that is not found counts as a creditor, as does a kind other than D; a missing one
  // also leaves the caption without a name.
  const bool debtor = found && rt::stripped(REL.SOORT.str()) == "D";
  s.kind = debtor ? 'D' : 'C';
  s.memo_kind = debtor ? "DVF" : "DIF";
  const std::string currency = found ? rt::stripped(REL.VALUTA.str()) : std::string();
  if (!currency.empty() && currency != rt::stripped(GLO::ADMINVALUTA.get())) s.relation_currency = currency;
}

// Builds the controls of the list's tab. Values bind by reference to members of the state, so the
// state has to outlive the window; the callbacks that capture the shared pointer see to that.
// Visibility is fixed here from the opening mode, whereas the enabled tests are lambdas that read
// the state when called.
std::vector<ListControl> tab_controls(const std::shared_ptr<BrowseState>& state) {
  BrowseState& s = *state;
  const bool tagging = s.mode.mode == "T";
  const bool saldo_group = tagging && s.one_relation;
  const auto flag = [](bool& b) {
    return ui::bind([&b] { return std::string(b ? "1" : "0"); }, [&b](std::string_view v) {
      b = v == "1";
      return true;
    });
  };
  std::vector<ListControl> c;
  c.push_back({.kind = ListControl::Kind::Check, .name = "?LOC:TOONINVREEMDEVALUTA", .text = "Toon saldo in vreemde valuta",
               .value = flag(s.show_foreign), .after = ListControl::After::Refill,
               .accepted = [state] { state->mode.currency = state->show_foreign ? state->relation_currency : std::string(); },
               .hidden = s.relation_currency.empty(),
               .changed = [state](ui::Window& w) { set_foreign_column(*state, w); },
               // Disabled until Ctrl+Shift+V unlocks it.
               .enable_key = {ui::letter('V'), ui::modifier::Ctrl | ui::modifier::Shift}, .disabled = true});
  // Shown only when the window was opened in this mode; unticking it clears the flag that passes
  // reads, which brings the other items back in.
  c.push_back({.kind = ListControl::Kind::Check, .name = "?LOC:INCASSO", .text = "Alleen incasso-opdrachten weergeven",
               .value = flag(s.mode.direct_debit_only), .after = ListControl::After::Refill,
               .hidden = !s.mode.direct_debit_only});
  c.push_back({.kind = ListControl::Kind::Check, .name = "?LOC:GEENINCASSO", .text = "Automatisch incasso-posten niet tonen",
               .value = flag(s.mode.no_direct_debit), .after = ListControl::After::Refill,
               .hidden = !s.mode.no_direct_debit});
  c.push_back({.kind = ListControl::Kind::Display, .name = "?LOC:TOTAAL", .text = "Totaal:", .value = ui::bind(s.total_text),
               .picture = "@s20", .width = 70});
  // What follows serves the booking of one relation's items; without these controls to_book stays
  // 0, so no difference arises.
  if (!saldo_group) return c;
  c.push_back({.kind = ListControl::Kind::Display, .name = "?LOC:GESELECTEERD", .text = "Geselecteerd:",
               .value = ui::bind(s.selected_text), .picture = "@s20", .same_row = true, .width = 70});
  c.push_back({.kind = ListControl::Kind::Entry, .name = "?LOC:BOEKEN", .text = "Te boeken:", .value = ui::bind(s.to_book),
               .picture = "@n-14`2", .after = ListControl::After::Redraw,
               .accepted = [state] { show_totals(*state); }, .width = 12});
  c.push_back({.kind = ListControl::Kind::Display, .name = "?LOC:VERSCHIL", .text = "Verschil:",
               .value = ui::bind(s.difference_text), .picture = "@s20", .same_row = true, .width = 70});
  c.push_back({.kind = ListControl::Kind::Check, .name = "?LOC:VERSCHILBOEKEN", .text = "Verschil automatisch afboeken",
               .value = flag(s.book_difference), .after = ListControl::After::Redraw});
  c.push_back({.kind = ListControl::Kind::Entry, .name = "?LOC:REKENING", .text = "Rekening:", .value = ui::bind(s.account),
               .picture = Ovlogic::SETSCHEMANUMMERSTRING(), .same_row = true, .after = ListControl::After::Redraw,
               .with_list = [state](ui::ListHandle& h) { account_accepted(*state, h); },
               .enabled = [state] { return state->book_difference; }, .width = 9});
  c.push_back({.kind = ListControl::Kind::Button, .name = "?Button:Rekening", .tooltip = "Selecteer een grootboekrekening (F6)",
               .icon = "Icons\\magnifier.ico", .same_row = true, .after = ListControl::After::Redraw,
               .accepted = [state] { (void)pick_account(*state); }, .enabled = [state] { return state->book_difference; },
               .width = 20, .key = ui::plain(ui::KeyCode::F6)});
  return c;
}

std::string relation_column_header(const BrowseState& s) {
  if (s.one_relation) return "Nummer";
  return s.kind == 'D' ? "Debiteur" : "Crediteur";
}

// The cells read the shared buffers OPP, REL, BTC and MMS, where the joins declared in
// open_items_browse bring the matching records; dropping a join would leave its columns without
// their data.
std::vector<ui::ColumnDecl> columns(const std::shared_ptr<BrowseState>& state) {
  BrowseState& s = *state;
  const ui::Align right = ui::Align::Right;
  const bool tagging = s.mode.mode == "T";
  std::vector<ui::ColumnDecl> c;
  if (tagging) {
    // The requested state is ignored: UPDATEOPENPOSTEN flips the stored tick itself, and the
    // totals are reloaded afterwards so that they include it.
    ui::ColumnDecl tick = ui::tick_column({.state = [] { return static_cast<std::uint8_t>(OPP.TAG.value() != 0 ? 1 : 0); },
                                           .set_state = [state](std::uint8_t) {
                                             UPDATEOPENPOSTEN();
                                             reload_totals(state);
                                           }});
    tick.tooltip = ui::bind(s.discount_tip);
    c.push_back(std::move(tick));
  }
  // The cell has no text, only icons: the bookmark appears when the joined memo has an ID other
  // than 0, and the bullets follow discount_status, with 3 valid, 2 partly lapsed and 1 lapsed.
  c.push_back({.header = "", .value = ui::bind([] { return std::string(); }, [](std::string_view) { return false; }),
               .width = 14,
               .resizable = false,
               .tooltip = ui::bind(s.discount_tip),
               .states = {{"~Icons\\bookmark_red.ico", "Dispuut", [] { return MMS.ID.value() != 0; }},
                          {"~Icons\\bullet_green.ico", "Betalingskorting geldig", [state] { return state->discount == 3; }},
                          {"~Icons\\bullet_orange.ico", "Betalingskorting deels vervallen", [state] { return state->discount == 2; }},
                          {"~Icons\\bullet_red.ico", "Betalingskorting vervallen", [state] { return state->discount == 1; }}}});
  c.push_back({.header = relation_column_header(s), .field = &OPP.RELATIE, .width = 40, .picture = Ovlogic::SETRELATIENUMMERSTRING(),
               .align = right, .header_align = right, .sort_by = {&OPP.RELATIE, &OPP.FACTUUR, &OPP.DATUM}});
  if (!(tagging && s.one_relation))
    c.push_back({.header = "Naam", .field = &OPP.NAAM, .width = tagging ? 136 : 150, .sort_by = {&OPP.NAAM, &OPP.FACTUUR, &OPP.DATUM}});
  c.push_back({.header = "Zoeknaam", .field = &OPP.ZOEKNAAM, .width = 70, .sort_by = {&OPP.ZOEKNAAM, &OPP.FACTUUR, &OPP.DATUM}});
  c.push_back({.header = "Stuknr.", .field = &OPP.STUKNUMMER, .width = 40, .picture = "@n_9b", .align = right,
               .header_align = right, .sort_by = {&OPP.STUKNUMMER}});
  c.push_back({.header = "Factuur", .field = &OPP.FACTUUR, .width = 45, .picture = "@n_10", .align = right,
               .header_align = right, .sort_by = {&OPP.FACTUUR}});
  c.push_back({.header = "Datum", .field = &OPP.DATUM, .width = 45, .picture = "@d06-b", .sort_by = {&OPP.DATUM, &OPP.RELATIE}});
  c.push_back({.header = "Oud", .field = &OPP.DAGENOUD, .width = 25, .picture = "@n-6b", .align = right, .header_align = right,
               .sort_by = {&OPP.DAGENOUD, &OPP.RELATIE}});
  c.push_back({.header = "Vervaldat.", .field = &OPP.VERVALDATUM, .width = 45, .picture = "@d06-b",
               .sort_by = {&OPP.VERVALDATUM, &OPP.RELATIE}});
  // The days overdue stand out in red.
  c.push_back({.header = "Verv.", .field = &OPP.DAGENVERVALLEN, .width = 25, .picture = "@n-6b", .align = right,
               .header_align = right, .sort_by = {&OPP.DAGENVERVALLEN, &OPP.RELATIE},
               .text_colour = ui::detail::bind_integer([] { return std::int64_t{overdue_colour}; },
                                                       [](std::int64_t) { return false; })});
  // Declared even when it is not shown, with width 0, so that set_foreign_column can find it by
  // its header and widen it later.
  c.push_back({.header = s.mode.currency.empty() ? std::string("Saldo VV") : "Saldo in " + s.mode.currency, .field = &OPP.SALDOVV,
               .width = s.mode.currency.empty() ? 0 : 52, .picture = "@n-14`2", .align = right, .header_align = right,
               .sort_by = {&OPP.SALDOVV}});
  c.push_back({.header = "Saldo", .field = &OPP.SALDO, .width = 52, .picture = "@n-14`2", .align = right, .header_align = right,
               .sort_by = {&OPP.SALDO}});
  c.push_back({.header = "Debet", .field = &OPP.DEBET, .width = 52, .picture = "@n-14`2b", .align = right, .header_align = right,
               .sort_by = {&OPP.DEBET}});
  c.push_back({.header = "Credit", .field = &OPP.CREDIT, .width = 52, .picture = "@n-14`2b", .align = right, .header_align = right,
               .sort_by = {&OPP.CREDIT}});
  c.push_back({.header = "Betalingsconditie", .field = &BTC.OMSCHRIJVING, .width = 90});
  c.push_back({.header = "Telefoon", .field = &REL.TELEFOON, .width = s.one_relation && s.kind == 'D' ? 160 : 70});
  return c;
}

}  // namespace

OpenItemsMode decode_mode(std::string_view mode) {
  OpenItemsMode m;
  const std::string t = rt::stripped(std::string(mode));
  if (t == "I") {
    m.mode = "T";
    m.direct_debit_only = true;
  } else if (t == "GI") {
    m.mode = "T";
    m.no_direct_debit = true;
  } else if (t.starts_with("VV")) {
    m.currency = rt::stripped(t.substr(2, 3));
  } else if (t.starts_with("VT")) {
    m.currency = rt::stripped(t.substr(2, 3));
    m.mode = "T";
  } else {
    m.mode = t;
  }
  return m;
}

// Compares the discount's last day with today and with the reference date: 0 for no date, 3 valid
// on both, 1 lapsed, 2 in between. The order of the tests decides ties. Expiry 100 with both dates
// 100 gives 3; with today 100 and reference 105 it gives 1; with today 105 and reference 95 it
// gives 2.
std::uint8_t discount_status(rt::DateNum expiry, rt::DateNum today, rt::DateNum reference) {
  if (expiry == 0) return 0;
  if (expiry >= today && expiry >= reference) return 3;
  if (expiry <= today && expiry <= reference) return 1;
  return 2;
}

// Makes the tooltip text; a percentage of 0 gives an empty one. The foreign amount follows in
// brackets only where the item's MUNT is filled.
std::string discount_text(const OPENPOSTEN& item) {
  if (item.BETALINGSKORTINGPERCENTAGE.value().is_zero()) return {};
  std::string text = "Betalingskorting van " + rt::stripped(item.BETALINGSKORTINGPERCENTAGE.value().normalized().to_string()) +
                     "% geldig tot " + day_of(static_cast<rt::DateNum>(item.BETALINGSKORTINGVERVALDATUM.get_int())) + " " +
                     rt::stripped(GLO::ADMINMUNT.get()) + amount_text(item.BETALINGSKORTINGSALDO.value());
  if (!rt::stripped(item.MUNT.str()).empty())
    text += " (" + rt::stripped(item.MUNT.str()) + amount_text(item.BETALINGSKORTINGSALDOVV.value()) + ")";
  return text;
}

// The mode, relation and kind are settled first, because the columns, controls and joins below
// take values from the state while they are built. The returned declaration holds the shared
// state, and the state holds the worker and the caller's table name, so the window must be run
// while the declaration lives.
ui::ListDecl open_items_browse(std::string_view who, rt::DateNum date, std::string_view mode) {
  auto state = std::make_shared<BrowseState>();
  BrowseState& s = *state;
  s.who = rt::stripped(std::string(who));
  s.date = date;
  s.mode = decode_mode(mode);
  s.one_relation = all_digits(s.who);
  s.direct_debit = direct_debit_conditions();
  // A copy is taken at opening, since DBJ is a shared buffer that may hold another record by the
  // time OK is pressed.
  s.entry = {.id = static_cast<std::int32_t>(DBJ.ID.value()), .order = DBJ.OPDRACHT.str(), .description = DBJ.OMSCHRIJVING.str(),
             .currency = rt::stripped(DBJ.VALUTA.str()), .rate = DBJ.KOERS.value()};
  const bool tagging = s.mode.mode == "T";

  std::string caption = "Openstaande posten";
  std::string icon = "Icons\\coins_green.ico";
  if (s.one_relation) {
    std::from_chars(s.who.data(), s.who.data() + s.who.size(), s.relation);
    read_relation(s, caption);
    if (s.kind == 'C') icon = "~Icons\\coins_red.ico";
  } else {
    // A first argument other than C or a number opens the debtors.
    s.kind = s.who == "C" ? 'C' : 'D';
    s.memo_kind = s.kind == 'D' ? "DVF" : "DIF";
    caption += s.kind == 'D' ? " debiteuren per " : " crediteuren per ";
    caption += day_of(date);
    if (s.kind == 'C') icon = "~Icons\\coins_red.ico";
  }
  if (!s.mode.currency.empty()) s.show_foreign = true;
  if (tagging && s.one_relation) s.account = static_cast<std::int32_t>(ovlogic::setting_integer(
                                      Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "RekeningVerschillen"), 0, 2147483647));
  show_totals(s);

  // The worker fills a table of this window's own; the thread names it for the list meanwhile
  // and gets its own name back when the window has gone.
  s.caller_table = BST::OPENPOSTEN;
  s.worker = std::make_unique<ovlogic::OpenItemsWorker>(s.who, date);
  // The caller's name is already saved above; replacing it earlier would make the destructor
  // restore the worker's table instead.
  BST::OPENPOSTEN = s.worker->table_name();

  ui::ListDecl d;
  d.procedure = "BrowseOpenposten";
  d.access = Access::OPENPOSTEN;
  d.relate = Relate::OPENPOSTEN;
  d.caption = caption;
  d.select_caption = caption;
  d.icon = icon;
  d.select_icon = icon;
  d.columns = columns(state);
  // The memo join uses the kind and the item's ID, the same pair the Dispuut action passes on, so
  // a dispute recorded there is the one the bookmark shows.
  d.joins = {{.table = Access::BETALINGSCONDITIE, .key = &BTC.CodeKey, .fields = {"BETALINGSCONDITIE"}},
             {.table = Access::RELATIE, .key = &REL.NummerKey, .fields = {"RELATIE"}},
             {.table = Access::MEMOSYSTEEM, .key = &MMS.CodeKey, .fields = {"ID"}, .values = {s.memo_kind}}};
  d.orders = {{.tab = "Algemeen", .key = &OPP.RelatieKey, .controls = tab_controls(state)}};
  d.conditions = currency_filter(state);
  // Installed only in the direct-debit modes, because passes may fetch an invoice for a row; it
  // reads the flags live, so clearing the check box lets the other rows through.
  if (s.mode.direct_debit_only || s.mode.no_direct_debit) d.filter = [state] { return passes(*state, OPP); };
  // The icon and tooltip bindings take no row of their own, so their values are worked out here
  // for the row in OPP. The discount is judged against both today and the date of the window.
  d.on_row = [state] {
    state->discount = discount_status(static_cast<rt::DateNum>(OPP.BETALINGSKORTINGVERVALDATUM.get_int()), rt::today(), state->date);
    state->discount_tip = discount_text(OPP);
  };
  d.on_reload = [state] { reload_totals(state); };
  d.wait = ui::ListWait{.ready = [state] { return state->worker->done(); }, .on_ready = {}, .tick = 1};
  d.tips.select = "Kies de geselecteerde openstaande post";
  d.actions = {
      {.name = "?Dispuut", .text = "Dispuut", .icon = "Icons\\bookmark_red.ico", .tooltip = "Leg dispuut over factuur vast",
       .action = [state] { Ovlogic::UPDATEMEMOSYSTEEM(state->memo_kind, static_cast<std::int32_t>(OPP.ID.value())); },
       .needs_rows = true, .menu_text = "Dispuut", .loads_row = true},
  };
  // An invoice is a debtor's.
  d.actions.push_back({.name = "?Factuur", .text = "Factuur", .icon = "Icons\\page_white_magnify.ico",
                       .tooltip = "Geselecteerde factuur raadplegen", .action = [] { show_invoice(); },
                       .hidden = s.kind != 'D', .needs_rows = true, .menu_text = "Factuur", .loads_row = true});
  if (tagging) {
    // Does what the tick cell does, for a press of the button or for opening a row. loads_row
    // matters: UPDATEOPENPOSTEN changes the item that OPP holds.
    d.actions.push_back({.name = "?Taggen", .text = "Selecteren", .icon = "~Icons\\check_box.ico",
                         .tooltip = "Selecteer of deselecteer de openstaandepost ",
                         .action = [state] {
                           UPDATEOPENPOSTEN();
                           reload_totals(state);
                         },
                         .needs_rows = true, .loads_row = true, .on_row_open = true});
    d.actions.push_back({.name = "?OK", .text = "OK", .icon = "Icons\\tick.ico", .tooltip = "Selecties boeken",
                         .with_list = [state](ui::ListHandle& h) { book(state, h); }});
    d.close_text = "Annuleren";
  } else {
    // The print procedure gets the name of this window's work table, read when the button is
    // pressed, so it can work on the items already gathered.
    d.actions.push_back({.name = "?PrintOpenposten", .text = "Afdrukken", .icon = "Icons\\print.ico",
                         .tooltip = "Afdrukken of exporteren (F5)",
                         .action = [state] {
                           ovbase::call_procedure(ovlogic::procedures::PresetOpenposten,
                                                  {state->who, std::to_string(state->date), BST::OPENPOSTEN});
                         },
                         .needs_rows = true, .menu_text = "Afdrukken", .key = ui::plain(ui::KeyCode::F5)});
    d.close_text = "Sluiten";
  }
  // The tick button names what a press does to the highlighted item.
  d.on_buttons = [tagging](ui::ListHandle& h) {
    ui::Window& w = h.window();
    w.hide(w.id_of("?Wijzigen"), true);
    if (!tagging) return;
    const auto* row = static_cast<const OPENPOSTEN*>(h.selected_row());
    const bool ticked = row != nullptr && row->TAG.value() != 0;
    ui::Control& button = w.change(w.id_of("?Taggen"));
    button.text = ticked ? "De-selecteer" : "Selecteer";
    button.icon = ticked ? "~Icons\\check_box_off.ico" : "~Icons\\check_box.ico";
  };
  // An item opens no form of its own: in tag mode its tick is the row's action.
  d.form_call = [](ui::Request, ui::ListHandle&) { return ui::Response::Cancelled; };
  d.print = false;
  d.adds_and_removes = false;
  d.view_button = false;
  d.hide_unoffered = true;
  d.rows_shown = 14;
  // Ticking one relation's items, the list lacks the name column: that window keeps a size of
  // its own, not the wider one of the other modes.
  if (tagging && s.one_relation) d.placement_name = "BrowseOpenposten:T";
  return d;
}

}  // namespace ovtrade::accounts

// A stored 1 becomes 0 and any other value becomes 1. OPP must already hold the item to flip. The
// status of the write is dropped; the callers reload the totals from the table, which therefore
// show what was stored.
void UPDATEOPENPOSTEN() {
  OPP.TAG = OPP.TAG.value() == 1 ? 0 : 1;
  rt::FileManager& items = *Access::OPENPOSTEN;
  const rt::OpenGuard use(items, {.report = false, .keep_position = true});
  if (use) (void)items.try_update();
}

// The date comes as the text of a day number; left empty, the reference date applies. Text that
// does not start with a number leaves the day at 0 and ends as a cancelled request.
void BrowseOpenposten(std::string_view who, std::string_view date, std::string_view mode) {
  const std::string d = rt::stripped(std::string(date));
  rt::DateNum day = 0;
  if (!d.empty()) std::from_chars(d.data(), d.data() + d.size(), day);
  else day = Ovlogic::GETPEILDATUM();
  if (day == 0) {
    // No reference date: no window, no worker, no table.
    GLOBALREQUEST = 0;
    GLOBALRESPONSE = static_cast<std::uint8_t>(rt::ui::Response::Cancelled);
    return;
  }
  // Kept in a local for the whole run: the declaration owns the state, whose end restores the
  // caller's table name.
  const rt::ui::ListDecl list = ovtrade::accounts::open_items_browse(who, day, mode);
  ovlogic::run_list(list, Ovtrade::settings());
}
