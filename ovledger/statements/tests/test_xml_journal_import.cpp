// The import of another package's transaction XML over the ledger's test world, on both stores:
// good files booked as one entry with the next document number, their amounts, currency and
// texts as the file has them; every bad file refused with its Dutch message and nothing stored,
// also when the store fails any one write; and the reader fed broken files never crashing.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovledger/ledger/tests/journal_world.h"
#include "ovledger/statements/xml_journal_import.h"
#include "runtime/core/date.h"
#include "runtime/data/stores.h"
#include "runtime/data/tests/failing_store.h"
#include "runtime/ui/driver.h"
#include "tests/seed.h"
#include "tests/temp_folder.h"

namespace ovledger::testing {
namespace xml_import_test {

namespace fs = std::filesystem;
using rt::Decimal;
using rt::MessageAnswer;
using rt::data::Status;
using rt::ui::testing::Screen;

// The journal that SetUp creates, import() books into and stored_entry() filters on, so the three
// must keep using the same number.
constexpr int memorial = 4;

// A line of a file: dim1, dim2, value, debitcredit, description.
struct FileLine {
  // The fields are raw text, not numbers, so that a case can hold values a parser must refuse,
  // such as "100,00" or "13A0".
  std::string dim1, dim2, value, debitcredit, description;
};

// Nothing is escaped here: the texts go into the XML as given, which lets a case pass "&amp;" or
// an entity reference through to the reader. An empty field gives an empty element, not an absent
// one.
std::string line_xml(const FileLine& l) {
  return "<line type=\"detail\"><dim1>" + l.dim1 + "</dim1><dim2>" + l.dim2 + "</dim2><value>" + l.value +
         "</value><debitcredit>" + l.debitcredit + "</debitcredit><description>" + l.description +
         "</description></line>\n";
}

// A transaction as the other package writes it; `code`, `currency` and `date` its header's.
std::string transaction(const std::vector<FileLine>& lines, const std::string& code = "MEMO-0042",
                        const std::string& currency = "EUR", const std::string& date = "20260310") {
  // The declaration with its line break is 39 characters, the number the cases strip with
  // substr(39) before they nest a transaction in a document of their own. The cut at 150
  // characters relies on this layout too: with the default header it ends inside a tag, at "<dat".
  // The period in the header is fixed, while the booked period comes from the argument of
  // import().
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<transaction destiny=\"final\">\n<header>"
                    "<office>NL001</office><code>" + code + "</code><currency>" + currency + "</currency><date>" +
                    date + "</date><period>2026/03</period></header>\n<lines>\n";
  for (const FileLine& l : lines) out += line_xml(l);
  return out + "</lines>\n</transaction>\n";
}

// Debit 100 less credit 100 leaves 0. The refused cases also take its lines singly, pairing one
// sound line with one faulty line so that the fault is the only reason for refusal.
const std::vector<FileLine> balanced = {{"1300", "", "100.00", "debit", "Debiteur"},
                                        {"8000", "", "100.00", "credit", "Omzet"}};

// Runs each test once per store name given at the instantiation below. SetUp builds the accounts,
// journal, currencies and fiscal year that the cases count on; import() drives the program through
// its message box, and stored_entry() and journal_tables() read back what was really stored.
class XmlJournalImport : public JournalWorld, public ::testing::WithParamInterface<const char*> {
protected:
  void SetUp() override {
    // Skipping inside SetUp leaves it at once and keeps the test body from running, but TearDown
    // is still called.
    if (!start_ledger(std::string(GetParam()) == "postgres")) GTEST_SKIP() << "no data server";
    GLO::ADMINVALUTA = "EUR";
    // Account 9999 is left out on purpose of the cases: the file that books on it must be refused
    // as naming an unknown account.
    accounts({{1300, "Debiteuren"}, {4000, "Kosten"}, {8000, "Omzet"}, {8010, "Omzet laag"}});
    journals({{memorial, "Memoriaal", "M", 0, ""}});
    // An account that exists but is marked lapsed, so that its refusal is told apart from that of
    // an unknown number.
    put(Access::SCHEMA, [] {
      SCH.NUMMER = 4999;
      SCH.NAAM = "Vervallen";
      SCH.SOORT = "V";
      SCH.VERVALLEN = 1;
    });
    // An amount in USD is multiplied by its rate: 3.33 at 1.1 is 3.663, booked as 3.66. XYZ has no
    // row here, which makes it the unknown currency of the cases.
    for (const auto& [code, rate] : {std::pair{"USD", "1.1"}, std::pair{"EUR", "1"}})
      put(Access::VALUTA, [code, rate] {
        VAL.CODE = code;
        VAL.KOERS = *Decimal::parse(rate);
      });
    // Period 4 of 2026 is closed.
    rt::FileManager& years = *Access::BASISJAAR;
    ASSERT_EQ(years.open(), rt::Severity::Benign);
    rt::data::RowId row = 0;
    // BAJ is the shared record buffer of the table, so it is emptied first; values left from
    // earlier use would otherwise be stored with the new row.
    BAJ.clear();
    BAJ.NUMMER = 1;
    BAJ.JAAR = 2026;
    // The element is the period plus one: element 5 closes period 4, while period 3, the default
    // of import(), stays open.
    BAJ.PERIODEGESLOTEN[5] = 1;
    ASSERT_EQ(years.table_store()->insert(BAJ, row), Status::Ok);
    years.close();
  }
  void TearDown() override {
    // The currency is a global that outlives the fixture, so it is reset before the base class
    // takes its world down.
    GLO::ADMINVALUTA = "";
    JournalWorld::TearDown();
  }

