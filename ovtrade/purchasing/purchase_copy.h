#pragma once
// The copy of a purchase request or order (`CopyInkoopOrder`), header and lines, to a new
// document for the same or another supplier: the supplier's preferences taken over, the lines'
// own delivery dates cleared, the prices refreshed, quantities and amounts reversed (a credit
// order), an order turned into a request. The receipt history of the lines is not copied.
//
// Header and lines are written in one transaction: a line the store refuses leaves no document
// and uses no number.

#include <cstdint>
#include <string>

#include "runtime/core/date.h"
#include "runtime/core/messages.h"

namespace ovtrade::purchasing {

struct PurchaseCopyChoices {
  std::int32_t supplier = 0;
  bool preferences = false;      // "Voorkeuren leverancier overnemen"
  rt::DateNum delivery = 0;      // "Gewenste leverdatum:"; 0: the source's
  bool reset_dates = true;       // "Reset afwijkende leverdata orderregels"
  bool refresh_prices = false;   // "Prijzen actualiseren"
  bool reverse = false;          // "Waarde/aantallen omkeren"
  bool to_request = false;       // "Order kopieren naar aanvraag"
};

struct PurchaseCopyOutcome {
  std::int64_t id = 0;  // the copy, 0 when nothing was written
  std::int64_t number = 0;
  std::string error;
};

// Copies document `source_id` as `choices` say; the copy is left in IKO's buffer.
PurchaseCopyOutcome copy_purchase_order(std::int32_t source_id, const PurchaseCopyChoices& choices);

// "De order/aanvraag is gekopiëerd naar nummer 12-00" ("Voltooid"), or the error ("Fout").
rt::Message purchase_copy_message(const PurchaseCopyOutcome& outcome);

}  // namespace ovtrade::purchasing

// The copy window on the calling thread for the document `id` (`number` is not used).
void CopyInkoopOrder(std::int32_t id, std::int32_t number = 0);
