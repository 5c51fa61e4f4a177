#pragma once
// The article form's command buttons (the windows it starts for the article), Ctrl+W (a new
// code for the article and everything that names it), pictures, datasheet and flag.

#include <memory>

namespace rt::ui {
struct FormDecl;
}

namespace ovmaster {

struct ArtikelFormState;

// Adds the buttons, keys and file and flag actions to the form as artikel_form made it.
void add_artikel_acties(rt::ui::FormDecl& form, const std::shared_ptr<ArtikelFormState>& state);

}  // namespace ovmaster
