#include "ovledger/ledger/entry_form.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovbase/procedures.h"
#include "ovledger/ledger/journal_access.h"
#include "ovledger/ledger/purchase_links.h"
#include "ovledger/ovledger.h"
#include "ovlogic/address_label.h"
#include "ovlogic/checks.h"
#include "ovlogic/discounts.h"
#include "ovlogic/icons.h"
#include "ovlogic/memo_systeem.h"
#include "ovlogic/party.h"
#include "ovlogic/ledger.h"
#include "ovlogic/lookups.h"
#include "ovlogic/settings.h"
#include "ovlogic/table_access.h"
#include "ovlogic/windows.h"
#include "runtime/core/date.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/window.h"
#include "runtime/data/open_guard.h"
#include "runtime/ui/kit/document.h"
#include "runtime/ui/kit/party.h"

namespace ovledger {

namespace entry_form_detail {

using rt::Decimal;
using rt::data::Status;
using rt::ui::Request;
using Kind = rt::ui::FormField::Kind;

// The windows of other issues the form calls by name; their buttons stay off while absent.
constexpr const char* line_form = "UpdateGrootboekJournaal";
constexpr const char* correction_form_name = "UpdateGrootboekJournaalCorrectie";
constexpr const char* order_kind_choice = "GetOpdrachtSoort";
constexpr const char* export_choice = "KeuzeTelebankierenExport";
constexpr const char* export_sepa = "PresetTelebankierenSepa";
constexpr const char* export_clieop = "PresetTelebankierenClieop03";
constexpr const char* dossier_link = "CHECKPROJECT";
constexpr const char* dossier_unlink = "DOSSIERONTKOPPELEN";
constexpr const char* entry_print = "PresetGrootboekJournaal";
constexpr const char* ledger_card = "BrowseGrootboekkaart";
constexpr const char* sub_ledger_card = "BrowseSubgrootboekkaart";
constexpr const char* open_items = "BrowseOpenposten";
constexpr const char* no_flag = "~Icons\\flag_grey.ico";

bool whole_number(const Decimal& d) { return d == d.truncate(0); }

bool present(const char* procedure) { return ovbase::has_procedure(procedure); }

std::string admin_currency() { return rt::stripped(GLO::ADMINVALUTA.get()); }

bool is_foreign() {
  const std::string c = rt::stripped(DBJ.VALUTA.str());
  return !c.empty() && c != admin_currency();
}

// What one open form keeps.
struct EntryState {
  Request request = Request::Change;
  char kind = ' ';
  std::int32_t purchase_order = 0;
  rt::ui::Window* window = nullptr;
  rt::ui::DocumentLines* grid = nullptr;
  bool memorial = false, rate_locked = false;
  // Shown by their keys: the two counter-account corrections, the deviation check, and for
  // telebanking the check box that exports the orders again.
  bool counter_fix = false, group_fix = false, deviation = false, export_again_shown = false;
  std::uint8_t export_again = 0;
  std::int32_t to_book = 0;
  // The values the change rules last handled, to tell a real change.
  std::int32_t saved_relation = 0;
  std::shared_ptr<rt::ui::Party> party;  // the relation, its defaults and the payment condition's check
  std::string saved_currency;
  rt::DateNum saved_date = 0;
  // The line list: its size and whether the selected line is a sub-line.
  int lines = 0;
  Decimal debit, credit, counter, still;
  Decimal account_balance;  // the journal account's balance, proposed as begin balance
  std::string address, period_warning, closing_account;
  std::string order_costs, shipping_costs;  // the relation's costs, where it has any
  PurchaseLinks links;  // a purchase entry's orders
  // A sales entry of an invoice the program made: its total, which the counter-booking must
  // equal.
  bool invoice_found = false;
  Decimal invoice_total;
  std::string invoice_total_text;
  bool is_new = false;
};

bool in_view(const EntryState& s) { return s.request == Request::View; }


bool fetch_relation(std::int32_t number) {
  RELATIE& r = REL;
  r.clear();
  r.NUMMER = number;
  return number != 0 && Access::RELATIE->try_fetch(r.NummerKey) == Status::Ok;
}

void focus(EntryState& s, const char* control) {
  if (s.window != nullptr) s.window->select(s.window->id_of(control));
}

void reread(EntryState& s) {
  if (s.grid != nullptr) s.grid->reread();
}

// The lines the list holds (line 0 never among them), as the ledger's rules take them.
std::vector<ovlogic::LedgerLine> ledger_lines(const rt::ui::DocumentLines* grid) {
  std::vector<ovlogic::LedgerLine> lines;
  if (grid != nullptr)
    grid->for_each([&lines] {
      lines.push_back({.number = GBJ.REGEL.value(), .account = static_cast<std::int32_t>(GBJ.REKENING.value()),
                       .amount = GBJ.BEDRAG.value(), .foreign = GBJ.BEDRAGVV.value(),
                       .relation = static_cast<std::int32_t>(GBJ.RELATIE.value())});
    });
  return lines;
}

// The totals of the lines, the counter-booking that balances them and what is still to book.
void totals(EntryState& s, const rt::ui::DocumentLines& lines) {
  s.lines = lines.size();
  const ovlogic::EntryTotals sums = ovlogic::totals_of(ledger_lines(&lines));
  s.debit = sums.debit;
  s.credit = sums.credit;
  s.counter = is_foreign() ? -sums.foreign : -sums.amount;
  s.still = ovlogic::still_to_book({.input_check = DBJ.INVOERCONTROLE.value() != 0,
                                    .memorial = s.memorial,
                                    .begin = DBJ.BEGINSALDO.value(),
                                    .end = DBJ.EINDSALDO.value(),
                                    .counter = s.counter,
                                    .debit = s.debit,
                                    .credit = s.credit,
                                    .previous = s.still});
}

// The relation's order and shipping costs, in the entry's currency sign.
void cost_texts(EntryState& s) {
  s.order_costs.clear();
  s.shipping_costs.clear();
  if (!fetch_relation(static_cast<std::int32_t>(DBJ.RELATIE.value()))) return;
  VAL.clear();
  VAL.CODE = rt::stripped(DBJ.VALUTA.str());
  const std::string sign = Access::VALUTA->try_fetch(VAL.CodeKey) == Status::Ok ? rt::stripped(VAL.MUNT.str()) : "";
  if (REL.ORDERKOSTEN.value() != Decimal(0))
    s.order_costs = Ovlogic::GETVERZENDORDERKOSTENTEKST("O", REL.ORDERKOSTEN.value(), REL.ORDERKOSTENVERVALLEN.value(), sign);
  if (REL.VERZENDKOSTEN.value() != Decimal(0))
    s.shipping_costs =
        Ovlogic::GETVERZENDORDERKOSTENTEKST("V", REL.VERZENDKOSTEN.value(), REL.VERZENDKOSTENVERVALLEN.value(), sign);
}

void refresh_texts(EntryState& s) {
  cost_texts(s);
  const auto account = static_cast<std::int32_t>(DBJ.REKENING.value());
  s.closing_account = account == 0 ? std::string() : std::to_string(account) + "  " + Ovlogic::LOOKUPREKENING(account);
  s.address = DBJ.RELATIE.value() != 0 ? Ovlogic::GETADRESLABEL(DBJ.RELATIE.value(), "T", 0, "") : std::string();
  const int period = static_cast<int>(DBJ.PERIODE.value());
  s.period_warning = period != 0 && DBJ.DATUM.get_int() != 0 && period != rt::month_of(DBJ.DATUM.get_int())
                         ? "Datum komt niet overeen met boekingsperiode !"
                         : std::string();
  if (s.window != nullptr) {
    if (const rt::ui::ControlId id = s.window->find("?BUTTON:DOSSIER"); id != 0)
      s.window->change(id).icon =
          DBJ.PROJECT.value() != 0 ? "~Icons\\file_manager.ico" : "~Icons\\file_manager_close.ico";
    s.window->display();
  }
}

// The flag the entry carries, on the marker button; none shows the grey flag.
void show_flag(rt::ui::Window& w) {
  const rt::ui::ControlId id = w.id_of("?BUTTON:MARKER");
  if (Ovlogic::GETICON(static_cast<std::uint8_t>(DBJ.MARKER.value()), "DBJ", w, id) == 0) w.change(id).icon = no_flag;
}

// The date rule: a date of another year than the entry's is put back at the edge of its year;
// for purchase and sales the due date follows the payment condition's term.
void date_rule(EntryState& s) {
  const rt::DateNum date = DBJ.DATUM.get_int();
  const int year = static_cast<int>(DBJ.BOEKJAAR.value());
  if (date != 0 && rt::year_of(date) != year) {
    Ovlogic::FOUTIEVEINVOER("De boekingsdatum valt niet binnen het huidige boekjaar");
    DBJ.DATUM = rt::year_of(date) > year ? rt::make_date(year, 12, 31) : rt::make_date(year, 1, 1);
  } else if ((s.kind == 'I' || s.kind == 'V') && date != 0) {
    if (const std::optional<std::int32_t> due = ovlogic::due_date(date, DBJ.BETALINGSCONDITIE.value(),
                                                                  static_cast<std::int32_t>(DBJ.RELATIE.value())))
      DBJ.VERVALDATUM = *due;
  }
  s.saved_date = DBJ.DATUM.get_int();
}

void currency_rule(EntryState& s) {
  const std::string currency = rt::stripped(DBJ.VALUTA.str());
  if (currency == s.saved_currency) return;
  s.saved_currency = currency;
  Decimal rate(1);
  if (!currency.empty() && currency != admin_currency()) {
    VAL.clear();
    VAL.CODE = currency;
    if (Access::VALUTA->try_fetch(VAL.CodeKey) == Status::Ok) rate = VAL.KOERS.value();
  }
  // The own currency books at 1, never at 0.
  DBJ.KOERS = rate;
}

ovlogic::TradeSide side_of(const EntryState& s) {
  return s.kind == 'I' ? ovlogic::TradeSide::Purchase : ovlogic::TradeSide::Sales;
}

// The relation rule: a relation of the other kind is refused and emptied; a good one brings its
// currency (while nothing is booked yet), its group's account and its payment condition. Either
// way the due date goes, to follow the date rule again, and the currency rule runs.
std::string relation_refusal(const EntryState& s) {
  const auto relation = static_cast<std::int32_t>(DBJ.RELATIE.value());
  if (fetch_relation(relation) && ovlogic::relation_fits(ovlogic::party_row(REL), side_of(s), false, {}))
    return {};
  return std::string("U heeft een ongeldig ") + (s.kind == 'I' ? "crediteuren" : "debiteuren") + "nummer opgegeven.";
}

void take_relation(const EntryState& s) {
  const ovlogic::RelationDefaults d =
      ovlogic::relation_defaults(ovlogic::party_row(REL), ovlogic::party_fallbacks(side_of(s)), side_of(s));
  if (s.purchase_order == 0 && s.lines == 0) DBJ.VALUTA = d.currency;
  const ovlogic::Outcome<std::int32_t> account =
      ovlogic::counter_account(s.kind, DBJ.DAGBOEK.value(), static_cast<std::int32_t>(DBJ.RELATIE.value()));
  if (account) DBJ.REKENING = *account;
  DBJ.BETALINGSCONDITIE = d.condition;
}

void settle_relation(EntryState& s, bool taken) {
  s.saved_relation = static_cast<std::int32_t>(DBJ.RELATIE.value());
  s.saved_date = 0;
  DBJ.VERVALDATUM = 0;
  currency_rule(s);
  date_rule(s);
  if (!taken) return;
  if (s.kind == 'V' && rt::stripped(DBJ.OMSCHRIJVING.str()).empty()) focus(s, "?DBJ:DATUM");
  else if (s.kind == 'I' && DBJ.FACTUUR.value() == 0) focus(s, "?DBJ:FACTUUR");
}

// The same rule before the window opens (a new entry of received invoices), where the form's
// party block is not running yet.
void relation_rule(EntryState& s) {
  if (static_cast<std::int32_t>(DBJ.RELATIE.value()) == s.saved_relation) return;
  const std::string refusal = relation_refusal(s);
  if (refusal.empty()) {
    take_relation(s);
  } else {
    Ovlogic::FOUTIEVEINVOER(refusal);
    DBJ.RELATIE = 0;
  }
  settle_relation(s, refusal.empty());
}

// The line form on the selected line (or a new one), then the lines again.
void open_line(EntryState& s, Request request) {
  if (!present(line_form)) return;
  if (request != Request::Insert) {
    if (s.grid == nullptr || !s.grid->load_selected()) return;
    // A sub-line follows its main line: it is neither changed nor deleted on its own.
    if ((request == Request::Change || request == Request::Delete) && !whole_number(GBJ.REGEL.value())) return;
    if (request == Request::Delete) {
      // The line goes with its sub-lines in one write through the core, line 0 following.
      const Decimal number = GBJ.REGEL.value();
      if (!ovlogic::ask({.title = "Verwijderen", .text = "Weet u zeker dat u het geselecteerde record wilt verwijderen?",
                         .icon = rt::MessageIcon::Question}))
        return;
      const ovlogic::Outcome<bool> gone = ovlogic::delete_entry_line(static_cast<std::int32_t>(DBJ.ID.value()), number);
      if (!gone) ovlogic::tell({.title = "Fout", .text = gone.message, .icon = rt::MessageIcon::Stop});
      reread(s);
      focus(s, "?Regels");
      return;
    }
  }
  if (s.grid != nullptr)
    (void)s.grid->line_form(
        request, [request] { (void)ovlogic::call_window([] { (void)ovbase::call_procedure(line_form, {}); }, request); });
  focus(s, "?Regels");
}

void correct_line(EntryState& s) {
  if (s.grid == nullptr || !s.grid->load_selected()) return;
  (void)ovlogic::call_window([] { (void)ovbase::call_procedure(correction_form_name, {}); }, Request::Change);
  reread(s);
}

// Shift+Ins: a free line number right after the selected line, through the core.
void renumber(EntryState& s, rt::ui::DocumentLines& lines) {
  if (in_view(s) || !lines.load_selected()) return;
  const Decimal whole = GBJ.REGEL.value().truncate(0);
  const ovlogic::Outcome<Decimal> freed = ovlogic::free_line_after(static_cast<std::int32_t>(DBJ.ID.value()), whole);
  if (!freed) ovlogic::tell({.title = "Fout", .text = freed.message, .icon = rt::MessageIcon::Stop});
  lines.reread();
}

// The telebanking orders exported at "OK", every refusal found before anything is exported.
// False keeps the form open (the user was told why).
bool export_orders(EntryState& s) {
  if (rt::stripped(DBJ.OPDRACHT.str()).empty() || DBJ.OPDRACHTBATCH.value() != 0) return true;
  // Without the choice of format the entry is saved unexported, as a choice closed without one.
  if (!present(export_choice)) return true;
  const rt::ui::Result chosen = ovbase::call_procedure(export_choice, {rt::stripped(DBJ.OPDRACHT.str())});
  const std::string format = chosen.empty() ? std::string() : rt::stripped(chosen.as_text());
  if (format.empty()) return true;
  const ovlogic::OrderBatch batch = ovlogic::check_order_lines(DBJ.OPDRACHT.str()[0], format[0], ledger_lines(s.grid));
  if (!batch.refusal.empty()) {
    ovlogic::tell({.title = "Fout", .text = batch.refusal, .icon = rt::MessageIcon::Exclamation});
    focus(s, "?Regels");
    return false;
  }
  const char* preset = format == "S" ? export_sepa : export_clieop;
  if (!present(preset)) return true;
  std::vector<std::string> arguments{std::to_string(batch.count), batch.total.to_string()};
  if (format == "S") arguments.push_back(rt::stripped(DGB.IBAN.str()));
  const rt::ui::Result made = ovbase::call_procedure(preset, arguments);
  DBJ.OPDRACHTBATCH = made.empty() ? 0 : made.as_short();
  return true;
}

// The foreign-currency check: one message per line whose foreign amount at the entry's rate is
// not its amount.
void check_deviations(EntryState& s) {
  for (const Decimal& line : ovlogic::deviating_lines(ledger_lines(s.grid), DBJ.KOERS.value()))
    ovlogic::tell({.title = "Vreemde valuta controle",
                   .text = "Er is een afwijking geconstateerd op regel " + line.normalized().to_string(),
                   .icon = rt::MessageIcon::Exclamation});
  s.deviation = false;
  ovlogic::tell({.title = "Vreemde valuta controle", .text = "Controle voltooid"});
}

// The open items of a debtor or creditor ("D"/"C" all of them, or one relation's) into the entry.
void book_open_items(EntryState& s, const std::string& who, const std::string& mode) {
  const std::string peildatum = std::to_string(
      DBJ.BOEKJAAR.value() < rt::year_of(rt::today()) ? rt::make_date(static_cast<int>(DBJ.BOEKJAAR.value()), 12, 31)
                                                        : GLO::BOEKINGSDATUM.load());
  (void)ovbase::call_procedure(open_items, {who, peildatum, mode});
  reread(s);
}

std::string open_items_mode(const EntryState& s, bool one_relation) {
  return ovlogic::open_items_mode(s.kind, DBJ.OPDRACHT.str(), is_foreign() ? rt::stripped(DBJ.VALUTA.str()) : "",
                                  one_relation);
}

void choose_relation_items(EntryState& s, const char* kind) {
  // The relation is looked up (its choice stands in the RELATIE buffer), which answers no result
  // of its own: its choice is the lookup's answer.
  const std::string k = kind;
  if (ovlogic::call_window([&k] { (void)ovbase::call_procedure("SelectRelatie", {k}); }, rt::ui::Request::Select) !=
      rt::ui::Response::Completed)
    return;
  book_open_items(s, std::to_string(REL.NUMMER.value()), open_items_mode(s, true));
}

struct OpenItemAction {
  const char* menu;    // the item of a bank entry's line menu
  const char* text;    // and the menu item's text
  const char* button;  // the button that does the same, whose state the item follows
  std::function<void()> action;
};

// Receipts and payments, of all debtors or creditors or of one: the four open-item buttons and
// the items of a bank entry's line menu.
std::vector<OpenItemAction> open_item_actions(EntryState& s) {
  EntryState* e = &s;
  return {
      {"?MENU:ONTVANGSTEN", "Ontvangsten", "?BUTTON:ONTVANGSTEN",
       [e] { book_open_items(*e, "D", open_items_mode(*e, false)); }},
      {"?MENU:DEBITEUR", "per Debiteur", "?BUTTON:ONTVANGSTEN:DEBITEUR", [e] { choose_relation_items(*e, "D"); }},
      {"?MENU:BETALINGEN", "Betalingen", "?BUTTON:BETALINGEN",
       [e] { book_open_items(*e, "C", open_items_mode(*e, false)); }},
      {"?MENU:CREDITEUR", "per Crediteur", "?BUTTON:BETALINGEN:CREDITEUR", [e] { choose_relation_items(*e, "C"); }},
  };
}

std::vector<rt::ui::FormButton> form_buttons(const std::shared_ptr<EntryState>& st) {
  EntryState* s = st.get();
  const auto button = [](const char* name, const char* text, const char* tip, std::function<void()> action,
                         const char* icon, bool changes = false) {
    return rt::ui::FormButton{.name = name, .text = text, .tooltip = tip, .action = std::move(action), .icon = icon,
                              .changes_record = changes};
  };
  std::vector<rt::ui::FormButton> b = {
      button("?BUTTON:MEMO", "Notitie", "Bewerk notitie", [s] {
        Ovlogic::UPDATEMEMOSYSTEEM("DBJ", static_cast<std::int32_t>(DBJ.ID.value()));
        focus(*s, "?Regels");
      }, "Icons\\note.ico"),
      button("?BUTTON:DOSSIER", "Dossier", "Documentbeheer", [s] {
        const rt::ui::Result linked = ovbase::call_procedure(
            dossier_link, {"DBJ", std::to_string(DBJ.PROJECT.value()), std::to_string(DBJ.STUKNUMMER.value()),
                           std::to_string(s->to_book)});
        s->to_book = 0;
        if (!linked.empty()) DBJ.PROJECT = linked.as_long();
        refresh_texts(*s);
      }, DBJ.PROJECT.value() != 0 ? "~Icons\\file_manager.ico" : "~Icons\\file_manager_close.ico", true),
      button("?BUTTON:MARKER", "", "Markeer journaalpost met een vlag", [s] {
        if (s->window == nullptr) return;
        rt::ui::Window& w = *s->window;
        const rt::ui::ControlId id = w.id_of("?BUTTON:MARKER");
        DBJ.MARKER = Ovlogic::GETICON(static_cast<std::uint8_t>(DBJ.MARKER.value() + 100), "DBJ", w, id);
        if (DBJ.MARKER.value() == 0) w.change(id).icon = no_flag;
      }, no_flag, true),
      button("?BUTTON:GROOTBOEK", "Grootboek", "Toon grootboekkaart van de geselecteerde regel", [s] {
        if (s->grid == nullptr || !s->grid->load_selected()) return;
        if (GBJ.RELATIE.value() != 0) ovbase::start_procedure(sub_ledger_card, {std::to_string(GBJ.RELATIE.value())});
        else ovbase::start_procedure(ledger_card, {std::to_string(GBJ.REKENING.value())});
      }, "Icons\\book_open.ico"),
      {.name = "?BUTTON:AFDRUKKEN", .text = "Afdrukken", .tooltip = "Journaalpost afdrukken (F5)",
       .key = rt::ui::plain(rt::ui::KeyCode::F5), .action = [] { (void)ovbase::call_procedure(entry_print, {}); },
       .icon = "Icons\\printer.ico"},
      button("?BUTTON:CORRECTIETREKENING", "Correctie T-rekening", "", [] {
        DBJ.REKENING = DGB.REKENING.value();
      }, "", true),
      button("?BUTTON:TREKENINGDC", "Correctie T-rekening", "", [] {
        if (fetch_relation(static_cast<std::int32_t>(DBJ.RELATIE.value()))) {
          GRP.clear();
          GRP.NUMMER = REL.GROEP.value();
          if (Access::GROEP->try_fetch(GRP.NummerKey) == Status::Ok) DBJ.REKENING = GRP.REKENING.value();
        }
      }, "", true),
      button("?BUTTON:AFWIJKING", "Controle vreemde valuta afwijking", "", [s] { check_deviations(*s); }, ""),
  };
  if (s->kind == 'I') {
    b.push_back(button("?BUTTON:INKOOPORDERTOEVOEGEN", "Ontv.facturen", "Ontvangen facturen van deze crediteur boeken",
                       [s] {
                         if (choose_received_invoices(s->links)) reread(*s);
                         refresh_texts(*s);
                       }, "Icons\\door_in.ico", true));
    b.push_back(button("?BUTTON:INKOOPORDER", "Inkooporder", "Inkooporder van deze factuur inzien",
                       [s] { show_purchase_order(s->links.first_order); }, "Icons\\cart.ico"));
  }
  if (s->kind == 'B' || s->kind == 'K' || s->kind == 'T') {
    const bool collection = s->kind == 'T' && DBJ.OPDRACHT.str() == "I";
    const std::vector<OpenItemAction> actions = open_item_actions(*s);
    b.push_back({.name = "?BUTTON:ONTVANGSTEN", .text = collection ? "Incasso" : "Ontvangsten",
                 .tooltip = collection ? "Incasso-opdrachten selecteren" : "Openstaande debiteurenposten selecteren",
                 .key = rt::ui::shift(rt::ui::KeyCode::F7), .action = actions[0].action, .changes_record = true});
    b.push_back({.name = "?BUTTON:ONTVANGSTEN:DEBITEUR", .text = "Debiteur",
                 .tooltip = collection ? "incasso-opdrachten selecteren voor één debiteur"
                                       : "Openstaande posten van één debiteur selecteren",
                 .key = rt::ui::plain(rt::ui::KeyCode::F7), .action = actions[1].action, .changes_record = true});
    b.push_back({.name = "?BUTTON:BETALINGEN", .text = "Betalingen", .tooltip = "Openstaande crediteurenposten selecteren",
                 .key = rt::ui::shift(rt::ui::KeyCode::F8), .action = actions[2].action, .changes_record = true});
    b.push_back({.name = "?BUTTON:BETALINGEN:CREDITEUR", .text = "Crediteur",
                 .tooltip = "Openstaande posten van één crediteur selecteren",
                 .key = rt::ui::plain(rt::ui::KeyCode::F8), .action = actions[3].action, .changes_record = true});
  }
  return b;
}

std::string kind_text(char kind) { return std::string(1, kind); }

rt::ui::ColumnLook hidden(char kind, const char* column) {
  return {.mode = kind_text(kind), .column = column, .shown = false};
}

std::vector<rt::ui::ColumnLook> looks() {
  std::vector<rt::ui::ColumnLook> l;
  for (char k : {'I', 'V'}) {
    for (const char* c : {"Datum", "Omschrijving", "IBAN"}) l.push_back(hidden(k, c));
    l.push_back({.mode = kind_text(k), .column = "Naam", .width = 334});
  }
  for (char k : {'B', 'K'}) l.push_back(hidden(k, "IBAN"));
  l.push_back(hidden('T', "Kostenplaats"));
  for (char k : {'M', 'O'})
    for (const char* c : {"Kostenplaats", "IBAN"}) l.push_back(hidden(k, c));
  for (const auto& [k, debit, credit] : {std::tuple{'B', "Af", "Bij"}, std::tuple{'K', "Uitgave", "Ontvangst"},
                                          std::tuple{'T', "Betaling", "Ontvangst"}}) {
    l.push_back({.mode = kind_text(k), .column = "Debet", .title = debit});
    l.push_back({.mode = kind_text(k), .column = "Credit", .title = credit});
  }
  return l;
}

// The purchase order whose received invoice made the selected line (0: none).
std::int32_t selected_order(const EntryState& s) {
  std::int32_t order = 0;
  if (s.grid != nullptr)
    (void)s.grid->peek_selected(
        [&order] { order = ovlogic::received_order_of(static_cast<std::int32_t>(DBJ.ID.value()), GBJ.REGEL.value()); });
  return order;
}

rt::ui::LineGrid line_grid(const std::shared_ptr<EntryState>& st) {
  const auto right = rt::ui::Align::Right;
  const char kind = st->kind;
  rt::ui::LineGrid g{
      .name = "?Regels",
      .tab = "Journaalpost",
      .lines = Access::GROOTBOEKJOURNAAL,
      .relate = Relate::GROOTBOEKJOURNAAL,
      .key = &GBJ.IDkey,
      .header_fields = {&DBJ.ID},
      .columns =
          {
              {.name = "Reg", .title = "Reg", .value = line_number_text, .width = 20, .align = right},
              {.name = "Per", .title = "Per", .field = &GBJ.PERIODE, .width = 14, .picture = "@n2"},
              {.name = "Datum", .title = "Datum", .value = [] {
                 return GBJ.DATUM.get_int() == 0 ? std::string() : rt::format("@d6-", Decimal(GBJ.DATUM.get_int()));
               }, .width = 56},
              {.name = "Rekening", .title = "Rekening", .value = [] {
                 return std::to_string(GBJ.RELATIE.value() != 0 ? GBJ.RELATIE.value() : GBJ.REKENING.value());
               }, .width = 36},
              {.name = "Naam", .title = "Naam", .value = [] {
                 if (GBJ.RELATIE.value() != 0)
                   return fetch_relation(static_cast<std::int32_t>(GBJ.RELATIE.value())) ? rt::stripped(REL.NAAM.str())
                                                                                        : std::string();
                 return Ovlogic::LOOKUPREKENING(static_cast<std::int32_t>(GBJ.REKENING.value()));
               }, .width = 120},
              {.name = "Omschrijving", .title = "Omschrijving", .field = &GBJ.OMSCHRIJVING, .width = 110},
              {.name = "Debet", .title = "Debet", .value = [kind] { return debit_text(kind); }, .width = 60,
               .align = right},
              {.name = "Credit", .title = "Credit", .value = [kind] { return credit_text(kind); }, .width = 60,
               .align = right},
              {.name = "Kostenplaats", .title = "Kostenplaats", .value = [] {
                 if (GBJ.KOSTENPLAATS.value() == 0) return std::string();
                 KST.clear();
                 KST.NUMMER = GBJ.KOSTENPLAATS.value();
                 return Access::KOSTENPLAATS->try_fetch(KST.NummerKey) == Status::Ok ? rt::stripped(KST.NAAM.str())
                                                                                      : std::string();
               }, .width = 90},
              {.name = "IBAN", .title = "IBAN", .value = [] {
                 return GBJ.RELATIE.value() != 0 && fetch_relation(static_cast<std::int32_t>(GBJ.RELATIE.value()))
                            ? rt::stripped(REL.IBAN.str())
                            : std::string();
               }, .width = 90},
          },
      .looks = looks(),
      .mode = [kind] { return kind_text(kind); },
      .band = rt::ui::stripe_colour,
      .renumber = [st](rt::ui::DocumentLines& lines) { renumber(*st, lines); },
      .rows_shown = 8,
      .stored = true,
      // Line 0, the counter-booking, is never shown.
      .shows = [] { return GBJ.REGEL.value() != Decimal(0); },
  };
  const auto button = [&g](const char* name, const char* text, std::function<void()> action, bool in_view_too,
                           const char* menu) {
    g.buttons.push_back({.name = name, .text = text, .action = std::move(action), .in_view = in_view_too,
                         .menu_text = menu});
  };
  EntryState* s = st.get();
  // A sub-line follows its main line: it is neither changed nor deleted on its own.
  g.line_form = {.open = [s](Request r) { open_line(*s, r); }, .there = [] { return present(line_form); },
                 .changeable = [] { return whole_number(GBJ.REGEL.value()); }, .any_line = true};
  g.buttons = rt::ui::line_buttons(":1");
  button("?CORRECTIE:1", "Correctie", [s] { correct_line(*s); }, true, "Correctie");
  if (kind == 'I')
    button("?INKOOPORDER:1", "Inkooporder", [s] { show_purchase_order(selected_order(*s)); }, true, "Inkooporder");
  // A bank entry's menu does what its four open-item buttons do.
  if (kind == 'B')
    for (const auto& [name, text, follows, action] : open_item_actions(*s)) {
      button(name, text, action, false, text);
      g.buttons.back().menu_only = true;
      g.buttons.back().follows = follows;
    }
  return g;
}

std::vector<std::pair<std::string, rt::ui::ControlState>> states(const EntryState& s) {
  const bool view = in_view(s);
  const bool input_check = DBJ.INVOERCONTROLE.value() != 0;
  const bool admin = !is_foreign();
  std::vector<std::pair<std::string, rt::ui::ControlState>> out = {
      // Correcting a booked line's account is offered for an entry locked by its rate.
      {"?CORRECTIE:1", {.hidden = !s.rate_locked, .disabled = s.lines == 0}},
      // Once lines are booked in it, the entry's currency stays.
      {rt::ui::control_of(DBJ.VALUTA), {.disabled = view || s.lines > 0 || s.purchase_order != 0}},
      {rt::ui::control_of(DBJ.KOERS), {.hidden = admin}},
      {"?LOC:NOGTEBOEKEN", {.hidden = !input_check && !s.memorial}},
      {rt::ui::control_of(DBJ.BEGINSALDO), {.hidden = s.kind == 'T', .disabled = view || !input_check}},
      {rt::ui::control_of(DBJ.EINDSALDO), {.hidden = s.kind == 'T', .disabled = view || !input_check}},
      {rt::ui::control_of(DBJ.INVOERCONTROLE), {.hidden = s.kind == 'T', .disabled = view}},
      {"?LOC:PERIODEWAARSCHUWING", {.hidden = s.period_warning.empty()}},
      {"?ORDERKOSTEN", {.hidden = s.order_costs.empty()}},
      {"?VERZENDKOSTEN", {.hidden = s.shipping_costs.empty()}},
      {"?BUTTON:CORRECTIETREKENING", {.hidden = !s.counter_fix, .disabled = view}},
      {"?BUTTON:TREKENINGDC", {.hidden = !s.group_fix, .disabled = view}},
      {"?BUTTON:AFWIJKING", {.hidden = !s.deviation, .disabled = view}},
      {"?BUTTON:DOSSIER", {.disabled = view || !present(dossier_link)}},
      {"?BUTTON:MEMO", {.disabled = view}},
      {"?BUTTON:MARKER", {.disabled = view}},
      {"?BUTTON:GROOTBOEK", {.disabled = s.lines == 0 || !present(ledger_card)}},
      {"?BUTTON:AFDRUKKEN", {.disabled = s.lines == 0 || !present(entry_print)}},
      {"?LOC:OPDRACHTOPNIEUW", {.hidden = s.kind != 'T' || !s.export_again_shown, .disabled = view}},
      {"?LOC:BATCH", {.hidden = s.kind != 'T' || DBJ.OPDRACHTBATCH.value() == 0}},
  };
  // The entry of an invoice the program made keeps that invoice's relation, numbers and date;
  // the counter-booking is to equal the invoice's total.
  out.push_back({"?SAVETOTAAL", {.hidden = !s.invoice_found || s.counter == s.invoice_total}});
  const auto disable = [&out](const std::string& control) {
    for (auto& [name, state] : out)
      if (name == control) {
        state.disabled = true;
        return;
      }
    out.push_back({control, {.disabled = true}});
  };
  if (s.invoice_found)
    for (const char* c : {"?DBJ:RELATIE", "?DBJ:VALUTA", "?DBJ:STUKNUMMER", "?DBJ:FACTUUR", "?DBJ:DATUM"}) disable(c);
  if (s.kind == 'I') {
    // Lines from received invoices, or the orders that carry the invoice number.
    const bool lines_from_orders = s.links.line_method;
    out.push_back({"?BUTTON:INKOOPORDERTOEVOEGEN",
                   {.hidden = !lines_from_orders || DBJ.RELATIE.value() == 0,
                    .disabled = view || !present("SelectOntvangenFactuur2017")}});
    out.push_back({"?BUTTON:INKOOPORDER", {.hidden = lines_from_orders || s.is_new,
                                           .disabled = s.links.first_order == 0 || !present("UpdateInkoopOrder")}});
    out.push_back({"?INKOOPORDER:1", {.hidden = !lines_from_orders,
                                      .disabled = selected_order(s) == 0 || !present("UpdateInkoopOrder")}});
    if (s.links.first_order != 0) {
      disable("?DBJ:RELATIE");
      disable("?DBJ:VALUTA");
    }
  }
  if (s.kind != 'B' && s.kind != 'K' && s.kind != 'T') return out;
  // The open items to book: kinds that pay and receive, while the list of open items exists.
  const bool items = present(open_items) && !view;
  const bool exported = s.kind == 'T' && DBJ.OPDRACHTBATCH.value() != 0;
  const char order = DBJ.OPDRACHT.str().empty() ? ' ' : DBJ.OPDRACHT.str()[0];
  const bool receipts = (s.kind == 'B' || s.kind == 'K' || (s.kind == 'T' && order == 'I')) && !exported;
  const bool payments = (s.kind == 'B' || s.kind == 'K' || (s.kind == 'T' && order == 'B')) && !exported;
  out.push_back({"?BUTTON:ONTVANGSTEN", {.hidden = !receipts, .disabled = !items || (s.kind == 'B' && !admin)}});
  out.push_back({"?BUTTON:ONTVANGSTEN:DEBITEUR", {.hidden = !receipts, .disabled = !items}});
  out.push_back({"?BUTTON:BETALINGEN", {.hidden = !payments, .disabled = !items || (s.kind == 'B' && !admin)}});
  out.push_back({"?BUTTON:BETALINGEN:CREDITEUR", {.hidden = !payments, .disabled = !items}});
  return out;
}

std::vector<rt::ui::FormField> common_fields(const std::shared_ptr<EntryState>& st) {
  std::vector<rt::ui::FormField> f;
  f.push_back(rt::ui::entry({.prompt = "&Boekstuk:", .field = &DBJ.STUKNUMMER, .width = 10, .picture = "@n_10",
                             .tooltip = "Geef hier het boekstuknummer op"}));
  f.push_back(rt::ui::entry({.prompt = "&Datum:", .field = &DBJ.DATUM, .width = 10, .picture = "@d6-",
                             .calendar = std::string(CON::SELECTDATE)}));
  f.push_back(rt::ui::entry({.prompt = "&Omschrijving:", .field = &DBJ.OMSCHRIJVING, .width = 30}));
  f.push_back({.kind = Kind::Display, .prompt = "Periode:", .field = &DBJ.PERIODE, .picture = "@n2"});
  f.push_back({.kind = Kind::Display, .prompt = "", .name = "?LOC:PERIODEWAARSCHUWING",
               .value = rt::ui::bind(st->period_warning)});
  f.push_back(rt::ui::lookup({.prompt = "&Valuta:", .field = &DBJ.VALUTA, .width = 5,
                              .tooltip = "Geef hier een geldige valutasoort op", .new_column = true}));
  f.push_back({.kind = Kind::Display, .prompt = "Koers:", .field = &DBJ.KOERS, .picture = "@n12`6"});
  return f;
}

std::vector<rt::ui::FormField> purchase_sales_fields(const std::shared_ptr<EntryState>& st) {
  const bool purchase = st->kind == 'I';
  std::vector<rt::ui::FormField> f;
  f.push_back(rt::ui::lookup(
      {.prompt = purchase ? "&Crediteur:" : "&Debiteur:", .field = &DBJ.RELATIE, .width = 10,
       .picture = Ovlogic::SETRELATIENUMMERSTRING(),
       .tooltip = purchase ? "Geef hier een geldig crediteurennummer op" : "Geef hier een geldig debiteurennummer op"},
      {.argument = purchase ? "C" : "D",
       .key_stroke = purchase ? rt::ui::plain(rt::ui::KeyCode::F8) : rt::ui::plain(rt::ui::KeyCode::F7),
       .button_tip = purchase ? "Selecteer een crediteur (F8)" : "Selecteer een debiteur (F7)"}));
  f.push_back({.kind = Kind::Display, .prompt = "", .name = "?LOC:ADRESLABEL", .value = rt::ui::bind(st->address)});
  f.push_back({.kind = Kind::Display, .prompt = "", .name = "?ORDERKOSTEN", .value = rt::ui::bind(st->order_costs)});
  f.push_back({.kind = Kind::Display, .prompt = "", .name = "?VERZENDKOSTEN", .value = rt::ui::bind(st->shipping_costs)});
  f.push_back({.kind = Kind::Display, .prompt = "", .name = "?SAVETOTAAL", .value = rt::ui::bind(st->invoice_total_text)});
  f.push_back(rt::ui::entry(
      {.prompt = "&Factuurnummer:", .field = &DBJ.FACTUUR, .width = 10, .picture = "@n_10b", .new_column = true}));
  f.push_back(rt::ui::entry({.prompt = "Ve&rvaldatum:", .field = &DBJ.VERVALDATUM, .width = 10, .picture = "@d6-b",
                             .calendar = std::string(CON::SELECTDATE)}));
  f.push_back(rt::ui::lookup({.prompt = "Betalingscon&ditie:", .field = &DBJ.BETALINGSCONDITIE, .width = 4,
                              .tooltip = "Geef hier een geldige betalingsconditie op"},
                             {.argument = std::string(1, st->kind)}));
  return f;
}

std::vector<rt::ui::FormField> cash_bank_fields(const std::shared_ptr<EntryState>& st) {
  std::vector<rt::ui::FormField> f;
  f.push_back({.kind = Kind::Lookup, .prompt = "&Tegenrekening:", .field = &DBJ.REKENING, .picture = "@n_6b",
               .tooltip = "Geef hier een geldige grootboekrekening op", .read_only_in_view = true,
               .lookup = {.name_text = [] { return Ovlogic::LOOKUPREKENING(static_cast<std::int32_t>(DBJ.REKENING.value())); },
                          .button_tip = "Selecteer een grootboekrekening"}});
  f.push_back(
      rt::ui::check({.prompt = "&Invoercontrole op saldo toepassen", .field = &DBJ.INVOERCONTROLE, .new_column = true}));
  f.push_back(rt::ui::entry({.prompt = "Beginsaldo:", .field = &DBJ.BEGINSALDO, .width = 12, .picture = "@n-14`2"}));
  f.push_back(rt::ui::entry({.prompt = "Eindsaldo:", .field = &DBJ.EINDSALDO, .width = 12, .picture = "@n-14`2"}));
  f.push_back({.kind = Kind::Display, .prompt = "Deze opdrachten zijn reeds verwerkt, batchnummer:", .field = &DBJ.OPDRACHTBATCH,
               .name = "?LOC:BATCH"});
  f.push_back({.kind = Kind::Check, .prompt = "Opdrachten bestand opnieuw aanmaken", .name = "?LOC:OPDRACHTOPNIEUW",
               .value = rt::ui::bind(st->export_again), .accepted = [st] {
                 // Ticked: the orders are exported again at "OK".
                 if (st->export_again != 0) DBJ.OPDRACHTBATCH = 0;
                 refresh_texts(*st);
               }});
  return f;
}

std::vector<rt::ui::FormField> memorial_fields(const std::shared_ptr<EntryState>& st) {
  std::vector<rt::ui::FormField> f;
  // Any difference of a memorial entry is booked on the closing account.
  f.push_back({.kind = Kind::Display, .prompt = "Tegenrekening:", .name = "?LOC:SLUITREKENING",
               .value = rt::ui::bind(st->closing_account)});
  return f;
}

}  // namespace entry_form_detail

std::string entry_caption(int request, char kind, char order) {
  std::string c = request == 6 ? "Journaalpost raadplegen"
                               : request == 1 ? "Nieuwe journaalpost aanmaken" : "Journaalpost wijzigen";
  const char* word = "balans";
  switch (kind) {
    case 'I': word = "inkoopfactuur"; break;
    case 'V': word = "verkoopfactuur"; break;
    case 'K': word = "kasboek"; break;
    case 'B': word = "bankboek"; break;
    case 'T': word = "telebankieren"; break;
    case 'M': word = "memoriaal"; break;
    default: break;
  }
  c += std::string(" (") + word + ")";
  if (order == 'B') c += " betaalopdrachten";
  if (order == 'I') c += " incasso-opdrachten";
  return c;
}

std::string line_number_text() {
  const rt::Decimal n = GBJ.REGEL.value();
  return n == n.truncate(0) && n != rt::Decimal(0) ? n.truncate(0).to_string() : std::string();
}

namespace {
// The amount a line shows: its foreign amount where it has one, but in an opening balance.
rt::Decimal shown_amount(char kind) {
  const rt::Decimal foreign = GBJ.BEDRAGVV.value();
  return foreign != rt::Decimal(0) && kind != 'O' ? foreign.abs() : GBJ.BEDRAG.value().abs();
}
std::string blank_zero(const rt::Decimal& d) { return d == rt::Decimal(0) ? std::string() : rt::format("@n-14`2", d); }
}  // namespace

std::string debit_text(char kind) {
  return GBJ.BEDRAG.value() < rt::Decimal(0) ? std::string() : blank_zero(shown_amount(kind));
}

std::string credit_text(char kind) {
  return GBJ.BEDRAG.value() < rt::Decimal(0) ? blank_zero(shown_amount(kind)) : std::string();
}

}  // namespace ovledger

