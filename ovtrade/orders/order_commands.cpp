/*
 * Gives the order form its command buttons, side buttons and hot keys, and decides which of them
 * show and work. add_commands appends them to the form's declaration and wraps the hooks already
 * there, so that earlier ones still run. The actions work on the order in VKO's buffer and on the
 * shared OrderForm, whose commands part holds what the hot keys toggle, the grid's lines and the
 * follow-up of a waiting save. An action that needs the order stored goes through save_and_stay,
 * which posts a press of the save button; after_save_and_stay then runs the follow-up. Processing
 * and converting leave their request in GLO before they press OK, because that press is handled
 * after the action has ended.
 */
#include "ovtrade/orders/order_commands.h"
#include "ovtrade/orders/order_lines.h"
#include "ovtrade/orders/order_rights.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/document_rules.h"
#include "ovlogic/icons.h"
#include "ovlogic/memo_systeem.h"
#include "ovlogic/money.h"
#include "ovlogic/open_items.h"
#include "ovlogic/windows.h"
#include "ovtrade/orders/order_form_state.h"
#include "ovtrade/orders/order_status.h"
#include "runtime/core/text.h"
#include "runtime/ui/kit/document.h"
#include "runtime/ui/window.h"

namespace ovtrade::orders {

namespace {

using rt::Decimal;
using rt::data::Status;
using rt::ui::ControlState;
using Kind = rt::ui::FormField::Kind;


constexpr const char* printed_icon = "~Icons\\print_check.ico";
constexpr const char* no_flag = "~Icons\\flag_grey.ico";
// Bits of VKO.AFGEDRUKT, combined with OR, so each must stay a separate power of two. A value of 9
// (1 + 8) means that the quote and the pick list have been printed and the confirmation has not.
constexpr std::uint8_t printed_quote = 1, printed_confirmation = 2, printed_pick_list = 8;

// The windows the buttons call by name; a button stays off while its window is not there.
constexpr const char* quote_print = "PresetOfferte";
constexpr const char* confirmation_print = "PresetBevestiging";
constexpr const char* pick_list_print = "PresetPaklijst";
constexpr const char* processing_window = "PresetVerkoopOrder";
constexpr const char* price_refresh = "UpdateVerkoopOrderRegelPrijzen";
constexpr const char* label_print = "PresetArtikelEtiket";
constexpr const char* sales_to_purchase = "PRESETVERKOOPNAARINKOOPORDER";
constexpr const char* advance_invoice = "PresetVoorschotnota";
constexpr const char* shopping_cart = "PresetUploadShoppingCart";
constexpr const char* dossier = "CHECKPROJECT";
constexpr const char* dossier_unlink = "DOSSIERONTKOPPELEN";
constexpr const char* open_items = "BrowseOpenposten";
constexpr const char* turnover_graph = "WindowGrafiekOmzet";
constexpr const char* sales_history = "BrowseArtikelVerkopen";
constexpr const char* purchase_history = "BrowseArtikelHistorieInkopen";
constexpr const char* stock_info = "BrowseVoorraadInfo";

bool there(const char* procedure) { return ovbase::has_procedure(procedure); }

}  // namespace



namespace {

// The asker handed to the status rules. A message with just an OK button leaves nothing to choose,
// so it is shown and counts as a yes; otherwise the rule that sent it would take the user's OK for
// a refusal.
bool form_ask(const rt::Message& m) {
  if (m.buttons == rt::MessageButtons::Ok) {
    ovlogic::tell(m);
    return true;
  }
  return ovlogic::ask(m);
}

std::uint8_t credit_room(std::int32_t relation, const Decimal& amount) {
  return Ovlogic::CHECKKREDIETRUIMTE(relation, amount);
}
// The same check as credit_room with a third argument of 1. The confirmation and the pick list
// pass this one to their rules, processing passes credit_room.
std::uint8_t credit_told(std::int32_t relation, const Decimal& amount) {
  return Ovlogic::CHECKKREDIETRUIMTE(relation, amount, 1);
}

// Needs an open window, as it dereferences the pointer without a test. Code that can also run
// before the window is there, such as show_icons and toggle, tests st.window itself.
rt::ui::Window& window_of(const OrderForm& st) { return *st.window; }

void focus_lines(OrderForm& st) {
  if (st.window == nullptr) return;
  if (const rt::ui::ControlId lines = st.window->find("?Regels"); lines != 0) st.window->select(lines);
  st.window->display();
}

// A control pressed as the user would, after the action that presses it has ended.
void press(OrderForm& st, const char* control) {
  rt::ui::Window& w = window_of(st);
  const rt::ui::ControlId id = w.id_of(control);
  w.select(id);
  w.post(rt::ui::Event{.kind = rt::ui::EventKind::Accepted, .control = id});
}

// The header saved without closing the form: what the user typed and what the lines claim,
// no status question; then `then`, once the save stood.
void save_and_stay(OrderForm& st, std::function<void()> then) {
  // All state is set before the press, because the press is an event that is handled after this
  // function has returned. For the same reason `then` must not hold references to locals of the
  // action that passes it. An empty `then` is allowed: after_save_and_stay tests it before the
  // call.
  st.pending = Confirmation{.status = status_now(), .stock_checked = true};
  st.commands.after_save = std::move(then);
  // A hidden control takes no events: the save button is there until its save has run.
  st.commands.saving = true;
  window_of(st).unhide(window_of(st).id_of("?BUTTON:SAVE"));
  press(st, "?BUTTON:SAVE");
}

// The line selected in the grid into the REGEL buffer; false without one.
bool load_selected_line(const OrderForm& st) { return st.commands.lines != nullptr && st.commands.lines->load_selected(); }

// The selected line's article ("" without a selected line).
std::string selected_article(const OrderForm& st) { return load_selected_line(st) ? trimmed(REG.ARTIKEL) : ""; }

// A print window's answer (1 printed) into the printed bits.
void printed(const char* procedure, std::vector<std::string> arguments, std::uint8_t bit) {
  const rt::ui::Result answer = ovbase::call_procedure(procedure, arguments);
  // An empty or zero answer leaves the bits as they were, so a cancelled print does not count. The
  // bit is added to those already set: 1 (quote) with 2 (confirmation) gives 3. This changes VKO's
  // buffer and stores nothing by itself.
  if (!answer.empty() && answer.as_byte() != 0) VKO.AFGEDRUKT = static_cast<std::uint8_t>(VKO.AFGEDRUKT.value() | bit);
}

// Account 0 means that advance invoices are not in use: the button is then hidden and Ctrl+N does
// nothing.
bool advance_invoices() { return ovlogic::advance_invoice_account() != 0; }

// Reads the order's contact into PER's buffer, replacing what was there. No contact on the order,
// or one that cannot be fetched, counts as not online, which keeps the shopping cart button off.
bool contact_online() {
  if (VKO.PERSOON.value() == 0) return false;
  PER.clear();
  PER.NUMMER = VKO.PERSOON.value();
  return Access::PERSOON->try_fetch(PER.NummerKey) == Status::Ok && PER.ONLINE.value() != 0;
}

// What the selected line holds for the buttons that act on it; REG's buffer is kept.
struct SelectedLine {
  bool article = false, warehouse = false;
};
SelectedLine selected_line(const OrderForm& st) {
  SelectedLine out;
  // Peeks instead of calling load_selected_line, because the states are decided again and again
  // while other code may be using REG. If there is no line to peek at, both flags stay false and
  // the buttons that depend on them are off.
  if (st.commands.lines != nullptr) (void)st.commands.lines->peek_selected([&out] {
    out.article = !trimmed(REG.ARTIKEL).empty();
    out.warehouse = REG.MAGAZIJN.value() != 0;
  });
  return out;
}

std::vector<std::pair<std::string, ControlState>> command_states(const OrderForm& st) {
  const OrderCommandsState& c = st.commands;
  const SelectedLine selected = selected_line(st);
  const std::uint8_t s = status_now();
  const bool v = in_view(st);
  const bool lines = st.lines > 0;
  const bool relation = VKO.RELATIE.value() != 0;
  const bool blocked = VKO.BLOKKADE.value() != 0;
  const bool quote = s == status_quote;
  // Confirmation and pick list compare this with Ctrl+B's toggle, so the key reverses the outcome
  // either way. A blocked order gives true; with the toggle on, true != true is false and the
  // buttons work. An open order with lines gives false; the toggle then turns them off. The
  // packing slip button uses the value without the toggle, so Ctrl+B cannot open processing for a
  // blocked order.
  const bool pick = v || !lines || blocked;
  const bool purchase_history_shown = c.purchase_history && !st.refused(right_purchase_history);
  // The states are matched to controls by name, so a name here must equal the one given in
  // command_column or side_buttons. The two history buttons have opposite hidden conditions and
  // share one place: with purchase history on and permitted the second shows, otherwise the first.
  return {
      {"?BUTTON:OFFERTE", {.hidden = !quote, .disabled = v || !lines || !there(quote_print)}},
      {"?BUTTON:BEVESTIGING", {.hidden = quote, .disabled = (pick != c.pick_toggled) || !there(confirmation_print)}},
      {"?BUTTON:PAKLIJST", {.hidden = quote, .disabled = (pick != c.pick_toggled) || !there(pick_list_print)}},
      {"?BUTTON:PAKBON",
       {.hidden = quote, .disabled = pick || st.refused(right_process) || !there(processing_window)}},
      {"?BUTTON:PRIJZENACTUALISEREN",
       {.hidden = s == status_done, .disabled = v || !c.prices_unlocked || !there(price_refresh)}},
      {"?BUTTON:VERZENDETIKET", {.disabled = !lines || !selected.article || !there(label_print)}},
      {"?BUTTON:INKOOPORDER",
       {.hidden = !quote && s != status_order,
        .disabled = v || !lines || st.refused(right_edit_orders) || !there(sales_to_purchase)}},
      {"?BUTTON:VOORSCHOTNOTA",
       {.hidden = !advance_invoices(), .disabled = v || !c.advance_unlocked || !there(advance_invoice)}},
      {"?BUTTON:SHOPPINGCART",
       {.hidden = !quote || !c.cart_shown, .disabled = v || !contact_online() || !there(shopping_cart)}},
      {"?BUTTON:REMINDER", {.hidden = !ovlogic::has_relation_note(VKO.RELATIE.value())}},
      {"?BUTTON:DOSSIER", {.disabled = v || !there(dossier)}},
      {"?BUTTON:OPENPOSTEN", {.disabled = !relation || st.refused(right_open_items) || !there(open_items)}},
      {"?BUTTON:GRAFIEK", {.disabled = !relation || st.refused(right_graphs) || !there(turnover_graph)}},
      {"?BUTTON:HISTORIE", {.hidden = purchase_history_shown, .disabled = !relation || !there(sales_history)}},
      {"?BUTTON:HISTORIE:INKOOP", {.hidden = !purchase_history_shown, .disabled = !lines || !there(purchase_history)}},
      {"?BUTTON:VOORRAAD", {.disabled = !lines || !selected.warehouse || !there(stock_info)}},
      {"?BUTTON:NAARORDER", {.hidden = !quote, .disabled = v || st.quote_to_order == 0}},
      {"?BUTTON:ACCEPTATIEORDER", {.hidden = s != status_portal, .disabled = v || st.online_accept == 0}},
  };
}

// The icons that follow the record: printed documents, the flag, the dossier.
void show_icons(OrderForm& st) {
  // Also reached from control_states, where the window may not be open yet. Each control is looked
  // up with find and skipped when it answers 0.
  if (st.window == nullptr) return;
  rt::ui::Window& w = *st.window;
  const std::uint8_t done = static_cast<std::uint8_t>(VKO.AFGEDRUKT.value());
  // Tests one bit of the printed value: with 9, the quote and pick list buttons get the check mark
  // and the confirmation button keeps the plain printer.
  const auto print_icon = [&w, done](const char* name, std::uint8_t bit) {
    const rt::ui::ControlId id = w.find(name);
    if (id != 0) w.change(id).icon = (done & bit) != 0 ? printed_icon : "Icons\\printer.ico";
  };
  print_icon("?BUTTON:OFFERTE", printed_quote);
  print_icon("?BUTTON:BEVESTIGING", printed_confirmation);
  print_icon("?BUTTON:PAKLIJST", printed_pick_list);
  if (const rt::ui::ControlId id = w.find("?BUTTON:MARKER"); id != 0 &&
      Ovlogic::GETICON(static_cast<std::uint8_t>(VKO.MARKER.value()), "VKO", w, id) == 0)
    w.change(id).icon = no_flag;
  if (const rt::ui::ControlId id = w.find("?BUTTON:DOSSIER"); id != 0)
    w.change(id).icon = std::string("~Icons\\") + (VKO.PROJECT.value() != 0 ? "file_manager.ico" : "file_manager_close.ico");
}

// Most commands hand the focus back to the lines, where the user goes on.
rt::ui::FormField button(const char* name, const char* text, const char* tip, std::function<void()> action,
                         const char* icon = "", bool back_to_lines = true) {
  // Commands that pass false for back_to_lines press another button or place the focus themselves.
  // Sending the focus to the lines as well would interfere with the control they have just
  // selected.
  return {.kind = Kind::Button, .prompt = text, .tooltip = tip, .name = name, .accepted = std::move(action),
          .icon = icon, .focus_after = back_to_lines ? "?Regels" : ""};
}


std::string relation_text() { return std::to_string(VKO.RELATIE.value()); }

// "Actualiseer prijzen": the lines priced again, perhaps for another relation and currency;
// the header follows a new relation and is saved at once.
void refresh_prices(OrderForm& st) {
  // Kept before the call, because the refresh may write another currency into VKO, and the
  // comparison below needs the old one.
  st.commands.currency = trimmed(VKO.VALUTA);
  (void)ovbase::call_procedure(price_refresh, {});
  // The refresh wrote the lines themselves: the grid and its totals read them again.
  if (st.shown.grid != nullptr) st.shown.grid->reread();
  bool changed = false;
  // fetch_relation runs just when the refresh left another relation than the one the form last
  // took over. If that fetch fails, nothing is taken over and this step does not count as a
  // change.
  if (VKO.RELATIE.value() != st.party->taken_for() && fetch_relation()) {
    ovlogic::take_relation_after_repricing();
    st.party->taken_by_form();
    st.saved_address = VKO.AFLEVERADRES.value();
    changed = true;
  }
  // Tested apart from the relation, since the currency can change while the relation stays the
  // same. An order that goes from EUR to USD for one customer is saved too.
  if (trimmed(VKO.VALUTA) != st.commands.currency) changed = true;
  st.commands.currency = trimmed(VKO.VALUTA);
  // The refresh uses up the unlocking: the button is off again until the next Ctrl+P.
  st.commands.prices_unlocked = false;
  // The save ends in after_save_and_stay, which puts the focus on the lines, so the focus is set
  // here just for the case without a save.
  if (changed) save_and_stay(st, {});
  else focus_lines(st);
}

void flag(OrderForm& st) {
  rt::ui::Window& w = window_of(st);
  const rt::ui::ControlId id = w.id_of("?BUTTON:MARKER");
  // GETICON gets the present flag number plus 100 here, where show_icons passes the number as it
  // is; a flag of 3 goes in as 103. Its answer becomes the order's new flag, and 0 means no flag.
  // The sum is narrowed to a byte, so the flag number has to stay at 155 or below.
  VKO.MARKER = Ovlogic::GETICON(static_cast<std::uint8_t>(VKO.MARKER.value() + 100), "VKO", w, id);
  if (VKO.MARKER.value() == 0) w.change(id).icon = no_flag;
}

std::vector<rt::ui::FormField> command_column(const std::shared_ptr<OrderForm>& st) {
  // The actions hold this bare pointer and do not keep the form state alive, so the shared state
  // must outlive the declaration and its window. The same holds for the side buttons, the hot keys
  // and the hooks in add_commands.
  OrderForm* s = st.get();
  // Called when a button is pressed, not when the column is built, so the checks and prints work
  // with the figures of that moment.
  const auto figures = [] { return delivery_figures(); };
  std::vector<rt::ui::FormField> f;
  f.push_back(button("?BUTTON:OFFERTE", "Afdrukken", "Offerte afdrukken", [s] {
    printed(quote_print, {}, printed_quote);
    show_icons(*s);
  }, "Icons\\printer.ico"));
  f.front().new_column = true;
  f.push_back(button("?BUTTON:BEVESTIGING", "Bevestiging", "Orderbevestiging afdrukken", [s, figures] {
    // The figures are taken once, so that the credit check and the printed total rest on the same
    // amount. before_confirmation cannot hold back the print here, unlike the check for the pick
    // list.
    const DeliveryFigures d = figures();
    before_confirmation(d, form_ask, credit_told);
    printed(confirmation_print, {d.total_incl.to_string()}, printed_confirmation);
    show_icons(*s);
  }, "Icons\\printer.ico"));
  f.push_back(button("?BUTTON:PAKLIJST", "Paklijst", "Magazijnpaklijst afdrukken", [s, figures] {
    // A refusal skips the print and leaves the printed bits alone.
    if (may_print_pick_list(figures(), form_ask, credit_told)) printed(pick_list_print, {}, printed_pick_list);
    show_icons(*s);
  }, "Icons\\printer.ico"));
  f.push_back(button("?BUTTON:PAKBON", "Pakbon && Factuur", "Pakbon afdrukken en order verwerken", [s, figures] {
    // One set of figures serves both the check and the values passed on. On a refusal GLO is left
    // untouched and the user returns to the lines.
    const DeliveryFigures d = figures();
    if (!may_process(d, form_ask, credit_room)) {
      focus_lines(*s);
      return;
    }
    // Weight, volume and the request itself must be in GLO before OK is pressed. A value the user
    // accepts before the order is processed sets STARTPROCESS back to 0 through on_user_accepted.
    GLO::GEWICHT = whole_kilograms(d.weight);
    GLO::VOLUME = d.volume;
    GLO::STARTPROCESS = 1;
    press(*s, "?OK");
  }, "Icons\\lorry.ico", false));
  f.push_back(button("?BUTTON:PRIJZENACTUALISEREN", "Actualiseer prijzen Ctrl+P", "", [s] { refresh_prices(*s); }, "",
                     false));
  f.push_back(button("?BUTTON:VERZENDETIKET", "Etiket", "Verzendetiket van geselecteerde orderregel afdrukken", [s] {
    // The line is loaded into REGEL's buffer ahead of the call; without a selected line no label
    // is printed.
    if (load_selected_line(*s)) (void)ovbase::call_procedure(label_print, {""});
  }));
  // Caption and tooltip are chosen once, while the column is built, whereas command_states decides
  // again and again whether the button shows.
  const bool quote = status_now() == status_quote;
  f.push_back(button("?BUTTON:INKOOPORDER", quote ? "Prijsaanvraag" : "Inkooporder",
                     quote ? "De artikelen van deze order op een prijsaanvraag plaatsen"
                           : "De artikelen van deze order op een inkooporder plaatsen",
                     [s] {
    // Its thread reads the order as stored: the header first.
    save_and_stay(*s, [] {
      // The number and status are read when this runs, after the save, so the new thread receives
      // those of the stored order.
      ovbase::start_procedure(sales_to_purchase, {std::to_string(VKO.NUMMER.value()), std::to_string(status_now())});
    });
  }, "", false));
  f.push_back(button("?BUTTON:VOORSCHOTNOTA", "Voorschotnota Ctrl+N", "", [s, figures] {
    // The first VAT code of the lines, and the account of the customer's group (GROEP buffer).
    std::string vat_code = "0";
    // The code stays "0" when the order has no stored lines or the first one cannot be fetched.
    // The fetch goes by order and line number, and the buffer is cleared first so that no other
    // field keeps a value of the line that was there. REG holds this line afterwards.
    if (const std::vector<StoredLine> lines = stored_lines(VKO.NUMMER.value()); !lines.empty()) {
      REG.clear();
      REG.VERKOOPORDER = VKO.NUMMER.value();
      REG.VERKOOPORDERREGEL = lines.front().number;
      if (Access::REGEL->try_fetch(REG.OrderKey) == Status::Ok) vat_code = std::to_string(REG.BTWCODE.value());
    }
    if (const std::int32_t account = ovlogic::advance_invoice_account(); account != 0)
      (void)ovbase::call_procedure(advance_invoice, {figures().net.to_string(), vat_code, std::to_string(account)});
  }));
  f.push_back(button("?BUTTON:SHOPPINGCART", "Voorkeurlijst", "Online artikelen uploaden als bestellijst",
                     [] { (void)ovbase::call_procedure(shopping_cart, {}); }));
  f.push_back(button("?BUTTON:NAARORDER", "", "Offerte omzetten naar order en bewerken", [s] {
    // The order's number is left in GLO before the press, so that it is there when the OK event is
    // handled. Accepting a portal order works the same way.
    GLO::STARTCHANGE = VKO.NUMMER.value();
    press(*s, "?OK");
  }, "Icons\\page_go.ico", false));
  f.push_back(button("?BUTTON:ACCEPTATIEORDER", "", "Order accepteren en bewerken", [s] {
    GLO::STARTCHANGE = VKO.NUMMER.value();
    press(*s, "?OK");
  }, "Icons\\accept.ico", false));
  return f;
}

// The side windows start on threads of their own and the form goes on at once; the focus goes
// back to the lines.
std::vector<rt::ui::FormButton> side_buttons(const std::shared_ptr<OrderForm>& st) {
  OrderForm* s = st.get();
  const std::string lines = "?Regels";
  // Record buffers belong to a thread, so a window started this way cannot read the form's. What
  // it needs is passed as text, taken at the moment of the click.
  const auto start = [](const char* procedure, std::vector<std::string> arguments) {
    ovbase::start_procedure(procedure, std::move(arguments));
  };
  return {
      {.name = "?BUTTON:MEMO", .text = "Notitie ", .tooltip = "Bewerk notitie ",
       .action = [] { Ovlogic::UPDATEMEMOSYSTEEM("VKO", VKO.NUMMER.value()); }, .icon = "Icons\\note.ico",
       .focus_after = lines},
      {.name = "?BUTTON:REMINDER", .tooltip = "Aan klant gerelateerde herinnering",
       .action = [] { Ovlogic::UPDATEMEMOSYSTEEM("REL", VKO.RELATIE.value()); }, .icon = "Icons\\bell.ico",
       .focus_after = lines},
      {.name = "?BUTTON:MARKER", .tooltip = "Markeer order met een vlag", .action = [s] { flag(*s); },
       .icon = no_flag, .changes_record = true, .focus_after = lines},
      {.name = "?BUTTON:DOSSIER", .text = "Dossier", .tooltip = "Documentbeheer", .action = [s] {
         // Called and waited for, not started on its own thread, because the answer is the dossier
         // number that goes into the order. An empty answer keeps the present link.
         const rt::ui::Result linked = ovbase::call_procedure(
             dossier, {"VKO", std::to_string(VKO.PROJECT.value()), std::to_string(VKO.NUMMER.value()), "0"});
         if (!linked.empty()) VKO.PROJECT = linked.as_long();
         show_icons(*s);
       }, .icon = "~Icons\\file_manager_close.ico", .changes_record = true},
      {.name = "?BUTTON:OPENPOSTEN", .text = "Openposten", .tooltip = "Toon openstaande posten van klant",
       .action = [start] { start(open_items, {relation_text(), std::to_string(GLO::BOEKINGSDATUM.load()), ""}); },
       .icon = "Icons\\coins_green.ico", .focus_after = lines},
      {.name = "?BUTTON:GRAFIEK", .text = "Omzet", .tooltip = "Toon omzet in grafiek van klant",
       .action = [start] { start(turnover_graph, {relation_text(), "", ""}); }, .icon = "Icons\\chart_bar.ico",
       .focus_after = lines},
      {.name = "?BUTTON:HISTORIE", .text = "Historie", .tooltip = "Toon verkoop historie (F3)",
       .action = [s, start] { start(sales_history, {relation_text(), selected_article(*s)}); },
       .icon = "Icons\\database_go.ico", .focus_after = lines},
      {.name = "?BUTTON:HISTORIE:INKOOP", .text = "Historie", .tooltip = "Toon inkoop historie",
       .action = [s, start] { start(purchase_history, {selected_article(*s)}); },
       .icon = "~Icons\\database_get.ico", .focus_after = lines},
      {.name = "?BUTTON:VOORRAAD", .text = "Voorraad", .tooltip = "Toon actuele voorraad van geselecteerde artikel (F4)",
       .action = [s, start] { start(stock_info, {selected_article(*s)}); }, .icon = "Icons\\package.ico",
       .focus_after = lines},
  };
}

void toggle(OrderForm& st, bool& flag_of) {
  // The flag is one of those in st.commands that command_states reads; displaying the window makes
  // the change visible at once.
  flag_of = !flag_of;
  if (st.window != nullptr) st.window->display();
}

std::vector<rt::ui::HotKey> window_keys(const std::shared_ptr<OrderForm>& st) {
  using rt::ui::letter;
  namespace m = rt::ui::modifier;
  OrderForm* s = st.get();
  // The keys for purchase history, advance invoices and the shopping cart first test the right,
  // the account or the status. Without that test a flag could be switched unseen and take effect
  // later, for instance once the order is a quote again.
  return {
      {.key = rt::ui::ctrl(letter('B')), .action = [s] { toggle(*s, s->commands.pick_toggled); }},
      {.key = rt::ui::ctrl(letter('I')), .action = [s] {
         if (!s->refused(right_purchase_history)) toggle(*s, s->commands.purchase_history);
       }},
      {.key = rt::ui::ctrl(letter('N')), .action = [s] {
         if (advance_invoices()) toggle(*s, s->commands.advance_unlocked);
       }},
      {.key = rt::ui::ctrl(letter('P')), .action = [s] { toggle(*s, s->commands.prices_unlocked); }},
      {.key = rt::ui::ctrl(letter('O')), .action = [s] {
         if (status_now() == status_quote) toggle(*s, s->commands.cart_shown);
       }},
      {.key = {letter('D'), static_cast<std::uint8_t>(m::Ctrl | m::Shift)}, .action = [s] {
         // Without a dossier there is nothing to unlink. Otherwise the answer replaces the link: 0
         // clears it and the icon changes to the closed one, while an empty answer leaves the
         // order as it was.
         if (VKO.PROJECT.value() == 0) return;
         const rt::ui::Result kept = ovbase::call_procedure(dossier_unlink, {std::to_string(VKO.PROJECT.value())});
         if (!kept.empty()) VKO.PROJECT = kept.as_long();
         show_icons(*s);
         if (s->window != nullptr) s->window->display();
       }},
  };
}

// The portal order's acknowledgements: stored at once, so "Annuleren" can no longer undo them.
void acknowledged(OrderForm& st) {
  // This flag turns "Annuleren" off in control_states. Which acknowledgement was given is kept
  // apart, in the bits of st.acknowledged: 1 for the address, 2 for the price, 3 for both.
  st.commands.acknowledged = true;
  if (st.window != nullptr) st.window->display();
}

}  // namespace

void add_commands(rt::ui::DocumentDecl& d, const std::shared_ptr<OrderForm>& st) {
  rt::ui::FormDecl& f = d.header;
  // The form must already have its first tab, and the two portal fields must be on it, because the
  // loop below looks for them by name in this list alone.
  std::vector<rt::ui::FormField>& fields = f.tabs.front().fields;
  for (rt::ui::FormField& c : command_column(st)) fields.push_back(std::move(c));
  for (rt::ui::FormButton& b : side_buttons(st)) f.top_buttons.push_back(std::move(b));
  for (rt::ui::HotKey& k : window_keys(st)) f.hot_keys.push_back(std::move(k));
  OrderForm* s = st.get();
  for (rt::ui::FormField& field : fields) {
    if (field.name == "?LOC:ONLINE:AFLEVERADRES")
      field.accepted = [s] {
        // Does nothing when the box is not ticked or the address was accepted before, so that
        // ticking it again cannot add the address twice.
        if (s->online_address == 0 || (s->acknowledged & 1) != 0) return;
        // An answer of 0 means the address was not added. The tick is then taken back and no bit
        // is set, so the user can try again.
        if (accept_portal_address(portal_address(ovlogic::portal_state().message)) == 0) {
          s->online_address = 0;
          ovlogic::tell({.title = "Fout", .text = "Het afleveradres kon niet worden toegevoegd.",
                         .icon = rt::MessageIcon::Stop});
          if (s->window != nullptr) s->window->display();
          return;
        }
        s->acknowledged |= 1;
        acknowledged(*s);
      };
    if (field.name == "?LOC:ONLINE:PRIJSAFWIJKING")
      field.accepted = [s] {
        // The same guard with bit 2, independent of the address: either can be accepted first.
        if (s->online_price == 0 || (s->acknowledged & 2) != 0) return;
        if (!accept_portal_price()) {
          s->online_price = 0;
          ovlogic::tell({.title = "Fout", .text = "De order kan niet worden vastgelegd.", .icon = rt::MessageIcon::Stop});
          if (s->window != nullptr) s->window->display();
          return;
        }
        s->acknowledged |= 2;
        acknowledged(*s);
      };
  }
  // The earlier hook is moved into the new one before the assignment replaces it. Its states come
  // first in the list and those of the commands are added behind them.
  f.control_states = [previous = std::move(f.control_states), s] {
    std::vector<std::pair<std::string, ControlState>> out;
    if (previous) out = previous();
    for (auto& c : command_states(*s)) out.push_back(std::move(c));
    if (s->commands.acknowledged) out.emplace_back("?Annuleren", ControlState{.disabled = true});
    // While a command's save waits, its hidden button stays there to take the press: states
    // are decided again after every button, and a rule only ever hides.
    if (s->commands.saving)
      std::erase_if(out, [](const std::pair<std::string, ControlState>& c) { return c.first == "?BUTTON:SAVE"; });
    // Icons are set along with the states, so they follow the record each time the states are
    // decided.
    if (s->window != nullptr) show_icons(*s);
    return out;
  };
  // Processing is asked for by an uninterrupted OK only: any value the user accepts afterwards
  // takes the request back.
  f.on_user_accepted = [previous = std::move(f.on_user_accepted), s](const rt::FieldBase& field) {
    // Also ends the wait of a save begun by a command, so the save button falls under the normal
    // rules for hiding again.
    GLO::STARTPROCESS = 0;
    s->commands.saving = false;
    if (previous) previous(field);
  };
  d.refill = [previous = std::move(d.refill), s](const rt::ui::DocumentLines& lines) {
    // The pointer is kept after this call, so the lines object must live as long as the commands
    // can use it. It is set before the earlier hook runs, so that the hook can already count on
    // it.
    s->commands.lines = &lines;
    if (previous) previous(lines);
  };
  f.on_save = [previous = std::move(f.on_save), s] {
    // Cleared before the outcome is known, so a refused save does not leave the button exempt from
    // hiding. Without an earlier hook the save counts as allowed.
    s->commands.saving = false;
    return !previous || previous();
  };
  f.after_save_and_stay = [s] {
    if (s->window != nullptr) s->window->hide(s->window->id_of("?BUTTON:SAVE"));
    // The slot is emptied before the follow-up runs. It therefore runs once, and a follow-up that
    // starts another save can put its own in the slot without losing it.
    if (auto then = std::exchange(s->commands.after_save, {})) then();
    focus_lines(*s);
  };
}

}  // namespace ovtrade::orders
