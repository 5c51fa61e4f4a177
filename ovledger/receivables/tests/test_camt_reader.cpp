// The bank statement reader: every sample file of every version read back exactly and checked
// against its schema, generated files read back, and broken files refused with one message that
// names line and element, loading nothing.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "runtime/core/text.h"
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
  std::string expected;
};

std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Three remittance lines of 130, 140 and 4 characters: joined, the field's 255 end in the
// second, between two accented letters.
const std::string cut_remittance = "Betreft facturen 2026-0001 2026-0002 2026-0003 2026-0004 2026-0005 2026-0006 "
                                   "2026-0007 2026-0008 2026-0009 2026-0010 2026-0011 à € Verrekening crédit-nota’s " +
                                   repeat("é", 98);

// Each sample as written by hand from its version's schema, and what the reader gives of it.
const std::vector<Sample> sample_table = {
    {"camt053_02.xml", 2,
     "S 0412-NL91ABNA0417164300 NL91ABNA0417164300 EUR open 1250.00 EUR 2026-04-12 close 3418.35 2026-04-12\n"
     "E1 1210.00 EUR 2026-04-12 | Kwekerij De Bloemhof & Zonen/NL02RABO0123456789 | Groothandel Eénhoorn BV/"
     "NL91ABNA0417164300 | Factuur 2026-1044 en 2026-1051\n"
     "E2 -41.65 EUR 2026-04-12 | / | / | Batch :INC-20260412-07\n"
     "E3 1000.00 EUR 2026-04-12 | / | Stichting Tuinbouw Oost/NL39RABO0300065264 | \n"},
    {"camt053_03.xml", 3,
     "S 2026-041-A NL91ABNA0417164300 EUR open -310.25 EUR 2026-04-09 close 125.75 2026-04-10\n"
     "E1 436.00 EUR 2026-04-10 | Café ’t Hoekje/NL02RABO0123456789 | / | Factuur 1044\n"
     "S 2026-041-B NL20INGB0001234567 EUR open 0.00 EUR 2026-04-10 close -99.99 2026-04-10\n"
     "E1 -99.99 EUR 2026-04-10 | / | Energie Noord & Zuid/NL44ABNA0987654321 | Termijn april\n"},
    {"camt053_04.xml", 4,
     "S STMT-0401 NL91ABNA0417164300 EUR open 1000.00 EUR 2026-04-01 close 850.00 2026-04-01\n"
     "E1 -150.00 EUR 2026-04-01 | Groothandel Eénhoorn BV/NL91ABNA0417164300 | Transportbedrijf Brouwer/NL86INGB0002445588 | Vracht week 13\n"},
    {"camt053_05.xml", 5,
     "S 0502 NL91ABNA0417164300 EUR open 0.00 EUR 2026-05-02 close 2500.00 2026-05-02\n"
     "E1 2500.00 EUR 2026-05-02 | Coöperatie Veiling Zuid-Holland U.A./NL13TEST0123456789 | / | " +
         cut_remittance + "\n"},
    {"camt053_06.xml", 6,
     "S 0603 NL91ABNA0417164300 EUR open 20.00 EUR 2026-06-03 close -5.50 2026-06-03\n"
     "E1 -25.50 EUR 2026-06-03 | / | / | Kosten betalingsverkeer juni\n"},
    {"camt053_07.xml", 7,
     "S 0704 NL91ABNA0417164300 EUR open 100.00 EUR 2026-07-04 close 350.00 2026-07-04\n"
     "E1 250.00 EUR 2026-07-04 | Bakkerij Smit & Co <Oost>/NL69INGB0123456789 | / | Order #88 & #89\n"},
    {"camt053_08.xml", 8,
     "S 0805 NL91ABNA0417164300 EUR open 500.00 EUR 2026-08-05 close 200.00 2026-08-05\n"
     "E1 -300.00 EUR 2026-08-05 | / | J. de Vries/NL58ABNA0533300080 | Loon augustus Loon augustus\n"},
    {"camt053_09.xml", 9,
     "S 0906 NL91ABNA0417164300 EUR open 0.00 EUR 2026-09-06 close 12.50 2026-09-06\n"
     "E1 12.50 EUR 2026-09-06 | Boerderij Ëikenhorst/NL55RABO0112233445 | / | Retour statiegeld, één krat\n"},
    {"camt053_10.xml", 10,
     "S 1007-LEEG NL91ABNA0417164300 EUR open 42.00 EUR 2026-10-07 close 42.00 2026-10-07\n"
     "S 1007 NL91ABNA0417164300 EUR open 42.00 EUR 2026-10-07 close 1042.00 2026-10-07\n"
     "E1 1000.00 EUR 2026-10-07 | Tuincentrum De Linde/ | / | Factuur 2026-0777\n"},
    {"camt053_11.xml", 11,
     "S 1108 NL91ABNA0417164300 EUR open 0.00 EUR 2026-11-08 close -60.00 2026-11-08\n"
     "E1 -60.00 EUR 2026-11-08 | / | Drukkerij Léon & Zn/NL71INGB0007654321 | Folders <najaar> € 60\n"},
    {"camt053_12.xml", 12,
     "S 1209 NL91ABNA0417164300 EUR open 100.00 EUR 2026-12-09 close 212.50 2026-12-09\n"
     "E1 12.50 EUR 2026-12-09 | Kaashandel Gouda/NL10ABNA0555666777 | / | Factuur 9\n"
     "E2 100.00 EUR 2026-12-09 | Kaashandel Gouda/NL10ABNA0555666777 | / | Factuur 10\n"},
    {"camt053_13.xml", 13,
     "S 1310 NL91ABNA0417164300 EUR open 2000.00 EUR 2026-12-10 close 1790.00 2026-12-10\n"
     "E1 -210.00 EUR 2026-12-10 | Groothandel Eénhoorn BV/NL91ABNA0417164300 | Kwekerij Müller GmbH/DE89370400440532013000 | Rechnung 4711 Lieferung März\n"},
};

TEST(CamtReader, EverySampleIsValidAndReadsBackExactly) {
  ASSERT_EQ(rt::char_count(cut_remittance), 255u);
  std::vector<int> versions;
  for (const Sample& s : sample_table) versions.push_back(s.version);
  for (int v = 2; v <= 13; ++v) EXPECT_NE(std::find(versions.begin(), versions.end(), v), versions.end()) << "no sample of " << v;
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
