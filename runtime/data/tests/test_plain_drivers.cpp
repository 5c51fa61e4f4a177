/*
 * Checks two drivers that keep tables in plain files: AsciiStore, with one text line per row, and
 * DosStore, with fixed-length records back to back. The tests take a connection from a store, open
 * a table on a path in a temporary folder, and insert and read records through the TableStore they
 * get. What was written is compared twice, as raw bytes on disk and as values read back, since an
 * encoding mistake made both ways would cancel out in the second check. A row is identified by its
 * place in the file, counted from 1. Failures come back as a Status, with the text to be had from
 * the connection.
 */
#include "runtime/data/plain_drivers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <latch>
#include <thread>

#include "runtime/core/date.h"
#include "tests/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using rt::data::Connection;
using rt::data::Page;
using rt::data::ReadSpec;
using rt::data::RowId;
using rt::data::Status;
using rt::data::TableStore;

// Sets these four members and leaves the rest of TableInfo at its defaults. EXPORT passes Ascii
// and is opened through ascii_; CLIEOP03 and MIXED pass Dos and are opened through dos_.
rt::TableInfo plain_info(const char* label, const char* prefix, const char* display, rt::Storage storage) {
  rt::TableInfo i;
  i.label = label;
  i.prefix = prefix;
  i.display_name = display;
  i.storage = storage;
  return i;
}

// One line of a text file.
struct EXPORT : rt::Table<EXPORT> {
  static rt::TableInfo info() {
    return plain_info("EXPORT", "EXP", "Export", rt::Storage::Ascii);
  }
  // The 1024 is also the longest line that can be read: what a line holds beyond it is dropped.
  rt::Str<1024> DATARECORD{this, "DATARECORD"};
};

// One record of a payment file: 50 characters and the line end.
struct CLIEOP03 : rt::Table<CLIEOP03> {
  static rt::TableInfo info() {
    return plain_info("CLIEOP03", "CLI", "Clieop03", rt::Storage::Dos);
  }
  rt::Str<52> DATA{this, "DATA"};
};

// A fixed-length record of numbers and texts, laid out field after field.
struct MIXED : rt::Table<MIXED> {
  static rt::TableInfo info() {
    return plain_info("MIXED", "MIX", "Mixed", rt::Storage::Dos);
  }
  // The order of declaration is the order on disk. The fields start at offsets 0, 2, 6, 10, 14, 20
  // and 28, so moving or resizing one shifts those after it and breaks the byte checks on this
  // record.
  rt::Short AANTAL{this, "AANTAL"};
  rt::Long NUMMER{this, "NUMMER"};
  // Seven digits and a sign take eight half bytes, so four bytes on disk.
  rt::Dec<7, 2> BEDRAG{this, "BEDRAG"};
  rt::Date DATUM{this, "DATUM"};
  rt::Str<6> CODE{this, "CODE"};
  rt::Real FACTOR{this, "FACTOR"};
  // The closing zero byte counts in the size: three characters fit, and "abc" fills the field.
  rt::CStr<4> KORT{this, "KORT"};
};

