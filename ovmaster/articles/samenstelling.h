#pragma once
// The composition of one composed product: its components, cost and margin.

#include <string>
#include <string_view>

#include "runtime/core/decimal.h"

namespace rt::ui {
struct FormDecl;
struct ListDecl;
}  // namespace rt::ui

void BrowseSamenstelling(std::string_view product);
// The line form of the composition window, on the SAMENSTELLING buffer the list primed or chose.
void UpdateSamenstelling();

namespace ovmaster {

// The declarations of the composition window of `product` and of its line form.
rt::ui::ListDecl samenstelling_browse(std::string_view product);
rt::ui::FormDecl samenstelling_form();

// Why `component` cannot go into `product`: it is the product itself, or its own composition
// holds the product at some depth, so that expanding an order line would never end. Empty
// when it can. Reads SAMENSTELLING without disturbing the thread's buffer.
std::string samenstelling_kring(std::string_view product, std::string_view component);

// Net selling price, margin and margin percentage of the calculation tab.
struct Calculatie {
  rt::Decimal netto;
  rt::Decimal marge;
  rt::Decimal marge_procent;
};
Calculatie samenstelling_calculatie(const rt::Decimal& kostprijs, const rt::Decimal& bruto,
                                    const rt::Decimal& korting);

// "Afdrukken" of the composition window open on this thread for `product`: the product print's
// options with the window's description and price choice (without such a window: the
// article's description, no prices).
void samenstelling_afdrukken(std::string_view product);

// The description of article `code`, blank when there is none; the thread's buffer is kept.
std::string artikel_omschrijving(std::string_view code);

// PRODUCT brought in line with the composition: a row exactly when `product` has a component.
// False when the write failed (the manager has told the user).
bool samenstelling_markeer_product(std::string_view product);

}  // namespace ovmaster
