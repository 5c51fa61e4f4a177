/*
 * Builds the lines of the declaration file from figures that were worked out beforehand. Each
 * layout is a table of field name, first position, width and format, made on first use and shared
 * from then on. The record functions fill such a layout by field name and return the finished
 * text, which the caller stores. The names used there must therefore match those in the tables. A
 * web file takes one header, its lines and one closing record, in that order, while the older
 * format takes lines alone.
 */
#include "ovtrade/statistics/intrastat_records.h"

namespace ovtrade::statistics::intrastat {

// Positions count from 1 and each field starts where the one before it ends. The last starts at 99
// and is 13 wide, so the record ends at 99 + 13 - 1 = 111. Changing a width moves all the fields
// after it.
const rt::FixedRecord& web_header() {
  static const rt::FixedRecord record("kopregel", '\0',
                                      {
                                          {"BTWnummer", 1, 12, "text"},
                                          {"Jaar", 13, 4, "n04"},
                                          {"Periode", 17, 2, "n02"},
                                          {"Aangever", 19, 40, "text"},
                                          {"Leeg1", 59, 11, "text"},
                                          {"Datum", 70, 8, "n08"},
                                          {"Tijd", 78, 6, "n06"},
                                          {"Telefoon", 84, 15, "text"},
                                          {"Leeg2", 99, 13, "text"},
                                      });
  return record;
}

// Ends at 82 + 34 - 1 = 115. The signs have positions of their own, 48 before the mass and 70
// before the value, so the ten digits of each figure are free of them.
const rt::FixedRecord& web_line() {
  static const rt::FixedRecord record("aangifteregel", '\0',
                                      {
                                          {"Jaar", 1, 4, "n04"},
                                          {"Periode", 5, 2, "n02"},
                                          {"Stroom", 7, 1, "text"},
                                          {"BTWnummer", 8, 12, "text"},
                                          {"Volgnummer", 20, 5, "n05"},
                                          {"Leeg1", 25, 3, "text"},
                                          {"Land", 28, 2, "text"},
                                          {"Leeg2", 30, 1, "text"},
                                          {"Vervoer", 31, 1, "digit"},
                                          {"Vast1", 32, 6, "text"},
                                          {"Goederencode", 38, 8, "r8"},
                                          {"Vast2", 46, 2, "text"},
                                          {"Teken1", 48, 1, "text"},
                                          {"Massa", 49, 10, "r10"},
                                          {"Vast3", 59, 11, "text"},
                                          {"Teken2", 70, 1, "text"},
                                          {"Waarde", 71, 10, "r10"},
                                          {"Teken3", 81, 1, "text"},
                                          {"Vast4", 82, 34, "text"},
                                      });
  return record;
}

// 4 + 111 = 115 positions, as long as a web line.
const rt::FixedRecord& web_closing() {
  static const rt::FixedRecord record("sluitregel", '\0', {{"Code", 1, 4, "text"}, {"Leeg", 5, 111, "text"}});
  return record;
}

// Identifies a line by invoice, article and description where the web line has a sequence number.
// It ends at 103 + 10 - 1 = 112.
const rt::FixedRecord& iris_line() {
  static const rt::FixedRecord record("aangifteregel", '\0',
                                      {
                                          {"Jaar", 1, 4, "n04"},
                                          {"Maand", 5, 2, "n02"},
                                          {"BTWnummer", 7, 12, "text"},
                                          {"Factuur", 19, 10, "r10"},
                                          {"Goederencode", 29, 8, "r8"},
                                          {"Artikel", 37, 14, "text"},
                                          {"Omschrijving", 51, 40, "text"},
                                          {"Land", 91, 2, "text"},
                                          {"Massa", 93, 10, "r10"},
                                          {"Waarde", 103, 10, "r10"},
                                      });
  return record;
}

// 40 lies outside the months 1 to 12, so a whole year cannot be mistaken for a month.
int period_code(const Declarant& d) { return d.whole_year ? 40 : d.month; }

namespace {

// Shared by both line records and called after their other fields. The layout decides the
// position, so the order of the calls does not matter.
void intrastat_goods_code(rt::FixedRecordWriter& w, const rt::Decimal& code) {
  // An unknown code stays blank.
  if (code.sign() != 0) w.number("Goederencode", code);
}

}  // namespace

std::string header_record(const Declarant& d) {
  const rt::Ymd today = rt::to_ymd(d.today);
  const rt::Hms now = rt::to_hms(d.time);
  // Date and time are packed into one number each: 5 March 2024 becomes 2024 * 10000 + 3 * 100 + 5
  // = 20240305, and 14:05:09 becomes 140509. A text too long for its field throws from here, and
  // ProcessIntrastat then stops before reading invoices.
  return rt::FixedRecordWriter(web_header())
      .text("BTWnummer", d.vat_number)
      .number("Jaar", rt::Decimal(d.year))
      .number("Periode", rt::Decimal(period_code(d)))
      .text("Aangever", d.name)
      .number("Datum", rt::Decimal(static_cast<std::int64_t>(today.year) * 10000 + today.month * 100 + today.day))
      .number("Tijd", rt::Decimal(static_cast<std::int64_t>(now.hours) * 10000 + now.minutes * 100 + now.seconds))
      .text("Telefoon", d.telephone)
      .line();
}

std::string web_line_record(const Declarant& d, const DeclaredLine& l) {
  // One sign serves all three sign fields, which is why prepare refuses a text line whose value
  // and quantity differ in sign.
  const char* sign = l.negative ? "-" : "+";
  rt::FixedRecordWriter w(web_line());
  // Expects mass and value without sign. The "Vast" fields take fixed texts, and the "Leeg" fields
  // are not set at all.
  w.number("Jaar", rt::Decimal(d.year))
      .number("Periode", rt::Decimal(period_code(d)))
      .text("Stroom", "7")
      .text("BTWnummer", d.vat_number)
      .number("Volgnummer", rt::Decimal(l.sequence))
      .text("Land", l.country)
      .number("Vervoer", rt::Decimal(l.transport))
      .text("Vast1", "000001")
      .text("Vast2", "00")
      .text("Teken1", sign)
      .number("Massa", l.mass)
      .text("Vast3", "+0000000000")
      .text("Teken2", sign)
      .number("Waarde", l.value)
      .text("Teken3", sign)
      .text("Vast4", "0000000000              000");
  intrastat_goods_code(w, l.goods_code);
  return w.line();
}

std::string closing_record() { return rt::FixedRecordWriter(web_closing()).text("Code", "9899").line(); }

// The month goes in as it stands, without period_code. Width errors are thrown as in the web line,
// and the caller then skips the line.
std::string iris_line_record(const Declarant& d, const DeclaredLine& l) {
  rt::FixedRecordWriter w(iris_line());
  w.number("Jaar", rt::Decimal(d.year))
      .number("Maand", rt::Decimal(d.month))
      .text("BTWnummer", d.vat_number)
      .number("Factuur", rt::Decimal(l.invoice))
      .text("Artikel", l.article)
      .text("Omschrijving", l.description)
      .text("Land", l.country)
      .number("Massa", l.mass)
      .number("Waarde", l.value);
  intrastat_goods_code(w, l.goods_code);
  return w.line();
}

}  // namespace ovtrade::statistics::intrastat
