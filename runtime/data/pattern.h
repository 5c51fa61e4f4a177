#pragma once
// A search text taken as a pattern: a regular expression found anywhere in a text, without
// regard to case, in time linear in the text (RE2: no back-references, no look-around). A text
// that is no valid pattern, or holds no character that makes it one, is searched as it is, as
// a "contains" search without case finds it. One matcher serves every store: the stores are
// asked only for pieces of plain text every match must hold (required_pieces), which their word
// index finds, and for those pieces in their order (required_like), and the rows they give are
// then tried against the pattern here.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace re2 {
class RE2;
}

namespace rt {

class TextPattern {
public:
  explicit TextPattern(std::string_view pattern);
  ~TextPattern();
  TextPattern(const TextPattern&) = delete;
  TextPattern& operator=(const TextPattern&) = delete;

  // Whether the text holds a match (or, as plain text, the text without regard to case).
  bool found_in(std::string_view text) const;
  // Whether the pattern is searched as a regular expression, not as plain text.
  bool is_pattern() const { return re_ != nullptr; }
  // A text that every text holding a match contains, without regard to case as the stores'
  // "contains" compares (the longest such piece found; empty when none is known), so that the
  // store never leaves out a text the pattern would find. Letters compare by the capitals of
  // the code page, as the stores compare them: the kelvin sign is no k to the pattern either.
  const std::string& required_text() const { return required_; }
  // Every such piece of 3 characters or more, the longest first (or required_text alone when
  // it is shorter): a matching text holds them all, so the stores are asked for all of them.
  const std::vector<std::string>& required_pieces() const { return pieces_; }
  // The capitals of every text holding a match fit this LIKE pattern (fits_like): the plain
  // runs of the pattern in their order, '%' wherever anything may come between or around them,
  // none before the first where the pattern is anchored at the start (^) and none after the
  // last where it is anchored at the end ($); '%', '_' and '\' of the runs escaped with '\'.
  // Empty where the pattern gives no such order (an alternative at its top level, a construct
  // not read here) or where it would say no more than the pieces (a single run, not anchored).
  const std::string& required_like() const { return like_; }

private:
  std::string plain_;  // upper-cased, when searched as plain text
  std::unique_ptr<re2::RE2> re_;
  std::string required_;
  std::vector<std::string> pieces_;
  std::string like_;
};

// Whether `capitals` (a text in the stores' capitals, rt::upper) fits `like` as SQL's LIKE
// compares: '%' any run of characters, '_' one character, '\' makes the next one plain, every
// other character itself.
bool fits_like(std::string_view capitals, std::string_view like);

// The compiled pattern of `pattern`, kept per thread for the last few patterns asked, so that
// sifting many rows compiles it once.
const TextPattern& text_pattern(std::string_view pattern);

}  // namespace rt
