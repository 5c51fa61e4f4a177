/*
 * Carries a sales order through its life: inserting and discarding it, confirming it, moving lines
 * to and from backorder, totalling it, checking it before delivery and taking in portal changes.
 * The order in hand is the record in VKO's buffer, and walks over its lines overwrite REG, so a
 * caller must not count on its own line still being there. Confirmation runs in two steps: one
 * function asks and collects decisions, another writes them. Functions that change lines recompute
 * the stock claims of the touched articles and warehouses before they commit. Questions go through
 * a passed-in asker, so the rules need no window.
 */
#include "ovlogic/sales_orders.h"

#include <pugixml.hpp>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/dictionary/sync_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/document_rules.h"
#include "ovlogic/numbering.h"
#include "ovlogic/reservations.h"
#include "ovlogic/settings.h"
#include "ovlogic/stock.h"
#include "runtime/core/date.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"

namespace ovlogic {

namespace {

using rt::Decimal;
using rt::data::Status;
using Pairs = std::set<std::pair<std::string, std::uint8_t>>;

std::string trimmed(std::string_view text) { return rt::rtrimmed(text); }
std::string trimmed(const rt::FieldBase& field) { return rt::rtrimmed(field); }

std::string shown_line_number(const Decimal& number) { return number.normalized().to_string(); }

// Gives 0 when the setting's text does not parse as a number, so callers need no separate case for
// a missing one.
std::int64_t setting_number(std::string_view key) {
  const std::optional<Decimal> n = Decimal::parse(trimmed(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), key)));
  return n ? n->to_int() : 0;
}

// Replaces the contents of REG, also when the line is not found. Callers change fields and update
// straight after it, because the update writes the record that is in the buffer.
bool fetch_line(std::int32_t order, const Decimal& number) {
  REG.clear();
  REG.VERKOOPORDER = order;
  REG.VERKOOPORDERREGEL = number;
  return Access::REGEL->try_fetch(REG.OrderKey) == Status::Ok;
}

// The order's relation into the RELATIE buffer, or a cleared buffer; false without one.
bool read_relation() {
  // The buffer is cleared before the read and again after a failed one, so that callers may test
  // REL's fields without checking the result: they see zeros, not the previous relation's values.
  REL.clear();
  REL.NUMMER = VKO.RELATIE.value();
  if (VKO.RELATIE.value() != 0 && Access::RELATIE->try_fetch(REL.NummerKey) == Status::Ok) return true;
  REL.clear();
  return false;
}

// The claims of every (article, warehouse) of `touched` again, then the commit.
bool commit(rt::Transaction& tx, const Pairs& touched) {
  // The claims are recomputed before the commit, so they stand or fall with the line changes.
  // Because the pairs form a set, ten lines of one article and warehouse cost one refresh.
  // Warehouse 0 means that the line draws on no stock, and callers may leave such pairs in.
  for (const auto& [article, warehouse] : touched)
    if (warehouse != 0 && !refresh_stock_claims(article, warehouse)) return false;
  return tx.commit() == Status::Ok;
}

const char* const not_written = "De orderregels kunnen niet worden vastgelegd.";

// The default text serves store failures; a rule that the user can act on passes its own reason.
LinesWritten refused(std::string why = not_written) { return {.written = false, .refused = std::move(why)}; }

// No is the default answer, so confirming without reading changes nothing.
bool yes_no(const Asker& ask, std::string title, std::string text) {
  return ask({.title = std::move(title), .text = std::move(text), .icon = rt::MessageIcon::Question,
              .buttons = rt::MessageButtons::YesNo, .default_answer = rt::MessageAnswer::No});
}

}  // namespace

// Returns a copy of the lines in key order. Callers can then fetch, renumber or delete records
// while looping over it, which would disturb a walk over the table itself.
std::vector<SalesLine> sales_order_lines(std::int32_t number) {
  std::vector<SalesLine> out;
  rt::FileManager& lines = *Access::REGEL;
  // The position in REGEL is kept and restored because a caller may itself be in the middle of
  // browsing the lines.
  const rt::FileManager::State kept = lines.save_state();
  REG.clear();
  REG.VERKOOPORDER = number;
  // With just the order filled in after the clear, the line number is zero and the walk starts at
  // the order's first line. It ends at the first record of another order.
  lines.set_from(REG.OrderKey);
  while (lines.try_next() == Status::Ok && REG.VERKOOPORDER.value() == number)
    out.push_back({REG.VERKOOPORDERREGEL.value(), trimmed(REG.ARTIKEL), static_cast<std::uint8_t>(REG.MAGAZIJN.value()),
                   REG.BESTELD.value(), static_cast<std::int32_t>(REG.VERKOOPPAKBON.value()), REG.BACKORDER.value(),
                   REG.REEDSGELEVERD.value()});
  lines.restore_state(kept);
  return out;
}

// Unlike the commit helper this leaves the transaction alone, so it can run as one step inside a
// larger one. It stops at the first failure, and the caller must then not commit.
bool refresh_sales_claims(const std::vector<SalesLine>& lines) {
  Pairs pairs;
  for (const SalesLine& l : lines)
    if (l.warehouse != 0) pairs.emplace(l.article, l.warehouse);
  for (const auto& [article, warehouse] : pairs)
    if (!refresh_stock_claims(article, warehouse)) return false;
  return true;
}

