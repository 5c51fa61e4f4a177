#include "runtime/core/text.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdint>
#include <utility>

namespace rt {

namespace {

// Bytes 0x80..0x9F are where code page 1252 differs from Latin-1; zero marks the five
// undefined bytes, which map to the control character of the same number.
constexpr std::array<char16_t, 32> high_block = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88..8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98..9F
};

using CaseTable = std::array<unsigned char, 256>;

constexpr CaseTable make_upper_table() {
  CaseTable t{};
  for (int b = 0; b < 256; ++b) t[b] = static_cast<unsigned char>(b);
  for (int b = 'a'; b <= 'z'; ++b) t[b] = static_cast<unsigned char>(b - 0x20);
  for (int b = 0xE0; b <= 0xFE; ++b)
    if (b != 0xF7) t[b] = static_cast<unsigned char>(b - 0x20);  // ÷ is no letter
  t[0x9A] = 0x8A;  // š Š
  t[0x9C] = 0x8C;  // œ Œ
  t[0x9E] = 0x8E;  // ž Ž
  t[0xFF] = 0x9F;  // ÿ Ÿ
  return t;
}

constexpr CaseTable make_lower_table() {
  CaseTable t{};
  for (int b = 0; b < 256; ++b) t[b] = static_cast<unsigned char>(b);
  for (int b = 'A'; b <= 'Z'; ++b) t[b] = static_cast<unsigned char>(b + 0x20);
  for (int b = 0xC0; b <= 0xDE; ++b)
    if (b != 0xD7) t[b] = static_cast<unsigned char>(b + 0x20);  // × is no letter
  t[0x8A] = 0x9A;
  t[0x8C] = 0x9C;
  t[0x8E] = 0x9E;
  t[0x9F] = 0xFF;
  return t;
}

constexpr CaseTable upper_table = make_upper_table();
constexpr CaseTable lower_table = make_lower_table();

struct Decoded {
  char32_t c;       // the character; for an invalid byte, its code page 1252 reading
  std::size_t len;  // bytes taken from the input
  bool valid;       // false: a single byte read as code page 1252
};

// Where the plain ASCII from `i` on ends: the bytes that are a character each, alike in UTF-8
// and code page 1252, which most stored text is made of.
std::size_t ascii_end(std::string_view s, std::size_t i) {
  while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;
  return i;
}

Decoded decode_at(std::string_view s, std::size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return {b0, 1, true};
  const Decoded as_byte{cp1252_to_unicode(b0), 1, false};
  std::size_t follow;
  char32_t c;
  char32_t min;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    follow = 1, c = b0 & 0x1Fu, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    follow = 2, c = b0 & 0x0Fu, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    follow = 3, c = b0 & 0x07u, min = 0x10000;
  } else {
    return as_byte;
  }
  if (s.size() - i <= follow) return as_byte;
  for (std::size_t k = 1; k <= follow; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0u) != 0x80u) return as_byte;
    c = (c << 6) | (b & 0x3Fu);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return as_byte;
  return {c, follow + 1, true};
}

}  // namespace

char32_t next_char(std::string_view utf8, std::size_t& at) {
  const Decoded d = decode_at(utf8, at);
  at += d.len;
  return d.c;
}

namespace {

// Sort key of the character at s[i], advancing i: its code page value, or 0x100 plus the
// code point for a character outside the code page.
std::uint32_t order_key(std::string_view s, std::size_t& i) {
  const Decoded d = decode_at(s, i);
  i += d.len;
  if (!d.valid) return static_cast<unsigned char>(s[i - 1]);
  const int b = unicode_to_cp1252(d.c);
  return b >= 0 ? static_cast<std::uint32_t>(b) : 0x100u + d.c;
}

// Lexicographic order of the keys, the shorter text padded with spaces. ASCII bytes are their
// own keys, so the common case needs no decoding.
template <class Fold>
int compare_padded(std::string_view a, std::string_view b, Fold fold) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[j]);
    std::uint32_t kx, ky;
    if (x < 0x80 && y < 0x80) {
      if (x == y) {
        ++i, ++j;
        continue;
      }
      kx = fold(x), ky = fold(y);
      ++i, ++j;
    } else {
      kx = fold(order_key(a, i));
      ky = fold(order_key(b, j));
    }
    if (kx != ky) return kx < ky ? -1 : 1;
  }
  while (i < a.size()) {
    const std::uint32_t k = fold(order_key(a, i));
    if (k != ' ') return k < ' ' ? -1 : 1;
  }
  while (j < b.size()) {
    const std::uint32_t k = fold(order_key(b, j));
    if (k != ' ') return k < ' ' ? 1 : -1;
  }
  return 0;
}