  // Binary mode writes the bytes unchanged, so the character positions in the error messages hold
  // on each platform. The temporary stream is closed at the end of its statement, before the path
  // is used. A second call with the same name replaces the file.
  std::string file(const std::string& text, const std::string& name = "boeking.xml") {
    const fs::path p = folder_.path() / name;
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }

  // Runs the import of `path` into the memorial journal; the message's caption and text.
  std::pair<std::string, std::string> import(const std::string& path, int period = 3) {
    // The import takes its path from BST::EXPORT and not as an argument, so it must be set before
    // the call. The lambda copies path and period rather than referring to them.
    auto run = driver_->start("PROCESSIMPORTERENJOURNAALPOSTENTWINFIELD", [path, period] {
      BST::EXPORT = path;
      PROCESSIMPORTERENJOURNAALPOSTENTWINFIELD(memorial, 2026, static_cast<std::uint8_t>(period));
      return 0;
    });
    // Success and refusal both end in a message box. Its texts are copied before it is answered,
    // and it must be answered before result(), since the program waits on it.
    Screen told = run.screen();
    std::pair<std::string, std::string> out{told.caption(), told.message().text};
    told.answer(MessageAnswer::Ok);
    EXPECT_EQ(run.result(), 0);
    return out;
  }

  // Every stored row of both journal tables, as text.
  static std::string journal_tables() {
    // Tests compare this text before and after an import, so a changed field shows up as well as
    // an added or missing row.
    std::string out;
    for (rt::FileManager* f : {Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL}) {
      // EXPECT and not ASSERT, because the ASSERT macros return without a value and so cannot be
      // used in a function that returns one.
      EXPECT_EQ(f->open(), rt::Severity::Benign);
      f->set();
      while (f->try_next() == Status::Ok) {
        for (const rt::FieldBase* field : f->buffer().fields()) out += field->to_display() + "|";
        out += "\n";
      }
      f->close();
    }
    return out;
  }

