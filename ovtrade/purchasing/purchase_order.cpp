/*
 * Works out numbers, amounts, prices and stock claims for purchase documents through the thread's
 * shared record buffers: IKO for the document, REG for the line, ART and REL for article and
 * supplier. The calculations read whatever those buffers hold, so the right document and line must
 * be in them first. Writes over several lines take a snapshot with lines_of, refetch each line
 * through fetch_line and change it inside a transaction; where quantities or lines change, the
 * stock claims are recomputed before the commit. The reading walks put REG back afterwards, while
 * the writes over several lines leave it on the last line they fetched.
 */
#include "ovtrade/purchasing/purchase_order.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovlogic/basis_settings.h"
#include "ovlogic/numbering.h"
#include "ovlogic/party.h"
#include "ovlogic/purchase_prices.h"
#include "ovlogic/settings.h"
#include "ovlogic/stock.h"
#include "ovtrade/orders/sales_to_purchase.h"
#include "runtime/core/text.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"

namespace ovtrade::purchasing {

using rt::Decimal;
using rt::data::Status;
using rt::ui::Request;

namespace {

Decimal hundred() { return Decimal(100); }

// A stored line of a document, as the writes over several lines walk them.
struct PurchaseLine {
  // Whole for a main line, with hundredths for a follow-up line, such as 3 and 3.01.
  Decimal number;
  std::string article;
  std::uint8_t warehouse = 0;
  // Set when the line has a warehouse date (MAGAZIJNDATUM not 0); renumbering and receiving leave
  // such lines alone.
  bool booked = false;
};

// Copies the lines out before anything is changed, so callers can fetch, update or delete through
// REG without disturbing the walk. The buffer and the file position are put back, so a line being
// edited in REG survives the call.
std::vector<PurchaseLine> lines_of(std::int32_t id) {
  std::vector<PurchaseLine> out;
  rt::FileManager& lines = *Access::REGEL;
  const rt::FileManager::State kept = lines.save_state();
  const std::unique_ptr<rt::Record> buffer = REG.clone();
  REG.clear();
  REG.INKOOPID = id;
  lines.set_from(REG.InkoopKey);
  // The key orders by document first, so the first line of another document ends the walk.
  while (lines.try_next() == Status::Ok && REG.INKOOPID.value() == id)
    out.push_back({REG.INKOOPREGEL.value(), trimmed(REG.ARTIKEL.get_text()),
                   static_cast<std::uint8_t>(REG.MAGAZIJN.value()), REG.MAGAZIJNDATUM.get_int() != 0});
  REG.copy_from(*buffer);
  lines.restore_state(kept);
  return out;
}

// Overwrites REG and does not restore it; on failure the buffer holds only the key values set
// here.
bool fetch_line(std::int32_t id, const Decimal& number) {
  REG.clear();
  REG.INKOOPID = id;
  REG.INKOOPREGEL = number;
  return Access::REGEL->try_fetch(REG.InkoopKey) == Status::Ok;
}

}  // namespace

// Text that does not parse as a number also gives 0, so a caller cannot tell a bad setting from a
// missing one.
std::int64_t admin_number(std::string_view key) {
  const std::optional<Decimal> n = Decimal::parse(trimmed(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), key)));
  return n ? n->to_int() : 0;
}

void take_supplier_terms() {
  ovlogic::PartyFallbacks fallbacks = ovlogic::party_fallbacks(ovlogic::TradeSide::Purchase);
  fallbacks.condition = admin_number("Betalingsconditie");
  fallbacks.shipping = admin_number("Verzendwijze");
  const ovlogic::RelationDefaults d =
      ovlogic::relation_defaults(ovlogic::party_row(REL), fallbacks, ovlogic::TradeSide::Purchase);
  IKO.BETALINGSCONDITIE = d.condition;
  IKO.VERZENDWIJZE = d.shipping;
}

std::string status_name(std::int64_t status) {
  switch (status) {
    case status_request: return "Aanvraag";
    case status_to_place: return "Te plaatsen";
    case status_to_receive: return "Te ontvangen";
    default: return "Order";
  }
}

// Two digits is a minimum width: sequence 7 of 1234 gives "1234-07", sequence 100 gives
// "1234-100".
std::string shown_number(std::int64_t number, std::int64_t sequence) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld-%02lld", static_cast<long long>(number), static_cast<long long>(sequence));
  return text;
}

