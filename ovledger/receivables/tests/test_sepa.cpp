// The SEPA payment and collection files: two files written by hand compared element by element,
// every file written through xmllint with the official schema, the rules of the values, what a
// bank would refuse found before anything is written, and the options window's counters.
#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/procedures.h"
#include "ovcodes/tests/screens_support.h"
#include "ovledger/ledger/entry_form.h"
#include "ovledger/ledger/tests/journal_world.h"
#include "ovledger/receivables/sepa.h"
#include "ovledger/receivables/sepa_file.h"
#include "ovlogic/settings.h"
#include "ovprint/xml_file.h"
#include "runtime/core/date.h"
#include "runtime/core/text.h"
#include "tests/seed.h"
#include "tests/temp_folder.h"

namespace ovledger::testing {
namespace sepa_test {

namespace fs = std::filesystem;
using rt::Decimal;
using rt::MessageAnswer;
using rt::ui::testing::Screen;

Decimal dec(const char* text) { return *Decimal::parse(text); }

std::string dmy(rt::DateNum d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", rt::day_of(d), rt::month_of(d), rt::year_of(d));
  return buf;
}

const std::string payment_schema = std::string(OVLEDGER_SCHEMA_DIR) + "/pain.001.001.03/pain.001.001.03.xsd";
const std::string collection_schema = std::string(OVLEDGER_SCHEMA_DIR) + "/pain.008.001.02/pain.008.001.02.xsd";

// xmllint's verdict on `files` against `schema`, in one run: empty when all pass.
std::string lint(const std::string& schema, const std::vector<fs::path>& files, const fs::path& folder) {
  if (std::system("command -v xmllint > /dev/null 2>&1") != 0) return {};
  std::string command = "xmllint --noout --nonet --schema '" + schema + "'";
  for (const fs::path& f : files) command += " '" + f.string() + "'";
  const fs::path out = folder / "lint.txt";
  command += " > '" + out.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream in(out);
  const std::string said((std::istreambuf_iterator<char>(in)), {});
  return status == 0 ? std::string() : said.empty() ? "xmllint failed" : said;
}

// A file as its elements in order: "path" for a group, "path=text" for a leaf, "path@name=value"
// for an attribute, "#comment=text"; blanks between elements left out.
std::vector<std::string> elements(const fs::path& file) {
  std::vector<std::string> out;
  xmlDocPtr doc = xmlReadFile(file.string().c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS);
  if (doc == nullptr) return {"cannot read " + file.string()};
  const auto walk = [&out](auto&& self, xmlNodePtr node, const std::string& parent) -> void {
    for (xmlNodePtr n = node; n != nullptr; n = n->next) {
      if (n->type == XML_COMMENT_NODE) {
        out.push_back("#comment=" + std::string(reinterpret_cast<const char*>(n->content)));
        continue;
      }
      if (n->type != XML_ELEMENT_NODE) continue;
      const std::string path = parent + "/" + reinterpret_cast<const char*>(n->name);
      for (xmlNsPtr ns = n->nsDef; ns != nullptr; ns = ns->next)
        out.push_back(path + "@xmlns" + (ns->prefix ? ":" + std::string(reinterpret_cast<const char*>(ns->prefix)) : "") +
                      "=" + reinterpret_cast<const char*>(ns->href));
      for (xmlAttrPtr a = n->properties; a != nullptr; a = a->next) {
        xmlChar* v = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a));
        out.push_back(path + "@" + reinterpret_cast<const char*>(a->name) + "=" + reinterpret_cast<const char*>(v));
        xmlFree(v);
      }
      bool leaf = n->children == nullptr || (n->children->type == XML_TEXT_NODE && n->children->next == nullptr);
      if (leaf) {
        xmlChar* v = xmlNodeGetContent(n);
        out.push_back(path + "=" + reinterpret_cast<const char*>(v));
        xmlFree(v);
      } else {
        out.push_back(path);
        self(self, n->children, path);
      }
    }
  };
  walk(walk, doc->children, "");
  xmlFreeDoc(doc);
  return out;
}

struct Party {
  std::int32_t number;
  const char* kind;
  const char* name;
  const char* iban;
  const char* bic = "";
  const char* mandate = "";
  std::int32_t signed_on = 0;
  const char* holder = "";
  const char* holder_place = "";
  const char* address = "";
  const char* postcode = "";
  const char* place = "";
  const char* country = "";
};

struct Order {
  std::int32_t relation;
  const char* amount;
  const char* description;
  std::int32_t invoice = 0;
};

