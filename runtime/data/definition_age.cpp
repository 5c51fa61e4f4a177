#include "runtime/data/definition_age.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

namespace rt::data {

namespace {

constexpr std::string_view form_prefix = "dutch-";

std::string_view first_word(std::string_view text) { return text.substr(0, text.find(' ')); }

// The number after `prefix` at the start of `word`; 0 when it has none.
long number_after(std::string_view word, std::string_view prefix) {
  if (!word.starts_with(prefix)) return 0;
  long n = 0;
  const char* begin = word.data() + prefix.size();
  const auto [end, ec] = std::from_chars(begin, word.data() + word.size(), n);
  return ec == std::errc() && end == word.data() + word.size() ? n : 0;
}

struct Stamp {
  long version = 0;  // of the dictionary's table
  long form = 0;     // of the sort columns
};

Stamp stamp_of(std::string_view definition) {
  Stamp s;
  std::string_view word = first_word(definition);
  if (word.starts_with('v')) {
    s.version = number_after(word, "v");
    definition.remove_prefix(std::min(definition.size(), word.size() + 1));
  }
  s.form = number_after(first_word(definition), form_prefix);
  return s;
}

// The definition with its keys in one order: the keys are indexes known by their names, so
// a program that lists the same keys in another order (as a build did that declared a
// table's sort orders where its lists were linked in) has defined the same table.
std::string canonical(std::string_view definition) {
  std::vector<std::string_view> words;
  for (std::size_t at = 0; at <= definition.size();) {
    const std::size_t end = std::min(definition.find(' ', at), definition.size());
    words.push_back(definition.substr(at, end - at));
    at = end + 1;
  }
  std::string head, tail;
  std::vector<std::string> keys;
  for (std::string_view w : words) {
    if (w == "key") {
      keys.emplace_back(w);
    } else if (w.starts_with("words")) {
      tail += " " + std::string(w);
    } else if (!keys.empty() && tail.empty()) {
      keys.back() += " " + std::string(w);
    } else {
      (tail.empty() ? head : tail) += " " + std::string(w);
    }
  }
  std::sort(keys.begin(), keys.end());
  for (const std::string& k : keys) head += " " + k;
  return head + tail;
}

}  // namespace

std::string_view sort_form_of(std::string_view definition) {
  std::string_view word = first_word(definition);
  if (word.starts_with('v')) word = first_word(definition.substr(std::min(definition.size(), word.size() + 1)));
  return word.starts_with(form_prefix) ? word : std::string_view();
}

DefinitionAge stored_age(std::string_view stored, std::string_view wanted) {
  if (stored == wanted) return DefinitionAge::Same;
  const Stamp s = stamp_of(stored), w = stamp_of(wanted);
  if (s.version == w.version && s.form == w.form && canonical(stored) == canonical(wanted))
    return DefinitionAge::Same;
  // Either number ahead makes it newer: a program that knows an older sort form cannot keep
  // the sort columns right, however new its dictionary.
  if (s.version > w.version || s.form > w.form) return DefinitionAge::Newer;
  if (s.version < w.version || s.form < w.form) return DefinitionAge::Older;
  return DefinitionAge::Other;
}

long definition_version(std::string_view definition) { return stamp_of(definition).version; }

std::string newer_definition_text(std::string_view table) {
  return "Tabel " + std::string(table) +
         " is gewijzigd door een nieuwere versie van het programma. Werk het programma bij.";
}

std::string other_definition_text(std::string_view table) {
  return "Tabel " + std::string(table) +
         " is door een andere uitgave van het programma met dezelfde versie anders ingericht; de tabel"
         " blijft zoals zij is. Gebruik op elke werkplek dezelfde uitgave van het programma.";
}

}  // namespace rt::data