// A request other than these three adds no verb, so the caption then starts with a blank. Insert
// with status 0, number 12 and sequence 3 gives "Aanmaken nieuwe aanvraag 12-003".
std::string purchase_caption(Request request, std::uint8_t status, std::int64_t number, std::int64_t sequence) {
  std::string out = request == Request::View     ? "Raadplegen"
                    : request == Request::Insert ? "Aanmaken nieuwe"
                    : request == Request::Change ? "Wijzigen"
                                                 : "";
  out += status == status_request ? " aanvraag " : " inkooporder ";
  char seq[16];
  std::snprintf(seq, sizeof seq, "-%03lld", static_cast<long long>(sequence));
  return out + std::to_string(number) + seq;
}

void prime_purchase_order() {
  IKO.DATUM = GLO::BOEKINGSDATUM.load();
  // A supplier forces status 2 even on a request (0 becomes 2). Without one, statuses 0 to 2 stay
  // as they are and 4 becomes 2.
  if (IKO.RELATIE.value() != 0 || IKO.STATUS.value() > status_to_place) IKO.STATUS = status_to_place;
}

// Primes again itself, which changes nothing on a document already primed. The ID is read back
// from IKO after the insert, because it is only assigned there.
ovlogic::Outcome<std::int64_t> insert_new_purchase_order() {
  prime_purchase_order();
  IKO.ID = 0;
  const ovlogic::Outcome<std::int64_t> number = ovlogic::insert_numbered(
      *Access::INKOOPORDER, IKO.AutoNumKey,
      {.floor = admin_number("EersteInkooporder"), .checked = false, .second = &IKO.IDkey});
  if (!number) return ovlogic::Outcome<std::int64_t>::refused(number.message);
  return ovlogic::Outcome<std::int64_t>::ok(IKO.ID.value());
}

// Being a set, it names a pair once however many lines share it, so its claims are recomputed
// once.
std::set<std::pair<std::string, std::uint8_t>> stock_pairs(std::int32_t id) {
  std::set<std::pair<std::string, std::uint8_t>> out;
  for (const PurchaseLine& l : lines_of(id))
    if (l.warehouse != 0) out.emplace(l.article, l.warehouse);
  return out;
}

// Stops at the first refusal with earlier pairs already written; callers must then leave without
// committing.
bool refresh_claims(const std::set<std::pair<std::string, std::uint8_t>>& pairs) {
  for (const auto& [article, warehouse] : pairs)
    if (!ovlogic::refresh_stock_claims(article, warehouse)) return false;
  return true;
}

bool discard_purchase_order(std::int32_t id) {
  rt::Transaction tx({Access::INKOOPORDER, Access::REGEL, Access::VOORRAAD});
  if (tx.status() != Status::Ok) return false;
  // Must be gathered before the deletes: afterwards no stored lines are left to tell which stock
  // was claimed.
  const auto pairs = stock_pairs(id);
  for (const PurchaseLine& l : lines_of(id))
    if (!fetch_line(id, l.number) || Access::REGEL->try_delete_record() != Status::Ok) return false;
  IKO.ID = id;
  if (Access::INKOOPORDER->try_fetch(IKO.IDkey) != Status::Ok ||
      Access::INKOOPORDER->try_delete_record() != Status::Ok)
    return false;
  // Comes after the deletes, because the claims are recomputed from the lines still stored.
  if (!refresh_claims(pairs)) return false;
  return tx.commit() == Status::Ok;
}

// Reads only the last line in key order within the document. Booked lines count too, and a
// follow-up line counts as its main line: a highest number of 12.03 gives 13.
ovlogic::Outcome<Decimal> new_purchase_line_number(std::int32_t id) {
  const std::unique_ptr<rt::Record> kept = REG.clone();
  Decimal highest(0);
  {
    rt::View view(*Access::REGEL);
    view.order(&REG.InkoopKey);
    REG.clear();
    REG.INKOOPID = id;
    view.range(1);
    if (view.open() == Status::Ok && view.last(1) == Status::Ok && view.size() == 1)
      highest = static_cast<const REGEL&>(view.row(0)).INKOOPREGEL.value();
    view.close();
  }
  REG.copy_from(*kept);
  return ovlogic::next_line_number(highest.truncate(0), false);
}

// Also falls back to cents when the currency's rate cannot be looked up.
Decimal currency_step() {
  const ovlogic::Outcome<ovlogic::CurrencyRate> rate = ovlogic::currency_rate(trimmed(IKO.VALUTA.get_text()));
  return rate ? rate->rounding : ovlogic::cent();
}