// Binary mode keeps CR LF as two bytes on every platform; text mode on Windows would hide the line
// ends that the tests compare. A file that can't be opened gives an empty string and no error.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces what the file held. The stream closes on return, so the bytes are written out before a
// test opens the file through a store.
void spill(const fs::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class PlainDrivers : public ::testing::Test {
protected:
  std::string path(const char* name) const { return (dir_ / name).string(); }

  // Every line of an EXPORT file, read page by page in file order.
  static std::vector<std::string> lines(TableStore& t) {
    // Pages of three make the paging itself part of the test: four lines come as 3 and 1. A page
    // with fewer rows than the limit ends the loop, so a file of exactly three lines takes a
    // second, empty page.
    std::vector<std::string> out;
    Page page;
    EXPORT last;
    ReadSpec spec;
    spec.limit = 3;
    // A read that never comes to an end is a fault, not a long file.
    for (int pages = 0; pages < 10000; ++pages) {
      EXPECT_EQ(t.read(spec, page), Status::Ok);
      for (int i = 0; i < page.count; ++i)
        out.emplace_back(static_cast<EXPORT&>(*page.rows[static_cast<std::size_t>(i)]).DATARECORD.str());
      if (page.count < spec.limit) return out;
      // The next page starts after the last row seen. The record last is never filled, so the
      // place in the file has to come from from_row, and inclusive = false keeps that row from
      // being returned twice. Here the page is full, so ids.back() exists.
      spec.from = &last;
      spec.from_row = page.ids.back();
      spec.inclusive = false;
    }
    ADD_FAILURE() << "the file reads on without end";
    return out;
  }

  // Declared before the stores and so destroyed after them: the folder outlives the connections
  // that work in it.
  ovtest::TempFolder dir_{"ovrim-plain"};
  rt::data::AsciiStore ascii_;
  rt::data::DosStore dos_;
};

// The euro sign and é are several bytes in UTF-8 and one byte in code page 1252, so the test shows
// conversion in both directions. The empty third line has to survive as a row of its own, or the
// later numbers would shift.
TEST_F(PlainDrivers, TextLinesAreWrittenInCodePage1252WithCrLfAndReadBack) {
  const std::vector<std::string> written = {"Café de Gouden Leeuw", "€ 12,50", "", "laatste regel"};
  std::unique_ptr<TableStore> t;
  ASSERT_EQ(ascii_.connection().open(EXPORT::definition(), path("uit.txt"), true, t), Status::Ok);
  EXPORT rec;
  for (std::size_t i = 0; i < written.size(); ++i) {
    rec.DATARECORD = written[i];
    RowId id = 0;
    ASSERT_EQ(t->insert(rec, id), Status::Ok);
    EXPECT_EQ(id, static_cast<RowId>(i + 1));
  }
  EXPECT_EQ(slurp(path("uit.txt")), "Caf\xE9 de Gouden Leeuw\r\n\x80 12,50\r\n\r\nlaatste regel\r\n");

  EXPECT_EQ(lines(*t), written);
  std::int64_t n = 0;
  EXPECT_EQ(t->count(n), Status::Ok);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(t->get(2, rec), Status::Ok);
  EXPECT_EQ(rec.DATARECORD.str(), "€ 12,50");
  EXPECT_EQ(t->get(5, rec), Status::NoRecord);

  // Backward from the end, filtered: the rows that hold "e", last first.
  Page page;
  ReadSpec spec;
  spec.backward = true;
  spec.limit = 10;
  rt::data::Condition holds_e;
  holds_e.op = rt::data::Condition::Op::Contains;
  holds_e.value = std::string("E");
  holds_e.nocase = true;
  spec.conditions.push_back(holds_e);
  ASSERT_EQ(t->read(spec, page), Status::Ok);
  EXPECT_EQ(page.ids, (std::vector<RowId>{4, 1}));
  spec.conditions.back().op = rt::data::Condition::Op::Like;
  spec.conditions.back().value = std::string("CAF_ %LEEUW");
  Page fitting;
  ASSERT_EQ(t->read(spec, fitting), Status::Ok);
  EXPECT_EQ(fitting.ids, (std::vector<RowId>{1}));

  // Opened again, the file is appended to; emptied, it starts over.
  t.reset();
  // Opened without create, as the file is there already. Its four lines are counted, which makes
  // the next insert number 5.
  ASSERT_EQ(ascii_.connection().open(EXPORT::definition(), path("uit.txt"), false, t), Status::Ok);
  rec.DATARECORD = "erbij";
  RowId id = 0;
  ASSERT_EQ(t->insert(rec, id), Status::Ok);
  EXPECT_EQ(id, 5);
  EXPECT_EQ(lines(*t).back(), "erbij");
  ASSERT_EQ(t->empty(), Status::Ok);
  EXPECT_EQ(fs::file_size(path("uit.txt")), 0u);
  EXPECT_TRUE(lines(*t).empty());
}

TEST_F(PlainDrivers, ReadsLfLineEndsALastLineWithoutEndAndCutsOverlongLines) {
  // 76 characters over the field size. The rest must not turn up as a line of its own, or the
  // empty line and "drië" would move down.
  const std::string longline(1100, 'x');
  spill(path("in.txt"), "een\ntwee\r\n" + longline + "\n\ndri\xEB");
  std::unique_ptr<TableStore> t;
  ASSERT_EQ(ascii_.connection().open(EXPORT::definition(), path("in.txt"), false, t), Status::Ok);
  EXPECT_EQ(lines(*t), (std::vector<std::string>{"een", "twee", std::string(1024, 'x'), "", "drië"}));

  // A line added after a last line without line end starts on a line of its own.
  EXPORT rec;
  rec.DATARECORD = "vier";
  RowId id = 0;
  ASSERT_EQ(t->insert(rec, id), Status::Ok);
  EXPECT_EQ(id, 6);
  // The missing line end is written before the new line, as CR LF. Without it the two texts would
  // run together as "driëvier".
  EXPECT_TRUE(slurp(path("in.txt")).ends_with("\ndri\xEB\r\nvier\r\n"));
  EXPECT_EQ(lines(*t).back(), "vier");
}

// Two handles on one file, as two runs of an export would have: each sees the other's lines in
// the order they were written, and numbers its own after them.
TEST_F(PlainDrivers, TwoHandlesOnOneFileSeeEachOthersLines) {
  std::unique_ptr<TableStore> a, b;
  ASSERT_EQ(ascii_.connection().open(EXPORT::definition(), path("samen.txt"), true, a), Status::Ok);
  ASSERT_EQ(ascii_.connection().open(EXPORT::definition(), path("samen.txt"), true, b), Status::Ok);
  EXPORT rec;
  std::vector<RowId> ids;
  // The first element spells out std::pair and so fixes the type of the bare braces after it. The
  // order a, b, a, a, b covers a handle writing after the other one and twice in a row; a handle
  // that counted its own lines alone would give 1, 1, 2, 3, 2.
  for (const auto& [store, text] : {std::pair{a.get(), "een"}, {b.get(), "twee"}, {a.get(), "drie"}, {a.get(), "vier"},
                                    {b.get(), "vijf"}}) {
    rec.DATARECORD = text;
    RowId id = 0;
    ASSERT_EQ(store->insert(rec, id), Status::Ok);
    ids.push_back(id);
  }
  EXPECT_EQ(ids, (std::vector<RowId>{1, 2, 3, 4, 5}));
  const std::vector<std::string> all{"een", "twee", "drie", "vier", "vijf"};
  EXPECT_EQ(lines(*a), all);
  EXPECT_EQ(lines(*b), all);
}

// The Ł has no place in code page 1252. The insert fails as a whole, without a substitute
// character or half a line, and the error text names the character. The file itself exists, since
// open created it, and stays at 0 bytes.
TEST_F(PlainDrivers, TextOutsideCodePage1252IsRefusedAndNothingWritten) {
  std::unique_ptr<TableStore> t;
  ASSERT_EQ(ascii_.connection().open(EXPORT::definition(), path("uit.txt"), true, t), Status::Ok);
  EXPORT rec;
  rec.DATARECORD = "Łódź";
  RowId id = 0;
  EXPECT_EQ(t->insert(rec, id), Status::InvalidValue);
  EXPECT_NE(ascii_.connection().last_error().find("Ł"), std::string::npos);
  EXPECT_EQ(fs::file_size(path("uit.txt")), 0u);
}

TEST_F(PlainDrivers, ClieOpRecordIsExactly52BytesOnDisk) {
  // 5 characters, 45 blanks and CR LF make 52. The line end is part of the value here: the driver
  // adds none of its own, so two records are 104 bytes.
  const std::string closing = "9999A" + std::string(45, ' ') + "\r\n";
  const std::string first = "0001A" + std::string(45, '0') + "\r\n";
  std::unique_ptr<TableStore> t;
  ASSERT_EQ(dos_.connection().open(CLIEOP03::definition(), path("CLIEOP03"), true, t), Status::Ok);
  CLIEOP03 rec;
  RowId id = 0;
  rec.DATA = first;
  ASSERT_EQ(t->insert(rec, id), Status::Ok);
  rec.DATA = closing;
  ASSERT_EQ(t->insert(rec, id), Status::Ok);
  EXPECT_EQ(id, 2);
  EXPECT_EQ(slurp(path("CLIEOP03")), first + closing);

  std::int64_t n = 0;
  EXPECT_EQ(t->count(n), Status::Ok);
  EXPECT_EQ(n, 2);
  // Cleared first, so that the comparison below can't pass on the value left from the insert.
  rec.DATA = "";
  ASSERT_EQ(t->get(2, rec), Status::Ok);
  EXPECT_EQ(rec.DATA.str(), closing);
  Page page;
  ReadSpec spec;
  spec.limit = 5;
  ASSERT_EQ(t->read(spec, page), Status::Ok);
  ASSERT_EQ(page.count, 2);
  EXPECT_EQ(static_cast<CLIEOP03&>(*page.rows[0]).DATA.str(), first);
}

TEST_F(PlainDrivers, FixedRecordFieldsAreLaidOutByOffset) {
  const auto& def = MIXED::definition();
  ASSERT_EQ(def.record_size, 2 + 4 + 4 + 4 + 6 + 8 + 4);
  std::unique_ptr<TableStore> t;
  ASSERT_EQ(dos_.connection().open(def, path("mixed.dat"), true, t), Status::Ok);
  MIXED rec;
  rec.AANTAL = -2;
  rec.NUMMER = -70000;
  // The scaled integer with two decimals is -12345.67. Its seven digits fill the field, which
  // leaves no half byte unused.
  rec.BEDRAG = rt::Decimal::from_scaled(-1234567, 2);
  rec.DATUM = rt::make_date(2026, 12, 12);
  rec.CODE = "Één";
  rec.FACTOR = 0.1;
  rec.KORT = "abc";
  RowId id = 0;
  ASSERT_EQ(t->insert(rec, id), Status::Ok);

  const std::string bytes = slurp(path("mixed.dat"));
  ASSERT_EQ(bytes.size(), 32u);
  // The expected bytes are written out by hand, independent of the driver's own reading. NUMMER
  // and FACTOR have no byte check and are covered by the comparison of the record read back.
  EXPECT_EQ(bytes.substr(0, 2), "\xFE\xFF");                   // -2, little-endian
  EXPECT_EQ(bytes.substr(6, 4), "\x12\x34\x56\x7D");           // packed, sign D
  // One byte for the day, one for the month, then the year with the low byte first: 0x07EA is
  // 2026.
  EXPECT_EQ(bytes.substr(10, 4), std::string("\x0C\x0C\xEA\x07", 4));  // 12-12-2026
  // Three characters in code page 1252, filled up with blanks to six bytes.
  EXPECT_EQ(bytes.substr(14, 6), "\xC9\xE9n   ");
  // The length is given because a string made from the literal alone would stop at the zero byte.
  EXPECT_EQ(bytes.substr(28, 4), std::string("abc\0", 4));

  MIXED back;
  ASSERT_EQ(t->get(1, back), Status::Ok);
  EXPECT_TRUE(back.equals(rec));
}

TEST_F(PlainDrivers, MissingFileIsNotCreatedWithoutCreate) {
  // The casts give both pointers the common base type that the braced list needs. SCOPED_TRACE
  // then names the driver in a failure, as the checks are the same lines for both.
  for (rt::data::Store* store : {static_cast<rt::data::Store*>(&ascii_), static_cast<rt::data::Store*>(&dos_)}) {
    SCOPED_TRACE(std::string(store->driver_name()));
    const auto& def = store == &ascii_ ? EXPORT::definition() : CLIEOP03::definition();
    Connection& c = store->connection();
    std::unique_ptr<TableStore> t;
    EXPECT_FALSE(c.exists(def, path("weg.txt")));
    EXPECT_EQ(c.open(def, path("weg.txt"), false, t), Status::FileNotFound);
    EXPECT_EQ(t, nullptr);
    EXPECT_FALSE(c.last_error().empty());
    EXPECT_FALSE(fs::exists(path("weg.txt")));
    // Create makes a file but not the folders above it, so a path through a missing folder fails
    // even with create set. An empty name has a status of its own.
    EXPECT_EQ(c.open(def, path("geen/map/weg.txt"), true, t), Status::StoreError);
    EXPECT_EQ(c.open(def, "", true, t), Status::InvalidFileName);
  }
}

TEST_F(PlainDrivers, KeyedOperationsAreRefusedAndTransactionsDoNothing) {
  Connection& c = dos_.connection();
  std::unique_ptr<TableStore> t;
  ASSERT_EQ(c.open(CLIEOP03::definition(), path("CLIEOP03"), true, t), Status::Ok);
  CLIEOP03 rec;
  RowId id = 0;
  // Begin and rollback report Ok so that callers can use them on these files too, but no
  // transaction is opened: the record inserted in between is still there after the rollback. That
  // record was never given a value and takes the full 52 bytes all the same.
  ASSERT_EQ(c.begin(std::chrono::seconds(2)), Status::Ok);
  EXPECT_FALSE(c.in_transaction());
  ASSERT_EQ(t->insert(rec, id), Status::Ok);
  EXPECT_EQ(c.rollback(), Status::Ok);
  EXPECT_EQ(fs::file_size(path("CLIEOP03")), 52u);  // written is written

  EXPECT_EQ(t->update(1, rec, nullptr), Status::StoreError);
  EXPECT_NE(c.last_error().find("niet ondersteund voor dit bestandstype"), std::string::npos);
  EXPECT_EQ(t->erase(1, nullptr), Status::StoreError);
  EXPECT_EQ(t->hold(1), Status::StoreError);
  Page page;
  ReadSpec spec;
  rt::KeyDef key;
  // Setting a key is enough to have the read refused, even a default one; rows of these files can
  // be read in file order alone.
  spec.key = &key;
  EXPECT_EQ(t->read(spec, page), Status::StoreError);
}

TEST_F(PlainDrivers, TwoThreadsWriteTheirOwnFilesAtTheSameTime) {
  constexpr int lines_each = 300;
  // Both threads hold their connection at once, so a connection freed by a thread that has
  // already ended cannot be mistaken for the other thread's.
  std::latch both_connected(2);
  // ASSERT_* leaves the function with a plain return, so this lambda has to return void, and a
  // failure ends just the thread it happens in.
  auto write = [&](const std::string& file, const std::string& text, Connection** used) {
    Connection& c = ascii_.connection();
    *used = &c;
    // No ASSERT may come before this wait: a thread that left early would keep the other one
    // waiting forever.
    both_connected.arrive_and_wait();
    std::unique_ptr<TableStore> t;
    ASSERT_EQ(c.open(EXPORT::definition(), file, true, t), Status::Ok);
    EXPORT rec;
    for (int i = 0; i < lines_each; ++i) {
      rec.DATARECORD = text + std::to_string(i);
      RowId id = 0;
      ASSERT_EQ(t->insert(rec, id), Status::Ok);
      // Numbers run per file: the lines the other thread writes meanwhile don't count here.
      ASSERT_EQ(id, i + 1);
    }
  };
  Connection* a = nullptr;
  Connection* b = nullptr;
  std::thread ta(write, path("a.txt"), "één ", &a);
  std::thread tb(write, path("b.txt"), "twee ", &b);
  ta.join();
  tb.join();
  // Compares the addresses only. The threads have ended, so the connections themselves must not be
  // used any more.
  EXPECT_NE(a, b);

  // The expected text is in code page 1252, while the thread was given UTF-8. Comparing whole
  // files shows a lost, doubled or misplaced line as well as one that landed in the other file.
  for (auto [file, text] : {std::pair{"a.txt", std::string("\xE9\xE9n ")}, std::pair{"b.txt", std::string("twee ")}}) {
    std::string expected;
    for (int i = 0; i < lines_each; ++i) expected += text + std::to_string(i) + "\r\n";
    EXPECT_EQ(slurp(path(file)), expected) << file;
  }
}

}  // namespace
