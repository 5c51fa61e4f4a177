#pragma once
// A purchase order or price request from the supplier price list's picks: a new document for the
// supplier, or further lines of the document the order form holds. Header and lines are one
// transaction: a refused write leaves nothing behind. Each line is priced at the supplier's break
// for its quantity and rounded to the document currency's step; the stock claims of the lines'
// articles follow the stored lines.

#include <cstdint>
#include <string>
#include <vector>

#include "ovtrade/prices/price_list_order.h"

namespace ovtrade::purchasing {

struct PurchasePickRequest {
  char kind = 'I';            // 'A' price request, 'I' purchase order
  std::int32_t existing = 0;  // IKO:ID of a document to add lines to (0: a new one)
  std::int32_t supplier = 0;
  std::string currency;       // the list's
  std::vector<prices::Pick> picks;
};

// The question that comes first: "Weet u zeker dat u deze selectie aan de aanvraag wilt toevoegen?".
std::string pick_question(char kind);

// Asks, then writes. The new document's IKO:ID in `number` (0 when lines went to an existing
// one); `refused` when the user said No or a write was refused (its message shown), so that the
// window keeps its picks.
prices::DocumentOutcome make_purchase_document(const PurchasePickRequest& request);

}  // namespace ovtrade::purchasing
