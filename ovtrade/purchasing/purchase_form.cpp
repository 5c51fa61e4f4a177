/*
 * Runs the window in which a purchase request or order is entered, printed, received and booked.
 * UpdateInkoopOrder handles a deletion itself and otherwise lets run_document show what
 * purchase_document declares; a new document is inserted first, so that its lines have an id to
 * belong to. The callbacks share one PurchaseForm through a shared pointer, and the data through
 * the global buffers IKO, REG, REL and VAL, so a routine that fetches into one of these changes
 * what later code reads. Pressing print or book for an order merely notes the wish; the save then
 * passes through complete, on_save and after_saved.
 */
#include "ovtrade/purchasing/purchase_form.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/address_label.h"
#include "ovlogic/addresses.h"
#include "ovlogic/article_filter.h"
#include "ovlogic/checks.h"
#include "ovlogic/day_names.h"
#include "ovlogic/discounts.h"
#include "ovlogic/document_rules.h"
#include "ovlogic/documents.h"
#include "ovlogic/icons.h"
#include "ovlogic/ledger.h"
#include "ovlogic/memo_systeem.h"
#include "ovlogic/party.h"
#include "ovlogic/purchase_orders.h"
#include "ovlogic/reservations.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovpick/afleveradres.h"
#include "ovpick/relatie.h"
#include "ovtrade/orders/sales_to_purchase.h"
#include "ovtrade/ovtrade.h"
#include "ovtrade/purchasing/purchase_line.h"
#include "ovtrade/purchasing/purchase_order.h"
#include "ovtrade/purchasing/purchase_rights.h"
#include "runtime/core/date.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/document.h"
#include "runtime/ui/kit/party.h"
#include "runtime/ui/window.h"

