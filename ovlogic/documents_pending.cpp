// Until the relations' document folders are built.
#include "ovlogic/documents.h"

namespace Ovlogic {
std::string GETDOCUMENTPATH(std::int32_t, std::uint8_t) { return {}; }
}  // namespace Ovlogic
