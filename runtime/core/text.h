#pragma once
// Text as the records hold it. A STRING(n) field is n characters of code page 1252, padded
// with spaces; in memory and in the database we keep the same characters as UTF-8 without
// the padding. These functions give the field semantics on UTF-8 text: cutting to n
// characters, comparing with trailing spaces ignored, the case folding of NOCASE keys, and
// the conversion to and from the single-byte files.
//
// Invalid UTF-8 never stops a function: a byte that does not start a well-formed sequence
// (a stray continuation byte, an overlong or truncated sequence, a surrogate, a value above
// U+10FFFF, 0xF8..0xFF) is read as one code page 1252 character of that byte value, so old
// single-byte text that slips in reads as it was meant. Text that a function builds is
// always valid UTF-8 (rtrim only returns a part of its argument).
//
// Order: texts compare by the code page 1252 value of their characters, as single-byte keys
// did. A character outside the code page sorts after all of them, by its code point.
// Trailing spaces are ignored by comparing as if the shorter text were padded with spaces,
// the way two STRING fields of different length compare.

#include <string>
#include <string_view>
#include <vector>

namespace rt {

// Unicode of a code page 1252 byte. The five bytes that the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control characters of the same number, so that
// any byte sequence survives a round trip.
char32_t cp1252_to_unicode(unsigned char byte);
// The code page 1252 byte of a character, or -1 when the code page has no such character.
int unicode_to_cp1252(char32_t c);
// Appends the code point `c` in UTF-8.
void append_utf8(std::string& out, char32_t c);
// The character that starts at byte `at` of UTF-8 text, moving `at` past it; an invalid byte
// reads as its code page 1252 character, as everywhere here.
char32_t next_char(std::string_view utf8, std::size_t& at);

// Single-byte text read from a file, as UTF-8.
std::string cp1252_to_utf8(std::string_view bytes);
// UTF-8 text as code page 1252 bytes for a file; each character that the code page cannot
// hold is written as `replacement`.
std::string utf8_to_cp1252(std::string_view utf8, char replacement = '?');
// The characters of a text that code page 1252 cannot hold, each once, in order of first
// appearance, as UTF-8; empty when the whole text fits.
std::string chars_outside_cp1252(std::string_view utf8);

bool is_valid_utf8(std::string_view text);
// The text with each invalid byte replaced by the character it stands for in code page 1252.
std::string to_valid_utf8(std::string_view text);
// Number of characters, as a STRING field counts them.
std::size_t char_count(std::string_view utf8);

// The first n characters (all of them when there are fewer), as assigning to a STRING(n)
// cuts. Never splits a multi-byte character.
std::string fit_string(std::string_view utf8, int n);
// The same into `out`, reusing its storage (a list's cell refilled page after page).
void fit_string_into(std::string& out, std::string_view utf8, int n);

// The text without its trailing spaces (blanks only, not tabs or line breaks). The result
// points into the argument, hence no overload for a temporary std::string.
std::string_view rtrim(std::string_view text);
inline std::string_view rtrim(const char* text) { return rtrim(std::string_view(text)); }
std::string_view rtrim(std::string&&) = delete;
// The same at the front, and at both ends.
std::string_view ltrim(std::string_view text);
inline std::string_view ltrim(const char* text) { return ltrim(std::string_view(text)); }
std::string_view ltrim(std::string&&) = delete;
std::string_view strip(std::string_view text);
inline std::string_view strip(const char* text) { return strip(std::string_view(text)); }
std::string_view strip(std::string&&) = delete;
// Both ends cut of every character in `chars` (" \t": blanks and tabs, as a file line has them).
std::string_view strip(std::string_view text, std::string_view chars);
inline std::string_view strip(const char* text, std::string_view chars) { return strip(std::string_view(text), chars); }
std::string_view strip(std::string&&, std::string_view) = delete;
// Copies of rtrim and strip, for a value kept past the text it came from (a field's buffer
// refilled by the next read, a temporary).
std::string rtrimmed(std::string_view text);
std::string stripped(std::string_view text);
std::string stripped(std::string_view text, std::string_view chars);

// Negative, zero or positive as a sorts before, equal to or after b; trailing spaces ignored.
int compare_string(std::string_view a, std::string_view b);

// The case folding of NOCASE keys: each letter of the code page compares as its capital
// (é as É, š as Š, œ as Œ, ÿ as Ÿ); accents stay distinct (é is not e), and letters without
// a capital in the code page (ß, µ, ƒ) stay themselves. Allocates nothing.
int compare_nocase(std::string_view a, std::string_view b);
// The order of NOCASE keys: Dutch alphabetical order. Blanks come first, then punctuation
// and signs, digits and letters; an accented letter sorts right after its base letter
// (e < é < è < ê < ë < f). Letters decide first and accents only where the letters tie, so
// "éa" sorts before "eb". ß, æ, œ and ĳ sort as the two letters they stand for (ss, ae, oe,
// ij), right after them. Letters fold as compare_nocase folds them, trailing spaces are
// ignored, and two texts are equal exactly when compare_nocase calls them equal (é is not
// e). A character outside the code page sorts after every letter, by its code point.
// Allocates nothing.
int collate_nocase(std::string_view a, std::string_view b);
// The sort form of a text in that order, replacing `out`: two sort forms compare byte for
// byte (unsigned, a prefix first) as collate_nocase compares their texts, and are equal
// exactly when the texts are. Valid UTF-8 without NUL bytes: for each character a letter
// weight (one byte for a character of the code page, the character itself otherwise), then,
// where any character carries an accent or other mark, byte 0x01 and a mark weight for each
// character up to the last marked one. Key indexes of both storage drivers hold these bytes.
void nocase_sort_key(std::string_view utf8, std::string& out);
std::string nocase_sort_key(std::string_view utf8);
// The weights of the code page character `byte` in that form, folded: its letter weight
// (below 0x80) and its mark weight (0x02 for none). A server builds the sort form from these.
unsigned char nocase_letter_weight(unsigned char byte);
unsigned char nocase_mark_weight(unsigned char byte);
// The characters that sort as two letters (ß as SS, Æ and æ as AE, Œ and œ as OE, Ĳ and ĳ as
// IJ), each with those letters in capitals: the letter weights of the sort form are theirs,
// while the mark weights stay one for each character of the text (a ligature's mark, so that
// "ß" is not "ss"); nocase_mark_of(c) gives it for Ĳ and ĳ too, outside the code page.
struct NocaseExpansion {
  char32_t c;
  std::string letters;
};
const std::vector<NocaseExpansion>& nocase_expansions();
unsigned char nocase_mark_of(char32_t c);

// The text folded as compare_nocase sees it, trailing spaces removed: two texts compare equal
// under compare_nocase exactly when their folded forms are equal.
std::string fold_nocase(std::string_view utf8);

// Capitals and small letters of the code page; other characters unchanged.
std::string upper(std::string_view utf8);
std::string lower(std::string_view utf8);

}  // namespace rt