// Expects the other header fields to be in VKO already. The status becomes an order just for mode
// 0 with a relation filled in; otherwise the status that the caller set stays.
Outcome<std::int64_t> insert_sales_order(std::uint8_t mode) {
  VKO.DATUM = GLO::BOEKINGSDATUM.load();
  if (VKO.RELATIE.value() != 0 && mode == 0) VKO.STATUS = sales_status_order;
  return insert_numbered(*Access::VERKOOPORDER, VKO.NummerKey,
                         {.floor = setting_number("EersteVerkooporder"), .checked = false});
}

bool discard_sales_order(std::int32_t number) {
  // A new order is stored before it is reserved: one that another session reserved meanwhile
  // is that session's now. The reservation taken here is ours again where we had it already.
  if (!reserve_quietly("VKO", number)) return false;
  // Declared before the transaction, so it is destroyed after it: the reservation is given up once
  // the transaction has ended, on each way out, including the early returns.
  struct Release {
    std::int32_t number;
    ~Release() { Ovlogic::UPDATEIPHOLD("VKO", number, 3); }
  } release{number};
  rt::Transaction tx({Access::VERKOOPORDER, Access::REGEL, Access::VOORRAAD});
  if (tx.status() != Status::Ok) return false;
  // The lines are copied before they are deleted, because their articles and warehouses are needed
  // afterwards to recompute the claims.
  const std::vector<SalesLine> lines = sales_order_lines(number);
  for (const SalesLine& l : lines)
    if (!fetch_line(number, l.number) || Access::REGEL->try_delete_record() != Status::Ok) return false;
  // The header goes after its lines and the claims are refreshed last, when neither counts any
  // more. A failure at one of these steps returns before the commit.
  VKO.NUMMER = number;
  if (Access::VERKOOPORDER->try_fetch(VKO.NummerKey) != Status::Ok ||
      Access::VERKOOPORDER->try_delete_record() != Status::Ok)
    return false;
  if (!refresh_sales_claims(lines)) return false;
  return tx.commit() == Status::Ok;
}

// Decides and asks but writes nothing: the answers are gathered in the result for
// write_sales_confirmation. The tests use the status the order came in with, so a quote that
// becomes an order here is not also asked about moving to backorder in the same run.
Confirmation confirm_sales_order(const OkChoices& choices, const Asker& ask) {
  Confirmation c;
  const std::uint8_t status = static_cast<std::uint8_t>(VKO.STATUS.value());
  c.status = status;
  bool check_stock = false;
  if (status == sales_status_quote && choices.quote_to_order) {
    check_stock = true;
    c.status = sales_status_order;
    c.close_quote_off = true;
  } else if (status == sales_status_portal && choices.accept_portal) {
    check_stock = true;
    c.status = sales_status_order;
  }
  if (status == sales_status_web && choices.approve_web) {
    check_stock = true;
    c.status = sales_status_order;
  }
  if (check_stock) {
    // Set even when control 'G' skips the comparison below, because the claims must still be
    // recomputed once the order has its new status.
    c.stock_checked = true;
    const std::string control = trimmed(GLO::VOORRAADCONTROLE.get());
    // 'G' compares nothing, 'B' puts short lines in backorder and tells the user, and other values
    // ask for each short line.
    if (control != "G") {
      // Lines of one article and warehouse draw on one free stock, in line order.
      std::map<std::pair<std::string, std::uint8_t>, Decimal> free;
      for (const SalesLine& l : sales_order_lines(VKO.NUMMER.value())) {
        if (l.warehouse == 0) continue;
        const auto at = std::pair{l.article, l.warehouse};
        // Read once for each article and warehouse and then counted down here, since the stored
        // figure does not change while the questions are being asked.
        if (!free.contains(at)) free[at] = Ovlogic::GETVOORRAADBESCHIKBAAR(l.warehouse, l.article);
        if (free[at] >= l.ordered) {
          // Example: 10 free and lines of 6, 5 and 3. The first leaves 4, the second is short. Put
          // in backorder it takes nothing, so the third still fits and leaves 1. If the user keeps
          // the second line, free drops to -1 and the third is short as well.
          free[at] -= l.ordered;
          continue;
        }
        const std::string n = shown_line_number(l.number);
        bool put = true;
        // It says what was done: told once the write has done it.
        if (control == "B")
          c.notices.push_back({.title = "Onvoldoende voorraad", .text = "Orderregel " + n + " is in backorder gezet",
                               .icon = rt::MessageIcon::Warning});
        else
          put = yes_no(ask, "Onvoldoende voorraad", "Wilt u orderregel " + n + " in backorder zetten?");
        if (put) c.back_orders.push_back(l.number);
        else free[at] -= l.ordered;
      }
    }
    if (status == sales_status_quote)
      c.dated_today = yes_no(ask, "Bevestiging", "Wilt u de offerte-/orderdatum op vandaag zetten?");
  }
  // Tests the status as it was on entry, so this question is put for something that already was an
  // order.
  if (choices.to_backorder && status == sales_status_order &&
      yes_no(ask, "Bevestiging", "Weet u zeker dat u deze order wilt verplaatsen naar de backorders?"))
    c.status = sales_status_backorder;
  if (status == sales_status_backorder && choices.lines_empty &&
      yes_no(ask, "Backorder afsluiten", "Wilt u de backorder afhandelen, en naar de historie verplaatsen?")) {
    c.status = sales_status_done;
    c.unblock = true;
  }
  return c;
}

