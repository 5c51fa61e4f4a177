// The audit file of a fiscal year over a small year of every journal kind, on both stores: the
// schema accepts it (xmllint), every reference in it resolves and its lines add up to its
// totals (read as it streams, since xmllint leaves the schema's key references unchecked), the
// values the file maps, what is refused before any file, and runs that leave no file.

#include <gtest/gtest.h>
#include <libxml/xmlreader.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovcodes/tests/finance_fixture.h"
#include "ovcodes/tests/raw_rows.h"
#include "ovledger/ovledger.h"
#include "ovledger/statements/audit_file.h"
#include "ovlogic/settings.h"
#include "runtime/core/date.h"
#include "tests/wait.h"

namespace ovledger::statements::audit_tests {
namespace {

namespace fs = std::filesystem;
using rt::Decimal;
using rt::ui::testing::Screen;

Decimal d(const char* text) { return *Decimal::parse(text); }

// What a streamed read of a file finds: every leaf by its path from the root ("auditfile/
// header/fiscalYear"), in file order, and the references that name nothing before them.
struct Read {
  bool well_formed = false;
  std::vector<std::pair<std::string, std::string>> leaves;
  std::vector<std::string> unresolved;
  std::int64_t lines = 0, lines_count = -1;
  Decimal debit, credit, total_debit, total_credit;

