/*
 * Turns the articles picked in the supplier price list into lines of a purchase order or price
 * request, new or existing. After the user confirms, the header, the lines and the claims on stock
 * are written in one transaction, so a failure at one step leaves none of them behind. The steps
 * pass their data through the shared buffers: the supplier in REL, the document in IKO and the
 * current line in REG. That fixes the order: supplier, header, lines, claims, commit.
 */
#include "ovtrade/purchasing/supplier_price_order.h"

#include <set>
#include <utility>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovlogic/numbering.h"
#include "ovlogic/party.h"
#include "ovlogic/windows.h"
#include "ovtrade/purchasing/purchase_line.h"
#include "ovtrade/purchasing/purchase_order.h"
#include "runtime/core/date.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"

namespace ovtrade::purchasing {

using rt::Decimal;
using rt::data::Status;

namespace supplier_order_detail {

const char* const no_document = "Er kan geen order worden aangemaakt";

std::string line_refused(std::int64_t line) { return "Orderregel " + std::to_string(line) + " kan niet worden toegevoegd"; }

// The header of a new document for the supplier in RELATIE's buffer.
void fill_header(const PurchasePickRequest& r) {
  IKO.clear();
  IKO.VOLGNUMMER = 0;
  IKO.STATUS = r.kind == 'A' ? status_request : status_to_place;
  IKO.DATUM = rt::today();
  IKO.RELATIE = r.supplier;
  // Comes from REL's buffer, so the supplier must have been read before; if that failed, the
  // cleared buffer leaves the contact empty.
  IKO.PERSOON = REL.CONTACTINKOOP.value();
  IKO.VALUTA = r.currency;
  // Takes no arguments and so works from the buffers; called last, as the clear above would wipe
  // what it fills in.
  take_supplier_terms();
}

// Writes the picks as lines of the document in IKO's buffer, in the caller's transaction, from
// line `offset` + 1 on; an article that can no longer be read is left out with its number. The
// message of a refusal, empty when every line was written.
std::string write_lines(const std::vector<prices::Pick>& picks, std::int64_t offset,
                        std::set<std::pair<std::string, std::uint8_t>>& claimed) {
  const std::int32_t id = static_cast<std::int32_t>(IKO.ID.value());
  for (std::size_t i = 0; i < picks.size(); ++i) {
    const std::int64_t line = offset + static_cast<std::int64_t>(i) + 1;
    REG.clear();
    REG.INKOOPID = id;
    REG.INKOOPREGEL = Decimal(static_cast<long long>(line));
    REG.ARTIKEL = picks[i].article;
    if (!fill_line_from_article(LineSource::Scan)) continue;
    // Line numbers stop at 999. The refusal makes the caller roll back the lines already written
    // too.
    if (line > 999) return line_refused(line);
    // Set after the line is filled from the article and before price_line, which takes no
    // arguments and has to find the quantity in REG's buffer.
    REG.BESTELD = picks[i].quantity;
    price_line();
    if (Access::REGEL->try_insert() != Status::Ok) return line_refused(line);
    // Lines without a warehouse claim nothing. `claimed` is a set, so an article picked twice for
    // the same warehouse is refreshed once.
    if (REG.MAGAZIJN.value() != 0)
      claimed.emplace(picks[i].article, static_cast<std::uint8_t>(REG.MAGAZIJN.value()));
  }
  return {};
}

}  // namespace supplier_order_detail

using namespace supplier_order_detail;

std::string pick_question(char kind) {
  return std::string("Weet u zeker dat u deze selectie aan de ") + (kind == 'A' ? "aanvraag" : "inkooporder") +
         " wilt toevoegen?";
}

// The outcome starts as refused and is turned round after the commit, so each early return reports
// a refusal without further work.
prices::DocumentOutcome make_purchase_document(const PurchasePickRequest& r) {
  prices::DocumentOutcome out;
  out.refused = true;
  const rt::OpenGuard tables({Access::RELATIE, Access::ARTIKEL, Access::INKOOPORDER, Access::REGEL,
                              Access::PRIJSINKOOP, Access::VOORRAAD, Access::VALUTA});
  if (!tables) return out;
  // Asked before the transaction starts, so that no transaction is open while the user thinks.
  if (!ovlogic::ask({.title = "Bevestiging", .text = pick_question(r.kind), .icon = rt::MessageIcon::Question,
                     .buttons = rt::MessageButtons::YesNo}))
    return out;
  const bool existing = r.existing != 0;
  // Lines go to the document the calling form holds in the buffer, as it stands there.
  if (existing && IKO.ID.value() != r.existing) {
    IKO.clear();
    IKO.ID = r.existing;
    if (Access::INKOOPORDER->try_fetch(IKO.IDkey) != Status::Ok) {
      ovlogic::tell({.title = "Fout", .text = no_document, .icon = rt::MessageIcon::Stop});
      return out;
    }
  }
  REL.clear();
  // For an existing document the supplier comes from its header, not from the request.
  REL.NUMMER = existing ? static_cast<std::int32_t>(IKO.RELATIE.value()) : r.supplier;
  if (Access::RELATIE->try_fetch(REL.NummerKey) != Status::Ok) REL.clear();

  rt::Transaction tx({Access::INKOOPORDER, Access::REGEL, Access::VOORRAAD});
  // From here `refused` steers the flow: each step runs while it is empty, and the first message
  // put in it is the one the user gets.
  std::string refused = tx.status() == Status::Ok ? std::string() : no_document;
  std::int64_t offset = 0;
  if (refused.empty() && existing) {
    const ovlogic::Outcome<Decimal> next = new_purchase_line_number(r.existing);
    if (next) offset = next->to_int() - 1;
    else refused = next.message;
  } else if (refused.empty()) {
    fill_header(r);
    // The header goes in before the lines because write_lines takes the document's ID from IKO's
    // buffer.
    const ovlogic::Outcome<std::int64_t> made = ovlogic::insert_numbered(
        *Access::INKOOPORDER, IKO.AutoNumKey,
        {.floor = admin_number("EersteInkooporder"), .checked = false, .second = &IKO.IDkey});
    if (!made) refused = no_document;
  }
  std::set<std::pair<std::string, std::uint8_t>> claimed;
  if (refused.empty()) refused = write_lines(r.picks, offset, claimed);
  // The lines' articles are claimed as on order as the stored lines say, placed document or not.
  if (refused.empty() && !refresh_claims(claimed)) refused = existing ? "Orderregels kunnen niet worden opgeslagen" : no_document;
  if (refused.empty() && tx.commit() != Status::Ok)
    refused = existing ? "Orderregels kunnen niet worden opgeslagen" : no_document;
  if (!refused.empty()) {
    // Rolled back before the message is shown, so the transaction does not stay open until the
    // user answers.
    tx.rollback();
    ovlogic::tell({.title = "Fout", .text = refused, .icon = rt::MessageIcon::Stop});
    return out;
  }
  out.refused = false;
  out.written = true;
  // A number is given just for a new document; for an existing one it is 0, as the caller passed
  // that ID in.
  out.number = existing ? 0 : static_cast<std::int32_t>(IKO.ID.value());
  return out;
}

}  // namespace ovtrade::purchasing
