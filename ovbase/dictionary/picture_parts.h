#pragma once
// Display pictures taken apart into their parts and built again from them, so that a caller
// can change one part (the places, the date format, the length) and write the picture back.
// Every part is the text that stood in the picture; nothing is checked, so a picture that
// the runtime would refuse still comes apart. rt::Picture is what formats values.
//
// Parts by kind, in the order they are read after the two-character prefix:
//   @N  CurrencyBefore SignBefore Fill Size Grouping Separator Places SignAfter CurrencyAfter B
//   @D  Fill N S Direction Range B
//   @T  Fill N S B
//   @E  M S N B
//   @S  Length
//   @P, @K  Pattern (between the prefix's letter and its next occurrence in the same case) B
// A part is the longest run of the characters it accepts. Hence in @N12.2 the point after the
// size is the grouping character, the separator stays blank, and the picture builds back as
// @N12. (the places are written only after a separator). The currency texts between tildes
// are kept with their tildes and written back as they stood.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ovbase {

class StringPicture {
public:
  virtual ~StringPicture() = default;

  std::string Pic;             // the whole picture, without trailing spaces
  std::string CurrencyBefore;  // "$" run, or a text between tildes (tildes included)
  std::string SignBefore;      // '-' or '('
  std::string Fill;            // numbers: '0', '_' or '*'; dates and times: '0'
  std::string Size;            // digits
  std::string Grouping;        // '.' or '_'
  std::string Separator;       // '.', '`' or 'v'
  std::string Places;          // digits
  std::string SignAfter;       // '-' or ')'
  std::string CurrencyAfter;   // as CurrencyBefore
  std::string B;               // 'B' or 'b': blank when zero
  std::string N;               // dates and times: format number; scientific: digits after
  std::string S;               // dates and times: separator; scientific: point character
  std::string Direction;       // dates: '<' or '>'
  std::string Range;           // dates: century range (digits)
  std::string M;               // scientific: total size (digits)
  std::string Length;          // strings: length (digits)
  std::string Pattern;         // pattern and key-in pictures

  // The picture built from the parts by the creator of `kind` (N, D, T, E, S, P or K, either
  // case); for any other letter the stored Pic. Every creator stores its result in Pic.
  virtual std::string CreatePicture(std::string_view kind);
  virtual std::string CreateDatePicture();
  virtual std::string CreateTimePicture();
  virtual std::string CreateStringPicture();
  virtual std::string CreateScientificPicture();
  virtual std::string CreateNumericPicture();
  virtual std::string CreatePatternPicture();
  virtual std::string CreateKeyInPicture();

  // Without an argument the stored Pic is parsed. ParsePicture stores the picture (without
  // trailing spaces) in Pic and hands it to the parser of its kind: 0 when parsed, 1 for a
  // text that is not a picture. The parsers of one kind return 1, changing nothing, for a
  // picture of another kind; on success they store the picture in Pic and fill their parts
  // (the parts of other kinds keep their values).
  virtual int ParsePicture(std::optional<std::string_view> picture = std::nullopt);
  virtual int ParseDatePicture(std::optional<std::string_view> picture = std::nullopt);
  virtual int ParseTimePicture(std::optional<std::string_view> picture = std::nullopt);
  virtual int ParseStringPicture(std::optional<std::string_view> picture = std::nullopt);
  virtual int ParseScientificPicture(std::optional<std::string_view> picture = std::nullopt);
  virtual int ParseNumericPicture(std::optional<std::string_view> picture = std::nullopt);
  virtual int ParsePatternPicture(std::optional<std::string_view> picture = std::nullopt);
  virtual int ParseKeyInPicture(std::optional<std::string_view> picture = std::nullopt);

  // The run of characters of `text` from `position` (0-based) on that all occur in `chars`;
  // `position` moves past it. A position outside the text gives an empty run.
  virtual std::string Block(std::string_view chars, std::string_view text,
                            std::size_t& position);
  // When the character at `position` is `bound`, `position` moves past the next occurrence
  // of `bound` (past the end of the text when there is none).
  virtual void BlockBound(char bound, std::string_view text, std::size_t& position);

private:
  // The picture to parse when it has the prefix `letter` (either case); nullopt otherwise.
  std::optional<std::string> picture_of_kind(std::optional<std::string_view> picture,
                                             char letter) const;
  std::string currency(std::string_view text, std::size_t& position);
  int parse_delimited(std::optional<std::string_view> picture, char letter);
  std::string create_delimited(char letter);
};

}  // namespace ovbase