namespace ovledger::entry_form_detail {

// The header a new entry starts with, before the core numbers and writes it: the lines that are
// made for it refer to it.
void prime_new(EntryState& s, std::uint8_t period) {
  DBJ.PERIODE = period;
  DBJ.VALUTA = admin_currency();
  DBJ.KOERS = Decimal(1);
  DBJ.DATUM = GLO::BOEKINGSDATUM.load();
  if (s.kind == 'B' || s.kind == 'K' || s.kind == 'T') {
    DBJ.REKENING = DGB.REKENING.value();
    SCH.clear();
    SCH.NUMMER = DGB.REKENING.value();
    bool own_currency = false;
    if (Access::SCHEMA->try_fetch(SCH.NummerKey) == Status::Ok && !rt::stripped(SCH.VALUTA.str()).empty()) {
      own_currency = true;
      DBJ.VALUTA = rt::stripped(SCH.VALUTA.str());
      VAL.clear();
      VAL.CODE = rt::stripped(SCH.VALUTA.str());
      if (Access::VALUTA->try_fetch(VAL.CodeKey) == Status::Ok && VAL.KOERS.value() != Decimal(0))
        DBJ.KOERS = VAL.KOERS.value();
    }
    s.account_balance = Ovlogic::GETGROOTBOEKSALDO(static_cast<std::int16_t>(DBJ.BOEKJAAR.value()),
                                                   static_cast<std::int32_t>(DBJ.REKENING.value()), 0, period,
                                                   own_currency ? 0 : 1);
    if (s.kind == 'T' && present(order_kind_choice)) {
      const rt::ui::Result chosen = ovbase::call_procedure(order_kind_choice, {});
      DBJ.OPDRACHT = chosen.empty() ? std::string() : rt::stripped(chosen.as_text());
    }
  }
}

rt::ui::DocumentDecl entry_document(const std::shared_ptr<EntryState>& st, bool is_new) {
  EntryState& s = *st;
  const int request = s.request == Request::View ? 6 : is_new ? 1 : 2;
  const char order = DBJ.OPDRACHT.str().empty() ? ' ' : DBJ.OPDRACHT.str()[0];
  rt::ui::DocumentDecl d;
  rt::ui::FormDecl& f = d.header;
  f.procedure = "UpdateDagboekJournaal";
  f.access = Access::DAGBOEKJOURNAAL;
  f.relate = Relate::DAGBOEKJOURNAAL;
  f.captions = {entry_caption(6, s.kind, order), entry_caption(1, s.kind, order), entry_caption(request, s.kind, order)};
  f.tabs = {
      {.text = "Kop", .fields = common_fields(st), .above = true},
      {.text = "Journaalpost", .name = "?TAB:JOURNAALPOST"},
      {.text = "Algemeen", .fields = purchase_sales_fields(st), .name = "?TAB:INKOOPVERKOOP",
       .within = "Journaalpost"},
      {.text = "Kas / bank", .fields = cash_bank_fields(st), .name = "?TAB:KASBANK", .within = "Journaalpost"},
      {.text = "Memoriaal", .fields = memorial_fields(st), .name = "?TAB:MEMORIAAL", .within = "Journaalpost"},
  };
  f.kind_of = [kind = s.kind] { return kind_text(kind); };
  f.for_kinds = {
      {.control = "?TAB:INKOOPVERKOOP", .shown = {"I", "V"}, .enabled = {}, .required = {}},
      {.control = "?TAB:KASBANK", .shown = {"B", "K", "T"}, .enabled = {}, .required = {}},
      {.control = "?TAB:MEMORIAAL", .shown = {"M", "O"}, .enabled = {}, .required = {}},
      {.control = "?DBJ:RELATIE", .shown = {}, .enabled = {}, .required = {"I", "V"}},
      {.control = "?DBJ:FACTUUR", .shown = {}, .enabled = {}, .required = {"I", "V"}},
      {.control = "?DBJ:OMSCHRIJVING", .shown = {}, .enabled = {}, .required = {"B", "K", "M", "O"}},
  };
  f.keep_placement = true;
  f.before_show = [st, is_new](rt::ui::Window& w) {
    st->window = &w;
    show_flag(w);
    const char k = st->kind;
    const char* first = "?Regels";
    if (is_new) {
      if (k == 'I' || k == 'V') first = st->purchase_order != 0 ? "?DBJ:FACTUUR" : "?DBJ:RELATIE";
      else if (k == 'O') first = "?DBJ:STUKNUMMER";
      else first = "?DBJ:OMSCHRIJVING";
    }
    w.select(w.id_of(first));
  };
  f.on_open = [st] {
    if (st->kind == 'V' && DBJ.FACTUUR.value() != 0) {
      const auto invoice = static_cast<std::int32_t>(DBJ.FACTUUR.value());
      st->invoice_found = ovlogic::read_row(
          Access::VERKOOPFACTUUR, VKF, &VERKOOPFACTUUR::NummerKey, [invoice](VERKOOPFACTUUR& r) { r.NUMMER = invoice; },
          [st](const VERKOOPFACTUUR& r) { st->invoice_total = r.TOTAALINCLUSIEF.value(); });
      if (st->invoice_found)
        st->invoice_total_text = "Tegenboeking moet gelijk zijn aan " + rt::stripped(rt::format("@n-14`2", st->invoice_total));
    }
    st->saved_relation = static_cast<std::int32_t>(DBJ.RELATIE.value());
    st->saved_currency = rt::stripped(DBJ.VALUTA.str());
    st->saved_date = DBJ.DATUM.get_int();
    if (rt::stripped(DBJ.VALUTA.str()).empty()) DBJ.VALUTA = admin_currency();
    if (DBJ.KOERS.value() == Decimal(0)) DBJ.KOERS = Decimal(1);
    if (st->memorial && DBJ.REKENING.value() == 0) {
      const ovlogic::Outcome<std::int32_t> closing = ovlogic::counter_account(st->kind, DBJ.DAGBOEK.value(), 0);
      if (closing) DBJ.REKENING = *closing;
    }
    refresh_texts(*st);
  };
  // The party block takes a relation put in and checks the payment condition first.
  f.on_user_accepted = [st](const rt::FieldBase& field) {
    if (&field == &DBJ.VALUTA) currency_rule(*st);
    else if (&field == &DBJ.DATUM) date_rule(*st);
    else if (&field == &DBJ.INVOERCONTROLE) {
      if (DBJ.INVOERCONTROLE.value() != 0 && DBJ.BEGINSALDO.value() == Decimal(0))
        DBJ.BEGINSALDO = st->account_balance;
      if (DBJ.INVOERCONTROLE.value() == 0) {
        DBJ.BEGINSALDO = Decimal(0);
        DBJ.EINDSALDO = Decimal(0);
      }
    }
    if (st->grid != nullptr && (&field == &DBJ.INVOERCONTROLE || &field == &DBJ.BEGINSALDO || &field == &DBJ.EINDSALDO))
      totals(*st, *st->grid);
    refresh_texts(*st);
  };
  f.control_states = [st] { return states(*st); };
  // A creditor on a purchase entry, a debtor on any other, and the payment condition of a
  // purchase or sales entry for its side.
  rt::ui::PartyBlock party = ovlogic::party_block(side_of(*st), DBJ.RELATIE, DBJ.BETALINGSCONDITIE);
  if (st->kind != 'I' && st->kind != 'V') party.check_condition = nullptr;
  party.fits = [s = st.get()] { return relation_refusal(*s); };
  party.take = [s = st.get()] { take_relation(*s); };
  party.settled = [s = st.get()](bool taken) { settle_relation(*s, taken); };
  party.viewing = [s = st.get()] { return in_view(*s); };
  st->party = rt::ui::add_party_block(f, std::move(party));
  // OK: the balance question, then the telebanking orders, each refusal before any export.
  f.before_store = [st]() -> rt::ui::Verdict {
    if ((DBJ.INVOERCONTROLE.value() != 0 || st->memorial) && st->still != Decimal(0)) {
      if (!ovlogic::ask({.title = "Boekingscontrole",
                         .text = "U heeft nog een saldo te boeken, weet u zeker dat u de journaalpost wilt opslaan?",
                         .icon = rt::MessageIcon::Question})) {
        focus(*st, "?Regels");
        return rt::ui::refuse("?Regels", "");
      }
      return rt::ui::passed();
    }
    if (!export_orders(*st)) return rt::ui::refuse("?Regels", "");
    return rt::ui::passed();
  };
  // The header through the core, in the form's transaction: line 0 follows it, and an entry
  // that would not balance is not stored.
  f.on_save = [] {
    const ovlogic::Outcome<bool> saved = ovlogic::save_entry_header();
    if (saved) return true;
    ovlogic::tell({.title = "Fout", .text = saved.message, .icon = rt::MessageIcon::Stop});
    return false;
  };
  f.after_saved = [] {
    if (DBJ.RELATIE.value() != 0) CONTROLEDUBBELEBOEKING();
  };
  using rt::ui::modifier::Ctrl;
  using rt::ui::modifier::Shift;
  const auto shows = [st](bool EntryState::*flag) {
    return [st, flag] {
      (*st).*flag = true;
      refresh_texts(*st);
    };
  };
  f.buttons = form_buttons(st);
  f.hot_keys = {
      {.key = {rt::ui::letter('T'), Ctrl}, .action = shows(&EntryState::counter_fix)},
      {.key = {rt::ui::letter('T'), Ctrl | Shift}, .action = shows(&EntryState::group_fix)},
      {.key = {rt::ui::letter('V'), Ctrl | Shift}, .action = shows(&EntryState::deviation)},
      {.key = {rt::ui::letter('U'), Ctrl}, .action = [st] {
         if (st->kind != 'T') return;
         st->export_again_shown = !st->export_again_shown;
         refresh_texts(*st);
       }},
      {.key = {rt::ui::letter('D'), Ctrl | Shift}, .action = [st] {
         if (DBJ.PROJECT.value() == 0 || !present(dossier_unlink)) return;
         const rt::ui::Result left = ovbase::call_procedure(dossier_unlink, {std::to_string(DBJ.PROJECT.value())});
         if (!left.empty()) DBJ.PROJECT = left.as_long();
         refresh_texts(*st);
       }},
  };
  f.reserve = {};
  d.grid = line_grid(st);
  d.attached = [st](rt::ui::DocumentLines& lines) { st->grid = &lines; };
  d.refill = [st](const rt::ui::DocumentLines& lines) {
    totals(*st, lines);
    if (st->window != nullptr) st->window->display();
  };
  const auto figure = [](const char* name, const char* prompt, std::shared_ptr<rt::ui::Binding> value) {
    return rt::ui::TotalField{.name = name, .prompt = prompt, .value = std::move(value), .picture = "", .width = 60};
  };
  const char* money = "@n-14`2";
  d.totals = {
      figure("?LOC:DEBETTOTAAL", "Debet:", rt::ui::figure_of(s.debit, money)),
      figure("?LOC:CREDITTOTAAL", "Credit:", rt::ui::figure_of([&s] { return -s.credit; }, money)),
      figure("?LOC:TEGENBOEKING", "Tegenboeking:", rt::ui::figure_of(s.counter, money)),
      figure("?LOC:NOGTEBOEKEN", "Nog te boeken:", rt::ui::figure_of(s.still, money)),
  };
  return d;
}

// Read again once reserved, so that a stale buffer is never written back.
bool reread_entry(std::int32_t id) {
  DBJ.clear();
  DBJ.ID = id;
  return Access::DAGBOEKJOURNAAL->try_fetch(DBJ.IDkey) == Status::Ok;
}

// The whole entry in the buffer goes in one transaction, once reserved and the user agreed,
// purchase orders given back with it.
rt::ui::Response delete_whole_entry(std::uint8_t period) {
  const std::int32_t id = static_cast<std::int32_t>(DBJ.ID.value());
  const ovlogic::OpenedEntry opened = ovlogic::open_entry(3, period);
  if (opened.how == ovlogic::EntryOpening::Cancelled) return rt::ui::Response::Cancelled;
  if (opened.reserved && !reread_entry(id)) {
    ovlogic::close_entry(opened, id);
    return rt::ui::Response::Cancelled;
  }
  rt::ui::Response answer = rt::ui::Response::Cancelled;
  if (ovlogic::ask({.title = "Verwijderen", .text = "Weet u zeker dat u het geselecteerde record wilt verwijderen?",
                    .icon = rt::MessageIcon::Question})) {
    const ovlogic::Outcome<std::vector<std::int32_t>> gone = ovlogic::delete_entry(id);
    if (gone) answer = rt::ui::Response::Completed;
    else ovlogic::tell({.title = "Fout", .text = gone.message, .icon = rt::MessageIcon::Stop});
    // The orders that carried its invoice number count as received, not invoiced, again.
    if (gone)
      for (const std::int32_t number : *gone)
        ovlogic::tell({.title = "Info",
                       .text = "Inkooporder " + std::to_string(number) +
                               " is teruggeplaatst in de lijst nog te ontvangen facturen.",
                       .icon = rt::MessageIcon::Information});
  }
  ovlogic::close_entry(opened, id);
  return answer;
}

}  // namespace ovledger::entry_form_detail

