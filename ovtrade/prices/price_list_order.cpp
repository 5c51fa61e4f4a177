/*
 * Keeps the picking list of a price list and turns it into a new sales order or quote, or into
 * extra lines on an existing one. The work runs in two passes: first the questions for each pick
 * are answered and kept as planned lines, then one transaction writes the header and the lines, so
 * no question waits on the user while the transaction is open. The passes share the global record
 * buffers (ART, REG, VKO, REL), which the calls overwrite; rows needed later are therefore cloned
 * and copied back. The first refusal ends the writing and rolls everything back.
 */
#include "ovtrade/prices/price_list_order.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovlogic/article_language.h"
#include "ovlogic/call_off.h"
#include "ovlogic/group_accounts.h"
#include "ovlogic/money.h"
#include "ovlogic/numbering.h"
#include "ovlogic/party.h"
#include "ovlogic/prices.h"
#include "ovlogic/relation_marks.h"
#include "ovlogic/sales_sub_lines.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/settings.h"
#include "ovtrade/orders/order_form_state.h"
#include "ovlogic/stock.h"
#include "ovlogic/windows.h"
#include "runtime/core/date.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"

namespace ovtrade::prices {

using rt::Decimal;
using rt::data::Status;

namespace {

constexpr std::uint8_t status_quote = 0, status_order = 4;
// An order holds at most 999 main lines.
constexpr std::int64_t most_lines = 999;

// Shared by three failures: the transaction does not open, the header of a new document gets no
// number, or its commit fails.
const char* const not_made = "Er kan geen order worden aangemaakt";

// One line as the questions left it, before anything is written.
struct Planned {
  // A clone, because ART is one shared buffer that the next pick overwrites; write_line copies it
  // back before it reads any article field.
  std::unique_ptr<rt::Record> article;  // ARTIKEL as read
  // back_order is a part of quantity, not an addition to it: 10 picked with 6 in back order means
  // 4 delivered.
  Decimal quantity, back_order;
  // Filled for orders only; for a quote it keeps its default.
  ovlogic::CallOff contract;
  std::int64_t line = 0;
};

// Gives the highest main line number of the order, or 0 when it has no lines. It walks the order's
// rows from the start of OrderKey and stops at the first row of another order. The position of the
// REGEL file is put back afterwards, but REG itself is left changed.
std::int64_t last_line_of(std::int32_t order) {
  std::int64_t last = 0;
  rt::FileManager& lines = *Access::REGEL;
  const rt::FileManager::State kept = lines.save_state();
  REG.clear();
  REG.VERKOOPORDER = order;
  lines.set_from(REG.OrderKey);
  while (lines.try_next() == Status::Ok && REG.VERKOOPORDER.value() == order)
    last = std::max<std::int64_t>(last, REG.VERKOOPORDERREGEL.value().to_int());
  lines.restore_state(kept);
  return last;
}

// The status of the order lines are added to: the caller's (the order form holds it in VKO's
// buffer, with what the user typed), else as stored. A quote takes no call-off prices.
std::uint8_t status_of(std::int32_t order) {
  if (VKO.NUMMER.value() == order) return static_cast<std::uint8_t>(VKO.STATUS.value());
  // Both the buffer and the file position are saved, since the fetch replaces them and the caller
  // may hold another order in VKO. An order that cannot be read counts as status_order.
  const std::unique_ptr<rt::Record> kept = VKO.clone();
  const rt::FileManager::State position = Access::VERKOOPORDER->save_state();
  VKO.clear();
  VKO.NUMMER = order;
  const std::uint8_t status = Access::VERKOOPORDER->try_fetch(VKO.NummerKey) == Status::Ok
                                  ? static_cast<std::uint8_t>(VKO.STATUS.value())
                                  : status_order;
  Access::VERKOOPORDER->restore_state(position);
  VKO.copy_from(*kept);
  return status;
}

// The bounds 0 and 255 match the range of the byte the value is cast to.
std::uint8_t setting_byte(std::string_view key) {
  return static_cast<std::uint8_t>(ovlogic::setting_integer(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), key), 0, 255));
}

