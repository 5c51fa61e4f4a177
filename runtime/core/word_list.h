#pragma once
// A list in a sentence as Dutch writes it: "a", "a en b", "a, b en c".

#include <cstddef>
#include <string>
#include <vector>

namespace rt {

inline std::string word_list(const std::vector<std::string>& words) {
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) text += i + 1 == words.size() ? " en " : ", ";
    text += words[i];
  }
  return text;
}

}  // namespace rt
