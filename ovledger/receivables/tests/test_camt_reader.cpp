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
#include "ovledger/receivables/tests/camt_writer.h"
#include "runtime/core/date.h"
#include "runtime/core/text.h"
#include "tests/seed.h"
#include "tests/temp_folder.h"

namespace ovledger::camt {
namespace {

// The root comes from a macro the build has to define; samples() finds the sample files below it
// and lint the schemas.
std::filesystem::path source_dir() { return OVRIM_CAMT_SOURCE_DIR; }
std::filesystem::path samples() { return source_dir() / "tests/data/camt"; }

// Date number 0 stands for no date and shows as a dash, so a missing date is a visible difference
// in a rendering and is never passed to the formatter.
std::string iso(rt::DateNum d) { return d == 0 ? "-" : testing::iso_date(d); }

// A loaded file as lines of text: a difference shows as the line that differs.
std::string render(const Loaded& loaded) {
  // Both the expected texts and the loaded files are compared in this form, so a change to the
  // layout here means changing the expected strings of nearly all the tests below.
  std::ostringstream out;
  // A refused file gives a line with "! " and its message. A test that expects statements then
  // fails with the reason in its output instead of just an empty text.
  if (!loaded.result.ok()) out << "! " << loaded.result.message << "\n";
  for (const LoadedStatement& s : loaded.statements) {
    // The opening and closing balance are picked from the head's list by balances_of, so its
    // choice is tested along with the reading. An account without a currency leaves two blanks
    // before "open", which the expected texts of the smaller tests contain.
    const Balances b = balances_of(s.head);
    out << "S " << s.head.id << " " << s.head.iban << " " << s.head.currency << " open " << b.opening.to_string() << " "
        << b.currency << " " << iso(b.opening_date) << " close " << b.closing.to_string() << " " << iso(b.closing_date)
        << "\n";
    // Batch, additional information and remittance are seen here only through reference_of, which
    // gives one of them. A difference in a field that loses out does not show, so the test on
    // generated files compares those fields one by one.
    for (const Entry& e : s.entries)
      out << "E" << e.id << " " << e.amount.to_string() << " " << e.currency << " " << iso(e.booking_date) << " | "
          << e.debtor_name << "/" << e.debtor_iban << " | " << e.creditor_name << "/" << e.creditor_iban << " | "
          << reference_of(e) << "\n";
  }
  return out.str();
}

// Read in binary so that the bytes reach load_memory exactly as they stand on disk. A file that
// cannot be opened gives an empty string, not an error; lint relies on that when xmllint left no
// output.
std::string slurp(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// xmllint's verdict on a file against the schema of its version: empty when it passes.
std::string lint(const std::filesystem::path& file, int version) {
  // The version is padded to two digits as in the schema file names: 2 gives camt.053.001.02.xsd.
  // That is 19 characters and the closing zero, well within the 32.
  char name[32];
  std::snprintf(name, sizeof name, "camt.053.001.%02d.xsd", version);
  ovtest::TempFolder folder("camt-lint");
  const std::filesystem::path out = folder / "lint.txt";
  // Quotes keep blanks in a path from splitting the command, and --nonet keeps xmllint off the
  // network. Standard output is redirected first and errors are then sent after it; the other way
  // round the complaints would miss the file.
  const std::string command = "xmllint --noout --nonet --schema '" + (source_dir() / "tests/schemas/camt.053" / name).string() +
                              "' '" + file.string() + "' > '" + out.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  const std::string said = slurp(out);
  // The exit status decides, since xmllint also writes a line for a file that passes. A failure
  // without any output still gives a text, so the comparison with an empty string cannot pass by
  // accident; a missing xmllint also ends with a non-zero status and fails the test.
  return status == 0 ? std::string() : said.empty() ? "xmllint failed" : said;
}

// The version serves twice: it picks the schema to check the file against, and it is the version
// the reader has to report. The expected text is what render gives.
struct Sample {
  const char* file;
  int version;
  std::string expected;
};

// Repeats the whole string, so n counts characters and not bytes when s is one accented letter:
// repeat("é", 98) is 98 characters in 196 bytes. With n at 0 the result is empty.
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
  // Guards the expected text itself. It is counted in characters, not bytes: the first line's 130,
  // the joining blank and 124 characters of the second make 255.
  ASSERT_EQ(rt::char_count(cut_remittance), 255u);
  std::vector<int> versions;
  for (const Sample& s : sample_table) versions.push_back(s.version);
  // A version without a sample would otherwise go unnoticed, because the loop below only visits
  // what the table holds.
  for (int v = 2; v <= 13; ++v) EXPECT_NE(std::find(versions.begin(), versions.end(), v), versions.end()) << "no sample of " << v;
  for (const Sample& s : sample_table) {
    SCOPED_TRACE(s.file);
    const std::filesystem::path file = samples() / s.file;
    // The schema check comes before the reading, so a mismatch further on can be laid to the
    // reader and not to a sample that was written wrongly.
    EXPECT_EQ(lint(file, s.version), "");
    const Loaded loaded = load_file(file);
    EXPECT_EQ(loaded.result.version, s.version);
    EXPECT_EQ(render(loaded), s.expected);
    // From memory the same.
    EXPECT_EQ(render(load_memory(slurp(file))), s.expected);
  }
}


// A small statement, one element a line, that each bad case breaks in one place.
const std::string good_file = R"(<?xml version="1.0" encoding="UTF-8"?>
<Document xmlns="urn:iso:std:iso:20022:tech:xsd:camt.053.001.02">
<BkToCstmrStmt>
<GrpHdr><MsgId>M</MsgId><CreDtTm>2026-04-13T06:12:00</CreDtTm></GrpHdr>
<Stmt>
<Id>S1</Id>
<Acct><Id><IBAN>NL91ABNA0417164300</IBAN></Id></Acct>
<Bal><Tp><CdOrPrtry><Cd>OPBD</Cd></CdOrPrtry></Tp><Amt Ccy="EUR">10.00</Amt><CdtDbtInd>CRDT</CdtDbtInd><Dt><Dt>2026-04-12</Dt></Dt></Bal>
<Bal><Tp><CdOrPrtry><Cd>CLBD</Cd></CdOrPrtry></Tp><Amt Ccy="EUR">22.50</Amt><CdtDbtInd>CRDT</CdtDbtInd><Dt><Dt>2026-04-12</Dt></Dt></Bal>
<Ntry>
<Amt Ccy="EUR">12.50</Amt>
<CdtDbtInd>CRDT</CdtDbtInd>
<Sts>BOOK</Sts>
<BookgDt><Dt>2026-04-12</Dt></BookgDt>
<NtryDtls><TxDtls><RmtInf><Ustrd>Factuur 1</Ustrd></RmtInf></TxDtls></NtryDtls>
</Ntry>
</Stmt>
</BkToCstmrStmt>
</Document>
)";

std::string replaced(std::string text, std::string_view from, std::string_view to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The message is compared as a whole, with line number and element path, so moving a line in
// good_file changes the expected messages of the cases after it.
struct BadCase {
  const char* what;
  std::string file;
  std::string message;
};

TEST(CamtReader, BrokenFilesGetOneMessageNamingLineAndElementAndLoadNothing) {
  // The 8 is the seven characters of "</Stmt>" and its line break. The piece is therefore thirteen
  // whole lines, 5 to 17 of good_file, and can be inserted without joining lines.
  const std::string second_statement =
      good_file.substr(good_file.find("<Stmt>"), good_file.find("</Stmt>") + 8 - good_file.find("<Stmt>"));
  auto two_statements = [&](std::string_view from, std::string_view to) {
    // The first statement whole, the second broken: the first is not loaded either.
    return replaced(good_file, "</BkToCstmrStmt>", replaced(replaced(second_statement, "S1", "S2"), from, to) + "</BkToCstmrStmt>");
  };
  const std::vector<BadCase> cases = {
      {"not XML", "Dit is geen XML.",
       "Regel 1: het bestand bevat geen XML."},
      {"empty", "",
       "Het bestand is leeg."},
      {"cut off", good_file.substr(0, good_file.find("<CdtDbtInd>CRDT</CdtDbtInd>\n<Sts>")),
       "Regel 11, element Ntry: het bestand houdt op voordat alle elementen zijn afgesloten; is het onvolledig?"},
      {"unclosed", replaced(good_file, "</Ntry>", ""),
       "Regel 17, element Ntry: een element is niet (juist) afgesloten; is het bestand onvolledig?"},
      {"another message", replaced(good_file, "camt.053.001.02", "camt.052.001.02"),
       "Regel 2, element Document: het bestand is geen bankafschrift (camt.053) maar 'urn:iso:std:iso:20022:tech:xsd:camt.052.001.02'."},
      {"another version", replaced(good_file, "camt.053.001.02", "camt.053.001.14"),
       "Regel 2, element Document: versie camt.053.001.14 wordt niet ondersteund (wel .02 tot en met .13)."},
      {"no namespace", replaced(good_file, R"( xmlns="urn:iso:std:iso:20022:tech:xsd:camt.053.001.02")", ""),
       "Regel 2, element Document: het element heeft geen naamruimte; een bankafschrift (camt.053) wordt verwacht."},
      {"another root", replaced(replaced(good_file, "<Document", "<Doc"), "</Document>", "</Doc>"),
       "Regel 2, element Doc: het bestand is geen bankafschrift (camt.053): het hoofdelement is <Doc>."},
      {"doctype", replaced(good_file, "<Document", "<!DOCTYPE Document [<!ENTITY a \"aaaa\">]>\n<Document"),
       "Regel 2: het bestand bevat een DOCTYPE-declaratie; die wordt niet aanvaard."},
      {"entity", replaced(good_file, "Factuur 1", "Factuur &a;"),
       "Regel 15, element Ntry/NtryDtls/TxDtls/RmtInf/Ustrd: het bestand gebruikt een entiteit; alleen &amp; &lt; &gt; &quot; &apos; en tekenverwijzingen zijn toegestaan."},
      {"doctype after a long comment, its entities never expanded",
       replaced(replaced(good_file, "<Document", "<!--" + std::string(5000, 'c') + "-->\n"
                         "<!DOCTYPE Document [<!ENTITY a \"aa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>\n<Document"),
                "Factuur 1", "&b;"),
       "Regel 3: het bestand bevat een DOCTYPE-declaratie; die wordt niet aanvaard."},
      {"doctype far on",
       replaced(good_file, "<Document", "<!--" + std::string(70000, 'c') + "-->\n<!DOCTYPE Document>\n<Document"),
       "Het bestand bevat een DOCTYPE-declaratie; die wordt niet aanvaard."},
      {"not UTF-8", replaced(good_file, "Factuur 1", "Factuur \xE9\xE9n"),
       "Regel 15, element Ntry/NtryDtls/TxDtls/RmtInf/Ustrd: het bestand bevat een teken dat niet bij zijn codering past of dat XML niet toestaat."},
      {"no balance at all",
       good_file.substr(0, good_file.find("<Bal>")) + good_file.substr(good_file.find("<Ntry>")),
       "Regel 5, element Stmt/Bal: het afschrift 'S1' heeft geen saldi."},
      {"no IBAN", replaced(good_file, "<IBAN>NL91ABNA0417164300</IBAN>", "<Othr><Id>0417164300</Id></Othr>"),
       "Regel 5, element Stmt/Acct/Id/IBAN: het afschrift 'S1' heeft geen IBAN."},
      {"no opening", replaced(good_file, "<Cd>OPBD</Cd>", "<Cd>ITBD</Cd>"),
       "Regel 5, element Stmt/Bal: het afschrift 'S1' heeft geen beginsaldo (OPBD of PRCD)."},
      {"no closing", replaced(good_file, "<Cd>CLBD</Cd>", "<Cd>CLAV</Cd>"),
       "Regel 5, element Stmt/Bal: het afschrift 'S1' heeft geen eindsaldo (CLBD)."},
      {"comma", replaced(good_file, ">12.50<", ">12,50<"),
       "Regel 11, element Ntry/Amt: '12,50' is geen geldig bedrag."},
      {"three decimals", replaced(good_file, ">12.50<", ">12.505<"),
       "Regel 11, element Ntry/Amt: '12.505' heeft meer dan twee decimalen."},
      {"negative", replaced(good_file, ">12.50<", ">-12.50<"),
       "Regel 11, element Ntry/Amt: '-12.50' is geen geldig bedrag."},
      {"empty amount", replaced(good_file, ">12.50<", "><"),
       "Regel 11, element Ntry/Amt: het bedrag ontbreekt."},
      {"too large", replaced(good_file, ">12.50<", ">1000000000.00<"),
       "Regel 11, element Ntry/Amt: '1000000000.00' is te groot voor een bedrag (ten hoogste 999.999.999,99)."},
      {"balance too large", replaced(good_file, ">22.50<", ">99999999999<"),
       "Regel 9, element Stmt/Bal/Amt: '99999999999' is te groot voor een bedrag (ten hoogste 999.999.999,99)."},
      {"entry direction", replaced(good_file, "<CdtDbtInd>CRDT</CdtDbtInd>\n<Sts>", "<CdtDbtInd>CRD</CdtDbtInd>\n<Sts>"),
       "Regel 12, element Ntry/CdtDbtInd: 'CRD' is geen bekende richting (CRDT of DBIT)."},
      {"balance direction", replaced(good_file, "<CdtDbtInd>CRDT</CdtDbtInd><Dt>", "<CdtDbtInd>DEBIT</CdtDbtInd><Dt>"),
       "Regel 8, element Stmt/Bal/CdtDbtInd: 'DEBIT' is geen bekende richting (CRDT of DBIT)."},
      {"no entry amount", replaced(good_file, "<Amt Ccy=\"EUR\">12.50</Amt>", ""),
       "Regel 10, element Ntry/Amt: de post heeft geen bedrag."},
      {"impossible date", replaced(good_file, "<BookgDt><Dt>2026-04-12", "<BookgDt><Dt>2026-02-30"),
       "Regel 14, element Ntry/BookgDt/Dt: '2026-02-30' is geen bestaande datum."},
      {"impossible date and time", replaced(good_file, "<BookgDt><Dt>2026-04-12</Dt>", "<BookgDt><DtTm>2026-13-01T10:00:00</DtTm>"),
       "Regel 14, element Ntry/BookgDt/DtTm: '2026-13-01T10:00:00' is geen bestaande datum."},
      {"balance date", replaced(good_file, "<Dt><Dt>2026-04-12</Dt></Dt></Bal>\n<Ntry>", "<Dt><Dt>12-04-2026</Dt></Dt></Bal>\n<Ntry>"),
       "Regel 9, element Stmt/Bal/Dt/Dt: '12-04-2026' is geen bestaande datum."},
      {"a fault past line 65535", replaced(replaced(good_file, "<Ntry>", std::string(70000, '\n') + "<Ntry>"), ">12.50<", ">12,50<"),
       "Regel 70011, element Ntry/Amt: '12,50' is geen geldig bedrag."},
      {"second statement broken", two_statements(">12.50<", ">12,50<"),
       "Regel 24, element Ntry/Amt: '12,50' is geen geldig bedrag."},
      {"endless text", replaced(good_file, "Factuur 1", std::string(100000, 'x')),
       "Regel 15, element Ntry/NtryDtls/TxDtls/RmtInf/Ustrd: de tekst is te lang."},
      {"endless text elsewhere", replaced(good_file, "<MsgId>M</MsgId>", "<MsgId>" + std::string(11'000'000, 'x') + "</MsgId>"),
       "Regel 4, element MsgId: de tekst is te lang."},
  };
  // The unbroken text has to load first. If it did not, the cases below could be refused for a
  // fault they share and would say nothing about the one they introduce.
  ASSERT_TRUE(load_memory(good_file).result.ok()) << load_memory(good_file).result.message;
  ASSERT_EQ(load_memory(good_file).statements.size(), 1u);
  ovtest::TempFolder folder("camt-bad");
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Neither a fault in the head nor one in a later entry may leave a statement behind, so the
    // list has to be empty and not merely shorter.
    const Loaded loaded = load_memory(c.file);
    EXPECT_EQ(loaded.result.message, c.message);
    EXPECT_TRUE(loaded.statements.empty());
    // From a file the same.
    const std::filesystem::path file = folder / "bad.xml";
    // The stream is a temporary that closes at the end of this statement, so the bytes are on file
    // before load_file opens it. Opening also truncates, which lets the cases share one name;
    // binary mode keeps line breaks and the bytes that are not UTF-8 unchanged.
    std::ofstream(file, std::ios::binary) << c.file;
    EXPECT_EQ(load_file(file).result.message, c.message);
  }
  // A file that cannot be opened has no line or element to name, so the message stands alone.
  EXPECT_EQ(load_file(folder / "missing.xml").result.message, "Het bestand kan niet worden geopend.");
}


using testing::CamtFileWriter;
using testing::FileEntry;

// Texts with what XML escapes, accents and signs that take more than one byte.
std::string drawn_text(std::mt19937& rng, int max_length) {
  // The pieces are strings because several take two or three bytes. Drawing whole pieces keeps the
  // text valid UTF-8 and makes the length a number of characters, which is how the schema and the
  // reader's fields count.
  static const std::vector<std::string> chars = {"a", "b", "k", "z", "A", "Q", "0", "7", " ", "é", "ë", "ö", "à",
                                                 "€", "’", "&", "<", ">", "\"", "'", "-", "/", "ß", "Ω"};
  // At least one character is drawn, so front() and back() below have something to look at.
  const int n = std::uniform_int_distribution<int>(1, max_length)(rng);
  std::string out;
  for (int i = 0; i < n; ++i) out += chars[std::uniform_int_distribution<std::size_t>(0, chars.size() - 1)(rng)];
  // The schemas' texts are at least one character; the reader strips what surrounds them.
  if (out.front() == ' ') out.front() = 'x';
  // These tests look at single bytes, which is sound in UTF-8: no byte of a longer character
  // equals a blank. A text of just one blank has already become "x" on the line before, so it
  // stays "x".
  if (out.back() == ' ') out.back() = 'y';
  return out;
}

// Two letters, two digits, four letters and ten digits make the 18 characters of a Dutch IBAN. The
// check digits are drawn too and seldom fit, so the reading test also requires that the reader
// accepts an IBAN without verifying them.
std::string drawn_iban(std::mt19937& rng) {
  std::string iban = "NL";
  auto digit = [&] { return static_cast<char>('0' + std::uniform_int_distribution<int>(0, 9)(rng)); };
  iban += digit();
  iban += digit();
  const bool small = std::uniform_int_distribution<int>(0, 3)(rng) == 0;  // the schema allows small letters here
  for (int i = 0; i < 4; ++i) iban += static_cast<char>((small ? 'a' : 'A') + std::uniform_int_distribution<int>(0, 25)(rng));
  for (int i = 0; i < 10; ++i) iban += digit();
  return iban;
}

// Changes only the letters a to z, which is enough for an IBAN. The reader is expected to give an
// IBAN in capitals, so the drawn ones are converted before they are compared.
std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Drawn statements of every version written through the XML writer and read back: each value
// as written, cut where its field ends, the entries of nothing or not booked left out.
TEST(CamtReader, GeneratedFilesOfEveryVersionReadBackExactly) {
  // Each draw below comes from this one generator, in the order of the code. The same seed gives
  // the same files again, but adding or moving a draw changes what follows it.
  std::mt19937 rng(ovtest::test_seed(20260412));
  ovtest::TempFolder folder("camt-gen");
  // True one time in the given number: chance(3) draws 0, 1 or 2 and is true for 0.
  auto chance = [&](int in) { return std::uniform_int_distribution<int>(0, in - 1)(rng) == 0; };
  // The largest draw, 99,999,999,999 cents, is 999,999,999.99, exactly the most the reader
  // accepts. With zero allowed, one in eight amounts is nothing; the others are negative half the
  // time, which a file expresses by direction and not by a sign.
  auto amount = [&](bool zero_allowed) {
    const long long cents = zero_allowed && chance(8) ? 0 : std::uniform_int_distribution<long long>(1, 99'999'999'999LL)(rng);
    const rt::Decimal a = rt::Decimal::from_scaled(cents, 2);
    return chance(2) ? -a : a;
  };
  for (int round = 0; round < 3; ++round) {
    for (int version = 2; version <= 13; ++version) {
      SCOPED_TRACE("version " + std::to_string(version) + ", round " + std::to_string(round));
      // The name holds the version but not the round, so each round writes over the file of the
      // one before.
      const std::filesystem::path file = folder / ("gen" + std::to_string(version) + ".xml");
      // The writer is called in a fixed order: begin, then for each statement its head, its
      // entries and its end, and commit last. The file is checked and read only after the commit.
      CamtFileWriter writer(version);
      ASSERT_TRUE(writer.begin(file));
      Loaded expected;
      std::vector<std::string> ids;
      const int statements = std::uniform_int_distribution<int>(1, 3)(rng);
      for (int si = 0; si < statements; ++si) {
        Statement head;
        // Now and then a statement again under an id given before: read once.
        const bool again = !ids.empty() && chance(5);
        // A repeated statement takes the first id but gets a new head and new entries. It is
        // written in full and left out of what is expected, so the test fails if the reader gives
        // the later content or adds it to the first. The first statement of a file cannot be a
        // repeat, as there is no id yet.
        head.id = again ? ids.front() : drawn_text(rng, 35);
        if (!again) ids.push_back(head.id);
        head.iban = drawn_iban(rng);
        head.currency = chance(3) ? "" : "EUR";
        // Days stop at 28 because that day exists in each month. The opening balance is dated one
        // day earlier, which may fall in the month or year before.
        const rt::DateNum day = rt::make_date(2026, std::uniform_int_distribution<int>(1, 12)(rng),
                                              std::uniform_int_distribution<int>(1, 28)(rng));
        head.balances.push_back({chance(2) ? "OPBD" : "PRCD", amount(true), "EUR", day - 1});
        // An interim balance is neither opening nor closing. Standing between the two, it shows
        // that the choice goes by code and not by position.
        if (chance(3)) head.balances.push_back({"ITBD", amount(true), "EUR", day});
        head.balances.push_back({"CLBD", amount(true), "EUR", day});
        ASSERT_TRUE(writer.statement(head));
        // What is expected starts from the head as it was written; only the IBAN differs, as the
        // reader gives it in capitals.
        Statement read_head = head;
        read_head.iban = upper(head.iban);
        LoadedStatement loaded{read_head, {}};
        const int entries = std::uniform_int_distribution<int>(0, 6)(rng);
        for (int ei = 0; ei < entries; ++ei) {
          FileEntry e;
          e.amount = amount(true);
          // One entry in six is not booked, half of those pending and half for information. They
          // are written like the others, so the reader has to leave them out itself.
          e.status = chance(6) ? (chance(2) ? "PDNG" : "INFO") : "BOOK";
          e.booking_date = day;
          // This choice is not carried into the expected entry: with or without a time, the same
          // booking date has to come back.
          e.with_time = chance(3);
          if (chance(3)) e.batch_id = drawn_text(rng, 35);
          if (chance(2)) e.debtor_name = drawn_text(rng, 140);
          if (chance(2)) e.debtor_iban = drawn_iban(rng);
          if (chance(2)) e.creditor_name = drawn_text(rng, 140);
          if (chance(2)) e.creditor_iban = drawn_iban(rng);
          // Draws none to four remittance lines, counting down.
          for (int u = std::uniform_int_distribution<int>(0, 4)(rng); u > 0; --u) e.ustrd.push_back(drawn_text(rng, 140));
          if (chance(2)) e.additional_info = drawn_text(rng, 500);
          ASSERT_TRUE(writer.entry(e));
          // Skipped only after the entry is written, so the file holds it and the expectation does
          // not.
          if (e.status != "BOOK" || e.amount.is_zero()) continue;
          Entry r;
          // Numbers follow the entries kept, not those in the file: booked, pending, booked gives
          // 1 and 2, without a gap.
          r.id = static_cast<std::int32_t>(loaded.entries.size()) + 1;
          r.amount = e.amount;
          r.currency = e.currency;
          r.booking_date = e.booking_date;
          r.batch_id = e.batch_id;
          r.debtor_name = e.debtor_name;
          r.debtor_iban = upper(e.debtor_iban);
          r.creditor_name = e.creditor_name;
          r.creditor_iban = upper(e.creditor_iban);
          // Up to 500 characters are written, but the field keeps 140. The debtor and creditor
          // names are drawn to 140 at most and need no cut.
          r.additional_info = rt::fit_string(e.additional_info, 140);
          std::string joined;
          // One blank between lines and none before the first. Drawn lines are not empty, so an
          // empty result here means that no line has been added yet.
          for (const std::string& u : e.ustrd) joined += (joined.empty() ? "" : " ") + u;
          // Cut after joining, not line by line: four lines of 140 with three blanks make 563
          // characters, of which the first 255 remain.
          r.remittance = rt::fit_string(joined, 255);
          loaded.entries.push_back(r);
        }
        ASSERT_TRUE(writer.end_statement());
        // The entries are moved out here, so loaded must not be used after this line.
        if (!again) expected.statements.push_back(std::move(loaded));
      }
      ASSERT_TRUE(writer.commit());
      // Checks the writer before the reader: a file outside its schema would make the comparison
      // below meaningless.
      EXPECT_EQ(lint(file, version), "");
      const Loaded got = load_file(file);
      EXPECT_EQ(got.result.version, version);
      EXPECT_EQ(render(got), render(expected));
      // Every field the window reads, not only those the rendering shows.
      ASSERT_EQ(got.statements.size(), expected.statements.size());
      for (std::size_t i = 0; i < got.statements.size(); ++i) {
        // The sizes are asserted and not merely expected. A differing rendering does not stop the
        // test, and the indexes below would then run past the shorter list.
        ASSERT_EQ(got.statements[i].entries.size(), expected.statements[i].entries.size());
        for (std::size_t j = 0; j < got.statements[i].entries.size(); ++j) {
          const Entry& g = got.statements[i].entries[j];
          const Entry& x = expected.statements[i].entries[j];
          EXPECT_EQ(g.batch_id, x.batch_id);
          EXPECT_EQ(g.additional_info, x.additional_info);
          EXPECT_EQ(g.remittance, x.remittance);
          EXPECT_EQ(g.debtor_name + "|" + g.creditor_name, x.debtor_name + "|" + x.creditor_name);
        }
      }
    }
  }
}


// Unlike a broken case, the expected text here is a whole rendering, because these files have to
// load.
struct ReadingCase {
  const char* what;
  std::string file;
  std::string expected;  // the rendering
};

// What the window takes from a file beyond its schema's letter: codes in any case, the last
// balance of a kind, blanks around values, texts longer than their fields.
TEST(CamtReader, ReadsWhatTheWindowNeedsLeniently) {
  // The two blanks before "open" are the account's currency, which good_file does not give.
  const std::string head = "S S1 NL91ABNA0417164300  open 10.00 EUR 2026-04-12 close 22.50 2026-04-12\n";
  const std::string entry = "E1 12.50 EUR 2026-04-12 | / | / | Factuur 1\n";
  // Some values worked out: 200 euro signs, a blank and 54 of the 200 ö make the 255 characters of
  // the remittance, and an id of 40 letters keeps 35. The amount "012.5" between blanks reads as
  // 12.50. Midnight on 13 April at +02:00 stays 13 April, so the date is taken as written and not
  // moved to UTC, where it would be the 12th. The entry after one of nothing is still E1.
  const std::vector<ReadingCase> cases = {
      {"as written", good_file, head + entry},
      {"small letters", replaced(replaced(replaced(good_file, "<Cd>OPBD</Cd>", "<Cd>opbd</Cd>"), "<Cd>CLBD</Cd>", "<Cd>Clbd</Cd>"),
                                 "<CdtDbtInd>CRDT</CdtDbtInd>\n<Sts>", "<CdtDbtInd>dbit</CdtDbtInd>\n<Sts>"),
       head + "E1 -12.50 EUR 2026-04-12 | / | / | Factuur 1\n"},
      {"pending in small letters", replaced(good_file, "<Sts>BOOK</Sts>", "<Sts>pdng</Sts>"), head},
      {"the last closing balance wins",
       replaced(good_file, "<Ntry>",
                "<Bal><Tp><CdOrPrtry><Cd>CLBD</Cd></CdOrPrtry></Tp><Amt Ccy=\"EUR\">3.00</Amt><CdtDbtInd>DBIT</CdtDbtInd>"
                "<Dt><DtTm>2026-04-13T00:00:00+02:00</DtTm></Dt></Bal>\n<Ntry>"),
       "S S1 NL91ABNA0417164300  open 10.00 EUR 2026-04-12 close -3.00 2026-04-13\n" + entry},
      {"blanks around values",
       replaced(replaced(replaced(good_file, ">12.50<", ">\n  012.5 <"), "<IBAN>NL91ABNA0417164300</IBAN>", "<IBAN> nl91 abna 0417 1643 00 </IBAN>"),
                "<Ustrd>Factuur 1</Ustrd>", "<Ustrd>  Factuur 1 </Ustrd><Ustrd> </Ustrd><Ustrd/>"),
       head + entry},
      {"texts cut at their fields between characters",
       replaced(replaced(good_file, "<Id>S1</Id>", "<Id>" + repeat("é", 40) + "</Id>"), "<Ustrd>Factuur 1</Ustrd>",
                "<Ustrd>" + repeat("€", 200) + "</Ustrd><Ustrd>" + repeat("ö", 200) + "</Ustrd>"),
       "S " + repeat("é", 35) + " NL91ABNA0417164300  open 10.00 EUR 2026-04-12 close 22.50 2026-04-12\n" +
           "E1 12.50 EUR 2026-04-12 | / | / | " + repeat("€", 200) + " " + repeat("ö", 54) + "\n"},
      {"an entry of nothing takes no number",
       replaced(good_file, "<Ntry>", "<Ntry><Amt Ccy=\"EUR\">0.00</Amt><CdtDbtInd>CRDT</CdtDbtInd><Sts>BOOK</Sts></Ntry>\n<Ntry>"),
       head + entry},
      {"a statement given twice is read once",
       replaced(good_file, "</BkToCstmrStmt>",
                good_file.substr(good_file.find("<Stmt>"), good_file.find("</Stmt>") + 8 - good_file.find("<Stmt>")) +
                    "</BkToCstmrStmt>"),
       head + entry},
      {"the batch when there is no text",
       replaced(good_file, "<NtryDtls><TxDtls><RmtInf><Ustrd>Factuur 1</Ustrd></RmtInf></TxDtls></NtryDtls>",
                "<NtryDtls><Btch><PmtInfId>B-7</PmtInfId></Btch></NtryDtls>"),
       head + "E1 12.50 EUR 2026-04-12 | / | / | Batch :B-7\n"},
      {"elements of another namespace pass",
       replaced(good_file, "</Ntry>", "<SplmtryData><Envlp><x:Stmt xmlns:x=\"urn:x\"><x:Id>X</x:Id></x:Stmt></Envlp></SplmtryData>\n</Ntry>"),
       head + entry},
  };
  for (const ReadingCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The result is not checked separately: a refusal puts its message line into the rendering and
    // fails the comparison.
    EXPECT_EQ(render(load_memory(c.file)), c.expected);
  }
}

// The counterparty by the direction of the money, and the reference the window matches on.
TEST(CamtReader, CounterpartyAndReferenceOfAnEntry) {
  // The amount is given in cents and its sign is the direction of the money: 100 is 1.00 received,
  // -100 is 1.00 paid.
  auto entry = [](int cents, std::string dn, std::string di, std::string cn, std::string ci) {
    Entry e;
    e.amount = rt::Decimal::from_scaled(cents, 2);
    e.debtor_name = std::move(dn);
    e.debtor_iban = std::move(di);
    e.creditor_name = std::move(cn);
    e.creditor_iban = std::move(ci);
    return e;
  };
  const std::string own = "NL91ABNA0417164300";
  struct Case {
    const char* what;
    Entry entry;
    std::string name, iban;
  };
  // The party opposite the direction is preferred, the other one taken when that is empty. Money
  // in with only a creditor therefore gives the creditor, unless its IBAN is the statement's own
  // account: then there is nobody, and the name "Wij" must not come through either.
  const std::vector<Case> cases = {
      {"money in: the debtor", entry(100, "Klant", "NL02RABO0123456789", "Wij", own), "Klant", "NL02RABO0123456789"},
      {"money out: the creditor", entry(-100, "Wij", own, "Leverancier", "NL44ABNA0987654321"), "Leverancier",
       "NL44ABNA0987654321"},
      {"money in, only a creditor: the creditor", entry(100, "", "", "Stichting", "NL39RABO0300065264"), "Stichting",
       "NL39RABO0300065264"},
      {"money in, only the own account: nobody", entry(100, "", "", "Wij", own), "", ""},
      {"no party at all: nobody", entry(-100, "", "", "", ""), "", ""},
      {"money out, only a debtor: the debtor", entry(-100, "Klant", "NL02RABO0123456789", "", ""), "Klant",
       "NL02RABO0123456789"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The own IBAN is passed in small letters with blanks while the entries hold it in capitals
    // without them, so the comparison has to work on a common form.
    const Counterparty p = counterparty(c.entry, "nl91 abna 0417 1643 00");
    EXPECT_EQ(p.name + "/" + p.iban, c.name + "/" + c.iban);
  }

  // One entry is filled from the weakest source to the strongest, and each new text has to
  // displace the one before: batch, then additional information, then remittance. Only the batch
  // gets a prefix, and an entry with none of them gives an empty reference.
  Entry e;
  EXPECT_EQ(reference_of(e), "");
  e.batch_id = "B1";
  EXPECT_EQ(reference_of(e), "Batch :B1");
  e.additional_info = "Info";
  EXPECT_EQ(reference_of(e), "Info");
  e.remittance = "Factuur 12";
  EXPECT_EQ(reference_of(e), "Factuur 12");
}

// A sink answering false stops the read where it stands, without a message.
TEST(CamtReader, ASinkStopsTheRead) {
  // Establishes that the file really has two statements. With only one, the counts below would be
  // 1 1 1 even if the sink's answer were ignored.
  const Loaded all = load_file(samples() / "camt053_03.xml");
  ASSERT_EQ(all.statements.size(), 2u);
  int heads = 0, entries = 0, ends = 0;
  Sink sink;
  // The comma counts the call and then answers true, which lets the read go on.
  sink.statement = [&](const Statement&) { return ++heads, true; };
  sink.entry = [&](const Statement&, const Entry&) { return ++entries, true; };
  // The refusal comes at the end of the first statement, so its head and single entry are counted
  // and the second statement's head must not be reported.
  sink.statement_end = [&](const Statement&) { return ++ends, false; };
  const ReadResult r = read_file(samples() / "camt053_03.xml", sink);
  // Stopping is the caller's choice and not a fault: the result stays ok and still carries the
  // version.
  EXPECT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(r.version, 3);
  EXPECT_EQ(std::to_string(heads) + " " + std::to_string(entries) + " " + std::to_string(ends), "1 1 1");
}


// A party's name as a person's (Dbtr/Pty/Nm) from .07 on, directly under the party before;
// .07 takes both. The status is a code of its own (Sts/Cd) from .07 on.
TEST(CamtReader, PartyNamesAndStatusStandWhereTheirVersionPutsThem) {
  struct Case {
    int version;
    bool person;  // the name under Pty
    bool status_code;
    std::string expected;
  };
  const std::string head = "S S1 NL91ABNA0417164300  open 10.00 EUR 2026-04-12 close 22.50 2026-04-12\n";
  const std::string named = head + "E1 12.50 EUR 2026-04-12 | Klant/ | / | Factuur 1\n";
  const std::string unnamed = head + "E1 12.50 EUR 2026-04-12 | / | / | Factuur 1\n";
  // Version 7 accepts either place for the name, so both its rows are named. Version 2 does not
  // look under Pty, and 8 and 13 do not look directly under the party; there the entry still
  // loads, only without a name.
  const std::vector<Case> cases = {
      {2, false, false, named}, {2, true, false, unnamed}, {6, false, false, named},  {7, true, true, named},
      {7, false, true, named},  {8, true, true, named},    {8, false, true, unnamed}, {13, true, true, named},
      {13, false, true, unnamed},
      // A status where the version has none of that form: the entry counts as booked.
      {2, false, true, named}, {8, true, false, named},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("version " + std::to_string(c.version) + (c.person ? ", Pty/Nm" : ", Nm") +
                 (c.status_code ? ", Sts/Cd" : ", Sts"));
    char version[8];
    std::snprintf(version, sizeof version, "%02d", c.version);
    // Only the namespace changes the version; the rest of the text stays the same. That is enough,
    // as these files are not checked against a schema.
    std::string file = replaced(good_file, "camt.053.001.02", std::string("camt.053.001.") + version);
    file = replaced(file, "<RmtInf>",
                    c.person ? "<RltdPties><Dbtr><Pty><Nm>Klant</Nm></Pty></Dbtr></RltdPties><RmtInf>"
                             : "<RltdPties><Dbtr><Nm>Klant</Nm></Dbtr></RltdPties><RmtInf>");
    // The status is replaced in a copy, so file keeps its plain booked status for the second
    // reading below.
    EXPECT_EQ(render(load_memory(replaced(file, "<Sts>BOOK</Sts>", c.status_code ? "<Sts><Cd>BOOK</Cd></Sts>" : "<Sts>BOOK</Sts>"))),
              c.expected);
    // Pending, in the form of the case: left out where the version reads that form.
    const bool status_read = c.status_code == (c.version >= 7);
    EXPECT_EQ(render(load_memory(replaced(file, "<Sts>BOOK</Sts>", c.status_code ? "<Sts><Cd>PDNG</Cd></Sts>" : "<Sts>PDNG</Sts>"))),
              status_read ? head : c.expected);
  }
}

}  // namespace
}  // namespace ovledger::camt