std::string map_case(std::string_view s, const CaseTable& table) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
      out += static_cast<char>(table[b0]);
      ++i;
      continue;
    }
    const Decoded d = decode_at(s, i);
    const int b = d.valid ? unicode_to_cp1252(d.c) : b0;
    if (b >= 0)
      append_utf8(out, cp1252_to_unicode(table[static_cast<unsigned char>(b)]));
    else
      out.append(s.substr(i, d.len));
    i += d.len;
  }
  return out;
}

// Dutch order of the code page. Letter weights count up from 0x02 (the blank, the lowest, so
// that a text sorts before every longer text it begins, as padding with spaces would have
// it); 0x01 separates the letter weights from the mark weights in a sort form. Mark weights
// start at 0x02 (no mark); the order of the marks is the usual one of accents.
struct DutchOrder {
  std::array<unsigned char, 256> letter{};
  std::array<unsigned char, 256> mark{};
  // The second letter of a character that sorts as two (ß as ss, æ as ae, œ as oe); 0: none.
  std::array<unsigned char, 256> second{};
};

enum Mark : unsigned char {
  none = 0x02, acute, grave, circumflex, caron, ring, diaeresis, tilde, cedilla, stroke,
  ligature, hook, ordinal,
  small_ij,  // ĳ apart from Ĳ, which the case folding keeps apart (both outside the code page)
};

DutchOrder make_dutch_order() {
  DutchOrder o;
  std::array<bool, 256> placed{};
  unsigned char next = 0x02;
  auto weigh = [&](int b, unsigned char letter, unsigned char mark) {
    o.letter[b] = letter;
    o.mark[b] = mark;
    placed[b] = true;
  };
  // Blanks; then the control characters, as one letter told apart by their marks.
  weigh(' ', next, none);
  weigh(0xA0, next++, acute);
  unsigned char control_mark = none;
  for (int b = 0; b < 256; ++b)
    if (b < 0x20 || b == 0x7F || (b >= 0x80 && b < 0xA0 && high_block[b - 0x80] == 0))
      weigh(b, next, control_mark++);
  ++next;
  // Letters with their variants, by the capital (small letters fold to it below).
  struct Variant {
    unsigned char byte, base, mark;
  };
  static constexpr Variant variants[] = {
      {0xC0, 'A', grave},      {0xC1, 'A', acute},     {0xC2, 'A', circumflex}, {0xC3, 'A', tilde},
      {0xC4, 'A', diaeresis},  {0xC5, 'A', ring},      {0xC6, 'A', ligature},   {0xAA, 'A', ordinal},
      {0xC7, 'C', cedilla},    {0xD0, 'D', stroke},    {0xC8, 'E', grave},      {0xC9, 'E', acute},
      {0xCA, 'E', circumflex}, {0xCB, 'E', diaeresis}, {0x83, 'F', hook},       {0xCC, 'I', grave},
      {0xCD, 'I', acute},      {0xCE, 'I', circumflex}, {0xCF, 'I', diaeresis}, {0xD1, 'N', tilde},
      {0xD2, 'O', grave},      {0xD3, 'O', acute},     {0xD4, 'O', circumflex}, {0xD5, 'O', tilde},
      {0xD6, 'O', diaeresis},  {0xD8, 'O', stroke},    {0x8C, 'O', ligature},   {0xBA, 'O', ordinal},
      {0x8A, 'S', caron},      {0xDF, 'S', ligature},  {0xD9, 'U', grave},      {0xDA, 'U', acute},
      {0xDB, 'U', circumflex}, {0xDC, 'U', diaeresis}, {0xDD, 'Y', acute},      {0x9F, 'Y', diaeresis},
      {0x8E, 'Z', caron},      {0xB9, '1', ordinal},   {0xB2, '2', ordinal},    {0xB3, '3', ordinal},
  };
  auto is_variant = [](int b) {
    for (const auto& v : variants)
      if (v.byte == b) return true;
    return false;
  };
  // Punctuation and signs in code page order, then digits, letters and Þ.
  for (int b = 0x21; b < 256; ++b) {
    const bool alnum = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
    if (placed[b] || alnum || is_variant(b) || upper_table[b] != b || b == 0xDE) continue;
    if (b >= 0xC0 && b != 0xD7 && b != 0xF7) continue;  // letters of the upper half
    weigh(b, next++, none);
  }
  for (int b = '0'; b <= '9'; ++b) weigh(b, next++, none);
  for (int b = 'A'; b <= 'Z'; ++b) weigh(b, next++, none);
  weigh(0xDE, next++, none);
  for (const auto& v : variants) weigh(v.byte, o.letter[v.base], v.mark);
  // As the Dutch dictionary orders them: ß as ss, Æ as AE, Œ as OE, each after the two
  // letters it stands for by its mark.
  o.second[0xDF] = o.letter['S'];
  o.second[0xC6] = o.letter['E'];
  o.second[0x8C] = o.letter['E'];
  for (int b = 0; b < 256; ++b)
    if (upper_table[b] != b) {
      weigh(b, o.letter[upper_table[b]], o.mark[upper_table[b]]);
      o.second[b] = o.second[upper_table[b]];
    }
  // One byte of UTF-8 each, so that a sort form is valid UTF-8 and a server can build it.
  if (next > 0x80 || !std::all_of(placed.begin(), placed.end(), [](bool p) { return p; })) std::abort();
  return o;
}