// A telebanking journal, creditors and debtors with their bank details, the countries their
// BICs name, and the own company; the clock fixed on 12 December 2026, 10:11:12.
class SepaWorld : public JournalWorld, public ::testing::WithParamInterface<const char*> {
protected:
  void SetUp() override { set_up(std::string(GetParam()) == "postgres"); }
  virtual void set_up(bool on_server) {
    if (!start_ledger(on_server)) return;
    accounts({{1100, "Bank"}, {1300, "Debiteuren"}, {1600, "Crediteuren"}});
    journals({{5, "Telebankieren", "T", 1100, "", "NL39RABO0300065264"}});
    BST::LAND = std::string("LAND");
    for (const auto& [code, name] : {std::pair{"NL", "Nederland"}, std::pair{"BE", "Belgie"}, std::pair{"DE", "Duitsland"}})
      put(Access::LAND, [&] {
        LND.CODE = code;
        LND.NAAM = name;
      });
    for (const Party& p : {
             Party{2001, "C", "Veevoer Oost", "NL20INGB0001234567"},
             Party{2002, "C", "Müller & Söhne GmbH", "DE89370400440532013000", "deut de ff"},
             Party{1001, "D", "Boerderij De Hoeve", "NL20 INGB 0001 2345 67", "", "M-1001", rt::make_date(2025, 1, 15),
                   "J. de Hoeve", "Zuidlaren", "Hoofdweg 2", "9471 AA", "Zuidlaren", "NL"},
             Party{1002, "D", "Café 't Hoekje", "BE68539007547034", "GEBABEBB", "M-1002", rt::make_date(2024, 6, 1), "", "",
                   "Markt 3", "2000", "Antwerpen", ""},
             Party{1003, "D", "Zonder Mandaat", "NL20INGB0001234567"},
             Party{1004, "D", "Test BIC", "NL20INGB0001234567", "ABNANL0A", "M-1004", rt::make_date(2024, 6, 1)},
         })
      put(Access::RELATIE, [&] {
        REL.NUMMER = p.number;
        REL.SOORT = p.kind;
        REL.NAAM = p.name;
        REL.IBAN = p.iban;
        REL.BIC = p.bic;
        REL.INCASSOMANDAAT = p.mandate;
        REL.INCASSOMANDAATDATUM = p.signed_on;
        REL.NAAMREKENINGHOUDER = p.holder;
        REL.PLAATSREKENINGHOUDER = p.holder_place;
        REL.ADRES = p.address;
        REL.POSTCODE = p.postcode;
        REL.PLAATS = p.place;
        REL.LAND = p.country;
      });
    GLO::AANGEVERNAAM = "Handel De Vries BV";
    GLO::AANGEVERADRES = "Dorpsstraat 1";
    GLO::AANGEVERPLAATS = "9401 AB Assen";
    GLO::AANGEVERLAND = "NL";
    GLO::AANGEVERIBAN = "NL91ABNA0417164300";
    GLO::AANGEVERBIC = "ABNANL2A";
    GLO::AANGEVERKVK = 12345678;
    GLO::AANGEVERKVKLOCATIE = 0;
    // 12 December 2026, 10:11:12 in Amsterdam.
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 12;
    t.tm_hour = 10;
    t.tm_min = 11;
    t.tm_sec = 12;
    t.tm_isdst = -1;
    const auto at = std::chrono::system_clock::from_time_t(std::mktime(&t));
    ovprint::set_xml_clock([at] { return at; });
  }
  void TearDown() override {
    ovprint::set_xml_clock({});
    set_sepa_progress({});
    JournalWorld::TearDown();
  }
  bool skipped() const { return !started_; }

  // A document of orders of `kind` ('B', 'I') in the telebanking journal, in the DBJ buffer.
  static std::int32_t document(const char* kind, const std::vector<Order>& orders) {
    for (rt::FileManager* f : {Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL}) EXPECT_EQ(f->open(), rt::Severity::Benign);
    DBJ.clear();
    DBJ.BOEKJAAR = 2026;
    DBJ.DATUM = rt::make_date(2026, 3, 10);
    DBJ.PERIODE = 3;
    DBJ.DAGBOEK = 5;
    DBJ.OPDRACHT = kind;
    const ovlogic::Outcome<std::int32_t> id = ovlogic::create_entry();
    EXPECT_TRUE(id) << id.message;
    for (const Order& o : orders) {
      const bool creditor = o.relation >= 2000;
      EXPECT_TRUE(ovlogic::save_entry_line(*id, {.account = creditor ? 1600 : 1300, .amount = dec(o.amount),
                                                 .relation = o.relation, .invoice = o.invoice, .description = o.description},
                                           {}));
    }
    DBJ.clear();
    DBJ.ID = *id;
    EXPECT_EQ(Access::DAGBOEKJOURNAAL->try_fetch(DBJ.IDkey), rt::data::Status::Ok);
    for (rt::FileManager* f : {Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL}) f->close();
    return *id;
  }

  // The writer on the document in the buffer, to `file`.
  static std::uint8_t write(const fs::path& file, std::int32_t date, std::int16_t batch, std::uint8_t booking,
                            const char* sequence, const char* type, std::int32_t count, const char* total) {
    BST::EXPORT = file.string();
    return ProcessTelebankierenSepa(date, batch, booking, sequence, type, count, dec(total));
  }

