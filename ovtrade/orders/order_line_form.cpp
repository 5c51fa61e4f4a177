/*
 * Views, adds, changes and deletes one line of a sales order. UpdateVerkoopOrderRegel either
 * deletes the line at once or runs the form that order_line_form declares, whose callbacks share
 * one LineForm and work on the global buffers REG, VKO and ART; VKO must already hold the order.
 * Accepted input goes through user_accepted to the LineRules and on to refresh, which gathers the
 * facts that line_states turns into control states. OK passes before_store, which checks stock and
 * call-off contract and may refuse, and on_save, which carries the line through to stock claims,
 * follow-up lines and component lines.
 */
#include "ovtrade/orders/order_line_form.h"
#include "ovtrade/orders/order_rights.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/article_language.h"
#include "ovlogic/call_off.h"
#include "ovlogic/checks.h"
#include "ovlogic/discounts.h"
#include "ovlogic/documents.h"
#include "ovlogic/lookups.h"
#include "ovlogic/numbering.h"
#include "ovlogic/sales_sub_lines.h"
#include "ovlogic/settings.h"
#include "ovlogic/stock.h"
#include "ovlogic/windows.h"
#include "ovtrade/orders/line_rules.h"
#include "ovtrade/orders/order_status.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/text.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/window.h"

