#pragma once
// The lines a document keeps under a main line by rule: one line per component of a composed
// product, and the line of the main article's follow-up article (a deposit, a pallet); a
// purchase document keeps the follow-up line only, where "InkooporderVolgartikel" asks for it.
// Both are sub-lines (main + 0.01, + 0.02, ...): the component lines first, the follow-up line
// after them. The callers call these after each save or delete of the main line, inside their
// own transaction; nothing here starts one or talks to the user.
//
// The callers passed the same values in different orders; they end in one call with named
// fields, and the two entries under their catalogue names keep the catalogue's order.

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/core/decimal.h"

namespace ovlogic {

inline constexpr std::uint8_t sub_line_add = 1, sub_line_change = 2, sub_line_delete = 3;

struct SubLineCall {
  char kind = 'O';            // 'O' sales order, 'F' invoice, 'R' repair, 'I' purchase document
  std::int32_t document = 0;  // VKO:Nummer, VKF:ID, REP:NUMMER or IKO:ID
  rt::Decimal line;           // the main line's number
  rt::Decimal opened_line;    // its number when the caller read it (0: as `line`)
  std::string article;        // the follow-up article, or the composed product
  std::int32_t per_unit = 1;  // follow-up articles per main unit
  rt::Decimal ordered, delivered, back_order;  // of the main line
  std::uint8_t request = sub_line_add;
};

// Adds, changes (quantities, and the number when the main line moved) or, on request 3, removes
// the follow-up line: priced for the document's customer, its VAT code by the customer's rule.
// On a purchase document: priced at the supplier by the break of its quantity (a request
// unpriced), its VAT code the supplier's; a new line only while the administration's setting
// "InkooporderVolgartikel" is 1, a line there is kept in step (or removed) whatever it says.
// The claims of the pairs the line left and took follow what is stored (sales and purchase
// orders). REG, ART and PRI's buffers are left as the rules left them: the caller keeps its own.
// False when a line could not be written: the caller's transaction is then doomed.
bool update_follow_up_line(const SubLineCall& call);

// Writes one line per composition row of the product (quantities × the row's quantity, price
// 0), replacing the component lines there were; on request 3 removes every sub-line of the
// main line. False when a line could not be written.
bool update_component_lines(const SubLineCall& call);

}  // namespace ovlogic

namespace Ovlogic {

void UPDATEVERKOOPVOLGREGEL(std::string_view kind, std::int32_t document, std::int16_t line,
                            std::string_view follow_up_article, std::int32_t per_unit, const rt::Decimal& ordered,
                            const rt::Decimal& delivered, const rt::Decimal& back_order, std::uint8_t request,
                            std::int16_t opened_line = 0);

void UPDATEVERKOOPPRODUCTREGEL(std::string_view kind, std::int32_t document, std::int16_t line,
                               std::string_view article, const rt::Decimal& ordered, const rt::Decimal& delivered,
                               const rt::Decimal& back_order, std::uint8_t request, std::int16_t opened_line = 0);

// The follow-up line of purchase document `document` (IKO:ID), request 1 add, 2 change, 3 delete.
void UPDATEINKOOPVOLGREGEL(std::int32_t document, std::int16_t line, std::string_view follow_up_article,
                           std::int32_t per_unit, const rt::Decimal& ordered, const rt::Decimal& delivered,
                           const rt::Decimal& back_order, std::uint8_t request);

}  // namespace Ovlogic
