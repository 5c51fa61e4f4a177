#pragma once
// "Inkoopfactuur direct boeken" (`DirectBoekenInkoopfactuur`): the supplier's invoice of goods
// just received, booked at once in the purchase journal. The document and its lines (the
// creditor line 0, the cost line 1, and by the VAT code a VAT line or the two lines of
// fictitious VAT) are written through the ledger's posting core together with the purchase
// order's IKO:Factuur, in one transaction: a failure stores nothing and keeps the form open.

#include <cstdint>
#include <string>
#include <vector>

#include "ovlogic/ledger.h"
#include "ovlogic/money.h"
#include "runtime/core/date.h"
#include "runtime/core/decimal.h"

namespace ovtrade::purchasing {

struct DirectInvoice {
  std::int32_t relation = 0;
  std::int32_t creditor_account = 0;  // the supplier's group account (line 0)
  std::int32_t account = 0;           // the goods' account (line 1)
  rt::DateNum date = 0;
  rt::DateNum due = 0;
  std::string currency;               // blank or the administration's own: no rate
  rt::Decimal rate{0};                // the currency's rate, 0 in the base currency
  std::uint8_t payment = 0;
  std::uint8_t vat_code = 0;
  std::string description;
  rt::Decimal amount;                 // excluding VAT, in the document's currency
  std::int32_t invoice = 0;           // the supplier's invoice number
};

// The VAT code as the lines need it.
struct InvoiceVat {
  std::uint8_t code = 0;
  rt::Decimal percentage;
  bool fictitious = false;
  std::int32_t account = 0, fictitious_payable = 0, fictitious_receivable = 0;
};

// The lines 0, 1, 1.1 and 1.2 of the invoice, amounts in the base currency (converted at the
// rate, line 0 the counter of the others so that the entry balances) and in the document's.
// `by_vat_amount`: the setting "FictieveBTW" is "B".
std::vector<ovlogic::LedgerLine> direct_invoice_lines(const DirectInvoice& invoice, const InvoiceVat& vat,
                                                      bool by_vat_amount);

// The invoice's defaults for the supplier, the receipt's date, currency, amount and account.
DirectInvoice direct_invoice_defaults(std::int32_t relation, rt::DateNum date, std::string_view currency,
                                      const rt::Decimal& amount, std::int32_t account);

// Books the invoice in the journal "DagboekInkopen" of the date's year and writes the invoice
// number into purchase order `order_id`, all in one transaction. The journal document's ID, or
// why nothing was written (a closed period among them).
ovlogic::Outcome<std::int32_t> book_direct_invoice(std::int32_t order_id, const DirectInvoice& invoice);

}  // namespace ovtrade::purchasing

// The form on the calling thread; GLOBALRESPONSE 1 when the invoice was booked, 2 when not.
void DirectBoekenInkoopfactuur(std::int32_t order_id, std::int32_t relation, rt::DateNum date, std::string_view currency,
                               const rt::Decimal& amount, std::int32_t account);
