/*
 * Three address functions that read nothing and give an empty string each time.
 */
#include "ovlogic/addresses.h"

namespace Ovlogic {

std::string FORMATADRESREGEL(std::string_view, std::int32_t, std::string_view) { return {}; }
std::string GETPLAATSNAAM(std::string_view, std::int32_t) { return {}; }
std::string GETCONTACTPERSOON() { return {}; }

}  // namespace Ovlogic
