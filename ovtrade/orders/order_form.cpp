/*
 * Declares the header of the sales order window and the callbacks that carry it from opening to
 * closing, working on the VKO buffer and one OrderForm held by shared pointer. UpdateVerkoopOrder
 * settles the request, then hands run_document the steps to store, declare, close and discard a
 * document. order_document fills the OrderForm before it builds the fields, since some are shaped
 * by its values. While the window runs, accepted values pass through the party block and
 * reset_values, and the control states follow from the buffers. OK works in stages: before_store
 * gathers the answers in pending, on_save writes them, after_saved tells the notices.
 */
#include "ovtrade/orders/order_form.h"
#include "ovtrade/orders/order_rights.h"
#include "ovtrade/orders/order_form_state.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/addresses.h"
#include "ovlogic/checks.h"
#include "ovlogic/day_names.h"
#include "ovlogic/documents.h"
#include "ovlogic/party.h"
#include "ovlogic/relation_marks.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovpick/afleveradres.h"
#include "ovtrade/ovtrade.h"
#include "ovtrade/orders/order_status.h"
#include "runtime/core/date.h"
#include "runtime/core/text.h"
#include "runtime/data/view.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/document.h"
#include "runtime/ui/kit/party.h"
#include "runtime/ui/window.h"

namespace ovtrade::orders {

namespace {

using Kind = rt::ui::FormField::Kind;
using rt::Decimal;
using rt::data::Status;
using rt::ui::ControlState;
using rt::ui::Request;



}  // namespace

// Read for the administration in GLO::ADMIN at the moment of the call. The trim lets callers
// compare with "1" whatever blanks surround the stored value.
std::string order_setting(std::string_view key) { return trimmed(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), key)); }

// Text that does not parse as a number counts as 0, so a caller cannot tell a missing setting from
// a stored zero.
std::int64_t order_setting_number(std::string_view key) {
  const std::optional<Decimal> n = Decimal::parse(order_setting(key));
  return n ? n->to_int() : 0;
}

rt::DateNum day_of(const rt::FieldBase& date) { return static_cast<rt::DateNum>(date.get_int()); }

// REL.NUMMER is overwritten even when the answer is false, and a relation of 0 is never looked up.
// Read other REL fields only after a true answer, or they may belong to an earlier relation.
bool fetch_relation() {
  REL.NUMMER = VKO.RELATIE.value();
  return VKO.RELATIE.value() != 0 && Access::RELATIE->try_fetch(REL.NummerKey) == Status::Ok;
}

// For a change of quote 1024 this gives "Wijzigen offerte 1024". Web and portal orders have no
// word of their own and read "order"; without a prefix the caption starts with the blank before
// that word.
std::string order_caption(Request request, std::uint8_t status, std::int32_t number) {
  std::string out = request == Request::View     ? "Raadplegen"
                    : request == Request::Insert ? "Aanmaken nieuwe"
                    : request == Request::Change ? "Wijzigen"
                                                 : "";
  out += status == status_quote ? " offerte " : status == status_backorder ? " backorder " : " order ";
  return out + std::to_string(number);
}