// Writes what confirm_sales_order decided, for the order in VKO's buffer. It opens no transaction
// of its own, so a caller that wants all or nothing must have one open and drop it when this
// returns false. The header goes first, because the claims refreshed at the end depend on its
// status.
bool write_sales_confirmation(const Confirmation& c) {
  const std::int32_t number = VKO.NUMMER.value();
  const bool status_changed = c.status != VKO.STATUS.value();
  if (status_changed || c.changes()) {
    VKO.STATUS = c.status;
    if (c.close_quote_off) VKO.SLUITEN = 0;
    if (c.dated_today) VKO.DATUM = rt::today();
    if (c.unblock) VKO.BLOKKADE = 0;
    if (Access::VERKOOPORDER->try_update() != Status::Ok) return false;
  }
  for (const Decimal& line : c.back_orders) {
    if (!fetch_line(number, line)) return false;
    // The whole ordered quantity goes to backorder, whatever was set for delivery: ordered 5 with
    // 2 to deliver becomes 0 and 5.
    REG.GELEVERD = Decimal(0);
    REG.BACKORDER = REG.BESTELD.value();
    if (Access::REGEL->try_update() != Status::Ok) return false;
  }
  // What the lines claim follows the header's status: report every line with a warehouse.
  return !(status_changed || c.stock_checked) || refresh_sales_claims(sales_order_lines(number));
}

// Method 0 and an unknown method both count as not manual. VZW's buffer is overwritten.
bool manual_shipping_costs(std::int64_t method) {
  VZW.clear();
  VZW.NUMMER = method;
  return method != 0 && Access::VERZENDWIJZE->try_fetch(VZW.NummerKey) == Status::Ok &&
         VZW.VERZENDKOSTENHANDMATIG.value() != 0;
}

// Brings the header's fields in line with each other in VKO's buffer; storing them is left to the
// caller. REL holds the order's relation afterwards, or is cleared when there is none.
void settle_sales_header(bool web_approved) {
  // A typed amount survives only under a method with manual costs; otherwise it would linger after
  // the user switches to another method.
  if (!manual_shipping_costs(VKO.VERZENDWIJZE.value())) VKO.VERZENDKOSTEN = Decimal(0);
  const auto status = static_cast<std::uint8_t>(VKO.STATUS.value());
  if ((status == sales_status_web || status == sales_status_portal) && !web_approved) VKO.BLOKKADE = 1;
  if (VKO.RELATIE.value() == 0) VKO.PERSOON = 0;
  read_relation();
  // A contact that no longer exists or belongs to another relation is dropped, which happens when
  // the relation is changed after the contact was chosen.
  if (VKO.PERSOON.value() != 0) {
    PER.clear();
    PER.NUMMER = VKO.PERSOON.value();
    if (Access::PERSOON->try_fetch(PER.NummerKey) != Status::Ok || PER.RELATIE.value() != VKO.RELATIE.value())
      VKO.PERSOON = 0;
  }
  delivery_not_before(VKO.LEVERDATUM, VKO.DATUM);
}

// Copies from REL without reading it, so the new relation must already be in that buffer. Payment
// terms, shipping method and region keep the order's value where the relation has none.
void take_relation_after_repricing() {
  if (REL.BETALINGSCONDITIE.value() != 0) VKO.BETALINGSCONDITIE = REL.BETALINGSCONDITIE.value();
  if (REL.VERZENDWIJZE.value() != 0) VKO.VERZENDWIJZE = REL.VERZENDWIJZE.value();
  if (!trimmed(REL.RAYON).empty()) VKO.RAYON = REL.RAYON.get_text();
  // Address and discount are taken over even when they are zero, since those of the former
  // relation must not stay on the order.
  VKO.AFLEVERADRES = REL.AFLEVERADRES.value();
  VKO.KORTING = REL.KORTINGORDERFACTUUR.value();
  const std::string keep_contact = trimmed(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "PresetContactPersoonOfferte"));
  VKO.PERSOON = keep_contact == "0" ? REL.CONTACTPERSOON.value() : 0;
}

// Gives 0 when the order does not have the order status, or when its relation or that relation's
// group cannot be read.
std::int32_t advance_invoice_account() {
  if (VKO.STATUS.value() != sales_status_order || !read_relation()) return 0;
  GRP.clear();
  GRP.NUMMER = REL.GROEP.value();
  if (Access::GROEP->try_fetch(GRP.NummerKey) != Status::Ok) return 0;
  return static_cast<std::int32_t>(GRP.REKENINGVOORSCHOTNOTA.value());
}