// May change the price unit in REG without storing it; writing the line is left to the caller.
Decimal purchase_line_amount() {
  if (REG.EENHEIDPRIJS.value().is_zero()) REG.EENHEIDPRIJS = Decimal(1);
  const Decimal ordered = REG.BESTELD.value(), earlier = REG.REEDSGELEVERD.value(), received = REG.GELEVERD.value();
  Decimal quantity = ordered - earlier;
  // Compared by size without sign, so negative orders work too. Ordered 10, earlier 4, received 7:
  // 7 exceeds the open 6, so 7 is charged. Ordered -5, received -6 charges -6.
  if (received.abs() > ordered.abs() - earlier.abs()) quantity = received;
  return ovlogic::line_amount(REG, quantity, currency_step());
}

Decimal received_value() {
  const Decimal received = REG.GELEVERD.value();
  if (received.is_zero()) return Decimal(0).round(2);
  const Decimal open = REG.BESTELD.value() - REG.REEDSGELEVERD.value();
  if (received > open) return REG.BEDRAG.value();
  // Keeps the division below from dividing by zero when nothing is open.
  if (open.is_zero()) return Decimal(0).round(2);
  // With an amount of 90.00, 6 open and 2 received, this gives 30.00.
  return (REG.BEDRAG.value() * received / open).round(2);
}

// Ordered 10, earlier 4 and received 7 leaves -1, which becomes 0.
Decimal back_order_of(const Decimal& ordered, const Decimal& earlier, const Decimal& received) {
  const Decimal rest = ordered - earlier - received;
  return rest.sign() < 0 ? Decimal(0) : rest;
}

// Walks the records themselves rather than using lines_of, because received_value needs the whole
// line in REG.
PurchaseTotals purchase_totals(std::int32_t id, bool every_line) {
  PurchaseTotals t{Decimal(0).round(2), Decimal(0).round(2), Decimal(0).round(2)};
  rt::FileManager& lines = *Access::REGEL;
  const rt::FileManager::State kept = lines.save_state();
  const std::unique_ptr<rt::Record> buffer = REG.clone();
  REG.clear();
  REG.INKOOPID = id;
  lines.set_from(REG.InkoopKey);
  while (lines.try_next() == Status::Ok && REG.INKOOPID.value() == id) {
    const bool booked = REG.MAGAZIJNDATUM.get_int() != 0;
    if (booked && !every_line) continue;
    t.total += REG.BEDRAG.value();
    if (!booked) t.received += received_value();
  }
  REG.copy_from(*buffer);
  lines.restore_state(kept);
  // Taken as the difference, so the received and outstanding figures always add up to the total.
  t.to_receive = t.total - t.received;
  return t;
}

std::string make_room_after(std::int32_t id, const Decimal& selected) {
  const char* refused = "De regels kunnen niet worden hernummerd.";
  std::vector<PurchaseLine> lines = lines_of(id);
  std::erase_if(lines, [](const PurchaseLine& l) { return l.booked; });
  rt::Transaction tx({Access::REGEL});
  if (tx.status() != Status::Ok) return refused;
  // A follow-up line (a main line's number plus hundredths) moves with its main line.
  const Decimal after = selected.truncate(0);
  for (auto l = lines.rbegin(); l != lines.rend(); ++l) {
    const Decimal whole = l->number.truncate(0);
    // Compares whole parts, so follow-up lines of the selected line stay with it. Lines ascend, so
    // once one is not above the selection, the remaining ones are not either.
    if (whole <= after || whole >= Decimal(999)) break;
    if (!fetch_line(id, l->number)) return refused;
    REG.INKOOPREGEL = l->number + Decimal(1);
    if (Access::REGEL->try_update() != Status::Ok) return refused;
  }
  return tx.commit() == Status::Ok ? std::string() : refused;
}