  // The entry with document number `document` of the memorial journal in 2026:
  // "description|date|currency|rate|period" and its lines
  // "line:account:amount:foreign:cost centre:description".
  static std::vector<std::string> stored_entry(std::int32_t document) {
    std::vector<std::string> out;
    // Zero stands for "not found". The whole table is scanned without stopping at a match, so a
    // second entry with the same number would add another header text and fail the comparison.
    std::int32_t id = 0;
    rt::FileManager& f = *Access::DAGBOEKJOURNAAL;
    EXPECT_EQ(f.open(), rt::Severity::Benign);
    f.set();
    while (f.try_next() == Status::Ok)
      if (DBJ.DAGBOEK.value() == memorial && DBJ.BOEKJAAR.value() == 2026 && DBJ.STUKNUMMER.value() == document) {
        id = static_cast<std::int32_t>(DBJ.ID.value());
        // The rate is normalized, so that trailing zeros from the field's scale do not matter: a
        // rate of 1 reads "1" however many decimals are stored.
        out.push_back(rt::stripped(DBJ.OMSCHRIJVING.str()) + "|" + rt::format_date("@d6-", DBJ.DATUM) + "|" +
                      rt::stripped(DBJ.VALUTA.str()) + "|" + DBJ.KOERS.value().normalized().to_string() + "|" +
                      std::to_string(DBJ.PERIODE.value()));
      }
    f.close();
    // With no entry the result is empty, and the caller's comparison fails without reading lines
    // of id 0.
    if (id == 0) return out;
    // The lambda is the formatter for one line and reads the current GBJ record. The foreign
    // amount is 0 for an entry in the administration's own currency.
    for (std::string& l : entry_lines(id, [] {
           return line_account_amount() + ":" + GBJ.BEDRAGVV.value().normalized().to_string() + ":" +
                  std::to_string(GBJ.KOSTENPLAATS.value()) + ":" + rt::stripped(GBJ.OMSCHRIJVING.str());
         }))
      out.push_back(std::move(l));
    return out;
  }

