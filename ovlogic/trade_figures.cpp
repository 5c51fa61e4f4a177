#include "ovlogic/trade_figures.h"

namespace ovlogic {

// ---- Sales statistics: the EU supplies listing and the Intrastat declaration -------------

rt::Decimal intrastat_mass(const rt::Decimal& quantity, const rt::Decimal& weight, bool text_file) {
  const rt::Decimal mass = (quantity * weight).round(0);
  if (text_file && mass.sign() == 0) return rt::Decimal(1);
  return mass;
}

IntrastatValue intrastat_value(const rt::Decimal& amount, const rt::Decimal& rate) {
  if (rate == rt::Decimal(1)) return {amount.round(0), rt::Decimal(0)};
  return {(amount * rate).round(0), amount.round(0)};
}

rt::Decimal in_admin_currency(const rt::Decimal& amount, const rt::Decimal& rate, bool foreign_currency) {
  if (!foreign_currency) return amount;
  return (amount * rate).round(2);
}

}  // namespace ovlogic
