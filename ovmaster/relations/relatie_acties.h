#pragma once
// The relation form's buttons that act on the relation: the side windows of other subsystems,
// memo, label, calendar, bank checks, the VAT-number check, the documents tab, the prospect's
// conversion.

namespace rt::ui {
struct FormDecl;
}

namespace ovmaster {

// Adds the buttons and their hooks to the form of `kind` ('D', 'C', 'P') as relatie_form made it.
void add_relatie_acties(rt::ui::FormDecl& form, char kind);

}  // namespace ovmaster
