#pragma once
// The lists on the article form's tabs: sales prices, purchase prices, price agreements, the
// warehouse-price history and the texts per language, with the calls of their row forms.

#include <memory>
#include <string_view>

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

}  // namespace ovmaster
