#include "ovlogic/money.h"

#include <cmath>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/adopted.h"
#include "ovlogic/table_access.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"

namespace ovlogic {

namespace {

rt::FileManager& valuta_file() {
  if (rt::FileManager* thread_manager = Access::VALUTA) return *thread_manager;
  thread_local rt::FileManager own(VAL);
  if (rt::ErrorObject* errors = adopted_errors()) own.set_errors(*errors);
  return own;
}

std::string trimmed_upper(std::string_view text) {
  std::string out(rt::rtrim(text));
  while (!out.empty() && out.front() == ' ') out.erase(out.begin());
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace

rt::Decimal from_real(double v) {
  // Twelve places keep every digit a REAL's shortest text has for business values; only a
  // value beyond 10^19 gives up its fraction to stay within the digits a decimal carries.
  const int places = std::fabs(v) < 1e19 ? 12 : 0;
  return rt::Decimal::from_double(v, places).normalized();
}

rt::Decimal cent() { return rt::Decimal::from_scaled(1, 2); }

rt::Decimal ROUND(const rt::Decimal& x, const rt::Decimal& step) {
  return x.round_to(step.is_zero() ? cent() : step);
}

rt::Decimal line_amount(const LineAmount& line, const rt::Decimal& step) {
  const rt::Decimal unit(line.price_unit == 0 ? 1 : line.price_unit);
  const rt::Decimal s = step.is_zero() ? cent() : step.abs();
  // All multiplications first, exactly; the one division by `divisor` is folded into the
  // rounding: the nearest multiple of divisor × step, divided by the divisor, is the quotient
  // rounded to the step, with no rounding on the way.
  rt::Decimal numerator = line.price * (rt::Decimal(100) - line.discount) * line.quantity;
  rt::Decimal divisor(100);
  if (line.multiply)
    numerator = numerator * unit;
  else
    divisor = divisor * unit;
  const rt::Decimal steps = numerator.round_to(divisor * s);
  return (steps / divisor).round(s.scale());
}

Outcome<CurrencyRate> currency_rate(std::string_view currency, const rt::Decimal& frozen) {
  const std::string code = trimmed_upper(currency);
  const std::string base = trimmed_upper(GLO::ADMINVALUTA.get());
  CurrencyRate out;
  out.code = code;
  out.rounding = cent();
  if (code.empty() || code == base) {
    out.base = true;
    out.rate = rt::Decimal(1);
  }

  rt::FileManager& file = valuta_file();
  bool found = false;
  {
    const rt::OpenGuard use(file, use_silent);
    if (use) {
      auto& val = static_cast<VALUTA&>(file.buffer());
      val.clear();
      val.CODE = code.empty() ? base : code;
      if (file.try_fetch(val.CodeKey) == rt::data::Status::Ok) {
        found = true;
        if (!val.AFRONDING.value().is_zero()) out.rounding = val.AFRONDING.value().normalized();
        if (!out.base) out.rate = val.KOERS.value();
      }
    }
  }
  if (out.base) return Outcome<CurrencyRate>::ok(std::move(out));
  if (!frozen.is_zero()) {
    out.rate = frozen;
    return Outcome<CurrencyRate>::ok(std::move(out));
  }
  if (!found) return Outcome<CurrencyRate>::refused("Valuta " + code + " bestaat niet.");
  if (out.rate.sign() <= 0)
    return Outcome<CurrencyRate>::refused("Er is geen koers bekend voor valuta " + code +
                                         ". Vul eerst de koers in bij de valuta's.");
  return Outcome<CurrencyRate>::ok(std::move(out));
}

rt::Decimal to_base(const rt::Decimal& amount, const CurrencyRate& rate) {
  return ROUND(amount * (rate.base ? rt::Decimal(1) : rate.rate), cent());
}

}  // namespace ovlogic

namespace Ovlogic {

double BRUTONETTO(double quantity, double discount, double price, std::int32_t price_unit, std::uint8_t multiply) {
  ovlogic::LineAmount line;
  line.price = ovlogic::from_real(price);
  line.discount = ovlogic::from_real(discount);
  line.quantity = ovlogic::from_real(quantity);
  line.price_unit = price_unit;
  line.multiply = multiply != 0;
  return ovlogic::line_amount(line, ovlogic::cent()).to_double();
}

}  // namespace Ovlogic