// Moves the delivery quantity of each line that is not on a packing slip to its backorder, all in
// one transaction. A line with 3 to deliver and 2 in backorder ends with 0 and 5.
LinesWritten sales_lines_to_backorder(std::int32_t order) {
  rt::Transaction tx({Access::REGEL, Access::VOORRAAD});
  if (tx.status() != Status::Ok) return refused();
  Pairs touched;
  for (const SalesLine& l : sales_order_lines(order)) {
    if (l.slip != 0) continue;
    if (!fetch_line(order, l.number)) return refused();
    if (!REG.GELEVERD.value().is_zero()) {
      REG.BACKORDER = REG.BACKORDER.value() + REG.GELEVERD.value();
      REG.GELEVERD = Decimal(0);
    }
    if (Access::REGEL->try_update() != Status::Ok) return refused();
    touched.emplace(l.article, l.warehouse);
  }
  return commit(tx, touched) ? LinesWritten{.written = true} : refused();
}

// Works in two passes. The first asks about short lines and collects the numbers to take; the
// second writes them. No dialog is open while the transaction is held.
LinesWritten sales_lines_from_backorder(std::int32_t order, const Asker& ask) {
  const std::string control = trimmed(GLO::VOORRAADCONTROLE.get());
  // The free stock of each article and warehouse, read once for all its lines.
  std::map<std::pair<std::string, std::uint8_t>, Decimal> available;
  std::vector<Decimal> taken;
  for (const SalesLine& l : sales_order_lines(order)) {
    // A line on a packing slip keeps what it delivered: its rest went on in a line of its own
    // when the slip was made, and that one is taken from backorder here.
    if (l.back_order.is_zero() || l.slip != 0) continue;
    if (l.warehouse != 0 && control != "G") {
      const auto at = std::pair{l.article, l.warehouse};
      if (!available.contains(at)) available[at] = Ovlogic::GETVOORRAADBESCHIKBAAR(l.warehouse, l.article);
      // Short when the free stock cannot cover what the line has open (it claims that already).
      const Decimal open = l.ordered - l.earlier;
      // The free stock already has this line's claim taken off, so the claim is added back before
      // comparing. Ordered 10 with 4 delivered earlier leaves 6 open: with -2 free, 4 is less than
      // 6 and the line is short; with 0 free, 6 covers 6 and it is not.
      const bool short_of = available[at] + open < open;
      const std::string n = shown_line_number(l.number);
      if (short_of && control == "B") {
        ask({.title = "Onvoldoende voorraad", .text = "Regel " + n + " kan niet uit backorder worden gehaald.",
             .icon = rt::MessageIcon::Stop});
        continue;
      }
      if (short_of && !ask({.title = "Bevestiging",
                            .text = "Er is onvoldoende voorraad, wilt u regel " + n + " uit backorder halen?",
                            .icon = rt::MessageIcon::Question, .buttons = rt::MessageButtons::YesNo}))
        continue;
    }
    taken.push_back(l.number);
  }
  rt::Transaction tx({Access::REGEL, Access::VOORRAAD});
  if (tx.status() != Status::Ok) return refused();
  Pairs touched;
  for (const Decimal& number : taken) {
    if (!fetch_line(order, number)) return refused();
    // Adds the backorder quantity that the freshly fetched record holds: 1 to deliver and 4 in
    // backorder become 5 and 0. The backorder must be read before it is set to zero.
    REG.GELEVERD = REG.GELEVERD.value() + REG.BACKORDER.value();
    REG.BACKORDER = Decimal(0);
    if (Access::REGEL->try_update() != Status::Ok) return refused();
    touched.emplace(trimmed(REG.ARTIKEL), static_cast<std::uint8_t>(REG.MAGAZIJN.value()));
  }
  return commit(tx, touched) ? LinesWritten{.written = true} : refused();
}

LinesWritten make_room_in_sales_order(std::int32_t order, const Decimal& after) {
  std::vector<SalesLine> lines = sales_order_lines(order);
  // The selected line's sub-lines stay under it.
  std::erase_if(lines, [&after](const SalesLine& l) { return l.number.truncate(0) <= after.truncate(0); });
  if (lines.empty()) return {.written = true};
  if (lines.back().number + Decimal(1) > Decimal(999))
    return refused("Er is geen ruimte voor een nieuwe regel: de laatste regel heeft al nummer 999.");
  const bool portal = VKO.ONLINE.value() != 0;
  const rt::OpenGuard use({Access::SERIENUMMER});
  if (!use) return refused();
  rt::Transaction tx({Access::REGEL, Access::SERIENUMMER});
  if (tx.status() != Status::Ok) return refused();
  // From the last line back, so that each number is free when a line takes it.
  for (auto l = lines.rbegin(); l != lines.rend(); ++l) {
    const Decimal moved = l->number + Decimal(1);
    if (!fetch_line(order, l->number)) return refused();
    // The portal's change message names the line's number before the move.
    if (portal) B2B::SAVEREGELNUMMER = l->number;
    REG.VERKOOPORDERREGEL = moved;
    const Status written = Access::REGEL->try_update();
    // Reset before the result is looked at, so that a failed update does not leave the old number
    // behind for a later, unrelated change of a line.
    B2B::SAVEREGELNUMMER = Decimal(0);
    if (written != Status::Ok) return refused();
    SER.clear();
    SER.VERKOOPORDER = order;
    SER.VERKOOPREGEL = l->number;
    // The serial numbers are collected first and updated afterwards. Updating changes the line
    // number that the walk selects on, so doing both at once could upset the walk.
    std::vector<std::string> serials;
    Access::SERIENUMMER->set_from(SER.VerkoopKey);
    while (Access::SERIENUMMER->try_next() == Status::Ok && SER.VERKOOPORDER.value() == order &&
           SER.VERKOOPREGEL.value() == l->number)
      serials.push_back(SER.NUMMER.str());
    for (const std::string& serial : serials) {
      SER.clear();
      SER.NUMMER = serial;
      if (Access::SERIENUMMER->try_fetch(SER.NummerKey) != Status::Ok) return refused();
      SER.VERKOOPREGEL = moved;
      if (Access::SERIENUMMER->try_update() != Status::Ok) return refused();
    }
  }
  if (tx.commit() != Status::Ok) return refused();
  return {.written = true};
}

