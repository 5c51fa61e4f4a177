#pragma once
// The figures of the trade analyses, as pure functions of the rows they are worked out from,
// so that every report and file that shows one agrees with the others.

#include "runtime/core/decimal.h"

namespace ovlogic {

// ---- Sales statistics: the EU supplies listing and the Intrastat declaration -------------

// The mass of a line in whole kilograms: quantity × weight per unit, half away from zero, so a
// credit line's is negative. The fixed-width files cannot say 0 kg: there it is 1.
rt::Decimal intrastat_mass(const rt::Decimal& quantity, const rt::Decimal& weight, bool text_file);

// The value of a line in whole units: in the administration's currency, and in the invoice's
// own where its rate is not 1 (else 0). Each rounded half away from zero, the conversion from
// the exact amount.
struct IntrastatValue {
  rt::Decimal value;
  rt::Decimal foreign;
};
IntrastatValue intrastat_value(const rt::Decimal& amount, const rt::Decimal& rate);

// An invoice's amount in the administration's currency: at its rate, rounded to cents, when
// its currency is another; else as it stands.
rt::Decimal in_admin_currency(const rt::Decimal& amount, const rt::Decimal& rate, bool foreign_currency);

}  // namespace ovlogic
