#pragma once
// The lists on the article form's tabs: sales prices, purchase prices, price agreements, the
// warehouse-price history and the texts per language, with the calls of their row forms.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/core/decimal.h"

namespace rt::ui {
struct FormDecl;
}

namespace ovmaster {

struct ArtikelFormState;

// Adds the five lists to the form as artikel_form made it.
void add_artikel_lijsten(rt::ui::FormDecl& form, const std::shared_ptr<ArtikelFormState>& state);

// Removes, in one transaction, the rows the side lists stored under `code` while an insert
// that is then cancelled was open; false (and a message shown) when the store refuses.
bool drop_artikel_side_rows(std::string_view code);

// The text of a price break in the sales and purchase price lists: the break's price where it
// has one ("        12,50 (10+)"), else its discount ("   5,00% (100+)"), else blank.
std::string artikel_staffel_tekst(const rt::Decimal& prijs, const rt::Decimal& korting, std::int32_t aantal);

// The row forms the lists call (sales price, purchase price, agreement, language text), each
// on the article form's thread with the request in GLOBALREQUEST. Tests put doubles in; a
// null member puts the program's own form back.
struct ArtikelLijstForms {
  void (*verkoop)() = nullptr;
  void (*inkoop)() = nullptr;
  void (*afspraak)() = nullptr;
  void (*taal)() = nullptr;
};
void set_artikel_lijst_forms(const ArtikelLijstForms& forms);

}  // namespace ovmaster