  ovtest::TempFolder folder_{"ovrim-sepa"};
};

TEST_P(SepaWorld, APaymentAndACollectionEqualTheFilesWrittenByHandAndPassTheirSchemas) {
  if (skipped()) return;
  ASSERT_EQ(rt::make_date(2026, 12, 12), 82529) << "the day number of the message id";
  document("B", {{2001, "100.00", "Factuur 2026-17  "}, {2002, "250.5", ""}});
  const fs::path payment = folder_ / "SCT0001.XML";
  ASSERT_EQ(write(payment, rt::make_date(2026, 12, 14), 1, 0, "RCUR", "CORE", 2, "350.50"), 0);
  EXPECT_EQ(elements(payment), elements(fs::path(OVLEDGER_GOLDEN_DIR) / "sepa_payment.xml"));

  // A collection from a RABO account: no address of the initiating party, no "NOTPROVIDED".
  GLO::AANGEVERIBAN = "NL39RABO0300065264";
  GLO::AANGEVERBIC = "rabo nl 2u";
  document("I", {{1001, "-125.50", "Termijn december", 2026001}, {1002, "-20", ""}});
  const fs::path collection = folder_ / "SDD0042.XML";
  ASSERT_EQ(write(collection, rt::make_date(2026, 12, 15), 42, 1, "OOFF", "CORE", 2, "145.50"), 0);
  EXPECT_EQ(elements(collection), elements(fs::path(OVLEDGER_GOLDEN_DIR) / "sepa_collection.xml"));

  EXPECT_EQ(lint(payment_schema, {payment}, folder_.path()), "");
  EXPECT_EQ(lint(collection_schema, {collection}, folder_.path()), "");
  for (const auto& e : fs::directory_iterator(folder_.path()))
    EXPECT_TRUE(e.path().filename() == "SCT0001.XML" || e.path().filename() == "SDD0042.XML" ||
                e.path().filename() == "lint.txt")
        << "left behind: " << e.path();
}

TEST_P(SepaWorld, TheBankCodeDecidesTheAgentOfARelationWithoutBic) {
  if (skipped()) return;
  struct Case {
    const char* own_iban;
    std::int32_t relation;
    const char* agent;  // what the creditor's agent holds
  };
  for (const Case& c : {Case{"NL91ABNA0417164300", 2001, "Othr/Id=NOTPROVIDED"},
                        Case{"NL39RABO0300065264", 2001, ""},
                        Case{"NL39RABO0300065264", 2002, "BIC=DEUTDEFF"},
                        Case{"NL91ABNA0417164300", 2002, "BIC=DEUTDEFF"}}) {
    SCOPED_TRACE(std::string(c.own_iban) + " " + std::to_string(c.relation));
    GLO::AANGEVERIBAN = c.own_iban;
    document("B", {{c.relation, "10.00", "Betaling"}});
    const fs::path file = folder_ / "SCT0007.XML";
    ASSERT_EQ(write(file, rt::make_date(2026, 12, 14), 7, 0, "RCUR", "CORE", 1, "10"), 0);
    std::string agent;
    const std::string at = "/Document/CstmrCdtTrfInitn/PmtInf/CdtTrfTxInf/CdtrAgt/FinInstnId";
    for (const std::string& e : elements(file))
      if (e.starts_with(at + "/") && e.find('=') != std::string::npos) agent += e.substr(at.size() + 1);
    EXPECT_EQ(agent, c.agent);
    EXPECT_EQ(lint(payment_schema, {file}, folder_.path()), "");
  }
}

