#pragma once
// The form of one sales call-off contract: the header with the customer's defaults, the
// contract lines (each written by its own line form) with their total, the contract text, an
// internal note, and side windows for open items, turnover, sales history, stock and printing.
// Called by the contract list on its thread with the request in GLOBALREQUEST and the contract
// in VAC's buffer.

#include <cstdint>

#include "runtime/core/decimal.h"

namespace rt::ui {
struct Call;
struct DocumentDecl;
}  // namespace rt::ui

namespace ovtrade::calloff {

// The sum of VAR:Bedrag over every line of contract `number`.
rt::Decimal contract_total(std::int32_t number);
int contract_line_count(std::int32_t number);

rt::ui::DocumentDecl contract_document(const rt::ui::Call& call);

}  // namespace ovtrade::calloff

void UpdateVerkoopAfroepContract();