void warn(const std::string& title, const std::string& text, rt::MessageIcon icon) {
  ovlogic::tell({.title = title, .text = text, .icon = icon});
}

// The questions of every line, in picking order; articles that cannot be read are left out
// and their numbers stay unused.
std::vector<Planned> plan_lines(const DocumentRequest& r, std::uint8_t warehouse, char stock_mode, std::int64_t offset,
                                bool order) {
  std::vector<Planned> out;
  for (std::size_t i = 0; i < r.picks.size(); ++i) {
    const Pick& pick = r.picks[i];
    ART.clear();
    ART.CODE = pick.article;
    if (Access::ARTIKEL->try_fetch(ART.CodeKey) != Status::Ok) continue;
    Planned p{.article = ART.clone(), .quantity = pick.quantity, .line = offset + static_cast<std::int64_t>(i) + 1};
    // The stock question is skipped without a warehouse, for an article whose VOORRAAD is 0, and
    // in mode 'G'.
    if (warehouse != 0 && ART.VOORRAAD.value() != 0 && stock_mode != 'G') {
      // Negative free stock counts as 0, so the back order can never exceed the picked quantity.
      // With 10 picked and 4 free, 6 go to back order; with -3 free, all 10 do.
      const Decimal available = std::max(Ovlogic::GETVOORRAADBESCHIKBAAR(warehouse, pick.article), Decimal(0));
      if (pick.quantity > available) {
        // Mode 'B' only tells the user and puts the shortage in back order. Every other mode that
        // gets here asks first, and after a No the back order stays 0, so the full quantity is
        // written as delivered.
        if (stock_mode == 'B') {
          warn("Onvoldoende voorraad", "Er is onvoldoende vrije voorraad.", rt::MessageIcon::Exclamation);
          p.back_order = pick.quantity - available;
        } else if (ovlogic::ask({.title = "Onvoldoende voorraad",
                                 .text = "Er is onvoldoende vrije voorraad, restant in backorder?",
                                 .icon = rt::MessageIcon::Question,
                                 .buttons = rt::MessageButtons::YesNo,
                                 .default_answer = rt::MessageAnswer::Yes})) {
          p.back_order = pick.quantity - available;
        }
      }
    }
    if (order) {
      p.contract = ovlogic::unpack_call_off(Ovlogic::CHECKAFROEPCONTRACT(r.customer, pick.article, 0));
      const bool priced = !p.contract.price.is_zero() || !p.contract.discount.is_zero();
      // Only a warning: with 5 remaining on the contract and 8 picked, the line is still planned
      // for 8.
      if (p.contract.line != 0 && priced && pick.quantity > Decimal(static_cast<long long>(p.contract.remaining)))
        warn("Overschrijving afroepcontract",
             "Op regel " + std::to_string(p.line) + " wordt het aantal van het afroepcontract overschreden.",
             rt::MessageIcon::Exclamation);
    }
    out.push_back(std::move(p));
  }
  return out;
}

// The header of a new document from the customer in RELATIE's buffer.
void fill_header(const DocumentRequest& r, std::uint8_t status) {
  // REL must hold the customer before this runs, because the defaults come from that buffer. The
  // currency is the one of the request, not one taken from the relation.
  VKO.clear();
  VKO.STATUS = status;
  VKO.DATUM = rt::today();
  VKO.RELATIE = r.customer;
  // The administration's stored defaults; the relation's own discount, no order surcharge.
  const ovlogic::PartyFallbacks fallbacks{.condition = setting_byte("Betalingsconditie"),
                                          .shipping = setting_byte("Verzendwijze")};
  const ovlogic::RelationDefaults d =
      ovlogic::relation_defaults(ovlogic::party_row(REL), fallbacks, ovlogic::TradeSide::Sales);
  VKO.PERSOON = d.contact;
  VKO.VALUTA = r.currency;
  VKO.RAYON = Ovlogic::GETRAYONVERKOPER();
  VKO.BETALINGSCONDITIE = d.condition;
  VKO.VERZENDWIJZE = d.shipping;
  VKO.AFLEVERADRES = d.delivery_address;
  VKO.KORTING = d.discount;
}