// The larger in size of what is being delivered and what is still open. Ordered 10 with 4
// delivered earlier leaves 6: delivering 8 gives 8, delivering 2 gives 6. Absolute values make
// this work for returns too, where -8 outweighs -6.
Decimal amount_basis(const Decimal& ordered, const Decimal& delivered, const Decimal& earlier) {
  const Decimal still = ordered - earlier;
  return delivered.abs() > still.abs() ? delivered : still;
}

namespace {

Decimal tenth() { return *Decimal::parse("0.1"); }

// The line's article in ART's buffer, read when the buffer holds another; false when the line
// has none or it is not found.
bool line_article_in_buffer() {
  const std::string code = trimmed(REG.ARTIKEL);
  if (code.empty()) return false;
  // Consecutive lines often share an article, so a match spares a read. On a failed read the
  // buffer is cleared, so the former article's price cannot be used for this line.
  if (rt::compare_nocase(trimmed(ART.CODE), code) == 0) return true;
  ART.clear();
  ART.CODE = code;
  const rt::OpenGuard use(*Access::ARTIKEL, {.report = false});
  if (use && Access::ARTIKEL->try_fetch(ART.CodeKey) == Status::Ok) return true;
  ART.clear();
  return false;
}

}  // namespace

// Works on the line in REG, with amounts in the order's currency. An amount of 80 and a cost of 60
// give a margin of 20 and 25.0 percent.
Margin line_margin(const CurrencyRate& rate) {
  const Decimal basis = amount_basis(REG.BESTELD.value(), REG.GELEVERD.value(), REG.REEDSGELEVERD.value());
  Decimal cost(0);
  // A line with a warehouse date or a packing slip keeps the cost price stored on it; later price
  // changes of the article must not alter its margin. Other lines take the article's present price
  // over the amount basis, and without an article or price the cost is 0.
  if (rt::DateNum(REG.MAGAZIJNDATUM) != 0 || REG.VERKOOPPAKBON.value() != 0)
    cost = REG.MAGAZIJNPRIJS.value();
  else if (line_article_in_buffer() && !ART.MAGAZIJNPRIJS.value().is_zero())
    cost = component_share(ART.MAGAZIJNPRIJS.value(), basis, ART.EENHEIDPRIJS.value(),
                           REG.EENHEIDPRIJSVERMENIGVULDIGING.value() != 0);
  // Cost prices are in the base currency and the line amount is not, so the cost is converted
  // before the two are subtracted. It is rounded to cents here, not to the currency's own step.
  if (!rate.base && rate.rate != Decimal(1)) {
    CurrencyRate in_cents = rate;
    in_cents.rounding = cent();
    cost = from_base(cost, in_cents);
  }
  Margin out;
  out.cost = cost.round(2);
  out.margin = (REG.BEDRAG.value() - out.cost).round(2);
  // An amount of zero would divide by zero, so its percentage is shown as 0.
  out.percent = REG.BEDRAG.value().is_zero() ? Decimal(0).round(1)
                                             : ROUND(out.margin * Decimal(100) / REG.BEDRAG.value(), tenth());
  return out;
}