namespace ovtrade::purchasing {

namespace {

using Kind = rt::ui::FormField::Kind;
using rt::Decimal;
using rt::data::Status;
using rt::ui::ControlState;
using rt::ui::Request;

// The windows of other parts, called by name; their buttons stay off while they are missing.
constexpr const char* line_form = "UpdateInkoopOrderRegel";
// The three print windows answer a byte. An empty answer or 0 counts as not printed, anything else
// lets the caller set the matching bit in IKO.AFGEDRUKT.
constexpr const char* request_print = "PresetAanvraag";
constexpr const char* order_print = "PresetInkooporder";
constexpr const char* packing_list = "PresetOntvangenGoederen";
constexpr const char* receipt = "ProcessInkoopOrder";
constexpr const char* supplier_prices = "BrowsePrijslijstInkoop";
constexpr const char* revaluation = "PresetMagazijnprijzen";
constexpr const char* labels = "PresetArtikelEtiket";
constexpr const char* history = "BrowseArtikelInkopen";
constexpr const char* stock_info = "BrowseVoorraadInfo";
constexpr const char* open_items = "BrowseOpenposten";
constexpr const char* dossier = "CHECKPROJECT";
constexpr const char* dossier_unlink = "DOSSIERONTKOPPELEN";

bool present(const char* procedure) { return ovbase::has_procedure(procedure); }

// Used for the line amount and the warehouse price; the Prijs column spells out the same picture
// itself, so a change here does not reach it.
std::string amounts() { return "@n-13`2b"; }

// What the form keeps while it runs.
struct PurchaseForm {
  // Null until before_show runs. The helpers that draw test for that, because they can also be
  // reached without a window.
  rt::ui::Window* window = nullptr;
  // The request as UpdateInkoopOrder passes it on: for a processed document that is View, whatever
  // the caller asked for.
  Request request = Request::None;
  // Answers true when the user does not have the given right.
  std::function<bool(std::int16_t)> refused;
  std::shared_ptr<rt::ui::Party> party;  // the supplier and his defaults
  // Filled by header_texts and empty when the currency is not found.
  std::string currency_sign;
  // Display texts bound to the header's fields. An empty cost text also hides its control, see
  // states().
  std::string address, direct_address, order_costs, shipping_costs;
  // Ticking it changes nothing yet; complete() acts on it, after a confirmation, when the form is
  // saved.
  std::uint8_t convert = 0;  // "Aanvraag omzetten inkooporder"
  // Starts from the stored choice once the grid is attached, and decides whether a line shows its
  // second description line.
  std::uint8_t extended = 0;  // "Uitgebreide omschrijving tonen"
  // The first two are set by the print and book buttons and consumed while saving; one left set
  // would print or book again at the next OK. `placed` is worked out afresh by each complete() and
  // tells on_save that the order has just gone out.
  bool print_noted = false, booking_noted = false, placed = false;
  bool reprint = false;  // Ctrl+U: a processed order's print button is usable again
  // Status and print bits as they were when completion began, put back in the buffer when a later
  // step fails.
  std::int64_t status_before = 0, printed_before = 0;
  // Not owned; null until the grid reports itself through `attached`.
  rt::ui::DocumentLines* grid = nullptr;
  // Overwritten in place by `refill`; the total fields are built from references to these members.
  PurchaseTotals totals;  // the panel's figures
};

bool in_view(const PurchaseForm& st) { return st.request == Request::View; }
// Read from the buffer each time and not kept, so a status changed during completion counts at
// once in the tests that follow.
std::uint8_t status_now() { return static_cast<std::uint8_t>(IKO.STATUS.value()); }
std::int32_t document_id() { return static_cast<std::int32_t>(IKO.ID.value()); }

void show(PurchaseForm& st) {
  if (st.window != nullptr) st.window->display();
}

// The lines go first, so that the window is drawn with the new ones and their totals.
void reread(PurchaseForm& st) {
  if (st.grid != nullptr) st.grid->reread();
  show(st);
}

// Leaves the supplier in REL, or a cleared REL when the document has none; number 0 is not looked
// up at all. Callers use the REL fields only after true.
bool fetch_supplier() {
  REL.clear();
  REL.NUMMER = IKO.RELATIE.value();
  return IKO.RELATIE.value() != 0 && Access::RELATIE->try_fetch(REL.NummerKey) == Status::Ok;
}

// The texts beside the header that follow the supplier, the customer and the currency.
void header_texts(PurchaseForm& st) {
  // Without a supplier, or without direct delivery, the address is emptied and not left standing
  // from the previous choice.
  st.address = IKO.RELATIE.value() == 0
                   ? std::string()
                   : Ovlogic::GETADRESLABEL(static_cast<std::int32_t>(IKO.RELATIE.value()), "T", 0,
                                            std::to_string(IKO.PERSOON.value()));
  st.direct_address = IKO.DIRECTELEVERING.value() == 0
                          ? std::string()
                          : Ovlogic::GETADRESLABEL(static_cast<std::int32_t>(IKO.AFNEMER.value()), "B",
                                                   static_cast<std::int32_t>(IKO.AFNEMERADRES.value()), "");
  // The sign has to be known before the cost texts below, which include it. An unknown currency
  // gives an empty sign, not an error.
  VAL.clear();
  VAL.CODE = trimmed(IKO.VALUTA.get_text());
  st.currency_sign = Access::VALUTA->try_fetch(VAL.CodeKey) == Status::Ok ? trimmed(VAL.MUNT.get_text()) : std::string();
  // Emptied first: a supplier without costs, or one that can't be fetched, must not keep the texts
  // of the one before.
  st.order_costs.clear();
  st.shipping_costs.clear();
  if (fetch_supplier()) {
    if (!REL.ORDERKOSTEN.value().is_zero())
      st.order_costs = Ovlogic::GETVERZENDORDERKOSTENTEKST("O", REL.ORDERKOSTEN.value(), REL.ORDERKOSTENVERVALLEN.value(),
                                                           st.currency_sign);
    if (!REL.VERZENDKOSTEN.value().is_zero())
      st.shipping_costs = Ovlogic::GETVERZENDORDERKOSTENTEKST("V", REL.VERZENDKOSTEN.value(),
                                                              REL.VERZENDKOSTENVERVALLEN.value(), st.currency_sign);
  }
}

// "Directe Levering": the customer and the address the supplier delivers to, asked when set.
void direct_delivery() {
  // Unticked, both numbers go, so that no customer stays behind on a document that is delivered
  // normally.
  if (IKO.DIRECTELEVERING.value() == 0) {
    IKO.AFNEMER = 0;
    IKO.AFNEMERADRES = 0;
    return;
  }
  // A customer already chosen is kept without asking again.
  if (IKO.AFNEMER.value() != 0) return;
  // The relation window returns its choice in REL, which until then holds the supplier. The
  // supplier's record is set aside here and put back below, whether or not a customer was chosen.
  const std::unique_ptr<rt::Record> supplier = REL.clone();
  bool chosen = false;
  if (ovlogic::call_window([] { SelectRelatie("K"); }, Request::Select) == rt::ui::Response::Completed) {
    IKO.AFNEMER = REL.NUMMER.value();
    // The address window gets the customer through AFL, so this must be filled before it opens.
    AFL.clear();
    AFL.RELATIE = REL.NUMMER.value();
    if (ovlogic::call_window([] { SelectAfleveradres(0); }, Request::Select) == rt::ui::Response::Completed) {
      IKO.AFNEMERADRES = AFL.NUMMER.value();
      chosen = true;
    }
  }
  REL.copy_from(*supplier);
  // Both windows must be completed. With a customer chosen but the address cancelled, the tick and
  // the customer are withdrawn too, so a half-filled direct delivery can't remain.
  if (!chosen) {
    IKO.DIRECTELEVERING = 0;
    IKO.AFNEMER = 0;
    IKO.AFNEMERADRES = 0;
  }
}

// The print buttons show what was printed, the dossier button whether the order has one.
void button_icons(PurchaseForm& st) {
  if (st.window == nullptr) return;
  rt::ui::Window& w = *st.window;
  const auto icon = [&w](const char* name, std::string file) {
    // A control that is not found (id 0) is skipped, and an icon that is already right is not set
    // again.
    if (const rt::ui::ControlId id = w.find(name); id != 0 && w.control(id).icon != file) w.change(id).icon = std::move(file);
  };
  // A set of bits, so a document printed first as a request and later as an order has both and
  // shows the check mark on either button.
  const std::int64_t printed = IKO.AFGEDRUKT.value();
  icon("?Button:AfdrukkenAanvraag", (printed & printed_request) != 0 ? "~Icons\\print_check.ico" : "Icons\\printer.ico");
  icon("?Button:AfdrukkenOrder", (printed & printed_order) != 0 ? "~Icons\\print_check.ico" : "Icons\\printer.ico");
  icon("?Button:Dossier", IKO.PROJECT.value() != 0 ? "~Icons\\file_manager.ico" : "~Icons\\file_manager_close.ico");
}

// Every reset of the window: the rules that change values, then the texts.
void reset(PurchaseForm& st) {
  // Dates and delivery fields come first because the texts, icons and display below are made from
  // them.
  ovlogic::delivery_not_before(IKO.LEVERDATUM, IKO.DATUM);
  // Repeated here, besides direct_delivery(), because a reset also follows the opening of the form
  // and the acceptance of other fields.
  if (IKO.DIRECTELEVERING.value() == 0) {
    IKO.AFNEMER = 0;
    IKO.AFNEMERADRES = 0;
  }
  header_texts(st);
  button_icons(st);
  show(st);
}

bool has_lines(const PurchaseForm& st) { return st.grid != nullptr && st.grid->size() > 0; }

// On true the selected line is in REG; the callers read REG.ARTIKEL directly afterwards.
bool selected_line(const PurchaseForm& st) { return st.grid != nullptr && st.grid->fetch_selected(); }

// Worked out from the buffers at each call, with nothing remembered, so a changed status, supplier
// or block takes effect the next time the states are asked for.
std::vector<std::pair<std::string, ControlState>> states(const PurchaseForm& st) {
  const std::uint8_t s = status_now();
  const bool v = in_view(st);
  const bool lines = has_lines(st);
  const bool supplier = IKO.RELATIE.value() != 0;
  const bool currency = !IKO.VALUTA.is_blank();
  const bool blocked = IKO.BLOKKADE.value() != 0;
  // True for each status but the request, a processed order included. It locks the supplier and
  // the currency once there are lines: a request with lines may still change them, an order with
  // lines may not.
  const bool open = s != status_request;
  // Built up in steps whose order matters. An order to place with lines, not blocked, opened for
  // change, can be printed by a user with the placing right. Without lines the button goes off,
  // unless the order is processed. A processed order is in view and therefore off, until Ctrl+U
  // sets `reprint`; the last step then overrules the earlier ones, and just the presence of the
  // print window counts.
  bool order_print_off = v || !present(order_print);
  if (!v && lines) order_print_off = order_print_off || blocked || (open && st.refused(right_purchase_place));
  if (!lines && s != status_processed) order_print_off = true;
  if (s == status_processed && st.reprint) order_print_off = !present(order_print);
  // The block can be set by a user without the placing right but not lifted by him: its control is
  // disabled only while the block is on. Totals and received figures are hidden, not disabled, in
  // the statuses where they have no meaning.
  return {
      {rt::ui::control_of(IKO.RELATIE), {.disabled = lines && supplier && open}},
      {rt::ui::control_of(IKO.VALUTA), {.disabled = lines && currency && open}},
      {rt::ui::control_of(IKO.BEVESTIGING), {.disabled = s != status_to_receive}},
      {rt::ui::control_of(IKO.BLOKKADE),
       {.hidden = s != status_to_place, .disabled = blocked && st.refused(right_purchase_place)}},
      {"?LOC:OMZETTEN", {.hidden = s != status_request, .disabled = v}},
      {"?LOC:AFLEVERADRES", {.hidden = IKO.DIRECTELEVERING.value() == 0}},
      {"?LOC:ORDERKOSTEN", {.hidden = st.order_costs.empty()}},
      {"?LOC:VERZENDKOSTEN", {.hidden = st.shipping_costs.empty()}},
      {"?LOC:CONTACTPERSOON", {.disabled = v || !supplier}},
      {"?Button:Notitie", {.disabled = false}},
      {"?Button:Dossier", {.disabled = v || !present(dossier)}},
      {"?Button:Openposten",
       {.disabled = !supplier || !present(open_items) || st.refused(right_supplier_open_items)}},
      {"?Button:AfdrukkenAanvraag",
       {.hidden = s != status_request, .disabled = v || !lines || !present(request_print)}},
      {"?Button:AfdrukkenOrder", {.hidden = s == status_request, .disabled = order_print_off}},
      {"?Button:Paklijst",
       {.hidden = s != status_to_receive && s != status_processed, .disabled = !present(packing_list)}},
      {"?Button:Boeken",
       {.hidden = s != status_to_receive,
        .disabled = v || !lines || !present(receipt) || st.refused(right_purchase_book)}},
      {"?GROEP:TOTAAL", {.hidden = s == status_request}},
      {"?LOC:ONTVANGEN", {.hidden = s != status_to_receive && s != status_processed}},
      {"?LOC:NOGTEONTVANGEN", {.hidden = s != status_to_receive && s != status_processed}},
  };
}

// The display and check fields are bound to members of the shared state, so that state must live
// as long as the window; the callbacks that capture `st` hold on to it.
std::vector<rt::ui::FormField> header_fields(const std::shared_ptr<PurchaseForm>& st) {
  PurchaseForm& s = *st;
  std::vector<rt::ui::FormField> f;
  f.push_back(rt::ui::lookup({.prompt = "Leverancier:", .field = &IKO.RELATIE, .width = 10,
                              .picture = Ovlogic::SETRELATIENUMMERSTRING(),
                              .tooltip = "Geef hier een geldig leveranciersnummer op"},
                             {.argument = "L", .key_stroke = rt::ui::plain(rt::ui::KeyCode::F8),
                              .button_tip = "Selecteer een leverancier (F8)"}));
  f.push_back({.kind = Kind::Display, .name = "?LOC:ADRES", .value = rt::ui::bind(s.address)});
  f.push_back({.kind = Kind::DropList, .prompt = "Contactpersoon:", .field = &IKO.PERSOON, .width = 30,
               .tooltip = "Selecteer een contactpersoon", .choice_value = &PER.NUMMER,
               .choice_filter =
                   [](rt::View& v) {
                     // An earlier filter on the view is dropped before the contacts are ordered by
                     // relation and limited to the supplier in IKO.
                     v.clear_filter();
                     v.order(&PER.RelatieKey);
                     v.filter(0, "RELATIE", rt::data::Condition::Op::Eq, std::int64_t{IKO.RELATIE.value()});
                   },
               .name = "?LOC:CONTACTPERSOON",
               .choice_text_of =
                   [](const rt::Record& row) {
                     // The cast holds because the rows of this list come from the table of PER,
                     // the one its value field belongs to.
                     return rt::fit_string(Ovlogic::contact_name(static_cast<const PERSOON&>(row)), 30);
                   },
               .choices_follow = [] { return std::to_string(IKO.RELATIE.value()); }});
  f.push_back(rt::ui::lookup({.prompt = "Valuta:", .field = &IKO.VALUTA, .width = 5,
                              .tooltip = "Geef hier een geldige valutasoort op"}));
  f.push_back(rt::ui::lookup({.prompt = "Betalingsconditie:", .field = &IKO.BETALINGSCONDITIE, .width = 4},
                             {.argument = "I"}));
  f.push_back(rt::ui::lookup({.prompt = "Verzendwijze:", .field = &IKO.VERZENDWIJZE, .width = 4}));
  f.push_back({.kind = Kind::Display, .name = "?LOC:ORDERKOSTEN", .value = rt::ui::bind(s.order_costs)});
  f.push_back({.kind = Kind::Display, .name = "?LOC:VERZENDKOSTEN", .value = rt::ui::bind(s.shipping_costs)});
  f.push_back({.kind = Kind::Date, .prompt = "Datum:", .field = &IKO.DATUM, .width = 13, .picture = "@d6-b",
               .history = true, .read_only_in_view = true, .calendar = std::string(CON::SELECTDATE)});
  // Applies to the field just added, the date, which starts the second column; a field inserted
  // between the two would take the column break instead.
  f.back().new_column = true;
  f.push_back({.kind = Kind::Date, .prompt = "Leverdatum:", .field = &IKO.LEVERDATUM, .width = 13, .picture = "@d6-b",
               .history = true, .read_only_in_view = true, .calendar = std::string(CON::SELECTDATE),
               .after_text = [] { return Ovlogic::GETDAGVANDEWEEK(static_cast<rt::DateNum>(IKO.LEVERDATUM.get_int())); }});
  f.push_back(rt::ui::check({.prompt = "Directe Levering", .field = &IKO.DIRECTELEVERING,
                             .tooltip = "Order rechtstreeks bij klant afleveren"}));
  f.push_back({.kind = Kind::Display, .name = "?LOC:AFLEVERADRES", .value = rt::ui::bind(s.direct_address)});
  f.push_back(rt::ui::entry({.prompt = "Referentie:", .field = &IKO.REFERENTIE, .width = 30}));
  f.push_back(rt::ui::entry({.prompt = "Opmerking:", .field = &IKO.OPMERKING, .width = 30}));
  f.push_back(rt::ui::entry({.prompt = "Orderbevestiging:", .field = &IKO.BEVESTIGING, .width = 20}));
  f.push_back(rt::ui::check({.prompt = "Order blokkeren", .field = &IKO.BLOKKADE}));
  f.push_back({.kind = Kind::Check, .prompt = "Aanvraag omzetten inkooporder",
               .tooltip = "Zet de aanvraag om in een inkooporder, en klik op OK", .name = "?LOC:OMZETTEN",
               .value = rt::ui::bind(s.convert)});
  // The tick changes what the description column returns for its second line, so the lines have to
  // be read again to show it.
  f.push_back({.kind = Kind::Check, .prompt = "Uitgebreide omschrijving tonen", .name = "?LOC:TOONUITGEBREIDEOMSCHRIJVING",
               .value = rt::ui::bind(s.extended), .accepted = [st] { reread(*st); }});
  // A display choice that leaves the document alone, so it stays usable in view.
  f.back().in_view = true;
  return f;
}

// The line form on the selected line or a new one of this document; the grid reads the lines
// again afterwards.
void open_line_form(PurchaseForm& st, Request request) {
  // The line form takes no arguments: it works on the line in the buffer and learns from
  // call_window whether to insert, change or show it. Without that form or without a grid nothing
  // happens.
  if (!present(line_form) || st.grid == nullptr) return;
  (void)st.grid->line_form(
      request, [request] { (void)ovlogic::call_window([] { (void)ovbase::call_procedure(line_form, {}); }, request); });
  show(st);
}

// An empty text means success, so the result of a routine that answers an error text can be passed
// in directly, as receive_all() does.
void tell_error(const std::string& text) {
  if (!text.empty()) ovlogic::tell({.title = "Fout", .text = text, .icon = rt::MessageIcon::Stop});
}

// Adds a line for the scanned EAN code; the message when none was added.
void add_scanned(PurchaseForm& st, const std::string& value) {
  // Text that is not a number, and the number 0, end the scan without a message; an empty entry
  // field is no error.
  const std::optional<Decimal> ean = Decimal::parse(trimmed(value));
  if (!ean || ean->is_zero()) return;
  // The article is found before a line number is asked for, so an unknown code stops here with
  // nothing prepared.
  const ovlogic::Outcome<std::string> article = ovlogic::article_of_ean(*ean);
  if (!article) {
    tell_error(article.message);
    return;
  }
  const ovlogic::Outcome<Decimal> number = new_purchase_line_number(document_id());
  if (!number) {
    tell_error(number.message);
    return;
  }
  // REG may still hold another line of the grid; clearing it keeps that line's values out of the
  // new one. The keys and the article are set before the two calls below, which take no line
  // argument and work on this buffer, and the price follows once the article's data is filled in.
  REG.clear();
  REG.INKOOPID = document_id();
  REG.INKOOPREGEL = *number;
  REG.ARTIKEL = *article;
  fill_line_from_article(LineSource::Scan);
  price_line();
  if (Access::REGEL->try_insert() != Status::Ok) {
    tell_error("Het artikel kan niet aan de inkooporder worden toegevoegd");
    return;
  }
  reread(st);
  // The new line is taken to be the last one: with five lines after the reread, index 4 is
  // selected.
  if (st.grid != nullptr) st.grid->select(st.grid->size() - 1);
}

void receive_all(PurchaseForm& st) {
  if (!ovlogic::ask({.title = "Goederen binnenmelden", .text = "Weet u zeker dat u de gehele order wilt binnenmelden?",
                     .icon = rt::MessageIcon::Question, .buttons = rt::MessageButtons::YesNo}))
    return;
  // An empty answer shows nothing. The lines are read again after an error too, so the grid shows
  // what is stored.
  tell_error(receive_whole_order(document_id()));
  reread(st);
}

void change_warehouse_price(PurchaseForm& st) {
  // Loads the line into REG, which both the price calculation and the revaluation call below
  // depend on.
  if (!selected_line(st)) return;
  const Decimal price = new_warehouse_price();
  // Zero stands for no price that can be worked out, so it is reported and not passed on as a new
  // price.
  if (price.is_zero()) {
    tell_error("Er kan geen nieuwe magazijnprijs worden berekend.");
    return;
  }
  (void)ovbase::call_procedure(revaluation, {trimmed(REG.ARTIKEL.get_text()), price.to_string()});
  reread(st);
}

// The grid's columns: one mode per status, as the layout by status wants them; the warehouse
// price titled with the sign of the document's currency as it opened.
std::vector<rt::ui::ColumnLook> looks() {
  std::vector<rt::ui::ColumnLook> out;
  VAL.clear();
  VAL.CODE = trimmed(IKO.VALUTA.get_text());
  // Without a known currency sign the column keeps its plain title. Modes \"2\" and \"4\" get the
  // sign; mode \"0\" keeps the plain title and mode \"9\" hides the column.
  if (!VAL.CODE.is_blank() && Access::VALUTA->try_fetch(VAL.CodeKey) == Status::Ok && !VAL.MUNT.is_blank())
    for (const char* mode : {"2", "4"})
      out.push_back({.mode = mode, .column = "Magazijnprijs", .title = "Magazijnprijs in " + trimmed(VAL.MUNT.get_text())});
  // A request and an order to place have nothing received yet, so the receipt columns are left out
  // and the ordered quantity is just called the quantity. The three hidden columns free 12 + 44 +
  // 44 = 100, of which the description takes 60, from 160 to 220.
  for (const char* mode : {"0", "2"}) {
    out.push_back({.mode = mode, .column = "Mark", .shown = false});
    out.push_back({.mode = mode, .column = "Backorder", .shown = false});
    out.push_back({.mode = mode, .column = "Ontvangen", .shown = false});
    out.push_back({.mode = mode, .column = "Besteld", .title = "Aantal"});
    out.push_back({.mode = mode, .column = "Omschrijving", .width = 220});
  }
  out.push_back({.mode = "9", .column = "Mark", .shown = false});
  out.push_back({.mode = "9", .column = "Magazijnprijs", .shown = false});
  out.push_back({.mode = "9", .column = "Mag", .shown = false});
  out.push_back({.mode = "9", .column = "Omschrijving", .width = 130});
  return out;
}

// The answer must match the mode names in looks(). Any status other than the first three falls to
// \"9\", the look of a processed order.
std::string grid_mode() {
  const std::uint8_t s = status_now();
  return s == status_request ? "0" : s == status_to_place ? "2" : s == status_to_receive ? "4" : "9";
}

void add_lines(rt::ui::DocumentDecl& d, const std::shared_ptr<PurchaseForm>& st) {
  // Takes the field by reference: REG is one global buffer, so the function returned shows the
  // line that is loaded when it is called. The other column functions read REG in the same way and
  // get no row passed in.
  const auto quantity = [](rt::Dec<9, 2>& f) { return [&f] { return Ovlogic::DECIMAALNAARSTRING(f.value()); }; };
  const auto right = rt::ui::Align::Right;
  d.grid = rt::ui::LineGrid{
      .tab = "Algemeen",
      .lines = Access::REGEL,
      .relate = Relate::REGEL,
      .key = &REG.InkoopKey,
      .header_fields = {&IKO.ID},
      .columns =
          {
              {.name = "Mark", .title = "", .value = [] { return std::string(); }, .width = 12,
               .tooltip = [] { return price_check().differs ? std::string("Inkoopprijsverschil") : std::string(); },
               .icon = [] { return price_check().differs ? 1 : 0; }},
              {.name = "Reg", .title = "Reg", .value = [] { return REG.INKOOPREGEL.value().truncate(0).to_string(); },
               .width = 20},
              {.name = "Artikelcode", .title = "Artikelcode", .field = &REG.ARTIKEL, .width = 60},
              {.name = "Omschrijving", .title = "Omschrijving", .field = &REG.OMSCHRIJVING,
               .second_line = [st] { return st->extended != 0 ? trimmed(REG.OMSCHRIJVINGUITGEBREID.str()) : std::string(); },
               .width = 160},
              {.name = "Besteld", .title = "Besteld", .value = quantity(REG.BESTELD), .width = 44, .align = right},
              {.name = "Backorder", .title = "Backorder", .value = quantity(REG.BACKORDER), .width = 44, .align = right},
              {.name = "Ontvangen", .title = "Ontvangen", .value = quantity(REG.GELEVERD), .width = 44, .align = right},
              {.name = "Eenheid", .title = "", .field = &REG.EENHEID, .width = 18},
              {.name = "Prijs", .title = "Prijs", .field = &REG.PRIJS, .width = 48, .picture = "@n-13`2b", .align = right},
              {.name = "Korting", .title = "Korting",
               .value = [] { return Ovlogic::DECIMAALNAARSTRING(REG.KORTING.value(), "%"); }, .width = 32, .align = right},
              {.name = "Bedrag", .title = "Bedrag", .field = &REG.BEDRAG, .width = 56, .picture = amounts(), .align = right},
              {.name = "Magazijnprijs", .title = "Magazijnprijs",
               .value = [] {
                 // The comparison is made for the line now in REG; a zero price is shown as an
                 // empty cell.
                 const PriceCheck c = price_check();
                 return c.warehouse_price.is_zero() ? std::string() : rt::format(amounts(), c.warehouse_price);
               },
               .width = 56, .align = right},
              {.name = "Mag", .title = "Mag.", .field = &REG.MAGAZIJN, .width = 20, .picture = "@n3b"},
              {.name = "Leverdatum", .title = "Verwachte leverdatum",
               .value = [] {
                 // Date 0 means no date and gives an empty cell, not a formatted zero.
                 return REG.LEVERDATUM.get_int() == 0 ? std::string()
                                                      : rt::format("@d6-", Decimal(REG.LEVERDATUM.get_int()));
               },
               .width = 54},
          },
      .looks = looks(),
      .mode = [] { return grid_mode(); },
      .band = rt::ui::stripe_colour,
      .renumber =
          [st](rt::ui::DocumentLines& lines) {
            // In view nothing may be renumbered, and the selection can be absent (-1) or past the
            // end, so both bounds are tested before the line is loaded.
            if (in_view(*st) || lines.selected() < 0 || lines.selected() >= lines.size()) return;
            // Brings the selected line into REG, because the line number passed below is read from
            // there.
            lines.load(lines.selected());
            tell_error(make_room_after(document_id(), REG.INKOOPREGEL.value()));
            reread(*st);
          },
      .stored = true,
      // A document still open lists the lines not booked into stock; a processed one all of them.
      .shows = [] { return status_now() == status_processed || REG.MAGAZIJNDATUM.get_int() == 0; },
  };
  // The first moment at which the grid exists; until then the helpers see a null pointer and treat
  // the document as one without lines.
  d.attached = [st](rt::ui::DocumentLines& lines) {
    st->grid = &lines;
    st->extended = Ovlogic::extended_description_choice();
  };
  // Uses the same status test as `shows`, so totals and listed lines change over together when an
  // order is processed.
  d.refill = [st](const rt::ui::DocumentLines&) {
    st->totals = purchase_totals(document_id(), status_now() == status_processed);
  };
  const auto figure = [](const char* name, const char* prompt, const Decimal& value) {
    return rt::ui::TotalField{.name = name, .prompt = prompt, .value = rt::ui::figure_of(value, "@n-14`2"),
                              .width = 60, .group = "?GROEP:TOTAAL", .group_text = "Totaal"};
  };
  // Refers to the totals inside the shared state, the struct `refill` assigns to, and not to a
  // copy local to this function.
  const PurchaseTotals& t = st->totals;
  d.totals = {figure("?LOC:TOTAAL", "Totaal ex. BTW:", t.total), figure("?LOC:ONTVANGEN", "Ontvangen:", t.received),
              figure("?LOC:NOGTEONTVANGEN", "Nog te ontvangen:", t.to_receive)};

  // Holds `d` by reference, which is fine only because it is used up within add_lines(); the
  // actions outlive it and capture `st` by value.
  const auto button = [&d](const char* name, const char* text, const char* tip, std::function<void()> action,
                           bool in_view = false, const char* menu = "") {
    d.grid.buttons.push_back(
        {.name = name, .text = text, .tooltip = tip, .action = std::move(action), .in_view = in_view, .menu_text = menu});
  };
  // A line is added for the supplier and currency it is priced for; the menu holds no line form.
  d.grid.line_form = {.open = [st](Request r) { open_line_form(*st, r); }, .there = [] { return present(line_form); },
                      .insertable = [] { return IKO.RELATIE.value() != 0 && !IKO.VALUTA.is_blank(); }};
  // Must come before the first button() call: this assignment replaces the whole list, and buttons
  // added earlier would be lost.
  d.grid.buttons = rt::ui::line_buttons({}, false);
  // The price list is given the document as \"I\" followed by its id, so \"I57\" for id 57. It may
  // have added lines by the time it returns, hence the reread.
  button("?BUTTON:SNEL", "Snel", "Artikelen uit de prijslijst van de leverancier toevoegen", [st] {
    (void)ovbase::call_procedure(supplier_prices, {trimmed(IKO.VALUTA.get_text()), std::to_string(IKO.RELATIE.value()),
                                                   "I" + std::to_string(IKO.ID.value())});
    reread(*st);
  }, false, "Snel");
  button("?BUTTON:ONTVANGEN", "Ontvangen", "De gehele order binnenmelden", [st] { receive_all(*st); }, false,
         "Ontvangen");
  button("?BUTTON:MAGAZIJNPRIJS", "Muteren magazijnprijs", "Magazijnprijs van het artikel aanpassen",
         [st] { change_warehouse_price(*st); }, false, "Muteren v.v.p.");
  button("?BUTTON:ETIKET", "Etiket", "Artikeletiketten afdrukken", [st] {
    (void)ovbase::call_procedure(labels, {""});
    reread(*st);
  }, false, "Etiket");
  // Started and not called: no answer is used and the lines are not read again afterwards. The
  // final true keeps the button usable in view.
  button("?BUTTON:VOORRAAD", "Voorraad", "Toon actuele voorraad van geselecteerde artikel (F4)", [st] {
    if (selected_line(*st)) ovbase::start_procedure(stock_info, {trimmed(REG.ARTIKEL.get_text())});
  }, true);
  // Sets the key on the button added last, so it has to stay directly behind that button() call;
  // the same goes for F3 below.
  d.grid.buttons.back().key = rt::ui::plain(rt::ui::KeyCode::F4);
  button("?BUTTON:HISTORIE", "Historie", "Toon inkoop historie (F3)", [st] {
    if (selected_line(*st))
      ovbase::start_procedure(history, {std::to_string(IKO.RELATIE.value()), trimmed(REG.ARTIKEL.get_text())});
  }, true);
  d.grid.buttons.back().key = rt::ui::plain(rt::ui::KeyCode::F3);

  // The price-difference mark.
  d.grid.icons = {"~Icons\\exclamation.ico"};
  d.grid.scan = rt::ui::ScanEntry{
      .name = "?LOC:EAN", .switch_name = "?LOC:BARCODESCANNEN", .off_text = "Scannen: UIT", .on_text = "Scannen: AAN",
      .start_text = "Barcode scannen UIT", .tooltip = "Orderregels toevoegen m.b.v. barcode scanner",
      .picture = "@n_14b", .width = 30,
      .scanned = [st](const std::string& value) { add_scanned(*st, value); }};

  // Extends the function already set on the header and does not replace it: the capture copies the
  // old one before the assignment. For that reason purchase_document() sets its own control states
  // before it calls add_lines().
  d.header.control_states = [states = d.header.control_states, st] {
    std::vector<std::pair<std::string, ControlState>> out = states ? states() : decltype(states())();
    const std::uint8_t s = status_now();
    const bool v = in_view(*st);
    const bool lines = has_lines(*st);
    // `lines` is false without a grid, so the pointer is not touched in that case.
    const bool line = lines && st->grid->selected() >= 0;
    const bool ready = IKO.RELATIE.value() != 0 && !IKO.VALUTA.is_blank();
    // Both stay false without a selected line, which by itself turns off the buttons for the
    // warehouse price and the stock.
    bool differs = false, warehouse = false;
    if (line) (void)st->grid->peek_selected([&] {
      differs = price_check().differs;
      warehouse = REG.MAGAZIJN.value() != 0;
    });
    out.insert(out.end(), {
        {"?BUTTON:SNEL", {.disabled = v || !ready || !present(supplier_prices)}},
        {"?BUTTON:ONTVANGEN", {.hidden = s != status_to_receive, .disabled = v || !lines}},
        {"?BUTTON:MAGAZIJNPRIJS",
         {.hidden = s != status_to_receive, .disabled = v || !differs || !present(revaluation)}},
        {"?BUTTON:ETIKET", {.hidden = s != status_to_receive, .disabled = v || !lines || !present(labels)}},
        {"?BUTTON:VOORRAAD", {.disabled = !warehouse || !present(stock_info)}},
        {"?BUTTON:HISTORIE", {.disabled = !line || IKO.RELATIE.value() == 0 || !present(history)}},
        // Scanning is offered to requests and orders to place, which have a supplier and currency to price for.
        {"?LOC:BARCODESCANNEN", {.hidden = (s != status_request && s != status_to_place) || !ready}},
        {"?LOC:EAN", {.hidden = (s != status_request && s != status_to_place) || !ready}},
    });
    return out;
  };
}

// The purchase-order print button's questions, before the form completes for it: a new date
// for an order not yet out, or whether to print an order that went out once more. A processed
// order is printed at once and stays as it is; false ends the press without saving.
bool order_print_asked(PurchaseForm& st) {
  // Relies on the status codes rising with progress: those below \"to receive\" have not gone out,
  // the others have.
  if (status_now() < status_to_receive) {
    if (IKO.DATUM.get_int() != rt::today() &&
        ovlogic::ask({.title = "Bevestiging",
                      .text = "Wilt u de orderdatum aanpassen op " +
                              rt::format("@d6-", Decimal(GLO::BOEKINGSDATUM.load())) + "?",
                      .icon = rt::MessageIcon::Question, .buttons = rt::MessageButtons::YesNo}))
      IKO.DATUM = GLO::BOEKINGSDATUM.load();
    // Also reached after a No: that answer keeps the old date but does not stop the print.
    return true;
  }
  const bool again =
      ovlogic::ask({.title = "Bevestiging",
                    .text = "U heeft deze inkooporder al eerder afgedrukt, wilt u deze nogmaals afdrukken?",
                    .icon = rt::MessageIcon::Question, .buttons = rt::MessageButtons::YesNo});
  // This order is printed here because it must not run through completion, which ends in a save.
  if (again && status_now() == status_processed) {
    (void)ovbase::call_procedure(order_print, {});
    return false;
  }
  if (!again && st.window != nullptr) st.window->select(st.window->id_of("?Regels"));
  // Yes for an order to receive lets the form complete. There complete() prints it, finds that the
  // status is not \"to place\" and stays in the window, so a repeat print changes neither status
  // nor print bits.
  return again;
}

// Completion, before anything is written: the conversion, the print window of an order to
// place, and a booking without received lines refused.
rt::ui::Verdict complete(PurchaseForm& st) {
  // Taken before the conversion and the print can change them, as these are the values to go back
  // to.
  st.status_before = IKO.STATUS.value();
  st.printed_before = IKO.AFGEDRUKT.value();
  st.placed = false;
  // Refuses the completion and clears both wishes; otherwise the next plain OK would print or book
  // once more.
  const auto stay = [&st]() -> rt::ui::Verdict {
    st.print_noted = false;
    st.booking_noted = false;
    return rt::ui::refuse("?Regels");
  };
  // A No here doesn't refuse the save: the document is then stored as the request it was.
  if (status_now() == status_request && st.convert != 0 &&
      ovlogic::ask({.title = "Bevestiging", .text = "Weet u zeker dat u deze aanvraag wilt omzetten in een inkooporder?",
                    .icon = rt::MessageIcon::Question, .buttons = rt::MessageButtons::YesNo}))
    IKO.STATUS = status_to_place;
  // The print comes before the status change, because the status may only move on when the order
  // really went out. If to_place is printed with a non-zero answer, it becomes to_receive and gets
  // the order bit; with answer 0 it stays to_place and the form stays open.
  if (st.print_noted) {
    const rt::ui::Result printed = ovbase::call_procedure(order_print, {});
    // An empty answer, such as from a window that was not completed, counts as 0.
    const std::uint8_t went_out = printed ? printed.as_byte() : 0;
    if (status_now() != status_to_place || went_out == 0) {
      IKO.STATUS = st.status_before;
      return stay();
    }
    IKO.STATUS = status_to_receive;
    IKO.AFGEDRUKT = IKO.AFGEDRUKT.value() | printed_order;
    st.placed = true;
  }
  // Checked before anything is stored, so a booking without received lines leaves both the
  // document and the receipt window alone.
  if (st.booking_noted && !ovlogic::has_received_lines(document_id())) {
    ovlogic::tell({.title = "Fout", .text = "Er zijn geen orderregels binnengemeld.", .icon = rt::MessageIcon::Warning});
    IKO.STATUS = st.status_before;
    return stay();
  }
  return rt::ui::passed();
}

}  // namespace

// Expects the document in IKO already: the caption and the first look of the grid are made from it
// here. Everything the callbacks need later is in the shared `st`.
rt::ui::DocumentDecl purchase_document(const rt::ui::Call& call) {
  auto st = std::make_shared<PurchaseForm>();
  st->request = call.request;
  // Keeps its own copy of the call, since rights are asked for long after this function has
  // returned.
  st->refused = [call](std::int16_t right) { return call.is_refused(right); };

  rt::ui::DocumentDecl d;
  rt::ui::FormDecl& f = d.header;
  f.procedure = "UpdateInkoopOrder";
  f.access = Access::INKOOPORDER;
  f.relate = Relate::INKOOPORDER;
  ovlogic::reserve_document(f, "IKO", IKO.ID);
  // Read once for the caption; a conversion inside the window doesn't change the title given here.
  const std::uint8_t status = status_now();
  const std::int64_t number = IKO.NUMMER.value(), sequence = IKO.VOLGNUMMER.value();
  f.captions = {purchase_caption(Request::View, status, number, sequence),
                purchase_caption(Request::Insert, status, number, sequence),
                purchase_caption(Request::Change, status, number, sequence)};
  f.tabs = {{.text = "Algemeen", .fields = header_fields(st)}};
  f.tabs.front().fields.push_back(
      {.kind = Kind::Button, .tooltip = "Markeer de order met een gekleurde vlag", .name = "?Button:Vlag",
       .accepted = [st] {
         if (st->window == nullptr) return;
         rt::ui::Window& w = *st->window;
         // The choice is shown at this control, whose icon GETICON can set; after the answer 0 the
         // grey flag is put back here.
         const rt::ui::ControlId id = w.id_of("?Button:Vlag");
         // Value + 100 lets the user choose; 0 is no flag.
         IKO.MARKER = Ovlogic::GETICON(static_cast<std::uint8_t>(IKO.MARKER.value() + 100), "IKO", w, id);
         if (IKO.MARKER.value() == 0) w.change(id).icon = "~Icons\\flag_grey.ico";
         show(*st);
       },
       .same_line = true, .icon = "~Icons\\flag_grey.ico"});
  f.keep_placement = true;
  // Two kinds of button: those marked `changes_record` alter IKO in their action and leave the
  // form open, while those marked `saves_and_closes` set a note and let the save do the work.
  f.buttons = {
      {.name = "?Button:Notitie", .text = "Notitie", .tooltip = "Notitie bewerken", .action = [] {
         Ovlogic::UPDATEMEMOSYSTEEM("IKO", static_cast<std::int32_t>(IKO.ID.value()));
       }, .icon = "Icons\\note.ico"},
      {.name = "?Button:Dossier", .text = "Dossier", .tooltip = "Inkooporder aan een dossier koppelen", .action = [] {
         const rt::ui::Result r = ovbase::call_procedure(
             dossier, {"IKO", std::to_string(IKO.PROJECT.value()), std::to_string(IKO.NUMMER.value()), "0"});
         // An empty answer leaves the existing link as it was.
         if (r) IKO.PROJECT = r.as_long();
       }, .icon = "~Icons\\file_manager_close.ico", .changes_record = true},
      {.name = "?Button:Openposten", .text = "Openposten", .tooltip = "Toon de openstaande posten van de leverancier",
       .action = [] {
         ovbase::start_procedure(open_items, {std::to_string(IKO.RELATIE.value()),
                                              std::to_string(GLO::BOEKINGSDATUM.load()), ""});
       }},
      {.name = "?Button:AfdrukkenAanvraag", .text = "Afdrukken", .tooltip = "Prijsaanvraag afdrukken (F5)",
       .key = rt::ui::plain(rt::ui::KeyCode::F5), .action = [st] {
         const rt::ui::Result printed = ovbase::call_procedure(request_print, {});
         // OR-ed in, so the bits of other prints survive. Printing a request does not touch the
         // status.
         if (printed && printed.as_byte() != 0) IKO.AFGEDRUKT = IKO.AFGEDRUKT.value() | printed_request;
         button_icons(*st);
         show(*st);
       }, .icon = "Icons\\printer.ico", .changes_record = true},
      {.name = "?Button:AfdrukkenOrder", .text = "Afdrukken", .tooltip = "Inkooporder afdrukken (F5)",
       .key = rt::ui::plain(rt::ui::KeyCode::F5), .action = [st] { st->print_noted = true; },
       .icon = "Icons\\printer.ico", .saves_and_closes = true, .proceed = [st] { return order_print_asked(*st); }},
      {.name = "?Button:Paklijst", .text = "Paklijst", .tooltip = "Paklijst ontvangen goederen afdrukken", .action = [st] {
         const rt::ui::Result printed = ovbase::call_procedure(packing_list, {});
         if (printed && printed.as_byte() != 0) IKO.AFGEDRUKT = IKO.AFGEDRUKT.value() | printed_packing_list;
         button_icons(*st);
         show(*st);
       }},
      {.name = "?Button:Boeken", .text = "Boeken", .tooltip = "Ontvangen goederen boeken",
       .action = [st] { st->booking_noted = true; }, .saves_and_closes = true},
  };
  f.hot_keys = {
      {.key = rt::ui::ctrl(rt::ui::letter('U')), .action = [st] {
         // Has meaning only for a processed order. The placing right decides whether the button
         // comes back, and the display call makes the new state visible.
         if (status_now() != status_processed) return;
         st->reprint = !st->refused(right_purchase_place);
         show(*st);
       }},
      {.key = {rt::ui::letter('D'), static_cast<std::uint8_t>(rt::ui::modifier::Ctrl | rt::ui::modifier::Shift)},
       .action = [st] {
         if (in_view(*st) || IKO.PROJECT.value() == 0 || !present(dossier_unlink)) return;
         // The unlink asks and answers the dossier number left: 0 once the user agreed.
         const rt::ui::Result left = ovbase::call_procedure(dossier_unlink, {std::to_string(IKO.PROJECT.value())});
         // Tested for an answer, not for a non-zero one: 0 is the valid result that removes the
         // link.
         if (!left.empty()) IKO.PROJECT = left.as_long();
         button_icons(*st);
         show(*st);
       }},
  };
  // The window is stored first because display, icons and the flag button work through it.
  f.before_show = [st](rt::ui::Window& w) {
    st->window = &w;
    // Passed without the 100 added, so the stored flag is shown and no choice is offered.
    if (IKO.MARKER.value() != 0)
      (void)Ovlogic::GETICON(static_cast<std::uint8_t>(IKO.MARKER.value()), "IKO", w, w.id_of("?Button:Vlag"));
    // With a supplier the user goes straight to the lines; a document without one starts at the
    // supplier field, which the lines depend on.
    w.select(w.id_of(IKO.RELATIE.value() != 0 ? "?Regels" : "?IKO:RELATIE"));
  };
  // Fields are recognised by address. The customer is asked before the reset, because the reset
  // builds the delivery address text from the answer.
  f.on_user_accepted = [st](const rt::FieldBase& field) {
    if (&field == &IKO.DIRECTELEVERING) direct_delivery();
    reset(*st);
  };
  f.control_states = [st] { return states(*st); };
  // A creditor's defaults and his purchasing contact; the sales order's shipping method is no
  // fallback of a purchase document of its own.
  rt::ui::PartyBlock party = ovlogic::party_block(ovlogic::TradeSide::Purchase, IKO.RELATIE, IKO.BETALINGSCONDITIE);
  // A plain pointer, not the shared one: the state itself holds the party, and a shared pointer in
  // the party's functions would let the two keep each other alive.
  party.is_new = [s = st.get()] { return s->request == Request::Insert; };
  // The refusal carries no message of its own; supplier_fits() gives just yes or no.
  party.fits = [] { return orders::supplier_fits() ? std::string() : std::string(rt::ui::refused_quietly); };
  party.take = [] {
    // The sales order buffer is emptied during the call and put back afterwards, so that the
    // values come from the supplier alone and other users of VKO notice nothing.
    const std::unique_ptr<rt::Record> sales = VKO.clone();
    VKO.clear();
    orders::take_supplier_values();
    VKO.copy_from(*sales);
    // Read from REL, so the supplier's record must still be the current one there.
    IKO.PERSOON = REL.CONTACTINKOOP.value();
    const auto supplier = static_cast<std::int32_t>(IKO.RELATIE.value());
    // The supplier's note opens only when the setting asks for it and there is a note to show.
    if (GLO::REMINDERRELATIEINKOOP.load() != 0 && ovlogic::has_relation_note(supplier)) Ovlogic::UPDATEMEMOSYSTEEM("REL", supplier);
  };
  party.opened = [s = st.get()](bool) { reset(*s); };
  st->party = rt::ui::add_party_block(f, std::move(party));
  f.before_store = [st]() -> rt::ui::Verdict { return complete(*st); };
  // Anything but an order that has just gone out passes without further work. If the claims fail,
  // false ends the save and the buffer gets its old status and print bits back, so the window does
  // not show as placed what was not stored; the print itself can't be recalled, which is why the
  // message mentions it.
  f.on_save = [st] {
    // An order that went out claims its lines as on order, in the save's transaction.
    if (!st->placed || refresh_claims(stock_pairs(document_id()))) return true;
    IKO.STATUS = st->status_before;
    IKO.AFGEDRUKT = st->printed_before;
    ovlogic::tell({.title = "Fout",
                   .text = "De inkooporder is verzonden, maar kon niet als geplaatst worden vastgelegd.",
                   .icon = rt::MessageIcon::Stop});
    return false;
  };
  // Booking waits until here so that the receipt window finds the document as stored. The note is
  // cleared before the call, so it can't trigger a second booking.
  f.after_saved = [st] {
    if (st->booking_noted) {
      st->booking_noted = false;
      (void)ovbase::call_procedure(receipt, {});
    }
    st->print_noted = false;
  };
  // Last, because it builds on the header's control states set above.
  add_lines(d, st);
  return d;
}

}  // namespace ovtrade::purchasing

