// The bank statement reader against libxml2's bare streaming read of the same file: a written
// file of about 100 MB (100,000 entries in 10 statements), read through a sink as the checker
// and the import read it, in MB a second, and the memory the read holds at a tenth and at the
// whole of that size (flat: one entry at a time, whatever the file's size); "Voorstel" over
// 10,000 entries beside a raw pass over the same items; and a statement of 9,999 entries booked
// through the import's booking beside a raw write of the same lines, on the embedded store and
// on the PostgreSQL test server when OVRIM_TEST_PG is set.
//
//   build/ovledger/bench_camt                        full size
//   OVRIM_BENCH_SMALL=1 build/ovledger/bench_camt    a small file, to see that it runs
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xmlreader.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <unordered_map>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovledger/ledger/tests/journal_world.h"
#include "ovledger/receivables/bank_import.h"
#include "ovledger/receivables/camt/camt.h"
#include "ovlogic/numbering.h"
#include "ovledger/receivables/tests/camt_writer.h"
#include "tests/bench_memory.h"
#include "tests/bench_size.h"
#include "tests/bench_timing.h"
#include "tests/temp_folder.h"
#include "runtime/data/driver.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"

namespace ovledger::camt {
namespace {

using testing::CamtFileWriter;
using testing::FileEntry;

// A file of `statements` statements of `per_statement` entries each, about 1 KB an entry: names,
// accounts, two lines of remittance text and the additional information.
void write_file(const std::filesystem::path& file, int statements, int per_statement) {
  CamtFileWriter w(2);
  ASSERT_TRUE(w.begin(file));
  const rt::DateNum day = rt::make_date(2026, 4, 12);
  for (int s = 0; s < statements; ++s) {
    Statement head;
    head.id = "STMT-" + std::to_string(s + 1);
    head.iban = "NL91ABNA0417164300";
    head.currency = "EUR";
    head.balances = {{"OPBD", rt::Decimal(1000), "EUR", day}, {"CLBD", rt::Decimal(1000), "EUR", day}};
    ASSERT_TRUE(w.statement(head));
    for (int e = 0; e < per_statement; ++e) {
      FileEntry entry;
      const long long cents = 100 + (e * 7919LL) % 10'000'000;
      entry.amount = rt::Decimal::from_scaled(e % 3 == 0 ? -cents : cents, 2);
      entry.booking_date = day;
      entry.debtor_name = "Kwekerij Bloemhof & Zn " + std::to_string(e % 20'000);
      entry.debtor_iban = "NL02RABO0" + std::to_string(100'000'000 + e % 20'000);
      entry.creditor_name = "Eénhoorn BV";
      entry.creditor_iban = "NL91ABNA0417164300";
      entry.ustrd = {"Factuur " + std::to_string(2026'000'000 + e),
                     "Week " + std::to_string(e % 52 + 1)};
      entry.additional_info = "SEPA Overboeking";
      ASSERT_TRUE(w.entry(entry));
    }
    ASSERT_TRUE(w.end_statement());
  }
  ASSERT_TRUE(w.commit());
}

// libxml2's streaming reader over the file, every node visited and nothing more; with
// `no_blanks` without the text nodes of blanks alone, as the reader asks the parser.
long long bare_read(const std::filesystem::path& file, bool no_blanks) {
  xmlTextReaderPtr reader =
      xmlReaderForFile(file.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_BIG_LINES | (no_blanks ? XML_PARSE_NOBLANKS : 0));
  long long nodes = 0;
  while (xmlTextReaderRead(reader) == 1) ++nodes;
  xmlFreeTextReader(reader);
  return nodes;
}

struct Read {
  double ms = 0;
  double memory_mb = 0;
  long long entries = 0;
  std::string message;
};

Read ours(const std::filesystem::path& file) {
  Read r;
  ovtest::PeakMemory memory;
  const auto start = ovtest::BenchClock::now();
  Sink sink;
  sink.entry = [&](const Statement&, const Entry&) { return ++r.entries, true; };
  r.message = read_file(file, sink).message;
  r.ms = ovtest::ms_since(start);
  r.memory_mb = memory.growth_mb();
  return r;
}

Read bare(const std::filesystem::path& file, bool no_blanks = false) {
  Read r;
  ovtest::PeakMemory memory;
  const auto start = ovtest::BenchClock::now();
  r.entries = bare_read(file, no_blanks);
  r.ms = ovtest::ms_since(start);
  r.memory_mb = memory.growth_mb();
  return r;
}

struct OpenItemLike {
  std::int32_t relation, invoice;
};

struct Row {
  std::string what;
  double ours, baseline;
  const char* unit;
};

TEST(CamtBench, ReadAgainstTheBareStreamingRead) {
  xmlInitParser();
  ovtest::TempFolder folder("bench-camt");
  const int per_statement = ovtest::bench_size(10'000, 200);
  const std::filesystem::path big = folder / "big.xml", tenth = folder / "tenth.xml";
  const auto written = ovtest::BenchClock::now();
  write_file(big, 10, per_statement);
  write_file(tenth, 1, per_statement);
  const double mb = static_cast<double>(std::filesystem::file_size(big)) / 1e6;
  const double tenth_mb = static_cast<double>(std::filesystem::file_size(tenth)) / 1e6;
  std::printf("written: %.1f MB (%d entries in 10 statements) and %.1f MB in %.1f s\n", mb, 10 * per_statement, tenth_mb,
              ovtest::ms_since(written) / 1000);

  // The best time of five rounds, the most memory any of them held.
  Read o, b, nb;
  o.ms = b.ms = nb.ms = 1e12;
  for (int round = 0; round < (ovtest::bench_small() ? 1 : 5); ++round) {
    const Read bi = bare(big);
    b.memory_mb = std::max(b.memory_mb, bi.memory_mb);
    b.ms = std::min(b.ms, bi.ms);
    nb.ms = std::min(nb.ms, bare(big, true).ms);
    const Read oi = ours(big);
    ASSERT_EQ(oi.message, "");
    ASSERT_EQ(oi.entries, 10LL * per_statement);
    o.memory_mb = std::max(o.memory_mb, oi.memory_mb);
    o.ms = std::min(o.ms, oi.ms);
  }
  const Read o_tenth = ours(tenth), b_tenth = bare(tenth);

  auto size_of = [](double m) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f MB file", m);
    return std::string(buf);
  };
  const std::vector<Row> rows = {
      {"read, MB a second", mb / (o.ms / 1000), mb / (b.ms / 1000), "MB/s"},
      {"read, seconds", o.ms / 1000, b.ms / 1000, "s"},
      {"against a bare read w/o blanks", o.ms / 1000, nb.ms / 1000, "s"},
      {"memory held, " + size_of(tenth_mb), o_tenth.memory_mb, b_tenth.memory_mb, "MB"},
      {"memory held, " + size_of(mb), o.memory_mb, b.memory_mb, "MB"},
  };
  std::printf("\n%-32s %12s %12s %8s\n", "", "reader", "bare read", "ratio");
  for (const Row& r : rows)
    std::printf("%-32s %9.2f %-4s %7.2f %-4s %6.2f\n", r.what.c_str(), r.ours, r.unit, r.baseline, r.unit,
                r.baseline > 0 ? r.ours / r.baseline : 0.0);
  std::printf("\naims: 30 MB/s and within 2x the bare read (time ratio %.2f); memory flat with the file\n", o.ms / b.ms);
}

// "Voorstel" over 10,000 entries of one statement against 20,000 relations with 200,000 open
// items, 1,000 proposals by IBAN and 200 by reference: the matching as the window runs it,
// beside a raw pass over the same data (each entry's relation found by its IBAN, its items
// walked once) as the baseline.
TEST(CamtBench, ProposalsAgainstARawPassOverTheSameItems) {
  const int relations = ovtest::bench_size(20'000, 2'000), entries = ovtest::bench_size(10'000, 1'000);
  receivables::MatchBasis basis;
  basis.suspense = 1900;
  for (int r = 0; r < relations; ++r) {
    const std::int32_t number = 10'000 + r;
    basis.relation_by_iban["NL02RABO0" + std::to_string(100'000'000 + r)] = number;
    for (int i = 0; i < 10; ++i)
      basis.open_items.push_back({number, 2026'000'000 + r * 10 + i, rt::Decimal::from_scaled(100 + (r * 31 + i * 7) % 90'000, 2)});
  }
  for (int p = 0; p < 1'000; ++p)
    basis.proposals.push_back({.iban = "NL18ABNA0" + std::to_string(400'000'000 + p), .account = 4000, .vat_code = 1});
  for (int p = 0; p < 200; ++p) basis.proposals.push_back({.reference = "CONTRACT " + std::to_string(p), .relation = 10'000 + p});
  LoadedStatement statement;
  statement.head.id = "STMT-1";
  statement.head.iban = "NL91ABNA0417164300";
  for (int e = 0; e < entries; ++e) {
    Entry entry;
    entry.id = e + 1;
    const int r = (e * 7919) % relations;
    const OpenItemLike named{10'000 + r, 2026'000'000 + r * 10 + e % 10};
    entry.amount = basis.open_items[static_cast<std::size_t>(r * 10 + e % 10)].balance;
    entry.debtor_iban = e % 10 == 9 ? "NL18ABNA0" + std::to_string(400'000'000 + e % 1'000)
                                    : "NL02RABO0" + std::to_string(100'000'000 + r);
    entry.remittance = e % 4 == 0 ? "Termijn contract " + std::to_string(e % 200) : "Factuur " + std::to_string(named.invoice);
    statement.entries.push_back(entry);
  }

  double ms = 1e12, raw_ms = 1e12;
  std::size_t rows = 0;
  for (int round = 0; round < (ovtest::bench_small() ? 1 : 5); ++round) {
    const auto started = ovtest::BenchClock::now();
    const std::vector<receivables::EntryProposal> made = receivables::propose(statement, basis, statement.head.iban);
    ms = std::min(ms, ovtest::ms_since(started));
    rows = 0;
    for (const receivables::EntryProposal& p : made) rows += p.rows.size();

    const auto raw_started = ovtest::BenchClock::now();
    std::unordered_map<std::string, std::int32_t> by_iban(basis.relation_by_iban.begin(), basis.relation_by_iban.end());
    rt::Decimal total(0);
    for (const Entry& e : statement.entries) {
      const auto r = by_iban.find(e.debtor_iban);
      if (r == by_iban.end()) continue;
      const auto first = std::lower_bound(basis.open_items.begin(), basis.open_items.end(), r->second,
                                          [](const receivables::MatchedItem& o, std::int32_t n) { return o.relation < n; });
      for (auto it = first; it != basis.open_items.end() && it->relation == r->second; ++it) total += it->balance;
    }
    raw_ms = std::min(raw_ms, ovtest::ms_since(raw_started));
    ASSERT_FALSE(total.is_zero());
  }
  std::printf("\n%-32s %12s %12s %8s\n", "", "proposal", "raw pass", "ratio");
  std::printf("%-32s %9.3f %-4s %7.3f %-4s %6.2f\n", ("\"Voorstel\", " + std::to_string(entries) + " entries").c_str(),
              ms / 1000, "s", raw_ms / 1000, "s", raw_ms > 0 ? ms / raw_ms : 0.0);
  std::printf("(%zu proposal rows; aim: under 2 s)\n", rows);
  EXPECT_GT(rows, 0U);
}


// ---- Booking, in the ledger world ----------------------------------------------------------

constexpr std::uint8_t bench_bank = 2;
constexpr std::int32_t bench_suspense = 1900, bench_debtors = 1300, bench_costs = 4000, bench_vat_account = 1500;
constexpr int bench_relations = 100;

// A bank journal on account 1100, debtors in a group on their control account, a VAT code on
// its own account, the year 2026.
class CamtBookingBench : public ovledger::testing::JournalWorld, public ::testing::WithParamInterface<const char*> {
protected:
  void SetUp() override {
    if (!start_ledger(std::string(GetParam()) == "postgres")) return;
    GLO::ADMINVALUTA = "EUR";
    GLO::BOEKJAAR = 2026;
    accounts({{1100, "Bank"}, {bench_debtors, "Debiteuren"}, {bench_vat_account, "BTW"}, {bench_suspense, "Vraagposten"},
              {bench_costs, "Kosten"}});
    journals({{bench_bank, "Bank", "B", 1100, "", "NL91ABNA0417164300"}});
    vat_codes({{.code = 1, .omschrijving = "Hoog inkoop", .soort = "I", .percentage = "21", .rekening = bench_vat_account}});
    put(Access::GROEP, [] {
      GRP.NUMMER = 2;
      GRP.SOORT = "D";
      GRP.REKENING = bench_debtors;
    });
    for (int r = 0; r < bench_relations; ++r)
      put(Access::RELATIE, [r] {
        REL.NUMMER = 10'000 + r;
        REL.SOORT = "D";
        REL.GROEP = 2;
        REL.NAAM = "Kwekerij " + std::to_string(r);
      });
    put(Access::BASISJAAR, [] {
      BAJ.NUMMER = 1;
      BAJ.JAAR = 2026;
    });
  }
  void TearDown() override {
    GLO::ADMINVALUTA = "";
    JournalWorld::TearDown();
  }
};

// A statement of `entries` entries, a third each received against a debtor's invoice, paid
// by a proposal on costs with VAT, and left to the suspense account; with their proposals.
std::pair<LoadedStatement, std::vector<receivables::EntryProposal>> booking_statement(int entries, const std::string& id) {
  LoadedStatement s;
  s.head.id = id;
  s.head.iban = "NL91ABNA0417164300";
  s.head.currency = "EUR";
  std::vector<receivables::EntryProposal> proposals;
  const rt::DateNum day = rt::make_date(2026, 3, 31);
  rt::Decimal net(0);
  for (int e = 0; e < entries; ++e) {
    Entry entry;
    entry.id = e + 1;
    const long long cents = 100 + (e * 7919LL) % 1'000'000;
    entry.amount = rt::Decimal::from_scaled(e % 3 == 1 ? -cents : cents, 2);
    entry.currency = "EUR";
    entry.booking_date = day;
    entry.remittance = "Factuur " + std::to_string(2026'000'000 + e);
    net += entry.amount;
    if (e % 3 == 0)
      proposals.push_back({.entry = entry.id, .status = receivables::EntryStatus::Matched,
                           .rows = {{.relation = 10'000 + e % bench_relations, .invoice = 2026'000'000 + e, .amount = entry.amount}}});
    else if (e % 3 == 1)
      proposals.push_back({.entry = entry.id, .status = receivables::EntryStatus::Matched,
                           .rows = {{.account = bench_costs, .vat_code = 1, .amount = entry.amount}}});
    s.entries.push_back(std::move(entry));
  }
  s.head.balances = {{"OPBD", rt::Decimal(1000), "EUR", day}, {"CLBD", rt::Decimal(1000) + net, "EUR", day}};
  return {std::move(s), std::move(proposals)};
}

// The lines the booking writes, written by hand as one document in one transaction: no checks,
// no numbering, no look-ups; on a data server sent together as the booking sends them.
// Its ID and number the next ones, as the booking would take them, looked up before the clock
// starts.
double raw_write(const receivables::StatementEntry& entry, const std::string& description) {
  const rt::OpenGuard use({Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL});
  EXPECT_TRUE(use.all_open());
  DBJ.clear();
  const auto id = static_cast<std::int32_t>(ovlogic::highest_number(*Access::DAGBOEKJOURNAAL, DBJ.IDkey) + 1);
  DBJ.BOEKJAAR = 2026;
  DBJ.DAGBOEK = bench_bank;
  const auto number = static_cast<std::int32_t>(ovlogic::highest_number(*Access::DAGBOEKJOURNAAL, DBJ.BoekjaarKey) + 1);
  const auto start = ovtest::BenchClock::now();
  {
    rt::Transaction tx({Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL}, std::chrono::seconds(600));
    DBJ.clear();
    DBJ.ID = id;
    DBJ.BOEKJAAR = 2026;
    DBJ.DAGBOEK = bench_bank;
    DBJ.STUKNUMMER = number;
    DBJ.PERIODE = 3;
    DBJ.DATUM = entry.closing_date;
    DBJ.OMSCHRIJVING = description;
    DBJ.VALUTA = "EUR";
    DBJ.KOERS = rt::Decimal(1);
    DBJ.REKENING = entry.journal_account;
    DBJ.BEGINSALDO = entry.opening;
    DBJ.EINDSALDO = entry.closing;
    EXPECT_EQ(Access::DAGBOEKJOURNAAL->try_insert_unchecked(), rt::data::Status::Ok);
    rt::data::Connection* connection = Access::GROOTBOEKJOURNAAL->connection();
    if (connection != nullptr) connection->defer_write_answers();
    for (const ovlogic::LedgerLine& l : entry.lines) {
      GBJ.clear();
      GBJ.ID = id;
      GBJ.REGEL = l.number;
      GBJ.BOEKJAAR = 2026;
      GBJ.PERIODE = 3;
      GBJ.DATUM = l.date;
      GBJ.OMSCHRIJVING = l.description;
      GBJ.REKENING = l.account;
      GBJ.RELATIE = l.relation;
      GBJ.FACTUUR = l.invoice;
      GBJ.BEDRAG = l.amount;
      GBJ.BTWCODE = l.vat_code;
      GBJ.BTWBEDRAG = l.vat_amount;
      GBJ.BTWINCLUSIEF = l.vat_inclusive ? 1 : 0;
      EXPECT_EQ(Access::GROOTBOEKJOURNAAL->try_insert_unchecked(), rt::data::Status::Ok);
    }
    if (connection != nullptr) {
      EXPECT_EQ(connection->answer_deferred_writes(), rt::data::Status::Ok);
    }
    EXPECT_EQ(tx.commit(), rt::data::Status::Ok);
  }
  return ovtest::ms_since(start);
}

// 9,999 entries, as many as one document's line numbers take: each round a statement of its
// own booked through the import's booking (the proposals turned into lines, the checks, the
// document numbered, every line written), then as many raw writes of the same lines.
TEST_P(CamtBookingBench, BookingAgainstARawWriteOfTheSameLines) {
  if (!started_) return;
  const int entries = ovtest::bench_size(9'999, 500), rounds = ovtest::bench_small() ? 1 : 5;
  const receivables::BookingTarget target{.journal = bench_bank, .year = 2026, .period = 3, .suspense = bench_suspense};
  double booked_ms = 1e12, raw_ms = 1e12;
  std::size_t lines = 0;
  for (int round = 0; round < rounds; ++round) {
    // A raw write and a booking by turns, against tables of about the same size.
    const auto [raw, raw_proposals] = booking_statement(entries, "AFS-RAW-" + std::to_string(round));
    const ovlogic::Outcome<receivables::StatementEntry> entry = receivables::statement_entry(target, raw, raw_proposals);
    ASSERT_TRUE(entry) << entry.message;
    lines = entry->lines.size();
    raw_ms = std::min(raw_ms, raw_write(*entry, raw.head.id));

    const auto [statement, proposals] = booking_statement(entries, "AFS-BENCH-" + std::to_string(round));
    const auto start = ovtest::BenchClock::now();
    const ovlogic::Outcome<std::int32_t> booked = receivables::book_statement(target, statement, proposals);
    booked_ms = std::min(booked_ms, ovtest::ms_since(start));
    ASSERT_TRUE(booked) << booked.message;
  }
  std::printf("\n%-32s %12s %12s %8s\n", "", "booking", "raw write", "ratio");
  std::printf("%-32s %9.3f %-4s %7.3f %-4s %6.2f\n",
              (std::string(GetParam()) + ", " + std::to_string(entries) + " entries").c_str(), booked_ms / 1000, "s",
              raw_ms / 1000, "s", raw_ms > 0 ? booked_ms / raw_ms : 0.0);
  std::printf("(%zu lines a document; aim: under 5 s and within 2x the raw write)\n", lines);
}

INSTANTIATE_TEST_SUITE_P(Stores, CamtBookingBench, ::testing::Values("sqlite", "postgres"));

}  // namespace
}  // namespace ovledger::camt