// Writes one planned line in the caller's transaction; the message of a refusal.
std::string write_line(const DocumentRequest& r, const Planned& p, std::int32_t number, std::uint8_t status,
                       std::uint8_t warehouse, const Decimal& step) {
  // The check runs inside the transaction, so one line too many undoes the whole document. Adding
  // 3 picks to an order whose last line is 997 gives 998, 999 and 1000, and the third refuses all
  // of them.
  if (p.line > most_lines) return "Orderregel " + std::to_string(p.line) + " kan niet worden toegevoegd";
  ART.copy_from(*p.article);
  const std::string article = rt::rtrimmed(ART.CODE);
  REG.clear();
  REG.VERKOOPORDER = number;
  REG.VERKOOPORDERREGEL = Decimal(static_cast<long long>(p.line));
  // Warehouse 0 marks a line without stock; the refresh of the stock claims further down is
  // skipped for it.
  REG.MAGAZIJN = ART.VOORRAAD.value() != 0 ? warehouse : std::uint8_t{0};
  REG.BESTELD = p.quantity;
  REG.BACKORDER = p.back_order;
  REG.GELEVERD = p.quantity - p.back_order;
  // A contract line fixes price and discount here; otherwise they come, with STAFFEL, from the
  // customer's sales price for this quantity. Exactly one of the two branches fills PRIJS and
  // KORTING.
  const bool contract = status != status_quote && p.contract.line != 0;
  if (contract) {
    REG.AFROEPCONTRACT = p.contract.line;
    REG.PRIJS = p.contract.price;
    REG.KORTING = p.contract.discount;
  }
  REG.ARTIKEL = article;
  // The result is not used: the texts below are read from ART after this call, so it has to stay
  // above them.
  Ovlogic::GETARTIKELTAAL(article, r.customer);
  REG.OMSCHRIJVING = ART.OMSCHRIJVING.str();
  REG.EENHEID = ART.EENHEID.str();
  // A unit price quantity of zero is stored as 1.
  REG.EENHEIDPRIJS = ART.EENHEIDPRIJS.value().is_zero() ? Decimal(1) : ART.EENHEIDPRIJS.value();
  REG.EENHEIDPRIJSVERMENIGVULDIGING = ART.EENHEIDPRIJSVERMENIGVULDIGING.value();
  REG.OMSCHRIJVINGUITGEBREIDFACTUUR = ART.OMSCHRIJVINGUITGEBREIDFACTUUR.value();
  if (ART.OMSCHRIJVINGUITGEBREIDFACTUUR.value() != 0) REG.OMSCHRIJVINGUITGEBREID = ART.OMSCHRIJVINGUITGEBREID.str();
  REG.BTWCODE = Ovlogic::GETBTWCODE(r.customer, article);
  REG.REKENING = Ovlogic::GETOPBRENGSTREKENING(r.customer, article);
  if (!contract) {
    const ovlogic::SalesPrice price = ovlogic::unpack_sales_price(
        Ovlogic::GETVERKOOPPRIJSRELATIE(r.customer, article, r.currency, p.quantity, 1));
    REG.PRIJS = price.price;
    REG.KORTING = price.discount;
    REG.STAFFEL = price.level;
  }
  // Computed after the price fields are set in REG, and over the ordered quantity, so goods in
  // back order are included in the amount.
  REG.BEDRAG = ovlogic::line_amount(REG, REG.BESTELD.value(), step);
  if (Access::REGEL->try_insert() != Status::Ok)
    return "Orderregel " + std::to_string(p.line) + " kan niet worden toegevoegd";
  // The economic stock index as UPDATEVOORRAADINDEXECONOMISCHNEW keeps it, with the answer
  // whether its row was written: a refused write there refuses the document.
  if (status != status_quote && REG.MAGAZIJN.value() != 0 &&
      !ovlogic::refresh_stock_claims(article, static_cast<std::uint8_t>(REG.MAGAZIJN.value())))
    return "Orderregel " + std::to_string(p.line) + " kan niet worden toegevoegd";
  // One call record serves both kinds of sub lines; only the article and the quantity per unit
  // change between them. An article can have a follow-up article and be composed as well, and then
  // gets both.
  ovlogic::SubLineCall sub{.kind = 'O', .document = number, .line = REG.VERKOOPORDERREGEL.value(),
                           .ordered = REG.BESTELD.value(), .delivered = REG.GELEVERD.value(),
                           .back_order = REG.BACKORDER.value()};
  const std::string follow_up = rt::rtrimmed(ART.VERVOLGARTIKEL);
  const bool composed = ART.SAMENGESTELDPRODUCT.value() != 0;
  if (!follow_up.empty()) {
    sub.article = follow_up;
    sub.per_unit = static_cast<std::int32_t>(ART.VERVOLGAANTAL.value());
    if (!ovlogic::update_follow_up_line(sub))
      return "Orderregel " + std::to_string(p.line) + " kan niet worden toegevoegd";
  }
  if (composed) {
    sub.article = article;
    sub.per_unit = 1;
    if (!ovlogic::update_component_lines(sub))
      return "Orderregel " + std::to_string(p.line) + " kan niet worden toegevoegd";
  }
  return {};
}

}  // namespace