  std::vector<std::string> all(const std::string& path) const {
    std::vector<std::string> out;
    for (const auto& [p, v] : leaves)
      if (p == path) out.push_back(v);
    return out;
  }
  // The values of leaf `leaf` in the group at `group` whose `key` leaf is `value`.
  std::vector<std::string> in(const std::string& group, const std::string& key, const std::string& value,
                              const std::string& leaf) const {
    std::vector<std::string> out;
    bool inside = false;
    for (const auto& [p, v] : leaves) {
      if (!p.starts_with(group + "/")) continue;
      const std::string rest = p.substr(group.size() + 1);
      if (rest == key) inside = v == value;
      else if (inside && rest == leaf) out.push_back(v);
    }
    return out;
  }
};

// Master data come before the transactions in the file, so each reference can be resolved as
// it is met.
Read read_file(const fs::path& file) {
  Read r;
  xmlTextReaderPtr reader = xmlReaderForFile(file.string().c_str(), nullptr, XML_PARSE_NONET);
  if (reader == nullptr) return r;
  std::vector<std::string> stack;
  std::set<std::string> accounts, relations, vats, periods, costs;
  std::vector<std::pair<std::string, std::string>> deferred;  // VAT accounts: after the ledger
  std::string amount;
  int rc = 0;
  const auto need = [&r](const std::set<std::string>& known, const std::string& what, const std::string& v) {
    if (!known.contains(v)) r.unresolved.push_back(what + " " + v);
  };
  while ((rc = xmlTextReaderRead(reader)) == 1) {
    const int type = xmlTextReaderNodeType(reader);
    if (type == XML_READER_TYPE_ELEMENT) {
      stack.emplace_back(reinterpret_cast<const char*>(xmlTextReaderConstLocalName(reader)));
      if (xmlTextReaderIsEmptyElement(reader)) stack.pop_back();
      continue;
    }
    if (type == XML_READER_TYPE_END_ELEMENT) {
      if (!stack.empty() && stack.back() == "trLine") ++r.lines;
      if (!stack.empty()) stack.pop_back();
      continue;
    }
    if (type != XML_READER_TYPE_TEXT || stack.size() < 2) continue;
    const std::string v = reinterpret_cast<const char*>(xmlTextReaderConstValue(reader));
    std::string path;
    for (const std::string& s : stack) path += (path.empty() ? "" : "/") + s;
    r.leaves.emplace_back(path, v);
    const std::string& leaf = stack.back();
    const std::string& group = stack[stack.size() - 2];
    if (group == "ledgerAccount" && leaf == "accID") accounts.insert(v);
    else if (group == "customerSupplier" && leaf == "custSupID") relations.insert(v);
    else if (group == "vatCode" && leaf == "vatID") vats.insert(v);
    else if (group == "vatCode" && (leaf == "vatToPayAccID" || leaf == "vatToClaimAccID")) deferred.emplace_back(leaf, v);
    else if (group == "period" && leaf == "periodNumber") periods.insert(v);
    else if (group == "basic" && leaf == "basicID") costs.insert(v);
    else if (group == "transaction" && leaf == "periodNumber") need(periods, "periodNumber", v);
    else if (group == "trLine" && leaf == "accID") need(accounts, "accID", v);
    else if (group == "trLine" && leaf == "custSupID") need(relations, "custSupID", v);
    else if (group == "trLine" && leaf == "costID") need(costs, "costID", v);
    else if (group == "vat" && leaf == "vatID") need(vats, "vatID", v);
    else if (group == "trLine" && leaf == "amnt") amount = v;
    else if (group == "trLine" && leaf == "amntTp") (v == "C" ? r.credit : r.debit) += d(amount.c_str());
    else if (group == "transactions" && leaf == "linesCount") r.lines_count = std::stoll(v);
    else if (group == "transactions" && leaf == "totalDebit") r.total_debit = d(v.c_str());
    else if (group == "transactions" && leaf == "totalCredit") r.total_credit = d(v.c_str());
  }
  for (const auto& [what, v] : deferred) need(accounts, what, v);
  xmlFreeTextReader(reader);
  r.well_formed = rc == 0;
  return r;
}

// Removes the row `fill` names by `key`, as it stands.
void remove_row(rt::FileManager* file, const rt::Key& key, const std::function<void()>& fill) {
  ASSERT_EQ(file->open(), rt::Severity::Benign);
  file->buffer().clear();
  fill();
  ASSERT_EQ(file->fetch(key), rt::Severity::Benign);
  EXPECT_EQ(file->delete_record(), rt::Severity::Benign);
  file->close();
}

bool schema_accepts(const fs::path& file) {
  const std::string command = "xmllint --noout --nonet --schema '" + std::string(OVLEDGER_SCHEMA_DIR) +
                              "/xaf-3.2/XmlAuditfileFinancieel3.2.xsd' '" + file.string() + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

class AuditFileTest : public ovcodes::testing::FinanceTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    FinanceTest::SetUp();
    Ovledger::load();
    Ovledger::INIT(&ovcodes::testing::program_errors(), &ovcodes::testing::program_settings());
    GLO::BOEKJAAR = 2026;
    GLO::ADMINVALUTA = "EUR";
    GLO::AANGEVERNAAM = "Handelmaatschappij De Graaf";
    GLO::AANGEVERADRES = "Havenweg 4";
    GLO::AANGEVERPOSTCODE = "1234 AB";
    GLO::AANGEVERPLAATS = "Zwolle";
    GLO::AANGEVERLAND = "";
    GLO::AANGEVERFISCAALNUMMER = "123456789";
    static int runs = 0;
    folder_ = fs::temp_directory_path() / ("ovrim_audit_" + std::to_string(::getpid()) + "_" + std::to_string(++runs));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    target_ = folder_ / "001_2025.XAF";
  }
  void TearDown() override {
    GLO::ADMINVALUTA = "";
    GLO::AANGEVERLAND = "";
    CON::VOORKEUREN = "";
    BST::EXPORT.clear();
    Ovledger::KILL();
    Ovledger::unload();
    FinanceTest::TearDown();
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  bool on_server() { return std::string(GetParam()) == "postgres"; }

  struct Line {
    int regel;
    std::int32_t account;
    const char* amount;
    std::int32_t relation = 0;
    int vat = 0;
    const char* vat_amount = "0";
    int cost = 0;
    std::int32_t invoice = 0;
    const char* foreign = "0";
    const char* desc = "Regel";
    int year = 2025;
  };
  struct Entry {
    std::int32_t id;
    int journal;
    std::int32_t number;
    rt::DateNum date;
    int period;
    const char* desc;
    std::vector<Line> lines;
    std::int32_t invoice = 0;
    const char* currency = "EUR";
  };
  static void entry(const Entry& e) {
    ovcodes::testing::raw_insert(Access::DAGBOEKJOURNAAL, [&] {
      DBJ.ID = e.id;
      DBJ.BOEKJAAR = 2025;
      DBJ.DAGBOEK = static_cast<std::uint8_t>(e.journal);
      DBJ.STUKNUMMER = e.number;
      DBJ.DATUM = e.date;
      DBJ.PERIODE = static_cast<std::uint8_t>(e.period);
      DBJ.OMSCHRIJVING = e.desc;
      DBJ.FACTUUR = e.invoice;
      DBJ.VALUTA = e.currency;
    });
    lines(e.id, e.lines);
  }
  static void lines(std::int32_t id, const std::vector<Line>& lines) {
    for (const Line& l : lines)
      ovcodes::testing::raw_insert(Access::GROOTBOEKJOURNAAL, [&] {
        GBJ.ID = id;
        GBJ.REGEL = Decimal(l.regel);
        GBJ.BOEKJAAR = static_cast<std::int16_t>(l.year);
        GBJ.PERIODE = 1;
        GBJ.REKENING = l.account;
        GBJ.BEDRAG = d(l.amount);
        GBJ.BEDRAGVV = d(l.foreign);
        GBJ.RELATIE = l.relation;
        GBJ.BTWCODE = static_cast<std::uint8_t>(l.vat);
        GBJ.BTWBEDRAG = d(l.vat_amount);
        GBJ.KOSTENPLAATS = static_cast<std::int16_t>(l.cost);
        GBJ.FACTUUR = l.invoice;
        GBJ.OMSCHRIJVING = l.desc;
      });
  }

  // A year of every journal kind: foreign and VAT lines, cost centres, relations D, C and P, and
  // an account, relation, VAT code and cost centre that lines use but that do not exist.
  void world() {
    using ovcodes::testing::raw_insert;
    struct Account {
      std::int32_t number;
      const char* name;
      const char* kind;
    };
    for (const Account& a : {Account{1000, "Kas", "B"}, Account{1100, "Bank", "B"}, Account{1300, "Debiteuren", "B"},
                             Account{1500, "Af te dragen BTW", "B"}, Account{1520, "Voorbelasting", "B"},
                             Account{1600, "Crediteuren", "B"}, Account{4000, "Inkoopkosten", "V"},
                             Account{8000, "Omzet", "W"}})
      raw_insert(Access::SCHEMA, [&] {
        SCH.NUMMER = a.number;
        SCH.NAAM = a.name;
        SCH.SOORT = a.kind;
      });
    raw_insert(Access::BTWCODE, [] {
      BTW.CODE = 1;
      BTW.OMSCHRIJVING = "BTW hoog verkoop";
      BTW.SOORT = "V";
      BTW.PERCENTAGE = d("21.00");
      BTW.REKENING = 1500;
    });
    raw_insert(Access::BTWCODE, [] {
      BTW.CODE = 2;
      BTW.OMSCHRIJVING = "BTW hoog inkoop";
      BTW.SOORT = "I";
      BTW.PERCENTAGE = d("21.00");
      BTW.REKENING = 1520;
    });
    raw_insert(Access::KOSTENPLAATS, [] {
      KST.NUMMER = 10;
      KST.NAAM = "Verkoop";
    });
    raw_insert(Access::PERSOON, [] {
      PER.NUMMER = 7;
      PER.RELATIE = 100;
      PER.VOORNAAM = "Anna";
      PER.NAAM = "Vries";
    });
    raw_insert(Access::RELATIE, [] {
      REL.NUMMER = 100;
      REL.SOORT = "D";
      REL.NAAM = "Jansen";
      REL.NAAMEXTRA = "Agrarisch";
      REL.ADRES = "Dorpsstraat 1";
      REL.POSTCODE = "8000 AA";
      REL.PLAATS = "Zwolle";
      REL.LAND = "NL";
      REL.IBAN = "NL91ABNA0417164300";
      REL.BANK = "417164300";
      REL.KVK = 12345678;
      REL.CONTACTPERSOON = 7;
    });
    raw_insert(Access::RELATIE, [] {
      REL.NUMMER = 200;
      REL.SOORT = "C";
      REL.NAAM = "Müller Landhandel";
      REL.PLAATS = "Köln";
      REL.LAND = "DE";
      REL.BANK = "123456789";
    });
    raw_insert(Access::RELATIE, [] {
      REL.NUMMER = 300;
      REL.SOORT = "P";
      REL.NAAM = "Klaassen";
      REL.ADRES2 = "Postbus 12";
      REL.PLAATS2 = "Kampen";
      REL.LAND = "XX";  // no country the schema knows
    });
    journals({{1, "Kas", "K", 1000},
              {2, "Bank", "B", 1100, "", "NL02RABO0123456789"},
              {3, "Inkoop", "I"},
              {4, "Verkoop", "V"},
              {5, "Memoriaal", "M"},
              {6, "Balans", "O"},
              {7, "Telebankieren", "T", 0, "987654321"}});
    for (const std::int16_t y : {2024, 2025, 2026})
      raw_insert(Access::BASISJAAR, [&] {
        BAJ.NUMMER = GLO::ADMIN.load();
        BAJ.JAAR = y;
      });
    const auto day = [](int m, int dd) { return rt::make_date(2025, m, dd); };
    entry({1, 1, 1, day(1, 10), 1, "Kasopname", {{0, 1000, "-250.00"}, {1, 4000, "250.00", 0, 0, "0", 10}}});
    entry({2, 2, 1, day(2, 28), 2, "Afschrift", {{0, 1100, "121.00"}, {1, 1300, "-121.00", 100, 0, "0", 0, 1234}}});
    entry({3, 3, 5, day(3, 1), 3, "Inkoopfactuur",
           {{0, 1600, "-121.00", 200}, {1, 4000, "121.00", 0, 2, "21.00", 20}}});
    // A sales entry without description: its invoice names it, and its line 0 takes that.
    entry({4, 4, 1, day(3, 2), 3, "",
           {{0, 1300, "121.00", 100, 0, "0", 0, 1234, "0", ""},
            {1, 8000, "-100.00", 0, 1, "-21.00", 10},
            {2, 1500, "-21.00"}},
           1234});
    entry({5, 5, 1, day(12, 31), 12, "Valuta",
           {{0, 1100, "90.00", 0, 0, "0", 0, 0, "100.00"},
            {1, 9999, "-90.00", 400, 9, "0", 0, 0, "-100.00"},
            {2, 8000, "0.00", 300}},
           0, "USD"});
    entry({6, 6, 1, day(1, 1), 0, "Beginbalans", {{0, 1000, "500.00"}, {1, 1100, "-500.00"}}});
    entry({7, 7, 1, day(6, 15), 6, "Telebankieren", {{0, 1600, "121.00", 200}, {1, 1100, "-121.00"}}});
  }

  // Runs the file of 2025 to the test's folder on this thread's driver, with the messages it
  // shows answered; the texts told.
  std::vector<std::string> run(std::uint8_t cost_centres, const fs::path& target) {
    BST::EXPORT = target.string();
    auto r = driver_->start("ProcessAudit", [target, cost_centres] {
      BST::EXPORT = target.string();
      ProcessAudit(2025, cost_centres);
      return 0;
    });
    std::vector<std::string> told;
    // The run may end between two looks at it: its screen is then gone.
    const auto message = [&] {
      try {
        return !r.ended() && r.screen().kind() == rt::ui::WindowKind::Message;
      } catch (const std::exception&) {
        return false;
      }
    };
    while (ovtest::eventually([&] { return r.ended() || message(); }) && message()) {
      Screen box = r.screen();
      told.push_back(box.message().text);
      box.answer(rt::MessageAnswer::Ok);
    }
    r.result();
    return told;
  }

  fs::path folder_, target_;
};

TEST_P(AuditFileTest, TheYearsFilePassesTheSchemaAndEveryReferenceResolves) {
  if (on_server() && !use_data_server()) return;
  world();
  for (const std::uint8_t costs : {std::uint8_t{1}, std::uint8_t{0}}) {
    SCOPED_TRACE(costs ? "met kostenplaatsen" : "zonder kostenplaatsen");
    fs::remove(target_);
    EXPECT_EQ(run(costs, target_), std::vector<std::string>{});
    ASSERT_TRUE(fs::exists(target_));
    EXPECT_TRUE(schema_accepts(target_));
    const Read r = read_file(target_);
    ASSERT_TRUE(r.well_formed);
    EXPECT_EQ(r.unresolved, std::vector<std::string>{});
    EXPECT_EQ(r.lines, 16);
    EXPECT_EQ(r.lines_count, r.lines);
    EXPECT_EQ(r.total_debit, d("1324.00"));
    EXPECT_EQ(r.total_credit, d("1324.00"));
    EXPECT_EQ(r.debit, r.total_debit);
    EXPECT_EQ(r.credit, r.total_credit);
    const std::string line = "auditfile/company/transactions/journal/transaction/trLine/";
    if (costs) {
      EXPECT_EQ(r.all("auditfile/company/generalLedger/basics/basic/basicID"), (std::vector<std::string>{"10", "20"}));
      EXPECT_EQ(r.in("auditfile/company/generalLedger/basics/basic", "basicID", "20", "basicDesc"),
                std::vector<std::string>{"Onbekend"});
      EXPECT_EQ(r.all(line + "costID"), (std::vector<std::string>{"10", "20", "10"}));
    } else {
      EXPECT_TRUE(r.all("auditfile/company/generalLedger/basics/basic/basicID").empty());
      EXPECT_TRUE(r.all(line + "costID").empty());
    }
  }
}

TEST_P(AuditFileTest, TheFileMapsTheYearAsTheAuditorsReadIt) {
  if (on_server() && !use_data_server()) return;
  world();
  ASSERT_EQ(run(1, target_), std::vector<std::string>{});
  const Read r = read_file(target_);
  const auto one = [&](const std::string& path) {
    const auto v = r.all(path);
    return v.size() == 1 ? v.front() : "(" + std::to_string(v.size()) + " keer)";
  };
  struct Case {
    std::string path, value;
  } cases[] = {
      {"auditfile/header/fiscalYear", "2025"},
      {"auditfile/header/startDate", "2025-01-01"},
      {"auditfile/header/endDate", "2025-12-31"},
      {"auditfile/header/curCode", "EUR"},
      {"auditfile/company/companyIdent", "001"},
      {"auditfile/company/companyName", "Handelmaatschappij De Graaf"},
      // Not on the window: without a declarant's country the workstation's own, "NL".
      {"auditfile/company/taxRegistrationCountry", "NL"},
      {"auditfile/company/streetAddress/postalCode", "1234 AB"},
  };
  for (const Case& c : cases) EXPECT_EQ(one(c.path), c.value) << c.path;

  const std::string period = "auditfile/company/periods/period";
  const auto span = [&](const char* p) {
    return r.in(period, "periodNumber", p, "startDatePeriod").at(0) + ".." +
           r.in(period, "periodNumber", p, "endDatePeriod").at(0);
  };
  EXPECT_EQ(r.all(period + "/periodNumber").size(), 13u);
  EXPECT_EQ(span("0"), "2025-01-01..2025-01-01");
  EXPECT_EQ(span("2"), "2025-02-01..2025-02-28");
  EXPECT_EQ(span("12"), "2025-12-01..2025-12-31");

  // Relations: a debtor is a customer, a creditor and a prospect suppliers; the bank account is
  // the IBAN, else the bank number; an unknown country is left out; a missing one is named.
  const std::string rel = "auditfile/company/customersSuppliers/customerSupplier";
  struct Relation {
    const char* id;
    const char* leaf;
    std::vector<std::string> values;
  } relations[] = {
      {"100", "custSupTp", {"C"}},
      {"100", "custSupName", {"Jansen Agrarisch"}},
      {"100", "contact", {"Anna Vries"}},
      {"100", "commerceNr", {"12345678"}},
      {"100", "bankAccount/bankAccNr", {"NL91ABNA0417164300"}},
      {"200", "custSupTp", {"S"}},
      {"200", "bankAccount/bankAccNr", {"123456789"}},
      {"200", "streetAddress/city", {"Köln"}},
      {"300", "custSupTp", {"S"}},
      {"300", "taxRegistrationCountry", {}},
      {"300", "postalAddress/streetname", {"Postbus 12"}},
      {"400", "custSupName", {"Onbekend"}},
  };
  for (const Relation& c : relations)
    EXPECT_EQ(r.in(rel, "custSupID", c.id, c.leaf), c.values) << c.id << " " << c.leaf;
  EXPECT_EQ(r.all(rel + "/custSupID"), (std::vector<std::string>{"100", "200", "300", "400"}));

  // Accounts: those the lines use, the VAT codes' own and a missing one named.
  const std::string acc = "auditfile/company/generalLedger/ledgerAccount";
  EXPECT_EQ(r.all(acc + "/accID"),
            (std::vector<std::string>{"1000", "1100", "1300", "1500", "1520", "1600", "4000", "8000", "9999"}));
  EXPECT_EQ(r.in(acc, "accID", "9999", "accDesc"), std::vector<std::string>{"Onbekend"});
  EXPECT_EQ(r.in(acc, "accID", "1000", "accTp"), std::vector<std::string>{"B"});
  EXPECT_EQ(r.in(acc, "accID", "8000", "accTp"), std::vector<std::string>{"P"});
  const std::string vat = "auditfile/company/vatCodes/vatCode";
  EXPECT_EQ(r.in(vat, "vatID", "1", "vatToPayAccID"), std::vector<std::string>{"1500"});
  EXPECT_EQ(r.in(vat, "vatID", "2", "vatToClaimAccID"), std::vector<std::string>{"1520"});
  EXPECT_EQ(r.in(vat, "vatID", "9", "vatDesc"), std::vector<std::string>{"Onbekend"});

  // Journals by kind; the telebanking journal is "other".
  const std::string jrn = "auditfile/company/transactions/journal";
  EXPECT_EQ(r.all(jrn + "/jrnTp"), (std::vector<std::string>{"C", "B", "P", "S", "M", "O", "Z"}));
  EXPECT_EQ(r.in(jrn, "jrnID", "1", "offsetAccID"), std::vector<std::string>{"1000"});
  EXPECT_EQ(r.in(jrn, "jrnID", "2", "bankAccNr"), std::vector<std::string>{"NL02RABO0123456789"});
  EXPECT_EQ(r.in(jrn, "jrnID", "7", "bankAccNr"), std::vector<std::string>{"987654321"});

  const std::string tr = jrn + "/transaction";
  EXPECT_EQ(r.in(jrn, "jrnID", "4", "transaction/desc"), std::vector<std::string>{"Verkoopfactuur 1234"});
  EXPECT_EQ(r.in(jrn, "jrnID", "4", "transaction/trLine/desc"),
            (std::vector<std::string>{"Verkoopfactuur 1234", "Regel", "Regel"}));
  // A credit line of 250.00; a line of 0.00 is a debit; a foreign line carries its currency.
  EXPECT_EQ(r.in(jrn, "jrnID", "1", "transaction/trLine/amnt"), (std::vector<std::string>{"250.00", "250.00"}));
  EXPECT_EQ(r.in(jrn, "jrnID", "1", "transaction/trLine/amntTp"), (std::vector<std::string>{"C", "D"}));
  EXPECT_EQ(r.in(jrn, "jrnID", "5", "transaction/trLine/amntTp"), (std::vector<std::string>{"D", "C", "D"}));
  EXPECT_EQ(r.in(jrn, "jrnID", "5", "transaction/trLine/currency/curCode"),
            (std::vector<std::string>{"USD", "USD", "USD"}));
  EXPECT_EQ(r.in(jrn, "jrnID", "5", "transaction/trLine/currency/curAmnt"),
            (std::vector<std::string>{"100.00", "100.00", "0.00"}));
  EXPECT_EQ(r.in(jrn, "jrnID", "4", "transaction/trLine/vat/vatPerc"), std::vector<std::string>{"21.000"});
  EXPECT_EQ(r.in(jrn, "jrnID", "4", "transaction/trLine/vat/vatAmntTp"), std::vector<std::string>{"C"});
  EXPECT_EQ(r.in(jrn, "jrnID", "5", "transaction/trLine/vat/vatPerc"), std::vector<std::string>{"0.000"});
  // Lines without a relation name none; no line carries a period of its own.
  EXPECT_EQ(r.in(jrn, "jrnID", "1", "transaction/trLine/custSupID"), std::vector<std::string>{});
  EXPECT_TRUE(r.all(tr + "/trLine/periodNumber").empty());
  EXPECT_EQ(r.in(jrn, "jrnID", "6", "transaction/periodNumber"), std::vector<std::string>{"0"});
  EXPECT_EQ(r.in(jrn, "jrnID", "1", "transaction/trLine/effDate"), (std::vector<std::string>{"2025-01-10", "2025-01-10"}));
}

TEST_P(AuditFileTest, WhatTheFileCannotCarryIsRefusedBeforeAnyFile) {
  if (on_server() && !use_data_server()) return;
  world();
  struct Case {
    const char* what;
    std::function<void()> spoil;
    std::function<void()> mend;
    const char* told;
  } cases[] = {
      {"valuta", [] { GLO::ADMINVALUTA = "XYZ"; }, [] { GLO::ADMINVALUTA = "EUR"; },
       "De valuta van de administratie (XYZ) is geen geldige valutacode"},
      {"land", [] { GLO::AANGEVERLAND = "QQ"; }, [] { GLO::AANGEVERLAND = ""; },
       "De landcode van de aangever (QQ) is geen geldige landcode"},
      {"datum",
       [] { entry({20, 5, 2, 0, 4, "Zonder datum", {{0, 1000, "10.00"}, {1, 1100, "-10.00"}}}); },
       [] {
         remove_row(Access::DAGBOEKJOURNAAL, DBJ.IDkey, [] { DBJ.ID = 20; });
         for (int regel : {0, 1})
           remove_row(Access::GROOTBOEKJOURNAAL, GBJ.IDkey, [&] {
             GBJ.ID = 20;
             GBJ.REGEL = Decimal(regel);
           });
       },
       "Journaalpost 2 van dagboek 5 heeft geen datum"},
      // A line of the year whose entry is gone would make the totals lie.
      {"zonder journaalpost", [] { lines(99, {{0, 1000, "5.00"}}); },
       [] {
         remove_row(Access::GROOTBOEKJOURNAAL, GBJ.IDkey, [] {
           GBJ.ID = 99;
           GBJ.REGEL = Decimal(0);
         });
       },
       "horen er 1 niet bij een journaalpost van dat jaar"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.spoil();
    const std::vector<std::string> told = run(1, target_);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(c.told), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("er is geen auditfile aangemaakt"), std::string::npos) << told[0];
    EXPECT_FALSE(fs::exists(target_));
    EXPECT_EQ(fs::directory_iterator(folder_), fs::directory_iterator());  // no temporary left either
    c.mend();
  }
  // Mended, the year is written: an entry without lines needs no date.
  entry({21, 5, 3, 0, 4, "Leeg", {}});
  EXPECT_EQ(run(1, target_), std::vector<std::string>{});
  EXPECT_TRUE(fs::exists(target_));
}

TEST_P(AuditFileTest, ACancelledOrFailedRunLeavesNoFileAndSaysSo) {
  if (on_server() && !use_data_server()) return;
  world();
  // An old file stays as it was when the new one is not made.
  std::ofstream(target_) << "oud";
  auto r = driver_->start("ProcessAudit", [this] {
    BST::EXPORT = target_.string();
    ProcessAudit(2025, 1);
    return 0;
  });
  Screen progress = r.screen();
  EXPECT_EQ(progress.caption(), "Processing Records");
  EXPECT_EQ(progress.text("?Progress:UserString"), "Inlezen auditfile gegevens");
  progress.press("?Progress:Cancel");
  ASSERT_TRUE(ovtest::eventually([&] { return r.screen().kind() == rt::ui::WindowKind::Message; }));
  Screen box = r.screen();
  EXPECT_EQ(box.message().text, "Het aanmaken van de auditfile is afgebroken; er is geen auditfile aangemaakt.");
  box.answer(rt::MessageAnswer::Ok);
  r.result();
  std::ifstream in(target_);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "oud");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);

