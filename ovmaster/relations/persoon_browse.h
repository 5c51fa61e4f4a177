#pragma once
// The list of the contact persons of every relation, started by the frame on a thread of its own.

#include <string>

namespace rt::ui {
struct ListDecl;
}

namespace ovmaster {

rt::ui::ListDecl persoon_browse();

// The orders the person list's headers and the person report read by, keys that the dictionary
// declares with their tables so that each is read through an index: the names of those keys.
struct PersoonSorts {
  std::string naam, voornaam, email, mobiel, telefoon;  // PERSOON, by that field
  std::string relatie, functie;                         // PERSOON, by its link
  std::string relatie_naam, relatie_zoeknaam, relatie_plaats;  // RELATIE
  std::string functie_omschrijving;                            // FUNCTIE
};
const PersoonSorts& persoon_sorts();

}  // namespace ovmaster

void BrowsePersoon();
