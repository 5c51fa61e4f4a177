#pragma once
// The form of one customer price agreement of an article (PRIJSAFSPRAAK), from the article form's list of agreements,
// on the caller's thread with the request in GLOBALREQUEST.

namespace rt::ui {
struct FormDecl;
}

namespace ovmaster {

// The declaration of the form on the calling thread's buffers.
rt::ui::FormDecl artikel_prijsafspraak_form();

}  // namespace ovmaster

void UpdateArtikelPrijsAfspraak();
