#pragma once
// A sales order or quote from the price list's picks: a new document for the customer, or
// further lines of an existing order. The questions (delivery stop, free stock, a call-off
// contract exceeded) are asked first; the header and every line are then written in one
// transaction, the number taken inside it, so that a refused line leaves nothing behind.

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/core/decimal.h"

namespace ovtrade::prices {

// One picked article, in picking order.
struct Pick {
  std::string article;
  rt::Decimal quantity;  // always above 0
};

// Adds `step` to the article's pick: a new pick only when the step is above 0; a pick that
// comes to 0 or less is removed. With a least quantity (a supplier's order quantity) a new or
// raised pick below it is raised to it, and a lowered one below it is removed.
void add_step(std::vector<Pick>& picks, const std::string& article, const rt::Decimal& step,
              const rt::Decimal& least = rt::Decimal(0));
// The article's picked quantity, 0 when it is not picked.
rt::Decimal picked(const std::vector<Pick>& picks, const std::string& article);

struct DocumentRequest {
  char kind = 'V';             // 'V' sales order, 'O' quote
  std::int32_t existing = 0;   // an order to add lines to (0: a new document)
  std::int32_t customer = 0;
  std::string currency;        // the list's
  std::vector<Pick> picks;
};

// What came of it: the new document's number (0 when lines were added to an existing order,
// when the user said No, or when nothing was written) and whether the user went on.
struct DocumentOutcome {
  std::int32_t number = 0;
  bool written = false;
  bool refused = false;  // a write was refused: its message was shown, nothing is stored
};

// Asks, then writes. A refusal shows its message and writes nothing.
DocumentOutcome make_document(const DocumentRequest& request);

}  // namespace ovtrade::prices
