#pragma once
// The small form that splits a relation's visiting address into street, house number and
// addition (and its two name lines), for the documents that go to a carrier. Called with
// GLOBALREQUEST 2 (or 6) on the RELATIE buffer; GLOBALRESPONSE 1 when the relation was stored,
// and the buffer then holds it as stored. Cancelled, the buffer is as the caller left it.

namespace rt::ui {
struct FormDecl;
}

namespace ovpick {
// The declaration, on the calling thread's buffers and managers.
rt::ui::FormDecl relatie_adres_form();
}  // namespace ovpick

void UpdateRelatieAdres();