TEST(SepaValues, TheCreditorIdentifierMessageIdTextsAndAmounts) {
  struct Identifier {
    const char* country;
    std::int32_t kvk, location;
    const char* identifier;
  };
  for (const Identifier& c : {Identifier{"NL", 12345678, 0, "NL69ZZZ123456780000"},
                              Identifier{"nl", 12345678, 0, "NL69ZZZ123456780000"},
                              Identifier{"NL", 1234, 12, ""},  // checked below
                              Identifier{"NL", 0, 0, ""},
                              Identifier{"NL", 123456789, 0, ""},
                              Identifier{"NL", 12345678, 10000, ""},
                              Identifier{"", 12345678, 0, ""}}) {
    SCOPED_TRACE(std::string(c.country) + " " + std::to_string(c.kvk) + " " + std::to_string(c.location));
    const std::string id = sepa::creditor_identifier(c.country, c.kvk, c.location);
    if (c.kvk == 1234) {
      ASSERT_EQ(id.size(), 19u);
      EXPECT_EQ(id.substr(0, 2), "NL");
      EXPECT_EQ(id.substr(4), "ZZZ000012340012");
      // The check makes the whole, letters counted from A = 10, 1 modulo 97.
      const std::string moved = id.substr(7) + "2321" + id.substr(2, 2);
      int rest = 0;
      for (char ch : moved) rest = (rest * 10 + (ch - '0')) % 97;
      EXPECT_EQ(rest, 1);
    } else {
      EXPECT_EQ(id, c.identifier);
    }
  }
  EXPECT_EQ(sepa::message_id(1, 82529, 42), "001825290042");
  EXPECT_EQ(sepa::message_id(123, 82529, 9999), "123825299999");
  struct Text {
    const char* in;
    const char* out;
  };
  for (const Text& t : {Text{"Jansen & Zn.", "Jansen   Zn."}, Text{"Café Ærø", "Cafe AEro"},
                        Text{"Łódź Straße", "Lodz Strasse"}, Text{"factuur 12/3 (rest)  ", "factuur 12/3 (rest)"},
                        Text{"prijs: €5,- ?+'", "prijs:  5,- ?+'"}, Text{"<tag>\t\"x\"", " tag   x"},
                        Text{"   ", ""}, Text{"\xff kapot", "  kapot"}}) {
    SCOPED_TRACE(t.in);
    EXPECT_EQ(sepa::latin(t.in), t.out);
  }
  for (const auto& [in, out] : {std::pair{"125.5", "125.50"}, std::pair{"0.1", "0.10"}, std::pair{"1234567.891", "1234567.89"}})
    EXPECT_EQ(sepa::amount_text(dec(in)), out);
}

