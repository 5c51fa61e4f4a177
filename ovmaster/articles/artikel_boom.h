#pragma once
// The web categories of the article form's Web tab: a tree whose ticks are the article's
// memberships, written when clicked.

#include <memory>

namespace rt::ui {
struct FormDecl;
}

namespace ovmaster {

struct ArtikelFormState;

// Adds the tree to the Web tab of the form as artikel_form made it.
void add_artikel_boom(rt::ui::FormDecl& form, const std::shared_ptr<ArtikelFormState>& state);

}  // namespace ovmaster
