#pragma once
// A cell of an import file turned into the value of the field it feeds, by the rule the import
// kind names for that field. Numbers are read as a Dutch user writes them ("1.234,56", "12,5",
// and "12.5" too), or with a decimal point where the file's separator is a comma; dates as
// dd-mm-yyyy, d-m-yyyy or yyyy-mm-dd. What cannot be read is refused with the reason in Dutch;
// a text longer than its field is cut and said so.

#include <optional>
#include <string>
#include <string_view>

#include "runtime/core/date.h"
#include "runtime/core/decimal.h"
#include "runtime/data/field.h"

namespace ovadmin::imports {

enum class Rule : std::uint8_t {
  Text,     // unchanged, cut to the field's width
  Upper,    // upper-cased, then cut
  Whole,    // a whole number within the field's type
  Decimal,  // a number rounded to the field's decimals
  Real,     // a floating-point number
  Date,
  FlagJN,   // 1 when it starts with "J" or "j", or is "1"
  FlagJ,    // 1 when it is "J" or "j", or "1"
};

// How the file writes its numbers.
enum class Numbers : std::uint8_t { Dutch, Point };

// The number a cell shows; an empty cell is 0; nullopt for anything that is no number.
std::optional<rt::Decimal> read_number(std::string_view cell, Numbers numbers);
// The date of a cell; 0 for an empty cell; nullopt for anything that is no date.
std::optional<rt::DateNum> read_date(std::string_view cell);

struct Assigned {
  std::string refused;  // why the cell cannot be taken, in Dutch; empty when it was
  std::string warning;  // what was done to it (a text cut), in Dutch
};
// Puts the cell into the field by the rule.
Assigned assign(rt::FieldBase& field, Rule rule, std::string_view cell, Numbers numbers);

}  // namespace ovadmin::imports
