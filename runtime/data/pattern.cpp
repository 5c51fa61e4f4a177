#include "runtime/data/pattern.h"

#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <cstring>
#include <deque>
#include <utility>

#include "runtime/core/text.h"

namespace rt {

namespace {

constexpr std::string_view specials = "\\.+*?()|[]{}^$";

// The length in bytes of the UTF-8 character that starts with `lead` (1 for a stray byte).
std::size_t char_bytes(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

// The letters Unicode gives a third case form beside a letter of the code page: the kelvin sign
// (k), the long s, the ångström sign (å) and the capital sharp s. The stores' capitals leave them
// as they are, so the pattern takes them for no letter either: a text is matched with each of
// them replaced by U+FFFD, and a k of the pattern finds a k or a K only, as the stores do.
constexpr std::string_view third_forms[] = {"\xE2\x84\xAA", "\xC5\xBF", "\xE2\x84\xAB", "\xE1\xBA\x9E"};
constexpr std::string_view replacement = "\xEF\xBF\xBD";

// Whether a character compares alike under the pattern's case folding and the stores' capitals:
// ASCII, and the letters of Latin-1 (not ÿ, whose capital lies outside it).
bool folds_alike(std::string_view ch) {
  if (ch.size() == 1) {
    const char c = ch[0];
    return c >= 0x20 && c != 0x7F;
  }
  if (ch.size() != 2 || static_cast<unsigned char>(ch[0]) != 0xC3) return false;
  const unsigned code = 0xC0u + (static_cast<unsigned char>(ch[1]) & 0x3Fu);
  return code != 0xD7 && code != 0xF7 && code != 0xFF;
}

// Skips a bracketed class that starts at `i` ('['): the index after its ']', or npos.
std::size_t skip_class(std::string_view p, std::size_t i) {
  ++i;
  if (i < p.size() && p[i] == '^') ++i;
  if (i < p.size() && p[i] == ']') ++i;
  while (i < p.size()) {
    if (p[i] == '\\') {
      i += 2;
      continue;
    }
    if (p[i] == '[' && i + 1 < p.size() && p[i + 1] == ':') {
      const std::size_t end = p.find(":]", i + 2);
      if (end == std::string_view::npos) return end;
      i = end + 2;
      continue;
    }
    if (p[i] == ']') return i + 1;
    ++i;
  }
  return std::string_view::npos;
}

// Skips a group that starts at `i` ('('): the index after its ')', or npos.
std::size_t skip_group(std::string_view p, std::size_t i) {
  int depth = 0;
  while (i < p.size()) {
    const char c = p[i];
    if (c == '\\') {
      i += 2;
      continue;
    }
    if (c == '[') {
      i = skip_class(p, i);
      if (i == std::string_view::npos) return i;
      continue;
    }
    if (c == '(') ++depth;
    if (c == ')' && --depth == 0) return i + 1;
    ++i;
  }
  return std::string_view::npos;
}

// A repetition "{n}", "{n,}" or "{n,m}" at `i`: its end and its least count; false when the
// brace starts none.
bool repetition(std::string_view p, std::size_t i, std::size_t& end, int& least) {
  std::size_t j = i + 1;
  least = 0;
  bool digits = false;
  while (j < p.size() && p[j] >= '0' && p[j] <= '9') {
    least = least * 10 + (p[j] - '0');
    if (least > 1000) least = 1000;
    digits = true;
    ++j;
  }
  if (!digits) return false;
  if (j < p.size() && p[j] == ',') {
    ++j;
    while (j < p.size() && p[j] >= '0' && p[j] <= '9') ++j;
  }
  if (j >= p.size() || p[j] != '}') return false;
  end = j + 1;
  return true;
}

// What every match of `p` holds: its runs of plain characters, upper-cased, the longest first,
// and those runs in their order as a LIKE pattern (TextPattern::required_like); none and empty
// when nothing is known. Only the pattern's top level is read: an alternative there ends what can
// be said, and a group or a class stands for anything at all.
struct Required {
  std::vector<std::string> runs;
  std::string like;
};

// Whether the LIKE pattern says more than its longest run alone: an anchor, or two runs.
bool orders_runs(std::string_view like, std::size_t runs) {
  return runs >= 2 || (runs == 1 && (like.front() != '%' || like.back() != '%'));
}

Required required_of(std::string_view p) {
  std::vector<std::pair<std::size_t, std::string>> runs;  // characters, text
  std::string run;
  std::size_t run_chars = 0;
  std::size_t last_start = std::string::npos;  // where the run's last character starts in `run`
  std::string like;
  std::size_t like_last = std::string::npos;  // and in `like`
  std::size_t runs_in_like = 0;
  // A flag group may make ^ and $ stand at every line: then they anchor nothing here.
  const bool anchors = p.find("(?") == std::string_view::npos;
  auto gap = [&] {
    if (like.empty() || like.back() != '%' || (like.size() >= 2 && like[like.size() - 2] == '\\')) like += '%';
  };
  auto keep_run = [&] {
    if (run_chars > 0) {
      runs.emplace_back(run_chars, run);
      ++runs_in_like;
    }
    run.clear();
    run_chars = 0;
    last_start = std::string::npos;
    like_last = std::string::npos;
  };
  auto end_run = [&] {
    keep_run();
    gap();
  };
  std::size_t i = 0;
  if (anchors && p.size() > 1 && p[0] == '^' && std::strchr("*?+{", p[1]) == nullptr) i = 1;
  else gap();
  bool at_end = false;  // anchored at the end
  while (i < p.size()) {
    const char c = p[i];
    if (c == '|') return {};  // each alternative holds its own text, if any
    if (c == '*' || c == '?' || (c == '{' && [&] {
          std::size_t end;
          int least;
          return repetition(p, i, end, least) && least == 0;
        }())) {
      // The character before may be absent: out of the run. A '?' after a repetition makes it
      // lazy and changes nothing here.
      if (last_start != std::string::npos) {
        run.erase(last_start);
        --run_chars;
        like.erase(like_last);
      }
      end_run();
      if (c == '{') {
        std::size_t end;
        int least;
        repetition(p, i, end, least);
        i = end;
      } else {
        ++i;
      }
      continue;
    }
    if (c == '+' || c == '{') {
      // Once at least: the character stays, but what follows need not follow it directly.
      std::size_t end = i + 1;
      int least = 1;
      if (c == '{' && !repetition(p, i, end, least)) return {};
      last_start = std::string::npos;
      end_run();
      i = end;
      continue;
    }
    if (c == '$' && anchors && i + 1 == p.size()) {
      at_end = true;
      ++i;
      continue;
    }
    if (c == '.' || c == '^' || c == '$') {
      end_run();
      ++i;
      continue;
    }
    if (c == '[' || c == '(') {
      end_run();
      i = c == '[' ? skip_class(p, i) : skip_group(p, i);
      if (i == std::string_view::npos) return {};
      continue;
    }
    if (c == ')' || c == ']' || c == '}') return {};
    std::string_view ch;
    if (c == '\\') {
      if (i + 1 >= p.size()) return {};
      const char e = p[i + 1];
      if (std::strchr("dDwWsSbBAz", e) != nullptr) {
        // A class of characters or an assertion.
        end_run();
        i += 2;
        continue;
      }
      const bool punctuation = (e >= '!' && e <= '/') || (e >= ':' && e <= '@') || (e >= '[' && e <= '`') ||
                               (e >= '{' && e <= '~');
      if (!punctuation) return {};  // \p{..}, \x.., \Q..\E, octal: not read here
      ch = p.substr(i + 1, 1);
      i += 2;
    } else {
      ch = p.substr(i, char_bytes(static_cast<unsigned char>(c)));
      i += ch.size();
    }
    if (!folds_alike(ch)) {
      end_run();
      continue;
    }
    const std::string capital = upper(ch);
    last_start = run.size();
    run += capital;
    ++run_chars;
    like_last = like.size();
    for (char b : capital) {
      if (b == '%' || b == '_' || b == '\\') like += '\\';
      like += b;
    }
  }
  if (at_end) keep_run();
  else end_run();
  Required out;
  if (orders_runs(like, runs_in_like)) out.like = std::move(like);
  std::stable_sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (auto& r : runs) out.runs.push_back(std::move(r.second));
  return out;
}

// A LIKE pattern read into its parts: '%', '_' or one character as it stands.
struct LikePart {
  enum Kind : std::uint8_t { Any, One, Plain } kind;
  std::string_view ch;
};

std::vector<LikePart> like_parts(std::string_view like) {
  std::vector<LikePart> out;
  for (std::size_t i = 0; i < like.size();) {
    if (like[i] == '%' || like[i] == '_') {
      out.push_back({like[i] == '%' ? LikePart::Any : LikePart::One, {}});
      ++i;
      continue;
    }
    if (like[i] == '\\' && i + 1 < like.size()) ++i;
    const std::size_t n = std::min(char_bytes(static_cast<unsigned char>(like[i])), like.size() - i);
    out.push_back({LikePart::Plain, like.substr(i, n)});
    i += n;
  }
  return out;
}

}  // namespace

TextPattern::TextPattern(std::string_view pattern) {
  if (pattern.find_first_of(specials) != std::string_view::npos) {
    RE2::Options options;
    options.set_case_sensitive(false);
    options.set_log_errors(false);
    options.set_encoding(RE2::Options::EncodingUTF8);
    auto re = std::make_unique<RE2>(re2::StringPiece(pattern.data(), pattern.size()), options);
    if (re->ok()) {
      re_ = std::move(re);
      Required found = required_of(pattern);
      const std::vector<std::string>& runs = found.runs;
      like_ = std::move(found.like);
      if (!runs.empty()) required_ = runs.front();
      for (const std::string& r : runs)
        if (char_count(r) >= 3 && std::find(pieces_.begin(), pieces_.end(), r) == pieces_.end()) pieces_.push_back(r);
      if (pieces_.empty() && !required_.empty()) pieces_.push_back(required_);
      return;
    }
  }
  plain_ = upper(pattern);
  required_ = plain_;
  if (!required_.empty()) pieces_.push_back(required_);
}

TextPattern::~TextPattern() = default;

bool TextPattern::found_in(std::string_view text) const {
  if (re_) {
    const bool third = std::any_of(std::begin(third_forms), std::end(third_forms),
                                   [text](std::string_view f) { return text.find(f) != std::string_view::npos; });
    if (!third) return RE2::PartialMatch(re2::StringPiece(text.data(), text.size()), *re_);
    std::string plain(text);
    for (std::string_view f : third_forms)
      for (std::size_t at = plain.find(f); at != std::string::npos; at = plain.find(f, at + replacement.size()))
        plain.replace(at, f.size(), replacement);
    return RE2::PartialMatch(plain, *re_);
  }
  return upper(text).find(plain_) != std::string::npos;
}

bool fits_like(std::string_view capitals, std::string_view like) {
  const std::vector<LikePart> parts = like_parts(like);
  // Left to right, going back only to the last '%' seen: it takes one character more each time
  // what follows it fails. That finds a fit whenever there is one, as the '%' before can take
  // whatever any later '%' would.
  std::size_t t = 0, k = 0;
  std::size_t any_part = std::string::npos, any_text = 0;
  while (t < capitals.size() || k < parts.size()) {
    if (k < parts.size()) {
      const LikePart& part = parts[k];
      if (part.kind == LikePart::Any) {
        any_part = k++;
        any_text = t;
        continue;
      }
      if (t < capitals.size()) {
        const std::size_t n = std::min(char_bytes(static_cast<unsigned char>(capitals[t])), capitals.size() - t);
        if (part.kind == LikePart::One || capitals.substr(t, n) == part.ch) {
          ++k;
          t += n;
          continue;
        }
      }
    }
    if (any_part == std::string::npos || any_text >= capitals.size()) return false;
    any_text += std::min(char_bytes(static_cast<unsigned char>(capitals[any_text])), capitals.size() - any_text);
    k = any_part + 1;
    t = any_text;
  }
  return true;
}

const TextPattern& text_pattern(std::string_view pattern) {
  // A list asks one pattern for many rows, and a few at most side by side.
  thread_local std::deque<std::pair<std::string, std::unique_ptr<TextPattern>>> kept;
  for (const auto& [text, compiled] : kept)
    if (text == pattern) return *compiled;
  if (kept.size() == 4) kept.pop_back();
  kept.emplace_front(std::string(pattern), std::make_unique<TextPattern>(pattern));
  return *kept.front().second;
}

}  // namespace rt
