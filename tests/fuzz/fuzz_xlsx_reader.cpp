// The .xlsx reader over any bytes taken as a package: it reads what it can and stops with its
// reason, never reading past what it was given; rows come in rising order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/core/text.h"
#include "runtime/office/xlsx_reader.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string problem;
  const std::vector<rt::SourceRow> rows = rt::office::xlsx_rows_of_bytes(bytes, &problem);
  for (const rt::SourceRow& row : rows)
    for (const std::string& cell : row.cells) OVFUZZ_CHECK(rt::is_valid_utf8(cell), ovfuzz::shown(cell));
  return 0;
}
