#pragma once
// The form of one customer price agreement of an article (PRIJSAFSPRAAK), from the article form's list of agreements,
// on the caller's thread with the request in GLOBALREQUEST.
//
// An agreement is one of three kinds: a net price in a currency ("P"), a discount without
// currency ("K"), each optionally with up to three quantity breaks, or a fixed break level of
// the article's sales price ("S"). The kind and whether there are breaks are the form's own
// choices; the row keeps them in PRA:STAFFELS ("G" no breaks, else the kind).

#include <cstdint>
#include <string>
#include <string_view>

namespace rt::ui {
struct FormDecl;
}

namespace ovmaster {

// The declaration of the form on the calling thread's buffers.
rt::ui::FormDecl artikel_prijsafspraak_form();

// The form's two choices besides the row: the kind ("P", "K", "S") and breaks ("J") or none ("N").
struct AfspraakVorm {
  std::string soort = "P";
  std::string staffels = "N";
};

// The shape of the agreement in PRA's buffer, as the form opens on it.
AfspraakVorm afspraak_vorm();

// The kind rule on PRA's buffer: what the kind and the breaks leave unused becomes 0 (a level
// becomes 1, a level has no breaks), a discount or level has no currency and a price without
// one takes `klant_valuta` (the customer's), or the administration's when that is blank.
void apply_afspraak_regels(AfspraakVorm& vorm, std::string_view klant_valuta);

// The highest break level of the article's sales price in the agreement's currency (the
// administration's for an agreement without one); 0 when it has no breaks there. Without
// levels a level agreement becomes a discount agreement and its level 0.
int afspraak_niveaus(AfspraakVorm& vorm);

// What keeps the row in PRA's buffer from being stored, as the user reads it, with the control
// it concerns; empty when nothing.
struct AfspraakFout {
  std::string message;
  std::string control;
};
AfspraakFout afspraak_fout(const AfspraakVorm& vorm);

}  // namespace ovmaster

void UpdateArtikelPrijsAfspraak();
