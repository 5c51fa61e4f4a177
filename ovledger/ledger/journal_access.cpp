/*
 * Refuses a journal to a user without the right of its kind, and warns when an invoice number is
 * already in use by the relation. Both work on the shared record buffers: the journal check fills
 * the DAGBOEK buffer itself, while the warning needs the entry to be in DAGBOEKJOURNAAL
 * beforehand.
 */
#include "ovledger/ledger/journal_access.h"

#include <string>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovlogic/ledger.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "runtime/core/messages.h"
#include "runtime/data/open_guard.h"

std::uint8_t VALIDATEDAGBOEK(std::uint8_t journal, std::uint8_t quiet) {
  // The text doubles as the verdict: it starts as a refusal and is cleared only when the kind has
  // a right and GETBEVOEGDHEID answers 0 for it. A kind without a right, or a journal that can't
  // be read, therefore stays refused.
  std::string message = "U heeft geen toegang tot het geselecteerde dagboek.";
  rt::FileManager* journals = Access::DAGBOEK;
  bool found = false;
  if (journals != nullptr) {
    // The buffer keeps the journal: callers read its kind and account after.
    const rt::OpenGuard use(*journals, {.report = false});
    DGB.clear();
    DGB.NUMMER = journal;
    found = use && journals->try_fetch(DGB.NummerKey) == rt::data::Status::Ok;
  }
  if (!found) {
    message = "U heeft een ongeldig dagboek geselecteerd.";
  } else {
    const std::string kind(DGB.SOORT.str());
    const std::int16_t right = ovlogic::journal_right(kind.empty() ? ' ' : kind[0]);
    if (right != 0 && Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), right) == 0) message.clear();
  }
  if (message.empty()) return 0;
  if (quiet == 0) ovlogic::tell({.title = "Geen toegang", .text = message, .icon = rt::MessageIcon::Stop});
  return 1;
}

void CONTROLEDUBBELEBOEKING() {
  const std::int32_t relation = static_cast<std::int32_t>(DBJ.RELATIE.value());
  const std::int32_t invoice = static_cast<std::int32_t>(DBJ.FACTUUR.value());
  const std::int32_t id = static_cast<std::int32_t>(DBJ.ID.value());
  // An invoice number of 0 is no number: entries without one are not booked twice by it.
  if (!ovlogic::duplicate_invoice(relation, invoice, id)) return;
  ovlogic::tell({.title = "Dubbele boeking",
                 .text = "Dit factuurnummer bestaat al.|Mogelijk boekt u het stuk twee keer.",
                 .icon = rt::MessageIcon::Exclamation});
}
