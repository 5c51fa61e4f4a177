#pragma once
// The form of one customer article code (RELATIEARTIKEL): the administration's own article
// and the code under which the customer knows it. Called with GLOBALREQUEST 1, 2, 3 or 6 on
// the RELATIEARTIKEL buffer (for an insert with its relation filled in); GLOBALRESPONSE 1 when
// the row was stored or deleted, 2 otherwise.

namespace rt::ui {
struct FormDecl;
}

namespace ovpick {
// The declaration, on the calling thread's buffers and managers.
rt::ui::FormDecl relatie_artikel_form();
}  // namespace ovpick

void UpdateRelatieArtikel();