namespace {


// Only informs: neither caller refuses the relation or stops the form after it.
void tell_delivery_stop() {
  ovlogic::tell({.title = "Leveringsstop", .text = "Er geldt een (tijdelijke) leveringsstop voor deze klant.",
                 .icon = rt::MessageIcon::Warning});
}

// The relation put in, as an order takes it: a debtor (a prospect, on a quote for one), in the
// user's own region when he is held to it.
std::string relation_refusal(const OrderForm& st) {
  // The fetch has to come first, as party_row reads the REL buffer it fills; when it fails, the
  // fit is not tested at all. An empty region stands for a user who is not held to his own.
  const bool fits = fetch_relation() &&
                    ovlogic::relation_fits(ovlogic::party_row(REL), ovlogic::TradeSide::Sales, st.prospect == "P",
                                           st.own_orders ? ovlogic::own_region() : std::string());
  // An empty text means the relation is accepted. A refusal returns the quiet marker, so no
  // message is worded here.
  return fits ? std::string() : std::string(rt::ui::refused_quietly);
}

// The relation's defaults; the passing customers' relation keeps the address and contact of
// the customer chosen.
void take_relation(OrderForm& st) {
  // Works from the REL buffer without fetching, so the relation has to be in it already.
  // Everything taken here overwrites what the header held, including values the user typed.
  const ovlogic::RelationDefaults d =
      ovlogic::relation_defaults(ovlogic::party_row(REL), ovlogic::party_fallbacks(ovlogic::TradeSide::Sales), ovlogic::TradeSide::Sales);
  VKO.BETALINGSCONDITIE = d.condition;
  VKO.VERZENDWIJZE = d.shipping;
  VKO.VALUTA = d.currency;
  if (!st.party->passing()) {
    VKO.AFLEVERADRES = d.delivery_address;
    VKO.PERSOON = d.contact;
  }
  // Held to a region, the user gets his own; otherwise the region is the first two characters of
  // what GETRAYONVERKOPER returns, and blank if that is blank.
  VKO.RAYON = st.own_orders ? ovlogic::own_region() : Ovlogic::GETRAYONVERKOPER().substr(0, 2);
  VKO.KORTING = d.discount;
  // Without a value for the relation, the header keeps the collective invoice choice it had.
  if (d.collective) VKO.VERZAMELFACTUUR = *d.collective;
  // Copied after the address is settled, so it holds the relation's default, or for the passing
  // customers' relation the address that was kept.
  st.saved_address = VKO.AFLEVERADRES.value();
  if (REL.LEVERINGSSTOP.value() != 0) tell_delivery_stop();
}

// The rules of a window reset that change values: the shipping costs of a method without
// manual costs, the block of an unapproved web order.
void reset_values(OrderForm& st) {
  // Settles the values before the redraw, so the window shows the result. The approval is passed
  // as the check stands now, not as stored. The window pointer is null until before_show has run.
  ovlogic::settle_sales_header(st.approve_web != 0);
  if (st.window != nullptr) st.window->display();
}

// "Eenmalige debiteur": the one-time debtor's customers, each an address of its own.
void choose_one_time_address(OrderForm& st) {
  // Loads the relation into REL before the list opens. The result is not tested: the list is
  // called either way, narrowed by the relation number set in AFL below.
  fetch_relation();
  AFL.clear();
  AFL.RELATIE = VKO.RELATIE.value();
  AFL.NUMMER = VKO.AFLEVERADRES.value();
  // Only a completed selection is taken over; after a cancel the order keeps its address. AFL was
  // cleared and given the current number beforehand, so the list starts from this order and not
  // from an earlier record.
  if (ovlogic::call_window([] { SelectAfleveradres(1); }, Request::Select) == rt::ui::Response::Completed) {
    VKO.AFLEVERADRES = AFL.NUMMER.value();
    st.saved_address = VKO.AFLEVERADRES.value();
  }
  reset_values(st);
}

// Works out which controls are hidden or disabled from the VKO buffer and the form's state, and
// changes neither. A rule that depends on a new value therefore needs that value in one of the
// two, followed by a redraw.
std::vector<std::pair<std::string, ControlState>> states(const OrderForm& st) {
  const std::uint8_t s = status_now();
  const bool v = in_view(st);
  const bool relation = VKO.RELATIE.value() != 0;
  // Lines fix the relation and the currency, but only once these are filled in: with lines present
  // and relation 0, the customer can still be entered.
  const bool lines = st.lines > 0;
  const bool blocked = VKO.BLOKKADE.value() != 0;
  bool block_disabled = false;
  // A web or portal order opens its block only to a user with the right, and only once approval is
  // ticked. On other orders a user without the right can still set a block, but not lift it: the
  // check is disabled as soon as it is on.
  if (s == status_web || s == status_portal) block_disabled = st.approve_web == 0 || st.refused(right_unblock);
  else block_disabled = blocked && st.refused(right_unblock);
  // An order that already is a production order keeps showing the check, whatever the user's
  // rights. Otherwise it is offered only on a new document with the plain order status, to a user
  // allowed to make one.
  const bool production_shown =
      VKO.PRODUCTIEORDER.value() != 0 || (st.is_new && s == status_order && st.production_allowed);
  const bool online = VKO.ONLINE.value() != 0;
  // For the online checks the exclusive or leaves the bits in which flagged and acknowledged
  // differ. With flagged 3 and acknowledged 1 it gives 2: the address check is disabled, the price
  // check is open, and acceptance stays disabled until both values are equal.
  return {
      {"?LOC:PROSPECT", {.hidden = s != status_quote, .disabled = v || (lines && relation)}},
      {rt::ui::control_of(VKO.RELATIE), {.disabled = lines && relation}},
      {rt::ui::control_of(VKO.VALUTA), {.disabled = lines && !trimmed(VKO.VALUTA).empty()}},
      {rt::ui::control_of(VKO.BETALINGSCONDITIE), {.disabled = st.refused(right_payment)}},
      {rt::ui::control_of(VKO.VERZENDWIJZE), {.disabled = st.refused(right_shipping)}},
      {rt::ui::control_of(VKO.RAYON), {.disabled = st.own_orders}},
      {rt::ui::control_of(VKO.VERZENDKOSTEN), {.hidden = !ovlogic::manual_shipping_costs(VKO.VERZENDWIJZE.value())}},
      {rt::ui::control_of(VKO.AFLEVERADRES), {.hidden = st.party->passing()}},
      {"?LOC:CONTACTPERSOON", {.hidden = st.party->passing(), .disabled = v || !relation || online}},
      {rt::ui::control_of(VKO.KORTING), {.disabled = st.discount_locked}},
      {rt::ui::control_of(VKO.VERZAMELFACTUUR), {.hidden = v || GLO::PRESETVERZAMELFACTUUR.load() == 0}},
      {rt::ui::control_of(VKO.BLOKKADE), {.hidden = s == status_quote || s == status_done, .disabled = block_disabled}},
      {rt::ui::control_of(VKO.SLUITEN), {.hidden = s != status_quote}},
      {"?LOC:OFFERTENAARORDER", {.hidden = s != status_quote, .disabled = st.prospect == "P"}},
      {"?LOC:WEBORDERFIATTEREN", {.hidden = s != status_web}},
      {"?LOC:ORDERNAARBACKORDER", {.hidden = s != status_order || !st.backorder_shown}},
      {rt::ui::control_of(VKO.PRODUCTIEORDER), {.hidden = !production_shown, .disabled = lines}},
      // Saves without closing, for the print and process buttons of the form.
      {"?BUTTON:SAVE", {.hidden = true}},
      {"?LOC:ONLINE:AFLEVERADRES",
       {.hidden = !online, .disabled = v || s != status_portal || ((st.flagged ^ st.acknowledged) & 1) == 0}},
      {"?LOC:ONLINE:PRIJSAFWIJKING",
       {.hidden = !online, .disabled = v || s != status_portal || ((st.flagged ^ st.acknowledged) & 2) == 0}},
      {"?LOC:ONLINE:ACCEPTATIE",
       {.hidden = !online, .disabled = v || s != status_portal || st.flagged != st.acknowledged}},
  };
}

// The portal order's extension: what the import flagged, what was acknowledged, the tooltips.
void read_portal_order(OrderForm& st) {
  // An order that did not come in online keeps the zeros and empty tooltips the form started with.
  if (VKO.ONLINE.value() == 0) return;
  const ovlogic::PortalState portal = ovlogic::portal_state();
  st.flagged = portal.flagged;
  st.acknowledged = portal.acknowledged;
  // Bit 1 is the address and bit 2 the price, as in the control states. With acknowledged 2, the
  // address check starts empty and the price check ticked.
  st.online_address = (st.acknowledged & 1) != 0 ? 1 : 0;
  st.online_price = (st.acknowledged & 2) != 0 ? 1 : 0;
  st.tips = portal_tips(portal.message);
}

// Builds the header fields in screen order. Several lines adjust the field just added through
// f.back(), so a field inserted between such a pair would receive the setting instead. The
// callbacks hold st itself, which keeps the form's state alive as long as the fields.
std::vector<rt::ui::FormField> header_fields(const std::shared_ptr<OrderForm>& st) {
  using rt::ui::FieldSpec;
  OrderForm& s = *st;
  const bool surcharges = GLO::ORDERTOESLAGTOESTAAN.load() == 1;
  std::vector<rt::ui::FormField> f;
  // A relation number is a number, not an amount: no points between its thousands.
  f.push_back(rt::ui::lookup({.prompt = "Klant:", .field = &VKO.RELATIE, .width = 10, .picture = "@n_10",
                              .tooltip = "Geef hier een geldig klantnummer op"},
                             {.argument = "K", .argument_of = [st] { return st->prospect; },
                              .key_stroke = rt::ui::plain(rt::ui::KeyCode::F7), .blank_allowed = false,
                              .button_tip = "Selecteer een klant (F7)"}));
  // The check shows "1" or "0" while the form keeps "P" or "K", the same letter the customer
  // lookup receives as its argument.
  f.push_back({.kind = Kind::Check, .prompt = "Prospect", .tooltip = "Offerte richten aan een prospect",
               .name = "?LOC:PROSPECT",
               .value = rt::ui::bind([st] { return st->prospect == "P" ? std::string("1") : std::string("0"); },
                                     [st](std::string_view v) {
                                       // Only records the choice. What follows from it waits for
                                       // the accepted callback, which compares it with
                                       // prospect_applied.
                                       st->prospect = v == "1" ? "P" : "K";
                                       return true;
                                     }),
               .accepted =
                   [st] {
                     // Accepting the check again without a change must not wipe the relation.
                     // Going from "K" to "P" clears it once; a second accept with "P" ends here.
                     if (st->prospect == st->prospect_applied) return;
                     st->prospect_applied = st->prospect;
                     // The control states disable the conversion check for a prospect, so a tick
                     // set earlier could no longer be removed by hand.
                     if (st->prospect == "P") st->quote_to_order = 0;
                     // A debtor does not fit a quote for a prospect, nor the reverse, so the
                     // number is emptied and the cursor goes back to the customer field.
                     VKO.RELATIE = 0;
                     st->party->forget();
                     if (st->window != nullptr) {
                       st->window->select(st->window->id_of("?VKO:RELATIE"));
                       st->window->display();
                     }
                   },
               .same_line = true});
  // Lists the contacts of the order's relation. The choices follow the relation number, so another
  // customer brings another list.
  f.push_back({.kind = Kind::DropList, .prompt = "Contactpersoon:", .field = &VKO.PERSOON, .width = 30,
               .tooltip = "Selecteer een contactpersoon", .choice_value = &PER.NUMMER,
               .choice_filter =
                   [](rt::View& v) {
                     // Old conditions are dropped before the order and filter are set, or those of
                     // an earlier relation could narrow the list further. The relation is read at
                     // the time of the call, not when the form was declared.
                     v.clear_filter();
                     v.order(&PER.RelatieKey);
                     v.filter(0, "RELATIE", rt::data::Condition::Op::Eq, std::int64_t{VKO.RELATIE.value()});
                   },
               .name = "?LOC:CONTACTPERSOON",
               .choice_text_of =
                   [](const rt::Record& row) {
                     // The cast holds because the choices are PERSOON rows, as choice_value points
                     // into that table.
                     return rt::fit_string(Ovlogic::contact_name(static_cast<const PERSOON&>(row)), 30);
                   },
               .choices_follow = [] { return std::to_string(VKO.RELATIE.value()); }});
  // An address of the relation; one of another relation, chosen in the list of every
  // relation's end users, brings its relation along.
  f.push_back(rt::ui::lookup({.prompt = "Afleveradres:", .field = &VKO.AFLEVERADRES, .width = 7, .picture = "@n_6b",
                              .tooltip = "Geef hier een afleveradres op (alleen indien afwijkend)"},
                             {.other = Access::AFLEVERADRES, .key = &AFL.RelatieKey,
                              .list_with = ovpick::select_afleveradres, .argument = "0",
                              .key_before = {&VKO.RELATIE}}));
  // The party block finds this button by its name through choose_address, so the two texts must
  // stay equal.
  f.push_back({.kind = Kind::Button, .prompt = "Eenmalige debiteur", .name = "?CALLLOOKUP:EENMALIGEDEBITEUR",
               .accepted = [st] { choose_one_time_address(*st); }, .same_line = true});
  f.push_back({.kind = Kind::Date, .prompt = "Datum:", .field = &VKO.DATUM, .width = 13, .picture = "@d6-b",
               .history = true, .read_only_in_view = true, .calendar = std::string(CON::SELECTDATE)});
  f.push_back({.kind = Kind::Date, .prompt = "Leverdatum:", .field = &VKO.LEVERDATUM, .width = 13, .picture = "@d6-b",
               .history = true, .read_only_in_view = true, .calendar = std::string(CON::SELECTDATE),
               .after_text = [] { return Ovlogic::GETDAGVANDEWEEK(day_of(VKO.LEVERDATUM)); }});
  f.push_back(rt::ui::lookup({.prompt = "Valuta:", .field = &VKO.VALUTA, .width = 5,
                              .tooltip = "Geef hier een geldige valutasoort op"}));
  f.push_back(rt::ui::lookup({.prompt = "Rayon / verkoper:", .field = &VKO.RAYON, .width = 4}));
  f.push_back(rt::ui::entry({.prompt = "Referentie:", .field = &VKO.REFERENTIE, .width = 30}));
  f.push_back(rt::ui::entry({.prompt = "Opmerking:", .field = &VKO.OPMERKING, .width = 30}));
  f.push_back(rt::ui::lookup({.prompt = "Betalingsconditie:", .field = &VKO.BETALINGSCONDITIE, .width = 4,
                              .tooltip = "Geef hier een geldige betalingsconditie op"},
                             {.argument = "V"}));
  // Belongs to the payment condition just added: the second column starts there.
  f.back().new_column = true;
  // Filled in always where the shipping costs follow from it: blank, its list opens.
  f.push_back(rt::ui::lookup({.prompt = "Verzendwijze:", .field = &VKO.VERZENDWIJZE, .width = 4},
                             {.blank_allowed = !s.shipping_required}));
  // Shown only for a shipping method with manual costs; the control states decide that from
  // VERZENDWIJZE.
  f.push_back(rt::ui::entry({.prompt = "&Verzendkosten:", .field = &VKO.VERZENDKOSTEN, .width = 10,
                             .picture = "@n10`2b"}));
  // Where surcharges are allowed, the discount runs from -99 to 100, otherwise from 0. A negative
  // discount is a surcharge: -5 puts "= toeslag !" behind the field.
  f.push_back({.kind = Kind::Spin, .prompt = "Korting:", .field = &VKO.KORTING, .width = 6,
               .picture = surcharges ? "@n-4~%~b" : "@n4~%~b", .low = surcharges ? -99 : 0, .high = 100,
               .tooltip = "Geef hier de orderkorting op", .history = true,
               .after_text = [] { return VKO.KORTING.value() < 0 ? std::string("= toeslag !") : std::string(); }});
  f.push_back({.kind = Kind::DropList, .prompt = "Verzamelfactuur:", .field = &VKO.VERZAMELFACTUUR, .width = 10,
               .choices = "Nee|#0|Ja|#1|Per order|#2", .history = true});
  f.push_back(rt::ui::check({.prompt = "Order blokkeren voor verwerking", .field = &VKO.BLOKKADE}));
  f.push_back(rt::ui::check({.prompt = "Offerte sluiten", .field = &VKO.SLUITEN}));
  f.push_back(rt::ui::check({.prompt = "Interne productieorder", .field = &VKO.PRODUCTIEORDER,
                             .tooltip = "Order is (interne) productieorder"}));
  // Binds a check to a byte of the OrderForm instead of a VKO field, so ticking it leaves the
  // record untouched until the choice is acted on. The byte is held by reference and has to
  // outlive the field.
  const auto local_check = [](const char* name, const char* text, const char* tip, std::uint8_t& value) {
    return rt::ui::FormField{.kind = Kind::Check, .prompt = text, .tooltip = tip, .name = name,
                             .value = rt::ui::bind(value)};
  };
  f.push_back(local_check("?LOC:OFFERTENAARORDER", "Offerte omzetten in order",
                          "Zet offerte om in order, en klik op OK", s.quote_to_order));
  f.push_back(local_check("?LOC:ORDERNAARBACKORDER", "Order verplaatsen naar backorder", "", s.to_backorder));
  f.push_back(local_check("?LOC:WEBORDERFIATTEREN", "Weborder fiatteren voor verwerking",
                          "Na fiattering wordt de weborder opgenomen in het reguliere orderproces", s.approve_web));
  // Applies to the web approval check added just above. The reset lets the tick affect the block
  // at once, before anything is stored.
  f.back().accepted = [st] { reset_values(*st); };
  f.push_back(local_check("?LOC:ONLINE:AFLEVERADRES", "Accepteer nieuw afleveradres", "", s.online_address));
  f.back().heading = "Onlineorder";
  f.push_back(local_check("?LOC:ONLINE:PRIJSAFWIJKING", "Akkoord/correctie prijsafwijking", "", s.online_price));
  f.push_back(local_check("?LOC:ONLINE:ACCEPTATIE", "Accepteren", "", s.online_accept));
  return f;
}


}  // namespace

