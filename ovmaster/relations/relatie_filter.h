#pragma once
// The one filter of every relation print (list, sheet, labels, merge): the user's choices as a
// record test on the RELATIE buffer and, from the same definition, as conditions of the view
// so that the store does the filtering; and the one sort mapping those prints share.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/data/driver.h"
#include "runtime/data/filter.h"

namespace ovmaster {

// The filter choices in the order every print passes them on.
struct RelatieKeuze {
  std::int16_t groep = 0;  // 0: any group
  std::string rayon;       // blank: any region
  std::string land;        // blank: any country
  std::uint8_t label = 0;  // 0: any label
  std::array<std::uint8_t, 5> selectie{};  // nonzero: the relation's flag must be set
};

// 0 when the relation in the RELATIE buffer passes, 2 when it is skipped.
std::uint8_t filter_relatie(const RelatieKeuze& keuze);
// Which test skips the relation in the RELATIE buffer, the first it fails in the order the
// prints make them (Geen: it passes), so that a print of one chosen relation can tell the
// user why nothing came out (an expired relation).
enum class RelatieAfwijzing : std::uint8_t { Geen, Vervallen, Groep, Rayon, Land, Label, Selectie };
RelatieAfwijzing relatie_afwijzing(const RelatieKeuze& keuze);
// The same test as conditions on RELATIE's fields, with bound values.
rt::Filter relatie_keuze_conditions(const RelatieKeuze& keuze);

// The order of a relation print by its sort letter ('N', 'Z', 'U', 'C', 'P') and address
// ('B' visit, 'P' postal), after the kind, which every print fixes: texts as the keys compare
// them (without case, in Dutch order), ties by the row. Each order is a declared sort of
// RELATIE, so the store reads it from an index. Empty: the file's order.
std::vector<rt::data::OrderPart> relatie_print_order(char sort, char adres);
// Keeps the declarations of those sorts in the program (the library's load calls it).
void declare_relatie_print_sorts();

}  // namespace ovmaster

std::uint8_t FilterRelatie(std::int16_t groep, std::string_view rayon, std::string_view land, std::uint8_t label,
                           std::uint8_t selectie1, std::uint8_t selectie2, std::uint8_t selectie3,
                           std::uint8_t selectie4, std::uint8_t selectie5);
