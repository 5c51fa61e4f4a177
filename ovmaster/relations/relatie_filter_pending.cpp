/*
 * Lets every relation through: both record tests return 0 whatever the choices, and the view gets
 * an empty filter and the file's order.
 */
#include "ovmaster/relations/relatie_filter.h"

namespace ovmaster {
std::uint8_t filter_relatie(const RelatieKeuze&) { return 0; }
rt::Filter relatie_keuze_conditions(const RelatieKeuze&) { return {}; }
std::vector<rt::data::OrderPart> relatie_print_order(char, char) { return {}; }
}  // namespace ovmaster

std::uint8_t FilterRelatie(std::int16_t, std::string_view, std::string_view, std::uint8_t, std::uint8_t, std::uint8_t,
                           std::uint8_t, std::uint8_t, std::uint8_t) {
  return 0;
}
