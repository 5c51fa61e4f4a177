#pragma once
// The form of one sales price of an article in one currency (PRIJSVERKOOP), opened from the
// article form's list of sales prices and from the price list, on the caller's thread, with the
// request in GLOBALREQUEST and the price in the PRIJSVERKOOP buffer.

namespace rt::ui {
struct FormDecl;
}

namespace ovtrade {

// The declaration of the form on the calling thread's buffers.
rt::ui::FormDecl artikel_prijs_verkoop_form();

}  // namespace ovtrade

void UpdateArtikelPrijsVerkoop();
