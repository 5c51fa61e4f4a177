#pragma once
// The advance invoice of a sales order: a part of the order's principal, by a percentage or an
// amount typed in, billed as an open invoice with one line and a row that links it to the
// order. Opened by the order form on its thread with the order in VKO's buffer.

#include <cstdint>
#include <memory>
#include <string>

#include "ovlogic/money.h"
#include "runtime/core/decimal.h"

namespace rt::ui {
struct SettingsFormDecl;
}

namespace ovtrade::calloff {

struct Advance {
  rt::Decimal principal;
  std::uint8_t percentage = 0;
  rt::Decimal amount;
  std::int64_t payment_condition = 0;
  std::string reference, remark;
  std::string description;  // the line's text, with the placeholder [order]
  std::string extended;     // the extended text, with [procent], [hoofdsom] and [voorschot]
  std::uint8_t vat_code = 0;
  std::int32_t account = 0;
  std::uint8_t invoice_now = 0;  // "Direct factureren"
};

// The advance at a percentage of the principal, to the cent.
rt::Decimal advance_at(const rt::Decimal& principal, std::uint8_t percentage);

// The texts with their placeholders filled for the order in VKO's buffer and its currency
// (read from VKO:Valuta); refused with a message when a filled text no longer fits its field.
struct AdvanceTexts {
  std::string description, extended;
};
ovlogic::Outcome<AdvanceTexts> filled_advance_texts(const Advance& a);

// The invoice, its line and the link to the order in one transaction: the new invoice's ID, or
// nothing stored and why.
ovlogic::Outcome<std::int32_t> store_advance_invoice(const Advance& a);

extern const char* const advance_failed;  // "Er kon geen factuur worden aangemaakt."

rt::ui::SettingsFormDecl advance_window(const std::shared_ptr<Advance>& a);

}  // namespace ovtrade::calloff

void PresetVoorschotnota(rt::Decimal principal, std::uint8_t vat_code, std::int32_t account);
