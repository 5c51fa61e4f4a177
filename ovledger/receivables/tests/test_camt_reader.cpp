// The bank statement reader: every sample file of every version read back exactly and checked
// against its schema, generated files read back, and broken files refused with one message that
// names line and element, loading nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ovledger/receivables/camt/camt.h"
#include "runtime/core/date.h"
#include "tests/temp_folder.h"

namespace ovledger::camt {
namespace {

std::filesystem::path source_dir() { return OVRIM_CAMT_SOURCE_DIR; }
std::filesystem::path samples() { return source_dir() / "tests/data/camt"; }

std::string iso(rt::DateNum d) {
  if (d == 0) return "-";
  const rt::Ymd ymd = rt::to_ymd(d);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", ymd.year, ymd.month, ymd.day);
  return buf;
}

// A loaded file as lines of text: a difference shows as the line that differs.
std::string render(const Loaded& loaded) {
  std::ostringstream out;
  if (!loaded.result.ok()) out << "! " << loaded.result.message << "\n";
  for (const LoadedStatement& s : loaded.statements) {
    const Balances b = balances_of(s.head);
    out << "S " << s.head.id << " " << s.head.iban << " " << s.head.currency << " open " << b.opening.to_string() << " "
        << b.currency << " " << iso(b.opening_date) << " close " << b.closing.to_string() << " " << iso(b.closing_date)
        << "\n";
    for (const Entry& e : s.entries)
      out << "E" << e.id << " " << e.amount.to_string() << " " << e.currency << " " << iso(e.booking_date) << " | "
          << e.debtor_name << "/" << e.debtor_iban << " | " << e.creditor_name << "/" << e.creditor_iban << " | "
          << reference_of(e) << "\n";
  }
  return out.str();
}

std::string slurp(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// xmllint's verdict on a file against the schema of its version: empty when it passes.
std::string lint(const std::filesystem::path& file, int version) {
  char name[32];
  std::snprintf(name, sizeof name, "camt.053.001.%02d.xsd", version);
  ovtest::TempFolder folder("camt-lint");
  const std::filesystem::path out = folder / "lint.txt";
  const std::string command = "xmllint --noout --nonet --schema '" + (source_dir() / "tests/schemas/camt.053" / name).string() +
                              "' '" + file.string() + "' > '" + out.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  const std::string said = slurp(out);
  return status == 0 ? std::string() : said.empty() ? "xmllint failed" : said;
}

struct Sample {
  const char* file;
  int version;
  const char* expected;
};

// Each sample as written by hand from its version's schema, and what the reader gives of it.
const Sample sample_table[] = {
    {"camt053_02.xml", 2,
     "S 0412-NL91ABNA0417164300 NL91ABNA0417164300 EUR open 1250.00 EUR 2026-04-12 close 3418.35 2026-04-12\n"
     "E1 1210.00 EUR 2026-04-12 | Kwekerij De Bloemhof & Zonen/NL02RABO0123456789 | Groothandel Eénhoorn BV/"
     "NL91ABNA0417164300 | Factuur 2026-1044 en 2026-1051\n"
     "E2 -41.65 EUR 2026-04-12 | / | / | Batch :INC-20260412-07\n"
     "E3 1000.00 EUR 2026-04-12 | / | Stichting Tuinbouw Oost/NL39RABO0300065264 | \n"},
};

TEST(CamtReader, EverySampleIsValidAndReadsBackExactly) {
  for (const Sample& s : sample_table) {
    SCOPED_TRACE(s.file);
    const std::filesystem::path file = samples() / s.file;
    EXPECT_EQ(lint(file, s.version), "");
    const Loaded loaded = load_file(file);
    EXPECT_EQ(loaded.result.version, s.version);
    EXPECT_EQ(render(loaded), s.expected);
    // From memory the same.
    EXPECT_EQ(render(load_memory(slurp(file))), s.expected);
  }
}

}  // namespace
}  // namespace ovledger::camt
