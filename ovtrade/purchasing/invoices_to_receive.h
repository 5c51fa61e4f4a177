#pragma once
// The purchase orders received and processed whose supplier invoice has not been booked or
// linked ("Nog te ontvangen facturen"): one line per order with its value in the
// administration's currency, the amount still expected on purchase invoices, printed or as a
// sheet. Started from the frame's "Inkoop" menu on a thread of its own.

#include <cstdint>
#include <optional>

#include "runtime/core/decimal.h"
#include "runtime/ui/kit/print_options.h"

namespace ovtrade::purchasing {

rt::ui::PrintOptionsDecl invoices_to_receive_options();

// The value of the order in IKO's buffer in the administration's currency: its received lines'
// amounts, each converted at the order's rate (else the currency table's) and rounded to cents.
// None when the order has no received line.
std::optional<rt::Decimal> received_value_in_base();

}  // namespace ovtrade::purchasing

void PresetTeOntvangenFacturen();
// supplier 0: all suppliers.
void ReportTeOntvangenFacturen(std::int32_t supplier);
void ExcelTeOntvangenFacturen(std::int32_t supplier);
