#pragma once
// A customer's price agreement over a whole article group (PRIJSAFSPRAAK), called from
// the group form's agreements tab. Each takes its request from GLOBALREQUEST and answers in
// GLOBALRESPONSE (see ovlogic/windows.h).

#include "ovlogic/agreements.h"

namespace rt::ui {
struct FormDecl;
}

namespace ovcodes {

// The declaration of the form, on the calling thread's buffers and managers; `view` for a
// row that is only shown.
rt::ui::FormDecl groep_prijsafspraak_form(bool view = false);

// What is wrong with the buffer's row before it is stored, as the user reads it, with the
// control it concerns: a group not stored yet, no customer or a relation that is no customer,
// then the agreement rules' (ovlogic/agreements.h); empty when nothing.
ovlogic::AgreementFault group_agreement_fault(const ovlogic::AgreementShape& shape);

}  // namespace ovcodes

// The form: insert (1), change (2), delete (3), view (6).
void UpdateGroepPrijsAfspraak();
