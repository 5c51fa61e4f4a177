/*
 * Puts FileManager through opening, numbering, field rules, searching, reading in order, locking,
 * transactions and change hooks, once for each driver that drivers() returns. A test declares its
 * own Tables, opens them, puts values in a record buffer such as KLA and calls the manager bound
 * to that buffer, which reads and writes the record there. The try_ calls are checked by the
 * Status they return; the plain calls return a Severity and may show a message, which the tests
 * read back through shown() and messages_. The category file name and the registered hooks live
 * outside Tables, so tests that touch them set or remove them explicitly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <future>
#include <limits>
#include <set>
#include <thread>

#include "runtime/data/file_manager.h"
#include "runtime/data/tests/fixture_tables.h"
#include "runtime/data/transaction.h"

namespace rt::fixture {
namespace {

using data::Status;

// Adds nothing to StoreTest but a suite name of its own, under which the instantiation at the end
// supplies the drivers. What a test expects therefore has to hold for all of those drivers alike.
class FileManagerTest : public StoreTest {};

TEST_P(FileManagerTest, OpensCountedCreatesMissingFileAndRefusesUseBeforeOpen) {
  Tables t;
  EXPECT_EQ(t.klant.file_name(), "Klant");  // the display name until first use

  // The refused fetch already names the real file, \001\KLA001, where file_name() gave the display
  // name a moment before: the first use settles the name even though the file is not open.
  EXPECT_EQ(t.klant.fetch(t.KLA.NummerKey), Severity::Program);
  EXPECT_EQ(shown().back(), "File Usage Error: Attempt to use file (\\001\\KLA001) before it was opened");
  EXPECT_EQ(t.klant.try_insert(), Status::NotOpen);
  ASSERT_EQ(t.klant.open(), Severity::Benign);
  t.KLA.NUMMER = 4;
  EXPECT_EQ(t.klant.try_fetch(t.KLA.NummerKey), Status::NoRecord);
  EXPECT_EQ(t.klant.fetch(t.KLA.NummerKey), Severity::Notify);
  EXPECT_EQ(shown().back(), "Record Retrieval Error: Error: (35 - Item niet gevonden) attempting to access a "
                            "record from the \\001\\KLA001 file.  Returning to previous window.");
  t.klant.close();

  // Opens are counted, so two opens need two closes: after the first close the count is still 1
  // and the table stays usable.
  ASSERT_EQ(t.klant.open(), Severity::Benign);
  ASSERT_EQ(t.klant.open(), Severity::Benign);
  EXPECT_EQ(t.klant.open_count(), 2);
  t.klant.close();
  EXPECT_TRUE(t.klant.opened());
  t.klant.close();
  EXPECT_FALSE(t.klant.opened());
  EXPECT_EQ(t.klant.close(), Severity::Benign);  // one close too many does no harm
  // The two messages are those of the fetch before the open and of the fetch that found nothing.
  // The try_ calls and the surplus close add none.
  EXPECT_EQ(messages_->shown().size(), 2u);
}

// Numbers are given out at two moments: prime_record puts the next one in the buffer, where the
// caller can see or replace it, and insert fills one in when the buffer has none.
TEST_P(FileManagerTest, PrimingNumbersFromOnePerLeadingValue) {
  Tables t;
  t.open_all();
  for (int expected : {1, 2, 3}) {
    t.klant.prime_record();
    EXPECT_EQ(t.KLA.NUMMER, expected);
    ASSERT_EQ(t.klant.insert(), Severity::Benign);
  }
  // A number the caller gives is kept; numbering goes on above it.
  t.klant.prime_record();
  // Replaces the number that priming put there. The highest stored number goes from 3 to 50,
  // leaving a gap that is not filled afterwards.
  t.KLA.NUMMER = 50;
  ASSERT_EQ(t.klant.insert(), Severity::Benign);
  // Clearing instead of priming leaves the buffer without a number, so insert has to find one
  // itself: one above the stored 50, which is 51.
  t.KLA.clear();
  ASSERT_EQ(t.klant.insert(), Severity::Benign);
  EXPECT_EQ(t.KLA.NUMMER, 51);

  struct Case {
    int klant;
    int expected;
  };
  // The two customers are interleaved on purpose. Customer 7 gets 1, 2 and 3 and customer 8 gets 1
  // and 2, so a single counter for the whole table would fail at the third case, where 8 has to
  // start again at 1.
  for (Case c : {Case{7, 1}, Case{7, 2}, Case{8, 1}, Case{7, 3}, Case{8, 2}}) {
    t.adres.prime_record();
    t.ADR.KLANT = c.klant;  // set after priming: insert numbers within the final value
    ASSERT_EQ(t.adres.insert(), Severity::Benign);
    EXPECT_EQ(t.ADR.VOLGNR, c.expected) << "klant " << c.klant;
  }
  EXPECT_TRUE(messages_->shown().empty());
}

// Both threads number records in the same table, so choosing the number and writing the record
// must not let the other thread take the same number in between. A clash would surface as a failed
// insert, a message or a missing number.
TEST_P(FileManagerTest, TwoThreadsInsertingAtOnceGetDistinctNumbers) {
  constexpr int per_thread = 500;
  std::atomic<int> failures{0};
  // Runs on both threads, so the buffer and its manager are local to each call. Only the failure
  // counter is shared, which is why it is atomic.
  auto insert_many = [&] {
    KLANT buffer;
    FileManager klant(buffer);
    if (klant.open() != Severity::Benign) {
      ++failures;
      return;
    }
    for (int i = 0; i < per_thread; ++i) {
      klant.prime_record();
      buffer.NAAM = "thread";
      if (klant.insert() != Severity::Benign) ++failures;
    }
    klant.close();
  };
  std::thread a(insert_many), b(insert_many);
  a.join();
  b.join();
  EXPECT_EQ(failures, 0);
  EXPECT_THAT(shown(), ::testing::IsEmpty());

  Tables t;
  t.open_all();
  std::set<std::int64_t> numbers;
  t.klant.set(&t.KLA.NummerKey);
  while (t.klant.next() == Severity::Benign) numbers.insert(t.KLA.NUMMER);
  // A thousand distinct numbers, of which the lowest is 1 and the highest 1000, can only be 1 to
  // 1000 without a gap. The set would drop a duplicate and come out smaller.
  ASSERT_EQ(numbers.size(), 2u * per_thread);
  EXPECT_EQ(*numbers.begin(), 1);
  EXPECT_EQ(*numbers.rbegin(), 2 * per_thread);
}

// CODE is unique only where it is filled in: blank values do not count as duplicates of each
// other.
TEST_P(FileManagerTest, UniqueOptionalKeyAllowsBlanksAndRefusesDuplicates) {
  Tables t;
  t.open_all();
  for (int i = 0; i < 2; ++i) {
    t.klant.prime_record();
    ASSERT_EQ(t.klant.insert(), Severity::Benign);  // blank CODE twice
  }
  t.klant.prime_record();
  t.KLA.CODE = "A1";
  ASSERT_EQ(t.klant.insert(), Severity::Benign);

  for (const char* code : {"A1", "a1"}) {  // NOCASE: a1 is the same value
    t.klant.prime_record();
    t.KLA.CODE = code;
    EXPECT_EQ(t.klant.try_insert(), Status::DuplicateKey);
    EXPECT_EQ(t.klant.insert(), Severity::Notify);
  }
  // Two blank codes and one A1 are stored; the four refused attempts left nothing behind.
  EXPECT_EQ(count(t.klant), 3);
  ASSERT_EQ(messages_->shown().size(), 2u);  // the try_ variant shows nothing
  EXPECT_EQ(shown().back(), "Geen unieke waarde: Er bestaat al een klant met code a1.");

  // Changing another record to the taken value is refused the same way, and writes nothing.
  t.KLA.CODE = "";
  // Record 1 is one of the two with a blank code, so giving it A1 is a real change that collides
  // with record 3.
  t.KLA.NUMMER = 1;
  ASSERT_EQ(t.klant.fetch(t.KLA.NummerKey), Severity::Benign);
  t.KLA.CODE = "A1";
  EXPECT_EQ(t.klant.update(), Severity::Notify);
  EXPECT_EQ(shown().back(), "Geen unieke waarde: Er bestaat al een klant met code A1.");
  t.KLA.CODE = "A1";
  // Finding A1 by its key must still lead to record 3. Had the refused update been written, record
  // 1 would carry the code as well.
  ASSERT_EQ(t.klant.fetch(t.KLA.CodeKey), Severity::Benign);
  EXPECT_EQ(t.KLA.NUMMER, 3);
}

// Each rule is tried at its bound and just past it, and every refusal is checked through
// validation, try_insert and insert, which have to agree.
TEST_P(FileManagerTest, FieldRulesRefuseWithTheirMessages) {
  Tables t;
  t.open_all();
  t.GRP.NUMMER = 1;
  ASSERT_EQ(t.groep.insert(), Severity::Benign);

  struct Case {
    const char* what;
    std::function<void(CONTROLE&)> set;
    const char* message;  // nullptr: accepted
  };
  // Each case changes one field of a freshly primed record, so the primed values of the other
  // fields must be acceptable themselves. If a default stopped passing its rule, the accepted
  // cases would fail too.
  const Case cases[] = {
      {"lowest", [](CONTROLE& c) { c.AANTAL = 1; }, nullptr},
      {"highest", [](CONTROLE& c) { c.AANTAL = 999; }, nullptr},
      {"below", [](CONTROLE& c) { c.AANTAL = 0; },
       "Fout: De waarde voor Aantal moet tussen de waarde 1 .. 999 liggen."},
      {"above", [](CONTROLE& c) { c.AANTAL = 1000; },
       "Fout: De waarde voor Aantal moet tussen de waarde 1 .. 999 liggen."},
      {"listed", [](CONTROLE& c) { c.SOORT = "B"; }, nullptr},
      {"lower case", [](CONTROLE& c) { c.SOORT = "b"; },
       "Fout: De waarde van Soort moet een van deze zijn: 'Aankoop','Bestelling'."},
      {"blank", [](CONTROLE& c) { c.SOORT = ""; },
       "Fout: De waarde van Soort moet een van deze zijn: 'Aankoop','Bestelling'."},
      {"missing group", [](CONTROLE& c) { c.GROEP = 2; },
       "Fout: De waarde van Groep moet voorkomen in het Groep bestand."},
      // "at most" and "at least": the bound itself is allowed
      {"at the upper bound", [](CONTROLE& c) { c.LAAG = 100; }, nullptr},
      {"above the upper bound", [](CONTROLE& c) { c.LAAG = 101; },
       "Fout: De waarde van Laag moet lager zijn dan 100."},
      {"at the lower bound", [](CONTROLE& c) { c.HOOG = 0; }, nullptr},
      {"below the lower bound", [](CONTROLE& c) { c.HOOG = -1; },
       "Fout: De waarde van Hoog moet hoger zijn dan 0."},
  };
  std::int64_t written = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The lookup in GROEP leaves that table's buffer and current record as they were.
    t.GRP.NUMMER = 1;
    ASSERT_EQ(t.groep.fetch(t.GRP.NummerKey), Severity::Benign);
    data::RowId group_row = t.groep.position().row;
    // An unsaved edit in the group buffer. If the rule on GROEP looked the group up through this
    // manager's own buffer, the stored name would overwrite it and the position noted above could
    // move.
    t.GRP.NAAM = "bewerkt";

    t.controle.prime_record();
    c.set(t.CTL);
    // validate_record reports through this which field was refused, and validate_field below is
    // given the same number to check that field alone.
    int field = 0;
    std::size_t before = messages_->shown().size();
    if (!c.message) {
      EXPECT_EQ(t.controle.validate_record(false, &field), Severity::Benign);
      EXPECT_EQ(t.controle.insert(), Severity::Benign);
      ++written;
    } else {
      // Without reporting: severity 5 and nothing shown.
      EXPECT_EQ(t.controle.validate_record(false, &field), Severity::Notify);
      EXPECT_EQ(t.controle.validate_field(field, false), Severity::Notify);
      EXPECT_EQ(messages_->shown().size(), before);
      EXPECT_EQ(t.controle.try_insert(), Status::InvalidValue);
      EXPECT_EQ(t.controle.insert(), Severity::Notify);
      // Of the four refusals above only insert shows a message, so the count rises by exactly one.
      // The two validations were asked not to report, and try_insert stays silent.
      ASSERT_EQ(messages_->shown().size(), before + 1);
      EXPECT_EQ(shown().back(), c.message);
    }
    EXPECT_EQ(count(t.controle), written);
    EXPECT_EQ(t.GRP.NAAM.str(), "bewerkt");
    EXPECT_EQ(t.groep.position().row, group_row);
  }
}

// A caller that found the group itself in its transaction may say so: the rule does not look
// again, while every other rule still holds; outside a transaction the rule looks as ever.
TEST_P(FileManagerTest, AnInsertTakesTheRowsItsCallerFoundInTheTransaction) {
  Tables t;
  t.open_all();
  t.controle.prime_record();
  t.CTL.GROEP = 7;  // no such group: only the caller's word lets it through
  // The field is named by its address in the table's own buffer. Without a transaction the
  // caller's claim is not accepted: nothing would keep a group it had found from disappearing
  // before the write, so the rule looks for itself and finds no group 7.
  EXPECT_EQ(t.controle.try_insert_found({&t.CTL.GROEP}), Status::InvalidValue);
  {
    Transaction tx({&t.controle, &t.groep}, std::chrono::seconds(5));
    ASSERT_EQ(tx.status(), Status::Ok);
    t.controle.prime_record();
    t.CTL.GROEP = 7;
    t.CTL.AANTAL = 0;  // the range still holds
    EXPECT_EQ(t.controle.try_insert_found({&t.CTL.GROEP}), Status::InvalidValue);
    t.CTL.AANTAL = 1;
    EXPECT_EQ(t.controle.try_insert_found({&t.CTL.GROEP}), Status::Ok);
    // Changed in the same transaction: the word holds for its write as well, only there.
    t.CTL.AANTAL = 2;
    // The stored record already has group 7, yet an ordinary update looks it up again and refuses.
    // The claim made at the insert does not carry over to later writes of the same record.
    EXPECT_EQ(t.controle.try_update(), Status::InvalidValue);
    EXPECT_EQ(t.controle.try_update_found({&t.CTL.GROEP}), Status::Ok);
    t.controle.prime_record();
    t.CTL.GROEP = 7;
    EXPECT_EQ(t.controle.try_insert(), Status::InvalidValue);  // no word given: looked up
    ASSERT_EQ(tx.commit(), Status::Ok);
  }
  // Only the insert and the update that named GROEP went through, and both concern the same
  // record.
  EXPECT_EQ(count(t.controle), 1);
}

// The same word given for a change of a record: only the named field's row is taken as found.
TEST_P(FileManagerTest, AnUpdateTakesTheRowsItsCallerFoundInTheTransaction) {
  Tables t;
  t.open_all();
  t.GRP.NUMMER = 1;
  ASSERT_EQ(t.groep.insert(), Severity::Benign);
  t.controle.prime_record();
  t.CTL.GROEP = 1;
  t.CTL.AANTAL = 1;
  ASSERT_EQ(t.controle.try_insert(), Status::Ok);
  // Starts from a record stored with a group that exists, so from here on the changed group is the
  // only thing that can be refused until AANTAL is set to 0.
  t.CTL.GROEP = 7;
  EXPECT_EQ(t.controle.try_update_found({&t.CTL.GROEP}), Status::InvalidValue);  // no transaction: looked up
  {
    Transaction tx({&t.controle, &t.groep}, std::chrono::seconds(5));
    ASSERT_EQ(tx.status(), Status::Ok);
    EXPECT_EQ(t.controle.try_update(), Status::InvalidValue);
    // The claim covers GROEP alone. AANTAL has to be 1 to 999, so the 0 is refused even though the
    // group is taken as found.
    t.CTL.AANTAL = 0;
    EXPECT_EQ(t.controle.try_update_found({&t.CTL.GROEP}), Status::InvalidValue);
    t.CTL.AANTAL = 2;
    EXPECT_EQ(t.controle.try_update_found({&t.CTL.GROEP}), Status::Ok);
    ASSERT_EQ(tx.commit(), Status::Ok);
  }
  EXPECT_EQ(count(t.controle), 1);
  t.controle.set();
  ASSERT_EQ(t.controle.try_next(), Status::Ok);
  EXPECT_EQ(t.controle.current_row(), t.controle.position().row);
  // A position holding only the row, without key values, is enough for reading a record again.
  ASSERT_EQ(t.controle.try_reget({.row = t.controle.current_row(), .values = nullptr}), Status::Ok);
  EXPECT_EQ(t.CTL.GROEP.value(), 7);
  EXPECT_EQ(t.CTL.AANTAL.value(), 2);
}

// What comes back must be what was put in, except that text longer than its field is cut to fit,
// without an error.
TEST_P(FileManagerTest, ValuesRoundTripExactlyAndLongTextIsCut) {
  Tables t;
  t.open_all();
  // Quotes, a semicolon, a percent sign and a double dash all mean something in SQL. The text
  // survives only if it reaches the store as a value and not as part of a statement.
  const std::string tricky = "O'Brien; 100% \"x\" --";
  t.klant.prime_record();
  t.KLA.NAAM = tricky;
  t.KLA.CODE = "ABCDEFGHIJKLMN";
  t.KLA.BEDRAG = Decimal::parse("-12345.67").value();
  ASSERT_EQ(t.klant.insert(), Severity::Benign);

  // Emptying the buffer first makes sure the values compared below come from the store and are not
  // left over from the insert.
  t.KLA.clear();
  t.KLA.NUMMER = 1;
  ASSERT_EQ(t.klant.fetch(t.KLA.NummerKey), Severity::Benign);
  EXPECT_EQ(t.KLA.NAAM.str(), tricky);
  // Fourteen letters were assigned and the first ten come back.
  EXPECT_EQ(t.KLA.CODE.str(), "ABCDEFGHIJ");
  EXPECT_EQ(t.KLA.BEDRAG.value().to_string(), "-12345.67");

  // The quoted text is a value like any other for a key search.
  t.KLA.clear();
  t.KLA.NAAM = tricky;
  ASSERT_EQ(t.klant.try_fetch(t.KLA.NaamKey), Status::Ok);
  EXPECT_EQ(t.KLA.NUMMER, 1);
}

TEST_P(FileManagerTest, ValueOutsideItsDeclarationIsRefusedAndNothingWritten) {
  Tables t;
  t.open_all();
  t.klant.prime_record();
  // The buffer accepts a number too large for a signed 16-bit field and keeps it as given, since
  // the message can quote 70000. The refusal comes at the write, so a bad value is never silently
  // cut down to one that fits.
  t.KLA.AANTAL = 70000;  // SHORT
  EXPECT_EQ(t.klant.insert(), Severity::Notify);
  EXPECT_EQ(shown().back(),
            "Item niet aangemaakt: Er is een fout opgetreden tijdens het aanmaken van een item.|"
            "Bestand: \\001\\KLA001|Fout: 47 - Ongeldige waarde voor het veld (KLA:AANTAL = 70000).");

  t.klant.prime_record();
  t.KLA.BEDRAG = Decimal::parse("123456.78").value();  // DECIMAL(7,2) holds 5 integer digits
  EXPECT_EQ(t.klant.try_insert(), Status::InvalidValue);
  EXPECT_EQ(count(t.klant), 0);

  t.klant.prime_record();
  t.KLA.NAAM = "goed";
  ASSERT_EQ(t.klant.insert(), Severity::Benign);
  t.KLA.AANTAL = -40000;
  EXPECT_EQ(t.klant.update(), Severity::Notify);
  EXPECT_NE(shown().back().find("Item niet gewijzigd: Een fout (47 - "), std::string::npos);
  EXPECT_NE(shown().back().find("KLA:AANTAL = -40000"), std::string::npos);
  t.KLA.clear();
  // The two refused inserts used up no number, so the first record that was stored is number 1.
  t.KLA.NUMMER = 1;
  ASSERT_EQ(t.klant.fetch(t.KLA.NummerKey), Severity::Benign);
  // Still the value from the insert: the refused update changed nothing in the store.
  EXPECT_EQ(t.KLA.AANTAL, 0);
}

// A key value that its field could not store must not be cut down into one that does exist.
// Searching for it finds nothing, and reading from it starts where its true size puts it.
TEST_P(FileManagerTest, KeyValueItsFieldRefusesMatchesNoRecord) {
  Tables t;
  t.open_all();
  t.GRP.NUMMER = 1;
  ASSERT_EQ(t.groep.insert(), Severity::Benign);
  for (int n : {5, 6}) {
    t.meting.prime_record();
    t.MET.NUMMER = n;
    ASSERT_EQ(t.meting.insert(), Severity::Benign);
  }
  // Cut to 64 bits, 2^64 + 5 becomes 5, which is a stored record. A search that cut the value
  // would wrongly find it.
  const Int128 two_64 = Int128(1) << 64;
  struct Case {
    const char* what;
    Decimal value;
    // Values above the range lie past both records, so there is nothing to read. Values below it
    // lie before both, so reading starts at 5.
    int first_from;  // NUMMER that set_from + next reads first; 0: none
  };
  const Case cases[] = {
      {"2^64 + 5", Decimal::from_scaled(two_64 + 5, 0), 0},
      {"2^63 + 5", Decimal::from_scaled((Int128(1) << 63) + 5, 0), 0},
      {"19 digits", Decimal::parse("1000000000000000005").value(), 0},
      {"-2^64 + 5", Decimal::from_scaled(-two_64 + 5, 0), 5},
      {"-(19 digits)", Decimal::parse("-1000000000000000005").value(), 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t.MET.clear();
    t.MET.NUMMER = c.value;
    ASSERT_NE(t.MET.NUMMER.check(), Status::Ok);
    EXPECT_EQ(t.meting.try_fetch(t.MET.NummerKey), Status::NoRecord);
    EXPECT_EQ(t.meting.fetch(t.MET.NummerKey), Severity::Notify);
    // Set again so that the read does not depend on what the failed fetches left in the buffer.
    t.MET.NUMMER = c.value;
    t.meting.set_from(t.MET.NummerKey);
    if (c.first_from == 0) {
      EXPECT_EQ(t.meting.try_next(), Status::RecordNotAvailable);
    } else {
      ASSERT_EQ(t.meting.try_next(), Status::Ok);
      EXPECT_EQ(t.MET.NUMMER.value(), Decimal(c.first_from));
    }
  }
}

// Numbers that fit no decimal, and text with too many digits for an integer, must still get the
// ordinary message of their rule instead of an error from converting them.
TEST_P(FileManagerTest, EveryRuleAnswersWithItsMessageWhateverTheNumber) {
  Tables t;
  t.open_all();
  t.GRP.NUMMER = 1;
  ASSERT_EQ(t.groep.insert(), Severity::Benign);
  const double inf = std::numeric_limits<double>::infinity();
  const char* const range = "Fout: De waarde voor Waarde moet tussen de waarde 0 .. 100 liggen.";
  const char* const exists = "Fout: De waarde van Groepcode moet voorkomen in het Groep bestand.";
  struct Case {
    const char* what;
    std::function<void(METING&)> set;
    const char* message;  // nullptr: valid
  };
  // NaN needs its own case because each comparison with it is false: a rule that only asked
  // whether the value is below 0 or above 100 would let it pass.
  const Case cases[] = {
      {"within", [](METING& m) { m.WAARDE = 99.5; }, nullptr},
      {"small fraction", [](METING& m) { m.WAARDE = 1e-30; }, nullptr},
      {"1e30", [](METING& m) { m.WAARDE = 1e30; }, range},
      {"-1e300", [](METING& m) { m.WAARDE = -1e300; }, range},
      {"infinity", [inf](METING& m) { m.WAARDE = inf; }, range},
      {"NaN", [](METING& m) { m.WAARDE = std::nan(""); }, range},
      {"group as text", [](METING& m) { m.GROEPCODE = "1"; }, nullptr},
      {"20 digits", [](METING& m) { m.GROEPCODE = "12345678901234567890"; }, exists},
      {"-20 digits", [](METING& m) { m.GROEPCODE = "-12345678901234567891"; }, exists},
      {"more digits than any number", [](METING& m) { m.GROEPCODE = std::string(40, '9'); },
       exists},
      // cut to the LONG it is looked up as, 2^32 + 1 would be group 1
      {"2^32 + 1", [](METING& m) { m.GROEPCODE = "4294967297"; }, exists},
  };
  std::int64_t written = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t.meting.prime_record();
    // Moves on only after a stored record, so a refused case hands its number to the next one and
    // no two stored records share a number.
    t.MET.NUMMER = Decimal(100 + written);
    c.set(t.MET);
    std::size_t before = messages_->shown().size();
    if (!c.message) {
      EXPECT_EQ(t.meting.validate_record(true), Severity::Benign);
      EXPECT_EQ(t.meting.insert(), Severity::Benign);
      ++written;
    } else {
      int field = 0;
      EXPECT_EQ(t.meting.validate_record(false, &field), Severity::Notify);
      EXPECT_EQ(t.meting.validate_field(field, true), Severity::Notify);
      EXPECT_EQ(t.meting.insert(), Severity::Notify);
      // The reporting validate_field and the insert each showed the message once; validate_record
      // was told to stay silent.
      ASSERT_EQ(messages_->shown().size(), before + 2);
      EXPECT_EQ(shown()[before], c.message);
      EXPECT_EQ(shown().back(), c.message);
    }
    EXPECT_EQ(count(t.meting), written);
  }
}

// What a type accepts is decided the same way for all drivers, so a value one database would take
// and another refuse gets the same answer on both.
TEST_P(FileManagerTest, OneRulePerTypeWhicheverDriverStores) {
  Tables t;
  t.open_all();
  t.GRP.NUMMER = 1;
  ASSERT_EQ(t.groep.insert(), Severity::Benign);
  const DateNum last_day = make_date(9999, 12, 31);
  struct Case {
    const char* what;
    std::function<void(METING&)> set;
    const char* refused;  // the field in the message; nullptr: stored
    std::function<void(const METING&)> read_back;
  };
  // The text is built with an explicit length of 3, since the literal alone would end at its 0.
  // The day 2^32 + 5 would turn into the valid day 5 if cut to 32 bits. Times count hundredths of
  // a second from 1 at midnight: a day has 24 * 60 * 60 * 100 = 8640000 of them, so that is the
  // last valid value.
  const Case cases[] = {
      {"text with a 0", [](METING& m) { m.TEKST = std::string("a\0b", 3); }, "MET:TEKST bevat het teken 0",
       nullptr},
      {"NaN", [](METING& m) { m.GEWICHT = std::nan(""); }, "MET:GEWICHT", nullptr},
      {"infinity", [](METING& m) { m.GEWICHT = -std::numeric_limits<double>::infinity(); },
       "MET:GEWICHT", nullptr},
      {"-0.0", [](METING& m) { m.GEWICHT = -0.0; }, nullptr,
       [](const METING& m) {
         EXPECT_EQ(m.GEWICHT, 0.0);
         // Minus zero compares equal to zero, so the check above cannot tell them apart; only the
         // sign bit shows that it was stored as plain zero.
         EXPECT_FALSE(std::signbit(m.GEWICHT));
         EXPECT_EQ(m.GEWICHT.to_display(), "0");
       }},
      {"day -1", [](METING& m) { m.DATUM = -1; }, "MET:DATUM", nullptr},
      {"day 1", [](METING& m) { m.DATUM = 1; }, nullptr,
       [](const METING& m) { EXPECT_EQ(m.DATUM, 1); }},
      {"31 December 9999", [last_day](METING& m) { m.DATUM = last_day; }, nullptr,
       [last_day](const METING& m) { EXPECT_EQ(m.DATUM, last_day); }},
      {"the day after", [last_day](METING& m) { m.DATUM = last_day + 1; }, "MET:DATUM", nullptr},
      {"day 2^32 + 5", [](METING& m) { m.DATUM.set_int((std::int64_t{1} << 32) + 5); }, "MET:DATUM",
       nullptr},
      {"time 23:59:59.99", [](METING& m) { m.TIJD = 8640000; }, nullptr,
       [](const METING& m) { EXPECT_EQ(m.TIJD, 8640000); }},
      {"time 8640001", [](METING& m) { m.TIJD = 8640001; }, "MET:TIJD", nullptr},
      {"time -1", [](METING& m) { m.TIJD = -1; }, "MET:TIJD", nullptr},
  };
  std::int64_t written = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t.meting.prime_record();
    t.MET.NUMMER = Decimal(1000 + written);
    c.set(t.MET);
    if (c.refused) {
      EXPECT_EQ(t.meting.try_insert(), Status::InvalidValue);
      EXPECT_EQ(t.meting.insert(), Severity::Notify);
      EXPECT_THAT(shown().back(), ::testing::StartsWith("Item niet aangemaakt: "));
      EXPECT_THAT(shown().back(), ::testing::HasSubstr(std::string("Ongeldige waarde voor het veld (") + c.refused));
      EXPECT_EQ(count(t.meting), written);
      continue;
    }
    ASSERT_EQ(t.meting.insert(), Severity::Benign);
    ++written;
    t.MET.clear();
    // The counter has already moved on, so the record just stored is one below it.
    t.MET.NUMMER = Decimal(1000 + written - 1);
    ASSERT_EQ(t.meting.fetch(t.MET.NummerKey), Severity::Benign);
    c.read_back(t.MET);
  }
  // A changed record is held to the same rules.
  t.MET.DATUM = -1;
  EXPECT_EQ(t.meting.try_update(), Status::InvalidValue);
}

TEST_P(FileManagerTest, TablesInManyFoldersOpenAtOnceOnOneThread) {
  // More folders than one embedded connection attaches (10 to 125, as SQLite is built).
  constexpr int folders = 140;
  // The manager is built on the buffer, so the buffer has to be declared first; it is then also
  // destroyed last.
  struct Open {
    CATEG buffer;
    FileManager file{buffer};
  };
  // Held by pointer so that a buffer and its manager stay at the same address while the vector
  // grows.
  std::vector<std::unique_ptr<Open>> open;
  auto open_folder = [&](int i) {
    // All folders share this one name setting. Each manager takes the name when it opens, so
    // folder i stays with its own file, from \100\CAT001 to \239\CAT001, after the setting
    // changes.
    category_file().set("\\" + std::to_string(100 + i) + "\\CAT001");
    Open& o = *open.emplace_back(std::make_unique<Open>());
    ASSERT_EQ(o.file.open(), Severity::Benign) << i;
  };
  for (int i = 0; i < 8; ++i) open_folder(i);

  // One transaction over them, into which the other folders are opened as well: kept whole ...
  {
    // Names only the first file. The seven others already open and the 132 opened during the
    // transaction take part through their inserts.
    Transaction tx({&open[0]->file});
    ASSERT_EQ(tx.status(), Status::Ok);
    for (int i = 8; i < folders; ++i) open_folder(i);
    for (int i = 0; i < folders; ++i) {
      // A different code in each folder, so that a record written to the wrong folder is noticed
      // when it is searched for below.
      open[i]->buffer.CODE = "F" + std::to_string(i);
      ASSERT_EQ(open[i]->file.insert(), Severity::Benign) << i;
    }
    ASSERT_EQ(tx.commit(), Status::Ok);
  }
  // ... or not at all.
  {
    std::vector<FileManager*> files;
    for (auto& o : open) files.push_back(&o->file);
    Transaction tx(files);
    ASSERT_EQ(tx.status(), Status::Ok);
    for (auto& o : open) {
      o->buffer.CODE = "X";
      ASSERT_EQ(o->file.insert(), Severity::Benign);
    }
    tx.rollback();
  }
  for (int i = 0; i < folders; ++i) {
    SCOPED_TRACE(i);
    // One record per folder: the F code that was committed. The X written to all 140 files was
    // rolled back everywhere.
    EXPECT_EQ(count(open[i]->file), 1);
    open[i]->buffer.CODE = "F" + std::to_string(i);
    EXPECT_EQ(open[i]->file.try_fetch(open[i]->buffer.CodeKey), Status::Ok);
  }
  EXPECT_THAT(shown(), ::testing::IsEmpty());

  // Closed and opened again, in another order, each folder still has its own record.
  for (auto& o : open) o->file.close();
  // Runs from 139 down to 0. The name has to be set again before each open, because a manager
  // takes it anew every time it opens.
  for (int i = folders; i-- > 0;) {
    category_file().set("\\" + std::to_string(100 + i) + "\\CAT001");
    ASSERT_EQ(open[i]->file.open(), Severity::Benign) << i;
    open[i]->buffer.CODE = "F" + std::to_string(i);
    EXPECT_EQ(open[i]->file.try_fetch(open[i]->buffer.CodeKey), Status::Ok) << i;
  }
}

TEST_P(FileManagerTest, ReadsInKeyOrderBothWaysAcrossPagesAndWrites) {
  Tables t;
  t.open_all();
  constexpr int n = 100;  // several statements of growing read-ahead
  for (int i = 0; i < n; ++i) {
    t.klant.prime_record();
    // Steps of 7 through 26 letters scatter the names: a, h, o, v, c and so on, so key order
    // differs from insertion order. The number from 100 to 199 keeps them distinct where a letter
    // returns.
    t.KLA.NAAM = "naam " + std::string(1, static_cast<char>('a' + (i * 7) % 26)) + std::to_string(100 + i);
    ASSERT_EQ(t.klant.insert(), Severity::Benign);
  }
  auto read_all = [&](bool backward) {
    std::vector<std::string> names;
    while ((backward ? t.klant.previous() : t.klant.next()) == Severity::Benign)
      names.emplace_back(t.KLA.NAAM.str());
    return names;
  };
  t.klant.set(&t.KLA.NaamKey);
  std::vector<std::string> forward = read_all(false);
  ASSERT_EQ(forward.size(), static_cast<std::size_t>(n));
  EXPECT_TRUE(std::is_sorted(forward.begin(), forward.end()));
  // Setting the key again drops the position reached. From there previous starts at the last
  // record, just as next starts at the first.
  t.klant.set(&t.KLA.NaamKey);
  std::vector<std::string> backward = read_all(true);
  std::reverse(backward.begin(), backward.end());
  EXPECT_EQ(backward, forward);

  // From a value: the first record at or after it; turning round reads the one before.
  t.KLA.NAAM = forward[20];
  t.klant.set_from(t.KLA.NaamKey);
  ASSERT_EQ(t.klant.next(), Severity::Benign);
  EXPECT_EQ(t.KLA.NAAM.str(), forward[20]);
  ASSERT_EQ(t.klant.next(), Severity::Benign);
  EXPECT_EQ(t.KLA.NAAM.str(), forward[21]);
  // Notes the place of forward[21], the record in the buffer now, which is used again further
  // down.
  RecordPosition at = t.klant.position();
  ASSERT_EQ(t.klant.previous(), Severity::Benign);
  EXPECT_EQ(t.KLA.NAAM.str(), forward[20]);

  // Deleting while reading: the read goes on after the deleted record.
  ASSERT_EQ(t.klant.delete_record(), Severity::Benign);
  ASSERT_EQ(t.klant.previous(), Severity::Benign);
  EXPECT_EQ(t.KLA.NAAM.str(), forward[19]);

  // Back at a noted position, and reading it again.
  t.klant.set(&t.KLA.NaamKey, at);
  // Setting a noted position makes the next read return the noted record itself, not the one after
  // it.
  ASSERT_EQ(t.klant.next(), Severity::Benign);
  EXPECT_EQ(t.KLA.NAAM.str(), forward[21]);
  // Spoils the buffer so that the check below proves reget loaded the record again.
  t.KLA.NAAM = "anders";
  ASSERT_EQ(t.klant.reget(at), Severity::Benign);
  EXPECT_EQ(t.KLA.NAAM.str(), forward[21]);

  // Changing the record just read moves it in the order; the read goes on from where it was.
  t.klant.set(&t.KLA.NaamKey);
  ASSERT_EQ(t.klant.next(), Severity::Benign);
  EXPECT_EQ(t.KLA.NAAM.str(), forward[0]);
  t.KLA.NAAM = "zzz";
  ASSERT_EQ(t.klant.update(), Severity::Benign);
  // The changed record now sorts at the end under zzz. Reading on from its new place would skip
  // nearly everything; it has to continue from where forward[0] stood.
  ASSERT_EQ(t.klant.next(), Severity::Benign);
  EXPECT_EQ(t.KLA.NAAM.str(), forward[1]);
  EXPECT_EQ(count(t.klant), n - 1);
  EXPECT_TRUE(messages_->shown().empty());
}

// An update succeeds only if the stored record is still as this manager last read it. The three
// possible outcomes are a plain refusal, a refusal that loads the stored record, and a record that
// is gone.
TEST_P(FileManagerTest, ChangesByAnotherUserAreDetected) {
  Tables t;
  t.open_all();
  t.klant.prime_record();
  t.KLA.NAAM = "origineel";
  ASSERT_EQ(t.klant.insert(), Severity::Benign);

  // Acts as a second user with a thread, buffer and manager of its own. Joining at once means the
  // other change is complete before the test goes on, so the outcome does not depend on timing.
  auto other_user = [](std::function<void(FileManager&, KLANT&)> act) {
    std::thread([&] {
      KLANT buffer;
      FileManager klant(buffer);
      ASSERT_EQ(klant.open(), Severity::Benign);
      buffer.NUMMER = 1;
      ASSERT_EQ(klant.fetch(buffer.NummerKey), Severity::Benign);
      act(klant, buffer);
    }).join();
  };

  // Changed since read: 7, and nothing written.
  t.KLA.NAAM = "mijn wijziging";
  other_user([](FileManager& f, KLANT& b) {
    b.NAAM = "van de ander";
    ASSERT_EQ(f.update(), Severity::Benign);
  });
  EXPECT_EQ(t.klant.try_update(), Status::RecordChanged);
  // The silent attempt before this did not refresh what the manager holds as last read, so
  // repeating the update is refused again and the other user's values stay.
  EXPECT_EQ(t.klant.update(), Severity::Notify);
  EXPECT_EQ(shown().back(), "Item niet gewijzigd: Dit item is gewijzigd door een andere gebruiker of proces.");

  // Asked to show the stored record: 8, with the other user's values in the buffer.
  EXPECT_EQ(t.klant.update(true), Severity::Notify);
  EXPECT_EQ(shown().back().substr(0, 85),
            "Item niet gewijzigd: Dit item is gewijzigd door een andere gebruiker of proces. Deze ");
  // The buffer now has the stored values, so the user's own text is lost and must be entered
  // again. In return the manager has the current record, and the next update is accepted.
  EXPECT_EQ(t.KLA.NAAM.str(), "van de ander");
  // Read again, the change goes through.
  t.KLA.NAAM = "mijn wijziging";
  ASSERT_EQ(t.klant.update(), Severity::Benign);

  // Deleted since read: 9, for an update and for a delete.
  other_user([](FileManager& f, KLANT&) { ASSERT_EQ(f.delete_record(), Severity::Benign); });
  EXPECT_EQ(t.klant.update(), Severity::Notify);
  EXPECT_EQ(shown().back(),
            "Fout: Dit item is gewijzigd of verwijderd door een andere gebruiker.|"
            "Fout: (35 - Item niet gevonden) voor toegang tot een item van \\001\\KLA001 bestand.");
  EXPECT_EQ(t.klant.delete_record(), Severity::Notify);
  EXPECT_EQ(count(t.klant), 0);
}

TEST_P(FileManagerTest, RecordHeldByAnotherThreadCannotBeHeld) {
  Tables t;
  t.open_all();
  t.klant.prime_record();
  ASSERT_EQ(t.klant.insert(), Severity::Benign);

  // The two promises fix the order: the first says the record is held, the second keeps the other
  // thread, and with it the hold, alive until the attempts here are done.
  std::promise<void> holding, done;
  std::thread other([&] {
    KLANT buffer;
    FileManager klant(buffer);
    ASSERT_EQ(klant.open(), Severity::Benign);
    buffer.NUMMER = 1;
    ASSERT_EQ(klant.fetch(buffer.NummerKey), Severity::Benign);
    ASSERT_EQ(klant.hold(), Severity::Benign);
    holding.set_value();
    done.get_future().wait();
  });  // the hold ends with the other thread's manager
  holding.get_future().wait();
  EXPECT_EQ(t.klant.try_hold(), Status::RecordLocked);
  EXPECT_EQ(t.klant.hold(), Severity::Notify);
  EXPECT_EQ(shown().back(), "Item niet geladen: Het item is in gebruik door een andere gebruiker of proces in het "
                            "\\001\\KLA001 bestand.");
  // Has to come before the join, as the other thread waits for it and the join would otherwise
  // never return. After the join its manager is gone, so the hold below can succeed.
  done.set_value();
  other.join();
  EXPECT_EQ(t.klant.hold(), Severity::Benign);
}

TEST_P(FileManagerTest, AliasReadsTheSameFileInItsOwnBuffer) {
  Tables t;
  t.open_all();
  for (const char* code : {"A", "B"}) {
    t.CAT.CODE = code;
    t.CAT.NAAM = std::string("categorie ") + code;
    ASSERT_EQ(t.categ.insert(), Severity::Benign);
  }
  EXPECT_EQ(t.subcat.file_name(), t.categ.file_name());

  t.CAT.CODE = "A";
  ASSERT_EQ(t.categ.fetch(t.CAT.CodeKey), Severity::Benign);
  // The lower case b finds the record stored as B, because the key does not distinguish case.
  t.SC1.CODE = "b";
  ASSERT_EQ(t.subcat.fetch(t.SC1.CodeKey), Severity::Benign);
  EXPECT_EQ(t.SC1.NAAM.str(), "categorie B");
  // The fetch through the alias left the first buffer alone, although both managers read the same
  // file.
  EXPECT_EQ(t.CAT.NAAM.str(), "categorie A");

  // A change through the alias is a change of the same record.
  t.SC1.NAAM = "via alias";
  ASSERT_EQ(t.subcat.update(), Severity::Benign);
  // The change made through the alias is in the store, not in this buffer, so the record has to be
  // fetched to see it.
  t.CAT.CODE = "B";
  ASSERT_EQ(t.categ.fetch(t.CAT.CodeKey), Severity::Benign);
  EXPECT_EQ(t.CAT.NAAM.str(), "via alias");
}

TEST_P(FileManagerTest, FileNameIsTakenWhenTheFileIsOpened) {
  Tables t;
  ASSERT_EQ(t.categ.open(), Severity::Benign);
  category_file().set("CAT002");  // another administration is chosen while the file is open
  t.CAT.CODE = "X";
  ASSERT_EQ(t.categ.insert(), Severity::Benign);
  // The insert above went to CAT001: a new name has no effect on a file that is already open.
  EXPECT_EQ(t.categ.file_name(), "CAT001");
  t.categ.close();

  ASSERT_EQ(t.categ.open(), Severity::Benign);
  EXPECT_EQ(t.categ.file_name(), "CAT002");
  // The second administration's file is new and empty, which confirms that X was not written to
  // it.
  EXPECT_EQ(count(t.categ), 0);
  t.categ.close();

  category_file().set("CAT001");
  ASSERT_EQ(t.categ.open(), Severity::Benign);
  EXPECT_EQ(count(t.categ), 1);
  t.categ.close();

  // A name that cannot become a file: message 12, and the table stays closed.
  category_file().set("CAT/../../ERGENS");
  EXPECT_EQ(t.categ.open(), Severity::Fatal);
  EXPECT_TRUE(shown().back().starts_with("Bestand aanmaken: Fout: (27 - ")) << shown().back();
  EXPECT_TRUE(shown().back().ends_with(") tijdens het aanmaken CAT/../../ERGENS.")) << shown().back();
  EXPECT_FALSE(t.categ.opened());
}

TEST_P(FileManagerTest, HooksRunBeforeWritesAndAfterCommitOnly) {
  Tables t;
  t.open_all();
  std::vector<std::string> after;
  // Hooks are registered by table name and not on a manager. This one refers to the local list, so
  // it must be removed before the test ends, or a later write would call into a list that no
  // longer exists.
  int id = add_change_hooks(
      "klant", {.before = [](FileManager& f, Change c) {
                  if (c == Change::Insert) static_cast<KLANT&>(f.buffer()).AANTAL = 5;
                },
                .after = [&after](Change c, const Record& r) {
                  after.push_back(std::to_string(static_cast<int>(c)) + " " +
                                  std::string(static_cast<const KLANT&>(r).NAAM.str()));
                }});

  {
    Transaction tx({&t.klant});
    t.klant.prime_record();
    t.KLA.NAAM = "teruggedraaid";
    ASSERT_EQ(t.klant.insert(), Severity::Benign);
    EXPECT_TRUE(after.empty());  // not before the commit
  }  // rolled back
  EXPECT_TRUE(after.empty());
  EXPECT_EQ(count(t.klant), 0);

  {
    Transaction tx({&t.klant});
    t.klant.prime_record();
    t.KLA.NAAM = "bewaard";
    ASSERT_EQ(t.klant.insert(), Severity::Benign);
    t.KLA.NAAM = "gewijzigd";
    ASSERT_EQ(t.klant.update(), Severity::Benign);
    EXPECT_TRUE(after.empty());
    ASSERT_EQ(tx.commit(), Status::Ok);
  }
  // The after hooks run at the commit, in the order of the writes, with 0 for an insert and 1 for
  // an update. Each gets the record as that write left it: the insert still reports bewaard
  // although the buffer had moved on.
  EXPECT_EQ(after, (std::vector<std::string>{"0 bewaard", "1 gewijzigd"}));
  ASSERT_EQ(t.klant.delete_record(), Severity::Benign);  // its own transaction: at once
  EXPECT_EQ(after.back(), "2 gewijzigd");

  t.klant.prime_record();
  ASSERT_EQ(t.klant.insert(), Severity::Benign);
  EXPECT_EQ(t.KLA.AANTAL, 5);  // set by the before hook, and written
  remove_change_hooks(id);
}

// A hook that declares which writes concern it is run for those only, and is handed the
// record as written (as it was, for a delete) whichever it passed over.
TEST_P(FileManagerTest, AfterHooksRunOnlyForTheWritesTheyApplyTo) {
  Tables t;
  t.open_all();
  std::vector<std::string> after;
  int id = add_change_hooks(
      "klant", {.after = [&after](Change c, const Record& r) {
                  after.push_back(std::to_string(static_cast<int>(c)) + " " +
                                  std::string(static_cast<const KLANT&>(r).NAAM.str()));
                },
                .applies = [](Change, const Record& r) { return static_cast<const KLANT&>(r).NAAM.str() != "stil"; }});
  t.klant.prime_record();
  t.KLA.NAAM = "stil";
  ASSERT_EQ(t.klant.insert(), Severity::Benign);
  t.KLA.NAAM = "luid";
  ASSERT_EQ(t.klant.update(), Severity::Benign);
  t.KLA.NAAM = "stil";
  ASSERT_EQ(t.klant.update(), Severity::Benign);  // what it was decides a delete, not the buffer
  t.KLA.NAAM = "luid";
  ASSERT_EQ(t.klant.delete_record(), Severity::Benign);
  // The insert as stil is passed over, the update to luid is reported, and the update back to stil
  // is passed over on its new value. The delete is judged by the stored stil, so the luid in the
  // buffer does not bring it in.
  EXPECT_EQ(after, (std::vector<std::string>{"1 luid"}));
  remove_change_hooks(id);
}

TEST_P(FileManagerTest, FailedWriteInsideAnOuterTransactionKeepsItWhole) {
  Tables t;
  t.open_all();
  t.klant.prime_record();
  t.KLA.CODE = "BEZET";
  ASSERT_EQ(t.klant.insert(), Severity::Benign);

  // A refused insert wrote nothing: the outer transaction commits what it did write.
  {
    Transaction tx({&t.klant, &t.logboek});
    ASSERT_EQ(tx.status(), Status::Ok);
    t.LOG.TEKST = "een";
    ASSERT_EQ(t.logboek.insert(), Severity::Benign);
    t.klant.prime_record();
    t.KLA.CODE = "BEZET";
    // Refused on the code alone. As nothing was written, the enclosing transaction stays usable
    // and keeps its log line.
    EXPECT_EQ(t.klant.try_insert(), Status::DuplicateKey);
    EXPECT_EQ(tx.commit(), Status::Ok);
  }
  EXPECT_EQ(count(t.logboek), 1);

  // An inner transaction that wrote and then rolled back dooms the outer one.
  {
    Transaction tx({&t.logboek});
    t.LOG.TEKST = "twee";
    ASSERT_EQ(t.logboek.insert(), Severity::Benign);
    {
      // Never committed, so it rolls back at the end of its block. Its insert cannot be undone
      // apart from the outer transaction's work, so the outer commit has to fail.
      Transaction inner({&t.klant, &t.logboek});
      ASSERT_EQ(inner.status(), Status::Ok);
      t.klant.prime_record();
      ASSERT_EQ(t.klant.insert(), Severity::Benign);
    }
    EXPECT_NE(tx.commit(), Status::Ok);
  }
  // Still only the line from the first transaction: twee went with the outer transaction although
  // its own insert succeeded.
  EXPECT_EQ(count(t.logboek), 1);
  EXPECT_EQ(count(t.klant), 1);
}

// Runs all the tests above once per driver, with driver_name giving each run its name in the test
// output.
INSTANTIATE_TEST_SUITE_P(Drivers, FileManagerTest, ::testing::ValuesIn(drivers()), driver_name);

}  // namespace
}  // namespace rt::fixture