  // A folder that does not exist: nothing is made, and the user is told.
  const fs::path nowhere = folder_ / "bestaat-niet" / "001_2025.XAF";
  const std::vector<std::string> told = run(1, nowhere);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_TRUE(told[0].starts_with("Het opgegeven bestand kan niet worden aangemaakt.")) << told[0];
  EXPECT_FALSE(fs::exists(nowhere.parent_path()));
}

// The check that reads the file as it is written: the year's file in chunks of any size passes
// it; the same file with a fault refuses, naming its line where the schema finds it; a check
// dropped halfway ends without waiting for the rest.
TEST_P(AuditFileTest, TheSchemaCheckReadsTheFileAsItIsWritten) {
  if (on_server()) return;  // the check reads no store
  world();
  ASSERT_EQ(run(1, target_), std::vector<std::string>{});
  std::ifstream in(target_, std::ios::binary);
  const std::string file(std::istreambuf_iterator<char>(in), {});
  const auto line_of = [&file](const std::string& text) {
    return "regel " + std::to_string(std::count(file.begin(), file.begin() + static_cast<long>(file.find(text)), '\n') + 1);
  };
  const auto without = [&file](const std::string& from, const std::string& to) {
    const std::size_t at = file.find(from);
    return file.substr(0, at) + file.substr(file.find(to, at) + to.size());
  };
  const auto replaced = [&file](const std::string& what, const std::string& by) {
    std::string out = file;
    return out.replace(out.find(what), what.size(), by);
  };
  struct Case {
    const char* name;
    std::string text;
    std::string fault_starts;  // empty: accepted
  };
  const std::vector<Case> cases = {
      {"the file as written", file, ""},
      {"a required element left out", without("<linesCount>", "</linesCount>"), line_of("<totalDebit>")},
      {"a code the schema does not list", replaced("<curCode>EUR</curCode>", "<curCode>XYZ</curCode>"),
       line_of("<curCode>")},
      {"cut off halfway", file.substr(0, file.size() / 2), "regel "},
      {"no XML at all", "geen xml", "regel 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{97}, std::size_t{4000}, c.text.size()}) {
      AuditSchemaCheck check;
      for (std::size_t at = 0; at < c.text.size(); at += chunk) check.feed(std::string_view(c.text).substr(at, chunk));
      const std::string fault = check.finish();
      if (c.fault_starts.empty())
        EXPECT_EQ(fault, "") << chunk;
      else
        EXPECT_TRUE(fault.starts_with(c.fault_starts)) << chunk << ": " << fault;
    }
  }
  AuditSchemaCheck dropped;
  dropped.feed(std::string_view(file).substr(0, file.size() / 3));
}