TEST_P(SepaWorld, WhatABankWouldRefuseIsNamedByRelationAndLineAndNothingIsWritten) {
  if (skipped()) return;
  struct Case {
    const char* what;
    const char* kind;
    std::vector<Order> orders;
    std::int32_t count;
    const char* total;
    std::function<void()> declarant;
    const char* told;  // a part of the message
  };
  const auto none = [] {};
  const std::vector<Case> cases = {
      {"amount 0", "B", {{2001, "0.00", "x"}}, 1, "0", none, "regel 1, relatie 2001 Veevoer Oost: het bedrag is 0."},
      {"payment negative", "B", {{2001, "10", "x"}, {2002, "-5", "y"}}, 2, "15", none,
       "regel 2, relatie 2002 Müller & Söhne GmbH: een betaling heeft een positief bedrag."},
      {"no mandate", "I", {{1003, "-5", "x"}}, 1, "5", none, "regel 1, relatie 1003 Zonder Mandaat: de mandaat referentie ontbreekt."},
      {"no date of signature", "I", {{1003, "-5", "x"}}, 1, "5", none, "de teken datum van de machtiging ontbreekt."},
      {"own IBAN", "B", {{2001, "10", "x"}}, 1, "10", [] { GLO::AANGEVERIBAN = "NL91ABNA0417164301"; },
       "Uw eigen IBAN: De controlecijfers van dit IBAN kloppen niet."},
      {"own BIC", "B", {{2001, "10", "x"}}, 1, "10", [] { GLO::AANGEVERBIC = "ABNAXX2A"; },
       "Uw eigen BIC: De landcode XX van deze BIC is onbekend."},
      {"no creditor identifier", "I", {{1001, "-5", "x"}}, 1, "5", [] { GLO::AANGEVERKVK = 0; },
       "Uw incassant ID ontbreekt"},
      {"count changed", "B", {{2001, "10", "x"}}, 2, "10", none,
       "De opdrachten zijn gewijzigd: 1 opdrachten van 10.00 in plaats van 2 van 10.00."},
      {"total changed", "B", {{2001, "10", "x"}}, 1, "10.01", none, "in plaats van 1 van 10.01."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GLO::AANGEVERIBAN = "NL91ABNA0417164300";
    GLO::AANGEVERBIC = "ABNANL2A";
    GLO::AANGEVERKVK = 12345678;
    c.declarant();
    document(c.kind, c.orders);
    std::vector<sepa::Order> orders;
    for (const Order& o : c.orders) {
      // As the writer reads them.
      sepa::Order s{.line = Decimal(static_cast<int>(&o - c.orders.data()) + 1), .relation = o.relation,
                    .description = o.description, .amount = dec(o.amount)};
      if (o.relation == 2001) s.name = "Veevoer Oost", s.iban = "NL20INGB0001234567";
      if (o.relation == 2002) s.name = "Müller & Söhne GmbH", s.iban = "DE89370400440532013000";
      if (o.relation == 1001) s.name = "Boerderij De Hoeve", s.iban = "NL20INGB0001234567", s.mandate = "M-1001",
                              s.mandate_date = 1;
      if (o.relation == 1003) s.name = "Zonder Mandaat", s.iban = "NL20INGB0001234567";
      orders.push_back(s);
    }
    sepa::Batch b{.collection = std::string(c.kind) == "I", .date = rt::make_date(2026, 12, 14), .number = 3,
                  .count = c.count, .total = dec(c.total)};
    sepa::Declarant d{.name = GLO::AANGEVERNAAM.get(), .country = "NL", .iban = GLO::AANGEVERIBAN.get(),
                      .bic = GLO::AANGEVERBIC.get(), .kvk = GLO::AANGEVERKVK.load()};
    const fs::path file = folder_ / "SCT0003.XML";
    const std::string why = sepa::write(file, b, d, orders);
    EXPECT_NE(why.find(c.told), std::string::npos) << why;
    EXPECT_TRUE(why.starts_with("De opdrachten kunnen niet worden aangemaakt:|")) << why;
    EXPECT_TRUE(fs::is_empty(folder_.path()));
  }
}

TEST_P(SepaWorld, AFileTheSchemaRefusesIsRemovedNamingLineAndElement) {
  if (skipped()) return;
  // A BIC whose location starts with 0 is a test BIC: our check lets it through, the schema not.
  document("I", {{1004, "-12.00", "Test"}});
  const fs::path file = folder_ / "SDD0005.XML";
  sepa::Batch b{.collection = true, .date = rt::make_date(2026, 12, 14), .number = 5, .count = 1, .total = dec("12")};
  sepa::Declarant d{.name = "Handel", .country = "NL", .iban = "NL91ABNA0417164300", .kvk = 12345678};
  sepa::Order o{.line = Decimal(1), .relation = 1004, .description = "Test", .amount = dec("-12"), .name = "Test BIC",
                .iban = "NL20INGB0001234567", .bic = "ABNANL0A", .mandate = "M-1004", .mandate_date = 1};
  const std::string why = sepa::write(file, b, d, {o});
  EXPECT_TRUE(why.starts_with("Het bestand voldoet niet aan het schema van de bank: regel ")) << why;
  EXPECT_NE(why.find("element BIC"), std::string::npos) << why;
  EXPECT_TRUE(fs::is_empty(folder_.path()));
}

TEST_P(SepaWorld, TwoHundredSeededDocumentsPassTheirSchemasInOneRun) {
  if (skipped()) return;
  std::mt19937 random(ovtest::test_seed(20261212));
  const char* names[] = {"Veevoer Oost", "Müller & Söhne", "Café 't Hoekje", "A", "Ærø <b> \"q\"", "Łódź", ""};
  const char* ibans[] = {"NL20INGB0001234567", "DE89370400440532013000", "BE68539007547034", "nl91 abna 0417 1643 00"};
  const char* bics[] = {"", "DEUTDEFF", "gebabebb", "RABONL2UXXX"};
  std::vector<fs::path> payments, collections;
  for (int n = 0; n < 200; ++n) {
    const bool dd = n % 2 == 1;
    std::vector<sepa::Order> orders;
    Decimal total;
    const int count = 1 + static_cast<int>(random() % 6);
    for (int i = 0; i < count; ++i) {
      sepa::Order o;
      o.line = Decimal(i + 1);
      o.relation = 1000 + static_cast<int>(random() % 9000);
      o.invoice = static_cast<std::int32_t>(random() % 100000);
      o.description = names[random() % std::size(names)];
      const Decimal amount = Decimal::from_scaled(1 + static_cast<int>(random() % 10000000), 2);
      o.amount = dd ? -amount : amount;
      total += amount;
      o.name = names[random() % (std::size(names) - 1)];
      o.iban = ibans[random() % std::size(ibans)];
      o.bic = bics[random() % std::size(bics)];
      o.mandate = "M-" + std::to_string(random() % 1000);
      o.mandate_date = rt::make_date(2024, 1, 1) + static_cast<int>(random() % 700);
      o.holder_name = random() % 2 ? names[random() % std::size(names)] : "";
      o.holder_place = random() % 3 == 0 ? "Zuidlaren" : "";
      o.address = random() % 2 ? "Markt 3" : "";
      o.postcode = "9471 AA";
      o.place = "Zuidlaren";
      o.country = random() % 2 ? "NL" : "";
      orders.push_back(o);
    }
    sepa::Batch b{.collection = dd, .date = rt::make_date(2026, 12, 14), .number = static_cast<std::int16_t>(n + 1),
                  .batch_booking = random() % 2 == 0, .sequence = dd ? "FRST" : "RCUR",
                  .type = random() % 2 ? "CORE" : "B2B", .admin = 1, .count = count, .total = total,
                  .comment = "Ovrim Versie 2.73 Build 2675"};
    sepa::Declarant d{.name = "Handel De Vries BV", .address = random() % 2 ? "Dorpsstraat 1" : "", .place = "Assen",
                      .country = "NL", .iban = random() % 2 ? "NL39RABO0300065264" : "NL91ABNA0417164300",
                      .bic = random() % 2 ? "ABNANL2A" : "", .kvk = 12345678, .location = 1};
    const fs::path file = folder_ / ((dd ? "SDD" : "SCT") + std::to_string(n + 1) + ".XML");
    ASSERT_EQ(sepa::write(file, b, d, orders), "") << "document " << n;
    (dd ? collections : payments).push_back(file);
  }
  EXPECT_EQ(lint(payment_schema, payments, folder_.path()), "");
  EXPECT_EQ(lint(collection_schema, collections, folder_.path()), "");
}

// ------------------------------------------------------------------------------------------
// The options window

class SepaOptionsWindow : public SepaWorld {
protected:
  void set_up(bool on_server) override {
    SepaWorld::set_up(on_server);
    if (skipped()) return;
    ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "SepaFolder", folder_.path().string()), 0);
  }
  // The options window over document `id`, as the entry form calls it.
  rt::ui::testing::Run<int> options(std::int32_t id, std::int32_t count, const char* total, const char* iban) {
    return driver_->start("PresetTelebankierenSepa", [id, count, total, iban] {
      Relate::DAGBOEKJOURNAAL->open();
      DBJ.clear();
      DBJ.ID = id;
      Access::DAGBOEKJOURNAAL->fetch(DBJ.IDkey);
      DBJ.DATUM = rt::today();
      return int{PresetTelebankierenSepa(count, dec(total), iban)};
    });
  }
  static std::string setting(const char* key) { return Ovlogic::GETBASISVAR(GLO::ADMIN.load(), key); }
};

