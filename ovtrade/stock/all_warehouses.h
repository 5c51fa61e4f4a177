#pragma once
// The stock of every stock article in every warehouse, as one sheet: a row per article, a
// column per warehouse (in the order of their numbers), then the total over the warehouses
// and, on request, the warehouse price, the price unit and the value with a grand total under
// it. The quantities are those the lines give (the technical stock), read in one pass in code
// order; an article that never moved stock is not there. An article is taken when one of its
// warehouses holds more than 0 (`positive`), exactly 0 (`zero`) or less than 0 (`negative`).
// Where none is taken no sheet is made. Nothing is told: a run without rows opens nothing.

#include <cstdint>

namespace ovtrade::stock {

// The sheet's layout for `warehouses` warehouse columns: its columns, the first warehouse's and
// the one of the total after them.
struct MatrixColumns {
  int warehouses = 0;
  int first_warehouse() const { return 3; }
  int total() const { return 3 + warehouses; }
  int price() const { return total() + 1; }
  int unit() const { return total() + 2; }
  int value() const { return total() + 3; }
  int last() const { return value(); }
};

}  // namespace ovtrade::stock

// Runs on the caller's thread with a progress window of its own ("Exporteren voorraad alle
// magazijnen"), whose "Annuleren" stops the reading; the rows written so far are shown.
void ProcessVoorraadAlleMagazijnen(std::int16_t group, std::uint8_t positive, std::uint8_t zero, std::uint8_t negative,
                                   std::uint8_t values);
