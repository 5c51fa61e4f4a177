/*
 * Prints the ledger lines of one relation in one fiscal year as a card, or writes them to a sheet.
 * The entry point has a TableReport built and hands it to ovlogic::run_report, which does the rest
 * through the functions set in it. For a row of the view, take_line splits the amount in GBJ over
 * a shared Card, and the columns, the closing label and the sheet cells read that Card or the
 * table buffers. REL is not joined to the view, so it has to stay on the caller's relation until
 * the run ends.
 */
#include "ovprint/report_account_card.h"

#include <algorithm>
#include <memory>
#include <string>

#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/table_report.h"
#include "ovprint/ovprint.h"
#include "runtime/core/decimal.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/view.h"
#include "runtime/report/page.h"
#include "runtime/ui/binding.h"

namespace ovprint {

namespace account_card_detail {

namespace ui = rt::ui;
using rt::Decimal;
using rt::report::mm;
using Op = rt::data::Condition::Op;

// The display text stays in a named local because the trimmed result is a view into it and must be
// copied before it goes.
std::string card_text(const rt::FieldBase& f) {
  const std::string shown = f.to_display();
  return std::string(rt::rtrim(shown));
}
// Without the blanks on either side.
std::string card_strip(std::string_view s) {
  s = rt::rtrim(s);
  // A blank text has no first non-blank and the search returns npos; the min brings that down to
  // the length, so "   " becomes empty and "  12 " becomes "12".
  s.remove_prefix(std::min(s.find_first_not_of(' '), s.size()));
  return std::string(s);
}

// The view's tables: the lines (0), their entries (1), the entries' journals (2).
constexpr int table_entry = 1;

struct Card {
  Decimal debit, credit, debit_total, credit_total;  // LOC:DEBET ... LOC:CREDITTOTAAL
  // The sign is dropped here and told by marker(): totals of 100 debit and 250 credit give 150
  // with "C", equal totals give 0 with "D".
  Decimal balance() const { return (debit_total - credit_total).abs(); }
  std::string marker() const { return debit_total - credit_total < Decimal(0) ? "C" : "D"; }
};

// A positive amount is debit; 0 and below stand under credit.
void take_line(Card& c) {
  const Decimal amount = GBJ.BEDRAG.value();
  if (amount > Decimal(0)) {
    c.debit = amount;
    c.credit = Decimal(0);
    c.debit_total += amount;
  } else {
    c.credit = amount.abs();
    // The Card still holds the previous line: after a debit of 40, a line of -25 sets credit to
    // 25, and without this reset the 40 would show again.
    c.debit = Decimal(0);
    c.credit_total += c.credit;
  }
}

std::string picture_text(const char* picture, const Decimal& value) {
  return card_strip(rt::Picture::parse(picture)->format(value));
}

ovlogic::TableReport report(std::int32_t relation, std::int16_t year, bool preview) {
  auto c = std::make_shared<Card>();
  // A kind other than "D" gets the creditor's titles.
  const bool debtor = card_text(REL.SOORT) == "D";
  const std::string title = debtor ? "Debiteurenkaart" : "Crediteurenkaart";
  ovlogic::TableReport t;
  t.procedure = "ReportSubGrootboekkaart";
  t.access = Access::GROOTBOEKJOURNAAL;
  t.relate = Relate::GROOTBOEKJOURNAAL;
  t.plural = debtor ? "debiteurenkaart" : "crediteurenkaart";
  t.caption = title + " afdrukken";
  t.title = title;
  t.order = &GBJ.BoekjaarRelatieKey;
  t.arrange = [relation, year](rt::View& view) {
    view.join(*Access::DAGBOEKJOURNAAL, DBJ.IDkey, {"ID"});
    // This join starts from the entry, whose DAGBOEK names the journal, so the entry has to be
    // joined before it.
    view.join(*Access::DAGBOEK, DGB.NummerKey, {"DAGBOEK"}, false, table_entry);
    view.order(&GBJ.BoekjaarRelatieKey);
    view.filter(0, "BOEKJAAR", Op::Eq, std::int64_t{year});
    view.filter(0, "RELATIE", Op::Eq, std::int64_t{relation});
  };
  t.when_empty = ovlogic::WhenEmpty::Silent;
  t.preview = preview;
  t.on_row = [c] { take_line(*c); };
  // The relation as the caller has it, taken when the report opens.
  const std::string who = "Nummer: " + std::to_string(relation) + "  " + card_text(REL.NAAM);
  std::string where = card_text(REL.ADRES);
  // Blank parts leave no stray comma: an address, "1234 AB  Utrecht" and no telephone give two
  // parts with one ", " between them.
  for (const std::string& part : {card_text(REL.POSTCODE) + "  " + card_text(REL.PLAATS), card_text(REL.TELEFOON)})
    if (!card_strip(part).empty()) where += (where.empty() ? "" : ", ") + card_strip(part);
  t.header_lines = {[who] { return who; }, [where] { return where; }};

  const ui::Align right = ui::Align::Right;
  t.columns = {
      {.title = "Factuur", .value = ui::bind(GBJ.FACTUUR), .picture = "@n_10b", .width = mm(18), .align = right},
      {.title = "Datum", .value = ui::bind(GBJ.DATUM), .picture = "@d6-b", .width = mm(19)},
      {.title = "Dagboek", .value = ui::bind(DGB.NAAM), .width = mm(32)},
      {.title = "Stuknummer", .value = ui::bind(DBJ.STUKNUMMER), .picture = "@n_8b", .width = mm(19), .align = right},
      {.title = "Omschrijving", .value = ui::bind(GBJ.OMSCHRIJVING), .width = mm(46)},
      {.title = "Debet", .value = ui::bind(c->debit), .picture = "@n-14`2b", .width = mm(23), .align = right},
      {.title = "Credit", .value = ui::bind(c->credit), .picture = "@n-14`2b", .width = mm(23), .align = right},
  };
  // Columns count from 0 here: 4 is Omschrijving, 5 and 6 are Debet and Credit. The label is a
  // function because the Card's totals are complete only after the last line.
  t.total = ovlogic::ReportTotal{
      .label = [c] { return "Saldo: " + picture_text("@n14`2", c->balance()) + " " + c->marker(); },
      .label_column = 4,
      .sums = {{.column = 5, .of = ui::bind(c->debit), .picture = "@n-14`2"},
               {.column = 6, .of = ui::bind(c->credit), .picture = "@n-14`2"}}};

  // Returns a function that reads the field when the cell is written, so it gives the row then in
  // the buffer. It holds a reference, so the field must outlive the report.
  const auto number = [](const rt::FieldBase& f) { return [&f] { return card_text(f); }; };
  t.sheet = {
      {.title = debtor ? "Debiteur" : "Crediteur", .width = 9, .value = [] { return std::to_string(GBJ.RELATIE.value()); }},
      {.title = "Naam", .width = 28, .format = "@", .value = [] { return card_text(REL.NAAM); }},
      {.title = "Factuur", .width = 10, .value = [] { return std::to_string(GBJ.FACTUUR.value()); }},
      {.title = "Datum", .width = 10, .value = [] { return card_strip(rt::format_date("@d6-b", static_cast<rt::DateNum>(GBJ.DATUM))); }},
      {.title = "Dagboek", .width = 15, .value = number(DGB.NAAM)},
      {.title = "Stuknummer", .width = 10, .value = [] { return std::to_string(DBJ.STUKNUMMER.value()); }},
      {.title = "Omschrijving", .width = 24, .format = "@", .value = number(GBJ.OMSCHRIJVING)},
      // Number cells, so that the sums under them add them up; 0 leaves the cell empty.
      {.title = "Debet", .width = 11, .format = "#.##0,00", .value = [c] { return c->debit.to_string(); },
       .cell_format = "D2b"},
      {.title = "Credit", .width = 11, .format = "#.##0,00", .value = [c] { return c->credit.to_string(); },
       .cell_format = "D2b"},
  };
  // Columns count from 1 here, unlike in the printed total: 8 and 9 are Debet and Credit.
  t.sheet_totals = {
      {.column = 5, .text = [] { return std::string("Saldo"); }},
      {.column = 6,
       .formula = [](std::int32_t row) {
         const std::string r = std::to_string(row);
         return "=SOM(H" + r + "-I" + r + ")";
       }},
      {.column = 8, .sum = true},
      {.column = 9, .sum = true},
  };
  return t;
}

}  // namespace account_card_detail

void ReportSubGrootboekkaart(std::int32_t relation, std::int16_t year, std::uint8_t preview, std::string_view mode) {
  ovlogic::run_report(account_card_detail::report(relation, year, preview != 0), mode, Ovprint::settings());
}

}  // namespace ovprint