TEST_P(SepaOptionsWindow, NineThousandNineHundredNinetyNineIsFollowedByOneAndTheCountersMoveOnlyAfterTheFile) {
  if (skipped()) return;
  ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "SepaTellerSCT", "9999"), 0);
  const std::int32_t id = document("B", {{2001, "10.00", "Factuur 1"}});
  auto run = options(id, 1, "10.00", "NL39RABO0300065264");
  Screen w = run.screen();
  EXPECT_EQ(w.caption(), "Betalingsopdrachten exporteren");
  EXPECT_EQ(w.value("?LOC:BESTAND"), (folder_ / "SCT0001.XML").string());
  EXPECT_TRUE(w.hidden("?LOC:INCASSOSOORT"));
  EXPECT_EQ(w.value("?LOC:IBAN"), "NL39RABO0300065264");
  EXPECT_EQ(w.text("?LOC:INCASSANT"), "NL69ZZZ123456780000");
  w.choose("?LOC:BOEKING", "Batch");
  w.press("?OK");
  EXPECT_EQ(run.result(), 1);
  EXPECT_TRUE(fs::exists(folder_ / "SCT0001.XML"));
  EXPECT_EQ(setting("SepaTellerSCT"), "1");
  EXPECT_EQ(setting("SepaBatchBoeking"), "1");
  // The journal's account served that file only.
  EXPECT_EQ(GLO::AANGEVERIBAN.get(), "NL91ABNA0417164300");
  const std::vector<std::string> e = elements(folder_ / "SCT0001.XML");
  EXPECT_NE(std::find(e.begin(), e.end(), "/Document/CstmrCdtTrfInitn/PmtInf/DbtrAcct/Id/IBAN=NL39RABO0300065264"),
            e.end());
}

TEST_P(SepaOptionsWindow, OneOffIsWrittenAndKeptForTheNextCollection) {
  if (skipped()) return;
  const std::int32_t id = document("I", {{1001, "-125.50", "Termijn", 7}});
  auto run = options(id, 1, "125.50", "");
  Screen w = run.screen();
  EXPECT_EQ(w.caption(), "Incasso-opdrachten exporteren");
  EXPECT_FALSE(w.hidden("?LOC:INCASSOSOORT"));
  EXPECT_EQ(w.value("?LOC:BESTAND"), (folder_ / "SDD0001.XML").string());
  w.choose("?LOC:INCASSOSOORT", "Eenmalig");
  w.press("?OK");
  EXPECT_EQ(run.result(), 1);
  EXPECT_EQ(setting("SepaIncassoSoort"), "OOFF");
  EXPECT_EQ(setting("SepaTellerSDD"), "1");
  const std::vector<std::string> e = elements(folder_ / "SDD0001.XML");
  EXPECT_NE(std::find(e.begin(), e.end(), "/Document/CstmrDrctDbtInitn/PmtInf/PmtTpInf/SeqTp=OOFF"), e.end());
  EXPECT_EQ(lint(collection_schema, {folder_ / "SDD0001.XML"}, folder_.path()), "");
}

