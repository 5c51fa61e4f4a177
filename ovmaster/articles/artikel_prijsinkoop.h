#pragma once
// The form of one purchase price of an article at one supplier (PRIJSINKOOP), from the article form's list of purchase prices,
// on the caller's thread with the request in GLOBALREQUEST.

namespace rt::ui {
struct FormDecl;
}

namespace ovmaster {

// The declaration of the form on the calling thread's buffers.
rt::ui::FormDecl artikel_prijsinkoop_form();

}  // namespace ovmaster

void UpdateArtikelPrijsInkoop();
