/*
 * Lays out the four record kinds of a fixed-width text file and turns values into lines of it.
 * Each layout gives a field's name, its first column counted from 1, its width and its format,
 * with the record letter in column 1. The line functions fill the fields by name, so a name in a
 * call has to match the one in its layout. Totals is fed while the D and G lines are produced, and
 * its closing line is taken after the last of them, since it prints the counts and sums as they
 * stand.
 */
#include "ovledger/statements/journal_exchange_file.h"

namespace ovledger::statements::exchange {

// Built on the first call and kept for the rest of the run, so a caller may hold the reference.
// Fields join without gaps: each starts at the previous start plus its width, here 2 + 3 = 5 for
// the year.
const rt::FixedRecord& header_record() {
  static const rt::FixedRecord r("H-record", 'H',
                                 {
                                     {"Administratie", 2, 3, "n03"},
                                     {"Boekjaar", 5, 4, "n04"},
                                 });
  return r;
}

// The last field ends in column 125 + 10 - 1 = 134. Widening a field moves the start of those
// after it, and files written with the old columns then no longer fit the layout.
const rt::FixedRecord& entry_record() {
  static const rt::FixedRecord r("D-record", 'D',
                                 {
                                     {"Dagboek", 2, 2, "n02"},
                                     {"Soort", 4, 1, "text"},
                                     {"Stuknummer", 5, 8, "n08"},
                                     {"Periode", 13, 2, "n02"},
                                     {"Datum", 15, 8, "date"},
                                     {"Vervaldatum", 23, 8, "date"},
                                     {"Rekening", 31, 6, "n06"},
                                     {"Relatie", 37, 8, "n08"},
                                     {"Factuur", 45, 8, "n08"},
                                     {"Valuta", 53, 3, "text"},
                                     {"Koers", 56, 9, "n09.6"},
                                     {"Omschrijving", 65, 30, "text"},
                                     {"Invoercontrole", 95, 1, "digit"},
                                     {"Beginsaldo", 96, 12, "n-012.2"},
                                     {"Eindsaldo", 108, 12, "n-012.2"},
                                     {"Opdracht", 120, 1, "text"},
                                     {"Opdrachtbatch", 121, 3, "n03"},
                                     {"Status", 124, 1, "digit"},
                                     {"ID", 125, 10, "n010"},
                                 });
  return r;
}

// One signed column holds both sides of the ledger, so the amounts need a format with a minus;
// Totals::add_line splits them again by that sign.
const rt::FixedRecord& line_record() {
  static const rt::FixedRecord r("G-record", 'G',
                                 {
                                     {"Regel", 2, 6, "n06.2"},
                                     {"Periode", 8, 2, "n02"},
                                     {"Datum", 10, 8, "date"},
                                     {"Rekening", 18, 6, "n06"},
                                     {"Relatie", 24, 8, "n08"},
                                     {"Omschrijving", 32, 30, "text"},
                                     {"Bedrag", 62, 12, "n-012.2"},
                                     {"BedragVV", 74, 12, "n-012.2"},
                                     {"Btwcode", 86, 2, "n02"},
                                     {"Btwbedrag", 88, 12, "n-012.2"},
                                     {"Btwinclusief", 100, 1, "digit"},
                                     {"Factuur", 101, 8, "n08"},
                                     {"Kostenplaats", 109, 4, "n04"},
                                     {"ID", 113, 10, "n010"},
                                     {"Orgfactuur", 123, 8, "n08"},
                                 });
  return r;
}

// Debet and Credit need no minus, because add_line keeps both at zero or above. They are 14 wide
// against 12 for a single amount, which leaves room for the sum of many lines.
const rt::FixedRecord& closing_record() {
  static const rt::FixedRecord r("S-record", 'S',
                                 {
                                     {"Journaalposten", 2, 6, "n06"},
                                     {"Journaalregels", 8, 6, "n06"},
                                     {"Debet", 14, 14, "n014.2"},
                                     {"Credit", 28, 14, "n014.2"},
                                 });
  return r;
}

// The fields are 3 and 4 wide, so administration 1000 throws instead of reaching the file
// shortened.
std::string header_line(int administration, int year) {
  return rt::FixedRecordWriter(header_record()).number("Administratie", administration).number("Boekjaar", year).line();
}

std::string entry_line(const Entry& e) {
  rt::FixedRecordWriter w(entry_record());
  w.number("Dagboek", e.journal)
      .text("Soort", e.journal_kind)
      .number("Stuknummer", e.document)
      .number("Periode", e.period)
      .date("Datum", e.date)
      .date("Vervaldatum", e.due_date)
      .number("Rekening", e.account)
      .number("Relatie", e.relation)
      .number("Factuur", e.invoice)
      .text("Valuta", e.currency)
      .number("Koers", e.rate)
      .text("Omschrijving", e.description)
      .number("Invoercontrole", e.input_check)
      .number("Beginsaldo", e.opening_balance)
      .number("Eindsaldo", e.closing_balance)
      .text("Opdracht", e.order_kind)
      .number("Opdrachtbatch", e.order_batch)
      .number("Status", e.status)
      .number("ID", e.id);
  return w.line();
}

// ID takes the entry's id and not a number of the line itself, which goes into Regel.
std::string line_line(const Line& l) {
  rt::FixedRecordWriter w(line_record());
  w.number("Regel", l.number)
      .number("Periode", l.period)
      .date("Datum", l.date)
      .number("Rekening", l.account)
      .number("Relatie", l.relation)
      .text("Omschrijving", l.description)
      .number("Bedrag", l.amount)
      .number("BedragVV", l.foreign_amount)
      .number("Btwcode", l.vat_code)
      .number("Btwbedrag", l.vat_amount)
      .number("Btwinclusief", l.vat_inclusive)
      .number("Factuur", l.invoice)
      .number("Kostenplaats", l.cost_centre)
      .number("ID", l.entry_id)
      .number("Orgfactuur", l.original_invoice);
  return w.line();
}

// Lines of 121.00, -100.00 and -21.00 give a count of 3, debit 121.00 and credit 121.00. Entries
// are counted apart, through add_entry.
void Totals::add_line(const rt::Decimal& amount) {
  ++lines;
  if (amount.sign() > 0)
    debit += amount;
  else
    credit -= amount;
}

// Leaves the totals as they are. The counts have six columns, so more than 999999 lines cannot be
// closed and throw.
std::string Totals::closing_line() const {
  return rt::FixedRecordWriter(closing_record())
      .number("Journaalposten", entries)
      .number("Journaalregels", lines)
      .number("Debet", debit)
      .number("Credit", credit)
      .line();
}

}  // namespace ovledger::statements::exchange