namespace ovtrade::orders {

namespace {

using Kind = rt::ui::FormField::Kind;
using rt::Decimal;
using rt::data::Status;
using rt::ui::ControlState;
using rt::ui::Request;


// The window knows a line field as "?REG:" plus the field's name. States, focus and refusals look
// controls up by this string, so the prefix has to stay the same for them all.
std::string control(const rt::FieldBase& f) { return "?REG:" + std::string(f.name()); }

// A quantity as the lines show it ("12", "2,5"), and nothing as "0".
std::string shown(const Decimal& d) { return d.is_zero() ? std::string("0") : Ovlogic::DECIMAALNAARSTRING(d); }

// The buffers and position of REGEL and ARTIKEL, put back when the scope ends: the rules of the
// follow-up and component lines work in the same buffers as the form.
class KeptBuffers {
public:
  // Takes deep copies, so code inside the scope may clear REG and ART or fetch into them freely.
  KeptBuffers() : line_(REG.clone()), article_(ART.clone()), position_(Access::REGEL->save_state()) {}
  ~KeptBuffers() {
    // The position goes back first and the buffers after it, so the saved copies have the last
    // word on what REG and ART hold.
    Access::REGEL->restore_state(position_);
    REG.copy_from(*line_);
    ART.copy_from(*article_);
  }
  // A second owner would put the same buffers back twice, at two different moments.
  KeptBuffers(const KeptBuffers&) = delete;
  KeptBuffers& operator=(const KeptBuffers&) = delete;

private:
  std::unique_ptr<rt::Record> line_, article_;
  rt::FileManager::State position_;
};

// What the line's article prescribes for the lines under it.
struct ArticleFacts {
  // Stays false for an empty code or an article that cannot be fetched. The other members then
  // keep their defaults: not composed and no follow-up article.
  bool found = false;
  bool composed = false;
  std::string follow_up;
  std::int32_t per_unit = 0;
};
// Reads through the shared ART buffer and leaves it on the article read, or cleared and set to the
// code when the fetch fails. The result is a copy, so a second call does not disturb the facts of
// the first. line_saved and delete_line call it under KeptBuffers for this reason.
ArticleFacts article_facts(std::string_view code) {
  ArticleFacts a;
  if (rt::rtrim(code).empty()) return a;
  ART.clear();
  ART.CODE = code;
  if (Access::ARTIKEL->try_fetch(ART.CodeKey) != Status::Ok) return a;
  a.found = true;
  a.composed = ART.SAMENGESTELDPRODUCT.value() != 0;
  a.follow_up = trimmed(ART.VERVOLGARTIKEL);
  a.per_unit = static_cast<std::int32_t>(ART.VERVOLGAANTAL.value());
  return a;
}

// The set drops duplicates: a line that kept article and warehouse gives the same pair twice and
// is refreshed once. Pairs without an article or with warehouse 0 claim no stock and are passed
// over. The first failure ends the loop, leaving later pairs undone.
bool refresh_pairs(const std::set<std::pair<std::string, std::uint8_t>>& pairs) {
  for (const auto& [article, warehouse] : pairs)
    if (!article.empty() && warehouse != 0 && !ovlogic::refresh_stock_claims(article, warehouse)) return false;
  return true;
}

// The serial numbers sold on the line lose their link to it.
bool unlink_serial_numbers(std::int32_t order, const Decimal& line) {
  // Two passes: the numbers are collected first and the records updated after the view is closed.
  // The view ranges on order and line, the very fields the second pass sets to zero, so updating
  // while reading would pull rows out of the range being walked.
  std::vector<std::string> numbers;
  {
    rt::View view(*Access::SERIENUMMER);
    view.order(&SER.VerkoopKey);
    SER.clear();
    SER.VERKOOPORDER = order;
    SER.VERKOOPREGEL = line;
    // Two key parts bound the range, order and line; with one, the serial numbers of the order's
    // other lines would lose their link too.
    view.range(2);
    if (view.open() != Status::Ok) return false;
    if (view.first(1000) == Status::Ok)
      for (int i = 0; i < view.size(); ++i) numbers.push_back(static_cast<const SERIENUMMER&>(view.row(i)).NUMMER.str());
    view.close();
  }
  for (const std::string& number : numbers) {
    // Each number is fetched again by its own key, because the update works on the record in SER
    // and not on the view's row.
    SER.clear();
    SER.NUMMER = number;
    if (Access::SERIENUMMER->try_fetch(SER.NummerKey) != Status::Ok) return false;
    SER.VERKOOPORDER = 0;
    SER.VERKOOPREGEL = Decimal(0);
    if (Access::SERIENUMMER->try_update() != Status::Ok) return false;
  }
  return true;
}

}  // namespace

// A snapshot of the line before the user touches it. lower_delivery_to_stock, line_saved and
// delete_line compare with it or use it to find the old article and warehouse, after REG has moved
// on.
LineOpening line_opening() {
  LineOpening o;
  o.article = trimmed(REG.ARTIKEL);
  o.warehouse = static_cast<std::uint8_t>(REG.MAGAZIJN.value());
  o.number = REG.VERKOOPORDERREGEL.value();
  o.ordered = REG.BESTELD.value();
  o.delivered = REG.GELEVERD.value();
  o.back_order = REG.BACKORDER.value();
  // What the line still had to deliver at opening. It counts as the line's own claim when the
  // stock is checked again.
  o.open = ovlogic::open_quantity(o.ordered, o.delivered, REG.REEDSGELEVERD.value());
  return o;
}

// A line with a VERKOOPPAKBON is opened for viewing whatever was asked. UpdateVerkoopOrderRegel
// applies this before it looks at the request, so a delete asked for such a line shows the form
// and does not reach delete_line.
Request line_request(Request asked) { return REG.VERKOOPPAKBON.value() != 0 ? Request::View : asked; }

// A request that is neither View nor Insert reads as a change, and a status that is neither quote
// nor backorder as an order: Change with status_backorder gives "Wijzigen backorderregel".
std::string line_caption(Request request, std::uint8_t status) {
  std::string out = request == Request::View     ? "Raadplegen"
                    : request == Request::Insert ? "Aanmaken nieuwe"
                                                 : "Wijzigen";
  return out + (status == status_quote ? " offerteregel" : status == status_backorder ? " backorderregel" : " orderregel");
}

std::string first_focus(Request request, std::uint8_t status) {
  // A new line starts at its article. An existing one starts at the delivery, except on a quote,
  // where line_states disables that field and the focus goes to the ordered quantity.
  if (request == Request::Insert) return control(REG.ARTIKEL);
  return control(status != status_quote ? static_cast<const rt::FieldBase&>(REG.GELEVERD) : REG.BESTELD);
}

ovlogic::Outcome<Decimal> new_line_number(std::int32_t order) {
  // The search below clears REG, which may hold the line being entered, so the record is kept here
  // and copied back before the number is worked out.
  const std::unique_ptr<rt::Record> kept = REG.clone();
  Decimal highest(0);
  {
    rt::View view(*Access::REGEL);
    view.order(&REG.OrderKey);
    REG.clear();
    REG.VERKOOPORDER = order;
    view.range(1);
    if (view.open() == Status::Ok && view.last(1) == Status::Ok && view.size() == 1)
      highest = static_cast<const REGEL&>(view.row(0)).VERKOOPORDERREGEL.value();
    view.close();
  }
  REG.copy_from(*kept);
  // A sub-line (2.01) counts as its main line.
  return ovlogic::next_line_number(highest.truncate(0), false);
}

// Returns nothing when the delivery may stand. Otherwise it has already changed REG, and the
// message tells the user what happened; before_store then refuses this OK so that the new
// quantities are seen before they are stored.
std::optional<rt::Message> lower_delivery_to_stock(const LineOpening& opening) {
  const std::uint8_t warehouse = static_cast<std::uint8_t>(REG.MAGAZIJN.value());
  const Decimal delivery = REG.GELEVERD.value();
  // A quote, a line without warehouse and a zero or negative delivery take nothing from stock
  // here, so they pass unchecked.
  if (VKO.STATUS.value() == status_quote || warehouse == 0 || delivery <= Decimal(0)) return std::nullopt;
  const std::string article = trimmed(REG.ARTIKEL);
  // What the line claimed at opening is its own to deliver again, in the same place only.
  const Decimal held = article == opening.article && warehouse == opening.warehouse ? opening.open : Decimal(0);
  // CHECKVOORRAADBESCHIKBAAR gets the line's own earlier claim along with the wanted delivery.
  // Without it, reopening a line that had claimed the last pieces would count them against itself.
  const Decimal can = Ovlogic::CHECKVOORRAADBESCHIKBAAR(article, delivery, held, warehouse);
  if (can >= delivery) return std::nullopt;
  REG.GELEVERD = can;
  // The three quantities have to add up to the order again. Ordered 10, earlier delivered 2 and
  // delivery 8 with stock for 5 gives delivery 5 and backorder 10 - 2 - 5 = 3.
  REG.BACKORDER = REG.BESTELD.value() - REG.REEDSGELEVERD.value() - can;
  return rt::Message{.title = "Onvoldoende voorraad",
                     .text = "De levering is verlaagd van " + shown(delivery) + " naar " + shown(can) +
                             "; de rest staat in backorder.|Kies nogmaals OK om de regel op te slaan.",
                     .icon = rt::MessageIcon::Warning};
}

// Ties the line to the call-off contract that CHECKAFROEPCONTRACT finds and takes over its terms.
// False means the delivery exceeds what is left on the contract; the price, discount and contract
// written to REG before that stay there. A quote draws on no contract and passes at once.
bool apply_call_off(const std::function<void(const rt::Message&)>& tell) {
  if (VKO.STATUS.value() == status_quote) return true;
  const ovlogic::CallOff c = ovlogic::unpack_call_off(Ovlogic::CHECKAFROEPCONTRACT(
      VKO.RELATIE.value(), trimmed(REG.ARTIKEL), static_cast<std::uint16_t>(REG.AFROEPCONTRACT.value()),
      static_cast<std::uint8_t>(REG.VERBERGEN.value())));
  // A contract with neither price nor discount sets no terms, and the line then keeps its own.
  const bool contract_terms = !c.price.is_zero() || !c.discount.is_zero();
  if (c.line != 0 && contract_terms && (c.price != REG.PRIJS.value() || c.discount != REG.KORTING.value())) {
    // The user is told when the line was already on this contract, since a typed price or discount
    // is then being overruled. This compares with the old AFROEPCONTRACT, so it must come before
    // the assignment below.
    if (c.line == REG.AFROEPCONTRACT.value())
      tell({.title = "Prijsaanpassing",
            .text = "De prijs/korting van het afroepcontract is leidend, deze worden overgenomen",
            .icon = rt::MessageIcon::Information});
    REG.PRIJS = c.price;
    REG.KORTING = c.discount;
    // The amount follows from price and discount and so is worked out again, which needs the rate
    // of the order's currency. Without a rate the old amount stays.
    if (const ovlogic::Outcome<ovlogic::CurrencyRate> rate = ovlogic::currency_rate(trimmed(VKO.VALUTA)))
      compute_line_amount(*rate);
  }
  // Also written when no contract was found: 0 then releases the line from the one it had.
  REG.AFROEPCONTRACT = c.line;
  // With 20 left on the contract, a delivery of 20 passes and one of 25 is refused.
  if (c.line != 0 && Decimal(c.remaining) < REG.GELEVERD.value()) {
    tell({.title = "Overschrijding afroepcontract",
          .text = "Op het gekozen afroepcontract kunnen nog " + std::to_string(c.remaining) + " " +
                  trimmed(REG.EENHEID) + " worden geleverd",
          .icon = rt::MessageIcon::Exclamation});
    return false;
  }
  return true;
}

// Brings stock claims and dependent lines into step with the line. The order is fixed: claims
// first, then the lines of a former article go, then the follow-up line and the component lines of
// the present one. The first step that fails ends it with false, and on_save reports that.
bool line_saved(Request request, const LineOpening& opening) {
  // The calls below read and write other lines and articles; the form goes on with its own line in
  // REG afterwards.
  const KeptBuffers kept;
  const std::string article = trimmed(REG.ARTIKEL);
  const std::uint8_t warehouse = static_cast<std::uint8_t>(REG.MAGAZIJN.value());
  const Decimal number = REG.VERKOOPORDERREGEL.value();
  // Both places are refreshed: a line moved from warehouse 1 to 2 alters the claims in each.
  if (!refresh_pairs({{opening.article, opening.warehouse}, {article, warehouse}})) return false;

  // Shared by the calls below, which copy it and fill in article and request. Line numbers go in
  // without decimals, so 3.01 is handed over as 3. A new line has no earlier number and gives 0 as
  // opened_line; for an existing line the old number goes along, since the user may have
  // renumbered it.
  const ovlogic::SubLineCall call{.kind = 'O',
                                  .document = static_cast<std::int32_t>(REG.VERKOOPORDER.value()),
                                  .line = number.truncate(0),
                                  .opened_line = request == Request::Insert ? Decimal(0) : opening.number.truncate(0),
                                  .ordered = REG.BESTELD.value(),
                                  .delivered = REG.GELEVERD.value(),
                                  .back_order = REG.BACKORDER.value()};
  const ArticleFacts a = article_facts(article);
  // A line that changed article loses the lines the one before brought: a composed product's
  // lines all, else its follow-up line, unless the new article is followed by the same article,
  // whose line is then carried on.
  const bool changed_article = request != Request::Insert && !opening.article.empty() && opening.article != article;
  if (changed_article) {
    const ArticleFacts was = article_facts(opening.article);
    ovlogic::SubLineCall gone = call;
    gone.request = ovlogic::sub_line_delete;
    if (was.composed) {
      gone.article = opening.article;
      if (!ovlogic::update_component_lines(gone)) return false;
    } else if (!was.follow_up.empty() && was.follow_up != a.follow_up) {
      gone.article = was.follow_up;
      if (!ovlogic::update_follow_up_line(gone)) return false;
    }
  }
  // An unknown article prescribes nothing, so there is no more to do and the save succeeds. This
  // comes after the clean-up above, which the former article may still have needed.
  if (!a.found) return true;
  if (!a.follow_up.empty()) {
    ovlogic::SubLineCall follow = call;
    follow.article = a.follow_up;
    follow.per_unit = a.per_unit;
    // The form's request decides between add and change, not whether the article changed. A
    // follow-up article shared by old and new article was spared above and is carried on by this
    // change.
    follow.request = request == Request::Insert ? ovlogic::sub_line_add : ovlogic::sub_line_change;
    if (!ovlogic::update_follow_up_line(follow)) return false;
  }
  if (a.composed) {
    ovlogic::SubLineCall parts = call;
    parts.article = article;
    // The comparison with the opening values includes the line number, so a renumbered line still
    // passes its new number on to its component lines. For a new line it is skipped, as there is
    // nothing yet to leave alone.
    if (request == Request::Insert) {
      parts.request = ovlogic::sub_line_add;
    } else {
      // An unchanged line keeps its component lines as they are.
      if (!changed_article && call.ordered == opening.ordered && call.delivered == opening.delivered &&
          call.back_order == opening.back_order && number == opening.number)
        return true;
      parts.request = ovlogic::sub_line_change;
    }
    if (!ovlogic::update_component_lines(parts)) return false;
  }
  return true;
}

// Removes the line with what hangs on it: serial number links, stock claims and dependent lines.
// Each step that fails returns false before the commit is reached.
bool delete_line(const LineOpening& opening) {
  // Declared before the transaction and therefore destroyed after it: the transaction has ended by
  // the time REG and ART are put back.
  const KeptBuffers kept;
  rt::Transaction tx({Access::REGEL, Access::SERIENUMMER, Access::VOORRAAD});
  if (tx.status() != Status::Ok) return false;
  // Order and number are taken out of REG now, because the steps after the fetch go on using the
  // shared buffers.
  const std::int32_t order = static_cast<std::int32_t>(REG.VERKOOPORDER.value());
  const Decimal number = REG.VERKOOPORDERREGEL.value();
  // The record is fetched by key first, so that the delete works on the current record. It goes
  // before the claims are refreshed, so the refresh meets the table without this line.
  if (Access::REGEL->try_fetch(REG.OrderKey) != Status::Ok || Access::REGEL->try_delete_record() != Status::Ok)
    return false;
  if (!unlink_serial_numbers(order, number)) return false;
  if (!refresh_pairs({{opening.article, opening.warehouse}})) return false;
  const ArticleFacts a = article_facts(opening.article);
  const ovlogic::SubLineCall call{.kind = 'O', .document = order, .line = number.truncate(0),
                                  .request = ovlogic::sub_line_delete};
  if (a.composed) {
    if (!ovlogic::update_component_lines(call)) return false;
  } else if (!a.follow_up.empty()) {
    ovlogic::SubLineCall follow = call;
    follow.article = a.follow_up;
    follow.per_unit = a.per_unit;
    if (!ovlogic::update_follow_up_line(follow)) return false;
  }
  return tx.commit() == Status::Ok;
}

// Works out the states afresh from the view, REG and VKO and changes nothing itself. What an entry
// does not set keeps the default of ControlState. The facts it relies on have to be brought up to
// date by refresh beforehand.
std::vector<std::pair<std::string, ControlState>> line_states(const LineFormView& v) {
  const bool view = v.request == Request::View;
  const bool quote = VKO.STATUS.value() == status_quote;
  const bool article = !trimmed(REG.ARTIKEL).empty();
  const bool hidden = REG.VERBERGEN.value() != 0;
  // A right restricts a field once the line has an article; on an empty line the fields stay open.
  // The middle test guards against calling an empty function, which would throw.
  const auto refused = [&v, article](std::int16_t right) { return article && v.refused && v.refused(right); };
  // The amount can be typed directly while price, ordered and delivered are all zero. As soon as
  // one of them is set, for instance ordered 1 at price 0, the field is locked.
  const bool typed_amount =
      REG.PRIJS.value().is_zero() && REG.BESTELD.value().is_zero() && REG.GELEVERD.value().is_zero();
  // VAT code and account follow the VAT code's prompt: off on a hidden line, and under right 154.
  const bool vat_off = hidden || refused(right_vat);
  const bool long_text = REG.OMSCHRIJVINGUITGEBREIDFACTUUR.value() != 0;
  // True for a sub-line: 2.01 differs from its truncated 2, so its number is locked, while 2 may
  // be changed.
  const bool fraction = REG.VERKOOPORDERREGEL.value() != REG.VERKOOPORDERREGEL.value().truncate(0);
  // Some entries are pairs of which at most one shows. The article and group agreement buttons
  // test group_agreement in opposite ways, and the sales and purchase history buttons do the same
  // with purchase_history. Changing one condition means changing its partner.
  std::vector<std::pair<std::string, ControlState>> out = {
      {control(REG.VERKOOPORDERREGEL), {.disabled = fraction}},
      {control(REG.ARTIKEL), {.disabled = v.composed}},
      {"?HistorieSelecteren", {.disabled = view || v.composed}},
      {"?LOC:FAVORIET", {.hidden = v.favourite == 0}},
      {"?LOC:ARTIKELCODEKLANT", {.hidden = !v.customer_code, .read_only = true}},
      {"?LOC:ADVIESPRIJS", {.hidden = !v.advice_shown, .read_only = true}},
      {control(REG.OMSCHRIJVING), {.disabled = refused(right_description)}},
      {"?LOC:KOSTPRIJS", {.hidden = !v.margin_shown, .read_only = true}},
      {"?LOC:MARGE", {.hidden = !v.margin_shown, .read_only = true}},
      {"?LOC:PROCENT", {.hidden = !v.margin_shown, .read_only = true}},
      {control(REG.GELEVERD), {.disabled = quote}},
      {control(REG.BACKORDER), {.disabled = quote}},
      {control(REG.REEDSGELEVERD), {.hidden = !v.reeds_geleverd, .disabled = true}},
      {control(REG.MAGAZIJN), {.disabled = !v.stock_article}},
      {"?Voorraad", {.disabled = !v.stock_article}},
      {control(REG.STAFFEL), {.disabled = !v.has_break || hidden || refused(right_break)}},
      {control(REG.PRIJS), {.disabled = hidden || refused(right_price)}},
      {"?PrijsAfspraak",
       {.hidden = !v.agreement_shown || v.group_agreement, .disabled = view || !v.agreement_window || (v.refused && v.refused(right_agreement))}},
      {"?GroepAfspraak", {.hidden = !v.agreement_shown || !v.group_agreement, .disabled = view || !v.agreement_window}},
      {control(REG.KORTING), {.disabled = hidden || refused(right_discount)}},
      {control(REG.BEDRAG), {.disabled = hidden || !typed_amount}},
      {control(REG.BTWCODE), {.disabled = vat_off}},
      {control(REG.REKENING), {.disabled = vat_off}},
      {control(REG.OMSCHRIJVINGUITGEBREID), {.disabled = !long_text || refused(right_description)}},
      {"?LOC:AFROEPCONTRACT", {.hidden = !v.call_off_shown, .read_only = true}},
      {"?AfroepWissen", {.hidden = !v.call_off_shown, .disabled = view}},
      {"?AfroepInfo", {.hidden = !v.call_off_shown, .disabled = view}},
      {"?HistorieVerkoop", {.hidden = v.purchase_history, .disabled = view}},
      {"?HistorieInkoop", {.hidden = !v.purchase_history, .disabled = view}},
      {"?Serienummers", {.disabled = view && !v.on_open_invoice}},
  };
  // Runs last so that it overrides the states above. It can disable a control but not enable one.
  for (auto& [name, state] : out)
    if (std::find(v.absent.begin(), v.absent.end(), name) != v.absent.end()) state.disabled = true;
  return out;
}

namespace {

// What the form keeps while it runs.
struct LineForm {
  // Not owned, and null until before_show has run; code that may run without a window tests it.
  rt::ui::Window* window = nullptr;
  rt::ui::Call call;
  // Taken when the form is declared and again in on_open, which gives the version the save
  // compares with.
  LineOpening opening;
  // Empty when LineRules::start fails, so its users test it first.
  std::optional<LineRules> rules;
  LineFormView view;
  // Set when the CAPSeenheid setting is "1": the unit is then turned into capitals at opening and
  // after entry.
  bool caps_unit = false;
  // Shown beside the line's fields.
  std::string customer_code;
  // The display fields are bound to these members themselves. They must keep their address while
  // the form lives, which holding LineForm in a shared_ptr ensures.
  Decimal advice, cost, margin, percent;
  // What the window shows for the contract: CONTACT of the contract line that REG.AFROEPCONTRACT
  // points to, not that pointer itself. It is 0 when there is none or it cannot be fetched.
  std::int32_t contract = 0;
  // The quantities as OK's stock check left them. Its backorder is the check's, not one the
  // user entered: while the delivery and the backorder stand as it left them, a new ordered
  // quantity splits from itself alone, and the next OK checks the stock again.
  struct StockSplit {
    Decimal ordered, delivery, backorder;
  };
  std::optional<StockSplit> stock_split;
};


// Handed to the LineRules as their way to speak to the user. A message with just an OK button
// counts as agreed; with other buttons the user's answer is returned.
bool ask_or_tell(const rt::Message& m) {
  if (m.buttons == rt::MessageButtons::Ok) {
    ovlogic::tell(m);
    return true;
  }
  return ovlogic::ask(m);
}

void apply(LineForm& st, const RuleResult& r) {
  // Errors are shown before the focus moves, and a rule without a focus field leaves the selection
  // where it is.
  for (const std::string& error : r.errors) Ovlogic::FOUTIEVEINVOER(error);
  if (r.focus != nullptr && st.window != nullptr)
    if (const rt::ui::ControlId id = st.window->find(control(*r.focus))) st.window->select(id);
}

// The values the window shows beside the fields, and the states they decide: after the rules
// of a changed article, VAT code and account.
void refresh(LineForm& st) {
  // These three rules run on each refresh, whichever field caused it. That is why user_accepted
  // has no branch for article, VAT code or account.
  if (st.rules) {
    apply(st, st.rules->article_changed());
    apply(st, st.rules->vat_code_changed());
    apply(st, st.rules->account_changed());
  }
  const std::string article = trimmed(REG.ARTIKEL);
  const std::int32_t relation = static_cast<std::int32_t>(VKO.RELATIE.value());
  // Switching the extended text off empties it. Switched on, an empty text is filled through
  // GETARTIKELTAAL, which leaves its result in ART, while a text already there is kept, so the
  // user's own wording survives a refresh.
  if (REG.OMSCHRIJVINGUITGEBREIDFACTUUR.value() == 0) {
    REG.OMSCHRIJVINGUITGEBREID.clear();
  } else if (!article.empty() && rt::rtrim(REG.OMSCHRIJVINGUITGEBREID.get_text()).empty()) {
    Ovlogic::GETARTIKELTAAL(article, relation);
    REG.OMSCHRIJVINGUITGEBREID = std::string(ART.OMSCHRIJVINGUITGEBREID.get_text());
  }
  // Read again because the language call above works in ART as well. When there is no such article
  // the buffer is left empty, so the tests below see no stock, no packing unit and no group.
  ART.clear();
  ART.CODE = article;
  if (article.empty() || Access::ARTIKEL->try_fetch(ART.CodeKey) != Status::Ok) ART.clear();
  st.view.stock_article = ART.VOORRAAD.value() != 0;
  // With warehouse 0 the line also drops out of the stock check and the refresh of claims, which
  // both pass over 0.
  if (!st.view.stock_article) REG.MAGAZIJN = 0;
  // 0 is no entry and hides the icon, 1 is a favourite (thumb up) and 2 is an entry with another
  // status (thumb down).
  st.view.favourite = 0;
  if (!article.empty()) {
    FAV.clear();
    FAV.RELATIE = relation;
    FAV.ARTIKEL = article;
    if (Access::FAVORIET->try_fetch(FAV.RelatieKey) == Status::Ok) st.view.favourite = FAV.STATUS.value() == 1 ? 1 : 2;
  }
  st.contract = 0;
  if (REG.AFROEPCONTRACT.value() != 0) {
    VAR.clear();
    VAR.ID = REG.AFROEPCONTRACT.value();
    if (Access::VERKOOPAFROEPREGEL->try_fetch(VAR.IdKey) == Status::Ok)
      st.contract = static_cast<std::int32_t>(VAR.CONTACT.value());
  }
  if (st.rules) {
    st.view.has_break = st.rules->break_field().enabled;
    // A newly chosen article puts an agreement button shown by its key away again.
    if (st.rules->agreement_hidden()) st.view.agreement_shown = false;
    st.customer_code = st.rules->customer_code();
    st.advice = st.rules->advice_price();
    // An advice price of zero counts as none and hides the field.
    st.view.advice_shown = !st.advice.is_zero();
    st.view.margin_shown = st.rules->margin_shown();
    const Margin& m = st.rules->margin();
    st.cost = m.cost;
    st.margin = m.margin;
    st.percent = m.percent;
  }
  if (st.window != nullptr) {
    rt::ui::Window& w = *st.window;
    // The quantities step by the packing unit.
    const int step = ART.EENHEIDVERPAKKING.value() > 0 ? static_cast<int>(ART.EENHEIDVERPAKKING.value()) : 1;
    for (const rt::FieldBase* f : std::initializer_list<const rt::FieldBase*>{&REG.BESTELD, &REG.GELEVERD, &REG.BACKORDER})
      if (const rt::ui::ControlId id = w.find(control(*f)); id != 0 && w.control(id).step != step) w.change(id).step = step;
    if (const rt::ui::ControlId id = w.find("?LOC:FAVORIET"); id != 0) {
      const char* icon = st.view.favourite == 1 ? "~Icons\\thumb_up.ico" : "~Icons\\thumb_down.ico";
      if (w.control(id).icon != icon) w.change(id).icon = icon;
    }
    w.display();
  }
}

// The rule a field the user accepted triggers.
void user_accepted(LineForm& st, const rt::FieldBase& field) {
  // Without rules the entry is left as typed, and the refresh is skipped too.
  if (!st.rules) return;
  LineRules& r = *st.rules;
  if (&field == &REG.EENHEID && st.caps_unit) REG.EENHEID = rt::upper(REG.EENHEID.get_text());
  // Say 10 were ordered, and the stock check left delivery 6 and backorder 4. When 12 is then
  // entered as ordered, that 4 is first set to 0, so ordered_changed does not take it for a
  // backorder the user wanted. If delivery or backorder was altered since, the figures stay.
  // Either way the split has served its purpose and is dropped.
  if (&field == &REG.BESTELD && st.stock_split && REG.BESTELD.value() != st.stock_split->ordered) {
    if (REG.GELEVERD.value() == st.stock_split->delivery && REG.BACKORDER.value() == st.stock_split->backorder)
      REG.BACKORDER = Decimal(0);
    st.stock_split.reset();
  }
  // Fields are told apart by address, as they are members of the one REG buffer. At most one rule
  // runs, after the unit and backorder adjustments above, so it sees their result.
  if (&field == &REG.BESTELD) apply(st, r.ordered_changed());
  else if (&field == &REG.GELEVERD) apply(st, r.delivery_changed());
  else if (&field == &REG.STAFFEL) apply(st, r.break_changed());
  else if (&field == &REG.PRIJS) apply(st, r.price_changed());
  else if (&field == &REG.KORTING) apply(st, r.discount_changed());
  else if (&field == &REG.BEDRAG) apply(st, r.amount_entered());
  else if (&field == &REG.VERBERGEN) apply(st, r.hidden_changed());
  else if (&field == &REG.LEVERDATUM) apply(st, r.delivery_date_changed());
  refresh(st);
}

// The sales history in select mode: a line chosen there gives its article.
void history_select(LineForm& st) {
  // Lives outside the inner scope on purpose: the chosen article has to be read from REG before
  // KeptBuffers puts the form's line back, and can be assigned to REG only after that.
  std::string chosen;
  {
    const KeptBuffers kept;
    ovlogic::set_request(Request::Select);
    ovbase::call_procedure("BrowseArtikelVerkopen", {std::to_string(VKO.RELATIE.value()), ""});
    if (ovlogic::last_response() == rt::ui::Response::Completed) chosen = trimmed(REG.ARTIKEL);
  }
  if (!chosen.empty()) REG.ARTIKEL = chosen;
  refresh(st);
}

// The customer's agreement on the line's article, or on its group: changed where it exists.
void agreement(LineForm& st, bool group) {
  // The key is filled from a cleared buffer, so the parts not set stay empty: a group agreement
  // has no article or currency, an article agreement no group. The arguments of the window below
  // follow the same split. ART must still hold the line's article, as refresh leaves it, for its
  // group.
  PRA.clear();
  PRA.RELATIE = VKO.RELATIE.value();
  if (group) {
    PRA.GROEP = ART.GROEP.value();
  } else {
    PRA.VALUTA = trimmed(VKO.VALUTA);
    PRA.ARTIKEL = trimmed(REG.ARTIKEL);
  }
  const bool exists = Access::PRIJSAFSPRAAK->try_fetch(PRA.RelatieKey) == Status::Ok;
  ovlogic::set_request(exists ? Request::Change : Request::Insert);
  const std::string relation = std::to_string(VKO.RELATIE.value());
  if (group)
    ovbase::call_procedure("UpdateRelatiePrijsAfspraak", {relation, "", "", std::to_string(ART.GROEP.value())});
  else
    ovbase::call_procedure("UpdateRelatiePrijsAfspraak", {relation, trimmed(REG.ARTIKEL), trimmed(VKO.VALUTA), "0"});
  refresh(st);
}

// Ctrl+G and Ctrl+P: one agreement button at a time, for a line with an article outside a view.
void toggle_agreement(LineForm& st, bool group) {
  LineFormView& v = st.view;
  // Pressing the same key again hides the button, while the other key switches to the other button
  // without hiding first. After Ctrl+P, Ctrl+G shows the group agreement and a second Ctrl+G hides
  // it.
  if (v.agreement_shown && v.group_agreement == group) {
    v.agreement_shown = false;
  } else if (!trimmed(REG.ARTIKEL).empty() && v.request != Request::View) {
    v.agreement_shown = true;
    v.group_agreement = group;
  }
  // The rules keep this state as well, because refresh asks them whether a new article has hidden
  // the button again. Without this call the two would disagree.
  if (st.rules) st.rules->set_agreement_hidden(!v.agreement_shown);
  if (st.window != nullptr) st.window->display();
}

void start_side(const char* procedure, std::vector<std::string> arguments, LineForm& st) {
  ovbase::start_procedure(procedure, std::move(arguments));
  refresh(st);
}

std::vector<rt::ui::FormField> line_fields(const std::shared_ptr<LineForm>& st) {
  using rt::ui::FieldSpec;
  // The fields bind to members of this object, while the button actions hold copies of the
  // shared_ptr and so keep it alive as long as the declaration exists.
  LineForm& s = *st;
  const std::string money = "@n-13`2b";
  const std::string quantity = "@n-10`2b";
  const auto display = [](const char* name, const char* prompt, auto& value, const std::string& picture) {
    return rt::ui::FormField{.kind = Kind::Entry, .prompt = prompt, .width = 11, .picture = picture, .name = name,
                             .value = rt::ui::bind(value)};
  };
  const auto button = [](const char* name, const char* text, const char* tip, const char* icon,
                         std::function<void()> action) {
    return rt::ui::FormField{.kind = Kind::Button, .prompt = text, .tooltip = tip, .name = name,
                             .accepted = std::move(action), .same_line = true, .icon = icon};
  };
  // The range runs below zero, so negative quantities can be entered; the stock check leaves a
  // negative delivery alone.
  const auto spin = [&quantity](const char* prompt, rt::FieldBase& field, const char* tip) {
    return rt::ui::FormField{.kind = Kind::Spin, .prompt = prompt, .field = &field, .width = 11, .picture = quantity,
                             .low = -9999999, .high = 9999999, .tooltip = tip, .history = true, .read_only_in_view = true,
                             .entry_width = true};
  };
  std::vector<rt::ui::FormField> f;
  f.push_back(rt::ui::entry({.prompt = "&Regel:", .field = &REG.VERKOOPORDERREGEL, .width = 5, .picture = "@n3"}));
  f.push_back(rt::ui::check({.prompt = "Orderregel &niet afdrukken", .field = &REG.VERBERGEN, .same_line = true}));
  f.push_back(rt::ui::lookup({.prompt = "&Artikel:", .field = &REG.ARTIKEL, .width = 14,
                              .tooltip = "Geef hier een artikelcode op (F9 = selecteren)"},
                             {.key_stroke = rt::ui::plain(rt::ui::KeyCode::F9),
                              .button_tip = "Selecteer een artikel (F9)"}));
  f.push_back(button("?HistorieSelecteren", "", "Kies een artikel uit de verkoophistorie van de klant",
                     "Icons\\database.ico", [st] { history_select(*st); }));
  // Serves as a picture: pressing it does nothing. The icon given here is replaced by refresh
  // according to the favourite's status.
  f.push_back(button("?LOC:FAVORIET", "", "", "~Icons\\thumb_up.ico", [] {}));
  // back() is the field pushed just before, so a line like this has to stay directly behind its
  // push_back.
  f.back().in_view = true;
  f.push_back(display("?LOC:ARTIKELCODEKLANT", "Artikelcode klant:", s.customer_code, ""));
  f.back().width = 14;
  f.push_back(rt::ui::entry({.prompt = "&Omschrijving:", .field = &REG.OMSCHRIJVING, .width = 40}));
  f.push_back(display("?LOC:ADVIESPRIJS", "Adviesprijs:", s.advice, money));
  // Cost and margin show while Ctrl+M holds them, which their tips say.
  for (rt::ui::FormField m : {display("?LOC:KOSTPRIJS", "Kostprijs:", s.cost, money),
                              display("?LOC:MARGE", "Marge:", s.margin, money),
                              display("?LOC:PROCENT", "Marge in %:", s.percent, "@n-8`1~%~b")}) {
    m.tooltip = "(Ctrl+M = tonen/verbergen)";
    f.push_back(std::move(m));
  }
  f.push_back(rt::ui::entry({.prompt = "&Eenheid:", .field = &REG.EENHEID, .width = 4}));
  f.push_back(spin("&Besteld:", REG.BESTELD, "Geef hier het bestelde aantal op"));
  f.push_back(spin("&Levering:", REG.GELEVERD, "Geef hier het aantal op dat met de volgende pakbon wordt geleverd"));
  f.push_back(spin("Bac&korder:", REG.BACKORDER, "Het aantal dat in backorder staat"));
  f.push_back(rt::ui::entry({.prompt = "Reeds geleverd:", .field = &REG.REEDSGELEVERD, .width = 11,
                             .picture = quantity, .history = false}));
  f.push_back(rt::ui::lookup({.prompt = "&Magazijn:", .field = &REG.MAGAZIJN, .width = 4, .picture = "@n3b"}));
  f.back().new_column = true;
  f.push_back({.kind = Kind::Spin, .prompt = "Sta&ffel:", .field = &REG.STAFFEL, .width = 4, .picture = "@n1b",
               .low = 0, .high = 4, .tooltip = "De staffel waarin de prijs valt", .history = true,
               .read_only_in_view = true});
  f.push_back(rt::ui::entry({.prompt = "&Prijs:", .field = &REG.PRIJS, .width = 11, .picture = money}));
  f.push_back(button("?PrijsAfspraak", "Prijsafspraak vastleggen", "Leg een prijsafspraak met de klant vast",
                     "", [st] { agreement(*st, false); }));
  f.push_back(button("?GroepAfspraak", "Groepafspraak vastleggen",
                     "Leg een afspraak met de klant over de artikelgroep vast", "", [st] { agreement(*st, true); }));
  f.push_back({.kind = Kind::Spin, .prompt = "Kortin&g:", .field = &REG.KORTING, .width = 11,
               .picture = Ovlogic::discount_picture(), .low = 0, .high = 100, .history = true,
               .read_only_in_view = true, .entry_width = true});
  f.push_back(rt::ui::entry({.prompt = "Be&drag:", .field = &REG.BEDRAG, .width = 11, .picture = money}));
  f.push_back(rt::ui::lookup({.prompt = "Btw-&code:", .field = &REG.BTWCODE, .width = 4, .picture = "@n3b"},
                             {.argument = "V"}));
  f.push_back(rt::ui::lookup({.prompt = "Omzetreken&ing:", .field = &REG.REKENING, .width = 9,
                              .picture = Ovlogic::SETSCHEMANUMMERSTRING()},
                             {.argument = "W", .button_tip = "Selecteer een omzetrekening (F6)"}));
  f.push_back(rt::ui::check({.prompt = "&Uitgebreide omschrijving vermelden", .field = &REG.OMSCHRIJVINGUITGEBREIDFACTUUR}));
  f.push_back({.kind = Kind::Memo, .field = &REG.OMSCHRIJVINGUITGEBREID, .width = 40, .history = true,
               .read_only_in_view = true, .lines = 4});
  f.push_back({.kind = Kind::Date, .prompt = "Afwijkende leverda&tum:", .field = &REG.LEVERDATUM, .width = 13,
               .picture = "@d6-b", .history = true, .read_only_in_view = true, .calendar = std::string(CON::SELECTDATE),
               .after_text = [st] { return st->rules ? st->rules->delivery_day() : std::string(); }});
  f.push_back(display("?LOC:AFROEPCONTRACT", "Afroep van contract:", s.contract, "@n_8b"));
  f.back().width = 9;
  f.push_back(button("?AfroepWissen", "", "Regel niet meer van het afroepcontract afschrijven", "Icons\\cross.ico",
                     [st] {
                       if (!ovlogic::ask({.title = "Bevestiging",
                                          .text = "Weet u zeker dat u deze orderregel niet wilt afschrijven van het "
                                                  "afroepcontract?",
                                          .icon = rt::MessageIcon::Question,
                                          .buttons = rt::MessageButtons::YesNo}))
                         return;
                       // Clears the link in the buffer and hides the contract fields. OK still
                       // runs apply_call_off on an order, which sets AFROEPCONTRACT to whatever
                       // contract it finds then.
                       REG.AFROEPCONTRACT = 0;
                       st->view.call_off_shown = false;
                       refresh(*st);
                     }));
  f.push_back(button("?AfroepInfo", "", "Toon het afroepcontract", "Icons\\information.ico", [st] {
    start_side("BrowseAfroepContractRegel", {std::to_string(REG.AFROEPCONTRACT.value())}, *st);
  }));
  return f;
}

}  // namespace

// Declares the form without showing it. What does not change while it runs is worked out here
// once; what depends on the line's fields is left to the callbacks, which capture the shared state
// by value.
rt::ui::FormDecl order_line_form(const rt::ui::Call& call) {
  auto st = std::make_shared<LineForm>();
  st->call = call;
  st->opening = line_opening();
  const std::uint8_t status = static_cast<std::uint8_t>(VKO.STATUS.value());
  const Request request = call.request;
  LineFormView& v = st->view;
  v.request = request;
  v.refused = [call](std::int16_t right) { return call.is_refused(right); };
  v.agreement_window = present("UpdateRelatiePrijsAfspraak");
  // Buttons whose window is not present are listed by name, and line_states disables them. One
  // procedure can serve two buttons, as BrowseArtikelVerkopen does.
  for (const auto& [button, procedure] : {std::pair{"?HistorieSelecteren", "BrowseArtikelVerkopen"},
                                          {"?HistorieVerkoop", "BrowseArtikelVerkopen"},
                                          {"?HistorieInkoop", "BrowseArtikelHistorieInkopen"},
                                          {"?Voorraad", "BrowseVoorraadInfo"},
                                          {"?Serienummers", "BrowseSerienummerVerkoop"},
                                          {"?AfroepInfo", "BrowseAfroepContractRegel"}})
    if (!present(procedure)) v.absent.emplace_back(button);
  v.reeds_geleverd = !REG.REEDSGELEVERD.value().is_zero();
  v.call_off_shown = REG.AFROEPCONTRACT.value() != 0;
  // Read here rather than taken from the caller's buffer: the grid leaves only the line and the order.
  v.composed = request == Request::Change && article_facts(trimmed(REG.ARTIKEL)).composed;
  // An invoice that cannot be fetched or has NUMMER 0 counts as open, which leaves the serial
  // numbers reachable while viewing. With a number they are closed in a view.
  if (request == Request::View && REG.VERKOOPFACTUUR.value() != 0) {
    VKF.clear();
    VKF.ID = REG.VERKOOPFACTUUR.value();
    v.on_open_invoice = Access::VERKOOPFACTUUR->try_fetch(VKF.IDkey) != Status::Ok || VKF.NUMMER.value() == 0;
  }
  // The customer's own article code is shown if the relation exists and asks for it. Relation 0 is
  // ruled out before the fetch.
  REL.NUMMER = VKO.RELATIE.value();
  v.customer_code = VKO.RELATIE.value() != 0 && Access::RELATIE->try_fetch(REL.NummerKey) == Status::Ok &&
                    REL.ARTIKELCODEKLANTTONEN.value() != 0;
  st->caps_unit = trimmed(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "CAPSeenheid")) == "1";
  // A failure is not reported here, as UpdateVerkoopOrderRegel has tried the same start before and
  // shown its message.
  if (ovlogic::Outcome<LineRules> rules = LineRules::start(ask_or_tell)) st->rules.emplace(std::move(*rules.value));

