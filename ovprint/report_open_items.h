#pragma once
// The list of open items (unpaid invoices, unmatched payments) of debtors, of creditors or of
// one relation at a reference date: a group per relation with its subtotal, the grand total,
// on paper or as a spreadsheet. It reads the work table (BST:OPENPOSTEN) that its caller has
// just filled for the same kind and date with Ovlogic PROCESSOPENPOSTEN.

#include <cstdint>
#include <string_view>

#include "runtime/core/date.h"

namespace ovprint {

// kind: "D" debtors, "C" creditors, or a relation's number as text; sort "N" name, "U" number,
// "Z" search name, each then relation and invoice, else the work table's order; output "E" a
// sheet, else paper; overdueOnly: only the items with days overdue.
void ReportOpenposten(std::string_view kind, rt::DateNum reference_date, std::string_view sort,
                      std::string_view output, std::uint8_t overdue_only);

}  // namespace ovprint