TEST_P(SepaOptionsWindow, ACancelHalfWayOrARefusalLeavesNoFileAndTheCounterAsItWas) {
  if (skipped()) return;
  ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "SepaTellerSCT", "41"), 0);
  const std::int32_t id = document("B", {{2001, "10.00", "Een"}, {2002, "20.00", "Twee"}, {2001, "30.00", "Drie"}});
  set_sepa_progress([](std::size_t done, std::size_t) { return done < 2; });
  {
    auto run = options(id, 3, "60.00", "");
    run.screen().press("?OK");
    Screen told = run.screen();
    EXPECT_EQ(told.message().title, "Export mislukt");
    EXPECT_EQ(told.message().text, "De export is afgebroken.");
    told.answer(MessageAnswer::Ok);
    Screen again = run.screen();
    EXPECT_EQ(again.message().text, "De opdrachten zijn niet juist aangemaakt, probeer het opnieuw.");
    again.answer(MessageAnswer::Ok);
    EXPECT_EQ(run.result(), 0);
  }
  set_sepa_progress({});
  {
    // The lines changed after the form counted them.
    auto run = options(id, 2, "30.00", "");
    run.screen().press("?OK");
    Screen told = run.screen();
    EXPECT_NE(told.message().text.find("De opdrachten zijn gewijzigd"), std::string::npos) << told.message().text;
    told.answer(MessageAnswer::Ok);
    run.screen().answer(MessageAnswer::Ok);
    EXPECT_EQ(run.result(), 0);
  }
  EXPECT_TRUE(fs::is_empty(folder_.path()));
  EXPECT_EQ(setting("SepaTellerSCT"), "41");
}

TEST_P(SepaOptionsWindow, TheChecksOfOkInTurn) {
  if (skipped()) return;
  const std::int32_t id = document("B", {{2001, "10.00", "Een"}});
  std::ofstream(folder_ / "SCT0001.XML") << "oud";
  auto run = options(id, 1, "10.00", "");
  Screen w = run.screen();
  w.choose_tab("?Sheet", "Uw gegevens");
  w.type("?LOC:NAAM", "");
  w.press("?OK");
  Screen told = run.screen();
  EXPECT_EQ(told.message().text, "U bent verplicht uw gegevens op te geven.");
  told.answer(MessageAnswer::Ok);
  EXPECT_EQ(w.focus(), "?LOC:NAAM");
  w.type("?LOC:NAAM", "Handel De Vries BV");
  w.type("?LOC:IBAN", "NL91ABNA0417164301");
  w.press("?OK");
  told = run.screen();
  EXPECT_EQ(told.message().text, "U heeft een ongeldig IBAN opgegeven");
  told.answer(MessageAnswer::Ok);
  EXPECT_EQ(w.focus(), "?LOC:IBAN");
  w.type("?LOC:IBAN", "NL91ABNA0417164300");
  w.type("?LOC:DATUM", dmy(rt::today() - 1));
  w.press("?OK");
  told = run.screen();
  EXPECT_EQ(told.message().text, "De opgegeven datum ligt in het verleden.");
  told.answer(MessageAnswer::Ok);
  EXPECT_EQ(w.focus(), "?LOC:DATUM");
  w.type("?LOC:DATUM", dmy(rt::today()));
  w.press("?OK");
  told = run.screen();
  EXPECT_EQ(told.message().title, "Bestand bestaat al");
  EXPECT_EQ(told.message().text, "Het bestand " + (folder_ / "SCT0001.XML").string() + " bestaat al, wilt u dit overschrijven?");
  told.answer(MessageAnswer::No);
  EXPECT_EQ(w.focus(), "?LOC:BESTAND");
  w.press("?OK");
  run.screen().answer(MessageAnswer::Yes);
  EXPECT_EQ(run.result(), 1);
  EXPECT_EQ(lint(payment_schema, {folder_ / "SCT0001.XML"}, folder_.path()), "");
}

TEST_P(SepaOptionsWindow, OpslaanStoresTheDeclarantAndCheckTellsTheIbansVerdict) {
  if (skipped()) return;
  const std::int32_t id = document("B", {{2001, "10.00", "Een"}});
  auto run = options(id, 1, "10.00", "");
  Screen w = run.screen();
  w.choose_tab("?Sheet", "Uw gegevens");
  w.type("?LOC:KVK", "87654321");
  EXPECT_EQ(w.text("?LOC:INCASSANT"), sepa::creditor_identifier("NL", 87654321, 0));
  w.press("?Check");
  Screen told = run.screen();
  EXPECT_EQ(told.message().title, "IBAN controle");
  told.answer(MessageAnswer::Ok);
  w.press("?Opslaan");
  told = run.screen();
  EXPECT_EQ(told.message().text, "Weet u zeker dat u deze gegevens wilt opslaan?");
  told.answer(MessageAnswer::Yes);
  EXPECT_EQ(setting("AangeverKvK"), "87654321");
  EXPECT_EQ(setting("AangeverIBAN"), "NL91ABNA0417164300");
  w.press("?Annuleren");
  EXPECT_EQ(run.result(), 0);
  EXPECT_EQ(GLO::AANGEVERKVK.load(), 87654321);
  EXPECT_TRUE(fs::is_empty(folder_.path()));
}

