#pragma once
// The article form's command buttons (the windows it starts for the article), Ctrl+W (a new
// code for the article and everything that names it), pictures, datasheet and flag.

#include <memory>
#include <string_view>

namespace rt::ui {
struct FormDecl;
}

namespace ovmaster {

struct ArtikelFormState;

// Adds the buttons, keys and file and flag actions to the form as artikel_form made it.
void add_artikel_acties(rt::ui::FormDecl& form, const std::shared_ptr<ArtikelFormState>& state);

// Whether no article has `code` yet (compared as the key compares: without regard to case).
bool artikel_code_free(std::string_view code);

// The rows that name the article outside the table relations follow its new code: other
// articles' follow-up article and the article's WooCommerce link. Runs inside the save's
// transaction, after the article and its related rows were written under the new code; false
// (the user has been told) when a row could not be written, and the caller rolls everything
// back.
bool follow_new_code(std::string_view old_code, std::string_view new_code);

}  // namespace ovmaster