rt::ui::DocumentDecl order_document(const rt::ui::Call& call, std::uint8_t mode) {
  // For callers that do not need the form's state afterwards; it lives on in the callbacks of the
  // declaration.
  return order_document(std::make_shared<OrderForm>(), call, mode);
}

// Expects the document in the VKO buffer already. The state set at the top has to precede
// header_fields, which reads shipping_required while it builds.
rt::ui::DocumentDecl order_document(const std::shared_ptr<OrderForm>& st, const rt::ui::Call& call, std::uint8_t mode) {
  st->request = call.request;
  st->mode = mode;
  // Keeps a copy of the call, since the rights are asked again with each computation of the
  // control states, after the caller's reference may have ended.
  st->refused = [call](std::int16_t right) { return call.is_refused(right); };
  st->own_orders = ovlogic::held_to_own_region();
  st->production_allowed = !call.is_refused(right_production);
  st->one_time_debtor = static_cast<std::int32_t>(ovlogic::passing_relation(GLO::ADMIN.load()));
  st->shipping_required = order_setting("AutoVerzendkosten") == "1";

  rt::ui::DocumentDecl d;
  rt::ui::FormDecl& f = d.header;
  f.procedure = "UpdateVerkoopOrder";
  f.access = Access::VERKOOPORDER;
  f.relate = Relate::VERKOOPORDER;
  // Status and number are read once, so the captions stay as they were at declaration even when
  // the status changes later.
  const std::uint8_t status = status_now();
  const std::int32_t number = VKO.NUMMER.value();
  // A new document is stored before the form opens and runs as a change, under the caption of an insert.
  const bool is_new = call.request == Request::Insert;
  f.captions = {order_caption(Request::View, status, number),
                order_caption(Request::Insert, status, number),
                order_caption(Request::Change, status, number)};
  f.tabs = {{.text = "Algemeen", .fields = header_fields(st)}};
  f.save_and_stay = true;
  f.save_and_stay_button = "?BUTTON:SAVE";
  // The button must exist under the name given to save_and_stay_button, though the control states
  // keep it hidden.
  f.tabs.front().fields.push_back({.kind = Kind::Button, .prompt = "Opslaan", .name = "?BUTTON:SAVE"});
  f.keep_placement = true;
  // The key switches the backorder check on and has no way to switch it off again. It becomes
  // visible only on an order with the plain order status; elsewhere the key shows nothing.
  f.hot_keys = {{.key = {rt::ui::letter('B'), rt::ui::modifier::Ctrl | rt::ui::modifier::Alt}, .action = [st] {
                   st->backorder_shown = true;
                   if (st->window != nullptr) st->window->display();
                 }}};
  st->is_new = is_new;
  ovlogic::reserve_document(f, "VKO", VKO.NUMMER);

  f.before_show = [st](rt::ui::Window& w) {
    // A borrowed pointer, set first because the helpers redraw through it and skip the redraw
    // while it is null.
    st->window = &w;
    // Has to come before the two tooltips, which it fills.
    read_portal_order(*st);
    w.change(w.id_of("?LOC:ONLINE:AFLEVERADRES")).tooltip = st->tips.address;
    w.change(w.id_of("?LOC:ONLINE:PRIJSAFWIJKING")).tooltip = st->tips.price;
    // With a customer already known the user starts in the lines, otherwise at the customer
    // number.
    w.select(w.id_of(VKO.RELATIE.value() != 0 ? "?Regels" : "?VKO:RELATIE"));
  };
  f.on_open = [st] {
    // Decided once, at opening. An order that opens with a discount of 5 stays editable despite
    // the setting; one that opens with 0 is locked, even if a relation taken later brings a
    // discount.
    st->discount_locked = order_setting("GeenOrderFactuurKorting") == "1" && VKO.KORTING.value() == 0;
    if (st->request != Request::Insert) st->saved_address = VKO.AFLEVERADRES.value();
    // Both letters are set together. Were prospect_applied left at "K", unticking the check would
    // look like no change and the prospect would remain as the order's relation.
    if (status_now() == status_quote && fetch_relation() && trimmed(REL.SOORT) == "P") {
      st->prospect = "P";
      st->prospect_applied = "P";
    }
  };
  // The window reset after a value the user changed (the party block took a relation put in
  // first); the pass of OK over every field skips it.
  f.on_user_accepted = [st](const rt::FieldBase& field) {
    // An address chosen of another relation: that relation's defaults, the chosen address kept.
    if (&field == &VKO.AFLEVERADRES) {
      // Taking the relation runs take_relation, which replaces the address with that relation's
      // default. So a chosen address 7 is remembered first and put back afterwards.
      const std::int32_t chosen = VKO.AFLEVERADRES.value();
      if (st->party->take() && VKO.RELATIE.value() != 0) VKO.AFLEVERADRES = chosen;
      st->saved_address = VKO.AFLEVERADRES.value();
    }
    // A production order without a customer gets the debtor from the settings and, if the remark
    // is blank, a standard one. When the setting gives 0, the relation stays empty and no defaults
    // are taken.
    if (&field == &VKO.PRODUCTIEORDER && VKO.PRODUCTIEORDER.value() != 0 && VKO.RELATIE.value() == 0) {
      if (trimmed(VKO.OPMERKING).empty()) VKO.OPMERKING = "** Productieorder **";
      VKO.RELATIE = static_cast<std::int32_t>(order_setting_number("ProductieDebiteur"));
      if (VKO.RELATIE.value() != 0) st->party->take();
    }
    // Runs for each field accepted here, after the special cases, so that it settles the values
    // they left.
    reset_values(*st);
  };
  f.control_states = [st] { return states(*st); };
  // A debtor's defaults (a prospect's on a quote for one), the order's own region and discount;
  // the passing customers' relation asks for its customer at once.
  rt::ui::PartyBlock party =
      ovlogic::party_block(ovlogic::TradeSide::Sales, VKO.RELATIE, VKO.BETALINGSCONDITIE);
  // The callbacks of the party block hold a plain pointer, because st keeps the party itself and a
  // shared pointer could tie the two together for good. The form's other callbacks hold st and
  // keep that pointer valid.
  party.is_new = [s = st.get()] { return s->request == Request::Insert; };
  party.fits = [s = st.get()] { return relation_refusal(*s); };
  party.take = [s = st.get()] { take_relation(*s); };
  party.passing = [s = st.get()] { return std::int64_t{s->one_time_debtor}; };
  party.choose_address = "?CALLLOOKUP:EENMALIGEDEBITEUR";
  party.address = &VKO.AFLEVERADRES;
  party.contact = &VKO.PERSOON;
  party.viewing = [s = st.get()] { return in_view(*s); };
  // When the defaults were taken, take_relation has already told of a delivery stop. Only an order
  // opened with its relation in place needs the message here, after a fresh read of REL.
  party.opened = [s = st.get()](bool taken) {
    reset_values(*s);
    if (!taken && fetch_relation() && REL.LEVERINGSSTOP.value() != 0) tell_delivery_stop();
  };
  // Needed before the form runs: take_relation and the control states use the party without
  // testing for null.
  st->party = rt::ui::add_party_block(f, std::move(party));
  // Always lets the save continue; the outcome of the questions travels in pending to on_save. An
  // order whose lines are all on packing slips counts as empty here, since open_lines is tested
  // and not lines.
  f.before_store = [st]() -> rt::ui::Verdict {
    st->pending = ovlogic::confirm_sales_order({.quote_to_order = st->quote_to_order != 0,
                                 .approve_web = st->approve_web != 0,
                                 .accept_portal = st->online_accept != 0,
                                 .to_backorder = st->to_backorder != 0,
                                 .lines_empty = st->open_lines == 0},
                                [](const rt::Message& m) { return ovlogic::ask(m); });
    return rt::ui::passed();
  };
  f.after_saved = [st] {
    // The exchange empties the list while reading it, so a form that saves and stays open does not
    // repeat old notices at the next save.
    for (const rt::Message& m : std::exchange(st->pending.notices, {})) ovlogic::tell(m);
  };
  f.on_save = [st] {
    // A write that fails leaves the form as the user had it, for OK to ask again.
    const std::int64_t status = VKO.STATUS.value(), closed = VKO.SLUITEN.value(), blocked = VKO.BLOKKADE.value();
    // The date is kept with the three values above, because all four are put back when the write
    // fails.
    const rt::DateNum date = day_of(VKO.DATUM);
    if (ovlogic::write_sales_confirmation(st->pending)) return true;
    // Pending holds the answers of this attempt only; with the header restored, the next OK asks
    // from the same starting point.
    VKO.STATUS = status;
    VKO.SLUITEN = closed;
    VKO.BLOKKADE = blocked;
    VKO.DATUM = date;
    ovlogic::tell({.title = "Fout", .text = "De order kan niet worden vastgelegd.", .icon = rt::MessageIcon::Stop});
    return false;
  };
  add_lines(d, st);
  add_commands(d, st);
  return d;
}

}  // namespace ovtrade::orders

