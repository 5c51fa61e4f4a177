// FINDREPLACE over any text, name and value (the fields of the input): the text comes back as
// it was, or with exactly one placeholder "[name]" put in the value's place, never cut.
// The placeholder is found here the plain way, as the layouts' users write them: a "[" and the
// first "]" after it with no "[" between, its name without blanks and at most 20 characters.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ovprint/document_frame.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ovfuzz::Fields input(data, size);
  const std::string text = input.text(0), name = input.text(1), value = input.text(2);
  const std::string result = ovprint::FINDREPLACE(text, name, value);

  std::string wanted = name;
  while (!wanted.empty() && wanted.back() == ' ') wanted.pop_back();
  std::string expected = text;
  for (std::size_t open = text.find('['); open != std::string::npos; open = text.find('[', open + 1)) {
    const std::size_t close = text.find_first_of("[]", open + 1);
    if (close == std::string::npos) break;
    if (text[close] == '[') continue;
    std::string typed;
    for (std::size_t i = open + 1; i < close; ++i)
      if (text[i] != ' ' && typed.size() < 20) typed += text[i];
    if (typed == wanted) {
      expected = text.substr(0, open) + value + text.substr(close + 1);
      break;
    }
  }
  OVFUZZ_CHECK(result == expected, "text " + ovfuzz::shown(text) + ", name " + ovfuzz::shown(name) + ", value " +
                                       ovfuzz::shown(value) + ": " + ovfuzz::shown(result) + ", not " +
                                       ovfuzz::shown(expected));
  return 0;
}