// Applies one plus or minus (a negative step) to the picks. A list built through here holds each
// article once, with a quantity above zero. With step 5 and least 12, the first plus gives 12 and
// the next 17; a minus returns to 12, and another would give 7, which is below the least, so the
// pick is removed.
void add_step(std::vector<Pick>& picks, const std::string& article, const Decimal& step, const Decimal& least) {
  const bool floor = least > Decimal(0);
  const auto at = std::find_if(picks.begin(), picks.end(), [&article](const Pick& p) { return p.article == article; });
  if (at == picks.end()) {
    Decimal quantity = step;
    if (floor && quantity < least) quantity = least;
    // A minus on an article that is not picked does nothing.
    if (step > Decimal(0) && quantity > Decimal(0)) picks.push_back({article, quantity});
    return;
  }
  at->quantity += step;
  // Below the least quantity the direction decides: a plus is raised to the least, a minus drops
  // to zero so that the next line removes the pick.
  if (floor && at->quantity < least) at->quantity = step <= Decimal(0) ? Decimal(0) : least;
  if (at->quantity <= Decimal(0)) picks.erase(at);
}

// An article that is not in the list answers 0.
Decimal picked(const std::vector<Pick>& picks, const std::string& article) {
  const auto at = std::find_if(picks.begin(), picks.end(), [&article](const Pick& p) { return p.article == article; });
  return at == picks.end() ? Decimal(0) : at->quantity;
}