// Opens the order in the VKO buffer. The production right and the status are tested before
// run_document is called, so a refusal comes before any new document is stored.
void UpdateVerkoopOrder(std::uint8_t mode) {
  using rt::ui::Request;
  using rt::ui::Response;
  ovlogic::run_window({Relate::VERKOOPORDER, Relate::REGEL, Relate::RELATIE, Relate::AFLEVERADRES,
                       Relate::VERKOOPORDEREXTENSIE, Relate::BETALINGSCONDITIE, Relate::VERZENDWIJZE, Relate::PERSOON,
                       Relate::VOORRAAD, Relate::MEMOSYSTEEM, Relate::GROEP, Relate::ARTIKEL, Relate::VERKOOPFACTUUR,
                       Relate::BTWCODE, Relate::VALUTA},
                      Ovtrade::settings(), [mode](const rt::ui::Call& taken) {
    // A copy, because the request may be changed below.
    rt::ui::Call call = taken;
    if (VKO.PRODUCTIEORDER.value() != 0 && call.is_refused(ovtrade::orders::right_production)) {
      ovlogic::tell({.title = "Geen toegang", .text = "U bent niet bevoegd om productieorders te bewerken.",
                     .icon = rt::MessageIcon::Stop});
      return Response::Cancelled;
    }
    // Turns any request into viewing, so it has to come before the form is declared: captions and
    // control states both depend on the request.
    if (VKO.STATUS.value() == 9) call.request = Request::View;
    // Shared by declare, which fills it, and closed, which still reads it when the window is gone.
    const auto form = std::make_shared<ovtrade::orders::OrderForm>();
    // Carries the number of the new document from create to discard, so the removal does not
    // depend on what the VKO buffer holds by then.
    const auto made = std::make_shared<std::int32_t>(0);
    return rt::ui::run_document(
        rt::ui::StoredAtOnce{
            .create = [mode, made] {
              // An empty text reports success and any other text is the message of the failure.
              // The number is noted in both cases.
              const ovlogic::Outcome<std::int64_t> n = ovlogic::insert_sales_order(mode);
              *made = VKO.NUMMER.value();
              return n ? std::string() : n.message;
            },
            .declare = [form, mode](const rt::ui::Call& c) -> std::optional<rt::ui::DocumentDecl> {
              return ovtrade::orders::order_document(form, c, mode);
            },
            .closed = [form](Response answer) {
              // Runs whatever the answer was, while the start flags are cleared only when the form
              // did not end as completed.
              ovtrade::orders::lines_closed(*form);
              // The hand-over asks for an OK that saved; a form given up asks for nothing.
              if (answer != Response::Completed) GLO::STARTPROCESS = 0, GLO::STARTCHANGE = 0;
            },
            .discard = [made] {
              // Removes by the remembered number; again an empty text means it succeeded.
              return ovlogic::discard_sales_order(*made) ? std::string() : "De nieuwe order kan niet worden verwijderd.";
            },
        },
        call);
  });
}
