/*
 * Builds a small set of books in the administration's tables and reads back what was booked on it.
 * Rows go directly into the table stores, past the record layer, so the order of seeding and the
 * links between rows are the builder's own care. build_ledger_world comes first: the two add
 * functions lean on its group 1, its accounts and its currencies. A document and its ledger lines
 * are tied by the document's ID, which memorial_lines follows in the other direction to collect
 * the lines of journal 90.
 */
#include "ovcodes/tests/ledger_world.h"

#include <gtest/gtest.h>

#include <functional>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/settings.h"
#include "runtime/core/date.h"
#include "runtime/data/driver.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/transaction.h"

namespace ovcodes::testing {

namespace {

// The text must be a valid decimal, because the parse result is dereferenced without a check.
rt::Decimal dec(const char* text) { return *rt::Decimal::parse(text); }

// Written as the data stands, without the record layer's rules: the world is made of rows
// whose related tables these tests leave out.
bool raw_insert(rt::FileManager& file) {
  rt::data::RowId id = 0;
  // Writes whatever the file's buffer holds at this moment; a file without a table store counts as
  // a failed insert.
  return file.table_store() != nullptr && file.table_store()->insert(file.buffer(), id) == rt::data::Status::Ok;
}

void store(rt::FileManager* file, const std::function<void()>& fill) {
  // A failed ASSERT returns from this helper only. The caller carries on with its next row, and
  // the test is marked as failed.
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(file->open(), rt::Severity::Benign);
  file->buffer().clear();
  fill();
  // EXPECT lets a refused insert still reach the close; the label tells which table it was.
  EXPECT_TRUE(raw_insert(*file)) << file->label();
  file->close();
}

// One ledger line. Amounts are signed, and the lines of a document add up to zero, as in 900.00 on
// account 1100 against -900.00 on 800. Relation and invoice stay 0 on lines that are not an open
// item.
struct Posting {
  std::int32_t account;
  const char* amount;
  std::int32_t relation = 0;
  std::int32_t invoice = 0;
};

// A document and its lines, as the ledger books them.
void book(int journal, std::int32_t number, rt::DateNum date, const char* currency, std::vector<Posting> lines) {
  rt::FileManager& documents = *Access::DAGBOEKJOURNAAL;
  rt::FileManager& ledger = *Access::GROOTBOEKJOURNAAL;
  ASSERT_EQ(documents.open(), rt::Severity::Benign);
  ASSERT_EQ(ledger.open(), rt::Severity::Benign);
  {
    // Document and lines are committed together. Both files are opened before the transaction
    // takes them, and the inner scope ends it before they are closed.
    rt::Transaction tx({&documents, &ledger});
    // Priming comes before the fields are filled. DBJ.ID is not assigned here; the lines below
    // take it from the buffer once the document has been inserted.
    documents.prime_record();
    // Year and period follow from the date: 1 March 2026 gives year 2026 and period 3.
    DBJ.BOEKJAAR = static_cast<std::int16_t>(rt::year_of(date));
    DBJ.DAGBOEK = static_cast<std::uint8_t>(journal);
    DBJ.STUKNUMMER = number;
    DBJ.DATUM = date;
    DBJ.PERIODE = static_cast<std::uint8_t>(rt::month_of(date));
    DBJ.VALUTA = currency;
    ASSERT_TRUE(raw_insert(documents));
    int line = 0;
    for (const Posting& p : lines) {
      GBJ.clear();
      GBJ.ID = DBJ.ID.value();
      // Lines are numbered from 1 in the order given, which is also the order memorial_lines
      // returns them in.
      GBJ.REGEL = rt::Decimal(++line);
      GBJ.BOEKJAAR = DBJ.BOEKJAAR.value();
      GBJ.DATUM = date;
      GBJ.PERIODE = DBJ.PERIODE.value();
      GBJ.REKENING = p.account;
      GBJ.RELATIE = p.relation;
      GBJ.FACTUUR = p.invoice;
      GBJ.BEDRAG = dec(p.amount);
      ASSERT_TRUE(raw_insert(ledger));
    }
    ASSERT_EQ(tx.commit(), rt::data::Status::Ok);
  }
  ledger.close();
  documents.close();
}

void account(std::int32_t number, const char* name, const char* kind, const char* currency, int expired = 0) {
  store(Access::SCHEMA, [&] {
    SCH.NUMMER = number;
    SCH.NAAM = name;
    SCH.SOORT = kind;
    SCH.VALUTA = currency;
    SCH.VERVALLEN = static_cast<std::uint8_t>(expired);
  });
}

void relation(std::int32_t number, const char* kind, int group) {
  store(Access::RELATIE, [&] {
    REL.NUMMER = number;
    REL.SOORT = kind;
    REL.GROEP = static_cast<std::int16_t>(group);
    REL.NAAM = "Relatie " + std::to_string(number);
  });
}

}  // namespace

void build_ledger_world() {
  GLO::ADMINVALUTA = "EUR";
  // Lies between the documents of March and April and the one of 1 July, so that the last falls
  // after it.
  GLO::BOEKINGSDATUM = rt::make_date(2026, 6, 15);
  store(Access::BASIS, [] {
    BAS.NUMMER = 1;
    BAS.NAAM = "Proefbedrijf";
    BAS.VALUTA = "EUR";
  });
  store(Access::BASISJAAR, [] {
    BAJ.NUMMER = 1;
    BAJ.JAAR = 2026;
    BAJ.PERIODEGESLOTEN[3] = 1;  // February
  });
  for (const auto& [code, name, sign, rate] :
       {std::tuple{"EUR", "Euro", "\u20ac", "1"}, std::tuple{"USD", "Amerikaanse dollar", "$", "0.9"}})
    store(Access::VALUTA, [&] {
      VAL.CODE = code;
      VAL.NAAM = name;
      VAL.MUNT = sign;
      VAL.KOERS = dec(rate);
      VAL.AFRONDING = dec("0.01");
    });
  // Only 1100 and 1200 carry a currency of their own, and 1200 gets no postings. 8901 is the one
  // expired account.
  account(800, "Eigen vermogen", "B", "");
  account(1100, "Bank dollars", "B", "USD");
  account(1200, "Kas dollars", "B", "USD");
  account(1400, "Debiteuren", "B", "");
  account(1600, "Crediteuren", "B", "");
  account(7000, "Inkopen", "V", "");
  account(8000, "Omzet", "W", "");
  account(8900, "Koersverschillen", "W", "");
  account(8901, "Koersverschillen oud", "W", "", 1);
  for (const auto& [number, name, kind] : {std::tuple{20, "Bank", "B"}, std::tuple{90, "Memoriaal", "M"}})
    store(Access::DAGBOEK, [&] {
      DGB.NUMMER = static_cast<std::uint8_t>(number);
      DGB.NAAM = name;
      DGB.SOORT = kind;
    });
  // A group leads from a relation to its ledger account: debtors in group 1 to 1400, creditors in
  // group 2 to 1600, the accounts that their invoices below are booked on.
  store(Access::GROEP, [] {
    GRP.NUMMER = 1;
    GRP.SOORT = "D";
    GRP.REKENING = 1400;
  });
  store(Access::GROEP, [] {
    GRP.NUMMER = 2;
    GRP.SOORT = "C";
    GRP.REKENING = 1600;
  });
  relation(1001, "D", 1);
  relation(1002, "D", 1);
  relation(2001, "C", 2);

  // Up to the booking date, account 1100 holds 900.00 + 90.00 = 990.00. Invoice 501 has 450.00 -
  // 90.00 = 360.00 left, 502 has 100.00 and 601 has -180.00. Changing an amount here changes these
  // balances for every test on this world.
  book(20, 1, rt::make_date(2026, 3, 1), "USD", {{1100, "900.00"}, {800, "-900.00"}});
  book(60, 1, rt::make_date(2026, 3, 5), "USD", {{1400, "450.00", 1001, 501}, {8000, "-450.00"}});
  book(60, 2, rt::make_date(2026, 3, 6), "EUR", {{1400, "100.00", 1002, 502}, {8000, "-100.00"}});
  book(70, 1, rt::make_date(2026, 3, 7), "USD", {{1600, "-180.00", 2001, 601}, {7000, "180.00"}});
  book(20, 2, rt::make_date(2026, 4, 2), "USD", {{1400, "-90.00", 1001, 501}, {1100, "90.00"}});
  // After the revaluation date: not part of it.
  book(20, 3, rt::make_date(2026, 7, 1), "USD", {{1100, "50.00"}, {800, "-50.00"}});

  // The settings must name an account and a journal stored above. Journal 90 is also the number
  // fixed in memorial_lines.
  Ovlogic::PUTBASISVAR(1, "RekeningKoersen", "8900");
  Ovlogic::PUTBASISVAR(1, "DagBoekMemo", "90");
}

void add_debtor_without_group() {
  // Group 7 is not among the groups that build_ledger_world stores. Document 3 follows the two it
  // books in journal 60.
  relation(1003, "D", 7);
  book(60, 3, rt::make_date(2026, 3, 8), "USD", {{1400, "30.00", 1003, 503}, {8000, "-30.00"}});
}

void add_dollar_invoices(int count, int first_relation) {
  rt::FileManager& relations = *Access::RELATIE;
  rt::FileManager& documents = *Access::DAGBOEKJOURNAAL;
  rt::FileManager& ledger = *Access::GROOTBOEKJOURNAAL;
  ASSERT_EQ(relations.open(), rt::Severity::Benign);
  ASSERT_EQ(documents.open(), rt::Severity::Benign);
  ASSERT_EQ(ledger.open(), rt::Severity::Benign);
  // One transaction spans the whole run, so that a large count does not cost a commit per invoice.
  rt::Transaction tx({&relations, &documents, &ledger});
  for (int i = 0; i < count; ++i) {
    const std::int32_t number = first_relation + i;
    REL.clear();
    REL.NUMMER = number;
    REL.SOORT = "D";
    REL.GROEP = 1;
    ASSERT_TRUE(raw_insert(relations));
    documents.prime_record();
    DBJ.BOEKJAAR = 2026;
    // A journal of its own, so that numbering from 1 does not meet the documents in journal 60.
    DBJ.DAGBOEK = 61;
    DBJ.STUKNUMMER = i + 1;
    DBJ.DATUM = rt::make_date(2026, 3, 10);
    DBJ.PERIODE = 3;
    DBJ.VALUTA = "USD";
    ASSERT_TRUE(raw_insert(documents));
    for (int line = 1; line <= 2; ++line) {
      GBJ.clear();
      GBJ.ID = DBJ.ID.value();
      GBJ.REGEL = rt::Decimal(line);
      GBJ.BOEKJAAR = 2026;
      GBJ.DATUM = DBJ.DATUM;
      GBJ.PERIODE = 3;
      GBJ.REKENING = line == 1 ? 1400 : 8000;
      GBJ.RELATIE = line == 1 ? number : 0;
      GBJ.FACTUUR = line == 1 ? 100000 + i : 0;
      // The amounts vary from 90 to 96 and the two lines cancel out. For i = 8 the remainder is 1:
      // document 9, invoice 100008, 91 on account 1400 and -91 on 8000.
      GBJ.BEDRAG = rt::Decimal(line == 1 ? 90 + i % 7 : -(90 + i % 7));
      ASSERT_TRUE(raw_insert(ledger));
    }
  }
  ASSERT_EQ(tx.commit(), rt::data::Status::Ok);
  ledger.close();
  documents.close();
  relations.close();
}

std::vector<BookedLine> memorial_lines() {
  std::vector<BookedLine> out;
  rt::FileManager& documents = *Access::DAGBOEKJOURNAAL;
  rt::FileManager& ledger = *Access::GROOTBOEKJOURNAAL;
  // ASSERT cannot be used in a function that returns a value, so a failed open is reported and the
  // function runs on.
  EXPECT_EQ(documents.open(), rt::Severity::Benign);
  EXPECT_EQ(ledger.open(), rt::Severity::Benign);
  std::vector<std::pair<std::int32_t, std::int32_t>> docs;
  documents.set(&DBJ.IDkey);
  while (documents.try_next() == rt::data::Status::Ok)
    if (DBJ.DAGBOEK.value() == 90) docs.emplace_back(static_cast<std::int32_t>(DBJ.ID.value()), static_cast<std::int32_t>(DBJ.STUKNUMMER.value()));
  for (const auto& [id, number] : docs) {
    // With the other key fields cleared, the read starts at the first line of this document. It
    // stops at the first row with another ID, so a document without lines adds nothing.
    GBJ.clear();
    GBJ.ID = id;
    ledger.set_from(GBJ.IDkey);
    while (ledger.try_next() == rt::data::Status::Ok && GBJ.ID.value() == id)
      out.push_back({.document = id, .journal = 90, .number = number, .line = static_cast<int>(GBJ.REGEL.value().to_int()),
                     .account = static_cast<std::int32_t>(GBJ.REKENING.value()),
                     .relation = static_cast<std::int32_t>(GBJ.RELATIE.value()),
                     .invoice = static_cast<std::int32_t>(GBJ.FACTUUR.value()),
                     .amount = GBJ.BEDRAG.value().to_string()});
  }
  ledger.close();
  documents.close();
  return out;
}

int documents_in_journal(int journal) {
  rt::FileManager& documents = *Access::DAGBOEKJOURNAAL;
  EXPECT_EQ(documents.open(), rt::Severity::Benign);
  int n = 0;
  // Walks all documents by ID and tests the journal of each one, so the cost grows with the table
  // and not with the journal.
  documents.set(&DBJ.IDkey);
  while (documents.try_next() == rt::data::Status::Ok) n += DBJ.DAGBOEK.value() == journal ? 1 : 0;
  documents.close();
  return n;
}

}  // namespace ovcodes::testing