// Adds up the stored lines of the order in VKO's buffer, leaving out those on a packing slip when
// whole_order is false. Without a known currency rate it computes as if the order were in the base
// currency, rounded to cents.
OrderTotals order_totals(bool whole_order) {
  OrderTotals t;
  const rt::OpenGuard use({Access::ARTIKEL}, {.report = false, .keep_position = true});
  const rt::FileManager::State kept_lines = Access::REGEL->save_state();
  const Outcome<CurrencyRate> rate = currency_rate(trimmed(VKO.VALUTA));
  const CurrencyRate base{.rate = Decimal(1), .rounding = cent(), .base = true};
  VatDocument document{.discount_percent = Decimal(VKO.KORTING.value()),
                                .rounding = rate ? rate->rounding : cent()};
  const std::int32_t order = VKO.NUMMER.value();
  REG.clear();
  REG.VERKOOPORDER = order;
  Access::REGEL->set_from(REG.OrderKey);
  while (Access::REGEL->try_next() == Status::Ok && REG.VERKOOPORDER.value() == order) {
    if (!whole_order && REG.VERKOOPPAKBON.value() != 0) continue;
    const Margin m = line_margin(rate ? *rate : base);  // reads the line's article into ART
    // ART can still hold an earlier line's article, for instance when this line has none, so the
    // codes must match before weight and volume are counted.
    const bool article = rt::compare_nocase(trimmed(ART.CODE), trimmed(REG.ARTIKEL)) == 0 && !trimmed(REG.ARTIKEL).empty();
    t.subtotal += REG.BEDRAG.value();
    t.cost += m.cost;
    t.back_orders += REG.BACKORDER.value();
    // Positive and negative costs are kept apart: costs of 100 and -30 give 100 debit, 30 credit
    // and a difference of 70.
    if (m.cost.sign() > 0) t.debit += m.cost;
    else t.credit += m.cost.abs();
    if (article) {
      const Decimal open = REG.BESTELD.value() - REG.REEDSGELEVERD.value();
      t.weight += open * ART.GEWICHT.value();
      t.volume += open * ART.VOLUME.value();
      t.delivery_weight += REG.GELEVERD.value() * ART.GEWICHT.value();
      t.delivery_volume += REG.GELEVERD.value() * ART.VOLUME.value();
    }
    document.lines.push_back({.code = static_cast<std::int16_t>(REG.BTWCODE.value()), .amount = REG.BEDRAG.value(),
                              .line_number = REG.VERKOOPORDERREGEL.value()});
  }
  Access::REGEL->restore_state(kept_lines);
  // Rounded once after the loop, so that small weights and volumes do not lose their fractions
  // line by line.
  t.weight = t.weight.round(3);
  t.delivery_weight = t.delivery_weight.round(3);
  t.volume = t.volume.round(4);
  t.delivery_volume = t.delivery_volume.round(4);
  t.difference = (t.debit - t.credit).abs();

  Outcome<VatTotals> vat = document_vat(document);
  // The shipping costs depend on the total without VAT, so the VAT is worked out first without
  // them and again once they are known. When they are refused, the first outcome stands and the
  // reason is reported beside it.
  if (vat && VKO.STATUS.value() != 5) {
    const Outcome<ShippingCosts> shipping =
        shipping_costs(VKO.RELATIE.value(), static_cast<std::uint8_t>(VKO.VERZENDWIJZE.value()),
                                vat->total_excl, VKO.VERZENDKOSTEN.value());
    if (!shipping) {
      t.refused = shipping.message;
    } else if (!shipping->costs.is_zero()) {
      document.shipping = shipping->costs;
      document.shipping_code = shipping->vat_code;
      vat = document_vat(document);
    }
  }
  if (!vat) {
    // Without its VAT the order still shows what its lines are worth.
    t.refused = vat.message;
    t.total_excl = t.subtotal;
    t.total_incl = t.subtotal;
  } else {
    t.subtotal = vat->subtotal;
    t.discount = vat->discount;
    t.shipping = vat->shipping;
    t.total_excl = vat->total_excl;
    t.vat = vat->vat;
    t.total_incl = vat->total_incl;
  }
  // Shipping is left out so that it does not count as profit. A total of 110 with 10 shipping and
  // a cost of 75 gives a net of 100, a margin of 25 and 25.0 percent.
  const Decimal net = t.total_excl - t.shipping;
  t.margin = net - t.cost;
  t.margin_percent = net.is_zero() ? Decimal(0).round(1) : ROUND(t.margin * Decimal(100) / net, tenth());
  return t;
}

// An empty result means no warning: the table could not be opened, the order has no row in it, or
// the totals are equal.
std::string web_total_warning(const Decimal& total) {
  const rt::OpenGuard use({Access::WCIN}, {.report = false, .keep_position = true});
  if (!use) return {};
  WCI.clear();
  WCI.ORDER = VKO.NUMMER.value();
  if (Access::WCIN->try_fetch(WCI.OrderKey) != Status::Ok || WCI.TOTAAL.value() == total) return {};
  return "Het WooCommerce totaal wijkt af van de huidige orderwaarde.|WooCommerce: " +
         rt::format("@n-11`2", WCI.TOTAAL.value()) + "|Ovrim order: " + rt::format("@n-11`2", total);
}

