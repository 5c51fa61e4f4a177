#pragma once
// The form of one sales price of an article in one currency (PRIJSVERKOOP), opened from the
// article form's list of sales prices and from the price list, on the caller's thread, with the
// request in GLOBALREQUEST and the price in the PRIJSVERKOOP buffer.
//
// Beside the values it stores, the form shows what they come to: the article's warehouse price
// (ARTIKEL's buffer holds the article) in the price's currency and, per price level, the net
// price, the margin on the warehouse price and that margin as a percentage of the net price.
// They are worked out again whenever a value they read is accepted, and once more before the
// price is stored, so the row stored is always the one the figures were shown for.

#include <array>
#include <string_view>

#include "ovlogic/money.h"
#include "runtime/core/date.h"
#include "runtime/core/decimal.h"

namespace rt::ui {
struct FormDecl;
}

namespace ovtrade {

// The declaration of the form on the calling thread's buffers; a new price takes `valuta`, or
// the administration's currency when it is blank.
rt::ui::FormDecl artikel_prijs_verkoop_form(std::string_view valuta = {});

// What the price in PRV's buffer comes to; levels 0 (the base) to 3 (break 4).
struct VerkoopCijfers {
  rt::Decimal magazijnprijs;  // the warehouse price in the price's currency
  std::array<rt::Decimal, 4> netto{};
  std::array<rt::Decimal, 4> marge{};
  std::array<rt::Decimal, 4> procent{};
};

// The rules on PRV's buffer: what the break mode leaves unused becomes 0, a break whose
// quantity is 0 ends the breaks after it, and a promotion price dates itself from `today` on
// (a promotion ending before it starts ends the day after; no promotion price, no dates).
void apply_verkoopprijs_regels(rt::DateNum today);

// The figures of the price in PRV's buffer at the warehouse price in ARTIKEL's buffer; a
// currency that is not in the table or has no rate gives the message why instead.
ovlogic::Outcome<VerkoopCijfers> verkoopprijs_cijfers();

}  // namespace ovtrade

// The form with the currency of a new price (the price list's call); blank: the
// administration's (the article form's call).
void UpdateArtikelPrijsVerkoop(std::string_view valuta = {});
