#pragma once
// The booking proposals (BOEKINGSVOORSTEL) that steer the bank statement import: one proposal
// recognises an entry by the counterparty's IBAN or by a text in its reference, and books it on
// a debtor or creditor, or on a ledger account with a VAT code. Its form takes its request from
// GLOBALREQUEST and answers in GLOBALRESPONSE (see ovlogic/windows.h).

namespace rt::ui {
struct FormDecl;
}

namespace ovledger::receivables {

// The form over the proposal in the BKV buffer, on the calling thread's managers.
rt::ui::FormDecl booking_proposal_form();

}  // namespace ovledger::receivables

void UpdateBoekingsvoorstel();
