#pragma once
// The lists on the relation form's tabs (contact persons, delivery addresses, purchase prices,
// price agreements, sectors, sales targets, customer article codes), their buttons and the
// calls of their child forms, and the drop lists of the preferred document layouts.

namespace rt::ui {
struct FormDecl;
}

namespace ovmaster {

// Adds the lists and the layout drop lists to the form of `kind` ('D', 'C', 'P') as
// relatie_form made it.
void add_relatie_lijsten(rt::ui::FormDecl& form, char kind);

}  // namespace ovmaster
