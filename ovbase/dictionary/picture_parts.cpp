/*
 * Reads a picture from left to right with one moving position: each part takes the run of
 * characters it accepts and leaves the position at the next part. The order of the reads is
 * therefore the grammar of the picture. The creators append the parts in that same order, trimmed
 * of trailing spaces, and store the result in Pic, which a parser called without an argument
 * reads. The parts are shared state between both directions, so a caller parses, changes a part
 * and creates.
 */
#include "ovbase/dictionary/picture_parts.h"

#include "runtime/core/text.h"

namespace ovbase {

namespace {

constexpr std::string_view digits = "0123456789";
constexpr std::string_view blank_when_zero = "Bb";

char upper_ascii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A part of nothing but spaces counts as absent, just like an empty one.
bool blank(std::string_view part) { return rt::rtrim(part).empty(); }

// A part as the creators write it.
void append(std::string& out, std::string_view part) { out += rt::rtrim(part); }

// Writes one capital B whatever the part holds, so a small b comes back as a capital.
void append_b(std::string& out, std::string_view b) {
  if (!blank(b)) out += 'B';
}

}  // namespace

// With the digits on "@N12.2" from position 2 this returns "12" and leaves the position at 4. When
// the first character does not fit, the run is empty and the position stays, which is how an
// optional part is skipped.
std::string StringPicture::Block(std::string_view chars, std::string_view text,
                                 std::size_t& position) {
  if (position >= text.size()) return {};
  std::size_t end = text.find_first_not_of(chars, position);
  if (end == std::string_view::npos) end = text.size();
  std::string run(text.substr(position, end - position));
  position = end;
  return run;
}

// On "@N~EUR~12" with a tilde as bound, the position goes from 2 to 7, just past the closing
// tilde. Without a closing tilde the rest of the text is taken and the later parts stay empty.
void StringPicture::BlockBound(char bound, std::string_view text, std::size_t& position) {
  if (position >= text.size() || text[position] != bound) return;
  const std::size_t next = text.find(bound, position + 1);
  position = next == std::string_view::npos ? text.size() : next + 1;
}

// Returns a copy, so the parser can overwrite Pic and the parts even when the argument is a view
// of one of them. The letter must be passed as a capital, because only the picture's own letter is
// converted.
std::optional<std::string> StringPicture::picture_of_kind(
    std::optional<std::string_view> picture, char letter) const {
  const std::string_view text = rt::rtrim(picture ? *picture : std::string_view(Pic));
  if (text.size() < 2 || text[0] != '@' || upper_ascii(text[1]) != letter) return std::nullopt;
  return std::string(text);
}

// A currency text: a run of dollar signs, or else a text between tildes, tildes included.
std::string StringPicture::currency(std::string_view text, std::size_t& position) {
  std::string run = Block("$", text, position);
  if (!run.empty()) return run;
  const std::size_t start = position;
  // Does not move the position when no tilde stands there, and the comparison below then gives an
  // empty text.
  BlockBound('~', text, position);
  return start < position ? std::string(text.substr(start, position - start)) : std::string();
}

int StringPicture::ParsePicture(std::optional<std::string_view> picture) {
  // Stored before the kind is checked, so after a return of 1 Pic holds the new text while the
  // parts still belong to the earlier picture.
  Pic = std::string(rt::rtrim(picture ? *picture : std::string_view(Pic)));
  if (Pic.size() < 2 || Pic[0] != '@') return 1;
  switch (upper_ascii(Pic[1])) {
    case 'N': return ParseNumericPicture();
    case 'D': return ParseDatePicture();
    case 'T': return ParseTimePicture();
    case 'S': return ParseStringPicture();
    case 'E': return ParseScientificPicture();
    case 'P': return ParsePatternPicture();
    case 'K': return ParseKeyInPicture();
    default: return 1;
  }
}

// For "@N$-012.`2" the parts are: currency "$", sign "-", fill "0", size "12", grouping ".",
// separator "`" and places "2".
int StringPicture::ParseNumericPicture(std::optional<std::string_view> picture) {
  std::optional<std::string> pic = picture_of_kind(picture, 'N');
  if (!pic) return 1;
  const std::string& t = *pic;
  std::size_t at = 2;
  CurrencyBefore = currency(t, at);
  SignBefore = Block("-(", t, at);
  // Read before the size, which also accepts a zero; in the other order the leading zero would end
  // up in Size.
  Fill = Block("0_*", t, at);
  Size = Block(digits, t, at);
  Grouping = Block("._", t, at);
  Separator = Block(".`v", t, at);
  Places = Block(digits, t, at);
  SignAfter = Block("-)", t, at);
  CurrencyAfter = currency(t, at);
  B = Block(blank_when_zero, t, at);
  Pic = t;
  return 0;
}

// For "@D06-<50B" the parts are: fill "0", format "6", separator "-", direction "<", range "50"
// and B "B".
int StringPicture::ParseDatePicture(std::optional<std::string_view> picture) {
  std::optional<std::string> pic = picture_of_kind(picture, 'D');
  if (!pic) return 1;
  const std::string& t = *pic;
  std::size_t at = 2;
  Fill = Block("0", t, at);
  N = Block(digits, t, at);
  S = Block(".`-_", t, at);
  Direction = Block("<>", t, at);
  Range = Block(digits, t, at);
  B = Block(blank_when_zero, t, at);
  Pic = t;
  return 0;
}

int StringPicture::ParseTimePicture(std::optional<std::string_view> picture) {
  std::optional<std::string> pic = picture_of_kind(picture, 'T');
  if (!pic) return 1;
  const std::string& t = *pic;
  std::size_t at = 2;
  Fill = Block("0", t, at);
  // N, S and B also serve dates and scientific pictures, so parsing one kind replaces what another
  // left in them.
  N = Block(digits, t, at);
  S = Block(".`-_", t, at);
  B = Block(blank_when_zero, t, at);
  Pic = t;
  return 0;
}

// For "@E12.3" the total size is "12", the point character "." and the digits after it "3".
int StringPicture::ParseScientificPicture(std::optional<std::string_view> picture) {
  std::optional<std::string> pic = picture_of_kind(picture, 'E');
  if (!pic) return 1;
  const std::string& t = *pic;
  std::size_t at = 2;
  M = Block(digits, t, at);
  S = Block(".`_", t, at);
  N = Block(digits, t, at);
  B = Block(blank_when_zero, t, at);
  Pic = t;
  return 0;
}

int StringPicture::ParseStringPicture(std::optional<std::string_view> picture) {
  std::optional<std::string> pic = picture_of_kind(picture, 'S');
  if (!pic) return 1;
  std::size_t at = 2;
  // Whatever follows the digits goes into no part: it stays in Pic but is gone once the picture is
  // created again.
  Length = Block(digits, *pic, at);
  Pic = *pic;
  return 0;
}

int StringPicture::parse_delimited(std::optional<std::string_view> picture, char letter) {
  std::optional<std::string> pic = picture_of_kind(picture, letter);
  if (!pic) return 1;
  const std::string& t = *pic;
  // The pattern ends at the prefix's letter in the case the prefix has.
  const std::size_t end = t.find(t[1], 2);
  // For "@p##P##pB" the search from position 2 stops at the small p at 7, so the pattern is
  // "##P##", capital included, and B is read from 8. Without a closing letter the pattern is all
  // the rest and B is empty.
  Pattern = t.substr(2, end == std::string::npos ? std::string::npos : end - 2);
  std::size_t at = end == std::string::npos ? t.size() : end + 1;
  B = Block(blank_when_zero, t, at);
  Pic = t;
  return 0;
}

int StringPicture::ParsePatternPicture(std::optional<std::string_view> picture) {
  return parse_delimited(picture, 'P');
}

int StringPicture::ParseKeyInPicture(std::optional<std::string_view> picture) {
  return parse_delimited(picture, 'K');
}

std::string StringPicture::CreatePicture(std::string_view kind) {
  // Only the first character counts, and an empty kind falls to the default.
  switch (kind.empty() ? '\0' : upper_ascii(kind[0])) {
    case 'N': return CreateNumericPicture();
    case 'D': return CreateDatePicture();
    case 'T': return CreateTimePicture();
    case 'E': return CreateScientificPicture();
    case 'S': return CreateStringPicture();
    case 'P': return CreatePatternPicture();
    case 'K': return CreateKeyInPicture();
    default: return Pic;
  }
}

std::string StringPicture::CreateNumericPicture() {
  std::string out = "@N";
  append(out, CurrencyBefore);
  append(out, SignBefore);
  append(out, Fill);
  append(out, Size);
  append(out, Grouping);
  if (!blank(Separator)) {
    append(out, Separator);
    append(out, Places);
  }
  append(out, SignAfter);
  append(out, CurrencyAfter);
  append_b(out, B);
  Pic = out;
  return out;
}

std::string StringPicture::CreateDatePicture() {
  std::string out = "@D";
  // Any fill that is not blank becomes a single zero here, whereas the numeric creator writes Fill
  // as it stands.
  if (!blank(Fill)) out += '0';
  append(out, N);
  append(out, S);
  // The range goes out only behind a direction: with format 6, no separator and range 40, "@D640"
  // would read back as format 640.
  if (!blank(Direction)) {
    append(out, Direction);
    append(out, Range);
  }
  append_b(out, B);
  Pic = out;
  return out;
}

std::string StringPicture::CreateTimePicture() {
  std::string out = "@T";
  if (!blank(Fill)) out += '0';
  append(out, N);
  append(out, S);
  append_b(out, B);
  Pic = out;
  return out;
}

std::string StringPicture::CreateScientificPicture() {
  std::string out = "@E";
  append(out, M);
  append(out, S);
  append(out, N);
  append_b(out, B);
  Pic = out;
  return out;
}

std::string StringPicture::CreateStringPicture() {
  std::string out = "@S";
  append(out, Length);
  Pic = out;
  return out;
}

// The pattern is written whole, spaces included, between the letter in the case that the
// pattern itself does not use (capitals unless the pattern holds the capital letter).
std::string StringPicture::create_delimited(char letter) {
  const char lower = static_cast<char>(letter - 'A' + 'a');
  const bool holds_capital = Pattern.find(letter) != std::string::npos;
  const bool holds_small = Pattern.find(lower) != std::string::npos;
  // A pattern "##P##" is written as "@p##P##p", so that the capital inside it does not end it when
  // it is parsed.
  const char delimiter = holds_capital && !holds_small ? lower : letter;
  std::string out = {'@', delimiter};
  out += Pattern;
  out += delimiter;
  append_b(out, B);
  Pic = out;
  return out;
}

std::string StringPicture::CreatePatternPicture() { return create_delimited('P'); }

std::string StringPicture::CreateKeyInPicture() { return create_delimited('K'); }

}  // namespace ovbase