namespace {

const rt::Message delivery_stop{.title = "Leveringsstop",
                                .text = "Er geldt een (tijdelijke) leveringsstop voor deze klant.",
                                .icon = rt::MessageIcon::Stop};
const rt::Message no_partial{.title = "Deellevering", .text = "Deelleveringen niet toegestaan bij deze klant.",
                             .icon = rt::MessageIcon::Stop};

// Negative stock under 'S' (asked, No refuses) or 'B' (told, refused): the lines of one article
// and warehouse are summed first, so that two lines that each fit but not together are seen.
bool stock_allows(const Asker& ask) {
  const std::string control = trimmed(GLO::VOORRAADCONTROLENEGATIEF.get());
  if (control != "S" && control != "B") return true;
  struct Need {
    Decimal quantity;
    Decimal first_line;
  };
  // A vector instead of a map keeps the order of the lines, so messages come in that order and
  // name the first line that needs the article.
  std::vector<std::pair<std::pair<std::string, std::uint8_t>, Need>> needs;
  rt::FileManager& lines = *Access::REGEL;
  const rt::FileManager::State kept = lines.save_state();
  const std::int32_t number = VKO.NUMMER.value();
  REG.clear();
  REG.VERKOOPORDER = number;
  lines.set_from(REG.OrderKey);
  while (lines.try_next() == Status::Ok && REG.VERKOOPORDER.value() == number) {
    if (REG.VERKOOPPAKBON.value() != 0 || REG.MAGAZIJN.value() == 0 || REG.GELEVERD.value().is_zero()) continue;
    const auto at = std::pair{trimmed(REG.ARTIKEL), static_cast<std::uint8_t>(REG.MAGAZIJN.value())};
    auto it = std::find_if(needs.begin(), needs.end(), [&at](const auto& n) { return n.first == at; });
    if (it == needs.end()) needs.push_back({at, {REG.GELEVERD.value(), REG.VERKOOPORDERREGEL.value()}});
    else it->second.quantity += REG.GELEVERD.value();
  }
  lines.restore_state(kept);
  for (const auto& [at, need] : needs) {
    VRD.clear();
    VRD.ARTIKEL = at.first;
    VRD.MAGAZIJN = at.second;
    // An article without a stock record in that warehouse counts as zero stock.
    const Decimal stock = Access::VOORRAAD->try_fetch(VRD.ArtikelKey) == Status::Ok ? VRD.AANTAL.value() : Decimal(0);
    // Ending at exactly zero is allowed. With 5 in stock, two lines of 3 leave -1 and are caught
    // here, though each would fit alone.
    if (stock - need.quantity >= Decimal(0)) continue;
    const std::string text =
        "Er ontstaat een negatieve voorraad voor artikel " + at.first + " op regel " + shown_line_number(need.first_line);
    if (control == "B") {
      ask({.title = "Voorraadcontrole", .text = text, .icon = rt::MessageIcon::Stop});
      return false;
    }
    if (!yes_no(ask, "Voorraadcontrole", text + ". Wilt u doorgaan?")) return false;
  }
  return true;
}

}  // namespace

// The net amount excludes shipping. Weight and volume are those of the quantities to deliver, not
// of what is still open.
DeliveryFigures delivery_figures() {
  // The grid's own totals over the lines not on a packing slip: one reading, one rule.
  const OrderTotals t = order_totals(false);
  return {.back_orders = t.back_orders, .net = t.subtotal - t.discount, .weight = t.delivery_weight,
          .volume = t.delivery_volume, .total_incl = t.total_incl};
}

Decimal whole_kilograms(const Decimal& weight) { return weight.round(0); }

// Converts the total for the credit check; when the rate is unknown the amount goes through
// unconverted.
Decimal total_in_base(const DeliveryFigures& figures) {
  const Outcome<CurrencyRate> rate = currency_rate(trimmed(VKO.VALUTA));
  return rate ? figures.total_incl * rate->rate : figures.total_incl;
}

// The credit check comes last and runs only when nothing else has refused; a result other than 0
// refuses the delivery.
bool may_process(const DeliveryFigures& figures, const Asker& ask, const CreditCheck& credit) {
  // A refusal of the stock check takes effect after the other refusals had their say.
  const bool stock = stock_allows(ask);
  read_relation();
  if (REL.LEVERINGSSTOP.value() != 0) {
    ask(delivery_stop);
    return false;
  }
  const bool back_orders = !figures.back_orders.is_zero();
  if (back_orders && (VKO.PRODUCTIEORDER.value() != 0 || REL.GEENDEELLEVERING.value() != 0)) {
    ask(no_partial);
    return false;
  }
  if (!stock) return false;
  return credit(VKO.RELATIE.value(), total_in_base(figures)) == 0;
}

// The credit check is run here too, but its result does not hold back the pick list. Only a
// delivery stop, or backorders for a relation that takes no partial deliveries, refuses it.
bool may_print_pick_list(const DeliveryFigures& figures, const Asker& ask, const CreditCheck& credit) {
  read_relation();
  if (REL.LEVERINGSSTOP.value() != 0) {
    ask(delivery_stop);
    return false;
  }
  if (REL.GEENDEELLEVERING.value() != 0 && !figures.back_orders.is_zero()) {
    ask(no_partial);
    return false;
  }
  (void)credit(VKO.RELATIE.value(), total_in_base(figures));
  return true;
}

// Refuses nothing: the user sees the delivery stop or, without one, whatever the credit check
// reports.
void before_confirmation(const DeliveryFigures& figures, const Asker& ask, const CreditCheck& credit) {
  read_relation();
  if (REL.LEVERINGSSTOP.value() != 0) ask(delivery_stop);
  else (void)credit(VKO.RELATIE.value(), total_in_base(figures));
}

namespace {

// The new-address record of a portal message: the first element that holds a street.
pugi::xml_node address_record(const pugi::xml_document& doc) {
  const pugi::xml_node street = doc.select_node("//STREET").node();
  return street ? street.parent() : pugi::xml_node();
}

// False for an empty message and for one that does not parse. The parser copies the buffer, so the
// document stays usable after the local text is gone.
bool load_message(pugi::xml_document& doc, std::string_view message) {
  const std::string text = trimmed(message);
  return !text.empty() && doc.load_buffer(text.data(), text.size());
}

}  // namespace