void UpdateDagboekJournaal(std::uint8_t period, std::int32_t purchase_order, std::int32_t to_book) {
  using namespace ovledger::entry_form_detail;
  ovlogic::run_window({Relate::DAGBOEKJOURNAAL, Relate::GROOTBOEKJOURNAAL, Relate::DAGBOEK, Relate::RELATIE,
                       Relate::GROEP, Relate::BETALINGSCONDITIE, Relate::VALUTA, Relate::SCHEMA,
                       Relate::KOSTENPLAATS, Relate::MEMOSYSTEEM},
                      Ovledger::settings(), [period, purchase_order, to_book](const rt::ui::Call& taken) {
    rt::ui::Call call = taken;
    auto st = std::make_shared<EntryState>();
    st->kind = ovlogic::journal_kind(static_cast<std::uint8_t>(DBJ.DAGBOEK.value()));
    st->memorial = st->kind == 'M' || st->kind == 'O';
    st->to_book = to_book;
    st->purchase_order = st->kind == 'I' ? purchase_order : 0;
    // The journal's row stays in its buffer: priming and the export read its account and IBAN.
    DGB.clear();
    DGB.NUMMER = DBJ.DAGBOEK.value();
    (void)Access::DAGBOEK->try_fetch(DGB.NummerKey);
    const bool is_new = call.request == Request::Insert;
    std::uint8_t the_period = period;
    if (the_period == 0 && st->kind != 'O') the_period = static_cast<std::uint8_t>(rt::month_of(GLO::BOEKINGSDATUM.load()));
    if (call.request == Request::Delete) return delete_whole_entry(period);
    const auto made = std::make_shared<std::int32_t>(0);
    return rt::ui::run_document(
        rt::ui::StoredAtOnce{
            .create = [st, the_period, made] {
              prime_new(*st, the_period);
              const ovlogic::Outcome<std::int32_t> id = ovlogic::create_entry();
              *made = id ? *id : 0;
              return id ? std::string() : id.message;
            },
            .declare = [st, is_new, period, purchase_order](const rt::ui::Call& c) -> std::optional<rt::ui::DocumentDecl> {
              const std::int32_t id = static_cast<std::int32_t>(DBJ.ID.value());
              // The opening checks the period, reserves, and may allow only a look.
              const auto opened = std::make_shared<ovlogic::OpenedEntry>(
                  ovlogic::open_entry(static_cast<std::uint8_t>(c.request == Request::View ? 6 : is_new ? 1 : 2), period));
              if (opened->how == ovlogic::EntryOpening::Cancelled) return std::nullopt;
              if (opened->reserved && !reread_entry(id)) {
                ovlogic::close_entry(*opened, id);
                return std::nullopt;
              }
              st->rate_locked = opened->rate_locked;
              st->request = opened->how == ovlogic::EntryOpening::View ? Request::View : Request::Change;
              st->is_new = is_new;
              if (st->kind == 'I') {
                st->links = ovledger::purchase_links_of_entry();
                // A new entry from received invoices has their lines before its window shows, and the
                // relation they name brings its account, currency and terms.
                if (is_new && st->request != Request::View && purchase_order != 0) {
                  ovledger::book_received_at_start(st->links, purchase_order);
                  st->lines = ovlogic::entry_totals(id).lines;
                  if (DBJ.RELATIE.value() != 0) relation_rule(*st);
                }
              }
              rt::ui::DocumentDecl d = entry_document(st, is_new);
              // Reserved by the opening already; the kit lets it go after the form and the discard.
              d.header.release = [opened, id] { ovlogic::close_entry(*opened, id); };
              d.header.view_only = [st] { return st->request == Request::View; };
              return d;
            },
            .closed = [st](rt::ui::Response answer) {
              if (st->kind == 'I')
                ovledger::link_orders_at_close(st->links, answer == rt::ui::Response::Completed && st->request != Request::View);
            },
            // A new entry given up goes with every line made for it, in one transaction.
            .discard = [made] {
              const ovlogic::Outcome<std::vector<std::int32_t>> gone = ovlogic::delete_entry(*made);
              return gone ? std::string() : gone.message;
            },
        },
        call);
  });
}

namespace ovledger {

rt::ui::DocumentDecl entry_document(const rt::ui::Call& call) {
  using namespace entry_form_detail;
  auto st = std::make_shared<EntryState>();
  st->kind = ovlogic::journal_kind(static_cast<std::uint8_t>(DBJ.DAGBOEK.value()));
  st->memorial = st->kind == 'M' || st->kind == 'O';
  st->request = call.request == Request::View ? Request::View : Request::Change;
  return entry_form_detail::entry_document(st, call.request == Request::Insert);
}

}  // namespace ovledger
