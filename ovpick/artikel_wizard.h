#pragma once
// The article entry wizard: a new article with its prices in one pass. Called with
// GLOBALREQUEST 1: on GLOBALRESPONSE 1 the calling thread's ARTIKEL buffer holds the stored
// article; on 2 nothing was stored. A change or delete request is refused without opening.

namespace rt::ui {
struct Call;
struct FormDecl;
}

namespace ovpick {

// The declaration of the wizard, on the calling thread's buffers and managers.
rt::ui::FormDecl artikel_wizard(const rt::ui::Call& call);

}  // namespace ovpick

void UpdateArtikelWizard();