  ovtest::TempFolder folder_{"xmljournal"};
};

// Each good file as it is booked: the message, then the stored entry and its lines.
TEST_P(XmlJournalImport, AGoodFileIsBookedAsOneNewEntryAsTheFileHasIt) {
  // The expected entry has the form stored_entry() returns: the header text first, then one text
  // per line.
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> entry;
  };
  // In the first case "Credit" is not exactly "credit", so -50.00 keeps its sign and 150 - 100 -
  // 50 balances. In the USD case two lines of 3.66 make 7.32, while 6.66 at 1.1 would round to
  // 7.33; the last line takes the difference and becomes -7.32. Long texts are cut at 20
  // characters for the code and 30 for the description.
  const std::vector<Case> cases = {
      {"debet en credit: alleen precies \"credit\" keert het bedrag om",
       transaction({{"1300", "", "150.00", "debit", "Debiteur"},
                    {"8000", "12", "100.00", "credit", "Omzet hoog"},
                    {"8010", "", "-50.00", "Credit", "Omzet laag"}}),
       {"MEMO-0042|10-03-2026|EUR|1|3", "1:1300:150:0:0:Debiteur", "2:8000:-100:0:12:Omzet hoog",
        "3:8010:-50:0:0:Omzet laag"}},
      {"een bekende vreemde valuta, in kleine letters: de koers van de tabel, het verschil op de laatste regel",
       transaction({{"4000", "", "3.33", "debit", "Kosten"},
                    {"4000", "", "3.33", "debit", "Kosten"},
                    {"1300", "", "6.66", "credit", "Crediteur"}},
                   "USD-1", "usd"),
       {"USD-1|10-03-2026|USD|1.1|3", "1:4000:3.66:3.33:0:Kosten", "2:4000:3.66:3.33:0:Kosten",
        "3:1300:-7.32:-6.66:0:Crediteur"}},
      {"een onbekende valuta: die van de administratie tegen 1",
       transaction(balanced, "XYZ", "XYZ"),
       {"XYZ|10-03-2026|EUR|1|3", "1:1300:100:0:0:Debiteur", "2:8000:-100:0:0:Omzet"}},
      {"lange teksten ingekort, witruimte rond waarden, een lege omschrijving blijft leeg",
       transaction({{" 1300 ", " 7 ", " 100.5 ", "debit", "Een omschrijving die langer is dan dertig tekens"},
                    {"8000", "", "100.50", "credit", ""}},
                   "Een code van meer dan twintig tekens"),
       {"Een code van meer da|10-03-2026|EUR|1|3", "1:1300:100.5:0:7:Een omschrijving die langer is",
        "2:8000:-100.5:0:0:"}},
      {"alleen de eerste kop en de eerste regels; een documenttype en zijn entiteit blijven ongelezen",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE transactions [<!ENTITY buiten SYSTEM \"file:///etc/hostname\">]>\n"
       "<transactions>" + transaction(balanced, "EERSTE").substr(39) +
           transaction({{"4000", "", "1.00", "debit", "Tweede"}}, "TWEEDE").substr(39) +
           "</transactions>\n",
       {"EERSTE|10-03-2026|EUR|1|3", "1:1300:100:0:0:Debiteur", "2:8000:-100:0:0:Omzet"}},
      {"een verwijzing naar een entiteit is tekst",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE transaction [<!ENTITY buiten SYSTEM \"file:///etc/hostname\">]>\n" +
           transaction({{"1300", "", "1.00", "debit", "&buiten; &amp; co"}, {"8000", "", "1.00", "credit", "x"}})
               .substr(39),
       {"MEMO-0042|10-03-2026|EUR|1|3", "1:1300:1:0:0:&buiten; & co", "2:8000:-1:0:0:x"}},
  };
  // All cases book into the same ledger, so the number goes up by one per case and their order
  // matters: the six cases take 1 to 6, and the file imported twice takes 7 and 8.
  std::int32_t document = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++document;
    const auto [caption, text] = import(file(c.text));
    EXPECT_EQ(caption, "Voltooid");
    EXPECT_EQ(text, "De journaalpost is geïmporteerd onder stuknummer " + std::to_string(document));
    EXPECT_EQ(stored_entry(document), c.entry);
  }
  // The same file twice: two entries, the next numbers.
  const std::string twice = file(transaction(balanced));
  EXPECT_EQ(import(twice).second, "De journaalpost is geïmporteerd onder stuknummer " + std::to_string(document + 1));
  EXPECT_EQ(import(twice).second, "De journaalpost is geïmporteerd onder stuknummer " + std::to_string(document + 2));
}

// Each bad file: its message under "Fout", naming the element and line where it is a value, and
// nothing stored.
TEST_P(XmlJournalImport, ABadFileIsRefusedWithItsReasonAndStoresNothing) {
  struct Case {
    std::string text;  // empty: no file at all
    std::string message;
    int period = 3;
  };
  const std::vector<FileLine> five = {{"1300", "", "10.00", "debit", "a"},
                                      {"1300", "", "10.00", "debit", "b"},
                                      {"9999", "", "10.00", "debit", "c"},
                                      {"8000", "", "10.00", "credit", "d"},
                                      {"8000", "", "20.00", "credit", "e"}};
  // Cut just before the closing tag of the lines: each line is whole, but the lines and the
  // transaction stay open, so the error is reported at the end of the text.
  const std::string cut = transaction(balanced).substr(0, transaction(balanced).find("</lines>"));
  // A header that is complete in itself, so that only the missing or empty lines can cause the
  // refusal.
  const std::string header = "<header><code>X</code><currency>EUR</currency><date>20260310</date></header>";
  // The value cases probe the limits: three decimals, an exponent, a decimal comma, ten digits
  // before the point, nine digits in dim1 and five in dim2 are refused. A difference of 0.01 in
  // the own currency is refused too, unlike the rounding difference of a foreign one. The added
  // total line leaves 100 - 100 - 100 = -100.
  const std::vector<Case> cases = {
      {"", "Bestand niet gevonden."},
      {"dit is geen xml", "Het bestand is geen leesbaar XML-bestand: het bevat geen XML (bij teken 16)."},
      {cut, "Het bestand is geen leesbaar XML-bestand: een element is niet goed afgesloten (bij teken " +
                std::to_string(cut.size()) + ")."},
      {transaction(balanced).substr(0, 150),
       "Het bestand is geen leesbaar XML-bestand: een element of attribuut is onleesbaar (bij teken 150)."},
      {"<transaction><lines>" + line_xml(balanced[0]) + "</lines></transaction>", "Boekstuk informatie ontbreekt."},
      {"<transaction><header> </header><lines>" + line_xml(balanced[0]) + "</lines></transaction>",
       "Geen boekstuk informatie gevonden."},
      {"<transaction>" + header + "</transaction>", "Geen journaalregels gevonden."},
      {"<transaction>" + header + "<lines/></transaction>", "Geen journaalregels gevonden."},
      {transaction(balanced, "X", "EUR", "20261301"),
       "Ongeldige waarde in <date> van de boekstukinformatie: \"20261301\"."},
      {transaction(balanced, "X", "EUR", ""), "Ongeldige waarde in <date> van de boekstukinformatie: \"\"."},
      {transaction({balanced[0], {"8000", "", "100,00", "credit", ""}}),
       "Ongeldige waarde in <value> op regel 2: \"100,00\"."},
      {transaction({{"1300", "", "1.005", "debit", ""}, balanced[1]}),
       "Ongeldige waarde in <value> op regel 1: \"1.005\"."},
      {transaction({{"1300", "", "1e3", "debit", ""}, balanced[1]}), "Ongeldige waarde in <value> op regel 1: \"1e3\"."},
      {transaction({{"1300", "", "", "debit", ""}, balanced[1]}), "Ongeldige waarde in <value> op regel 1: \"\"."},
      {transaction({{"1300", "", "1234567890.00", "debit", ""}, balanced[1]}),
       "Ongeldige waarde in <value> op regel 1: \"1234567890.00\"."},
      {transaction({{"13A0", "", "100.00", "debit", ""}, balanced[1]}),
       "Ongeldige waarde in <dim1> op regel 1: \"13A0\"."},
      {transaction({{"123456789", "", "100.00", "debit", ""}, balanced[1]}),
       "Ongeldige waarde in <dim1> op regel 1: \"123456789\"."},
      {transaction({balanced[0], {"8000", "12345", "100.00", "credit", ""}}),
       "Ongeldige waarde in <dim2> op regel 2: \"12345\"."},
      {transaction(five), "Ongeldige grootboekrekening (9999) op regel 3"},
      {transaction({{"4999", "", "100.00", "debit", ""}, balanced[1]}),
       "Er kan niet worden geboekt op de vervallen grootboekrekening 4999"},
      {transaction({balanced[0], {"8000", "", "99.99", "credit", ""}}), "De journaalpost is niet in evenwicht."},
      // A total line beside the lines it totals would book them twice.
      {transaction({balanced[0], balanced[1], {"1300", "", "100.00", "credit", "Totaal"}}),
       "De journaalpost is niet in evenwicht."},
      {transaction(balanced), "Periode 4 van boekjaar 2026 is gesloten.", 4},
  };
  // One snapshot serves all cases, since none may store anything; comparing after each case shows
  // which one broke that.
  const std::string before = journal_tables();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // An empty text leads to a name that is never written, which gives the "not found" case.
    const std::string path = c.text.empty() ? (folder_.path() / "ontbreekt.xml").string() : file(c.text);
    const auto [caption, text] = import(path, c.period);
    EXPECT_EQ(caption, "Fout");
    EXPECT_EQ(text, c.message);
    EXPECT_EQ(journal_tables(), before);
  }
}

// Each write of the import failing in turn: the import says so and keeps nothing; with no
// failure left it books the entry.
TEST_P(XmlJournalImport, EachFailedWriteKeepsNothing) {
  if (!store_) GTEST_SKIP();
  // 150 - 100 - 50 = 0, so the file is sound and only a failing write can stop it.
  const std::string path = file(transaction({{"1300", "", "150.00", "debit", "a"},
                                             {"8000", "", "100.00", "credit", "b"},
                                             {"8010", "", "50.00", "credit", "c"}}));
  // Taken before the stores are swapped, so the reference is read through the real store.
  const std::string before = journal_tables();
  auto failing = std::make_shared<rt::data::testing::FailingStore>(store_);
  // Both storages get the same wrapper, so writes count in one sequence whichever of them a table
  // uses. The managers are then dropped and made again, after the swap, so that they start with
  // the failing store in place.
  rt::data::set_store(rt::Storage::Local, failing);
  rt::data::set_store(rt::Storage::Server, failing);
  ovbase::kill_thread_managers();
  ovbase::init_thread_managers(ovcodes::testing::program_errors());
  int n = 1;
  // No end condition here: n names the write that fails, and the loop ends once n is past the last
  // write of the import, so that the import completes.
  for (;; ++n) {
    SCOPED_TRACE(n);
    failing->fail_at(n);
    const auto [caption, text] = import(path);
    // Whether the failure struck is read before fail_at(0) disarms the store, and the store is
    // disarmed before the tables are read back below.
    const bool hit = failing->failed();
    failing->fail_at(0);
    if (!hit) {
      EXPECT_EQ(caption, "Voltooid") << text;
      break;
    }
    EXPECT_EQ(caption, "Fout");
    EXPECT_TRUE(text == "Er kan geen boekstuk worden aangemaakt." || text == "Er kan geen journaalregel worden aangemaakt." ||
                text == "Er kan geen transactieframe worden opgebouwd.")
        << text;
    EXPECT_EQ(journal_tables(), before);
    // Stops the loop if the import never gets through, which would otherwise run without end.
    ASSERT_LT(n, 40);
  }
  // When the loop ends, n is one more than the number of writes that failed: two failures leave n
  // at 3.
  EXPECT_GT(n, 2);  // the entry and a line at the least
  // The header text and three lines. That it is found under number 1 also shows that the failed
  // attempts used up no document number.
  EXPECT_EQ(stored_entry(1).size(), 4u);
}

// The names reach SetUp through GetParam(); only "postgres" asks for the data server, and those
// tests are skipped where there is none.
INSTANTIATE_TEST_SUITE_P(Stores, XmlJournalImport, ::testing::Values("sqlite", "postgres"));

// The reader fed every cut of a good file and random damage to it: never a crash, and either
// an entry with lines or a message.
TEST(XmlJournalReader, BrokenFilesGiveAMessageNeverACrash) {
  const std::string good = transaction({{"1300", "7", "150.00", "debit", "Debiteur é"},
                                        {"8000", "", "100.00", "credit", "Omzet"},
                                        {"8010", "", "50.00", "credit", "Omzet <laag> &amp;"}});
  // Damage may leave a file readable, so both outcomes are accepted, but a result without lines or
  // a refusal without a message is not.
  const auto check = [](const std::string& text) {
    const ovlogic::Outcome<statements::XmlJournalEntry> read = statements::read_xml_journal_text(text);
    if (read) {
      EXPECT_FALSE(read->lines.empty());
    } else {
      EXPECT_FALSE(read.message.empty());
    }
  };
  // Up to the closing tag: only the line break after it may go.
  for (std::size_t cut = 0; cut + 1 < good.size(); ++cut) {
    const ovlogic::Outcome<statements::XmlJournalEntry> read = statements::read_xml_journal_text(good.substr(0, cut));
    // A cut file lacks at least its closing tags.
    EXPECT_FALSE(read) << cut;
    EXPECT_FALSE(read.message.empty()) << cut;
  }
  // The seed is put in the trace, so a failing round can be repeated. The generator's numbers are
  // fixed by the standard and used with plain remainders, so one seed gives the same damage on
  // each platform.
  const unsigned seed = ovtest::test_seed(104);
  std::mt19937 random(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  using namespace std::string_view_literals;
  // The sv suffix keeps the length of the literal; built from a plain pointer, the view would end
  // at the zero byte and lose the bytes after it.
  const std::string_view bytes = "<>/&;\"'=!?[]-. 0123456789abcdeflinvaue\x00\x80\xc3\xff"sv;
  for (int round = 0; round < 3000; ++round) {
    // Each round starts from the undamaged text, so damage does not pile up beyond the one to four
    // changes of that round.
    std::string text = good;
    const int changes = 1 + static_cast<int>(random() % 4);
    // Erasing can empty the text, and the remainder by its size would then divide by zero.
    for (int i = 0; i < changes && !text.empty(); ++i) {
      const std::size_t at = random() % text.size();
      switch (random() % 3) {
        case 0: text[at] = bytes[random() % bytes.size()]; break;
        // Removes one to eight bytes; erase stops at the end of the text by itself, and the
        // position is always below the size.
        case 1: text.erase(at, 1 + random() % 8); break;
        default: text.insert(at, 1, bytes[random() % bytes.size()]); break;
      }
    }
    check(text);
  }
}

}  // namespace xml_import_test
}  // namespace ovledger::testing