std::string receive_whole_order(std::int32_t id) {
  // The setting "Standaardmagazijn", as the administration loaded it.
  const std::uint8_t standard = GLO::MAGAZIJN.load();
  rt::Transaction tx({Access::REGEL, Access::VOORRAAD});
  if (tx.status() != Status::Ok) return "De order kan niet worden binnengemeld.";
  std::set<std::pair<std::string, std::uint8_t>> touched;
  for (const PurchaseLine& l : lines_of(id)) {
    if (l.booked) continue;
    const std::string line_text = "Regel " + l.number.normalized().to_string() + " kon niet worden binnen gemeld.";
    if (!fetch_line(id, l.number)) return line_text;
    // Only an article found with a nonzero VOORRAAD gets the standard warehouse; other lines
    // without one keep 0 and claim no stock.
    if (!l.article.empty() && REG.MAGAZIJN.value() == 0) {
      ART.clear();
      ART.CODE = l.article;
      if (Access::ARTIKEL->try_fetch(ART.CodeKey) == Status::Ok && ART.VOORRAAD.value() != 0) REG.MAGAZIJN = standard;
    }
    // Replaces a quantity already entered as received rather than adding to it: ordered 10,
    // earlier 4 gives 6 whatever stood there.
    REG.GELEVERD = REG.BESTELD.value() - REG.REEDSGELEVERD.value();
    REG.BACKORDER = Decimal(0);
    if (Access::REGEL->try_update() != Status::Ok) return line_text;
    // Uses REG's warehouse, not the snapshot's, since the standard one may just have been filled
    // in.
    if (REG.MAGAZIJN.value() != 0) touched.emplace(l.article, static_cast<std::uint8_t>(REG.MAGAZIJN.value()));
  }
  if (!refresh_claims(touched)) return "De order kan niet worden binnengemeld.";
  return tx.commit() == Status::Ok ? std::string() : "De order kan niet worden binnengemeld.";
}

namespace {

// The supplier's order ratio of the line's article (1 when it names none) and the article's
// warehouse price; ART's buffer holds the article afterwards.
struct Costing {
  std::int64_t ratio = 1;
  Decimal warehouse_price;
};
// A ratio below 1 is raised to 1, so callers can divide by it. An empty or unknown article gives a
// warehouse price of 0.
Costing costing() {
  const std::string article = trimmed(REG.ARTIKEL.get_text());
  const orders::OrderTerms terms = orders::read_order_terms(static_cast<std::int32_t>(IKO.RELATIE.value()), article,
                                                            trimmed(IKO.VALUTA.get_text()));
  ART.clear();
  ART.CODE = article;
  const bool found = !article.empty() && Access::ARTIKEL->try_fetch(ART.CodeKey) == Status::Ok;
  return {terms.ratio > 1 ? terms.ratio : 1, found ? ART.MAGAZIJNPRIJS.value() : Decimal(0)};
}

// A document without a currency counts as being in the base currency; case is ignored in the
// comparison.
bool in_base(const std::string& currency) {
  return currency.empty() || rt::compare_nocase(currency, trimmed(GLO::ADMINVALUTA.get())) == 0;
}

}  // namespace

PriceCheck price_check() {
  const std::int64_t status = IKO.STATUS.value();
  if (status < status_to_place || status > status_to_receive || REG.MAGAZIJN.value() == 0) return {Decimal(0).round(2)};
  const Costing c = costing();
  Decimal warehouse = c.warehouse_price;
  const std::string currency = trimmed(IKO.VALUTA.get_text());
  if (!in_base(currency)) {
    const ovlogic::Outcome<ovlogic::CurrencyRate> rate = ovlogic::currency_rate(currency);
    // The warehouse price is in base currency, so it is divided by the rate: 10.00 at 0.80 gives
    // 12.50. Without a usable rate it becomes 0, and any nonzero net price then counts as
    // different.
    warehouse = rate && !rate->rate.is_zero() ? ovlogic::ROUND(warehouse / rate->rate, ovlogic::cent()) : Decimal(0);
  }
  // Both sides are rounded to cents before comparing, so smaller fractions raise no difference. A
  // price of 24.00 with 10 percent discount and ratio 12 gives 1.80 per stock unit.
  const Decimal net =
      ovlogic::ROUND(REG.PRIJS.value() * (hundred() - REG.KORTING.value()) / hundred() / Decimal(c.ratio), ovlogic::cent());
  return {warehouse, net != warehouse};
}

// Converts the opposite way to price_check, from document to base currency, with rate 1 when they
// are the same. A refused rate gives 0, which callers must not take for a real price. ART is
// overwritten on the way.
Decimal new_warehouse_price() {
  const Costing c = costing();
  const std::string currency = trimmed(IKO.VALUTA.get_text());
  Decimal rate(1);
  if (!in_base(currency)) {
    const ovlogic::Outcome<ovlogic::CurrencyRate> r = ovlogic::currency_rate(currency);
    if (!r) return Decimal(0);
    rate = r->rate;
  }
  return ovlogic::cost_per_stock_unit(REG.PRIJS.value(), REG.KORTING.value(), rate, c.ratio);
}

}  // namespace ovtrade::purchasing
