/*
 * Works out the totals of the current sales invoice and creates, discards and rearranges invoices
 * and their lines in the store. The functions share the global record buffers VKF (invoice) and
 * REG (line): some read their input from them, and those that write leave them changed. line_keys
 * is the common base: it collects the keys of an invoice's lines first, so that deleting or
 * renumbering does not disturb the reading. Writes run inside a transaction and count only once
 * its commit returns Ok.
 */
#include "ovlogic/sales_invoices.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/sales_tables.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/transaction.h"

namespace ovlogic {

namespace {

using rt::Decimal;
using rt::data::Status;

// The stored lines of invoice `id` as (packing slip, number) in key order.
struct LineKey {
  std::int32_t slip = 0;
  Decimal number;
};
// Reading moves the position of the file and overwrites REG, so both are saved first and put back
// afterwards; the line a caller has in REG survives the call. Because slips descend, lines without
// a slip (0) come last.
std::vector<LineKey> line_keys(std::int32_t id) {
  std::vector<LineKey> out;
  rt::FileManager& lines = *Access::REGEL;
  const rt::FileManager::State kept = lines.save_state();
  const std::unique_ptr<rt::Record> buffer = REG.clone();
  REG.clear();
  REG.VERKOOPFACTUUR = id;
  // Slips descend in the key: the first line is the one of the highest slip.
  REG.VERKOOPPAKBON = std::numeric_limits<std::int32_t>::max();
  lines.set_from(REG.FactuurKey);
  // The invoice is the leading part of the key, so the first line of another invoice ends the run.
  // An invoice without lines gives an empty list.
  while (lines.try_next() == Status::Ok && REG.VERKOOPFACTUUR.value() == id)
    out.push_back({static_cast<std::int32_t>(REG.VERKOOPPAKBON.value()), REG.VERKOOPPAKBONREGEL.value()});
  lines.restore_state(kept);
  REG.copy_from(*buffer);
  return out;
}

// Replaces whatever REG held, so values still needed from it must be copied out first.
bool fetch_line(std::int32_t id, const LineKey& k) {
  REG.clear();
  REG.VERKOOPFACTUUR = id;
  REG.VERKOOPPAKBON = k.slip;
  REG.VERKOOPPAKBONREGEL = k.number;
  return Access::REGEL->try_fetch(REG.FactuurKey) == Status::Ok;
}

}  // namespace

const char* const slip_line_refusal = "U kunt deze factuurregel niet verwijderen. Deze regel is gekoppeld aan een pakbon.";
const char* const slip_line_question =
    "U kunt deze factuurregel niet verwijderen. Deze regel is gekoppeld aan een pakbon. Wilt u deze factuurregel "
    "laten vervallen?";

InvoiceTotals invoice_totals() {
  InvoiceTotals t;
  // A numbered invoice shows the totals stored with it and is not calculated again; only one with
  // number 0 goes through the VAT calculation.
  if (VKF.NUMMER.value() != 0) {
    t.subtotal = VKF.SUBTOTAAL.value();
    t.shipping = VKF.VERZENDKOSTEN.value();
    // With a subtotal of 200, shipping of 10 and a stored total of 190, the discount below comes
    // to 20.
    t.total_excl = VKF.TOTAALEXCLUSIEF.value();
    // Shown as the form shows an open invoice's: what the discount takes off.
    t.discount = t.subtotal + t.shipping - t.total_excl;
    t.total_incl = VKF.TOTAALINCLUSIEF.value();
    t.vat = t.total_incl - t.total_excl;
    return t;
  }
  const Outcome<VatDocument> document = invoice_vat_document();
  // A refused document is passed on as a refused VAT result with the same message, so that one
  // test covers both failures.
  Outcome<VatTotals> vat =
      document ? document_vat(*document) : Outcome<VatTotals>::refused(document.message);
  if (vat) {
    t.subtotal = vat->subtotal;
    t.discount = vat->discount;
    t.shipping = vat->shipping;
    t.total_excl = vat->total_excl;
    t.vat = vat->vat;
    t.total_incl = vat->total_incl;
    return t;
  }
  // Without its VAT the invoice still shows what its lines are worth.
  t.refused = vat.message;
  // In this fallback discount, shipping and VAT keep their initial values, both totals equal the
  // sum of the lines, and `refused` tells the caller why.
  const std::int32_t id = VKF.ID.value();
  rt::FileManager& lines = *Access::REGEL;
  const rt::FileManager::State kept = lines.save_state();
  const std::unique_ptr<rt::Record> buffer = REG.clone();
  REG.clear();
  REG.VERKOOPFACTUUR = id;
  // Slips descend in the key: the first line is the one of the highest slip.
  REG.VERKOOPPAKBON = std::numeric_limits<std::int32_t>::max();
  lines.set_from(REG.FactuurKey);
  while (lines.try_next() == Status::Ok && REG.VERKOOPFACTUUR.value() == id) t.subtotal += REG.BEDRAG.value();
  lines.restore_state(kept);
  REG.copy_from(*buffer);
  t.total_excl = t.subtotal;
  t.total_incl = t.subtotal;
  return t;
}

Outcome<std::int32_t> insert_new_invoice(std::uint8_t status) {
  using Out = Outcome<std::int32_t>;
  rt::Transaction tx({Access::VERKOOPFACTUUR});
  if (tx.status() != Status::Ok) return Out::refused("De factuur kan niet worden aangemaakt.");
  // The caller's values are already in VKF. They are set aside while prime_record supplies the new
  // ID and then copied back, which also brings back the old ID; hence the ID is assigned again
  // after the copy.
  const std::unique_ptr<rt::Record> given = VKF.clone();
  Access::VERKOOPFACTUUR->prime_record();
  const std::int32_t id = VKF.ID.value();
  VKF.copy_from(*given);
  VKF.ID = id;
  VKF.NUMMER = 0;
  VKF.STATUS = status;
  // The commit is tried only when the insert succeeded.
  if (Access::VERKOOPFACTUUR->try_insert_unchecked() != Status::Ok || tx.commit() != Status::Ok)
    return Out::refused("De factuur kan niet worden aangemaakt.");
  // Read back, so that the form changes what the store holds.
  const std::int32_t stored = VKF.ID.value();
  VKF.clear();
  VKF.ID = stored;
  if (Access::VERKOOPFACTUUR->try_fetch(VKF.IDkey) != Status::Ok)
    return Out::refused("De factuur kan niet worden aangemaakt.");
  return Out::ok(stored);
}

bool discard_invoice(std::int32_t id) {
  rt::Transaction tx({Access::VERKOOPFACTUUR, Access::REGEL});
  if (tx.status() != Status::Ok) return false;
  // The lines go before the invoice and in the same transaction; one that cannot be fetched or
  // deleted ends the work before the commit.
  for (const LineKey& k : line_keys(id))
    if (!fetch_line(id, k) || Access::REGEL->try_delete_record() != Status::Ok) return false;
  VKF.clear();
  VKF.ID = id;
  if (Access::VERKOOPFACTUUR->try_fetch(VKF.IDkey) != Status::Ok ||
      Access::VERKOOPFACTUUR->try_delete_record() != Status::Ok)
    return false;
  return tx.commit() == Status::Ok;
}

int invoice_line_count(std::int32_t id) { return static_cast<int>(line_keys(id).size()); }

bool make_room_in_invoice(std::int32_t id, const Decimal& number) {
  std::vector<LineKey> own = line_keys(id);
  std::erase_if(own, [](const LineKey& k) { return k.slip != 0; });
  // The selected line's sub-lines stay under it.
  std::erase_if(own, [&number](const LineKey& k) { return k.number.truncate(0) <= number.truncate(0); });
  // Nothing to shift counts as success. A last number of 999 or more also leaves the lines as they
  // are, so a shifted number stays below 1000.
  if (own.empty() || own.back().number >= Decimal(999)) return true;
  rt::Transaction tx({Access::REGEL});
  if (tx.status() != Status::Ok) return false;
  // From the last line back, so that each number is free when a line takes it.
  for (auto k = own.rbegin(); k != own.rend(); ++k) {
    if (!fetch_line(id, *k)) return false;
    REG.VERKOOPPAKBONREGEL = k->number + Decimal(1);
    if (Access::REGEL->try_update() != Status::Ok) return false;
  }
  return tx.commit() == Status::Ok;
}

InvoiceLineDelete invoice_line_delete(bool right_refused, bool detach_allowed) {
  // A line tied to neither a packing slip nor a repair is left to the form's own delete; for the
  // others a refused right outweighs `detach_allowed`.
  if (REG.VERKOOPPAKBON.value() == 0 && REG.REPARATIE.value() == 0) return InvoiceLineDelete::Form;
  return right_refused || !detach_allowed ? InvoiceLineDelete::Refused : InvoiceLineDelete::Detach;
}

bool detach_invoice_line() {
  rt::Transaction tx({Access::REGEL});
  if (tx.status() != Status::Ok) return false;
  // Key, invoice and repair mark are read before fetch_line clears REG. The line is then fetched
  // afresh, so unsaved changes in REG are not written along.
  LineKey k{static_cast<std::int32_t>(REG.VERKOOPPAKBON.value()), REG.VERKOOPPAKBONREGEL.value()};
  const std::int32_t id = REG.VERKOOPFACTUUR.value();
  const bool repair = REG.REPARATIE.value() != 0;
  if (!fetch_line(id, k)) return false;
  // The line is not deleted: it only loses its invoice and keeps its slip. A repair line also gets
  // number 0.
  REG.VERKOOPFACTUUR = 0;
  if (repair) REG.VERKOOPPAKBONREGEL = Decimal(0);
  if (Access::REGEL->try_update() != Status::Ok) return false;
  return tx.commit() == Status::Ok;
}

}  // namespace ovlogic
