#pragma once
// The lists on the relation form's tabs (contact persons, delivery addresses, purchase prices,
// price agreements, sectors, sales targets, customer article codes), their buttons and the
// calls of their child forms, and the drop lists of the preferred document layouts.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ovbase/procedures.h"
#include "runtime/core/decimal.h"

namespace rt::ui {
struct FormDecl;
}

namespace ovmaster {

// Adds the lists and the layout drop lists to the form of `kind` ('D', 'C', 'P') as
// relatie_form made it.
void add_relatie_lijsten(rt::ui::FormDecl& form, char kind);

// A procedure of another library that the lists call by name (the price forms, the relation
// prints), with its arguments as text; empty while the program has none, and its buttons are
// then disabled.
using LijstProcedure = ovbase::NamedProcedure;
LijstProcedure lijst_procedure(std::string_view name);
// Where lijst_procedure looks.
void set_lijst_procedure_finder(std::function<LijstProcedure(std::string_view name)> finder);

// The persons of the relation in the RELATIE buffer that may order online, as the person list
// counted them when the form opened and after each change from the list (0 when not counted).
std::uint8_t relatie_online_personen();

// The texts of the list rows, from the buffers that hold the row.
// A person as "Naam, V. tussenvoegsel", at most 50 characters.
std::string persoon_naam();
// A purchase price's or agreement's quantity step: price steps ('P') as "        12,50 (10+)",
// discount steps ('K') as "   5,00% (10+)"; blank for a zero step or another kind of steps.
std::string staffel_tekst(std::string_view staffels, const rt::Decimal& prijs, const rt::Decimal& korting,
                          std::int32_t aantal);
// A price less its discount percentage, to the cent.
rt::Decimal netto_prijs(const rt::Decimal& prijs, const rt::Decimal& korting);

}  // namespace ovmaster