const DutchOrder& dutch_order() {
  static const DutchOrder order = make_dutch_order();
  return order;
}

// The letter weight of the character at s[i] (its code point when outside the code page,
// always 0x80 or more) and its mark weight, advancing i.
// A character that sorts as two letters has a second letter weight (0: none).
struct Weights {
  std::uint32_t letter;
  unsigned char mark;
  unsigned char second = 0;
};

// Ĳ and ĳ, outside the code page, sort as IJ as the Dutch dictionary has it.
constexpr char32_t ij_capital = 0x132, ij_small = 0x133;

Weights weights_at(const DutchOrder& o, std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return {o.letter[b0], o.mark[b0]};
  }
  const Decoded d = decode_at(s, i);
  i += d.len;
  const int b = d.valid ? unicode_to_cp1252(d.c) : b0;
  if (b < 0) {
    if (d.valid && (d.c == ij_capital || d.c == ij_small))
      return {o.letter['I'], d.c == ij_capital ? ligature : small_ij, o.letter['J']};
    return {d.c, none};
  }
  const auto c = static_cast<unsigned char>(b);
  return {o.letter[c], o.mark[c], o.second[c]};
}

// The letter weights of a text one by one, a character that sorts as two giving both.
class Letters {
public:
  Letters(const DutchOrder& o, std::string_view s) : o_(o), s_(s) {}
  bool next(std::uint32_t& letter) {
    if (second_) {
      letter = std::exchange(second_, 0);
      return true;
    }
    if (i_ >= s_.size()) return false;
    if (s_[i_] == ' ' || static_cast<unsigned char>(s_[i_]) < 0x80) {
      letter = o_.letter[static_cast<unsigned char>(s_[i_++])];
      return true;
    }
    const Weights w = weights_at(o_, s_, i_);
    letter = w.letter;
    second_ = w.second;
    return true;
  }

private:
  const DutchOrder& o_;
  std::string_view s_;
  std::size_t i_ = 0;
  unsigned char second_ = 0;
};

}  // namespace

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

char32_t cp1252_to_unicode(unsigned char byte) {
  if (byte < 0x80 || byte >= 0xA0) return byte;
  const char16_t c = high_block[byte - 0x80];
  return c != 0 ? c : byte;
}