// Address and price are looked for independently, so a message may yield either, both or neither;
// a missing one leaves its tip empty.
PortalTips portal_tips(std::string_view message) {
  PortalTips tips;
  pugi::xml_document doc;
  if (!load_message(doc, message)) return tips;
  if (const pugi::xml_node record = address_record(doc)) {
    const auto field = [&record](const char* name) { return trimmed(record.child_value(name)); };
    const std::string suffix = field("SUFFIX");
    // The suffix follows the number directly, as in "Dorpsstraat 12A Utrecht (NL)".
    tips.address = field("STREET") + " " + field("NUMBER") + (suffix.empty() ? std::string(" ") : suffix) + " " +
                   field("CITY") + " (" + field("COUNTRY") + ")";
  }
  if (const pugi::xml_node price = doc.select_node("//PrijsAfwijking").node()) tips.price = trimmed(price.child_value());
  return tips;
}

PortalAddress portal_address(std::string_view message) {
  pugi::xml_document doc;
  if (!load_message(doc, message)) return {};
  const pugi::xml_node record = address_record(doc);
  if (!record) return {};
  const auto field = [&record](const char* name) { return trimmed(record.child_value(name)); };
  return {field("NAME"), field("STREET"), field("NUMBER"), field("SUFFIX"), field("POSTALCODE"), field("CITY"),
          field("COUNTRY")};
}

// Dutch postcodes get the form "1234 AB", whether they arrive as "1234AB" or "1234 AB"; after four
// characters at most two more are kept. For other countries the text keeps its spaces and is cut
// to seven characters, the length of the full Dutch form.
std::string delivery_postcode(std::string_view country, std::string_view postcode) {
  if (trimmed(country) != "NL") return std::string(postcode.substr(0, std::min<std::size_t>(7, postcode.size())));
  std::string bare;
  for (char c : postcode)
    if (c != ' ') bare += c;
  if (bare.size() <= 4) return bare;
  return bare.substr(0, 4) + " " + bare.substr(4, 2);
}

// An order without an extension row gives the default state, the same as one with nothing
// reported.
PortalState portal_state() {
  VKE.clear();
  VKE.VERKOOPORDER = VKO.NUMMER.value();
  if (Access::VERKOOPORDEREXTENSIE->try_fetch(VKE.VerkoopOrderKey) != Status::Ok) return {};
  return {.flagged = static_cast<std::uint8_t>(VKE.BERICHTINDICATOR[1]),
          .acknowledged = static_cast<std::uint8_t>(VKE.BERICHTINDICATOR[2]),
          .message = trimmed(VKE.BERICHT.get_text())};
}

namespace {

// The order's extension row with bit `bit` of its acknowledgements set: updated, or inserted
// when the order has none yet. Inside the caller's transaction.
bool acknowledge(std::uint8_t bit) {
  VKE.clear();
  VKE.VERKOOPORDER = VKO.NUMMER.value();
  const bool found = Access::VERKOOPORDEREXTENSIE->try_fetch(VKE.VerkoopOrderKey) == Status::Ok;
  if (!found) {
    VKE.clear();
    VKE.VERKOOPORDER = VKO.NUMMER.value();
  }
  // Or-ing keeps what was acknowledged before: with the address (1) already set, accepting the
  // price (2) gives 3.
  VKE.BERICHTINDICATOR[2] = static_cast<std::uint8_t>(VKE.BERICHTINDICATOR[2] | bit);
  return (found ? Access::VERKOOPORDEREXTENSIE->try_update() : Access::VERKOOPORDEREXTENSIE->try_insert()) ==
         Status::Ok;
}

}  // namespace

// Stores the address under the order's relation and marks it acknowledged in one transaction, so
// the two cannot disagree. It returns the new number, or 0 on failure.
std::int32_t accept_portal_address(const PortalAddress& address) {
  // Cleared beforehand, so a failure leaves the order without a delivery address. The new number
  // goes into VKO only after the commit, and writing the order itself is left to the caller.
  VKO.AFLEVERADRES = 0;
  rt::Transaction tx({Access::AFLEVERADRES, Access::VERKOOPORDEREXTENSIE});
  if (tx.status() != Status::Ok) return 0;
  if (Access::AFLEVERADRES->prime_record([] { AFL.RELATIE = VKO.RELATIE.value(); }) != rt::Severity::Benign)
    return 0;
  AFL.RELATIE = VKO.RELATIE.value();
  AFL.NAAM = address.name;
  AFL.ADRES = address.street;
  const std::optional<Decimal> house = Decimal::parse(address.number);
  // A house number that does not parse as a number becomes 0.
  AFL.HUISNUMMER = house ? static_cast<std::int32_t>(house->to_int()) : 0;
  AFL.TOEVOEGING = address.suffix;
  AFL.POSTCODE = delivery_postcode(address.country, address.postcode);
  AFL.PLAATS = address.city;
  AFL.LAND = address.country;
  if (Access::AFLEVERADRES->try_insert() != Status::Ok) return 0;
  const std::int32_t number = AFL.NUMMER.value();
  if (!acknowledge(1) || tx.commit() != Status::Ok) return 0;
  VKO.AFLEVERADRES = number;
  return number;
}

// Records the acknowledgement alone; the order's prices are not touched here.
bool accept_portal_price() {
  rt::Transaction tx({Access::VERKOOPORDEREXTENSIE});
  return tx.status() == Status::Ok && acknowledge(2) && tx.commit() == Status::Ok;
}

}  // namespace ovlogic