  rt::ui::FormDecl f;
  f.procedure = "UpdateVerkoopOrderRegel";
  f.access = Access::REGEL;
  f.relate = Relate::REGEL;
  f.captions = {line_caption(Request::View, status), line_caption(Request::Insert, status),
                line_caption(Request::Change, status)};
  f.tabs = {{.text = "Algemeen", .fields = line_fields(st)}};
  f.ok_tip = "Orderregel opslaan en venster sluiten";
  f.buttons = {
      {.name = "?HistorieVerkoop", .text = "&Historie", .tooltip = "Toon de verkoophistorie van het artikel (F3)",
       .key = rt::ui::plain(rt::ui::KeyCode::F3), .action = [st] {
         start_side("BrowseArtikelVerkopen", {std::to_string(VKO.RELATIE.value()), trimmed(REG.ARTIKEL)}, *st);
       }, .icon = "Icons\\database_go.ico"},
      {.name = "?HistorieInkoop", .text = "&Historie", .tooltip = "Toon de inkoophistorie van het artikel",
       .action = [st] { start_side("BrowseArtikelHistorieInkopen", {trimmed(REG.ARTIKEL)}, *st); },
       .icon = "~Icons\\database_get.ico"},
      {.name = "?Voorraad", .text = "&Voorraad", .tooltip = "Toon de voorraad van het artikel (F4)",
       .key = rt::ui::plain(rt::ui::KeyCode::F4),
       .action = [st] { start_side("BrowseVoorraadInfo", {trimmed(REG.ARTIKEL)}, *st); }},
      {.name = "?Serienummers", .text = "&Serienummers", .tooltip = "Serienummers van deze regel",
       .action = [st] {
         ovbase::call_procedure("BrowseSerienummerVerkoop", {});
         refresh(*st);
       }},
  };
  using rt::ui::modifier::Ctrl;
  const auto ctrl = [](char c) { return rt::ui::Keystroke{rt::ui::letter(c), Ctrl}; };
  f.hot_keys = {
      {.key = ctrl('G'), .action = [st] { toggle_agreement(*st, true); }},
      {.key = ctrl('P'), .action = [st] { toggle_agreement(*st, false); }},
      {.key = ctrl('I'), .action = [st] {
         // Read from the user's own rights as the frame loaded them.
         if (GLO::USERBEVOEGDHEID[right_purchase_history].load() != 0) return;
         st->view.purchase_history = !st->view.purchase_history;
         if (st->window != nullptr) st->window->display();
       }},
      {.key = ctrl('M'), .action = [st] {
         if (!st->rules) return;
         // Hiding cost and margin takes no right; showing them requires right_margin.
         if (st->rules->margin_shown()) st->rules->show_margin(false);
         else if (!st->call.is_refused(right_margin)) st->rules->show_margin(true);
         refresh(*st);
       }},
      {.key = ctrl('S'), .action = [st] {
         if (st->window == nullptr) return;
         rt::ui::Window& w = *st->window;
         const rt::ui::ControlId id = w.id_of(control(REG.VERKOOPORDERREGEL));
         // Gives the line number a picture with decimals and more width, so that a sub-line number
         // such as 2.01 can be read in full.
         w.change(id).picture = "@n5`2";
         w.change(id).width = 8;
         w.display();
       }},
  };
  // For a change on an online order the number of the line is put in a global by the first
  // function and set back to 0 by the second.
  if (request == Request::Change && VKO.ONLINE.value() != 0)
    f.saved_key = {[] { B2B::SAVEREGELNUMMER = REG.VERKOOPORDERREGEL.value(); },
                   [] { B2B::SAVEREGELNUMMER = Decimal(0); }};
  f.prime = [] {
    // Gives a new line its order and number. Should no number be available it becomes 0, but
    // UpdateVerkoopOrderRegel has already turned that case away before the form opens.
    const ovlogic::Outcome<Decimal> n = new_line_number(static_cast<std::int32_t>(VKO.NUMMER.value()));
    REG.VERKOOPORDER = VKO.NUMMER.value();
    REG.VERKOOPORDERREGEL = n ? *n : Decimal(0);
  };
  f.before_show = [st, request, status](rt::ui::Window& w) {
    // From here on refresh and apply can reach the controls; until then they skip the window.
    st->window = &w;
    Ovlogic::WIJZIGINVOERKORTING(w, w.id_of(control(REG.KORTING)));
    w.select(w.id_of(first_focus(request, status)));
  };
  // After before_show: the rules take the line as it stands before anything refreshes it.
  f.on_open = [st, status] {
    // Taken before the adjustments below, so the snapshot holds the line's own values and not the
    // ones set for a quote.
    st->opening = line_opening();
    // A quote has no delivery of its own: 5 ordered becomes delivery 5 with backorder and earlier
    // delivery 0. Its delivery and backorder fields are disabled to match.
    if (status == status_quote) {
      REG.GELEVERD = REG.BESTELD.value();
      REG.BACKORDER = Decimal(0);
      REG.REEDSGELEVERD = Decimal(0);
    }
    if (st->caps_unit) REG.EENHEID = rt::upper(REG.EENHEID.get_text());
    if (st->rules) {
      st->rules->accept_line();
      apply(*st, st->rules->break_setup());
      apply(*st, st->rules->after_calculation());
    }
    refresh(*st);
  };
  f.on_user_accepted = [st](const rt::FieldBase& field) { user_accepted(*st, field); };
  // Evaluated from the view at the moment of the call, so changing the view and displaying the
  // window again is enough to update the controls.
  f.control_states = [st] { return line_states(st->view); };
  f.before_store = [st, request]() -> rt::ui::Verdict {
    if (request == Request::View) return rt::ui::passed();
    // Stock comes before the contract because it can lower the delivery the contract is tested
    // against. With 6 left on the contract and a delivery of 10 lowered to 5, the next OK passes
    // both.
    if (const std::optional<rt::Message> lowered = lower_delivery_to_stock(st->opening)) {
      // Remembers the figures the check left, so that user_accepted can tell its backorder from
      // one the user typed. accept_line then has the rules take the lowered quantities as their
      // starting point.
      st->stock_split = LineForm::StockSplit{REG.BESTELD.value(), REG.GELEVERD.value(), REG.BACKORDER.value()};
      if (st->rules) st->rules->accept_line();
      ovlogic::tell(*lowered);
      refresh(*st);
      return rt::ui::refuse(control(REG.GELEVERD));
    }
    const bool drawn = apply_call_off([](const rt::Message& m) { ovlogic::tell(m); });
    // The contract may have been attached or released just now. The window is refreshed before the
    // verdict, so that a price taken from the contract is visible even when the line is refused.
    st->view.call_off_shown = REG.AFROEPCONTRACT.value() != 0;
    refresh(*st);
    return drawn ? rt::ui::passed() : rt::ui::refuse(control(REG.GELEVERD));
  };
  f.on_save = [st, request] {
    // Returning false reports the save as failed, so the message comes first to tell the user why
    // the window stays with the line.
    if (line_saved(request, st->opening)) return true;
    ovlogic::tell({.title = "Fout", .text = "De orderregel kan niet worden vastgelegd.", .icon = rt::MessageIcon::Stop});
    return false;
  };
  return f;
}

}  // namespace ovtrade::orders