void UpdateInkoopOrder() {
  using namespace ovtrade::purchasing;
  using rt::ui::Request;
  using rt::ui::Response;
  ovlogic::run_window({Relate::INKOOPORDER, Relate::REGEL, Relate::RELATIE, Relate::AFLEVERADRES, Relate::PERSOON,
                       Relate::BETALINGSCONDITIE, Relate::VERZENDWIJZE, Relate::VALUTA, Relate::VOORRAAD,
                       Relate::MEMOSYSTEEM, Relate::ARTIKEL, Relate::PRIJSINKOOP, Relate::BTWCODE},
                      Ovtrade::settings(), [](const rt::ui::Call& taken) {
    rt::ui::Call call = taken;
    // Comes before the test for a deletion, so a processed document can be neither changed nor
    // deleted from here: a delete request opens it in view.
    if (IKO.STATUS.value() == status_processed) call.request = Request::View;
    if (call.request == Request::Delete) {
      // Reserved like a change, then the standard question; the lines and their claims go with it.
      const std::int32_t id = static_cast<std::int32_t>(IKO.ID.value());
      rt::ui::FormDecl held{.access = Access::INKOOPORDER};
      ovlogic::reserve_document(held, "IKO", IKO.ID);
      // Without the reservation nothing is asked or deleted; the caller sees a cancelled window.
      if (!held.reserve()) return Response::Cancelled;
      Response answer = Response::Cancelled;
      rt::ErrorObject& errors = Access::INKOOPORDER->errors();
      // Only a Benign answer goes on to the deletion. Otherwise, and also when the deletion fails,
      // the answer stays Cancelled.
      if (errors.show_as(11, errors.message_text(11)) == rt::Severity::Benign) {
        if (discard_purchase_order(id)) answer = Response::Completed;
        else ovlogic::tell({.title = "Fout", .text = "De inkooporder kan niet worden verwijderd.", .icon = rt::MessageIcon::Stop});
      }
      // Reached by each path after a successful reserve(), so the document doesn't stay reserved
      // after a No or a failure.
      held.release();
      return answer;
    }
    // The id of the new document, shared by the two functions below: `create` fills it in and
    // `discard` uses it, independent of what IKO holds by then.
    const auto made = std::make_shared<std::int32_t>(0);
    return rt::ui::run_document(
        rt::ui::StoredAtOnce{
            .create = [made] {
              // Inserts the document before the window opens, so lines can be stored under its id
              // straight away. An empty text reports success.
              const ovlogic::Outcome<std::int64_t> id = insert_new_purchase_order();
              *made = static_cast<std::int32_t>(IKO.ID.value());
              return id ? std::string() : id.message;
            },
            .declare = [](const rt::ui::Call& c) -> std::optional<rt::ui::DocumentDecl> { return purchase_document(c); },
            .discard = [made] {
              // Takes the new document away again when the user gives it up, since it was already
              // stored.
              return discard_purchase_order(*made) ? std::string() : "De nieuwe inkooporder kan niet worden verwijderd.";
            },
        },
        call);
  });
}
