#pragma once
// The form of one customer price agreement of an article (PRIJSAFSPRAAK), from the article form's list of agreements,
// on the caller's thread with the request in GLOBALREQUEST.
// The agreement's kinds and rules are ovlogic's (agreements.h).

#include "ovlogic/agreements.h"

namespace rt::ui {
struct FormDecl;
}

namespace ovmaster {

// The declaration of the form on the calling thread's buffers.
rt::ui::FormDecl artikel_prijsafspraak_form();

// What keeps the row in PRA's buffer from being stored, as the user reads it, with the control
// it concerns: no customer, a relation that is no customer, then the agreement rules'
// (ovlogic/agreements.h); empty when nothing.
ovlogic::AgreementFault afspraak_fout(const ovlogic::AgreementShape& vorm);

}  // namespace ovmaster

void UpdateArtikelPrijsAfspraak();
