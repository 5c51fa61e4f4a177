// Base64 of any bytes, as the UBL invoice embeds its PDF: the alphabet of RFC 4648 in one line,
// padded to a group of four, and read back strictly to the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/core/base64.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string encoded = rt::base64(bytes);
  OVFUZZ_CHECK(encoded.size() == (size + 2) / 3 * 4, ovfuzz::shown(bytes) + " gave " + ovfuzz::shown(encoded));
  const auto decoded = ovfuzz::strict_unbase64(encoded);
  OVFUZZ_CHECK(decoded.has_value() && *decoded == bytes, ovfuzz::shown(bytes) + " gave " + ovfuzz::shown(encoded));
  return 0;
}