int unicode_to_cp1252(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  if (c >= 0x80 && c <= 0x9F) return high_block[c - 0x80] == 0 ? static_cast<int>(c) : -1;
  for (std::size_t k = 0; k < high_block.size(); ++k)
    if (high_block[k] == c) return static_cast<int>(0x80 + k);
  return -1;
}

std::string cp1252_to_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::size_t plain = ascii_end(bytes, i);
    out.append(bytes.substr(i, plain - i));
    i = plain;
    if (i < bytes.size()) append_utf8(out, cp1252_to_unicode(static_cast<unsigned char>(bytes[i])));
  }
  return out;
}

std::string utf8_to_cp1252(std::string_view utf8, char replacement) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t plain = ascii_end(utf8, i);
    out.append(utf8.substr(i, plain - i));
    i = plain;
    if (i == utf8.size()) break;
    const Decoded d = decode_at(utf8, i);
    if (!d.valid) {
      out += utf8[i];
    } else {
      const int b = unicode_to_cp1252(d.c);
      out += b >= 0 ? static_cast<char>(b) : replacement;
    }
    i += d.len;
  }
  return out;
}

std::string chars_outside_cp1252(std::string_view utf8) {
  std::string out;
  std::u32string seen;
  for (std::size_t i = ascii_end(utf8, 0); i < utf8.size(); i = ascii_end(utf8, i)) {
    const Decoded d = decode_at(utf8, i);
    if (d.valid && unicode_to_cp1252(d.c) < 0 && seen.find(d.c) == std::u32string::npos) {
      seen += d.c;
      out.append(utf8.substr(i, d.len));
    }
    i += d.len;
  }
  return out;
}

bool is_valid_utf8(std::string_view text) {
  for (std::size_t i = ascii_end(text, 0); i < text.size(); i = ascii_end(text, i)) {
    const Decoded d = decode_at(text, i);
    if (!d.valid) return false;
    i += d.len;
  }
  return true;
}

std::size_t char_count(std::string_view utf8) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < utf8.size(); ++n) {
    const std::size_t plain = ascii_end(utf8, i);
    n += plain - i;
    i = plain;
    if (i == utf8.size()) break;
    i += decode_at(utf8, i).len;
  }
  return n;
}

std::string to_valid_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const Decoded d = decode_at(text, i);
    if (d.valid)
      out.append(text.substr(i, d.len));
    else
      append_utf8(out, d.c);
    i += d.len;
  }
  return out;
}

void fit_string_into(std::string& out, std::string_view utf8, int n) {
  // Plain ASCII, as most stored text is, is one byte a character: every cell of every list
  // page passes here.
  if (n >= 0 && std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    out.assign(utf8.substr(0, static_cast<std::size_t>(n)));
    return;
  }
  std::size_t i = 0;
  bool all_valid = true;
  for (int taken = 0; taken < n && i < utf8.size(); ++taken) {
    const Decoded d = decode_at(utf8, i);
    all_valid = all_valid && d.valid;
    i += d.len;
  }
  const std::string_view kept = utf8.substr(0, i);
  if (all_valid)
    out.assign(kept);
  else
    out = to_valid_utf8(kept);
}

std::string fit_string(std::string_view utf8, int n) {
  std::string out;
  fit_string_into(out, utf8, n);
  return out;
}

std::string_view rtrim(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? text.substr(0, 0) : text.substr(0, end + 1);
}

std::string_view ltrim(std::string_view text) { return text.substr(std::min(text.find_first_not_of(' '), text.size())); }

std::string_view strip(std::string_view text) { return ltrim(rtrim(text)); }

std::string_view strip(std::string_view text, std::string_view chars) {
  const std::size_t first = text.find_first_not_of(chars);
  if (first == std::string_view::npos) return text.substr(0, 0);
  return text.substr(first, text.find_last_not_of(chars) - first + 1);
}

std::string rtrimmed(std::string_view text) { return std::string(rtrim(text)); }

std::string stripped(std::string_view text) { return std::string(strip(text)); }

std::string stripped(std::string_view text, std::string_view chars) { return std::string(strip(text, chars)); }

int compare_string(std::string_view a, std::string_view b) {
  return compare_padded(a, b, [](std::uint32_t k) { return k; });
}

