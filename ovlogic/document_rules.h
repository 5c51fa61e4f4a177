#pragma once
// Small rules that the windows of every trade document (sales order, invoice, purchase order)
// share: whether a relation carries a note, the article of a scanned EAN code, and a delivery
// date that never comes before its document's date.

#include <cstdint>
#include <string>

#include "ovlogic/money.h"
#include "runtime/core/decimal.h"

namespace rt {
class FieldBase;
}

namespace ovlogic {

// Whether relation `relation` has a note of its own (MEMOSYSTEEM "REL"); false for relation 0.
// The MEMOSYSTEEM buffer holds the note afterwards.
bool has_relation_note(std::int32_t relation);

// The article code of EAN code `ean`, left in ART's buffer; "EAN-code (…) niet gevonden." when
// no article has it.
Outcome<std::string> article_of_ean(const rt::Decimal& ean);

// A delivery date before its document's date is moved up to that date; no date stays none.
void delivery_not_before(rt::FieldBase& delivery, const rt::FieldBase& date);

}  // namespace ovlogic