void UpdateVerkoopOrderRegel() {
  using namespace ovtrade::orders;
  using rt::ui::Response;
  ovlogic::run_window({Relate::REGEL, Relate::ARTIKEL, Relate::VOORRAAD, Relate::SERIENUMMER, Relate::FAVORIET,
                       Relate::VERKOOPAFROEPREGEL, Relate::SAMENSTELLING, Relate::PRIJSAFSPRAAK, Relate::RELATIE,
                       Relate::VERKOOPFACTUUR},
                      Ovtrade::settings(), [](const rt::ui::Call& taken) {
    // A copy, because the request may be turned into View and the form has to receive the adjusted
    // one.
    rt::ui::Call call = taken;
    call.request = line_request(call.request);
    if (call.request == Request::Delete) {
      // Taken before the deletion, which needs the old article and warehouse after the record
      // itself is gone.
      const LineOpening opening = line_opening();
      rt::ErrorObject& errors = Access::REGEL->errors();
      // Message 11 is put to the user, and an answer that does not come back as Benign leaves the
      // line alone.
      if (errors.show_as(11, errors.message_text(11)) != rt::Severity::Benign) return Response::Cancelled;
      if (delete_line(opening)) return Response::Completed;
      ovlogic::tell({.title = "Fout", .text = "De orderregel kan niet worden verwijderd.", .icon = rt::MessageIcon::Stop});
      return Response::Cancelled;
    }
    if (call.request == Request::Insert) {
      // A trial run: the number is thrown away, as the form's prime asks for it again. It turns a
      // failure into a message in place of a form with line number 0.
      const ovlogic::Outcome<Decimal> n = new_line_number(static_cast<std::int32_t>(VKO.NUMMER.value()));
      if (!n) {
        ovlogic::tell({.title = "Fout", .text = n.message, .icon = rt::MessageIcon::Stop});
        return Response::Cancelled;
      }
    }
    // Also tried just for its outcome; order_line_form starts the rules it keeps itself.
    if (const ovlogic::Outcome<LineRules> rules = LineRules::start(ask_or_tell); !rules) {
      ovlogic::tell({.title = "Fout", .text = rules.message, .icon = rt::MessageIcon::Stop});
      return Response::Cancelled;
    }
    const Response answer = rt::ui::run_form(order_line_form(call), call);
    // A view reports Cancelled however it was closed, so the caller does not take the line for
    // changed.
    return call.request == Request::View ? Response::Cancelled : answer;
  });
}
