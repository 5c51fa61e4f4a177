#pragma once
// A new article as a copy of the one in the ARTIKEL buffer, from the article list,
// on the caller's thread with the request in GLOBALREQUEST.

namespace rt::ui {
struct FormDecl;
}

namespace ovmaster {

// The declaration of the form on the calling thread's buffers.
rt::ui::FormDecl artikel_dupliceren_form();

}  // namespace ovmaster

void UpdateArtikelDupliceren();