// Three endings: a No to the question returns the outcome with neither refused nor written set, a
// failure sets refused, and a commit sets written. The number is filled in only for a new
// document.
DocumentOutcome make_document(const DocumentRequest& r) {
  DocumentOutcome out;
  const rt::OpenGuard tables({Access::RELATIE, Access::ARTIKEL, Access::VERKOOPORDER, Access::REGEL, Access::VOORRAAD,
                              Access::VALUTA});
  if (!tables) {
    out.refused = true;
    return out;
  }
  REL.clear();
  REL.NUMMER = r.customer;
  (void)Access::RELATIE->try_fetch(REL.NummerKey);
  const rt::Message question =
      REL.LEVERINGSSTOP.value() != 0
          ? rt::Message{.title = "Bevestiging",
                        .text = "Er geldt een (tijdelijke) leveringsstop voor deze klant, wilt u doorgaan?",
                        .icon = rt::MessageIcon::Question, .buttons = rt::MessageButtons::YesNo,
                        .default_answer = rt::MessageAnswer::No}
          : rt::Message{.title = "Bevestiging",
                        .text = "Weet u zeker dat u van de huidige selectie een verkooporder wilt aanmaken?",
                        .icon = rt::MessageIcon::Question, .buttons = rt::MessageButtons::YesNo,
                        .default_answer = rt::MessageAnswer::No};
  if (!ovlogic::ask(question)) return out;
  const std::unique_ptr<rt::Record> customer = REL.clone();

  const std::uint8_t warehouse = GLO::MAGAZIJN.load();
  const bool existing = r.existing != 0;
  // An existing document keeps its own status; r.kind counts only for a new one, where anything
  // but 'O' makes an order.
  const std::uint8_t status = existing ? status_of(r.existing) : r.kind == 'O' ? status_quote : status_order;
  // Lines added to an order follow its last; the free-stock mode then stays "ask".
  const std::int64_t offset = existing ? last_line_of(r.existing) : 0;
  char mode = 'V';
  if (!existing) {
    const std::string setting = Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "ControleVrijeVoorraad");
    // A quote skips the stock check. For an order the first character of the setting decides, and
    // an empty setting becomes a blank, which plan_lines treats as "ask".
    mode = status == status_quote ? 'G' : setting.empty() ? ' ' : setting.front();
  }
  const std::vector<Planned> lines = plan_lines(r, warehouse, mode, offset, status != status_quote);

  // Fetched before the transaction opens, so a missing rate ends the work with nothing to undo.
  // Its rounding is the step for the line amounts.
  const ovlogic::Outcome<ovlogic::CurrencyRate> rate = ovlogic::currency_rate(r.currency);
  if (!rate) {
    warn("Fout", rate.message, rt::MessageIcon::Stop);
    out.refused = true;
    return out;
  }
  rt::Transaction tx({Access::VERKOOPORDER, Access::REGEL, Access::VOORRAAD});
  if (tx.status() != Status::Ok) {
    warn("Fout", not_made, rt::MessageIcon::Stop);
    out.refused = true;
    return out;
  }
  std::int32_t number = r.existing;
  std::string refused;
  if (!existing) {
    // The header is built from the customer as read before the questions, whatever REL holds by
    // now.
    REL.copy_from(*customer);
    fill_header(r, status);
    const ovlogic::Outcome<std::int64_t> made =
        ovlogic::insert_numbered(*Access::VERKOOPORDER, VKO.NummerKey, {.floor = orders::order_setting_number("EersteVerkooporder"), .checked = false});
    if (!made) refused = not_made;
    else number = static_cast<std::int32_t>(*made);
  }
  for (const Planned& p : lines) {
    if (!refused.empty()) break;
    refused = write_line(r, p, number, status, warehouse, rate->rounding);
  }
  // Commit is tried only when no header or line was refused; its own failure takes the same path
  // as theirs.
  if (refused.empty() && tx.commit() != Status::Ok) refused = existing ? "Orderregels kunnen niet worden opgeslagen" : not_made;
  if (!refused.empty()) {
    // The rollback comes before the message, so the transaction is not held open while the user
    // reads it.
    tx.rollback();
    warn("Fout", refused, rt::MessageIcon::Stop);
    out.refused = true;
    return out;
  }
  out.written = true;
  if (!existing) {
    out.number = number;
    // Leaves VKO holding the new document as stored. For an existing order the buffer is not
    // reloaded, which keeps what the order form has in it.
    VKO.clear();
    VKO.NUMMER = number;
    (void)Access::VERKOOPORDER->try_fetch(VKO.NummerKey);
  }
  return out;
}

}  // namespace ovtrade::prices