int compare_nocase(std::string_view a, std::string_view b) {
  return compare_padded(a, b, [](std::uint32_t k) -> std::uint32_t {
    return k < 0x100 ? upper_table[k] : k;
  });
}

int collate_nocase(std::string_view a, std::string_view b) {
  const DutchOrder& o = dutch_order();
  a = rtrim(a), b = rtrim(b);
  // The common start of plain characters has the same weights.
  std::size_t start = 0;
  while (start < a.size() && start < b.size() && a[start] == b[start] && static_cast<unsigned char>(a[start]) < 0x80)
    ++start;
  Letters la(o, a.substr(start)), lb(o, b.substr(start));
  for (;;) {
    std::uint32_t x = 0, y = 0;
    const bool more_a = la.next(x), more_b = lb.next(y);
    if (!more_a || !more_b) {
      if (more_a || more_b) return more_a ? 1 : -1;
      break;
    }
    if (x != y) return x < y ? -1 : 1;
  }
  // Same letters: the marks decide, character by character, a text that has run out
  // counting as unmarked (as the sort form leaves out the unmarked end).
  for (std::size_t i = 0, j = 0; i < a.size() || j < b.size();) {
    const unsigned char x = i < a.size() ? weights_at(o, a, i).mark : static_cast<unsigned char>(none);
    const unsigned char y = j < b.size() ? weights_at(o, b, j).mark : static_cast<unsigned char>(none);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

void nocase_sort_key(std::string_view utf8, std::string& out) {
  const DutchOrder& o = dutch_order();
  utf8 = rtrim(utf8);
  out.clear();
  std::size_t marked = 0;  // characters up to the last with a mark
  std::size_t n = 0;
  for (std::size_t i = 0; i < utf8.size(); ++n) {
    const Weights w = weights_at(o, utf8, i);
    if (w.letter < 0x80)
      out += static_cast<char>(w.letter);
    else
      append_utf8(out, w.letter);
    if (w.second) out += static_cast<char>(w.second);
    if (w.mark != none) marked = n + 1;
  }
  if (marked == 0) return;
  out += '\x01';
  for (std::size_t i = 0; marked-- > 0;) out += static_cast<char>(weights_at(o, utf8, i).mark);
}

std::string nocase_sort_key(std::string_view utf8) {
  std::string out;
  nocase_sort_key(utf8, out);
  return out;
}

unsigned char nocase_letter_weight(unsigned char byte) { return dutch_order().letter[byte]; }
unsigned char nocase_mark_weight(unsigned char byte) { return dutch_order().mark[byte]; }

const std::vector<NocaseExpansion>& nocase_expansions() {
  static const std::vector<NocaseExpansion> list = [] {
    std::vector<NocaseExpansion> out;
    for (int b = 0x80; b < 0x100; ++b)
      if (const unsigned char second = dutch_order().second[static_cast<std::size_t>(b)]) {
        std::string letters = cp1252_to_utf8(std::string(1, static_cast<char>(b)));
        out.push_back({cp1252_to_unicode(static_cast<unsigned char>(b)), std::string()});
        // The two letters in the case of the character: the folding makes them one anyway.
        const unsigned char first = dutch_order().letter[static_cast<std::size_t>(b)];
        for (unsigned char l : {first, second})
          for (int c = 'A'; c <= 'Z'; ++c)
            if (dutch_order().letter[static_cast<std::size_t>(c)] == l) out.back().letters += static_cast<char>(c);
      }
    out.push_back({ij_capital, "IJ"});
    out.push_back({ij_small, "IJ"});
    return out;
  }();
  return list;
}

unsigned char nocase_mark_of(char32_t c) {
  if (c == ij_capital) return ligature;
  if (c == ij_small) return small_ij;
  const int b = unicode_to_cp1252(c);
  return b < 0 ? static_cast<unsigned char>(none) : dutch_order().mark[static_cast<unsigned char>(b)];
}

std::string fold_nocase(std::string_view utf8) { return map_case(rtrim(utf8), upper_table); }

std::string upper(std::string_view utf8) { return map_case(utf8, upper_table); }

std::string lower(std::string_view utf8) { return map_case(utf8, lower_table); }

}  // namespace rt
