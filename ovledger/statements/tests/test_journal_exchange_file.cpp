/*
 * Checks the text of the exchange file's records with no store or window behind it. Two builders
 * give a sales entry and a revenue line whose values all fit the layout. The tests on those
 * records take fresh copies, turn them into text with entry_line and line_line, and compare that
 * text, spoil one field beforehand, or read the text back by field name. The closing record is
 * tested apart, through a Totals that is fed amounts one at a time.
 */
#include "ovledger/statements/journal_exchange_file.h"

#include <gtest/gtest.h>

namespace ovledger::statements::exchange {
namespace {

rt::Decimal amount(const char* text) { return rt::Decimal::parse(text).value(); }

Entry sales_entry() {
  Entry e;
  e.journal = 3;
  e.journal_kind = "V";
  e.document = 12345;
  e.period = 3;
  e.date = rt::make_date(2026, 3, 5);
  e.due_date = rt::make_date(2026, 4, 4);
  e.account = 1300;
  e.relation = 10001;
  e.invoice = 12345;
  e.currency = "EUR";
  e.rate = 1;
  e.description = "Factuur 12345";
  e.id = 42;
  return e;
}

Line revenue_line() {
  Line l;
  l.number = 1;
  l.period = 3;
  l.date = rt::make_date(2026, 3, 5);
  l.account = 8000;
  l.description = "Omzet hoog";
  // The sign takes the first of the field's twelve positions, so -100.00 is written as
  // -00000100.00.
  l.amount = amount("-100.00");
  l.vat_code = 2;
  l.vat_amount = amount("-21.00");
  l.invoice = 12345;
  l.cost_centre = 7;
  l.entry_id = 42;
  return l;
}

// The lines below are spelt out field by field from the layout, not taken from the writer.
TEST(JournalExchangeFile, LinesStandAtTheirPositions) {
  EXPECT_EQ(header_line(7, 2026), "H0072026");
  EXPECT_EQ(entry_line(sales_entry()),
            "D"
            "03"
            "V"
            "00012345"
            "03"
            "05032026"
            "04042026"
            "001300"
            "00010001"
            "00012345"
            "EUR"
            "01.000000"
            "Factuur 12345                 "
            "0"
            "000000000.00"
            "000000000.00"
            " "
            "000"
            "0"
            "0000000042");
  EXPECT_EQ(line_line(revenue_line()),
            "G"
            "001.00"
            "03"
            "05032026"
            "008000"
            "00000000"
            "Omzet hoog                    "
            "-00000100.00"
            "000000000.00"
            "02"
            "-00000021.00"
            "0"
            "00012345"
            "0007"
            "0000000042"
            "00000000");
  // The fields before the due date take 1 + 2 + 1 + 8 + 2 + 8 = 22 characters, so it starts at
  // offset 22. A date of 0 is written as eight zeros, which keeps the later fields in place.
  Entry no_due = sales_entry();
  no_due.due_date = 0;
  EXPECT_EQ(entry_line(no_due).substr(22, 8), "00000000");
}

TEST(JournalExchangeFile, ClosingTotalsCountZeroOnTheCreditSide) {
  struct Case {
    const char* why;
    std::vector<const char*> amounts;
    const char* closing;
  };
  // The zero line raises the line count to 3 and leaves both totals at 5.25. The credit total is
  // written without its sign.
  const Case cases[] = {
      {"nothing exported", {}, "S000000000000" "00000000000.00" "00000000000.00"},
      {"balanced pair", {"100.00", "-100.00"}, "S000001000002" "00000000100.00" "00000000100.00"},
      {"a zero line", {"5.25", "0", "-5.25"}, "S000001000003" "00000000005.25" "00000000005.25"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Totals t;
    // Without amounts there is no entry either, so the first case closes a Totals that was never
    // fed.
    if (!c.amounts.empty()) t.add_entry();
    for (const char* a : c.amounts) t.add_line(amount(a));
    EXPECT_EQ(t.closing_line(), c.closing);
  }
}

TEST(JournalExchangeFile, AValueBeyondTheLayoutIsRefusedNamingRecordAndField) {
  struct Case {
    const char* field;
    // Lambdas without captures convert to this plain function pointer. Each gets both records and
    // spoils one field of one of them.
    void (*spoil)(Entry&, Line&);
    bool entry;
  };
  // Each value needs more room than its field has: document 100000000 has nine digits for eight
  // positions, a rate of 100 needs ten characters where 01.000000 fills nine, and -100000000.00
  // needs thirteen where an amount has twelve.
  const Case cases[] = {
      {"Stuknummer", [](Entry& e, Line&) { e.document = 100000000; }, true},
      {"Rekening", [](Entry& e, Line&) { e.account = 1000000; }, true},
      {"Koers", [](Entry& e, Line&) { e.rate = 100; }, true},
      {"Opdrachtbatch", [](Entry& e, Line&) { e.order_batch = 1000; }, true},
      {"Omschrijving", [](Entry& e, Line&) { e.description = std::string(31, 'x'); }, true},
      {"Bedrag", [](Entry&, Line& l) { l.amount = amount("-100000000.00"); }, false},
      {"Regel", [](Entry&, Line& l) { l.number = 1000; }, false},
      {"Kostenplaats", [](Entry&, Line& l) { l.cost_centre = 10000; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    Entry e = sales_entry();
    Line l = revenue_line();
    c.spoil(e, l);
    try {
      if (c.entry)
        (void)entry_line(e);
      else
        (void)line_line(l);
      // Reached only when the writer returned a line instead of throwing.
      ADD_FAILURE() << "written";
    } catch (const rt::FixedRecordError& err) {
      EXPECT_EQ(err.field(), c.field);
      EXPECT_EQ(err.record(), c.entry ? "D-record" : "G-record");
    }
  }
}

TEST(JournalExchangeFile, WhatIsWrittenReadsBack) {
  const std::string d = entry_line(sales_entry());
  const rt::FixedRecordReader rd(entry_record(), d);
  EXPECT_EQ(rd.number("Stuknummer"), rt::Decimal(12345));
  EXPECT_EQ(rd.date("Vervaldatum"), rt::make_date(2026, 4, 4));
  EXPECT_EQ(rd.text("Omschrijving"), "Factuur 12345");
  const std::string g = line_line(revenue_line());
  const rt::FixedRecordReader rg(line_record(), g);
  EXPECT_EQ(rg.number("Bedrag"), amount("-100.00"));
  EXPECT_EQ(rg.number("Btwbedrag"), amount("-21.00"));
  EXPECT_EQ(rg.number("Kostenplaats"), rt::Decimal(7));
  EXPECT_EQ(static_cast<int>(d.size()), 134);
  EXPECT_EQ(static_cast<int>(g.size()), 130);
  // One letter, two counts of six and two totals of fourteen: 1 + 6 + 6 + 14 + 14 = 41.
  EXPECT_EQ(closing_record().width(), 41);
}

}  // namespace
}  // namespace ovledger::statements::exchange