TEST_P(SepaOptionsWindow, TheEntryFormsRoadKeepsTheBatchOfTheFileWritten) {
  if (skipped()) return;
  // The form calls the choices and the options by name, as the program finds them.
  struct Finder {
    ~Finder() { ovbase::set_procedure_finder(nullptr); }
  } const uninstalled_after;
  ovbase::set_procedure_finder([](std::string_view name) -> ovbase::NamedProcedure {
    const Ovledger::Export* e = Ovledger::find_export(rt::upper(name));
    if (e == nullptr) return {};
    return [e](const std::vector<std::string>& arguments) {
      return (*e)(std::span<const std::string>(arguments.data(), arguments.size()));
    };
  });
  // A new entry of the telebanking journal asks its kind first.
  {
    auto form = run("UpdateDagboekJournaal", [] { UpdateDagboekJournaal(0, 0, 0); }, 1, [] {
      Relate::DAGBOEKJOURNAAL->open();
      DBJ.clear();
      DBJ.BOEKJAAR = 2026;
      DBJ.DAGBOEK = 5;
    });
    Screen kind = form.screen();
    EXPECT_EQ(kind.caption(), "Kies opdrachtsoort");
    EXPECT_EQ(kind.text("?Vraag"), "Wilt u betalings- of incasso-opdrachten invoeren?");
    kind.press("?Betaal");
    Screen f = form.screen();
    EXPECT_EQ(f.caption(), "Nieuwe journaalpost aanmaken (telebankieren) betaalopdrachten");
    f.press("?Annuleren");
    while (!form.ended()) form.screen().answer(MessageAnswer::Yes);
  }
  const std::int32_t id = document("B", {{2001, "100.00", "Factuur 17"}, {2002, "250.50", "Factuur 18"}});
  auto form = open_entry(id, 2);
  form.screen().press("?OK");
  Screen choice = form.screen();
  EXPECT_EQ(choice.caption(), "Betalingsopdrachten");
  EXPECT_EQ(choice.text("?Vraag"), "Wilt u de betalingsopdrachten aanmaken?");
  choice.press("?SEPA");
  Screen w = form.screen();
  EXPECT_EQ(w.caption(), "Betalingsopdrachten exporteren");
  // The journal's own account.
  EXPECT_EQ(w.value("?LOC:IBAN"), "NL39RABO0300065264");
  w.press("?OK");
  EXPECT_EQ(form.result(), 1);
  const fs::path file = folder_ / "SCT0001.XML";
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(lint(payment_schema, {file}, folder_.path()), "");
  ASSERT_EQ(Access::DAGBOEKJOURNAAL->open(), rt::Severity::Benign);
  DBJ.clear();
  DBJ.ID = id;
  ASSERT_EQ(Access::DAGBOEKJOURNAAL->try_fetch(DBJ.IDkey), rt::data::Status::Ok);
  EXPECT_EQ(DBJ.OPDRACHTBATCH.value(), 1);
  Access::DAGBOEKJOURNAAL->close();
  EXPECT_EQ(setting("SepaTellerSCT"), "1");
}

// The windows as the front end draws them, on the embedded store.
class SepaWindowsOnScreen : public SepaOptionsWindow {
protected:
  void SetUp() override { set_up(false); }
};
using SepaScreens = ovcodes::testing::ScreensOn<SepaWindowsOnScreen>;

TEST_F(SepaScreens, TheChoicesAndBothTabsOfTheOptions) {
  const auto shot = [this](const Screen& s, const char* name) {
    ASSERT_TRUE(app_->settle());
    EXPECT_TRUE(app_->save_screenshot(s.ref().id(), std::string("ovledger_sepa_") + name + ".png")) << name;
  };
  {
    auto run = driver_->start("GetOpdrachtSoort", [] { return GetOpdrachtSoort(); });
    Screen w = run.screen();
    shot(w, "opdrachtsoort");
    w.press("?Incasso");
    EXPECT_EQ(run.result(), "I");
  }
  {
    auto run = driver_->start("KeuzeTelebankierenExport", [] { return KeuzeTelebankierenExport("B"); });
    Screen w = run.screen();
    shot(w, "formaat");
    w.press("?Annuleren");
    EXPECT_EQ(run.result(), " ");
  }
  for (const char* kind : {"B", "I"}) {
    const std::int32_t id = document(kind, {{std::string(kind) == "B" ? 2001 : 1001, kind[0] == 'B' ? "10.00" : "-10.00", "Een"}});
    auto run = options(id, 1, "10.00", "");
    Screen w = run.screen();
    shot(w, kind[0] == 'B' ? "betalingen_algemeen" : "incasso_algemeen");
    w.choose_tab("?Sheet", "Uw gegevens");
    shot(w, kind[0] == 'B' ? "betalingen_gegevens" : "incasso_gegevens");
    w.press("?Annuleren");
    EXPECT_EQ(run.result(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, SepaWorld, ::testing::Values("sqlite", "postgres"));
INSTANTIATE_TEST_SUITE_P(Stores, SepaOptionsWindow, ::testing::Values("sqlite", "postgres"));

}  // namespace sepa_test
}  // namespace ovledger::testing
