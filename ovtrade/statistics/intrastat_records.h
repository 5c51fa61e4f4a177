#pragma once
// The records of the Intrastat declaration file "IntrastatAangifte.CBS": the statistics
// office's layouts, fixed width, without a kind letter. The web format ("W") has a header, one
// record per line and a closing record; the older format ("I") only its lines. Each is one
// declaration, read back with the same declaration in the tests.

#include <cstdint>
#include <string>

#include "runtime/core/date.h"
#include "runtime/core/decimal.h"
#include "runtime/core/fixed_record.h"

namespace ovtrade::statistics::intrastat {

const rt::FixedRecord& web_header();   // 111 positions
const rt::FixedRecord& web_line();     // 115
const rt::FixedRecord& web_closing();  // 115
const rt::FixedRecord& iris_line();    // 112

// What the header says: the declarant and the moment the file was made.
struct Declarant {
  std::string vat_number, name, telephone;
  int year = 0, month = 0;
  bool whole_year = false;  // period "40"
  rt::DateNum today = 0;
  rt::TimeNum time = 0;
};

// One declared line: its figures already worked out (mass and value in whole units, with
// the sign of the quantity apart).
struct DeclaredLine {
  std::int32_t sequence = 0;
  std::int32_t invoice = 0;
  std::string country;  // of destination, "GB" for "UK" already
  std::uint8_t transport = 0;
  rt::Decimal goods_code;  // 0: unknown, left blank
  std::string article, description;
  bool negative = false;
  rt::Decimal mass, value;  // whole units, without sign
};

// The records as lines. A value past its field (a mass or value of more than ten digits, a
// VAT number of more than twelve characters) throws rt::FixedRecordError naming the field.
std::string header_record(const Declarant& d);
std::string web_line_record(const Declarant& d, const DeclaredLine& l);
std::string closing_record();
std::string iris_line_record(const Declarant& d, const DeclaredLine& l);

// The period code of a line or header: the month, or 40 for the whole year.
int period_code(const Declarant& d);

}  // namespace ovtrade::statistics::intrastat