TEST(AuditFileTexts, TextsAreCutInCharactersAndCodesComeFromTheSchema) {
  EXPECT_EQ(audit_text("Müller   ", 50), "Müller");
  EXPECT_EQ(audit_text("Müller", 2), "Mü");
  EXPECT_EQ(audit_text("ab cd", 3), "ab");  // no blank left at the cut
  EXPECT_EQ(audit_text("", 5), "");
  for (const char* c : {"NL", "DE", "BE"}) EXPECT_TRUE(audit_country_code(c)) << c;
  for (const char* c : {"", "XX", "nl", "NLD"}) EXPECT_FALSE(audit_country_code(c)) << c;
  for (const char* c : {"EUR", "USD", "GBP"}) EXPECT_TRUE(audit_currency_code(c)) << c;
  for (const char* c : {"", "E", "XYZ", "eur"}) EXPECT_FALSE(audit_currency_code(c)) << c;
}

INSTANTIATE_TEST_SUITE_P(Stores, AuditFileTest, ::testing::Values("sqlite", "postgres"));

// ---- The window ------------------------------------------------------------------------------

class AuditWindowTest : public AuditFileTest {};

TEST_P(AuditWindowTest, TheWindowProposesLastYearInTheExportFolderAndStaysOpen) {
  if (on_server() && !use_data_server()) return;
  world();
  const fs::path ini = folder_ / "appset.ini";
  std::ofstream(ini) << "[AppSet]\nExportFolder=" << folder_.string() << "\n";
  CON::VOORKEUREN = ini.string();
  auto r = driver_->start("PresetAudit", [] {
    PresetAudit();
    return 0;
  });
  Screen w = r.screen();
  EXPECT_EQ(w.caption(), "Auditfile (financieel)");
  EXPECT_EQ(w.value("?LOC:BOEKJAAR"), "2025");
  EXPECT_EQ(w.value("?BST:EXPORT"), (folder_ / "001_2025.XAF").string());
  EXPECT_EQ(w.value("?GLO:AANGEVERPOSTCODE"), "1234 AB");
  EXPECT_EQ(w.tooltip("?GLO:AANGEVERADRES"), "Geef hier het adres van de aangever op");
  EXPECT_EQ(w.tooltip("?BST:EXPORT"), "Geef hier de naam van het exportbestand op");
  EXPECT_EQ(w.value("?LOC:KOSTENPLAATS"), "0");

  // Another year names another file.
  w.type("?LOC:BOEKJAAR", "2024");
  EXPECT_EQ(w.value("?BST:EXPORT"), (folder_ / "001_2024.XAF").string());
  w.type("?LOC:BOEKJAAR", "2025");

  // The company data are stored on "Ja" only.
  w.type("?GLO:AANGEVERNAAM", "De Graaf Agri");
  w.press("?BUTTONOPSLAAN");
  Screen no = r.screen();
  EXPECT_EQ(no.message().text, "Weet u zeker dat u deze gegevens wilt opslaan?");
  EXPECT_EQ(no.message().title, "Bevestiging");
  no.answer(rt::MessageAnswer::No);
  EXPECT_EQ(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "AangeverNaam"), "");
  w.press("?BUTTONOPSLAAN");
  r.screen().answer(rt::MessageAnswer::Yes);
  EXPECT_EQ(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "AangeverNaam"), "De Graaf Agri");
  EXPECT_EQ(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "AangeverPostcode"), "1234 AB");
  EXPECT_EQ(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "AangeverFiscaalnummer"), "123456789");

  // "OK" writes the file and keeps the window; a second "OK" asks before it overwrites.
  w.press("?OK");
  ASSERT_TRUE(ovtest::eventually([&] { return fs::exists(folder_ / "001_2025.XAF"); }));
  ASSERT_TRUE(ovtest::eventually([&] { return r.screen().caption() == "Auditfile (financieel)"; }));
  EXPECT_TRUE(schema_accepts(folder_ / "001_2025.XAF"));
  fs::remove(folder_ / "001_2025.XAF");
  std::ofstream(folder_ / "001_2025.XAF") << "oud";
  w.press("?OK");
  Screen ask = r.screen();
  EXPECT_EQ(ask.message().text, "Wilt u het bestaande exportbestand overschrijven?");
  EXPECT_EQ(ask.message().title, "Bevestig overschrijven");
  ask.answer(rt::MessageAnswer::No);
  EXPECT_EQ(fs::file_size(folder_ / "001_2025.XAF"), 3u);
  w.press("?Annuleren");
  r.result();
}

INSTANTIATE_TEST_SUITE_P(Stores, AuditWindowTest, ::testing::Values("sqlite", "postgres"));

}  // namespace
}  // namespace ovledger::statements::audit_tests

#include "ovcodes/tests/screens_support.h"

namespace ovledger::statements::audit_tests {
namespace {

// The window as the Qt front end draws it on its offscreen platform; the screenshot is kept
// beside the test program (ovledger_auditfile_*.png).
class AuditShots : public ovcodes::testing::ScreensOn<AuditFileTest> {};

TEST_F(AuditShots, TheWindow) {
  world();
  auto r = driver_->start("PresetAudit", [] {
    PresetAudit();
    return 0;
  });
  Screen w = r.screen();
  settle();
  EXPECT_TRUE(app_->save_screenshot(w.ref().id(), "ovledger_auditfile_venster.png"));
  w.press("?Annuleren");
  r.result();
}

}  // namespace
}  // namespace ovledger::statements::audit_tests
